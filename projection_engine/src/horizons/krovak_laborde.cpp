// Horizons and facts of the Krovak and Laborde projections. Both map the
// ellipsoid conformally onto a Gauss sphere (latitude through the conformal
// latitude and two constants B and k, longitude differences times B) and
// project that sphere obliquely, so their horizons are circles on the sphere
// carried back to the ellipsoid. The Krovak cone's cut runs from its oblique
// pole over a geographic pole and down the meridian opposite the centre;
// the geographic horizon cuts thin strips along it.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2, quarter_pi = pi / 4, two_pi = 2 * pi;
// This is 2^-48, the same bound that is_sphere puts on e2.
constexpr double eps48 = 3.552713678800501e-15;

bool is_zero(double x) { return x == 0.0 || std::fabs(x) <= eps48; }
bool eq(double x, double y) { return pe_eq(x, y) != 0; }
bool at_pole(double phi) { return eq(std::fabs(phi), half_pi); }

// The Gauss conformal sphere of a centre latitude: B, the sphere latitude
// U0 of the centre and the conformal latitude chic.
struct Gauss {
  double e2, b, chic, u0;
  // e2 is cleared for a near-sphere, which gives b = 1, so chic and u0 stay at phic. Otherwise b >
  // 1, except at a pole, so the arcsine's argument never leaves [-1, 1].
  Gauss(const double sphere[2], double phic) : e2(is_sphere(sphere) ? 0.0 : sphere[1]) {
    const double c = std::cos(phic);
    b = 1 + e2 / (1 - e2) * c * c * c * c;
    b = std::sqrt(b);
    chic = pe_phi_to_chi(e2, phic);
    u0 = std::asin(std::sin(phic) / b);
  }
};

// ---- Krovak --------------------------------------------------------------

struct Krovak {
  bool sphere;
  double e2, b, k, phic, lamc, phip, alpha, m, d;
  Krovak(const double spheroid[2], const double parm[PE_PARM_MAX])
      : sphere(is_sphere(spheroid)), phic(parm[11]), lamc(parm[10]), phip(parm[3]), alpha(pe_delta(parm[7])) {
    const Gauss g(spheroid, phic);
    e2 = g.e2;
    // b is set to exactly 1 at a polar centre because krovak_gcs tests b != 1 to recognise an
    // ellipsoid whose centre is not a pole.
    b = at_pole(phic) ? 1.0 : g.b;
    // k makes phic land on u0. At the equator both tangents are 1, and at a pole the quotient
    // would be 0/0 or infinite, so both cases take 1.
    k = is_zero(phic) || at_pole(phic)
            ? 1.0
            : std::tan(quarter_pi + g.u0 / 2) / std::pow(std::tan(quarter_pi + g.chic / 2), b);
    const double p = std::fabs(phip);
    // The cap radius in radians, the same formula krovak_info writes in degrees: 179 - p + 46 p /
    // 90. For p = 78.5 it is 179 - 78.5 + 40.1 = 140.6 degrees. The two must stay equal, or the
    // facts stop matching the outline.
    m = (3.12413936106985 - p) + p * 0.8028514559173916 / 1.5707963267948966;
    // The sphere latitude of the oblique pole, which lies |alpha| from a geographic pole: alpha =
    // 30 degrees gives d = 60, or -60 when phip is negative.
    d = half_pi - std::fabs(alpha);
    if (std::sin(phip) < 0) d = -d;
  }
  // A sphere latitude as the geodetic latitude it stands for.
  double latitude(double u) const {
    if (sphere) return u;
    if (at_pole(phic)) return pe_chi_to_phi(e2, u);
    // The poles map to themselves. They skip the formula below, whose tangent is zero or unbounded
    // there and can round to a negative base for pow.
    if (eq(std::fabs(u), half_pi)) return u;
    return pe_chi_to_phi(e2, 2 * std::atan(std::pow(std::tan(quarter_pi + u / 2) / k, 1 / b)) - half_pi);
  }
};

// Drops the bool of the shared function, so callers must test r.coord for null instead. The
// qualified call is needed because this overload hides the shared one.
void set_ring(pe_horizon_t &r, const std::vector<double> &v, int inclusive, int replicate) {
  pe_hzn::set_ring(r, v.data(), static_cast<int>(v.size() / 2), inclusive, replicate);
}

