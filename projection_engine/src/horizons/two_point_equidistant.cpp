// Horizon and facts of the two-point equidistant projection. The map tears
// along the short great-circle arc joining the antipodes of its two control
// points, so the valid area is the globe minus a slot 100 metres to each
// side of that arc with rounded ends. Where the arc ends on a pole, or runs
// over one between opposite meridians, the slot is traced along meridians;
// otherwise along the densified arc, with detours over a pole wherever the
// ring crosses the antimeridian. All of it is on the sphere of radius a.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "horizons/sphere_geodesics.h"

namespace {

using pe_hzn::deg;
constexpr double pi = 3.141592653589793, half_pi = pi / 2;
constexpr double eps48 = 3.552713678800501e-15;
// This is passed as a geodesic distance along with the radius, so sphere[0] has to be in metres
// too.
constexpr double offset = 100.0;  // metres each side of the tear

// The exact comparison is backed by an absolute tolerance of 2^-48, suited to an angle in radians.
bool is_zero(double x) { return x == 0.0 || std::fabs(x) <= eps48; }
bool eq(double x, double y) { return pe_eq(x, y) != 0; }
bool at_pole(double phi) { return eq(std::fabs(phi), half_pi); }
bool on_antimeridian(double lam) { return eq(std::fabs(lam), pi); }

using Point = pe_hzn::Lonlat;

// The control points' separation, their midpoint and the tear's ends.
struct Tear {
  double a;
  // c is the angular separation in radians, not a length; az12 is the azimuth at the first point
  // towards the second.
  double c = 0, az12 = 0;
  // m is the midpoint and am its antipode, the middle of the tear. am, a1 and a2 stay zero until
  // ends has been called.
  Point m{}, am{}, a1{}, a2{};

  // The first control point is (parm[8], parm[3]) and the second (parm[9], parm[4]), longitude
  // before latitude. The midpoint is reached by going half the separation from the first, so
  // coinciding points give that point itself.
  Tear(double radius, const double parm[PE_PARM_MAX]) : a(radius) {
    const Point p1{parm[8], parm[3]}, p2{parm[9], parm[4]};
    double dist = 0;
    pe_geodesic_distance(a, 0.0, p1.lon, p1.lat, p2.lon, p2.lat, &dist, &az12, nullptr);
    c = dist / a;
    pe_geodesic_coordinate(a, 0.0, p1.lon, p1.lat, c * a / 2, az12, &m.lon, &m.lat);
  }
  // Antipodal points are joined by infinitely many great circles, so neither the midpoint nor the
  // tear is defined and callers must give up.
  bool antipodal() const { return eq(c, pi); }
  bool single() const { return is_zero(c); }
  // Call this only after antipodal and single have been ruled out, since it needs a definite
  // direction from the midpoint to the second point.
  void ends(const double parm[PE_PARM_MAX]) {
    am = {pe_delta(m.lon + pi), -m.lat};
    double az_m2 = 0;
    pe_geodesic_distance(a, 0.0, m.lon, m.lat, parm[9], parm[4], nullptr, &az_m2, nullptr);
    // Going pi - c/2 from the midpoint towards the second point ends at the antipode of the first.
    // For points on the equator at 0 and 60 degrees, m is at 30 and the reach is 150, so a1 is at
    // 180 and a2 at -120. The sign of s keeps the reversed azimuth between -pi and pi.
    const double reach = (pi - c / 2) * a, s = az_m2 < 0 ? -pi : pi;
    pe_geodesic_coordinate(a, 0.0, m.lon, m.lat, reach, az_m2, &a1.lon, &a1.lat);
    pe_geodesic_coordinate(a, 0.0, m.lon, m.lat, reach, az_m2 - s, &a2.lon, &a2.lat);
  }

