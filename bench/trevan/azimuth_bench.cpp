// The azimuth calculator's headings of 2,000 straight geographic lines
// near the equator (five vertices some 20 m apart, each line its own
// heading), beside GeographicLib's Geodesic::Inverse between each line's
// ends, the peer a user would pick for the heading of a short line. Both
// sides' headings are checked to agree within half a degree (planar
// degrees and the ellipsoid differ that little here) before timing.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Azimuth --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#if GAVLIN_BENCH_HAVE_GEOGRAPHICLIB

#include "directions_angle_evaluators.h"
#include "streets_network_file.h"
#include "traversal_result.h"

#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace gdb = trevan_bench::gdb;
namespace trevan = Wexo_ostrel::Trevan;
using Polyline = Wexo_ostrel::Geometry::Polyline;
using Traversal_result = trevan::Details::Traversal_result;

namespace {

constexpr int record_count = 2000;
// 1.8e-4 degrees times about 111,320 m per degree is 20 m at the equator, so the four steps of a
// line cover about 80 m.
constexpr double step_degrees = 1.8e-4;

// The vertices are reckoned from the line's start, not from the vertex before, so rounding does
// not add up and the five stay on one straight line.
std::vector<std::shared_ptr<Polyline>> make_lines()
{
  std::vector<std::shared_ptr<Polyline>> lines;
  for (int r = 0; r < record_count; ++r) {
    // In radians: 0.17 is about 9.7 degrees, so the lines turn right round the compass in 37
    // records. Sine for x and cosine for y make it clockwise from north, as both sides report
    // headings.
    const double heading = 0.17 * r;
    const double dx = std::sin(heading) * step_degrees;
    const double dy = std::cos(heading) * step_degrees;
    auto line = std::make_shared<Polyline>();
    // Starts stand on a grid of 50 columns 0.001 degrees apart: record 123 starts at x 10.023, y
    // 0.002. The rows end at y 0.039, near enough to the equator for a degree of x and of y to be
    // almost equally long.
    const double x0 = 10.0 + 0.001 * (r % 50);
    const double y0 = 0.001 * (r / 50);
    line->start_path(x0, y0);
    for (int i = 1; i < 5; ++i)
      line->line_to(x0 + i * dx, y0 + i * dy);
    lines.push_back(line);
  }
  return lines;
}

// The record number is the index into the lines, unchecked: it must lie in 0 to record_count - 1.
class Drawn_lines : public trevan::Evaluator_observer {
public:
  Drawn_lines() : Evaluator_observer("SHAPE", gdb::Value_type::geometry), lines(make_lines()) {}
  void get_edge_info(std::int32_t record, std::shared_ptr<Polyline>& value) const override
  {
    // Shares the line with the caller, so no vertices are copied within the timed calls.
    value = lines[static_cast<std::size_t>(record)];
  }
  using Evaluator_observer::get_edge_info;
  // Public because the geodesic side reads its end points from these same lines.
  std::vector<std::shared_ptr<Polyline>> lines;
};

class Streets : public trevan::Evaluator_observer {
public:
  // Gives 1 for whatever record is asked, so the value does not change along the leg.
  Streets() : Evaluator_observer("ROADGROUP", gdb::Value_type::null) {}
  void get_edge_info(std::int32_t, std::int32_t& value) const override { value = 1; }
  using Evaluator_observer::get_edge_info;
};

// A leg of records without edges: the calculator reads only its length.
struct Leg {
  trevan_bench::Streets_network_file file{
      "Azimuth_ND", "Azimuth_streets", {"STREET"}, "SELECT 1", {}};
  // Declared after file, whose view it is built from: members are made in the order of
  // declaration.
  Traversal_result traversal{file.view()};
  Drawn_lines shapes;
  Streets classes;

  Leg()
  {
    traversal.start_editing({"Minutes"});
    for (int r = 0; r < record_count; ++r)
      traversal.add_record(Traversal_result::Traversal_result_record());
    traversal.stop_editing({0.0});
  }
};

Leg& leg()
{
  // Built at the first call and shared by both benchmarks; the check before each timed loop makes
  // that call, so the building is not timed.
  static Leg instance;
  return instance;
}

// Two headings a line, at its start and at its end, in the order calculator_headings writes them,
// so the two lists compare index by index.
std::vector<double> geodesic_headings()
{
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  std::vector<double> headings;
  headings.reserve(2 * record_count);
  for (const auto& line : leg().shapes.lines) {
    const auto first = line->get_xy(0);
    const auto last = line->get_xy(line->get_point_count() - 1);
    double azi1 = 0.0;
    double azi2 = 0.0;
    // Inverse takes latitude before longitude, hence y before x. Both azimuths point forward along
    // the line, the second one at its far end.
    wgs84.Inverse(first.y, first.x, last.y, last.x, azi1, azi2);
    // Inverse gives azimuths from -180 to 180; the check and the calculator's side work in 0 to
    // 360, so -90 becomes 270.
    headings.push_back(azi1 < 0.0 ? azi1 + 360.0 : azi1);
    headings.push_back(azi2 < 0.0 ? azi2 + 360.0 : azi2);
  }
  return headings;
}

std::vector<double> calculator_headings(trevan::Azimuth_calculator& calculator)
{
  // The reset is part of the timed call, so its cost counts in each iteration beside the 2,000
  // reads.
  calculator.reset(leg().traversal);
  std::vector<double> headings;
  headings.reserve(2 * record_count);
  for (int r = 0; r < record_count; ++r) {
    const auto& pair = calculator.get_from_to_azimuth(r);
    headings.push_back(pair.first);
    headings.push_back(pair.second);
  }
  return headings;
}

trevan::Azimuth_calculator make_calculator()
{
  // 4326 is WGS84 in degrees: the lines' own coordinates, and the ellipsoid the geodesic side
  // measures on.
  return trevan::Azimuth_calculator(leg().shapes, leg().classes,
                                    Wexo_ostrel::Geometry::Spatial_reference::create(4326));
}

// Ends the whole process on the first disagreement, so no figures come out for sides that answer
// differently.
void check_agreeing_headings()
{
  trevan::Azimuth_calculator calculator = make_calculator();
  const std::vector<double> ours = calculator_headings(calculator);
  const std::vector<double> peer = geodesic_headings();
  for (std::size_t i = 0; i < ours.size(); ++i) {
    double diff = std::fabs(ours[i] - peer[i]);
    // The shorter way round the circle: 359.9 against 0.1 differs by 359.8 as numbers, and by 0.2
    // here.
    diff = std::fmin(diff, 360.0 - diff);
    if (diff > 0.5)
      std::abort();
  }
}

void Azimuth_calculator_2000_records(benchmark::State& state)
{
  check_agreeing_headings();
  // One calculator serves all iterations; making it is left out of the time.
  trevan::Azimuth_calculator calculator = make_calculator();
  for (auto _ : state) {
    std::vector<double> headings = calculator_headings(calculator);
    benchmark::DoNotOptimize(headings.data());
  }
}
BENCHMARK(Azimuth_calculator_2000_records)->Unit(benchmark::kMicrosecond);

void Azimuth_geodesic_inverse_2000_records(benchmark::State& state)
{
  check_agreeing_headings();
  for (auto _ : state) {
    std::vector<double> headings = geodesic_headings();
    benchmark::DoNotOptimize(headings.data());
  }
}
BENCHMARK(Azimuth_geodesic_inverse_2000_records)->Unit(benchmark::kMicrosecond);

} // namespace

#endif
