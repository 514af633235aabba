// The label data source over a graphics layer: which graphics it hands to
// the label engine and in which order, the label geometry inside the view
// (wrap-around copies, multipoints, paths, exterior rings only), where
// clauses, the symbol's width in pixels, the pictures a read on a layer
// bound to a map asks for, logged failures, graphics that leave during a
// walk, and the callback that schedules feature updates.
#include "map_renderer/graphics_pipeline/graphics_container_label_data_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "geometry/cubic_bezier.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "label_test_support.h"
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/label_feature_geometry.h"
#include "map_renderer/resource_request_manager.h"
#include "map_renderer/symbol.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"
#include "../map_test_support.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace L = Wexo_ostrel::Labeling;
using Parts = std::vector<std::vector<geo::Point_2D>>;

std::shared_ptr<mr::Symbol> marker(float size = 12) // points
{
  return mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, size,
                                          {0, 0, 255, 255});
}

std::shared_ptr<mr::Graphic_2D> graphic(std::shared_ptr<geo::Geometry> geometry,
                                        const std::string& name = "a",
                                        std::shared_ptr<mr::Symbol> symbol = marker())
{
  auto g = mr::Graphic_2D::create(std::move(symbol), std::move(geometry));
  g->set_attribute("NAME", mr::Variant(name));
  return g;
}

std::shared_ptr<geo::Point> point(double x, double y)
{
  return std::make_shared<geo::Point>(x, y);
}

struct Fixture {
  explicit Fixture(std::shared_ptr<mr::Graphics_container> c = mr::Graphics_layer::create(nullptr))
      : container(std::move(c)),
        source(std::make_shared<mr::Graphics_container_label_data_source>(container))
  {
    source->m_id = 7;
  }
  // Every feature the source hands out for one query, in order.
  std::vector<L::Feature_parts<2>>
  query(const std::vector<L::Feature_id>& ids = {}, double wrap = -1.0,
        const geo::Envelope_2D& view = geo::Envelope_2D(-180, -90, 180, 90))
  {
    const mr::Label_extent_2D extent(view, geo::Envelope_2D(), 10000.0, 1.0, 0.0, wrap);
    source->set_query(*cls, extent, ids, nullptr);
    std::vector<L::Feature_parts<2>> out;
    L::Feature_parts<2> feature;
    while (source->get_next_feature(feature))
      out.push_back(feature);
    return out;
  }
  std::vector<std::int64_t> ids_of(const std::vector<L::Feature_parts<2>>& features) const
  {
    std::vector<std::int64_t> ids;
    for (const auto& f : features)
      ids.push_back(f.get_id().object_id);
    return ids;
  }

  std::shared_ptr<mr::Graphics_container> container;
  std::shared_ptr<mr::Graphics_container_label_data_source> source;
  std::shared_ptr<L::Label_class> cls = label_test::text_class();
};

TEST(Graphics_container_label_data_source,
     hands_out_every_graphic_or_the_listed_ones_in_their_order)
{
  Fixture f;
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i)
    ids.push_back(f.container->add_graphic(graphic(point(i, 0), "g" + std::to_string(i))));

  const auto all = f.query();
  ASSERT_EQ(all.size(), 4u);
  const auto all_ids = f.ids_of(all);
  EXPECT_EQ(std::set<std::int64_t>(all_ids.begin(), all_ids.end()),
            std::set<std::int64_t>(ids.begin(), ids.end()));
  for (const auto& feature : all) {
    EXPECT_EQ(feature.get_id().data_source_id, 7);
    EXPECT_EQ(feature.get_text(), "g" + std::to_string(feature.get_id().object_id - ids[0]));
  }

  // Listed ids in the list's order; an unknown id and ids that no 32-bit
  // graphic id can be (they used to be cut to their low 32 bits, naming
  // another graphic) are left out.
  const std::int64_t aliased = (std::int64_t(1) << 32) + ids[0];
  const auto listed = f.query({{7, ids[3]}, {7, 999999999}, {7, aliased}, {7, -1}, {7, ids[1]}});
  EXPECT_EQ(f.ids_of(listed), (std::vector<std::int64_t>{ids[3], ids[1]}));

  // Hidden graphics and graphics without symbol get no label.
  f.container->set_graphic_visibility(ids[0], false);
  f.container->set_symbol(ids[2], nullptr);
  const auto shown = f.ids_of(f.query());
  EXPECT_EQ(std::set<std::int64_t>(shown.begin(), shown.end()),
            (std::set<std::int64_t>{ids[1], ids[3]}));

  // A source whose layer has gone yields nothing.
  auto orphan = std::make_shared<mr::Graphics_container_label_data_source>(
      mr::Graphics_layer::create(nullptr));
  L::Feature_parts<2> feature;
  orphan->set_query(*f.cls, mr::Label_extent_2D(), {}, nullptr);
  EXPECT_FALSE(orphan->get_next_feature(feature));
}

