// Polylines, polygons and the multipath operations they share: building
// path by path, vertex and path readers with their fallbacks and index
// checks, spatial reference adoption, z detection and equality.
#include "qt_api/geometry/multi_path.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/geometry/segment.h"

#include "geometry_test_shapes.h"

#include "common/exception.h"
#include "geometry/geometry_exception.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Gavlin;

TEST(PublicMultiPath, EmptyPolylineAnswersZeroesAndEmptyPoints)
{
  const Polyline p;
  EXPECT_EQ(p.pointCount(), 0);
  EXPECT_EQ(p.pathCount(), 0);
  EXPECT_EQ(p.segmentCount(), 0);
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(p.point(0).isEmpty());
  EXPECT_TRUE(p.queryEnvelope().isEmpty());
  EXPECT_FALSE(p.hasZ());
  EXPECT_EQ(p.type(), GeometryType::Polyline);
  EXPECT_EQ(p.dimension(), 1);
}

TEST(PublicMultiPath, SegmentsOfOpenClosedAndPolygonPaths)
{
  Polyline line = three_vertices<Polyline>();
  EXPECT_EQ(line.pointCount(), 3);
  EXPECT_EQ(line.pathCount(), 1);
  // An open path of 3 vertices has 2 segments; closing it below adds the one from (10, 10) back to
  // (0, 0).
  EXPECT_EQ(line.segmentCount(), 2);
  EXPECT_FALSE(line.isClosedPath(0));
  line.closePathWithLine();
  EXPECT_TRUE(line.isClosedPath(0));
  EXPECT_EQ(line.segmentCount(), 3);
  EXPECT_EQ(line.segmentCount(0), 3);

  const Polygon ring = three_vertices<Polygon>();
  // A polygon path counts its closing segment without any call to close it.
  EXPECT_EQ(ring.segmentCount(), 3);
  // Half of 10 * 10. The sign depends on the ring's direction, which is not what this checks,
  // hence the absolute value.
  EXPECT_EQ(std::abs(ring.calculateArea2D()), 50.0);
  EXPECT_EQ(ring.calculateRingArea2D(0), ring.calculateArea2D());
  EXPECT_EQ(ring.calculateRingArea2D(1), 0.0);
  EXPECT_EQ(ring.dimension(), 2);

  Polyline empty;
  // An empty polyline throws here, whereas a handle without a core multipath lets the same call
  // pass, as a later test shows.
  EXPECT_THROW(empty.closePathWithLine(), Wexo_ostrel::Geometry::Empty_geometry_exception);
}

TEST(PublicMultiPath, VertexReadersOutOfRange)
{
  const Polyline p = three_vertices<Polyline>(SpatialReference(3857));
  EXPECT_EQ(p.qxy(1), QPointF(10, 0));
  EXPECT_EQ(p.Qpoint(2), QPointF(10, 10));
  EXPECT_EQ(p.getXY(1).toQPointF(), QPointF(10, 0));
  EXPECT_EQ(p.getXY(1).spatialReference().wkid(), 3857);
  EXPECT_TRUE(p.point(1).hasZ()) << "point() always carries z and m";
  EXPECT_EQ(p.points().size(), 3);
  EXPECT_EQ(p.xyz(2).toQPointF(), QPointF(10, 10));

  // Past the end, the QPointF readers answer (0, 0), which looks just like a real vertex at the
  // origin. The readers that return a Point answer an empty one, so only those let a caller tell
  // the difference.
  EXPECT_EQ(p.qxy(5), QPointF(0, 0));
  EXPECT_EQ(p.Qpoint(5), QPointF(0, 0));
  // Index 3 equals the vertex count, the first index out of range.
  EXPECT_TRUE(p.getXY(3).isEmpty());
  EXPECT_TRUE(p.point(3).isEmpty());
  EXPECT_TRUE(p.xyz(3).isEmpty());
  // A negative index is not covered by the fallback and throws.
  EXPECT_THROW(p.qxy(-1), Wexo_ostrel::Common::Out_of_range_exception);
  EXPECT_EQ(p.pathIndexFromPointIndex(2), 0);
  EXPECT_EQ(p.pathIndexFromPointIndex(3), -1);
}

