// Writers of decimal degrees (DD), degrees and decimal minutes (DDM) and
// degrees-minutes-seconds (DMS). Magnitudes are written and the hemisphere
// letter gives the sign.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "internal/numerics.h"

using namespace pe_math;
using namespace pe_not;

namespace {

struct Hemispheres {
  double lat, lon;  // magnitudes in degrees
  char ns, ew;
};

// The point holds longitude first, then latitude, and factor turns both into radians. A latitude
// beyond a pole is held at 90 rather than folded back over it, and zero counts as N or E. A value
// that is not finite returns false and leaves h unset.
bool split(const double point[2], double factor, Hemispheres *h) {
  double lam = pe_delta(point[0] * factor), phi = point[1] * factor;
  if (!std::isfinite(lam) || !std::isfinite(phi)) return false;
  if (phi > half_pi) {
    h->lat = 90.0;
    h->ns = 'N';
  } else if (phi < -half_pi) {
    h->lat = 90.0;
    h->ns = 'S';
  } else {
    double d = phi * rad_to_deg;
    h->ns = d >= 0.0 ? 'N' : 'S';
    h->lat = std::fabs(d);
  }
  double l = lam * rad_to_deg;
  h->ew = l >= 0.0 ? 'E' : 'W';
  h->lon = std::fabs(l);
  return true;
}

// A minute or second value within 1e-4 (relative) of 60 carries into the unit
// above; so does one that printf, rounding to the precision written, would
// print as 60 (59.6 seconds at precision 0): a text never shows 60 minutes or
// seconds, which the readers refuse.
bool carries(double v, int precision) {
  // Near 60 this tolerance is about 0.0061 whatever the precision, so 59.995 seconds carry even
  // when six decimals are asked for.
  if (v == 60.0 || std::fabs(v - 60.0) <= (1.0 + (std::fabs(v) + 60.0) / 2.0) * 1e-4) return true;
  // Below 59, rounding to whole units or finer cannot reach 60, so the trial print is skipped.
  if (!(v >= 59.0)) return false;
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.*f", precision, v);
  return std::strtod(printed, nullptr) >= 60.0;
}

int clamp_precision(int p) { return p < 0 ? 0 : (p > 16 ? 16 : p); }

// Null entries are skipped. Each other string is emptied first, so a point that split refuses
// leaves an empty text and is not counted: the result is the number of texts written, which can be
// less than n.
template <typename Write>
int write_all(const pe_geogcs_t *gcs, int n, const double coord[][2], char *strings[], Write write) {
  if (strings == nullptr || coord == nullptr || n <= 0) return 0;
  double factor = unit_factor_of(gcs);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (strings[i] == nullptr) continue;
    strings[i][0] = '\0';
    Hemispheres h;
    if (!split(coord[i], factor, &h)) continue;
    write(h, strings[i]);
    ++count;
  }
  return count;
}

}  // namespace

extern "C" {

int pe_geog_to_dd(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]) {
  const int p = clamp_precision(precision);
  return write_all(gcs, n, coord, strings, [p](const Hemispheres &h, char *out) {
    // The widths include the point and the decimals, which pads the degrees to two and three
    // digits: with p = 2, 5.5 and 7.25 give "05.50N 007.25E".
    std::snprintf(out, PE_DD_MAX, "%0*.*f%c %0*.*f%c", p + 3, p, h.lat, h.ns, p + 4, p, h.lon, h.ew);
  });
}

int pe_geog_to_ddm(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]) {
  const int p = clamp_precision(precision);
  return write_all(gcs, n, coord, strings, [p](const Hemispheres &h, char *out) {
    int d[2];
    double m[2];
    const double v[2] = {h.lat, h.lon};
    for (int k = 0; k < 2; ++k) {
      d[k] = static_cast<int>(v[k]);
      m[k] = (v[k] - d[k]) * 60.0;
      // For example, 45.99999 degrees leave 59.9994 minutes, which become 46 degrees and 0
      // minutes.
      if (carries(m[k], p)) {
        m[k] = 0.0;
        ++d[k];
      }
    }
    std::snprintf(out, PE_DDM_MAX, "%02d %0*.*f%c %03d %0*.*f%c", d[0], p + 3, p, m[0], h.ns, d[1], p + 3, p,
                  m[1], h.ew);
  });
}

int pe_geog_to_dms(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]) {
  const int p = clamp_precision(precision);
  return write_all(gcs, n, coord, strings, [p](const Hemispheres &h, char *out) {
    int d[2], m[2];
    double s[2];
    const double v[2] = {h.lat, h.lon};
    for (int k = 0; k < 2; ++k) {
      d[k] = static_cast<int>(v[k]);
      double rest = (v[k] - d[k]) * 60.0;
      m[k] = static_cast<int>(rest);
      s[k] = (rest - m[k]) * 60.0;
      // Truncation makes this common for round values: 10.1 degrees leave 5.99999... minutes, so m
      // is 5 and s is just under 60, and the carry restores 10 06 00.
      if (carries(s[k], p)) {
        s[k] = 0.0;
        // The minutes are at most 59 before this step, so testing for exactly 60 is enough;
        // 29.9999999 degrees carry twice and become 30 00 00.
        if (++m[k] == 60) {
          m[k] = 0;
          ++d[k];
        }
      }
    }
    std::snprintf(out, PE_DMS_MAX, "%02d %02d %0*.*f%c %03d %02d %0*.*f%c", d[0], m[0], p + 3, p, s[0], h.ns,
                  d[1], m[1], p + 3, p, s[1], h.ew);
  });
}

}  // extern "C"
