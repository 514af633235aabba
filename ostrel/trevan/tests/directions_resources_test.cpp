// The language resource reader over the small documents in
// tests/data/directions_resources/ (failures with their exact texts, and
// the documents that load with their odd shapes), over every language
// document the library carries, and over truncated and mutated documents.
#include "directions_resources.h"
#include "test_data_dir.h"
#include "embedded_resources.h"

#include "common/json_exception.h"
#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using namespace Wexo_ostrel::Trevan::Directions_resources;
using Wexo_ostrel::Common::JSON_exception;

std::string read_document(const std::string& name)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/directions_resources/" + name + ".json");
  EXPECT_TRUE(in.good()) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What loading gives: "error: " and the message, "JSON error" for the
// JSON reader's own exceptions, "none", or the language's ids.
std::string outcome(const std::string& text)
{
  try {
    const std::unique_ptr<Language> language = load_from_string(text);
    if (language == nullptr)
      return "none";
    return language->style_id + " / " + language->id;
  } catch (const Trevan_exception& e) {
    return "language error " + std::to_string(e.code()) + ": " + e.what();
  } catch (const JSON_exception&) {
    return "JSON error";
  } catch (const std::runtime_error& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(Directions_resources, documents_that_fail_abandon_the_whole_document)
{
  EXPECT_EQ("language error 5026: Language was not recognized.", outcome(""));
  struct Case {
    const char* document;
    const char* expected;
  };
  const Case cases[] = {
      {"root_array", "error: Start object not found "},
      {"root_string", "error: Start object not found "},
      {"language_without_id", "error: Required item is empty: language.id"},
      {"second_language_without_id", "error: Required item is empty: language.id"},
      {"string_without_id", "error: Required item is empty: strings.id"},
      {"malformed", "JSON error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, outcome(read_document(c.document))) << "document: " << c.document;
}

TEST(Directions_resources, the_last_style_with_an_id_gives_the_language)
{
  // A non-empty document without an accepted style is no error: null.
  EXPECT_EQ("none", outcome(read_document("style_without_id")));
  EXPECT_EQ("TN Navigation / de", outcome(read_document("two_styles")));
  EXPECT_EQ("TN Desktop / en", outcome(read_document("later_style_without_id")));

  const auto two = load_from_string(read_document("two_styles"));
  ASSERT_EQ(1u, two->strings.size());
  EXPECT_EQ("B", two->strings[0].first);
}

TEST(Directions_resources, strings_keep_document_order_and_repeated_ids)
{
  const auto without_rule = load_from_string(read_document("string_without_rule"));
  ASSERT_NE(nullptr, without_rule);
  // A rule that is no string is passed over like a missing one.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Names", ""}, {"CrossNames", ""}}),
            without_rule->strings);

  const auto repeated = load_from_string(read_document("repeated_ids"));
  ASSERT_NE(nullptr, repeated);
  ASSERT_EQ(2u, repeated->strings.size());
  EXPECT_EQ("{first}", repeated->find_string("Names"));
  EXPECT_EQ("", repeated->find_string("Missing"));
}

TEST(Directions_resources, lookups_keep_every_value_and_the_default)
{
  const auto language = load_from_string(read_document("lookups"));
  ASSERT_NE(nullptr, language);
  // The element that is no object is an empty lookup of its own.
  ASSERT_EQ(3u, language->lookups.size());
  const Lookup& exits = *language->lookups[0];
  EXPECT_EQ("ExitNumberString", exits.id);
  EXPECT_EQ("{none}", exits.default_value);
  // The value holding only "defaultValue" adds an empty pair; 7 adds none.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                {"1", "{first}"}, {"", ""}, {"2", "{second}"}}),
            exits.values);
  EXPECT_EQ("", language->lookups[1]->id);
  EXPECT_TRUE(language->lookups[2]->values.empty());
  EXPECT_EQ(&exits, language->find_lookup("ExitNumberString"));
  EXPECT_EQ(nullptr, language->find_lookup("Names"));

  const auto campus = load_from_string(read_document("empty_lookup_mapping"));
  ASSERT_NE(nullptr, campus);
  EXPECT_TRUE(campus->lookups.empty());
}

// Structured values under names the reader does not look for (at the root,
// in "directions", in a settings element, a style, a language or a string)
// are passed over whole: nothing nested in them is read.
TEST(Directions_resources, structured_values_of_other_members_are_passed_over_whole)
{
  const auto language = load_from_string(read_document("structured_members"));
  ASSERT_NE(nullptr, language);
  EXPECT_EQ("TN Desktop", language->style_id);
  EXPECT_EQ("en", language->id);
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Names", "NAME"}}),
            language->strings);
}

// Every carried language document, by folder: its style, the number of
// its strings (English, then the languages that add or lack ids) and its
// exit-number lookup.
TEST(Directions_resources, every_built_in_document_loads_with_its_code_and_style)
{
  struct Folder {
    const char* style_id;
    std::size_t english_strings;
    bool has_exit_words;
  };
  const std::map<std::string, Folder> folders{{"desktop", {"TN Desktop", 183, true}},
                                              {"navigation", {"TN Navigation", 180, true}},
                                              {"campus", {"TN Campus", 249, false}}};
  const std::map<std::string, std::size_t> own_counts{
      {"desktop/ar", 185}, {"desktop/ru", 184}, {"desktop/nl", 182}, {"navigation/nl", 181}};
  const std::set<std::string> campus_without_names{"es", "fr",    "it",    "ja", "ko",   "nl",
                                                   "pl", "pt-BR", "pt-PT", "ru", "zh-CN"};
  const std::vector<std::string> codes{"ar", "de", "en", "es",    "fr",    "he", "it", "ja",   "ko",
                                       "lt", "nl", "pl", "pt-BR", "pt-PT", "ru", "sv", "zh-CN"};
  std::size_t documents = 0;
  for (const auto& [folder, expected] : folders) {
    for (const std::string& code : codes) {
      SCOPED_TRACE(folder + "/" + code);
      const std::string_view* text =
          find_embedded_resource(":/routing/res/tn/" + folder + "/" + code + ".json");
      ASSERT_NE(nullptr, text);
      ++documents;
      const auto language = load_from_string(std::string(*text));
      ASSERT_NE(nullptr, language);
      EXPECT_EQ(code, language->id);
      EXPECT_EQ(expected.style_id, language->style_id);
      EXPECT_FALSE(language->description.empty());
      std::size_t strings = expected.english_strings;
      if (const auto own = own_counts.find(folder + "/" + code); own != own_counts.end())
        strings = own->second;
      else if (folder == "campus" && campus_without_names.count(code) != 0)
        strings -= 1;
      EXPECT_EQ(strings, language->strings.size());
      if (expected.has_exit_words) {
        ASSERT_EQ(1u, language->lookups.size());
        EXPECT_EQ("ExitNumberString", language->lookups[0]->id);
        ASSERT_EQ(10u, language->lookups[0]->values.size());
        EXPECT_EQ("1", language->lookups[0]->values.front().first);
        EXPECT_EQ("10", language->lookups[0]->values.back().first);
      } else {
        EXPECT_TRUE(language->lookups.empty());
      }
    }
  }
  EXPECT_EQ(51u, documents);
  // The table holds the 51 language documents and the 3 styles, no more.
  EXPECT_EQ(54u, embedded_resources().size());
  EXPECT_EQ(nullptr, find_embedded_resource(":/routing/res/tn/desktop/EN.json"));
}

TEST(Directions_resources, english_texts_of_the_telling_entries)
{
  const auto desktop =
      load_from_string(std::string(*find_embedded_resource(":/routing/res/tn/desktop/en.json")));
  ASSERT_NE(nullptr, desktop);
  EXPECT_EQ("{Arrive} @StopArrival ({ at } #StopName) (#StopSide)",
            desktop->find_string("ManeuverArrive"));
  EXPECT_EQ("{tenth}", desktop->find_lookup("ExitNumberString")->values[9].second);
  const auto navigation =
      load_from_string(std::string(*find_embedded_resource(":/routing/res/tn/navigation/en.json")));
  ASSERT_NE(nullptr, navigation);
  EXPECT_EQ("{Arrive at destination} ({, on the } #StopSide)",
            navigation->find_string("mobManeuverArrive"));
  EXPECT_EQ("{miles}", navigation->find_string("mobUnitMilePlural"));
}

// Truncated and mutated documents end in a language, none or an
// exception, never in a crash or a read out of bounds (ASan).
TEST(Directions_resources, truncated_and_mutated_documents_end_in_a_language_or_an_error)
{
  const std::string whole(*find_embedded_resource(":/routing/res/tn/campus/de.json"));
  std::mt19937 random(199);
  for (int round = 0; round < 600; ++round) {
    std::string text = whole;
    if (round % 3 == 0) {
      text.resize(random() % text.size());
    } else {
      for (int edit = 0; edit < 1 + round % 4; ++edit)
        text[random() % text.size()] = "{}[],:\"0a -"[random() % 11];
    }
    outcome(text);
  }
}

} // namespace
