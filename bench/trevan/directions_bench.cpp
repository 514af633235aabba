// The directions of one 500-record leg (execute of the directions
// generator with the built-in desktop style and its English texts) beside
// the leg's own find_shortest_path, on a generated 252 x 252 grid of
// Walks_ND's attributes (network_index_writer.py walkgrid, written at the
// first start and kept in the temporary folder; the leg runs corner to
// corner): directions must not dominate a
// solve. Before timing, the leg is checked to have its records and its
// maneuvers.
//
// And the landmark browser over 10,000 stored landmarks and a route of 2,000
// vertices (100 records of 20 vertices, a zig-zag 20 km long near the
// equator in Web Mercator, 20 m tolerance), beside GEOS's STRtree of the
// same sections queried with each landmark's tolerance box and
// GEOSDistance to every candidate: which landmarks lie within the
// tolerance of the route, and the section each is nearest to (the
// browser's answer; a search that stops at the first candidate within
// the tolerance would answer only the first half). Landmarks stand at
// least 10% of the tolerance off its edge, so the plane distance of GEOS
// and the browser's geodesic one agree on every landmark; both sides'
// matched landmarks and nearest sections are checked equal before timing.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter='Landmark|Directions_leg' --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "directions_generator.h"
#include "embedded_resources.h"
#include "landmark_browser.h"
#include "route_task_steps.h"
#include "shortest_path_search.h"
#include "support/walk_network.h"
#include "traversal_result.h"

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network.h"
#include "transportation_network_city.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_GEOS
#include <geos_c.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <map>
#include <string>
#include <vector>

namespace gdb = Wexo_ostrel::Geodatabase;
namespace geometry = Wexo_ostrel::Geometry;
namespace trevan = Wexo_ostrel::Trevan;

namespace {

constexpr int mercator = 3857;
constexpr int landmark_count = 10000;
constexpr int record_count = 100;
constexpr int vertices_per_record = 20;
constexpr double tolerance = 20.0;

struct Landmarks_file {
  Landmarks_file()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trevan_landmarks_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder = pattern;
    db = gdb::create_database((folder / "marks.geodatabase").string());

    // The route: vertex k at 10 m steps east, 30 m up or down in turn.
    std::vector<geometry::Point_2D> route;
    for (int k = 0; k < record_count * (vertices_per_record - 1) + 1; ++k)
      route.emplace_back(10.0 * k, k % 2 == 0 ? 0.0 : 30.0);
    for (int r = 0; r < record_count; ++r) {
      auto line = std::make_shared<geometry::Polyline>();
      const int first = r * (vertices_per_record - 1);
      line->start_path(route[static_cast<std::size_t>(first)]);
      for (int v = 1; v < vertices_per_record; ++v)
        line->line_to(route[static_cast<std::size_t>(first + v)]);
      segments.emplace_back(r, line, -1, 0.0, 1.0);
    }

