// The feature layer's hit test over a local table of 100,000 points, beside
// what an application would write by hand with GEOS: an STR tree of the
// same points (built once, outside the timing) queried with the same
// circle, and GEOSIntersects of each candidate with it. Both answer the
// rows within 10 pixels of the same tap points of a 1920 x 1080 view.
//
//   taskset -c 9 build/release/bench/qt_api/feature_layer_hit_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (one command line)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "feature_layer_impl.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_test_support.h"

#include "common/json_parser.h"
#include "common/json_value.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_source_layer.h"
#include "qt_api/feature_layer.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

// tolerance is in screen pixels: the layer's hit test takes it as it stands, while the GEOS side
// multiplies it by units_per_pixel to get a radius in map units.
constexpr int width = 1920, height = 1080, rows = 100000, tolerance = 10;

// The id 0 here is the one the Scene later asks geodatabaseFeatureTableByLayerId for, and OBJECTID
// must match the attribute name written into the imported page.
const char* layer_json = R"({"id": 0, "name": "Points", "type": "Feature Layer",
 "geometryType": "wexoGeometryPoint", "capabilities": "Query", "objectIdField": "OBJECTID",
 "typeIdField": "", "types": [], "templates": [], "relationships": [],
 "fields": [{"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID"},
            {"name": "SHAPE", "type": "wexoFieldTypeGeometry", "alias": "SHAPE"}],
 "drawingInfo": {"renderer": {"type": "simple", "symbol": {"type": "wexoSMS",
   "style": "wexoSMSCircle", "color": [255, 0, 0, 255], "size": 1}}}})";

QCoreApplication& application()
{
  // QCoreApplication keeps references to argc and argv, so they are static and declared before
  // app, which makes them outlive it.
  static int argc = 1;
  static char name[] = "feature_layer_hit_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The points in a geodatabase file, drawn by a feature layer bound to a
// running core map in Web Mercator.
struct Scene {
  Scene()
  {
    application();
    map.map->set_size(width, height);
    // The display properties are copied after the size is set and a pulse has run; the point
    // bounds, top_left and units_per_pixel all come from that copy.
    map.map->on_pulse_();
    display = map.map->copy_display_properties();
    geo::Point_2D lo, hi;
    display->query_north_aligned_visible_bounds(lo, hi);
    // Map y grows upwards and screen y downwards, so the top left corner takes the lowest x and
    // the highest y.
    top_left = geo::Point_2D(lo.x, hi.y);
    units_per_pixel = display->units_per_pixel();

    const std::string path =
        QDir(folder.path()).filePath(QStringLiteral("points.geodatabase")).toStdString();
    {
      // The inner block releases this cache before Geodatabase opens the same path.
      auto cache = mr::Feature_cache::create(path, false);
      cache->insert_feature_source(
          std::make_shared<Wexo_ostrel::Common::JSON_object>(std::string(layer_json)), 0,
          geo::Spatial_reference::create(3857));
      // A fixed seed keeps the points the same from run to run. Spread evenly over 1920 x 1080 =
      // 2,073,600 pixels, 100,000 points put about 15 into a circle of radius 10 (about 314 square
      // pixels).
      std::mt19937 rng(120);
      std::uniform_real_distribution<double> x(lo.x, hi.x), y(lo.y, hi.y);
      std::string page = "{\"objectIdFieldName\": \"OBJECTID\", \"spatialReference\": {\"wkid\": "
                         "3857}, \"features\": [";
      for (int i = 1; i <= rows; ++i) {
        points.emplace_back(x(rng), y(rng));
        if (i > 1)
          page += ",";
        // std::to_string writes six decimals, so a stored coordinate can differ from the one in
        // points, which GEOS reads, by up to half a millionth of a map unit.
        page += "{\"attributes\": {\"OBJECTID\": " + std::to_string(i) +
                "}, \"geometry\": {\"x\": " + std::to_string(points.back().x) +
                ", \"y\": " + std::to_string(points.back().y) + "}}";
      }
      page += "]}";
      Wexo_ostrel::Common::JSON_parser parser(page);
      cache->get_feature_sources().at(0)->import_rows(parser, false);
    }
    geodatabase = std::make_unique<Gavlin::Geodatabase>(QString::fromStdString(path));
    layer =
        std::make_unique<Gavlin::FeatureLayer>(geodatabase->geodatabaseFeatureTableByLayerId(0));
    layer->initialize();
    map.map->add_layer(static_cast<Gavlin::Feature_layer_impl*>(layer->getImpl())->feature_layer());
    map.map->on_pulse_();

    std::mt19937 taps_rng(7);
    // The margin of 20 pixels exceeds the tolerance of 10, so no tap circle reaches past the
    // view's edge, beyond which there are no points.
    std::uniform_real_distribution<double> tx(20, width - 20), ty(20, height - 20);
    for (int i = 0; i < 64; ++i)
      taps.emplace_back(tx(taps_rng), ty(taps_rng));
  }
  // Turns a screen position into map coordinates. With top_left (100, 500) and 2 units per pixel,
  // screen (30, 40) becomes (160, 420).
  geo::Point_2D to_map(const geo::Point_2D& screen) const
  {
    return geo::Point_2D(top_left.x + screen.x * units_per_pixel,
                         top_left.y - screen.y * units_per_pixel);
  }

  map_renderer_test::Running_map map{
      Wexo_ostrel::Map_renderer::as_map_spatial_reference(geo::Spatial_reference::create(3857))};
  std::shared_ptr<mr::Display_properties> display;
  geo::Point_2D top_left;
  double units_per_pixel = 0;
  // Members are destroyed in reverse order: the layer goes before the geodatabase that supplied
  // its table, and the geodatabase before the folder that holds its file.
  QTemporaryDir folder;
  std::vector<geo::Point_2D> points;
  std::unique_ptr<Gavlin::Geodatabase> geodatabase;
  std::unique_ptr<Gavlin::FeatureLayer> layer;
  std::vector<geo::Point_2D> taps;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops
// so that the import is not measured.
Scene& scene()
{
  static Scene s;
  return s;
}

void BM_feature_layer_hit_test_100000(benchmark::State& state)
{
  Scene& s = scene();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    // i walks the 64 taps in a circle, so the 65th iteration takes the first tap again; it ends as
    // the iteration count and divides found below.
    const geo::Point_2D& tap = s.taps[i++ % s.taps.size()];
    found += static_cast<std::size_t>(
        s.layer->featureIds(static_cast<float>(tap.x), static_cast<float>(tap.y), tolerance, rows)
            .size());
  }
  state.counters["hits_per_test"] =
      benchmark::Counter(static_cast<double>(found) / static_cast<double>(i));
}
BENCHMARK(BM_feature_layer_hit_test_100000)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
struct Geos_points {
  Geos_points()
  {
    Scene& s = scene();
    context = GEOS_init_r();
    tree = GEOSSTRtree_create_r(context, 10);
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      geometries.push_back(GEOSGeom_createPointFromXY_r(context, s.points[i].x, s.points[i].y));
      // The geometry is passed twice: once for its bounds and once as the item handed back to the
      // query callback. The tree does not own it, and all inserts must come before the first
      // query.
      GEOSSTRtree_insert_r(context, tree, geometries.back(), geometries.back());
    }
  }
  ~Geos_points()
  {
    // The tree refers to the geometries and everything was made with the context, so the tree goes
    // first and the context last.
    GEOSSTRtree_destroy_r(context, tree);
    for (GEOSGeometry* g : geometries)
      GEOSGeom_destroy_r(context, g);
    GEOS_finish_r(context);
  }
  GEOSContextHandle_t context;
  GEOSSTRtree* tree;
  std::vector<GEOSGeometry*> geometries;
};

