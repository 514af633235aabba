// The built-in directions styles as create_by_id reads them from the
// documents the library carries: their sizes and telling values, a fresh
// and equal copy on every call, ids that are not built in, and that every
// string id a style names has a text in the style's English document.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using namespace Wexo_ostrel::Trevan::Directions_configuration;

// An enumeration value as its number.
template <class E>
std::string name_of(E value)
{
  // The cast is needed because std::to_string takes no scoped enumeration; a failed comparison
  // therefore shows an enumerator's number, not its name.
  return std::to_string(static_cast<int>(value));
}

// Every value of a style as text, so that two styles compare whole.
std::string describe(const Style& style)
{
  // Only what is written to this stream takes part in the comparison, so a field added to a style
  // must be added here too, or a difference in it goes unnoticed. Doubles print with the stream's
  // default six significant digits; values that differ only beyond those read as equal.
  std::ostringstream out;
  out << style.name << '|' << style.is_default << '\n';
  // Lists are written in their stored order, so the same elements in another order give a
  // different text. The leading word on each line keeps elements of different sections apart.
  for (const Fact& fact : style.facts)
    out << "fact " << fact.id << ':' << fact.rule << '\n';
  for (const Recognizer& r : style.recognizers) {
    out << "recognizer " << r.id << ' ' << name_of(r.type) << ' ' << r.rule;
    for (const auto& [parameter, value] : r.parameters)
      out << ' ' << name_of(parameter) << '=' << value;
    out << '\n';
  }
  for (const Conflict& c : style.conflicts)
    out << "conflict " << c.priority << ' ' << c.primary << ' ' << c.secondary << ' '
        << name_of(c.action) << ' ' << c.result << ' ' << c.origin << ' ' << c.distance_threshold
        << '\n';
  for (const Evaluator& e : style.evaluators) {
    out << "evaluator " << e.recognizer_id << ' ' << name_of(e.type) << '\n';
    for (const Instruction& i : e.instructions)
      out << "  " << name_of(i.type) << ' ' << i.string_id << ' ' << i.keyed_string_id << ' '
          << i.rule << '\n';
  }
  for (const Sector_token& t : style.sector_tokens) {
    // The none and other sectors add only their string ids to the text, while the listed sectors
    // below add their range and maneuver type as well.
    out << "sector " << t.id << ' ' << name_of(t.feed_type) << ' ' << t.none_sector.string_id << ' '
        << t.other_sector.string_id;
    for (const Sector& s : t.sectors)
      out << ' ' << s.from << '-' << s.to << ':' << s.string_id << ':'
          << static_cast<int>(s.maneuver_type);
    out << '\n';
  }
  for (const Select_token& t : style.select_tokens) {
    out << "select " << t.id;
    for (const Case& c : t.cases)
      out << ' ' << c.value << ':' << c.string_id << ':' << static_cast<int>(c.maneuver_type);
    out << '\n';
  }
  for (const System_token& t : style.system_tokens) {
    out << "system " << t.id;
    for (const auto& [type, value] : t.params)
      out << ' ' << static_cast<int>(type) << '=' << value;
    for (const auto& [key, id] : t.resources)
      out << ' ' << static_cast<int>(key) << ':' << id;
    out << '\n';
  }
  for (const Position_token_definition& t : style.position_tokens) {
    out << "position " << t.id;
    for (const auto& [type, value] : t.params)
      out << ' ' << static_cast<int>(type) << '=' << value;
    out << '\n';
  }
  for (const Unit& u : style.formatting.units) {
    out << "unit " << static_cast<int>(u.id) << ' ' << static_cast<int>(u.base_unit) << ' '
        << u.ratio;
    for (const auto& [form, id] : u.resources)
      out << ' ' << static_cast<int>(form) << ':' << id;
    out << '\n';
  }
  // Groups are held through pointers, so their contents are written rather than their addresses;
  // otherwise two separately read styles could not compare equal. Each pointer must be non-null
  // here.
  for (const auto& group : style.formatting.groups) {
    out << "group " << static_cast<int>(group->type);
    for (const auto& [type, id] : group->resources)
      out << ' ' << static_cast<int>(type) << ':' << id;
    out << '\n';
  }
  for (const Attribute& a : style.network.attributes)
    out << "attribute " << a.name << '=' << a.default_value << ' ' << a.origin_field << ' '
        << static_cast<int>(a.origin_type) << '\n';
  for (const Plugin& p : style.network.plugins)
    out << "plugin " << p.id << ' ' << p.sensitivity << '\n';
  for (const Landmark_recognizer& l : style.landmarks)
    out << "landmark " << name_of(l.type) << ' ' << l.distance_threshold << ' ' << l.string_id
        << '\n';
  return out.str();
}

