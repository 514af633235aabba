// Label classes: reading the label JSON with its defaults, the placement
// names and predicates, priorities, scale ranges, copying and ids,
// validity, and the stacking of long texts.

#include <gtest/gtest.h>

#include "label_class_fixture.h"

using C = L::Label_class;
using label_fakes::Fake_symbol;

namespace {

// Each call passes a symbol of its own, so no state carries over between cases. The result is null
// for JSON that is well formed but unusable, while text that breaks off midway makes the parser
// throw.
std::shared_ptr<C> from_json(const std::string& json)
{
  return C::create(json, std::make_shared<Fake_symbol>());
}

// Both members are needed: refused_json shows that a missing symbol or an unusable expression
// yields no class.
const char* const minimal = R"({"labelExpression": "[NAME]", "symbol": "Serif"})";

} // namespace

TEST(Label_class, minimal_json_gives_the_defaults)
{
  auto cls = from_json(minimal);
  ASSERT_NE(nullptr, cls);
  EXPECT_EQ(L::Wexo_server_point_placement_above_right, cls->get_placement_position());
  EXPECT_EQ(C::priority_by_feature_type, cls->get_label_priority_level());
  // Nothing in the JSON sets a priority. The 12 is derived from the default placement, which is a
  // point placement.
  EXPECT_EQ(12, cls->label_priority());
  EXPECT_EQ(C::deconfliction_fixed_position, cls->get_deconfliction_type());
  EXPECT_EQ(2, cls->get_overlap_point_features());
  EXPECT_EQ(10, cls->get_num_label_buffer_pixels());
  EXPECT_EQ(C::stacking_default, cls->get_stacking());
  EXPECT_EQ(C::remove_duplicates_default, cls->get_remove_duplicates());
  EXPECT_EQ(9, cls->get_stack_after_num_chars());
  EXPECT_TRUE(cls->is_visible());
  EXPECT_EQ(1.0, cls->get_opacity());
  EXPECT_TRUE(cls->get_keep_upright());
  // This is -5 degrees in radians.
  EXPECT_EQ(-0.08726646259971647, cls->get_vertical_threshold_rad());
  // A scale of 0 means no limit on that side; constrain_scale_range replaces it with the outer
  // bound.
  EXPECT_EQ(0, cls->get_maxscale());
  EXPECT_EQ(0, cls->get_minscale());
  EXPECT_FALSE(cls->use_coded_values());
  EXPECT_TRUE(cls->is_where_clause_empty());
  EXPECT_EQ("[NAME]", cls->get_label_expression().get_expression());
  EXPECT_EQ("Serif", cls->get_label_symbol()->get_font_name());
}

