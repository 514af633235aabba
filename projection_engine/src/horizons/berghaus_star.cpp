// Horizons, facts and domain of the Berghaus star projection. The
// hemisphere about the centre is a disc and the other hemisphere five
// triangular points, so the map is cut along five great-circle arcs from the
// disc's edge to the centre's antipode. The projected outline is the same
// star for every centre and is traced about a centre at the north pole; the
// geographic horizon cuts thin slivers along the five arcs, on the sphere of
// the rectifying radius where the surface is an ellipsoid.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "horizons/sphere_geodesics.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2, two_pi = 2 * pi;
constexpr double eps = 2e-7;  // longitude inset of the polar cuts
constexpr double d72 = 1.2566370614359172, d144 = 2.5132741228718345;

bool polar(double phi0) { return pe_eq(std::fabs(phi0), half_pi) != 0; }

using Point = Lonlat;

// The sphere the cuts are traced on and the latitude conversions to it.
struct Surface : Sphere_geodesics {
  double e2, delta;
  double block[18];
  explicit Surface(const double sphere[2]) : Sphere_geodesics{0}, e2(is_sphere(sphere) ? 0.0 : sphere[1]) {
    r = e2 == 0.0 ? sphere[0] : pe_rect_r(sphere[0], e2);
    delta = r * 2e-7 * 50;  // the slivers' half-width
    if (e2 != 0.0) pe_mu_rectifying_constants(e2, block, 0);
  }
  double to_sphere(double phi) const { return e2 == 0.0 ? phi : pe_phi_to_mu_wconst(e2, phi, block); }
  double to_ellipsoid(double mu) const { return e2 == 0.0 ? mu : pe_mu_to_phi_wconst(e2, mu, block); }
};

double step_of(double phi0) { return std::fabs(phi0) > 1.4835298641951802 ? 0.025 : 0.1; }

// ---- Projected outline -------------------------------------------------------

pe_horizon_t *berghaus_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // Five arms of two sides each and the closing vertex; with a centre off
  // the pole each side is the traced sliver's f vertices.
  const bool at_pole = polar(parm[6]);
  const double s = step_of(parm[6]);
  const int f = s == 0.1 ? 900 : 3600;
  const int size = at_pole ? 5 * 720 + 1 : 10 * f + 1;
  // About a polar centre the forward on an ellipsoid is the forward on the
  // sphere of the rectifying radius at the rectifying latitude, the sphere
  // the slivers are traced on: the traced latitudes are projected there as
  // they stand, with no turn to geodetic latitudes and back at each of the
  // 10 f vertices.
  const Surface surface(sphere);
  const double traced_sphere[2] = {surface.r, 0.0};
  std::vector<Point> o;
  if (!at_pole) {
    const std::vector<Point> meridian = surface.densify({0, -half_pi}, {0, 0}, f + 1);
    if (static_cast<int>(meridian.size()) != f + 1) return nullptr;
    o.reserve(meridian.size());
    for (const Point &p : meridian) o.push_back(surface.at(p, surface.delta, half_pi));
  }
  // The outline goes straight into the horizon's array.
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, size);
  if (!h) return nullptr;
  double *v = h->coord;
  auto add = [&](double x, double y) { *v++ = x, *v++ = y; };
  if (at_pole) {
    for (double t : {0.0, -d72, -d144, d144, d72}) {
      const double m = t - d72 / 2;
      add(t, -half_pi);
      for (int j = 1; j <= 359; ++j) add(pe_delta(m + eps), -half_pi + j * 0.25 * deg);
      add(m, 0);
      for (int j = 1; j <= 359; ++j) add(pe_delta(m - eps), -j * 0.25 * deg);
    }
    add(0, -half_pi);
  } else {
    for (double j : {180.0, 108.0, 36.0, -36.0, -108.0}) {
      const double cut = j * deg;
      add(pe_delta(cut + d72 / 2), -half_pi);
      for (int i = 1; i <= f - 1; ++i) add(cut + o[i].lon, o[i].lat);
      add(cut, 0);
      for (int i = f - 1; i >= 1; --i) add(cut - o[i].lon, o[i].lat);
    }
    add(h->coord[0], h->coord[1]);
  }
  parm[2] = 0.0;
  parm[6] = half_pi;
  // The polar star's latitudes are those of the meridian, the same on both.
  return project(pe_prj_berghaus_star_vector, at_pole ? sphere : traced_sphere, parm, h);
}

