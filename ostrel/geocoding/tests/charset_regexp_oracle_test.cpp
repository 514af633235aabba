// Character sets and grammar patterns against independent engines: a set's
// membership against ICU's UnicodeSet built from the same ranges, and the
// match of a pattern at the start of a word against PCRE2 (interpreted,
// without its JIT) on patterns written in the syntax both share. Also the
// matching rules themselves on a few hand-made cases.
#include "engine/regexp.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#ifdef GAVLIN_HAVE_ICU
#include <unicode/uniset.h>
#endif
#ifdef GAVLIN_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>
#endif

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Regexp_match, prefixes_repetitions_classes_and_the_end)
{
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    long expected;
  } cases[] = {
      {L"ab+", L"abbbc", 4},
      {L"ab+", L"ac", -1},
      {L"ab+c", L"abbbc", 5},
      {L"[0-9]+$", L"123", 3},
      {L"[0-9]+$", L"123a", -1},
      {L"[0-9]+[0-9]", L"12", 2},
      {L".+z", L"xyzzy", 4},
      {L"[^0-9]+", L"ab1", 2},
      {L"'t.", L"\tq", 2},
      {L"", L"abc", 0},
      {L"$", L"", 0},
      {L"$", L"a", -1},
      {L"a.c", L"a\nc", 3},
      {L"x+y+z", L"xxyyyz!", 6},
      {L"a++", L"aaa", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.pattern) + L" / " + c.text);
    const std::wstring text(c.text);
    EXPECT_EQ(c.expected, Regexp(c.pattern, 0).match(text.data(), text.size()));
  }
}

// Twenty repetitions against sixty characters that almost match have more
// splits than could ever be tried one by one.
TEST(Regexp_match, many_repetitions_fail_on_a_long_text_in_polynomial_time)
{
  std::wstring pattern;
  for (int i = 0; i < 20; ++i)
    pattern += L"a+";
  const Regexp failing(pattern + L"b", 0);
  const std::wstring text(60, L'a');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, failing.match(text.data(), text.size()));
  EXPECT_EQ(61, failing.match((text + L"b").data(), 61));
  EXPECT_EQ(60, Regexp(pattern + L"$", 0).match(text.data(), text.size()));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

// A pattern from a locator file may repeat one wide range thousands of
// times; building its class must cost its span, not the sum of its ranges.
TEST(Charset, many_overlapping_wide_ranges_are_read_in_the_time_of_their_span)
{
  std::wstring definition;
  for (int i = 0; i < 30000; ++i)
    definition += L"\x01-\uFFFF";
  const auto start = std::chrono::steady_clock::now();
  Regexp pattern(L"[" + definition + L"]+", 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0);
  ASSERT_EQ(1u, pattern.charsets().size());
  EXPECT_TRUE(pattern.charsets()[0].contains(0x1234));
  EXPECT_FALSE(pattern.charsets()[0].contains(0));
  EXPECT_FALSE(pattern.charsets()[0].contains(0x10000));
}

#ifdef GAVLIN_HAVE_ICU
TEST(Charset_oracle, membership_equals_icu_sets_of_the_same_ranges)
{
  std::uint32_t state = 138;
  const auto next = [&state] { return state = index_test::xorshift32(state); };
  // Endpoints never "-" or "^", which the definition would read as syntax.
  const auto endpoint = [&](std::uint32_t low, std::uint32_t span) {
    std::uint32_t c;
    do
      c = low + next() % span;
    while (c == '-' || c == '^' || c == 0);
    return c;
  };
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t base = next() % 0x8000;
    const std::uint32_t span = 1 + next() % (round % 4 == 0 ? 0x8000 : 300);
    const bool negated = round % 3 == 0;
    std::wstring definition = negated ? L"^" : L"";
    icu::UnicodeSet reference;
    const int ranges = 1 + static_cast<int>(next() % 6);
    for (int r = 0; r < ranges; ++r) {
      std::uint32_t a = endpoint(base + 1, span);
      std::uint32_t b = endpoint(base + 1, span);
      if (a > b)
        std::swap(a, b);
      if (r % 2 == 0) {
        definition.push_back(static_cast<wchar_t>(a));
        definition.push_back(L'-');
        definition.push_back(static_cast<wchar_t>(b));
        reference.add(static_cast<UChar32>(a), static_cast<UChar32>(b));
      } else {
        definition.push_back(static_cast<wchar_t>(a));
        reference.add(static_cast<UChar32>(a));
      }
    }
    if (negated)
      reference.complement();
    Charset set;
    set.initialize(definition, false);
    std::uint32_t differences = 0;
    for (std::uint32_t c = 0; c <= 0x10000; ++c)
      if (set.contains(c) != static_cast<bool>(reference.contains(static_cast<UChar32>(c))))
        ++differences;
    EXPECT_EQ(0u, differences) << "round " << round;
  }
}
#endif

