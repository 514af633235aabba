// Horizons, facts and domain of the Fuller projection. The globe is mapped
// onto the twenty triangles of an icosahedron unfolded into a net; the
// Option shows the whole net or one face (faces 6 and 17 are split in two in
// the net). A face's projected horizon is its triangle of the net and its
// geographic horizon the geodesic triangle between its corners; the whole
// net's geographic horizon cuts thin slivers along the edges where the net
// is cut open. All geodesics are on the sphere of radius a.
#include <cmath>
#include <vector>

#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "horizons/sphere_geodesics.h"
#include "pe/pe_units.h"

namespace {

using namespace pe_hzn;
constexpr double pi = 3.141592653589793, half_pi = pi / 2, two_pi = 2 * pi;

using Point = Lonlat;

// The net's vertices, in units of a, by index (1 to 26).
const Point net[27] = {{0, 0},
                       {-1.9375102561396584, 1.438228373065576},
                       {-0.8303615383455679, 1.438228373065576},
                       {0.2767871794485226, 1.438228373065576},
                       {1.3839358972426132, 1.438228373065576},
                       {2.4910846150367036, 1.438228373065576},
                       {-2.4910846150367036, 0.4794094576885254},
                       {-1.3839358972426132, 0.4794094576885254},
                       {-0.2767871794485226, 0.4794094576885254},
                       {0.8303615383455679, 0.4794094576885254},
                       {1.9375102561396584, 0.4794094576885254},
                       {3.044658973933749, 0.4794094576885254},
                       {-3.044658973933749, -0.4794094576885254},
                       {-1.9375102561396584, -0.4794094576885254},
                       {-0.8303615383455679, -0.4794094576885254},
                       {0.2767871794485226, -0.4794094576885254},
                       {1.3839358972426132, -0.4794094576885254},
                       {2.4910846150367036, -0.4794094576885254},
                       {3.044658973933749, -0.4794094576885254},
                       {-2.214297435588181, -0.9588189153770508},
                       {-1.3839358972426132, -0.7990157628142089},
                       {-0.8303615383455679, -1.1186220679398926},
                       {-2.4910846150367036, -1.438228373065576},
                       {-1.3839358972426132, -1.438228373065576},
                       {-0.2767871794485226, -1.438228373065576},
                       {0.8303615383455679, -1.438228373065576},
                       {1.9375102561396584, -1.438228373065576}};

// The icosahedron's vertices (G28 to G39) and the points where faces 17 and
// 6 are split (G27, G40), radians, by index 27 to 40.
const Point globe[14] = {{2.408163135023824, 0.07906611869194431},  {-0.09154933611831, 0.04015796681551356},
                         {0.6374205915920295, -0.8744658343327059}, {1.015043447221943, 0.1823405689792388},
                         {0.1838913627782051, 1.129228026040331},   {-1.17168013348672, 0.413955888742599},
                         {-1.007054978400728, -0.6824237375297829}, {-2.957701290811588, -1.129228026040331},
                         {1.969912520103073, -0.4139558887425988},  {2.134537675189065, 0.6824237375297829},
                         {-2.504172061997763, 0.8744658343327061},  {-2.126549206367851, -0.1823405689792385},
                         {3.050043317471483, -0.04015796681551367}, {2.363005911721598, -0.8754529085432856}};
// Takes the 27 to 40 numbering of the tables, so g(28) is globe[1]. The 0 that ends a three-corner
// list is no valid index, which is why loops over corners stop at corner_count.
Point g(int index) { return globe[index - 27]; }

// net holds indices into net[], corners holds arguments for g(). The two lists go round the same
// triangle but are not paired entry by entry: net vertex 7 is globe vertex 30, yet in face 1 it
// stands third and 30 second.
struct Face {
  int option;
  int net[4], corners[4];  // 0 ends a list of three
};
// 106 and 206 are the halves of face 6, 117 and 217 those of face 17; the undivided 6 and 17 keep
// rows of their own. Both lists of a row must have the same length, since corner_count looks at
// corners alone and its result is used for both.
const Face faces[] = {
    {1, {1, 2, 7}, {28, 30, 29}},
    {2, {2, 8, 7}, {28, 31, 30}},
    {3, {2, 3, 8}, {28, 32, 31}},
    {4, {4, 10, 9}, {28, 33, 32}},
    {5, {5, 11, 10}, {28, 29, 33}},
    {6, {6, 13, 12}, {29, 35, 34}},
    {7, {6, 7, 13}, {29, 30, 35}},
    {8, {7, 14, 13}, {30, 36, 35}},
    {9, {7, 8, 14}, {30, 31, 36}},
    {10, {8, 15, 14}, {31, 37, 36}},
    {11, {8, 9, 15}, {31, 32, 37}},
    {12, {9, 16, 15}, {32, 38, 37}},
    {13, {9, 10, 16}, {32, 33, 38}},
    {14, {10, 17, 16}, {33, 34, 38}},
    {15, {10, 11, 17}, {33, 29, 34}},
    {16, {13, 23, 22}, {34, 35, 39}},
    {17, {13, 14, 23}, {35, 36, 39}},
    {18, {14, 15, 24}, {36, 37, 39}},
    {19, {15, 16, 25}, {37, 38, 39}},
    {20, {16, 26, 25}, {34, 39, 38}},
    {106, {11, 18, 17}, {29, 40, 34}},
    {206, {12, 13, 19}, {29, 35, 40}},
    {117, {13, 14, 20, 23}, {39, 35, 36, 27}},
    {217, {14, 24, 21}, {27, 36, 39}},
};
// One vertex at each extreme of the net: 4 on the top edge, 12 at the far left, 18 at the far
// right, 22 at the bottom. Their box, 3.0447 a either way in x and 1.4382 a in y, is therefore
// that of all the vertices.
const int whole_net[4] = {4, 12, 18, 22};

// The option's face, or null for the whole net (0 and every value that is
// no face).
const Face *face_of(double slot) {
  const int k = option_value(slot, 0);
  for (const Face &f : faces)
    if (f.option == k) return &f;
  return nullptr;
}
int corner_count(const Face &f) { return f.corners[3] ? 4 : 3; }

// Callers compare the size of the result with n before using it and treat any other size as
// failure.
std::vector<Point> geodesic(double a, Point from, Point to, int n) {
  return Sphere_geodesics{a}.densify(from, to, n);
}
double azimuth(double a, Point from, Point to) { return Sphere_geodesics{a}.azimuth(from, to); }
Point offset(double a, Point p, double distance, double az) {
  return Sphere_geodesics{a}.at(p, distance, az);
}

// Also used for projected rings, where a Point's lon and lat carry x and y. The ring must already
// be closed; nothing is appended here.
pe_horizon_t *one_ring(const std::vector<Point> &r, int inclusive, int replicate) {
  pe_horizon_t *h = single(PE_HORIZON_POLYGON, inclusive, replicate, static_cast<int>(r.size()));
  if (!h) return nullptr;
  for (size_t i = 0; i < r.size(); ++i) h->coord[2 * i] = r[i].lon, h->coord[2 * i + 1] = r[i].lat;
  return h;
}

// 3 for a ring with longitudes on both sides of Greenwich, 2 for one that is only west, 1
// otherwise. A longitude of exactly 0 counts for neither side, so a ring from 0 to 30 degrees
// gives 1.
int replicate_of_signs(const std::vector<Point> &r) {
  bool negative = false, positive = false;
  for (const Point &p : r) negative = negative || p.lon < 0, positive = positive || p.lon > 0;
  return negative && positive ? 3 : (negative ? 2 : 1);
}

// ---- Projected horizon -----------------------------------------------------

pe_horizon_t *fuller_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double a = sphere[0];
  std::vector<Point> r;
  // A single face is drawn on its exact corners with no inset. Repeating the first corner closes
  // the ring, giving four points, or five for face 117.
  if (const Face *f = face_of(parm[15])) {
    for (int i = 0; i < corner_count(*f); ++i) r.push_back({a * net[f->net[i]].lon, a * net[f->net[i]].lat});
    r.push_back(r.front());
    return one_ring(r, 1, 0);
  }
  // The whole net, a little inside its boundary so that the edge is on the
  // map: each vertex moved along its inward bisector, and round the
  // reflex corners on an arc.
  const int magnitude = static_cast<int>(std::floor(std::log10(a)));
  // The inset follows the size of the sphere: a radius of 6378137 has magnitude 6 and gets 0.1, a
  // unit sphere has magnitude 0 and gets 0.01, and a radius of ten million or more gets 1.
  const double d = magnitude > 6 ? 1.0 : (magnitude < 3 ? 0.01 : 0.1);
  // theta is the direction of the inward bisector at the vertex and v the interior angle there;
  // above 180 the corner is reflex.
  struct Corner {
    int vertex;
    double theta, v;  // degrees
  };
  // Clockwise round the net. Vertex 1 stands at both ends with the same angles, so the last point
  // equals the first and closes the ring without a further step.
  static const Corner boundary[27] = {
      {1, -30, 60},   {2, -90, 180}, {3, -150, 60},   {8, -150, 300}, {9, -60, 240}, {4, -90, 60},
      {10, -90, 300}, {5, -90, 60},  {11, -165, 150}, {18, 135, 90},  {17, 90, 180}, {16, 150, 300},
      {26, 150, 60},  {25, 60, 120}, {15, 90, 300},   {24, 105, 90},  {21, 30, 120}, {14, 60, 300},
      {20, 150, 240}, {23, 135, 90}, {22, 30, 60},    {19, 15, 270},  {12, -15, 30}, {13, -30, 300},
      {6, -30, 60},   {7, -30, 300}, {1, -30, 60}};
  for (const Corner &c : boundary) {
    const double x = a * net[c.vertex].lon, y = a * net[c.vertex].lat, theta = c.theta * deg, v = c.v * deg;
    if (c.v <= 180 || pe_eq(v, pi)) {
      // Dividing by the sine of half the angle puts the moved point at distance d from both edges,
      // not just from the vertex: 2d along the bisector for 60 degrees, d for a straight 180.
      const double s = d / std::sin(v / 2);
      r.push_back({x + s * std::cos(theta), y + s * std::sin(theta)});
      continue;
    }
    // The arc spans what the angle has beyond 180 degrees, so that it starts square to the
    // incoming edge and ends square to the outgoing one. For 300 degrees that is 120 degrees in
    // steps of 7.5: 16 steps, 17 points. The 1.05 adds the end point and keeps it when the
    // quotient comes out a hair under a whole number.
    const double k = v - pi, step = 0.1308996938995747;
    const int n = static_cast<int>(k / step + 1.05);
    for (int j = 0; j < n; ++j) {
      const double alpha = pe_delta(theta - k / 2 + j * step);
      r.push_back({x + d * std::cos(alpha), y + d * std::sin(alpha)});
    }
  }
  return one_ring(r, 1, 0);
}