TEST(Graphics_container_label_data_source, points_inside_the_view_with_their_wrap_around_copy)
{
  struct Case {
    const char* what;
    double x;
    double wrap;
    bool labelled;
    double labelled_x;
  };
  const Case cases[] = {
      {"inside", 100, -1, true, 100},
      {"on the edge", 180, -1, true, 180},
      {"east of the view, no wrap-around", 190, -1, false, 0},
      {"east of the view, one world east", 190, 360, true, -170},
      {"west, two worlds away", -190 - 360, 360, true, 170},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.container->add_graphic(graphic(point(c.x, 10)));
    const auto features = f.query({}, c.wrap);
    ASSERT_EQ(features.size(), c.labelled ? 1u : 0u) << c.what;
    if (c.labelled) {
      ASSERT_EQ(features[0].parts(), (Parts{{{c.labelled_x, 10}}})) << c.what;
    }
  }

  Fixture f;
  auto points = std::make_shared<geo::Multi_point>();
  points->add(1, 1);
  points->add(500, 1);
  points->add(2, 2);
  f.container->add_graphic(graphic(points));
  const auto features = f.query();
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].parts(), (Parts{{{1, 1}}, {{2, 2}}}));
}

TEST(Graphics_container_label_data_source, lines_by_path_and_polygons_by_exterior_ring)
{
  Fixture f;
  auto two_paths = std::make_shared<geo::Polyline>();
  two_paths->start_path(0, 0);
  two_paths->line_to(10, 0);
  two_paths->start_path(0, 5);
  two_paths->line_to(10, 5);
  two_paths->line_to(10, 9);
  const int lines = f.container->add_graphic(graphic(two_paths));

  // The second path curves: only the first reaches the engine.
  auto curved = std::make_shared<geo::Polyline>();
  curved->start_path(0, 0);
  curved->line_to(10, 0);
  curved->add_segment(geo::Cubic_bezier({20, 20}, {25, 30}, {35, 30}, {40, 20}), true);
  const int part_curved = f.container->add_graphic(graphic(curved));

  auto only_curve = std::make_shared<geo::Polyline>();
  only_curve->add_segment(geo::Cubic_bezier({20, 20}, {25, 30}, {35, 30}, {40, 20}), true);
  const int all_curved = f.container->add_graphic(graphic(only_curve));

  // A ring with a hole: the hole never becomes a label polygon of its own,
  // which would put labels into it.
  auto holed = std::make_shared<geo::Polygon>();
  holed->start_path(0, 0);
  holed->line_to(0, 40);
  holed->line_to(40, 40);
  holed->line_to(40, 0);
  holed->start_path(10, 10);
  holed->line_to(30, 10);
  holed->line_to(30, 30);
  holed->line_to(10, 30);
  ASSERT_GT(holed->calculate_ring_area_2D(0), 0.0);
  ASSERT_LT(holed->calculate_ring_area_2D(1), 0.0);
  const int polygon = f.container->add_graphic(graphic(holed));

  const auto parts_of = [&](int id) {
    for (const auto& feature : f.query({{7, id}}))
      return feature.parts();
    return Parts{};
  };
  EXPECT_EQ(parts_of(lines), (Parts{{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}, {10, 9}}}));
  EXPECT_EQ(parts_of(part_curved), (Parts{{{0, 0}, {10, 0}}}));
  EXPECT_EQ(parts_of(all_curved), Parts{});
  EXPECT_EQ(parts_of(polygon), (Parts{{{0, 0}, {0, 40}, {40, 40}, {40, 0}}}));
}

