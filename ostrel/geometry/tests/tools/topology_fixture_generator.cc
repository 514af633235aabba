// Writes topology_cases.txt: seeded random segment sets on an integer grid
// with GEOS's noding of them (GEOSNode), the count and area of the faces
// GEOS polygonizes from that noding, and pairs of random star polygons with
// the area of their GEOS intersection (an independent reference).
// Build and run: g++ -std=c++17 topology_fixture_generator.cc -lgeos_c -o /tmp/gen && /tmp/gen >
// ../data/topology_cases.txt
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// One context for every call in the file. main sets it before the first read() or wkt() and
// finishes it last, after the geometries made under it are destroyed.
GEOSContextHandle_t h;

// Writes g with up to 17 significant digits, enough for a double to read back as the same value,
// and trims trailing zeros. The text is copied into a string before GEOS's own buffer is freed.
std::string wkt(const GEOSGeometry* g)
{
  GEOSWKTWriter* w = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, w, 1);
  GEOSWKTWriter_setRoundingPrecision_r(h, w, 17);
  char* text = GEOSWKTWriter_write_r(h, w, g);
  std::string out(text);
  GEOSFree_r(h, text);
  GEOSWKTWriter_destroy_r(h, w);
  return out;
}

GEOSGeometry* read(const std::string& text)
{
  GEOSWKTReader* r = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, r, text.c_str());
  GEOSWKTReader_destroy_r(h, r);
  return g;
}

// Eleven vertices at equal angles around (cx, cy), each at its own radius from 2 to 8. As the
// angle only moves one way, the ring never crosses itself, however uneven the radii are.
std::string star(std::mt19937& rng, double cx, double cy)
{
  std::uniform_real_distribution<double> radius(2.0, 8.0);
  const int n = 11;
  std::string s = "POLYGON ((";
  double x0 = 0, y0 = 0;
  // Clockwise, as exterior rings run in this engine.
  for (int i = 0; i < n; ++i) {
    double a = -2.0 * M_PI * i / n;
    double r = radius(rng);
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? ", " : "", x, y);
    s += buf;
    // The first vertex is kept to close the ring with identical numbers; computing it again at a
    // full turn could differ in the last digits and leave the ring open.
    if (i == 0)
      x0 = x, y0 = y;
  }
  char buf[80];
  std::snprintf(buf, sizeof buf, ", %.17g %.17g))", x0, y0);
  return s + buf;
}

} // namespace

int main()
{
  h = GEOS_init_r();
  std::printf("# g++ -std=c++17 topology_fixture_generator.cc -lgeos_c -o /tmp/gen && /tmp/gen > "
              "../data/topology_cases.txt\n");
  std::printf("# lines: segments <wkt> | noded <wkt> | faces <count> <area> | pair <wkt> <tab> "
              "<wkt> <tab> <intersection area>\n");
  for (int seed = 1; seed <= 6; ++seed) {
    // Each case has its own generator, so it depends on its seed alone. Within a case the draws
    // are consumed in order, so an added or removed draw changes all the later ones.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(0, 20);
    // From 16 segments for seed 1 to 36 for seed 6.
    int count = 12 + 4 * seed;
    std::string s = "MULTILINESTRING (";
    for (int i = 0; i < count; ++i) {
      int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
      // A segment of no length is stretched by one column, wrapping at the grid's edge: x2 = 4
      // becomes 5, and 20 becomes 0.
      if (x1 == x2 && y1 == y2)
        x2 = (x2 + 1) % 21;
      char buf[96];
      std::snprintf(buf, sizeof buf, "%s(%d %d, %d %d)", i ? ", " : "", x1, y1, x2, y2);
      s += buf;
    }
    s += ")";
    GEOSGeometry* input = read(s);
    // Polygonizing needs lines that meet only at their ends, so the faces are built from the noded
    // lines and not from the input.
    GEOSGeometry* noded = GEOSNode_r(h, input);
    const GEOSGeometry* parts[] = {noded};
    GEOSGeometry* faces = GEOSPolygonize_r(h, parts, 1);
    double area = 0;
    GEOSArea_r(h, faces, &area);
    std::printf("segments\t%s\n", s.c_str());
    std::printf("noded\t%s\n", wkt(noded).c_str());
    std::printf("faces\t%d\t%.17g\n", GEOSGetNumGeometries_r(h, faces), area);
    GEOSGeom_destroy_r(h, faces);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, input);

    std::uniform_real_distribution<double> centre(0.0, 6.0);
    std::string a = star(rng, centre(rng), centre(rng));
    std::string b = star(rng, centre(rng), centre(rng));
    GEOSGeometry* ga = read(a);
    GEOSGeometry* gb = read(b);
    GEOSGeometry* gi = GEOSIntersection_r(h, ga, gb);
    double ia = 0;
    GEOSArea_r(h, gi, &ia);
    std::printf("pair\t%s\t%s\t%.17g\n", a.c_str(), b.c_str(), ia);
    GEOSGeom_destroy_r(h, gi);
    GEOSGeom_destroy_r(h, gb);
    GEOSGeom_destroy_r(h, ga);
  }
  GEOS_finish_r(h);
  return 0;
}