    gdb::Table_definition definition;
    definition.set_name("Marks");
    definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(
        gdb::Field_definition("LABEL", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
        gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("SHAPE", geometry::Geometry::enum_point, mercator),
                         gdb::Create_option::fail_existing);
    table = gdb::Details::Table_schema::create(db, definition, gdb::Create_option::fail_existing);
    // Landmarks beside the route, up to three tolerances off it, never
    // within 10% of the tolerance's edge (measured across the zig-zag's
    // middle line, whose sections are at most 30 m off).
    std::mt19937 random(5489);
    std::uniform_real_distribution<double> along(0.0, route.back().x);
    std::uniform_real_distribution<double> off(-60.0, 90.0);
    while (static_cast<int>(points.size()) < landmark_count) {
      const geometry::Point_2D p(along(random), off(random));
      const double d = plane_distance(route, p);
      if (std::abs(d - tolerance) < 0.1 * tolerance)
        continue;
      points.push_back(p);
    }
    // One transaction for the rows, not one each.
    const std::unique_ptr<gdb::Transaction> transaction = db->create_transaction();
    transaction->start();
    for (std::size_t i = 0; i < points.size(); ++i)
      table->insert({{"LABEL", std::string("Mark ") + std::to_string(i)},
                     {"SHAPE", std::static_pointer_cast<geometry::Geometry>(
                                   std::make_shared<geometry::Point>(points[i].x, points[i].y))}});
    transaction->commit();
    context.search_tolerance_in_meters = tolerance;
    context.landmarks_table = table;
    context.feature_class_name = "Marks";
    context.label_field_name = "LABEL";
    context.oid_field_name = "OBJECTID";
    context.shape_field_name = "SHAPE";
    context.spatial_reference = geometry::Spatial_reference::create(mercator);
    route_points = route;
  }
  ~Landmarks_file()
  {
    table.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static double plane_distance(const std::vector<geometry::Point_2D>& route,
                               const geometry::Point_2D& p)
  {
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
      const geometry::Point_2D q =
          trevan::Landmark_browser::get_nearest_point(route[i], route[i + 1], p);
      best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    }
    return best;
  }

  std::filesystem::path folder;
  std::shared_ptr<gdb::Database> db;
  std::shared_ptr<gdb::Table> table;
  std::vector<trevan::Route_segment> segments;
  std::vector<geometry::Point_2D> points;
  std::vector<geometry::Point_2D> route_points;
  trevan::Landmarks_context context;
};

Landmarks_file& landmarks()
{
  static Landmarks_file file;
  return file;
}

// Each matched landmark's object id (from 1, in insert order) with the
// route section it is nearest to (numbered along the whole route): what
// the browser tells a recognizer, and what a caller of GEOS must find too.
using Nearest_sections = std::map<int, int>;

Nearest_sections browse(const Landmarks_file& file)
{
  Nearest_sections nearest;
  trevan::Landmark_browser browser(file.context);
  browser.search(file.segments, false);
  trevan::Landmark_location location;
  while (browser.go_next(location))
    nearest.emplace(location.feature_id,
                    location.route_segment.record_index * (vertices_per_record - 1) +
                        location.section_index);
  return nearest;
}

#ifdef GAVLIN_BENCH_HAVE_GEOS
// The route's sections in an STRtree, as a caller of GEOS would hold them.
struct Geos_sections {
  Geos_sections()
  {
    const Landmarks_file& file = landmarks();
    handle = GEOS_init_r();
    tree = GEOSSTRtree_create_r(handle, 10);
    for (std::size_t i = 0; i + 1 < file.route_points.size(); ++i) {
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle, 2, 2);
      GEOSCoordSeq_setXY_r(handle, sequence, 0, file.route_points[i].x, file.route_points[i].y);
      GEOSCoordSeq_setXY_r(handle, sequence, 1, file.route_points[i + 1].x,
                           file.route_points[i + 1].y);
      sections.push_back(GEOSGeom_createLineString_r(handle, sequence));
    }
    // Each item carries its section's number: the nearest section is
    // the answer, and equal distances go to the earlier section, as along
    // the route.
    for (std::size_t i = 0; i < sections.size(); ++i)
      items.push_back({sections[i], static_cast<int>(i)});
    for (Item& item : items)
      GEOSSTRtree_insert_r(handle, tree, item.section, &item);
    for (const geometry::Point_2D& p : file.points)
      points.push_back(GEOSGeom_createPointFromXY_r(handle, p.x, p.y));
  }
  ~Geos_sections()
  {
    GEOSSTRtree_destroy_r(handle, tree);
    for (GEOSGeometry* g : sections)
      GEOSGeom_destroy_r(handle, g);
    for (GEOSGeometry* g : points)
      GEOSGeom_destroy_r(handle, g);
    GEOS_finish_r(handle);
  }

