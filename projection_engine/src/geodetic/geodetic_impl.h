// Internal layout of spheroids, datums, prime meridians and vertical datums.
#ifndef PE_SRC_GEODETIC_GEODETIC_IMPL_H
#define PE_SRC_GEODETIC_GEODETIC_IMPL_H

#include "objects/object_impl.h"
#include "pe/pe_geodetic.h"
#include "text/wkt_sink.h"

struct pe_spheroid_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  double axis;
  double flattening;
};

struct pe_datum_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  pe_spheroid_t *spheroid;
};

struct pe_primem_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
  double longitude;
};

struct pe_vdatum_s {
  pe_header_t hdr;
  pe_authority_t *authority;
  pe_dispname_t *dispname;
};

namespace pe_impl {
// Element writers (the common writer of each kind).
void write_spheroid(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_datum(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_primem(const void *obj, Wkt_sink &s, const char *auth, int flags);
void write_vdatum(const void *obj, Wkt_sink &s, const char *auth, int flags);
// A datum or a vertical datum.
void write_hvdatum(const void *obj, Wkt_sink &s, const char *auth, int flags);
// The inverse flattening as written: 0 for a sphere.
double inverse_flattening(double f);
}  // namespace pe_impl

#endif
