// The feature source layer's hot paths beside bare loops over the same
// feature cache: the drawing items of a 1920 x 1080 view of 100,000
// points beside the same query read through a cursor posting the same
// items; a synchronous hit test of a 10-pixel square beside the same
// spatial query with Pick_helper::test_frame per candidate; and
// select_rows of 10,000 ids beside the bare query of their bounds.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/query_filter.h"
#include "geometry/envelope.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_source_layer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/renderer_settings.h"
#include "common/json_parser.h"
#include "common/json_value.h"
#include "platform/sk_path.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace gdb = Wexo_ostrel::Geodatabase;

// The benchmarks come in pairs, one calling the layer and one doing the equivalent work by hand on
// the layer's own source, so the gap between them is the layer's overhead. They share one scene,
// built on first use: a map, a cache filled with random points inside the visible bounds, and a
// layer drawing them. Since that scene outlives each benchmark, whatever a benchmark changes in it
// has to be undone. The bare versions hold the source's connection while their cursor is open.
constexpr int width = 1920, height = 1080, rows = 100000;

// Scene depends on the renderer being a simple one, as it reads the single symbol from it. The
// symbol's size also decides how far the hit tests must search around a point.
const char* layer_json = R"({"id": 0, "name": "Points", "type": "Feature Layer",
 "geometryType": "wexoGeometryPoint", "capabilities": "Create,Query,Update,Delete",
 "objectIdField": "OBJECTID",
 "fields": [{"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID"},
            {"name": "SHAPE", "type": "wexoFieldTypeGeometry", "alias": "SHAPE"}],
 "drawingInfo": {"renderer": {"type": "simple", "symbol": {"type": "wexoSMS",
   "style": "wexoSMSSquare", "color": [255, 0, 0, 255], "size": 6}}}})";

// One item handed out again and again; the posts are counted.
class Reusing_queue : public mr::Canvas_layer::Item::Queue {
public:
  // Posted items are only counted, so neither storing nor drawing them enters the timing.
  void post_item(const std::shared_ptr<mr::Canvas_layer::Item>&) override { ++posted; }
  std::shared_ptr<mr::Canvas_layer::Item> get_next_available_item() override
  {
    // Cleared before reuse so nothing of the previous feature remains. Handing out a single item
    // works only while the caller is done with one before asking for the next.
    item->clear();
    return item;
  }
  std::shared_ptr<mr::Canvas_layer::Item> item = std::make_shared<mr::Canvas_layer::Item>();
  long long posted = 0;
};

// The members are initialised in the order they are declared, before the constructor body runs, so
// the body can rely on the cache and the layer already existing.
struct Scene {
  Scene()
  {
    map.map->set_size(width, height);
    map.map->on_pulse_();
    // Copied after the size is set and the map has pulsed, because the visible bounds depend on
    // both.
    display = map.map->copy_display_properties();
    geo::Point_2D lo, hi;
    display->query_north_aligned_visible_bounds(lo, hi);
    view = geo::Envelope_2D(lo.x, lo.y, hi.x, hi.y);
    cache->insert_feature_source(
        std::make_shared<Wexo_ostrel::Common::JSON_object>(std::string(layer_json)), 0,
        geo::Spatial_reference::create(3857));
    source = cache->get_feature_sources().at(0);
    // A fixed seed gives the same points on each run with the same standard library, so timings
    // stay comparable.
    std::mt19937 rng(120);
    // Drawing the points from the visible bounds puts the whole table in view, which the
    // unfiltered bare cursor relies on.
    std::uniform_real_distribution<double> x(view.xmin, view.xmax), y(view.ymin, view.ymax);
    std::string page = "{\"objectIdFieldName\": \"OBJECTID\", \"spatialReference\": {\"wkid\": "
                       "3857}, \"features\": [";
    for (int i = 1; i <= rows; ++i) {
      if (i > 1)
        page += ",";
      page += "{\"attributes\": {\"OBJECTID\": " + std::to_string(i) +
              "}, \"geometry\": {\"x\": " + std::to_string(x(rng)) +
              ", \"y\": " + std::to_string(y(rng)) + "}}";
    }
    page += "]}";
    Wexo_ostrel::Common::JSON_parser parser(page);
    // The rows are in the source before the layer is initialised and added, so the layer starts
    // with the full table.
    source->import_rows(parser, false);
    layer->initialize(source, nullptr);
    map.map->add_layer(layer);
    map.map->on_pulse_();
    // Any other renderer type would make the cast null, and this line would then dereference it.
    symbol = std::dynamic_pointer_cast<mr::Simple_renderer>(layer->renderer())->symbol();
  }

