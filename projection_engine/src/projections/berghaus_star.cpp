// Berghaus star: the hemisphere around the centre is an azimuthal equidistant
// disc, the other hemisphere five star arms whose parallels continue the
// disc's circles and whose meridians are straight. The centre is the north
// pole, the south pole or (by turning the sphere) any point of the central
// meridian, and the finished map can be turned in its plane. On an ellipsoid
// distances from the pole run along the meridian (rectifying radius and
// latitude).
#include "projections/berghaus_star.h"

#include <algorithm>

#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr double arm_step = 1.2566370614359172;         // 72 degrees
constexpr double first_arm_edge = 0.6283185307179586;   // 36 degrees
constexpr double second_arm_edge = 1.8849555921538759;  // 108 degrees

// The arm that holds the longitude difference d: its central longitude
// difference with that one's cosine and sine. There are five arms, so their
// cosines and sines are taken once, not at every point.
struct Arm {
  double lc, c, s;
};

Arm arm_of(double d) {
  struct Trig {
    double c[3], s[3];
    Trig() {
      for (int k = 0; k < 3; ++k) c[k] = pe_cos(k * arm_step), s[k] = pe_sin(k * arm_step);
    }
  };
  static const Trig trig;
  double m = std::fabs(d);
  int k = m <= first_arm_edge ? 0 : (m <= second_arm_edge ? 1 : 2);
  double centre = k * arm_step;
  // The sine of the middle arm stays +0 on both sides, as the sine of -0 does.
  if (d < 0.0) return {-centre, trig.c[k], k > 0 ? -trig.s[k] : trig.s[k]};
  return {centre, trig.c[k], trig.s[k]};
}

// The meridian distance of the sphere or the ellipsoid: radius and latitude.
class Meridian_scale {
 public:
  Meridian_scale(const double sphere[2], int selector) : e2_(sphere[1]), sphere_(is_sphere(sphere[1])) {
    radius_ = sphere_ ? sphere[0] : pe_rect_r(sphere[0], e2_);
    if (!sphere_) pe_mu_rectifying_constants(e2_, block_, selector);
  }
  double radius() const { return radius_; }
  double to_scaled(double phi) const { return sphere_ ? phi : pe_phi_to_mu_wconst(e2_, phi, block_); }
  double to_latitude(double mu) const { return sphere_ ? mu : pe_mu_to_phi_wconst(e2_, mu, block_); }

 private:
  double e2_;
  bool sphere_;
  double radius_;
  double block_[latitude_series] = {};
};

struct Turn {
  double c, s;
  explicit Turn(const double parm[PE_PARM_MAX]) {
    double omega = pe_delta(parm[XY_Plane_Rotation.slot]);
    c = pe_cos(omega);
    s = pe_sin(omega);
    small = !(std::fabs(omega) > eps48);
  }
  bool small;
};

// The star point at colatitude rho0 (from the centre, radians) and longitude
// difference d, in the disc or on an arm, before the turn.
Point star_point(double r, double d, double rho0, bool disc) {
  double sin_d, cos_d;
  pe_sincos(d, &sin_d, &cos_d);
  if (disc) return {-rho0 * r * cos_d, rho0 * r * sin_d};
  const Arm arm = arm_of(d);
  double lc = arm.lc, c = arm.c, s = arm.s;
  double A = 2.0 * c - cos_d, B = sin_d - 2.0 * s;
  // On the middle arm the difference is d itself.
  double dd = d - lc, sd = sin_d, cos_dd = cos_d;
  if (lc != 0.0) pe_sincos(dd, &sd, &cos_dd);
  double V = 5.0 - 4.0 * cos_dd;
  double X = r * (-pi * B * sd - A * std::sqrt(V * rho0 * rho0 - pi * pi * sd * sd)) / V;
  double Y;
  if (eq(A, 0.0))
    Y = s < 0.0 ? -rho0 * r : rho0 * r;
  else
    Y = (B * X + r * pi * sd) / A;
  return {X, Y};
}

int polar_forward(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                  bool south) {
  if (n <= 0) return 0;
  Meridian_scale m(sphere, 1);
  Turn turn(parm);
  double lam0 = parm[Central_Meridian.slot], r = m.radius();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double d = pe_delta(coord[i][0] - lam0), phi = m.to_scaled(coord[i][1]);
    Point p;
    if (south)
      p = star_point(r, pe_delta(pi - d), phi + half_pi, phi <= 0.0);
    else
      p = star_point(r, d, half_pi - phi, phi >= 0.0);
    count += store(coord[i], -turn.s * p.x + turn.c * p.y, turn.c * p.x + turn.s * p.y);
  }
  return count;
}

// The longitude difference of an unturned star point (X, Y) off the centre.
double star_longitude(double r, double X, double Y, bool disc) {
  double alpha = std::atan2(Y, -X);
  if (disc) return alpha;
  const Arm arm = arm_of(alpha);
  double lc = arm.lc, c = arm.c, s = arm.s;
  double q = r * pi * s - Y;
  if (near_zero(q)) return alpha;
  double mm = (-r * pi * c - X) / q;
  double w = mm * std::sqrt(1.0 - (2.0 * c + mm * (2.0 * s - 1.0)) * (2.0 * mm * s + mm + 2.0 * c));
  // On the arm edges at 180 degrees the cosines reach -1 and pass it by
  // rounding; outside the arms the root above is NaN.
  double g1 = std::acos(std::clamp((-2.0 * c - 2.0 * mm * s + w) / (mm * mm + 1.0), -1.0, 1.0));
  double g2 = std::acos(std::clamp((-2.0 * c - 2.0 * mm * s - w) / (mm * mm + 1.0), -1.0, 1.0));
  double g = near_zero(lc) ? (mm < 0.0 ? g1 : g2) : (lc > 0.0 ? g1 : g2);
  double delta = ((g >= 0.0 && Y >= 0.0) || (g < 0.0 && Y < 0.0)) ? pi - g : g + pi;
  return pe_delta(delta);
}

