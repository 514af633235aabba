// The per-leg slots of the directions evaluators: a value set on one leg,
// for a record's edge part or one of its adjacent edges, is unset on the
// next leg, however the legs' lengths differ; what the values own is let
// go of when the next leg starts.
#include "directions_record_slots.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Wexo_ostrel::Trevan::Record_memo;
using Wexo_ostrel::Trevan::Record_slots;

TEST(Directions_record_slots, every_value_of_a_leg_starts_unset_on_the_next)
{
  struct Value {
    std::int32_t record;
    std::size_t slot;
  };
  const struct {
    const char* label;
    std::size_t first_leg;
    std::size_t second_leg;
    std::vector<Value> set;
  } cases[] = {
      {"edge parts of a leg as long", 3, 3, {{0, 0}, {2, 0}}},
      {"adjacent edges, asked out of order", 3, 3, {{1, 3}, {1, 1}, {2, 2}}},
      {"a shorter leg after a longer one", 4, 2, {{3, 2}, {1, 1}, {0, 0}}},
      {"a longer leg after a shorter one", 2, 5, {{1, 4}, {0, 0}}},
  };
  for (const auto& c : cases) {
    Record_slots<int> slots;
    slots.reset(c.first_leg, -1);
    for (const Value& v : c.set) {
      EXPECT_EQ(-1, slots.at(v.record, v.slot)) << c.label;
      slots.at(v.record, v.slot) = 7;
    }
    for (const Value& v : c.set)
      EXPECT_EQ(7, slots.at(v.record, v.slot)) << c.label;
    slots.reset(c.second_leg, -2);
    for (const Value& v : c.set) {
      if (static_cast<std::size_t>(v.record) < c.second_leg) {
        EXPECT_EQ(-2, slots.at(v.record, v.slot)) << c.label;
      }
    }
    for (std::size_t r = 0; r < c.second_leg; ++r)
      EXPECT_EQ(-2, slots.at(static_cast<std::int32_t>(r), 0)) << c.label;
  }
}

TEST(Directions_record_slots, a_value_worked_out_on_one_leg_is_not_known_on_the_next)
{
  const struct {
    const char* label;
    std::vector<std::size_t> legs;
  } cases[] = {
      {"legs as long", {3, 3, 3}},
      {"a shorter leg after a longer one", {5, 2, 5}},
      {"a longer leg after a shorter one", {1, 4, 6}},
      {"an empty leg between two", {3, 0, 3}},
  };
  for (const auto& c : cases) {
    Record_memo<double> memo;
    for (std::size_t leg = 0; leg < c.legs.size(); ++leg) {
      const std::size_t count = c.legs[leg];
      memo.reset(count);
      for (std::size_t r = 0; r < count; ++r)
        EXPECT_FALSE(memo.has(r)) << c.label << ", leg " << leg << ", record " << r;
      // Every other record worked out, each to a value of its own leg.
      for (std::size_t r = 0; r < count; r += 2)
        EXPECT_EQ(static_cast<double>(10 * leg + r),
                  memo.set(r, static_cast<double>(10 * leg + r)));
      for (std::size_t r = 0; r < count; ++r) {
        EXPECT_EQ(r % 2 == 0, memo.has(r)) << c.label << ", leg " << leg << ", record " << r;
        if (r % 2 == 0) {
          EXPECT_EQ(static_cast<double>(10 * leg + r), memo.get(r)) << c.label;
        }
      }
    }
  }
}

TEST(Directions_record_slots, what_a_leg_kept_is_let_go_of_when_the_next_starts)
{
  // Shapes are large: a leg's must not stay alive behind a later,
  // shorter one that never asks for those records.
  Record_slots<std::shared_ptr<int>> slots;
  slots.reset(4, nullptr);
  std::vector<std::weak_ptr<int>> kept;
  for (const std::int32_t record : {0, 3}) {
    slots.at(record, 0) = std::make_shared<int>(record);
    slots.at(record, 2) = std::make_shared<int>(record + 10);
    kept.emplace_back(slots.at(record, 0));
    kept.emplace_back(slots.at(record, 2));
  }
  for (const std::weak_ptr<int>& value : kept)
    EXPECT_FALSE(value.expired());
  slots.reset(1, nullptr);
  for (const std::weak_ptr<int>& value : kept)
    EXPECT_TRUE(value.expired());
  EXPECT_EQ(nullptr, slots.at(0, 0));
}

} // namespace