// A strip from x0 to x1 between two latitudes, cut out of the globe.
void strip(pe_horizon_t &r, double x0, double x1, double y0, double y1) {
  set_ring(r, {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0}, 0, x0 * x1 <= 0 ? 3 : (x0 > 0 ? 1 : 2));
}

// The circle about a geographic pole, cut to one turn between the seam's
// crossings of +-pi; the uncut ring when it has no such crossings.
std::vector<double> seam_cut(const std::vector<double> &v) {
  const int n = static_cast<int>(v.size() / 2);
  auto x = [&](int i) { return v[2 * i]; };
  auto y = [&](int i) { return v[2 * i + 1]; };
  // The first vertex alone decides the pole: latitude pi/2 means north, anything else south. The
  // ring is then expected to run from +pi to -pi in the north and from -pi to +pi in the south.
  const bool north = eq(y(0), half_pi);
  const double pole = north ? half_pi : -half_pi, first = north ? pi : -pi, last = -first;
  // Crossing of the longitude edge between vertices i and j.
  auto onto = [&](int i, int j, double edge) {
    // i and j lie on different sides of the edge, so the divisor is not zero. For longitudes 3.10
    // and 3.20 and the edge pi, t = 0.0416 / 0.10 = 0.416.
    const double t = (edge - x(i)) / (x(j) - x(i));
    return std::vector<double>{edge, y(i) + t * (y(j) - y(i))};
  };
  auto beyond = [](double lon, double edge) { return edge > 0 ? lon >= edge : lon <= edge; };
  int p = -1, j = -1;
  // p is the last vertex beyond the first edge before the ring enters the turn, searched from the
  // front. j, searched from the back, is the first vertex beyond the other edge after it leaves.
  // The bounds keep k + 1 and k - 1 inside the array.
  for (int k = 1; k <= n - 2 && p < 0; ++k)
    if (beyond(x(k), first) && !beyond(x(k + 1), first)) p = k;
  for (int k = n - 2; k >= 1 && j < 0; --k)
    if (beyond(x(k), last) && !beyond(x(k - 1), last)) j = k;
  if (p < 0 || j < 0 || j < p) return v;
  std::vector<double> start = {x(p), y(p)}, end = {x(j), y(j)};
  if (x(p) != first && beyond(x(p), first)) start = onto(p + 1, p, first);
  if (x(j) != last && beyond(x(j), last)) end = onto(j, j - 1, last);
  // The ring climbs from the pole to the first crossing, follows the vertices strictly between p
  // and j, drops to the pole at the second crossing and closes along the pole.
  std::vector<double> out = {start[0], pole, start[0], start[1]};
  for (int i = p + 1; i < j; ++i) out.push_back(x(i)), out.push_back(y(i));
  out.insert(out.end(), {end[0], end[1], end[0], pole, start[0], pole});
  return out;
}

