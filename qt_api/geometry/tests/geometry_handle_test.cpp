// The geometry handle: fallbacks of null and moved-from handles, sharing
// with copy on write for every changing operation of every kind, equality
// across kinds, the kind table and predicates, and wrapping core geometries.
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/multi_path.h"
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/geometry/segment.h"

#include "geometry_test_shapes.h"

#include "geometry/elliptic_arc.h"
#include "geometry/geometry.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Gavlin;

namespace {

// Each call builds a new geometry, so two results share no core and can only be equal by value.
// Neither point nor multipoint has a spatial reference. The rows below rely on index 0 being
// there.
MultiPoint two_points()
{
  MultiPoint m;
  m.add(1, 1);
  m.add(2, 2);
  return m;
}

// Runs from (0, 0) to (3, 4), so its length is 5. The 0.0 that the moved-from test expects as
// length is therefore the fallback and not the line's own answer.
Line unit_line()
{
  Line l;
  l.setStart(Point(0, 0));
  l.setEnd(Point(3, 4));
  return l;
}

// One changing operation on one copy: the other copy keeps its core value
// and spatial reference, and the changed copy does differ.
struct Sharing_row {
  // Printed through SCOPED_TRACE, so a failure inside the shared lambda can be told apart by
  // operation.
  std::string name;
  std::function<void()> run;
};

// Turns a maker and a change into a check that runs later. The type parameter lets the change call
// the kind's own members, while the stored run has one type for every kind. Pass value_changes as
// false when the operation leaves the core's value as it was; the copy must still get its own
// core.
template <class Handle>
Sharing_row row(std::string name, std::function<Handle()> make, std::function<void(Handle&)> change,
                bool value_changes = true)
{
  // The three are captured by value because the parameters of row end when it returns, while the
  // lambda lives on in the table.
  return {name, [make, change, value_changes] {
            Handle original = make();
            // A clone is needed here: core() hands out the very object the handle uses, so
            // comparing the original with that pointer would compare it with itself and hold
            // whatever the change did. Asking for the core before copying also means that an
            // envelope row starts with its core already made.
            const auto before = std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(original.core()->clone());
            const SpatialReference sr_before = original.spatialReference();
            Handle copy = original;
            change(copy);
            EXPECT_TRUE(original.core()->equals(*before));
            EXPECT_EQ(original.spatialReference(), sr_before);
            // Pointers are compared, not values, so this also catches an operation that leaves
            // both copies on one core when the value happens to stay the same.
            EXPECT_NE(original.core(), copy.core()) << "the changed copy must have its own core";
            if (value_changes) {
              EXPECT_FALSE(copy.core()->equals(*before));
            }
          }};
}

// The makers are only called when a row runs, so no row sees a geometry that another row has
// changed. Each change must give a value different from its maker's, or the row fails on the last
// check of its run.
std::vector<Sharing_row> sharing_rows()
{
  // Carries a spatial reference so that the clear row can show the original keeping it, since
  // clear drops both value and reference.
  const auto pt = [] { return Point(1, 2, SpatialReference(3857)); };
  // The changes are chosen against this box. Intersecting it with (5, 5, 20, 20) leaves (5, 5, 10,
  // 10), the merges reach outside it, and the sized centerAt keeps the centre (5, 5) but shrinks
  // the box to 2 by 2.
  const auto env = [] { return Envelope(0, 0, 10, 10); };
  const auto pl = [] { return three_vertices<Polyline>(); };
  const auto pg = [] { return three_vertices<Polygon>(); };
  const auto mp = [] { return two_points(); };
  const auto ln = [] { return unit_line(); };
  // The setSpatialReference row has its own maker without a reference, because an existing one is
  // kept. It passes false since the reference is held apart from the core, whose value stays
  // equal.
  return {
      row<Point>("Point::setX", pt, [](Point& p) { p.setX(5); }),
      row<Point>("Point::setY", pt, [](Point& p) { p.setY(5); }),
      row<Point>("Point::setXY", pt, [](Point& p) { p.setXY(5, 6); }),
      row<Point>("Point::setXYZ", pt, [](Point& p) { p.setXYZ(5, 6, 7); }),
      row<Point>("Point::setZ", pt, [](Point& p) { p.setZ(3); }),
      row<Point>("Point::setM", pt, [](Point& p) { p.setM(3); }),
      row<Point>("Geometry::clear", pt, [](Point& p) { p.clear(); }),
      row<Point>(
          "Geometry::setSpatialReference", [] { return Point(1, 2); },
          [](Point& p) { p.setSpatialReference(SpatialReference(4326)); }, false),
      row<Envelope>("Envelope::setCoords", env, [](Envelope& e) { e.setCoords(1, 1, 2, 2); }),
      row<Envelope>("Envelope::offset", env, [](Envelope& e) { e.offset(1, 1); }),
      row<Envelope>("Envelope::intersect", env, [](Envelope& e) { e.intersect(Envelope(5, 5, 20, 20)); }),
      row<Envelope>("Envelope::centerAt", env, [](Envelope& e) { e.centerAt(Point(50, 50)); }),
      row<Envelope>("Envelope::centerAt sized", env, [](Envelope& e) { e.centerAt(Point(5, 5), 2, 2); }),
      row<Envelope>("Envelope::inflate", env, [](Envelope& e) { e.inflate(1, 1); }),
      row<Envelope>("Envelope::merge envelope", env, [](Envelope& e) { e.merge(Envelope(20, 20, 30, 30)); }),
      row<Envelope>("Envelope::merge point", env, [](Envelope& e) { e.merge(Point(20, 20)); }),
      row<Polyline>("MultiPath::startPath", pl,
                    [](Polyline& p) {
                      p.startPath(5, 5);
                      p.lineTo(6, 6);
                    }),
      row<Polyline>("MultiPath::startPath point", pl,
                    [](Polyline& p) {
                      p.startPath(Point(5, 5));
                      p.lineTo(6, 6);
                    }),
      row<Polyline>("MultiPath::lineTo", pl, [](Polyline& p) { p.lineTo(Point(5, 5)); }),
      row<Polyline>("MultiPath::lineTo xy", pl, [](Polyline& p) { p.lineTo(7, 7); }),
      row<Polyline>("MultiPath::closePathWithLine", pl, [](Polyline& p) { p.closePathWithLine(); }),
      row<Polyline>("MultiPath::closeAllPaths", pl, [](Polyline& p) { p.closeAllPaths(); }),
      row<Polyline>("MultiPath::setPoint", pl, [](Polyline& p) { p.setPoint(1, Point(7, 7)); }),
      row<Polyline>("MultiPath::setPoint QPointF", pl, [](Polyline& p) { p.setPoint(1, QPointF(7, 7)); }),
      row<Polyline>("MultiPath::setXYZ", pl, [](Polyline& p) { p.setXYZ(1, Point(7, 7, 7, SpatialReference())); }),
      row<Polyline>("MultiPath::add", pl, [](Polyline& p) { p.add(three_vertices<Polyline>(), false); }),
      row<Polyline>("MultiPath::addPath", pl, [](Polyline& p) { p.addPath(three_vertices<Polyline>(), 0, true); }),
      row<Polyline>("MultiPath::addSegment", pl, [](Polyline& p) { p.addSegment(unit_line(), true); }),
      row<Polyline>("MultiPath::addEnvelope", pl, [](Polyline& p) { p.addEnvelope(Envelope(0, 0, 1, 1), false); }),
      row<Polyline>("MultiPath::reverseAllPaths", pl, [](Polyline& p) { p.reverseAllPaths(); }),
      row<Polyline>("MultiPath::reversePath", pl, [](Polyline& p) { p.reversePath(0); }),
      row<Polyline>("MultiPath::removePath", pl, [](Polyline& p) { p.removePath(0); }),
      row<Polyline>("MultiPath::insertPath", pl,
                    [](Polyline& p) { p.insertPath(0, three_vertices<Polyline>(), 0, true); }),
      row<Polyline>("MultiPath::insertPath points", pl,
                    [](Polyline& p) {
                      p.insertPath(0, QList<Point>{Point(1, 1), Point(2, 2)}, 0, 2, true);
                    }),
      row<Polyline>("MultiPath::insertPath QPointF", pl,
                    [](Polyline& p) {
                      p.insertPath(0, QList<QPointF>{{1, 1}, {2, 2}}, 0, 2, true);
                    }),
      row<Polyline>("MultiPath::insertPoints", pl,
                    [](Polyline& p) { p.insertPoints(0, 1, three_vertices<Polyline>(), 0, 0, 2, true); }),
      row<Polyline>("MultiPath::insertPoint", pl, [](Polyline& p) { p.insertPoint(0, 1, Point(3, 3)); }),
      row<Polyline>("MultiPath::insertPoint QPointF", pl, [](Polyline& p) { p.insertPoint(0, 1, QPointF(3, 3)); }),
      row<Polyline>("MultiPath::removePoint", pl, [](Polyline& p) { p.removePoint(0, 1); }),
      row<Polygon>("Polygon::setXY", pg, [](Polygon& p) { p.setXY(1, 9, 9); }),
      row<MultiPoint>("MultiPoint::add", mp, [](MultiPoint& m) { m.add(3, 3); }),
      row<MultiPoint>("MultiPoint::add range", mp, [](MultiPoint& m) { m.add(two_points(), 0, -1); }),
      row<MultiPoint>("MultiPoint::insertPoint", mp, [](MultiPoint& m) { m.insertPoint(0, Point(9, 9)); }),
      row<MultiPoint>("MultiPoint::removePoint", mp, [](MultiPoint& m) { m.removePoint(0); }),
      row<MultiPoint>("MultiPoint::setPoint", mp, [](MultiPoint& m) { m.setPoint(0, Point(9, 9)); }),
      row<MultiPoint>("MultiPoint::setXY", mp, [](MultiPoint& m) { m.setXY(0, 9, 9); }),
      row<Line>("Segment::setStartXY", ln, [](Line& l) { l.setStartXY(1, 1); }),
      row<Line>("Segment::setStartXY point", ln, [](Line& l) { l.setStartXY(Point(1, 1)); }),
      row<Line>("Segment::setStartXYZ", ln, [](Line& l) { l.setStartXYZ(1, 1, 1); }),
      row<Line>("Segment::setStart", ln, [](Line& l) { l.setStart(Point(1, 1)); }),
      row<Line>("Segment::setEnd", ln, [](Line& l) { l.setEnd(Point(1, 1)); }),
  };
}

} // namespace

