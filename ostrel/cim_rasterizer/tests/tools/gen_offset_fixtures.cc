// Writes tests/data/offset_reference.tsv: the one-sided offset curves that
// GEOS's GEOSOffsetCurve (an independent reference; its positive side is
// the left of travel, as the offset-curve effect's) gives for the lines of
// tests/data/offset_cases.txt: for "round" and "miter" the copies at 1, 2,
// ... count times the distance, for "taper" the curves at plus and minus
// half the width with mitred joins, which the tapered ring runs along, and
// for "arrow" the left and right sides of an open arrow's shaft: the curves
// at plus and minus half the width, round joins, of the line's piece up to
// one width before its end (the piece made of GEOSInterpolate's point
// there and the vertices GEOSProject places before it).
// Round joins use 64 segments per quarter circle, so GEOS's arcs lie well
// within the effects' flattening of 0.03. Lines are
// "kind<TAB>vertices<TAB>numbers<TAB>curves", curves as "x y" pairs joined
// by ';', one curve per '|'.
// Build and run from ostrel/cim_rasterizer:
//   g++ -std=c++17 tests/tools/gen_offset_fixtures.cc -lgeos_c -o /tmp/gen_offset &&
//   /tmp/gen_offset tests/data/offset_cases.txt > tests/data/offset_reference.tsv
#include <geos_c.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

GEOSContextHandle_t h;

std::string coordinates(const GEOSGeometry* g)
{
  std::string out;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  for (unsigned i = 0; i < n; ++i) {
    double x, y;
    GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
    char text[80];
    std::snprintf(text, sizeof text, "%s%.17g %.17g", i ? ";" : "", x, y);
    out += text;
  }
  return out;
}

// The piece of the line from its start to the distance.
GEOSGeometry* head_cut(const GEOSGeometry* line, double to)
{
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, line);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  std::vector<double> xy;
  for (unsigned i = 0; i < n; ++i) {
    double x, y;
    GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
    GEOSGeometry* v = GEOSGeom_createPointFromXY_r(h, x, y);
    const double d = GEOSProject_r(h, line, v);
    GEOSGeom_destroy_r(h, v);
    if (d < to) {
      xy.push_back(x);
      xy.push_back(y);
    }
  }
  GEOSGeometry* end = GEOSInterpolate_r(h, line, to);
  double x, y;
  GEOSGeomGetX_r(h, end, &x);
  GEOSGeomGetY_r(h, end, &y);
  GEOSGeom_destroy_r(h, end);
  xy.push_back(x);
  xy.push_back(y);
  GEOSCoordSequence* out = GEOSCoordSeq_create_r(h, static_cast<unsigned>(xy.size() / 2), 2);
  for (unsigned i = 0; i < xy.size() / 2; ++i)
    GEOSCoordSeq_setXY_r(h, out, i, xy[2 * i], xy[2 * i + 1]);
  return GEOSGeom_createLineString_r(h, out);
}

std::string offset(const GEOSGeometry* line, double distance, int join)
{
  GEOSGeometry* curve = GEOSOffsetCurve_r(h, line, distance, 64, join, 1000.0);
  const std::string out =
      curve && GEOSGeomTypeId_r(h, curve) == GEOS_LINESTRING ? coordinates(curve) : "";
  GEOSGeom_destroy_r(h, curve);
  return out;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: gen_offset_fixtures offset_cases.txt\n";
    return 2;
  }
  h = GEOS_init_r();
  std::printf("# Made by tests/tools/gen_offset_fixtures.cc with GEOS %s from offset_cases.txt:\n",
              GEOSversion());
  std::printf(
      "#   g++ -std=c++17 tests/tools/gen_offset_fixtures.cc -lgeos_c -o /tmp/gen_offset && "
      "/tmp/gen_offset tests/data/offset_cases.txt > tests/data/offset_reference.tsv\n");
  std::ifstream in(argv[1]);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#')
      continue;
    std::stringstream ss(text);
    std::string kind, vertices, numbers;
    std::getline(ss, kind, '\t');
    std::getline(ss, vertices, '\t');
    std::getline(ss, numbers, '\t');
    std::string wkt = "LINESTRING (";
    for (char c : vertices)
      wkt += c == ';' ? ',' : c;
    wkt += ")";
    GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
    GEOSGeometry* line = GEOSWKTReader_read_r(h, reader, wkt.c_str());
    GEOSWKTReader_destroy_r(h, reader);
    std::stringstream values(numbers);
    double a = 0, b = 0;
    values >> a >> b;
    std::string curves;
    if (kind == "arrow") {
      double length = 0;
      GEOSLength_r(h, line, &length);
      GEOSGeometry* shaft = head_cut(line, length - a);
      curves = offset(shaft, a / 2, GEOSBUF_JOIN_ROUND) + "|" +
               offset(shaft, -a / 2, GEOSBUF_JOIN_ROUND);
      GEOSGeom_destroy_r(h, shaft);
    } else if (kind == "taper") {
      curves =
          offset(line, a / 2, GEOSBUF_JOIN_MITRE) + "|" + offset(line, -a / 2, GEOSBUF_JOIN_MITRE);
    } else {
      const int join = kind == "round" ? GEOSBUF_JOIN_ROUND : GEOSBUF_JOIN_MITRE;
      for (int k = 1; k <= static_cast<int>(b); ++k)
        curves += (k > 1 ? "|" : "") + offset(line, k * a, join);
    }
    std::printf("%s\t%s\t%s\t%s\n", kind.c_str(), vertices.c_str(), numbers.c_str(),
                curves.c_str());
    GEOSGeom_destroy_r(h, line);
  }
  GEOS_finish_r(h);
  return 0;
}
