// Horizons, facts and domains of the conic projections (Albers, equidistant
// conic, Lambert conformal conic, Ney's modified conic and Bonne). What a
// cone can show depends on where its standard parallels lie: two parallels
// make a cone whose apex is a pole, a pair symmetric about the equator makes
// a cylinder, and one parallel at a pole makes a plane. Each case has its own
// valid area; the outlines are laid out in geographic coordinates about a
// zero central meridian and run through the module's forward function.
#include <cmath>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2;
// 89 degrees in radians. It bounds the conformal cylinder, whose poles lie at infinity, and is the
// least reach far_latitude can give.
constexpr double lat89 = 1.5533430342749532;

bool at_pole(double phi) { return std::fabs(phi) == half_pi || pe_eq(std::fabs(phi), half_pi); }

// Where the standard parallels lie.
enum class Cone { polar_plane, cylinder, polar_apex, cone };

// Built afresh by each function from parm[3] and parm[4], in radians. The kinds exclude one
// another, so the order of the tests decides the overlaps. A pair at +90 and -90 comes out as a
// cylinder, which is why some callers still test at_pole inside that case. A single parallel on
// the equator is a cylinder as well, since 0 equals -0.
struct Parallels {
  double phi1, phi2;
  Cone kind;
  bool north;  // the dominant parallel is north of the equator
  double mid;  // (phi1 + phi2) / 2

  explicit Parallels(const double parm[PE_PARM_MAX]) : phi1(parm[3]), phi2(parm[4]) {
    const bool single = pe_eq(phi1, phi2) != 0;
    // Has to come before the polar_apex test: parallels at 90 and 90 would pass both, and a plane
    // has no cut along the antimeridian.
    if (single && at_pole(phi1))
      kind = Cone::polar_plane;
    else if (pe_eq(phi1, -phi2))
      kind = Cone::cylinder;
    else if (at_pole(phi1) || at_pole(phi2))
      kind = Cone::polar_apex;
    else
      kind = Cone::cone;
    // Parallels 20 and -50 give a southern cone. On equal magnitudes phi2 decides, which matters
    // for a single parallel (same sign either way) but carries no meaning for a symmetric pair.
    north = (std::fabs(phi1) > std::fabs(phi2) ? phi1 : phi2) > 0.0;
    mid = (phi1 + phi2) / 2;
  }
  bool single() const { return pe_eq(phi1, phi2) != 0; }
  // Wider than kind == polar_apex: it also holds for the polar plane and for the +90/-90 pair.
  bool pole_parallel() const { return at_pole(phi1) || at_pole(phi2); }
  double sign() const { return north ? 1.0 : -1.0; }
  // The far latitude of the conformal cones: 89 degrees beyond the mean
  // parallel, widened by 46 degrees for a parallel at a pole.
  double far_latitude() const {
    // The factor 0.80285 is 46 degrees. With mid = 45 the reach is 23 + 89 = 112 degrees and the
    // far latitude is 45 - 112 = -67. A mean near the equator gives about -89 and one near the
    // pole about -45, so the far pole itself is not reached.
    const double g = std::fabs(mid) * 0.8028514559173916 / half_pi + lat89;
    return mid - sign() * g;
  }
};

// The polar radius the conformal cones show about a pole of tangency.
double polar_radius(const double parm[PE_PARM_MAX]) {
  // A value of 1 in parm[5] gives 135 degrees and 2 gives 90. A value of 4 would give 0 and is
  // raised to 1 degree, while 0 would give 180 and is cut to 179. A NaN also ends at 1 degree,
  // because fmax returns its other operand.
  const double f = pi - parm[5] * pi / 4;
  return std::fmin(std::fmax(f, deg), 179.0 * deg);
}

// ---- Cone constants (for the facts and domains) -------------------------

double albers_n(const double sphere[2], const Parallels &p) {
  // On the sphere the constant is the mean of the two sines, which needs no special case for equal
  // parallels.
  if (is_sphere(sphere)) return (std::sin(p.phi1) + std::sin(p.phi2)) / 2;
  const double a = sphere[0], e2 = sphere[1], rq = pe_auth_r(a, e2) / a;
  auto m = [&](double phi) { return std::cos(phi) / pe_w(e2, phi); };
  // The authalic quantity q, recovered from the authalic latitude: its value at the pole is 2 * rq
  // * rq, scaled by the sine.
  auto q = [&](double phi) { return 2.0 * rq * rq * std::sin(pe_phi_to_beta(e2, phi)); };
  const double q1 = q(p.phi1), q2 = q(p.phi2);
  // Equal parallels would make the quotient below 0/0; its limit is the sine of the parallel.
  if (q1 == q2) return std::sin(p.phi1);
  return (m(p.phi1) * m(p.phi1) - m(p.phi2) * m(p.phi2)) / (q2 - q1);
}