TEST(Label_class, json_members)
{
  // The expected values of one JSON text. Whatever the members do not set must come out as in the
  // minimal object.
  struct Case {
    const char* members; // joined to the minimal object
    int position;
    int priority;
    int level;
    double maxscale, minscale;
    bool coded;
    const char* where;
  };
  // A string as labelPlacement moves the level to priority_custom even when the name is unknown:
  // the lower-case spelling falls back to position 1 with priority 12. A number there is ignored
  // and leaves the level alone. Scales and useCodedValues given as strings are ignored too, and a
  // later null clears an earlier where. The level 0 in the other rows is priority_by_feature_type.
  const Case cases[] = {
      {R"("labelPlacement": "wexoServerLinePlacementAboveAlong")", 12, 15, C::priority_custom, 0, 0,
       false, ""},
      {R"("labelPlacement": "wexoServerPolygonPlacementAlwaysHorizontal")", 26, 18,
       C::priority_custom, 0, 0, false, ""},
      {R"("labelPlacement": "wexoserverlineplacementabovealong")", 1, 12, C::priority_custom, 0, 0,
       false, ""},
      {R"("labelPlacement": 12)", 1, 12, C::priority_by_feature_type, 0, 0, false, ""},
      {R"("minScale": 50000, "maxScale": 1000)", 1, 12, 0, 1000, 50000, false, ""},
      {R"("maxScale": 1000, "minScale": 50000.0)", 1, 12, 0, 1000, 50000, false, ""},
      {R"("minScale": "50000", "maxScale": 1000)", 1, 12, 0, 1000, 0, false, ""},
      {R"("useCodedValues": "true")", 1, 12, 0, 0, 0, false, ""},
      {R"("useCodedValues": true)", 1, 12, 0, 0, 0, true, ""},
      {R"("where": "POP > 5")", 1, 12, 0, 0, 0, false, "POP > 5"},
      {R"("where": "POP > 5", "where": null)", 1, 12, 0, 0, 0, false, ""},
      // Unknown members are skipped whole, nested objects and arrays too.
      {R"("extra": {"where": "A = 1", "deeper": {"x": [1, {"y": 2}]}}, "useCodedValues": true)", 1,
       12, 0, 0, 0, true, ""},
      {R"("list": [{"labelPlacement": "wexoServerLinePlacementAboveAlong"}], "minScale": 7)", 1, 12,
       0, 0, 7, false, ""},
  };
  for (const Case& c : cases) {
    // The members go between the expression and the symbol, so a reader that loses its place in a
    // skipped value would miss the symbol behind it.
    const std::string json =
        std::string(R"({"labelExpression": "[NAME]", )") + c.members + R"(, "symbol": "Serif"})";
    auto cls = from_json(json);
    ASSERT_NE(nullptr, cls) << json;
    EXPECT_EQ(c.position, cls->get_placement_position()) << json;
    EXPECT_EQ(c.priority, cls->label_priority()) << json;
    EXPECT_EQ(c.level, cls->get_label_priority_level()) << json;
    EXPECT_EQ(c.maxscale, cls->get_maxscale()) << json;
    EXPECT_EQ(c.minscale, cls->get_minscale()) << json;
    EXPECT_EQ(c.coded, cls->use_coded_values()) << json;
    EXPECT_EQ(c.where, cls->get_where_clause()) << json;
    EXPECT_EQ("Serif", cls->get_label_symbol()->get_font_name()) << json;
  }
}

TEST(Label_class, refused_json)
{
  // Apart from the symbol cases, these fail on the expression or on the outer shape of the text.
  // They yield null, not an exception.
  const char* const refused[] = {
      "",
      "[1, 2]",
      R"({"labelExpression": 5, "symbol": "Serif"})",
      R"({"labelExpression": "", "symbol": "Serif"})",
      R"({"labelExpression": "FOO", "symbol": "Serif"})",
      R"({"labelExpression": "[NAME]"})",
      R"({"labelExpression": "[NAME]", "symbol": "invalid"})",
  };
  for (const char* json : refused)
    EXPECT_EQ(nullptr, from_json(json)) << json;
  EXPECT_EQ(nullptr, C::create(minimal, nullptr));
  // The text ends inside the object, which is a syntax error of the JSON itself and is therefore
  // thrown.
  EXPECT_THROW(from_json(R"({"labelExpression": "[NAME]", )"), Wexo_ostrel::Common::Exception);

  // A where clause with a syntax error is kept with its status.
  auto cls = from_json(R"({"labelExpression": "[A]", "where": "A IN 1", "symbol": "S"})");
  ASSERT_NE(nullptr, cls);
  // A bad label expression refuses the whole class, but a bad where clause does not, so callers
  // have to look at this status.
  EXPECT_EQ(L::Where_clause::missing_open_parenthesis, cls->get_where_clause_status());
}

