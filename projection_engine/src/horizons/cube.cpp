// Horizons, facts and domain of the cube projection. The globe is unfolded
// onto six square faces: four equatorial faces side by side and a polar
// face attached to one of them at the top and one at the bottom, as the
// Option chooses (or a single hemisphere). The projected outline is the net
// itself in metres; the geographic horizon cuts thin holes along the edges
// where the unfolded faces part, and lines mark the face edges.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "pe/pe_units.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2, two_pi = 2 * pi;
// Two to the power -48, the slack allowed when raster_layout asks whether the central meridian is
// zero.
constexpr double eps48 = 3.552713678800501e-15;

// The option in decoded form. layout is what builds it, so the option is known to be in range and
// may index the table in cut_rings once the hemispheres are ruled out.
struct Layout {
  int option;  // 0 to 15, 901 or 902
  // Face numbers 0 to 3, counted eastward from the west edge of the net, that carry the north and
  // south polar squares. Option 6 gives north 6 / 4 = 1 and south 6 % 4 = 2. Both are 0 and unused
  // for a hemisphere.
  int north, south;
  bool hemisphere() const { return option == 901 || option == 902; }
};

Layout layout(double slot) {
  // Below 0 is option 0 and above 15 (but the hemispheres) option 15, also
  // for values an int cannot hold; no number is option 0.
  int k;
  // NaN has to be caught first, since it fails both comparisons below and would reach the
  // conversion to int.
  if (std::isnan(slot))
    k = 0;
  else if (slot > 1e9)
    k = 15;
  else if (slot < -1e9)
    k = 0;
  else
    k = option_value(slot, 0);
  // The hemisphere codes pass untouched; other values are clamped, so 16 and 900 both become 15
  // and -3 becomes 0.
  if (k != 901 && k != 902) k = k < 0 ? 0 : (k > 15 ? 15 : k);
  return {k, k > 15 ? 0 : k / 4, k > 15 ? 0 : k % 4};
}

// Code 1 goes to a line east of zero and 2 to one west of it, the replica lying towards the middle
// of the map; on zero itself both are wanted, 1 + 2 = 3.
int meridian_replicate(double m) { return m == 0 ? 3 : (m > 0 ? 1 : 2); }

// ---- Projected horizon -----------------------------------------------------

pe_horizon_t *cube_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  // q is half a face side and h a whole one: four faces of h make up the equator's length, 2 * pi
  // * r. The band then spans -q to q and a polar face reaches out to 3 * q.
  const double r = sphere[0], q = pi * r / 4, h = 2 * q;
  const Layout l = layout(parm[15]);
  if (l.hemisphere()) {
    const bool north = l.option == 901;
    // The hemisphere is a square of side pi * r, or 4 * q: x runs from -5/4 to -1/4 pi * r in the
    // north and from -3/4 to 1/4 pi * r in the south.
    const double x0 = (north ? -3.9269908169872414 : -2.356194490192345) * r,
                 x1 = (north ? -1 : 1) * 0.7853981633974483 * r;
    const double y0 = north ? 0.0 : -4 * q, y1 = north ? 4 * q : 0.0;
    pe_horizon_t *a = pe_horizon_allocate(3);
    if (!a) return nullptr;
    const double box[4] = {x0, y0, x1, y1};
    // Two corners are enough for the box, whose kind is switched to envelope afterwards. The two
    // lines are the square's diagonals, where the four edge meridians of cube_gcs run from the
    // equator to the pole.
    const bool ok = set_ring(a[0], box, 2, 1, 0) && set_line(a[1], x0, y0, x1, y1, 0) &&
                    set_line(a[2], x0, y1, x1, y0, 0);
    a[0].kind = PE_HORIZON_ENVELOPE;
    // One call releases the whole array when a part could not be filled; on success the caller
    // owns it.
    if (!ok) pe_horizon_del(a);
    return ok ? a : nullptr;
  }
  std::vector<double> v;
  auto add = [&](double x, double y) { v.push_back(x), v.push_back(y); };
  const double west = -pi * r;
  // Walks the top of the band eastward from the west edge. At the face that carries the north
  // square two more corners step up to 3 * q, and the next band corner brings the outline back
  // down. For face 1 the run is (west + h, q), (west + h, 3q), (west + 2h, 3q), then (west + 2h,
  // q).
  for (int j = 0; j <= 3; ++j) {
    add(west + h * j, q);
    if (j == l.north) add(west + h * j, 3 * q), add(west + h * (j + 1), 3 * q);
  }
  // The east end of the band; it also closes the north square when that sits on face 3.
  add(pi * r, q);
  // Returns westward along the bottom in the same manner, so the whole ring is clockwise. The
  // corner after the loop closes a south square on face 0.
  for (int j = 3; j >= 0; --j) {
    add(west + h * (j + 1), -q);
    if (j == l.south) add(west + h * (j + 1), -3 * q), add(west + h * j, -3 * q);
  }
  add(west, -q);
  add(v[0], v[1]);
  pe_horizon_t *a = pe_horizon_allocate(5);
  if (!a) return nullptr;
  // East and west sides of the two polar squares. Their diagonals are drawn because the four edge
  // meridians cross a polar face from its corners to the pole at its centre.
  const double u0 = west + h * l.north, u1 = u0 + h, w0 = west + h * l.south, w1 = w0 + h;
  const bool ok = set_ring(a[0], v.data(), static_cast<int>(v.size() / 2), 1, 0) &&
                  set_line(a[1], u0, q, u1, 3 * q, 0) && set_line(a[2], u0, 3 * q, u1, q, 0) &&
                  set_line(a[3], w0, -3 * q, w1, -q, 0) && set_line(a[4], w0, -q, w1, -3 * q, 0);
  if (!ok) pe_horizon_del(a);
  return ok ? a : nullptr;
}