double eqdc_n(const double sphere[2], const Parallels &p) {
  // The limit of the quotients below as the parallels meet. Testing it first keeps phi2 - phi1
  // from being a zero divisor on the sphere.
  if (p.single()) return std::sin(p.phi1);
  if (is_sphere(sphere)) return (std::cos(p.phi1) - std::cos(p.phi2)) / (p.phi2 - p.phi1);
  const double a = sphere[0], e2 = sphere[1];
  const double m1 = std::cos(p.phi1) / pe_w(e2, p.phi1), m2 = std::cos(p.phi2) / pe_w(e2, p.phi2);
  const double arc1 = pe_q(a, e2, p.phi1), arc2 = pe_q(a, e2, p.phi2);
  // Parallels that pe_eq tells apart may still round to the same meridian arc, so the divisor is
  // checked on its own.
  if (arc1 == arc2) return std::sin(p.phi1);
  return (m1 - m2) * a / (arc2 - arc1);
}

double lcc_n(const double sphere[2], const Parallels &p) {
  // As for the other cones, one parallel gives its sine. With a parallel at a pole and another
  // elsewhere the logarithms below run off towards infinity, so callers leave for Cone::polar_apex
  // before they ask for n.
  if (p.single()) return std::sin(p.phi1);
  // A sphere goes through the same formula with e2 = 0; t then takes the latitude as it is instead
  // of the conformal latitude.
  const double e2 = is_sphere(sphere) ? 0.0 : sphere[1];
  auto m = [&](double phi) { return std::cos(phi) / pe_w(e2, phi); };
  auto t = [&](double phi) { return std::tan(pi / 4 - (e2 == 0.0 ? phi : pe_phi_to_chi(e2, phi)) / 2); };
  return (std::log(m(p.phi1)) - std::log(m(p.phi2))) / (std::log(t(p.phi1)) - std::log(t(p.phi2)));
}

// The equidistant cone reaches its apex only in the limit: the latitude
// that stands for it, an eighth of a degree of cone angle short.
double eqdc_near_pole(const double sphere[2], const Parallels &p) {
  // Meant for Cone::cone alone: a symmetric pair has n = 0 and the apex below would divide by it.
  const double n = eqdc_n(sphere, p);
  const double pole = n < 0 ? -half_pi : half_pi;
  if (is_sphere(sphere)) {
    const double apex = std::cos(p.phi1) / n + p.phi1;
    // The radius at the pole, apex - pole, is divided by the cosine of half a 0.25 degree step on
    // the cone. Chords between neighbouring vertices of two_rows then touch the pole's arc at
    // their midpoints instead of cutting past it. For a sphere with parallels 30 and 60, n is
    // 0.699, the apex is at about 101 degrees and the result is some 2.2e-7 radians short of the
    // pole.
    return apex + (pole - apex) / std::cos(n * 0.125 * deg);
  }
  // The ellipsoid repeats the sum in rectifying latitude, in which distance along a meridian grows
  // evenly. The factor half_pi / big_e brings m, a length in units of a, to that scale.
  const double e2 = sphere[1], big_e = pe_ellint2(e2);
  const double m1 = std::cos(p.phi1) / pe_w(e2, p.phi1), m2 = std::cos(p.phi2) / pe_w(e2, p.phi2);
  const double mu1 = pe_phi_to_mu(e2, p.phi1), mu2 = pe_phi_to_mu(e2, p.phi2);
  // Same fallback to the sine as in eqdc_n, here keyed on equal rectifying latitudes.
  const double nr = p.single() || mu1 == mu2 ? std::sin(p.phi1) : (m1 - m2) * half_pi / big_e / (mu2 - mu1);
  const double apex = m1 * half_pi / big_e / nr + mu1;
  return apex + ((nr < 0 ? -half_pi : half_pi) - apex) / std::cos(nr * 0.125 * deg);
}

// ---- Geographic horizons -----------------------------------------------

