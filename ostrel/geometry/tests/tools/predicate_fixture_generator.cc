// Writes predicate_cases.txt: for every pair of data/predicate_pairs.txt and for
// seeded random pairs on an integer grid, GEOS's DE-9IM matrix (GEOSRelate)
// and its eight named predicates. "ENVELOPE (xmin ymin xmax ymax)" is given
// to GEOS as the polygon, line or point it is by shape.
// Build and run (from tests/tools):
//   g++ -std=c++17 predicate_fixture_generator.cc -lgeos_c -o /tmp/predgen && /tmp/predgen
//   ../data/predicate_pairs.txt > ../data/predicate_cases.txt
#include "geos_predicate_row.h"

#include <geos_c.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Small shapes on a 0..8 grid, so that shared vertices, collinear
// stretches and touching corners are common.
std::string random_geometry(std::mt19937& rng)
{
  std::uniform_int_distribution<int> c(0, 8), kind(0, 4);
  auto pt = [&] { return std::to_string(c(rng)) + " " + std::to_string(c(rng)); };
  switch (kind(rng)) {
  case 0: {
    int x0 = c(rng), y0 = c(rng), x1 = c(rng), y1 = c(rng);
    if (x0 == x1)
      x1 = x0 + 1;
    if (y0 == y1)
      y1 = y0 + 1;
    if (x0 > x1)
      std::swap(x0, x1);
    if (y0 > y1)
      std::swap(y0, y1);
    char buf[160];
    std::snprintf(buf, sizeof buf, "POLYGON ((%d %d, %d %d, %d %d, %d %d, %d %d))", x0, y0, x0, y1,
                  x1, y1, x1, y0, x0, y0);
    return buf;
  }
  case 1: {
    for (;;) {
      int x[3], y[3];
      for (int i = 0; i < 3; ++i)
        x[i] = c(rng), y[i] = c(rng);
      const long cross = static_cast<long>(x[1] - x[0]) * (y[2] - y[0]) -
                         static_cast<long>(y[1] - y[0]) * (x[2] - x[0]);
      if (cross == 0)
        continue;
      char buf[160];
      std::snprintf(buf, sizeof buf, "POLYGON ((%d %d, %d %d, %d %d, %d %d))", x[0], y[0], x[1],
                    y[1], x[2], y[2], x[0], y[0]);
      return buf;
    }
  }
  case 2:
  case 3: {
    std::uniform_int_distribution<int> n(2, 4);
    const int count = n(rng);
    std::string s = "LINESTRING (";
    std::string prev;
    for (int i = 0; i < count;) {
      std::string p = pt();
      if (p == prev)
        continue;
      s += (i ? ", " : "") + p;
      prev = p;
      ++i;
    }
    return s + ")";
  }
  default: {
    std::uniform_int_distribution<int> n(1, 3);
    const int count = n(rng);
    if (count == 1)
      return "POINT (" + pt() + ")";
    std::string s = "MULTIPOINT (";
    for (int i = 0; i < count; ++i)
      s += (i ? ", " : "") + std::string("(") + pt() + ")";
    return s + ")";
  }
  }
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: predgen predicate_pairs.txt\n");
    return 2;
  }
  h = GEOS_init_r();
  std::printf("# Made by tools/predicate_fixture_generator.cc with GEOS %s:\n", GEOSversion());
  std::printf("# g++ -std=c++17 predicate_fixture_generator.cc -lgeos_c -o /tmp/predgen && "
              "/tmp/predgen ../data/predicate_pairs.txt > ../data/predicate_cases.txt\n");
  std::printf(
      "# a\tb\tGEOSRelate\tequals disjoint intersects touches crosses within contains overlaps\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto bar = line.find('|');
    emit(trim(line.substr(0, bar)), trim(line.substr(bar + 1)));
  }
  std::mt19937 rng(20261219);
  for (int i = 0; i < 300; ++i) {
    const std::string a = random_geometry(rng);
    const std::string b = random_geometry(rng);
    emit(a, b);
  }
  GEOS_finish_r(h);
  return 0;
}
