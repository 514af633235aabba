
/*
 * Checks how projection transformations between two spatial references are chosen, cached,
 * inverted and refused. A request for a pair yields a transformation whose chain of geographic
 * steps may be null, and comparing the returned pointers tells a cached object from a freshly made
 * one. The cache outlives a single test, so tests that ask for the same pair can meet each other's
 * entries. The later tests cover what separates two cache entries: the references with their
 * precision, and the area of interest.
 */
#include "thrown_message.h"
#include "spatial_reference/projection_transformation_impl.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// The cast is unchecked, so the reference passed in must really be a Spatial_reference_impl.
std::shared_ptr<Spatial_reference_impl> impl(const std::shared_ptr<Spatial_reference>& sr)
{
  return std::static_pointer_cast<Spatial_reference_impl>(sr);
}
} // namespace

// These tests expect no "gtdefaults.json" in the projection-data folder.

TEST(Projection_transformation, SpecialTransformationChosenAndCached)
{
  auto nad27 = Spatial_reference::create(4267);
  auto wgs84 = Spatial_reference::create(4326);
  auto t = Projection_transformation::create(wgs84, nad27);
  auto steps = t->get_geographic_transformations();
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->count(), 1);
  EXPECT_EQ(steps->get_geog_tran(0)->get_ID(), 1172);
  // Step 1172 runs from 4267 to 4326, so this direction uses it inverted and the opposite request
  // below uses it as it stands.
  EXPECT_TRUE(steps->get_geog_tran(0)->is_inverted());
  EXPECT_EQ(Projection_transformation::create(wgs84, nad27), t);
  // The chain belongs to a cached transformation that other callers receive too, so adding a step
  // to it must throw.
  EXPECT_THROW(steps->add(Geographic_transformation::create(1188, false)),
               Common::Invalid_call_exception);
  auto back = Projection_transformation::create(nad27, wgs84);
  EXPECT_FALSE(back->get_geographic_transformations()->get_geog_tran(0)->is_inverted());
}

TEST(Projection_transformation, AllZeroSpecialRowMeansNoDatumStep)
{
  auto t = Projection_transformation::create(Spatial_reference::create(4326),
                                             Spatial_reference::create(4490));
  // A null chain means there is no datum step to apply; it does not make the transformation an
  // identity, as the next check shows.
  EXPECT_FALSE(t->get_geographic_transformations());
  EXPECT_FALSE(t->is_identity());
}

TEST(Projection_transformation, TransformationOutsideTheDatabaseFallsBackToTheEngine)
{
  // The special row 4326 -> 4269 names 108190, which the built-in database
  // lacks: no chain is made from it and the engine's best path is used.
  auto t = Projection_transformation::create(Spatial_reference::create(4326),
                                             Spatial_reference::create(4269));
  auto steps = t->get_geographic_transformations();
  // The engine may find no steps at all, so a null chain passes as well; only a chain that
  // contains 108190 fails.
  for (int i = 0; steps && i < steps->count(); i++)
    EXPECT_NE(steps->get_geog_tran(i)->get_ID(), 108190);
}

TEST(Projection_transformation, SameGeographicSystemSkipsAllCaches)
{
  auto merc = Spatial_reference::create(3857);
  auto wgs84 = Spatial_reference::create(4326);
  auto t = Projection_transformation::create(merc, wgs84);
  EXPECT_FALSE(t->get_geographic_transformations());
  EXPECT_FALSE(t->is_identity());
  // With one geographic system on both sides, a second request builds a new object, unlike the
  // datum pairs above.
  EXPECT_NE(Projection_transformation::create(merc, wgs84), t);
  auto same = Projection_transformation::create(merc, merc);
  EXPECT_TRUE(same->is_identity());
  EXPECT_TRUE(
      Projection_transformation::create(merc, Spatial_reference::create(3857))->is_identity());
}

TEST(Projection_transformation, LocalSystems)
{
  auto m = Spatial_reference::create_local();
  auto m2 = Spatial_reference::create_local(Unit::create(9001));
  auto ft = Spatial_reference::create_local(Unit::create(9002));
  // A local system made without a unit matches one made with unit 9001, so nothing needs
  // converting between them.
  EXPECT_TRUE(Projection_transformation::create(m, m2)->is_identity());
  EXPECT_FALSE(Projection_transformation::create(m, ft)->is_identity());
  // Local systems have no datum, so even an empty chain of geographic steps is refused, with the
  // argument's name as the message.
  EXPECT_EQ(thrown_message([&] {
              Projection_transformation::create_ex(
                  m, ft, Composite_geographic_transformation::create(), nullptr);
            }),
            "geog_tran");
  EXPECT_EQ(thrown_message([&] { Projection_transformation::create(nullptr, m); }),
            "!input_SR || !output_SR");
  EXPECT_EQ(
      thrown_message([&] { Projection_transformation::create_ex(m, nullptr, nullptr, nullptr); }),
      "!input_SR || !output_SR");
}