pe_horizon_t *wide_box(double south, double north, double inset) {
  // Two full turns either side of zero cover the map whatever its central meridian, so the box
  // needs no replicas (code 0) and parm[2] is not consulted. It suits maps that close round a pole
  // without a cut.
  return envelope(-(2 * pi + inset), south, 2 * pi + inset, north, 0);
}

pe_horizon_t *normal_box(const double parm[PE_PARM_MAX]) {
  return world_box(parm[2], -half_pi, half_pi, world_inset);
}

// The latitudes of the conformal cones about a pole of tangency, or from
// the far latitude to the apex pole.
void conformal_latitudes(const Parallels &p, const double parm[PE_PARM_MAX], double &south, double &north) {
  if (p.kind == Cone::polar_plane) {
    // A radius of 135 degrees about the north pole gives latitudes -45 to 90; about the south
    // pole, -90 to 45.
    const double f = polar_radius(parm);
    south = p.phi1 > 0 ? half_pi - f : -half_pi;
    north = p.phi1 > 0 ? half_pi : f - half_pi;
    return;
  }
  const double far = p.far_latitude();
  south = p.north ? far : -half_pi;
  north = p.north ? half_pi : far;
}

pe_horizon_t *albers_gcs(const double[2], double parm[PE_PARM_MAX]) {
  // The polar plane joins up all round the pole; the other kinds are cut opposite parm[2] and need
  // a box tied to it.
  if (Parallels(parm).kind == Cone::polar_plane) return wide_box(-half_pi, half_pi, world_inset);
  return normal_box(parm);
}

pe_horizon_t *eqdc_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  constexpr double inset = 2e-9;
  if (p.kind == Cone::polar_plane) return wide_box(-half_pi, half_pi, inset);
  // The cylinder and the cone with a parallel at a pole show both poles in full. The plain cone,
  // whose pole is an arc, stops at eqdc_near_pole, the same latitude eqdc_pcs uses for its near
  // row.
  if (p.kind != Cone::cone) return world_box(parm[2], -half_pi, half_pi, inset);
  const double near_pole = eqdc_near_pole(sphere, p);
  return p.north ? world_box(parm[2], -half_pi, near_pole, inset)
                 : world_box(parm[2], near_pole, half_pi, inset);
}

pe_horizon_t *lcc_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  double south, north;
  switch (p.kind) {
    case Cone::cylinder:
      // A symmetric pair of parallels turns the conformal cone into Mercator's cylinder, so that
      // module's box serves, with parm passed on unchanged.
      return pe_hzn_mercator_vector.horizon_gcs(sphere, parm);
    case Cone::polar_apex:
      // No conformal cone exists with one parallel at a pole and the other elsewhere. The other
      // conformal functions refuse it too: lcc_pcs returns null, lcc_info -1 and lcc_minmax 0.
      return nullptr;
    case Cone::polar_plane:
      conformal_latitudes(p, parm, south, north);
      return wide_box(south, north, world_inset);
    case Cone::cone:
      break;
  }
  conformal_latitudes(p, parm, south, north);
  return world_box(parm[2], south, north, world_inset);
}

pe_horizon_t *ney_gcs(const double[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  if (p.kind == Cone::cylinder || p.kind == Cone::polar_apex) return nullptr;
  double south, north;
  conformal_latitudes(p, parm, south, north);
  // The wide box is used for the cone as well as for the plane, since Ney's parallels close into
  // full circles and leave no cut; ney_pcs accordingly traces a single parallel.
  return wide_box(south, north, world_inset);
}

pe_horizon_t *bonne_gcs(const double[2], double parm[PE_PARM_MAX]) { return normal_box(parm); }

// ---- Projected outlines --------------------------------------------------

// The cone between a far parallel and one near the apex: both rows traced
// from one end of the map to the other, joined at the cut.
pe_horizon_t *two_rows(const Parallels &p, double end_inset, double near_latitude) {
  const double s = p.sign(), far = p.north ? -half_pi : half_pi;
  // Each row has 1441 vertices, 1440 steps of a quarter degree, and one more closes the ring: 2 *
  // 1441 + 1 = 2883.
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 2883);
  if (!h) return nullptr;
  double *v = h->coord;
  auto put = [&](int i, double x, double y) { v[2 * i] = x, v[2 * i + 1] = y; };
  // The row ends stay end_inset inside the antimeridian, so that each projects to its own side of
  // the cut. Multiplying longitudes by s, together with the swapped latitudes, keeps the ring
  // clockwise in longitude and latitude for northern and southern cones alike.
  put(0, s * (pi - end_inset), far);
  for (int i = 1; i <= 1439; ++i) put(i, s * (pi - i * 0.25 * deg), far);
  put(1440, -s * (pi - end_inset), far);
  put(1441, -s * (pi - end_inset), near_latitude);
  // Runs the opposite way to the far row, from -s * 180 back to s * 180, so the ring does not
  // cross itself.
  for (int i = 1; i <= 1439; ++i) put(1441 + i, s * (i * 0.25 * deg - pi), near_latitude);
  put(2881, s * (pi - end_inset), near_latitude);
  put(2882, v[0], v[1]);
  return h;
}