// What the query callback needs, passed through its single data pointer; the circle is borrowed
// from the iteration that made it.
struct Query_hits {
  GEOSContextHandle_t context;
  const GEOSGeometry* circle;
  std::size_t count;
};

void BM_geos_strtree_intersects_100000(benchmark::State& state)
{
  Scene& s = scene();
  // Static, so repeated runs of this function reuse one tree instead of building it again.
  static Geos_points geos;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const geo::Point_2D centre = s.to_map(s.taps[i++ % s.taps.size()]);
    GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.context, centre.x, centre.y);
    // Eight segments per quarter make a 32-sided polygon inside the true circle, with about 0.6%
    // less area, so a point right at the tolerance can be left out here.
    GEOSGeometry* circle = GEOSBuffer_r(geos.context, point, tolerance * s.units_per_pixel, 8);
    Query_hits hits{geos.context, circle, 0};
    // The tree compares bounding boxes only. A point 9 pixels off in both x and y lies in the
    // circle's box but about 12.7 pixels away, and the exact test in the callback drops it.
    GEOSSTRtree_query_r(
        geos.context, geos.tree, circle,
        [](void* item, void* data) {
          auto* h = static_cast<Query_hits*>(data);
          // GEOS answers 1 for true, 0 for false and 2 for an exception, so the comparison with 1
          // keeps a failed test from counting as a hit.
          if (GEOSIntersects_r(h->context, static_cast<const GEOSGeometry*>(item), h->circle) == 1)
            ++h->count;
        },
        &hits);
    found += hits.count;
    // The buffer is a geometry of its own, so both it and the point are freed in each iteration,
    // inside the timing.
    GEOSGeom_destroy_r(geos.context, circle);
    GEOSGeom_destroy_r(geos.context, point);
  }
  state.counters["hits_per_test"] =
      benchmark::Counter(static_cast<double>(found) / static_cast<double>(i));
}
BENCHMARK(BM_geos_strtree_intersects_100000)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
