// Multipoints (edits that never throw) and segments and lines (end points,
// crossing an axis, the null Segment()).
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/segment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

TEST(PublicMultiPoint, BuildingAndReading)
{
  // Reading outside the points, here index 0 of an empty multipoint, answers with an empty Point.
  const MultiPoint empty;
  EXPECT_EQ(empty.pointCount(), 0);
  EXPECT_FALSE(empty.hasZ());
  EXPECT_TRUE(empty.point(0).isEmpty());
  EXPECT_EQ(empty.type(), GeometryType::MultiPoint);

  const SpatialReference s(3857);
  // The empty Point in the middle is dropped, so three list entries give two points and index 1
  // holds (3, 3). The spatial reference is taken from the listed points and handed back with each
  // point read.
  const MultiPoint built(QList<Point>{Point(1, 1, s), Point(), Point(3, 3, s)});
  EXPECT_EQ(built.pointCount(), 2);
  EXPECT_EQ(built.spatialReference().wkid(), 3857);
  EXPECT_EQ(built.point(1).toQPointF(), QPointF(3, 3));
  EXPECT_EQ(built.point(1).spatialReference().wkid(), 3857);
  EXPECT_FALSE(built.hasZ()) << "the core's default z of 0 is no z";
  EXPECT_FALSE(built.point(0).hasZ());
  EXPECT_TRUE(built.point(-1).isEmpty());
  EXPECT_EQ(built.queryEnvelope().xMax(), 3.0);

  MultiPoint raised;
  raised.add(1, 2, 3);
  EXPECT_TRUE(raised.hasZ());
  EXPECT_EQ(raised.point(0).z(), 3.0);
}

TEST(PublicMultiPoint, SpatialReferenceComesFromPointsNotCoordinates)
{
  MultiPoint m;
  m.add(1, 1);
  EXPECT_TRUE(m.spatialReference().isEmpty());
  // Adding by coordinates leaves the multipoint without a spatial reference; the first point that
  // carries one supplies it. The empty Point added afterwards is skipped, so the count stays at 2.
  m.add(Point(2, 2, SpatialReference(4326)));
  EXPECT_EQ(m.spatialReference().wkid(), 4326);
  m.add(Point());
  EXPECT_EQ(m.pointCount(), 2);
}

TEST(PublicMultiPoint, IndexesOutsideChangeNothingAndThrowNothing)
{
  MultiPoint m;
  m.add(1, 1);
  m.add(2, 2);
  // With two points, index 2 equals the count and is already outside: insertPoint does not append,
  // only add does.
  m.insertPoint(2, Point(9, 9));
  EXPECT_EQ(m.pointCount(), 2);
  // Index 0 is inside, so the order becomes (9, 9), (1, 1), (2, 2).
  m.insertPoint(0, Point(9, 9));
  EXPECT_EQ(m.pointCount(), 3);
  EXPECT_EQ(m.point(0).toQPointF(), QPointF(9, 9));
  EXPECT_NO_THROW(m.removePoint(-1));
  EXPECT_NO_THROW(m.insertPoint(-1, Point(5, 5)));
  EXPECT_NO_THROW(m.setPoint(-1, Point(5, 5)));
  EXPECT_NO_THROW(m.setXY(-1, 5, 5));
  // Three points are held now, so 3 is the first index past the end for removePoint and setPoint
  // alike.
  m.removePoint(3);
  m.setPoint(3, Point(5, 5));
  EXPECT_EQ(m.pointCount(), 3);
  m.removePoint(0);
  EXPECT_EQ(m.point(0).toQPointF(), QPointF(1, 1));
  m.setXY(0, 4, 4);
  // An empty Point cannot replace an existing one, so the point at index 1 stays (2, 2).
  m.setPoint(1, Point());
  EXPECT_EQ(m.point(0).toQPointF(), QPointF(4, 4));
  EXPECT_EQ(m.point(1).toQPointF(), QPointF(2, 2));
}