pe_horizon_t *run(const pe_prj_vector_t &module, const double sphere[2], double parm[PE_PARM_MAX],
                  pe_horizon_t *h) {
  // Written into the caller's array: parm[2] is lost after a projected horizon is built.
  parm[2] = 0.0;
  return project(module, sphere, parm, h);
}

pe_horizon_t *albers_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The outline is an argument, so it is built before run clears parm[2] and still sees the
  // original central meridian.
  return run(pe_prj_albers_vector, sphere, parm, pe_horizon_pcs_conic1(sphere, parm));
}

pe_horizon_t *eqdc_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  // A plain cone needs both rows because its pole is an arc.
  pe_horizon_t *h = p.kind == Cone::cone ? two_rows(p, 2e-9, eqdc_near_pole(sphere, p))
                                         : pe_horizon_pcs_conic1(sphere, parm);
  return run(pe_prj_equidistant_conic_vector, sphere, parm, h);
}

// The circle about a pole of tangency that the conformal plane shows.
pe_horizon_t *polar_circle(const double sphere[2], const double parm[PE_PARM_MAX]) {
  // parm[3] is at a pole here, so the setup takes its polar branch: a ring of constant latitude,
  // 1440 points and a closing one, without geodesics. That is why passing zero for e2 changes
  // nothing.
  return pe_horizon_pcs_circle_setup(sphere[0], 0.0, 0.0, parm[3], polar_radius(parm), 0.25);
}

pe_horizon_t *lcc_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  pe_horizon_t *h = nullptr;
  switch (p.kind) {
    case Cone::polar_plane:
      h = polar_circle(sphere, parm);
      break;
    case Cone::cylinder:
      // The +90/-90 pair is classed as a cylinder but touches no usable parallel.
      if (at_pole(p.phi1)) return nullptr;
      h = envelope(-(pi - 2e-13), -lat89, pi - 2e-13, lat89, 0);
      break;
    case Cone::polar_apex:
      return nullptr;
    case Cone::cone: {
      const double s = p.sign(), y = p.far_latitude();
      // The far row's 1441 vertices, one apex and the closing vertex.
      h = single(PE_HORIZON_POLYGON, 1, 0, 1443);
      if (!h) return nullptr;
      double *v = h->coord;
      auto put = [&](int i, double x, double yy) { v[2 * i] = x, v[2 * i + 1] = yy; };
      put(0, s * (pi - 2e-13), y);
      for (int i = 1; i <= 1439; ++i) put(i, s * (pi - i * 0.25 * deg), y);
      put(1440, -s * (pi - 2e-13), y);
      // In the conformal cone the near pole shrinks to the apex point, so one vertex replaces the
      // whole near row of two_rows.
      put(1441, 0.0, s * half_pi);
      put(1442, v[0], v[1]);
      break;
    }
  }
  return run(pe_prj_lambert_conformal_conic_vector, sphere, parm, h);
}

pe_horizon_t *ney_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  pe_horizon_t *h = nullptr;
  if (p.kind == Cone::polar_plane) {
    h = polar_circle(sphere, parm);
  } else if (p.kind == Cone::cylinder || p.pole_parallel()) {
    // pole_parallel covers polar_apex, leaving the plain cone for the branch below.
    return nullptr;
  } else {
    const double s = p.sign(), y = p.far_latitude();
    // One parallel taken all the way round. Its ends need no inset because they meet on the map:
    // 1440 points and a copy of the first.
    h = single(PE_HORIZON_POLYGON, 1, 0, 1441);
    if (!h) return nullptr;
    for (int i = 0; i < 1440; ++i) {
      h->coord[2 * i] = s * (pi - i * 0.25 * deg);
      h->coord[2 * i + 1] = y;
    }
    h->coord[2 * 1440] = h->coord[0];
    h->coord[2 * 1440 + 1] = y;
  }
  return run(pe_prj_ney_vector, sphere, parm, h);
}