pe_horizon_t *krovak_gcs(const double spheroid[2], double parm[PE_PARM_MAX]) {
  const Krovak kv(spheroid, parm);
  const double alpha = kv.alpha, lamc = kv.lamc, phip = kv.phip, m = kv.m, d = kv.d;
  // With alpha at half a turn and a polar centre, the strip on the opposite meridian would have
  // equal latitudes at both ends, so it is left out. The strip on the central meridian vanishes
  // likewise when alpha is 0.
  const bool s1 = !(eq(std::fabs(alpha), pi) && at_pole(kv.phic));
  const bool s2 = !is_zero(alpha);
  bool cap = false, cap_north = true;
  // A pole gets its own thin band when it lies within m of the oblique pole. For positive phip the
  // north pole is |alpha| away and the south pole pi - |alpha|. With m = 140.6 degrees, alpha = 30
  // gives a northern band, while alpha = -30 gives none, since 30 < 39.4.
  if (!is_zero(alpha)) {
    if (kv.b != 1 && at_pole(phip)) {
      cap = std::fabs(alpha) <= m;
      cap_north = phip >= 0;
    } else if (!at_pole(phip)) {
      cap = (alpha > 0 && alpha <= m) || (alpha < 0 && -alpha >= pi - m);
      cap_north = phip * alpha >= 0;
    }
  }
  pe_horizon_t *h = pe_horizon_allocate(1 + s1 + s2 + cap);
  if (!h) return nullptr;
  auto failed = [&]() {
    pe_horizon_del(h);
    return nullptr;
  };

  // The main record: the cap of radius m about the oblique pole.
  if (eq(std::fabs(d), half_pi)) {
    const double y0 = d > 0 ? -half_pi : m - half_pi, y1 = d > 0 ? half_pi - m : half_pi;
    const double l0 = kv.latitude(y0), l1 = kv.latitude(y1);
    set_ring(h[0], {-two_pi, l0, -two_pi, l1, two_pi, l1, two_pi, l0, -two_pi, l0}, 0, 0);
  } else {
    // On an ellipsoid the circle is built in longitude differences on the Gauss sphere, around 0
    // or pi; lamc is added only after the division by b.
    const double centre = kv.sphere ? (alpha >= 0 ? lamc : pe_delta(lamc + pi)) : (alpha >= 0 ? 0.0 : pi);
    pe_horizon_t *c = pe_horizon_gcs_circle_setup(spheroid[0], 0.0, centre, d, m, 0.25);
    if (!c) return failed();
    // The vertices move to a vector because seam_cut can change their number. The record's flags
    // must be read before the array is freed.
    std::vector<double> v(c->coord, c->coord + 2 * c->size);
    const int kind = c->kind, inclusive = c->inclusive;
    int replicate = c->replicate;
    pe_horizon_del(c);
    if (!kv.sphere) {
      for (size_t i = 1; i < v.size(); i += 2) v[i] = kv.latitude(v[i]);
      // Only the part within one turn is divided by b; whole turns are added back undivided, so
      // copies of a vertex a turn apart stay exactly a turn apart.
      auto lon = [&](double l, double w) { return pe_delta(l) / kv.b + (l - pe_delta(l)) + lamc - w; };
      // The farther geographic pole is pi/2 + |d| from the oblique pole, so it is inside when |d|
      // <= m - pi/2. With m = 140.6 degrees, d = 40 passes and d = 60 does not.
      if (std::fabs(d) <= std::fabs(half_pi - m)) {
        // The cap holds both geographic poles.
        const double hh = alpha >= 0 ? pi : 0.0;
        const double w = eq(hh, pi) && lamc > 0 ? two_pi : 0.0;
        for (size_t i = 0; i < v.size(); i += 2) v[i] = lon(v[i], w);
        // The longitude opposite the oblique pole, after the shift by w. For lamc = 42.5 degrees
        // and alpha >= 0 it is 180 + 42.5 - 360 = -137.5, which selects replicate 2, a copy one
        // turn east.
        const double a = hh + lamc - w;
        replicate = a < 0 ? (a > -half_pi ? 3 : 2) : (a < half_pi ? 3 : 1);
      } else {
        for (size_t i = 0; i < v.size(); i += 2) v[i] = lon(v[i], 0.0);
        v = seam_cut(v);
        replicate = 3;
      }
    }
    set_ring(h[0], v, inclusive, replicate);
    h[0].kind = kind;
  }
  if (!h[0].coord) return failed();

  int r = 1;
  if (s1) {
    // Sphere longitudes are b times geodetic ones, so the sphere's half turn is reached at pi / b
    // from lamc. The strip covers the rest on both sides: b = 1.0005 leaves about 0.09 degrees
    // each.
    const double delta = pe_delta(lamc + pi), w1 = kv.sphere ? 2e-7 : pi - pi / kv.b + 2e-6;
    double y0 = -half_pi, y1 = half_pi;
    // With a polar centre the cut ends on this meridian at the oblique pole or its antipode, so
    // the strip stops at that latitude. Other centres take the whole meridian.
    if (at_pole(kv.phic)) {
      if (phip * alpha > 0)
        y0 = kv.latitude(std::fabs(alpha) - half_pi);
      else
        y1 = kv.latitude(half_pi - std::fabs(alpha));
    }
    strip(h[r], delta - w1, delta + w1, y0, y1);
    if (!h[r++].coord) return failed();
  }
  // The part of the cut on the central meridian, between a geographic pole and the oblique pole or
  // its antipode. For phip > 0 and alpha = 30 degrees it runs from sphere latitude 60 to the north
  // pole.
  if (s2) {
    const bool north = phip * alpha > 0;
    const double y0 = north ? kv.latitude(half_pi - std::fabs(alpha)) : -half_pi;
    const double y1 = north ? half_pi : kv.latitude(std::fabs(alpha) - half_pi);
    strip(h[r], lamc - 2e-7, lamc + 2e-7, y0, y1);
    if (!h[r++].coord) return failed();
  }
  if (cap) {
    // The band within 2e-5 radians of the pole.
    const double s = cap_north ? 1.0 : -1.0, y0 = 1.5707763267948966 * s, y1 = half_pi * s;
    set_ring(h[r], {-two_pi * s, y0, -two_pi * s, y1, two_pi * s, y1, two_pi * s, y0, -two_pi * s, y0}, 0, 0);
    if (!h[r].coord) return failed();
  }
  return h;
}

