// Writes tests/data/walk_reference.tsv: positions along lines, pieces of
// lines, the dashes of a template and the markers of a stretched template,
// all as GEOS finds them with its linear referencing (GEOSInterpolate for a
// point at a distance, GEOSProject for a vertex's distance), an independent
// reference for the path walker and the operators built on it. A piece is
// the point at its start, the vertices strictly inside it and the point at
// its end. Lines are "kind<TAB>vertices<TAB>numbers<TAB>result", results
// as "x y" pairs joined by ';', pieces joined by '|'.
// Build and run from ostrel/cim_rasterizer:
//   g++ -std=c++17 tests/tools/gen_walk_fixtures.cc -lgeos_c -o /tmp/gen_walk && /tmp/gen_walk
//   tests/data/walk_cases.txt > tests/data/walk_reference.tsv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

GEOSContextHandle_t h;

std::vector<double> numbers(const std::string& text)
{
  std::vector<double> out;
  std::stringstream ss(text);
  double v;
  while (ss >> v)
    out.push_back(v);
  return out;
}

GEOSGeometry* read_line(const std::string& vertices)
{
  std::string wkt = "LINESTRING (";
  for (char c : vertices)
    wkt += c == ';' ? ',' : c;
  wkt += ")";
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, wkt.c_str());
  GEOSWKTReader_destroy_r(h, reader);
  return g;
}

std::string point_at(const GEOSGeometry* line, double d)
{
  GEOSGeometry* p = GEOSInterpolate_r(h, line, d);
  double x = 0, y = 0;
  GEOSGeomGetX_r(h, p, &x);
  GEOSGeomGetY_r(h, p, &y);
  GEOSGeom_destroy_r(h, p);
  char text[80];
  std::snprintf(text, sizeof text, "%.17g %.17g", x, y);
  return text;
}

// The piece between from and to.
std::string piece(const GEOSGeometry* line, double from, double to)
{
  std::string out = point_at(line, from);
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, line);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  for (unsigned i = 0; i < n; ++i) {
    double x, y;
    GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
    GEOSGeometry* v = GEOSGeom_createPointFromXY_r(h, x, y);
    const double d = GEOSProject_r(h, line, v);
    GEOSGeom_destroy_r(h, v);
    // A repeated vertex projects to its first place; each is kept once.
    if (d > from && d < to && (i == 0 || [&] {
          double px, py;
          GEOSCoordSeq_getXY_r(h, seq, i - 1, &px, &py);
          return px != x || py != y;
        }())) {
      char text[80];
      std::snprintf(text, sizeof text, ";%.17g %.17g", x, y);
      out += text;
    }
  }
  return out + ";" + point_at(line, to);
}

void emit(const std::string& kind, const std::string& vertices, const std::string& parameters)
{
  GEOSGeometry* line = read_line(vertices);
  if (!line) {
    std::cerr << "unreadable: " << vertices << "\n";
    return;
  }
  double length = 0;
  GEOSLength_r(h, line, &length);
  const std::vector<double> v = numbers(parameters);
  std::string result;
  if (kind == "along") {
    for (double d : v)
      result += (result.empty() ? "" : ";") + point_at(line, d);
  } else if (kind == "sub") {
    result = piece(line, v[0], std::min(v[1], length));
  } else if (kind == "dash") {
    // Dashes start at every multiple of the template's length.
    const double p = v[0] + v[1];
    for (double start = 0; start < length; start += p)
      result += (result.empty() ? "" : "|") + piece(line, start, std::min(start + v[0], length));
  } else if (kind == "markers") {
    // A whole number of steps, stretched to end on the last vertex.
    const double count = std::max(1.0, std::floor(length / v[0] + 0.5));
    for (int k = 0; k <= count; ++k)
      result +=
          (result.empty() ? "" : ";") + point_at(line, k == count ? length : k * length / count);
  }
  std::printf("%s\t%s\t%s\t%s\n", kind.c_str(), vertices.c_str(), parameters.c_str(),
              result.c_str());
  GEOSGeom_destroy_r(h, line);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: gen_walk_fixtures walk_cases.txt\n";
    return 2;
  }
  h = GEOS_init_r();
  std::printf("# Made by tests/tools/gen_walk_fixtures.cc with GEOS %s from walk_cases.txt:\n",
              GEOSversion());
  std::printf("#   g++ -std=c++17 tests/tools/gen_walk_fixtures.cc -lgeos_c -o /tmp/gen_walk && "
              "/tmp/gen_walk tests/data/walk_cases.txt > tests/data/walk_reference.tsv\n");
  std::ifstream in(argv[1]);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#')
      continue;
    std::stringstream ss(text);
    std::string kind, vertices, parameters;
    std::getline(ss, kind, '\t');
    std::getline(ss, vertices, '\t');
    std::getline(ss, parameters, '\t');
    emit(kind, vertices, parameters);
  }
  GEOS_finish_r(h);
  return 0;
}