// Pins the answers of a handle with no implementation. Null and empty are different states:
// isEmpty is true for both, but a null handle equals nothing, not even another null one, while two
// default points are equal.
TEST(GeometryHandle, DefaultGeometryIsNullEmptyAndAnswersFallbacks)
{
  const Geometry g;
  EXPECT_TRUE(g.isNull());
  EXPECT_TRUE(g.isEmpty());
  EXPECT_FALSE(g.isValid());
  EXPECT_EQ(g.geometryType(), GeometryType::Geometry);
  EXPECT_EQ(g.type(), GeometryType::Geometry);
  EXPECT_EQ(g.dimension(), 0);
  EXPECT_EQ(g.calculateArea2D(), 0.0);
  EXPECT_EQ(g.calculateLength2D(), 0.0);
  // A query on a null handle still returns an envelope that can be used, empty and without a
  // spatial reference, so callers need no check before asking.
  const Envelope e = g.queryEnvelope();
  EXPECT_TRUE(e.isEmpty());
  EXPECT_TRUE(e.spatialReference().isEmpty());
}

// A move constructor takes the implementation along and leaves the source null, whatever its
// class. The source may still be asked and changed: questions get fallbacks and changes do
// nothing. The fallbacks are not the same for every method, so code that depends on one should
// look it up here.
TEST(GeometryHandle, MovedFromHandleOfEveryKindAnswersFallbacks)
{
  Point p(1, 2);
  Point taken(std::move(p));
  EXPECT_TRUE(p.isNull());
  EXPECT_TRUE(p.isEmpty());
  EXPECT_FALSE(p.isValid());
  // The kind comes from the implementation, not from the handle's class, so a moved-from Point no
  // longer says it is a Point.
  EXPECT_EQ(p.geometryType(), GeometryType::Geometry);
  EXPECT_EQ(p.dimension(), 0);
  EXPECT_TRUE(std::isnan(p.x()));
  EXPECT_FALSE(p.hasZ());
  // x() answers NaN but toQPointF gives (0, 0), so a missing point cannot be told from the origin
  // by its QPointF.
  EXPECT_EQ(p.toQPointF(), QPointF(0, 0));
  p.setX(3); // no implementation: nothing to change
  EXPECT_TRUE(p.isNull());
  EXPECT_TRUE(p.spatialReference().isEmpty());
  // Both calls must return quietly on a null handle. The comparison after them shows that p still
  // equals nothing, not even the point that took its value.
  p.setSpatialReference(SpatialReference(4326));
  p.clear();
  EXPECT_FALSE(p == taken);
  EXPECT_EQ(taken.x(), 1.0);

  Polyline line = three_vertices<Polyline>();
  Polyline line_taken(std::move(line));
  // The fallback counts differ: -1 for points and segments, 0 for paths. A loop up to the count
  // runs zero times either way, but a test for count == 0 holds only for the paths.
  EXPECT_EQ(line.pointCount(), -1);
  EXPECT_EQ(line.pathCount(), 0);
  EXPECT_EQ(line.segmentCount(), -1);
  EXPECT_TRUE(line.points().isEmpty());
  EXPECT_EQ(line.qxy(0), QPointF(0, 0));
  line.lineTo(1, 1);
  EXPECT_TRUE(line.queryEnvelope().isEmpty());

  Envelope env(0, 0, 1, 1);
  Envelope env_taken(std::move(env));
  EXPECT_TRUE(std::isnan(env.xMin()));
  EXPECT_EQ(env.calculateArea2D(), 0.0);
  // Intersecting with a null envelope is answered with false, although env_taken now holds the
  // very box that env had.
  EXPECT_FALSE(env.isIntersecting(env_taken));
  env.offset(1, 1);

  MultiPoint mp = two_points();
  MultiPoint mp_taken(std::move(mp));
  EXPECT_EQ(mp.pointCount(), -1);
  EXPECT_TRUE(mp.point(0).isEmpty());
  mp.add(1, 1);

  Line l = unit_line();
  Line l_taken(std::move(l));
  EXPECT_EQ(l.startX(), 0.0);
  EXPECT_EQ(l.calculateLength2D(), 0.0);
  // The output vectors have one element each before the call; only the returned count, 0, is
  // checked.
  QVector<double> xs(1), ts(1);
  EXPECT_EQ(l.intersectionWithAxis2D(true, 1, xs, ts), 0);
}