  // The landmarks within the tolerance of a section, each with its
  // nearest: each point's box queried, every candidate measured.
  Nearest_sections match() const
  {
    Nearest_sections nearest;
    const Landmarks_file& file = landmarks();
    struct Query {
      const Geos_sections* self;
      const GEOSGeometry* point;
      double distance;
      int section;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
      const geometry::Point_2D& p = file.points[i];
      GEOSGeometry* box = GEOSGeom_createRectangle_r(handle, p.x - tolerance, p.y - tolerance,
                                                     p.x + tolerance, p.y + tolerance);
      Query query{this, points[i], INFINITY, -1};
      GEOSSTRtree_query_r(
          handle, tree, box,
          [](void* data, void* user) {
            const auto* item = static_cast<const Item*>(data);
            auto* q = static_cast<Query*>(user);
            double distance = 0.0;
            if (GEOSDistance_r(q->self->handle, item->section, q->point, &distance) == 1 &&
                distance <= tolerance &&
                (distance < q->distance || (distance == q->distance && item->index < q->section))) {
              q->distance = distance;
              q->section = item->index;
            }
          },
          &query);
      GEOSGeom_destroy_r(handle, box);
      if (query.section >= 0)
        nearest.emplace(static_cast<int>(i) + 1, query.section);
    }
    return nearest;
  }

  struct Item {
    const GEOSGeometry* section;
    int index;
  };
  GEOSContextHandle_t handle = nullptr;
  GEOSSTRtree* tree = nullptr;
  std::vector<GEOSGeometry*> sections;
  std::vector<Item> items;
  std::vector<GEOSGeometry*> points;
};

const Geos_sections& geos_sections()
{
  static Geos_sections sections;
  return sections;
}
#endif