// Bonne's meridians curve: away from the equator the outer meridians are
// traced inside the map's edge, bending in towards the pole that the
// standard parallel lies nearer.
pe_horizon_t *bonne_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double phi1 = parm[3];
  // These defaults serve a standard parallel on the equator or at a pole. big_a lies just above 90
  // degrees, so inset gives its constant 2e-12 at each latitude, and f = 1 keeps the unused
  // division defined.
  double sigma = 1, b = 0, big_a = half_pi + 2e-7, big_e = big_a, f = 1;
  if (!(std::fabs(phi1) <= 3.552713678800501e-15) && !at_pole(phi1)) {
    sigma = phi1 < 0 ? -1 : 1;
    // With a parallel at 45 degrees the bending starts at big_a = 67.5, b is 0.0004 radians, f is
    // 22.5 degrees and big_e comes to about 87.5 degrees.
    big_a = (half_pi + std::fabs(phi1)) / 2;
    b = std::fabs(phi1) * 0.0004 / (pi / 4);
    f = half_pi - big_a;
    const double m = std::sin(big_a);
    big_e = half_pi - m * (1 - m) * half_pi * 0.25 - m * deg;
  }
  // The distance of the edge from the antimeridian at latitude phi.
  auto inset = [&](double phi) {
    const double l = sigma * phi;
    if (l < big_a) return 2e-12;
    // Grows evenly from b at big_a to 2 * b at the pole. Past big_e the tangent takes over: in the
    // 45 degree case, latitude 88 gives c = 0.00076 and an inset of about 0.022 radians, or 1.25
    // degrees.
    const double c = (std::fabs(l - big_a) / f + 1) * b;
    return l >= big_e ? std::tan(std::fabs(phi)) * c : c;
  };
  // Twice 3600 steps of 0.05 degrees, up the west edge and down the east, plus the closing vertex.
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 7201);
  if (!h) return nullptr;
  double *v = h->coord;
  auto put = [&](int i, double x, double y) { v[2 * i] = x, v[2 * i + 1] = y; };
  // The pole nearer the standard parallel is pulled back by b; the opposite one stays exact.
  // Vertex 3600 does the same for the north.
  put(0, 0.0, sigma < 0 ? b - half_pi : -half_pi);
  for (int i = 1; i <= 3599; ++i) {
    const double phi = i * 0.05 * deg - half_pi;
    put(i, inset(phi) - pi, phi);
  }
  put(3600, 0.0, sigma > 0 ? half_pi - b : half_pi);
  for (int j = 1; j <= 3599; ++j) {
    const double phi = half_pi - j * 0.05 * deg;
    put(3600 + j, pi - inset(phi), phi);
  }
  put(7200, v[0], v[1]);
  return run(pe_prj_bonne_vector, sphere, parm, h);
}

// ---- Facts -------------------------------------------------------------

int finish(pe_pcsinfo_t *info, const double parm[PE_PARM_MAX], double angular_factor, uint8_t poles,
           uint8_t set, uint8_t clear) {
  info->central_meridian = parm[2] / angular_factor;
  info->poles = poles;
  // The order matters: a bit in both masks ends up cleared, and cm_vertical is added last, so no
  // caller can remove it.
  info->flags1 = static_cast<uint8_t>(((info->flags1 | set) & ~clear) | cm_vertical);
  return 0;
}

