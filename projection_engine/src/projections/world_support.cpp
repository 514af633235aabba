// The Mollweide equations, shared by the Mollweide and Goode homolosine
// modules (the Goode's polar zones are shifted Mollweide zones).
#include "projections/world_support.h"

namespace pe_prj {

namespace {

double theta_fn(double theta, void *data) {
  return 2.0 * theta + std::sin(2.0 * theta) - *static_cast<double *>(data);
}

}  // namespace

double mollweide_root(double target) { return pe_zeroin(&target, theta_fn); }

double mollweide_theta(double phi) {
  double theta = mollweide_root(pe_math::pi * std::sin(std::fabs(phi)));
  return phi < 0.0 ? -theta : theta;
}

void mollweide_latitude(double s, double *phi, double *theta) {
  double c;
  if (std::isnan(s)) {
    // Without this a NaN northing would fall to the south pole as a point.
    *phi = *theta = s;
    return;
  }
  if (s >= -1.0 && s <= 1.0) {
    *theta = std::asin(s);
    c = (2.0 * *theta + std::sin(2.0 * *theta)) / pe_math::pi;
  } else if (s > 0.0) {
    *theta = pe_math::half_pi;
    c = 1.0;
  } else {
    *theta = -pe_math::half_pi;
    c = -1.0;
  }
  if (c < -1.0 || c > 1.0) c = c > 0.0 ? 1.0 : -1.0;
  *phi = std::asin(c);
}

}  // namespace pe_prj
