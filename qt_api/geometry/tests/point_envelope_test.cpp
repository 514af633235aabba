// Points and envelopes: construction, readers and their fallbacks, z and m,
// corners, intersection and re-centring.
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"

#include "common/exception.h"
#include "geometry/envelope.h"

#include <QGeoCoordinate>
#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Gavlin;

namespace {

// The comparison is exact, and NaN equals nothing, so an empty envelope fails here whatever is
// expected. Check emptiness with isEmpty instead.
void expect_rect(const Envelope& e, double xmin, double ymin, double xmax, double ymax)
{
  EXPECT_EQ(e.xMin(), xmin);
  EXPECT_EQ(e.yMin(), ymin);
  EXPECT_EQ(e.xMax(), xmax);
  EXPECT_EQ(e.yMax(), ymax);
}

// Every reading of an envelope, in a fixed order, with NaN as a value of
// its own so that two answers compare whole.
std::vector<std::string> answers_of(const Envelope& e)
{
  // Flags, enums and ids are cast to double so that one list holds them all. The order matters
  // only in being the same for both envelopes compared.
  std::vector<double> numbers{e.xMin(),
                              e.yMin(),
                              e.xMax(),
                              e.yMax(),
                              e.width(),
                              e.height(),
                              e.centerX(),
                              e.centerY(),
                              e.center().x(),
                              e.center().y(),
                              e.lowerLeft().x(),
                              e.upperRight().y(),
                              e.calculateArea2D(),
                              e.calculateLength2D(),
                              static_cast<double>(e.isEmpty()),
                              static_cast<double>(e.isValid()),
                              static_cast<double>(e.isNull()),
                              static_cast<double>(e.dimension()),
                              static_cast<double>(e.geometryType()),
                              static_cast<double>(e.spatialReference().wkid())};
  // The envelope of the envelope is read too, since it is a separate object that could lose the
  // box or the spatial reference.
  const Envelope q = e.queryEnvelope();
  numbers.insert(numbers.end(), {q.xMin(), q.yMin(), q.xMax(), q.yMax(), static_cast<double>(q.isEmpty()),
                                 static_cast<double>(q.spatialReference().wkid())});
  std::vector<std::string> out;
  // NaN would differ from itself as a number, so it is compared as text. std::to_string keeps six
  // decimals, which is the precision of the comparison; infinities come out as inf and -inf.
  for (const double n : numbers)
    out.push_back(std::isnan(n) ? "nan" : std::to_string(n));
  // The corners of an empty envelope raise the core's exception.
  for (int i = 0; i < 4; ++i) {
    // The corner is fetched before anything is pushed, so each index adds either five numbers or
    // one line with the error text. Two envelopes thus agree only if they fail at the same corners
    // with the same message.
    try {
      const Point c = e.queryCornerByVal(i);
      for (const double n : {c.x(), c.y(), c.z(), c.m(), static_cast<double>(c.spatialReference().wkid())})
        out.push_back(std::isnan(n) ? "nan" : std::to_string(n));
    } catch (const std::exception& error) {
      out.push_back(std::string("raises ") + error.what());
    }
  }
  return out;
}

} // namespace

TEST(PublicPoint, DefaultPointIsEmptyButNotNull)
{
  // Empty and null are separate states: a default point has a geometry behind it, whose
  // coordinates read as NaN.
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
  // Setting z on a 2D point turns it into one with z; setM does the same for m further down.
  xy.setZ(3);
  EXPECT_TRUE(xy.hasZ());
  EXPECT_EQ(xy.z(), 3.0);

  const Point xyz(1, 2, 3, SpatialReference(3857));
  EXPECT_TRUE(xyz.hasZ());
  EXPECT_EQ(xyz.z(), 3.0);
  EXPECT_EQ(xyz.spatialReference().wkid(), 3857);

  // QGeoCoordinate takes latitude first, so 50 becomes y and the longitude 8 becomes x. The
  // altitude of 200 is not carried over as z, and the spatial reference is set to 4326.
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

  // The envelope of a single point has no extent, (3, 4) to (3, 4), but is not empty and keeps the
  // point's spatial reference.
  const Envelope box = Point(3, 4, SpatialReference(4326)).queryEnvelope();
  expect_rect(box, 3, 4, 3, 4);
  EXPECT_EQ(box.spatialReference().wkid(), 4326);
}

