// Writes tests/data/buffer_reference.tsv: for each input of the committed
// list tests/data/buffer_cases.txt, for seeded self-crossing random walks and
// for a long closed wavy line, what GEOS's buffer with 24 segments per
// quarter circle (GEOSBufferWithParams), an independent reference, makes of
// it: its area, its number of rings and its envelope. Lines are
// "WKT<TAB>distance<TAB>area<TAB>rings<TAB>xmin ymin xmax ymax".
// Build and run from ostrel/geometry:
//   g++ -std=c++17 tests/tools/gen_buffer_fixtures.cc -lgeos_c -o /tmp/gen_buffer &&
//   /tmp/gen_buffer tests/data/buffer_cases.txt > tests/data/buffer_reference.tsv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

GEOSContextHandle_t h;

int ring_count(const GEOSGeometry* g)
{
  int rings = 0;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
    rings += 1 + GEOSGetNumInteriorRings_r(h, GEOSGetGeometryN_r(h, g, i));
  return GEOSisEmpty_r(h, g) ? 0 : rings;
}

void emit(const std::string& wkt, double distance)
{
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSGeometry* in = GEOSWKTReader_read_r(h, reader, wkt.c_str());
  GEOSWKTReader_destroy_r(h, reader);
  if (in == nullptr) {
    std::cerr << "unreadable: " << wkt << "\n";
    return;
  }
  GEOSBufferParams* params = GEOSBufferParams_create_r(h);
  GEOSBufferParams_setQuadrantSegments_r(h, params, 24);
  GEOSGeometry* out = GEOSBufferWithParams_r(h, in, params, distance);
  double area = 0.0, xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  GEOSArea_r(h, out, &area);
  if (!GEOSisEmpty_r(h, out)) {
    GEOSGeom_getXMin_r(h, out, &xmin);
    GEOSGeom_getYMin_r(h, out, &ymin);
    GEOSGeom_getXMax_r(h, out, &xmax);
    GEOSGeom_getYMax_r(h, out, &ymax);
  }
  std::printf("%s\t%.17g\t%.17g\t%d\t%.17g %.17g %.17g %.17g\n", wkt.c_str(), distance, area,
              ring_count(out), xmin, ymin, xmax, ymax);
  GEOSGeom_destroy_r(h, out);
  GEOSBufferParams_destroy_r(h, params);
  GEOSGeom_destroy_r(h, in);
}

// A walk eastwards that doubles back often enough to cross itself at
// distance 2; coordinates on a 1e-4 grid.
std::string walk(std::mt19937& rng, int n)
{
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::string s = "LINESTRING (";
  double x = 0.0, y = 0.0;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s%.4f %.4f", i ? ", " : "", x, y);
    s += buf;
    x += 0.3 + 1.5 * u(rng);
    y += 2.0 * u(rng);
  }
  return s + ")";
}

// A closed wavy line of n vertices about (1000, 1000), its last vertex
// repeating its first: long enough to be prepared in several runs.
std::string wavy_loop(int n)
{
  std::string s = "LINESTRING (";
  char buf[64];
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * (i % n) / n;
    const double r = 30.0 + 4.0 * std::sin(7.0 * a);
    std::snprintf(buf, sizeof buf, "%s%.4f %.4f", i ? ", " : "", 1000.0 + r * std::cos(a),
                  1000.0 + r * std::sin(a));
    s += buf;
  }
  return s + ")";
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: gen_buffer cases.txt\n";
    return 2;
  }
  h = GEOS_init_r();
  std::printf(
      "# made by: g++ -std=c++17 tests/tools/gen_buffer_fixtures.cc -lgeos_c -o /tmp/gen_buffer && "
      "/tmp/gen_buffer tests/data/buffer_cases.txt > tests/data/buffer_reference.tsv\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::size_t tab = line.find('\t');
    emit(line.substr(0, tab), std::stod(line.substr(tab + 1)));
  }
  std::mt19937 rng(65);
  for (int n : {90, 90, 120, 200, 400})
    emit(walk(rng, n), 2.0);
  emit(wavy_loop(300), 2.0);
  emit(wavy_loop(300), 12.0);
  GEOS_finish_r(h);
  return 0;
}
