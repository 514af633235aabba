// Horizons, facts and domains of the projections whose valid area is a
// circle on the globe: the azimuthal family, the perspectives and the small
// national grids centred on a point. Each chooses a centre and an angular
// radius; the circle builders trace it, and the projected ring is the
// module's forward image of the traced circle. Centres on a pole, the
// authalic sphere and the polar stereographic ring are handled here.
#include <cmath>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "pe/pe_units.h"

namespace {

using namespace pe_hzn;
// Turns projection parameters into a geographic ring, a projected ring, a set of facts and, for
// some projections, a coordinate domain. Parameters become a Circle, a circle builder traces it,
// and the projected side usually passes the ring through the module's forward function. Angles are
// in radians; sphere[0] is the equatorial radius and sphere[1] the squared eccentricity. The
// authalic paths overwrite entries of the caller's parameter array, so values needed from it must
// be read first. The tables at the end tie the functions of each projection together, and some
// facts functions are reached through another projection's table.
constexpr double pi = 3.141592653589793, half_pi = pi / 2;
constexpr double quarter_deg = 0.004363323129985824;
constexpr double deg179 = 3.12413936106985, deg1 = 0.017453292519943295;
constexpr double polar_limit = 1.5707961267948967;  // pi/2 - 2e-7
constexpr double tiny = 3.552713678800501e-15;      // 2^-48

bool near_zero(double x) { return x == 0.0 || std::fabs(x) <= tiny; }

// On a true sphere geodetic and authalic latitudes coincide, so type 3 then follows the ordinary
// path.
bool authalic(const double sphere[2], const double parm[PE_PARM_MAX]) {
  return !is_sphere(sphere) && option_value(parm[12], 0) == 3;
}

// Authalic latitude series for the conversions back to geodetic latitude.
struct Authalic {
  double block[PE_LATITUDE_BLOCK_SIZE];
  double e2;
  // The series constants are computed once here because back() converts every point of a ring with
  // them.
  explicit Authalic(double e2_) : e2(e2_) { pe_beta_authalic_constants(e2, block, 3); }
  double beta(double phi) const { return pe_phi_to_beta_wconst(e2, phi, block); }
  double phi(double beta) const { return pe_beta_to_phi_wconst(e2, beta, block); }
  // Latitudes are rewritten in place and the same horizon is returned, so calls can be nested
  // around a builder; null passes straight through. Coordinates are interleaved as longitude and
  // latitude, which is why the odd indices are converted.
  pe_horizon_t *back(pe_horizon_t *h) const {
    for (int r = 0; h && r < h[0].nump; ++r)
      for (int i = 0; i < h[r].size; ++i) h[r].coord[2 * i + 1] = phi(h[r].coord[2 * i + 1]);
    return h;
  }
};

// ---- Centre on a pole --------------------------------------------------

double pole_distance(double phi_c) { return phi_c < 0 ? phi_c + half_pi : half_pi - phi_c; }
// The tolerance is an angle: 2e-7 radians is about 1.3 metres on the earth's surface. Both poles
// qualify, since the distance is taken to the pole on the centre's side of the equator.
bool polar_centre(double phi_c) { return pole_distance(phi_c) < 2e-7; }

// About a pole the valid area is a band of latitude, so a rectangle replaces the circle. It
// reaches the near pole exactly and stops at lim towards the far one: for a north centre it runs
// from -lim to pi/2. The limit is an argument because the authalic caller passes its own.
pe_horizon_t *polar_gcs(double phi_c, double lim) {
  const double x = 2 * pi + 2e-7;
  return phi_c > 0 ? envelope(-x, -lim, x, half_pi, 0) : envelope(-x, -half_pi, x, lim, 0);
}

// The ring along the far pole, projected.
pe_horizon_t *polar_ring(double phi_c) {
  // The ring has 1440 quarter-degree steps plus one point to close it.
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 1441);
  if (!h) return nullptr;
  const bool north = phi_c >= 0;
  for (int i = 0; i < 1440; ++i) {
    // Longitude falls for a north centre and rises for a south one, since east turns the opposite
    // way round in the two polar aspects. The projected ring therefore runs clockwise in both
    // cases.
    h->coord[2 * i] = north ? pi - i * quarter_deg : -pi + i * quarter_deg;
    // The antipode of the centre has no single image in the plane, so the ring stays 2e-7 radians
    // short of the far pole.
    h->coord[2 * i + 1] = north ? -1.5707961267948964 : 1.5707961267948964;
  }
  // Copying the first point closes the ring exactly; a computed one could differ by rounding.
  h->coord[2880] = h->coord[0];
  h->coord[2881] = h->coord[1];
  return h;
}

// ---- Circle horizons ---------------------------------------------------

struct Circle {
  // The callers fill this by position, so the order of the members matters. lam and phi are the
  // centre and radius is an angle, all in radians. An e2 of 0 has the circle traced on a sphere
  // even when the projection itself is ellipsoidal.
  double lam, phi, radius, step, e2;
};

pe_horizon_t *projected_circle(const pe_prj_vector_t &module, const double sphere[2],
                               double parm[PE_PARM_MAX], const Circle &c) {
  pe_horizon_t *h = pe_horizon_pcs_circle_setup(sphere[0], c.e2, c.lam, c.phi, c.radius, c.step);
  return project(module, sphere, parm, h);
}

pe_horizon_t *geographic_circle(const double sphere[2], const Circle &c) {
  return pe_horizon_gcs_circle_setup(sphere[0], c.e2, c.lam, c.phi, c.radius, c.step);
}

// On the authalic sphere (type 3): the geographic circle about the authalic
// centre, its latitudes turned back to geodetic ones.
pe_horizon_t *authalic_gcs(const double sphere[2], Circle c) {
  const Authalic au(sphere[1]);
  // The circle is round in authalic latitude, so the centre is converted before tracing and the
  // points afterwards. The circle is passed by value, so the caller's copy keeps the geodetic
  // latitude.
  c.phi = au.beta(c.phi);
  return au.back(geographic_circle(sphere, c));
}

