// The feature layer over feature tables: initialisation over a local
// geodatabase table and over tables that initialise on their own (a
// scripted service-kind table), the values that wait for the binding,
// selection and visibility by row id, and, in a shown map, drawing and hit
// tests against the ids GEOS finds within the same circles
// (tests/data/table_layer/make_hits.py).

#include <gtest/gtest.h>

#include "table_feature_layer_fixture.h"
#include "test_data_dir.h"

namespace {

using namespace Gavlin;

Renderer* marker_renderer(int size, QObject* parent)
{
  return Renderer::createFromJson(QStringLiteral(R"({"type": "simple", "symbol": {"type": "wexoSMS",
    "style": "wexoSMSCircle", "color": [255, 0, 0, 255], "size": %1}})")
                                      .arg(size),
                                  parent);
}

// Stands for the core layer's requests of rows it lacks.
struct Recording_handler : mr::Feature_source_layer::Request_data_callback {
  void on_request_data(const std::deque<std::int64_t>&, const Wexo_ostrel::Geometry::Envelope_2D&, double) override {}
};

// A table that initialises on its own when the layer starts it, as a
// feature service table does: it records what the layer asks of it and
// completes when the test says so.
class Scripted_table_impl : public Feature_table_impl {
public:
  Scripted_table_impl(FeatureTableType type, std::shared_ptr<Data_source> source = nullptr) : type_(type)
  {
    // A source known before initialisation gives the table its spatial
    // reference.
    data_source_ = std::move(source);
  }
  FeatureTableType feature_table_type() const override { return type_; }
  void start_initialization(const SpatialReference& sr) override { starts.append(sr); }
  std::shared_ptr<Request_callback> create_request_handler() override { return handler; }
  void refresh_features(bool preserve_edits, const Envelope& extent) override
  {
    EXPECT_FALSE(preserve_edits);
    refreshed.append(extent);
  }

  void finish(std::shared_ptr<Data_source> source, const QString& error = QString())
  {
    if (error.isEmpty()) {
      data_source_ = std::move(source);
      initialized_ = true;
    }
    emit initialize_complete(error);
  }

  QList<SpatialReference> starts;
  QList<Envelope> refreshed;
  std::shared_ptr<Recording_handler> handler = std::make_shared<Recording_handler>();

private:
  FeatureTableType type_;
};

class Scripted_table : public FeatureTable {
public:
  explicit Scripted_table(Scripted_table_impl* impl) : FeatureTable(impl, nullptr), impl_(impl) {}
  Scripted_table_impl* scripted() const { return impl_; }

private:
  Scripted_table_impl* impl_;
};

std::shared_ptr<mr::Feature_source_layer> core_of(const FeatureLayer& layer) { return impl_of(layer)->feature_layer(); }

TEST_F(Table_feature_layer, a_layer_without_a_usable_table_errs_and_answers_empty)
{
  FeatureLayer bare;
  FeatureTable plain;
  FeatureLayer over_plain(&plain);
  for (FeatureLayer* layer : {&bare, &over_plain}) {
    QSignalSpy errors(layer, &Layer::layerCreateError);
    layer->initialize();
    EXPECT_EQ(layer->status(), LayerStatusErrored);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "No feature table type");
    EXPECT_EQ(layer->geometryType(), GeometryType::Geometry);
    EXPECT_TRUE(layer->selectionIds().isEmpty());
    EXPECT_TRUE(layer->selectedFeatures().isEmpty());
    EXPECT_TRUE(layer->featureIds(10, 10, 5, -1).isEmpty());
    EXPECT_EQ(layer->renderer(), nullptr);
  }
  EXPECT_EQ(bare.layerType(), LayerTypeFeature);
}