TEST(Label_class, positions_and_priorities)
{
  // Valid positions run from 0 to 26. The loop goes one step beyond each end to pin down what the
  // predicates say about values outside the enumeration.
  for (int p = -1; p <= 27; ++p) {
    const auto pos = static_cast<L::Label_position>(p);
    // Type 1 is a point (0 to 10), 2 a line (11 to 25), 3 a polygon (26), and 0 anything outside.
    const int type = p < 0 || p > 26 ? 0 : p <= 10 ? 1 : p <= 25 ? 2 : 3;
    EXPECT_EQ(type, L::get_feature_type(pos)) << p;
    // Line positions come in three groups of five: above from 11, below from 16, centered from 21.
    // The second of each group runs along the line.
    EXPECT_EQ(p == 12 || p == 17 || p == 22, L::is_along_line(pos)) << p;
    EXPECT_EQ(!L::is_along_line(pos), L::overlap_extent_allowed(pos)) << p;
    EXPECT_EQ(p >= 11 && p <= 15, L::is_above_line(pos)) << p;
    EXPECT_EQ(p >= 16 && p <= 20, L::is_below_line(pos)) << p;
    EXPECT_EQ(p >= 21 && p <= 25, L::is_centered(pos)) << p;
    EXPECT_EQ(p == 9 || p == 10, L::is_fixed_position(pos)) << p;

    L::Label_class_ cls;
    cls.set_placement_position(pos);
    cls.set_label_priority_level(C::priority_by_feature_type);
    // Priorities by feature type are checked for valid positions alone: 10 still gives 12, 11
    // gives 15, and 26 gives 18.
    if (p >= 0 && p <= 26) {
      EXPECT_EQ(p <= 10 ? 12 : p <= 25 ? 15 : 18, cls.label_priority()) << p;
    }
  }
  // Pairs of level and priority. Levels 6 and 9 get 15, the same as level 3.
  const int levels[][2] = {{1, 100}, {2, 25}, {3, 15}, {4, 5}, {5, 0}, {6, 15}, {9, 15}};
  for (const auto& l : levels)
    EXPECT_EQ(l[1], L::get_default_label_priority(static_cast<C::Priority_level>(l[0]),
                                                  L::Wexo_server_point_placement_above_right));
  L::Label_class_ cls;
  // Setting a number also switches the level to custom; otherwise label_priority would go on
  // deriving the value from the level.
  cls.set_label_priority(7);
  EXPECT_EQ(C::priority_custom, cls.get_label_priority_level());
  EXPECT_EQ(7, cls.label_priority());
  cls.set_vertical_threshold_deg(90);
  // 90 degrees is half of pi, expected here to the last bit.
  EXPECT_EQ(1.5707963267948966, cls.get_vertical_threshold_rad());
  // The names of point placements contain "Label", unlike the line and polygon names used in
  // json_members.
  EXPECT_EQ(L::Wexo_server_point_placement_center_center,
            L::get_label_position("wexoServerPointLabelPlacementCenterCenter"));
  EXPECT_EQ(L::Wexo_server_point_placement_above_right, L::get_label_position(""));
}

TEST(Label_class, scale_range_constraints)
{
  struct Case {
    double own_max, own_min, outer_max, outer_min, max, min;
  };
  // Scales are denominators, so the range narrows by taking the larger maxscale and the smaller
  // minscale: 500 to 100000 within 1000 to 50000 becomes 1000 to 50000. Each side is treated
  // separately, and a 0 on either side gives way to the other value, as in the last row: 0 and
  // 1000 give 1000, 20000 and 0 give 20000.
  const Case cases[] = {
      {0, 0, 1000, 50000, 1000, 50000},        {500, 100000, 1000, 50000, 1000, 50000},
      {2000, 20000, 1000, 50000, 2000, 20000}, {500, 100000, 0, 0, 500, 100000},
      {0, 20000, 1000, 0, 1000, 20000},
  };
  for (const Case& c : cases) {
    L::Label_class_ cls;
    cls.set_scale_range(c.own_max, c.own_min);
    cls.constrain_scale_range(c.outer_max, c.outer_min);
    EXPECT_EQ(c.max, cls.get_maxscale()) << c.own_max << " " << c.own_min;
    EXPECT_EQ(c.min, cls.get_minscale()) << c.own_max << " " << c.own_min;
    // The own range is kept: constraining again starts from it.
    cls.constrain_scale_range(0, 0);
    // An outer range of 0 and 0 lifts the constraint, so the class's own values must reappear
    // unchanged.
    EXPECT_EQ(c.own_max, cls.get_maxscale());
    EXPECT_EQ(c.own_min, cls.get_minscale());
  }
}