// ---- Geographic horizon ----------------------------------------------------

// The face's corners joined by geodesics of 260 points each.
std::vector<Point> face_ring(double a, const Face &f) {
  // Each edge after the first drops its first point, which the edge before already supplied, so
  // three corners give 260 + 259 + 259 = 778 points. The modulo leads the last edge back to the
  // first corner and closes the ring. An empty result means that a geodesic failed.
  std::vector<Point> r;
  const int n = corner_count(f);
  for (int i = 0; i < n; ++i) {
    const std::vector<Point> e = geodesic(a, g(f.corners[i]), g(f.corners[(i + 1) % n]), 260);
    if (e.size() != 260) return {};
    r.insert(r.end(), e.begin() + (i ? 1 : 0), e.end());
  }
  return r;
}

// Faces 10 and 15 hold a pole: their ring runs twice round, from one turn
// east to one turn west of Greenwich (face 10) or the other way, closed
// along the pole.
pe_horizon_t *pole_face(double a, const Face &f) {
  const bool north = f.option == 10;
  std::vector<std::vector<Point>> edges;
  for (int i = 0; i < 3; ++i) {
    edges.push_back(geodesic(a, g(f.corners[i]), g(f.corners[(i + 1) % 3]), 260));
    if (edges.back().size() != 260) return nullptr;
  }
  // Finds where the first edge crosses Greenwich: westward for face 10, from vertex 31 to 37, and
  // eastward for face 15, from 33 to 29. The ring starts just past that crossing; without one
  // there is no place to start and the face fails.
  int j = 1;
  while (j < 260 && (north ? !(edges[0][j].lon < 0) : !(edges[0][j].lon > 0))) ++j;
  if (j >= 260) return nullptr;
  std::vector<Point> t;
  t.insert(t.end(), edges[0].begin() + j, edges[0].end());
  t.insert(t.end(), edges[1].begin() + 1, edges[1].end());
  t.insert(t.end(), edges[2].begin() + 1, edges[2].end());
  t.insert(t.end(), edges[0].begin() + 1, edges[0].begin() + (j - 1));
  // Shifting by a turn makes the longitudes run on without a jump. On face 10 they fall from
  // nearly two pi towards 0: vertex 37 at -2.504 becomes 3.779, while vertex 36 at 2.135 stays.
  // The start point is shifted by hand because it equals lj and the strict comparison would pass
  // it by.
  const double turn = north ? two_pi : -two_pi, lj = t[0].lon;
  t[0].lon += turn;
  for (size_t i = 1; i < t.size(); ++i)
    if (north ? t[i].lon < lj : t[i].lon > lj) t[i].lon += turn;
  std::vector<Point> r = t;
  // The second round is the first moved by one turn, and carries on where that one ends.
  for (const Point &p : t) r.push_back({p.lon - turn, p.lat});
  const Point first = r.front();
  const double pole = north ? half_pi : -half_pi;
  // From two turns beyond the start the ring goes to the pole, along it back to the starting
  // longitude, and down to the first point, so that the area between the edge and the pole is
  // enclosed.
  r.insert(r.end(),
           {{first.lon - 2 * turn, first.lat}, {first.lon - 2 * turn, pole}, {first.lon, pole}, first});
  return one_ring(r, 1, 0);
}

