// Writes union_empty_operands.tsv: for each pair of data/union_empty_pairs.txt
// (one operand or both empty), the union GEOS computes (GEOSUnion), an
// independent reference. Lines are "A<TAB>B<TAB>union" with WKT geometries.
// Build and run (from tests/tools):
//   g++ -std=c++17 union_empty_fixture_generator.cc -lgeos_c -o /tmp/union_empty &&
//   /tmp/union_empty ../data/union_empty_pairs.txt > ../data/union_empty_operands.tsv
#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: union_empty pairs.txt\n");
    return 2;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSWKTWriter* writer = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, writer, 1);
  std::printf(
      "# made by: g++ -std=c++17 union_empty_fixture_generator.cc -lgeos_c -o /tmp/union_empty && "
      "/tmp/union_empty ../data/union_empty_pairs.txt > ../data/union_empty_operands.tsv\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto bar = line.find(" | ");
    const std::string a = line.substr(0, bar), b = line.substr(bar + 3);
    GEOSGeometry* ga = GEOSWKTReader_read_r(h, reader, a.c_str());
    GEOSGeometry* gb = GEOSWKTReader_read_r(h, reader, b.c_str());
    if (!ga || !gb) {
      std::fprintf(stderr, "unreadable: %s\n", line.c_str());
      return 1;
    }
    GEOSGeometry* u = GEOSUnion_r(h, ga, gb);
    char* text = GEOSWKTWriter_write_r(h, writer, u);
    std::printf("%s\t%s\t%s\n", a.c_str(), b.c_str(), text);
    GEOSFree_r(h, text);
    GEOSGeom_destroy_r(h, u);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOSWKTWriter_destroy_r(h, writer);
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
  return 0;
}
