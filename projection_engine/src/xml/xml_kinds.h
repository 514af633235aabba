// Converters of the coordinate-system kinds that join the XML dispatch.
#ifndef PE_SRC_XML_XML_KINDS_H
#define PE_SRC_XML_XML_KINDS_H

#include "pe/pe_geoxyzcs.h"
#include "pe/pe_transform.h"
#include "pe/pe_xml.h"

namespace pe_impl {
// Reads a single PROJCS, GEOGCS or VERTCS root as a combined system.
void *xml_wrap_hvcoordsys(pe_xd_t *root, int root_type, const char *auth, pe_errext_t *err);
}  // namespace pe_impl

// Builds a comma-separated run of PE_XML_CONVERTER entries, one for each kind, and declares the
// reader that takes a lone horizontal, projected or vertical root as a combined system.
// PE_XML_CONVERTER has no definition here, so it must be defined where the list is expanded,
// taking a lower-case kind name, a type constant and a struct type. Those three must agree within
// an entry. The last entry also ends in a comma, so the list can stand before further entries or
// close a braced initializer, but not end a call's arguments.
#define PE_XML_KIND_CONVERTERS                                           \
  PE_XML_CONVERTER(geogcs, PE_TYPE_GEOGCS, pe_geogcs_t),                 \
      PE_XML_CONVERTER(projcs, PE_TYPE_PROJCS, pe_projcs_t),             \
      PE_XML_CONVERTER(geoxyzcs, PE_TYPE_GEOXYZCS, pe_geoxyzcs_t),       \
      PE_XML_CONVERTER(vertcs, PE_TYPE_VERTCS, pe_vertcs_t),             \
      PE_XML_CONVERTER(hvcoordsys, PE_TYPE_HVCOORDSYS, pe_hvcoordsys_t), \
      PE_XML_CONVERTER(datum, PE_TYPE_DATUM, pe_datum_t),                \
      PE_XML_CONVERTER(vdatum, PE_TYPE_VDATUM, pe_vdatum_t),             \
      PE_XML_CONVERTER(geogtran, PE_TYPE_GEOGTRAN, pe_geogtran_t),       \
      PE_XML_CONVERTER(verttran, PE_TYPE_VERTTRAN, pe_verttran_t),       \
      PE_XML_CONVERTER(primem, PE_TYPE_PRIMEM, pe_primem_t),             \
      PE_XML_CONVERTER(spheroid, PE_TYPE_SPHEROID, pe_spheroid_t),       \
      PE_XML_CONVERTER(method, PE_TYPE_METHOD, pe_method_t),             \
      PE_XML_CONVERTER(htmethod, PE_TYPE_HTMETHOD, pe_htmethod_t),       \
      PE_XML_CONVERTER(vtmethod, PE_TYPE_VTMETHOD, pe_vtmethod_t),       \
      PE_XML_CONVERTER(projection, PE_TYPE_PROJECTION, pe_projection_t), \
      PE_XML_CONVERTER(parameter, PE_TYPE_PARAMETER, pe_parameter_t),    \
      PE_XML_CONVERTER(adjhcs, PE_TYPE_ADJHCS, pe_adjhcs_t),

#endif