// The sliver along a cut edge of the net, 50 m (on the Earth) either side,
// rounded at the start and at an end that lies inside the net.
std::vector<Point> sliver(double a, Point s, Point t, bool end_cap) {
  // delta scales the width with the radius of the sphere; w is 15 degrees, so the 13 points of a
  // cap cover a half circle.
  const double delta = 50 * a / 6378137, w = 0.2617993877991494;
  const std::vector<Point> p = geodesic(a, s, t, 260);
  if (p.size() != 260) return {};
  std::vector<Point> r, right;
  const double alpha = azimuth(a, s, t);
  // The cap turns from the side at alpha + 90 degrees, round behind s, to the side at alpha - 90,
  // which is where the loop below takes over.
  for (int k = 0; k <= 12; ++k) r.push_back(offset(a, s, delta, pe_delta(alpha + half_pi) + k * w));
  // The two end points are left to the caps. The azimuth is taken afresh at each point because it
  // changes along a geodesic; the starting one would let the sides drift from the edge. The other
  // side is collected apart, as it is needed in reverse to lead back to the start.
  for (int j = 1; j <= 258; ++j) {
    const double beta = azimuth(a, p[j], t);
    r.push_back(offset(a, p[j], delta, pe_delta(beta - half_pi)));
    right.push_back(offset(a, p[j], delta, pe_delta(beta + half_pi)));
  }
  if (end_cap) {
    // Seen from t the azimuth points back along the edge, so plus 90 degrees is the side just
    // traced and the cap swings round to the other one.
    const double gamma = azimuth(a, t, s);
    for (int k = 0; k <= 12; ++k) r.push_back(offset(a, t, delta, pe_delta(gamma + half_pi) + k * w));
  } else {
    // Without a cap the sliver narrows to the point t itself.
    r.push_back(t);
  }
  r.insert(r.end(), right.rbegin(), right.rend());
  r.push_back(r.front());
  return r;
}