  // The azimuth is wrapped here, so callers can add quarter turns and cap steps without caring
  // about overflow past pi.
  Point at(Point from, double az) const { return pe_hzn::Sphere_geodesics{a}.at(from, offset, pe_delta(az)); }
  double azimuth(Point from, Point to) const { return pe_hzn::Sphere_geodesics{a}.azimuth(from, to); }
  std::vector<Point> densify(Point from, Point to, int n) const {
    return pe_hzn::Sphere_geodesics{a}.densify(from, to, n);
  }
};

// The meridian slots span a full turn centred on lam. For lam inside the open range the ring
// straddles zero and gets 3; at pi it covers 0 to 2 pi and gets 1, at -pi it covers -2 pi to 0 and
// gets 2.
int replicate_of_shift(double lam) {
  if (lam > -pi && lam < pi) return 3;
  return lam > 0 ? 1 : 2;
}

// ---- The general slot ------------------------------------------------------

std::vector<Point> centre_line(const Tear &t, Point a2, Point a1) {
  const std::vector<Point> v = t.densify(a2, a1, 720);
  double arc = 0;
  pe_geodesic_distance(t.a, 0.0, t.a2.lon, t.a2.lat, t.a1.lon, t.a1.lat, &arc, nullptr, nullptr);
  arc /= t.a;
  double threshold = 1.4835298641951802;
  if (arc > 2.6179938779914944)
    threshold -= (2 * (pi - t.c / 2) - 2.6179938779914944) / 0.5235987755982988 * 0.2617993877991494;
  // Near a pole the arc sweeps through longitude fast; there it gets one
  // point per tenth of a degree of longitude.
  std::vector<Point> w;
  for (size_t i = 1; i < v.size(); ++i) {
    const double d = std::fabs(pe_delta(v[i - 1].lon - v[i].lon));
    // The earlier point is kept alone where latitude is low or the longitude step is at most a
    // quarter degree; other segments are refined.
    if (std::fabs(v[i - 1].lat) <= threshold || d <= 0.004363323129985824) {
      w.push_back(v[i - 1]);
      continue;
    }
    // A step of 2.05 degrees gives 21 points, that is 20 intervals of about a tenth of a degree.
    const std::vector<Point> fine = t.densify(v[i - 1], v[i], static_cast<int>(d / deg * 10 + 1));
    if (fine.empty()) {
      w.push_back(v[i - 1]);
      continue;
    }
    // The last refined point is left out because the next pass, or the final push, adds it as
    // v[i].
    w.insert(w.end(), fine.begin(), fine.end() - 1);
  }
  if (!v.empty()) w.push_back(v.back());
  return w;
}

std::vector<Point> general_outline(const Tear &t) {
  // Longitudes are taken relative to the middle of the tear, which puts the slot around longitude
  // 0 until the end of the function.
  const Point a2{pe_delta(t.a2.lon - t.am.lon), t.a2.lat}, a1{pe_delta(t.a1.lon - t.am.lon), t.a1.lat};
  const std::vector<Point> w = centre_line(t, a2, a1);
  const int k = static_cast<int>(w.size()) - 1;
  std::vector<Point> o;
  const double b0 = pe_delta(t.azimuth(a2, a1) + half_pi);
  // The rounded end starts to the right of the arc's direction and turns behind a2 in 18 steps of
  // 10 degrees. It stops at 170 because the side that follows starts at the remaining quarter turn
  // left.
  for (int i = 0; i < 18; ++i) o.push_back(t.at(w[0], b0 + i * 10 * deg));
  // Offsetting to the left on the way out and again to the left on the way back gives both sides
  // of the slot in one clockwise ring. Aiming at the far end gives the arc's direction at each
  // point.
  for (int j = 0; j <= k - 2; ++j) o.push_back(t.at(w[j], t.azimuth(w[j], a1) - half_pi));
  const double b1 = pe_delta(t.azimuth(a1, a2) + half_pi);
  for (int i = 0; i < 18; ++i) o.push_back(t.at(a1, b1 + i * 10 * deg));
  for (int j = k - 1; j >= 1; --j) o.push_back(t.at(w[j], t.azimuth(w[j], a2) - half_pi));
  o.push_back(o.front());

  // Where the ring jumps across the antimeridian it goes round over the
  // pole on the side it is on.
  std::vector<Point> r{o[0]};
  for (size_t i = 1; i < o.size(); ++i) {
    const Point v = o[i];
    // This reference points into r, so it must not be used after an insert, which can move the
    // storage.
    Point &p = r.back();
    if (std::fabs(v.lon - p.lon) <= pi) {
      r.push_back(v);
      continue;
    }
    const bool north = v.lat >= 0;
    // In the north the detour enters at -pi and leaves at pi, in the south the other way round,
    // which keeps the ring clockwise around the pole.
    const double x = north ? -pi : pi, pole = north ? half_pi : -half_pi, y = -x;
    if (!on_antimeridian(v.lon) && !on_antimeridian(p.lon)) {
      const double before = o[i - 1].lat;
      // Both new antimeridian points take the latitude nearer the equator: between 89.2 and 89.5
      // degrees they get 89.2.
      const double lat = std::fabs(v.lat) < std::fabs(before) ? v.lat : before;
      r.insert(r.end(), {{x, lat}, {x, pole}, {y, pole}, {y, lat}, v});
    } else if (!on_antimeridian(v.lon)) {
      // The previous point lies on the antimeridian already, so it is relabelled to the side the
      // detour starts from instead of being doubled.
      p.lon = x;
      const double lat = p.lat;
      r.insert(r.end(), {{x, pole}, {y, pole}, {y, lat}, v});
    } else {
      // Here v itself is on the antimeridian, and its two copies at x and y replace it.
      r.insert(r.end(), {{x, v.lat}, {x, pole}, {y, pole}, {y, v.lat}});
    }
  }
  // A detour can relabel the first point or the last, so the ring is closed again before the
  // longitudes are shifted back.
  r.back() = r.front();
  for (Point &q : r) q.lon += t.am.lon;
  return r;
}

// The ring is closed, so one that starts west of zero and goes east comes back west at its end;
// testing for a negative longitude after a positive one therefore finds that crossing as well.
int replicate_of_scan(const std::vector<Point> &r) {
  bool positive = false;
  for (const Point &p : r) {
    if (positive && p.lon < 0) return 3;
    positive = positive || p.lon > 0;
  }
  return positive ? 1 : 2;
}

// ---- The slots along meridians --------------------------------------------

// One antipode on a pole: the slot runs down the other's meridian.
std::vector<Point> polar_outline(const Tear &t, double &shift) {
  // q is the end on the pole, the one with the larger absolute latitude, and n is the other, whose
  // meridian becomes longitude 0 for the construction.
  const bool q_is_a1 = std::fabs(t.a2.lat) <= std::fabs(t.a1.lat);
  const Point q = q_is_a1 ? t.a1 : t.a2, n = q_is_a1 ? t.a2 : t.a1;
  shift = n.lon;
  const double sigma = q.lat >= 0 ? 1.0 : -1.0, pole = sigma * half_pi;
  const std::vector<Point> w = t.densify({0, n.lat}, {0, q.lat}, 720);
  if (w.size() != 720) return {};
  std::vector<Point> side;
  const Point qq = t.at(w[719], pole);
  side.push_back({pi * sigma, qq.lat});
  side.push_back(qq);
  // Next to the pole the offset points swing quickly through longitude, so the last interval of
  // the centre line is divided into ten.
  for (int k = 1; k <= 9; ++k) side.push_back(t.at({0, pole - k * (pole - w[718].lat) / 10}, pole));
  for (int j = 718; j >= 0; --j) side.push_back(t.at(w[j], pole));
  // A quarter circle around n from the side of the slot to the point facing away from the pole,
  // which lies on the meridian itself.
  for (int k = 1; k <= 9; ++k) side.push_back(t.at({0, n.lat}, pole + k * 10 * deg));
  std::vector<Point> r{{-pi * sigma, pole}, {pi * sigma, pole}};
  r.insert(r.end(), side.begin(), side.end());
  // The other side is the mirror image in longitude. It starts at the second last point because
  // the last one is on the axis and would be repeated.
  for (int i = static_cast<int>(side.size()) - 2; i >= 0; --i) r.push_back({-side[i].lon, side[i].lat});
  r.push_back({-pi * sigma, pole});
  for (Point &p : r) p.lon += shift;
  return r;
}

// The antipodes on opposite meridians: the slot runs over the pole between.
std::vector<Point> meridian_outline(const Tear &t, double &shift) {
  // s is the end with the smaller absolute longitude; its meridian becomes 0 and that of o becomes
  // 180.
  const bool s_is_a1 = std::fabs(t.a1.lon) < std::fabs(t.a2.lon);
  const Point s = s_is_a1 ? t.a1 : t.a2, o = s_is_a1 ? t.a2 : t.a1;
  shift = s.lon;
  const bool north = t.am.lat >= 0;
  const double sigma = north ? 1 : -1, pole = sigma * half_pi, gamma = north ? -pi : 0.0,
               delta = north ? -half_pi : half_pi;
  const std::vector<Point> w = t.densify({0, s.lat}, {0, pole}, 720),
                           u = t.densify({pi, pole}, {pi, o.lat}, 720);
  if (w.size() != 720 || u.size() != 720) return {};
  std::vector<Point> v;
  for (int k = 0; k <= 8; ++k) v.push_back(t.at({0, s.lat}, gamma + k * 10 * deg));
  for (int j = 0; j <= 718; ++j) v.push_back(t.at(w[j], delta));
  for (int k = 1; k <= 9; ++k) v.push_back(t.at({0, w[718].lat + k * (pole - w[718].lat) / 10}, delta));
  // Beside the pole the longitude is written directly as a quarter turn, and only the latitude is
  // taken from the geodesic.
  v.push_back({delta, t.at({0, pole}, delta).lat});
  for (int k = 1; k <= 9; ++k) v.push_back(t.at({pi, pole - k * (pole - u[1].lat) / 10}, pole));
  for (int j = 1; j <= 717; ++j) v.push_back(t.at(u[j], pole));
  for (int k = 0; k <= 9; ++k) v.push_back(t.at({pi, o.lat}, pole + k * 10 * deg));
  // This point lies on the antimeridian, where either sign could come back; the sign is fixed to
  // match the side being traced.
  v.back().lon = -pi * sigma;
  std::vector<Point> r{{-pi * sigma, pole}, {pi * sigma, pole}};
  for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i) r.push_back({-v[i].lon, v[i].lat});
  // v[0] is on the axis and was already added as the end of the mirrored half, so it is skipped
  // here.
  r.insert(r.end(), v.begin() + 1, v.end());
  r.push_back({-pi * sigma, pole});
  for (Point &p : r) p.lon += shift;
  return r;
}