// Covers just the operations listed in sharing_rows. A new changing operation is not found by
// itself and needs a row there.
TEST(GeometryHandle, ChangingOneCopyLeavesTheOtherForEveryChangingOperation)
{
  for (const Sharing_row& r : sharing_rows()) {
    SCOPED_TRACE(r.name);
    r.run();
  }
}

// A copy that took its own implementation on a change is shared and
// detached again like any other: each generation keeps its own values, and
// the last holder of each goes on working after the others are gone.
TEST(GeometryHandle, ADetachedCopySharesAndDetachesAgain)
{
  // The reference is set only here and must pass through every detach that follows; the loop at
  // the end checks it on each handle left.
  Point first(1, 2, SpatialReference(3857));
  // Held by pointer so that this generation can be ended in the middle of the test while the
  // others go on.
  auto second = std::make_unique<Point>(first);
  second->setXY(3, 4);
  Point third = *second;
  EXPECT_EQ(third.core(), second->core());
  // third now has its own implementation, which leaves second the only holder of (3, 4).
  third.setXY(5, 6);
  EXPECT_NE(third.core(), second->core());
  Point fourth = third;
  // Ends the implementation that third was copied from. Whatever third and fourth still need must
  // be in their own.
  second.reset();
  // This change takes fourth off the implementation it shares with third. That makes third the
  // sole holder, so its next change needs no new core.
  fourth.setXY(7, 8);
  third.setXY(9, 10);
  // Holding the core pointer does not count as sharing the handle: the next setXY still works in
  // place, and alone then points at a core holding (11, 12).
  const std::shared_ptr<Wexo_ostrel::Geometry::Geometry> alone = third.core();
  third.setXY(11, 12);
  EXPECT_EQ(third.core(), alone) << "a handle alone changes its implementation in place";
  EXPECT_EQ(first.x(), 1.0);
  EXPECT_EQ(fourth.x(), 7.0);
  EXPECT_EQ(third.x(), 11.0);
  for (const Point* p : {&first, &third, &fourth})
    EXPECT_EQ(p->spatialReference().wkid(), 3857);
}