TEST_F(Table_feature_layer, visibility_and_selection_need_the_core_layer)
{
  FeatureLayer bare;
  QSignalSpy changed(&bare, &FeatureLayer::selectedFeaturesChanged);
  EXPECT_FALSE(bare.isFeatureVisible(1));
  bare.setFeatureVisible(1, true);
  EXPECT_FALSE(bare.isFeatureVisible(1));
  bare.selectFeatures({1, 2}, false);
  bare.clearSelection();
  EXPECT_FALSE(bare.isFeatureSelected(1));
  EXPECT_EQ(changed.count(), 0);

  // With a table the core layer exists before initialisation, but rows
  // are hidden only once it draws the table.
  FeatureLayer layer(gdb.stops());
  layer.setFeaturesVisible({3, 4}, false);
  EXPECT_TRUE(layer.isFeatureVisible(3));
  layer.initialize();
  layer.setFeaturesVisible({3, 4, 99}, false);
  EXPECT_FALSE(layer.isFeatureVisible(3));
  EXPECT_FALSE(layer.isFeatureVisible(4));
  EXPECT_TRUE(layer.isFeatureVisible(5));
  layer.setFeatureVisible(3, true);
  EXPECT_TRUE(layer.isFeatureVisible(3));
}

TEST_F(Table_feature_layer, a_local_table_binds_at_once_with_its_description)
{
  FeatureLayer layer(gdb.stops());
  QSignalSpy complete(&layer, &Layer::layerCreateComplete);
  QSignalSpy errors(&layer, &Layer::layerCreateError);
  layer.initialize();
  EXPECT_EQ(layer.status(), LayerStatusInitialized);
  EXPECT_EQ(complete.count(), 1);
  EXPECT_EQ(errors.count(), 0);
  EXPECT_EQ(layer.featureTable(), gdb.stops());
  EXPECT_EQ(layer.geometryType(), GeometryType::Point);
  EXPECT_EQ(layer.defaultSpatialReference().wkid(), 3857);
  const auto core = core_of(layer);
  EXPECT_EQ(core->feature_source(), gdb.stops_source());
  // The description's scale range and the redraw pacing.
  EXPECT_DOUBLE_EQ(layer.minScale(), 500000000);
  EXPECT_DOUBLE_EQ(layer.maxScale(), 100);
  EXPECT_EQ(core->first_pacing_timer_().duration(), 0.5);
  EXPECT_EQ(core->second_pacing_timer_().duration(), 2.0);
  // The stored renderer is handed out as a public one.
  ASSERT_NE(layer.renderer(), nullptr);
  EXPECT_EQ(core_renderer_of(layer.renderer()), core->renderer());

  // Once is enough.
  layer.initialize();
  EXPECT_EQ(layer.status(), LayerStatusInitialized);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.first().first().toString(), "Layer already initialized");
  EXPECT_EQ(complete.count(), 1);
}

TEST_F(Table_feature_layer, values_set_before_initialisation_reach_the_core_layer)
{
  FeatureLayer layer(gdb.stops());
  QObject owner;
  Renderer* renderer = marker_renderer(6, &owner);
  ASSERT_NE(renderer, nullptr);
  const QColor colour(10, 20, 30, 40);
  layer.setRenderer(renderer);
  layer.setSelectionColor(colour);
  EXPECT_FALSE(layer.isEnableLabels());
  layer.setEnableLabels(true);
  layer.setDefinitionExpression("Kind = 1");
  layer.setVisible(false);
  layer.setOpacity(0.5);
  // Until then they wait: the core layer keeps its defaults.
  const auto core = core_of(layer);
  EXPECT_EQ(layer.selectionColor(), colour);
  EXPECT_TRUE(layer.isEnableLabels());
  EXPECT_EQ(layer.renderer(), renderer);
  EXPECT_NE(core->selection_color(), 0x281E140Au);
  EXPECT_FALSE(core->labels_enabled());
  EXPECT_NE(core->renderer(), core_renderer_of(renderer));

  layer.initialize();
  ASSERT_EQ(layer.status(), LayerStatusInitialized);
  EXPECT_EQ(core->selection_color(), 0x281E140Au);
  EXPECT_EQ(layer.selectionColor(), colour);
  EXPECT_TRUE(core->labels_enabled());
  EXPECT_TRUE(layer.isEnableLabels());
  EXPECT_EQ(core->renderer(), core_renderer_of(renderer));
  EXPECT_EQ(layer.renderer(), renderer);
  EXPECT_EQ(core->display_where(), "Kind = 1");
  EXPECT_FALSE(core->is_visible());
  EXPECT_FLOAT_EQ(core->opacity(), 0.5f);

  // Afterwards they go straight to the core layer.
  layer.setSelectionColor(QColor(1, 2, 3, 255));
  EXPECT_EQ(core->selection_color(), 0xFF030201u);
  layer.setEnableLabels(false);
  EXPECT_FALSE(core->labels_enabled());
  layer.setDefinitionExpression(QString());
  EXPECT_EQ(core->display_where(), "");
  layer.setRenderer(nullptr);
  EXPECT_EQ(layer.renderer(), renderer);
}

