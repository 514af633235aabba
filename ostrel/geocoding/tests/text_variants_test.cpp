// Synonym variants: the worked cases (a word and its abbreviation in both
// modes, marked texts, empty texts, group order, two places), 1500 random
// cases against the enumeration written out in
// tools/text_variants_cases.py (tests/data/text_variants_cases.txt), texts
// that start with separators, and the bound on the number of variants.
#include "engine/text_variants.h"

#include "engine/charset.h"
#include "search_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geocoding;
using search_test::split;
using search_test::widen;

namespace {

using Option = Synonym_items_enumerator::Option;

// The first text of a group is its head, the one own_and_primary offers beside the matched text.
// Text_variants gets the result as a raw pointer, so the returned owner has to outlive the
// enumerator.
std::unique_ptr<Synonym_dictionary> synonyms(const std::vector<std::vector<std::wstring>>& groups,
                                             bool whole_words)
{
  auto d = std::make_unique<Synonym_dictionary>();
  d->whole_words = whole_words;
  for (const auto& group : groups) {
    // Texts added from here up to the next start_group() are synonyms of one another.
    d->start_group();
    for (const auto& text : group)
      d->add_synonym(text);
  }
  return d;
}

// marks holds one '0' or '1' per character of text, so both strings have the same length. In
// "SAINT LOUIS" with "11111000000" the five characters put in for ST are marked and the rest are
// not.
struct Variant_text {
  std::wstring text;
  std::string marks;
  bool operator==(const Variant_text& o) const { return text == o.text && marks == o.marks; }
};

// Lets gtest print a mismatch in the text:marks form that the cases file uses too. Characters are
// narrowed one by one, which suits ASCII texts.
std::ostream& operator<<(std::ostream& out, const Variant_text& v)
{
  return out << std::string(v.text.begin(), v.text.end()) << ':' << v.marks;
}

// Every variant of the text that follows prefix in an input, with marks
// set on the text's characters as given ('1').
std::vector<Variant_text> all_variants(const Synonym_dictionary& d, const std::wstring& prefix,
                                       const std::wstring& text, const std::string& marks,
                                       Option option, const Charset* separators = nullptr)
{
  Parser_input input;
  input.set(prefix + text, false);
  // Position 0 of input.text lies before the first character, hence the one added: with a prefix
  // of three characters the text starts at index 4.
  const auto start = static_cast<std::uint32_t>(prefix.size() + 1);
  for (std::size_t i = 0; i < marks.size(); ++i)
    input.flags[start + static_cast<std::uint32_t>(i)] = marks[i] == '1';
  // The enumerator works inside the input's own buffer, so a variant has to be copied out before
  // the next get_next() replaces it.
  Text_variants variants(&input, input.text.data() + start, &d, separators, option);
  std::vector<Variant_text> out;
  std::uint32_t length = 0;
  while (variants.get_next(&length)) {
    Variant_text v;
    for (std::uint32_t i = 0; i < length; ++i) {
      v.text += input.text[start + i];
      v.marks += input.flags[start + i] ? '1' : '0';
    }
    // A variant can be shorter than the one before it, as SAINT is after STREET, so the end mark
    // must move with the length or old characters would trail behind.
    EXPECT_EQ(input.text[start + length], 0);
    // Whatever stood before the text is left alone.
    EXPECT_EQ(std::wstring(input.text.data() + 1, prefix.size()), prefix);
    out.push_back(v);
    // Ends an enumeration that does not stop by itself. The cap is above the 16,384 combinations
    // of the fourteen-place test, so the bound checked there has to come from Text_variants.
    if (out.size() > 20000)
      break;
  }
  // Asking once more after the end must give false again, not start a new round.
  EXPECT_FALSE(variants.get_next(&length));
  return out;
}

// SAINT is the head: own_and_primary adds SAINT to a matched ST, but adds nothing to a matched
// SAINT.
const std::vector<std::vector<std::wstring>> saint = {{L"SAINT", L"ST"}};

} // namespace

TEST(Text_variants, WorkedCases)
{
  const auto chars = synonyms(saint, false);
  const auto words = synonyms(saint, true);
  const auto street = synonyms({{L"ST", L"SAINT", L"STREET"}}, false);
  struct Case {
    const char* name;
    const Synonym_dictionary* d;
    const wchar_t* text;
    const char* marks;
    Option option;
    std::vector<Variant_text> expected;
  } cases[] = {
      {"the abbreviation, then the group's head",
       chars.get(),
       L"ST LOUIS",
       "",
       Option::own_and_primary,
       {{L"ST LOUIS", "00000000"}, {L"SAINT LOUIS", "11111000000"}}},
      {"characters: inside a word",
       chars.get(),
       L"STAR",
       "",
       Option::own_and_primary,
       {{L"STAR", "0000"}, {L"SAINTAR", "1111100"}}},
      {"words: not inside a word",
       words.get(),
       L"STAR",
       "",
       Option::own_and_primary,
       {{L"STAR", "0000"}}},
      {"words: runs of spaces become one",
       words.get(),
       L"ST  LOUIS",
       "",
       Option::own_and_primary,
       {{L"ST LOUIS", "00000000"}, {L"SAINT LOUIS", "11111000000"}}},
      {"characters: a marked text is itself, unmarked",
       chars.get(),
       L"ST LOUIS",
       "11111111",
       Option::own_and_primary,
       {{L"ST LOUIS", "00000000"}}},
      // The words keep their marks; the space between them is no word's.
      {"words: a marked text is itself, marked",
       words.get(),
       L"ST  LOUIS",
       "111111111",
       Option::all_synonyms,
       {{L"ST LOUIS", "11011111"}}},
      {"characters: an empty text", chars.get(), L"", "", Option::own_and_primary, {{L"", ""}}},
      {"words: an empty text", words.get(), L"", "", Option::own_and_primary, {{L"", ""}}},
      {"all synonyms in the group's order",
       street.get(),
       L"ST",
       "",
       Option::all_synonyms,
       {{L"ST", "11"}, {L"STREET", "111111"}, {L"SAINT", "11111"}}},
      {"two places, the second turning fastest",
       words.get(),
       L"ST SAINT",
       "",
       Option::all_synonyms,
       {{L"SAINT SAINT", "11111011111"},
        {L"SAINT ST", "11111011"},
        {L"ST SAINT", "11011111"},
        {L"ST ST", "11011"}}},
      {"a head equal to the own text is not repeated",
       words.get(),
       L"saint",
       "",
       Option::own_and_primary,
       {{L"saint", "00000"}}},
      {"synonyms only: an unmatched place gives nothing",
       chars.get(),
       L"LOUIS",
       "",
       Option::synonyms_only,
       {}},
  };
  // Vectors are compared element by element, so the order of the variants and their marks count as
  // well as their texts.
  for (const Case& c : cases)
    EXPECT_EQ(all_variants(*c.d, L"", c.text, c.marks, c.option), c.expected) << c.name;
}

