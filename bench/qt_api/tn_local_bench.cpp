// On-device routing through the public API beside the core a user could
// call instead: LocalRouteTask::solveAndWait of 10 stops on route solving's
// located town beside Trevan::Route_task::solve with the same settings,
// without and with directions, and setStops of 1,000 stop graphics beside
// building the same Trevan::Stop list by hand. Each pair's outputs are
// checked equal before timing (total minutes and the directions' texts;
// stop count, names and coordinates).
//
// Run: taskset -c 2 build/release/bench/qt_api/tn_local_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include "qt_api/local_route_task.h"
#include "qt_api/route.h"
#include "qt_api/routing_direction.h"
#include "qt_api/routing_result.h"

#include "local_network_fixture.h"
#include "local_route_task_parameters_impl.h"
#include "route_directions_resources.h"

#include "trevan/route_task.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "tn_local_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "tn_local_bench: %s\n", what);
  std::abort();
}

// The tests' network file, made once for the run.
class Town_file : public local_route_test::Local_network_test {
public:
  Town_file() { SetUp(); }
  ~Town_file() override { TearDown(); }
  void TestBody() override {}

  std::unique_ptr<LocalRouteTask> task() { return open_task(true); }
  std::shared_ptr<route_test::Network> network()
  {
    return route_test::Schema::open(db_, "Town_ND");
  }
  using Local_network_test::at_junction;
  using Local_network_test::mercator_sr;
};

Town_file& town()
{
  application();
  static Town_file file;
  return file;
}

// A 10-stop tour solved through the API and by the core with the settings
// the API solved with. With directions, the core task reads the same
// language resource the API hands its own, once, as an application
// calling the core would.
struct Solve_pair {
  std::unique_ptr<LocalRouteTask> task = town().task();
  RouteTaskParameters* parameters = task->defaultParameters();
  TNFeaturesAsFeature stops;
  trevan::Route_task core{town().network()};
  trevan::Route_settings settings;
  trevan::Route_cancel never;

  explicit Solve_pair(bool directions)
  {
    parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
    parameters->setReturnDirections(directions);
    // A tour through the grid's rows and columns.
    for (int i = 0; i < 10; ++i)
      stops.addFeature(new StopGraphic(Town_file::at_junction(1 + (i % 2) * 6, 1 + 2 * i), &stops));
    parameters->setStops(&stops);
    std::unique_ptr<RoutingResult> api(task->solveAndWait(parameters));
    if (!api)
      fail("the API solve failed");
    if (directions) {
      QFile resource(
          directions_resource_path(parameters->directionsStyleName(),
                                   resolve_directions_language(parameters->directionsLanguage())));
      if (!resource.open(QIODevice::ReadOnly))
        fail("the directions resource is missing");
      core.set_directions_json_content(resource.readAll().toStdString());
    }
    // The settings the API solved with, resolved attributes included.
    settings = *qobject_cast<LocalRouteTaskParameters*>(parameters)->getImpl()->route_settings();
    const trevan::Route_result core_result = core.solve(settings, never);
    const Route route = api->routes().front();
    if (std::abs(core_result.get_total_cost("Minutes") -
                 route.route()->attributeValue(QStringLiteral("Total_Minutes")).toDouble()) > 1e-9)
      fail("the API and the core disagree on the total");
    const QList<RoutingDirection> api_directions = route.routingDirections();
    if (static_cast<std::size_t>(api_directions.size()) != core_result.m_directions.size() ||
        directions == api_directions.isEmpty())
      fail("the API and the core disagree on the directions");
    for (int i = 0; i < api_directions.size(); ++i) {
      const auto& strings = core_result.m_directions[static_cast<std::size_t>(i)].m_strings;
      if (api_directions[i].text().toStdString() !=
          (strings.empty() ? std::string() : strings.front().first))
        fail("the API and the core disagree on a direction's text");
    }
  }
};