// A renderer reading a field the table lacks is refused, set before the
// layer binds as well as after: the layer keeps drawing with its current
// renderer and names the refusal in its error, without failing.
TEST_F(Table_feature_layer, a_refused_renderer_is_reported_and_the_current_one_stays)
{
  const QString missing_field = QStringLiteral(R"({"type": "uniqueValue", "field1": "NoSuchField",
    "defaultSymbol": {"type": "wexoSMS", "style": "wexoSMSCircle", "color": [0, 0, 255, 255], "size": 4},
    "uniqueValueInfos": []})");
  for (const bool before_binding : {true, false}) {
    SCOPED_TRACE(before_binding ? "set before binding" : "set after binding");
    FeatureLayer layer(gdb.stops());
    QObject owner;
    QSignalSpy errors(&layer, &Layer::layerCreateError);
    Renderer* refused = Renderer::createFromJson(missing_field, &owner);
    ASSERT_NE(refused, nullptr);
    if (before_binding)
      layer.setRenderer(refused);
    layer.initialize();
    ASSERT_EQ(layer.status(), LayerStatusInitialized);
    const auto core = core_of(layer);
    Renderer* stored = layer.renderer();
    ASSERT_NE(stored, nullptr);
    if (!before_binding)
      layer.setRenderer(refused);

    ASSERT_EQ(errors.count(), 1);
    const QString error = errors.first().first().toString();
    EXPECT_TRUE(error.startsWith("Renderer refused: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("NoSuchField")) << error.toStdString();
    EXPECT_EQ(layer.status(), LayerStatusInitialized);
    EXPECT_EQ(layer.renderer(), stored);
    EXPECT_NE(layer.renderer(), refused);
    EXPECT_EQ(core->renderer(), core_renderer_of(stored));

    // A renderer the table can feed is taken as before.
    Renderer* good = marker_renderer(5, &owner);
    layer.setRenderer(good);
    EXPECT_EQ(layer.renderer(), good);
    EXPECT_EQ(core->renderer(), core_renderer_of(good));
    EXPECT_EQ(errors.count(), 1);
  }
}

TEST_F(Table_feature_layer, a_table_without_a_drawable_source_is_empty)
{
  ASSERT_NE(gdb.visits(), nullptr);
  FeatureLayer layer(gdb.visits());
  QSignalSpy errors(&layer, &Layer::layerCreateError);
  layer.initialize();
  EXPECT_EQ(layer.status(), LayerStatusErrored);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.first().first().toString(), "Feature table is empty");
}

