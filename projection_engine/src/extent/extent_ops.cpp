// Areas, point relations and intersections of geographic extents. Extents
// are compared in degrees relative to Greenwich; an extent whose west bound
// is greater than its east bound crosses the 180th meridian.
#include "internal/ellipsoid.h"
#include "internal/pe_extent_ops.h"
#include "pe/pe_numbers.h"

#include <cmath>

namespace {

constexpr double DEG_PER_RAD = 180.0 / M_PI;

// An extent in degrees: longitudes west..east with east >= west (east may
// exceed 180), full when it goes all around.
struct Box {
  double w, e, s, n;
  bool full;
};

double unit_degrees(const pe_gcs_extent_t *x) {
  return (x->factor > 0 ? x->factor : M_PI / 180.0) * DEG_PER_RAD;
}

Box box_of(const pe_gcs_extent_t *x) {
  const double f = unit_degrees(x);
  Box b{x->llon * f + x->primem, x->rlon * f + x->primem, x->slat * f, x->nlat * f, false};
  if (b.s > b.n) std::swap(b.s, b.n);
  if (b.e < b.w) b.e += 360.0;
  if (b.e - b.w >= 360.0 || pe_double_eq(b.e - b.w, 360.0)) {
    b.full = true;
    b.w = -180.0;
    b.e = 180.0;
  }
  return b;
}

bool overlaps(double lo, double hi) { return hi > lo && !pe_double_eq(lo, hi); }

double norm180(double lon) {
  double r = std::fmod(lon + 180.0, 360.0);
  if (r < 0) r += 360.0;
  return r - 180.0;
}

pe_gcs_extent_t to_extent(const pe_gcs_extent_t *frame, double w, double e, double s, double n, bool full) {
  const double f = unit_degrees(frame);
  if (full) {
    w = -180.0;
    e = 180.0;
  } else {
    const double width = e - w;
    w = norm180(w);
    e = w + width;
    if (e > 180.0 && !pe_double_eq(e, 180.0)) e -= 360.0;
  }
  return {(w - frame->primem) / f, s / f, (e - frame->primem) / f, n / f, frame->primem, frame->factor};
}

}  // namespace

extern "C" {

double pe_gcs_extent_area(const pe_gcs_extent_t *x, double a, double e2) {
  if (!x || pe_gcs_extent_is_empty(x)) return 0.0;
  const double f = x->factor > 0 ? x->factor : M_PI / 180.0;
  double dlam = (x->rlon - x->llon) * f;
  if (dlam < 0) dlam = std::fmod(dlam + 4.0 * M_PI, 2.0 * M_PI);
  if (dlam > 2.0 * M_PI) dlam = 2.0 * M_PI;
  return pe_lune_surface_area(a, e2, x->slat * f, x->nlat * f, dlam);
}

double pe_gcs_extent_area_wgs1984(const pe_gcs_extent_t *x) {
  return pe_gcs_extent_area(x, 6378137.0, 0.006694379990141317);
}

int pe_gcs_extent_relation(const pe_gcs_extent_t *x, double lon, double lat, double factor, double primem) {
  if (!x || pe_gcs_extent_is_empty(x)) return 0;
  const Box b = box_of(x);
  // Nor does an extent with a bound of no number hold any point: its
  // comparisons are as false as a NaN point's, which would leave every
  // point inside.
  if (std::isnan(b.w) || std::isnan(b.e) || std::isnan(b.s) || std::isnan(b.n)) return 0;
  const double f = (factor > 0 ? factor : M_PI / 180.0) * DEG_PER_RAD;
  double plon = lon * f + primem;
  const double plat = lat * f;
  // A point that is not a number (or is on no meridian) lies in no extent:
  // every comparison below is false for it, which would leave it inside.
  if (!std::isfinite(lon) || !std::isfinite(primem) || std::isnan(plat)) return 0;
  const bool on_lat = pe_double_eq(plat, b.s) || pe_double_eq(plat, b.n);
  if (!on_lat && (plat < b.s || plat > b.n)) return 0;
  bool on_lon = false;
  if (!b.full) {
    plon = b.w + std::fmod(std::fmod(plon - b.w, 360.0) + 360.0, 360.0);
    if (std::isnan(plon)) return 0;  // an infinite meridian or a longitude too large for its unit
    if (pe_double_eq(plon, b.w + 360.0)) plon = b.w;
    on_lon = pe_double_eq(plon, b.w) || pe_double_eq(plon, b.e);
    if (!on_lon && plon > b.e) return 0;
  }
  if (on_lat && on_lon) return 3;
  return on_lat || on_lon ? 1 : 4;
}

int pe_gcs_extent_inside(const pe_gcs_extent_t *x, double lon, double lat, double factor, double primem) {
  return pe_gcs_extent_relation(x, lon, lat, factor, primem) != 0 ? 1 : 0;
}

int pe_gcs_extent_intersect(const pe_gcs_extent_t *a, const pe_gcs_extent_t *b, pe_gcs_extent_t out[2]) {
  if (out) {
    pe_gcs_extent_clear(&out[0]);
    pe_gcs_extent_clear(&out[1]);
  }
  if (!a || !b || pe_gcs_extent_is_empty(a) || pe_gcs_extent_is_empty(b)) return 1;
  const Box A = box_of(a), B = box_of(b);
  const double s = std::fmax(A.s, B.s), n = std::fmin(A.n, B.n);
  if (!overlaps(s, n)) return 0;

  double pw[2], pe[2];
  int pieces = 0;
  bool full = false;
  if (A.full && B.full) {
    full = true;
    pieces = 1;
  } else if (A.full || B.full) {
    const Box &part = A.full ? B : A;
    pw[0] = part.w;
    pe[0] = part.e;
    pieces = 1;
  } else {
    for (int k = -1; k <= 1 && pieces < 2; ++k) {
      const double lo = std::fmax(A.w, B.w + 360.0 * k), hi = std::fmin(A.e, B.e + 360.0 * k);
      if (overlaps(lo, hi)) {
        pw[pieces] = lo;
        pe[pieces] = hi;
        ++pieces;
      }
    }
  }
  if (pieces == 0) return 0;
  if (out)
    for (int i = 0; i < pieces; ++i) out[i] = to_extent(a, full ? 0 : pw[i], full ? 0 : pe[i], s, n, full);

  const bool lat_inside = (pe_double_eq(s, A.s) || s <= A.s) && (pe_double_eq(n, A.n) || n >= A.n);
  const bool lon_inside = A.full ? B.full : pieces == 1 && pe_double_eq(pe[0] - pw[0], A.e - A.w);
  if (lat_inside && lon_inside) return 4;
  return pieces == 2 ? 2 : 3;
}

}  // extern "C"