TEST(PublicPoint, PointOverAnotherKindForwardsItsTypeAndIgnoresChanges)
{
  Polyline line;
  line.startPath(0, 0);
  line.lineTo(1, 1);
  // The Point handle now stands over a polyline. Its x reads NaN as for an empty point, but
  // toQPointF falls back to (0, 0), where an empty point gives NaN.
  Point p(line);
  EXPECT_EQ(p.type(), GeometryType::Polyline);
  EXPECT_TRUE(std::isnan(p.x()));
  EXPECT_EQ(p.toQPointF(), QPointF(0, 0));
  // The setter finds no point to change, so both the handle and the original line still hold two
  // points.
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
  // An empty envelope has a NaN width, yet its area and length are 0, and it intersects nothing,
  // whichever side it stands on.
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
  // The length of an envelope is its perimeter, 2 * (10 + 5) = 30.
  EXPECT_EQ(e.calculateLength2D(), 30.0);
  EXPECT_EQ(e.upperLeft().toQPointF(), QPointF(0, 5));
  EXPECT_EQ(e.lowerLeft().toQPointF(), QPointF(0, 0));
  EXPECT_EQ(e.lowerRight().toQPointF(), QPointF(10, 0));
  EXPECT_EQ(e.upperRight().toQPointF(), QPointF(10, 5));
  // Corner indexes run clockwise from the lower left: lower left, upper left, upper right, lower
  // right. Corners read this way carry z and m even when the envelope was made from plain 2D
  // values.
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
  // Built from a centre, a width and a height: 5 - 2 to 5 + 2 in x and 5 - 1 to 5 + 1 in y.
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
  // Boxes that lie apart empty the envelope, while an empty other box also answers false but
  // leaves it as it was. Touching counts as intersecting: the shared edge leaves a box of zero
  // width at x = 10 that is not empty.
  const Case cases[] = {
      {"overlap", Envelope(5, 5, 20, 20), true, false, 5, 5, 10, 10},
      {"apart", Envelope(11, 11, 12, 12), false, true, 0, 0, 0, 0},
      {"empty other", Envelope(), false, false, 0, 0, 10, 10},
      {"shared edge", Envelope(10, 0, 20, 10), true, false, 10, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case because intersect clips in place. For the same reason isIntersecting
    // is asked first, on the whole box.
    Envelope e(0, 0, 10, 10);
    EXPECT_EQ(e.isIntersecting(c.other), c.result);
    EXPECT_EQ(e.intersect(c.other), c.result);
    EXPECT_EQ(e.isEmpty(), c.empty_after);
    // An emptied box reads as NaN, so the zeros in its row are only fillers.
    if (!c.empty_after)
      expect_rect(e, c.xmin, c.ymin, c.xmax, c.ymax);
  }
}

TEST(PublicEnvelope, ChangesInPlace)
{
  Envelope e(0, 0, 10, 10);
  // The sign of a size is ignored: a width of -2 around 5 gives 4 to 6, and the height of 4 gives
  // 3 to 7.
  e.centerAt(Point(5, 5), -2, 4);
  expect_rect(e, 4, 3, 6, 7);
  // Centring at an empty point empties the envelope, even with a size given.
  e.centerAt(Point(), 1, 1);
  EXPECT_TRUE(e.isEmpty());

  // Each change below starts from the box the one before it left. Inflating by 1 moves each side
  // outwards, from (-1, 0, 6, 8) to (-2, -1, 7, 9), and the offset (2, 1) then shifts it to (0, 0,
  // 9, 10).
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
  // Constructing from a Point makes a real envelope; assigning a Geometry instead puts the handle
  // over the point itself, which is the state under test.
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
  // Equal boxes are still different values when only one of them has a spatial reference.
  EXPECT_FALSE(Envelope(0, 0, 1, 1, SpatialReference(4326)) == Envelope(0, 0, 1, 1));
  EXPECT_TRUE(Envelope(0, 0, 1, 1) != Envelope(0, 0, 2, 1));
}

// An envelope the handles make keeps its own box until a core is asked for;
// one wrapped over a core envelope reads the core. Over boxes of every sort
// (inverted, degenerate, empty, partly NaN, infinite) the two must answer
// alike, before and after each change, and whether or not the made one was
// asked for its core first.
TEST(PublicEnvelope, AnEnvelopeOfItsOwnAnswersAndChangesAsOneOverACore)
{
  namespace core = Wexo_ostrel::Geometry;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A wkid of 0 stands for no spatial reference.
  struct Box {
    const char* name;
    double xmin, ymin, xmax, ymax;
    int wkid;
  };
  const Box boxes[] = {
      {"plain", 0, 0, 10, 5, 3857},     {"inverted", 10, 5, 0, 0, 0},        {"degenerate", 1, 1, 1, 1, 4326},
      {"empty", nan, nan, nan, nan, 0}, {"x min NaN", nan, 1, 2, 3, 4326},   {"y min NaN", 1, nan, 2, 3, 0},
      {"x max NaN", 1, 1, nan, 3, 0},   {"infinite", -inf, 0, inf, 1, 3857},
  };
  // A change is a function over an Envelope so that exactly the same call can run on both handles.
  struct Change {
    const char* name;
    std::function<void(Envelope&)> run;
  };
  // What intersect answered, for the own envelope and the wrapped one.
  std::vector<bool> said;
  // The other box is captured by value, as the parameter is gone when the change runs; the list of
  // answers is captured by reference, so the test can read what was pushed.
  const auto intersect_with = [&said](Envelope other) {
    return [other, &said](Envelope& e) { said.push_back(e.intersect(other)); };
  };
  // Merging an envelope with itself is listed because the argument is then also the object being
  // changed.
  const Change changes[] = {
      {"none", [](Envelope&) {}},
      {"setCoords inverted", [](Envelope& e) { e.setCoords(3, -1, -2, 4); }},
      {"setCoords NaN", [nan](Envelope& e) { e.setCoords(nan, 0, 1, 1); }},
      {"inflate", [](Envelope& e) { e.inflate(1, 2); }},
      {"inflate past empty", [](Envelope& e) { e.inflate(-100, -100); }},
      {"offset", [](Envelope& e) { e.offset(2, -3); }},
      {"normalize", [](Envelope& e) { e.normalize(); }},
      {"centerAt", [](Envelope& e) { e.centerAt(Point(7, 8)); }},
      {"centerAt sized", [](Envelope& e) { e.centerAt(Point(7, 8), -4, 2); }},
      {"centerAt empty", [](Envelope& e) { e.centerAt(Point(), 1, 1); }},
      {"merge envelope", [](Envelope& e) { e.merge(Envelope(-5, -5, -4, -4)); }},
      {"merge empty envelope", [](Envelope& e) { e.merge(Envelope()); }},
      {"merge point", [](Envelope& e) { e.merge(Point(9, -9)); }},
      {"merge empty point", [](Envelope& e) { e.merge(Point()); }},
      {"merge itself", [](Envelope& e) { e.merge(e); }},
      {"intersect", intersect_with(Envelope(0, 0, 2, 2))},
      {"intersect apart", intersect_with(Envelope(50, 50, 51, 51))},
      {"clear", [](Envelope& e) { e.clear(); }},
      {"setSpatialReference", [](Envelope& e) { e.setSpatialReference(SpatialReference(4326)); }},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.name);
    const SpatialReference sr = b.wkid ? SpatialReference(b.wkid) : SpatialReference();
    // Each call wraps a new core envelope, so a change made to one handle cannot show up in
    // another.
    const auto over_core = [&] {
      return Envelope(create_geometry_from_core(std::make_shared<core::Envelope>(b.xmin, b.ymin, b.xmax, b.ymax), sr));
    };
    const Envelope made(b.xmin, b.ymin, b.xmax, b.ymax, sr);
    EXPECT_EQ(answers_of(made), answers_of(over_core()));
    // Compared in both directions, because the left side's kind may decide how the comparison is
    // done.
    EXPECT_TRUE(made == over_core());
    EXPECT_TRUE(over_core() == made);
    EXPECT_THROW(made.queryCornerByVal(4), Wexo_ostrel::Common::Out_of_range_exception);
    EXPECT_EQ(GeometryEngine::geometryToJson(made), GeometryEngine::geometryToJson(over_core()));
    // With false the change works on the envelope's own box; with true the core exists beforehand
    // and the change has to reach it as well.
    for (const bool core_first : {false, true}) {
      for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.name) + (core_first ? ", core made first" : ""));
        Envelope own(b.xmin, b.ymin, b.xmax, b.ymax, sr);
        if (core_first) {
          ASSERT_NE(own.core(), nullptr);
        }
        Envelope wrapped = over_core();
        // Cleared for each change, so that the first entry is the own envelope's answer and the
        // second the wrapped one's. Changes other than the two intersects push nothing, hence the
        // size check below.
        said.clear();
        c.run(own);
        c.run(wrapped);
        if (said.size() == 2) {
          EXPECT_EQ(said[0], said[1]);
        }
        EXPECT_EQ(answers_of(own), answers_of(wrapped));
        EXPECT_TRUE(own == wrapped);
        // Asked for only after the first comparison, since the request itself may switch the
        // envelope from its own box to the core.
        const auto kept = own.core();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(answers_of(own), answers_of(wrapped)) << "making the core changes no answer";
        EXPECT_TRUE(kept->equals(*wrapped.core())) << "the core made on request holds the box";
      }
    }
  }
}

