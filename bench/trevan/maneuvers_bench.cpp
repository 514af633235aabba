// The maneuvers generator with the built-in desktop style and its English
// texts over the evaluated 2,000-record leg (true-shape geometry, every
// string, arrival times), to be read beside the launcher's execute over
// the same data that makes its input (Launcher_execute_desktop_2000_records,
// in the same run, and Maneuvers_input_execute_desktop_2000_records over
// this side's own evaluators): wording the results should cost no more
// than finding them. Before timing, every maneuver is checked to carry its
// geometry and main text.
//
// Maneuvers_generate_unfreed_desktop_2000_records times generate with its
// maneuvers freed off the clock, so that the caller's free reads apart.
//
// Each of these rows also counts the minor page faults of a turn
// (page_faults.h): the allocator handing the heap's top back between turns
// shows there before it is mistaken for the code's own cost.
//
// The whole program (every row of bench_trevan, both sides alike) runs
// with the heap kept: glibc neither trims its top nor pads it by less than
// 64 MB (keep_the_heap below, set before main). Left to its adaptive
// thresholds, it trims the top freed at the end of a turn and the next
// turn faults those pages in again, or not, depending on where a few small
// blocks lie; the time then follows that more than the work. Set
// GAVLIN_BENCH_HEAP_AS_IS=1 for glibc's own thresholds.
//
// Also the geometry builder's true shape of the whole leg beside GEOS's
// GEOSLineMerge of the same record shapes; both sides' vertex counts are
// checked equal first.
//
// The leg has no shapes: each record gets a fixed three-vertex shape
// beginning where the one before ended, and the geometry keys stand in as
// fixed tables, as in the launcher's benchmark (desktop_launcher.h).
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='Maneuvers|Launcher_execute' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "desktop_launcher.h"
#include "page_faults.h"

#include "directions_maneuvers_generator.h"
#include "directions_resources.h"
#include "embedded_resources.h"

#include "geometry/polyline.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace trevan = Wexo_ostrel::Trevan;
namespace geometry = Wexo_ostrel::Geometry;
using trevan_bench::leg;
using trevan_bench::record_count;
using Evaluator_base = trevan::Recognition_data::Evaluator_base;
using Units = trevan::Recognition_launcher::Attribute_units;

namespace {

// Set while the program starts, before any row allocates.
const bool keep_the_heap = [] {
  const char* as_is = std::getenv("GAVLIN_BENCH_HEAP_AS_IS");
  if (as_is != nullptr && as_is[0] == '1')
    return false;
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  return true;
}();

// Record r runs 100 m east over a 10 m bump from where record r - 1 ended.
class Shape_table : public Evaluator_base {
public:
  Shape_table()
      : Evaluator_base(trevan::Recognition_data::s_shape_evaluator,
                       Wexo_ostrel::Geodatabase::Value_type::null)
  {
    for (int r = 0; r < record_count; ++r) {
      auto line = std::make_shared<geometry::Polyline>();
      const double x = 100.0 * r;
      line->start_path(x, 0.0);
      line->line_to(x + 50.0, 10.0);
      line->line_to(x + 100.0, 0.0);
      shapes.push_back(std::move(line));
    }
  }
  void get_edge_info(std::int32_t record, std::shared_ptr<geometry::Polyline>& value) const override
  {
    if (record >= 0 && record < record_count)
      value = shapes[static_cast<std::size_t>(record)];
  }
  // Lent as the directions shape evaluator lends the lines it keeps.
  bool lend_edge_info(std::int32_t record, const geometry::Polyline*& value) const override
  {
    if (record >= 0 && record < record_count)
      value = shapes[static_cast<std::size_t>(record)].get();
    return true;
  }
  using Evaluator_base::get_edge_info;