TEST(PublicMultiPath, PathIndexesOutsideTheGeometryAnswerFallbacksOrChangeNothing)
{
  Polyline p = three_vertices<Polyline>();
  // One index below the range, one just past the only path, and one far off. The same polyline
  // goes through all three rounds, so a stray edit in one round also shows in the next.
  for (int path : {-1, 1, 7}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(p.pathSize(path), 0);
    EXPECT_EQ(p.pathStart(path), 0);
    EXPECT_EQ(p.pathEnd(path), 0);
    EXPECT_FALSE(p.isClosedPath(path));
    // The segment count answers -1 for a path that does not exist, unlike the size, start and end
    // above, which answer 0.
    EXPECT_EQ(p.segmentCount(path), -1);
    p.reversePath(path);
    p.removePath(path);
    p.insertPoint(path, 0, Point(1, 1));
    p.insertPoint(path, 0, QPointF(1, 1));
    p.removePoint(path, 0);
    p.addPath(three_vertices<Polyline>(), path, true);
    p.insertPoints(path, 0, three_vertices<Polyline>(), 0, 0, 1, true);
    EXPECT_EQ(p.pointCount(), 3);
    EXPECT_EQ(p.qxy(0), QPointF(0, 0));
  }
  EXPECT_EQ(p.pathSize(0), 3);
  // The end is one past the last vertex: start 0 plus size 3.
  EXPECT_EQ(p.pathEnd(0), 3);
}

