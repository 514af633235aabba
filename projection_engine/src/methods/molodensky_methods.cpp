// The Molodensky datum methods: the standard and abridged differential
// formulas that shift geodetic coordinates directly by the translations and
// the differences of the two spheroids, without a geocentric round trip. The
// inverse reruns the formulas from the target spheroid with the translations
// negated, so a round trip comes back close to, not exactly at, its start.
#include "methods/datum_methods.h"

#include <cmath>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "numerics/math_constants.h"
#include "pe/pe_base.h"

using namespace pe_math;

namespace {

// At a pole cos(phi) vanishes and the longitude change is taken as 0.
bool cos_at_zero(double c) { return c == 0.0 || std::fabs(c) <= (1.0 + std::fabs(c) / 2.0) * PE_EPS_DOUBLE; }

// Moves the points in place from one spheroid to the other, each given as semimajor axis and
// squared eccentricity, with angles in radians and t in the unit of the axes. The result is the
// number of finite points; a zero or negative n comes back unchanged.
int shift(const double from[2], const double to[2], const double t[3], bool abridged, int n,
          double coord[][2], double *heights) {
  if (n <= 0) return n;
  const double a = from[0], e2 = from[1];
  // The flattening follows from e2 = 2f - f * f: an e2 of 0.19 gives 1 - sqrt(0.81) = 0.1.
  const double f = 1.0 - std::sqrt(1.0 - e2);
  const double f2 = 1.0 - std::sqrt(1.0 - to[1]);
  const double da = to[0] - a, df = f2 - f;
  // First-order change of the product a * f, used by the abridged formulas. From a = 100, f = 0.1
  // to a = 102, f = 0.11 it is 100 * 0.01 + 0.1 * 2 = 1.2, where the exact change is 1.22.
  const double d = a * df + f * da;
  const double dx = t[0], dy = t[1], dz = t[2];
  for (int i = 0; i < n; ++i) {
    const double lam = coord[i][0], phi = coord[i][1];
    // Without a height array the points lie on the source spheroid, and the height change worked
    // out below is dropped.
    const double h = heights ? heights[i] : 0.0;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lam), cl = std::cos(lam);
    const double m = pe_m(a, e2, phi), nn = pe_n(a, e2, phi), w = pe_w(e2, phi);
    double dphi, dlam, dh;
    // The translation is split along the local axes: along points north and up points outward. At
    // longitude 0 and latitude 0 they are simply dz and dx.
    const double along = -sp * cl * dx - sp * sl * dy + cp * dz;
    const double up = cp * cl * dx + cp * sl * dy + sp * dz;
    if (abridged) {
      // The abridged latitude and longitude changes leave out h, so here the height of a point
      // affects only its new height.
      dphi = (along + 2.0 * d * sp * cp) / m;
      dlam = cos_at_zero(cp) ? 0.0 : (cl * dy - sl * dx) / (cp * nn);
      dh = up + d * sp * sp - da;
    } else {
      dphi = (along + e2 * sp * cp * da / w + sp * cp * (m / (1.0 - f) + nn * (1.0 - f)) * df) / (m + h);
      dlam = cos_at_zero(cp) ? 0.0 : (cl * dy - sl * dx) / ((nn + h) * cp);
      dh = up - w * da + a * (1.0 - f) / w * sp * sp * df;
    }
    const double phi2 = phi + dphi;
    // A latitude carried past a pole stops at the pole; the point is not taken over to the
    // opposite meridian. A NaN fails both comparisons, passes through and is left out by the final
    // count.
    coord[i][1] = phi2 > half_pi ? half_pi : (phi2 < -half_pi ? -half_pi : phi2);
    coord[i][0] = pe_delta(lam + dlam);
    if (heights) heights[i] = h + dh;
  }
  return pe_impl::count_finite(n, coord, heights);
}

int forward(const double s1[2], const double s2[2], const double parm[PE_PARM_MAX], bool abridged, int n,
            double coord[][2], double *heights) {
  const double t[3] = {parm[0], parm[1], parm[2]};
  return shift(s1, s2, t, abridged, n, coord, heights);
}

// The spheroids must be swapped together with the signs: the swap reverses da and df and also
// makes the radii those of the spheroid the points now lie on.
int inverse(const double s1[2], const double s2[2], const double parm[PE_PARM_MAX], bool abridged, int n,
            double coord[][2], double *heights) {
  const double t[3] = {-parm[0], -parm[1], -parm[2]};
  return shift(s2, s1, t, abridged, n, coord, heights);
}

}  // namespace

extern "C" {

// In both directions s1 is the source and s2 the target of the forward transformation; the inverse
// helper does the swap, so callers must not swap them as well.
int pe_mth_molodensky_fwd(const pe_geogtran_t *, const double s1[2], const double s2[2],
                          const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return forward(s1, s2, parm, false, n, coord, heights);
}
int pe_mth_molodensky_inv(const pe_geogtran_t *, const double s1[2], const double s2[2],
                          const double parm[PE_PARM_MAX], int n, double coord[][2], double *heights) {
  return inverse(s1, s2, parm, false, n, coord, heights);
}
int pe_mth_molodensky_abridged_fwd(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                   const double parm[PE_PARM_MAX], int n, double coord[][2],
                                   double *heights) {
  return forward(s1, s2, parm, true, n, coord, heights);
}
int pe_mth_molodensky_abridged_inv(const pe_geogtran_t *, const double s1[2], const double s2[2],
                                   const double parm[PE_PARM_MAX], int n, double coord[][2],
                                   double *heights) {
  return inverse(s1, s2, parm, true, n, coord, heights);
}

PE_TRANSLATION_ONLY_METHOD(molodensky)
PE_TRANSLATION_ONLY_METHOD(molodensky_abridged)

}  // extern "C"