// On the authalic sphere the forward function works on a sphere of the
// authalic radius about the authalic centre, with the type cleared.
pe_horizon_t *authalic_pcs(const pe_prj_vector_t &module, const double sphere[2], double parm[PE_PARM_MAX],
                           Circle c, int latitude_slot) {
  // The circle must arrive with the geodetic latitude, as the conversion happens here; a caller
  // that had already converted it would have it converted twice. latitude_slot names the parameter
  // holding the centre latitude, 6 or 11 depending on the projection.
  const double beta = pe_phi_to_beta(sphere[1], c.phi);
  // With the type cleared and the latitude replaced, the forward function sees a plain sphere and
  // does not apply the authalic conversion again. The caller's array keeps these changes after the
  // call.
  parm[12] = 0.0;
  parm[latitude_slot] = beta;
  c.phi = beta;
  pe_horizon_t *h = pe_horizon_pcs_circle_setup(sphere[0], c.e2, c.lam, c.phi, c.radius, c.step);
  const double auth[2] = {pe_auth_r(sphere[0], sphere[1]), 0.0};
  return project(module, auth, parm, h);
}

// Azimuthal equidistant: the whole globe but a quarter degree about the
// antipode, less on the ellipsoid, whose antipodal geodesics wander.
double aeqd_radius(const double sphere[2], double phi_c) {
  // t is the flattening, so the loss is largest for a centre on the equator. With a flattening of
  // 1/298.257 the radius there is about 179.15 degrees, at latitude 60 about 179.45, and on a
  // sphere 179.75 at every latitude.
  const double t = 1 - std::sqrt(1 - sphere[1]);
  return (1 - std::cos(phi_c) * t) * pi - quarter_deg;
}

pe_horizon_t *aeqd_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (polar_centre(parm[6])) return polar_gcs(parm[6], polar_limit);
  return geographic_circle(sphere, {parm[2], parm[6], aeqd_radius(sphere, parm[6]), 0.25, 0});
}

pe_horizon_t *aeqd_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The polar case has to be tested first: its ring follows the far pole in longitude instead of
  // tracing a circle about the centre.
  if (polar_centre(parm[6]))
    return project(pe_prj_azimuthal_equidistant_vector, sphere, parm, polar_ring(parm[6]));
  return projected_circle(pe_prj_azimuthal_equidistant_vector, sphere, parm,
                          {parm[2], parm[6], aeqd_radius(sphere, parm[6]), 0.25, 0});
}

// The auxiliary-sphere members: the polar test and the centre on the
// authalic sphere under type 3.
pe_horizon_t *auxs_gcs(const double sphere[2], double parm[PE_PARM_MAX], double radius, bool polar_rule) {
  // polar_rule is false for the stereographic, whose radius is held to 179 degrees; its polar
  // centres go through the ordinary circle builder.
  const bool au = authalic(sphere, parm);
  const Circle c{parm[2], parm[6], radius, 0.25, 0};
  if (polar_rule) {
    double phi = parm[6], lim = polar_limit;
    if (au) {
      const Authalic a(sphere[1]);
      phi = a.beta(phi);
      // The centre is compared in authalic latitude, so the limit is converted as well. The
      // rectangle is then built in authalic latitudes and turned back as a whole.
      lim = a.beta(lim);
      if (std::fabs(phi) > lim) return a.back(polar_gcs(phi, lim));
    } else if (std::fabs(phi) > lim) {
      return polar_gcs(phi, lim);
    }
  }
  return au ? authalic_gcs(sphere, c) : geographic_circle(sphere, c);
}

pe_horizon_t *auxs_pcs(const pe_prj_vector_t &module, const double sphere[2], double parm[PE_PARM_MAX],
                       double radius, bool polar_rule) {
  const bool au = authalic(sphere, parm);
  if (polar_rule && polar_centre(au ? pe_phi_to_beta(sphere[1], parm[6]) : parm[6])) {
    if (!au) return project(module, sphere, parm, polar_ring(parm[6]));
    // The same parameter changes as in authalic_pcs, but around the polar ring. The latitude is
    // converted before its slot is overwritten, and the ring is chosen by the sign of the
    // converted value, which equals that of the original.
    const double beta = pe_phi_to_beta(sphere[1], parm[6]);
    parm[12] = 0.0;
    parm[6] = beta;
    const double auth[2] = {pe_auth_r(sphere[0], sphere[1]), 0.0};
    return project(module, auth, parm, polar_ring(beta));
  }
  const Circle c{parm[2], parm[6], radius, 0.25, 0};
  return au ? authalic_pcs(module, sphere, parm, c, 6) : projected_circle(module, sphere, parm, c);
}

// Both stop just short of the antipode. laea_radius is pi minus quarter_deg, or 179.75 degrees;
// the equidistant one leaves a gap of less than 2e-6 radians.
constexpr double aeqd_auxs_radius = 3.1415909082605413, laea_radius = 3.1372293304598076;

pe_horizon_t *aeqd_auxs_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_gcs(s, p, aeqd_auxs_radius, true);
}
pe_horizon_t *aeqd_auxs_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_pcs(pe_prj_azimuthal_equidistant_auxs_vector, s, p, aeqd_auxs_radius, true);
}

// Lambert equal-area: on the ellipsoid the circle is drawn about the
// authalic centre and its latitudes turned back.
pe_horizon_t *laea_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (polar_centre(parm[6])) return polar_gcs(parm[6], polar_limit);
  const Circle c{parm[2], parm[6], laea_radius, 0.25, 0};
  return is_sphere(sphere) ? geographic_circle(sphere, c) : authalic_gcs(sphere, c);
}