pe_horizon_t *whole_net_gcs(double a) {
  // The order matters: the first six cuts get a rounded end, replicate[] runs parallel to this
  // list, and the longitude shift below picks cuts by position.
  static const int cuts[13][2] = {{28, 29}, {28, 32}, {29, 40}, {39, 27}, {34, 39}, {34, 40}, {28, 33},
                                  {29, 30}, {29, 35}, {32, 31}, {34, 38}, {27, 36}, {39, 37}};
  static const int replicate[13] = {3, 2, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1};
  pe_horizon_t *h = pe_horizon_allocate(13);
  if (!h) return nullptr;
  for (int k = 0; k < 13; ++k) {
    std::vector<Point> r = sliver(a, g(cuts[k][0]), g(cuts[k][1]), k < 6);
    // Cuts 4, 5 and 12 cross the antimeridian, and cut 10 lies wholly west. Adding a turn to
    // western longitudes makes each one continuous and eastern, as their replicate value of 1
    // expects: cut 4 then runs from 3.325 to 3.050 instead of from -2.958.
    if (k == 4 || k == 5 || k == 10 || k == 12)
      for (Point &p : r)
        if (p.lon < 0) p.lon += two_pi;
    std::vector<double> v;
    for (const Point &p : r) v.push_back(p.lon), v.push_back(p.lat);
    // One failed sliver fails the whole horizon, and the rings already filled are released with
    // it.
    if (r.empty() || !set_ring(h[k], v.data(), static_cast<int>(r.size()), 0, replicate[k])) {
      pe_horizon_del(h);
      return nullptr;
    }
  }
  return h;
}

