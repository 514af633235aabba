// The label data source of a feature layer over a real feature cache: the
// row query it builds (where clauses, wanted ids, fields), the parts of the
// view it reads, the label geometry of points, paths and rings, the text
// and symbol of each feature, and the rows and failures it passes over.
#include "feature_layer_label_support.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "map_renderer/renderer_settings.h"
#include "platform/system_log.h"

using namespace feature_label_test;

namespace {

class Label_data_source_test : public Label_cache_test {
protected:
  std::shared_ptr<M::Feature_layer_label_data_source> data_source()
  {
    auto source = std::make_shared<M::Feature_layer_label_data_source>(layer_);
    source->m_id = 4;
    return source;
  }
  // Rows 1 to n along the diagonal, named r1, r2, ...
  void import_diagonal(int n)
  {
    std::string features;
    for (int i = 1; i <= n; ++i) {
      if (i > 1)
        features += ',';
      features += "{\"attributes\":{\"OBJECTID\":" + std::to_string(i) + ",\"NAME\":\"r" +
                  std::to_string(i) + "\",\"Use\":" + std::to_string(i % 2 + 1) +
                  "},\"geometry\":{\"x\":" + std::to_string(i) + ",\"y\":" + std::to_string(i) +
                  "}}";
    }
    import(features);
  }
};

std::vector<L::Feature_id> ids(std::initializer_list<long long> list)
{
  std::vector<L::Feature_id> out;
  for (long long id : list)
    out.emplace_back(4, id);
  return out;
}

TEST_F(Label_data_source_test, the_where_clause_joins_wanted_ids_label_and_display_clauses)
{
  open_layer("blocks_layer.json");
  auto source = data_source();
  const struct {
    const char* label_where;
    const char* display_where;
    std::vector<L::Feature_id> wanted;
    const char* expected;
  } cases[] = {
      {"W", "", ids({5, 6, 7}), "OBJECTID IN ('5','6','7') AND (W)"},
      {"", "", ids({5}), "OBJECTID IN ('5')"},
      {"W", "D", ids({5, 6}), "OBJECTID IN ('5','6') AND ((W) AND (D))"},
      {"W", "D", {}, "(W) AND (D)"},
      {"W", "", {}, "W"},
      {"", "D", {}, "D"},
      {"", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    layer_->display_where = c.display_where;
    const auto cls = label_class("[NAME]", c.label_where);
    source->set_query(*cls, view({0, 0, 100, 100}), c.wanted, nullptr);
    EXPECT_EQ(source->where_clause(), c.expected);
  }
}

TEST_F(Label_data_source_test, label_and_display_clauses_both_filter_the_rows)
{
  open_layer("blocks_layer.json");
  import_diagonal(6);
  layer_->display_where = "\"Use\" = 1"; // Use is i % 2 + 1: the even rows
  auto source = data_source();
  const auto cls = label_class("[NAME]", "OBJECTID > 2");
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 100, 100}))),
            (std::vector<long long>{4, 6}));
}

TEST_F(Label_data_source_test, long_id_lists_are_filtered_in_memory_and_forgotten_after)
{
  open_layer("blocks_layer.json");
  import_diagonal(5);
  auto source = data_source();
  const auto cls = label_class("[NAME]", "OBJECTID < 5");
  std::vector<L::Feature_id> wanted = ids({2, 4, 5});
  for (long long id = 1001; wanted.size() < 1000; ++id)
    wanted.emplace_back(4, id);
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 100, 100}), wanted)),
            (std::vector<long long>{2, 4}));
  EXPECT_EQ(source->where_clause(), "OBJECTID < 5");

  std::vector<L::Feature_id> many;
  for (long long id = 1; id <= 2000; ++id)
    many.emplace_back(4, id + 3000);
  EXPECT_TRUE(label_pass(*source, *cls, view({0, 0, 100, 100}), many).empty());
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 100, 100}))),
            (std::vector<long long>{1, 2, 3, 4}));
}

