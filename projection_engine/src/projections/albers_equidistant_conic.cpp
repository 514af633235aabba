// Albers (equal-area conic) and Equidistant_Conic, both with two standard
// parallels and no scale factor. Snyder's formulas, with q written through the
// authalic latitude (q = q_p sin beta) and the meridian distance through the
// rectifying latitude, so that both use the engine's latitude series.
//
// Equal and opposite parallels turn the cone into the cylinder of its family:
// the cylindrical equal-area on the mean absolute parallel (Albers) or the
// equidistant cylindrical on the first parallel (equidistant conic).
#include <cmath>
#include <cstddef>

#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "numerics/bounded_trig.h"
#include "projections/conic_parameters.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

// Computes the constants, the forward and inverse formulas and the parameter checks of two conic
// projections. Each constants function chooses between cone and cylinder and between sphere and
// ellipsoid, then fills the layout for that case. Forward and inverse get these values through
// Call_constants and must repeat the same choice to read the right layout: Albers decides by the
// stored n, the equidistant conic by testing the parallels again. On southern cones n and the
// radii are negative, a sign the inverses have to restore. Parallels of 0 and 0 also count as
// opposite and give the cylinder on the equator.
bool opposite(const double parm[PE_PARM_MAX]) {
  return eq(parm[Standard_Parallel_1.slot], -parm[Standard_Parallel_2.slot]);
}

// Snyder's m: the radius of the parallel divided by the semi-major axis, so a * m is the length of
// one radian of longitude at phi.
double m_of(double e2, double phi) { return std::cos(phi) / pe_w(e2, phi); }

int same_conic(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  if (!same_values(a, b, {False_Easting, False_Northing, Central_Meridian, Latitude_Of_Origin})) return 0;
  int s1 = Standard_Parallel_1.slot, s2 = Standard_Parallel_2.slot;
  // The order of the two parallels does not matter, since n and the cone's constant come out the
  // same either way; (A, B) therefore equals (B, A). The values are compared exactly, without a
  // tolerance.
  return (a[s1] == b[s1] && a[s2] == b[s2]) || (a[s1] == b[s2] && a[s2] == b[s1]);
}

// ---- Albers ----

// Conic case: rho0, K, n, and q_p on the ellipsoid. Cylindrical case (n
// stays 0): on the sphere x = s3 theta, y = (sin phi - s5) s4; on the
// ellipsoid x = s4 theta, y = (sin beta - sin_beta0) s5.
struct Albers_sphere {
  // rho0 is the radius of the origin's parallel, k is Snyder's C and n is the cone constant. A
  // nonzero n is what marks the layout as a cone.
  double rho0, k, n;
  double s3;  // cone on the ellipsoid: q_p; cylinder on the sphere: a cos omega
  double s4;  // cylinder: a / cos omega on the sphere, a m(omega) on the ellipsoid
  double s5;  // cylinder: sin phi0 on the sphere, R_q^2 / (a m(omega)) on the ellipsoid
};

struct Albers_ellipsoid {
  // Must stay the first member: Albers_view reads the start of the constants as an Albers_sphere
  // on both surfaces.
  Albers_sphere s;
  double sin_beta0;
  double authalic[latitude_series];
};

// q at the pole, the largest value q can take. It divides by e, so it must not be called for a
// sphere. As e goes to 0 the result tends to 2, which is the factor the sphere's formulas use in
// its place.
double q_p_of(double e2) {
  double e = std::sqrt(e2);
  return 1.0 - ((1.0 - e2) / (2.0 * e)) * std::log((1.0 - e) / (1.0 + e));
}

// Parallels at opposite poles would give a cylinder of radius cos(90 degrees) = 0, which the
// constants divide by. Forward and inverse make the same test and return 0.
bool albers_refused(const double parm[PE_PARM_MAX]) {
  return opposite(parm) && at_pole(parm[Standard_Parallel_1.slot]);
}

// The Albers layout read back: whether it is the cone and the authalic block.
struct Albers_view {
  const Albers_sphere *s;
  // Stays null on the sphere, so it may be read only where the surface is known to be an
  // ellipsoid.
  const Albers_ellipsoid *el = nullptr;
  bool cone;
  Albers_view(const double *dvals, bool sph) : s(&layout_of<Albers_sphere>(dvals)) {
    if (!sph) el = &layout_of<Albers_ellipsoid>(dvals);
    // The same near-zero test that the constants function uses to choose the cone, so the two
    // cannot disagree about the layout.
    cone = !near_zero(s->n);
  }
};

}  // namespace