TEST(Graphics_container_label_data_source, where_clauses_filter_by_the_graphics_attributes)
{
  struct Case {
    const char* what;
    mr::Variant flag;
    bool labelled;
  };
  const Case cases[] = {
      {"text TRUE", mr::Variant("TRUE"), true}, {"text true", mr::Variant("true"), true},
      {"text yes", mr::Variant("yes"), false},  {"number 2", mr::Variant(2), true},
      {"number 0", mr::Variant(0), false},      {"empty", mr::Variant(), false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.cls = label_test::text_class("[NAME]", "FLAG");
    ASSERT_EQ(f.cls->get_where_clause_status(), L::Where_clause::ok);
    auto g = graphic(point(1, 1));
    g->set_attribute("FLAG", c.flag);
    f.container->add_graphic(g);
    EXPECT_EQ(f.query().size(), c.labelled ? 1u : 0u) << c.what;
  }

  // A clause that calls functions is not applied at all.
  Fixture f;
  f.cls = label_test::text_class("[NAME]", "UPPER(NAME) = 'X'");
  ASSERT_EQ(f.cls->get_where_clause_evaluator().function_use(), L::Where_clause::has_functions);
  f.container->add_graphic(graphic(point(1, 1), "a"));
  f.container->add_graphic(graphic(point(2, 1), "x"));
  EXPECT_EQ(f.query().size(), 2u);
}

// The source keeps the attributes it reads from one graphic to the next
// and from one query to the next: each graphic must still be read with
// its own values, a name it lacks read as empty, on a graphics layer and
// on a container that reads through its separate calls.
TEST(Graphics_container_label_data_source, each_graphic_is_read_with_its_own_attributes_only)
{
  const std::vector<std::shared_ptr<mr::Graphics_container>> containers{
      mr::Graphics_layer::create(nullptr), mr::Graphics_canvas_layer::create(nullptr)};
  for (const auto& container : containers) {
    Fixture f(container);
    f.cls = label_test::text_class("[NAME]", "FLAG");
    struct Row {
      const char* name; // null: no NAME attribute
      mr::Variant flag;
      bool labelled;
    };
    const Row rows[] = {{"a", mr::Variant(2), true},      {nullptr, mr::Variant("TRUE"), true},
                        {"c", mr::Variant(0), false},     {"d", mr::Variant(), false},
                        {"e", mr::Variant("true"), true}, {nullptr, mr::Variant(1), true},
                        {"g", mr::Variant("yes"), false}};
    std::map<std::int64_t, std::string> expected;
    for (const Row& row : rows) {
      auto g = mr::Graphic_2D::create(marker(), point(1, 1));
      if (row.name)
        g->set_attribute("NAME", mr::Variant(row.name));
      if (!row.flag.is_empty())
        g->set_attribute("FLAG", row.flag);
      const int id = f.container->add_graphic(g);
      if (row.labelled)
        expected[id] = row.name ? row.name : "";
    }
    const auto read = [&f] {
      std::map<std::int64_t, std::string> texts;
      for (const auto& feature : f.query())
        texts[feature.get_id().object_id] = feature.get_text();
      return texts;
    };
    EXPECT_EQ(read(), expected);

    // Another class on the same source reads its own names: every graphic,
    // by its flag's text.
    f.cls = label_test::text_class("[FLAG]");
    std::map<std::int64_t, std::string> flags;
    for (const int id : f.container->get_graphics_ids())
      flags[id] = f.container->get_attribute(id, "FLAG").value_as_string();
    EXPECT_EQ(read(), flags);
  }
}

// A label of one attribute alone is that value's text as the expression
// makes it, whatever the value's kind, and nothing of the graphic read
// before it: the source reads such a text without evaluating the
// expression, and a text value's storage moves through the record.
TEST(Graphics_container_label_data_source, a_lone_attribute_labels_with_its_values_text)
{
  const mr::Variant values[] = {
      mr::Variant("first"),
      mr::Variant(7),
      mr::Variant(""),
      mr::Variant(2.5),
      mr::Variant(5.0),
      mr::Variant(-0.0),
      mr::Variant(1e300),
      mr::Variant(std::numeric_limits<double>::quiet_NaN()),
      mr::Variant(0.1f),
      mr::Variant(true),
      mr::Variant(std::int64_t(1) << 40),
      mr::Variant(u8"\u05e9\u05dc\u05d5\u05dd and a text too long to be kept in place"),
      mr::Variant(), // no attribute at all
      mr::Variant("last")};
  const std::vector<std::shared_ptr<mr::Graphics_container>> containers{
      mr::Graphics_layer::create(nullptr), mr::Graphics_canvas_layer::create(nullptr)};
  for (const auto& container : containers) {
    Fixture f(container);
    std::map<std::int64_t, mr::Variant> read;
    for (const mr::Variant& value : values) {
      auto g = mr::Graphic_2D::create(marker(), point(1, 1));
      if (!value.is_empty())
        g->set_attribute("V", value);
      g->set_attribute("ON", mr::Variant(1));
      const int id = f.container->add_graphic(g);
      read[id] = value;
    }
    // The lone attribute, then again with a clause reading another one
    // first, which moves the text's value to the second slot.
    for (const char* where : {"", "ON"}) {
      f.cls = label_test::text_class("[V]", where);
      ASSERT_NE(f.cls->get_label_expression().lone_attribute(), nullptr);
      std::map<std::int64_t, std::string> expected;
      for (const auto& [id, value] : read)
        expected[id] = f.cls->get_label_expression().eval_text({{"V", value}});
      std::map<std::int64_t, std::string> texts;
      for (int pass = 0; pass < 2; ++pass) {
        for (const auto& feature : f.query())
          texts[feature.get_id().object_id] = feature.get_text();
        EXPECT_EQ(texts, expected) << "where '" << where << "', pass " << pass;
      }
    }
  }
}

// The source reads the graphics some at a time and hands them out one by
// one: over walks far longer than one read, with hidden and removed
// graphics among them, every graphic comes once with its own text and
// place, in the walk's order; a walk left halfway and the next query see
// the graphics as they are then, not as the walk before read them.
TEST(Graphics_container_label_data_source, long_walks_hand_out_each_graphic_as_it_is_now)
{
  const std::vector<std::shared_ptr<mr::Graphics_container>> containers{
      mr::Graphics_layer::create(nullptr), mr::Graphics_canvas_layer::create(nullptr)};
  for (const auto& container : containers) {
    Fixture f(container);
    std::vector<int> ids;
    for (int i = 0; i < 300; ++i)
      ids.push_back(
          f.container->add_graphic(graphic(point(i * 0.5 - 70, i % 40), "g" + std::to_string(i))));
    for (int i = 0; i < 300; i += 7)
      f.container->set_graphic_visibility(ids[i], false);
    for (int i = 3; i < 300; i += 11)
      f.container->remove_graphic(ids[i]);
    const auto labelled = [&](int i) { return i % 7 != 0 && i % 11 != 3; };
    // What each labelled graphic must carry, by its id.
    const auto check = [&](const std::vector<L::Feature_parts<2>>& features,
                           const std::vector<int>& walk, const std::string& what) {
      std::vector<std::int64_t> expected;
      for (const int id : walk) {
        const auto at = std::find(ids.begin(), ids.end(), id);
        if (at != ids.end() && labelled(static_cast<int>(at - ids.begin())))
          expected.push_back(id);
      }
      ASSERT_EQ(f.ids_of(features), expected) << what;
      for (const auto& feature : features) {
        const int i = static_cast<int>(
            std::find(ids.begin(), ids.end(), feature.get_id().object_id) - ids.begin());
        EXPECT_EQ(feature.get_text(), "g" + std::to_string(i)) << what;
        EXPECT_EQ(feature.parts(), (Parts{{{i * 0.5 - 70, double(i % 40)}}})) << what;
      }
    };
    check(f.query(), f.container->get_graphics_ids(), "all");

    // Listed, backwards and with every id twice in a row.
    std::vector<L::Feature_id> listed;
    std::vector<int> walk;
    for (int i = 299; i >= 0; --i)
      for (int twice = 0; twice < 2; ++twice) {
        listed.push_back({7, ids[i]});
        walk.push_back(ids[i]);
      }
    check(f.query(listed), walk, "listed");

    // Half a walk, then changes, then whole walks: each sees the changes.
    const mr::Label_extent_2D extent(geo::Envelope_2D(-180, -90, 180, 90), geo::Envelope_2D(),
                                     10000.0, 1.0, 0.0, -1.0);
    f.source->set_query(*f.cls, extent, {}, nullptr);
    L::Feature_parts<2> feature;
    for (int k = 0; k < 100; ++k)
      ASSERT_TRUE(f.source->get_next_feature(feature));
    const int renamed = ids[150], hidden = ids[20];
    f.container->set_attribute(renamed, "NAME", mr::Variant("renamed"),
                               mr::Graphics_container::symbology_may_change);
    f.container->set_graphic_visibility(hidden, false);
    for (int pass = 0; pass < 2; ++pass) {
      const auto features = f.query();
      std::map<std::int64_t, std::string> texts;
      for (const auto& read : features)
        texts[read.get_id().object_id] = read.get_text();
      EXPECT_EQ(texts.count(hidden), 0u) << "pass " << pass;
      ASSERT_EQ(texts.count(renamed), 1u) << "pass " << pass;
      EXPECT_EQ(texts[renamed], "renamed") << "pass " << pass;
    }
  }
}

// A walk over every graphic reads them as they are when it comes to them:
// once graphics leave or are replaced, by any way of taking graphics out,
// those further on are left out and a replaced one reads as it is now.
// The graphics taken out are kept alive here, so that a walk that had
// read them before would hand them out as they were.
TEST(Graphics_container_label_data_source, a_walk_reads_the_graphics_as_they_are_after_removals)
{
  struct Case {
    const char* what;
    // Changes graphics late in the walk, given in the walk's order.
    std::function<void(mr::Graphics_container&, const std::vector<int>& walk)> change;
    // The text the graphic at a late place is labelled with once the
    // change is made (empty: not labelled).
    std::function<std::string(std::size_t at, const std::string& text)> expected;
  };
  // The walk is read some way ahead of what it hands out: the changes
  // are made after `half` graphics, to graphics from `late` on.
  const std::size_t half = 100, late = 250;
  const Case cases[] = {
      {"one removed",
       [&](mr::Graphics_container& c, const std::vector<int>& walk) {
         c.remove_graphic(walk[late + 5]);
       },
       [&](std::size_t at, const std::string& text) {
         return at == late + 5 ? std::string() : text;
       }},
      {"several removed at once",
       [&](mr::Graphics_container& c, const std::vector<int>& walk) {
         c.remove_graphics({walk[late + 1], walk[late + 40], walk[299]});
       },
       [&](std::size_t at, const std::string& text) {
         return at == late + 1 || at == late + 40 || at == 299 ? std::string() : text;
       }},
      {"one replaced",
       [&](mr::Graphics_container& c, const std::vector<int>& walk) {
         c.replace_graphic(walk[late + 9], graphic(point(0, 0), "replaced"));
       },
       [&](std::size_t at, const std::string& text) {
         return at == late + 9 ? std::string("replaced") : text;
       }},
      {"all removed",
       [&](mr::Graphics_container& c, const std::vector<int>&) { c.remove_all_graphics(); },
       [&](std::size_t, const std::string&) { return std::string(); }},
      {"one added, none left",
       [&](mr::Graphics_container& c, const std::vector<int>&) {
         c.add_graphic(graphic(point(0, 0), "added"));
       },
       [&](std::size_t, const std::string& text) { return text; }},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::vector<std::shared_ptr<mr::Graphic_2D>> kept;
    std::map<int, std::string> text_of;
    for (int i = 0; i < 300; ++i) {
      kept.push_back(graphic(point(i * 0.5 - 75, 0), "g" + std::to_string(i)));
      text_of[f.container->add_graphic(kept.back())] = "g" + std::to_string(i);
    }
    const std::vector<int> walk = f.container->get_graphics_ids();
    const mr::Label_extent_2D extent(geo::Envelope_2D(-180, -90, 180, 90), geo::Envelope_2D(),
                                     10000.0, 1.0, 0.0, -1.0);
    f.source->set_query(*f.cls, extent, {}, nullptr);
    std::map<int, std::size_t> place;
    for (std::size_t at = 0; at < walk.size(); ++at)
      place[walk[at]] = at;
    L::Feature_parts<2> feature;
    for (std::size_t at = 0; at < half; ++at) {
      ASSERT_TRUE(f.source->get_next_feature(feature)) << c.what;
      ASSERT_EQ(feature.get_id().object_id, walk[at]) << c.what;
    }
    c.change(*f.container, walk);
    // Graphics read ahead before the change may still come as they were;
    // from `late` on, each comes as it is now.
    std::vector<std::pair<std::int64_t, std::string>> handed, expected;
    while (f.source->get_next_feature(feature)) {
      const int id = static_cast<int>(feature.get_id().object_id);
      ASSERT_EQ(place.count(id), 1u) << c.what << ": " << feature.get_text();
      if (place[id] >= late)
        handed.emplace_back(id, feature.get_text());
      else
        EXPECT_EQ(feature.get_text(), text_of[id]) << c.what;
    }
    for (std::size_t at = late; at < walk.size(); ++at) {
      const std::string text = c.expected(at, text_of[walk[at]]);
      if (!text.empty())
        expected.emplace_back(walk[at], text);
    }
    EXPECT_EQ(handed, expected) << c.what;
  }
}

TEST(Graphics_container_label_data_source, a_failing_graphic_is_logged_and_skipped)
{
  Fixture f;
  f.cls = label_test::text_class("[NAME]", "POP = 'abc'");
  auto bad = graphic(point(1, 1), "bad");
  bad->set_attribute("POP", mr::Variant(1500));
  auto good = graphic(point(2, 2), "good");
  good->set_attribute("POP", mr::Variant("abc"));
  f.container->add_graphic(bad);
  const int good_id = f.container->add_graphic(good);

  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
  });
  const auto features = f.query();
  Wexo_ostrel::Platform::set_log_hook({});

  EXPECT_EQ(f.ids_of(features), (std::vector<std::int64_t>{good_id}));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Ostrel: Exception thrown in "
                       "Graphics_container_label_data_source::get_next_feature() - \"abc\""}));
}