// ---- Geographic horizon ----------------------------------------------------

// A vertex of a cut ring: degrees from the reference meridian and from the
// equator, each with an inset in radians.
struct Cut_vertex {
  double lon, dlon, lat, dlat;
};
// Cuts are given a width so that they enclose some area: e is half the width of a slit. hh is the
// smaller overlap with which the two rings of a split layout pass the reference meridian, one at 0
// - hh and the other at 360 + hh, so no gap is left between them.
constexpr double e = 2e-7, hh = 1e-7;

// The rings of each layout; a layout whose polar faces are not neighbours
// has two.
struct Cut_rings {
  // An empty second ring marks a layout with one hole; cube_gcs decides by that alone.
  std::vector<Cut_vertex> first, second;
};

// The option must be 0 to 15, as nothing is checked here. The table is built on the first call and
// lives until the program ends, so the reference stays valid.
const Cut_rings &cut_rings(int option) {
  // Row k has its north square on face k / 4 and its south square on face k % 4. Longitudes count
  // from the west edge of the net. Slits follow that meridian and the parallels at 45 and -45,
  // except on the face where a polar square is attached. In row 0 both slits run from 0 to -270,
  // leaving the quarter from 0 to 90 uncut. Six rows, those whose two faces are at least two apart
  // (2, 3, 7, 8, 12, 13), have a second ring. Each ring repeats its first vertex at the end.
  static const Cut_rings rings[16] = {
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-180, 0, 45, -e},
        {-270, 0, 45, -e},
        {-270, 0, 45, e},
        {-180, 0, 45, e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {0, e, 45, e},
        {0, e, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-180, 0, -45, -e},
        {-270, 0, -45, -e},
        {-270, 0, -45, e},
        {-180, 0, -45, e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-180, 0, 45, -e},
        {-270, 0, 45, -e},
        {-270, 0, 45, e},
        {-180, 0, 45, e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {0, e, 45, e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-180, 0, -45, -e},
        {-180, 0, -45, e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -hh, 45, e},
        {0, e, 45, e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {270, 0, -45, -e},
        {270, 0, -45, e},
        {360, -e, -45, e},
        {360, -e, 45, -e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -hh, 45, e},
        {0, e, 45, e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {360, -e, -45, -e},
        {360, -e, 45, -e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-180, 0, 45, -e},
        {-180, 0, 45, e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-180, 0, -45, -e},
        {-270, 0, -45, -e},
        {-270, 0, -45, e},
        {-180, 0, -45, e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-180, 0, 45, -e},
        {-180, 0, 45, e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-180, 0, -45, -e},
        {-180, 0, -45, e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-180, 0, 45, -e},
        {-180, 0, 45, e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -hh, 45, e},
        {90, 0, 45, e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {360, -e, -45, -e},
        {360, -e, 45, -e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -hh, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {360, -e, -45, e},
        {360, -e, 45, -e},
        {270, 0, 45, -e},
        {270, 0, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-180, 0, -45, -e},
        {-180, 0, -45, e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -e, 45, -e},
        {-90, 0, 45, -e},
        {-90, 0, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {0, -e, -45, -e},
        {0, -e, 45, -e}},
       {}},
      {{{0, -hh, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {360, -e, -45, e},
        {360, -e, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -hh, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {90, 0, -45, -e},
        {0, -hh, -45, -e},
        {0, -hh, 45, e}},
       {{360, hh, -45, -e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {360, -e, -45, e},
        {360, -e, 45, e},
        {360, hh, 45, e},
        {360, hh, -45, -e}}},
      {{{0, -e, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {-90, 0, -45, -e},
        {-90, 0, -45, e},
        {0, -e, -45, e},
        {0, -e, 45, e}},
       {}},
      {{{0, -e, 45, e},
        {0, 0, 45, e},
        {90, 0, 45, e},
        {180, 0, 45, e},
        {270, 0, 45, e},
        {270, 0, 45, -e},
        {180, 0, 45, -e},
        {90, 0, 45, -e},
        {0, e, 45, -e},
        {0, e, -45, e},
        {90, 0, -45, e},
        {180, 0, -45, e},
        {270, 0, -45, e},
        {270, 0, -45, -e},
        {180, 0, -45, -e},
        {90, 0, -45, -e},
        {0, 0, -45, -e},
        {0, -e, -45, -e},
        {0, -e, 45, e}},
       {}},
  };
  return rings[option];
}

// Only longitude moves with the reference. With a reference of pi, the vertex {-90, 0, 45, e}
// lands at longitude pi / 2 and latitude pi / 4 + 2e-7. The result is not wrapped, so a ring stays
// in one piece and may extend beyond 180 degrees.
std::vector<double> place(const std::vector<Cut_vertex> &ring, double reference) {
  std::vector<double> v;
  for (const Cut_vertex &c : ring) {
    v.push_back(reference + c.lon * deg + c.dlon);
    v.push_back(c.lat * deg + c.dlat);
  }
  return v;
}

pe_horizon_t *cube_gcs(const double[2], double parm[PE_PARM_MAX]) {
  const Layout l = layout(parm[15]);
  const double lam0 = parm[2];
  if (l.hemisphere()) {
    const bool north = l.option == 901;
    // The box spans two turns each way, so it covers the hemisphere for whichever central meridian
    // and needs no replicas.
    const double y0 = north ? 0.0 : -half_pi, y1 = north ? half_pi : 0.0, x = 2 * pi + world_inset;
    pe_horizon_t *a = pe_horizon_allocate(5);
    if (!a) return nullptr;
    const double box[4] = {-x, y0, x, y1};
    bool ok = set_ring(a[0], box, 2, 1, 0);
    a[0].kind = PE_HORIZON_ENVELOPE;
    for (int j = 0; j < 4 && ok; ++j) {
      // Edge meridians lie at whole quarter turns from the central meridian and are wrapped first,
      // because meridian_replicate looks at the sign.
      const double m = pe_delta(lam0 - half_pi + j * half_pi);
      ok = set_line(a[1 + j], m, y0, m, y1, meridian_replicate(m));
    }
    if (!ok) pe_horizon_del(a);
    return ok ? a : nullptr;
  }
  const Cut_rings &rings = cut_rings(l.option);
  const bool two = !rings.second.empty();
  std::vector<double> first, second;
  int replicate;
  if (!two) {
    // The net's west edge is opposite the central meridian, and the table is relative to that
    // edge.
    first = place(rings.first, pe_delta(pe_delta(lam0) + pi));
    double west = first[0], east = first[0];
    for (size_t i = 0; i < first.size(); i += 2)
      west = std::fmin(west, first[i]), east = std::fmax(east, first[i]);
    // Brings the ring back within one turn of zero. With a reference of -180 degrees row 0 would
    // span -450 to -180; shifted it spans -90 to 180, which is also what a reference of +180
    // gives. The inner loop steps by two to leave the latitudes alone.
    if (west < -two_pi) {
      for (size_t i = 0; i < first.size(); i += 2) first[i] += two_pi;
      west += two_pi, east += two_pi;
    }
    // Code 1 is added if the ring reaches east of zero and 2 if it reaches west of it, so the ring
    // spanning -90 to 180 gets 3.
    replicate = (east > 0 ? 1 : 0) + (west < 0 ? 2 : 0);
    if (!replicate) replicate = 3;
  } else {
    double t = pe_delta(lam0);
    // Puts t in the range from -pi up to but not including pi, so the reference t - pi is at least
    // -2 pi and both rings share the same turn.
    if (t >= pi) t -= two_pi;
    first = place(rings.first, t - pi);
    second = place(rings.second, t - pi);
    // With t = -pi the rings fill -360 to 0 degrees and want code 2. With t a rounding error below
    // pi they fill 0 to 360 and want code 1. Otherwise they straddle zero.
    replicate = pe_eq(t, -pi) ? 2 : (pe_eq(t, pi) ? 1 : 3);
  }
  const int holes = two ? 2 : 1;
  // After the holes come four northern half meridians, four southern ones and the two attachment
  // edges.
  pe_horizon_t *a = pe_horizon_allocate(holes + 10);
  if (!a) return nullptr;
  // The zero before the replicate code marks the ring as a hole: the cut area is excluded rather
  // than shown.
  bool ok = set_ring(a[0], first.data(), static_cast<int>(first.size() / 2), 0, replicate);
  if (two) ok = ok && set_ring(a[1], second.data(), static_cast<int>(second.size() / 2), 0, replicate);
  const double north = 45 * deg;
  for (int j = 0; j < 4 && ok; ++j) {
    const double m = pe_delta(lam0 + j * half_pi);
    // The edge meridians are drawn on the polar faces alone, between 45 degrees and the pole.
    ok = set_line(a[holes + j], m, north, m, half_pi, meridian_replicate(m)) &&
         set_line(a[holes + 4 + j], m, -half_pi, m, -north, meridian_replicate(m));
  }
  // Where a polar square joins the band there is no slit, so the shared edge is marked by a line
  // along the parallel. The replicate code follows the whole quarter: with lam0 = 0 and face 1 it
  // runs from -90 to 0, touches zero and gets 3.
  auto attachment = [&](pe_horizon_t &r, int face, double lat) {
    const double w = pe_delta(lam0 - pi + face * half_pi);
    return set_line(r, w, lat, w + half_pi, lat, w > 0 ? 1 : (w + half_pi < 0 ? 2 : 3));
  };
  // South comes first, at holes + 8. Each step hangs on ok, so nothing more is filled after a
  // failure.
  ok = ok && attachment(a[holes + 8], l.south, -north) && attachment(a[holes + 9], l.north, north);
  if (!ok) pe_horizon_del(a);
  return ok ? a : nullptr;
}

// ---- Raster horizons -------------------------------------------------------

bool raster_layout(const double parm[PE_PARM_MAX]) {
  // The raster horizons are fixed for one net, north square on face 0 and south square on face 1,
  // centred on meridian zero. Other settings give null from both raster builders.
  return layout(parm[15]).option == 1 && std::fabs(pe_delta(parm[2])) <= eps48;
}

pe_horizon_t *cube_raster_gcs(const double[2], double parm[PE_PARM_MAX]) {
  if (!raster_layout(parm)) return nullptr;
  // One band and four pieces for each polar face. Entry k here covers the same part of the globe
  // as entry k in cube_raster_pcs, so the two orders have to change together.
  pe_horizon_t *a = pe_horizon_allocate(9);
  if (!a) return nullptr;
  const double n45 = 45 * deg;
  const double band[10] = {-pi, -n45, -pi, n45, pi, n45, pi, -n45, -pi, -n45};
  bool ok = set_ring(a[0], band, 5, 1, 3);
  // The two western quarters take code 2 and the two eastern ones code 1.
  const int replicate[4] = {2, 2, 1, 1};
  for (int k = 0; k < 4 && ok; ++k) {
    // Here e2 is the east edge of the quarter, not an eccentricity.
    const double w = -pi + k * half_pi, e2 = w + half_pi;
    // In longitude and latitude a quarter of a polar face is a plain rectangle from 45 degrees to
    // the pole. These rings and the band all run clockwise.
    const double top[10] = {e2, n45, w, n45, w, half_pi, e2, half_pi, e2, n45};
    const double bottom[10] = {w, -n45, e2, -n45, e2, -half_pi, w, -half_pi, w, -n45};
    ok = set_ring(a[1 + k], top, 5, 1, replicate[k]) && set_ring(a[5 + k], bottom, 5, 1, replicate[k]);
  }
  if (!ok) pe_horizon_del(a);
  return ok ? a : nullptr;
}

pe_horizon_t *cube_raster_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  if (!raster_layout(parm)) return nullptr;
  // Unlike cube_pcs, which lays its net about the origin, this builder adds the offsets parm[0]
  // and parm[1] itself.
  const double r = sphere[0], q = pi * r / 4, e0 = parm[0], n0 = parm[1];
  pe_horizon_t *a = pe_horizon_allocate(9);
  if (!a) return nullptr;
  // w is the west edge of the net and half the line between faces 0 and 1, so the north square
  // spans w to half and the south square half to e0.
  const double w = e0 - pi * r, half = e0 - pi * r / 2;
  const double band[10] = {w, n0 - q, w, n0 + q, e0 + pi * r, n0 + q, e0 + pi * r, n0 - q, w, n0 - q};
  bool ok = set_ring(a[0], band, 5, 1, 0);
  // The north face above the westernmost face and the south face below the
  // second, each in four triangles about its centre.
  const double kx = e0 - 3 * pi * r / 4, ky = n0 + pi * r / 2, dx = e0 - pi * r / 4, dy = n0 - pi * r / 2;
  // Follows the quarters from -180 eastward. The first northern triangle rests on the band's edge
  // over face 0, longitudes -180 to -90, and the rest go round the square's right, top and left
  // sides. In the south the quarter joined to the band is the second, -90 to 0, since that square
  // hangs from face 1.
  const double tri[8][6] = {
      {half, n0 + q, w, n0 + q, kx, ky},         {half, n0 + 3 * q, half, n0 + q, kx, ky},
      {w, n0 + 3 * q, half, n0 + 3 * q, kx, ky}, {w, n0 + q, w, n0 + 3 * q, kx, ky},
      {half, n0 - 3 * q, half, n0 - q, dx, dy},  {half, n0 - q, e0, n0 - q, dx, dy},
      {e0, n0 - q, e0, n0 - 3 * q, dx, dy},      {e0, n0 - 3 * q, half, n0 - 3 * q, dx, dy},
  };
  for (int k = 0; k < 8 && ok; ++k) {
    // The table holds three corners per triangle; the first is repeated to close the ring.
    const double v[8] = {tri[k][0], tri[k][1], tri[k][2], tri[k][3],
                         tri[k][4], tri[k][5], tri[k][0], tri[k][1]};
    ok = set_ring(a[1 + k], v, 4, 1, 0);
  }
  if (!ok) pe_horizon_del(a);
  return ok ? a : nullptr;
}

// ---- Facts and domain --------------------------------------------------------

int cube_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
              const double parm[PE_PARM_MAX]) {
  info->central_meridian = parm[2] / angular_factor;
  info->poles = pole_byte(pole_inside, pole_point, pole_inside, pole_point);
  // Sets the four bits and then clears cm_vertical, whatever flags1 held before.
  info->flags1 = static_cast<uint8_t>((info->flags1 | edge_duplicated | entire_world | densify | pcs_lines) &
                                      ~cm_vertical);
  return 0;
}

int cube_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  if (layout(s.parm[15]).hemisphere()) {
    // In quarter turns: longitudes -135, -45, 45 and 135 on the equator. The equator forms the rim
    // of the square, and these points, halfway between the edge meridians at its corners, each
    // touch one side.
    static const double pts[4][2] = {{-1.5, 0}, {-0.5, 0}, {0.5, 0}, {1.5, 0}};
    return points_domain(pcs, pts, 4, min, max);
  }
  // 45 degrees and a hair: the corners of the polar faces.
  const double p = 0.7853981635974483 / half_pi;
  // Longitudes -180 and 180 give the ends of the band. The other two points are 2e-10 radians
  // beyond 45 degrees, so they fall on the polar faces; exactly at 45 a point could be taken for
  // the band's edge at q instead.
  const double pts[4][2] = {{-2, 0}, {0.5, p}, {2, 0}, {0.5, -p}};
  return points_domain(pcs, pts, 4, min, max, 1u << 2 | 1u << 15);
}

}  // namespace

extern "C" {

// Both raster slots are filled, though they return null unless raster_layout accepts the
// parameters.
const pe_hzn_vector_t pe_hzn_cube_vector = {
    43055,      cube_gcs, cube_pcs, cube_raster_gcs, cube_raster_pcs, cube_info, pe_hzn_cube_defaults,
    cube_minmax};

}  // extern "C"
