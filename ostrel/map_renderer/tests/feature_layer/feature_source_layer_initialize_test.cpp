// Initialisation of the feature source layer from the service description,
// the renderer's field check and the field lists of its queries.
#include "feature_layer_support.h"

#include "map_renderer/graphics_pipeline/unique_value_renderer.h"
#include "map_renderer/time_info.h"
#include "test_data_dir.h"

#include <cmath>

namespace feature_layer_test {
namespace {

// Makes a unique value renderer whose uniqueValueInfos list is empty, so the field name is the
// only part that a test varies. The name goes into the JSON unescaped: a quote or backslash in it
// would break the text.
std::shared_ptr<mr::Renderer> unique_value_on(const std::string& field)
{
  return mr::Renderer::create(
      "{\"type\":\"uniqueValue\",\"field1\":\"" + field +
      "\",\"defaultSymbol\":{\"type\":\"wexoSMS\",\"style\":\"wexoSMSSquare\","
      "\"color\":[0,0,255,255],\"size\":4},\"uniqueValueInfos\":[]}");
}

// Keeps the source and an initialised layer together for one test. Both members are built before
// the constructor body runs, so places.source exists when initialize reads it, and the layer is
// released before places because members are destroyed in reverse order. An exception from
// initialize would leave the constructor, which is why the tests of refusals call initialize
// themselves.
struct Initialized {
  explicit Initialized(const std::shared_ptr<common::JSON_object>& layer_json,
                       const std::shared_ptr<common::JSON_object>& advanced = nullptr)
  {
    layer->initialize(places.source, layer_json, advanced, nullptr);
  }
  Places places;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
};

TEST(Feature_source_layer_initialize, reads_the_stored_description_once)
{
  Places places;
  places.import({{1, 100, 100, ""}});
  auto layer = Feature_source_layer::create(nullptr);
  layer->initialize(places.source, nullptr);
  EXPECT_TRUE(layer->is_initialized());
  EXPECT_EQ(layer->name(), "Places");
  ASSERT_TRUE(layer->renderer());
  EXPECT_TRUE(layer->is_drawable_());
  EXPECT_FALSE(layer->time_info());
  ASSERT_TRUE(layer->full_extent());
  // The imported row is a single point at (100, 100), so an envelope of 640 by 480 can only come
  // from the description, not from the rows.
  EXPECT_EQ(*layer->full_extent(), geo::Envelope_2D(0, 0, 640, 480));
  ASSERT_TRUE(layer->spatial_reference());
  EXPECT_EQ(layer->spatial_reference()->get_ID(), 3857);
  // Initialising is allowed once per layer; a second call throws even with the same source.
  EXPECT_EQ(message_of([&] { layer->initialize(places.source, nullptr); }),
            "Layer has already been initialized!");
}

TEST(Feature_source_layer_initialize, refusals_leave_the_layer_uninitialised)
{
  struct Case {
    const char* what;
    const char* key;
    // Raw JSON text, hence the inner quotes around a string value such as Table.
    const char* value;
    // Null where the wording doesn't matter and the case only asks that something is thrown.
    const char* message;
  } cases[] = {
      {"another service type", "type", "\"Table\"", "JSON does not describe a feature layer."},
      {"an extent with xmin but no ymin", "extent", "{\"xmin\": 0, \"xmax\": 5, \"ymax\": 5}",
       nullptr},
      {"labelling info that is no array", "drawingInfo",
       "{\"renderer\": {\"type\": \"simple\"}, \"labelingInfo\": {\"a\": 1}}",
       "LabelingInfo must be a JSON array."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Source and layer are new in each round, so a refusal can't influence the next case.
    Places places;
    auto layer = Feature_source_layer::create(nullptr);
    const std::string message = message_of(
        [&] { layer->initialize(places.source, places_with(c.key, c.value), nullptr, nullptr); });
    // message_of answers "no exception" when the call returns normally, so differing from that
    // text is enough to show a throw.
    if (c.message)
      EXPECT_EQ(message, c.message);
    else
      EXPECT_NE(message, "no exception");
    EXPECT_FALSE(layer->is_initialized());
  }
}

TEST(Feature_source_layer_initialize, drawing_info_scale_time_and_visibility)
{
  // Transparency is a percentage and opacity a fraction: 25 becomes 1 - 25 / 100 = 0.75. The null
  // labelingInfo must be accepted, unlike the object refused in the test above.
  auto layer_json = places_with("drawingInfo", "{\"transparency\": 25, \"labelingInfo\": null, "
                                               "\"renderer\": {\"type\": \"simple\", \"symbol\": "
                                               "{\"type\": \"wexoSMS\", \"size\": 4}}}");
  // put_pair is handed a JSON value rather than text, so the time info is parsed inside a wrapper
  // object and taken out again under the key "v".
  layer_json->put_pair("timeInfo",
                       json("{\"v\": {\"startTimeField\": \"START_T\", \"endTimeField\": null}}")
                           ->get_JSON_value("v"));
  layer_json->put_pair_double("minScale", 100000);
  layer_json->put_pair_double("maxScale", 1000);
  layer_json->put_pair_bool("defaultVisibility", false);
  Initialized init(layer_json);
  EXPECT_FLOAT_EQ(init.layer->opacity(), 0.75f);
  EXPECT_TRUE(init.layer->is_time_aware());
  ASSERT_TRUE(init.layer->time_info());
  EXPECT_EQ(init.layer->time_info()->start_time_field(), "START_T");
  // A JSON null for the end field reads as an empty name, and the layer still counts as time
  // aware.
  EXPECT_EQ(init.layer->time_info()->end_time_field(), "");
  EXPECT_EQ(init.layer->minimum_scale(), 100000);
  EXPECT_EQ(init.layer->maximum_scale(), 1000);
  EXPECT_FALSE(init.layer->is_visible());
  EXPECT_FALSE(init.layer->query_visibility_());
}

TEST(Feature_source_layer_initialize, the_extent_is_projected_or_left_to_the_table)
{
  {
    // Web Mercator of 10 degrees: R·λ and R·ln tan(π/4 + φ/2) with
    // R = 6378137 (python3 math).
    Initialized init(places_with("extent", "{\"xmin\": 0, \"ymin\": 0, \"xmax\": 10, \"ymax\": 10, "
                                           "\"spatialReference\": {\"wkid\": 4326}}"));
    ASSERT_TRUE(init.layer->full_extent());
    const geo::Envelope_2D e = *init.layer->full_extent();
    // The description gives degrees while the layer's system is 3857, so the corners arrive in
    // metres. The zero corner goes through a logarithm and a tangent and may miss 0 by a rounding
    // error, hence a tolerance instead of equality.
    EXPECT_NEAR(e.xmin, 0, 1e-6);
    EXPECT_NEAR(e.ymin, 0, 1e-6);
    EXPECT_NEAR(e.xmax, 1113194.9079327357, 1e-3);
    EXPECT_NEAR(e.ymax, 1118889.9748579597, 1e-3);
  }
  {
    Places places;
    places.import({{1, 10, 20, ""}, {2, 30, 50, ""}});
    auto layer = Feature_source_layer::create(nullptr);
    // An extent object with no coordinates at all is not an error, unlike the partial one refused
    // earlier: the layer takes the table's extent, here the box around the points (10, 20) and
    // (30, 50).
    layer->initialize(places.source, places_with("extent", "{}"), nullptr, nullptr);
    ASSERT_TRUE(layer->full_extent());
    EXPECT_EQ(*layer->full_extent(), geo::Envelope_2D(10, 20, 30, 50));
  }
}

TEST(Feature_source_layer_initialize, an_attached_shape_file_has_no_description)
{
  Places places;
  places.cache->insert_shapefile(std::string(GAVLIN_FEATURE_CACHE_SHAPE_DATA) + "/polygons.shp", 1);
  const auto shapes = places.cache->get_feature_sources().at(1);
  auto layer = Feature_source_layer::create(nullptr);
  // Neither the caller nor the source supplies a description. Initialising still succeeds, with an
  // empty name, no time info and no renderer.
  layer->initialize(shapes, nullptr);
  EXPECT_TRUE(layer->is_initialized());
  EXPECT_FALSE(layer->renderer());
  EXPECT_EQ(layer->name(), "");
  EXPECT_FALSE(layer->time_info());
  EXPECT_FALSE(layer->is_drawable_());
  const auto table_extent = shapes->get_table()->get_extent();
  ASSERT_TRUE(table_extent);
  ASSERT_TRUE(layer->full_extent());
  // The expected box is read from the table itself, so the test holds no coordinates of the shape
  // file.
  geo::Envelope_2D expected;
  table_extent->query_envelope(expected);
  EXPECT_EQ(*layer->full_extent(), expected);
  // A renderer was all the layer lacked: setting one makes it drawable without initialising again.
  layer->set_renderer(
      mr::Renderer::create("{\"type\":\"simple\",\"symbol\":{\"type\":\"wexoSFS\"}}"));
  EXPECT_TRUE(layer->is_drawable_());
}

TEST(Feature_source_layer_initialize, symbol_layer_drawing_switches_the_display_list_on)
{
  Initialized plain(json(read_fixture("places_layer.json")));
  EXPECT_FALSE(plain.layer->use_display_list());
  // Same description as the plain layer, so the difference in the display list comes from the
  // advanced JSON alone.
  Initialized layered(
      json(read_fixture("places_layer.json")),
      json("{\"drawingInfo\": {\"renderer\": {\"type\": \"simple\"}, \"symbolLayerDrawing\": "
           "{\"useSymbolLayerDrawing\": true, \"symbolLayers\": []}}}"));
  EXPECT_TRUE(layered.layer->use_display_list());
  EXPECT_TRUE(layered.layer->renderer());
}

TEST(Feature_source_layer_initialize, advanced_drawing_info_without_renderer_wins)
{
  // The advanced drawingInfo names no renderer and none is filled in from elsewhere, which leaves
  // the layer initialised but not drawable.
  Initialized init(json(read_fixture("places_layer.json")),
                   json("{\"drawingInfo\": {\"transparency\": 0}}"));
  EXPECT_FALSE(init.layer->renderer());
  EXPECT_FALSE(init.layer->is_drawable_());
}

TEST(Feature_source_layer_initialize, renderer_fields_are_checked_without_case)
{
  Initialized init(json(read_fixture("places_layer.json")));
  const auto first = init.layer->renderer();
  // Discards the change mark left by initialising, so that the next take reports set_renderer
  // alone.
  init.layer->take_changed_();
  init.layer->set_renderer(unique_value_on("pop"));
  EXPECT_TRUE(init.layer->take_changed_());
  const auto accepted = init.layer->renderer();
  EXPECT_NE(accepted, first);
  EXPECT_EQ(message_of([&] { init.layer->set_renderer(unique_value_on("Missing")); }),
            "Field \"Missing\" does not exist.");
  // The field check comes before the swap: after a refusal the layer still holds the very same
  // renderer object as before.
  EXPECT_EQ(init.layer->renderer(), accepted);
  // The id and shape fields lead the list, and the renderer's field follows in the renderer's own
  // spelling, "pop".
  EXPECT_EQ(init.layer->get_subfields_(accepted), "OBJECTID, SHAPE, pop");
}

TEST(Feature_source_layer_initialize, filter_fields_keeps_known_names_once)
{
  Initialized init(json(read_fixture("places_layer.json")));
  std::vector<std::string> names{"OBJECTID", "Shape", "objectid", "Missing"};
  // The vector is edited in place. "objectid" goes as a repeat of "OBJECTID" when case is ignored,
  // "Missing" goes as unknown, and the first spelling and the order of the others stay.
  EXPECT_EQ(init.layer->filter_fields_(names), 2u);
  EXPECT_EQ(names, (std::vector<std::string>{"OBJECTID", "Shape"}));

  std::vector<std::string> display{"NAME"};
  init.layer->set_renderer(unique_value_on("POP"));
  // Adds what drawing needs behind the caller's names, the id field and then the renderer's field,
  // and returns the resulting count: 1 + 2 = 3.
  EXPECT_EQ(init.layer->query_display_fields(display), 3u);
  EXPECT_EQ(display, (std::vector<std::string>{"NAME", "OBJECTID", "POP"}));
}

TEST(Feature_source_layer_initialize, effective_scale_range_takes_group_limits)
{
  // The scale range works on a layer that was never initialised.
  auto layer = Feature_source_layer::create(nullptr);
  layer->set_minimum_scale(100000);
  layer->set_group_maximum_scale_(5000);
  // Scales are denominators, so the minimum is the larger number. The layer's own limit supplies
  // 100000 and the group's supplies 5000, since the layer sets no maximum itself.
  EXPECT_EQ(layer->query_scale_range_(), std::make_pair(100000.0, 5000.0));
  EXPECT_TRUE(layer->in_scale_range_(20000));
  // 4000 is zoomed in past the maximum of 5000, and 200000 below is zoomed out past the minimum of
  // 100000.
  EXPECT_FALSE(layer->in_scale_range_(4000));
  EXPECT_FALSE(layer->in_scale_range_(200000));
}

} // namespace
} // namespace feature_layer_test

namespace feature_layer_test {
namespace {

TEST(Feature_source_layer_initialize, label_classes_whose_fields_exist_are_added)
{
  auto label = [](const std::string& expression, const std::string& where) {
    return "{\"labelExpression\": \"" + expression + "\", \"where\": \"" + where +
           "\", \"symbol\": {\"type\": \"wexoTS\", \"color\": [0, 0, 0, 255], "
           "\"font\": {\"family\": \"DejaVu Sans\", \"size\": 10}}}";
  };
  // Three classes: the first uses known fields only, the second has an unknown field in its
  // expression, the third an unknown one in its where clause.
  Initialized init(
      places_with("drawingInfo", "{\"renderer\": {\"type\": \"simple\"}, \"labelingInfo\": [" +
                                     label("[NAME]", "POP > 5") + "," + label("[MISSING]", "") +
                                     "," + label("[NAME]", "GONE = 1") + "]}"));
  // Attributes are gathered from the expression and the where clause alike, so POP appears
  // although no label prints it. A class with one unknown field is left out without making
  // initialize throw.
  EXPECT_EQ(init.layer->labeling_attributes(), (std::set<std::string>{"NAME", "POP"}));
}

} // namespace
} // namespace feature_layer_test