extern "C" {

// Returns the size of the layout written, or -1 when the parallels are refused or the allocation
// fails.
int pe_prj_albers_constants(pe_constants_t *constants, const double sphere[2],
                            const double parm[PE_PARM_MAX]) {
  if (albers_refused(parm)) return -1;
  double a = sphere[0], e2 = sphere[1];
  double phi0 = parm[Latitude_Of_Origin.slot], phi1 = parm[Standard_Parallel_1.slot],
         phi2 = parm[Standard_Parallel_2.slot];
  bool opp = opposite(parm);
  // The parallel of the cylinder. Parallels of -30 and 30 degrees give 30, and the absolute values
  // keep nearly opposite parallels from averaging to 0.
  double omega = (std::fabs(phi1) + std::fabs(phi2)) / 2.0;
  if (is_sphere(e2)) {
    Albers_sphere *k = allocate_layout<Albers_sphere>(constants);
    if (k == nullptr) return -1;
    double n = (std::sin(phi1) + std::sin(phi2)) / 2.0;
    if (near_zero(n) || opp) {
      // The scales in x and y multiply to a * a, which keeps areas true. With omega at 60 degrees
      // x is scaled by a / 2 and y by 2a.
      k->s3 = a * std::cos(omega);
      k->s4 = a / std::cos(omega);
      k->s5 = std::sin(phi0);
    } else {
      // For parallels of 30 and 90 degrees n is 0.75 and kk is 0.75 + 0.75 = 1.5; the second
      // parallel gives the same 0 + 1.5. With the origin on the equator, rho0 is then about 1.633
      // a.
      double kk = std::cos(phi1) * std::cos(phi1) + 2.0 * n * std::sin(phi1);
      k->rho0 = a * std::sqrt(kk - 2.0 * n * std::sin(phi0)) / n;
      k->k = kk;
      k->n = n;
    }
    return count_of<Albers_sphere>();
  }
  Albers_ellipsoid *k = allocate_layout<Albers_ellipsoid>(constants);
  if (k == nullptr) return -1;
  // The series has to be filled before the lambda q is called, which reads it.
  pe_beta_authalic_constants(e2, k->authalic, 0);
  double q_p = q_p_of(e2);
  auto q = [&](double phi) { return q_p * std::sin(pe_phi_to_beta_wconst(e2, phi, k->authalic)); };
  if (!opp) {
    double q0 = q(phi0), q1 = q(phi1), q2 = q(phi2), m1 = m_of(e2, phi1), m2 = m_of(e2, phi2);
    double n;
    if (eq(q1, q2)) {
      // The limit for equal parallels, where the quotient below would be 0 / 0.
      n = std::sin(phi1);
    } else {
      // The m values can agree while q differs, for example with both parallels close to the
      // equator. Both are then taken from the sine, and the new m1 also goes into kk below.
      if (eq(m1, m2)) {
        auto m_sin = [e2](double phi) {
          double s = std::sin(phi);
          return std::sqrt(1.0 - s * s) / pe_w(e2, phi);
        };
        m1 = m_sin(phi1);
        m2 = m_sin(phi2);
      }
      n = (m1 * m1 - m2 * m2) / (q2 - q1);
    }
    // With n near zero none of the cone's fields are written and control falls through to the
    // cylinder, just as it does for opposite parallels.
    if (!near_zero(n)) {
      double kk = m1 * m1 + n * q1;
      k->s.rho0 = a * std::sqrt(kk - n * q0) / n;
      k->s.k = kk;
      k->s.n = n;
      // In the ellipsoid's cone this slot carries q_p, so that forward and inverse can turn an
      // authalic sine into q.
      k->s.s3 = q_p;
      return count_of<Albers_ellipsoid>();
    }
  }
  double m_omega = m_of(e2, omega);
  double r_q = pe_auth_r(a, e2);
  k->s.s4 = a * m_omega;
  // The two scales multiply to the square of the authalic radius, the ellipsoid's counterpart of a
  // * a on the sphere.
  k->s.s5 = r_q * r_q / (a * m_omega);
  k->sin_beta0 = std::sin(pe_phi_to_beta_wconst(e2, phi0, k->authalic));
  return count_of<Albers_ellipsoid>();
}

int pe_prj_albers_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *ivals, const double *dvals) {
  if (n <= 0 || albers_refused(parm)) return 0;
  Call_constants k(pe_prj_albers_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  Albers_view v(k.dvals(), sph);
  const Albers_sphere &c = *v.s;
  // The authalic sine straight from sin phi: the authalic latitude itself
  // is never needed.
  const double authalic = sph ? 0.0 : pe_authalic_sine_constant(e2);
  int count = 0;
  if (v.cone && !sph) {
    // The common case (every named Albers grid) on its own, with no test of
    // the surface or the shape a point, a block of points at a time: the
    // sines and cosines of a block are evaluated together, four at a time.
    return for_each_block(n, coord, [=](double(*p)[2], std::size_t m) {
      // The arrays hold block_points values, so a block must not contain more points than that.
      double lat[block_points], nt[block_points], sin_phi[block_points], sin_nt[block_points],
          cos_nt[block_points];
      int converted = 0;
      for (std::size_t j = 0; j < m; ++j) {
        lat[j] = p[j][1];
        // The difference is folded before it is multiplied by n, because n is generally not a
        // whole number. A longitude of 170 degrees with the central meridian at -170 gives 340,
        // folded to -20; with n = 0.6 the cone angle is -12 degrees and not 204.
        nt[j] = c.n * fold_angle(p[j][0] - lam0);
      }
      sin_block(lat, sin_phi, m);
      sin_cos_block(nt, sin_nt, cos_nt, m);
      for (std::size_t j = 0; j < m; ++j) {
        double sin_lat = pe_lat::authalic_sine(e2, sin_phi[j], authalic);
        double rho = a * std::sqrt(c.k - c.n * (c.s3 * sin_lat)) / c.n;
        converted += store(p[j], rho * sin_nt[j], c.rho0 - rho * cos_nt[j]);
      }
      return converted;
    });
  }
  // What remains for this loop is the sphere's cone and the cylinder on either surface.
  for (int i = 0; i < n; ++i) {
    double theta = fold_angle(coord[i][0] - lam0), phi = coord[i][1];
    double sin_lat = sph ? std::sin(phi) : pe_lat::authalic_sine(e2, std::sin(phi), authalic);
    double x, y;
    if (v.cone) {
      double s = sph ? 2.0 * sin_lat : c.s3 * sin_lat;
      double rho = a * std::sqrt(c.k - c.n * s) / c.n;
      x = rho * std::sin(c.n * theta);
      y = c.rho0 - rho * std::cos(c.n * theta);
    } else if (sph) {
      x = c.s3 * theta;
      y = (sin_lat - c.s5) * c.s4;
    } else {
      x = c.s4 * theta;
      y = (sin_lat - v.el->sin_beta0) * c.s5;
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_albers_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                      const int32_t *ivals, const double *dvals) {
  if (n <= 0 || albers_refused(parm)) return 0;
  Call_constants k(pe_prj_albers_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot];
  bool sph = is_sphere(e2);
  Albers_view view(k.dvals(), sph);
  const Albers_sphere &c = *view.s;
  // Takes the sine of the latitude, authalic on the ellipsoid, and needs it within -1 to 1; beyond
  // that asin gives NaN, which is why the callers limit it first.
  auto latitude = [&](double sin_lat) {
    double lat = std::asin(sin_lat);
    return sph ? lat : pe_beta_to_phi_wconst(e2, lat, view.el->authalic);
  };
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double phi, lam;
    if (view.cone) {
      double dy = c.rho0 - y;
      double rho = pe_zabs(x, dy);
      // On a southern cone rho0 is negative, so dy is negative along the central meridian and a
      // plain atan2 would give 180 degrees there. Negating both arguments turns the angle back to
      // 0.
      double theta = c.n > 0.0 ? std::atan2(x, dy) : std::atan2(-x, -dy);
      double s0 = sph ? 2.0 : c.s3;
      // Solves the forward's rho for the sine. The radius is squared, so its lost sign does not
      // matter. With n = 0.75 and k = 1.5 on the sphere, a rho of 1.633 a gives 1.5 - 1.5 = 0, the
      // equator.
      double v = (c.k - (rho * c.n / a) * (rho * c.n / a)) / c.n / s0;
      // Beyond the cone's rim (and at its apex) the latitude is the map edge's.
      if (std::fabs(v) > 1.0)
        v = std::copysign(1.0, v);
      else if (near_zero(v))
        v = 0.0;
      phi = latitude(v);
      lam = theta / c.n;
    } else {
      double v = sph ? y / c.s4 + c.s5 : y / c.s5 + view.el->sin_beta0;
      // A y beyond the map's edge is drawn back to the pole.
      if (std::fabs(v) > 1.0) v = std::copysign(1.0, v);
      if (near_zero(v))
        phi = 0.0;
      else if (eq(std::fabs(v), 1.0))
        phi = std::copysign(half_pi, v);
      else
        phi = latitude(v);
      lam = sph ? x / c.s3 : x / c.s4;
    }
    double out = fold_angle(lam + lam0);
    if (near_zero(out)) out = 0.0;
    count += store(coord[i], out, phi);
  }
  return count;
}

int pe_prj_albers_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_conic_parameters(parms, name, err, false);
}

int pe_prj_albers_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) { return same_conic(a, b); }

}  // extern "C"