// A layer whose read of one graphic fails, read through the containers'
// plain batch of one read a graphic.
class Failing_read_layer : public mr::Graphics_layer {
public:
  Failing_read_layer() : Graphics_layer(nullptr, 1) {}
  bool read_for_labels(int id, bool& visible, std::shared_ptr<geo::Geometry>& geometry,
                       std::shared_ptr<mr::Symbol>& symbol, const std::vector<std::string>& names,
                       std::vector<mr::Variant>& values) const override
  {
    if (id == failing)
      throw std::runtime_error("unreadable");
    return Graphics_layer::read_for_labels(id, visible, geometry, symbol, names, values);
  }
  void read_batch_for_labels(const int* ids, std::size_t count,
                             const std::vector<std::string>& names, const Label_read_hints& hints,
                             Label_read* out) const override
  {
    Graphics_container::read_batch_for_labels(ids, count, names, hints, out);
  }
  int failing = -1;
};

// A read that throws costs its graphic only, reported where the walk
// comes to it, in its place among the others.
TEST(Graphics_container_label_data_source, a_graphic_whose_read_fails_is_logged_in_its_turn)
{
  auto layer = std::make_shared<Failing_read_layer>();
  Fixture f(layer);
  std::vector<int> ids;
  for (int i = 0; i < 100; ++i)
    ids.push_back(f.container->add_graphic(graphic(point(i, 0), "g" + std::to_string(i))));
  layer->failing = ids[70];
  std::vector<std::string> lines;
  std::size_t handed_out_before_log = 0;
  std::vector<L::Feature_parts<2>> features;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
    handed_out_before_log = features.size();
  });
  std::vector<L::Feature_id> listed;
  for (const int id : ids)
    listed.push_back({7, id});
  const mr::Label_extent_2D extent(geo::Envelope_2D(-180, -90, 180, 90), geo::Envelope_2D(),
                                   10000.0, 1.0, 0.0, -1.0);
  f.source->set_query(*f.cls, extent, listed, nullptr);
  L::Feature_parts<2> feature;
  while (f.source->get_next_feature(feature))
    features.push_back(feature);
  Wexo_ostrel::Platform::set_log_hook({});

  std::vector<std::int64_t> expected(ids.begin(), ids.end());
  expected.erase(expected.begin() + 70);
  EXPECT_EQ(f.ids_of(features), expected);
  EXPECT_EQ(handed_out_before_log, 70u);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Ostrel: Exception thrown in "
                "Graphics_container_label_data_source::get_next_feature() - \"unreadable\""}));
}

