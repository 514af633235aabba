// Address candidates as the locators hand them over: moves empty the
// source, copies own their location, shared locations outlive either
// holder, and vectors of candidates keep their contents when they grow.
#include "geocoding/address_candidate.h"
#include "geocoding/field.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Builds the populated candidate the tests start from. Only the point varies, so x identifies a
// candidate. Each call makes its own Point, so two candidates share one only when a test assigns
// the pointer.
Address_candidate candidate_at(double x, double y)
{
  Address_candidate c;
  c.address = "12 Harbour Road, Bergen";
  c.score = 0.93;
  c.location = std::make_shared<Geometry::Point>(x, y);
  c.attributes = {{"City", "Bergen"}, {"Postal", "5003"}};
  return c;
}

// The cast is unchecked: location must be non-null and hold a Point, as candidate_at ensures.
double x_of(const Address_candidate& c)
{
  return static_cast<const Geometry::Point&>(*c.location).get_x();
}

TEST(Address_candidate, a_move_leaves_the_source_empty_but_keeps_its_score)
{
  Address_candidate source = candidate_at(1, 2);
  const Address_candidate moved(std::move(source));
  // The standard leaves a moved-from string valid but unspecified, so emptiness is pinned here as
  // a promise of Address_candidate itself.
  EXPECT_TRUE(source.address.empty());
  EXPECT_TRUE(source.attributes.empty());
  EXPECT_EQ(nullptr, source.location);
  EXPECT_EQ(0.93, source.score);
  EXPECT_EQ("12 Harbour Road, Bergen", moved.address);
  EXPECT_EQ(2u, moved.attributes.size());
  EXPECT_EQ(1.0, x_of(moved));

  Address_candidate target = candidate_at(5, 6);
  Address_candidate other = candidate_at(7, 8);
  // Both candidates start at 0.93; without a different score the check below would pass even if
  // assignment skipped it.
  other.score = 0.5;
  target = std::move(other);
  EXPECT_EQ(7.0, x_of(target));
  EXPECT_EQ(0.5, target.score);
}

TEST(Address_candidate, copies_clone_the_location)
{
  const Address_candidate original = candidate_at(1, 2);
  Address_candidate copy(original);
  ASSERT_NE(nullptr, copy.location);
  EXPECT_NE(original.location.get(), copy.location.get());
  // Writing through the copy shows the clone is deep: the original must still read x = 1.
  static_cast<Geometry::Point&>(*copy.location).set_xy({9, 9});
  EXPECT_EQ(1.0, x_of(original));
  EXPECT_EQ(original.attributes, copy.attributes);

  Address_candidate assigned;
  assigned = original;
  EXPECT_NE(original.location.get(), assigned.location.get());
  EXPECT_EQ(1.0, x_of(assigned));

  // Copying must accept a null location and keep it null.
  Address_candidate no_location;
  no_location.address = "nowhere";
  const Address_candidate copy_of_none(no_location);
  EXPECT_EQ(nullptr, copy_of_none.location);
  EXPECT_EQ("nowhere", copy_of_none.address);
}

TEST(Address_candidate, a_shared_location_outlives_either_candidate)
{
  auto first = std::make_unique<Address_candidate>(candidate_at(3, 4));
  auto second = std::make_unique<Address_candidate>();
  // Assigning the pointer, unlike copying the candidate, shares one Point, which lives until its
  // last owner goes.
  second->location = first->location;
  first.reset();
  EXPECT_EQ(3.0, x_of(*second));
  auto third = std::make_unique<Address_candidate>();
  third->location = second->location;
  second.reset();
  EXPECT_EQ(3.0, x_of(*third));
}

TEST(Address_candidate, vectors_keep_contents_as_they_grow_and_shrink)
{
  std::vector<Address_candidate> candidates;
  for (int i = 0; i < 100; ++i)
    candidates.push_back(candidate_at(i, 0));
  // Erasing the front shifts the other 99 down by assignment, so index 0 now holds the candidate
  // made with x = 1.
  candidates.erase(candidates.begin());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    EXPECT_EQ(static_cast<double>(i + 1), x_of(candidates[i]));
    EXPECT_EQ("Bergen", candidates[i].attributes.at("City"));
  }
}

TEST(Field, is_a_plain_value_with_unset_defaults)
{
  const Field unset;
  EXPECT_FALSE(unset.required);
  EXPECT_EQ(Field_type::unknown, unset.type);
  EXPECT_EQ(0, unset.length);
  Field street{true, "Street", "Street or intersection", Field_type::string, 100};
  const Field copy = street;
  street.name = "changed";
  EXPECT_EQ("Street", copy.name);
  EXPECT_EQ(100, copy.length);
  // Pins the enumerator's number, which would shift if an implicitly numbered one were inserted
  // before it.
  EXPECT_EQ(7, static_cast<int>(Field_type::geometry));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
