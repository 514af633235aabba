// A route's graphic ownership (copies clone it; the route deletes it only
// while it has no parent and no graphics layer; deleting it from outside
// leaves route() null), its field sets for clear/isEmpty/==, "Total_"
// costs, rescaling by unit factors and moved-from routes.
#include "route_impl.h"
#include "routing_direction_impl.h"

#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/route.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// The two numeric attributes are the costs that totalCost() finds under "Total_" plus a name, so
// asking for Minutes gives 30 and for Miles 10. With no parent given, the route that takes the
// graphic has to free it.
Graphic* route_graphic(QObject* parent = nullptr)
{
  return new Graphic(Point(1, 2), Symbol(),
                     {{QStringLiteral("Total_Minutes"), 30.0},
                      {QStringLiteral("Total_Miles"), 10.0},
                      {QStringLiteral("Name"), QStringLiteral("North")}},
                     parent);
}

RoutingDirection direction_of(double time)
{
  RoutingDirection direction;
  Routing_direction_fields::of(direction).time = time;
  return direction;
}

} // namespace

TEST(Route, a_copy_owns_a_clone_of_a_parentless_graphic)
{
  // QPointer turns null when its object is destroyed, so these two show which graphic is deleted,
  // and when, even after the routes that held them are gone.
  QPointer<Graphic> original = route_graphic();
  QPointer<Graphic> cloned;
  {
    auto first = std::make_unique<Route>();
    first->setRoute(original);
    Route copy(*first);
    cloned = copy.route();
    ASSERT_FALSE(cloned.isNull());
    EXPECT_NE(cloned.data(), original.data());
    EXPECT_EQ(cloned->parent(), nullptr);
    EXPECT_EQ(cloned->attributes(), original->attributes());

    Route assigned;
    assigned = copy;
    EXPECT_NE(assigned.route(), cloned.data());
    assigned = assigned; // itself: nothing changes
    EXPECT_NE(assigned.route(), nullptr);

    // The first route goes while copy still lives, which keeps the two deletions apart: the
    // original dies here, the clone at the end of the block together with copy. The cost of 30
    // read afterwards comes from the clone's attributes.
    first.reset();
    EXPECT_TRUE(original.isNull()) << "the route deleted its parentless graphic";
    EXPECT_FALSE(cloned.isNull()) << "the copy's clone stays";
    EXPECT_EQ(copy.totalCost(QStringLiteral("Minutes")), 30);
  }
  EXPECT_TRUE(cloned.isNull());
}

TEST(Route, graphics_with_a_parent_or_a_layer_are_left_alone)
{
  QObject owner;
  QPointer<Graphic> parented = route_graphic(&owner);
  GraphicsLayer layer;
  QPointer<Graphic> shown = route_graphic();
  // The graphic must really be in the layer and still have no parent; otherwise the checks below
  // would not show that the layer alone keeps a route from deleting it.
  ASSERT_GT(layer.addGraphic(shown), 0);
  ASSERT_EQ(shown->parent(), nullptr);
  {
    Route a;
    a.setRoute(parented);
    Route b;
    b.setRoute(shown);
    a.clear();
    b.clear();
    EXPECT_EQ(a.route(), nullptr);
    // Set again after clear() so that both ways of letting go are covered: clear() above and the
    // destructors at the end of this block.
    a.setRoute(parented);
    b.setRoute(shown);
  }
  EXPECT_FALSE(parented.isNull());
  EXPECT_FALSE(shown.isNull());
  EXPECT_EQ(layer.graphic(shown->uniqueId()), shown.data());
}

TEST(Route, deleting_the_graphic_from_outside_nulls_the_route)
{
  Route route;
  Graphic* earlier = route_graphic();
  Graphic* current = route_graphic();
  route.setRoute(earlier);
  route.setRoute(current); // does not delete the one it replaces
  delete earlier;
  EXPECT_EQ(route.route(), current) << "only the graphic held now counts";
  delete current;
  EXPECT_EQ(route.route(), nullptr);
  EXPECT_EQ(route.totalCost(QStringLiteral("Minutes")), 0);
}

