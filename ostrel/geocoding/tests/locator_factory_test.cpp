// Opening locators from description files written by the tests: the
// reading rules of the file, the engine-wide keys and when they count, the
// properties an index-based locator receives, and the choice of a
// composite.
#include "locator_test_support.h"

#include "common/exception.h"
#include "engine/composite_locator.h"
#include "engine/locator_factory.h"
#include "geocoding/geocode_exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using Entry_list = std::vector<std::pair<std::string, std::string>>;

// Copies the entries into a plain vector so that a comparison checks their order and the exact
// spelling of keys, which the container itself treats alike whatever their case.
Entry_list listed(const Description_entries& entries)
{
  return Entry_list(entries.begin(), entries.end());
}

TEST(Locator_description, reading_rules)
{
  // Entries are expected in key order, not file order, so the empty key precedes Bare; keys
  // differing only in case keep their file order. A line splits at its first equals sign, and
  // without one it is a key with an empty value. Quotes go only as a pair, and the text inside
  // them is trimmed again. A semicolon starts a comment only as the first character left after
  // trimming.
  const struct {
    const char* text;
    Entry_list entries;
  } cases[] = {
      {"Key=Value\n", {{"Key", "Value"}}},
      {"  Key \t=  spaced value  \r\n", {{"Key", "spaced value"}}},
      {"; a comment\n\n   \n;Key=no\nKey=yes", {{"Key", "yes"}}},
      {"Path = a=b=c\n", {{"Path", "a=b=c"}}},
      {"Quoted = \"  abc  \"\n", {{"Quoted", "abc"}}},
      {"Half = \"abc\n", {{"Half", "\"abc"}}},
      {"One = \"\n", {{"One", "\""}}},
      {"Bare\n=value only\n", {{"", "value only"}, {"Bare", ""}}},
      {"A = 1\na = 2\nA=3\n", {{"A", "1"}, {"a", "2"}, {"A", "3"}}},
      {" ; not a comment once the blank goes\n", {}},
      {"X = ; kept\n", {{"X", "; kept"}}},
  };
  locator_test::Temp_folder folder;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = folder.write("case" + std::to_string(n++) + ".loc", c.text);
    EXPECT_EQ(listed(read_locator_description(path)), c.entries);
  }
  // A try block instead of EXPECT_THROW, because the exception's component and empty message are
  // checked too.
  try {
    read_locator_description(folder.path() + "/missing.loc");
    ADD_FAILURE();
  } catch (const Common::File_not_found_exception& e) {
    EXPECT_EQ(e.component(), Common::component_geocoding);
    EXPECT_STREQ(e.message(), "");
  }
}

TEST(Locator_description, engine_wide_keys)
{
  Geocoder_settings start;
  // A value that no limit text below produces, so 777 in a result means the key was ignored.
  start.memory_limit = 777;
  start.preload_dictionaries = false;
  const std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
  // A whole number is read first, then an optional unit in any case: 512 MB is 512 * 1048576 =
  // 536870912. Reading stops at the dot in 1.5GB, and the rest is no unit, leaving 1 byte. Zero,
  // negative or missing numbers keep the starting limit.
  const struct {
    const char* text;
    std::uint32_t memory_limit;
  } limits[] = {
      {"512 MB", 536870912u},
      {"64kb", 65536u},
      {"1000000", 1000000u},
      {"0", 777u},
      {"-5 MB", 777u},
      {"MB", 777u},
      {"", 777u},
      {"1.5GB", 1u},
      {"2 gb", 2147483648u},
      {"3 bytes", 3u},
      {"  12 Kb  ", 12288u},
      // 4 GiB and more do not fit the budget: the largest one, not the low
      // 32 bits (4 GiB would wrap to 0 and 5 GB to 1 GiB).
      {"4 GB", largest},
      {"5GB", largest},
      {"9223372036854775807 GB", largest},
      {"4294967296", largest},
  };
  for (const auto& c : limits) {
    SCOPED_TRACE(c.text);
    Description_entries entries{{"RuntimeMemoryLimit", c.text}};
    EXPECT_EQ(settings_for(entries, start, false).memory_limit, c.memory_limit);
    // With the last argument true the description's keys do not count and the starting settings
    // pass through unchanged.
    EXPECT_EQ(settings_for(entries, start, true).memory_limit, 777u);
  }
  // The key works in reverse: true, in any case, turns preloading off, and any other value here
  // turns it on, even an empty one. Only a missing key keeps the starting value, which is why null
  // and the empty string are separate rows.
  const struct {
    const char* value; // null: no key
    bool start;
    bool preload;
  } managed[] = {
      {"TRUE", true, false}, {"true", false, false}, {"yes", false, true},
      {"", false, true},     {nullptr, true, true},  {nullptr, false, false},
  };
  for (const auto& c : managed) {
    Description_entries entries;
    if (c.value != nullptr)
      entries.emplace("usemanageddictionaries", c.value);
    Geocoder_settings s = start;
    s.preload_dictionaries = c.start;
    EXPECT_EQ(settings_for(entries, s, false).preload_dictionaries, c.preload)
        << (c.value ? c.value : "none");
    EXPECT_EQ(settings_for(entries, s, true).preload_dictionaries, c.start);
  }
  // The first of repeated keys counts.
  Description_entries twice{{"RuntimeMemoryLimit", "1 KB"}, {"RUNTIMEMEMORYLIMIT", "2 KB"}};
  // 1 KB is 1024; had the later spelling won, the limit would be 2048.
  EXPECT_EQ(settings_for(twice, start, false).memory_limit, 1024u);
}

