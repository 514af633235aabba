// Horizons, facts and domains of the world projections (pseudo-cylindrical,
// oval and lenticular maps). Each shows the whole globe cut at the meridian
// opposite its central meridian; its projected horizon is the outline of
// that cut run through the forward function, with the poles traced as the
// points or straight lines they become. The interrupted Goode homolosine
// traces its lobes instead and cuts its interruptions out of the globe.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "internal/projections.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2;
// This is 2^-48, used by the loximuthal iteration both as the width of the zero test and as its
// stopping tolerance.
constexpr double eps48 = 3.552713678800501e-15;

// The shape the poles take on the map, and with it the outline and facts.
enum Poles { point_poles, line_poles };

// The valid area on the globe depends on the projection only through its parameters, so this one
// function serves as the geographic horizon of the world maps here. goode_gcs also falls back to
// it when the map is uninterrupted.
pe_horizon_t *world_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return pe_horizon_gcs_normal_cylindrical(sphere, parm);
}

// Projects an outline built in longitudes relative to the central meridian. It takes over h, which
// the callers build inline and do not keep, and passes it on even when the builder returned null.
pe_horizon_t *run(const pe_prj_vector_t &module, const double sphere[2], double parm[PE_PARM_MAX],
                  pe_horizon_t *h) {
  // The outlines are drawn around longitude 0, so the central meridian has to be zero as well, or
  // the forward function would rotate them a second time. This overwrites the caller's array, so
  // anything that needs the real central meridian must read it before calling run.
  parm[2] = 0.0;
  return project(module, sphere, parm, h);
}

// Picks the outline builder by pole shape. The eps passed through is the inset that keeps the two
// map edges just inside the antimeridian.
pe_horizon_t *world_outline(Poles poles, double eps) {
  return poles == point_poles ? pe_horizon_pcs_world_point_poles_setup(0.25, eps)
                              : pe_horizon_pcs_world_straight_line_poles_setup(0.25, 0.1, 89, eps);
}

// Eckert I and II have straight edges: the corners and the equator points
// of the edges are all the outline needs.
pe_horizon_t *straight_edges(double eps) {
  // The edges stop eps short of 180 degrees on either side. At exactly -pi and pi they would be
  // the same meridian, and the forward function could put both on one side of the map.
  const double w = -(pi - eps), e = pi - eps;
  // The ring runs clockwise from the south-west corner: up the west edge, along the north pole
  // line, down the east edge and back along the south pole line. The seventh point repeats the
  // first to close it. The equator points are needed because each edge bends there.
  const double v[7][2] = {{w, -half_pi}, {w, 0},        {w, half_pi}, {e, half_pi},
                          {e, 0},        {e, -half_pi}, {w, -half_pi}};
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 7);
  // Seven points of two doubles make the 14 values copied, so the point count given to single and
  // this length must change together.
  if (h) std::copy(&v[0][0], &v[0][0] + 14, h->coord);
  return h;
}

// Fills in the facts shared by the world maps and always returns 0. The flags are added to what
// info already holds, so bits set earlier survive. Densify is added only where the poles are
// lines.
int world_facts(pe_pcsinfo_t *info, const double parm[PE_PARM_MAX], double angular_factor, Poles poles) {
  // parm[2] is in radians; dividing by the angular factor gives the central meridian in the
  // coordinate system's own unit.
  info->central_meridian = parm[2] / angular_factor;
  const int geometry = poles == point_poles ? pole_point : pole_straight;
  info->poles = pole_byte(pole_boundary, geometry, pole_boundary, geometry);
  info->flags1 |=
      static_cast<uint8_t>(convex_hull | entire_world | cm_vertical | (poles == line_poles ? densify : 0));
  return 0;
}

// ---- Goode homolosine --------------------------------------------------------

constexpr double goode_eps = 2e-7;

// Folds every value other than 1 and 2 to 0, the uninterrupted map. Callers can therefore index
// the two-row tables with option - 1 once they have ruled out 0.
int goode_option(const double parm[PE_PARM_MAX]) {
  const int k = option_value(parm[15], 0);
  return k == 1 || k == 2 ? k : 0;
}