pe_horizon_t *krovak_pcs(const double spheroid[2], double parm[PE_PARM_MAX]) {
  const double a = spheroid[0], e2 = is_sphere(spheroid) ? 0.0 : spheroid[1], phic = parm[11], phip = parm[3];
  const double s = std::sin(phic);
  // The Gauss sphere's radius is the geometric mean of the two principal radii of curvature at
  // phic.
  const double gauss[2] = {e2 == 0.0 ? a : std::sqrt(1 - e2) * a / (1 - e2 * s * s), 0.0};
  // The Krovak cone is a Lambert cone tangent at the pseudo standard
  // parallel, whose origin is the oblique pole.
  double cone[PE_PARM_MAX] = {0};
  cone[3] = cone[4] = phip;
  cone[5] = parm[5];
  cone[6] = std::sin(phip) > 0 ? half_pi : -half_pi;
  // Borrows the conic's own outline, so this horizon depends on that record having its horizon_pcs
  // slot filled.
  pe_horizon_t *h = pe_hzn_lambert_conformal_conic_vector.horizon_pcs(gauss, cone);
  if (!h) return nullptr;
  const double sx = parm[12], sy = parm[13], c = std::cos(parm[14]), sn = std::sin(parm[14]);
  double *v = h->coord;
  for (int i = 0; i < h->size; ++i) {
    // The axes are exchanged and scaled, then rotated by parm[14]. With scales -1 and 1 and a
    // rotation of pi/2 a vertex comes back unchanged, which is the case krovak_info reports as
    // vertical.
    const double x = -v[2 * i + 1] * sx, y = -v[2 * i] * sy;
    v[2 * i] = x * c - y * sn;
    v[2 * i + 1] = y * c + x * sn;
  }
  // Exchanging the axes mirrors the ring; the scales can mirror it back.
  if (sx * sy > 0)
    for (int i = 0; i < h->size / 2; ++i) {
      std::swap(v[2 * i], v[2 * (h->size - 1 - i)]);
      std::swap(v[2 * i + 1], v[2 * (h->size - 1 - i) + 1]);
    }
  return h;
}