pe_horizon_t *laea_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const pe_prj_vector_t &module = pe_prj_lambert_azimuthal_eqarea_vector;
  if (polar_centre(parm[6])) return project(module, sphere, parm, polar_ring(parm[6]));
  if (is_sphere(sphere))
    return projected_circle(module, sphere, parm, {parm[2], parm[6], laea_radius, 0.25, 0});
  const Authalic au(sphere[1]);
  // The ring is traced in authalic latitude but turned back before projecting, because here the
  // forward function receives the original ellipsoid and parameters. This differs from
  // authalic_pcs, which hands over a sphere and a converted centre.
  pe_horizon_t *h = pe_horizon_pcs_circle_setup(sphere[0], 0.0, parm[2], au.beta(parm[6]), laea_radius, 0.25);
  return project(module, sphere, parm, au.back(h));
}

pe_horizon_t *laea_auxs_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_gcs(s, p, laea_radius, true);
}
pe_horizon_t *laea_auxs_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_pcs(pe_prj_lambert_azimuthal_eqarea_auxs_vector, s, p, laea_radius, true);
}

// Stereographic: the scale factor shrinks the circle, within 1 and 179
// degrees.
double stereo_radius(const double parm[PE_PARM_MAX]) {
  // parm[5] is the scale factor. A factor of 1 gives pi - pi/4, or 135 degrees, and 2 gives 90. A
  // factor of 4 would give 0 and is raised to 1 degree, while 0 would give 180 and is cut to 179.
  const double r = pi - parm[5] * 0.7853981633974483;
  return r > deg179 ? deg179 : (r < deg1 ? deg1 : r);
}

pe_horizon_t *stereo_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return geographic_circle(sphere, {parm[2], parm[6], stereo_radius(parm), 0.25, 0});
}
pe_horizon_t *stereo_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return projected_circle(pe_prj_stereographic_vector, sphere, parm,
                          {parm[2], parm[6], stereo_radius(parm), 0.25, 0});
}
pe_horizon_t *stereo_auxs_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_gcs(s, p, stereo_radius(p), false);
}
pe_horizon_t *stereo_auxs_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return auxs_pcs(pe_prj_stereographic_auxs_vector, s, p, stereo_radius(p), false);
}

pe_horizon_t *double_stereo_gcs(const double s[2], double p[PE_PARM_MAX]) { return stereo_gcs(s, p); }
pe_horizon_t *double_stereo_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The conformal sphere's longitudes are scaled from the central meridian,
  // so the ring must be within a turn of it.
  pe_horizon_t *h = pe_horizon_pcs_circle_setup(sphere[0], 0.0, parm[2], parm[6], stereo_radius(parm), 0.25);
  for (int i = 0; h && i < h->size; ++i) h->coord[2 * i] = pe_delta(h->coord[2 * i]);
  return project(pe_prj_double_stereographic_vector, sphere, parm, h);
}

// Polar stereographic: the scale at the pole from the standard parallel.
struct Polar_stereo {
  // k is the scale at the pole. c is the ellipsoid's constant, which polar_stereo_pcs divides by;
  // on a sphere it stays 1.
  double k, c = 1;
  Polar_stereo(const double sphere[2], double phi_s, bool north) {
    if (is_sphere(sphere)) {
      // This equals (1 + sin phi_s)/2 for the north and (1 - sin phi_s)/2 for the south. A
      // northern standard parallel of 60 degrees gives about 0.933.
      k = (1 + std::cos((north ? half_pi : -half_pi) - phi_s)) / 2;
      return;
    }
    const double e2 = sphere[1], e = std::sqrt(e2), s = std::sin(phi_s);
    // With the standard parallel at the projection's own pole, c cancels the square root below and
    // k comes out as 1. The southern formula is the northern one with the sign of the sine
    // reversed.
    c = std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
    if (north)
      k = (1 + s) / 2 * c * std::sqrt(std::pow((1 - e * s) / (1 + e * s), e) / (1 - e2 * s * s));
    else
      k = (1 - s) / 2 * c * std::sqrt(std::pow((1 + e * s) / (1 - e * s), e) / (1 - e2 * s * s));
  }
  // The same rule as stereo_radius with the derived k in place of a given scale factor. On a
  // sphere k lies between 0 and 1, so the radius is at least 135 degrees before the cap at 179.
  double radius() const { return std::fmin(pi - k * 0.7853981633974483, deg179); }
};

pe_horizon_t *polar_stereo_gcs(const double sphere[2], const double parm[PE_PARM_MAX], bool north) {
  const Polar_stereo ps(sphere, parm[3], north);
  // The ellipsoid's own squared eccentricity is passed here, where the oblique stereographic
  // traces its circle with 0.
  return pe_horizon_gcs_circle_setup(sphere[0], sphere[1], parm[2], north ? half_pi : -half_pi, ps.radius(),
                                     0.25);
}

// The ring is a circle about the origin in the plane, drawn directly.
pe_horizon_t *polar_stereo_pcs(const double sphere[2], const double parm[PE_PARM_MAX], bool north) {
  const Polar_stereo ps(sphere, parm[3], north);
  const double a = sphere[0], r = ps.radius();
  // rho is the plane distance of the ring from the pole. On a sphere with k = 1 and r = 135
  // degrees it is 2a tan(67.5 degrees), about 4.83a. On the ellipsoid the edge latitude is first
  // turned into a conformal one. Using pi/2 - r for both poles works because the two cases mirror
  // each other.
  const double rho =
      is_sphere(sphere)
          ? 2 * a * ps.k * std::tan(r / 2)
          : 2 * a * ps.k * std::tan((half_pi - pe_phi_to_chi(sphere[1], half_pi - r)) / 2) / ps.c;
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 1441);
  if (!h) return nullptr;
  double theta = 0;
  for (int i = 0; i < 1440; ++i, theta += quarter_deg) {
    h->coord[2 * i] = rho * std::cos(theta);
    // The negated angle makes the ring run clockwise, like the polar ring above.
    h->coord[2 * i + 1] = rho * std::sin(-theta);
  }
  // theta is a running sum and gathers rounding error, so the closing point is copied from the
  // first.
  h->coord[2880] = h->coord[0];
  h->coord[2881] = h->coord[1];
  return h;
}

