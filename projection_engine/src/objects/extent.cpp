// Geographic extent arithmetic needed by the metadata objects.
#include "pe/pe_extent.h"
#include "pe/pe_numbers.h"

#include <cmath>

extern "C" {

void pe_gcs_extent_clear(pe_gcs_extent_t *e) {
  if (e) *e = pe_gcs_extent_t{0, 0, 0, 0, 0, 0};
}

int pe_gcs_extent_is_empty(const pe_gcs_extent_t *e) {
  if (!e) return 1;
  return pe_double_eq(e->llon, e->rlon) || pe_double_eq(e->slat, e->nlat);
}

int pe_gcs_extent_is_world(const pe_gcs_extent_t *e) {
  if (!e || pe_gcs_extent_is_empty(e)) return 0;
  const double f = e->factor > 0 ? e->factor : 1.0;
  const double lon_span = std::fabs(e->rlon - e->llon) * f;
  const double lat_span = std::fabs(e->nlat - e->slat) * f;
  return (lon_span >= 2 * M_PI || pe_double_eq(lon_span, 2 * M_PI)) &&
         (lat_span >= M_PI || pe_double_eq(lat_span, M_PI));
}

int pe_gcs_extent_eq(const pe_gcs_extent_t *a, const pe_gcs_extent_t *b) {
  if (!a || !b) return 0;
  const bool ea = pe_gcs_extent_is_empty(a) != 0;
  const bool eb = pe_gcs_extent_is_empty(b) != 0;
  if (ea || eb) return ea && eb;
  return pe_double_eq(a->llon, b->llon) && pe_double_eq(a->slat, b->slat) &&
         pe_double_eq(a->rlon, b->rlon) && pe_double_eq(a->nlat, b->nlat) &&
         pe_double_eq(a->primem, b->primem) && pe_double_eq(a->factor, b->factor);
}

}  // extern "C"