pe_horizon_t *tpeqd_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  Tear t(sphere[0], parm);
  if (t.antipodal()) return nullptr;
  // Coinciding points tear the map at one antipode only, so a circle with a radius just short of
  // pi around the point is enough.
  if (t.single())
    return pe_horizon_gcs_circle_setup(sphere[0], 0.0, t.m.lon, t.m.lat, 3.141592453589793, 0.25);
  t.ends(parm);
  std::vector<Point> r;
  int replicate;
  double shift = 0;
  // The pole test comes first because longitude means nothing at a pole, which would make the
  // opposite-meridian test unreliable.
  if (at_pole(t.a1.lat) || at_pole(t.a2.lat)) {
    r = polar_outline(t, shift);
    replicate = replicate_of_shift(shift);
  } else if (on_antimeridian(pe_delta(t.a2.lon - t.a1.lon))) {
    r = meridian_outline(t, shift);
    replicate = replicate_of_shift(shift);
  } else {
    r = general_outline(t);
    replicate = replicate_of_scan(r);
  }
  // The meridian outlines return an empty ring when densifying did not give the expected 720
  // points.
  if (r.empty()) return nullptr;
  pe_horizon_t *h = pe_hzn::single(PE_HORIZON_POLYGON, 0, replicate, static_cast<int>(r.size()));
  if (!h) return nullptr;
  for (size_t i = 0; i < r.size(); ++i) h->coord[2 * i] = r[i].lon, h->coord[2 * i + 1] = r[i].lat;
  return h;
}

