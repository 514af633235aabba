// Parametric (reduced) and geocentric latitudes.
#include "internal/ellipsoid.h"

#include "numerics/math_constants.h"
#include "internal/numerics.h"

using namespace pe_math;

namespace {

// Folds the latitude into [0, pi/2] with its sign taken from sin(lat), then
// maps tan by the factor.
double parametric(double lat, double factor) {
  double s = std::sin(lat) >= 0.0 ? 1.0 : -1.0;
  double p = std::fabs(std::fmod(lat, pi));
  if (p > half_pi) p = pi - p;
  if (!eq(p, half_pi)) p = std::atan(factor * std::tan(p));
  return s * p;
}

}  // namespace

extern "C" {

double pe_phi_to_eta(double e2, double phi) { return parametric(phi, std::sqrt(1.0 - e2)); }

double pe_eta_to_phi(double e2, double eta) { return parametric(eta, 1.0 / std::sqrt(1.0 - e2)); }

double pe_phi_to_phig(double e2, double phi) { return std::atan2((1.0 - e2) * std::sin(phi), std::cos(phi)); }

double pe_phig_to_phi(double e2, double phig) {
  return std::atan2(std::sin(phig), (1.0 - e2) * std::cos(phig));
}

}  // extern "C"