TEST_F(Table_feature_layer, a_local_table_still_initialising_is_waited_for)
{
  struct Case {
    const char* name;
    bool with_source;
    QString error;
    LayerStatus status;
    QString reported;
  };
  const Case cases[] = {
      {"completes", true, QString(), LayerStatusInitialized, QString()},
      {"table error", true, "Unable to open the geodatabase", LayerStatusErrored, "Unable to open the geodatabase"},
      {"nothing to draw", false, QString(), LayerStatusErrored, "Feature table is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted_table table(new Scripted_table_impl(FeatureTableType::GeodatabaseFeatureTable));
    FeatureLayer layer(&table);
    QSignalSpy complete(&layer, &Layer::layerCreateComplete);
    QSignalSpy errors(&layer, &Layer::layerCreateError);
    layer.initialize();
    EXPECT_EQ(layer.status(), LayerStatusInitializing);
    // A local table is never started by the layer.
    EXPECT_TRUE(table.scripted()->starts.isEmpty());
    table.scripted()->finish(c.with_source ? gdb.stops_source() : nullptr, c.error);
    EXPECT_EQ(layer.status(), c.status);
    EXPECT_EQ(complete.count(), c.reported.isEmpty() ? 1 : 0);
    if (!c.reported.isEmpty()) {
      ASSERT_EQ(errors.count(), 1);
      EXPECT_EQ(errors.first().first().toString(), c.reported);
    }
    // A second completion of the table changes nothing.
    table.scripted()->finish(gdb.stops_source());
    EXPECT_EQ(layer.status(), c.status);
  }
}

TEST_F(Table_feature_layer, a_service_table_is_started_and_bound_with_its_request_handler)
{
  // Without a map: started at once, in no particular spatial reference.
  Scripted_table table(new Scripted_table_impl(FeatureTableType::GeodatabaseFeatureServiceTable));
  FeatureLayer layer(&table);
  layer.initialize();
  EXPECT_EQ(layer.status(), LayerStatusInitializing);
  ASSERT_EQ(table.scripted()->starts.size(), 1);
  EXPECT_TRUE(table.scripted()->starts.first().isEmpty());
  table.scripted()->finish(gdb.stops_source());
  EXPECT_EQ(layer.status(), LayerStatusInitialized);
  EXPECT_EQ(core_of(layer)->request_data_callback(), table.scripted()->handler);
  // Without a ready map there is no extent to refresh.
  EXPECT_TRUE(table.scripted()->refreshed.isEmpty());
  EXPECT_EQ(core_of(layer)->first_pacing_timer_().duration(), 0.5);
  EXPECT_EQ(core_of(layer)->second_pacing_timer_().duration(), 2.0);

  // A table that knows its spatial reference is started in it.
  Scripted_table known(new Scripted_table_impl(FeatureTableType::GeodatabaseFeatureServiceTable, gdb.stops_source()));
  FeatureLayer over_known(&known);
  over_known.initialize();
  ASSERT_EQ(known.scripted()->starts.size(), 1);
  EXPECT_TRUE(known.scripted()->starts.first().isEmpty());
  EXPECT_EQ(over_known.defaultSpatialReference().wkid(), 3857);
}

TEST_F(Table_feature_layer, the_layer_forgets_a_destroyed_table)
{
  auto* table = new Scripted_table(new Scripted_table_impl(FeatureTableType::GeodatabaseFeatureTable));
  FeatureLayer layer(table);
  layer.initialize();
  table->scripted()->finish(gdb.stops_source());
  layer.selectFeatures({1}, false);
  delete table;
  EXPECT_EQ(layer.featureTable(), nullptr);
  EXPECT_TRUE(layer.selectedFeatures().isEmpty());
  EXPECT_EQ(layer.selectionIds(), QList<qint64>{1});
  QSignalSpy errors(&layer, &Layer::layerCreateError);
  layer.initialize();
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.first().first().toString(), "No feature table type");
}

