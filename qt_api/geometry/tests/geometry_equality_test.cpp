// Equality between public geometries must not depend on which side asks or
// on the class of the handle: a Point handle and a plain Geometry handle over
// the same point are one value. The table holds one sample of every kind
// (a value, an equal value built apart, a different value and an empty one)
// and every pair is compared both ways through both handle classes.
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/geometry/segment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Gavlin;

namespace {

struct Kind_samples {
  std::string name;
  // Builds the kind's value: 0 a value, 1 the same value again, 2 another
  // value, 3 an empty one; all in the given spatial reference.
  std::function<Geometry(int, const SpatialReference&)> make;
  // a == b asked through this kind's own handle class on the left.
  std::function<bool(const Geometry&, const Geometry&)> equal_as_kind;
};

template <class Kind>
bool equal_as(const Geometry& a, const Geometry& b)
{
  return Kind(a) == b;
}

Line line_between(double x0, double y0, double x1, double y1, const SpatialReference& sr)
{
  Line l(sr);
  l.setStart(Point(x0, y0, sr));
  l.setEnd(Point(x1, y1, sr));
  return l;
}

const std::vector<Kind_samples>& kinds()
{
  static const std::vector<Kind_samples> table = {
      {"Point",
       [](int which, const SpatialReference& sr) -> Geometry {
         if (which == 3) {
           Point p;
           p.setSpatialReference(sr);
           return p;
         }
         return Point(1, which == 2 ? 3 : 2, sr);
       },
       equal_as<Point>},
      {"Envelope",
       [](int which, const SpatialReference& sr) -> Geometry {
         if (which == 3) {
           Envelope e;
           e.setSpatialReference(sr);
           return e;
         }
         return Envelope(1, 2, which == 2 ? 4 : 3, 3, sr);
       },
       equal_as<Envelope>},
      {"MultiPoint",
       [](int which, const SpatialReference& sr) -> Geometry {
         MultiPoint m(sr);
         if (which != 3) {
           m.add(1, 2);
           m.add(which == 2 ? 5 : 3, 3);
         }
         return m;
       },
       equal_as<MultiPoint>},
      {"Polyline",
       [](int which, const SpatialReference& sr) -> Geometry {
         if (which == 3)
           return Polyline(sr);
         return Polyline({{QPointF(1, 2), QPointF(3, 3), QPointF(which == 2 ? 6 : 1, 5)}}, sr);
       },
       equal_as<Polyline>},
      {"Polygon",
       [](int which, const SpatialReference& sr) -> Geometry {
         if (which == 3)
           return Polygon(sr);
         return Polygon({{QPointF(1, 2), QPointF(3, 3), QPointF(which == 2 ? 6 : 1, 5)}}, sr);
       },
       equal_as<Polygon>},
      {"Line",
       [](int which, const SpatialReference& sr) -> Geometry {
         if (which == 3)
           return Line(sr);
         return line_between(1, 2, which == 2 ? 7 : 3, 3, sr);
       },
       equal_as<Line>},
  };
  return table;
}

// a against b both ways, each side asking once through its kind's handle and
// once through a plain Geometry handle: all answers must be the expected one.
void expect_equality(const Kind_samples& kind_a, const Geometry& a, const Kind_samples& kind_b, const Geometry& b,
                     bool expected, const std::string& what)
{
  const std::string pair = " (" + kind_a.name + ", " + kind_b.name + ")";
  EXPECT_EQ(kind_a.equal_as_kind(a, b), expected) << what << pair << ": " << kind_a.name << " handle first";
  EXPECT_EQ(a == b, expected) << what << pair << ": plain handle first";
  EXPECT_EQ(kind_b.equal_as_kind(b, a), expected) << what << pair << ": " << kind_b.name << " handle first";
  EXPECT_EQ(b == a, expected) << what << pair << ": plain handle second";
  EXPECT_EQ(a != b, !expected) << what << pair << ": inequality";
}

} // namespace

TEST(PublicGeometryEquality, EveryKindAgainstEveryKindBothWays)
{
  const SpatialReference wgs(4326);
  for (const auto& a : kinds()) {
    for (const auto& b : kinds()) {
      const bool same_kind = a.name == b.name;
      expect_equality(a, a.make(0, wgs), b, b.make(1, wgs), same_kind, "equal values");
      expect_equality(a, a.make(0, wgs), b, b.make(2, wgs), false, "different values");
      expect_equality(a, a.make(3, wgs), b, b.make(3, wgs), same_kind, "two empties");
      expect_equality(a, a.make(0, wgs), b, b.make(3, wgs), false, "a value and an empty");
      expect_equality(a, a.make(0, wgs), b, b.make(1, SpatialReference(3857)), false, "other spatial reference");
      expect_equality(a, a.make(3, wgs), b, b.make(3, SpatialReference(3857)), false,
                      "empties in other spatial references");
    }
  }
}

TEST(PublicGeometryEquality, TypedHandlesOnBothSides)
{
  // The faults this guards were in the kinds' own operators: a Point handle
  // refused a plain Geometry over an equal point while the reverse held, and
  // an empty envelope was unequal even to itself.
  const SpatialReference wgs(4326);
  const Point p(1, 2, wgs);
  const Geometry plain_p = Point(1, 2, wgs);
  EXPECT_TRUE(p == plain_p);
  EXPECT_TRUE(plain_p == p);

  const Envelope empty_envelope;
  EXPECT_TRUE(empty_envelope == empty_envelope);
  EXPECT_TRUE(empty_envelope == Envelope());
  EXPECT_TRUE(Envelope() == Geometry(Envelope()));
  EXPECT_FALSE(empty_envelope == Envelope(0, 0, 1, 1));

  const Polyline line({{QPointF(0, 0), QPointF(1, 1)}}, wgs);
  const Geometry plain_line = Polyline({{QPointF(0, 0), QPointF(1, 1)}}, wgs);
  EXPECT_TRUE(line == plain_line);
  EXPECT_TRUE(plain_line == line);

  const Polygon ring({{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}}, wgs);
  const Geometry plain_ring = Polygon({{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}}, wgs);
  EXPECT_TRUE(ring == plain_ring);
  EXPECT_TRUE(plain_ring == ring);
  EXPECT_FALSE(ring == plain_line);
  EXPECT_FALSE(plain_line == ring);

  EXPECT_TRUE(Point() == Point());
  EXPECT_TRUE(Geometry(Point()) == Point());
}

TEST(PublicGeometryEquality, UnboundHandlesEqualNothing)
{
  // A handle without an implementation is no value at all, not an empty one.
  const Geometry unbound;
  EXPECT_FALSE(unbound == Geometry());
  EXPECT_FALSE(unbound == Point());
  EXPECT_FALSE(Point() == unbound);
  EXPECT_FALSE(Polyline() == Polyline(Geometry()));
  EXPECT_FALSE(Polyline(Geometry()) == Polyline());
}