TEST(Projection_transformation, ExtendedParametersAndInverse)
{
  auto a = Spatial_reference::create(4267);
  auto b = Spatial_reference::create(3857);
  Projection_transformation::Extended_params p;
  p.clip_to_input_horizon = false;
  auto chain = Composite_geographic_transformation::create(1188, false);
  chain->add(Geographic_transformation::create(1172, true));
  auto t = Projection_transformation::create_ex(a, b, chain, &p);
  // Only the input flag was changed, so the output flag must keep its default of true.
  EXPECT_FALSE(t->get_extended_params().clip_to_input_horizon);
  EXPECT_TRUE(t->get_extended_params().clip_to_output_horizon);
  // Creating the transformation freezes the caller's own chain object, so it can't be changed
  // behind the transformation afterwards.
  EXPECT_TRUE(chain->is_frozen());
  auto inv = t->get_inverse();
  // Inverting swaps the two horizon flags: the forward output flag, true, becomes the input flag
  // here.
  EXPECT_TRUE(inv->get_extended_params().clip_to_input_horizon);
  auto inv_steps = inv->get_geographic_transformations();
  // Steps are reversed and each direction flipped: 1188 forward then 1172 inverted turns into 1172
  // forward first. This chain is a separate object, not frozen like the forward one.
  ASSERT_EQ(inv_steps->count(), 2);
  EXPECT_EQ(inv_steps->get_geog_tran(0)->get_ID(), 1172);
  EXPECT_FALSE(inv_steps->get_geog_tran(0)->is_inverted());
  EXPECT_FALSE(inv_steps->is_frozen());
  EXPECT_TRUE(inv->get_inverse()->equals(*t));
  auto same = Projection_transformation::create_ex(a, a, nullptr, &p);
  // For identical references the flag passed in as false is not taken over and reads as the
  // default, true.
  EXPECT_TRUE(same->get_extended_params().clip_to_input_horizon);
}

TEST(Projection_transformation, CacheKeepsTenAndEvictsTheOldest)
{
  auto wgs84 = Spatial_reference::create(4326);
  const int others[] = {4267, 4230, 4258, 4284, 4203, 4314, 4490, 4269, 4283, 4612, 4674};
  // Holding every result keeps an evicted transformation alive, so its address can't be reused and
  // the pointer comparisons below stay meaningful.
  std::vector<std::shared_ptr<Projection_transformation>> first;
  for (int code : others)
    first.push_back(Projection_transformation::create(Spatial_reference::create(code), wgs84));
  // Ten most recent are still cached; the first was evicted by the 11th.
  for (size_t i = 1; i < first.size(); i++)
    EXPECT_EQ(Projection_transformation::create(Spatial_reference::create(others[i]), wgs84),
              first[i])
        << others[i];
  // This has to come after the loop: a miss stores a new entry, which would push out one of the
  // ten still being checked.
  EXPECT_NE(Projection_transformation::create(Spatial_reference::create(others[0]), wgs84),
            first[0]);
}

TEST(Projection_transformation, KeysCompareReferencesAndAreasNotJustIDs)
{
  auto a = impl(Spatial_reference::create(4267));
  auto b = impl(Spatial_reference::create(4326));
  // The copy differs from its source only in the XY tolerance and keeps the same ID, so a key
  // comparing IDs alone would confuse the two.
  Spatial_reference_precision_descriptor d;
  a->query_precision_descriptor(d);
  d.set_tolerance(Vertex_description::enum_xy, 1.0);
  auto coarse = impl(Spatial_reference::create_with_new_precision(*a, d));
  using Key = Projection_transformation_impl::Proj_transform_key;
  const Envelope_2D none;
  EXPECT_TRUE(Key(a, b, none).equals(Key(impl(Spatial_reference::create(4267)), b, none)));
  EXPECT_FALSE(Key(a, b, none).equals(Key(coarse, b, none))) << "another precision, same ID";
  // The areas differ only in their top edge, 40 against 41, which is enough to separate the keys.
  EXPECT_FALSE(
      Key(a, b, Envelope_2D(-100, 30, -90, 40)).equals(Key(a, b, Envelope_2D(-100, 30, -90, 41))));
  EXPECT_FALSE(Key(a, b, Envelope_2D(-100, 30, -90, 40)).equals(Key(a, b, none)));
  EXPECT_TRUE(
      Key(a, b, Envelope_2D(-100, 30, -90, 40)).equals(Key(a, b, Envelope_2D(-100, 30, -90, 40))));
  // A transformation cached for one precision is not handed to another.
  auto t = Projection_transformation::create(a, b);
  auto t_coarse = Projection_transformation::create(coarse, b);
  EXPECT_NE(t, t_coarse);
  // The transformation holds the very reference object it was asked with, so the coarse precision
  // is not swapped for that of a reference sharing its ID.
  EXPECT_EQ(t_coarse->get_input_SR(), coarse);
}

TEST(Projection_transformation, AreaOfInterestAsksTheEngineAndIsCachedUnderItsArea)
{
  auto nad27 = Spatial_reference::create(4267);
  auto wgs84 = Spatial_reference::create(4326);
  const Envelope_2D texas(-100, 30, -95, 33);
  auto t = Projection_transformation::create(nad27, wgs84, texas);
  ASSERT_TRUE(t->get_geographic_transformations());
  EXPECT_EQ(Projection_transformation::create(nad27, wgs84, texas), t);
  // The same pair with another area must not get the transformation chosen for Texas.
  EXPECT_NE(Projection_transformation::create(nad27, wgs84, Envelope_2D(-80, 40, -75, 45)), t);
  // Projected input: the area is unprojected before the engine is asked.
  auto utm = Spatial_reference::create(26714);
  // The area is given in the input reference's own units: degrees for the geographic input above,
  // metres here, for a square of 100 km a side.
  auto tp =
      Projection_transformation::create(utm, wgs84, Envelope_2D(300000, 3500000, 400000, 3600000));
  EXPECT_TRUE(tp->get_geographic_transformations());
}