namespace {

// ---- Equidistant conic ----

struct Eqdc_sphere {
  // n is the cone constant, g is the apex distance in units of a, counted from the equator, and
  // rho0 is the radius at the origin.
  double n, g, rho0;
};

struct Eqdc_ellipsoid {
  // Must stay first, because forward and inverse read n, g and rho0 as an Eqdc_sphere on both
  // surfaces.
  Eqdc_sphere s;
  double r_m;
  double rectifying[latitude_series];
};

// Opposite parallels: x = x_scale theta; y = a (phi - phi0) on the sphere,
// M(phi) - m0 on the ellipsoid.
struct Eqdc_cylinder_sphere {
  // The cylinder layouts do not begin with an Eqdc_sphere, so a reader has to test the parallels
  // before it picks a layout.
  double x_scale;
};

struct Eqdc_cylinder_ellipsoid {
  double x_scale;
  // The meridian distance of the origin latitude, which the forward subtracts and the inverse adds
  // back.
  double m0;
  double r_m;
  double rectifying[latitude_series];
};

}  // namespace

extern "C" {

int pe_prj_equidistant_conic_constants(pe_constants_t *constants, const double sphere[2],
                                       const double parm[PE_PARM_MAX]) {
  double a = sphere[0], e2 = sphere[1];
  double phi0 = parm[Latitude_Of_Origin.slot], phi1 = parm[Standard_Parallel_1.slot],
         phi2 = parm[Standard_Parallel_2.slot];
  bool sph = is_sphere(e2);
  if (opposite(parm)) {
    if (sph) {
      Eqdc_cylinder_sphere *k = allocate_layout<Eqdc_cylinder_sphere>(constants);
      if (k == nullptr) return -1;
      k->x_scale = a * std::cos(phi1);
      return count_of<Eqdc_cylinder_sphere>();
    }
    Eqdc_cylinder_ellipsoid *k = allocate_layout<Eqdc_cylinder_ellipsoid>(constants);
    if (k == nullptr) return -1;
    // Filled first, because the meridian distance m0 below is computed from this series.
    pe_mu_rectifying_constants(e2, k->rectifying, 0);
    k->r_m = pe_rect_r(a, e2);
    k->x_scale = a * m_of(e2, phi1);
    k->m0 = k->r_m * pe_phi_to_mu_wconst(e2, phi0, k->rectifying);
    return count_of<Eqdc_cylinder_ellipsoid>();
  }
  if (sph) {
    Eqdc_sphere *k = allocate_layout<Eqdc_sphere>(constants);
    if (k == nullptr) return -1;
    // Equal parallels would make the quotient 0 / 0; sin(phi1) is its limit.
    double n = eq(phi1, phi2) ? std::sin(phi1) : (std::cos(phi1) - std::cos(phi2)) / (phi2 - phi1);
    k->n = n;
    // With both parallels at 45 degrees n is 0.7071 and g is 1 + 0.7854 = 1.7854. An origin on the
    // equator then has rho0 = 1.7854 a, and the radius at 45 degrees is a.
    k->g = std::cos(phi1) / n + phi1;
    k->rho0 = a * (k->g - phi0);
    return count_of<Eqdc_sphere>();
  }
  Eqdc_ellipsoid *k = allocate_layout<Eqdc_ellipsoid>(constants);
  if (k == nullptr) return -1;
  pe_mu_rectifying_constants(e2, k->rectifying, 0);
  double r_m = pe_rect_r(a, e2);
  auto big_m = [&](double phi) { return r_m * pe_phi_to_mu_wconst(e2, phi, k->rectifying); };
  double m0 = big_m(phi0), m1 = big_m(phi1), m2 = big_m(phi2);
  // Meridian distances are lengths while m is a ratio, hence the factor a; for the same reason g
  // below takes m1 / a.
  double n = eq(m1, m2) ? std::sin(phi1) : a * (m_of(e2, phi1) - m_of(e2, phi2)) / (m2 - m1);
  k->s.n = n;
  k->s.g = m_of(e2, phi1) / n + m1 / a;
  k->s.rho0 = a * k->s.g - m0;
  k->r_m = r_m;
  return count_of<Eqdc_ellipsoid>();
}

int pe_prj_equidistant_conic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_equidistant_conic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2), opp = opposite(parm);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double theta = fold_angle(coord[i][0] - lam0), phi = coord[i][1];
    double x, y;
    if (opp && sph) {
      x = layout_of<Eqdc_cylinder_sphere>(k.dvals()).x_scale * theta;
      // The sphere's cylinder layout holds just x_scale, so the origin latitude comes from the
      // parameters.
      y = a * (phi - phi0);
    } else if (opp) {
      const auto &c = layout_of<Eqdc_cylinder_ellipsoid>(k.dvals());
      x = c.x_scale * theta;
      y = c.r_m * pe_phi_to_mu_wconst(e2, phi, c.rectifying) - c.m0;
    } else {
      // Valid on the ellipsoid too, as its layout starts with these three values.
      const auto &c = layout_of<Eqdc_sphere>(k.dvals());
      double rho;
      if (sph) {
        rho = a * (c.g - phi);
      } else {
        const auto &el = layout_of<Eqdc_ellipsoid>(k.dvals());
        rho = a * c.g - el.r_m * pe_phi_to_mu_wconst(e2, phi, el.rectifying);
      }
      x = rho * std::sin(c.n * theta);
      y = c.rho0 - rho * std::cos(c.n * theta);
    }
    count += store(coord[i], x, y);
  }
  return count;
}