// ---- Geographic horizon ------------------------------------------------------

// The five slivers along the meridians of a star centred on a pole.
pe_horizon_t *polar_cuts(double lam0, bool north_centre) {
  const double north_offsets[5] = {36, -36, 108, -108, 180}, south_offsets[5] = {0, 72, -72, 144, -144};
  pe_horizon_t *a = pe_horizon_allocate(5);
  if (!a) return nullptr;
  for (int k = 0; k < 5; ++k) {
    const double m = pe_delta(lam0 + (north_centre ? north_offsets[k] : south_offsets[k]) * deg);
    std::vector<double> v = {m, 0};
    auto add = [&](double x, double y) { v.push_back(x), v.push_back(y); };
    if (north_centre) {
      for (int j = 1; j <= 360; ++j) add(m + eps, -j * 0.25 * deg);
      for (int j = 0; j <= 359; ++j) add(m - eps, -half_pi + j * 0.25 * deg);
    } else {
      for (int j = 1; j <= 360; ++j) add(m - eps, j * 0.25 * deg);
      for (int j = 0; j <= 359; ++j) add(m + eps, half_pi - j * 0.25 * deg);
    }
    add(m, 0);
    if (!set_ring(a[k], v.data(), static_cast<int>(v.size() / 2), 0,
                  std::fabs(m) <= eps ? 3 : (m > 0 ? 1 : 2))) {
      pe_horizon_del(a);
      return nullptr;
    }
  }
  return a;
}

// The sliver along the arc from start to the antipode a, offsets kept on
// the start's side of the antimeridian.
std::vector<Point> cut_sliver(const Surface &s, Point start, Point a, int k) {
  const std::vector<Point> p = s.densify(start, a, k);
  if (static_cast<int>(p.size()) != k) return {};
  std::vector<Point> left, right;
  auto keep_side = [&](Point q) {
    if (q.lon < 0 && !(start.lon < 0)) q.lon += two_pi;
    if (!(q.lon < 0) && start.lon < 0) q.lon -= two_pi;
    return q;
  };
  for (int j = 1; j < k; ++j) {
    const double beta = pe_delta(s.back_azimuth(p[j - 1], p[j]) + pi);
    left.push_back(keep_side(s.at(p[j], s.delta, pe_delta(beta - half_pi))));
    right.push_back(keep_side(s.at(p[j], s.delta, pe_delta(beta + half_pi))));
  }
  std::vector<Point> r{start};
  r.insert(r.end(), left.begin(), left.end());
  r.insert(r.end(), right.rbegin(), right.rend());
  r.push_back(start);
  return r;
}