  std::vector<std::shared_ptr<geometry::Polyline>> shapes;
};

Shape_table& shape_table()
{
  static Shape_table table;
  return table;
}

// A road name evaluator of the leg that answers nothing for adjacent
// edges: the leg's adjacent edges have no rows in its network, so the
// cross street texts read no names there. It says so, as an evaluator
// that knows its network's rows would. Everything else, whether junctions
// may be named included, is the road names' own answer.
class Names_along_only : public Evaluator_base {
public:
  explicit Names_along_only(Evaluator_base& names)
      : Evaluator_base(names.get_name(), names.get_value_type()), m_names(names)
  {
  }
  void get_table_info(std::int32_t& value) const override { m_names.get_table_info(value); }
  void get_edge_info(std::int32_t record, std::string& value) const override
  {
    m_names.get_edge_info(record, value);
  }
  void get_edge_info(std::int32_t record, std::vector<std::string>& value) const override
  {
    m_names.get_edge_info(record, value);
  }
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    m_names.get_edge_info(record, value);
  }
  void get_adjacent_info(std::int32_t, std::int32_t, std::string&) const override {}
  bool may_name_adjacent_edges() const override { return false; }
  void get_from_junction_info(std::int32_t record, std::string& value) const override
  {
    m_names.get_from_junction_info(record, value);
  }
  void get_from_junction_info(std::int32_t record, std::int32_t& value) const override
  {
    m_names.get_from_junction_info(record, value);
  }
  void get_to_junction_info(std::int32_t record, std::string& value) const override
  {
    m_names.get_to_junction_info(record, value);
  }
  void get_to_junction_info(std::int32_t record, std::int32_t& value) const override
  {
    m_names.get_to_junction_info(record, value);
  }
  void get_to_junction_info(std::int32_t record, std::vector<std::string>& value) const override
  {
    m_names.get_to_junction_info(record, value);
  }
  bool may_name_junctions() const override { return m_names.may_name_junctions(); }
  using Evaluator_base::get_adjacent_info;
  using Evaluator_base::get_edge_info;
  using Evaluator_base::get_from_junction_info;
  using Evaluator_base::get_to_junction_info;

private:
  Evaluator_base& m_names;
};

// The launcher with the record shapes, and the generator over its data.
struct Maneuvers_side : trevan_bench::Desktop_launcher {
  std::unique_ptr<trevan::Directions_resources::Language> language;
  trevan::Directions_maneuvers_generator generator;
  std::unique_ptr<trevan::Maneuver_geometry_builder> builder;

  Maneuvers_side()
      : Desktop_launcher(
            [this](Evaluator_base& made) { return stand_in(made, manager->get_road_names()); }),
        language(trevan::Directions_resources::load_from_string(
            std::string(*trevan::find_embedded_resource(":/routing/res/tn/desktop/en.json"))))
  {
    generator.set_style(*style, *language);
    builder = std::make_unique<trevan::Maneuver_geometry_builder>(
        *data, trevan::Route_shape_type::true_shape, nullptr, nullptr);
  }

  // The record shapes, and the road names without adjacent edges. Called
  // while the launcher is built, before this side's own members are: what
  // it makes lives as long as the program.
  static Evaluator_base* stand_in(Evaluator_base& made, const std::vector<std::string>& names)
  {
    static std::vector<std::unique_ptr<Evaluator_base>> made_here;
    if (made.get_name() == trevan::Recognition_data::s_shape_evaluator)
      return &shape_table();
    for (const std::string& key : names)
      if (made.get_name() == key) {
        made_here.push_back(std::make_unique<Names_along_only>(made));
        return made_here.back().get();
      }
    return nullptr;
  }

  std::vector<trevan::Route_result::Direction_maneuver> generate(trevan::Recognition_results& lists)
  {
    return generator.generate(*data, trevan::Distance_units::miles, Units::minutes, Units::miles,
                              true, false, *builder, lists);
  }
};

Maneuvers_side& side()
{
  static Maneuvers_side made;
  return made;
}

void check_worded()
{
  trevan::Recognition_results lists = side().execute();
  const auto maneuvers = side().generate(lists);
  std::size_t worded = 0;
  for (const auto& maneuver : maneuvers)
    if (maneuver.m_geometry != nullptr && !maneuver.m_strings.empty() &&
        !maneuver.m_strings.front().first.empty())
      ++worded;
  if (maneuvers.size() < 2 || worded != maneuvers.size()) {
    std::fprintf(stderr, "%zu maneuvers, %zu worded\n", maneuvers.size(), worded);
    std::abort();
  }
}

// One timed turn: the maneuvers are made and freed, as the launcher's
// benchmark makes and frees its results. Kept out of line so an
// instruction count of this function (callgrind, inclusive) counts the
// same work as the clock does, freeing included.
[[gnu::noinline]] void generate_and_free(trevan::Recognition_results& lists)
{
  auto maneuvers = side().generate(lists);
  benchmark::DoNotOptimize(maneuvers.data());
}

void Maneuvers_generate_desktop_2000_records(benchmark::State& state)
{
  check_worded();
  // Each side pays for its own output only: the results of the turn
  // before are freed while the clock is stopped, before the next execute
  // rather than by assigning over them. The next execute's large request
  // then merges their freed blocks, as the launcher's own next turn does
  // for its results; freed after it, they would wait in the allocator's
  // fast bins for generate's first large request to merge them on the
  // clock.
  trevan::Recognition_results lists;
  // The paused execute's faults are counted too: its row below has them
  // alone.
  const trevan_bench::Page_faults_per_turn faults(state);
  for (auto _ : state) {
    state.PauseTiming();
    lists = trevan::Recognition_results();
    lists = side().execute();
    state.ResumeTiming();
    generate_and_free(lists);
  }
}
BENCHMARK(Maneuvers_generate_desktop_2000_records)->Unit(benchmark::kMicrosecond);