TEST(PublicMultiPath, ListFormsOfInsertPathCheckTheirRange)
{
  const QList<QPointF> xy{{1, 1}, {2, 2}, {3, 3}};
  // Only the first point is given a spatial reference; the check on b below depends on that.
  const QList<Point> points{Point(1, 1, SpatialReference(4326)), Point(2, 2), Point(3, 3)};
  struct Case {
    int first, count;
    int added;
  };
  // A range that does not fit is refused whole, not shortened: {0, 4} adds nothing rather than 3,
  // and {2, 2} would end at 4 in a list of 3. {1, 2} ends exactly at 3 and is taken.
  const Case cases[] = {{0, 3, 3}, {1, 2, 2}, {-1, 2, 0}, {0, -1, 0}, {2, 2, 0}, {0, 4, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
    Polyline a;
    // Here -1 is a valid path position and the path is added, unlike in addPath() and
    // insertPoint(), where the test above expects -1 to change nothing.
    a.insertPath(-1, xy, c.first, c.count, true);
    EXPECT_EQ(a.pointCount(), c.added);
    Polyline b;
    b.insertPath(-1, points, c.first, c.count, true);
    EXPECT_EQ(b.pointCount(), c.added);
    // For {1, 2} the inserted points carry no reference, yet b must have one, so it comes from the
    // first point of the list even when that lies outside the range. A refused range must leave
    // the reference empty.
    EXPECT_EQ(b.spatialReference().isEmpty(), c.added == 0);
  }
  Polyline empty;
  empty.insertPath(-1, QList<QPointF>(), 0, 2, true);
  EXPECT_EQ(empty.pointCount(), 0);
  // The empty middle list makes no path, so vertex 2 is the first one of the third list.
  Polyline from_lists({{QPointF(0, 0), QPointF(1, 1)}, {}, {QPointF(5, 5), QPointF(6, 6)}}, SpatialReference());
  EXPECT_EQ(from_lists.pathCount(), 2);
  EXPECT_EQ(from_lists.qxy(2), QPointF(5, 5));
  const Polygon from_points(QList<QList<Point>>{{Point(0, 0, SpatialReference(3857)), Point(1, 0), Point(1, 1)}});
  EXPECT_EQ(from_points.pointCount(), 3);
  EXPECT_EQ(from_points.spatialReference().wkid(), 3857);
}

TEST(PublicMultiPath, SetPointOutsideChangesNothingAndThrowsNothing)
{
  Polyline p = three_vertices<Polyline>();
  EXPECT_NO_THROW(p.setPoint(5, Point(7, 7)));
  // Writing at -1 is ignored, although reading with qxy(-1) throws.
  EXPECT_NO_THROW(p.setPoint(-1, Point(7, 7)));
  EXPECT_NO_THROW(p.setPoint(5, QPointF(7, 7)));
  p.setXYZ(5, Point(7, 7, 7, SpatialReference()));
  EXPECT_EQ(p.pointCount(), 3);
  EXPECT_EQ(p.qxy(2), QPointF(10, 10));
  p.setPoint(2, QPointF(7, 7));
  EXPECT_EQ(p.qxy(2), QPointF(7, 7));
}

TEST(PublicMultiPath, AdoptsTheFirstSpatialReferenceItMeets)
{
  Polyline p;
  p.startPath(0, 0);
  p.lineTo(Point(1, 1, SpatialReference(3857)));
  EXPECT_EQ(p.spatialReference().wkid(), 3857);
  // A later, different reference does not replace the one already adopted.
  p.lineTo(Point(2, 2, SpatialReference(4326)));
  EXPECT_EQ(p.spatialReference().wkid(), 3857);

  Polyline bare;
  // lineTo() works before any startPath(). Neither call brings a reference, so the polyline stays
  // without one until the envelope supplies it.
  bare.lineTo(QPointF(1, 1));
  bare.startPath(0, 0);
  EXPECT_TRUE(bare.spatialReference().isEmpty());
  bare.addEnvelope(Envelope(0, 0, 1, 1, SpatialReference(4326)), false);
  EXPECT_EQ(bare.spatialReference().wkid(), 4326);
}

TEST(PublicMultiPath, ZIsTheAttributeNotTheDefaultValue)
{
  Polyline flat = three_vertices<Polyline>();
  // The answer comes from the polyline, not from a vertex: point() on such a flat polyline still
  // returns a point with z.
  EXPECT_FALSE(flat.hasZ());
  EXPECT_FALSE(flat.hasM());
  Polyline raised;
  raised.startPath(Point(0, 0, 5, SpatialReference()));
  raised.lineTo(Point(1, 1, 6, SpatialReference()));
  EXPECT_TRUE(raised.hasZ());
  EXPECT_EQ(raised.xyz(1).z(), 6.0);
}

TEST(PublicMultiPath, MadeForAType)
{
  const MultiPath polygon(GeometryType::Polygon);
  EXPECT_EQ(polygon.geometryType(), GeometryType::Polygon);
  EXPECT_EQ(polygon.dimension(), 2);
  const MultiPath for_point(GeometryType::Point);
  // A type that is not a multipath falls back to a polyline.
  EXPECT_EQ(for_point.geometryType(), GeometryType::Polyline);
  EXPECT_EQ(for_point.dimension(), 1);
}

TEST(PublicMultiPath, EditingAndComposition)
{
  Polyline p = three_vertices<Polyline>();
  p.add(three_vertices<Polyline>(), false);
  EXPECT_EQ(p.pathCount(), 2);
  p.removePath(1);
  // Inserts before vertex 1, so (10, 0) moves to index 2 and comes back to 1 once the new point is
  // removed.
  p.insertPoint(0, 1, Point(5, 0));
  EXPECT_EQ(p.qxy(1), QPointF(5, 0));
  p.removePoint(0, 1);
  EXPECT_EQ(p.qxy(1), QPointF(10, 0));
  p.reverseAllPaths();
  EXPECT_EQ(p.qxy(0), QPointF(10, 10));

  Line l;
  l.setStart(Point(0, 0));
  l.setEnd(Point(3, 4));
  Polyline from_segments;
  // The flag asks for a new path. With false an empty polyline still gets its first path, and the
  // next segment extends it; only true starts the second.
  from_segments.addSegment(l, false);
  EXPECT_EQ(from_segments.pointCount(), 2);
  from_segments.addSegment(l, false);
  EXPECT_EQ(from_segments.pathCount(), 1);
  from_segments.addSegment(l, true);
  EXPECT_EQ(from_segments.pathCount(), 2);
  Polyline not_a_line;
  // A default Segment holds no line, so nothing is added even when a new path is asked for.
  not_a_line.addSegment(Segment(), true);
  EXPECT_EQ(not_a_line.pointCount(), 0);
}

TEST(PublicMultiPath, EqualityIsPerKind)
{
  EXPECT_TRUE(three_vertices<Polyline>() == three_vertices<Polyline>());
  // The vertices are the same, so only the kind can make these differ, and it must do so in both
  // orders.
  EXPECT_FALSE(three_vertices<Polyline>() == three_vertices<Polygon>());
  EXPECT_FALSE(three_vertices<Polygon>() == three_vertices<Polyline>());
  EXPECT_TRUE(three_vertices<Polygon>() == three_vertices<Polygon>());
  EXPECT_FALSE(three_vertices<Polyline>(SpatialReference(4326)) == three_vertices<Polyline>());
  // An empty polyline is not equal to a handle that has no core multipath at all.
  EXPECT_FALSE(Polyline() == Polyline(Geometry()));
}

TEST(PublicMultiPath, HandleWithoutCoreMultipathAnswersFallbacks)
{
  Polyline p{Geometry()};
  // -1 sets this state apart from an empty polyline, which answers 0. pathCount() answers 0 in
  // both, so it cannot tell them apart.
  EXPECT_EQ(p.pointCount(), -1);
  EXPECT_EQ(p.pathCount(), 0);
  EXPECT_EQ(p.segmentCount(), -1);
  EXPECT_EQ(p.segmentCount(0), -1);
  EXPECT_TRUE(p.getXY(0).isEmpty());
  EXPECT_EQ(p.qxy(0), QPointF(0, 0));
  EXPECT_TRUE(p.points().isEmpty());
  EXPECT_FALSE(p.hasZ());
  EXPECT_EQ(p.calculateLength2D(), 0.0);
  EXPECT_TRUE(p.queryEnvelope().isEmpty());
  EXPECT_NO_THROW(p.closePathWithLine());
  p.lineTo(Point(1, 1, SpatialReference(4326)));
  EXPECT_EQ(p.pointCount(), -1);
  EXPECT_EQ(p.spatialReference().wkid(), 4326) << "only the adoption happens";
}

// lineTo appends through the core polyline, which keeps its write position
// between appends. Whoever holds the core may swap or move other storage
// into it meanwhile: the handle's next vertices must extend what the core
// then holds, and the storage it gave away must stay as it was.
TEST(PublicMultiPath, LineToAfterTheCoreIsSwappedOrMovedThroughItsAccessor)
{
  namespace core = Wexo_ostrel::Geometry;
  // Builds vertices (0, y) to (n - 1, y) in one path, reserving more room than they need. The
  // distinct y values show below whose storage a vertex came from.
  auto being_built = [](double y, int n) {
    core::Polyline p;
    p.reserve(32);
    p.start_path(0.0, y);
    for (int i = 1; i < n; ++i)
      p.line_to(i, y);
    return p;
  };
  Polyline line;
  line.startPath(0, 0);
  // These appends go through the handle first, so the core already has a write position when its
  // storage is exchanged.
  for (int i = 1; i < 4; ++i)
    line.lineTo(i, 0);
  // Shares the core with line, so a change made through held is what line sees next.
  const auto held = std::static_pointer_cast<core::Polyline>(line.core());
  ASSERT_NE(held, nullptr);

  core::Polyline other = being_built(10.0, 3);
  held->swap(other);
  // The core now holds the 3 vertices at y = 10, so this must become the fourth, at index 3.
  line.lineTo(20, 10);
  ASSERT_EQ(line.pointCount(), 4);
  EXPECT_EQ(line.point(3).x(), 20.0);
  EXPECT_EQ(line.point(2).x(), 2.0);
  EXPECT_EQ(line.point(2).y(), 10.0);
  ASSERT_EQ(other.get_point_count(), 4) << "the swapped-out storage is left alone";
  // The 4 vertices at y = 0 went to other; an append through the old write position would have
  // shown up there.
  EXPECT_EQ(other.get_xy(3), core::Point_2D(3.0, 0.0));

  *held = being_built(30.0, 5);
  // The move assignment put 5 vertices at y = 30 in the core, so this one must land at index 5,
  // behind (4, 30).
  line.lineTo(40, 30);
  ASSERT_EQ(line.pointCount(), 6);
  EXPECT_EQ(line.point(5).x(), 40.0);
  EXPECT_EQ(line.point(4).x(), 4.0);
  EXPECT_EQ(line.point(4).y(), 30.0);
  // The append continues the path that was moved in and does not open another.
  EXPECT_EQ(line.pathCount(), 1);
}
