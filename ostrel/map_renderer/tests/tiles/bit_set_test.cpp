// Bit_set: the uniform states answer without words, counts and searches agree
// with a plain bool vector, and stored sets cannot contradict their words.
#include "map_renderer/tiles/bit_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

using Wexo_ostrel::Map_renderer::Bit_set;

TEST(Bit_set, AllOnWithoutWords)
{
  const Bit_set s(nullptr, 0, 16, 16, 0);
  EXPECT_FALSE(s.has_words());
  EXPECT_TRUE(s.is_set(5));
  EXPECT_FALSE(s.is_set(16));
  EXPECT_EQ(s.count(3), 4);
  EXPECT_EQ(s.count(100), 16);
  EXPECT_EQ(s.get_next_set(2), 3);
  EXPECT_EQ(s.get_next_set(15), -1);
  EXPECT_EQ(s.get_prev_set(0), -1);
}

TEST(Bit_set, SingleBitAtThirtyThree)
{
  Bit_set s(40);
  s.set(33);
  EXPECT_EQ(s.count(32), 0);
  EXPECT_EQ(s.count(33), 1);
  EXPECT_EQ(s.get_next_set(0), 33);
  EXPECT_EQ(s.get_next_set(33), -1);
  EXPECT_EQ(s.get_prev_set(39), 33);
  EXPECT_EQ(s.get_prev_set(33), -1);
}

TEST(Bit_set, RangesAreClampedAndCounted)
{
  Bit_set all(10);
  all.set_range(-5, 100);
  EXPECT_EQ(all.count(), 10);
  EXPECT_TRUE(all.is_set(9));

  Bit_set s(100);
  s.set_range(30, 70);
  EXPECT_EQ(s.count(), 41);
  EXPECT_FALSE(s.is_set(29));
  EXPECT_TRUE(s.is_set(30));
  EXPECT_TRUE(s.is_set(70));
  EXPECT_FALSE(s.is_set(71));
  s.clear_range(31, 69);
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(s.get_next_set(30), 70);
}

TEST(Bit_set, NotOfAllOnWithWordsThenSet)
{
  Bit_set s(50);
  s.set_all();
  s.clear(7); // makes the words
  s.set(7);   // all on again, with words present
  ASSERT_EQ(s.count(), 50);
  ASSERT_TRUE(s.has_words());
  s.not_();
  s.set(3);
  EXPECT_EQ(s.count(), 1);
  EXPECT_TRUE(s.is_set(3));
  EXPECT_EQ(s.get_next_set(-1), 3);
}

// The largest int is an ordinary position: i + 1 must not wrap.
TEST(Bit_set, LargestIntAndNegativeSizes)
{
  Bit_set s(40);
  s.set(39);
  EXPECT_EQ(s.count(INT_MAX), 1);
  EXPECT_EQ(s.get_next_set(INT_MAX), -1);
  const Bit_set all(nullptr, 0, 40, 40, 0);
  EXPECT_EQ(all.count(INT_MAX), 40);
  EXPECT_EQ(all.get_next_set(INT_MAX), -1);

  const Bit_set negative(-5);
  EXPECT_EQ(negative.get_size(), 0);
  const Bit_set stored(nullptr, 0, -7, -7, 0);
  EXPECT_EQ(stored.get_size(), 0);
  EXPECT_EQ(stored.count(3), 0);
}

// A stored set count that disagrees with the words must not decide.
TEST(Bit_set, StoredCountIsRecountedFromWords)
{
  const std::uint32_t words[] = {0x5u}; // blocks 0 and 2
  struct Case {
    int stored_count;
  } cases[] = {{16}, {0}, {1}, {-3}};
  for (const Case& c : cases) {
    const Bit_set s(words, 1, 16, c.stored_count, 1);
    EXPECT_EQ(s.count(), 2) << c.stored_count;
    EXPECT_TRUE(s.is_set(2)) << c.stored_count;
    EXPECT_FALSE(s.is_set(1)) << c.stored_count;
    EXPECT_EQ(s.count(2), 2) << c.stored_count;
  }
  // Bits beyond the size in the last word are not counted.
  const std::uint32_t high[] = {0xFFFFFFFFu};
  EXPECT_EQ(Bit_set(high, 1, 4, 4, 1).count(), 4);
}