int krovak_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double spheroid[2], double angular_factor,
                const double parm[PE_PARM_MAX]) {
  const double phip = parm[3], alpha = parm[7], phic = parm[11];
  // A pseudo standard parallel of zero has no cone; info is left untouched.
  if (is_zero(phip)) return -1;
  const double p = std::fabs(phip), s = std::sin(phip), a = std::fabs(alpha);
  const double m = (p * 46 / 1.5707963267948966 + 179) * pi / 180 - p;
  const bool polar_centre = at_pole(phic), polar_parallel = at_pole(phip);
  // The developed cone spans 360 sin|phip| degrees, so past 30 degrees the sheet is wider than a
  // half plane and bends inward at its apex. At a polar parallel it closes into a full disc.
  bool hull;
  if (!is_sphere(spheroid) && !polar_centre)
    hull = std::fabs(s) <= 0.5 && is_zero(alpha);
  else if (polar_parallel)
    hull = true;
  else if (std::fabs(s) > 0.5)
    hull = false;
  else if (is_zero(alpha) || alpha > 0)
    hull = true;
  else
    hull = a + m < pi;
  info->flags1 = static_cast<uint8_t>(info->flags1 & ~(edge_duplicated | entire_world | convex_hull));
  if (hull) info->flags1 |= convex_hull;

  struct Pole {
    int location, geometry;
  };
  const Pole out{0, 0}, on{1, 1}, in{2, 1};
  // Equality is tested first, so a pole on the rim is not taken as inside or outside. For m = 135
  // and |alpha| = 30 degrees the north pole is inside, and the south pole is outside because 30 <
  // 45.
  auto north_rule = [&]() { return eq(a, m) ? on : (a >= m ? out : in); };
  auto south_rule = [&]() { return eq(a, pi - m) ? on : (a <= pi - m ? out : in); };
  Pole north, south;
  if (is_zero(alpha)) {
    north = polar_parallel ? in : on;
    south = out;
  } else if (polar_centre && polar_parallel) {
    north = north_rule(), south = south_rule();
  } else if (polar_centre && alpha <= 0) {
    north = north_rule(), south = out;
  } else if (polar_centre) {
    north = out, south = south_rule();
  } else {
    north = alpha <= 0 && a <= m ? on : out;
    south = a >= pi - m ? on : out;
  }
  // The rules above are written for positive phip; a negative one mirrors them.
  if (phip < 0) std::swap(north, south);
  info->poles = pole_byte(north.location, north.geometry, south.location, south.geometry);
  const bool vertical = eq(parm[12], -1) && eq(parm[13], 1) && eq(parm[14], half_pi) && is_zero(alpha);
  info->flags1 = static_cast<uint8_t>(vertical ? info->flags1 | cm_vertical : info->flags1 & ~cm_vertical);
  info->central_meridian = parm[10] / angular_factor;
  return 0;
}

// ---- Laborde -------------------------------------------------------------

constexpr double laborde_radius = 1.0471975511965976;

struct Laborde {
  double e2, b, k, chic, u0, lamc;
  Laborde(const double spheroid[2], const double parm[PE_PARM_MAX]) : lamc(parm[10]) {
    const Gauss g(spheroid, parm[11]);
    e2 = g.e2, b = g.b, chic = g.chic, u0 = g.u0;
    const double x = std::sin(parm[11]) / b, sc = std::sin(chic);
    // This is Krovak's k written with sines, since tan^2(pi/4 + u/2) = (1 + sin u) / (1 - sin u).
    k = at_pole(chic) || is_zero(chic) ? 1.0
                                       : std::sqrt((x + 1) / (1 - x) * std::pow((1 - sc) / (1 + sc), b));
  }
  double latitude(double u) const {
    double chi;
    if (at_pole(u))
      chi = std::copysign(half_pi, u);
    else if (is_zero(u))
      chi = 0;
    else
      chi = std::asin(1 - 2 / (std::pow((1 + std::sin(u)) / ((1 - std::sin(u)) * k * k), 1 / b) + 1));
    return pe_chi_to_phi(e2, chi);
  }
  // Every sphere vertex (V, U) as the geodetic (lamc + V/B, phi(U)).
  void to_ellipsoid(double *v, int n) const {
    for (int i = 0; i < n; ++i) {
      v[2 * i] = lamc + v[2 * i] / b;
      v[2 * i + 1] = latitude(v[2 * i + 1]);
    }
  }
};