pe_horizon_t *stereo_north_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return polar_stereo_gcs(s, p, true);
}
pe_horizon_t *stereo_north_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return polar_stereo_pcs(s, p, true);
}
pe_horizon_t *stereo_south_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return polar_stereo_gcs(s, p, false);
}
pe_horizon_t *stereo_south_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return polar_stereo_pcs(s, p, false);
}

// Gnomonic: 75 degrees, where the plane's scale is already fifteen-fold.
constexpr double gnomonic_radius = 1.3089969389957472;

// Projections using this helper keep their centre in slots 10 and 11, while those above use 2 for
// the longitude and 6 for the latitude. Mixing up the two layouts would draw the circle about
// unrelated parameters.
Circle at_centre(const double parm[PE_PARM_MAX], double radius, double step) {
  return {parm[10], parm[11], radius, step, 0};
}

pe_horizon_t *gnomonic_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return geographic_circle(s, at_centre(p, gnomonic_radius, 0.25));
}
pe_horizon_t *gnomonic_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return projected_circle(pe_prj_gnomonic_vector, s, p, at_centre(p, gnomonic_radius, 0.25));
}
pe_horizon_t *gnomonic_auxs_gcs(const double s[2], double p[PE_PARM_MAX]) {
  const Circle c = at_centre(p, gnomonic_radius, 0.25);
  return authalic(s, p) ? authalic_gcs(s, c) : geographic_circle(s, c);
}
pe_horizon_t *gnomonic_auxs_pcs(const double s[2], double p[PE_PARM_MAX]) {
  const Circle c = at_centre(p, gnomonic_radius, 0.25);
  // The centre latitude sits in slot 11 here, so that is the slot authalic_pcs has to replace.
  return authalic(s, p) ? authalic_pcs(pe_prj_gnomonic_auxs_vector, s, p, c, 11)
                        : projected_circle(pe_prj_gnomonic_auxs_vector, s, p, c);
}

// Local and orthographic: the hemisphere, kept short of the nearer pole
// for a centre just off the equator.
double hemisphere_radius(double phi_c) {
  constexpr double half_deg = 0.008726646259971648, margin = 5.9999999999999995e-05;
  // A centre at 0.3 degrees north would put a near-quarter-turn circle across the north pole. The
  // radius is cut to the distance to that pole less the margin, about 1.5655 radians. At half a
  // degree or more, and at exactly 0, the fixed radius below applies, which is pi/2 less the same
  // margin.
  if (phi_c > 0 && phi_c < half_deg) return (half_pi - phi_c) - margin;
  if (phi_c < 0 && phi_c > -half_deg) return (phi_c + half_pi) - margin;
  return 1.5707363267948966;
}
// This is 2e-5 short of pi/2 whatever the centre. The auxiliary-sphere orthographic does not use
// it and takes hemisphere_radius for its projected ring too.
constexpr double hemisphere_pcs_radius = 1.5707763267948966;

pe_horizon_t *local_gcs(const double s[2], double p[PE_PARM_MAX]) {
  return geographic_circle(s, at_centre(p, hemisphere_radius(p[11]), 0.1));
}
pe_horizon_t *local_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return projected_circle(pe_prj_local_vector, s, p, at_centre(p, hemisphere_pcs_radius, 0.1));
}
pe_horizon_t *ortho_gcs(const double s[2], double p[PE_PARM_MAX]) { return local_gcs(s, p); }
pe_horizon_t *ortho_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return projected_circle(pe_prj_orthographic_vector, s, p, at_centre(p, hemisphere_pcs_radius, 0.1));
}
pe_horizon_t *ortho_auxs_gcs(const double s[2], double p[PE_PARM_MAX]) {
  if (!authalic(s, p)) return local_gcs(s, p);
  const Authalic au(s[1]);
  const double beta = au.beta(p[11]);
  // The circle is drawn about the authalic centre, so its radius is also chosen from that
  // latitude; the geodetic one could fall on the other side of the half-degree limit.
  return au.back(geographic_circle(s, {p[10], beta, hemisphere_radius(beta), 0.1, 0}));
}
pe_horizon_t *ortho_auxs_pcs(const double s[2], double p[PE_PARM_MAX]) {
  const pe_prj_vector_t &module = pe_prj_orthographic_auxs_vector;
  if (!authalic(s, p)) return projected_circle(module, s, p, at_centre(p, hemisphere_radius(p[11]), 0.1));
  const double beta = pe_phi_to_beta(s[1], p[11]);
  // The radius comes from the authalic latitude, yet the circle still carries the geodetic p[11],
  // because authalic_pcs does that conversion itself.
  return authalic_pcs(module, s, p, at_centre(p, hemisphere_radius(beta), 0.1), 11);
}

// Vertical perspective: the circle the viewpoint sees, from the ratio x of
// a to the viewpoint's distance from the earth's centre; NaN when the
// height gives no viewpoint above the surface.
double perspective_radius(const double sphere[2], const double parm[PE_PARM_MAX]) {
  const double a = sphere[0], e2 = sphere[1], h = parm[15], phi_c = parm[11];
  double x;
  if (is_sphere(sphere)) {
    // On a sphere, a viewpoint one radius above the surface gives x = 1/2 and a visible circle of
    // nearly 60 degrees.
    x = 1 / (h / a + 1);
  } else {
    // n is the length of the ellipsoid's normal from the surface to the minor axis, so big_h
    // measures the viewpoint along the same normal. The loop starts from the geodetic latitude.
    const double n = a / pe_w(e2, phi_c), big_h = h + n;
    double psi = phi_c;
    // The geocentric latitude of the viewpoint converges in a few steps;
    // the cap and the NaN test keep a height that admits no solution from
    // looping.
    for (int i = 0; i < 100; ++i) {
      const double next = phi_c - std::asin(e2 * n * std::sin(phi_c) * std::cos(phi_c) /
                                            ((std::cos(phi_c) / std::cos(psi)) * big_h));
      // The comparison is negated on purpose: any comparison with NaN is false, so a NaN counts as
      // done and leaves the loop.
      const bool done = !(std::fabs(next - psi) > 1e-15);
      psi = next;
      if (done) break;
    }
    const double c = std::cos(psi);
    // At a pole both cosines vanish, so the quotient is left out instead of dividing zero by zero.
    x = near_zero(c) ? 1 / (big_h / a) : 1 / ((std::cos(phi_c) / c) * big_h / a);
  }
  // A viewpoint at or below the surface sees no circle.
  if (!(x > 0 && x < 1)) return NAN;
  // The subtracted term keeps the ring just inside the visible edge. It is (1 - x) times 2e-5
  // radians, so it grows as the viewpoint moves away.
  return std::acos(x) - (1 - x) * 100 * 2e-7;
}