pe_horizon_t *fuller_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const double a = sphere[0];
  // A value that is no face yields null and so the whole net. The two polar faces must be taken
  // out before face_ring, whose plain ring cannot enclose a pole.
  const Face *f = face_of(parm[15]);
  if (!f) return whole_net_gcs(a);
  if (f->option == 10 || f->option == 15) return pole_face(a, *f);
  std::vector<Point> r = face_ring(a, *f);
  if (r.empty()) return nullptr;
  int replicate;
  // The listed faces that cross the antimeridian are moved to one side of it before the replicate
  // value is set. Face 6 has corners at 0.637, 1.970 and -2.958, and the last becomes 3.325. Faces
  // 19 and 20 have two of their three corners in the west, so there the eastern part moves
  // instead: vertex 39 goes from 3.050 to -3.233.
  switch (f->option) {
    case 6:
    case 16:
    case 18:
    case 106:
      for (Point &p : r)
        if (p.lon < 0) p.lon += two_pi;
      replicate = 1;
      break;
    case 19:
    case 20:
      for (Point &p : r)
        if (p.lon > 0) p.lon -= two_pi;
      replicate = 2;
      break;
    case 117:
      replicate = 1;
      break;
    default:
      replicate = replicate_of_signs(r);
  }
  return one_ring(r, 1, replicate);
}

// ---- Raster horizons ---------------------------------------------------------

// A corner of a raster face: an icosahedron vertex (27 to 40), a point
// where a face edge meets the antimeridian (negative: taken at -180
// degrees) or a pole.
enum : int { north_pole = 100, south_pole = 101 };
// An id of 0 marks a cut point, the one kind that reads cut_lat. west applies to cut points and
// poles; for a vertex it is ignored.
struct Raster_corner {
  int id;
  double cut_lat;  // degrees, for a cut point
  bool west;       // at -180 rather than +180 degrees
};
// Latitudes in degrees, each belonging to one icosahedron edge and used by the faces on both sides
// of it, so that their rings meet exactly. c14, for instance, is on the edge from 34 to 35 that
// faces 6 and 16 share. They depend on the vertices in globe[] and must change with them.
constexpr double c14 = -64.296430056, c15 = -36.432256995, c16 = 56.287837481, c17 = 7.309297829,
                 c18 = -3.263708870, c19 = -73.484970189;
Raster_corner v(int id) { return {id, 0, false}; }
Raster_corner cut(double lat, bool west = false) { return {0, lat, west}; }
Raster_corner pole(int id, bool west = false) { return {id, 0, west}; }

struct Raster_point {
  Point p;
  bool on_antimeridian, at_pole;
};
// The longitude given to a pole here is provisional: raster_ring replaces it unless the other end
// of the segment is on the antimeridian and on the same side.
Raster_point place(const Raster_corner &c) {
  if (c.id == north_pole || c.id == south_pole)
    return {{c.west ? -pi : pi, c.id == north_pole ? half_pi : -half_pi}, false, true};
  if (c.id == 0) return {{c.west ? -pi : pi, c.cut_lat * deg}, true, false};
  return {g(c.id), false, false};
}