// A graphic that leaves after its batch was read, where the symbol is
// asked of the layer at hand-out (every graphic of a canvas layer, a
// picture's on a graphics layer), is passed over as one that left before
// its read: no line in the log, and the walk goes on to the next graphic.
TEST(Graphics_container_label_data_source, a_graphic_gone_since_its_read_is_passed_over_quietly)
{
  struct Row {
    const char* what;
    std::shared_ptr<mr::Graphics_container> container;
    std::function<std::shared_ptr<mr::Symbol>()> symbol;
  };
  const Row rows[] = {
      {"graphics layer, picture markers", mr::Graphics_layer::create(nullptr),
       [] { return mr::Picture_marker_symbol::create(); }},
      {"canvas layer, simple markers", mr::Graphics_canvas_layer::create(nullptr),
       [] { return marker(); }},
  };
  for (const Row& row : rows) {
    Fixture f(row.container);
    for (int i = 0; i < 10; ++i)
      f.container->add_graphic(graphic(point(i, 1), "g" + std::to_string(i), row.symbol()));
    const std::vector<int> walk = f.container->get_graphics_ids();
    const mr::Label_extent_2D extent(geo::Envelope_2D(-180, -90, 180, 90), geo::Envelope_2D(),
                                     10000.0, 1.0, 0.0, -1.0);
    std::vector<std::string> lines;
    Wexo_ostrel::Platform::set_log_hook(
        [&](int, const std::string& tag, const std::string& message) {
          lines.push_back(tag + ": " + message);
        });
    f.source->set_query(*f.cls, extent, {}, nullptr);
    L::Feature_parts<2> feature;
    std::vector<std::int64_t> handed;
    if (f.source->get_next_feature(feature))
      handed.push_back(feature.get_id().object_id);
    f.container->remove_graphic(walk[5]);
    while (f.source->get_next_feature(feature))
      handed.push_back(feature.get_id().object_id);
    Wexo_ostrel::Platform::set_log_hook({});

    std::vector<std::int64_t> expected(walk.begin(), walk.end());
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(handed, expected) << row.what;
    EXPECT_EQ(lines, std::vector<std::string>()) << row.what;
  }
}

