// Internal layout of the coordinate systems.
#ifndef PE_SRC_COORDSYS_COORDSYS_IMPL_H
#define PE_SRC_COORDSYS_COORDSYS_IMPL_H

#include "geodetic/geodetic_impl.h"
#include "pe/pe_geogcs.h"
#include "units/unit_impl.h"

#include <atomic>
#include <mutex>

struct pe_geogcs_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_metadata_t *metadata;
  pe_datum_t *datum;
  pe_primem_t *primem;
  pe_unit_t *unit;
};

namespace pe_impl {
void write_geogcs(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_projcs(const void *obj, Wkt_sink &s, const char *auth, int flags);
// A geographic or projected coordinate system.
void write_coordsys(const void *obj, Wkt_sink &s, const char *auth, int flags);
// The name corrections of geographic systems read on their own.
void correct_geogcs_name(pe_geogcs_t *g);
// A geographic coordinate system made of the given parts, which it takes over.
// When a part is null or the system cannot be made, the parts are freed and
// the result is null.
pe_geogcs_t *assemble_geogcs(const char *name, pe_datum_t *datum, pe_primem_t *primem, pe_unit_t *unit);
// Exact copies, part by part and byte for byte, of a system that is already
// valid: no name, part or parameter is checked again, so a copy costs its
// allocations only. Null when memory runs out.
pe_geogcs_t *copy_geogcs(const pe_geogcs_t *g);
pe_projcs_t *copy_projcs(const pe_projcs_t *p);
// The check of a projected system's parameters by its projection, with the
// reports its making gives (warning 516 for a projection this build lacks);
// 0 when they do not fit.
int check_projcs(const pe_projcs_t *p, pe_errext_t *err);
}  // namespace pe_impl

#endif
