// Geodetic densification to 1,000,000 vertices (vertices per second): one
// long geodesic segment through the segment densifier, the same as a
// polyline in WGS 84 through operator 10310, and, where GeographicLib is
// installed, its GeodesicLine::Position loop over the same equal steps.
#include <benchmark/benchmark.h>

#include "geodesy/geodetic_densify.h"
#include "geometry/operators/operator_geodetic_densify.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_geodesy_wrappers.h"

#include <cmath>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#endif

namespace {

using namespace Wexo_ostrel::Geometry;

constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kE2 = kF * (2 - kF);
constexpr double kDeg = 0.017453292519943295;
constexpr int kVertices = 1000000;

// Lisbon to Tokyo, in degrees.
const Point_2D kStart(-9.14, 38.72), kEnd(139.69, 35.69);

double segment_length()
{
  WEXO_Torvik_PE::PeDouble s = 0;
  WEXO_Torvik_PE::PeLineType::geodetic_distance(kA, kE2, kStart.x * kDeg, kStart.y * kDeg,
                                                kEnd.x * kDeg, kEnd.y * kDeg, &s, nullptr, nullptr,
                                                0);
  return s;
}

// A step that gives kVertices vertices: kVertices - 1 steps, the count
// kept off a rounding edge.
double max_step()
{
  return segment_length() / (kVertices - 1.5);
}

void BM_geodensify_segment(benchmark::State& state)
{
  const double step = max_step();
  Geodetic_densify::Points points;
  for (auto _ : state) {
    points.clear();
    double offset = 0;
    Geodetic_densify::geodetic_densify_segment(kA, kE2, Geodetic_curve::geodesic, kStart * kDeg,
                                               kEnd * kDeg, step, -1.0, 1e-10, nullptr, nullptr,
                                               points, offset);
    benchmark::DoNotOptimize(points.data());
  }
  if (points.size() != kVertices)
    state.SkipWithError("wrong vertex count");
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_geodensify_segment)->Unit(benchmark::kMillisecond);

void BM_geodensify_polyline_operator(benchmark::State& state)
{
  const auto sr = Spatial_reference::create(4326);
  auto line = std::make_shared<Polyline>();
  line->start_path(kStart);
  line->line_to(kEnd);
  const auto op = Operator_geodetic_densify_by_length::local();
  const double step = max_step();
  int count = 0;
  for (auto _ : state) {
    const auto out = op->execute(line, step, sr, Geodetic_curve::geodesic, nullptr);
    count = static_cast<const Multi_path&>(*out).get_point_count();
    benchmark::DoNotOptimize(out.get());
  }
  if (count != kVertices)
    state.SkipWithError("wrong vertex count");
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_geodensify_polyline_operator)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOGRAPHICLIB
// The peer: the inverse problem once, then the line's positions at the same
// equal steps into an array of the same kind.
void BM_geographiclib_line_positions(benchmark::State& state)
{
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  const double length = segment_length();
  const auto n = static_cast<long>(std::ceil(length / max_step()));
  std::vector<Point_2D> points;
  points.reserve(kVertices);
  for (auto _ : state) {
    points.clear();
    double s12 = 0, azi1 = 0, azi2 = 0;
    g.Inverse(kStart.y, kStart.x, kEnd.y, kEnd.x, s12, azi1, azi2);
    const GeographicLib::GeodesicLine line = g.Line(kStart.y, kStart.x, azi1);
    points.push_back(kStart);
    for (long i = 1; i < n; ++i) {
      double lat = 0, lon = 0;
      line.Position(s12 * static_cast<double>(i) / static_cast<double>(n), lat, lon);
      points.emplace_back(lon, lat);
    }
    points.push_back(kEnd);
    benchmark::DoNotOptimize(points.data());
  }
  if (points.size() != static_cast<std::size_t>(kVertices))
    state.SkipWithError("wrong vertex count");
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_geographiclib_line_positions)->Unit(benchmark::kMillisecond);
#endif

} // namespace