void Landmark_browser_10000_landmarks_2000_vertices(benchmark::State& state)
{
  const Landmarks_file& file = landmarks();
  const Nearest_sections matched = browse(file);
#ifdef GAVLIN_BENCH_HAVE_GEOS
  if (matched != geos_sections().match()) {
    state.SkipWithError("the browser and GEOS match different landmarks or sections");
    return;
  }
#endif
  if (matched.empty() || static_cast<int>(matched.size()) == landmark_count) {
    state.SkipWithError("every landmark or none matched");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(browse(file));
  state.counters["matched"] = static_cast<double>(matched.size());
}
BENCHMARK(Landmark_browser_10000_landmarks_2000_vertices)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS
void Landmark_geos_strtree_distance_10000_landmarks_2000_vertices(benchmark::State& state)
{
  const Geos_sections& sections = geos_sections();
  for (auto _ : state)
    benchmark::DoNotOptimize(sections.match());
}
BENCHMARK(Landmark_geos_strtree_distance_10000_landmarks_2000_vertices)
    ->Unit(benchmark::kMillisecond);

#endif

// ---------------------------------------------------------------------------

constexpr int grid_side = 252;

struct Walk_grid_file {
  Walk_grid_file()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trevan_walk_grid_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder = pattern;
    db = gdb::create_database((folder / "walk.geodatabase").string());
    for (const gdb::Table_definition& table : network_test::city_tables()) {
      gdb::create_table_basic(db, table);
      db->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, table.get_name()},
                                             table, nullptr);
    }
    db->execute_sql_("insert into TimeZones values (1, 'Eastern Standard Time')");
    db->execute_sql_("insert into TimeZones values (2, 'Central Standard Time')");
    // The writer takes minutes over a grid this size: its files are kept
    // in the temporary folder for the next runs (written whole to a
    // folder of their own first, so that an interrupted run leaves none).
    const std::filesystem::path written = std::filesystem::temp_directory_path() /
                                          ("gavlin_bench_walk_grid_" + std::to_string(grid_side));
    if (!std::filesystem::exists(written / "Walk_grid_ND.json")) {
      const std::filesystem::path part = folder / "written";
      const std::string command = "python3 '" GAVLIN_BENCH_NETWORK_WRITER "' walkgrid '" +
                                  part.string() + "' " + std::to_string(grid_side) + " > /dev/null";
      if (std::system(command.c_str()) != 0)
        std::abort();
      std::error_code ignored;
      std::filesystem::remove_all(written, ignored);
      std::filesystem::copy(part, written);
    }
    const std::filesystem::path index = folder / "walk.tn";
    std::filesystem::copy(written, index);
    generated_networks::store_walk_sources(db, (index / "Walk_grid_ND.json").string());
    network = std::make_shared<gdb::Transportation_network>(
        db, generated_networks::walks_definition("Walk_grid_ND"));

    // From the middle of the first street of row 0 to the middle of the
    // last street of the last row.
    const auto stop = [](std::int64_t oid) {
      trevan::Stop made("stop", std::make_shared<geometry::Point>(0.0, 0.0));
      made.m_network_location = {0, oid, 0.5, true};
      made.m_location_status = trevan::Location_status::located;
      return made;
    };
    const std::int64_t row_edges = grid_side - 1;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_accumulate_attribute_names = {"Meters"};
    settings.m_restriction_attribute_names = {"Oneway"};
    settings.m_use_hierarchy = false;
    settings.m_output_lines = trevan::Route_shape_type::true_shape;
    settings.m_directions_time_attribute_name = "Minutes";
    settings.m_return_directions = true;
    settings.m_stops = {stop(1), stop(row_edges * row_edges)};
    settings.m_input_spatial_reference = geometry::Spatial_reference::create(mercator);
    settings.m_output_spatial_reference = settings.m_input_spatial_reference;
    checked = trevan::Details::check_settings_(network, settings);
    leg = std::make_unique<trevan::Details::Traversal_result>(*checked->view);
    search = std::make_unique<trevan::Details::Shortest_path_search>(*checked->view,
                                                                     checked->lifted_junctions);
    if (!solve(*leg))
      std::abort();
  }
  ~Walk_grid_file()
  {
    search.reset();
    leg.reset();
    checked.reset();
    network.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  bool solve(trevan::Details::Traversal_result& out)
  {
    trevan::Details::Conditions warnings;
    return search->find_shortest_path(settings.m_stops[0], settings.m_stops[1], checked->search,
                                      out, warnings, true);
  }

  std::filesystem::path folder;
  std::shared_ptr<gdb::Database> db;
  std::shared_ptr<gdb::Transportation_network> network;
  trevan::Route_settings settings;
  std::unique_ptr<trevan::Details::Checked_settings> checked;
  std::unique_ptr<trevan::Details::Traversal_result> leg;
  std::unique_ptr<trevan::Details::Shortest_path_search> search;
};

Walk_grid_file& walk_grid()
{
  static Walk_grid_file file;
  return file;
}

void Directions_leg_execute_desktop_500_records(benchmark::State& state)
{
  Walk_grid_file& file = walk_grid();
  trevan::Directions_generator generator(file.network, std::string(*trevan::find_embedded_resource(
                                                           ":/routing/res/tn/desktop/en.json")));
  const auto maneuvers = generator.execute(*file.leg, 0, 1, {0, 1}, file.settings);
  if (file.leg->get_record_count() < 500 || maneuvers.size() < 3) {
    state.SkipWithError("the leg is too short or has no maneuvers");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.execute(*file.leg, 0, 1, {0, 1}, file.settings));
  state.counters["records"] = file.leg->get_record_count();
  state.counters["maneuvers"] = static_cast<double>(maneuvers.size());
}
BENCHMARK(Directions_leg_execute_desktop_500_records)->Unit(benchmark::kMillisecond);

void Directions_leg_find_shortest_path_500_records(benchmark::State& state)
{
  Walk_grid_file& file = walk_grid();
  trevan::Details::Traversal_result out(*file.checked->view);
  for (auto _ : state)
    benchmark::DoNotOptimize(file.solve(out));
  state.counters["records"] = out.get_record_count();
}
BENCHMARK(Directions_leg_find_shortest_path_500_records)->Unit(benchmark::kMillisecond);

} // namespace
