// Bucket sort of index arrays and of items that carry their keys: both
// agree with a comparison sort for spread, clustered, equal and non-finite
// keys; the index form leaves the rest of the array.
#include "index/bucket_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

// NaN keys sort last, so that every range has an order to compare with.
bool key_less(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return !std::isnan(a) && std::isnan(b);
  return a < b;
}

class Key_sorter final : public Bucket_sort::Sorter {
public:
  explicit Key_sorter(const std::vector<double>& keys) : m_keys(keys) {}
  double get_value(int i) const override { return m_keys[static_cast<size_t>(i)]; }
  void user_sort(int begin, int end, Dynamic_array<int, 10>& a) override
  {
    std::sort(a.data() + begin, a.data() + end,
              [this](int x, int y) { return key_less(get_value(x), get_value(y)); });
  }

private:
  const std::vector<double>& m_keys;
};

struct Case {
  const char* name;
  std::vector<double> keys;
};

std::vector<Case> sort_cases()
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 rng(11);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto make = [](int n, const std::function<double(int)>& key) {
    std::vector<double> keys;
    for (int i = 0; i < n; ++i)
      keys.push_back(key(i));
    return keys;
  };
  return {
      {"below the bucket threshold", make(20, [&](int) { return double(rng() % 7); })},
      {"spread", make(5000, [&](int) { return uniform(-1e6, 1e6); })},
      {"clustered with an outlier",
       make(3000, [&](int i) { return i % 10 == 0 ? 1e9 : double(rng() % 5); })},
      {"all equal", make(100, [&](int) { return 3.0; })},
      {"one NaN", make(100, [&](int i) { return i == 50 ? nan : double(rng() % 100); })},
      {"one infinity", make(100, [&](int i) { return i == 7 ? inf : double(rng() % 100); })},
      {"extreme range", make(100, [&](int i) { return i % 2 ? 1.7e308 : -1.7e308; })},
      // The two zeros are one key, beside keys spread over the buckets.
      {"signed zeros and neighbours",
       make(300, [&](int i) { return i % 3 == 0   ? -0.0
                                     : i % 3 == 1 ? 0.0
                                                  : 1e-300 * (i % 7); })},
      // A range so narrow that the bucket scale overflows.
      {"subnormals", make(100, [&](int i) { return 5e-324 * (i % 13); })},
  };
}

} // namespace

TEST(Bucket_sort, sorts_like_a_comparison_sort)
{
  std::mt19937 rng(12);
  for (const Case& c : sort_cases()) {
    const std::vector<double>& keys = c.keys;
    const int n = static_cast<int>(keys.size());
    // The range [2, n + 2) holds a shuffled 0 .. n-1; sentinels around it.
    std::vector<int> perm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      perm[static_cast<size_t>(i)] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    Dynamic_array<int, 10> a;
    a.resize(n + 4, -7);
    for (int i = 0; i < n; ++i)
      a[i + 2] = perm[static_cast<size_t>(i)];
    Key_sorter sorter(keys);
    Bucket_sort sort;
    sort.sort(a, 2, n + 2, sorter);
    std::vector<double> expect = keys;
    std::sort(expect.begin(), expect.end(), key_less);
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      double got = keys[static_cast<size_t>(a[i + 2])];
      double want = expect[static_cast<size_t>(i)];
      ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << c.name << " at " << i;
      ++seen[static_cast<size_t>(a[i + 2])];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n) << c.name;
    EXPECT_EQ(a[0], -7);
    EXPECT_EQ(a[1], -7);
    EXPECT_EQ(a[n + 2], -7);
    EXPECT_EQ(a[n + 3], -7);
  }
}

// Items sorted with their keys, against std::sort of the keys; each item
// comes out once. Ties must follow the secondary order the comparison adds.
TEST(Bucket_sort, sorts_keyed_items_like_a_comparison_sort)
{
  struct Item {
    double key;
    int id;
  };
  std::mt19937 rng(13);
  for (const Case& c : sort_cases()) {
    const int n = static_cast<int>(c.keys.size());
    std::vector<Item> items;
    for (int i = 0; i < n; ++i)
      items.push_back({c.keys[static_cast<size_t>(i)], i});
    std::shuffle(items.begin(), items.end(), rng);
    // Among equal keys, odd ids first: the intersector's ends order that way.
    auto less = [](const Item& a, const Item& b) {
      if (key_less(a.key, b.key))
        return true;
      return !key_less(b.key, a.key) && (a.id & 1) != 0 && (b.id & 1) == 0;
    };
    std::vector<Item> spread;
    std::vector<int> starts;
    bucket_sort_by_key(
        items, spread, starts, [](const Item& item) { return item.key; }, less);
    std::vector<Item> expect = items;
    std::sort(expect.begin(), expect.end(), less);
    ASSERT_EQ(items.size(), static_cast<size_t>(n)) << c.name;
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      const Item& got = items[static_cast<size_t>(i)];
      const Item& want = expect[static_cast<size_t>(i)];
      ASSERT_TRUE(got.key == want.key || (std::isnan(got.key) && std::isnan(want.key)))
          << c.name << " at " << i;
      ASSERT_EQ(got.id & 1, want.id & 1) << c.name << " at " << i;
      ++seen[static_cast<size_t>(got.id)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n) << c.name;
  }
}
