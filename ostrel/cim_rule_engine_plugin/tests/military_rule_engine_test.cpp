// The main road of the military engines over the generated symbol table:
// which sub-engine claims an identifier, the keys of its layers, its
// geometry type and conversion type, for both standards' files; attribute
// lookup, the central icon fallbacks and their cache, and the label ids.
// Expected keys are worked out by hand from the standards' modifier rules.
#include "cim_rule_engine_plugin/appendix_rule_engines.h"
#include "cim_rule_engine_plugin/dictionary_configurator.h"

#include "support/engine_fixture.h"

#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace engine_test;
using Keys = std::vector<std::string>;
using G = Wexo_ostrel::Geometry::Geometry;

struct Selection_case {
  boost::any sic;     // empty: no "sic" attribute
  const char* engine; // empty: none selected
  Keys keys;
  G::Geometry_type type;
  const char* mil2525c_conversion;
  const char* app6b_conversion;
};

// The engine that claims the identifier (as the dispatcher upper-cases it).
std::string engine_name(plugin::Military_rule_engine& military, const boost::any& value)
{
  std::string identifier;
  if (!plugin::Military_rule_engine::identifier_of_({{"sic", value}}, identifier))
    return std::string();
  const auto engine = military.select_engine_(identifier);
  return engine ? engine->name() : std::string();
}