// A run of the lobed outline: the lobe's pole, then down or up a cut.
struct Goode_run {
  // The sign gives the pole the run starts from, positive for north. Magnitude 1 is a full run to
  // the other pole along a map edge; magnitude 2 goes from the pole to the equator on one side of
  // a cut and back on the other.
  int code;
  double cut, lobe;  // degrees from the central meridian
};
// The order of the runs makes one clockwise ring: up the west edge, eastward through the northern
// lobes, down the east edge, then westward through the southern lobes. In the first row the run
// {2, -40, -100} leaves the north pole of the lobe west of the cut at -40, and the next run starts
// at the pole of the lobe east of it, at 30. Each lobe longitude must lie between the cuts that
// bound its lobe.
const Goode_run goode_runs[2][6] = {
    {{-1, -180, -160}, {2, -40, -100}, {1, 180, 30}, {-2, 80, 140}, {-2, -20, 20}, {-2, -100, -60}},
    {{-1, -180, -110}, {2, -100, -140}, {2, 60, -10}, {1, 180, 130}, {-2, 100, 140}, {-2, -60, 20}},
};

// Builds the interrupted outline for option 1 or 2 in longitudes relative to the central meridian.
// Option 0 must not reach it, because it would index before the table.
pe_horizon_t *goode_lobes(int option) {
  const double s = 0.25 * deg;
  // Each run yields 720 points, either a pole and 719 edge points or a pole, 359 points, the
  // equator point and 359 more. Six runs and the closing point make 6 * 720 + 1 = 4321, and put
  // does not check the bound, so a change to the step or the table must change this count.
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, 1, 0, 4321);
  if (!h) return nullptr;
  double *v = h->coord;
  int n = 0;
  auto put = [&](double x, double y) { v[2 * n] = x, v[2 * n + 1] = y, ++n; };
  for (const Goode_run &r : goode_runs[option - 1]) {
    const double l = r.cut * deg;
    // The pole gets a longitude inside the lobe rather than that of the cut, so that it is
    // projected as part of this lobe and not of its neighbour.
    put(r.lobe * deg, r.code > 0 ? half_pi : -half_pi);
    switch (r.code) {
      case 1:
        // Steps of a quarter degree from 89.75 down to -89.75. Both poles are left out because the
        // runs themselves place them with their lobe longitude.
        for (int j = 1; j <= 719; ++j) put(l - goode_eps, half_pi - j * s);
        break;
      case -1:
        for (int j = 1; j <= 719; ++j) put(l + goode_eps, -half_pi + j * s);
        break;
      case 2:
        // The ring is moving east here, so it goes down the west side of the cut first and returns
        // up the east side. The offset of goode_eps to each side puts the two passes in different
        // lobes.
        for (int j = 1; j <= 359; ++j) put(l - goode_eps, half_pi - j * s);
        // Both sides of the cut meet at this single equator point, which lies on the cut itself
        // without any offset.
        put(l, 0);
        for (int j = 1; j <= 359; ++j) put(l + goode_eps, j * s);
        break;
      default:
        // In the south the ring moves west, so the east side of the cut comes first and the west
        // side second, the reverse of the northern case.
        for (int j = 1; j <= 359; ++j) put(l + goode_eps, -half_pi + j * s);
        put(l, 0);
        for (int j = 1; j <= 359; ++j) put(l - goode_eps, -j * s);
        break;
    }
  }
  // Copying the first point, instead of computing it again, closes the ring exactly.
  put(v[0], v[1]);
  return h;
}

pe_horizon_t *goode_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const int option = goode_option(parm);
  // The option comes from parm[15], so it is unaffected when run clears parm[2] afterwards. The
  // uninterrupted map uses the ordinary outline with point poles and the same inset as the lobes.
  pe_horizon_t *h = option ? goode_lobes(option) : pe_horizon_pcs_world_point_poles_setup(0.25, goode_eps);
  return run(pe_prj_goode_homolosine_vector, sphere, parm, h);
}

