// The kinds that join the kind rows besides the small ones.
#ifndef PE_SRC_OBJECTS_OBJECT_KINDS_H
#define PE_SRC_OBJECTS_OBJECT_KINDS_H

#include "pe/pe_array.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_transform.h"
#include "pe/pe_units.h"

#define PE_OBJECT_KIND_THUNKS                \
  PE_THUNKS_NOAUTH(adjhcs, pe_adjhcs_t)      \
  PE_THUNKS_ALL(datum, pe_datum_t)           \
  PE_THUNKS_ALL(geogcs, pe_geogcs_t)         \
  PE_THUNKS_ALL(geogtran, pe_geogtran_t)     \
  PE_THUNKS_ALL(geoxyzcs, pe_geoxyzcs_t)     \
  PE_THUNKS_ALL(htmethod, pe_htmethod_t)     \
  PE_THUNKS_ALL(hvcoordsys, pe_hvcoordsys_t) \
  PE_THUNKS_ALL(method, pe_method_t)         \
  PE_THUNKS_ALL(parameter, pe_parameter_t)   \
  PE_THUNKS_ALL(primem, pe_primem_t)         \
  PE_THUNKS_ALL(projcs, pe_projcs_t)         \
  PE_THUNKS_ALL(projection, pe_projection_t) \
  PE_THUNKS_ALL(spheroid, pe_spheroid_t)     \
  PE_THUNKS_ALL(vdatum, pe_vdatum_t)         \
  PE_THUNKS_ALL(vertcs, pe_vertcs_t)         \
  PE_THUNKS_ALL(verttran, pe_verttran_t)     \
  PE_THUNKS_ALL(vtmethod, pe_vtmethod_t)

#define PE_OBJECT_KIND_ROWS_FIRST PE_ROW_NOAUTH(adjhcs, PE_TYPE_ADJHCS),

#define PE_OBJECT_KIND_ROWS                                                               \
  PE_ROW_ALL(datum, PE_TYPE_DATUM), PE_ROW_ALL(geogcs, PE_TYPE_GEOGCS),                   \
      PE_ROW_ALL(geogtran, PE_TYPE_GEOGTRAN), PE_ROW_ALL(geoxyzcs, PE_TYPE_GEOXYZCS),     \
      PE_ROW_ALL(htmethod, PE_TYPE_HTMETHOD), PE_ROW_ALL(hvcoordsys, PE_TYPE_HVCOORDSYS), \
      PE_ROW_ALL(method, PE_TYPE_METHOD), PE_ROW_ALL(parameter, PE_TYPE_PARAMETER),       \
      PE_ROW_ALL(primem, PE_TYPE_PRIMEM), PE_ROW_ALL(projcs, PE_TYPE_PROJCS),             \
      PE_ROW_ALL(projection, PE_TYPE_PROJECTION), PE_ROW_ALL(spheroid, PE_TYPE_SPHEROID), \
      PE_ROW_ALL(vdatum, PE_TYPE_VDATUM), PE_ROW_ALL(vertcs, PE_TYPE_VERTCS),             \
      PE_ROW_ALL(verttran, PE_TYPE_VERTTRAN), PE_ROW_ALL(vtmethod, PE_TYPE_VTMETHOD),

#endif