pe_horizon_t *berghaus_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double lam0 = parm[2], phi0 = parm[6];
  if (polar(phi0)) return polar_cuts(lam0, phi0 > 0);
  const Surface s(sphere);
  const double step = step_of(phi0);
  const double c = s.to_sphere(phi0);
  const Point a{pi, -c};
  const int k = static_cast<int>(90 / step + 0.5) + 1;

  std::vector<std::vector<Point>> records;
  const double directions[5] = {0, d72, -d72, d144, -d144};
  for (int i = 0; i < 5; ++i) {
    Point start = s.at({0, c}, s.r * half_pi, directions[i]);
    if (i == 0 && phi0 == 0) start = {pi, half_pi};
    if (i == 0 && phi0 < 0) {
      // The cut over the north pole: from the pole to the antipode here,
      // from the disc's edge to the pole below.
      const int kk = static_cast<int>(std::fabs(half_pi + c) / deg / step + 0.5) + 1;
      records.push_back(cut_sliver(s, {pi, half_pi}, a, kk));
    } else {
      records.push_back(cut_sliver(s, start, a, k));
    }
    if (records.back().empty()) return nullptr;
  }
  std::vector<Point> polar_cap;
  if (phi0 < 0) {
    const Point s0{0, half_pi + c}, pole{0, half_pi};
    const int kk = static_cast<int>(std::fabs(c) / deg / step + 0.5) + 1;
    const std::vector<Point> p = s.densify(s0, pole, kk);
    if (static_cast<int>(p.size()) != kk) return nullptr;
    std::vector<Point> r{s0}, right;
    for (int j = 1; j <= kk - 2; ++j) {
      const double g = s.azimuth(p[j], pole);
      r.push_back(s.at(p[j], s.delta, pe_delta(g - half_pi)));
      right.push_back(s.at(p[j], s.delta, pe_delta(g + half_pi)));
    }
    r.push_back(pole);
    r.insert(r.end(), right.rbegin(), right.rend());
    r.push_back(s0);
    records.push_back(r);
    for (int j = 0; j <= 720; ++j) polar_cap.push_back({two_pi - j * deg, half_pi - 2e-7});
    polar_cap.insert(polar_cap.end(), {{-two_pi, half_pi}, {two_pi, half_pi}, {two_pi, half_pi - 2e-7}});
  }
  std::vector<Point> circle;
  for (int j = 0; j < 360; ++j) {
    Point q = s.at(a, s.delta, pe_delta(j * deg));
    if (q.lon < -half_pi) q.lon += two_pi;
    circle.push_back(q);
  }
  circle.push_back(circle.front());

  // Onto the central meridian.
  const double l0 = pe_delta(lam0), wrapped = l0 > 0 ? l0 - two_pi : l0;
  auto shift = [](std::vector<Point> &r, double by) {
    for (Point &p : r) p.lon += by;
  };
  shift(records[0], wrapped);
  shift(circle, wrapped);
  for (size_t i = 1; i < records.size(); ++i) shift(records[i], l0);
  for (int i = 1; i <= 4; ++i) {
    std::vector<Point> &r = records[i];
    const double x0 = r[0].lon, xh = r[(r.size() + 1) / 2 - 1].lon, m = x0 + pe_delta(xh - x0) / 2;
    if (m > pi) shift(r, -two_pi);
    if (m < -pi) shift(r, two_pi);
  }

  std::vector<int> replicate(records.size());
  replicate[0] = l0 < 2e-7 ? 3 : 1;
  for (int i = 1; i <= 4; ++i) {
    const std::vector<Point> &r = records[i];
    const bool first = !(r[0].lon < 0), mid = !(r[(r.size() + 1) / 2 + 1].lon < 0);
    replicate[i] = first != mid ? 3 : (first ? 1 : 2);
  }
  if (records.size() > 5) replicate[5] = records[5][0].lon < 2e-7 ? 3 : 1;
  if (!polar_cap.empty()) {
    records.push_back(polar_cap);
    replicate.push_back(0);
  }
  records.push_back(circle);
  replicate.push_back(circle[0].lon > 0 ? 1 : (circle[0].lon < 0 ? 2 : 3));

  pe_horizon_t *h = pe_horizon_allocate(static_cast<int>(records.size()));
  if (!h) return nullptr;
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<double> v;
    for (const Point &p : records[i]) v.push_back(p.lon), v.push_back(s.to_ellipsoid(p.lat));
    if (!set_ring(h[i], v.data(), static_cast<int>(v.size() / 2), 0, replicate[i])) {
      pe_horizon_del(h);
      return nullptr;
    }
  }
  return h;
}

// ---- Facts and domain --------------------------------------------------------

int berghaus_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                  const double parm[PE_PARM_MAX]) {
  const double phi0 = parm[6];
  info->central_meridian = parm[2] / angular_factor;
  const int north = phi0 > 0 ? pole_inside : (phi0 == 0 ? pole_boundary : pole_outside);
  const int south = pe_eq(phi0, half_pi) ? pole_boundary : pole_inside;
  info->poles = pole_byte(north, phi0 >= 0 ? pole_point : pole_none, south, pole_point);
  info->flags1 |= edge_duplicated | entire_world | cm_vertical;
  return 0;
}

int berghaus_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  // The five tips, with the centre on the north pole.
  static const double tips[5][2] = {{-1.6, -1}, {-0.8, -1}, {0, -1}, {0.8, -1}, {1.6, -1}};
  return points_domain(pcs, tips, 5, min, max, 1u << 2, 6, 1.0);
}

}  // namespace

extern "C" {

const pe_hzn_vector_t pe_hzn_berghaus_star_vector = {43060,
                                                     berghaus_gcs,
                                                     berghaus_pcs,
                                                     nullptr,
                                                     nullptr,
                                                     berghaus_info,
                                                     pe_hzn_berghaus_star_defaults,
                                                     berghaus_minmax};

}  // extern "C"