pe_horizon_t *laborde_gcs(const double spheroid[2], double parm[PE_PARM_MAX]) {
  const double a = spheroid[0], lamc = parm[10], phic = parm[11];
  if (is_sphere(spheroid)) return pe_horizon_gcs_circle_setup(a, 0.0, lamc, phic, laborde_radius, 0.25);
  const Laborde lb(spheroid, parm);
  // A circle about a pole is a parallel, so only its latitudes need converting.
  if (at_pole(phic)) {
    pe_horizon_t *c = pe_horizon_gcs_circle_setup(a, 0.0, 0.0, phic, laborde_radius, 0.25);
    if (c)
      for (int i = 0; i < c->size; ++i) c->coord[2 * i + 1] = lb.latitude(c->coord[2 * i + 1]);
    return c;
  }
  pe_horizon_t *c = pe_horizon_gcs_circle_setup(a, 0.0, 0.0, lb.u0, laborde_radius, 0.25);
  if (!c) return nullptr;
  // The radius is 60 degrees, so a centre within 30 degrees of the equator keeps the circle off
  // the poles and the ring can be used as it stands.
  if (std::fabs(lb.chic) <= 0.5235987755982989) {
    lb.to_ellipsoid(c->coord, c->size);
    c->replicate = lamc > -half_pi && lamc < half_pi ? 3 : (lamc <= -half_pi ? 2 : 1);
    return c;
  }
  // The circle holds the pole: keep the turn within [-pi, pi], closed
  // along the pole.
  int first = -1, n = 0;
  // The copy below takes n vertices starting at first, so it relies on those within [-pi, pi]
  // forming one unbroken run.
  for (int i = 0; i < c->size; ++i) {
    const double x = c->coord[2 * i];
    if (x >= -pi && x <= pi) {
      if (first < 0) first = i;
      ++n;
    }
  }
  if (first < 0 || first + n > c->size) {
    // No turn of the circle to keep: the circle as it is.
    lb.to_ellipsoid(c->coord, c->size);
    return c;
  }
  const double pole = lb.chic >= 0 ? half_pi : -half_pi;
  std::vector<double> v = {c->coord[2 * first], pole};
  v.insert(v.end(), c->coord + 2 * first, c->coord + 2 * (first + n));
  // v[v.size() - 2] is the longitude of the last kept vertex: the ring drops to the pole there and
  // returns along it to its start.
  v.insert(v.end(), {v[v.size() - 2], pole, v[0], pole});
  pe_horizon_del(c);
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, static_cast<int>(v.size() / 2));
  if (!h) return nullptr;
  std::copy(v.begin(), v.end(), h->coord);
  lb.to_ellipsoid(h->coord, h->size);
  // The ring spans lamc - pi/b to lamc + pi/b. While that holds longitude 0 it is copied both
  // ways, otherwise only toward the other side.
  h->replicate = std::fabs(lamc) < pi / lb.b ? 3 : (lamc < 0 ? 2 : 1);
  return h;
}

pe_horizon_t *laborde_pcs(const double spheroid[2], double parm[PE_PARM_MAX]) {
  const double a = spheroid[0];
  pe_horizon_t *h;
  if (is_sphere(spheroid)) {
    h = pe_horizon_pcs_circle_setup(a, spheroid[1], parm[10], parm[11], laborde_radius, 0.25);
  } else {
    const Laborde lb(spheroid, parm);
    h = pe_horizon_pcs_circle_setup(a, 0.0, 0.0, lb.u0, laborde_radius, 0.25);
    // The vertices must be geodetic before project runs, because the module's forward function is
    // given the real spheroid and parameters, not the Gauss sphere.
    if (h) lb.to_ellipsoid(h->coord, h->size);
  }
  return project(pe_prj_laborde_vector, spheroid, parm, h);
}

int laborde_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                 const double parm[PE_PARM_MAX]) {
  const double phic = parm[11], alpha = parm[7];
  // The north pole inside as a point is 2 | 1 << 2 = 6; shifting by 4 gives the same facts for the
  // south pole. A pole counts once phic is 30 degrees or more from the equator, as the circle's
  // radius is 60.
  const uint8_t nearer = pole_byte(2, 1, 0, 0);
  info->poles =
      std::fabs(phic) < 0.5235987755982988 ? 0 : (phic > 0 ? nearer : static_cast<uint8_t>(nearer << 4));
  const bool vertical = is_zero(alpha) || eq(std::fabs(alpha), pi);
  info->flags1 = static_cast<uint8_t>(vertical ? info->flags1 | cm_vertical : info->flags1 & ~cm_vertical);
  info->central_meridian = parm[10] / angular_factor;
  return 0;
}

}  // namespace

extern "C" {

// The two null slots after the horizons make the raster generators answer null. The table's own
// column must say yes for both families here, or horizon_list.cpp would define these records
// again.
const pe_hzn_vector_t pe_hzn_krovak_vector = {
    43039, krovak_gcs, krovak_pcs, nullptr, nullptr, krovak_info, pe_hzn_krovak_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_laborde_vector = {
    43063, laborde_gcs, laborde_pcs, nullptr, nullptr, laborde_info, pe_hzn_laborde_defaults, nullptr};

}  // extern "C"