// Albers and the equidistant conic share their facts but for bit 0.
int equal_cone_info(pe_pcsinfo_t *info, const double sphere[2], double angular_factor,
                    const double parm[PE_PARM_MAX], double n, uint8_t clear_first) {
  const Parallels p(parm);
  // Applied before the switch, so flags1 has changed even when the +90/-90 pair returns -1.
  info->flags1 = static_cast<uint8_t>((info->flags1 | entire_world) & ~clear_first);
  (void)sphere;
  switch (p.kind) {
    case Cone::cylinder:
      if (at_pole(p.phi1)) return -1;
      return finish(info, parm, angular_factor, pole_byte(1, 2, 1, 2), convex_hull, 0);
    case Cone::polar_plane:
      return finish(info, parm, angular_factor, p.phi1 > 0 ? 0xD6 : 0x6D, convex_hull, 0);
    case Cone::polar_apex: {
      // Exactly one parallel is at a pole in this case; its sign tells which pole is the apex.
      const bool north_pole = at_pole(p.phi1) ? p.phi1 > 0 : p.phi2 > 0;
      // The map is a fan of 360 * |n| degrees. Up to |n| = 0.5 it spans at most a half disc and is
      // convex; beyond that the cut leaves a notch, and the flag must be cleared in case it was
      // set before.
      return finish(info, parm, angular_factor, north_pole ? 0xD5 : 0x5D,
                    static_cast<uint8_t>(densify | (std::fabs(n) <= 0.5 ? convex_hull : 0)),
                    std::fabs(n) <= 0.5 ? 0 : convex_hull);
    }
    case Cone::cone:
      break;
  }
  // The near pole is an arc here, which dents the outline however narrow the fan is, so the convex
  // flag is withdrawn without looking at n.
  return finish(info, parm, angular_factor, 0xDD, densify, convex_hull);
}

int albers_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
                const double parm[PE_PARM_MAX]) {
  return equal_cone_info(info, sphere, angular_factor, parm, albers_n(sphere, Parallels(parm)), 0);
}

int eqdc_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
              const double parm[PE_PARM_MAX]) {
  return equal_cone_info(info, sphere, angular_factor, parm, eqdc_n(sphere, Parallels(parm)),
                         edge_duplicated);
}

int lcc_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double angular_factor,
             const double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  info->flags1 = static_cast<uint8_t>(info->flags1 & ~(edge_duplicated | entire_world));
  switch (p.kind) {
    case Cone::cylinder:
      return finish(info, parm, angular_factor, 0, convex_hull, 0);
    case Cone::polar_plane:
      return finish(info, parm, angular_factor, p.phi1 > 0 ? 0x06 : 0x60, convex_hull, 0);
    case Cone::polar_apex:
      return -1;
    case Cone::cone:
      break;
  }
  // The same half-disc limit as for a polar apex. A single parallel at 30 degrees gives n = 0.5
  // and stays convex; one at 45 gives 0.707, a fan of about 255 degrees.
  const bool hull = std::fabs(lcc_n(sphere, p)) <= 0.5;
  return finish(info, parm, angular_factor, p.north ? 0x05 : 0x50,
                static_cast<uint8_t>(densify | (hull ? convex_hull : 0)), hull ? 0 : convex_hull);
}

int ney_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
             const double parm[PE_PARM_MAX]) {
  const Parallels p(parm);
  info->flags1 = static_cast<uint8_t>(info->flags1 & ~(edge_duplicated | entire_world));
  if (p.kind == Cone::cylinder || p.kind == Cone::polar_apex) return -1;
  if (p.kind == Cone::polar_plane)
    return finish(info, parm, angular_factor, p.phi1 > 0 ? 0x06 : 0x60, convex_hull, 0);
  // A full circle is convex whatever the cone constant, so n is not computed.
  return finish(info, parm, angular_factor, p.north ? 0x06 : 0x60, convex_hull | densify, 0);
}

int bonne_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
               const double parm[PE_PARM_MAX]) {
  const uint8_t hull = std::fabs(parm[3]) <= 3.552713678800501e-15 ? convex_hull : 0;
  return finish(info, parm, angular_factor, pole_byte(1, 1, 1, 1), static_cast<uint8_t>(entire_world | hull),
                0);
}

// ---- Domains ---------------------------------------------------------------

// Five longitudes (degrees) along two latitude rows (radians).
int rows_domain(const pe_projcs_t *pcs, const double (&lon_deg)[2][5], double top, double bottom,
                double min[2], double max[2]) {
  double pts[10][2];
  for (int i = 0; i < 5; ++i) {
    // points_domain takes quarter turns: longitude 180 becomes 2 and the pole becomes 1.
    pts[i][0] = lon_deg[0][i] / 90.0, pts[i][1] = top / half_pi;
    pts[5 + i][0] = lon_deg[1][i] / 90.0, pts[5 + i][1] = bottom / half_pi;
  }
  return points_domain(pcs, pts, 10, min, max);
}

int eqdc_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const Parallels p(s.parm);
  double b = 180;
  if (p.kind != Cone::cylinder) {
    const double n = std::fabs(eqdc_n(s.sphere, p));
    // The fan is widest where its angle n * longitude reaches 90 degrees. For n = 0.75 that is
    // longitude 120, inside the map; for n up to 0.5 it is not passed before the edge at 180,
    // which then gives the extreme.
    if (n > 0.5) b = 90 / n;
  }
  const double lon[2][5] = {{-180, -b, 0, b, 180}, {-180, -b, 0, b, 180}};
  return rows_domain(pcs, lon, half_pi, -half_pi, min, max);
}