TEST(Graphics_container_label_data_source, the_width_is_the_symbols_larger_side_in_pixels)
{
  // A marker of 12 points: 16 pixels at 96 pixels per inch and 72 points.
  for (auto container :
       {std::shared_ptr<mr::Graphics_container>(mr::Graphics_layer::create(nullptr)),
        std::shared_ptr<mr::Graphics_container>(mr::Graphics_canvas_layer::create(nullptr))}) {
    Fixture f(container);
    const auto shared = marker(12);
    const auto envelope = shared->get_inflate_envelope();
    const double expected = std::max(envelope.get_width(), envelope.get_height()) * 96.0 / 72.0;
    f.container->add_graphic(graphic(point(1, 1), "a", shared));
    f.container->add_graphic(graphic(point(2, 1), "b", shared));
    f.container->add_graphic(graphic(point(3, 1), "c", marker(24)));
    std::vector<double> widths;
    for (const auto& feature : f.query())
      widths.push_back(feature.get_width_pixel());
    std::sort(widths.begin(), widths.end());
    ASSERT_EQ(widths.size(), 3u);
    // Sizes become pixels in single precision.
    EXPECT_NEAR(widths[0], expected, 1e-5);
    EXPECT_NEAR(widths[1], expected, 1e-5);
    EXPECT_GT(widths[2], expected * 1.9);
  }
}

// Each label is measured with the symbol its graphic is drawn with, as
// the layer answers for it: the selection symbol for a selected graphic
// (while the layer has one), else its own, else the renderer's; a picture
// too, whose resources the layer binds as it answers.
TEST(Graphics_container_label_data_source, each_label_is_measured_with_the_symbol_it_is_drawn_with)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  Fixture f(layer);
  struct Row {
    const char* what;
    std::shared_ptr<mr::Symbol> own;
    bool selected;
  };
  const Row rows[] = {{"own", marker(12), false},
                      {"selected", marker(12), true},
                      {"selected, no own symbol", nullptr, true},
                      {"the renderer's", nullptr, false},
                      {"a picture", mr::Picture_marker_symbol::create(), false},
                      {"own again", marker(20), false}};
  for (const bool with_selection_symbol : {true, false}) {
    SCOPED_TRACE(with_selection_symbol ? "with a selection symbol" : "without one");
    layer->remove_all_graphics();
    layer->set_renderer(mr::Simple_renderer::create());
    layer->set_selection_symbol(with_selection_symbol ? marker(40) : nullptr);
    std::map<std::int64_t, std::string> what;
    for (const Row& row : rows) {
      const int id = layer->add_graphic(graphic(point(1, 1), "a", row.own));
      layer->select_graphic(id, row.selected);
      what[id] = row.what;
    }
    const auto features = f.query();
    ASSERT_EQ(features.size(), std::size(rows));
    for (const auto& feature : features) {
      const int id = static_cast<int>(feature.get_id().object_id);
      SCOPED_TRACE(what[id]);
      EXPECT_EQ(feature.get_width_pixel(), mr::label_symbol_width_pixel(*layer->query_symbol(id)));
    }
  }
}

