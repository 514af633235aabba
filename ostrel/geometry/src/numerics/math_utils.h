// Special functions for curve lengths and geodesic areas: elliptic integrals
// of the second kind and the inverse of the incomplete one (arc lengths of
// ellipses), the dilogarithm and atanh(u)/u with series for small arguments.
// Pure functions; outside their domain they give NaN or the stated boundary
// value and never raise.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Math_utils {
public:
  // Li₂(x) for x ≤ 1; π²/6 for x ≥ 1.
  static double dilogarithm(double x);
  // Li₂(e·z)/e, accurate for small e.
  static double dilogarithm_ez_over_e(double z, double e);
  // atanh(u)/u, 1 at u = 0.
  static double atanh_u_over_u(double u);
  // E(m) = ∫₀^{π/2} √(1 − m·sin²θ) dθ, m the parameter (squared modulus).
  static double complete_ellipticE(double m);
  // E(φ|m); completeE is E(m) when the caller has it, NaN to compute it.
  static double ellipticE(double phi, double m, double completeE);
  // The amplitude φ with E(φ|m) = value; odd in value.
  static double inverse_ellipticE(double value, double m, double completeE);

  // Carlson's symmetric integrals R_F(x, y, z) and R_D(x, y, z); infinite
  // when two arguments are zero (the integral diverges), NaN for NaN.
  static double carlson_RF(double x, double y, double z);
  static double carlson_RD(double x, double y, double z);
};

} // namespace Geometry
} // namespace Wexo_ostrel
