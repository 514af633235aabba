// The sub-engines asked one by one: the modifier keys each rule adds, with
// the conditions of the standards' tables, identifiers too short for a
// rule's positions, the unknown keys and names of each class, and the
// fallback, which asks the dictionary on every call.
#include "cim_rule_engine_plugin/appendix_rule_engines.h"

#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine_test;
using Keys = std::vector<std::string>;
using Point_engine = plugin::Military_point_rule_engine;

// Each row calls one rule on one identifier. Counting from zero, position 0 is the scheme, 1 the
// affiliation, 3 the status, and 10 and 11 hold the modifier pair. A trailing dash keeps keys
// apart that would otherwise collide: E at position 10 gives the task force key "SE", while E at
// position 11 gives the echelon key "SE-". In the same way status F gives "SF" and a feint gives
// "SF-".
TEST(Appendix_rule_engines, modifier_keys_by_position_as_the_tables_say)
{
  using Rule = void (Point_engine::*)(const std::string&, Keys&);
  // The member pointers name the base class Point_engine, but may be called on this derived
  // object, so one table serves all the rules.
  plugin::Appendix_a_point_rule_engine engine;
  const struct {
    Rule rule;
    const char* identifier;
    // The exact keys expected, in order; an empty list means that the rule must add nothing. For
    // "SFGPUCI---HB" add_echelon adds nothing, because that pair already means a feint, while "HL"
    // still gives "SL".
    Keys keys;
  } cases[] = {
      {&Point_engine::add_frame_modifier, "SDGP", {"EX_F"}},
      {&Point_engine::add_frame_modifier, "EGGP", {"EX_F"}},
      {&Point_engine::add_frame_modifier, "IWGP", {"EX_F"}},
      {&Point_engine::add_frame_modifier, "OJGP", {"JOKER"}},
      {&Point_engine::add_frame_modifier, "SKGP", {"FAKER"}},
      {&Point_engine::add_frame_modifier, "SFGP", {}},
      {&Point_engine::add_frame_modifier, "GDGP", {}}, // not a framed scheme
      {&Point_engine::add_damaged, "SFGX", {"SX"}},
      {&Point_engine::add_damaged, "IFGF", {"SF"}},
      {&Point_engine::add_damaged, "EFGC", {}},
      {&Point_engine::add_feint_dummy, "SFGPUCI---C-", {"SF-"}},
      {&Point_engine::add_feint_dummy, "SFGPUCI---HB", {"SF-"}},
      {&Point_engine::add_feint_dummy, "SFGPUCI---HC", {}},
      {&Point_engine::add_feint_dummy, "EFGPUCI---C-", {}},
      {&Point_engine::add_task_force, "OFGPUCI---E-", {"SE"}},
      {&Point_engine::add_task_force, "SFGPUCI---A-", {}},
      {&Point_engine::add_head_quarters, "SAGPUCI---A-", {"HQ_F"}},
      {&Point_engine::add_head_quarters, "SSGPUCI---B-", {"HQ_H"}},
      {&Point_engine::add_head_quarters, "SLGPUCI---C-", {"HQ_N"}},
      {&Point_engine::add_head_quarters, "SPGPUCI---D-", {"HQ_U"}},
      {&Point_engine::add_head_quarters, "S-GPUCI---D-", {}},
      {&Point_engine::add_mobility, "EFGPUCI---MQ", {"SMQ"}},
      {&Point_engine::add_mobility, "SFGPUCI---NS", {"SNS"}},
      {&Point_engine::add_mobility, "GFGPUCI---MO", {}},
      {&Point_engine::add_installation, "SMGPUCI---H", {"SINSTALLF"}},
      {&Point_engine::add_installation, "OGGPUCI---H", {"SINSTALLU"}},
      {&Point_engine::add_installation, "IFGPUCI---H", {}}, // not for signals intelligence
      {&Point_engine::add_installation, "E-GPUCI---H", {}},
      {&Point_engine::add_echelon, "GFGPUCI----A", {"SA"}},
      {&Point_engine::add_echelon, "SFGPUCI----E", {"SE-"}},
      {&Point_engine::add_echelon, "SFGPUCI---MN", {"SN"}},
      {&Point_engine::add_echelon, "SFGPUCI---HB", {}},
      {&Point_engine::add_echelon, "SFGPUCI---NL", {}},
      {&Point_engine::add_echelon, "SFGPUCI---HL", {"SL"}},
      {&Point_engine::add_echelon, "SFGPUCI----O", {}},
      {&Point_engine::add_echelon, "SFGPUCI-----", {}},
  };
  for (const auto& c : cases) {
    // Made anew for each row, since the rules write into the caller's list and keys left from an
    // earlier row would spoil the comparison.
    Keys keys;
    (engine.*c.rule)(c.identifier, keys);
    EXPECT_EQ(keys, c.keys) << c.identifier;
  }
}

