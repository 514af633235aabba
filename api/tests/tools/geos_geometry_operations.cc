// Writes the GEOS answers for the QML geometry operation cases: relations,
// distance and the measures (area, or length for lines) of the overlays.
// Built and run by hand; the fixture's header repeats the command:
//   g++ -O2 -o /tmp/geos_geometry_operations api/tests/tools/geos_geometry_operations.cc -lgeos_c
//   /tmp/geos_geometry_operations api/tests/data/geometry_operation_cases.tsv \
//     > api/tests/data/geometry_operations_geos.tsv
#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// GEOS hands its handlers a printf-style format and arguments, hence the variadic signature.
// Notices and errors are both dropped, so a failed call shows only in what it returns.
void quiet(const char*, ...) {}

// Area for areal results, length otherwise.
double measure(GEOSContextHandle_t h, const GEOSGeometry* g)
{
  double value = 0;
  // Lines and points have area 0 and fall through to the length: a 2 by 3 rectangle gives 6, the
  // line (0 0, 3 4) gives 5, and a point gives 0.
  if (GEOSArea_r(h, g, &value) == 1 && value > 0)
    return value;
  GEOSLength_r(h, g, &value);
  return value;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: geos_geometry_operations cases.tsv\n";
    return 2;
  }
  GEOSContextHandle_t h = initGEOS_r(quiet, quiet);
  std::ifstream in(argv[1]);
  std::printf("# GEOS %s answers for geometry_operation_cases.tsv, made by\n", GEOSversion());
  std::printf("#   g++ -O2 -o /tmp/geos_geometry_operations api/tests/tools/geos_geometry_operations.cc -lgeos_c\n");
  std::printf("#   /tmp/geos_geometry_operations api/tests/data/geometry_operation_cases.tsv\n");
  std::printf("# name\tcontains\tcrosses\tdisjoint\tequals\ttouches\twithin\tdistance\t"
              "intersection\tintersection_dimension\tdifference\tunion\n");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream row(line);
    // Tabs separate the name and the two WKT texts, so the blanks and commas inside the WKT
    // survive. A case row needs at least these three columns.
    for (std::string field; std::getline(row, field, '\t');)
      fields.push_back(field);
    GEOSGeometry* a = GEOSGeomFromWKT_r(h, fields[1].c_str());
    GEOSGeometry* b = GEOSGeomFromWKT_r(h, fields[2].c_str());
    double distance = 0;
    GEOSDistance_r(h, a, b, &distance);
    // Each overlay is a new geometry that this loop owns. The order of a and b matters for the
    // difference, which is the part of a outside b.
    GEOSGeometry* intersection = GEOSIntersection_r(h, a, b);
    GEOSGeometry* difference = GEOSDifference_r(h, a, b);
    GEOSGeometry* both = GEOSUnion_r(h, a, b);
    // The values must keep the order of the header's column names. Seventeen significant digits
    // let a double be read back unchanged.
    std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.17g\t%.17g\t%d\t%.17g\t%.17g\n", fields[0].c_str(),
                GEOSContains_r(h, a, b), GEOSCrosses_r(h, a, b), GEOSDisjoint_r(h, a, b), GEOSEquals_r(h, a, b),
                GEOSTouches_r(h, a, b), GEOSWithin_r(h, a, b), distance, measure(h, intersection),
                GEOSGeom_getDimensions_r(h, intersection), measure(h, difference), measure(h, both));
    GEOSGeom_destroy_r(h, intersection);
    GEOSGeom_destroy_r(h, difference);
    GEOSGeom_destroy_r(h, both);
    GEOSGeom_destroy_r(h, a);
    GEOSGeom_destroy_r(h, b);
  }
  // The context goes last, since every destroy call above still uses it.
  finishGEOS_r(h);
  return 0;
}
