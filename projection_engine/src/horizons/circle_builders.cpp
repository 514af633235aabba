// Circle horizons: the area within a given angular distance of a centre, the
// valid area of azimuthal and other circle-bounded projections. The
// geographic builder gives an envelope for a cap or an equatorial hemisphere,
// else a ring of geodesic points (a hole when the radius passes a quarter
// turn); around a pole the ring runs twice round, from -2 pi to 2 pi, so that
// it stays a simple polygon in longitude and latitude. The projected outline
// starts from it and keeps one turn, ready for the caller to project.
#include <algorithm>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "numerics/math_constants.h"
#include "pe/geodesy.h"

using namespace pe_math;

namespace {

constexpr double cap_margin = 2e-7;

bool at_pole_by_tolerance(double phi) { return std::fabs(phi) == half_pi || pe_eq(std::fabs(phi), half_pi); }

// Replicate code of a ring or box centred on m: both copies near the middle
// of the map, else the one towards the middle.
int replicate_by(double m) {
  if (std::fabs(m) < half_pi) return 3;
  return m <= -half_pi ? 2 : 1;
}

struct Point {
  double lon, lat;
};

pe_horizon_t *ring_of(const std::vector<Point> &points, int inclusive, int replicate) {
  pe_horizon_t *h = pe_hzn::single(PE_HORIZON_POLYGON, inclusive, replicate, static_cast<int>(points.size()));
  if (!h) return nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    h->coord[2 * i] = points[i].lon;
    h->coord[2 * i + 1] = points[i].lat;
  }
  return h;
}

// The ring round a pole: the circle's points from least (south) or greatest
// (north) longitude, run twice round with the half-turns beyond +-pi shifted,
// joined along the pole.
std::vector<Point> around_pole(std::vector<Point> pts, bool north) {
  const int o = static_cast<int>(pts.size());
  // Start at the extreme longitude; then the longitudes run one way.
  int start = 0;
  for (int i = 1; i < o; ++i) {
    if (north ? pts[i].lon > pts[start].lon : pts[i].lon < pts[start].lon) start = i;
  }
  std::vector<Point> list(pts.begin() + start, pts.end());
  list.insert(list.end(), pts.begin(), pts.begin() + start);

  // The circle's latitude at longitude 0.
  double y0 = list[0].lat;
  bool point_on_zero = false;
  for (int i = 0; i < o; ++i) {
    if (list[i].lon == 0.0) {
      y0 = list[i].lat;
      point_on_zero = true;
      break;
    }
    if (i + 1 < o && ((list[i].lon < 0.0) != (list[i + 1].lon < 0.0))) {
      const Point &p = list[i];
      const Point &q = list[i + 1];
      y0 = p.lat + (q.lat - p.lat) * (0.0 - p.lon) / (q.lon - p.lon);
      break;
    }
  }
  // Before the crossing: the side the list starts on; after: the other.
  auto before = [north](const Point &p) { return north ? p.lon > 0.0 : p.lon < 0.0; };
  auto after = [north](const Point &p) { return north ? p.lon < 0.0 : p.lon > 0.0; };
  const double sign = north ? 1.0 : -1.0;  // the direction of the first shift
  const double pole = north ? half_pi : -half_pi;
  auto continues = [north](const std::vector<Point> &ring, double lon) {
    return ring.empty() || (north ? lon < ring.back().lon : lon > ring.back().lon);
  };

  std::vector<Point> ring;
  ring.reserve(2 * (o + 10));
  ring.push_back({sign * two_pi, pole});
  ring.push_back({sign * two_pi, y0});
  for (const Point &p : list) {
    if (after(p)) ring.push_back({p.lon + sign * two_pi, p.lat});
  }
  bool first = true;
  for (const Point &p : list) {
    if (first && !continues(ring, p.lon)) {
      first = false;
      continue;
    }
    first = false;
    ring.push_back(p);
  }
  first = true;
  for (const Point &p : list) {
    if (!before(p)) continue;
    Point shifted{p.lon - sign * two_pi, p.lat};
    if (first && !continues(ring, shifted.lon)) {
      first = false;
      continue;
    }
    first = false;
    ring.push_back(shifted);
  }
  if (!point_on_zero) ring.push_back({-sign * two_pi, y0});
  ring.push_back({-sign * two_pi, pole});
  ring.push_back({sign * two_pi, pole});
  return ring;
}

}  // namespace

