// Writes tests/data/relate_reference.tsv: for each pair of the committed
// list tests/data/relate_pairs.txt and for seeded random pairs on a small
// integer grid (every pairing of polygon, polyline, multipoint and point),
// the DE-9IM matrix GEOS computes (GEOSRelate), an independent reference.
// Lines are "A<TAB>B<TAB>matrix" with WKT geometries.
// Build and run from ostrel/geometry:
//   g++ -std=c++17 tests/tools/gen_relate_fixtures.cc -lgeos_c -o /tmp/gen_relate &&
//   /tmp/gen_relate tests/data/relate_pairs.txt > tests/data/relate_reference.tsv
#include <geos_c.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

// Every GEOS call here goes through this one context, so main must set it before the first emit
// and finish it only after the last.
GEOSContextHandle_t h;

// Gives back null when GEOS can't parse the text; otherwise the caller owns the geometry and must
// destroy it.
GEOSGeometry* read(const std::string& text)
{
  GEOSWKTReader* r = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, r, text.c_str());
  GEOSWKTReader_destroy_r(h, r);
  return g;
}

std::string pt(int x, int y)
{
  return std::to_string(x) + " " + std::to_string(y);
}

// A clockwise triangle or rectangle on the grid 0..6.
std::string random_polygon(std::mt19937& rng)
{
  std::uniform_int_distribution<int> c(0, 6);
  if (rng() % 2) {
    int x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
    // Equal draws are moved one unit apart, so the rectangle always has area: 3 and 3 become 3 and
    // 4.
    if (x0 == x1)
      x1 = x0 + 1;
    if (y0 == y1)
      y1 = y0 + 1;
    if (x0 > x1)
      std::swap(x0, x1);
    if (y0 > y1)
      std::swap(y0, y1);
    return "POLYGON ((" + pt(x0, y0) + ", " + pt(x0, y1) + ", " + pt(x1, y1) + ", " + pt(x1, y0) +
           ", " + pt(x0, y0) + "))";
  }
  for (;;) {
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = c(rng);
      y[i] = c(rng);
    }
    // Twice the signed area. For (0,0), (1,0), (0,1) it is 1, counter-clockwise; swapping the last
    // two corners makes it -1.
    const long cross = static_cast<long>(x[1] - x[0]) * (y[2] - y[0]) -
                       static_cast<long>(y[1] - y[0]) * (x[2] - x[0]);
    // Corners on one line, or coinciding, enclose nothing, so all three are drawn again.
    if (cross == 0)
      continue;
    if (cross > 0) { // counter-clockwise: turn it round
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
    }
    return "POLYGON ((" + pt(x[0], y[0]) + ", " + pt(x[1], y[1]) + ", " + pt(x[2], y[2]) + ", " +
           pt(x[0], y[0]) + "))";
  }
}

std::string random_polyline(std::mt19937& rng)
{
  std::uniform_int_distribution<int> c(0, 6);
  const int n = 2 + static_cast<int>(rng() % 3);
  std::string s = "LINESTRING (";
  // Lies outside the grid, so the first vertex can never count as a repeat.
  int px = -1, py = -1;
  // The counter moves only when a vertex is kept, so a redraw doesn't shorten the line. Only
  // consecutive repeats are refused; a line may still return to an earlier vertex or cross itself.
  for (int i = 0; i < n;) {
    const int x = c(rng), y = c(rng);
    if (x == px && y == py)
      continue;
    s += (i ? ", " : "") + pt(x, y);
    px = x;
    py = y;
    ++i;
  }
  return s + ")";
}

std::string random_multi_point(std::mt19937& rng)
{
  std::uniform_int_distribution<int> c(0, 6);
  const int n = 1 + static_cast<int>(rng() % 3);
  std::string s = "MULTIPOINT (";
  // Repeated points are kept.
  for (int i = 0; i < n; ++i)
    s += (i ? ", (" : "(") + pt(c(rng), c(rng)) + ")";
  return s + ")";
}

std::string random_point(std::mt19937& rng)
{
  std::uniform_int_distribution<int> c(0, 6);
  return "POINT (" + pt(c(rng), c(rng)) + ")";
}

std::string random_of_kind(int kind, std::mt19937& rng)
{
  switch (kind) {
  case 0:
    return random_polygon(rng);
  case 1:
    return random_polyline(rng);
  case 2:
    return random_multi_point(rng);
  default:
    return random_point(rng);
  }
}

void emit(const std::string& a, const std::string& b)
{
  GEOSGeometry* ga = read(a);
  GEOSGeometry* gb = read(b);
  // One bad pair ends the whole run with status 1, leaving the output cut short after the pairs
  // already printed.
  if (!ga || !gb) {
    std::cerr << "unreadable pair: " << a << " | " << b << "\n";
    std::exit(1);
  }
  char* m = GEOSRelate_r(h, ga, gb);
  std::printf("%s\t%s\t%s\n", a.c_str(), b.c_str(), m);
  // The matrix string was allocated by GEOS, so it goes back through GEOS's own free.
  GEOSFree_r(h, m);
  GEOSGeom_destroy_r(h, ga);
  GEOSGeom_destroy_r(h, gb);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: gen_relate pairs.txt\n";
    return 2;
  }
  h = GEOS_init_r();
  std::printf(
      "# made by: g++ -std=c++17 tests/tools/gen_relate_fixtures.cc -lgeos_c -o /tmp/gen_relate && "
      "/tmp/gen_relate tests/data/relate_pairs.txt > tests/data/relate_reference.tsv\n");
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto bar = line.find('|');
    emit(line.substr(0, bar), line.substr(bar + 1));
  }
  // One generator with a fixed seed feeds all the pairs, so an added or removed draw changes every
  // pair after it.
  std::mt19937 rng(4711);
  // Both orders of two different kinds occur, which matters because swapping the operands
  // transposes the matrix. 4 * 4 * 12 gives 192 pairs.
  for (int ka = 0; ka < 4; ++ka)
    for (int kb = 0; kb < 4; ++kb)
      for (int i = 0; i < 12; ++i) {
        // Separate statements fix that a draws before b; as arguments of one call their order
        // would be left to the compiler.
        const std::string a = random_of_kind(ka, rng);
        const std::string b = random_of_kind(kb, rng);
        emit(a, b);
      }
  GEOS_finish_r(h);
  return 0;
}
