// Writes segment_crossings.csv: hard crossing pairs of line segments (nearly
// parallel, crossing close to an end, far from the origin, very short) with
// the crossing point and its fractions along both segments from GEOS (an
// independent reference).
// Build and run: g++ -std=c++17 segment_crossings_generator.cc -lgeos_c -o /tmp/gen && /tmp/gen >
// segment_crossings.csv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

GEOSGeometry* line(GEOSContextHandle_t h, const double* c)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
  GEOSCoordSeq_setXY_r(h, seq, 0, c[0], c[1]);
  GEOSCoordSeq_setXY_r(h, seq, 1, c[2], c[3]);
  return GEOSGeom_createLineString_r(h, seq);
}

} // namespace

int main()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937_64 rng(20261219);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::printf("# made by: g++ -std=c++17 segment_crossings_generator.cc -lgeos_c -o /tmp/gen && "
              "/tmp/gen\n");
  std::printf("kind,ax1,ay1,ax2,ay2,bx1,by1,bx2,by2,x,y,ta,tb\n");
  const char* kinds[] = {"near-parallel", "near-an-end", "far-from-origin", "short"};
  int written[4] = {0, 0, 0, 0};
  while (written[0] + written[1] + written[2] + written[3] < 32) {
    int kind = static_cast<int>(rng() % 4);
    if (written[kind] == 8)
      continue;
    // A crossing point, two directions and where along each segment it lies.
    double scale = kind == 3 ? 1e-6 : 10.0;
    double offset = kind == 2 ? 1e6 : 0.0;
    double px = offset + scale * u(rng), py = offset + scale * u(rng);
    double angle_a = 6.283185307179586 * u(rng);
    double angle_b = angle_a + (kind == 0 ? 1e-4 + 1e-3 * u(rng) : 0.3 + 2.5 * u(rng));
    double ta = kind == 1 ? 1e-7 * (1 + u(rng)) : 0.1 + 0.8 * u(rng);
    double tb = 0.1 + 0.8 * u(rng);
    double la = scale * (0.5 + u(rng)), lb = scale * (0.5 + u(rng));
    double a[4] = {px - ta * la * std::cos(angle_a), py - ta * la * std::sin(angle_a), 0, 0};
    a[2] = a[0] + la * std::cos(angle_a);
    a[3] = a[1] + la * std::sin(angle_a);
    double b[4] = {px - tb * lb * std::cos(angle_b), py - tb * lb * std::sin(angle_b), 0, 0};
    b[2] = b[0] + lb * std::cos(angle_b);
    b[3] = b[1] + lb * std::sin(angle_b);
    GEOSGeometry* ga = line(h, a);
    GEOSGeometry* gb = line(h, b);
    GEOSGeometry* x = GEOSIntersection_r(h, ga, gb);
    if (x != nullptr && GEOSGeomTypeId_r(h, x) == GEOS_POINT && !GEOSisEmpty_r(h, x)) {
      double qx, qy;
      GEOSGeomGetX_r(h, x, &qx);
      GEOSGeomGetY_r(h, x, &qy);
      double fa = GEOSProjectNormalized_r(h, ga, x);
      double fb = GEOSProjectNormalized_r(h, gb, x);
      std::printf("%s,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n",
                  kinds[kind], a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], qx, qy, fa, fb);
      ++written[kind];
    }
    if (x != nullptr)
      GEOSGeom_destroy_r(h, x);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
}