int pe_prj_equidistant_conic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                 double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(pe_prj_equidistant_conic_constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  double a = sphere[0], e2 = sphere[1], lam0 = parm[Central_Meridian.slot],
         phi0 = parm[Latitude_Of_Origin.slot];
  bool sph = is_sphere(e2), opp = opposite(parm);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    double phi, lam;
    if (opp && sph) {
      phi = y / a + phi0;
      lam = x / layout_of<Eqdc_cylinder_sphere>(k.dvals()).x_scale;
    } else if (opp) {
      const auto &c = layout_of<Eqdc_cylinder_ellipsoid>(k.dvals());
      phi = pe_mu_to_phi_wconst(e2, (y + c.m0) / c.r_m, c.rectifying);
      lam = x / c.x_scale;
    } else {
      const auto &c = layout_of<Eqdc_sphere>(k.dvals());
      double dy = c.rho0 - y;
      double rho = pe_zabs(x, dy);
      // pe_zabs gives a length without a sign, while the forward's radius is negative on a
      // southern cone. The sign of n is put back before the latitude is derived from rho.
      if (c.n < 0.0) rho = -rho;
      double theta = 0.0;
      // At the apex the angle is undefined, so theta stays 0 and the point gets the central
      // meridian as its longitude.
      if (!(rho == 0.0 || eq(rho, 0.0))) theta = c.n > 0.0 ? std::atan2(x, dy) : std::atan2(-x, -dy);
      if (sph) {
        phi = c.g - rho / a;
      } else {
        const auto &el = layout_of<Eqdc_ellipsoid>(k.dvals());
        // Undoes the forward's radius: a * g - rho is the meridian distance, and dividing by the
        // rectifying radius gives the rectifying latitude that the series converts to phi.
        phi = pe_mu_to_phi_wconst(e2, (a * c.g - rho) / el.r_m, el.rectifying);
      }
      lam = theta / c.n;
    }
    count += store(coord[i], fold_angle(lam + lam0), phi);
  }
  return count;
}

int pe_prj_equidistant_conic_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_conic_parameters(parms, name, err, false);
}

int pe_prj_equidistant_conic_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]) {
  return same_conic(a, b);
}

}  // extern "C"