bool has_height(const double parm[PE_PARM_MAX]) { return parm[15] > 0 && !near_zero(parm[15]); }

pe_horizon_t *vnsp_gcs(const double s[2], double p[PE_PARM_MAX]) {
  if (!has_height(p)) return nullptr;
  const double r = perspective_radius(s, p);
  return std::isnan(r) ? nullptr : geographic_circle(s, at_centre(p, r, 0.1));
}
pe_horizon_t *vnsp_pcs(const double s[2], double p[PE_PARM_MAX]) {
  if (!has_height(p)) return nullptr;
  const double r = perspective_radius(s, p);
  return std::isnan(r)
             ? nullptr
             : projected_circle(pe_prj_vertical_near_side_perspective_vector, s, p, at_centre(p, r, 0.1));
}

// IGAC: five degrees, narrowed near the poles; none within 0.2 degrees.
double igac_radius(double phi_c) {
  const double m = std::fabs(phi_c), r = 0.08726646259971647;
  // Up to 84.9 degrees the full radius applies; beyond that it shrinks degree for degree. A centre
  // at 89 degrees gets 5 - 4.1 = 0.9, which stays 0.1 short of the pole. The callers refuse a
  // radius of 0.1 degrees or less.
  return m < 1.4817845349431857 ? r : r - (m - 1.4817845349431857);
}
pe_horizon_t *igac_gcs(const double s[2], double p[PE_PARM_MAX]) {
  const double r = igac_radius(p[11]);
  if (!(r > 0.0017453292519943296)) return nullptr;
  return geographic_circle(s, at_centre(p, r, 0.25));
}
pe_horizon_t *igac_pcs(const double s[2], double p[PE_PARM_MAX]) {
  const double r = igac_radius(p[11]);
  if (!(r > 0.0017453292519943296)) return nullptr;
  const pe_prj_vector_t &module = pe_prj_igac_plano_cartesiano_vector;
  pe_horizon_t *h = pe_horizon_pcs_circle_setup(s[0], 0.0, p[10], p[11], r, 0.25);
  if (!h || !module.forward) {
    pe_horizon_del(h);
    return nullptr;
  }
  // The points are projected in place, with the flat coordinate array viewed as pairs. A return of
  // 0 discards the ring, so the caller gets null and not a ring still in angles.
  if (module.forward(s, p, h->size, reinterpret_cast<double(*)[2]>(h->coord), nullptr, nullptr) == 0) {
    pe_horizon_del(h);
    return nullptr;
  }
  return h;
}

// New Zealand map grid: its series hold within 20 degrees of the origin.
constexpr double nzmg_radius = 0.3490658503988659;
pe_horizon_t *nzmg_gcs(const double s[2], double p[PE_PARM_MAX]) {
  // Both rings of this grid are traced with the ellipsoid's squared eccentricity, unlike most
  // circles here, which pass 0.
  return pe_horizon_gcs_circle_setup(s[0], s[1], p[2], p[6], nzmg_radius, 0.25);
}
pe_horizon_t *nzmg_pcs(const double s[2], double p[PE_PARM_MAX]) {
  return projected_circle(pe_prj_new_zealand_map_grid_vector, s, p, {p[2], p[6], nzmg_radius, 0.25, s[1]});
}

// ---- Facts -------------------------------------------------------------

constexpr uint8_t inside = 0;  // both poles outside

// The pole codes with the nearer pole (north for phi_c > 0) given first.
uint8_t poles(int nearer_loc, int farther_loc, double phi_c) {
  // The second value of each pair is 1 whenever the pole's location code is not zero, that is, on
  // the boundary or inside.
  const int ng = nearer_loc ? 1 : 0, fg = farther_loc ? 1 : 0;
  // The codes are packed north first, so the pairs swap for a southern centre. A centre on the
  // equator takes the southern order.
  return phi_c > 0 ? pole_byte(nearer_loc, ng, farther_loc, fg) : pole_byte(farther_loc, fg, nearer_loc, ng);
}

// A circle of radius pi/2 - d (d > 0) about phi_c.
uint8_t small_circle_poles(double d, double phi_c) {
  // The circle reaches the nearer pole once the centre's latitude is at least d. With a radius of
  // 75 degrees d is 15: a centre at 10 leaves both poles out, one at 15 touches the nearer and one
  // at 40 contains it. Near equality is treated as touching, so rounding cannot flip the answer.
  const double m = std::fabs(phi_c);
  if (m < d && !pe_eq(m, d)) return inside;
  if (pe_eq(m, d)) return poles(pole_boundary, pole_outside, phi_c);
  return poles(pole_inside, pole_outside, phi_c);
}

