// Bucket sort of index arrays: agrees with a comparison sort for spread,
// clustered, equal and non-finite keys, and leaves the rest of the array.
#include "bucket_sort.h"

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
    std::sort(a.data() + begin, a.data() + end, [this](int x, int y) { return key_less(get_value(x), get_value(y)); });
  }

private:
  const std::vector<double>& m_keys;
};

}  // namespace

TEST(Bucket_sort, sorts_like_a_comparison_sort)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 rng(11);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  struct Case {
    const char* name;
    int n;
    std::function<double(int)> key;
  };
  const std::vector<Case> cases = {
      {"below the bucket threshold", 20, [&](int) { return double(rng() % 7); }},
      {"spread", 5000, [&](int) { return uniform(-1e6, 1e6); }},
      {"clustered with an outlier", 3000, [&](int i) { return i % 10 == 0 ? 1e9 : double(rng() % 5); }},
      {"all equal", 100, [&](int) { return 3.0; }},
      {"one NaN", 100, [&](int i) { return i == 50 ? nan : double(rng() % 100); }},
      {"one infinity", 100, [&](int i) { return i == 7 ? inf : double(rng() % 100); }},
      {"extreme range", 100, [&](int i) { return i % 2 ? 1.7e308 : -1.7e308; }},
  };
  for (const Case& c : cases) {
    std::vector<double> keys;
    for (int i = 0; i < c.n; ++i)
      keys.push_back(c.key(i));
    // The range [2, n + 2) holds a shuffled 0 .. n-1; sentinels around it.
    std::vector<int> perm(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
      perm[static_cast<size_t>(i)] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    Dynamic_array<int, 10> a;
    a.resize(c.n + 4, -7);
    for (int i = 0; i < c.n; ++i)
      a[i + 2] = perm[static_cast<size_t>(i)];
    Key_sorter sorter(keys);
    Bucket_sort sort;
    sort.sort(a, 2, c.n + 2, sorter);
    std::vector<double> expect = keys;
    std::sort(expect.begin(), expect.end(), key_less);
    std::vector<int> seen(static_cast<size_t>(c.n), 0);
    for (int i = 0; i < c.n; ++i) {
      double got = keys[static_cast<size_t>(a[i + 2])];
      double want = expect[static_cast<size_t>(i)];
      ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << c.name << " at " << i;
      ++seen[static_cast<size_t>(a[i + 2])];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), c.n) << c.name;
    EXPECT_EQ(a[0], -7);
    EXPECT_EQ(a[1], -7);
    EXPECT_EQ(a[c.n + 2], -7);
    EXPECT_EQ(a[c.n + 3], -7);
  }
}
