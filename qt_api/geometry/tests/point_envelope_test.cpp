// Points and envelopes: construction, readers and their fallbacks, z and m,
// corners, intersection and re-centring.
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"

#include "common/exception.h"

#include <QGeoCoordinate>
#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

namespace {

void expect_rect(const Envelope& e, double xmin, double ymin, double xmax, double ymax)
{
  EXPECT_EQ(e.xMin(), xmin);
  EXPECT_EQ(e.yMin(), ymin);
  EXPECT_EQ(e.xMax(), xmax);
  EXPECT_EQ(e.yMax(), ymax);
}

} // namespace

TEST(PublicPoint, DefaultPointIsEmptyButNotNull)
{
  const Point p;
  EXPECT_TRUE(p.isEmpty());
  EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(std::isnan(p.x()));
  EXPECT_TRUE(std::isnan(p.y()));
  EXPECT_TRUE(std::isnan(p.z()));
  EXPECT_FALSE(p.hasZ());
  EXPECT_TRUE(std::isnan(p.toQPointF().x()));
  EXPECT_TRUE(std::isnan(p.toQPointF().y()));
  EXPECT_EQ(p.type(), GeometryType::Point);
  EXPECT_EQ(p.dimension(), 0);
  EXPECT_TRUE(p.queryEnvelope().isEmpty());
}

TEST(PublicPoint, ConstructionsAndZ)
{
  Point xy(1, 2);
  EXPECT_FALSE(xy.hasZ());
  xy.setZ(3);
  EXPECT_TRUE(xy.hasZ());
  EXPECT_EQ(xy.z(), 3.0);

  const Point xyz(1, 2, 3, SpatialReference(3857));
  EXPECT_TRUE(xyz.hasZ());
  EXPECT_EQ(xyz.z(), 3.0);
  EXPECT_EQ(xyz.spatialReference().wkid(), 3857);

  const Point geo(QGeoCoordinate(50, 8, 200));
  EXPECT_EQ(geo.x(), 8.0);
  EXPECT_EQ(geo.y(), 50.0);
  EXPECT_FALSE(geo.hasZ());
  EXPECT_EQ(geo.spatialReference().wkid(), 4326);

  const Point q(QPointF(4, 5), SpatialReference(4326));
  EXPECT_EQ(q.toQPointF(), QPointF(4, 5));

  Point m(1, 2);
  EXPECT_FALSE(m.hasM());
  m.setM(7);
  EXPECT_TRUE(m.hasM());
  EXPECT_EQ(m.m(), 7.0);

  const Envelope box = Point(3, 4, SpatialReference(4326)).queryEnvelope();
  expect_rect(box, 3, 4, 3, 4);
  EXPECT_EQ(box.spatialReference().wkid(), 4326);
}

TEST(PublicPoint, PointOverAnotherKindForwardsItsTypeAndIgnoresChanges)
{
  Polyline line;
  line.startPath(0, 0);
  line.lineTo(1, 1);
  Point p(line);
  EXPECT_EQ(p.type(), GeometryType::Polyline);
  EXPECT_TRUE(std::isnan(p.x()));
  EXPECT_EQ(p.toQPointF(), QPointF(0, 0));
  p.setX(5);
  EXPECT_TRUE(std::isnan(p.x()));
  EXPECT_EQ(Polyline(p).pointCount(), 2);
  EXPECT_EQ(line.pointCount(), 2);
}

TEST(PublicPoint, Equality)
{
  EXPECT_TRUE(Point(1, 2, SpatialReference(4326)) == Point(1, 2, SpatialReference(4326)));
  EXPECT_FALSE(Point(1, 2, SpatialReference(4326)) == Point(1, 2, SpatialReference(3857)));
  EXPECT_FALSE(Point(1, 2) == Point(1, 3));
  EXPECT_TRUE(Point() == Point()) << "two empty points are one value";
  EXPECT_TRUE(Point(1, 2) == Geometry(Point(1, 2))) << "the handle's class does not matter";
}

TEST(PublicEnvelope, DefaultEnvelopeIsEmpty)
{
  const Envelope e;
  EXPECT_TRUE(e.isEmpty());
  EXPECT_FALSE(e.isNull());
  EXPECT_TRUE(std::isnan(e.width()));
  EXPECT_EQ(e.calculateArea2D(), 0.0);
  EXPECT_EQ(e.calculateLength2D(), 0.0);
  EXPECT_FALSE(e.isIntersecting(Envelope(0, 0, 10, 10)));
  EXPECT_FALSE(Envelope(0, 0, 10, 10).isIntersecting(e));
  EXPECT_EQ(e.dimension(), 2);
  EXPECT_EQ(e.geometryType(), GeometryType::Envelope);
  EXPECT_TRUE(e == Envelope()) << "two empty envelopes are one value";
}

