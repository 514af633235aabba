/*
 * Tests single geographic transformations, chains of them, and the query for candidates between
 * two systems. A single step is made from an ID or a text plus a direction flag, and chain()
 * strings such steps together for the composite tests that need a filled chain. Checks go through
 * the public interface, with a cast to the impl class where a test needs freeze, transform or the
 * engine object. Creation failures are matched by message text through thrown_message, so
 * rewording a message breaks them, while refused chain edits are matched by exception type.
 */
#include "geometry/geographic_transformation.h"

#include "common/exception_definitions.h"
#include "thrown_message.h"
#include "csv_fixture.h"
#include "spatial_reference/geographic_transformation_impl.h"
#include "geometry/spatial_reference.h"
#include "spatial_reference/pe_coord_sys_value.h"

#include "pe/pe_wrappers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Each pair is an ID and an inverted flag, added in the order given. An unknown ID makes create
// throw, so the caller gets no half-built chain.
std::shared_ptr<Composite_geographic_transformation>
chain(std::initializer_list<std::pair<int, bool>> steps)
{
  auto c = Composite_geographic_transformation::create();
  for (auto s : steps)
    c->add(Geographic_transformation::create(s.first, s.second));
  return c;
}
} // namespace

TEST(Geographic_transformation, TextHash)
{
  EXPECT_EQ(text_hash_5381("abc"), 193485963);
  EXPECT_EQ(text_hash_5381(""), 5381);
  std::uint32_t h = 5381;
  // For "abc" the hash runs 5381, 177670, 5863208, 193485963. All of these are below 2^31, so the
  // mask, which keeps the result non-negative as an int, changes nothing here.
  for (unsigned char c : std::string("abc"))
    h = (h * 33 + c) & 0x7FFFFFFF;
  EXPECT_EQ(text_hash_5381("abc"), static_cast<int>(h));
}

TEST(Geographic_transformation, CreationFailures)
{
  EXPECT_EQ(thrown_message([] { Geographic_transformation::create(0, false); }), "ID <= 0");
  EXPECT_EQ(thrown_message([] { Geographic_transformation::create(-5, false); }), "ID <= 0");
  // 987654 passes the range check and fails only at the lookup, hence the different message. Texts
  // split the same way between empty and unknown.
  EXPECT_EQ(thrown_message([] { Geographic_transformation::create(987654, false); }), "!geog_tran");
  EXPECT_EQ(thrown_message([] { Geographic_transformation::create(std::string(), false); }),
            "text.size() == 0");
  EXPECT_EQ(
      thrown_message([] { Geographic_transformation::create(std::string("nonsense"), false); }),
      "!geog_tran");
}

TEST(Geographic_transformation, TransformationsRunBetweenTheirEpsgSystems)
{
  auto rows = csv_fixture::read("geographic_transformation_ends.csv");
  // Without this, an empty fixture would pass because the loop would never run.
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    auto gt = Geographic_transformation::create(std::stoi(row[0]), false);
    auto* pe = static_cast<Geographic_transformation_impl&>(*gt).get_pe_geogtran();
    EXPECT_EQ(pe->getGeogcs1()->getCode(), std::stoi(row[1]));
    EXPECT_EQ(pe->getGeogcs2()->getCode(), std::stoi(row[2]));
  }
}

TEST(Geographic_transformation, InverseSharesDefinitionButIsNotEqual)
{
  auto gt = Geographic_transformation::create(1172, false);
  auto inv = gt->get_inverse();
  EXPECT_EQ(inv->get_ID(), 1172);
  EXPECT_EQ(inv->get_text(), gt->get_text());
  EXPECT_EQ(inv->get_hash_code(), gt->get_hash_code());
  EXPECT_EQ(gt->get_hash_code(), text_hash_5381(gt->get_text()));
  // Direction counts for equality but not for the hash, so equal hashes do not mean equal
  // transformations. Inverting twice restores equality.
  EXPECT_FALSE(inv->equals(*gt));
  EXPECT_TRUE(inv->get_inverse()->equals(*gt));
  EXPECT_EQ(gt->get_latest_ID(), 1172);
  EXPECT_EQ(gt->get_old_ID(), 1172);
  // Without an ID, equality falls back to the engine's comparison.
  auto by_text = Geographic_transformation::create(gt->get_text(), false);
  EXPECT_TRUE(by_text->equals(*gt));
}