TEST_F(Table_feature_layer, selection_by_ids_and_iterators)
{
  FeatureLayer layer(gdb.stops());
  layer.initialize();
  QSignalSpy changed(&layer, &FeatureLayer::selectedFeaturesChanged);
  layer.selectFeatures({1, 2, 3}, false);
  layer.selectFeature(9);
  EXPECT_EQ(sorted(layer.selectionIds()), (QList<qint64>{1, 2, 3, 9}));
  layer.selectFeatures({4, 5}, false);
  EXPECT_EQ(sorted(layer.selectionIds()), (QList<qint64>{4, 5}));
  layer.selectFeatures({6}, true);
  layer.unselectFeature(4);
  EXPECT_EQ(sorted(layer.selectionIds()), (QList<qint64>{5, 6}));
  EXPECT_TRUE(layer.isFeatureSelected(6));
  EXPECT_FALSE(layer.isFeatureSelected(4));
  EXPECT_EQ(changed.count(), 5);

  const QList<Feature*> features = layer.selectedFeatures();
  QList<qint64> ids;
  for (Feature* feature : features) {
    ids.append(feature->uniqueId());
    EXPECT_EQ(feature->attributeValue("Name").toString(), QStringLiteral("stop %1").arg(feature->uniqueId()));
    delete feature;
  }
  EXPECT_EQ(sorted(ids), (QList<qint64>{5, 6}));

  // An iterator's features replace the selection, and the iterator is
  // handed back at its front.
  std::unique_ptr<FeatureTableIterator> iterator(gdb.stops()->features({7, 8, 10}));
  ASSERT_NE(iterator, nullptr);
  layer.selectFeatures(iterator.get());
  EXPECT_EQ(sorted(layer.selectionIds()), (QList<qint64>{7, 8, 10}));
  EXPECT_TRUE(iterator->hasNext());
  std::unique_ptr<FeatureTableIterator> some(gdb.stops()->features({8}));
  layer.unselectFeatures(some.get());
  EXPECT_EQ(sorted(layer.selectionIds()), (QList<qint64>{7, 10}));
  layer.unselectFeatures({7});
  EXPECT_EQ(layer.selectionIds(), QList<qint64>{10});
  layer.clearSelection();
  EXPECT_TRUE(layer.selectionIds().isEmpty());
  EXPECT_EQ(changed.count(), 9);
}

// A shown map over the stops: the view is (0, 0) ... (2000, 1500) at 10 map
// units a pixel, as the GEOS fixture assumes.
class Table_feature_layer_in_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    Map_window::SetUp();
    if (HasFatalFailure())
      return;
    map->setAnimationMode(AnimationMode::NoAnimation);
    map->setWrapAroundEnabled(false);
  }
  // The stops layer in the map, the view as the fixture has it.
  void show(FeatureLayer* layer)
  {
    ASSERT_TRUE(map->addLayer(layer));
    ASSERT_TRUE(wait_ready());
    map->setExtent(Envelope(0, 0, 2000, 1500, SpatialReference(3857)));
    frame();
    const Point top_left = map->toMapPoint(0, 0);
    const Point bottom_right = map->toMapPoint(200, 150);
    ASSERT_NEAR(top_left.x(), 0, 1e-6);
    ASSERT_NEAR(top_left.y(), 1500, 1e-6);
    ASSERT_NEAR(bottom_right.x(), 2000, 1e-6);
    ASSERT_NEAR(bottom_right.y(), 0, 1e-6);
  }

  Stops_geodatabase gdb;
};

using layers_test::Hit_case;
using layers_test::hit_cases;

TEST_F(Table_feature_layer_in_map, hit_tests_find_the_rows_geos_finds_in_the_same_circle)
{
  auto* layer = new FeatureLayer(gdb.stops(), map);
  show(layer);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(layer->status(), LayerStatusInitialized);
  const QList<Hit_case> cases = hit_cases();
  ASSERT_EQ(cases.size(), 6);
  for (const Hit_case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(layer->featureIds(c.x, c.y, c.tolerance, 100), c.ids);
    // A negative maximum stands for 10, a positive one caps the count; the
    // topmost rows come first either way.
    EXPECT_EQ(layer->featureIds(c.x, c.y, c.tolerance, -1), c.ids.mid(0, 10));
    EXPECT_EQ(layer->featureIds(c.x, c.y, c.tolerance, 3), c.ids.mid(0, 3));
    EXPECT_TRUE(layer->featureIds(c.x, c.y, c.tolerance, 0).isEmpty());
  }

  // Hidden rows and rows outside the definition expression are not hit.
  const Hit_case cluster = cases.first();
  layer->setFeaturesVisible({12, 11}, false);
  EXPECT_EQ(layer->featureIds(cluster.x, cluster.y, cluster.tolerance, 100), cluster.ids.mid(2));
  layer->setDefinitionExpression("Kind = 1");
  EXPECT_EQ(layer->featureIds(cluster.x, cluster.y, cluster.tolerance, 100), (QList<qint64>{10, 8, 6, 4, 2}));
}