// The ring through the corners, each segment a geodesic of one point per
// quarter degree; segments along the antimeridian keep exactly +-180.
std::vector<Point> raster_ring(double a, const std::vector<Raster_corner> &corners) {
  // A list that starts at a pole also ends at one, so no segment is wanted from its last corner
  // back to its first: five corners make four segments. Other lists wrap round to their first
  // corner.
  const bool polar_start = corners.front().id == north_pole || corners.front().id == south_pole;
  const int n = static_cast<int>(corners.size()) - (polar_start ? 1 : 0);
  std::vector<Point> r;
  for (int i = 0; i < n; ++i) {
    Raster_point from = place(corners[i]), to = place(corners[(i + 1) % corners.size()]);
    // A pole takes the longitude of the meridian the segment runs along.
    const bool along_antimeridian = (from.on_antimeridian || from.at_pole) &&
                                    (to.on_antimeridian || to.at_pole) && !(from.at_pole && to.at_pole);
    // Between a pole and a vertex the segment follows the vertex's own meridian, so vertex 31 at
    // 0.184 gives the pole that longitude too.
    if (from.at_pole && !along_antimeridian) from.p.lon = to.p.lon;
    if (to.at_pole && !along_antimeridian) to.p.lon = from.p.lon;
    if (along_antimeridian) from.p.lon = to.p.lon = (from.on_antimeridian ? from.p.lon : to.p.lon);
    double length = 0;
    pe_geodesic_distance(a, 0.0, from.p.lon, from.p.lat, to.p.lon, to.p.lat, &length, nullptr, nullptr);
    // Rounded to whole quarter degrees, plus one for the end point: an arc of 10 degrees gives 40
    // intervals and 41 points.
    const int count = static_cast<int>(4 * (length / a / deg) + 0.5) + 1;
    std::vector<Point> seg = geodesic(a, from.p, to.p, count);
    if (static_cast<int>(seg.size()) != count) return {};
    // The exact ends are put back so that neighbouring segments join without a gap and cut points
    // stay at exactly plus or minus 180 degrees.
    seg.front() = from.p, seg.back() = to.p;
    if (along_antimeridian)
      for (Point &q : seg) q.lon = from.p.lon;
    // Consecutive segments share their ends; a ring from a pole starts a
    // step away from it.
    r.insert(r.end(), seg.begin() + (i == 0 && !polar_start ? 0 : 1), seg.end());
  }
  // The last segment reached the pole on its own meridian. The ring now moves along the pole to
  // the longitude it began at and returns to its first point. In the eastern part of face 10 that
  // is from the meridian of vertex 31 to +180 degrees.
  if (polar_start) {
    const double y = place(corners.front()).p.lat;
    r.push_back({r.front().lon, y});
    r.push_back(r.front());
  }
  return r;
}

// A face cut in two appears as two entries with the same option.
struct Raster_face {
  int face;
  std::vector<Point> ring;
};