  map_renderer_test::Running_map map;
  std::shared_ptr<mr::Display_properties> display;
  geo::Envelope_2D view;
  std::shared_ptr<mr::Feature_cache> cache = mr::Feature_cache::create();
  std::shared_ptr<mr::Feature_cache::Feature_source> source;
  std::shared_ptr<mr::Feature_source_layer> layer = mr::Feature_source_layer::create(nullptr);
  std::shared_ptr<mr::Symbol> symbol;
};

// The static is built on the first call. The benchmarks call this before their loops, which keeps
// the import of 100,000 rows out of the timing.
Scene& scene()
{
  static Scene s;
  return s;
}

// A null column becomes a null pointer, so callers have to check the result before using it.
std::shared_ptr<geo::Geometry> geometry_of(const gdb::Cursor& cursor, const std::string& field)
{
  const gdb::Bound_row_value& column = cursor[field];
  return column.is_null() ? nullptr : static_cast<std::shared_ptr<geo::Geometry>>(column);
}

void BM_layer_load_items(benchmark::State& state)
{
  Scene& s = scene();
  auto drawing = std::make_shared<mr::Canvas_layer::Render_properties>();
  for (auto _ : state) {
    Reusing_queue queue;
    // The braces make a list of one envelope, the full view.
    s.layer->load_items_for_display_(queue, drawing, {s.view});
    benchmark::DoNotOptimize(queue.posted);
  }
}
BENCHMARK(BM_layer_load_items)->Unit(benchmark::kMillisecond);

void BM_bare_cursor_items(benchmark::State& state)
{
  Scene& s = scene();
  const std::string& shape = s.source->get_geometry_field_name();
  for (auto _ : state) {
    Reusing_queue queue;
    // Declared before the cursor and so released after it: the connection stays locked while rows
    // are read.
    auto connection = s.source->lock_connection();
    // The view covers the table: read without a spatial filter, as the
    // layer does.
    gdb::Query_filter filter;
    // Names just the two columns that are used, so the query does not fetch others.
    filter.set_subfields("OBJECTID, SHAPE");
    gdb::Cursor cursor = s.source->query(filter);
    while (cursor.next()) {
      benchmark::DoNotOptimize(cursor.get_id());
      auto geometry = geometry_of(cursor, shape);
      // Rows without a drawable shape are passed over before an item is taken from the queue.
      if (!geometry || geometry->is_empty())
        continue;
      auto item = queue.get_next_available_item();
      item->geometry = std::move(geometry);
      item->symbol = s.symbol;
      item->rotation = 0;
      item->selected = false;
      queue.post_item(item);
    }
    benchmark::DoNotOptimize(queue.posted);
  }
}
BENCHMARK(BM_bare_cursor_items)->Unit(benchmark::kMillisecond);

// Centred on pixel (960, 540), in screen coordinates rather than map units.
std::shared_ptr<geo::Multi_path> centre_square()
{
  return mr::Hit_testable::construct_rect(geo::Point_2D(width / 2, height / 2), 10, 10);
}

void BM_layer_hit_test(benchmark::State& state)
{
  Scene& s = scene();
  const auto shape = centre_square();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.layer->hit_test(shape, 0));
}
BENCHMARK(BM_layer_hit_test)->Unit(benchmark::kMicrosecond);

