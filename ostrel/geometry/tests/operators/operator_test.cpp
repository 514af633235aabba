// The operator framework and the local factory.
#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "operators/operator_boundary_local.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

TEST(Operator_types, the_54_codes)
{
  // A set drops repeats, so the size checked below counts distinct codes: a value entered twice in
  // the table would be counted once.
  const std::set<int> codes(Operator::all_operator_types,
                            Operator::all_operator_types + Operator::operator_type_count);
  EXPECT_EQ(codes.size(), 54u);
  // These values must stay unassigned: registry_lookups expects the factory to refuse the same
  // eight, so giving one to a new operator breaks both tests.
  for (int free_code : {0, 10, 999, 10105, 10106, 10107, 10313, 10800})
    EXPECT_EQ(codes.count(free_code), 0u) << free_code;
  EXPECT_EQ(Operator::Type_export_to_WKT, 10407);
  EXPECT_EQ(Operator::Type_multi_part_to_single_part, 10700);
  EXPECT_EQ(Operator::Type_geodetic_distance, 10316);
  EXPECT_EQ(Operator::Type_append_cursors, 1000);
}

TEST(Operator_factory_local, registry_lookups)
{
  auto& factory = Operator_factory_local::get_instance();
  ASSERT_TRUE(factory);
  EXPECT_TRUE(factory->is_operator_supported(Operator::Type_boundary));
  for (int free_code : {0, 10, 999, 10105, 10106, 10107, 10313, 10800})
    EXPECT_FALSE(factory->is_operator_supported(static_cast<Operator::Operator_type>(free_code)));
  // The shared instance throws for an unregistered type, while a directly constructed factory
  // returns null for it, as base_class_holds_no_operators checks. FAIL() leaves the test by
  // returning, so it can't land in the catch below.
  try {
    factory->get_operator(static_cast<Operator::Operator_type>(10105));
    FAIL();
  } catch (const Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Unsupported operator.");
    EXPECT_EQ(e.component(), 7u);
  }
  // A registered operator is served once per type.
  EXPECT_TRUE(factory->is_operator_supported(Operator::Type_buffer));
  EXPECT_EQ(factory->get_operator(Operator::Type_buffer),
            factory->get_operator(Operator::Type_buffer));
  auto a = factory->get_operator(Operator::Type_boundary);
  auto b = factory->get_operator(Operator::Type_boundary);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->get_operator_type(), Operator::Type_boundary);
  // The handle leads back to the shared instance itself, not to a copy; this needs a factory owned
  // by a shared pointer, unlike the one in engine_and_acceleration.
  EXPECT_EQ(a->get_engine().get(), factory.get());
  EXPECT_EQ(Operator_boundary::from_engine(*factory), Operator_boundary::local());
}

TEST(Operator_factory_local, base_class_holds_no_operators)
{
  auto plain = std::make_shared<Operator_factory_local>();
  for (Operator::Operator_type t : Operator::all_operator_types) {
    EXPECT_FALSE(plain->is_operator_supported(t));
    EXPECT_EQ(plain->get_operator(t), nullptr);
  }
  // The null lookup passes through from_engine without a throw, so a caller with such a factory
  // has to test the result.
  EXPECT_EQ(Operator_boundary::from_engine(*plain), nullptr);
}

TEST(Operator, engine_and_acceleration)
{
  // Declared before the operator that receives its address, so it is destroyed after it.
  Operator_factory_local stack_factory; // not owned by a shared handle
  Operator_boundary_local op(&stack_factory);
  EXPECT_THROW(op.get_engine(), std::bad_weak_ptr);
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  EXPECT_FALSE(op.can_accelerate_geometry(ring));
  EXPECT_FALSE(op.accelerate_geometry(ring, nullptr, Acceleration_medium));
  Operator::deaccelerate_geometry(ring);
  Point p(1, 1);
  Operator::deaccelerate_geometry(p);
  Envelope e(0, 0, 1, 1);
  Operator::deaccelerate_geometry(e);
  // Refused acceleration and the release without a prior success leave the ring as it was: 1 by 1
  // gives exactly 1.0, so no tolerance is needed.
  EXPECT_EQ(ring.calculate_area_2D(), 1.0);
}