// The whole net uses the halves 106, 206, 117 and 217 in place of faces 6 and 17. Its 22 entries
// give 29 rings, as seven of them are cut in two. An empty result means failure, even if only one
// ring could not be made.
std::vector<Raster_face> raster_faces(double a, double slot) {
  const Face *only = face_of(slot);
  static const int all[] = {1,  2,  3,   4,   5,   106, 7,  8,  9,  11, 12,
                            13, 14, 117, 217, 206, 16,  18, 19, 20, 10, 15};
  std::vector<int> wanted;
  if (only)
    wanted.push_back(only->option);
  else
    wanted.assign(std::begin(all), std::end(all));
  std::vector<Raster_face> out;
  for (int face : wanted) {
    std::vector<std::vector<Raster_corner>> lists;
    // The faces listed here reach both sides of the antimeridian and get an eastern and a western
    // ring. The two cut points stand next to each other so that raster_ring sees a segment along
    // the antimeridian, and in opposite order so that both rings turn the same way.
    switch (face) {
      case 106:
        lists = {{cut(c14), cut(c19), v(29), v(40)}, {cut(c19, true), cut(c14, true), v(34)}};
        break;
      case 6:
        lists = {{cut(c14), cut(c19), v(29), v(35)}, {cut(c19, true), cut(c14, true), v(34)}};
        break;
      case 16:
        lists = {{cut(c15), cut(c14), v(35), v(39)}, {cut(c14, true), cut(c15, true), v(34)}};
        break;
      case 18:
        lists = {{cut(c16), cut(c17), v(39), v(36)}, {cut(c17, true), cut(c16, true), v(37)}};
        break;
      case 19:
        lists = {{cut(c17), cut(c18), v(39)}, {cut(c18, true), cut(c17, true), v(37), v(38)}};
        break;
      case 20:
        lists = {{cut(c18), cut(c15), v(39)}, {cut(c15, true), cut(c18, true), v(38), v(34)}};
        break;
      // A polar face is also divided along the meridian of one vertex, 31 here and 29 for face 15,
      // which lets each part reach the pole without going round it.
      case 10:
        lists = {{pole(north_pole), cut(c16), v(36), v(31), pole(north_pole)},
                 {pole(north_pole), v(31), v(37), cut(c16, true), pole(north_pole, true)}};
        break;
      case 15:
        lists = {{pole(south_pole), v(29), cut(c19), pole(south_pole)},
                 {pole(south_pole, true), cut(c19, true), v(34), v(33), v(29), pole(south_pole)}};
        break;
      default: {
        // face_of cannot return null here, because every value in wanted is an option of the
        // table. start only changes the corner at which the ring begins: face 1 runs 29, 28, 30,
        // in the same direction as its list.
        const Face &f = *face_of(face);
        const int n = corner_count(f), start = face == 1 ? 2 : (face == 117 || face == 217 ? 1 : 0);
        std::vector<Raster_corner> l;
        for (int i = 0; i < n; ++i) l.push_back(v(f.corners[(start + i) % n]));
        lists = {l};
      }
    }
    for (const auto &l : lists) {
      std::vector<Point> ring = raster_ring(a, l);
      if (ring.empty()) return {};
      out.push_back({face, ring});
    }
  }
  return out;
}

pe_horizon_t *fuller_raster_gcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const std::vector<Raster_face> faces_found = raster_faces(sphere[0], parm[15]);
  if (faces_found.empty()) return nullptr;
  pe_horizon_t *h = pe_horizon_allocate(static_cast<int>(faces_found.size()));
  if (!h) return nullptr;
  for (size_t k = 0; k < faces_found.size(); ++k) {
    const std::vector<Point> &r = faces_found[k].ring;
    std::vector<double> xy;
    for (const Point &p : r) xy.push_back(p.lon), xy.push_back(p.lat);
    // The replicate value is found for each ring, not each face: the two parts of face 16 lie on
    // opposite sides and get 1 and 2.
    if (!set_ring(h[k], xy.data(), static_cast<int>(r.size()), 1, replicate_of_signs(r))) {
      pe_horizon_del(h);
      return nullptr;
    }
  }
  return h;
}

// Takes the geographic raster rings and projects them in place, so both raster horizons have the
// same rings in the same order.
pe_horizon_t *fuller_raster_pcs(const double sphere[2], double parm[PE_PARM_MAX]) {
  const std::vector<Raster_face> faces_found = raster_faces(sphere[0], parm[15]);
  if (faces_found.empty()) return nullptr;
  pe_horizon_t *h = pe_horizon_allocate(static_cast<int>(faces_found.size()));
  if (!h) return nullptr;
  for (size_t k = 0; k < faces_found.size(); ++k) {
    const int face = faces_found[k].face;
    // A copy, as the list is const and a point may be removed. The last but one is what goes, for
    // faces 10 and 15 the pole repeated at the starting longitude; the last point stays and keeps
    // the ring closed.
    std::vector<Point> r = faces_found[k].ring;
    // These faces' rings close along a pole or a cut that the face's own
    // placement folds away.
    if (face == 6 || face == 10 || face == 15) r.erase(r.end() - 2);
    std::vector<double> xy;
    for (const Point &p : r) xy.push_back(p.lon), xy.push_back(p.lat);
    // Each face placed by itself.
    double face_parm[PE_PARM_MAX] = {0};
    // With the face named in slot 15, points on an edge shared by two faces land on this face's
    // triangle. The other slots stay 0, so the result carries no offsets.
    face_parm[15] = face;
    if (!set_ring(h[k], xy.data(), static_cast<int>(r.size()), 1, 0) || !pe_prj_fuller_vector.forward) {
      pe_horizon_del(h);
      return nullptr;
    }
    pe_prj_fuller_vector.forward(sphere, face_parm, h[k].size, reinterpret_cast<double(*)[2]>(h[k].coord),
                                 nullptr, nullptr);
  }
  return h;
}