// clear removes the spatial reference as well as the coordinates, and like other changes it does
// so on the copy's own implementation only.
TEST(GeometryHandle, ClearOnOneCopyKeepsTheOtherAndItsSpatialReference)
{
  Point a(1, 2, SpatialReference(3857));
  Point b = a;
  b.clear();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_TRUE(b.spatialReference().isEmpty());
  EXPECT_FALSE(a.isEmpty());
  EXPECT_EQ(a.x(), 1.0);
  EXPECT_EQ(a.spatialReference().wkid(), 3857);
}

// setSpatialReference fills in a missing reference and does not replace one: 4326 is ignored where
// 3857 is set, but taken by the point that has none. It does not transform or relabel.
TEST(GeometryHandle, SetSpatialReferenceKeepsAnExistingOne)
{
  Point a(1, 2, SpatialReference(3857));
  Point b = a;
  b.setSpatialReference(SpatialReference(4326));
  EXPECT_EQ(b.spatialReference().wkid(), 3857);
  EXPECT_NE(a.core(), b.core()) << "setSpatialReference detaches even when it keeps the reference";

  Point none(1, 2);
  none.setSpatialReference(SpatialReference(4326));
  EXPECT_EQ(none.spatialReference().wkid(), 4326);
}

TEST(GeometryHandle, AssignmentBetweenCopiesOfOneGeometryChangesNothing)
{
  Point a(1, 2);
  Point b = a;
  // Both handles already share one implementation, so this move leaves a as it was instead of
  // making it null. Code must not count on the source of a move assignment being null.
  b = std::move(a);
  EXPECT_EQ(a.x(), 1.0);
  EXPECT_EQ(b.x(), 1.0);
  EXPECT_EQ(a.core(), b.core());
  b = b;
  EXPECT_EQ(b.x(), 1.0);

  Point c(5, 6);
  // Here the two hold different implementations, so the move does hand over and a becomes null.
  c = std::move(a);
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(c.x(), 1.0);
}