TEST(Label_class, copies_ids_and_assignment)
{
  auto symbol = std::make_shared<Fake_symbol>();
  auto source = std::make_shared<L::Label_class_>(symbol, "[NAME]", "POP > 5");
  source->set_placement_position(L::Wexo_server_point_placement_above_center);
  source->set_keep_upright(false);
  source->set_data_source_id(3);

  // Cloning keeps the id, so the copy still stands for the same class, but gives it a symbol of
  // its own.
  auto copy = C::clone(source);
  EXPECT_EQ(source->get_id(), copy->get_id());
  // Copying settles the default values: stacking becomes on for this point placement and duplicate
  // removal becomes none. The source itself keeps its defaults.
  EXPECT_EQ(C::stacking_on, copy->get_stacking());
  EXPECT_EQ(C::remove_duplicates_none, copy->get_remove_duplicates());
  EXPECT_EQ(C::stacking_default, source->get_stacking());
  EXPECT_EQ(C::remove_duplicates_default, source->get_remove_duplicates());
  EXPECT_FALSE(copy->get_keep_upright());
  EXPECT_EQ(1, symbol->clones);
  EXPECT_NE(symbol, copy->get_label_symbol());
  EXPECT_EQ(3, static_cast<L::Label_class_&>(*copy).get_data_source_id());
  EXPECT_EQ(L::Where_clause::ok, copy->get_where_clause_status());
  // The copied where clause must really evaluate, not just carry its text: 6 > 5 holds.
  EXPECT_TRUE(copy->get_where_clause_evaluator().eval({{"POP", 6}}));
  EXPECT_EQ("[NAME]", copy->get_label_expression().get_expression());

  L::Label_class_ line;
  line.set_placement_position(L::Wexo_server_line_placement_center_along);
  // For a line placement the default stacking settles to off instead.
  EXPECT_EQ(C::stacking_off, L::Label_class_(line).get_stacking());

  // Peeking does not use up an id: fresh still receives this number, and the temporary after it
  // the next one.
  const int next = L::Label_class_::peek_next_id();
  L::Label_class_ fresh;
  EXPECT_EQ(next, fresh.get_id());
  EXPECT_EQ(next + 1, L::Label_class_().get_id());

  L::Label_class_ target;
  const int target_id = target.get_id();
  // The source has false here, so a true after the assignment shows that the target's value was
  // left alone.
  target.set_keep_upright(true);
  // Assignment is narrower than copying. The target keeps its id, data source id and keep_upright,
  // and takes over the placement, the where clause and the settled stacking.
  target = static_cast<const L::Label_class_&>(*source);
  EXPECT_EQ(target_id, target.get_id());
  EXPECT_EQ(-1, target.get_data_source_id());
  EXPECT_TRUE(target.get_keep_upright());
  EXPECT_EQ(L::Wexo_server_point_placement_above_center, target.get_placement_position());
  EXPECT_EQ("POP > 5", target.get_where_clause());
  EXPECT_EQ(C::stacking_on, target.get_stacking());

  // A class without a symbol keeps the target's own.
  L::Label_class_ keeps(symbol, "[A]");
  keeps = L::Label_class_();
  EXPECT_EQ(symbol, keeps.get_label_symbol());
}

TEST(Label_class, validity_measuring_and_text)
{
  auto symbol = std::make_shared<Fake_symbol>();
  EXPECT_TRUE(L::is_valid(*C::create(symbol, "[A]")));
  EXPECT_FALSE(L::is_valid(*C::create(symbol, "")));
  // The call is never closed, so the expression does not parse. The class is still created, and
  // is_valid reports the problem.
  EXPECT_FALSE(L::is_valid(*C::create(symbol, "ROUND(")));
  EXPECT_FALSE(L::is_valid(*C::create(nullptr, "[A]")));
  auto invalid = std::make_shared<Fake_symbol>();
  invalid->valid = false;
  EXPECT_FALSE(L::is_valid(*C::create(invalid, "[A]")));

  // Without a symbol there is nothing to measure with, and the extent is zero on all sides instead
  // of a failure.
  L::Label_class_ bare;
  const auto e = bare.measure_text("abc");
  EXPECT_EQ(0, e.xmin);
  EXPECT_EQ(0, e.ymin);
  EXPECT_EQ(0, e.xmax);
  EXPECT_EQ(0, e.ymax);
  EXPECT_EQ(30, L::Label_class_(symbol, "[A]").measure_text("abc").xmax);

  L::Label_class_ cls(symbol, "[A] CONCAT \"!\"");
  // The field value "x" is joined with the literal "!".
  EXPECT_EQ("x!", cls.evaluate_text_expression({{"A", "x"}}));
}