TEST_F(Table_feature_layer_in_map, the_layer_draws_its_rows_with_the_renderer_set)
{
  auto* layer = new FeatureLayer(gdb.stops(), map);
  show(layer);
  if (HasFatalFailure())
    return;
  QObject owner;
  layer->setRenderer(marker_renderer(12, &owner));
  auto red = [](const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
  };
  QImage image;
  EXPECT_TRUE(gavlin_test::wait_with_events("both rows drawn", [&] {
    image = frame(100);
    return red(image, 40, 40) && red(image, 180, 130);
  }));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(red(image, 40, 40));
  EXPECT_TRUE(red(image, 180, 130));
  EXPECT_FALSE(red(image, 100, 20));
  // A hidden row is no longer drawn.
  layer->setFeatureVisible(17, false);
  EXPECT_TRUE(gavlin_test::wait_with_events("the hidden row to go", [&] {
    image = frame(100);
    return !red(image, 180, 130);
  }));
  EXPECT_TRUE(red(image, 40, 40));
}

TEST_F(Table_feature_layer_in_map, a_service_table_waits_for_the_map_and_takes_its_spatial_reference)
{
  // The map is not ready yet but has a layer that will make it so: the
  // service table starts only when the map is ready, in its reference.
  auto* stops = new FeatureLayer(gdb.stops(), map);
  ASSERT_TRUE(map->addLayer(stops));
  ASSERT_FALSE(map->isReady());
  Scripted_table table(new Scripted_table_impl(FeatureTableType::GeodatabaseFeatureServiceTable));
  auto* layer = new FeatureLayer(&table, map);
  ASSERT_TRUE(map->addLayer(layer));
  EXPECT_EQ(layer->status(), LayerStatusInitializing);
  EXPECT_TRUE(table.scripted()->starts.isEmpty());
  ASSERT_TRUE(wait_ready());
  ASSERT_TRUE(gavlin_test::wait_with_events("the table to start", [&] { return !table.scripted()->starts.isEmpty(); }));
  ASSERT_EQ(table.scripted()->starts.size(), 1);
  EXPECT_EQ(table.scripted()->starts.first().wkid(), 3857);

  // Bound in a ready map, the table fetches the map's extent.
  table.scripted()->finish(gdb.stops_source());
  EXPECT_EQ(layer->status(), LayerStatusInitialized);
  EXPECT_EQ(core_of(*layer)->request_data_callback(), table.scripted()->handler);
  ASSERT_EQ(table.scripted()->refreshed.size(), 1);
  const Envelope view = map->extent();
  EXPECT_NEAR(table.scripted()->refreshed.first().xMin(), view.xMin(), 1e-6);
  EXPECT_NEAR(table.scripted()->refreshed.first().yMax(), view.yMax(), 1e-6);
  // The map's removal comes before the table goes.
  map->removeLayer(layer);
  delete layer;
}

// A GeoPackage written by another program draws like any local table:
// the world's countries, stored in geographic WGS 84 that the file names by
// its EPSG code, in a map set up in WGS 84 by its id, with a renderer that
// reads no field and with one that reads the continent; and the same rows
// projected into a Web Mercator map (by id) and a Robinson one (by text).
struct Geopackage_draw_case {
  const char* name;
  int wkid;
  const char* renderer;
  const char* wkt = nullptr;
};

class Geopackage_layer_in_map : public Table_feature_layer_in_map,
                                public testing::WithParamInterface<Geopackage_draw_case> {};

#define RED_FILL R"({"type": "wexoSFS", "style": "wexoSFSSolid", "color": [255, 0, 0, 255]})"
#define BLUE_FILL R"({"type": "wexoSFS", "style": "wexoSFSSolid", "color": [0, 0, 255, 255]})"

