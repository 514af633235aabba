// Property sets and their typed reads: exact keys, copy and move, the
// default for a missing key and conversions of what is stored; and the
// scope guard the engine cleans up with.
#include "geocoding/finally.h"
#include "geocoding/property_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Checks Property_set_impl through its own members, then through the free get_property overloads
// that convert what is stored or fall back to a default, and last the guard Finally. The key
// helper sorts, so that expectations do not depend on the order in which a set lists its keys. It
// starts from a stale entry, so a get_property_keys that appended to the vector instead of
// replacing its contents would fail the comparisons.
std::vector<std::string> sorted_keys(const Property_set& set)
{
  std::vector<std::string> keys{"stale"};
  set.get_property_keys(keys);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(Property_set_impl, keys_compare_exactly)
{
  Property_set_impl set;
  set.set_property("fields", Variant(L"lower"));
  Variant value(7);
  EXPECT_FALSE(set.get_property("Fields", value));
  EXPECT_EQ(7, static_cast<int>(value)) << "a miss leaves the output untouched";
  ASSERT_TRUE(set.get_property("fields", value));
  EXPECT_EQ(L"lower", static_cast<std::wstring>(value));
  // Keys are byte strings: UTF-8 keys and keys with a zero byte work too.
  set.set_property(std::string("a\0b", 3), Variant(1));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the e
  // would become part of the escape.
  set.set_property("Stra\xc3\x9f"
                   "e",
                   Variant(2));
  // A comparison that stopped at the zero byte would wrongly find the three-byte key here.
  EXPECT_FALSE(set.get_property("a", value));
  EXPECT_TRUE(set.get_property(std::string("a\0b", 3), value));
  EXPECT_TRUE(set.get_property("Stra\xc3\x9f"
                               "e",
                               value));
}

TEST(Property_set_impl, set_replaces_and_moves_take_over)
{
  Property_set_impl set;
  set.set_property("k", Variant(1));
  Variant moved_in(L"moved");
  // The replacement changes the type of the value as well, from integer to text.
  set.set_property("k", std::move(moved_in));
  Variant value;
  ASSERT_TRUE(set.get_property("k", value));
  EXPECT_EQ(L"moved", static_cast<std::wstring>(value));
  EXPECT_EQ(std::vector<std::string>{"k"}, sorted_keys(set));

  Property_set_impl moved(std::move(set));
  // The moved-from set is read on purpose: it must be empty, not merely in some valid state.
  EXPECT_TRUE(sorted_keys(set).empty());
  EXPECT_EQ(std::vector<std::string>{"k"}, sorted_keys(moved));
  Property_set_impl assigned;
  assigned.set_property("old", Variant(0));
  // Assignment drops the old key, whereas copy() in the next test merges.
  assigned = std::move(moved);
  EXPECT_TRUE(sorted_keys(moved).empty());
  EXPECT_EQ(std::vector<std::string>{"k"}, sorted_keys(assigned));
  assigned.clear();
  EXPECT_TRUE(sorted_keys(assigned).empty());
}

TEST(Property_set_impl, copy_merges_over_existing_keys)
{
  Property_set_impl target;
  target.set_property("kept", Variant(1));
  target.set_property("shared", Variant(2));
  Property_set_impl source;
  source.set_property("shared", Variant(20));
  source.set_property("new", Variant(30));
  target.copy(source);
  // Copying a set onto itself must change nothing; clearing the target first would lose every key.
  target.copy(target);
  EXPECT_EQ((std::vector<std::string>{"kept", "new", "shared"}), sorted_keys(target));
  int shared = 0;
  // The default is 0, so 20 can only come from the set: the source's value won over the target's
  // 2.
  get_property(target, "shared", 0, shared);
  EXPECT_EQ(20, shared);
  // The copy is a value of its own.
  source.set_property("shared", Variant(99));
  get_property(target, "shared", 0, shared);
  EXPECT_EQ(20, shared);
}

TEST(Property_set_reads, missing_keys_give_the_default_and_present_ones_convert)
{
  Property_set_impl set;
  set.set_property("Bool", Variant(L"TRUE"));
  // Conversion takes the leading digits and ignores the rest, so this reads as 12.
  set.set_property("Int", Variant(L"12abc"));
  set.set_property("Real", Variant(2));
  set.set_property("Unit", Variant(L"kilometers"));
  set.set_property("Text", Variant(L"Z\u00fcrich \u6771\u4eac"));
  set.set_property("Geometry", Variant(std::shared_ptr<Geometry::Geometry>()));

  bool b = false;
  get_property(set, "Bool", false, b);
  EXPECT_TRUE(b);
  // The key differs in case, so the default overwrites the true left by the read before. The
  // member get_property, by contrast, leaves its output alone on a miss.
  get_property(set, "bool", false, b);
  EXPECT_FALSE(b);
  std::int32_t i = 0;
  get_property(set, "Int", -5, i);
  EXPECT_EQ(12, i);
  get_property(set, "Missing", -5, i);
  EXPECT_EQ(-5, i);
  double d = 0.0;
  get_property(set, "Real", 0.5, d);
  EXPECT_EQ(2.0, d);
  Unit_type unit = Unit_type::feet;
  get_property(set, "Unit", Unit_type::feet, unit);
  EXPECT_EQ(Unit_type::kilometers, unit);
  std::string narrow;
  get_property(set, "Text", std::string("none"), narrow);
  EXPECT_EQ("Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac", narrow);
  get_property(set, "Missing", std::string("none"), narrow);
  EXPECT_EQ("none", narrow);
  std::wstring text;
  get_property(set, "Real", std::wstring(), text);
  EXPECT_EQ(L"2", text);
  // A null geometry still counts as a present key, so the read throws instead of giving the
  // default 0.
  EXPECT_THROW(get_property(set, "Geometry", 0, i), std::runtime_error);
}

TEST(Finally, runs_its_function_once_on_every_way_out)
{
  int runs = 0;
  {
    Finally guard([&runs] { ++runs; });
  }
  EXPECT_EQ(1, runs);
  try {
    // Unwinding destroys the guard before the handler is entered, which brings the count to 2.
    Finally guard([&runs] { ++runs; });
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(2, runs);
  {
    Finally empty;
  }
  {
    // Invoking an empty std::function throws, and a throw leaving a destructor ends the program by
    // default, so the guard has to cope with having no function.
    Finally empty{std::function<void()>()};
  }
  EXPECT_EQ(2, runs);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
