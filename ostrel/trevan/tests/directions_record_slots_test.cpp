// The per-leg slots of the directions evaluators: a value set on one leg,
// for a record's edge part or one of its adjacent edges, is unset on the
// next leg, however the legs' lengths differ.
#include "directions_record_slots.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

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

} // namespace