// The slivers cut out along each interruption: a full cut from pole to
// pole, or half a cut from the equator to the north (+1) or south (-1) pole.
void goode_hole(pe_horizon_t &r, double m, int reach) {
  const double s = 0.25 * deg;
  std::vector<double> v;
  auto add = [&](double x, double y) { v.push_back(x), v.push_back(y); };
  // A full cut goes up the west side and down the east side, so the sliver is 2 * goode_eps wide
  // and clockwise. It has 1443 points with the closing one.
  if (reach == 0) {
    for (int j = 0; j <= 719; ++j) add(m - goode_eps, -half_pi + j * s);
    add(m - goode_eps, half_pi);
    for (int j = 0; j <= 719; ++j) add(m + goode_eps, half_pi - j * s);
    add(m + goode_eps, -half_pi);
    add(m - goode_eps, -half_pi);
  } else {
    // The side is flipped with the hemisphere so that both kinds of half cut stay clockwise: a
    // northern one climbs its west side first, a southern one descends its east side first.
    const double y = reach > 0 ? half_pi : -half_pi, side = reach > 0 ? -goode_eps : goode_eps;
    // A half cut narrows to a point on the equator, where the lobes join again; the ring starts
    // and ends at this tip.
    add(m, 0);
    for (int j = 1; j <= 359; ++j) add(m + side, reach * j * s);
    add(m + side, y);
    for (int j = 0; j <= 359; ++j) add(m - side, y - reach * j * s);
    add(m, 0);
  }
  // The last argument tells where the sliver lies relative to longitude 0: 1 for east, 2 for west
  // and 3 when it straddles zero. With the central meridian at 40 degrees, the cut at offset -40
  // lands on zero and gets 3; the tolerance absorbs the rounding of that sum.
  set_ring(r, v.data(), static_cast<int>(v.size() / 2), 0, std::fabs(m) <= goode_eps ? 3 : (m > 0 ? 1 : 2));
}

// The interrupted globe is described by five thin rings to be left out, one for each cut, in true
// longitudes. Null means an allocation failed.
pe_horizon_t *goode_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const int option = goode_option(parm);
  if (!option) return world_gcs(sphere, parm);
  struct Cut {
    // Offset is in degrees from the central meridian; reach is 0 for pole to pole, 1 for the
    // northern half and -1 for the southern half, as goode_hole expects.
    double offset;
    int reach;
  };
  // These must name the same cuts as goode_runs, row by row. The entry at 180 stands for the two
  // outer edges there, and the others match the runs of magnitude 2.
  static const Cut cuts[2][5] = {{{180, 0}, {-40, 1}, {-100, -1}, {-20, -1}, {80, -1}},
                                 {{180, 0}, {-100, 1}, {60, 1}, {-60, -1}, {100, -1}}};
  pe_horizon_t *h = pe_horizon_allocate(5);
  if (!h) return nullptr;
  for (int i = 0; i < 5; ++i) {
    const Cut &c = cuts[option - 1][i];
    // Adding the offset can pass 180 degrees, so the sum is wrapped: a central meridian of 150 and
    // an offset of 80 give 230, which becomes -130.
    goode_hole(h[i], pe_delta(parm[2] + c.offset * deg), c.reach);
    // A ring without coordinates means set_ring failed. The whole array is released, including the
    // rings already filled, since a partial set would leave some cuts open.
    if (!h[i].coord) {
      pe_horizon_del(h);
      return nullptr;
    }
  }
  return h;
}

int goode_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
               const double parm[PE_PARM_MAX]) {
  info->central_meridian = parm[2] / angular_factor;
  info->poles = pole_byte(pole_boundary, pole_point, pole_boundary, pole_point);
  // Unlike world_facts, this clears cm_vertical and does not touch convex_hull or densify, which
  // keep the values they had in info.
  uint8_t f = static_cast<uint8_t>((info->flags1 | entire_world) & ~cm_vertical);
  // Only an interrupted map has its edges duplicated. The bit is cleared explicitly otherwise, so
  // a value left in info cannot survive a change of option.
  f = static_cast<uint8_t>(goode_option(parm) ? f | edge_duplicated : f & ~edge_duplicated);
  info->flags1 = f;
  return 0;
}

int goode_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  // The points are in units of 90 degrees relative to the centre, so {2, 0} is the equator at 180
  // degrees and {0, 1} the north pole. These are the extremes of the map in x and y.
  static const double pts[4][2] = {{-2, 0}, {0, 1}, {2, 0}, {0, -1}};
  return points_domain(pcs, pts, 4, min, max);
}

// ---- Loximuthal -------------------------------------------------------------

