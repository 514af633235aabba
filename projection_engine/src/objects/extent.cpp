// Geographic extent arithmetic needed by the metadata objects.
#include "pe/pe_extent.h"
#include "pe/pe_numbers.h"
#include "internal/numerics.h"

#include <cmath>

namespace {

// An extent reaching an infinite latitude or longitude covers no place on
// the earth: it is empty, as one whose bounds meet.
bool spans_nothing(double lo, double hi) { return pe_double_eq(lo, hi) || std::isinf(lo) || std::isinf(hi); }

}  // namespace

extern "C" {

void pe_gcs_extent_clear(pe_gcs_extent_t *e) {
  if (e) *e = pe_gcs_extent_t{0, 0, 0, 0, 0, 0};
}

int pe_gcs_extent_is_empty(const pe_gcs_extent_t *e) {
  if (!e) return 1;
  return spans_nothing(e->llon, e->rlon) || spans_nothing(e->slat, e->nlat);
}

int pe_gcs_extent_is_world(const pe_gcs_extent_t *e) {
  if (!e || pe_gcs_extent_is_empty(e)) return 0;
  // Greenwich longitudes folded into [-pi, pi]: only an extent from -180 to
  // +180 degrees there spans the full turn (0 to 360 folds onto one meridian).
  constexpr double deg = M_PI / 180.0;
  const double west = pe_delta(e->primem * deg + e->llon * e->factor);
  const double east = pe_delta(e->primem * deg + e->rlon * e->factor);
  if (!pe_double_eq(e->slat * e->factor, -M_PI / 2) || !pe_double_eq(e->nlat * e->factor, M_PI / 2)) return 0;
  return pe_double_eq(east - west, 2 * M_PI);
}

int pe_gcs_extent_eq(const pe_gcs_extent_t *a, const pe_gcs_extent_t *b) {
  if (!a || !b) return 0;
  const bool ea = pe_gcs_extent_is_empty(a) != 0;
  const bool eb = pe_gcs_extent_is_empty(b) != 0;
  if (ea || eb) return ea && eb;
  return pe_double_eq(a->llon, b->llon) && pe_double_eq(a->slat, b->slat) && pe_double_eq(a->rlon, b->rlon) &&
         pe_double_eq(a->nlat, b->nlat) && pe_double_eq(a->primem, b->primem) &&
         pe_double_eq(a->factor, b->factor);
}

}  // extern "C"
