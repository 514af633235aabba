// Quartic authalic, flat polar quartic (McBryde-Thomas), Craster parabolic
// and loximuthal: four pseudocylindrical world projections on the sphere of
// radius a with the published spherical formulas.
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Maps whole arrays of points for four world projections by handing a per-point function to
// forward_points or inverse_points along with the central meridian, so those functions see only
// longitude differences. Just the semi-major axis sphere[0] is read, which puts an ellipsoidal
// datum on a sphere of that radius. The flat polar quartic and Craster share a two-factor Scale,
// taken from prepared constants or rebuilt for the call; the other two work straight from the
// radius and parameters. Inverses find the latitude first, because the width of a parallel depends
// on it.
struct Scale {
  double cx, cy;
};

// ---- Quartic authalic ----

Point quartic_authalic_fwd(double a, double dlam, double phi) {
  // cos(phi / 2) does not fall below 0.7071 on the globe, so the division holds at the poles,
  // where x shrinks to 0 and y = 2a * 0.7071 = 1.4142a.
  return {a * dlam * std::cos(phi) / std::cos(phi * 0.5), 2.0 * a * std::sin(phi * 0.5)};
}

Point quartic_authalic_inv(double a, double x, double y) {
  // Beyond |s| = 1 asin has no value, so phi is set to half a turn, which is off the globe as
  // well. Smaller overshoots are caught by latitude: y = 1.6a gives s = 0.8 and phi = 1.8546, more
  // than pi/2.
  double s = y / (2.0 * a);
  double phi = (s >= -1.0 && s <= 1.0) ? 2.0 * std::asin(s) : (s > 0.0 ? pi : -pi);
  // |y| beyond sqrt(2) a lies past the poles.
  if (std::isnan(s) || !latitude_on_globe(&phi)) return no_point();
  // cos(phi) vanishes at the pole and the quotient below would be 0 / 0.
  if (at_pole(phi)) return {0.0, phi};
  return {x / a * std::cos(phi * 0.5) / std::cos(phi), phi};
}

// ---- Flat polar quartic ----

constexpr double fpq_k = 1.7071067811865475;  // 1 + sqrt(2)/2
// Newton steps of the forward: a handful settle any latitude of the globe,
// the bound ends the loop on input that never settles.
constexpr int fpq_steps = 100;

int fpq_constants(pe_constants_t *constants, double a) {
  Scale *k = allocate_layout<Scale>(constants);
  if (k == nullptr) return -1;
  // The same two factors are written out again in the forward and inverse; they must change
  // together, or calls with and without prepared constants would disagree.
  k->cx = a / 3.2004125807650623;  // sqrt(6 + 3 sqrt(2))
  k->cy = a * 1.874758284622695;   // 2 sqrt(3) / sqrt(2 + sqrt(2))
  return count_of<Scale>();
}

Point fpq_fwd(const Scale &k, double dlam, double phi) {
  if (std::isnan(phi)) return no_point();
  // Solves sin(psi/2) + sin(psi) = fpq_k sin(phi) for psi. At the pole psi is 90 degrees, as
  // 0.7071 + 1 = 1.7071, which leaves x = cx dlam against 3 cx dlam on the equator: the pole is a
  // line a third as long.
  double target = fpq_k * std::sin(phi);
  double psi = phi;
  for (int step = 0; step < fpq_steps; ++step) {
    // Numerator and denominator are the residual and the negated derivative, hence the subtraction
    // below. For phi = 30 degrees the first step is 0.0947 / -1.3490 = -0.0702, taking psi from
    // 0.5236 to 0.5938.
    double m = (target - std::sin(psi * 0.5) - std::sin(psi)) / (-std::cos(psi * 0.5) * 0.5 - std::cos(psi));
    // Written as a negation so that a NaN step ends the loop too.
    if (!(std::fabs(m) > 1e-13)) break;
    psi -= m;
  }
  return {k.cx * dlam * (1.0 + 2.0 * std::cos(psi) / std::cos(psi * 0.5)), k.cy * std::sin(psi * 0.5)};
}

