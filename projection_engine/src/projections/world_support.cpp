// The Mollweide equations, shared by the Mollweide and Goode homolosine
// modules (the Goode's polar zones are shifted Mollweide zones). The
// auxiliary angle is found by Newton's method, which settles in a few steps
// where a bracketing search takes dozens.
#include "projections/world_support.h"

namespace pe_prj {

namespace {

// Newton steps of the root: from the starts below a handful settle it.
constexpr int theta_steps = 40;

}  // namespace

double mollweide_root(double target) {
  if (std::isnan(target)) return target;
  if (!(target < pe_math::pi)) return pe_math::half_pi;
  if (!(target > 0.0)) return 0.0;
  // f(theta) = 2 theta + sin 2 theta - target grows like 4/3 (pi/2 - theta)^3
  // short of the pole, where its slope 4 cos^2 theta vanishes: start there
  // from that cubic, elsewhere from the sine's first term.
  double theta = target < 3.0 ? target / 4.0 : pe_math::half_pi - std::cbrt(0.75 * (pe_math::pi - target));
  for (int step = 0; step < theta_steps; ++step) {
    // sin 2 theta as 2 sin cos: one sine-cosine pair per step.
    double s = std::sin(theta), c = std::cos(theta);
    double slope = 4.0 * c * c;
    if (!(slope > 0.0)) break;
    double d = (2.0 * theta + 2.0 * s * c - target) / slope;
    theta -= d;
    if (theta > pe_math::half_pi) theta = pe_math::half_pi;
    if (theta < 0.0) theta = 0.0;
    if (!(std::fabs(d) > 1e-15)) break;
  }
  return theta;
}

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

int valid_central_meridian(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  using namespace parameters;
  return check_parameters(parms, name, err,
                          {{False_Easting, warning}, {False_Northing, warning}, {Central_Meridian, error}});
}

int valid_auxiliary_sphere(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  using namespace parameters;
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error}});
}

}  // namespace pe_prj