// A symbol let go in the middle of a walk, or between walks, may leave its
// place in memory to the next one made: a label measured after that takes
// its own symbol's width, never the one measured before it; and once a
// walk is over the source holds none of the symbols it handed out.
TEST(Graphics_container_label_data_source, symbols_replaced_during_a_walk_and_after_it)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  Fixture f(layer);
  layer->set_selection_symbol(marker(10));
  const auto plain = marker(12);
  for (int i = 0; i < 65; ++i)
    layer->add_graphic(graphic(point(i * 0.5, 1.0), "g" + std::to_string(i), plain));
  const std::vector<int> walk = layer->get_graphics_ids();
  layer->select_graphic(walk[63], true);
  layer->select_graphic(walk[64], true);
  const long plain_uses = plain.use_count();
  const mr::Label_extent_2D extent(geo::Envelope_2D(-180, -90, 180, 90), geo::Envelope_2D(),
                                   10000.0, 1.0, 0.0, -1.0);
  f.source->set_query(*f.cls, extent, {}, nullptr);
  L::Feature_parts<2> feature;
  for (int n = 0; f.source->get_next_feature(feature); ++n) {
    const int id = static_cast<int>(feature.get_id().object_id);
    EXPECT_EQ(feature.get_width_pixel(), mr::label_symbol_width_pixel(*layer->query_symbol(id)))
        << "label " << n;
    // The selection symbol twice replaced: the second new one may be made
    // where the one just measured was.
    if (n == 63) {
      layer->set_selection_symbol(marker(30));
      layer->set_selection_symbol(marker(30));
    }
  }
  EXPECT_EQ(plain.use_count(), plain_uses);
  const std::weak_ptr<mr::Symbol> selection = layer->selection_symbol();
  layer->set_selection_symbol(nullptr);
  EXPECT_TRUE(selection.expired());

  // Between walks: the symbol measured last goes with its graphic, and the
  // next graphic's symbol may be made in its place.
  for (const float size : {12.0f, 30.0f, 8.0f, 30.0f}) {
    layer->remove_all_graphics();
    const int id = layer->add_graphic(graphic(point(1, 1), "a", marker(size)));
    const auto features = f.query();
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].get_width_pixel(), mr::label_symbol_width_pixel(*layer->query_symbol(id)))
        << size;
  }
}

// A label made of two attributes is the expression's text of both, read
// in full, beside graphics labelled by a lone attribute before it.
TEST(Graphics_container_label_data_source, a_label_of_two_attributes_reads_them_both)
{
  Fixture f;
  std::map<std::int64_t, std::pair<std::string, std::string>> values;
  for (int i = 0; i < 40; ++i) {
    auto g = graphic(point(i, 1), "n" + std::to_string(i));
    g->set_attribute("KIND", mr::Variant(i % 3 == 0 ? std::string("road") : std::to_string(i)));
    const int id = f.container->add_graphic(g);
    values[id] = {"n" + std::to_string(i), i % 3 == 0 ? std::string("road") : std::to_string(i)};
  }
  f.query();
  f.cls = label_test::text_class("[NAME] CONCAT [KIND]");
  ASSERT_EQ(f.cls->get_label_expression().lone_attribute(), nullptr);
  const auto features = f.query();
  ASSERT_EQ(features.size(), values.size());
  for (const auto& feature : features) {
    const auto& [name, kind] = values[feature.get_id().object_id];
    EXPECT_EQ(feature.get_text(), f.cls->get_label_expression().eval_text(
                                      {{"NAME", mr::Variant(name)}, {"KIND", mr::Variant(kind)}}));
    EXPECT_NE(feature.get_text(), name);
  }
}

// Over walks of many reads, each label keeps its own graphic's symbol and
// text, whatever the graphics around it carry: runs of one symbol longer
// than a read, symbols changing within a read, the selection symbol and
// a composite the layer answers for, and texts of every length among
// values of other kinds and graphics without the attribute.
TEST(Graphics_container_label_data_source, long_walks_measure_and_name_each_graphic_by_its_own)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  Fixture f(layer);
  layer->set_selection_symbol(marker(40));
  const auto small = marker(12), large = marker(20);
  auto composite = mr::Composite_symbol::create();
  composite->add_symbol(marker(30));
  const auto symbol_of = [&](int i) -> std::shared_ptr<mr::Symbol> {
    if (i % 37 == 36)
      return composite;
    if (i < 100)
      return small;
    if (i < 130)
      return large;
    if (i < 200)
      return i % 2 ? large : small;
    return i % 5 == 0 ? large : small;
  };
  const auto name_of = [](int i) -> mr::Variant {
    switch (i % 6) {
    case 0:
      return mr::Variant("t" + std::to_string(i));
    case 1:
      return mr::Variant("a text far too long to be kept in place " + std::to_string(i));
    case 2:
      return mr::Variant(i);
    case 3:
      return mr::Variant();
    case 4:
      return mr::Variant("");
    default:
      return mr::Variant(u8"\u05e9" + std::to_string(i));
    }
  };
  std::vector<int> ids;
  for (int i = 0; i < 330; ++i) {
    auto g = mr::Graphic_2D::create(symbol_of(i), point(i * 0.5 - 80, i % 50));
    if (!name_of(i).is_empty())
      g->set_attribute("NAME", name_of(i));
    g->set_attribute("ON", mr::Variant(1));
    ids.push_back(layer->add_graphic(g));
    if (i >= 200 && i % 7 == 0)
      layer->select_graphic(ids.back(), true);
  }
  for (const char* where : {"", "ON"}) {
    f.cls = label_test::text_class("[NAME]", where);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(std::string("where '") + where + "', pass " + std::to_string(pass));
      const auto features = f.query();
      const std::vector<int> walk = layer->get_graphics_ids();
      ASSERT_EQ(f.ids_of(features), std::vector<std::int64_t>(walk.begin(), walk.end()));
      for (const auto& feature : features) {
        const int id = static_cast<int>(feature.get_id().object_id);
        const int i = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        EXPECT_EQ(feature.get_text(),
                  f.cls->get_label_expression().eval_text({{"NAME", name_of(i)}}))
            << "graphic " << i;
        EXPECT_EQ(feature.get_width_pixel(), mr::label_symbol_width_pixel(*layer->query_symbol(id)))
            << "graphic " << i;
      }
    }
  }
}