// ---- Facts and domain --------------------------------------------------------

int fuller_info(pe_pcsinfo_t *info, const pe_projcs_t *, const double[2], double angular_factor,
                const double parm[PE_PARM_MAX]) {
  info->poles = pole_byte(pole_inside, pole_point, pole_inside, pole_point);
  // 85 degrees in radians, turned into the angular unit of the coordinate system: with degrees the
  // result is 85.
  info->central_meridian = 1.4835298641951802 / angular_factor;
  // A value that is no face reaches the last branch, which sets the same flags as 0, in line with
  // face_of falling back to the whole net.
  const int k = option_value(parm[15], -1);
  uint8_t set, clear;
  if (k == 0) {
    set = edge_duplicated | entire_world | pe_hzn::densify | parts_overlap;
    clear = convex_hull | cm_vertical;
  } else if (k >= 1 && k <= 20) {
    set = convex_hull | pe_hzn::densify;
    clear = edge_duplicated | entire_world | cm_vertical | parts_overlap;
  } else if (k == 106 || k == 206 || k == 117 || k == 217) {
    // Face 117 is the one part that is not convex: net vertex 20 is the centre of the triangle 13,
    // 14, 23, so the outline bends inwards there. The other three halves are triangles.
    set = static_cast<uint8_t>(pe_hzn::densify | (k == 117 ? 0 : convex_hull));
    clear = static_cast<uint8_t>(edge_duplicated | entire_world | cm_vertical | (k == 117 ? convex_hull : 0));
  } else {
    set = edge_duplicated | entire_world | pe_hzn::densify | parts_overlap;
    clear = convex_hull | cm_vertical;
  }
  // Flag bits in neither mask keep the value they came in with.
  info->flags1 = static_cast<uint8_t>((info->flags1 | set) & ~clear);
  return 0;
}

int fuller_minmax(const pe_projcs_t *pcs, double min[2], double max[2]) {
  if (!pe_projcs_p(pcs)) return 0;
  const Pcs_arrays s(pcs);
  const double u = pe_linunit_factor(pe_projcs_unit(pcs));
  // Written this way round so that a NaN factor is refused along with zero and negative ones.
  if (!(u > 0)) return 0;
  const Face *f = face_of(s.parm[15]);
  const int *vertices = f ? f->net : whole_net, n = f ? corner_count(*f) : 4;
  double pts[4][2];
  // The box comes from the exact net vertices, not the inset outline. The offsets in slots 0 and 1
  // are added before the division, so they must be in the same unit as the radius. Face 1 spans
  // -1.9375 a to -0.8304 a in x before offsets.
  for (int i = 0; i < n; ++i) {
    pts[i][0] = (s.parm[0] + s.sphere[0] * net[vertices[i]].lon) / u;
    pts[i][1] = (s.parm[1] + s.sphere[0] * net[vertices[i]].lat) / u;
  }
  pe_xyminmax_from_coordarray(pts, n, min, max);
  return 1;
}

}  // namespace

extern "C" {

// The entries go by position, and the four horizon functions have the same signature, so two of
// them swapped would still compile.
const pe_hzn_vector_t pe_hzn_fuller_vector = {43052,
                                              fuller_gcs,
                                              fuller_pcs,
                                              fuller_raster_gcs,
                                              fuller_raster_pcs,
                                              fuller_info,
                                              pe_hzn_fuller_defaults,
                                              fuller_minmax};

}  // extern "C"