int polar_inverse(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                  bool south) {
  if (n <= 0) return 0;
  Meridian_scale m(sphere, 2);
  Turn turn(parm);
  double lam0 = parm[Central_Meridian.slot], r = m.radius();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double rho = pe_zabs(x, y);
    if (eq(rho, 0.0)) {
      count += south ? store(coord[i], pe_delta(lam0 + pe_delta(pi)), -half_pi)
                     : store(coord[i], pe_delta(lam0), half_pi);
      continue;
    }
    double X = turn.small ? y : turn.c * y - turn.s * x;
    double Y = turn.small ? x : turn.s * y + turn.c * x;
    double scaled = (1.0 - rho / (r * half_pi)) * half_pi;
    // Beyond the arms' tips lies no point of the globe.
    if (!latitude_on_globe(&scaled)) {
      count += store(coord[i], nan(), nan());
      continue;
    }
    double delta = star_longitude(r, X, Y, scaled >= 0.0);
    double phi = m.to_latitude(scaled);
    if (south)
      count += store(coord[i], pe_delta(lam0 + pe_delta(pi - delta)), -phi);
    else
      count += store(coord[i], pe_delta(lam0 + delta), phi);
  }
  return count;
}

// Turns the sphere of radius r about the y axis by the angle whose cosine and
// sine are c0 and s0, point by point; latitudes in and out are on the
// meridian scale of that sphere.
void turn_sphere(double r, double c0, double s0, double *lam, double *phi) {
  double X, Y, Z, h;
  pe_curv_to_cart(r, 0.0, *phi, *lam, 0.0, &X, &Y, &Z);
  double X2 = c0 * X - s0 * Z, Z2 = s0 * X + c0 * Z;
  pe_cart_to_curv(r, 0.0, X2, Y, Z2, phi, lam, &h);
}

bool north_centre(double phi0) { return phi0 > 0.0 && at_pole(phi0); }
bool south_centre(double phi0) { return phi0 < 0.0 && at_pole(phi0); }

}  // namespace

extern "C" {

int pe_prj_berghaus_star_polar_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t *, const double *) {
  return polar_forward(sphere, parm, n, coord, false);
}

int pe_prj_berghaus_star_polar_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                   double coord[][2], const int32_t *, const double *) {
  return polar_inverse(sphere, parm, n, coord, false);
}

int pe_prj_berghaus_star_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *, const double *) {
  double phi0 = parm[Latitude_Of_Origin.slot];
  if (north_centre(phi0)) return polar_forward(sphere, parm, n, coord, false);
  if (south_centre(phi0)) return polar_forward(sphere, parm, n, coord, true);
  if (n <= 0) return 0;
  // Turn the centre to the north pole, then draw the north-polar star.
  Meridian_scale m(sphere, 1);
  double r = m.radius(), lam0 = parm[Central_Meridian.slot];
  double colatitude = half_pi - m.to_scaled(phi0);
  double c0 = pe_cos(colatitude), s0 = pe_sin(colatitude);
  for (int i = 0; i < n; ++i) {
    double lam = pe_delta(coord[i][0] - lam0), phi = m.to_scaled(coord[i][1]);
    turn_sphere(r, c0, s0, &lam, &phi);
    coord[i][0] = lam;
    coord[i][1] = phi;
  }
  double polar_sphere[2] = {r, 0.0};
  double polar_parm[PE_PARM_MAX] = {};
  polar_parm[XY_Plane_Rotation.slot] = parm[XY_Plane_Rotation.slot];
  return polar_forward(polar_sphere, polar_parm, n, coord, false);
}

int pe_prj_berghaus_star_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                             const int32_t *, const double *) {
  double phi0 = parm[Latitude_Of_Origin.slot];
  if (north_centre(phi0)) return polar_inverse(sphere, parm, n, coord, false);
  if (south_centre(phi0)) return polar_inverse(sphere, parm, n, coord, true);
  if (n <= 0) return 0;
  Meridian_scale m(sphere, 3);
  double r = m.radius(), lam0 = parm[Central_Meridian.slot];
  double colatitude = -(half_pi - m.to_scaled(phi0));
  double c0 = pe_cos(colatitude), s0 = pe_sin(colatitude);
  double polar_sphere[2] = {r, 0.0};
  double polar_parm[PE_PARM_MAX] = {};
  polar_parm[XY_Plane_Rotation.slot] = parm[XY_Plane_Rotation.slot];
  int count = polar_inverse(polar_sphere, polar_parm, n, coord, false);
  for (int i = 0; i < n; ++i) {
    double lam = coord[i][0], phi = coord[i][1];
    if (std::isnan(lam) || std::isnan(phi)) continue;
    turn_sphere(r, c0, s0, &lam, &phi);
    coord[i][0] = pe_delta(lam0 + lam);
    coord[i][1] = m.to_latitude(phi);
  }
  return count;
}

int pe_prj_berghaus_star_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {XY_Plane_Rotation, error},
                           {Latitude_Of_Origin, warning}});
}

}  // extern "C"