// The launcher's execute over this side's own data (its record shapes and
// names without adjacent edges), which makes the generator's input: the
// peer read over exactly what the generator is given, beside the
// launcher's own benchmark over its data.
void Maneuvers_input_execute_desktop_2000_records(benchmark::State& state)
{
  check_worded();
  const trevan_bench::Page_faults_per_turn faults(state);
  for (auto _ : state) {
    trevan::Recognition_results lists = side().execute();
    benchmark::DoNotOptimize(lists.data());
  }
}
BENCHMARK(Maneuvers_input_execute_desktop_2000_records)->Unit(benchmark::kMicrosecond);

// Generate as above, with the maneuvers freed while the clock is stopped,
// before the next execute: the generator's own work alone, which read
// against Maneuvers_generate_desktop_2000_records gives what the caller's
// free of the texts and lines costs (the heap merging the texts' blocks,
// each line's block going back to the pool).
void Maneuvers_generate_unfreed_desktop_2000_records(benchmark::State& state)
{
  check_worded();
  trevan::Recognition_results lists;
  using Maneuvers = std::vector<trevan::Route_result::Direction_maneuver>;
  Maneuvers maneuvers;
  const trevan_bench::Page_faults_per_turn faults(state);
  for (auto _ : state) {
    state.PauseTiming();
    // A new vector moved in frees the array too: "maneuvers = {}" would
    // take the list assignment, which destroys the maneuvers but keeps
    // their array for the assignment of generate's answer below to free on
    // the clock.
    maneuvers = Maneuvers();
    lists = trevan::Recognition_results();
    lists = side().execute();
    state.ResumeTiming();
    maneuvers = side().generate(lists);
    benchmark::DoNotOptimize(maneuvers.data());
  }
}
BENCHMARK(Maneuvers_generate_unfreed_desktop_2000_records)->Unit(benchmark::kMicrosecond);

// One result over the whole leg.
const std::unique_ptr<trevan::Recognition_result>& whole_leg()
{
  static const std::unique_ptr<trevan::Recognition_result> result = [] {
    auto made = std::make_unique<trevan::Recognition_result>();
    made->set_position({0, 0.0}, {record_count - 1, 1.0});
    return made;
  }();
  return result;
}

int builder_vertices()
{
  const auto shape = side().builder->get_maneuver_geometry(whole_leg());
  return static_cast<const geometry::Polyline&>(*shape).get_point_count();
}

void Maneuvers_true_shape_builder_2000_records(benchmark::State& state)
{
  if (builder_vertices() != 2 * record_count + 1)
    std::abort();
  for (auto _ : state) {
    auto shape = side().builder->get_maneuver_geometry(whole_leg());
    benchmark::DoNotOptimize(shape.get());
  }
}
BENCHMARK(Maneuvers_true_shape_builder_2000_records)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
// The record shapes as one GEOS multi line string, made once, as a caller
// of GEOS would hold them.
struct Geos_shapes {
  GEOSContextHandle_t handle = GEOS_init_r();
  GEOSGeometry* lines = nullptr;

  Geos_shapes()
  {
    std::vector<GEOSGeometry*> parts;
    for (const auto& shape : shape_table().shapes) {
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle, 3, 2);
      for (int v = 0; v < 3; ++v) {
        const auto xy = shape->get_xy(v);
        GEOSCoordSeq_setXY_r(handle, sequence, static_cast<unsigned>(v), xy.x, xy.y);
      }
      parts.push_back(GEOSGeom_createLineString_r(handle, sequence));
    }
    lines = GEOSGeom_createCollection_r(handle, GEOS_MULTILINESTRING, parts.data(),
                                        static_cast<unsigned>(parts.size()));
  }
  ~Geos_shapes()
  {
    GEOSGeom_destroy_r(handle, lines);
    GEOS_finish_r(handle);
  }
  Geos_shapes(const Geos_shapes&) = delete;
  Geos_shapes& operator=(const Geos_shapes&) = delete;
};

void Maneuvers_geos_line_merge_2000_records(benchmark::State& state)
{
  static Geos_shapes shapes;
  GEOSGeometry* merged = GEOSLineMerge_r(shapes.handle, shapes.lines);
  const int vertices = GEOSGetNumCoordinates_r(shapes.handle, merged);
  GEOSGeom_destroy_r(shapes.handle, merged);
  if (vertices != builder_vertices()) {
    std::fprintf(stderr, "GEOS merged %d vertices, the builder %d\n", vertices, builder_vertices());
    std::abort();
  }
  for (auto _ : state) {
    GEOSGeometry* line = GEOSLineMerge_r(shapes.handle, shapes.lines);
    benchmark::DoNotOptimize(line);
    GEOSGeom_destroy_r(shapes.handle, line);
  }
}
BENCHMARK(Maneuvers_geos_line_merge_2000_records)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
