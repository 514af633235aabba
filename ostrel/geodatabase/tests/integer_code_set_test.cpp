// The integer code set against std::set: dense runs that grow the bitmap
// both ways, codes that spread until the bitmap is dropped, the extreme
// values (one of which marks free slots), and deletions inside probe runs.
#include "geodatabase/coded_value_domain.h"
#include "geodatabase/integer_code_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr long long lowest = std::numeric_limits<long long>::min();
constexpr long long highest = std::numeric_limits<long long>::max();

// Members are checked through the reference and absent codes through the probes, so both a lost
// code and an invented one show up. A failed ASSERT leaves only this helper; the calling test goes
// on with its next step.
void expect_same(const Integer_code_set& set, const std::set<long long>& reference,
                 const std::vector<long long>& probes)
{
  ASSERT_EQ(set.size(), reference.size());
  for (long long code : reference)
    ASSERT_TRUE(set.contains(code)) << code;
  for (long long code : probes)
    ASSERT_EQ(set.contains(code), reference.count(code) != 0) << code;
}

TEST(Integer_code_set, agrees_with_std_set_through_inserts_and_erases)
{
  // Lambdas without captures convert to plain function pointers, so a sequence is built only when
  // its case runs.
  struct Case {
    const char* name;
    std::vector<long long> (*codes)();
  };
  const Case cases[] = {
      {"ascending stride",
       [] {
         std::vector<long long> v;
         // Multiples of 3 leave gaps of two, so the neighbours probed later, such as 4 and 5
         // between 3 and 6, are absent codes.
         for (long long i = 0; i < 5000; ++i)
           v.push_back(i * 3);
         return v;
       }},
      {"descending negatives",
       [] {
         std::vector<long long> v;
         for (long long i = 0; i < 3000; ++i)
           v.push_back(-7 - i);
         return v;
       }},
      {"dense then far apart",
       [] {
         std::vector<long long> v;
         for (long long i = 0; i < 500; ++i)
           v.push_back(i);
         // The two far codes arrive after 500 dense ones, and 500 more dense ones follow, so
         // inserts are also checked after the range has spread.
         v.push_back(1LL << 40);
         v.push_back(-(1LL << 40));
         for (long long i = 500; i < 1000; ++i)
           v.push_back(i);
         return v;
       }},
      {"extremes",
       [] { return std::vector<long long>{lowest, highest, 0, lowest + 1, highest - 1, -1}; }},
      {"random wide",
       [] {
         // The fixed seed repeats the same codes on each run. The cast turns about half of the
         // 64-bit values into negative codes.
         std::mt19937_64 random(105);
         std::vector<long long> v;
         for (int i = 0; i < 4000; ++i)
           v.push_back(static_cast<long long>(random()));
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<long long> codes = c.codes();
    std::vector<long long> probes = codes;
    for (long long code : codes) {
      // Stepping past either end of the range would overflow a signed integer, which is undefined,
      // so the extremes get a neighbour on one side only.
      if (code != highest)
        probes.push_back(code + 1);
      if (code != lowest)
        probes.push_back(code - 1);
    }
    probes.insert(probes.end(), {lowest, highest, 0});

    Integer_code_set set;
    std::set<long long> reference;
    // Asked while the set is still empty, when a free slot must not be taken for a stored code.
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(lowest));
    for (long long code : codes) {
      ASSERT_EQ(set.insert(code), reference.insert(code).second);
      // A second insert of the same code has to report false and leave the size alone; the size is
      // compared further down.
      ASSERT_FALSE(set.insert(code));
    }
    expect_same(set, reference, probes);

    // Every other code out, then some back: erasing inside probe runs must
    // keep the codes after them reachable.
    for (std::size_t i = 0; i < codes.size(); i += 2) {
      ASSERT_EQ(set.erase(codes[i]), reference.erase(codes[i]) != 0);
      ASSERT_FALSE(set.erase(codes[i]));
    }
    expect_same(set, reference, probes);
    // Steps of 4 bring back every second erased code. Of the 5000 ascending codes 2500 go and 1250
    // return, which leaves 3750.
    for (std::size_t i = 0; i < codes.size(); i += 4)
      ASSERT_EQ(set.insert(codes[i]), reference.insert(codes[i]).second);
    expect_same(set, reference, probes);

    // The copy is taken before the clear and checked after it, so it must not share storage that
    // the clear empties.
    Integer_code_set copy = set;
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    for (long long code : probes)
      ASSERT_FALSE(set.contains(code));
    expect_same(copy, reference, probes);
  }
}

TEST(Coded_value_domain, answers_follow_code_changes)
{
  Coded_value_domain domain("Codes", Value_type::int64);
  for (long long i = 0; i < 200; ++i)
    domain.add_code(Row_value(i), "near");
  domain.add_code(Row_value(1LL << 50), "far");
  domain.add_code(Row_value(lowest), "lowest");
  domain.delete_code(Row_value(10LL));
  EXPECT_FALSE(domain.is_valid(Row_value(10LL)));
  EXPECT_TRUE(domain.is_valid(Row_value(11LL)));
  EXPECT_TRUE(domain.is_valid(Row_value(1LL << 50)));
  EXPECT_TRUE(domain.is_valid(Row_value(lowest)));
  EXPECT_FALSE(domain.is_valid(Row_value(200LL)));
  // A deleted code can be added again and is valid from then on.
  domain.add_code(Row_value(10LL), "back");
  EXPECT_TRUE(domain.is_valid(Row_value(10LL)));

  Coded_value_domain taken("Other", Value_type::int32);
  taken.assign_(domain);
  // This code needs more than 32 bits, so the int32 domain must have taken the codes over without
  // narrowing them.
  EXPECT_TRUE(taken.is_valid(Row_value(1LL << 50)));
  EXPECT_FALSE(taken.is_valid(Row_value(-1LL)));
}

} // namespace
