// Horizons and facts of the six forms of the Hotine oblique Mercator. The
// oblique cylinder touches the globe along its central line and is cut along
// the half great circle opposite it, between the two points where the map
// runs to infinity (the poles of the central line). The valid area is the
// globe minus a strip along that cut and a disc around each singular point;
// when the central line is the equator the cut is a meridian and the area is
// a box. The two-point forms first turn their points into a centre and an
// azimuth and then share the azimuth form's horizon.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"
#include "projections/hotine.h"

namespace {

using pe_hzn::deg;
constexpr double pi = 3.141592653589793, half_pi = pi / 2, two_pi = 2 * pi;
constexpr double eps48 = 3.552713678800501e-15;
constexpr double polar_centre = half_pi - 2e-7;

bool at_pole(double phi) { return std::fabs(phi) == half_pi || pe_eq(std::fabs(phi), half_pi); }
double sign(double x) { return x < 0 ? -1.0 : 1.0; }

// The central line of the azimuth form: its natural origin (lam0, phip) on
// the globe and the angle gamma0 it makes with the meridian there.
struct Central_line {
  double lam0, phip, gamma0;
};

Central_line central_line(const double sphere[2], double lamc, double phic, double alpha) {
  const double e2 = pe_hzn::is_sphere(sphere) ? 0.0 : sphere[1];
  if (at_pole(phic)) {
    // A centre at a pole: the central line is the meridian the azimuth names.
    lamc = phic > 0 ? pe_delta(alpha + pi) : pe_delta(alpha);
    alpha = phic > 0 ? 0.0 : pi;
  }
  alpha = pe_delta(alpha);
  if (pe_eq(std::fabs(alpha), half_pi))
    alpha = std::copysign(half_pi, alpha);
  else if (alpha > half_pi)
    alpha -= pi;
  else if (alpha < -half_pi)
    alpha += pi;
  double conformal[pe_prj::latitude_series];
  const pe_prj::Hotine_centre h = pe_prj::hotine_centre(sphere[0], e2, phic, conformal);
  const double gamma0 = std::asin(std::fmax(-1.0, std::fmin(1.0, std::sin(alpha) / h.d)));
  const double s = std::fmax(-1.0, std::fmin(1.0, std::sinh(h.b * h.psic + h.ln_e) * std::tan(gamma0)));
  Central_line c;
  c.lam0 = pe_delta(lamc - std::asin(s) / h.b);
  c.phip = pe_chi_to_phi(e2, 2 * std::atan(std::exp(-h.ln_e / h.b)) - half_pi);
  c.gamma0 = gamma0;
  return c;
}

// The point a quarter turn (on the auxiliary sphere) along the geodesic that
// leaves (lam0, phip) at azimuth a1, by Vincenty's direct formulae.
void quarter_turn(double e2, double lam0, double phip, double a1, double &lam, double &phi) {
  const double u = pe_phi_to_eta(e2, phip), f = 1 - std::sqrt(1 - e2);
  const double sin_u = std::sin(u), cos_u = std::cos(u);
  const double sin_a = cos_u * std::sin(a1), cos2_a = 1 - sin_a * sin_a;
  const double sigma1 = std::asin(std::fmax(-1.0, std::fmin(1.0, sin_u / std::sqrt(cos2_a))));
  const double two_sigma_m = 2 * sigma1 + half_pi;
  const double c = f / 16 * cos2_a * (4 + f * (4 - 3 * cos2_a));
  const double l = std::atan2(std::sin(a1), -sin_u * std::cos(a1));
  lam = pe_delta(lam0 + l - (1 - c) * f * sin_a * (half_pi + c * std::cos(two_sigma_m)));
  phi = std::atan2(std::cos(a1) * cos_u, (1 - f) * std::sqrt(sin_a * sin_a + sin_u * sin_u));
}

// Vertices as they are written into the hole ring, with the detours over a
// pole or a quarter meridian where a piece jumps across the map's edge.
class Ring {
 public:
  explicit Ring(double polar_azimuth) : polar_azimuth_(polar_azimuth) {}
  void add(double x, double y) {
    if (!v_.empty()) detour(x);
    v_.push_back(x);
    v_.push_back(y);
  }
  const std::vector<double> &vertices() const { return v_; }

