// Throughput of the geodesic inverse and direct problems and of MGRS writing
// and reading (operations per second). Where GeographicLib is installed, its
// inverse and direct problems run beside ours on the same pairs (in degrees).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "pe/geodesy.h"
#include "pe/notation.h"

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

namespace {

// Times the geodesic problems at one pair per iteration and the MGRS conversions at 4096 points
// per iteration, which is why the two groups count their items differently. Input is built before
// the timed loop. Pairs yields the same radians on every run; our geodesic calls take them as they
// are, while GeographicLib and the MGRS calls get them divided by kDeg. The one-zone benchmark
// lays out its own grid instead, and the reading benchmark first writes the strings it will parse.
// kA and kE2 are the WGS84 ellipsoid, the one the GeographicLib benchmarks select, so both sides
// solve the same problem.
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943799901413165;
constexpr double kDeg = 0.017453292519943295;
constexpr int kPairs = 4096;

// Reproducible pseudo-random pairs spread over the globe (no near-antipodal ones).
struct Pairs {
  // Four radians per pair, in the order longitude 1, latitude 1, longitude 2, latitude 2; pair i
  // starts at v[4 * i].
  std::vector<double> v;
  Pairs() : v(4 * kPairs)
  {
    unsigned s = 12345u;
    auto next = [&s]() {
      // Unsigned arithmetic wraps, so the generator needs no explicit modulus. Dropping the low 8
      // bits of a 32-bit state leaves 24, and dividing by 2^24 gives a value from 0 up to, but not
      // including, 1.
      s = s * 1664525u + 1013904223u;
      return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < kPairs; ++i) {
      v[4 * i] = (next() * 360.0 - 180.0) * kDeg;
      v[4 * i + 1] = (next() * 170.0 - 85.0) * kDeg;
      // The second longitude stays within 60 degrees of the first, which keeps the points far from
      // antipodal. It isn't wrapped: 170 plus 50 is stored as 220 degrees.
      v[4 * i + 2] = v[4 * i] + (next() * 120.0 - 60.0) * kDeg;
      v[4 * i + 3] = (next() * 170.0 - 85.0) * kDeg;
    }
  }
};

void BM_geodesic_inverse(benchmark::State& state)
{
  Pairs p;
  int i = 0;
  for (auto _ : state) {
    const double* q = &p.v[4 * i];
    double s, a1, a2;
    pe_geodesic_distance(kA, kE2, q[0], q[1], q[2], q[3], &s, &a1, &a2);
    benchmark::DoNotOptimize(s);
    i = (i + 1) % kPairs;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_geodesic_direct(benchmark::State& state)
{
  Pairs p;
  int i = 0;
  for (auto _ : state) {
    const double* q = &p.v[4 * i];
    double l, f;
    // The distance grows with i, from 1,000 km to 5,095 km at i = 4095. The pair's second
    // longitude, q[2], serves here as the starting azimuth.
    pe_geodesic_coordinate(kA, kE2, q[0], q[1], 1e6 + 1e3 * i, q[2], &l, &f);
    benchmark::DoNotOptimize(l);
    i = (i + 1) % kPairs;
  }
  state.SetItemsProcessed(state.iterations());
}

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
// The same pairs in degrees, converted before timing.
struct Pairs_in_degrees {
  std::vector<double> v;
  Pairs_in_degrees()
  {
    Pairs p;
    v = p.v;
    for (double& x : v)
      x /= kDeg;
  }
};

void BM_geographiclib_inverse(benchmark::State& state)
{
  Pairs_in_degrees p;
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  int i = 0;
  for (auto _ : state) {
    const double* q = &p.v[4 * i];
    double s, a1, a2;
    // GeographicLib takes latitude before longitude, so the indices swap within each point.
    g.Inverse(q[1], q[0], q[3], q[2], s, a1, a2);
    benchmark::DoNotOptimize(s);
    i = (i + 1) % kPairs;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_geographiclib_direct(benchmark::State& state)
{
  Pairs_in_degrees p;
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  int i = 0;
  for (auto _ : state) {
    const double* q = &p.v[4 * i];
    double l, f;
    // Latitude comes first in the results too, hence f before l. Distance and azimuth follow
    // BM_geodesic_direct, with the azimuth in degrees.
    g.Direct(q[1], q[0], q[2], 1e6 + 1e3 * i, f, l);
    benchmark::DoNotOptimize(l);
    i = (i + 1) % kPairs;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_geographiclib_inverse);
BENCHMARK(BM_geographiclib_direct);
#endif

void BM_mgrs_write(benchmark::State& state)
{
  Pairs p;
  std::vector<double> pts(2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    // Only the first point of each pair is used. Its latitude reaches 85 degrees either way, so
    // some points can fall outside the UTM limits of 80 south and 84 north, in the polar part of
    // MGRS.
    pts[2 * i] = p.v[4 * i] / kDeg;
    pts[2 * i + 1] = p.v[4 * i + 1] / kDeg;
  }
  // One block holds all the text, PE_MGRS_MAX characters per point. The entries of strings point
  // into it, so it must not be resized while they are in use.
  std::vector<char> text(kPairs * PE_MGRS_MAX);
  std::vector<char*> strings(kPairs);
  for (int i = 0; i < kPairs; ++i)
    strings[i] = &text[i * PE_MGRS_MAX];
  for (auto _ : state) {
    int n = pe_geog_to_mgrs(nullptr, kPairs, reinterpret_cast<const double(*)[2]>(pts.data()), 5, 0,
                            strings.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

// Points of one zone: the zone's projection and constants are set up once.
void BM_mgrs_write_one_zone(benchmark::State& state)
{
  std::vector<double> pts(2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    // 64 columns by 64 rows. Longitude runs from 12 to 17.90625, short of the zone edge at 18, and
    // latitude from 1 to 69.90625, below the irregular zones that start at 72. For i = 100 the
    // column is 36 and the row 1, giving 15.375 and 2.09375.
    pts[2 * i] = 12.0 + 6.0 * (i % 64) / 64.0;
    pts[2 * i + 1] = 1.0 + 70.0 * (i / 64) / 64.0;
  }
  std::vector<char> text(kPairs * PE_MGRS_MAX);
  std::vector<char*> strings(kPairs);
  for (int i = 0; i < kPairs; ++i)
    strings[i] = &text[i * PE_MGRS_MAX];
  for (auto _ : state) {
    int n = pe_geog_to_mgrs(nullptr, kPairs, reinterpret_cast<const double(*)[2]>(pts.data()), 5, 0,
                            strings.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_mgrs_read(benchmark::State& state)
{
  Pairs p;
  std::vector<double> pts(2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    pts[2 * i] = p.v[4 * i] / kDeg;
    pts[2 * i + 1] = p.v[4 * i + 1] / kDeg;
  }
  std::vector<char> text(kPairs * PE_MGRS_MAX);
  std::vector<char*> strings(kPairs);
  for (int i = 0; i < kPairs; ++i)
    strings[i] = &text[i * PE_MGRS_MAX];
  pe_geog_to_mgrs(nullptr, kPairs, reinterpret_cast<const double(*)[2]>(pts.data()), 5, 0,
                  strings.data());
  // Copies the pointers, not the characters, to get the const element type the reader takes; text
  // must therefore outlive the loop.
  std::vector<const char*> in(strings.begin(), strings.end());
  std::vector<double> out(2 * kPairs);
  for (auto _ : state) {
    int n = pe_mgrs_to_geog(nullptr, kPairs, in.data(), reinterpret_cast<double(*)[2]>(out.data()));
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(BM_geodesic_inverse);
BENCHMARK(BM_geodesic_direct);
BENCHMARK(BM_mgrs_write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mgrs_write_one_zone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mgrs_read)->Unit(benchmark::kMillisecond);

} // namespace