TEST(Composite_geographic_transformation, InverseReversesAndInvertsSteps)
{
  auto c = chain({{1188, false}, {1172, true}});
  // The last step undone comes first: {1188 forward, 1172 inverted} becomes {1172 forward, 1188
  // inverted}.
  auto inv = c->get_inverse();
  ASSERT_EQ(inv->count(), 2);
  EXPECT_EQ(inv->get_geog_tran(0)->get_ID(), 1172);
  EXPECT_FALSE(inv->get_geog_tran(0)->is_inverted());
  EXPECT_EQ(inv->get_geog_tran(1)->get_ID(), 1188);
  EXPECT_TRUE(inv->get_geog_tran(1)->is_inverted());
  EXPECT_TRUE(inv->get_inverse()->equals(*c));
  // Step hashes fold as h * 37 + next, so the order of steps matters. The sum is taken unsigned
  // because it may wrap past 32 bits, which is undefined for int.
  EXPECT_EQ(
      c->get_hash_code(),
      static_cast<int>(static_cast<std::uint32_t>(c->get_geog_tran(0)->get_hash_code()) * 37u +
                       static_cast<std::uint32_t>(c->get_geog_tran(1)->get_hash_code())));
  EXPECT_EQ(Composite_geographic_transformation::create()->get_hash_code(), 0);
  EXPECT_TRUE(Composite_geographic_transformation::create()->equals(
      *Composite_geographic_transformation::create()));
}

TEST(Composite_geographic_transformation, RemoveShiftsLaterSteps)
{
  auto c = chain({{1188, false}, {1172, true}, {1133, false}});
  // Removing step 0 moves 1172 from index 1 to 0 and 1133 from 2 to 1, so an index kept across a
  // remove names another step.
  c->remove(0);
  ASSERT_EQ(c->count(), 2);
  EXPECT_EQ(c->get_geog_tran(0)->get_ID(), 1172);
  EXPECT_EQ(c->get_geog_tran(1)->get_ID(), 1133);
}

TEST(Composite_geographic_transformation, FrozenChainRefusesEveryChange)
{
  auto c = chain({{1172, false}});
  static_cast<Composite_geographic_transformation_impl&>(*c).freeze();
  // The step and index 0 are both valid, so the freeze is what makes the calls below throw.
  auto step = Geographic_transformation::create(1188, false);
  const std::function<void()> changes[] = {
      [&] { c->add(step); },
      [&] { c->remove(0); },
      [&] { c->clear(); },
      [&] { c->set_geog_tran(0, step); },
  };
  for (const auto& change : changes)
    EXPECT_THROW(change(), Common::Invalid_call_exception);
  // A refused change must leave the chain as it was: still one step, and still 1172 rather than
  // 1188.
  ASSERT_EQ(c->count(), 1);
  EXPECT_EQ(c->get_geog_tran(0)->get_ID(), 1172);
  // The inverse is a new chain that does not inherit the frozen state, so it can be edited.
  EXPECT_FALSE(c->get_inverse()->is_frozen());
}

TEST(Composite_geographic_transformation, IndexOutsideTheChainIsRefused)
{
  auto c = chain({{1172, false}});
  auto step = Geographic_transformation::create(1188, false);
  // Index 1 equals the count: setting there is refused rather than treated as an append.
  for (int index : {-1, 1, 5}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(c->set_geog_tran(index, step), Common::Invalid_argument_exception);
    EXPECT_THROW(c->get_geog_tran(index), Common::Invalid_argument_exception);
    EXPECT_THROW(c->remove(index), Common::Invalid_argument_exception);
  }
  c->set_geog_tran(0, step);
  EXPECT_EQ(c->get_geog_tran(0)->get_ID(), 1188);
}

TEST(Composite_geographic_transformation, EmptyChainOnlyRescales)
{
  auto c = std::static_pointer_cast<Composite_geographic_transformation_impl>(
      Composite_geographic_transformation::create());
  double points[1][2] = {{10.0, 20.0}};
  const double degree = 0.017453292519943295;
  // With no steps, the coordinates are only multiplied by the ratio of the two units: 10 *
  // 0.01745... / 1 = 0.1745...
  c->transform(points, 1, degree, 1.0);
  EXPECT_DOUBLE_EQ(points[0][0], 10.0 * degree);
  c->transform(points, 1, 1.0, 1.0 + 1e-16); // within 2^-48: left alone
  EXPECT_EQ(points[0][0], 10.0 * degree);
}

TEST(Composite_geographic_transformation, CandidateListForOneArea)
{
  auto nad27 = Spatial_reference::create(4267);
  auto wgs84 = Spatial_reference::create(4326);
  // With 0 as the last argument more than one candidate comes back; with 1 the list is cut to a
  // single entry.
  auto all =
      Composite_geographic_transformation_impl::query_gt_list(nad27, wgs84, Envelope_2D(), 0);
  EXPECT_GT(all.size(), 1u);
  auto one =
      Composite_geographic_transformation_impl::query_gt_list(nad27, wgs84, Envelope_2D(), 1);
  EXPECT_EQ(one.size(), 1u);
}