int lcc_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const Parallels p(s.parm);
  if (p.kind == Cone::polar_plane) {
    const double l = (half_pi - polar_radius(s.parm)) * (p.phi1 > 0 ? 1 : -1) / half_pi;
    // The edge is a circle about the pole, so four longitudes a quarter turn apart reach its
    // extremes. With a radius of 135 degrees about the north pole, l is -0.5.
    const double pts[4][2] = {{0, l}, {1, l}, {-1, l}, {2, l}};
    return points_domain(pcs, pts, 4, min, max);
  }
  if (p.kind == Cone::cylinder) {
    const double pts[2][2] = {{-2, -lat89 / half_pi}, {2, lat89 / half_pi}};
    return points_domain(pcs, pts, 2, min, max);
  }
  if (p.kind == Cone::polar_apex) return 0;
  const double n = std::fabs(lcc_n(s.sphere, p));
  const bool narrow = n < 0.5;
  // Held a hair short of the pole for a narrow cone.
  const double pole = narrow ? half_pi - 5.55e-15 : half_pi;
  const double top = p.north ? pole : p.far_latitude();
  const double bottom = p.north ? p.far_latitude() : -pole;
  // The cone's opening, to the nearer quarter degree (upwards on a tie).
  const double opening = n > 0.5 ? std::floor(90 / n / 0.25 + 0.5) * 0.25 : 180;
  // When the cone is narrow the apex row's ends at the cut fold onto the
  // central meridian.
  const double row[5] = {-180, -opening, 0, opening, 180};
  const double apex_row[5] = {narrow ? 0.0 : -180, -opening, 0, opening, narrow ? 0.0 : 180};
  // The folded row belongs to the apex: on top for a northern cone, at the bottom for a southern
  // one.
  const double *top_lon = p.north ? apex_row : row, *bottom_lon = p.north ? row : apex_row;
  double lon[2][5];
  for (int i = 0; i < 5; ++i) lon[0][i] = top_lon[i], lon[1][i] = bottom_lon[i];
  return rows_domain(pcs, lon, top, bottom, min, max);
}

int ney_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const Parallels p(s.parm);
  double lat;
  if (p.kind == Cone::polar_plane) {
    const double f = polar_radius(s.parm);
    lat = p.phi1 > 0 ? half_pi - f : f - half_pi;
  } else if (p.kind == Cone::cylinder || p.pole_parallel()) {
    return 0;
  } else {
    const double g = std::fabs(p.mid - p.far_latitude());
    lat = std::fabs(p.phi1) > std::fabs(p.phi2) ? p.mid - g : p.mid + g;
  }
  const double l = lat / half_pi;
  const double pts[4][2] = {{0, l}, {1, l}, {-1, l}, {2, l}};
  return points_domain(pcs, pts, 4, min, max);
}

}  // namespace

extern "C" {

// The slots are a code, the geographic and projected builders, two raster builders, the facts, the
// defaults and the domain. The conics leave the raster slots null, and Albers and Bonne leave the
// domain null too.
const pe_hzn_vector_t pe_hzn_albers_vector = {
    43007, albers_gcs, albers_pcs, nullptr, nullptr, albers_info, pe_hzn_albers_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_equidistant_conic_vector = {
    43027, eqdc_gcs, eqdc_pcs, nullptr, nullptr, eqdc_info, pe_hzn_equidistant_conic_defaults, eqdc_minmax};
const pe_hzn_vector_t pe_hzn_lambert_conformal_conic_vector = {
    43020, lcc_gcs, lcc_pcs, nullptr, nullptr, lcc_info, pe_hzn_lambert_conformal_conic_defaults, lcc_minmax};
const pe_hzn_vector_t pe_hzn_ney_vector = {
    43062, ney_gcs, ney_pcs, nullptr, nullptr, ney_info, pe_hzn_ney_defaults, ney_minmax};
const pe_hzn_vector_t pe_hzn_bonne_vector = {
    43024, bonne_gcs, bonne_pcs, nullptr, nullptr, bonne_info, pe_hzn_bonne_defaults, nullptr};

}  // extern "C"