 private:
  void detour(double x) {
    const double px = v_[v_.size() - 2], py = v_.back();
    const double jump = std::fabs(x - px);
    if ((px < 0) == (x < 0) || !(jump > 45 * deg)) return;
    const double edge = jump > 270 * deg ? pi : half_pi;
    const bool upwards = px < 0;
    const bool near_meridian = polar_azimuth_ <= deg;
    if (upwards ? !(py > 45 * deg || near_meridian) : !(py < -45 * deg || near_meridian)) return;
    const double from = upwards ? -edge : edge, pole = upwards ? half_pi : -half_pi;
    if (std::fabs(px) != edge) push(from, py);
    push(from, pole);
    push(-from, pole);
    if (std::fabs(x) != edge) push(-from, py);
  }
  void push(double x, double y) {
    v_.push_back(x);
    v_.push_back(y);
  }
  double polar_azimuth_;
  std::vector<double> v_;
};

pe_horizon_t *azimuth_gcs(const double sphere[2], double lamc, double phic, double alpha) {
  const double a = sphere[0], e2 = pe_hzn::is_sphere(sphere) ? 0.0 : sphere[1];
  const Central_line cl = central_line(sphere, lamc, phic, alpha);
  if (std::fabs(cl.phip) <= eps48 && pe_eq(std::fabs(cl.gamma0), half_pi)) {
    // The central line is the equator: everything but the meridian opposite
    // the origin and the poles.
    const double t = pe_delta(cl.lam0), r = 179 * deg;
    const int replicate = std::fabs(t) <= r ? 3 : (t > 0 ? 1 : 2);
    return pe_hzn::envelope(t - r, -89 * deg, t + r, 89 * deg, replicate);
  }
  const double lamr = pe_delta(cl.lam0 + pi);
  double nx, ny;
  quarter_turn(e2, cl.lam0, cl.phip, cl.gamma0 - sign(cl.gamma0) * half_pi, nx, ny);
  double sx = pe_delta(nx + pi), sy = -ny;
  if (ny < 0) std::swap(nx, sx), std::swap(ny, sy);
  // Relative to the cut's meridian from here on.
  nx = pe_delta(nx - lamr), sx = pe_delta(sx - lamr);
  const double mx = 0.0, my = -cl.phip;
  double d = 0;
  pe_geodesic_distance(a, e2, 0.0, 89 * deg, 0.0, half_pi, &d, nullptr, nullptr);
  double to_n_az = 0, to_n_back = 0, to_s_back = 0, half_length = 0;
  pe_geodesic_distance(a, e2, mx, my, nx, ny, &half_length, &to_n_az, &to_n_back);
  pe_geodesic_distance(a, e2, mx, my, sx, sy, nullptr, nullptr, &to_s_back);
  if (std::fabs(to_n_az) <= eps48 && std::fabs(cl.phip) <= deg) {
    // The cut is a meridian: a degenerate box just east of it.
    const double x = lamr > 0 ? lamr - two_pi + deg : lamr + deg;
    return pe_hzn::envelope(x, -88 * deg, x, -88 * deg, std::fabs(lamr) <= eps48 ? 1 : 3);
  }

  Ring ring(std::fabs(to_n_az));
  auto offset = [&](double x, double y, double az) {
    double px, py;
    pe_geodesic_coordinate(a, e2, x, y, d, pe_delta(az), &px, &py);
    ring.add(pe_delta(px), py);
  };
  // Around a singular point, on its far side from the cut: from the side
  // the ring arrives on to the other, back the direction points towards the
  // cut's middle.
  auto half_circle = [&](double x, double y, double back) {
    for (int k = 0; k <= 720; ++k) offset(x, y, back + half_pi + k * 0.25 * deg);
  };
  // Along the cut from S to N (side -1) or back (side +1): each half of the
  // cut densified, and the middle point.
  std::vector<double> half(2 * 361);
  auto side = [&](int s) {
    auto along = [&](double x0, double y0, double x1, double y1, bool forward) {
      pe_geodesic_densify_segment(a, e2, x0, y0, x1, y1, reinterpret_cast<double(*)[2]>(half.data()), 0.0,
                                  361);
      for (int k = 1; k <= 359; ++k) {
        const int i = forward ? k : 360 - k;
        const double x = half[2 * i], y = half[2 * i + 1];
        // The direction towards N at this point of the cut.
        double az_to_n = 0;
        pe_geodesic_distance(a, e2, x, y, x1, y1, nullptr, &az_to_n, nullptr);
        offset(x, y, az_to_n + s * half_pi);
      }
    };
    if (s < 0) {
      along(sx, sy, mx, my, true);
      offset(mx, my, to_n_az - half_pi);
      along(mx, my, nx, ny, true);
    } else {
      // Walking N to S: the segments are still laid out towards N.
      along(mx, my, nx, ny, false);
      offset(mx, my, to_n_az + half_pi);
      along(sx, sy, mx, my, false);
    }
  };
  half_circle(sx, sy, to_s_back);
  side(-1);
  half_circle(nx, ny, to_n_back);
  side(+1);
  const std::vector<double> &v = ring.vertices();
  const int n = static_cast<int>(v.size() / 2) + 1;
  pe_horizon_t *h = pe_hzn::single(PE_HORIZON_POLYGON, 0, 0, n);
  if (!h) return nullptr;
  bool positive = false, negative = false;
  for (int i = 0; i < n - 1; ++i) {
    h->coord[2 * i] = v[2 * i] + lamr;
    h->coord[2 * i + 1] = v[2 * i + 1];
    positive = positive || h->coord[2 * i] > 0;
    negative = negative || h->coord[2 * i] < 0;
  }
  h->coord[2 * (n - 1)] = h->coord[0];
  h->coord[2 * (n - 1) + 1] = h->coord[1];
  h->replicate = positive && negative ? 3 : (positive ? 1 : 2);
  return h;
}

}  // namespace