TEST(Route, clear_isEmpty_and_equality_look_at_their_fields_only)
{
  Route route;
  EXPECT_TRUE(route.isEmpty());
  route.setRouteId(7);
  EXPECT_TRUE(route.isEmpty()) << "the id plays no part";
  route.setRoutingDirections({direction_of(1)});
  EXPECT_TRUE(route.isEmpty()) << "nor do the directions";
  route.setRouteName(QStringLiteral("North"));
  route.setTotalStopMinutes(2);
  route.setEnvelope(Envelope(0, 0, 1, 1));
  route.setRoute(route_graphic());
  EXPECT_FALSE(route.isEmpty());

  // After the next two lines the copy differs from route in its directions and its graphic, yet it
  // still compares equal. Deleting the clone does not touch route's own graphic.
  Route other(route);
  other.setRoutingDirections({});
  delete other.route(); // the copy's own clone
  ASSERT_EQ(other.route(), nullptr);
  EXPECT_EQ(route, other) << "graphics and directions are not compared";
  other.setTotalViolationMinutes(1);
  EXPECT_NE(route, other);

  // What clear() leaves, the id 7 and the one direction, is also what isEmpty() passes over; the
  // envelope and the stop minutes are reset.
  route.clear();
  EXPECT_TRUE(route.isEmpty());
  EXPECT_EQ(route.routeId(), 7);
  EXPECT_EQ(route.routingDirections().size(), 1);
  EXPECT_TRUE(route.envelope().isEmpty());
  EXPECT_EQ(route.totalStopMinutes(), 0);
}

TEST(Route, unit_factors_scale_times_but_not_stop_minutes)
{
  Route route;
  route.setRoute(route_graphic());
  // Halves, quarters and eighths are exact in binary, so the products can be compared with
  // EXPECT_EQ: 0.125 * 60 is exactly 7.5.
  route.setTotalDriveMinutes(0.5);
  route.setTotalViolationMinutes(0.25);
  route.setTotalWaitMinutes(0.125);
  route.setTotalStopMinutes(3);
  route.setTotalMiles(99);
  route.setRoutingDirections({direction_of(0.5), direction_of(2)});
  const Route before(route);

  for (const auto& names : {std::pair<QString, QString>{QString(), QStringLiteral("Miles")},
                            std::pair<QString, QString>{QStringLiteral("Minutes"), QString()}}) {
    route.getImpl()->apply_unit_factors(names.first, names.second, 60, 2, 3);
    EXPECT_EQ(route, before);
    EXPECT_EQ(route.routingDirections()[1].time(), 2) << "an empty name changes nothing, not even the times";
  }

  // The factors are for time, miles and kilometers. The main totals restart from the graphic's
  // costs: 30 minutes give 1800, and the Miles cost of 10 gives 10 * 2 = 20 miles, replacing the
  // 99 set above, and 10 * 3 = 30 kilometers. Drive, violation and wait times are multiplied in
  // place, as in 0.5 * 60 = 30.
  route.getImpl()->apply_unit_factors(QStringLiteral("Minutes"), QStringLiteral("Miles"), 60, 2, 3);
  EXPECT_EQ(route.totalMinutes(), 30 * 60);
  EXPECT_EQ(route.totalMiles(), 20);
  EXPECT_EQ(route.totalKilometers(), 30);
  EXPECT_EQ(route.totalDriveMinutes(), 30);
  EXPECT_EQ(route.totalViolationMinutes(), 15);
  EXPECT_EQ(route.totalWaitMinutes(), 7.5);
  EXPECT_EQ(route.totalStopMinutes(), 3);
  EXPECT_EQ(route.routingDirections()[0].time(), 30);
  EXPECT_EQ(route.routingDirections()[1].time(), 120);
  EXPECT_EQ(before.routingDirections()[1].time(), 2) << "a copy's directions stay its own";
}

TEST(Route, a_moved_from_route_acts_as_an_empty_one)
{
  Route route;
  route.setRoute(route_graphic());
  route.setRouteName(QStringLiteral("North"));
  Route moved(std::move(route));
  EXPECT_EQ(moved.routeName(), QStringLiteral("North"));
  // NOLINTBEGIN(bugprone-use-after-move)
  EXPECT_TRUE(route.isEmpty());
  EXPECT_EQ(route.route(), nullptr);
  EXPECT_EQ(route.totalCost(QStringLiteral("Minutes")), 0);
  EXPECT_TRUE(route.routingDirections().isEmpty());
  EXPECT_EQ(route, Route());
  route.clear();
  Route copy_of_moved(route);
  EXPECT_TRUE(copy_of_moved.isEmpty());
  route.setTotalMinutes(4);
  EXPECT_EQ(route.totalMinutes(), 4);
  // moved gives up its contents first, so the assignment below writes into a moved-from route, and
  // its source is a route that was moved from and then filled again.
  Route again(std::move(moved));
  moved = route;
  EXPECT_EQ(moved.totalMinutes(), 4);
  // NOLINTEND(bugprone-use-after-move)
}
