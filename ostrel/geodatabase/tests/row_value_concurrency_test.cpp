// Row values: each kind reads only as itself, equality is exact and order
// folds letter case, values of two kinds are never ordered, and geometries
// are shared and compared with the tolerance of the reference they came
// with.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in row_value_test.cpp.
#include "geodatabase/table_definition.h"

#include <gtest/gtest.h>

#include <future>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

// Two threads in two locales at once (each through uselocale) sort by
// their own locale's table: what one thread learnt about its table is
// never taken for the other's.
TEST(Row_value_concurrency, threads_in_different_locales_each_sort_by_their_own)
{
  locale_t turkish = newlocale(LC_ALL_MASK, "tr_TR.ISO-8859-9", static_cast<locale_t>(nullptr));
  if (turkish == static_cast<locale_t>(nullptr))
    GTEST_SKIP() << "no Turkish ISO 8859-9 locale on this machine";
  locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(static_cast<locale_t>(nullptr), plain);
  // 'i' folds to 0xDD in Turkish, past 'J'; to 'I', before it, elsewhere.
  const Row_value i("i");
  const Row_value j("J");
  const auto sorts = [&](locale_t locale, bool i_first) {
    const locale_t before = uselocale(locale);
    int wrong = 0;
    for (int k = 0; k < 20000; ++k)
      wrong += (i < j) != i_first;
    uselocale(before);
    return wrong;
  };
  std::future<int> in_turkish = std::async(std::launch::async, sorts, turkish, false);
  std::future<int> in_c = std::async(std::launch::async, sorts, plain, true);
  EXPECT_EQ(0, in_turkish.get());
  EXPECT_EQ(0, in_c.get());
  freelocale(turkish);
  freelocale(plain);
}