Solve_pair& solve_pair(bool directions)
{
  static Solve_pair plain(false);
  static Solve_pair with_directions(true);
  return directions ? with_directions : plain;
}

void BM_local_route_task_solve_and_wait(benchmark::State& state)
{
  Solve_pair& pair = solve_pair(state.range(0) != 0);
  for (auto _ : state) {
    std::unique_ptr<RoutingResult> result(pair.task->solveAndWait(pair.parameters));
    benchmark::DoNotOptimize(result.get());
  }
}
BENCHMARK(BM_local_route_task_solve_and_wait)
    ->ArgName("directions")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_core_route_task_solve(benchmark::State& state)
{
  Solve_pair& pair = solve_pair(state.range(0) != 0);
  for (auto _ : state) {
    trevan::Route_result result = pair.core.solve(pair.settings, pair.never);
    benchmark::DoNotOptimize(result.m_total_costs);
  }
}
BENCHMARK(BM_core_route_task_solve)
    ->ArgName("directions")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

constexpr int many_stops = 1000;

struct Stops_pair {
  std::unique_ptr<LocalRouteTask> task = town().task();
  RouteTaskParameters* parameters = task->defaultParameters();
  TNFeaturesAsFeature features;
  std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Point>> points;
  std::vector<std::string> names;

  Stops_pair()
  {
    // One spatial reference for all, as an application holds its map's.
    const SpatialReference sr = Town_file::mercator_sr();
    for (int i = 0; i < many_stops; ++i) {
      const auto xy = route_test::junction_xy(i % 20, (i / 20) % 20);
      const Point point(xy.first + 0.5 * (i / 400), xy.second, sr);
      const QString name = QStringLiteral("Stop %1").arg(i);
      features.addFeature(new StopGraphic(
          point, QVariantMap{{QStringLiteral("Name"), name}, {QStringLiteral("CurbApproach"), 1}},
          &features));
      points.push_back(std::make_shared<Wexo_ostrel::Geometry::Point>(point.x(), point.y()));
      names.push_back(name.toStdString());
    }
    parameters->setStops(&features);
    const std::vector<trevan::Stop> by_hand = hand_built();
    const auto& set =
        qobject_cast<LocalRouteTaskParameters*>(parameters)->getImpl()->route_settings()->m_stops;
    if (set.size() != by_hand.size())
      fail("the stop counts differ");
    for (std::size_t i = 0; i < set.size(); ++i)
      if (set[i].m_name != by_hand[i].m_name ||
          set[i].m_point->get_xy().x != by_hand[i].m_point->get_xy().x ||
          set[i].m_point->get_xy().y != by_hand[i].m_point->get_xy().y ||
          set[i].m_curb_approach != by_hand[i].m_curb_approach)
        fail("the stops differ");
  }

  std::vector<trevan::Stop> hand_built() const
  {
    std::vector<trevan::Stop> stops;
    stops.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      trevan::Stop stop(names[i], points[i]);
      stop.m_curb_approach = trevan::Curb_approach::right_of_vehicle;
      stop.m_solved_curb_approach = stop.m_curb_approach;
      stops.push_back(std::move(stop));
    }
    return stops;
  }
};

Stops_pair& stops_pair()
{
  static Stops_pair pair;
  return pair;
}

void BM_local_parameters_set_stops(benchmark::State& state)
{
  Stops_pair& pair = stops_pair();
  for (auto _ : state) {
    pair.parameters->setStops(&pair.features);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_local_parameters_set_stops)->Unit(benchmark::kMicrosecond);

void BM_hand_built_stop_list(benchmark::State& state)
{
  Stops_pair& pair = stops_pair();
  for (auto _ : state) {
    std::vector<trevan::Stop> stops = pair.hand_built();
    benchmark::DoNotOptimize(stops.data());
  }
}
BENCHMARK(BM_hand_built_stop_list)->Unit(benchmark::kMicrosecond);

} // namespace