// Random changes against a bool vector: counts, searches and combinations.
TEST(Bit_set, AgreesWithBoolVector)
{
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int size = 1 + static_cast<int>(rng() % 150);
    Bit_set a(size), b(size);
    std::vector<bool> va(size), vb(size);
    for (int k = 0; k < 30; ++k) {
      const int i = static_cast<int>(rng() % size);
      const int j = static_cast<int>(rng() % size);
      switch (rng() % 5) {
      case 0:
        a.set(i);
        va[i] = true;
        break;
      case 1:
        a.clear(i);
        va[i] = false;
        break;
      case 2:
        a.set_range(std::min(i, j), std::max(i, j));
        for (int x = std::min(i, j); x <= std::max(i, j); ++x)
          va[x] = true;
        break;
      case 3:
        b.set(i);
        vb[i] = true;
        break;
      default:
        a.not_();
        va.flip();
        break;
      }
    }
    auto check = [&](const Bit_set& s, const std::vector<bool>& v, const char* what) {
      int running = 0;
      for (int i = 0; i < size; ++i) {
        running += v[i] ? 1 : 0;
        ASSERT_EQ(s.is_set(i), v[i]) << what << " " << i;
        ASSERT_EQ(s.count(i), running) << what << " " << i;
        int next = -1;
        for (int x = i + 1; x < size; ++x)
          if (v[x]) {
            next = x;
            break;
          }
        ASSERT_EQ(s.get_next_set(i), next) << what << " " << i;
      }
      ASSERT_EQ(s.count(), running) << what;
    };
    check(a, va, "changes");
    Bit_set x = a, o = a, n = a;
    x.xor_(b);
    o.or_(b);
    n.and_(b);
    std::vector<bool> vx(size), vo(size), vn(size);
    for (int i = 0; i < size; ++i) {
      vx[i] = va[i] != vb[i];
      vo[i] = va[i] || vb[i];
      vn[i] = va[i] && vb[i];
    }
    check(x, vx, "xor");
    check(o, vo, "or");
    check(n, vn, "and");
    const int grow = static_cast<int>(rng() % 70);
    Bit_set e = a;
    e.extend(grow, true);
    std::vector<bool> ve = va;
    ve.resize(size + grow, true);
    EXPECT_EQ(e.get_size(), size + grow);
    EXPECT_EQ(e.count(), static_cast<int>(std::count(ve.begin(), ve.end(), true)));
    EXPECT_TRUE(a.equals(Bit_set(a)));
  }
}

TEST(Bit_set, ResizeKeepsLowBitsAndClearsHighOnes)
{
  Bit_set s(nullptr, 0, 40, 40, 0);
  s.set_size(70); // grown all-on set: the new bits are off
  EXPECT_EQ(s.count(), 40);
  EXPECT_FALSE(s.is_set(40));
  s.set(69);
  s.set_size(45);
  EXPECT_EQ(s.count(), 40);
  s.set_size(80);
  EXPECT_FALSE(s.is_set(69));
}

} // namespace

// The stored form a set gives out rebuilds an equal set, for sets with words
// and for the two uniform states, which give out no words.
TEST(Bit_set, StoredFormRebuildsAnEqualSet)
{
  Bit_set mixed(70);
  mixed.set(3);
  mixed.set(69);
  Bit_set all_on(40);
  all_on.set_all();
  const Bit_set all_off(40);
  const Bit_set* sets[] = {&mixed, &all_on, &all_off};
  for (const Bit_set* s : sets) {
    const std::uint32_t* words = nullptr;
    int capacity = -1, size = -1, set_count = -1, in_use = -1;
    s->move(words, capacity, size, set_count, in_use);
    EXPECT_EQ(size, s->get_size());
    EXPECT_EQ(set_count, s->count());
    EXPECT_EQ(words != nullptr, s->has_words());
    EXPECT_EQ(in_use, s->has_words() ? (size + 31) / 32 : 0);
    EXPECT_GE(capacity, in_use);
    EXPECT_TRUE(Bit_set(words, capacity, size, set_count, in_use).equals(*s));
  }
}
