// The rows the geometry fixture generators write from GEOS: a pair of WKT
// texts, GEOS's DE-9IM matrix (GEOSRelate) and its eight named predicates,
// tab-separated, as the relate tests read them. "ENVELOPE (xmin ymin xmax
// ymax)" is given to GEOS as the polygon, line or point it is by shape.
// Included by the generators in this folder, each built as one file.
#pragma once

#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

GEOSContextHandle_t h;

std::string geos_text(const std::string& text)
{
  double x0, y0, x1, y1;
  if (std::sscanf(text.c_str(), "ENVELOPE (%lf %lf %lf %lf)", &x0, &y0, &x1, &y1) != 4)
    return text;
  char buf[256];
  if (x0 == x1 && y0 == y1)
    std::snprintf(buf, sizeof buf, "POINT (%.17g %.17g)", x0, y0);
  else if (x0 == x1 || y0 == y1)
    std::snprintf(buf, sizeof buf, "LINESTRING (%.17g %.17g, %.17g %.17g)", x0, y0, x1, y1);
  else
    std::snprintf(buf, sizeof buf,
                  "POLYGON ((%.17g %.17g, %.17g %.17g, %.17g %.17g, %.17g %.17g, %.17g %.17g))", x0,
                  y0, x0, y1, x1, y1, x1, y0, x0, y0);
  return buf;
}

GEOSGeometry* read(const std::string& text)
{
  GEOSWKTReader* r = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, r, geos_text(text).c_str());
  GEOSWKTReader_destroy_r(h, r);
  return g;
}

void emit(const std::string& a, const std::string& b)
{
  GEOSGeometry* ga = read(a);
  GEOSGeometry* gb = read(b);
  if (!ga || !gb) {
    std::fprintf(stderr, "unreadable: %s | %s\n", a.c_str(), b.c_str());
    std::exit(1);
  }
  char* matrix = GEOSRelate_r(h, ga, gb);
  const char flags[] = {GEOSEquals_r(h, ga, gb) ? '1' : '0',
                        GEOSDisjoint_r(h, ga, gb) ? '1' : '0',
                        GEOSIntersects_r(h, ga, gb) ? '1' : '0',
                        GEOSTouches_r(h, ga, gb) ? '1' : '0',
                        GEOSCrosses_r(h, ga, gb) ? '1' : '0',
                        GEOSWithin_r(h, ga, gb) ? '1' : '0',
                        GEOSContains_r(h, ga, gb) ? '1' : '0',
                        GEOSOverlaps_r(h, ga, gb) ? '1' : '0',
                        '\0'};
  std::printf("%s\t%s\t%s\t%s\n", a.c_str(), b.c_str(), matrix, flags);
  GEOSFree_r(h, matrix);
  GEOSGeom_destroy_r(h, ga);
  GEOSGeom_destroy_r(h, gb);
}

std::string trim(const std::string& s)
{
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

} // namespace