TEST(Locator_factory, refuses_empty_and_unopenable_paths)
{
  // An empty path is a caller's error and gets a standard exception, unlike a path that cannot be
  // opened.
  try {
    Geocoder::create("");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Locator path cannot be empty");
  }
  locator_test::Temp_folder folder;
  // The second path is the folder itself: it exists but cannot be read as a description, and is
  // reported as not found as well.
  for (const std::string& path : {folder.path() + "/none.loc", folder.path()}) {
    try {
      Geocoder::create(path, Geocoder_settings());
      ADD_FAILURE() << path;
    } catch (const Common::File_not_found_exception& e) {
      EXPECT_EQ(e.component(), Common::component_geocoding);
    }
  }
  // A description file without its configuration.
  const std::string alone = folder.write("alone.loc", "Description = x\n");
  EXPECT_THROW(Geocoder::create(alone), Common::File_not_found_exception);
}

TEST(Locator_factory, index_locators_receive_the_entries_as_properties)
{
  locator_test::Temp_folder folder;
  // Values of a repeated key are joined with a bar in file order. In the third case the first
  // empty value adds nothing, x starts the text and the last empty value adds only its bar, giving
  // "x|". A score of 90 is the configuration's own; the last case overrides it with 70.
  const struct {
    const char* text;
    const char* description;
    double min_match;
  } cases[] = {
      // Comments only: the configuration's own properties.
      {"; nothing here\n\n;still nothing\n", "Plain test locator", 90},
      {"Description = first\nDESCRIPTION = second\n", "first|second", 90},
      // Leading empty values leave no trace, later ones a separator.
      {"Description =\nDescription = \"  x  \"\ndescription=\n", "x|", 90},
      // The property is named as the key's first line; the configuration's
      // names are exact, so a differently spelt one is not its own.
      {"description = lower\nDescription = upper\n", "Plain test locator", 90},
      {"MinimumMatchScore = 70\nDescription = \"caf\xc3\xa9\"", "caf\xc3\xa9", 70},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = folder.locator("plain" + std::to_string(n++), c.text);
    const std::shared_ptr<Geocoder> opened = Geocoder::create(path);
    const auto* index = dynamic_cast<const Halvenn_locator*>(opened.get());
    // The cast checks which kind of locator was chosen and gives access to the match score. It
    // must be an assertion, since index is dereferenced below.
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(opened->get_geocoder_description(), c.description);
    EXPECT_EQ(index->min_match_score(), c.min_match);
    EXPECT_NE(opened->get_spatial_reference(), nullptr);
  }
}

TEST(Locator_factory, a_configuration_with_datasource_fields_needs_its_index)
{
  locator_test::Temp_folder folder;
  const std::string path = folder.locator("Data", "", "locb_plain_locator_with_data.locb");
  // This has to run before the copy below: the same path fails without the index and opens once it
  // is there.
  EXPECT_THROW(Geocoder::create(path), Common::Exception);
  // The index is found by the locator's base name, so the copy must be called Data.lox to go with
  // Data.
  folder.copy("search_town.lox", "Data.lox");
  const std::shared_ptr<Geocoder> opened = Geocoder::create(path);
  // The Street field takes its type from the index.
  const auto& fields = opened->get_candidate_fields();
  const auto street =
      std::find_if(fields.begin(), fields.end(), [](const Field& f) { return f.name == "Street"; });
  // Stops the test here if the field is missing, as the end iterator must not be dereferenced.
  ASSERT_NE(street, fields.end());
  EXPECT_EQ(street->type, Field_type::string);
  // The index's spatial reference is the locator's.
  EXPECT_NE(opened->get_spatial_reference(), nullptr);
}

TEST(Locator_factory, participant_entries_in_any_case_make_a_composite)
{
  locator_test::Temp_folder folder;
  folder.locator("parts/A", "Description = a\n");
  folder.locator("parts/B", "Description = b\n");
  // The two spellings of the participant key count as one repeated key, listing A and then B. The
  // LocWks values contain an equals sign of their own, which survives because lines split at the
  // first one. Their path is relative and leads to the parts folder beside both.loc.
  const std::string path = folder.write("both.loc", "CL.Locator = A\ncl.locator = B\n"
                                                    "CL.A.Name = A\nCL.A.LocWks = path=parts\n"
                                                    "CL.B.Name = B\nCL.B.LocWks = path=parts\n");
  const std::shared_ptr<Geocoder> opened = Geocoder::create(path);
  const auto* composite = dynamic_cast<const Composite_locator*>(opened.get());
  ASSERT_NE(composite, nullptr);
  // The size is asserted, not just expected, because the next lines index the second participant.
  ASSERT_EQ(composite->participants().size(), 2u);
  EXPECT_EQ(composite->participants()[1].name, "B");
  // Description b can only come from the participant's own file, so B was really opened and kept
  // its place after A.
  EXPECT_EQ(composite->participants()[1].locator->get_geocoder_description(), "b");
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