TEST(Military_rule_engine, selection_keys_and_geometry_for_both_standards)
{
  const Selection_case cases[] = {
      // Hostile headquarters of a regiment: the frame reduced to H.
      {std::string("SHGPUCI---AF---"),
       "Appendix APointRule Engine",
       {"SHGPUCI---", "HQ_H", "SFF"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Joker, anticipated: the icon is the present one; a feint installation
      // takes position 12 B, so no echelon.
      {std::string("SJGAUCI---HB---"),
       "Appendix APointRule Engine",
       {"SHGPUCI---", "JOKER", "SF-", "SINSTALLH"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // No hostile armour icon: the friendly, present one.
      {std::string("SHGPUCA---MO---"),
       "Appendix APointRule Engine",
       {"SFGPUCA---", "SMO"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Faker, damaged, towed: mobility and no echelon for N with L.
      {std::string("SKGDUCI---NL---"),
       "Appendix APointRule Engine",
       {"SHGPUCI---", "FAKER", "SD", "SNL"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("SDGPUCI---GC---"),
       "Appendix APointRule Engine",
       {"SFGPUCI---", "EX_F", "SF-", "SE", "SC-"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("SLGXUCI---DN---"),
       "Appendix APointRule Engine",
       {"SNGPUCI---", "EX_F", "SX", "SF-", "SE", "HQ_N", "SN"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("SPGPUCI--------"),
       "Appendix APointRule Engine",
       {"SUGPUCI---"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Lower case is read as upper case.
      {std::string("sfgpuci----d---"),
       "Appendix APointRule Engine",
       {"SFGPUCI---", "SD-"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // A warfighting icon the dictionary lacks in every form: the fallback.
      {std::string("SFGPUCIZ-------"),
       "FallbackRule Engine",
       {"SUGPU-----"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Stability operations are claimed on the scheme alone; a missing
      // icon gives its friendly, present form.
      {std::string("OFGPA----------"),
       "Appendix EPointRule Engine",
       {"OFGPA-----"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("OHGPZZZ-----C--"),
       "Appendix EPointRule Engine",
       {"OFGPZZZ---"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("EJGPAB----MO---"),
       "Appendix GPointRule Engine",
       {"EFGPAB----", "JOKER", "SMO"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("IFGDSCC--------"),
       "Appendix DPointRule Engine",
       {"IFGPSCC---", "SD"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Weather keeps positions 2 and 4 and never has echelons.
      {std::string("WAS-PHT---PC---"),
       "Appendix CPointRule Engine",
       {"WAS-PHT---"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("WOS-HDS---LA---"),
       "Appendix CLineRule Engine",
       {"WOS-HDS---"},
       G::enum_polyline,
       "GCT_Polyline",
       "GCT_Polyline"},
      {std::string("WAS-WSR---"),
       "Appendix CAreaRule Engine",
       {"WAS-WSR---"},
       G::enum_polygon,
       "GCT_Polygon",
       "GCT_Polygon"},
      // Tactical graphics: points before lines before areas.
      {std::string("GFGPGPRI-------"),
       "Appendix BPointRule Engine",
       {"GFGPGPRI--"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("GFGPGLP--------"),
       "Appendix BPointRule Engine",
       {"GFGPGLP---"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string("GFGPGLB----A---"),
       "Appendix BLineRule Engine",
       {"GFGPGLB---", "SA/L"},
       G::enum_polyline,
       "GCT_Polyline",
       "GCT_Polyline"},
      {std::string("GHGPOLKA---F---"),
       "Appendix BLineRule Engine",
       {"GFGPOLKA--", "SFF/L"},
       G::enum_polyline,
       "GCT_Arrow",
       "GCT_Polyline"},
      // The status is part of the table's key.
      {std::string("GFGAOLKA-------"),
       "Appendix BLineRule Engine",
       {"GFGPOLKA--"},
       G::enum_polyline,
       "GCT_Polyline",
       "GCT_Polyline"},
      {std::string("GFCPMOLDF------"),
       "Appendix BLineRule Engine",
       {"GFCPMOLDF-"},
       G::enum_polyline,
       "GCT_Polyline",
       "GCT_Arrow"},
      {std::string("GFFPACSR-------"),
       "Appendix BAreaRule Engine",
       {"GFFPACSR--"},
       G::enum_polygon,
       "GCT_Rectangular",
       "GCT_Polygon"},
      {std::string("GFCPFAP----N---"),
       "Appendix BAreaRule Engine",
       {"GFCPFAP---", "SN/A"},
       G::enum_polygon,
       "GCT_Polygon",
       "GCT_Rectangular"},
      {std::string("GFGPXYZ--------"),
       "FallbackRule Engine",
       {"SUGPU-----"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // The fallback answers from the item of the whole identifier.
      {std::string("XFGPLINE--"),
       "FallbackRule Engine",
       {"XFGPLINE--"},
       G::enum_polyline,
       "GCT_Polyline",
       "GCT_Polyline"},
      {std::string("EX_F"),
       "FallbackRule Engine",
       {"EX_F"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      // Short, empty, non-text and absent identifiers.
      {std::string("SFGPUCI"),
       "FallbackRule Engine",
       {"SUGPU-----"},
       G::enum_point,
       "GCT_Point",
       "GCT_Point"},
      {std::string(""), "", {"SUGPU-----"}, G::enum_point, "GCT_Point", "GCT_Point"},
      {42, "FallbackRule Engine", {"SUGPU-----"}, G::enum_point, "GCT_Point", "GCT_Point"},
      {std::vector<int>{1}, "", {}, G::enum_point, "GCT_Point", "GCT_Point"},
      {boost::any(), "", {}, G::enum_point, "GCT_Point", "GCT_Point"},
  };
  for (const char* file : {"mil2525c", "app6b"}) {
    Engine_over_file over(file, std::string(file) == "app6b"
                                    ? plugin::App6b_rule_engine::create
                                    : plugin::Mil2525c_rule_engine::create);
    for (const auto& c : cases) {
      rule::Symbol_attributes attributes;
      if (!c.sic.empty())
        attributes["sic"] = c.sic;
      std::string identifier;
      plugin::Military_rule_engine::identifier_of_(attributes, identifier);
      SCOPED_TRACE(std::string(file) + " " + identifier);
      EXPECT_EQ(engine_name(over.military(), c.sic), c.engine);
      EXPECT_EQ(over.engine().get_symbol_names(attributes), c.keys);
      EXPECT_EQ(over.engine().get_geometry_type(attributes), c.type);
      EXPECT_EQ(over.military().get_geometry_conversion_type_(identifier),
                std::string(file) == "app6b" ? c.app6b_conversion : c.mil2525c_conversion);
    }
  }
}

TEST(Military_rule_engine, attribute_names_match_in_any_case)
{
  const rule::Symbol_attributes attributes{{"SIC", std::string("x")}, {"_WKID", 3857}};
  EXPECT_EQ(boost::any_cast<std::string>(
                plugin::Military_rule_engine::case_insensitive_search_(attributes, "sic")),
            "x");
  EXPECT_EQ(boost::any_cast<int>(
                plugin::Military_rule_engine::case_insensitive_search_(attributes, "_wkid")),
            3857);
  EXPECT_TRUE(plugin::Military_rule_engine::case_insensitive_search_(attributes, "si").empty());
  Engine_over_file over("mil2525c");
  EXPECT_EQ(over.engine().get_symbol_names({{"SiC", std::string("SFGPUCI----D---")}}),
            (Keys{"SFGPUCI---", "SD-"}));
}

TEST(Military_rule_engine, frame_affiliation_reduction)
{
  plugin::Military_rule_engine engine;
  const std::pair<const char*, char> groups[] = {
      {"ADFM", 'F'}, {"HJKS", 'H'}, {"LN", 'N'}, {"-", '-'}, {"PUGWOEIZ09a.,/\x7f", 'U'}};
  for (const auto& group : groups)
    for (const char* c = group.first; *c; ++c)
      EXPECT_EQ(engine.replace_second_character(*c), group.second) << *c;
  EXPECT_EQ(engine.replace_second_character('\0'), 'U');
  EXPECT_EQ(engine.replace_second_character(static_cast<char>(0xe9)), 'U');
  EXPECT_EQ(engine.replace_fourth_character('A'), 'P');
  plugin::Appendix_c_point_rule_engine weather;
  EXPECT_EQ(weather.replace_second_character('A'), 'A');
  EXPECT_EQ(weather.replace_fourth_character('-'), '-');
}

TEST(Military_rule_engine, central_icon_answers_are_asked_once_per_engine)
{
  Engine_over_file over("mil2525c");
  auto& appendix_a = *over.military().rule_engines().front();
  ASSERT_EQ(appendix_a.name(), "Appendix APointRule Engine");
  EXPECT_TRUE(appendix_a.has_central_icon("SFGPUCI---"));
  EXPECT_FALSE(appendix_a.has_central_icon("SHGPUCA---"));
  EXPECT_EQ(appendix_a.main_id_table().size(), 2u);
  // Answers come from the table now, even when the file could tell more.
  appendix_a.main_id_table()["SHGPUCA---"] = true;
  EXPECT_TRUE(appendix_a.has_central_icon("SHGPUCA---"));
  EXPECT_EQ(appendix_a.main_id_table().size(), 2u);
  // Another engine keeps its own table.
  auto& appendix_b = *over.military().rule_engines()[7];
  EXPECT_EQ(appendix_b.name(), "Appendix BPointRule Engine");
  EXPECT_TRUE(appendix_b.main_id_table().empty());
  // A full table starts again instead of growing with every identifier.
  auto& table = appendix_a.main_id_table();
  for (std::size_t i = table.size(); i < plugin::Military_rule_engine::max_id_table_entries; ++i)
    table["X" + std::to_string(i)] = false;
  EXPECT_TRUE(appendix_a.has_central_icon("SNGPUCI---"));
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(over.engine().get_symbol_names(sic("SFGPUCI----D---")), (Keys{"SFGPUCI---", "SD-"}));
  // An identifier holding quotes is bound, not written into the query.
  EXPECT_FALSE(appendix_a.has_central_icon("S'GPUCI'--"));
  EXPECT_EQ(over.engine().get_symbol_names(sic("S' OR 1=1 --")), Keys{"SUGPU-----"});
}

TEST(Military_rule_engine, label_ids_from_the_label_rules_of_the_first_key)
{
  Engine_over_file over("mil2525c");
  const struct {
    const char* identifier;
    Keys ids;
  } cases[] = {
      {"SFGPUCI--------", {"1", "2"}},
      {"SHGPUCI--------", {"1", "", "3"}}, // an empty field is kept
      {"SFGPUCA--------", {"2"}},          // a trailing ";" adds nothing
      {"GFGPGLB--------", {"4"}},          // "-1": the generic line's rules
      {"GFGPGAA--------", {}},             // the generic area has none
      {"SNGPUCI--------", {"5"}},          // a point's generic key
      {"SUGPUCI--------", {"-1", "2"}},    // not a lone "-1"
      {"SF-", {"-1"}},                     // a key of nine characters or fewer keeps it
      {"OFGPA----------", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(over.engine().symbol_attributes_to_label_ids(sic(c.identifier)), c.ids)
        << c.identifier;
  // Without an identifier the symbol has no labels.
  EXPECT_TRUE(over.engine().symbol_attributes_to_label_ids({}).empty());
  Keys ids{"kept"};
  EXPECT_FALSE(plugin::Military_rule_engine::label_string_to_label_ids("", ids));
  EXPECT_EQ(ids, Keys{"kept"});
}

TEST(Military_rule_engine, without_sub_engines_every_identifier_is_unknown)
{
  // An empty reader configures nothing.
  const auto engine = plugin::Mil2525c_rule_engine::create();
  engine->set_data_provider(nullptr);
  EXPECT_EQ(engine->get_symbol_names(sic("SFGPUCI---------")), Keys{"SUGPU-----"});
  EXPECT_EQ(engine->get_geometry_type(sic("GFGPGLB--------")), G::enum_point);
  EXPECT_TRUE(engine->symbol_attributes_to_label_ids(sic("SFGPUCI--------")).empty());
}

TEST(Military_rule_engine, keeps_the_first_reader_and_logs_an_empty_one)
{
  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook(
      [&lines](int, const std::string&, const std::string& message) { lines.push_back(message); });
  plugin::Military_rule_engine engine;
  engine.set_data_provider(nullptr);
  Wexo_ostrel::Platform::set_log_hook({});
  EXPECT_EQ(lines, std::vector<std::string>{"Data Provider not set in the Rule Engine!!"});
  EXPECT_EQ(engine.data_provider(), nullptr);
  const auto first = std::make_shared<rule::Dictionary_data_provider>();
  engine.set_data_provider(first);
  engine.set_data_provider(std::make_shared<rule::Dictionary_data_provider>());
  EXPECT_EQ(engine.data_provider(), first);
}

} // namespace