// The rules are called directly, with no dispatcher to filter out short text first, so each has to
// check the length for itself.
TEST(Appendix_rule_engines, short_identifiers_read_no_position_past_their_end)
{
  using Rule = std::function<void(const std::string&, Keys&)>;
  plugin::Appendix_a_point_rule_engine point;
  plugin::Appendix_b_line_rule_engine line;
  plugin::Appendix_b_area_rule_engine area;
  // The lambdas capture the three engines by reference and give rules of different classes one
  // signature, so a single loop can run them all.
  const Rule rules[] = {
      [&](const std::string& s, Keys& k) { point.add_frame_modifier(s, k); },
      [&](const std::string& s, Keys& k) { point.add_damaged(s, k); },
      [&](const std::string& s, Keys& k) { point.add_feint_dummy(s, k); },
      [&](const std::string& s, Keys& k) { point.add_task_force(s, k); },
      [&](const std::string& s, Keys& k) { point.add_head_quarters(s, k); },
      [&](const std::string& s, Keys& k) { point.add_mobility(s, k); },
      [&](const std::string& s, Keys& k) { point.add_installation(s, k); },
      [&](const std::string& s, Keys& k) { point.add_echelon(s, k); },
      [&](const std::string& s, Keys& k) { line.add_echelon(s, k); },
      [&](const std::string& s, Keys& k) { area.add_echelon(s, k); },
  };
  // Each is one character short of what a rule reads, or shorter.
  for (const std::string identifier : {"", "S", "SJ", "SJG", "SFGPUCI---H", "SFGPUCI---M"}) {
    for (const auto& rule : rules) {
      Keys keys;
      rule(identifier, keys);
      // One key is allowed because a short identifier can still be long enough for some rules:
      // add_installation needs just eleven characters, as "SMGPUCI---H" shows in the table above.
      EXPECT_LE(keys.size(), 1u) << identifier;
    }
    // The two eleven-character identifiers stop here; the four of up to three characters go on to
    // the checks below.
    if (identifier.size() >= 10)
      continue; // long enough for the icon steps
    EXPECT_EQ(point.symbold_id_to_central_icon_id(identifier), "") << identifier;
    EXPECT_FALSE(point.is_point(identifier)) << identifier;
    EXPECT_FALSE(line.is_line(identifier)) << identifier;
    EXPECT_FALSE(point.is_symbol_id_valid_for_engine(identifier)) << identifier;
    Keys icon;
    point.add_central_icon_id(identifier, icon);
    // The lookup above gave an empty icon, yet the list is not left empty: the point engine's
    // unknown key takes its place, so there is still something to draw.
    EXPECT_EQ(icon, Keys{"SUGPU-----"}) << identifier;
  }
}