Point fpq_inv(const Scale &k, double x, double y) {
  // No iteration is needed in this direction: y gives sin(psi/2) directly, and the forward's
  // equation then yields sin(phi). A |y| above cy makes asin return NaN.
  double h = std::asin(y / k.cy);
  double psi = 2.0 * h;
  // At the pole line the sine's argument reaches 1 only up to rounding.
  double phi = std::asin(snap_to_bound((std::sin(psi) + y / k.cy) / fpq_k, 1.0));
  // cos(h) is cos(psi/2), so this divides by the same width factor the forward multiplied by.
  return {x / ((2.0 * std::cos(psi) / std::cos(h) + 1.0) * k.cx), phi};
}

// ---- Craster parabolic ----

int craster_constants(pe_constants_t *constants, double a) {
  Scale *k = allocate_layout<Scale>(constants);
  if (k == nullptr) return -1;
  k->cx = 0.9772050238058398 * a;  // sqrt(3/pi)
  k->cy = 3.0699801238394655 * a;  // sqrt(3 pi)
  return count_of<Scale>();
}

Point craster_fwd(const Scale &k, double dlam, double phi) {
  // The width factor falls from 1 on the equator to 2 cos(60 degrees) - 1 = 0 at the poles, which
  // are points at y = cy / 2 = 1.5350a. At 45 degrees it is 0.7321.
  return {k.cx * dlam * (2.0 * std::cos(phi * 0.6666666666666666) - 1.0),
          k.cy * std::sin(phi * 0.3333333333333333)};
}

Point craster_inv(const Scale &k, double x, double y) {
  // Undoes the third of the latitude inside the forward's sine; the width factor needs this phi.
  double phi = 3.0 * std::asin(y / k.cy);
  return {x / ((2.0 * std::cos(phi * 0.6666666666666666) - 1.0) * k.cx), phi};
}

// ---- Loximuthal ----

// tan(pi/4 + phi/2) and the latitude used at the poles, as the Mercator's.
constexpr double north_pole_tangent = 366869134531383.0;
// Above zero, so that the logarithm of t / t1 stays finite where tan(0) would make it minus
// infinity.
constexpr double south_pole_tangent = 2.7755575615628914e-15;

Point loximuthal_fwd(double a, double phi1, double t1, double dlam, double phi) {
  // On the central parallel both f and the logarithm are 0; their quotient tends to cos(phi1),
  // which is used instead.
  if (eq(phi, phi1)) return {a * dlam * std::cos(phi1), 0.0};
  double t, f;
  // The pole cases replace t and f together, so the quotient below stays finite.
  if (phi > 0.0 && at_pole(phi)) {
    t = north_pole_tangent;
    f = half_pi_safe - phi1;
  } else if (phi < 0.0 && at_pole(phi)) {
    t = south_pole_tangent;
    f = -half_pi_safe - phi1;
  } else {
    t = std::tan(quarter_pi + phi * 0.5);
    f = phi - phi1;
  }
  // f / log(t / t1) is the latitude difference over the Mercator one, which makes rhumb lines from
  // the central point straight and true to scale. With phi1 = 0 and phi = 60 degrees: 1.0472 /
  // log(3.7321) = 0.7952, so x = 0.7952 a dlam and y = 1.0472a.
  return {a * dlam * f / std::log(t / t1), a * f};
}

Point loximuthal_inv(double a, double phi1, double t1, double x, double y) {
  // Counterpart of the forward's central-parallel case; the general formula would divide by phi -
  // phi1 = 0.
  if (near_zero(y)) return {x / (a * std::cos(phi1)), phi1};
  double phi = y / a + phi1;
  // Has to precede the logarithm: past a pole the tangent turns negative and the logarithm has no
  // real value.
  if (!latitude_on_globe(&phi)) return no_point();
  double d = x / ((phi - phi1) * a) * std::log(std::tan(quarter_pi + phi * 0.5) / t1);
  // Brings a longitude difference that rounding carried just past the antimeridian back to pi.
  return {snap_to_bound(d, pi), phi};
}