uint8_t circle_poles(double radius, double phi_c) {
  const double m = std::fabs(phi_c);
  if (pe_eq(radius, half_pi)) {
    // A hemisphere centred on the equator has both poles on its edge.
    if (near_zero(phi_c)) return pole_byte(1, 1, 1, 1);
    return poles(pole_inside, pole_outside, phi_c);
  }
  if (radius > half_pi) {
    // Beyond a hemisphere the question is whether the farther pole is covered as well. A radius of
    // 135 degrees gives d = 45: a centre at 30 contains both poles, one at 45 has the farther one
    // on its edge and one at 60 contains just the nearer.
    const double d = radius - half_pi;
    if (m < d && !pe_eq(m, d)) return pole_byte(2, 1, 2, 1);
    if (pe_eq(m, d)) return poles(pole_inside, pole_boundary, phi_c);
    return poles(pole_inside, pole_outside, phi_c);
  }
  return small_circle_poles(half_pi - radius, phi_c);
}

int finish(pe_pcsinfo_t *info, double meridian, double angular_factor, uint8_t pole_codes, uint8_t flags) {
  // The meridian arrives in radians and is stored in the system's angular unit. The flags are
  // merged into those already set, so earlier bits survive, and the return of 0 reports success.
  info->central_meridian = meridian / angular_factor;
  info->poles = pole_codes;
  info->flags1 |= flags;
  return 0;
}

int aeqd_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double f,
              const double p[PE_PARM_MAX]) {
  const double phi_c = p[6];
  const bool polar = polar_centre(phi_c);
  // For a polar centre this radius ends exactly at the far pole, so circle_poles reports the near
  // pole inside and the far one on the boundary. That matches the polar ring, which is drawn along
  // the far pole.
  const double r = polar ? 3.141592453589793 - pole_distance(phi_c) : aeqd_radius(sphere, phi_c);
  // An oblique centre counts as covering the world only while its radius stays above 179 degrees,
  // which a strongly flattened ellipsoid can prevent.
  const uint8_t world = polar || r > deg179 ? entire_world : 0;
  return finish(info, p[2], f, circle_poles(r, phi_c),
                static_cast<uint8_t>(convex_hull | cm_vertical | world));
}

int laea_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
              const double p[PE_PARM_MAX]) {
  const double phi_c = p[6];
  const double r = polar_centre(phi_c) ? 3.141592453589793 - pole_distance(phi_c) : laea_radius;
  return finish(info, p[2], f, circle_poles(r, phi_c), convex_hull | entire_world | cm_vertical);
}

int stereo_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
                const double p[PE_PARM_MAX]) {
  return finish(info, p[2], f, circle_poles(stereo_radius(p), p[6]), convex_hull | cm_vertical);
}

int stereo_north_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
                      const double p[PE_PARM_MAX]) {
  return finish(info, p[2], f, pole_byte(2, 1, 0, 0), convex_hull | cm_vertical);
}
int stereo_south_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
                      const double p[PE_PARM_MAX]) {
  return finish(info, p[2], f, pole_byte(0, 0, 2, 1), convex_hull | cm_vertical);
}

// The facts describe a hemisphere 2e-5 short of its edge, not the drawn
// horizon.
constexpr double facts_margin = 1.9999999999999998e-05;

// The orthographic tables also end up here, so a change to these facts affects both projections.
int gnomonic_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
                  const double p[PE_PARM_MAX]) {
  return finish(info, p[10], f, small_circle_poles(facts_margin, p[11]), convex_hull | cm_vertical);
}

int local_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
               const double p[PE_PARM_MAX]) {
  const double phi_c = p[11], az = pe_delta(p[7]);
  const bool north = pe_eq(phi_c, half_pi), south = pe_eq(phi_c, -half_pi);
  // The central meridian is vertical in the plane when the azimuth is 0 or a half turn, or when
  // the centre is a pole. pe_delta first brings the azimuth into its principal range, so both
  // signs of pi are tested.
  const bool vertical = north || south || near_zero(az) || pe_eq(az, pi) || pe_eq(az, -pi);
  // At a pole the meridian is derived from the azimuth and not from p[10]. An azimuth of 30
  // degrees gives 150 at the north pole and 30 at the south.
  const double meridian = north ? pe_delta(pi - az) : (south ? az : p[10]);
  return finish(info, meridian, f, small_circle_poles(facts_margin, phi_c),
                static_cast<uint8_t>(convex_hull | (vertical ? cm_vertical : 0)));
}

int vnsp_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double sphere[2], double f,
              const double p[PE_PARM_MAX]) {
  // A height at or below the surface has no circle to describe.
  const double r = perspective_radius(sphere, p);
  if (std::isnan(r)) return -1;
  // The helper expects the shortfall from a hemisphere, hence pi/2 - r. This uses the same radius
  // as the rings, so facts and horizon agree.
  return finish(info, p[10], f, small_circle_poles(half_pi - r, p[11]), convex_hull | cm_vertical);
}

int igac_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
              const double p[PE_PARM_MAX]) {
  // No pole is ever reached: igac_radius stays at least 0.1 degrees short of the nearer one, so
  // the codes are 0.
  return finish(info, p[10], f, 0, cm_vertical);
}

int nzmg_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double f,
              const double p[PE_PARM_MAX]) {
  // The limit is 70 degrees, where a circle of 20 degrees first reaches the pole. A centre exactly
  // on the limit counts as containing it.
  const uint8_t codes = std::fabs(p[6]) < 1.2217304763960306 ? 0 : poles(pole_inside, pole_outside, p[6]);
  return finish(info, p[2], f, codes, 0);
}

// Each generated function looks up the base table's entry when called, so the auxiliary-sphere
// version follows whatever the base projection's table names. The order in which the tables are
// defined does not matter.
#define PE_HZN_FORWARD_INFO(name, base)                                             \
  int name(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double s[2], double f, \
           const double p[PE_PARM_MAX]) {                                           \
    return base.info(info, pcs, s, f, p);                                           \
  }