TEST(PublicMultiPoint, AddsARangeOfAnother)
{
  MultiPoint source(QList<Point>{Point(1, 1), Point(2, 2), Point(3, 3)});
  struct Case {
    int first, end, added;
  };
  // The range is half open: 1..3 adds the points at 1 and 2. An end of -1 means up to the last
  // point. A reversed range, an end past the three points or a start below 0 adds nothing at all;
  // the range is not clipped to the part that fits.
  for (const Case c : {Case{0, -1, 3}, Case{1, 3, 2}, Case{2, 1, 0}, Case{0, 9, 0}, Case{-2, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.end);
    MultiPoint m;
    EXPECT_NO_THROW(m.add(source, c.first, c.end));
    EXPECT_EQ(m.pointCount(), c.added);
  }
}

TEST(PublicSegment, NullSegmentOnlyTakesASpatialReference)
{
  Segment s;
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(s.startX(), 0.0);
  EXPECT_EQ(s.endY(), 0.0);
  EXPECT_TRUE(s.startXY().isEmpty());
  EXPECT_TRUE(s.queryStart().isEmpty());
  EXPECT_EQ(s.geometryType(), GeometryType::Geometry);
  EXPECT_EQ(s.dimension(), 1);
  EXPECT_FALSE(s.hasZ());
  // The null segment drops the coordinates of each setter but adopts the point's spatial
  // reference, so startX stays 0 while the wkid becomes 4326.
  s.setStart(Point(1, 1, SpatialReference(4326)));
  s.setStartXY(2, 2);
  s.setEnd(Point(3, 3));
  EXPECT_EQ(s.startX(), 0.0);
  EXPECT_EQ(s.spatialReference().wkid(), 4326);
  EXPECT_TRUE(s.queryEnvelope().isEmpty());
  QVector<double> xs(1), ts(1);
  EXPECT_EQ(s.intersectionWithAxis2D(true, 0, xs, ts), 0);
}

TEST(PublicSegment, LineEndsLengthAndEnvelope)
{
  Line l;
  EXPECT_TRUE(l.isEmpty());
  EXPECT_EQ(l.geometryType(), GeometryType::Line);
  EXPECT_TRUE(l.queryEnvelope().isEmpty());
  // A line counts as empty until both ends are set, and only then has it a length and an envelope.
  l.setStart(Point(0, 0));
  EXPECT_TRUE(l.isEmpty()) << "one end set";
  l.setEnd(Point(3, 4));
  EXPECT_EQ(l.calculateLength2D(), 5.0);
  const Envelope e = l.queryEnvelope();
  EXPECT_EQ(e.xMin(), 0.0);
  EXPECT_EQ(e.yMin(), 0.0);
  EXPECT_EQ(e.xMax(), 3.0);
  EXPECT_EQ(e.yMax(), 4.0);
  EXPECT_FALSE(l.isEmpty());
  EXPECT_FALSE(l.hasZ()) << "the ends of 2D points carry no z value";
  EXPECT_TRUE(l.queryEnd().hasZ()) << "queryEnd always carries z and m";
  EXPECT_EQ(l.endXY().toQPointF(), QPointF(3, 4));
  // One end with a z is enough for hasZ, although the other end came from a 2D point.
  l.setStartXYZ(1, 1, 2);
  EXPECT_TRUE(l.hasZ());
  EXPECT_EQ(l.startXYZ().z(), 2.0);
}

// A line whose ends were never set answers every end reading with an empty
// point in its spatial reference, as startXY does, where the readings that
// carry z and m threw for the empty ends.
TEST(PublicSegment, UnsetEndsReadAsEmptyPoints)
{
  // Pointers to the const readers let one loop run the same checks on each, with the reader's name
  // in the trace of a failure.
  const struct {
    const char* what;
    Point (Line::*read)() const;
  } cases[] = {
      {"startXY", &Line::startXY},       {"startXYZ", &Line::startXYZ}, {"endXY", &Line::endXY},
      {"queryStart", &Line::queryStart}, {"queryEnd", &Line::queryEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Line fresh(SpatialReference(4326));
    // Declared outside the assertion because the macro wraps its statement in a block of its own,
    // and the checks below need the result.
    Point end;
    ASSERT_NO_THROW(end = (fresh.*c.read)());
    EXPECT_TRUE(end.isEmpty());
    EXPECT_EQ(end.spatialReference().wkid(), 4326);
  }
  Line half;
  half.setStartXYZ(1, 2, 3);
  EXPECT_EQ(half.startXYZ().z(), 3.0) << "a set end keeps its z";
  EXPECT_TRUE(half.queryEnd().isEmpty());
}

TEST(PublicSegment, EmptyPointKeepsTheLineButLendsItsSpatialReference)
{
  Line l;
  l.setStart(Point(0, 0));
  l.setEnd(Point(3, 4));
  // The line has no spatial reference yet, so it takes 3857 from the empty point. Once it has one,
  // the empty point with 4326 below does not replace it.
  l.setStart(Point(SpatialReference(3857)));
  EXPECT_EQ(l.startX(), 0.0);
  EXPECT_EQ(l.calculateLength2D(), 5.0);
  EXPECT_EQ(l.spatialReference().wkid(), 3857);
  l.setEnd(Point(SpatialReference(4326)));
  EXPECT_EQ(l.spatialReference().wkid(), 3857);
}

TEST(PublicSegment, ClearingALineEmptiesItAndLeavesItsCopies)
{
  Line l(SpatialReference(4326));
  l.setStart(Point(0, 0));
  l.setEnd(Point(3, 4));
  // Taken before clear, so it shows that clearing one handle does not reach a copy that may share
  // its data.
  const Line copy = l;
  l.clear();
  EXPECT_TRUE(l.isEmpty());
  EXPECT_TRUE(l == Line()) << "the same value as a new line";
  EXPECT_TRUE(l.queryEnvelope().isEmpty());
  EXPECT_TRUE(l.spatialReference().isEmpty());
  EXPECT_EQ(copy.calculateLength2D(), 5.0);
  EXPECT_EQ(copy.spatialReference().wkid(), 4326);
  // The end (3, 4) from before the clear must not come back: a single new end leaves the line
  // empty.
  l.setStart(Point(1, 1));
  EXPECT_TRUE(l.isEmpty()) << "one end set again";
  l.setEnd(Point(1, 2));
  EXPECT_EQ(l.calculateLength2D(), 1.0);
}

TEST(PublicSegment, CrossingAnAxis)
{
  // With horizontal true the axis is y = value and coordinate is the x of the crossing; with false
  // the axis is x = value and coordinate is a y. The answer is 1 for a crossing, 0 for none and -1
  // for a line lying on the axis. The parameter is the share of the way from start to end.
  struct Case {
    const char* name;
    QPointF start, end;
    bool horizontal;
    double value;
    int answer;
    double coordinate, parameter;
  };
  // For the vertical axis x=2.5 the line from (0, 0) to (10, 20) is crossed at 2.5 / 10 = 0.25 of
  // its way, where y is 0.25 * 20 = 5.
  const Case cases[] = {
      {"diagonal across y=5", {0, 0}, {10, 10}, true, 5, 1, 5, 0.5},
      {"diagonal below y=20", {0, 0}, {10, 10}, true, 20, 0, 0, 0},
      {"lying on y=5", {0, 5}, {10, 5}, true, 5, -1, 0, 0},
      {"vertical axis x=2.5", {0, 0}, {10, 20}, false, 2.5, 1, 5, 0.25},
      {"parallel to x=3", {0, 0}, {0, 10}, false, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line l;
    l.setStart(Point(c.start));
    l.setEnd(Point(c.end));
    // The 7s mark what was not written. A miss must therefore overwrite element 0 with 0, and
    // element 1 must keep its 7.
    QVector<double> xs{7, 7};
    QVector<double> ts{7, 7};
    EXPECT_EQ(l.intersectionWithAxis2D(c.horizontal, c.value, xs, ts), c.answer);
    // For a line on the axis there is no single crossing, so the contents of element 0 are left
    // unchecked.
    if (c.answer != -1) {
      EXPECT_DOUBLE_EQ(xs[0], c.coordinate);
      EXPECT_DOUBLE_EQ(ts[0], c.parameter);
    }
    EXPECT_EQ(xs[1], 7.0) << "only element 0 is written";
    EXPECT_EQ(ts[1], 7.0);
  }
}

TEST(PublicSegment, CrossingGivesEmptyResultVectorsOneElement)
{
  Line l;
  l.setStart(Point(0, 0));
  l.setEnd(Point(10, 10));
  // Vectors without room are grown to one element, so a caller need not size them first.
  QVector<double> xs, ts;
  EXPECT_EQ(l.intersectionWithAxis2D(true, 5, xs, ts), 1);
  ASSERT_EQ(xs.size(), 1);
  ASSERT_EQ(ts.size(), 1);
  EXPECT_EQ(xs[0], 5.0);
  EXPECT_EQ(ts[0], 0.5);
}
