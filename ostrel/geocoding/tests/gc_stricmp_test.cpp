// The engine's case-insensitive comparison: the character pairings it
// accepts, where it stops, and its order against ICU's case-insensitive
// comparison over a word list.
#include "geocoding/gc_stricmp.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#ifdef GAVLIN_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#endif

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

int sign(int v)
{
  return (v > 0) - (v < 0);
}

TEST(Gc_stricmp, orders_without_case_in_every_pairing)
{
  const struct {
    const char* a;
    const char* b;
    int expected_sign;
  } cases[] = {
      {"abc", "ABD", -1}, {"ABC", "abc", 0},  {"ab", "abc", -1}, {"abc", "ab", 1},
      {"", "", 0},        {"", "a", -1},      {"Z", "a", 1},     {"street", "STREET", 0},
      {"a1", "A2", -1},   {"a b", "A-B", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const std::string sa = c.a, sb = c.b;
    const std::wstring wa(sa.begin(), sa.end()), wb(sb.begin(), sb.end());
    EXPECT_EQ(c.expected_sign, sign(gc_stricmp(c.a, c.b)));
    EXPECT_EQ(c.expected_sign, sign(gc_stricmp(sa, sb)));
    EXPECT_EQ(c.expected_sign, sign(gc_stricmp(wa, wb)));
    EXPECT_EQ(c.expected_sign, sign(gc_stricmp(sa, wb.c_str())));
    EXPECT_EQ(c.expected_sign, sign(gc_stricmp(wa.c_str(), c.b)));
  }
  char array[] = "ABC";
  EXPECT_EQ(0, gc_stricmp(array, L"abc"));
}

TEST(Gc_stricmp, stops_at_the_terminating_zero_and_reads_high_bytes_as_codes)
{
  const std::string embedded("ab\0zz", 5);
  EXPECT_EQ(0, gc_stricmp(embedded, "AB"));
  // A narrow byte 0xE9 stands for U+00E9, not for a negative char.
  EXPECT_EQ(0, gc_stricmp("\xe9", L"\u00e9"));
  EXPECT_GT(gc_stricmp("\xe9", "z"), 0);
}

#ifdef GAVLIN_HAVE_ICU
// Letters, digits, blanks and hyphens only: between "Z" and "a" upper-casing
// and case folding sort differently, and those characters are not letters.
TEST(Gc_stricmp, agrees_in_sign_with_icu_over_ascii_and_latin1_words)
{
  const std::vector<std::wstring> words = {
      L"",
      L"a",
      L"A",
      L"ab",
      L"AB",
      L"abc",
      L"ABD",
      L"Main",
      L"MAIN",
      L"main st",
      L"Main-St",
      L"1st",
      L"10th",
      L"Zurich",
      L"Z\u00fcrich",
      L"Z\u00dcRICH",
      L"zuerich",
      L"\u00e9cole",
      L"\u00c9COLE",
      L"ecole",
      L"Malm\u00f6",
      L"MALM\u00d6",
      L"Malmo",
      L"\u00e0",
      L"\u00c0",
      L"\u00ff",
      L"y",
      L"\u00e6ble",
      L"\u00c6BLE",
      L"\u00f1and\u00fa",
      L"\u00d1AND\u00da",
      L"S\u00e3o Paulo",
      L"S\u00c3O PAULO",
      L"Gen\u00e8ve",
      L"GEN\u00c8VE",
  };
  // Upper-casing beyond ASCII goes through the C library; the "C" locale
  // knows ASCII only.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
    GTEST_SKIP() << "no C.UTF-8 locale";
  for (const std::wstring& a : words) {
    for (const std::wstring& b : words) {
      std::u16string ua(a.begin(), a.end()), ub(b.begin(), b.end());
      const int icu = u_strcasecmp(reinterpret_cast<const UChar*>(ua.c_str()),
                                   reinterpret_cast<const UChar*>(ub.c_str()), U_FOLD_CASE_DEFAULT);
      EXPECT_EQ(sign(icu), sign(gc_stricmp(a, b)))
          << "word " << (&a - words.data()) << " against " << (&b - words.data());
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}
#endif

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
