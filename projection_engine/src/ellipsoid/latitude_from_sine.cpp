// The engine's C entry points of the latitude functions straight from the
// sine of the latitude; the functions themselves are inline in
// latitude_from_sine.h, for the forwards' point loops.
#include "ellipsoid/latitude_from_sine.h"

#include "internal/ellipsoid.h"

using namespace pe_lat;

extern "C" {

double pe_authalic_sine_constant(double e2) { return authalic_sine_constant(e2); }

double pe_authalic_sine(double e2, double sin_phi, double constant) {
  return authalic_sine(e2, sin_phi, constant);
}

double pe_isometric_latitude(double e2, double sin_phi, double cos_phi) {
  return isometric_latitude(e2, sin_phi, cos_phi);
}

double pe_conformal_cotangent_half(double e2, double sin_phi, double cos_phi) {
  return conformal_cotangent_half(e2, sin_phi, cos_phi);
}

}  // extern "C"
