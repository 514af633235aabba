// Character sets and grammar patterns as a locator grammar writes them:
// members, negation, ranges and the malformed definitions.
#include "engine/charset.h"
#include "engine/regexp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Reads definitions of character sets and patterns and looks at the resulting members and
// elements, without matching text. The set tests list a set's members between two codes, both
// included, through this helper. It yields them in ascending code order, so an expected list must
// be sorted before the comparison. The pattern test inspects the elements and the classes they
// refer to.
std::wstring members(const Charset& set, std::uint32_t from, std::uint32_t to)
{
  std::wstring out;
  for (std::uint32_t c = from; c <= to; ++c)
    if (set.contains(c))
      out.push_back(static_cast<wchar_t>(c));
  return out;
}

TEST(Charset, members_of_ranges_lists_and_negations)
{
  // In literal mode the hyphen and a leading caret are plain members, so "a-c" gives the hyphen, a
  // and c. Otherwise it is a range, though a hyphen with nothing before it still stands for
  // itself.
  struct Case {
    const wchar_t* text;
    bool literal;
    const wchar_t* expected; // members among the printable ASCII characters
  } cases[] = {
      {L"a-c", false, L"abc"},   {L"a-c", true, L"-ac"},   {L"-", false, L"-"},
      {L"-ab", false, L"-ab"},   {L"^a-c", true, L"^a-c"}, {L"", false, L""},
      {L"x0-2", false, L"012x"}, {L" ,.", false, L" ,."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Charset set;
    set.initialize(c.text, c.literal);
    std::wstring expected(c.expected);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, members(set, 32, 126));
  }
  Charset negated;
  negated.initialize(L"^a-c", false);
  EXPECT_TRUE(negated.negated());
  EXPECT_EQ(L"", members(negated, 'a', 'c'));
  EXPECT_TRUE(negated.contains('d'));
  EXPECT_TRUE(negated.contains(0x10FFFF));
  EXPECT_TRUE(negated.contains(0));
  Charset only_caret;
  only_caret.initialize(L"^", false);
  EXPECT_TRUE(only_caret.contains('a'));
  // A new definition replaces the old one.
  negated.initialize(L"xy", false);
  // Scanning up to 0x300 shows that the negation went too; had it stayed, nearly the whole range
  // would be listed.
  EXPECT_EQ(L"xy", members(negated, 0, 0x300));
}

TEST(Charset, malformed_definitions_are_refused)
{
  struct Case {
    const wchar_t* text;
    const char* message_start;
  } cases[] = {
      {L"c-a", "beginning of the characters range"},  {L"a-", "beginning of the characters range"},
      {L"a-d-z", "Invalid characters range [a-d-z]"}, {L"a\U00010400", "Invalid parameters"},
      {L"\U00010001", "Invalid parameters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message_start);
    Charset set;
    set.initialize(L"q", false);
    try {
      set.initialize(c.text, false);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(0u, std::string(e.what()).find(c.message_start)) << e.what();
    }
    EXPECT_TRUE(set.contains('q')) << "a refused definition changed the set";
  }
}

TEST(Regexp, compiles_elements_and_refuses_malformed_patterns)
{
  using K = Regexp::Kind;
  {
    Regexp r(L"ab+", 0);
    ASSERT_EQ(3u, r.elements().size());
    EXPECT_EQ(K::character, r.elements()[0].kind);
    EXPECT_EQ(static_cast<std::uint32_t>('b'), r.elements()[1].value);
    // The plus is an element of its own, placed after the one it repeats.
    EXPECT_EQ(K::repeat, r.elements()[2].kind);
  }
  {
    Regexp r(L"'t'.", 0);
    ASSERT_EQ(2u, r.elements().size());
    // A quote before t gives the tab, code 9; a quoted dot is a plain character, not the any
    // element.
    EXPECT_EQ(9u, r.elements()[0].value);
    EXPECT_EQ(static_cast<std::uint32_t>('.'), r.elements()[1].value);
    EXPECT_EQ(K::character, r.elements()[1].kind);
  }
  {
    Regexp r(L"[0-9]+.[\\]a]$", 0);
    ASSERT_EQ(5u, r.elements().size());
    EXPECT_EQ(K::character_class, r.elements()[0].kind);
    EXPECT_EQ(K::repeat, r.elements()[1].kind);
    EXPECT_EQ(K::any, r.elements()[2].kind);
    // A class element's value is its index in charsets(), so the second class has 1.
    EXPECT_EQ(1u, r.elements()[3].value);
    EXPECT_EQ(K::end, r.elements()[4].kind);
    ASSERT_EQ(2u, r.charsets().size());
    EXPECT_TRUE(r.charsets()[0].contains('7'));
    EXPECT_FALSE(r.charsets()[0].contains('a'));
    EXPECT_TRUE(r.charsets()[1].contains(']'));
  }
  EXPECT_TRUE(Regexp(L"", 0).elements().empty());
  // The explicit length 3 carries the null into the pattern; the single element shows that reading
  // ends there.
  EXPECT_EQ(1u, Regexp(std::wstring(L"a\0b", 3), 0).elements().size());

  for (const wchar_t* bad : {L"[abc", L"+a", L"a$b", L"ab'", L"[ab\\", L"[c-a]"}) {
    SCOPED_TRACE(std::wstring(bad).size());
    EXPECT_THROW(Regexp(bad, 0), std::invalid_argument);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