#ifdef GAVLIN_HAVE_PCRE2
// A PCRE2 pattern compiled for anchored matching, "." taking newlines and
// "$" only the very end, as the grammar's patterns read.
class Pcre2_pattern {
public:
  explicit Pcre2_pattern(const std::wstring& pattern)
  {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_ANCHORED | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset,
                              nullptr));
    if (code_)
      data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  }
  bool valid() const { return code_ != nullptr; }
  long match(const std::wstring& text) const
  {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data_.get(), nullptr);
    if (rc < 0)
      return -1;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    return static_cast<long>(ovector[1] - ovector[0]);
  }

private:
  struct Free_code {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
  };
  struct Free_data {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
  };
  std::unique_ptr<pcre2_code, Free_code> code_;
  std::unique_ptr<pcre2_match_data, Free_data> data_;
};

std::vector<std::wstring> random_words(std::size_t count, std::uint32_t seed)
{
  static const wchar_t alphabet[] = L"abcdexyzAIMN0123456789 -.";
  std::vector<std::wstring> words;
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < count; ++i) {
    state = index_test::xorshift32(state);
    std::wstring w(state % 13, L' ');
    for (wchar_t& c : w) {
      state = index_test::xorshift32(state);
      c = alphabet[state % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
    }
    words.push_back(std::move(w));
  }
  return words;
}

TEST(Regexp_oracle, matches_equal_pcre2_on_the_shared_syntax)
{
  // Ours and PCRE2's spelling of the same pattern.
  const std::pair<const wchar_t*, const wchar_t*> patterns[] = {
      {L"ab+", L"ab+"},
      {L"[0-9]+$", L"[0-9]+$"},
      {L"[0-9]+", L"[0-9]+"},
      {L"[a-e]+x", L"[a-e]+x"},
      {L".+z", L".+z"},
      {L"[^0-9]+", L"[^0-9]+"},
      {L"A[IMN]+", L"A[IMN]+"},
      {L"a.c", L"a.c"},
      {L"[0-9]+[a-z]$", L"[0-9]+[a-z]$"},
      {L"x+y+z", L"x+y+z"},
      {L".+", L".+"},
      {L"[^0-9]+[0-9]$", L"[^0-9]+[0-9]$"},
      {L"'.+[ ]", L"\\.+[ ]"},
      {L"[0-9]+[ ]+[A-Z]+", L"[0-9]+[ ]+[A-Z]+"},
      {L"[\\-]+.", L"[\\-]+."},
      {L"$", L"$"},
  };
  const std::vector<std::wstring> words = random_words(20000, 1138);
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.first);
    const Regexp ours(p.first, 0);
    const Pcre2_pattern reference(p.second);
    ASSERT_TRUE(reference.valid());
    std::size_t differences = 0;
    std::size_t matched = 0;
    for (const std::wstring& w : words) {
      const long got = ours.match(w.data(), w.size());
      if (got != reference.match(w))
        ++differences;
      if (got >= 0)
        ++matched;
    }
    EXPECT_EQ(0u, differences);
    // Every pattern meets both outcomes among the words.
    EXPECT_GT(matched, 0u);
    EXPECT_LT(matched, words.size());
  }
}
#endif

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