TEST_F(Label_data_source_test, features_carry_their_text_points_and_symbol_width)
{
  open_layer("zoning_layer.json");
  // Coded values of a table with subtypes need the subtype of each row,
  // which the query reads although no label field names it.
  import(R"({"attributes":{"OBJECTID":1,"NAME":"a","Kind":2,"Use":1},"geometry":{"x":10,"y":20}},
            {"attributes":{"OBJECTID":2,"NAME":"b","Kind":1,"Use":1},"geometry":{"x":30,"y":40}})");
  auto source = data_source();
  const auto cls = label_class("[NAME] CONCAT \" \" CONCAT [Use]", "", true);
  const auto features = label_pass(*source, *cls, view({0, 0, 100, 100}));
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(texts_of(features), (std::vector<std::string>{"a Orchard", "b Residential"}));
  EXPECT_NE(source->subfields().find("Kind"), std::string::npos);
  EXPECT_EQ(features[0].get_id(), L::Feature_id(4, 1));
  ASSERT_EQ(features[0].parts().size(), 1u);
  EXPECT_NEAR(features[0].parts()[0][0].x, 10, 1e-6);
  EXPECT_NEAR(features[0].parts()[0][0].y, 20, 1e-6);
  const G::Envelope_2D inflate = marker()->get_inflate_envelope();
  EXPECT_NEAR(features[0].get_width_pixel(),
              std::max(inflate.get_width(), inflate.get_height()) *
                  double(M::pixels_per_inch() / M::points_conversion_factor()),
              1e-9);
}

TEST_F(Label_data_source_test, both_parts_of_a_split_view_are_read_and_far_points_wrap_in)
{
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"NAME":"west"},"geometry":{"x":10,"y":5}},
            {"attributes":{"OBJECTID":2,"NAME":"middle"},"geometry":{"x":50,"y":5}},
            {"attributes":{"OBJECTID":3,"NAME":"east"},"geometry":{"x":90,"y":5}})");
  auto source = data_source();
  const auto cls = label_class();
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 20, 10}, {80, 0, 100, 10}))),
            (std::vector<long long>{1, 3}));

  // One world width (360) west of the view: shifted into it. Without a
  // full extent the part is the whole layer, read without spatial filter.
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"NAME":"far"},"geometry":{"x":-350,"y":5}})");
  layer_->full_extent = G::Envelope_2D();
  source = data_source();
  const auto features = label_pass(*source, *cls, view({-30, 0, 30, 10}, {}, 360));
  ASSERT_EQ(features.size(), 1u);
  EXPECT_NEAR(features[0].parts()[0][0].x, 10, 1e-9);
}

// The spatial filter is used only for a view part smaller than half the
// layer: a row one world west of the view is found (and wrapped in) when
// the part covers half the layer, and left out by the filter when it
// covers less.
TEST_F(Label_data_source_test, a_view_of_half_the_layer_or_more_reads_without_spatial_filter)
{
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"NAME":"far"},"geometry":{"x":-350,"y":5}})");
  layer_->full_extent = G::Envelope_2D(-360, -10, 360, 10);
  auto source = data_source();
  const auto cls = label_class();
  const struct {
    double half_width;
    std::size_t features;
  } cases[] = {{180, 1}, {200, 1}, {170, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.half_width);
    const auto features =
        label_pass(*source, *cls, view({-c.half_width, -10, c.half_width, 10}, {}, 360));
    ASSERT_EQ(features.size(), c.features);
    if (c.features > 0) {
      EXPECT_NEAR(features[0].parts()[0][0].x, 10, 1e-6);
    }
  }
}