extern "C" {

pe_horizon_t *pe_hzn_hotine_azimuth_horizon_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return azimuth_gcs(sphere, parm[10], parm[11], parm[7]);
}

pe_horizon_t *pe_hzn_hotine_two_point_horizon_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double lam1 = parm[8], phi1 = parm[3], lam2 = parm[9], phi2 = parm[4];
  if (pe_eq(lam1, lam2) && pe_eq(phi1, phi2)) return nullptr;
  if (at_pole(phi1) && at_pole(phi2) && pe_eq(phi1, phi2)) return nullptr;
  // The module's constants hold the natural origin and the central line's
  // angle there; they fail where the points give no real central line.
  const double e2 = pe_hzn::is_sphere(sphere) ? 0.0 : sphere[1];
  pe_constants_t *k = pe_constants_new();
  if (!k) return nullptr;
  const int count = pe_prj_hotine_two_point_constants(k, sphere, parm);
  pe_prj::Hotine_constants c{};
  if (count > 0) c = *reinterpret_cast<const pe_prj::Hotine_constants *>(pe_constants_dvals(k));
  pe_constants_del(k);
  if (count <= 0) return nullptr;
  const double phic = parm[11];
  double conformal[pe_prj::latitude_series];
  const pe_prj::Hotine_centre h = pe_prj::hotine_centre(sphere[0], e2, phic, conformal);
  const double tan_gamma0 = c.sin_gamma0 / c.cos_gamma0;
  const double s = std::fmax(-1.0, std::fmin(1.0, std::sinh(h.b * h.psic + h.ln_e) * tan_gamma0));
  const double lamc = pe_delta(c.lam0 + std::asin(s) / h.b);
  return azimuth_gcs(sphere, lamc, at_pole(phic) ? std::copysign(polar_centre, phic) : phic,
                     std::asin(c.sin_alpha));
}

pe_horizon_t *pe_hzn_hotine_horizon_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  pe_horizon_t *g = std::fabs(parm[15]) <= eps48 ? pe_hzn_hotine_azimuth_horizon_gcs(sphere, parm)
                                                 : pe_hzn_hotine_two_point_horizon_gcs(sphere, parm);
  if (!g) return nullptr;
  if (g->kind != PE_HORIZON_ENVELOPE) {
    pe_horizon_t *h = pe_hzn::inside_out(g);
    pe_horizon_del(g);
    return h;
  }
  // The box traced in quarter degrees; the counts fit the equatorial box.
  const double x0 = g->coord[0], y0 = g->coord[1], x1 = g->coord[2], y1 = g->coord[3], s = 0.25 * deg;
  pe_horizon_del(g);
  std::vector<double> v;
  auto add = [&](double x, double y) { v.push_back(x), v.push_back(y); };
  for (int i = 0; i <= 711; ++i) add(x0, y0 + i * s);
  add(x0, y1);
  for (int j = 1; j <= 1431; ++j) add(x0 + j * s, y1);
  add(x1, y1);
  for (int j = 1; j <= 711; ++j) add(x1, y1 - j * s);
  add(x1, y0);
  for (int j = 1; j <= 1431; ++j) add(x1 - j * s, y0);
  add(x0, y0);
  pe_horizon_t *h = pe_hzn::single(PE_HORIZON_POLYGON, 1, 0, static_cast<int>(v.size() / 2));
  if (h) std::copy(v.begin(), v.end(), h->coord);
  return h;
}