// The engines are built without a reader, so these answers come from the classes alone and not
// from a dictionary file.
TEST(Appendix_rule_engines, names_and_unknown_keys_of_each_class)
{
  const struct {
    std::shared_ptr<plugin::Military_rule_engine> engine;
    const char* name;
    // The key answered when nothing matches. Lines and areas have the same one in the plain and
    // the appendix classes, but points differ: the plain point engine gives "SUGPU-----" and the
    // appendix B one "GUGPGPP---".
    const char* unknown;
    const char* geometry;
  } cases[] = {
      {std::make_shared<plugin::Military_rule_engine>(), "Rule Engine", "SUGPU-----", "Geometry"},
      {std::make_shared<plugin::Military_point_rule_engine>(), "PointRule Engine", "SUGPU-----",
       "Point"},
      {std::make_shared<plugin::Military_line_rule_engine>(), "LineRule Engine", "GUGPGLB---",
       "Line"},
      {std::make_shared<plugin::Military_area_rule_engine>(), "AreaRule Engine", "GUGPGAG---",
       "Area"},
      {std::make_shared<plugin::Appendix_b_point_rule_engine>(), "Appendix BPointRule Engine",
       "GUGPGPP---", "Point"},
      {std::make_shared<plugin::Appendix_b_line_rule_engine>(), "Appendix BLineRule Engine",
       "GUGPGLB---", "Line"},
      {std::make_shared<plugin::Appendix_c_area_rule_engine>(), "Appendix CAreaRule Engine",
       "GUGPGAG---", "Area"},
      {std::make_shared<plugin::Fallback_rule_engine>(), "FallbackRule Engine", "SUGPU-----",
       "Geometry"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.engine->name(), c.name);
    EXPECT_EQ(c.engine->unknown_symbol_json_id(), c.unknown) << c.name;
    EXPECT_EQ(c.engine->base_rule_engine_geometry(), c.geometry) << c.name;
    // The base claims nothing and finds no icon.
    if (std::string(c.name) == "Rule Engine") {
      EXPECT_FALSE(c.engine->is_symbol_id_valid_for_engine("SFGPUCI--------"));
      // An empty query means that the base has nothing to ask the dictionary for.
      EXPECT_EQ(c.engine->central_icon_query("SFGPUCI---"), "");
    }
  }
}

TEST(Appendix_rule_engines, a_line_engine_asked_about_no_line_answers_indeterminate)
{
  Engine_over_file over("mil2525c");
  // Positions in the configured chain, counted from zero: 8 is the appendix B line engine and 9
  // the area engine. A change to the order in the configurator moves them, which the name check
  // below catches for the line engine.
  auto& line = *over.military().rule_engines()[8];
  auto& area = *over.military().rule_engines()[9];
  ASSERT_EQ(line.name(), "Appendix BLineRule Engine");
  // This identifier is an area, as the fallback test below confirms, so the line engine must
  // answer indeterminate and not borrow the area's conversion.
  EXPECT_EQ(line.get_geometry_conversion_type("GFFPACSR-------"), "GCT_Indeterminate");
  EXPECT_EQ(area.get_geometry_conversion_type("GFGPOLKA-------"), "GCT_Indeterminate");
  EXPECT_EQ(line.get_geometry_conversion_type("GFGPGLB--------"), "GCT_Polyline");
  EXPECT_EQ(area.get_geometry_conversion_type("GFGPGAA--------"), "GCT_Polygon");
}

TEST(Appendix_rule_engines, the_fallback_asks_the_dictionary_every_time)
{
  Engine_over_file over("mil2525c");
  // The fallback is last in the chain, so back() finds it however many engines stand before it.
  auto& fallback = *over.military().rule_engines().back();
  ASSERT_EQ(fallback.name(), "FallbackRule Engine");
  EXPECT_TRUE(fallback.is_line("XFGPLINE--"));
  EXPECT_FALSE(fallback.is_point("XFGPLINE--"));
  EXPECT_TRUE(fallback.is_area("GFFPACSR--"));
  // The quotes must stay part of the value looked up. Read as SQL, the condition '1'='1' would
  // hold for every row and the answer could turn true.
  EXPECT_FALSE(fallback.is_area("X' OR '1'='1"));
  // Must come before the get_json_ids calls, which do fill this table.
  EXPECT_TRUE(fallback.main_id_table().empty()); // the geometry is asked every time
  EXPECT_EQ(fallback.get_json_ids("EX_F"), Keys{"EX_F"});
  // A text that is no key is replaced by the unknown key, where "EX_F" above came back unchanged.
  EXPECT_EQ(fallback.get_json_ids("NOT A KEY"), Keys{"SUGPU-----"});
  // Whether an identifier is a key is asked once.
  EXPECT_EQ(fallback.main_id_table().size(), 2u);
  // Planting a false answer by hand shows where the next one comes from: the same text now comes
  // back as a key, so the table was read and the dictionary was not asked again.
  fallback.main_id_table()["NOT A KEY"] = true;
  EXPECT_EQ(fallback.get_json_ids("NOT A KEY"), Keys{"NOT A KEY"});
}

} // namespace
