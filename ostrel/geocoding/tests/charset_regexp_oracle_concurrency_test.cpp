// Character sets and grammar patterns against independent engines: a set's
// membership against ICU's UnicodeSet built from the same ranges, and the
// match of a pattern at the start of a word against PCRE2 (interpreted,
// without its JIT) on patterns written in the syntax both share. Also the
// matching rules themselves on a few hand-made cases.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in charset_regexp_oracle_test.cpp.
#include "engine/regexp.h"

#include <gtest/gtest.h>

#ifdef GAVLIN_HAVE_ICU
#endif
#ifdef GAVLIN_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 32
#endif

#include <thread>

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

// One pattern serves every parse at once: its scratch is per thread.
TEST(Regexp_match_concurrency, threads_matching_one_pattern_agree_with_one_thread)
{
  const Regexp pattern(L"[a-c]+b+.$", 0);
  std::vector<std::wstring> texts;
  for (int n = 1; n < 200; ++n)
    texts.push_back(std::wstring(n % 37, L'a') + std::wstring(n % 5, L'b') + L"x");
  std::vector<long> expected;
  for (const auto& t : texts)
    expected.push_back(pattern.match(t.data(), t.size()));
  std::vector<int> differences(4, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (int round = 0; round < 50; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i)
          if (pattern.match(texts[i].data(), texts[i].size()) != expected[i])
            ++differences[k];
    });
  for (auto& t : threads)
    t.join();
  for (int d : differences)
    EXPECT_EQ(0, d);
}

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