pe_horizon_t *pe_hzn_hotine_azimuth_horizon_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return pe_hzn_hotine_horizon_pcs(sphere, parm);
}

pe_horizon_t *pe_hzn_hotine_two_point_horizon_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return pe_hzn_hotine_horizon_pcs(sphere, parm);
}

int pe_hzn_hotine_azimuth_constants(pe_constants_t *constants, const double sphere[2],
                                    const double parm[PE_PARM_MAX]) {
  return pe_prj_hotine_azimuth_constants(constants, sphere, parm);
}

int pe_hzn_hotine_info(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double sphere[2],
                       double angular_factor, const double parm[PE_PARM_MAX]) {
  if (!pe_hzn::poles_from_horizon(pcs, angular_factor, &info->poles)) return -1;

  const int code = pe_projection_code(pe_projcs_projection(pcs));
  const bool two_point = code == 43025 || code == 43035, rso = code == 43053 || code == 43054;
  if (pe_constants_t *k = pe_constants_new()) {
    const int count = two_point ? pe_prj_hotine_two_point_constants(k, sphere, parm)
                                : pe_prj_hotine_azimuth_constants(k, sphere, parm);
    if (count > 0) info->central_meridian = pe_constants_dvals(k)[2] / angular_factor;
    pe_constants_del(k);
  }

  auto zero_or_pi = [](double x) { return std::fabs(x) <= eps48 || pe_eq(std::fabs(x), pi); };
  auto right = [](double x) { return pe_eq(std::fabs(x), half_pi) != 0; };
  const double alpha = parm[7], rotation = parm[14], phic = parm[11];
  bool vertical;
  if (two_point) {
    const double dl = pe_delta(parm[8] - parm[9]);
    const bool oblique = !zero_or_pi(dl) && (!(std::fabs(parm[3]) <= eps48) || !pe_eq(parm[3], parm[4]));
    vertical = !oblique;
  } else if (rso) {
    vertical = (zero_or_pi(alpha) && zero_or_pi(rotation)) ||
               (right(alpha) && right(rotation) && std::fabs(phic) <= eps48);
  } else {
    vertical = zero_or_pi(alpha) || (right(alpha) && std::fabs(phic) <= eps48);
  }
  info->flags1 = static_cast<uint8_t>(vertical ? info->flags1 | pe_hzn::cm_vertical
                                               : info->flags1 & ~pe_hzn::cm_vertical);
  return 0;
}

}  // extern "C"

namespace {

pe_horizon_t *projected(const pe_prj_vector_t &module, double two_point, const double sphere[2],
                        double parm[PE_PARM_MAX]) {
  parm[15] = two_point;
  return pe_hzn::project(module, sphere, parm, pe_hzn_hotine_horizon_pcs(sphere, parm));
}

}  // namespace

extern "C" {

#define PE_HZN_HOTINE(key, code, form, two_point)                                                     \
  static pe_horizon_t *pe_hzn_##key##_horizon_gcs(const double sphere[2], double parm[PE_PARM_MAX]) { \
    return pe_hzn_hotine_##form##_horizon_gcs(sphere, parm);                                          \
  }                                                                                                   \
  static pe_horizon_t *pe_hzn_##key##_horizon_pcs(const double sphere[2], double parm[PE_PARM_MAX]) { \
    return projected(pe_prj_##key##_vector, two_point, sphere, parm);                                 \
  }                                                                                                   \
  const pe_hzn_vector_t pe_hzn_##key##_vector = {                                                     \
      code,    pe_hzn_##key##_horizon_gcs, pe_hzn_##key##_horizon_pcs, nullptr,                       \
      nullptr, pe_hzn_hotine_info,         pe_hzn_##key##_defaults,    nullptr};
PE_HZN_HOTINE(hotine_azimuth_center, 43037, azimuth, 0.0)
PE_HZN_HOTINE(hotine_azimuth_natorigin, 43036, azimuth, 0.0)
PE_HZN_HOTINE(rso_center, 43054, azimuth, 0.0)
PE_HZN_HOTINE(rso_natorigin, 43053, azimuth, 0.0)
PE_HZN_HOTINE(hotine_two_point_center, 43035, two_point, 1.0)
PE_HZN_HOTINE(hotine_two_point_natorigin, 43025, two_point, 1.0)
#undef PE_HZN_HOTINE

}  // extern "C"