// Inflating by NaN on one axis leaves the core a box that is not empty
// (its x is whole) but that the core's constructors would empty. An
// envelope of its own must keep that box through its next change, through
// the reading of its corners and through the making of its core, shared
// or not, as one over a core does. Such a box equals nothing, itself
// included, so only the answers are compared.
TEST(PublicEnvelope, ABoxLeftWithNaNOnOneAxisIsKeptAsTheCoreKeepsIt)
{
  namespace core = Wexo_ostrel::Geometry;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Step {
    const char* name;
    std::function<void(Envelope&)> run;
  };
  // The last two steps change no value: they only ask for the core, directly or through a
  // temporary copy. An ASSERT in a lambda leaves just that lambda, so the comparison after the
  // step still runs.
  const Step steps[] = {
      {"inflate again", [](Envelope& e) { e.inflate(1, 1); }},
      {"merge a point", [](Envelope& e) { e.merge(Point(20, 2)); }},
      {"centre", [](Envelope& e) { e.centerAt(Point(0, 0)); }},
      {"make the core", [](Envelope& e) { ASSERT_NE(e.core(), nullptr); }},
      {"make the core of a copy", [](Envelope& e) { ASSERT_NE(Envelope(e).core(), nullptr); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Envelope own(0, 0, 10, 5, SpatialReference(3857));
    Envelope wrapped(create_geometry_from_core(std::make_shared<core::Envelope>(0, 0, 10, 5), SpatialReference(3857)));
    // Gives x from -1 to 11 and NaN for both y values.
    own.inflate(1, nan);
    wrapped.inflate(1, nan);
    // A condition of the test itself: if the core called this box empty, the steps below would no
    // longer exercise the half NaN case.
    ASSERT_FALSE(wrapped.isEmpty());
    EXPECT_EQ(answers_of(own), answers_of(wrapped));
    step.run(own);
    step.run(wrapped);
    EXPECT_EQ(answers_of(own), answers_of(wrapped));
  }
}