// The host asked to fetch a picture; nothing ever answers.
class Unanswered_fetch : public mr::Resource_request_callback {
public:
  void request_resource(const std::string&) override {}
};

// On a layer bound to a map, a label read of a graphic drawn with a picture
// (its own, inside a composite, or the layer's selection symbol) asks the
// layer for the symbol, and the layer binds the picture through the map as
// it answers: a picture still waiting for its download is asked for. Each
// picture here moves to another address once its graphic is built, so the
// build never asked for the new one and only the read can.
TEST(Graphics_container_label_data_source, a_read_on_a_bound_layer_asks_for_the_pictures_it_reads)
{
  map_renderer_test::Running_map running;
  running.map->initialize_resource_request_manager(std::make_shared<Unanswered_fetch>());
  const auto requests = running.map->vector_pipeline()->resource_request_manager();
  ASSERT_TRUE(requests);
  auto layer = mr::Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  Fixture f(layer);

  const auto square = [] {
    auto ring = std::make_shared<geo::Polygon>();
    ring->start_path(0, 0);
    ring->line_to(0, 2);
    ring->line_to(2, 2);
    ring->line_to(2, 0);
    return ring;
  };
  auto marker_picture = mr::Picture_marker_symbol::create();
  auto member_picture = mr::Picture_marker_symbol::create();
  auto composite = mr::Composite_symbol::create();
  composite->add_symbol(marker(8));
  composite->add_symbol(member_picture);
  auto fill_picture = mr::Picture_fill_symbol::create();
  auto selection_picture = mr::Picture_marker_symbol::create();
  struct Row {
    const char* what;
    mr::Symbol_image* picture;
    std::shared_ptr<mr::Symbol> own;
    std::shared_ptr<geo::Geometry> geometry;
    bool selected;
    int serial;
  };
  const Row rows[] = {
      {"a picture marker", marker_picture.get(), marker_picture, point(1, 1), false, 0},
      {"a picture in a composite", member_picture.get(), composite, point(1, 1), false, 1},
      {"a picture fill", fill_picture.get(), fill_picture, square(), false, 2},
      {"a picture selection symbol", selection_picture.get(), marker(12), point(1, 1), true, 3},
  };
  const auto address = [](const char* folder, const Row& row) {
    return std::string("http://127.0.0.1:9/") + folder + "/" + std::to_string(row.serial) + ".png";
  };
  for (const Row& row : rows)
    row.picture->set_url(address("built", row));
  layer->set_selection_symbol(selection_picture);
  for (const Row& row : rows) {
    auto g = graphic(row.geometry, "a", row.own);
    g->set_selected(row.selected);
    layer->add_graphic(g);
  }
  ASSERT_TRUE(running.map->add_layer(layer));
  ASSERT_TRUE(gavlin_test::wait_until("the layer's builds", [&] { return !layer->processing_(); }));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(requests->is_pending(row.picture->url())) << "the build asks for its picture";
    row.picture->set_url(address("moved", row));
  }

  EXPECT_EQ(f.query().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(requests->is_pending(row.picture->url()));
  }
  // The host answers at last: a pending request holds what waits for it.
  for (const Row& row : rows)
    for (const char* folder : {"built", "moved"})
      running.map->on_resource_unavailable(address(folder, row));
}

TEST(Graphics_container_label_data_source, changes_schedule_updates_of_exactly_those_features)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  auto engine = std::make_shared<label_test::Engine>();
  auto callback = std::make_shared<mr::Graphics_container_label_data_source_callback>(engine, 7);
  const int a = layer->add_graphic(graphic(point(1, 1)));
  const int b = layer->add_graphic(graphic(point(2, 1)));
  layer->add_content_changed_callback(callback);
  layer->remove_graphics({a, b});
  const auto updates = engine->updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0], (std::vector<L::Feature_id>{{7, a}, {7, b}}));

  // Once the engine has gone the callback does nothing.
  engine.reset();
  EXPECT_NO_THROW(layer->add_graphic(graphic(point(3, 1))));
}

} // namespace