// A line has seven fields: the mode ("w" for whole words), the option's number, the groups (";"
// between groups, "," between texts), the prefix, the text, its marks, and the expected variants
// in order.
TEST(Text_variants, RandomCasesMatchTheEnumeration)
{
  std::ifstream in(index_test::data_path("text_variants_cases.txt"));
  Charset separators;
  separators.initialize(L",.", true);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> parts = split(line, " | ");
    // An assertion that ends the test, because the fields are indexed up to parts[6] below.
    ASSERT_EQ(parts.size(), 7u) << line;
    std::vector<std::vector<std::wstring>> groups;
    for (const std::string& g : split(parts[2], ";")) {
      groups.emplace_back();
      for (const std::string& t : split(g, ","))
        groups.back().push_back(widen(t));
    }
    const auto d = synonyms(groups, parts[0] == "w");
    std::vector<Variant_text> expected;
    // An empty last field means that no variant is expected, which is what synonyms_only gives for
    // an unmatched place.
    if (!parts[6].empty())
      for (const std::string& v : split(parts[6], " / ")) {
        // The last colon divides text from marks, so a text may contain colons itself. A lone ":"
        // is the empty variant, with both halves empty.
        const std::size_t colon = v.rfind(':');
        expected.push_back({widen(v.substr(0, colon)), v.substr(colon + 1)});
      }
    // The file stores the option as the enumerator's number, so reordering Option would change
    // what the cases mean.
    EXPECT_EQ(all_variants(*d, widen(parts[3]), widen(parts[4]), parts[5],
                           static_cast<Option>(std::stoi(parts[1])), &separators),
              expected)
        << line;
    ++cases;
  }
  // A file that cannot be opened yields no lines and would pass the loop unnoticed; the count
  // catches that and a shortened file.
  EXPECT_EQ(cases, 1500);
}

TEST(Text_variants, LeadingSeparatorsInWordModeKeepEachWordsRest)
{
  // Without care the run before the first word would become the first
  // word's rest and every rest would move one word on: each word would
  // carry the run before it ("ST LOUIS ").
  const auto words = synonyms(saint, true);
  Charset separators;
  separators.initialize(L",", true);
  // The leading run " , " is in neither variant: both start at the S, and the marks cover only the
  // words and the single space between them.
  EXPECT_EQ(
      all_variants(*words, L"", L" , ST LOUIS", "", Option::own_and_primary, &separators),
      (std::vector<Variant_text>{{L"ST LOUIS", "00000000"}, {L"SAINT LOUIS", "11111000000"}}));
}

TEST(Text_variants, EnumerationStopsAtItsBound)
{
  // Fourteen places of two texts each would give 16,384 variants.
  const auto words = synonyms(saint, true);
  std::wstring text;
  // Each "ST " adds a place that can read ST or SAINT, which makes 2^14 combinations in all.
  for (int k = 0; k < 14; ++k)
    text += L"ST ";
  const auto all = all_variants(*words, L"", text, "", Option::own_and_primary);
  ASSERT_EQ(all.size(), Text_variants::max_variants);
  // The first variant is the input itself, final space included. In the second, the first 39
  // characters (thirteen times "ST ") stay and only the fourteenth place changes.
  EXPECT_EQ(all.front().text, text);
  // The last place turns fastest.
  EXPECT_EQ(all[1].text, text.substr(0, 39) + L"SAINT ");
}

TEST(Text_variants, ResetStartsOver)
{
  const auto chars = synonyms(saint, false);
  Parser_input input;
  input.set(L"ST LOUIS", false);
  Text_variants variants(&input, input.text.data() + 1, chars.get(), nullptr,
                         Option::own_and_primary);
  std::uint32_t length = 0;
  ASSERT_TRUE(variants.get_next(&length));
  ASSERT_TRUE(variants.get_next(&length));
  // The buffer now holds the longer variant, so reset() has to bring back the original text and
  // not start from what it finds there.
  EXPECT_EQ(std::wstring(input.characters(), length), L"SAINT LOUIS");
  EXPECT_FALSE(variants.get_next(&length));
  variants.reset();
  ASSERT_TRUE(variants.get_next(&length));
  EXPECT_EQ(std::wstring(input.characters(), length), L"ST LOUIS");
}
