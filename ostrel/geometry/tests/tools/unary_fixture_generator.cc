// Writes unary_cases.tsv: for each line "operation | WKT | parameter" of
// data/unary_inputs.txt, what GEOS, an independent reference, answers:
// hull (GEOSConvexHull), simple (GEOSisSimple, 1 or 0), valid (GEOSisValid,
// 1 or 0), simplify
// (GEOSSimplify, Douglas-Peucker at the parameter) and
// simplify_preserving (GEOSTopologyPreserveSimplify). Lines are
// "operation<TAB>WKT<TAB>parameter<TAB>answer", the answer as WKT or 0/1.
// Build and run (from tests/tools):
//   g++ -std=c++17 unary_fixture_generator.cc -lgeos_c -o /tmp/unary && /tmp/unary
//   ../data/unary_inputs.txt > ../data/unary_cases.tsv
#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string trim(const std::string& s)
{
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: unary inputs.txt\n");
    return 2;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSWKTWriter* writer = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, writer, 1);
  std::printf("# made by: g++ -std=c++17 unary_fixture_generator.cc -lgeos_c -o /tmp/unary && "
              "/tmp/unary ../data/unary_inputs.txt > ../data/unary_cases.tsv\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
    const std::string op = trim(line.substr(0, bar1));
    const std::string wkt = trim(
        line.substr(bar1 + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar1 - 1));
    const std::string param = bar2 == std::string::npos ? "0" : trim(line.substr(bar2 + 1));
    GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, wkt.c_str());
    if (!g) {
      std::fprintf(stderr, "unreadable: %s\n", line.c_str());
      return 1;
    }
    std::string answer;
    GEOSGeometry* out = nullptr;
    if (op == "hull")
      out = GEOSConvexHull_r(h, g);
    else if (op == "simplify")
      out = GEOSSimplify_r(h, g, std::atof(param.c_str()));
    else if (op == "simplify_preserving")
      out = GEOSTopologyPreserveSimplify_r(h, g, std::atof(param.c_str()));
    else if (op == "simple")
      answer = GEOSisSimple_r(h, g) == 1 ? "1" : "0";
    else if (op == "valid")
      answer = GEOSisValid_r(h, g) == 1 ? "1" : "0";
    else {
      std::fprintf(stderr, "unknown operation: %s\n", op.c_str());
      return 1;
    }
    if (out) {
      char* text = GEOSWKTWriter_write_r(h, writer, out);
      answer = text;
      GEOSFree_r(h, text);
      GEOSGeom_destroy_r(h, out);
    }
    std::printf("%s\t%s\t%s\t%s\n", op.c_str(), wkt.c_str(), param.c_str(), answer.c_str());
    GEOSGeom_destroy_r(h, g);
  }
  GEOSWKTWriter_destroy_r(h, writer);
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
  return 0;
}