TEST_F(Label_data_source_test, label_geometry_by_kind)
{
  auto two_paths = std::make_shared<G::Polyline>();
  two_paths->start_path(10, 10);
  two_paths->line_to(20, 10);
  two_paths->start_path(30, 30);
  two_paths->line_to(40, 30);
  two_paths->line_to(40, 40);
  auto points = std::make_shared<G::Multi_point>();
  points->add(G::Point_2D{10, 10});
  points->add(G::Point_2D{20, 20});
  points->add(G::Point_2D{30, 30});
  // The cache stores no curved segments, so a curved ring never reaches
  // the data source from it; the shared path helper refuses curves for
  // the graphics' labels too, and its tests show it.
  auto squares = std::make_shared<G::Polygon>();
  for (double x : {10.0, 40.0}) {
    squares->start_path(x, 10);
    squares->line_to(x, 20);
    squares->line_to(x + 10, 20);
    squares->line_to(x + 10, 10);
  }
  auto square = std::make_shared<G::Polygon>();
  square->add_path(*squares, 0, true);

  const struct {
    const char* type;
    std::shared_ptr<G::Geometry> geometry;
    std::vector<std::size_t> part_sizes;
  } cases[] = {
      {"wexoGeometryMultipoint", points, {1, 1, 1}},
      {"wexoGeometryPolyline", two_paths, {2, 3}},
      {"wexoGeometryPolygon", squares, {4, 4}},
      {"wexoGeometryPolygon", square, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + std::to_string(c.part_sizes.size()));
    open_layer("blocks_layer.json", c.type);
    const long long id = insert({{"NAME", std::string("shape")}, {"SHAPE", c.geometry}});
    auto source = data_source();
    const auto features = label_pass(*source, *label_class(), view({0, 0, 100, 100}));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].get_id().object_id, id);
    std::vector<std::size_t> sizes;
    for (const auto& part : features[0].parts())
      sizes.push_back(part.size());
    EXPECT_EQ(sizes, c.part_sizes);
  }
}

TEST_F(Label_data_source_test, rows_without_symbol_or_renderer_give_no_feature)
{
  open_layer("blocks_layer.json");
  import_diagonal(3);
  layer_->set_symbol_rule([](const gdb::Cursor& row) -> std::shared_ptr<M::Symbol> {
    return row.get_id() == 2 ? nullptr : marker();
  });
  auto source = data_source();
  const auto cls = label_class();
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 100, 100}))),
            (std::vector<long long>{1, 3}));

  layer_->set_renderer(nullptr);
  EXPECT_TRUE(label_pass(*source, *cls, view({0, 0, 100, 100})).empty());

  // A layer that is gone labels nothing either.
  layer_.reset();
  EXPECT_TRUE(label_pass(*source, *cls, view({0, 0, 100, 100})).empty());
}