const Geopackage_draw_case geopackage_draw_cases[] = {
    {"simple_in_wgs84", 4326, R"({"type": "simple", "symbol": )" RED_FILL "}"},
    {"unique_values_by_continent", 4326,
     R"({"type": "uniqueValue", "field1": "continent", "defaultSymbol": )" BLUE_FILL
     R"(, "uniqueValueInfos": [{"value": "Oceania", "symbol": )" RED_FILL "}]}"},
    {"projected_into_web_mercator", 3857,
     R"({"type": "uniqueValue", "field1": "continent", "defaultSymbol": )" BLUE_FILL
     R"(, "uniqueValueInfos": [{"value": "Oceania", "symbol": )" RED_FILL "}]}"},
    {"projected_into_robinson", 0, R"({"type": "simple", "symbol": )" RED_FILL "}",
     R"(PROJCS["World_Robinson",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
     R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
     R"(PROJECTION["Robinson"],PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
     R"(PARAMETER["Central_Meridian",0.0],UNIT["Meter",1.0]])"},
};

#undef RED_FILL
#undef BLUE_FILL

TEST_P(Geopackage_layer_in_map, the_countries_are_drawn)
{
  const Geopackage_draw_case& c = GetParam();
  // Drawing reads the file only, but a copy keeps the example's data safe.
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("countries.gpkg"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(WORLD_COUNTRIES_GPKG), path));
  Geodatabase countries_file(path);
  ASSERT_TRUE(countries_file.isValid());
  GeodatabaseFeatureTable* countries = countries_file.geodatabaseFeatureTableByLayerName("countries");
  ASSERT_NE(countries, nullptr);
  // Australia fills the middle of the view; the ocean west of it stays
  // clear. The view comes first, as an application sets up its map.
  const SpatialReference sr = c.wkt ? SpatialReference(QString::fromUtf8(c.wkt)) : SpatialReference(c.wkid);
  const Point low = GeometryEngine::project(100, -50, sr);
  const Point high = GeometryEngine::project(160, -5, sr);
  map->setExtent(Envelope(low.x(), low.y(), high.x(), high.y(), sr));
  map->setSpatialReference(sr);
  auto* layer = new FeatureLayer(countries, map);
  QObject owner;
  layer->setRenderer(Renderer::createFromJson(QString::fromUtf8(c.renderer), &owner));
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_ready());
  ASSERT_EQ(layer->status(), LayerStatusInitialized);
  ASSERT_EQ(map->spatialReference(), sr);
  // The file holds no description of its layers: the layer goes by its
  // table's name.
  EXPECT_EQ(layer->name(), QStringLiteral("countries"));
  auto red = [this, &sr](const QImage& image, double x, double y) {
    if (image.isNull())
      return false;
    const Point pixel = map->toScreenPoint(GeometryEngine::project(x, y, sr));
    const QColor colour = image.pixelColor(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()));
    return colour.red() > 180 && colour.green() < 80 && colour.blue() < 80;
  };
  QImage image;
  EXPECT_TRUE(gavlin_test::wait_with_events("Australia drawn", [&] {
    image = frame(100);
    return red(image, 133.9, -23.7);
  }));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(red(image, 133.9, -23.7));
  EXPECT_FALSE(red(image, 104, -40));
  // A hit where the map draws Australia answers Australia's row of the
  // file; the ocean west of it answers none.
  auto hits_at = [this, &sr, layer](double x, double y) {
    const Point pixel = map->toScreenPoint(GeometryEngine::project(x, y, sr));
    return layer->featureIds(static_cast<float>(pixel.x()), static_cast<float>(pixel.y()), 2, 10);
  };
  const QList<qint64> hits = hits_at(133.9, -23.7);
  ASSERT_EQ(hits.size(), 1);
  std::unique_ptr<Feature> hit(countries->feature(hits.first()));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->attributeValue(QStringLiteral("name")).toString(), QStringLiteral("Australia"));
  EXPECT_TRUE(hits_at(104, -40).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Countries, Geopackage_layer_in_map, testing::ValuesIn(geopackage_draw_cases),
                         [](const testing::TestParamInfo<Geopackage_draw_case>& info) { return info.param.name; });

} // namespace