PE_HZN_FORWARD_INFO(aeqd_auxs_info, pe_hzn_azimuthal_equidistant_vector)
PE_HZN_FORWARD_INFO(laea_auxs_info, pe_hzn_lambert_azimuthal_eqarea_vector)
PE_HZN_FORWARD_INFO(stereo_auxs_info, pe_hzn_stereographic_vector)
PE_HZN_FORWARD_INFO(gnomonic_auxs_info, pe_hzn_gnomonic_vector)
PE_HZN_FORWARD_INFO(ortho_auxs_info, pe_hzn_orthographic_vector)
#undef PE_HZN_FORWARD_INFO

// ---- Domains -------------------------------------------------------------

constexpr unsigned cm_slot = 1u << 2, centre_slots = 1u << 10 | 1u << 11;

int laea_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double phi_c = s.parm[6];
  double pts[4][2];
  if (polar_centre(phi_c)) {
    // Domain points are given in quarter turns, so a latitude of 45 degrees is 0.5 and the
    // longitudes 0, 1, 2 and -1 stand for 0, 90, 180 and -90 degrees.
    const double y = (phi_c >= 0 ? -1.5707961267948964 : 1.5707961267948964) / half_pi;
    const double p[4][2] = {{0, y}, {1, y}, {2, y}, {-1, y}};
    return points_domain(pcs, p, 4, min, max, cm_slot);
  }
  const bool ellipsoid = !is_sphere(s.sphere);
  // On a sphere the series is built with 0 but not used; both conversions below are skipped.
  const Authalic au(ellipsoid ? s.sphere[1] : 0.0);
  const double centre = ellipsoid ? au.beta(phi_c) : phi_c;
  const double az[4] = {0, half_pi, pi, -half_pi};
  for (int i = 0; i < 4; ++i) {
    double lam, phi;
    // The four extreme points lie north, east, south and west of the centre at the horizon's
    // radius. They are found on a unit sphere from longitude 0, so they are relative to the
    // central meridian.
    pe_geodesic_coordinate(1.0, 0.0, 0.0, centre, laea_radius, az[i], &lam, &phi);
    pts[i][0] = lam / half_pi;
    pts[i][1] = (ellipsoid ? au.phi(phi) : phi) / half_pi;
  }
  return points_domain(pcs, pts, 4, min, max, cm_slot);
}

int polar_stereo_minmax(const pe_projcs_t *pcs, double min[2], double max[2], bool north) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const Polar_stereo ps(s.sphere, s.parm[3], north);
  const double r = std::fmax(ps.radius(), deg1);
  // The edge latitude is the pole's latitude less the radius, mirrored for the south. A radius of
  // 135 degrees gives -0.5 for the north and 0.5 for the south.
  const double y = (north ? half_pi - r : -(half_pi - r)) / half_pi;
  const double p[4][2] = {{0, y}, {1, y}, {-1, y}, {2, y}};
  return points_domain(pcs, p, 4, min, max, cm_slot);
}
int stereo_north_minmax(const pe_projcs_t *pcs, double mn[2], double mx[2]) {
  return polar_stereo_minmax(pcs, mn, mx, true);
}
int stereo_south_minmax(const pe_projcs_t *pcs, double mn[2], double mx[2]) {
  return polar_stereo_minmax(pcs, mn, mx, false);
}

int stereo_auxs_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double r = stereo_radius(s.parm);
  // A circle about the equator with a radius over 90 degrees passes beyond the pole, so its top
  // point comes down on the opposite meridian. A radius of 135 degrees gives latitude 45 at
  // longitude 180.
  double y = r <= half_pi ? r : pi - r;
  const double lam_y = r <= half_pi ? 0 : pi;
  if (authalic(s.sphere, s.parm)) y = pe_beta_to_phi(s.sphere[1], y);
  const double p[4][2] = {
      {-r / half_pi, 0}, {lam_y / half_pi, y / half_pi}, {r / half_pi, 0}, {lam_y / half_pi, -y / half_pi}};
  return points_domain(pcs, p, 4, min, max, cm_slot | 1u << 6);
}

int gnomonic_domain(const pe_projcs_t *pcs, double lat, double min[2], double max[2]) {
  // The east and west points lie on the equator, where authalic and geodetic latitude agree, so
  // just the north and south points need the converted lat.
  const double q = gnomonic_radius / half_pi, l = lat / half_pi;
  const double p[4][2] = {{-q, 0}, {0, l}, {q, 0}, {0, -l}};
  return points_domain(pcs, p, 4, min, max, centre_slots);
}
int gnomonic_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  return gnomonic_domain(pcs, gnomonic_radius, min, max);
}
int gnomonic_auxs_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double lat =
      authalic(s.sphere, s.parm) ? pe_beta_to_phi(s.sphere[1], gnomonic_radius) : gnomonic_radius;
  return gnomonic_domain(pcs, lat, min, max);
}

int ortho_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  // The edge points are a full quarter turn away, on the equator and at the poles. Authalic
  // latitude equals geodetic latitude there, so the auxiliary-sphere table can share this
  // function.
  const double p[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  return points_domain(pcs, p, 4, min, max, centre_slots);
}

// The auxiliary-sphere disc's extent, about the false origin.
int auxs_disc_minmax(const pe_projcs_t *pcs, double min[2], double max[2], bool equidistant) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double a = s.sphere[0], e2 = s.sphere[1];
  double r = a;
  switch (option_value(s.parm[12], 0)) {
    case 1:
      // Type 1 takes the semiminor axis, types 2 and 3 the authalic radius, and any other value
      // keeps the equatorial radius.
      r = a * std::sqrt(1 - e2);
      break;
    case 2:
    case 3:
      r = pe_auth_r(a, e2);
      break;
    default:
      break;
  }
  const double unit = pe_linunit_factor(pe_projcs_unit(pcs));
  // The antipode lies at pi times r in the equidistant projection and at 2r in the equal-area one.
  // With r = 6371000 metres and a unit of 1000 metres the equidistant half-width is about 20015.
  const double d = (equidistant ? r * pi : 2 * r) / unit;
  // The parameter array is in metres; the domain is in the system's unit.
  const double fe = s.parm[0] / unit, fn = s.parm[1] / unit;
  min[0] = fe - d, min[1] = fn - d, max[0] = fe + d, max[1] = fn + d;
  return 1;
}
int aeqd_auxs_minmax(const pe_projcs_t *pcs, double mn[2], double mx[2]) {
  return auxs_disc_minmax(pcs, mn, mx, true);
}
int laea_auxs_minmax(const pe_projcs_t *pcs, double mn[2], double mx[2]) {
  return auxs_disc_minmax(pcs, mn, mx, false);
}

}  // namespace

