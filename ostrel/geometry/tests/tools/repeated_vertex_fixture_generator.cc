// Writes repeated_vertex_cases.txt: each pair of data/repeated_vertex_pairs.txt
// as given, then with a vertex of every path of the first geometry repeated
// 2 to 6 times at its start, in its middle and at its end (for a ring the
// start and the end are both its closing vertex), in both operand orders.
// Each line holds GEOS's DE-9IM matrix (GEOSRelate) and its eight named
// predicates, in the columns of predicate_cases.txt.
// Build and run (from tests/tools):
//   g++ -std=c++17 repeated_vertex_fixture_generator.cc -lgeos_c -o /tmp/repgen &&
//   /tmp/repgen ../data/repeated_vertex_pairs.txt > ../data/repeated_vertex_cases.txt
#include "geos_predicate_row.h"

#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The WKT with the vertex at `where` (0 start, 1 middle, 2 end) of every
// innermost coordinate list written `times` times; empty when the lists are
// too short to have a middle vertex of their own.
std::string repeated(const std::string& wkt, int where, int times)
{
  std::string out;
  std::size_t i = 0;
  while (i < wkt.size()) {
    const std::size_t open = wkt.find('(', i);
    if (open == std::string::npos) {
      out += wkt.substr(i);
      break;
    }
    const std::size_t close = wkt.find(')', open);
    const std::size_t inner = wkt.find('(', open + 1);
    if (inner != std::string::npos && inner < close) { // not innermost yet
      out += wkt.substr(i, inner - i);
      i = inner;
      continue;
    }
    out += wkt.substr(i, open + 1 - i);
    std::vector<std::string> points;
    for (std::size_t p = open + 1; p < close;) {
      const std::size_t comma = std::min(wkt.find(',', p), close);
      points.push_back(trim(wkt.substr(p, comma - p)));
      p = comma + 1;
    }
    const std::size_t n = points.size();
    if (where == 1 && n < 3)
      return std::string();
    const std::size_t at = where == 0 ? 0 : where == 1 ? n / 2 : n - 1;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at),
                  static_cast<std::size_t>(times - 1), points[at]);
    for (std::size_t k = 0; k < points.size(); ++k)
      out += (k ? ", " : "") + points[k];
    out += ')';
    i = close + 1;
  }
  return out;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: repgen repeated_vertex_pairs.txt\n");
    return 2;
  }
  h = GEOS_init_r();
  std::printf("# Made by tools/repeated_vertex_fixture_generator.cc with GEOS %s:\n",
              GEOSversion());
  std::printf("# g++ -std=c++17 repeated_vertex_fixture_generator.cc -lgeos_c -o /tmp/repgen && "
              "/tmp/repgen ../data/repeated_vertex_pairs.txt > "
              "../data/repeated_vertex_cases.txt\n");
  std::printf(
      "# a\tb\tGEOSRelate\tequals disjoint intersects touches crosses within contains overlaps\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto bar = line.find('|');
    const std::string a = trim(line.substr(0, bar)), b = trim(line.substr(bar + 1));
    emit(a, b);
    for (int where = 0; where < 3; ++where)
      for (int times = 2; times <= 6; ++times) {
        const std::string r = repeated(a, where, times);
        if (r.empty())
          continue;
        emit(r, b);
        emit(b, r);
      }
  }
  GEOS_finish_r(h);
  return 0;
}