void BM_bare_pick_query(benchmark::State& state)
{
  Scene& s = scene();
  const auto shape = centre_square();
  const std::string& field = s.source->get_geometry_field_name();
  const geo::Envelope_2D symbols = s.layer->renderer()->get_symbol_envelope();
  for (auto _ : state) {
    auto display = s.map.map->copy_display_properties();
    mr::Pick_helper pick(mr::Hit_testable::ht_geometry_to_sk_path_(shape), symbols, display, 1.0,
                         s.layer->antialias(), mr::Pick_helper::Dynamic_graphics_mode::none);
    // Map units per symbol unit: points to pixels, then pixels to map units. With 96 pixels per
    // inch, a factor of 72 and 2 map units per pixel it would be 96 / 72 * 2, about 2.67.
    const double m = double(mr::pixels_per_inch()) / double(mr::points_conversion_factor()) *
                     display->units_per_pixel();
    geo::Envelope_2D search = pick.pick_envelope();
    // The envelope is widened by the opposite side of the symbol. A point at x covers x + xmin to
    // x + xmax, so it reaches the left edge of the search when x is at least that edge minus xmax;
    // using xmin there would miss hits with an off-centre symbol.
    search = geo::Envelope_2D(search.xmin - symbols.xmax * m, search.ymin - symbols.ymax * m,
                              search.xmax - symbols.xmin * m, search.ymax - symbols.ymin * m);
    std::vector<std::int64_t> hits;
    auto connection = s.source->lock_connection();
    gdb::Query_filter filter;
    filter.set_subfields("OBJECTID, SHAPE");
    // Highest ids first, so the hits are collected in that order.
    filter.set_order_by("OBJECTID DESC");
    filter.set_search_envelope(std::make_shared<geo::Envelope>(search));
    gdb::Cursor cursor = s.source->query(filter);
    while (cursor.next()) {
      auto geometry = geometry_of(cursor, field);
      // The envelope query only narrows the candidates; this test decides whether the drawn symbol
      // is really touched.
      if (geometry && pick.test_frame(geometry, s.symbol, 0, 0))
        hits.push_back(cursor.get_id());
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_bare_pick_query)->Unit(benchmark::kMicrosecond);

std::vector<std::int64_t> ten_thousand_ids()
{
  std::vector<std::int64_t> ids;
  // Gives 7, 14 and so on up to 70,000, which stays within the 100,000 rows, so each id exists.
  for (std::int64_t id = 1; id <= 10000; ++id)
    ids.push_back(id * 7);
  return ids;
}

void BM_layer_select_rows(benchmark::State& state)
{
  Scene& s = scene();
  const auto ids = ten_thousand_ids();
  for (auto _ : state) {
    s.layer->select_rows(ids, false);
    state.PauseTiming();
    // The selection is undone with the clock stopped, so each iteration selects rows that are not
    // yet selected and the scene is left without a selection.
    s.layer->unselect_all_rows();
    s.layer->take_update_envelope_();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_layer_select_rows)->Unit(benchmark::kMillisecond);

void BM_bare_bounds_query(benchmark::State& state)
{
  Scene& s = scene();
  const auto ids = ten_thousand_ids();
  const std::string& field = s.source->get_geometry_field_name();
  for (auto _ : state) {
    const double f = s.layer->get_fringe_scale_();
    auto connection = s.source->lock_connection();
    gdb::Query_filter filter;
    filter.set_subfields("SHAPE");
    // The ids are copied into a vector of long long, because std::int64_t is a different type on
    // some platforms and the vectors would not convert.
    filter.set_where_clause(
        s.source->get_row_id_where_clause(std::vector<long long>(ids.begin(), ids.end())));
    gdb::Cursor cursor = s.source->query(filter);
    geo::Envelope_2D total;
    // Starts empty so that the total covers only the merged boxes and not the origin.
    total.set_empty();
    std::vector<std::int64_t> found;
    while (cursor.next()) {
      auto geometry = geometry_of(cursor, field);
      if (!geometry)
        continue;
      found.push_back(cursor.get_id());
      geo::Envelope_2D e;
      geometry->query_envelope(e);
      const geo::Envelope_2D b = s.symbol->get_inflate_envelope();
      // Grows the shape's box by the symbol's, scaled to map units: a point at x = 100 with a
      // symbol from -3 to 3 and f = 2 covers 94 to 106.
      total.merge(geo::Envelope_2D(e.xmin + b.xmin * f, e.ymin + b.ymin * f, e.xmax + b.xmax * f,
                                   e.ymax + b.ymax * f));
    }
    // Keeps the compiler from dropping the bounds and ids, which nothing else reads.
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_bare_bounds_query)->Unit(benchmark::kMillisecond);

} // namespace