TEST(Directions_styles, built_in_styles_have_their_sections)
{
  // Inside this test the name hides the configuration's own Case, the type of a select token's
  // cases. Rows fill the fields by position, so the order of the counts matters: the first row
  // expects 8 facts, 12 recognizers, 34 conflicts and so on to 2 position tokens.
  struct Case {
    const char* id;
    bool is_default;
    std::size_t facts, recognizers, conflicts, evaluators, instructions, attributes, plugins,
        landmarks, sector, select, system, position;
  };
  const Case cases[] = {
      {"TN Desktop", true, 8, 12, 34, 17, 30, 19, 1, 0, 11, 5, 19, 2},
      {"TN Navigation", false, 9, 9, 28, 15, 30, 18, 1, 0, 11, 5, 16, 0},
      {"TN Campus", false, 5, 8, 12, 13, 35, 20, 0, 2, 18, 10, 20, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::unique_ptr<Style> style = create_by_id(c.id);
    // The assertion leaves the whole test, not just this round of the loop, so after a null style
    // the remaining rows are not checked.
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(c.id, style->name);
    EXPECT_EQ(c.is_default, style->is_default);
    EXPECT_EQ(c.facts, style->facts.size());
    EXPECT_EQ(c.recognizers, style->recognizers.size());
    EXPECT_EQ(c.conflicts, style->conflicts.size());
    EXPECT_EQ(c.evaluators, style->evaluators.size());
    // Instructions are summed over all evaluators: the 17 evaluators of the first row must hold 30
    // between them. How they are spread does not affect this count.
    std::size_t instructions = 0;
    for (const Evaluator& evaluator : style->evaluators)
      instructions += evaluator.instructions.size();
    EXPECT_EQ(c.instructions, instructions);
    EXPECT_EQ(c.attributes, style->network.attributes.size());
    EXPECT_EQ(c.plugins, style->network.plugins.size());
    EXPECT_EQ(c.landmarks, style->landmarks.size());
    EXPECT_EQ(c.sector, style->sector_tokens.size());
    EXPECT_EQ(c.select, style->select_tokens.size());
    EXPECT_EQ(c.system, style->system_tokens.size());
    EXPECT_EQ(c.position, style->position_tokens.size());
    // Units and groups have the same counts in all three styles, so they are literals here instead
    // of columns in the table.
    EXPECT_EQ(7u, style->formatting.units.size());
    EXPECT_EQ(2u, style->formatting.groups.size());
  }
}

TEST(Directions_styles, telling_values_of_the_built_in_styles)
{
  const auto desktop = create_by_id("TN Desktop");
  ASSERT_NE(nullptr, desktop);
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(1u, desktop->network.plugins.size());
  EXPECT_EQ("FixUnnamed", desktop->network.plugins[0].id);
  // 0.5 has an exact binary form, so plain equality holds; the landmark distances further down,
  // such as 0.0019, have none and are compared with EXPECT_DOUBLE_EQ.
  EXPECT_EQ(0.5, desktop->network.plugins[0].sensitivity);
  EXPECT_EQ("Intersection", desktop->facts[0].id);
  EXPECT_EQ("", desktop->facts[0].rule);
  // A reference into the style, valid while desktop lives. Joining the fields checks four at once:
  // primary Stop, secondary SimpleTurn, result TurnAfterStop, priority 3.
  const Conflict& last = desktop->conflicts.back();
  EXPECT_EQ("Stop SimpleTurn TurnAfterStop 3", last.primary + " " + last.secondary + " " +
                                                   last.result + " " +
                                                   std::to_string(last.priority));
  EXPECT_EQ(Conflict_resolve_action::eCATReplaceSecondary, last.action);
  EXPECT_EQ(-1.0, last.distance_threshold);
  // The fixed index ties this check to the order of the evaluators: inserting one before it in the
  // style moves the expected entry.
  EXPECT_EQ("Events", desktop->evaluators[15].recognizer_id);
  EXPECT_EQ(Evaluator_type::eETMultiple, desktop->evaluators[15].type);
  EXPECT_EQ("ManeuverFerryBypass", desktop->evaluators[1].instructions[0].keyed_string_id);
  const Sector_token& azimuth = desktop->sector_tokens[0];
  // North takes both the first and the last sector because its range straddles the point where the
  // angle wraps, which makes nine sectors for eight directions. The second starts at 22.5, half of
  // the 45 degrees one direction spans.
  ASSERT_EQ(9u, azimuth.sectors.size());
  EXPECT_EQ("AzimuthN", azimuth.sectors.front().string_id);
  EXPECT_EQ("AzimuthN", azimuth.sectors.back().string_id);
  EXPECT_EQ(22.5, azimuth.sectors[1].from);
  EXPECT_EQ("LocalRoadActionGo", desktop->sector_tokens[1].other_sector.string_id);

  const auto navigation = create_by_id("TN Navigation");
  ASSERT_NE(nullptr, navigation);
  EXPECT_EQ("Stop SimpleTurn",
            navigation->conflicts[0].primary + " " + navigation->conflicts[0].secondary);
  EXPECT_EQ("ManeuverFerry", navigation->evaluators[1].instructions[0].string_id);
  // The same place in the desktop style holds the id without the "mob" prefix, so this also tells
  // the two styles' contents apart.
  EXPECT_EQ("mobManeuverFerryBypass", navigation->evaluators[1].instructions[0].keyed_string_id);

  const auto campus = create_by_id("TN Campus");
  ASSERT_NE(nullptr, campus);
  ASSERT_EQ(2u, campus->landmarks.size());
  EXPECT_EQ(Landmark_recognizer_type::eLRTGuidance, campus->landmarks[0].type);
  EXPECT_DOUBLE_EQ(0.0019, campus->landmarks[0].distance_threshold);
  EXPECT_EQ("campusEventLandmarkManeuverGuidance", campus->landmarks[0].string_id);
  EXPECT_EQ(Landmark_recognizer_type::eLRTPassage, campus->landmarks[1].type);
  EXPECT_DOUBLE_EQ(0.0012, campus->landmarks[1].distance_threshold);
  // Looked up by name, so the attribute may stand anywhere in the list. The pointer stays null if
  // there is none, which the assertion catches before it is used.
  const Attribute* level = nullptr;
  for (const Attribute& attribute : campus->network.attributes)
    if (attribute.name == "LEVEL")
      level = &attribute;
  ASSERT_NE(nullptr, level);
  // The default is kept as text, hence the comparison with a string and not a number.
  EXPECT_EQ("-1", level->default_value);
  EXPECT_EQ(Attribute_origin_type::source, level->origin_type);
  EXPECT_EQ("Level", level->origin_field);
  EXPECT_EQ("SecondTurningArc", campus->position_tokens[1].params[0].second);
}

TEST(Directions_styles, every_call_reads_a_new_equal_style)
{
  // The ids come from get_styles, so a style added to that list is covered here without a change
  // to this test.
  for (const std::string& id : get_styles()) {
    const auto first = create_by_id(id);
    const auto second = create_by_id(id);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Both styles are alive at this point, so different addresses prove two separate objects and
    // not one address used again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(describe(*first), describe(*second)) << id;
    // Changing one copy leaves the next call untouched: nothing is shared.
    first->facts.clear();
    // The copy read before the change is compared with one read after it. The temporary style
    // lives until the full expression ends, so describe may safely take it by reference.
    EXPECT_EQ(describe(*second), describe(*create_by_id(id))) << id;
  }
  // Guards the comparisons above: they would also pass if every id gave the same style.
  EXPECT_NE(describe(*create_by_id("TN Desktop")), describe(*create_by_id("TN Navigation")));
}

TEST(Directions_styles, ids_that_are_not_built_in_give_no_style)
{
  // An id must match exactly: a change of case, a trailing space, the empty id and the bare folder
  // name are each refused. The quotes in the message make the trailing space and the empty id
  // visible.
  for (const char* id : {"tn desktop", "TN DESKTOP", "TN Desktop ", "", "desktop"})
    EXPECT_EQ(nullptr, create_by_id(id)) << '"' << id << '"';
}

// The texts behind a style are looked up by string id when the generators
// are built; an id with no English text would give an empty instruction.
TEST(Directions_styles, every_string_id_a_style_names_has_an_english_text)
{
  // Pairs each id with the folder of its English document. The list is written by hand, so a new
  // style needs its own row.
  const std::vector<std::pair<std::string, std::string>> styles{
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  for (const auto& [id, folder] : styles) {
    SCOPED_TRACE(id);
    const auto style = create_by_id(id);
    ASSERT_NE(nullptr, style);
    // A set, so an id named in several places is looked up and reported once.
    std::set<std::string> named;
    for (const Evaluator& evaluator : style->evaluators)
      for (const Instruction& instruction : evaluator.instructions) {
        named.insert(instruction.string_id);
        // The keyed id is optional and skipped when empty, whereas string_id is inserted
        // regardless, so an instruction without one would show up as a missing text.
        if (!instruction.keyed_string_id.empty())
          named.insert(instruction.keyed_string_id);
      }
    for (const Sector_token& token : style->sector_tokens) {
      for (const Sector& sector : token.sectors)
        named.insert(sector.string_id);
      // These two sectors may be left without a text, so only ids that are set are collected, such
      // as LocalRoadActionGo in the desktop style.
      for (const Sector* sector : {&token.none_sector, &token.other_sector})
        if (!sector->string_id.empty())
          named.insert(sector->string_id);
    }
    for (const Select_token& token : style->select_tokens)
      for (const Case& c : token.cases)
        named.insert(c.string_id);
    // Each resource pairs a key with a string id; only the id, the second part, is looked up.
    // Units and groups below are read the same way.
    for (const System_token& token : style->system_tokens)
      for (const auto& resource : token.resources)
        named.insert(resource.second);
    for (const Unit& unit : style->formatting.units)
      for (const auto& resource : unit.resources)
        named.insert(resource.second);
    for (const auto& group : style->formatting.groups)
      for (const auto& resource : group->resources)
        named.insert(resource.second);
    for (const Landmark_recognizer& landmark : style->landmarks)
      named.insert(landmark.string_id);

    // The path is built from the folder, for example ":/routing/res/tn/desktop/en.json". The
    // lookup's result is dereferenced at once, so the document has to be embedded in the test
    // program.
    const auto english = Directions_resources::load_from_string(
        std::string(*find_embedded_resource(":/routing/res/tn/" + folder + "/en.json")));
    ASSERT_NE(nullptr, english);
    // Catches a folder paired with the wrong style, whose texts would otherwise be checked against
    // another style's ids.
    EXPECT_EQ(id, english->style_id);
    std::set<std::string> present;
    for (const auto& entry : english->strings)
      present.insert(entry.first);
    // The check runs one way: texts that no style entry names are accepted. A set's count is 0 or
    // 1, and EXPECT lets one run list every missing id.
    for (const std::string& string_id : named)
      EXPECT_EQ(1u, present.count(string_id)) << string_id;
  }
}

} // namespace