TEST(PublicEnvelope, MeasuresAndCorners)
{
  const Envelope e(0, 0, 10, 5, SpatialReference(3857));
  EXPECT_EQ(e.center().x(), 5.0);
  EXPECT_EQ(e.center().y(), 2.5);
  EXPECT_EQ(e.center().spatialReference().wkid(), 3857);
  EXPECT_EQ(e.calculateArea2D(), 50.0);
  EXPECT_EQ(e.calculateLength2D(), 30.0);
  EXPECT_EQ(e.upperLeft().toQPointF(), QPointF(0, 5));
  EXPECT_EQ(e.lowerLeft().toQPointF(), QPointF(0, 0));
  EXPECT_EQ(e.lowerRight().toQPointF(), QPointF(10, 0));
  EXPECT_EQ(e.upperRight().toQPointF(), QPointF(10, 5));
  const QPointF corners[] = {{0, 0}, {0, 5}, {10, 5}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Point c = e.queryCornerByVal(i);
    EXPECT_EQ(c.toQPointF(), corners[i]);
    EXPECT_TRUE(c.hasZ());
    EXPECT_TRUE(c.hasM());
    EXPECT_EQ(c.spatialReference().wkid(), 3857);
  }
  EXPECT_THROW(e.queryCornerByVal(4), Wexo_ostrel::Common::Out_of_range_exception);
  expect_rect(e.queryEnvelope(), 0, 0, 10, 5);
  EXPECT_EQ(Envelope(Point(3, 4)).calculateArea2D(), 0.0);
  expect_rect(Envelope(Point(5, 5), 4, 2), 3, 4, 7, 6);
}

TEST(PublicEnvelope, IntersectClipsOrEmpties)
{
  struct Case {
    const char* name;
    Envelope other;
    bool result;
    bool empty_after;
    double xmin, ymin, xmax, ymax;
  };
  const Case cases[] = {
      {"overlap", Envelope(5, 5, 20, 20), true, false, 5, 5, 10, 10},
      {"apart", Envelope(11, 11, 12, 12), false, true, 0, 0, 0, 0},
      {"empty other", Envelope(), false, false, 0, 0, 10, 10},
      {"shared edge", Envelope(10, 0, 20, 10), true, false, 10, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Envelope e(0, 0, 10, 10);
    EXPECT_EQ(e.isIntersecting(c.other), c.result);
    EXPECT_EQ(e.intersect(c.other), c.result);
    EXPECT_EQ(e.isEmpty(), c.empty_after);
    if (!c.empty_after)
      expect_rect(e, c.xmin, c.ymin, c.xmax, c.ymax);
  }
}

TEST(PublicEnvelope, ChangesInPlace)
{
  Envelope e(0, 0, 10, 10);
  e.centerAt(Point(5, 5), -2, 4);
  expect_rect(e, 4, 3, 6, 7);
  e.centerAt(Point(), 1, 1);
  EXPECT_TRUE(e.isEmpty());

  Envelope m(0, 0, 1, 1);
  m.merge(Envelope(5, 5, 6, 6));
  expect_rect(m, 0, 0, 6, 6);
  m.merge(Point(-1, 8));
  expect_rect(m, -1, 0, 6, 8);
  m.inflate(1, 1);
  expect_rect(m, -2, -1, 7, 9);
  m.offset(2, 1);
  expect_rect(m, 0, 0, 9, 10);
  m.centerAt(Point(0, 0));
  EXPECT_EQ(m.centerX(), 0.0);
  EXPECT_EQ(m.centerY(), 0.0);

  Envelope untouched;
  untouched.offset(1, 1);
  EXPECT_TRUE(untouched.isEmpty());
}

TEST(PublicEnvelope, HandleOverAnotherKindAnswersNaNAndIgnoresChanges)
{
  Envelope e(Point(1, 2));
  e = Geometry(Point(1, 2));
  EXPECT_TRUE(std::isnan(e.xMin()));
  e.setCoords(0, 0, 1, 1);
  EXPECT_TRUE(std::isnan(e.xMin()));
  EXPECT_FALSE(e.intersect(Envelope(0, 0, 1, 1)));
}

TEST(PublicEnvelope, EqualityIsByValuesAndSpatialReference)
{
  EXPECT_TRUE(Envelope(0, 0, 1, 1) == Envelope(0, 0, 1, 1));
  EXPECT_FALSE(Envelope(0, 0, 1, 1) == Envelope(0, 0, 1, 2));
  EXPECT_FALSE(Envelope(0, 0, 1, 1, SpatialReference(4326)) == Envelope(0, 0, 1, 1));
  EXPECT_TRUE(Envelope(0, 0, 1, 1) != Envelope(0, 0, 2, 1));
}