pe_horizon_t *tpeqd_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  pe_horizon_t *g = tpeqd_gcs(sphere, parm);
  if (!g) return nullptr;
  // The slot is an area to leave out, while the projected horizon needs the area to keep, so the
  // ring is turned inside out before projection. g is released as soon as h has been made from it.
  pe_horizon_t *h = pe_hzn::inside_out(g);
  pe_horizon_del(g);
  // The ring is in true longitudes, so the parameters are passed on unchanged.
  return pe_hzn::project(pe_prj_two_point_equidistant_vector, sphere, parm, h);
}

int tpeqd_info(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double sphere[2], double angular_factor,
               const double parm[PE_PARM_MAX]) {
  if (!pe_hzn::poles_from_horizon(pcs, angular_factor, &info->poles)) return -1;
  const Tear t(sphere[0], parm);
  if (t.antipodal()) return -1;
  double cm = parm[8];
  if (!t.single()) {
    cm = t.m.lon;
    // When the midpoint is a pole its longitude is arbitrary. The central meridian is then set a
    // quarter turn from a control point: with longitudes 10 and -170, a southern midpoint gives
    // 100 and a northern one -80.
    if (eq(parm[3], parm[4]) && on_antimeridian(pe_delta(parm[8] - parm[9])) && at_pole(t.m.lat))
      cm = t.m.lat <= 0 ? pe_delta(parm[8] + half_pi) : pe_delta(parm[9] + half_pi);
  }
  info->central_meridian = cm / angular_factor;
  return 0;
}

}  // namespace

extern "C" {

// The final null means that this projection supplies no domain function.
const pe_hzn_vector_t pe_hzn_two_point_equidistant_vector = {
    43031,  tpeqd_gcs, tpeqd_pcs, nullptr, nullptr, tpeqd_info, pe_hzn_two_point_equidistant_defaults,
    nullptr};

}  // extern "C"
