// Internal layout of unit objects.
#ifndef PE_SRC_UNITS_UNIT_IMPL_H
#define PE_SRC_UNITS_UNIT_IMPL_H

#include "objects/object_impl.h"
#include "text/wkt_sink.h"
#include "pe/pe_units.h"

struct pe_unit_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_uchar display[PE_NAME_LEN];
  pe_uchar plural[PE_NAME_LEN];
  pe_uchar abbr[PE_ABBR_LEN];
  double factor;
  int32_t refcode;
};

namespace pe_impl {
// Writes the UNIT or AREAUNIT element of a unit.
void write_unit_element(const pe_unit_t *u, Wkt_sink &s, const char *auth, int flags);
}  // namespace pe_impl

#endif