// The latitude at which the loximuthal map is widest, for the central
// parallel phi1: Newton's iteration from -phi1/2. At phi1 = 0 that start is
// the iteration's singular point (0/0); the map is then widest at the
// equator, where x = lambda phi / psi(phi) tends to lambda.
double loximuthal_widest(double phi1) {
  if (std::fabs(phi1) <= eps48) return phi1;
  // The isometric latitude on the sphere, which grows without bound towards the poles.
  auto psi = [](double phi) { return std::log(std::sqrt((1 + std::sin(phi)) / (1 - std::sin(phi)))); };
  const double psi1 = psi(phi1);
  double e = -phi1 / 2, next = e;
  for (int i = 0; i < 100; ++i) {
    const double d = psi(e) - psi1;
    // The map's half width is proportional to (e - phi1) / d, and this is Newton's step for the
    // zero of its derivative. At the exact maximum the inner denominator is 0, the quotient
    // becomes infinite and the step vanishes, so the loop ends through next == e.
    next = e - std::cos(e) / (std::sin(e) * (e - phi1) / ((e - phi1) - std::cos(e) * d) - 2 / d);
    // The tolerance is absolute for small angles and relative for larger ones. A NaN never meets
    // it, so such an iteration runs through its 100 passes and returns the NaN for the caller to
    // catch.
    if (next == e || std::fabs(e - next) <= eps48 * (1 + (std::fabs(e) + std::fabs(next)) / 2)) break;
    e = next;
  }
  return next;
}

int loximuthal_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double widest = loximuthal_widest(s.parm[6]);
  // With the central parallel on a pole, psi is infinite there and the iteration gives no finite
  // latitude; the domain is then reported as unavailable with 0.
  if (!std::isfinite(widest)) return 0;
  const double l = widest / half_pi;
  // The height comes from the two poles and the width from both edges at the widest latitude. In
  // units of 90 degrees, a widest latitude of -18 degrees gives l = -0.2.
  const double pts[4][2] = {{0, 1}, {0, -1}, {2, l}, {-2, l}};
  return points_domain(pcs, pts, 4, min, max);
}

pe_horizon_t *loximuthal_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return run(pe_prj_loximuthal_vector, sphere, parm,
             pe_horizon_pcs_world_straight_line_poles_setup(0.25, 0.01, 85, 2e-9));
}

// ---- Winkel tripel ----------------------------------------------------------

pe_horizon_t *winkel_tripel_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The outline is built for line poles whatever the standard parallel is; the point case is told
  // apart only in winkel_tripel_info.
  return run(pe_prj_winkel_tripel_vector, sphere, parm, world_outline(line_poles, 2e-13));
}

int winkel_tripel_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                       const double parm[PE_PARM_MAX]) {
  // The pole line's length is proportional to the cosine of the standard parallel in parm[3]. At
  // 90 degrees north or south it shrinks to a point, so the facts switch to point poles and drop
  // densify.
  const bool point = pe_eq(std::fabs(parm[3]), half_pi) != 0;
  return world_facts(info, parm, angular_factor, point ? point_poles : line_poles);
}

}  // namespace

// The generic members: their outline, its inset from the antimeridian and
// their domain function (null for none).
#define PE_HZN_WORLD(key, code, poles, eps, minmax)                                               \
  namespace {                                                                                     \
  pe_horizon_t *key##_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {                     \
    return run(pe_prj_##key##_vector, sphere, parm, world_outline(poles, eps));                   \
  }                                                                                               \
  int key##_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor, \
                 const double parm[PE_PARM_MAX]) {                                                \
    return world_facts(info, parm, angular_factor, poles);                                        \
  }                                                                                               \
  }                                                                                               \
  extern "C" const pe_hzn_vector_t pe_hzn_##key##_vector = {                                      \
      code, world_gcs, key##_pcs, nullptr, nullptr, key##_info, pe_hzn_##key##_defaults, minmax};