// The scale of a forward or inverse: from the constants, or made for the
// call when there are none.
Scale scale_of(const double *dvals, double cx, double cy) {
  // The fallback factors are computed by the caller even when dvals is present, and are then
  // ignored.
  return dvals != nullptr ? layout_of<Scale>(dvals) : Scale{cx, cy};
}

}  // namespace

extern "C" {

int pe_prj_quartic_authalic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *) {
  double a = sphere[0];
  // The projection keeps no constants; the radius is all that the per-point function captures.
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [a](double dlam, double phi) { return quartic_authalic_fwd(a, dlam, phi); });
}

int pe_prj_quartic_authalic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                double coord[][2], const int32_t *, const double *) {
  double a = sphere[0];
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [a](double x, double y) { return quartic_authalic_inv(a, x, y); });
}

int pe_prj_quartic_authalic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

int pe_prj_flat_polar_quartic_constants(pe_constants_t *constants, const double sphere[2],
                                        const double[PE_PARM_MAX]) {
  return fpq_constants(constants, sphere[0]);
}

int pe_prj_flat_polar_quartic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *, const double *dvals) {
  Scale k = scale_of(dvals, sphere[0] / 3.2004125807650623, sphere[0] * 1.874758284622695);
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [&k](double dlam, double phi) { return fpq_fwd(k, dlam, phi); });
}

int pe_prj_flat_polar_quartic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                  double coord[][2], const int32_t *, const double *dvals) {
  Scale k = scale_of(dvals, sphere[0] / 3.2004125807650623, sphere[0] * 1.874758284622695);
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [&k](double x, double y) { return fpq_inv(k, x, y); });
}

int pe_prj_flat_polar_quartic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

int pe_prj_craster_parabolic_constants(pe_constants_t *constants, const double sphere[2],
                                       const double[PE_PARM_MAX]) {
  return craster_constants(constants, sphere[0]);
}

int pe_prj_craster_parabolic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *, const double *dvals) {
  // Must match the products in craster_constants.
  Scale k = scale_of(dvals, 0.9772050238058398 * sphere[0], 3.0699801238394655 * sphere[0]);
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [&k](double dlam, double phi) { return craster_fwd(k, dlam, phi); });
}

int pe_prj_craster_parabolic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *, const double *dvals) {
  Scale k = scale_of(dvals, 0.9772050238058398 * sphere[0], 3.0699801238394655 * sphere[0]);
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [&k](double x, double y) { return craster_inv(k, x, y); });
}

int pe_prj_craster_parabolic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return valid_central_meridian(parms, name, err);
}

int pe_prj_loximuthal_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                          const int32_t *, const double *) {
  // t1 is the tangent term of the central parallel, formed once per call and built like t in
  // loximuthal_fwd, so that t / t1 tends to 1 as phi approaches phi1.
  double a = sphere[0], phi1 = parm[Central_Parallel.slot], t1 = std::tan(quarter_pi + phi1 * 0.5);
  return forward_points(parm[Central_Meridian.slot], n, coord,
                        [=](double dlam, double phi) { return loximuthal_fwd(a, phi1, t1, dlam, phi); });
}

int pe_prj_loximuthal_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                          const int32_t *, const double *) {
  double a = sphere[0], phi1 = parm[Central_Parallel.slot], t1 = std::tan(quarter_pi + phi1 * 0.5);
  return inverse_points(parm[Central_Meridian.slot], n, coord,
                        [=](double x, double y) { return loximuthal_inv(a, phi1, t1, x, y); });
}

int pe_prj_loximuthal_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  // Lists its parameters itself instead of using valid_central_meridian, because this projection
  // also depends on Central_Parallel.
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Central_Parallel, error}});
}

}  // extern "C"