// The operands are stored as plain Geometry handles, so the comparison starts from the base class
// whatever kind was put in.
TEST(GeometryHandle, BaseEqualityComparesCoreGeometriesAndSpatialReferences)
{
  struct Case {
    const char* name;
    Geometry a;
    Geometry b;
    bool equal;
  };
  // The move leaves moved_from null, and the table copies that null handle. Its row expects false
  // because two handles without an implementation are not equal either.
  Geometry moved_from = Point(1, 1);
  Geometry taker(std::move(moved_from));
  // The equal pairs are built by separate calls and share no core, so a true answer must come from
  // comparing values.
  const Case cases[] = {
      {"different points", Point(1, 2), Point(3, 4), false},
      {"same point", Point(1, 2), Point(1, 2), true},
      {"same point, other reference", Point(1, 2, SpatialReference(4326)), Point(1, 2), false},
      {"point and multipoint", Point(1, 1), two_points(), false},
      {"same multipoints", two_points(), two_points(), true},
      {"multipoint with other points", two_points(), MultiPoint(QList<Point>{Point(1, 1)}), false},
      {"same lines", unit_line(), unit_line(), true},
      {"line and other line", unit_line(), Line(), false},
      {"same multipaths", MultiPath(three_vertices<Polyline>()), MultiPath(three_vertices<Polyline>()), true},
      {"multipaths with other vertices", MultiPath(three_vertices<Polyline>()), MultiPath(Polyline()), false},
      {"default and moved-from", Geometry(), moved_from, false},
      {"two defaults", Geometry(), Geometry(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

// Pins the numbers of the public kinds, the core type each maps to, and the predicates. The
// numbers are written out so that reordering the enumeration or changing the mapping fails here.
TEST(GeometryHandle, KindTableAndPredicates)
{
  struct Case {
    int value;
    int core;
    // Expected answers in the order of the checks below. The groups overlap: value 4 is both point
    // and multi_vertex, and the area kinds, 3 and 6, are linear too.
    bool point, linear, area, segment, multi_vertex, multipath;
  };
  const Case cases[] = {
      {0, 0, false, false, false, false, false, false},  {1, 513, true, false, false, false, false, false},
      {2, 5122, false, true, false, true, false, false}, {3, 3077, false, true, true, false, false, false},
      {4, 8710, true, false, false, false, true, false}, {5, 25607, false, true, false, false, true, true},
      {6, 27656, false, true, true, false, true, true},  {7, 0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto t = static_cast<GeometryType>(c.value);
    EXPECT_EQ(Geometry::coreTypeOf(t), c.core);
    // Core type 0 stands for no core kind and belongs to both values 0 and 7, so it has no single
    // kind to map back to.
    if (c.core != 0) {
      EXPECT_EQ(Geometry::typeOfCore(c.core), t);
    }
    EXPECT_EQ(Geometry::isPoint(t), c.point);
    EXPECT_EQ(Geometry::isLinear(t), c.linear);
    EXPECT_EQ(Geometry::isArea(t), c.area);
    EXPECT_EQ(Geometry::isSegment(t), c.segment);
    EXPECT_EQ(Geometry::isMultiVertex(t), c.multi_vertex);
    EXPECT_EQ(Geometry::isMultipath(t), c.multipath);
  }
  // A core type outside the table maps to the general Geometry kind.
  EXPECT_EQ(Geometry::typeOfCore(5124), GeometryType::Geometry);
  EXPECT_EQ(Geometry::dimensionFromType(GeometryType::Point), 0);
  EXPECT_EQ(Geometry::dimensionFromType(GeometryType::Polyline), 1);
  EXPECT_EQ(Geometry::dimensionFromType(GeometryType::Polygon), 2);
}

TEST(GeometryHandle, WrappingCoreGeometriesSharesThemAndGivesTheirKind)
{
  namespace core = Wexo_ostrel::Geometry;
  // Without a core the result is a null handle, and the spatial reference passed along is dropped
  // with it.
  EXPECT_TRUE(create_geometry_from_core(nullptr, SpatialReference(4326)).isNull());
  EXPECT_TRUE(create_geometry_from_core(nullptr, SpatialReference(4326)).spatialReference().isEmpty());
  // A core exists here, but of a type with no public kind, so the result is null just as for a
  // missing core. A caller that must tell the two apart has to look at the core itself.
  const Geometry arc = create_geometry_from_core(std::make_shared<core::Elliptic_arc>(), SpatialReference());
  EXPECT_TRUE(arc.isNull());
  EXPECT_TRUE(arc.isEmpty());

  // The pointer is kept so that the check can compare addresses: the handle must hold this very
  // object and not a copy of it.
  auto shared_point = std::make_shared<core::Point>(1, 2);
  const Geometry wrapped = create_geometry_from_core(shared_point, SpatialReference(3857));
  EXPECT_EQ(wrapped.core(), shared_point) << "wrapped, not copied";
  EXPECT_EQ(wrapped.geometryType(), GeometryType::Point);
  EXPECT_EQ(wrapped.dimension(), 0);
  EXPECT_EQ(wrapped.spatialReference().wkid(), 3857);
  EXPECT_EQ(Point(wrapped).x(), 1.0);

  auto line = std::make_shared<core::Polyline>();
  // A path from (0, 0) to (3, 4) gives length 5 and upper corners 3 and 4, all exact in double, so
  // plain equality will do.
  line->start_path(0, 0);
  line->line_to(3, 4);
  const Polyline pl(create_geometry_from_core(line, SpatialReference()));
  EXPECT_EQ(pl.pointCount(), 2);
  EXPECT_EQ(pl.calculateLength2D(), 5.0);
  const Envelope e = pl.queryEnvelope();
  EXPECT_EQ(e.xMax(), 3.0);
  EXPECT_EQ(e.yMax(), 4.0);
}

// An envelope shares one block with its core: the core must stay whole for
// whoever still holds it, whichever of handles, copies and sharers go first.
TEST(GeometryHandle, AnEnvelopesCoreOutlivesItsHandlesInEveryOrder)
{
  namespace core = Wexo_ostrel::Geometry;
  // Reads the corners from the core itself, so the answer does not depend on any handle still
  // being there.
  const auto coords = [](const core::Geometry& g) {
    core::Envelope_2D e;
    g.query_envelope(e);
    return std::vector<double>{e.xmin, e.ymin, e.xmax, e.ymax};
  };
  // Four different numbers, so swapped corners or axes would show.
  const std::vector<double> made{1, 2, 3, 4};
  // Three ways for an envelope to get the same box: from the constructor, set later on an empty
  // one, and queried from a line that ends before the envelope is used.
  const std::vector<std::function<Envelope()>> sources = {
      [] { return Envelope(1, 2, 3, 4, SpatialReference(4326)); },
      [] {
        Envelope e{SpatialReference(4326)};
        e.setCoords(1, 2, 3, 4);
        return e;
      },
      [] {
        Polyline line;
        line.startPath(1, 2);
        line.lineTo(3, 4);
        return line.queryEnvelope();
      },
  };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    std::shared_ptr<core::Geometry> kept;
    {
      const Envelope e = sources[i]();
      kept = e.core();
    }
    EXPECT_EQ(coords(*kept), made) << "the core kept after its only handle went";

    Envelope first = sources[i]();
    Envelope copy = first;
    // Not a copy of first but a separate handle over the same core, so it does not count among the
    // holders that decide whether a change detaches.
    const Geometry sharer = create_geometry_from_core(first.core(), SpatialReference());
    // Must come before first is replaced. While first still shares, copy detaches and sharer keeps
    // (1, 2, 3, 4); as the only holder, copy would change the core in place under sharer.
    copy.setCoords(5, 6, 7, 8);
    first = Envelope();
    EXPECT_EQ(coords(*sharer.core()), made) << "a handle over the core of one that went";
    EXPECT_EQ(copy.xMin(), 5.0) << "the changed copy has its own";
    copy = Envelope();
    EXPECT_EQ(Envelope(sharer).yMax(), 4.0);
  }
  EXPECT_TRUE(std::isnan(Envelope().xMin())) << "an envelope without coordinates";
}

// An envelope made by the handles makes its core on the first request: the
// core is the one every later request and every sharer of the handle gets,
// it outlives the handles, a copy changed afterwards takes its own, and
// once it is made the envelope's own changes and answers go through it.
TEST(GeometryHandle, AnEnvelopesCoreMadeOnRequestIsSharedKeptAndFollowed)
{
  namespace core = Wexo_ostrel::Geometry;
  const auto coords = [](const std::shared_ptr<core::Geometry>& g) {
    core::Envelope_2D e;
    g->query_envelope(e);
    return std::vector<double>{e.xmin, e.ymin, e.xmax, e.ymax};
  };
  // Declared outside the block so that it is still held when every handle in there has gone.
  std::shared_ptr<core::Geometry> asked;
  {
    Envelope first(1, 2, 3, 4, SpatialReference(4326));
    Envelope copy = first;
    // Asked through the copy and compared with the first handle's answer, to show that the core
    // goes into the implementation they share.
    asked = copy.core();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(first.core(), asked) << "one core for every sharer";
    EXPECT_EQ(copy.core(), asked) << "made once";

    // first is still shared with copy, so it detaches; asked stays with copy and keeps (1, 2, 3,
    // 4).
    first.setCoords(5, 6, 7, 8);
    EXPECT_NE(first.core(), asked) << "the changed copy took its own";
    EXPECT_EQ(coords(first.core()), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(copy.xMax(), 3.0);

    Envelope moved = std::move(copy);
    EXPECT_EQ(moved.core(), asked);
    // After the move this is the only handle on the implementation, so the change is made in
    // place: (1, 2, 3, 4) inflated by 1 is (0, 1, 4, 5), seen through asked as well. A pointer
    // from core() is thus no snapshot; take a clone to keep a value.
    moved.inflate(1, 1);
    EXPECT_EQ(moved.xMin(), 0.0) << "the sole holder's change reaches its answers";
    EXPECT_EQ(coords(asked), (std::vector<double>{0, 1, 4, 5})) << "and the core it handed out";

    Envelope assigned;
    assigned = moved;
    // Letting go of the shared implementation here makes assigned its only holder, which is what
    // allows the clear below to reach asked.
    moved = first;
    EXPECT_EQ(assigned.core(), asked);
    EXPECT_TRUE(assigned == Envelope(0, 1, 4, 5, SpatialReference(4326)));
    // Empties the shared core in place, so whoever holds only the core pointer sees it become
    // empty too.
    assigned.clear();
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_TRUE(asked->is_empty());
  }
  EXPECT_TRUE(asked->is_empty()) << "the core outlives every handle that shared it";

  // A queried envelope asked for its core after its geometry went.
  Envelope queried;
  {
    Polyline line;
    line.startPath(1, 2);
    line.lineTo(3, 4);
    // The line ends with this block before any core was asked for, so the core must be made from
    // what the envelope itself keeps.
    queried = line.queryEnvelope();
  }
  const Envelope kept_copy = queried;
  const auto later = kept_copy.core();
  queried = Envelope();
  EXPECT_EQ(coords(later), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Envelope(create_geometry_from_core(later, SpatialReference())).yMax(), 4.0);
}

// Every kind made here shares one block with its core, as envelopes do: the
// core must stay whole for whoever still holds it, in every order in which
// a handle, a copy of it, another handle over its core and a plain shared
// pointer to the core let go.
TEST(GeometryHandle, EveryKindsCoreOutlivesItsHandlesInEveryOrder)
{
  namespace core = Wexo_ostrel::Geometry;
  // The kind, the corners and whether it is empty, read from the core.
  const auto state = [](const core::Geometry& g) {
    // An empty core is described by its type alone; corners are read only where there are some.
    if (g.is_empty())
      return std::to_string(g.get_geometry_type()) + " empty";
    core::Envelope_2D e;
    g.query_envelope(e);
    // std::to_string prints six decimals, enough for the whole numbers used here but not for
    // telling nearly equal coordinates apart.
    return std::to_string(g.get_geometry_type()) + " " + std::to_string(e.xmin) + " " + std::to_string(e.ymin) + " " +
           std::to_string(e.xmax) + " " + std::to_string(e.ymax);
  };
  const SpatialReference wgs(4326);
  // Taken by value as a MultiPath, so polylines, polygons and plain multipaths all go through the
  // same calls. The three vertices span the box (1, 2, 3, 4).
  const auto path = [](MultiPath g) {
    g.startPath(1, 2);
    g.lineTo(3, 2);
    g.lineTo(3, 4);
    return Geometry(g);
  };
  // The makers capture wgs and path by reference and must not outlive this test.
  const std::vector<std::pair<std::string, std::function<Geometry()>>> sources = {
      {"empty point", [&] { return Point(wgs); }},
      {"point", [&] { return Point(1, 2, wgs); }},
      {"point with z", [&] { return Point(1, 2, 3, wgs); }},
      {"polyline", [&] { return path(Polyline(wgs)); }},
      {"polygon", [&] { return path(Polygon(wgs)); }},
      {"multipath of rings", [&] { return path(MultiPath(GeometryType::Polygon, wgs)); }},
      {"multipath of lines", [&] { return path(MultiPath(GeometryType::Polyline, wgs)); }},
      {"multipoint",
       [&] {
         MultiPoint points(wgs);
         points.add(1, 2);
         points.add(3, 4);
         return Geometry(points);
       }},
      {"line",
       [&] {
         Line line(wgs);
         line.setStartXY(1, 2);
         // The end point has no spatial reference; the line is still expected to answer 4326, the
         // one it was made with.
         line.setEnd(Point(3, 4));
         return Geometry(line);
       }},
  };
  for (const auto& [name, make] : sources) {
    SCOPED_TRACE(name);
    const std::string made = state(*make().core());
    EXPECT_EQ(make().spatialReference().wkid(), 4326);

    // Holders 0 to 3: the handle, its copy, a handle over its core, the core.
    std::vector<int> order{0, 1, 2, 3};
    // Runs through all 24 orders. next_permutation stops after the last one in sorted order, so
    // the vector must start sorted or some orders would be left out.
    do {
      SCOPED_TRACE(::testing::PrintToString(order));
      // Made anew for each order, since the round before has let everything go. handle and copy
      // share one implementation, sharer has its own over the same core, and kept holds the core
      // alone.
      Geometry handle = make();
      Geometry copy = handle;
      Geometry sharer = create_geometry_from_core(handle.core(), SpatialReference());
      std::shared_ptr<core::Geometry> kept = handle.core();
      bool held[4] = {true, true, true, true};
      for (const int dropped : order) {
        switch (dropped) {
        case 0:
          handle = Geometry();
          break;
        case 1:
          copy = Geometry();
          break;
        case 2:
          sharer = Geometry();
          break;
        default:
          kept.reset();
        }
        held[dropped] = false;
        // Raw pointers, so that the check does not itself keep the core alive. A dropped handle
        // gives null; with order 0, 1, 2, 3, after the first drop only still[0] is null and the
        // other three must read as made.
        const core::Geometry* still[4] = {handle.core().get(), copy.core().get(), sharer.core().get(), kept.get()};
        for (std::size_t h = 0; h < 4; ++h) {
          EXPECT_EQ(still[h] != nullptr, held[h]) << "holder " << h;
          if (still[h]) {
            EXPECT_EQ(state(*still[h]), made) << "holder " << h;
          }
        }
      }
    } while (std::next_permutation(order.begin(), order.end()));

    // A copy that changes takes a core of its own and leaves the block's.
    Geometry handle = make();
    Geometry copy = handle;
    copy.clear();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_TRUE(copy.spatialReference().isEmpty());
    // Assigns a handle from a temporary copy of itself. Both share one implementation, which must
    // not be let go before it is taken again.
    handle = Geometry(handle);
    EXPECT_EQ(state(*handle.core()), made);
    EXPECT_EQ(handle.spatialReference().wkid(), 4326);
  }
}

// Compares each queried envelope with one built by hand from the core's box, first as it stands,
// then through its core and after a change.
TEST(GeometryHandle, EveryKindsEnvelopeIsTheOneItsCornersMakeAndOutlivesItsGeometry)
{
  namespace core = Wexo_ostrel::Geometry;
  const SpatialReference wgs(4326);
  const double inf = std::numeric_limits<double>::infinity();
  // The vertices are (x, 2), (3, y) and (3, 4). With x = 1 and y = 2 the box is (1, 2, 3, 4); with
  // x = -inf and y = inf it is (-inf, 2, 3, inf).
  const auto path = [](MultiPath g, double x, double y) {
    g.startPath(x, 2);
    g.lineTo(3, y);
    g.lineTo(3, 4);
    return Geometry(g);
  };
  // Besides the ordinary kinds this holds the edge cases: empties, geometries without a spatial
  // reference, a negative zero as the smallest x, and infinite corners.
  const std::vector<std::pair<std::string, std::function<Geometry()>>> sources = {
      {"empty point", [&] { return Point(wgs); }},
      {"empty polygon", [&] { return Polygon(wgs); }},
      {"point", [&] { return Point(1, 2, wgs); }},
      {"point without spatial reference", [] { return Point(1, 2); }},
      {"polyline", [&] { return path(Polyline(wgs), 1, 2); }},
      {"polygon", [&] { return path(Polygon(wgs), -0.0, 2); }},
      {"polygon to infinity", [&] { return path(Polygon(wgs), -inf, inf); }},
      {"multipath of rings", [&] { return path(MultiPath(GeometryType::Polygon, wgs), 1, 2); }},
      {"multipoint", [&] { return Geometry(two_points()); }},
      {"line", [&] { return Geometry(unit_line()); }},
      {"envelope", [&] { return Geometry(Envelope(1, 2, 3, 4, wgs)); }},
  };
  // Compares doubles by representation, because == takes -0.0 for 0.0 and never holds for NaN,
  // which an envelope without coordinates answers.
  const auto bits = [](double v) {
    std::uint64_t out = 0;
    std::memcpy(&out, &v, sizeof out);
    return out;
  };
  for (const auto& [name, make] : sources) {
    SCOPED_TRACE(name);
    Envelope expected;
    Envelope envelope;
    {
      const Geometry g = make();
      core::Envelope_2D box;
      g.core()->query_envelope(box);
      // An empty box is not passed on as corners; the expected envelope then carries only the
      // reference.
      expected = box.is_empty() ? Envelope(g.spatialReference())
                                : Envelope(box.xmin, box.ymin, box.xmax, box.ymax, g.spatialReference());
      envelope = g.queryEnvelope();
    }
    // The geometry is gone: the envelope keeps its box and reference.
    EXPECT_EQ(envelope, expected);
    EXPECT_EQ(envelope.spatialReference(), expected.spatialReference());
    EXPECT_EQ(envelope.isEmpty(), expected.isEmpty());
    EXPECT_EQ(envelope.geometryType(), GeometryType::Envelope);
    EXPECT_EQ(bits(envelope.xMin()), bits(expected.xMin()));
    EXPECT_EQ(bits(envelope.yMin()), bits(expected.yMin()));
    EXPECT_EQ(bits(envelope.xMax()), bits(expected.xMax()));
    EXPECT_EQ(bits(envelope.yMax()), bits(expected.yMax()));
    // Its core, made on request, and a change of a copy follow the box.
    ASSERT_TRUE(envelope.core());
    EXPECT_TRUE(envelope.core()->equals(*expected.core()));
    // Taken after the core was made and before the copy changes, so the last check shows that the
    // inflate left the original's box alone.
    const std::uint64_t x_before = bits(envelope.xMin());
    Envelope changed = envelope;
    changed.inflate(1, 1);
    // The same change on both sides: (1, 2, 3, 4) becomes (0, 1, 4, 5), while infinite corners
    // stay infinite.
    expected.inflate(1, 1);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(bits(envelope.xMin()), x_before);
  }
}