TEST_F(Label_data_source_test, a_pass_keeps_its_renderer_and_the_next_pass_reads_the_layer_anew)
{
  open_layer("blocks_layer.json");
  import_diagonal(3);
  auto source = data_source();
  const auto cls = label_class();
  const auto width_of = [](const std::shared_ptr<M::Symbol>& symbol) {
    const G::Envelope_2D inflate = symbol->get_inflate_envelope();
    return std::max(inflate.get_width(), inflate.get_height()) *
           double(M::pixels_per_inch() / M::points_conversion_factor());
  };

  // Rows that share a symbol ask the layer for it once a pass.
  int asked = 0;
  const auto small = marker(12);
  layer_->rows_share_symbol = true;
  layer_->set_symbol_rule([&](const gdb::Cursor&) {
    ++asked;
    return small;
  });
  EXPECT_EQ(ids_of(label_pass(*source, *cls, view({0, 0, 100, 100}))),
            (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(asked, 1);

  // A renderer dropped during a pass: the pass ends with the renderer it
  // began with, the next one labels nothing.
  source->set_query(*cls, view({0, 0, 100, 100}), {}, nullptr);
  L::Feature_parts<2> feature;
  ASSERT_TRUE(source->get_next_feature(feature));
  layer_->set_renderer(nullptr);
  std::vector<std::string> rest;
  while (source->get_next_feature(feature))
    rest.push_back(feature.get_text());
  EXPECT_EQ(rest, (std::vector<std::string>{"r2", "r3"}));
  EXPECT_TRUE(label_pass(*source, *cls, view({0, 0, 100, 100})).empty());

  // A new renderer and symbol between passes, shared or per row: every
  // feature of the next pass has the new symbol's width.
  const auto large = marker(30);
  layer_->set_renderer(M::Renderer::create(std::string(R"({"type":"simple"})")));
  layer_->set_symbol_rule([&](const gdb::Cursor&) { return large; });
  for (const bool shared : {true, false}) {
    layer_->rows_share_symbol = shared;
    const auto features = label_pass(*source, *cls, view({0, 0, 100, 100}));
    ASSERT_EQ(features.size(), 3u) << shared;
    for (const auto& f : features)
      EXPECT_NEAR(f.get_width_pixel(), width_of(large), 1e-9) << shared;
    EXPECT_EQ(texts_of(features), (std::vector<std::string>{"r1", "r2", "r3"})) << shared;
  }
  EXPECT_GT(width_of(large), width_of(small));

  // A layer gone during a pass ends it, with its symbol read or not.
  for (const bool shared : {true, false}) {
    auto layer = std::make_shared<Test_layer>(layer_->label_feature_source_());
    layer->rows_share_symbol = shared;
    M::Feature_layer_label_data_source of_layer(layer);
    of_layer.set_query(*cls, view({0, 0, 100, 100}), {}, nullptr);
    ASSERT_TRUE(of_layer.get_next_feature(feature)) << shared;
    layer.reset();
    EXPECT_FALSE(of_layer.get_next_feature(feature)) << shared;
  }
}

TEST_F(Label_data_source_test, a_lone_attribute_labels_as_it_does_inside_an_expression)
{
  open_layer("blocks_layer.json");
  // A long text before short ones, a NULL and an empty text: the record
  // reused from row to row keeps nothing of the row before.
  import(R"({"attributes":{"OBJECTID":1,"NAME":"a name too long to fit in a short string","Use":1},
              "geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"NAME":"b","Use":null},"geometry":{"x":2,"y":2}},
            {"attributes":{"OBJECTID":3,"NAME":null,"Use":7},"geometry":{"x":3,"y":3}},
            {"attributes":{"OBJECTID":4,"NAME":"","Use":2},"geometry":{"x":4,"y":4}})");
  auto source = data_source();
  const struct {
    const char* field;
    bool coded;
  } cases[] = {{"NAME", false}, {"NAME", true}, {"Use", false}, {"Use", true}, {"Floors", false}};
  for (const auto& c : cases) {
    const std::string lone = std::string("[") + c.field + "]";
    const auto alone =
        texts_of(label_pass(*source, *label_class(lone, "", c.coded), view({0, 0, 100, 100})));
    const auto joined = texts_of(label_pass(
        *source, *label_class(lone + " CONCAT \"\"", "", c.coded), view({0, 0, 100, 100})));
    EXPECT_EQ(alone, joined) << lone << ' ' << c.coded;
    EXPECT_EQ(alone.size(), 4u) << lone << ' ' << c.coded;
  }
  EXPECT_EQ(texts_of(label_pass(*source, *label_class("[NAME]"), view({0, 0, 100, 100}))),
            (std::vector<std::string>{"a name too long to fit in a short string", "b", "", ""}));
}

TEST_F(Label_data_source_test, failures_are_logged_and_the_pass_goes_on)
{
  open_layer("blocks_layer.json");
  import(
      R"({"attributes":{"OBJECTID":1,"NAME":"a","GlobalID":"{11111111-2222-4333-8444-555555555501}"},
             "geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"NAME":"b","GlobalID":"{11111111-2222-4333-8444-555555555502}"},
             "geometry":{"x":2,"y":2}})");
  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
  });
  auto source = data_source();
  // A field without a text form: every row is logged and skipped.
  const auto global_ids = label_pass(*source, *label_class("[GlobalID]"), view({0, 0, 100, 100}));
  const auto skipped = lines.size();
  // A clause that fails on every step: each part's cursor is dropped after
  // its first failure, and the pass ends.
  const auto failing =
      label_pass(*source, *label_class("[NAME]", "abs(-9223372036854775807 - 1) > 0"),
                 view({0, 0, 20, 10}, {80, 0, 100, 10}));
  Wexo_ostrel::Platform::set_log_hook({});

  EXPECT_TRUE(global_ids.empty());
  ASSERT_EQ(skipped, 2u);
  EXPECT_EQ(lines[0].rfind("Ostrel: Exception thrown in "
                           "Feature_source_layer::Feature_source_layer_label_data_source::"
                           "get_next_feature() - ",
                           0),
            0u);
  EXPECT_NE(lines[0].find("Geodatabase::Value_type default"), std::string::npos);
  EXPECT_TRUE(failing.empty());
  EXPECT_GE(lines.size() - skipped, 1u);
  EXPECT_LE(lines.size() - skipped, 2u);
}

} // namespace
