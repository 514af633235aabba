// The exact search strategy: the case pair at each position, no edits, and
// the error past the key's end.
#include "engine/exact_search_strategy.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Drives the strategy through its search vector and, by a base-class reference, through its costs
// and limits. The vector is filled with stale flags and a substitution before the call, so the
// checks cover what the strategy resets as well as what it writes.
TEST(Exact_search_strategy, offers_the_upper_then_the_lower_case_form_and_no_edit)
{
  // Copied at once, because a later setlocale call may overwrite the returned text; it restores
  // the locale at the end.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  // A character without a separate case form is offered once: 1 gives "1", and sharp s has no
  // single-character upper case here.
  struct Case {
    wchar_t c;
    const wchar_t* expected;
    bool needs_locale;
  } cases[] = {
      {L'a', L"Aa", false},
      {L'A', L"Aa", false},
      {L'1', L"1", false},
      {L' ', L" ", false},
      {L'\u00e9', L"\u00c9\u00e9", true},
      {L'\u00df', L"\u00df", true},
  };
  Exact_search_strategy strategy;
  for (const Case& c : cases) {
    if (c.needs_locale && !utf8)
      continue;
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    const wchar_t key[] = {L'x', c.c, 0};
    Search_strategy::Vector v;
    v.skip = v.insert = true;
    v.substitutions.push_back({L"SAINT", 2});
    strategy.get_search_vector(key, 2, 1, v);
    EXPECT_EQ(std::wstring(c.expected), v.characters);
    EXPECT_FALSE(v.skip);
    EXPECT_FALSE(v.insert);
    EXPECT_TRUE(v.substitutions.empty());
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Exact_search_strategy, refuses_a_position_at_or_past_the_end)
{
  Exact_search_strategy strategy;
  Search_strategy::Vector v;
  v.characters = L"kept";
  // A key of length 2 has positions 0 and 1, so 2 is the first one refused. The vector must come
  // through both errors unchanged.
  for (std::uint32_t position : {2u, 3u}) {
    try {
      strategy.get_search_vector(L"ab", 2, position, v);
      FAIL() << "no error at " << position;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ("Index is out of range", e.what());
    }
  }
  EXPECT_EQ(L"kept", v.characters);
}

TEST(Exact_search_strategy, allows_no_penalty_and_costs_one)
{
  Exact_search_strategy strategy;
  Search_strategy& s = strategy;
  EXPECT_EQ(0u, s.get_max_penalty(0));
  EXPECT_EQ(0u, s.get_max_penalty(100));
  EXPECT_STREQ(L"", s.get_last_skip_chars());
  EXPECT_EQ(1.0, s.get_cost(L'x'));
  EXPECT_EQ(1.0, s.get_cost(L'x', L'x'));
  EXPECT_EQ(1.0, s.get_cost(L'x', L'y'));
  EXPECT_EQ(1.0, s.get_double_cost(L'x'));
  s.set_skip_stay(true);
  // Starts true so that the false below can only come from the call; the flag pointer may also be
  // null.
  bool changed = true;
  s.set_spelling_sensitivity(80.0, &changed);
  EXPECT_FALSE(changed);
  s.set_spelling_sensitivity(80.0, nullptr);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