TEST(Label_class, stacking_long_texts)
{
  struct Case {
    const char* text;
    int num_chars;
    const char* stacked;
  };
  // A break comes at the first space or hyphen once num_chars characters have gone by: "Upper" has
  // 5, "Upper Ferry" 11, so the second space turns into the newline. A hyphen stays at the end of
  // its row, and of several spaces the last one is replaced. Texts that already hold a newline or
  // tab are left as they are, and so are trailing spaces, since no word follows them.
  const Case cases[] = {
      {"Upper Ferry Landing", 9, "Upper Ferry\nLanding"},
      {"Lake Shore Drive East", 9, "Lake Shore\nDrive East"},
      {"Saint Peter Ording", 9, "Saint Peter\nOrding"},
      {"Rio Grande do Norte State", 9, "Rio Grande\ndo Norte State"},
      {"East-Side", 4, "East-\nSide"},
      {"North-West", 4, "North-\nWest"},
      {"Lake\nShore Drive East", 9, "Lake\nShore Drive East"},
      {"Lake Shore\tDrive East", 9, "Lake Shore\tDrive East"},
      {"Kirchberg   Oberdorf", 9, "Kirchberg  \nOberdorf"},
      {"Llanfairpwllgwyngyll", 9, "Llanfairpwllgwyngyll"},
      {"Short One", 9, "Short One"},
      {"Trailing words   ", 9, "Trailing words   "},
  };
  for (const Case& c : cases) {
    // The function changes the string in place, so each case works on a copy of its literal.
    std::string text = c.text;
    L::stack_string_if_needed(text, c.num_chars);
    EXPECT_EQ(c.stacked, text) << c.text;
  }
}

TEST(Label_class, json_reader_survives_cut_and_mutated_text)
{
  // This text mixes escaped quotes, an exponent, a nested unknown member and a symbol given as an
  // object, so that cuts and replacements hit many states of the reader.
  const std::string json =
      R"({"labelPlacement": "wexoServerLinePlacementAboveAlong", "labelExpression": "[A] CONCAT )"
      R"(\"x\"", "useCodedValues": true, "minScale": 5e4, "maxScale": 1000, "where": "A > 1", )"
      R"("extra": {"a": [1, {"b": null}]}, "symbol": {"font": "Serif"}})";
  ASSERT_NE(nullptr, from_json(json));
  const char noise[] = {'{', '}', '[', ']', '"', ',', ':', '\\', '\0', '\xff'};
  for (std::size_t cut = 0; cut < json.size(); ++cut) {
    // Variant -1 cuts the text at this position; 0 to 9 overwrite the character there with one of
    // the noise bytes. The cast matters: compared with an unsigned size, -1 would turn into a huge
    // number and the loop would never run.
    for (int variant = -1; variant < static_cast<int>(sizeof noise); ++variant) {
      std::string text = json;
      if (variant < 0)
        text.resize(cut);
      else
        text[cut] = noise[variant];
      // Three outcomes are accepted for each text: null, a class that passes is_valid, or a
      // Common::Exception. An exception of another type escapes the handler and fails the test.
      try {
        auto cls = from_json(text);
        if (cls) {
          EXPECT_TRUE(L::is_valid(*cls));
        }
      } catch (const Wexo_ostrel::Common::Exception&) {
        // Malformed JSON is reported by the parser's own exceptions.
      }
    }
  }
}
