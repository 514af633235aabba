// Writes point_in_polygon_cases.csv: points against polygons where the
// classification is hard (near holes, on the edge of the tolerance band, on
// vertices shared by two rings) with GEOS's verdict as an independent
// reference: on the boundary when the distance to it is within the
// tolerance, else inside when the polygon contains the point. Rings are
// written clockwise for exterior rings and counter-clockwise for holes, as
// "x y" vertices joined by ';', rings joined by '|'.
// Build and run: g++ -std=c++17 point_in_polygon_generator.cc -lgeos_c -o /tmp/gen && /tmp/gen >
// point_in_polygon_cases.csv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Pt {
  double x, y;
};
using Ring = std::vector<Pt>;

GEOSGeometry* ring_geom(GEOSContextHandle_t h, const Ring& r)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
  for (std::size_t i = 0; i <= r.size(); ++i)
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i % r.size()].x, r[i % r.size()].y);
  return GEOSGeom_createLinearRing_r(h, seq);
}

// Polygons: each a shell and its holes.
GEOSGeometry* area_geom(GEOSContextHandle_t h, const std::vector<std::vector<Ring>>& polygons)
{
  std::vector<GEOSGeometry*> parts;
  for (const auto& p : polygons) {
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < p.size(); ++i)
      holes.push_back(ring_geom(h, p[i]));
    parts.push_back(GEOSGeom_createPolygon_r(h, ring_geom(h, p[0]), holes.data(),
                                             static_cast<unsigned>(holes.size())));
  }
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(),
                                     static_cast<unsigned>(parts.size()));
}

std::string rings_text(const std::vector<std::vector<Ring>>& polygons)
{
  std::string s;
  char buf[64];
  for (const auto& p : polygons)
    for (const Ring& r : p) {
      if (!s.empty())
        s += '|';
      for (std::size_t i = 0; i < r.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? ";" : "", r[i].x, r[i].y);
        s += buf;
      }
    }
  return s;
}

bool is_vertex(const std::vector<std::vector<Ring>>& polygons, Pt p)
{
  for (const auto& poly : polygons)
    for (const Ring& r : poly)
      for (Pt v : r)
        if (v.x == p.x && v.y == p.y)
          return true;
  return false;
}

// Without a tolerance, only vertices are sure to be found on the boundary
// (a point on an edge's interior is counted by the crossing rule, which the
// rounding of its coordinates decides), so such points are left out.
void emit(GEOSContextHandle_t h, const char* kind, const std::vector<std::vector<Ring>>& polygons,
          Pt p, double tol)
{
  GEOSGeometry* area = area_geom(h, polygons);
  GEOSGeometry* boundary = GEOSBoundary_r(h, area);
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h, p.x, p.y);
  double d = 0;
  GEOSDistance_r(h, point, boundary, &d);
  const int cls = d <= tol ? 2 : (GEOSContains_r(h, area, point) == 1 ? 1 : 0);
  if (tol == 0 && d == 0 && !is_vertex(polygons, p)) {
    GEOSGeom_destroy_r(h, point);
    GEOSGeom_destroy_r(h, boundary);
    GEOSGeom_destroy_r(h, area);
    return;
  }
  double a = 0;
  GEOSArea_r(h, area, &a);
  std::printf("%s,%s,%.17g,%.17g,%.17g,%d,%.17g\n", kind, rings_text(polygons).c_str(), p.x, p.y,
              tol, cls, a);
  GEOSGeom_destroy_r(h, point);
  GEOSGeom_destroy_r(h, boundary);
  GEOSGeom_destroy_r(h, area);
}

} // namespace

int main()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::printf(
      "# made by: g++ -std=c++17 point_in_polygon_generator.cc -lgeos_c -o /tmp/gen && /tmp/gen\n");
  std::printf("kind,rings,x,y,tolerance,class,area\n");
  std::mt19937_64 rng(20261219);
  std::uniform_real_distribution<double> u(-1.0, 1.0);

  // A square with a square hole: points near the hole's edges, inside the
  // hole, on its vertices.
  const std::vector<std::vector<Ring>> holed = {
      {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}};
  for (double tol : {0.0, 0.25}) {
    for (Pt p : std::vector<Pt>{{5, 5},
                                {1, 1},
                                {3, 3},
                                {7, 7},
                                {3, 5},
                                {2.9, 5},
                                {3.1, 5},
                                {2.8, 5},
                                {3.2, 5},
                                {5, 6.8},
                                {5, 7.2},
                                {-0.1, 5},
                                {10.2, 10.2}})
      emit(h, "hole", holed, p, tol);
  }
  // Points just inside and just outside the tolerance band around edges and
  // vertices of a slanted quadrilateral.
  const std::vector<std::vector<Ring>> slanted = {{{{0, 0}, {1, 7}, {9, 9}, {8, 1}}}};
  const double tol = 0.5;
  for (int k = 0; k < 4; ++k) {
    const Pt a = slanted[0][0][k], b = slanted[0][0][(k + 1) % 4];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const Pt n = {(b.y - a.y) / len, -(b.x - a.x) / len}; // left of a clockwise edge: outward
    for (double f : {0.3, 0.6}) {
      const Pt m = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
      for (double s : {-1.001, -0.999, 0.999, 1.001})
        emit(h, "band", slanted, {m.x - s * tol * n.x, m.y - s * tol * n.y}, tol);
    }
    // Beyond a vertex, along the bisector outside.
    for (double s : {0.999, 1.001})
      emit(h, "band-vertex", slanted,
           {a.x + s * tol * (a.x - 4.5) / std::hypot(a.x - 4.5, a.y - 4.25),
            a.y + s * tol * (a.y - 4.25) / std::hypot(a.x - 4.5, a.y - 4.25)},
           tol);
  }
  // Two squares touching at one vertex, and a hole touching its shell at a
  // vertex: the shared vertex is boundary, its neighbourhood decided.
  const std::vector<std::vector<Ring>> touching = {{{{0, 0}, {0, 2}, {2, 2}, {2, 0}}},
                                                   {{{2, 2}, {2, 4}, {4, 4}, {4, 2}}}};
  for (double t : {0.0, 0.01})
    for (Pt p :
         std::vector<Pt>{{2, 2}, {1.9, 2.05}, {2.05, 1.9}, {1.99, 1.99}, {2.01, 2.01}, {2, 1.5}})
      emit(h, "shared-vertex", touching, p, t);
  const std::vector<std::vector<Ring>> pinched = {
      {{{0, 0}, {0, 6}, {6, 6}, {6, 0}}, {{0, 0}, {2, 1}, {1, 2}}}};
  for (double t : {0.0, 0.01})
    for (Pt p : std::vector<Pt>{{0, 0}, {1, 1}, {0.5, 0.1}, {0.1, 0.5}, {2, 1}, {3, 3}})
      emit(h, "pinched-hole", pinched, p, t);
  // Random points near a star with a star-shaped hole.
  std::vector<std::vector<Ring>> star(1);
  Ring shell, hole;
  for (int i = 0; i < 24; ++i) {
    const double a = -i * 2 * M_PI / 24;
    const double r = (i % 2 ? 10.0 : 7.0) + u(rng);
    shell.push_back({r * std::cos(a), r * std::sin(a)});
    hole.push_back({2.5 * std::cos(-a), 2.5 * std::sin(-a)});
  }
  star[0] = {shell, hole};
  for (int i = 0; i < 40; ++i)
    emit(h, "star", star, {11 * u(rng), 11 * u(rng)}, 0.3);
  GEOS_finish_r(h);
  return 0;
}