extern "C" {

// The tables are filled by position: geographic ring, projected ring, two unused places, facts,
// defaults and domain. A null at the end means no domain function is supplied for that projection.
const pe_hzn_vector_t pe_hzn_azimuthal_equidistant_vector = {
    43032, aeqd_gcs, aeqd_pcs, nullptr, nullptr, aeqd_info, pe_hzn_azimuthal_equidistant_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_azimuthal_equidistant_auxs_vector = {43132,
                                                                  aeqd_auxs_gcs,
                                                                  aeqd_auxs_pcs,
                                                                  nullptr,
                                                                  nullptr,
                                                                  aeqd_auxs_info,
                                                                  pe_hzn_azimuthal_equidistant_auxs_defaults,
                                                                  aeqd_auxs_minmax};
const pe_hzn_vector_t pe_hzn_lambert_azimuthal_eqarea_vector = {
    43033,      laea_gcs, laea_pcs, nullptr, nullptr, laea_info, pe_hzn_lambert_azimuthal_eqarea_defaults,
    laea_minmax};
const pe_hzn_vector_t pe_hzn_lambert_azimuthal_eqarea_auxs_vector = {
    43133,
    laea_auxs_gcs,
    laea_auxs_pcs,
    nullptr,
    nullptr,
    laea_auxs_info,
    pe_hzn_lambert_azimuthal_eqarea_auxs_defaults,
    laea_auxs_minmax};
const pe_hzn_vector_t pe_hzn_stereographic_vector = {
    43026, stereo_gcs, stereo_pcs, nullptr, nullptr, stereo_info, pe_hzn_stereographic_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_stereographic_auxs_vector = {43126,
                                                          stereo_auxs_gcs,
                                                          stereo_auxs_pcs,
                                                          nullptr,
                                                          nullptr,
                                                          stereo_auxs_info,
                                                          pe_hzn_stereographic_auxs_defaults,
                                                          stereo_auxs_minmax};
// The facts function is shared with the plain stereographic, which fits because both rings use
// stereo_radius about the same slots.
const pe_hzn_vector_t pe_hzn_double_stereographic_vector = {43038,
                                                            double_stereo_gcs,
                                                            double_stereo_pcs,
                                                            nullptr,
                                                            nullptr,
                                                            stereo_info,
                                                            pe_hzn_double_stereographic_defaults,
                                                            nullptr};
const pe_hzn_vector_t pe_hzn_stereographic_north_pole_vector = {43050,
                                                                stereo_north_gcs,
                                                                stereo_north_pcs,
                                                                nullptr,
                                                                nullptr,
                                                                stereo_north_info,
                                                                pe_hzn_stereographic_north_pole_defaults,
                                                                stereo_north_minmax};
const pe_hzn_vector_t pe_hzn_stereographic_south_pole_vector = {43051,
                                                                stereo_south_gcs,
                                                                stereo_south_pcs,
                                                                nullptr,
                                                                nullptr,
                                                                stereo_south_info,
                                                                pe_hzn_stereographic_south_pole_defaults,
                                                                stereo_south_minmax};
const pe_hzn_vector_t pe_hzn_gnomonic_vector = {
    43047,          gnomonic_gcs, gnomonic_pcs, nullptr, nullptr, gnomonic_info, pe_hzn_gnomonic_defaults,
    gnomonic_minmax};
const pe_hzn_vector_t pe_hzn_gnomonic_auxs_vector = {43147,
                                                     gnomonic_auxs_gcs,
                                                     gnomonic_auxs_pcs,
                                                     nullptr,
                                                     nullptr,
                                                     gnomonic_auxs_info,
                                                     pe_hzn_gnomonic_auxs_defaults,
                                                     gnomonic_auxs_minmax};
// The facts come from gnomonic_info, which describes a near-hemisphere and so suits this
// projection's horizon. The auxiliary-sphere table reaches the same function by way of this one.
const pe_hzn_vector_t pe_hzn_orthographic_vector = {
    43041, ortho_gcs, ortho_pcs, nullptr, nullptr, gnomonic_info, pe_hzn_orthographic_defaults, ortho_minmax};
const pe_hzn_vector_t pe_hzn_orthographic_auxs_vector = {43141,
                                                         ortho_auxs_gcs,
                                                         ortho_auxs_pcs,
                                                         nullptr,
                                                         nullptr,
                                                         ortho_auxs_info,
                                                         pe_hzn_orthographic_auxs_defaults,
                                                         ortho_minmax};
const pe_hzn_vector_t pe_hzn_vertical_near_side_perspective_vector = {
    43049,  vnsp_gcs, vnsp_pcs, nullptr, nullptr, vnsp_info, pe_hzn_vertical_near_side_perspective_defaults,
    nullptr};
const pe_hzn_vector_t pe_hzn_local_vector = {
    43058, local_gcs, local_pcs, nullptr, nullptr, local_info, pe_hzn_local_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_igac_plano_cartesiano_vector = {
    43064, igac_gcs, igac_pcs, nullptr, nullptr, igac_info, pe_hzn_igac_plano_cartesiano_defaults, nullptr};
const pe_hzn_vector_t pe_hzn_new_zealand_map_grid_vector = {
    43040, nzmg_gcs, nzmg_pcs, nullptr, nullptr, nzmg_info, pe_hzn_new_zealand_map_grid_defaults, nullptr};

}  // extern "C"
