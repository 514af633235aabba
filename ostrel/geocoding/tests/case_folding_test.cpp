// The engine's one case mapping against the C library's UTF-8 mapping over
// the whole Basic Multilingual Plane, in every caller's locale, and the
// committed list of characters where the C library and ICU disagree
// (tools/upper_case_differences.cc): the engine follows the C library
// there, and the list is checked against ICU when the same ICU version is
// at hand.
#include "geocoding/character_tables.h"
#include "geocoding/gc_stricmp.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef GAVLIN_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/uversion.h>
#endif

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

class Utf8_locale {
public:
  Utf8_locale()
      : saved_(std::setlocale(LC_CTYPE, nullptr)),
        ok_(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr)
  {
  }
  ~Utf8_locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

private:
  std::string saved_;
  bool ok_;
};

bool surrogate(std::uint32_t c)
{
  return c >= 0xD800 && c <= 0xDFFF;
}

struct Difference {
  std::uint32_t c, libc, icu;
};

std::vector<Difference> listed_differences()
{
  std::ifstream in(index_test::data_path("upper_case_differences.txt"));
  EXPECT_TRUE(in.good());
  std::vector<Difference> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    Difference d{};
    std::istringstream(line) >> std::hex >> d.c >> d.libc >> d.icu;
    out.push_back(d);
  }
  return out;
}

TEST(Case_folding, follows_the_c_library_over_the_whole_plane)
{
  Utf8_locale locale;
  if (!locale.ok())
    GTEST_SKIP() << "no C.UTF-8 locale";
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
    if (surrogate(c))
      continue;
    ASSERT_EQ(static_cast<std::uint32_t>(std::towupper(static_cast<wint_t>(c))), upper_case(c))
        << std::hex << c;
    ASSERT_EQ(static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(c))), lower_case(c))
        << std::hex << c;
  }
  // The comparison folds through the same mapping.
  EXPECT_EQ(0, gc_stricmp(L"\u00e9cole \u0444", L"\u00c9COLE \u0424"));
}

TEST(Case_folding, folds_the_same_whatever_the_callers_locale)
{
  // The mapping of C.UTF-8, taken while it is the current locale, must
  // stay when the caller switches to "C", which maps nothing beyond ASCII:
  // a locator reads alike whatever the host application set.
  std::vector<std::uint32_t> upper(0x10000), lower(0x10000);
  {
    Utf8_locale locale;
    if (!locale.ok())
      GTEST_SKIP() << "no C.UTF-8 locale";
    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
      upper[c] = static_cast<std::uint32_t>(std::towupper(static_cast<wint_t>(c)));
      lower[c] = static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(c)));
    }
  }
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
    if (surrogate(c))
      continue;
    ASSERT_EQ(upper[c], upper_case(c)) << std::hex << c;
    ASSERT_EQ(lower[c], lower_case(c)) << std::hex << c;
  }
  EXPECT_EQ(0xC9u, upper_case(0xE9));
  EXPECT_EQ(0, gc_stricmp(L"\u00e9cole", L"\u00c9COLE"));
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Case_folding, the_engine_sides_with_the_c_library_where_icu_differs)
{
  Utf8_locale locale;
  if (!locale.ok())
    GTEST_SKIP() << "no C.UTF-8 locale";
  const std::vector<Difference> listed = listed_differences();
  // Debian 12's C library and ICU 72 agree on the whole plane, so the list
  // is empty there; each listed character folds as the C library says.
  for (const Difference& d : listed) {
    EXPECT_NE(d.libc, d.icu);
    EXPECT_EQ(d.libc, upper_case(d.c)) << std::hex << d.c;
  }
#if defined(GAVLIN_HAVE_ICU) && U_ICU_VERSION_MAJOR_NUM == 72
  std::vector<std::uint32_t> found;
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
    if (!surrogate(c) &&
        upper_case(c) != static_cast<std::uint32_t>(u_toupper(static_cast<UChar32>(c))))
      found.push_back(c);
  }
  std::vector<std::uint32_t> listed_characters;
  for (const Difference& d : listed)
    listed_characters.push_back(d.c);
  EXPECT_EQ(listed_characters, found) << "the committed list is out of date";
#endif
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