extern "C" {

pe_horizon_t *pe_horizon_gcs_circle_setup(double a, double e2, double lam_c, double phi_c, double radius,
                                          double step_deg) {
  const int o = pe_hzn::step_count(360.0, step_deg);
  if (o < 4 || !std::isfinite(radius) || !std::isfinite(phi_c) || !std::isfinite(lam_c)) return nullptr;
  double m = pe_delta(lam_c);
  double f = half_pi - radius;
  if (at_pole_by_tolerance(phi_c)) {
    const double wide = two_pi + cap_margin;
    return phi_c > 0.0 ? pe_hzn::envelope(-wide, half_pi - radius, wide, half_pi, 0)
                       : pe_hzn::envelope(-wide, -half_pi, wide, radius - half_pi, 0);
  }
  if (pe_eq(radius, half_pi) && std::fabs(phi_c) <= eps48) {
    return pe_hzn::envelope(m - half_pi, -half_pi, m + half_pi, half_pi, replicate_by(m));
  }
  int inclusive = 1;
  if (radius > half_pi) {
    // The complement of the smaller circle about the antipode.
    m = pe_delta(m + pi);
    phi_c = -phi_c;
    radius = pi - radius;
    f = half_pi - radius;
    inclusive = 0;
  }
  double d = 0.0, az12 = 0.0, az21 = 0.0;
  pe_geodesic_distance(a, e2, 0.0, std::fabs(f), 0.0, half_pi, &d, &az12, &az21);
  auto point_at = [&](double azimuth) {
    Point p{0.0, 0.0};
    pe_geodesic_coordinate(a, e2, m, phi_c, d, azimuth, &p.lon, &p.lat);
    if (p.lon - m > pi) p.lon -= two_pi;
    if (p.lon - m < -pi) p.lon += two_pi;
    return p;
  };
  const double step = step_deg * pe_hzn::deg, p_abs = std::fabs(phi_c), f_abs = std::fabs(f);
  const bool north = phi_c > 0.0;
  std::vector<Point> ring;
  pe_horizon_t *h = nullptr;
  if (pe_eq(p_abs, f_abs)) {
    // Through a pole: the ring goes along the pole between the two sides.
    const double pole = north ? half_pi : -half_pi;
    const double side = north ? half_pi : -half_pi;
    ring.push_back({m + side, pole});
    for (int i = 1; i <= o - 2; ++i) ring.push_back(point_at(i * step - (north ? 0.0 : pi)));
    ring.push_back({m - side, pole});
    ring.push_back({m + side, pole});
    h = ring_of(ring, inclusive, replicate_by(m));
  } else if (p_abs < f_abs) {
    for (int i = 0; i < o; ++i) ring.push_back(point_at(i * step));
    ring.push_back(ring.front());
    h = ring_of(ring, inclusive, replicate_by(m));
  } else {
    std::vector<Point> pts;
    for (int i = 0; i < o; ++i) pts.push_back(point_at((north ? pi : 0.0) + i * step));
    h = ring_of(around_pole(pts, north), inclusive, 0);
  }
  return h;
}

pe_horizon_t *pe_horizon_pcs_circle_setup(double a, double e2, double lam_c, double phi_c, double radius,
                                          double step_deg) {
  const int o = pe_hzn::step_count(360.0, step_deg);
  if (o < 4 || !std::isfinite(radius) || !std::isfinite(phi_c) || !std::isfinite(lam_c)) return nullptr;
  const double step = step_deg * pe_hzn::deg, f = half_pi - radius;
  std::vector<Point> ring;
  if (at_pole_by_tolerance(phi_c)) {
    const bool north = phi_c > 0.0;
    for (int i = 0; i < o; ++i) ring.push_back({north ? pi - i * step : -pi + i * step, north ? f : -f});
    ring.push_back(ring.front());
    return ring_of(ring, 1, 0);
  }
  if (pe_eq(radius, half_pi) && std::fabs(phi_c) <= eps48) {
    ring.push_back({lam_c, half_pi});
    for (int i = 1; i <= o / 2 - 1; ++i) ring.push_back({lam_c + half_pi, half_pi - i * step});
    ring.push_back({lam_c, -half_pi});
    for (int i = 1; i <= o - o / 2 - 1; ++i) ring.push_back({lam_c - half_pi, -half_pi + i * step});
    ring.push_back({lam_c, half_pi});
    return ring_of(ring, 1, 0);
  }
  pe_horizon_t *g = pe_horizon_gcs_circle_setup(a, e2, lam_c, phi_c, radius, step_deg);
  if (!g) return nullptr;
  if (g->kind != PE_HORIZON_POLYGON) {
    pe_horizon_del(g);
    return nullptr;
  }
  std::vector<Point> all;
  for (int i = 0; i < g->size; ++i) all.push_back({g->coord[2 * i], g->coord[2 * i + 1]});
  const bool hole = g->inclusive == 0;
  pe_horizon_del(g);
  const double p_abs = std::fabs(phi_c), f_abs = std::fabs(f);
  if (pe_eq(p_abs, f_abs)) {
    if (all.size() < 3) return nullptr;
    ring = std::vector<Point>(all.begin(), all.end() - 2);
    ring.push_back(ring.front());
  } else if (p_abs > f_abs) {
    if (static_cast<int>(all.size()) < o - 2) return nullptr;
    ring = std::vector<Point>(all.begin() + 1, all.begin() + 1 + (o - 3));
    ring.push_back(ring.front());
  } else {
    ring = all;
  }
  if (hole) std::reverse(ring.begin(), ring.end());
  return ring_of(ring, 1, 0);
}

}  // extern "C"