// The domain function shared by most members. It stays defined to the end because the vectors
// written out by hand use it too.
#define PE_HZN_OVAL pe_horizon_world_oval_pcsminmax
// The key is pasted into names, so each entry needs a matching pe_prj_ vector and pe_hzn_
// defaults. The pole shape is given once and reaches both the outline and the facts, which keeps
// the two in agreement.
PE_HZN_WORLD(aitoff, 43043, point_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(craster_parabolic, 43046, point_poles, 2e-9, PE_HZN_OVAL)
PE_HZN_WORLD(eckert_iii, 43013, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(eckert_iv, 43012, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(eckert_v, 43011, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(eckert_vi, 43010, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(flat_polar_quartic, 43045, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(hammer_aitoff, 43044, point_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(mollweide, 43009, point_poles, 2.2e-12, PE_HZN_OVAL)
PE_HZN_WORLD(polyconic, 43021, point_poles, 2e-13, nullptr)
PE_HZN_WORLD(quartic_authalic, 43022, point_poles, 2e-9, PE_HZN_OVAL)
PE_HZN_WORLD(robinson, 43030, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(robinson_korvane, 43057, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(sinusoidal, 43008, point_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(times, 43048, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(van_der_grinten_i, 43029, point_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(winkel_i, 43018, line_poles, 2e-13, PE_HZN_OVAL)
PE_HZN_WORLD(winkel_ii, 43019, line_poles, 2e-9, PE_HZN_OVAL)
#undef PE_HZN_WORLD

// The auxiliary-sphere members trace their own outline with the base
// module's shape and take the base module's facts.
#define PE_HZN_AUXS(key, base, code, poles, eps)                                                            \
  namespace {                                                                                               \
  pe_horizon_t *key##_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {                               \
    return run(pe_prj_##key##_vector, sphere, parm, world_outline(poles, eps));                             \
  }                                                                                                         \
  int key##_info(pe_pcsinfo_t *info, const pe_projcs_t *pcs, const double sphere[2], double angular_factor, \
                 const double parm[PE_PARM_MAX]) {                                                          \
    return pe_hzn_##base##_vector.info(info, pcs, sphere, angular_factor, parm);                            \
  }                                                                                                         \
  }                                                                                                         \
  extern "C" const pe_hzn_vector_t pe_hzn_##key##_vector = {                                                \
      code, world_gcs, key##_pcs, nullptr, nullptr, key##_info, pe_hzn_##key##_defaults, PE_HZN_OVAL};
PE_HZN_AUXS(eckert_iv_auxs, eckert_iv, 43112, line_poles, 2e-13)
PE_HZN_AUXS(eckert_vi_auxs, eckert_vi, 43110, line_poles, 2e-13)
PE_HZN_AUXS(mollweide_auxs, mollweide, 43109, point_poles, 2.2e-12)
PE_HZN_AUXS(van_der_grinten_i_auxs, van_der_grinten_i, 43129, point_poles, 2e-13)
#undef PE_HZN_AUXS

namespace {

pe_horizon_t *eckert_i_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return run(pe_prj_eckert_i_vector, sphere, parm, straight_edges(2e-9));
}
pe_horizon_t *eckert_ii_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  return run(pe_prj_eckert_ii_vector, sphere, parm, straight_edges(2e-13));
}
// Adapts world_facts to the signature the vector requires, for members whose outline is not
// generated by the macros.
int line_poles_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                    const double parm[PE_PARM_MAX]) {
  return world_facts(info, parm, angular_factor, line_poles);
}
int point_poles_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                     const double parm[PE_PARM_MAX]) {
  return world_facts(info, parm, angular_factor, point_poles);
}

}  // namespace

extern "C" {

const pe_hzn_vector_t pe_hzn_eckert_i_vector = {
    43015, world_gcs, eckert_i_pcs, nullptr, nullptr, line_poles_info, pe_hzn_eckert_i_defaults, PE_HZN_OVAL};
const pe_hzn_vector_t pe_hzn_eckert_ii_vector = {
    43014,      world_gcs, eckert_ii_pcs, nullptr, nullptr, line_poles_info, pe_hzn_eckert_ii_defaults,
    PE_HZN_OVAL};
// Goode needs its own function in every slot because the option in parm[15] changes the horizons
// and the facts together.
const pe_hzn_vector_t pe_hzn_goode_homolosine_vector = {
    43059,       goode_gcs, goode_pcs, nullptr, nullptr, goode_info, pe_hzn_goode_homolosine_defaults,
    goode_minmax};
// The loximuthal traces its poles as short lines but they are points.
const pe_hzn_vector_t pe_hzn_loximuthal_vector = {43023,
                                                  world_gcs,
                                                  loximuthal_pcs,
                                                  nullptr,
                                                  nullptr,
                                                  point_poles_info,
                                                  pe_hzn_loximuthal_defaults,
                                                  loximuthal_minmax};
const pe_hzn_vector_t pe_hzn_winkel_tripel_vector = {43042,
                                                     world_gcs,
                                                     winkel_tripel_pcs,
                                                     nullptr,
                                                     nullptr,
                                                     winkel_tripel_info,
                                                     pe_hzn_winkel_tripel_defaults,
                                                     PE_HZN_OVAL};

}  // extern "C"
#undef PE_HZN_OVAL
