// The directions configuration reader over the documents in
// tests/data/directions/: one document per edge case and per failure, each
// with the summary of the styles it must give or the exact error text.
// Malformed JSON and the exact values of read numbers have cases of their
// own, and a fuzz loop truncates and mutates a whole document.
#include "json_directions_parser.h"

#include "common/json_exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using namespace Wexo_ostrel::Trevan::Directions_configuration;
using Styles = JSON_directions_parser::Styles;

// The path is built from adjacent literals, so GAVLIN_TEST_DATA_DIR must be a string literal, and
// name carries neither folder nor extension.
std::string read_document(const std::string& name)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/directions/" + name + ".json");
  // A file that can't be opened fails the test here but doesn't stop it. The text is then empty,
  // and outcome turns that into "JSON error", so a wrong file name can show up as two failures.
  EXPECT_TRUE(in.good()) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fifteen significant digits hide the binary rounding of decimal input: 0.04 prints as 0.04 and
// 1.0 as 1, where seventeen digits would give 0.040000000000000001. Differences in the last bits
// are therefore invisible in a summary, and read_numbers_keep_their_exact_values compares the
// doubles themselves. A NaN prints as "nan".
std::string number(double value)
{
  // The longest results, such as -1.23456789012345e-308, take 22 characters and the terminator, so
  // 32 are enough.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The cast works for scoped and unscoped enumerations alike. Expected texts hold these numbers, so
// renumbering an enumeration changes them even where the reader still works.
template <class E>
std::string n(E value)
{
  return std::to_string(static_cast<int>(value));
}

// Keeps the list's own order and its repeated keys, as in "0:CrossNames,2:,0:NoKey". The emptiness
// test is enough to place commas, because even an item with an empty value leaves at least its key
// and colon in out.
template <class Pairs>
std::string pairs(const Pairs& list)
{
  std::string out;
  for (const auto& [first, second] : list)
    out += (out.empty() ? "" : ",") + n(first) + ":" + second;
  return out;
}

// Gives span type, range, maneuver type and string id: a sector from 22.5 to 67.5 with maneuver 4
// and string B reads "0:22.5-67.5:4:B". A sector still at its zero values reads "0:0-0:0:".
std::string sector(const Sector& s)
{
  return n(s.span_type) + ":" + number(s.from) + "-" + number(s.to) + ":" + n(s.maneuver_type) +
         ":" + s.string_id;
}

// One line per non-empty item, enumerations as numbers.
std::string summary(const Styles& styles)
{
  // Only what is written below can make a document case fail, so a field added to the styles stays
  // unchecked until it is printed here. Strings go out unescaped, and an empty one leaves nothing
  // after its equals sign.
  std::ostringstream out;
  // Items are grouped by kind in a fixed order within each style. The text shows the order of
  // items within one kind, but not how different kinds were interleaved in the document.
  for (const auto& style : styles) {
    // Without boolalpha the flag prints as 0 or 1. An empty name leaves two spaces in a row, hence
    // "style  default=0" in many expected texts.
    out << "style " << style->name << " default=" << style->is_default << "\n";
    for (const Fact& f : style->facts)
      out << "fact " << f.id << " rule=" << f.rule << "\n";
    for (const Attribute& a : style->network.attributes)
      out << "attribute " << a.name << " default=" << a.default_value
          << " origin=" << n(a.origin_type) << ":" << a.origin_field << "\n";
    for (const Plugin& p : style->network.plugins)
      out << "plugin " << p.id << " " << number(p.sensitivity) << "\n";
    for (const Recognizer& r : style->recognizers) {
      // The parameters are joined as in pairs, with the key as a number:
      // "0:ClassChange,3:Intersection".
      std::string params;
      for (const auto& [key, value] : r.parameters)
        params += (params.empty() ? "" : ",") + n(key) + ":" + value;
      out << "recognizer " << r.id << " type=" << n(r.type) << " rule=" << r.rule
          << " params=" << params << "\n";
    }
    for (const Landmark_recognizer& l : style->landmarks)
      out << "landmark type=" << n(l.type) << " threshold=" << number(l.distance_threshold)
          << " string=" << l.string_id << "\n";
    for (const Evaluator& e : style->evaluators) {
      // Instruction lines start with a space and belong to the evaluator line above them. An
      // evaluator without instructions is its one line only.
      out << "evaluator " << e.recognizer_id << " type=" << n(e.type) << "\n";
      for (const Instruction& i : e.instructions)
        out << " instruction type=" << n(i.type) << " string=" << i.string_id
            << " keyed=" << i.keyed_string_id << " rule=" << i.rule << "\n";
    }
    for (const Conflict& c : style->conflicts)
      out << "conflict " << c.primary << "/" << c.secondary << " action=" << n(c.action)
          << " priority=" << c.priority << " result=" << c.result << " origin=" << c.origin
          << " threshold=" << number(c.distance_threshold) << "\n";
    for (const Sector_token& t : style->sector_tokens) {
      // Ranges are separated by semicolons, as in "0:1-2:0:;0:3-4:0:", where both string ids are
      // empty.
      std::string ranges;
      for (const Sector& s : t.sectors)
        ranges += (ranges.empty() ? "" : ";") + sector(s);
      // The none and other sectors are printed even if the document gave neither, so their zero
      // values are part of the expected text.
      out << "sector " << t.id << " type=" << n(t.type) << " feed=" << n(t.feed_type)
          << " none=" << sector(t.none_sector) << " other=" << sector(t.other_sector)
          << " ranges=" << ranges << "\n";
    }
    for (const Select_token& t : style->select_tokens) {
      // Each case gives value, maneuver type and string id. "eCVTForkSideLeft:16:Left;:0:NoValue"
      // is two cases, the second with an empty value.
      std::string cases;
      for (const Case& c : t.cases)
        cases +=
            (cases.empty() ? "" : ";") + c.value + ":" + n(c.maneuver_type) + ":" + c.string_id;
      out << "select " << t.id << " type=" << n(t.type) << " feed=" << n(t.feed_type)
          << " cases=" << cases << "\n";
    }
    for (const System_token& t : style->system_tokens)
      out << "system " << t.id << " type=" << n(t.type) << " params=" << pairs(t.params)
          << " resources=" << pairs(t.resources) << "\n";
    for (const Position_token_definition& t : style->position_tokens)
      out << "position " << t.id << " type=" << n(t.type) << " params=" << pairs(t.params) << "\n";
    for (const Unit& u : style->formatting.units)
      out << "unit " << n(u.id) << " base=" << n(u.base_unit) << " ratio=" << number(u.ratio)
          << " resources=" << pairs(u.resources) << "\n";
    // Groups are held through pointers, unlike the units above, and show their type as a number.
    for (const auto& g : style->formatting.groups)
      out << "group type=" << n(g->type) << " resources=" << pairs(g->resources) << "\n";
  }
  // No styles give an empty string, which is what the documents with an empty root or an empty
  // style list expect.
  return out.str();
}

// The summary, the error text, or "JSON error" for the JSON reader's own
// exceptions (their texts belong to the JSON reader).
std::string outcome(const std::string& text)
{
  // The JSON handler comes first so that it also wins if JSON_exception derives from
  // runtime_error; in the other order such an exception would be reported with its text.
  // Exceptions of other types, std::out_of_range for one, pass through and fail the calling test.
  try {
    return summary(JSON_directions_parser().parse_directions(text));
  } catch (const Wexo_ostrel::Common::JSON_exception&) {
    return "JSON error";
  } catch (const std::runtime_error& error) {
    return std::string("error: ") + error.what();
  }
}

// From here on this struct hides the configuration's own Case, which the using directives make
// visible and summary loops over. It has to stay below summary, whose loop would otherwise bind to
// this type and not compile.
struct Case {
  // The name handed to read_document, and also the entry expected in documents.txt.
  const char* document;
  // The complete text outcome must return. An error in a later style replaces the whole summary,
  // so nothing of the styles before it appears.
  const char* expected;
};

// Each document's expected result, from the reading rules.
const Case document_cases[] = {
    // The document and the style.
    {"root_array", "error: Start object not found "},
    {"root_string", "error: Start object not found "},
    {"styles_empty", ""},
    {"root_empty", ""},
    {"root_unknown_nested", ""},
    {"sections_beside_settings", "style Seen default=0\n"},
    {"style_empty", "style  default=0\n"},
    {"style_default_flags",
     "style A default=1\nstyle B default=0\nstyle C default=0\nstyle D default=0\n"},
    {"style_ids", "style  default=0\nstyle second default=0\nstyle kept default=0\n"},
    {"style_two_facts",
     "style S default=0\nfact A rule=@B\nfact C rule=checkKey(keyDestination)\nfact D rule=\n"},
    {"style_two_tokens", "style  default=0\nposition Second type=3 params=4:ePTCurrent\n"},
    {"fact_without_id", "error: Required item is empty: fact.id"},
    {"fact_intersection_no_rule", "style  default=0\nfact Intersection rule=\nfact Named rule=\n"},
    {"attribute_origin",
     "style  default=0\nattribute LEVEL default=-1 origin=2:Level\nattribute ROADGROUP default= "
     "origin=0:\nattribute NAME default= origin=2:FullName\nattribute ONEWAY default= origin=0:\n"},
    {"attribute_origin_no_dot", "error: Required item is empty: attributes.origin"},
    {"attribute_origin_unknown", "error: Failed enum-conversion: sources"},
    {"attribute_without_name", "error: Required item is empty: attributes.name"},
    {"plugins",
     "style  default=0\nplugin FixUnnamed 0.5\nplugin Quoted 0.25\nplugin Number 0.75\nplugin Null "
     "nan\n"},
    {"plugin_without_id", "error: Required item is empty: attributes.plugin"},
    {"plugin_sensitivity_object", "JSON error"},
    {"second_style_error", "error: Required item is empty: fact.id"},
    {"unknown_structured_values",
     "style Outer default=0\nfact A rule=@Seen\nattribute NAME default= origin=0:\n"},
    {"known_keys_other_shapes", "style Shapes default=0\n"},
    {"non_object_elements",
     "style  default=0\nfact F rule=\nsector Sec type=1 feed=0 none=0:0-0:0: other=0:0-0:0: "
     "ranges=0:0-90:0:R\nselect Sel type=2 feed=0 cases=eCVTForkSideLeft:0:\nsystem Sys type=0 "
     "params=1:60 resources=2:S\ngroup type=2 resources=3:L\n"},
    // Recognizers, landmarks, evaluators and conflicts.
    {"recognizers",
     "style  default=0\nrecognizer Fork type=4 rule=@Intersection "
     "params=0:ClassChange,3:Intersection\nrecognizer Twice type=2 rule= "
     "params=0:OnlyValue,1:1.0,4:0.04,7:0.25\nrecognizer Plain type=0 rule= params=\n"},
    {"recognizer_param_threshold", "error: Failed enum-conversion: Threshold"},
    {"recognizer_type_unknown", "error: Failed enum-conversion: eRTTurn"},
    {"recognizer_param_object", "JSON error"},
    {"landmarks",
     "style  default=0\nlandmark type=1 threshold=0.0012 string=LandmarkPassage\nlandmark type=0 "
     "threshold=0 string=Guide\nlandmark type=0 threshold=0 string=Abc\n"},
    {"landmark_without_resources", "error: Required item is empty: resources.stringId"},
    {"landmark_empty_string_id", "error: Required item is empty: resources.stringId"},
    {"landmark_type_unknown", "error: Failed enum-conversion: eLRTNone"},
    {"evaluator_without_type", "error: Failed enum-conversion: "},
    {"evaluator_type_not_string", "error: Failed enum-conversion: "},
    {"evaluator_type_unknown", "error: Failed enum-conversion: eETAll"},
    {"evaluator_without_recognizer", "error: Required item is empty: evaluators.recognizerId"},
    {"instructions",
     "style  default=0\nevaluator Ferry type=1\n instruction type=2 string=ManeuverFerry "
     "keyed=ManeuverFerryBypass rule=@EnterFerry\n instruction type=2 string=ManeuverFerry "
     "keyed=ManeuverFerryBypass rule=\n instruction type=0 string=Later keyed= rule=\nevaluator "
     "Empty type=0\n"},
    {"instruction_resource_without_string_id", "error: Required item is empty: resources.stringId"},
    {"instruction_type_unknown", "error: Failed enum-conversion: eITLeft"},
    {"conflicts",
     "style  default=0\nconflict A/B action=4 priority=2 result=C origin=RoundaboutEnd "
     "threshold=-1\nconflict A/B action=0 priority=0 result= origin= threshold=-1\nconflict A/ "
     "action=0 priority=0 result= origin= threshold=-1\nconflict / action=0 priority=0 result= "
     "origin= threshold=-1\nconflict / action=5 priority=0 result= origin= threshold=-1\n"},
    {"conflict_action_unknown", "error: Failed enum-conversion: eCATDrop"},
    // Tokens and formatting.
    {"token_without_type",
     "style  default=0\nsystem TotalLength type=0 params=1:60 resources=1:Short,2:Long\n"},
    {"token_without_type_bad_sector", "error: Required item is empty: sectors.spanType"},
    {"sector_tokens",
     "style  default=0\nsector OnlyNone type=1 feed=1 none=1:0-0:0:NoTurn other=0:0-0:0: ranges=\n"
     "sector TwoOthers type=1 feed=0 none=0:0-0:0: other=2:0-0:0:Second "
     "ranges=0:22.5-67.5:4:B\nsector Reset type=1 feed=0 none=0:0-0:0: other=0:0-0:0: "
     "ranges=0:1-2:0:;0:3-4:0:\n"},
    {"maneuver_type_unknown", "error: Failed enum-conversion: wexoDMTTurn"},
    {"sector_span_type_unknown", "error: Failed enum-conversion: eSSTAll"},
    {"token_type_unknown", "error: Failed enum-conversion: eTTRange"},
    {"token_feed_type_unknown", "error: Failed enum-conversion: eTFTSpeed"},
    {"select_and_position_tokens",
     "style  default=0\nselect ForkSide type=2 feed=2 "
     "cases=eCVTForkSideLeft:16:Left;:0:NoValue\nposition SecondTurn type=3 "
     "params=3:SecondSimpleTurn,4:ePTCurrent,-1:x\n"},
    {"resources_cross_names",
     "style  default=0\nsystem CrossNames type=0 params= resources=0:CrossNames,2:,0:NoKey\n"},
    {"resource_key_unknown", "error: Failed enum-conversion: Middle"},
    {"param_empty_value", "error: Required item is empty: param.value"},
    {"param_without_value", "error: Required item is empty: param.value"},
    {"groups",
     "style  default=0\ngroup type=2 resources=6:StopTimeWindow,3:StopLength,4:StopFullTime\ngroup "
     "type=1 resources=5:Summary,0:End\ngroup type=0 resources=\n"},
    {"group_resources_before_id", "error: Required item is empty: group.id"},
    {"group_maneuver_time_window", "error: Failed enum-conversion: "},
    {"group_id_unknown", "error: Failed enum-conversion: Header"},
    {"group_key_unknown", "error: Failed enum-conversion: Summary"},
    {"group_resource_without_string_id", "error: Required item is empty: resources.stringId"},
    {"units",
     "style  default=0\nunit 2 base=2 ratio=1 resources=0:MileS,1:MileP,2:MileN\nunit 4 base=2 "
     "ratio=1.60934 resources=\nunit 4 base=2 ratio=1.6 resources=\nunit 0 base=0 ratio=0.5 "
     "resources=\n"},
    {"unit_without_base", "error: Required item is empty: unit.baseUnit"},
    {"unit_without_id", "error: Required item is empty: unit.id"},
    {"unit_bad_resource_key", "error: Failed enum-conversion: Dual"},
    {"unit_resource_without_key", "error: Failed enum-conversion: "},
    {"unit_resource_without_string_id", "error: Required item is empty: resources.stringId"},
    {"unit_id_unknown", "error: Failed enum-conversion: Inch"},
    {"unit_base_unknown", "error: Failed enum-conversion: Hour"},
    {"unit_without_ratio", "error: Required item is empty: unit.ratio"},
};

// A mismatch doesn't end the loop, so one run reports each failing document by name.
TEST(JSON_directions_parser, reads_each_document_to_its_styles_or_error)
{
  for (const Case& c : document_cases)
    EXPECT_EQ(c.expected, outcome(read_document(c.document))) << "document: " << c.document;
}

// The comparison is with documents.txt, not with the folder itself: a new document needs a line
// there and an entry in document_cases.
TEST(JSON_directions_parser, every_document_has_its_case)
{
  // A document without a case would test nothing; the folder lists them.
  std::ifstream list(GAVLIN_TEST_DATA_DIR "/directions/documents.txt");
  ASSERT_TRUE(list.good());
  // One name per line. A newline at the end of the file adds no entry, but a blank line would add
  // an empty name and fail the comparison.
  std::vector<std::string> listed;
  for (std::string name; std::getline(list, name);)
    listed.push_back(name);
  std::vector<std::string> cased;
  for (const Case& c : document_cases)
    cased.emplace_back(c.document);
  // Sorting makes the order in the list and in the table irrelevant. Since these are vectors and
  // not sets, a name entered twice on one side only is still a mismatch.
  std::sort(listed.begin(), listed.end());
  std::sort(cased.begin(), cased.end());
  EXPECT_EQ(listed, cased);
}

// The values are compared with EXPECT_EQ and not with a tolerance: the reader must arrive at the
// very double the compiler makes of the same literal.
TEST(JSON_directions_parser, read_numbers_keep_their_exact_values)
{
  const Styles landmarks = JSON_directions_parser().parse_directions(read_document("landmarks"));
  // Stops the test before the indexing below could run past an empty list.
  ASSERT_EQ(1u, landmarks.size());
  EXPECT_EQ(0.0012, landmarks[0]->landmarks.at(0).distance_threshold);
  const Styles plugins = JSON_directions_parser().parse_directions(read_document("plugins"));
  ASSERT_EQ(4u, plugins[0]->network.plugins.size());
  // This plugin appears in the document's expected summary as "FixUnnamed 0.5", so that text
  // depends on the default sensitivity too.
  EXPECT_EQ(Plugin::s_default_sensitivity, plugins[0]->network.plugins[0].sensitivity);
  EXPECT_EQ(0.25, plugins[0]->network.plugins[1].sensitivity);
  // NaN is unequal to itself, so an equality check could never pass here.
  EXPECT_TRUE(std::isnan(plugins[0]->network.plugins[3].sensitivity));
}

// The texts are an empty one, an unclosed object, a key without a value, an array closed by a
// brace, and blanks alone. Each must raise JSON_exception; a plain runtime_error would come back
// as "error: " with its text and fail.
TEST(JSON_directions_parser, malformed_text_fails_in_the_json_reader)
{
  for (const char* text : {"", "{", "{\"directions\": {\"settings\": {\"styles\": [{\"id\": }]}}}",
                           "{\"directions\": [}", "   "})
    EXPECT_EQ("JSON error", outcome(text)) << "text: '" << text << "'";
}

TEST(JSON_directions_parser, the_built_in_style_ids)
{
  // The extra parentheses keep the commas within the braces from splitting the macro's arguments.
  // The order of the ids is compared as well.
  EXPECT_EQ((std::vector<std::string>{"TN Desktop", "TN Navigation", "TN Campus"}), get_styles());
  EXPECT_EQ("TN Desktop", get_default_style());
}

// Truncated and mutated documents end in styles or in an exception, never
// in a crash or a read out of bounds (ASan).
TEST(JSON_directions_parser, truncated_and_mutated_documents_end_in_styles_or_an_error)
{
  std::string whole;
  // Each of these documents reads without error and holds exactly one style, which the count of
  // seven below relies on. A document added here must do the same, or that count must change.
  for (const char* name : {"non_object_elements", "recognizers", "instructions", "sector_tokens",
                           "units", "groups", "attribute_origin"}) {
    const std::string text = read_document(name);
    // Merge the style objects into one document's list.
    const std::size_t open = text.find('[');
    // The first opening and the last closing bracket are taken as the ends of the style list, so
    // no other array may stand before or after it in these documents. For "[{a}]" they are at 0
    // and 4, and the three characters from 1 on are "{a}".
    const std::size_t close = text.rfind(']');
    whole += (whole.empty() ? "" : ",") + text.substr(open + 1, close - open - 1);
  }
  whole = "{\"directions\": {\"settings\": {\"styles\": [" + whole + "]}}}";
  // Shows that the merged text is valid before it is damaged. Were it malformed from the start,
  // the rounds below would mostly stop in the JSON reader and exercise little of the directions
  // reader.
  ASSERT_EQ(7u, JSON_directions_parser().parse_directions(whole).size());
  // The seed is fixed and the standard defines this generator's output. Taking remainders of it
  // directly avoids the library's distributions, whose results may differ between implementations,
  // so a failing round can be repeated.
  std::mt19937 random(193);
  for (int round = 0; round < 3000; ++round) {
    // Each round damages a fresh copy, so edits don't pile up from round to round.
    std::string text = whole;
    // Every third round truncates, 1000 of the 3000; the others overwrite characters.
    if (round % 3 == 0) {
      // The new length is between 0 and one less than the full size, so at least the final brace
      // is lost.
      text.resize(random() % text.size());
    } else {
      // Makes one to four edits: round 5 makes two, round 7 makes four. Each overwrites one
      // character and keeps the length. The literal has 11 characters, mostly JSON punctuation, so
      // the remainder never picks its terminating null.
      for (int edit = 0; edit < 1 + round % 4; ++edit)
        text[random() % text.size()] = "{}[],:\"0a -"[random() % 11];
    }
    // The result is dropped because either a summary or a caught error is fine. What fails the
    // test is an exception outcome doesn't catch, or a crash.
    outcome(text);
  }
}

} // namespace
