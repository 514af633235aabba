// The location display on a running map without a pulse thread, on a
// hand-driven clock: its graphics and defaults, the symbol choice, the
// accuracy circle and projection through replaceable operators, and what
// each position and heading does to the graphics and the view in the four
// auto-pan modes.
#include "map_renderer/location_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "fake_clock.h"
#include "geometry/point.h"
#include "map_renderer/graphic_animator.h"
#include "map_renderer/location_operators.h"
#include "map_renderer/map_animator.h"
#include "map_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using Display = mr::Location_display;
using Mode = Display::Auto_pan_mode;
using map_renderer_test::Fake_spatial_reference;
using map_renderer_test::Installed_fake_clock;
using map_renderer_test::Running_map;

// Serves as an unknown speed, course, heading or coordinate in the calls, and as the mark for "no
// circle" in the accuracy table. NaN is unequal even to itself, so the tests look for it with
// std::isnan and not with a comparison.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The defaults describe a receiver at rest with no accuracy: speed 0 selects the default symbol
// and accuracy 0 asks for no circle, so a test names only the values it is about.
Display::Location at(double x, double y, double accuracy = 0, double course = 0, double speed = 0)
{
  Display::Location l;
  l.x = x;
  l.y = y;
  l.accuracy = accuracy;
  l.course = course;
  l.speed = speed;
  return l;
}

// Buffers into a marker point at the centre and records the distances;
// projects by adding 1000 to x when allowed to.
class Fake_operators : public mr::Location_operators {
public:
  // Returns a point where the engine would return a polygon, so that a test can read the centre
  // back exactly. The radius can't be seen in the result and is checked through distances instead.
  // Anything but a point gives null.
  std::shared_ptr<geo::Geometry> buffer(const std::shared_ptr<geo::Geometry>& g,
                                        const std::shared_ptr<mr::Spatial_reference>&,
                                        double distance) override
  {
    distances.push_back(distance);
    const auto* p = dynamic_cast<const geo::Point*>(g.get());
    return p ? std::make_shared<geo::Point>(p->get_x(), p->get_y()) : nullptr;
  }
  // With projects false the point is left untouched and the display has to drop the position. The
  // shift of 1000 is easy to recognise: x = 10 comes out as 1010.
  bool project(const std::shared_ptr<mr::Spatial_reference>&,
               const std::shared_ptr<mr::Spatial_reference>&, geo::Point_2D& p) override
  {
    if (!projects)
      return false;
    p.x += 1000;
    return true;
  }
  // One entry for each buffer call, so its size also tells whether the display asked for a new
  // circle or kept the old one.
  std::vector<double> distances;
  bool projects = false;
};

// Puts the fake in place for the lifetime of one object. The operators are shared by the whole
// process, so the destructor has to take the fake out again: the tests of the engine's own
// operators run in the same process and would otherwise get it.
class Installed_operators {
public:
  Installed_operators() { mr::Location_operators::set_current(ops); }
  ~Installed_operators() { mr::Location_operators::set_current(nullptr); }
  Fake_operators* operator->() const { return ops.get(); }
  // Made by its initializer before the constructor's body runs, so set_current receives a finished
  // object although the member is declared last.
  std::shared_ptr<Fake_operators> ops = std::make_shared<Fake_operators>();
};

// A 64 x 48 pixel view at 10 units per pixel centred on (320, 240).
struct Located_map {
  // The reference goes to the map as it is here, so a test that needs another unit changes the
  // reference before it builds this struct.
  explicit Located_map(
      std::shared_ptr<mr::Spatial_reference> sr = map_renderer_test::web_mercator())
      : r(std::move(sr))
  {
  }

  // Long enough for every animation of the display to end.
  void settle()
  {
    // Twelve steps of 0.25 s make 3 s. The longest animation checked here, the ping, takes 2.1 s,
    // which still fits if it counts its time only from the first of these pulses. Many small steps
    // also let an animation that starts during one pulse go on in the next.
    for (int i = 0; i < 12; ++i) {
      clock->advance(0.25);
      r.map->on_pulse_();
    }
  }
  // The map point under the display anchor. That is the centre of the view by default, but a point
  // low in the view in navigation mode, so the expected anchors of the scenarios hold for both.
  geo::Point_2D map_anchor() const
  {
    geo::Point_2D p;
    r.map->query_map_anchor(p.x, p.y);
    return p;
  }
  // Asks for the place where the graphic is shown now, which lags behind during an animation.
  // currentLocation() gives the last accepted position at once and could not tell a jump from an
  // animated move.
  bool graphic_at(double x, double y) const
  {
    const geo::Point_2D p = display->current_map_location();
    return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9;
  }

  // The order of the members matters. The clock and the operators are in place before the map is
  // built and go away only after it, as members are destroyed in reverse order; display and
  // map_animator are taken from r and so must follow it.
  Installed_fake_clock clock;
  Installed_operators operators;
  Running_map r;
  std::shared_ptr<Display> display = r.map->location_display();
  std::shared_ptr<mr::Map_animator> map_animator = r.map->map_animator();
};

TEST(Location_display, MadeWithItsGraphicsInTheGpsLayer)
{
  Located_map m;
  ASSERT_TRUE(m.display);
  const auto layer = m.r.map->GPS_layer();
  // The layer is expected to rebuild synchronously.
  EXPECT_EQ(layer->asynchronous_rebuild(), 0);
  const auto& accuracy = m.display->accuracy_graphic();
  const auto& ping = m.display->ping_graphic();
  const auto& location = m.display->graphic();
  // Added accuracy, ping, location, so the location symbol is on top.
  EXPECT_LT(accuracy->id(), ping->id());
  EXPECT_LT(ping->id(), location->id());
  for (const auto& g : {accuracy, ping, location}) {
    EXPECT_TRUE(layer->has_graphic(g->id()));
    EXPECT_FALSE(g->visible());
  }
  // Without a position there is no circle to show, and without a symbol set by the host the
  // location graphic has none either.
  EXPECT_EQ(accuracy->geometry(), nullptr);
  EXPECT_EQ(location->symbol(), nullptr);

  const auto fill = m.display->accuracy_symbol();
  ASSERT_TRUE(fill && fill->outline());
  EXPECT_EQ(fill->kind(), 1025);
  EXPECT_EQ(fill->color(), (Wexo_ostrel::Cim_rasterizer::Color_RGBA{255, 255, 255, 51}));
  EXPECT_FLOAT_EQ(fill->outline()->width_points(), 1.0f);
  EXPECT_EQ(fill->outline()->color(), (Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 127, 255, 230}));
  const auto ring = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(m.display->ping_symbol());
  ASSERT_TRUE(ring && ring->outline());
  EXPECT_EQ(ring->kind(), 258);
  EXPECT_FLOAT_EQ(ring->width(), 125.0f);
  EXPECT_FLOAT_EQ(ring->height(), 125.0f);
  EXPECT_FLOAT_EQ(ring->outline()->width_points(), 2.0f);
  EXPECT_EQ(ring->color(), (Wexo_ostrel::Cim_rasterizer::Color_RGBA{255, 255, 255, 51}));

  EXPECT_EQ(m.display->alpha(), 255);
  EXPECT_FLOAT_EQ(m.display->wander_extent_factor(), 0.5f);
  EXPECT_FLOAT_EQ(m.display->navigation_point_height_factor(), 0.125f);
  EXPECT_EQ(m.display->auto_pan_mode(), Mode::auto_pan_off);
  // A display can't exist without a map: create refuses null by returning null.
  EXPECT_EQ(mr::Location_display::create(nullptr), nullptr);
}

// Values outside 0 to 1 are moved to the nearer end, so -0.3 becomes 0 and 1.7 becomes 1.
TEST(Location_display, WanderFactorIsHeldToTheUnitRange)
{
  Located_map m;
  const float cases[][2] = {{-0.3f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    m.display->set_wander_extent_factor(c[0]);
    EXPECT_FLOAT_EQ(m.display->wander_extent_factor(), c[1]) << c[0];
  }
  // NaN is stored as given, unlike the navigation height factor, which keeps its old value when
  // given NaN.
  m.display->set_wander_extent_factor(std::nanf(""));
  EXPECT_TRUE(std::isnan(m.display->wander_extent_factor()));
}

// One step of a scenario and what it must show right after the call, before
// any pulse: 1 yes, 0 no, -1 not looked at.
struct Step {
  // position and heading call the display and are checked; settle and shift_view only prepare the
  // next step and check nothing.
  enum Kind { position, heading, settle, shift_view } kind;
  Display::Location where;
  double degrees;
  // These are int and not bool because a step needs the third value, -1, for what it does not look
  // at.
  int placed_at_once, moving, pinging, panning, rotating;
};

// rotating defaults to 0, so a position step that doesn't mention it still asserts that the map is
// not turning.
Step pos(Display::Location l, int placed, int moving, int pinging, int panning, int rotating = 0)
{
  return {Step::position, l, 0, placed, moving, pinging, panning, rotating};
}
// The point (0, 0) is only a filler: the graphic is compared with it, but the -1 for
// placed_at_once discards the answer.
Step heading(double degrees, int panning, int rotating)
{
  return {Step::heading, at(0, 0), degrees, -1, -1, -1, panning, rotating};
}
const Step settle{Step::settle, {}, 0, -1, -1, -1, -1, -1};
// Here the point is the map point to put under the display anchor, as if the user had dragged the
// map.
Step shift_view(double x, double y)
{
  return {Step::shift_view, at(x, y), 0, -1, -1, -1, -1, -1};
}

// Each scenario runs on a map of its own, so its steps build on one another but not on other
// scenarios. The two final points differ when the graphic moved and the map did not follow.
struct Scenario {
  const char* name;
  Mode mode;
  float wander;
  std::vector<Step> steps;
  geo::Point_2D final_anchor;  // map point at the display anchor at the end
  geo::Point_2D final_graphic; // the last position that counted as a move
};

// A pixel is 10 units. From x = 330, the positions 335 and 338 are 0.5 and 0.8 pixels away, so
// neither counts and the graphic stays at 330. The unmoved view ends at x = 640: going to 700
// starts inside and animates, while 700 to 800 lies wholly outside and jumps. Once the map is
// centred on (330, 250) it spans x from 10 to 650, and factor 0.5 leaves 170 to 490 free of
// panning: 400 stays, 600 pans.
const Scenario scenarios[] = {
    {"first position: placed at once, pinged, map brought to it",
     Mode::auto_pan_default,
     0.5f,
     {pos(at(330, 250), 1, 1, 1, 1)},
     {330, 250},
     {330, 250}},
    {"a move under a pixel: no move, no pan, a new ping once the last ended",
     Mode::auto_pan_off,
     0.5f,
     {pos(at(330, 250), 1, 0, 1, 0), settle, pos(at(335, 250), 0, 0, 1, 0),
      pos(at(338, 250), 0, 0, 1, 0)},
     {320, 240},
     {330, 250}},
    {"off mode: leaving the view animates, moving outside again jumps",
     Mode::auto_pan_off,
     0.5f,
     {pos(at(330, 250), 1, 0, 1, 0), settle, pos(at(700, 250), 0, 1, 1, 0), settle,
      pos(at(800, 250), 1, 0, 0, 0)},
     {320, 240},
     {800, 250}},
    {"wander factor 0: every move pans",
     Mode::auto_pan_default,
     0.0f,
     {pos(at(330, 250), 1, 1, 1, 1), settle, pos(at(350, 250), 0, 1, 1, 1), settle},
     {350, 250},
     {350, 250}},
    {"wander factor 0.5: pans only outside the middle half",
     Mode::auto_pan_default,
     0.5f,
     {pos(at(330, 250), 1, 1, 1, 1), settle, pos(at(400, 250), 0, 1, 1, 0), settle,
      pos(at(600, 250), 0, 1, 1, 1), settle},
     {600, 250},
     {600, 250}},
    {"navigation: every moved position pans, every position turns the map",
     Mode::auto_pan_navigation,
     0.5f,
     {pos(at(330, 250, 0, 90, 3), 1, 1, 1, 1, 1), settle,
      pos(at(335, 250, 0, 80, 3), 0, 0, 1, 0, 1), settle},
     {330, 250},
     {330, 250}},
    {"compass: headings turn the map and re-centre it when off centre",
     Mode::auto_pan_compass,
     0.5f,
     {pos(at(330, 250), 1, 1, 1, 1), settle, heading(45, 0, 1), settle, shift_view(380, 250),
      heading(50, 1, 1), settle},
     {330, 250},
     {330, 250}},
    {"a heading outside compass mode is only stored",
     Mode::auto_pan_default,
     0.5f,
     {pos(at(330, 250), 1, 1, 1, 1), settle, heading(45, 0, 0)},
     {330, 250},
     {330, 250}},
};

TEST(Location_display, PositionsAndHeadingsByMode)
{
  for (const Scenario& s : scenarios) {
    Located_map m;
    auto& d = *m.display;
    // Mode and factor are set before the first position, since that position already pans or not
    // according to them.
    d.set_auto_pan_mode(s.mode);
    d.set_wander_extent_factor(s.wander);
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
      const Step& step = s.steps[i];
      const std::string where = std::string(s.name) + ", step " + std::to_string(i);
      switch (step.kind) {
      // The continue belongs to the loop over the steps, not to the switch, so the checks below
      // are skipped.
      case Step::settle:
        m.settle();
        continue;
      case Step::shift_view:
        // Moves the view directly and not through the animator. In the compass scenario this puts
        // the map 50 units off the location, which the next heading has to undo with a pan.
        m.r.map->set_map_anchor(step.where.x, step.where.y);
        continue;
      case Step::heading:
        d.update_heading(step.degrees);
        EXPECT_DOUBLE_EQ(d.heading(), step.degrees) << where;
        break;
      case Step::position:
        d.update_location(step.where);
        EXPECT_TRUE(d.graphic()->visible()) << where;
        break;
      }
      // A negative expectation passes whatever the state is; otherwise the flag has to match
      // exactly, so 0 asserts that nothing of the kind is running.
      auto check = [&](int expected, bool actual, const char* what) {
        if (expected >= 0) {
          EXPECT_EQ(actual, expected == 1) << where << ": " << what;
        }
      };
      check(step.placed_at_once, m.graphic_at(step.where.x, step.where.y), "placed at once");
      check(step.moving, d.location_animator()->is_moving(), "graphics moving");
      check(step.pinging, d.ping_animator()->is_scaling(), "pinging");
      check(step.panning, m.map_animator->is_panning(), "map panning");
      check(step.rotating, m.map_animator->is_rotating(), "map turning");
    }
    // Some scenarios end without a settle step. Finishing the animations here makes the final
    // points comparable for all of them.
    m.settle();
    const geo::Point_2D anchor = m.map_anchor();
    EXPECT_NEAR(anchor.x, s.final_anchor.x, 1e-6) << s.name;
    EXPECT_NEAR(anchor.y, s.final_anchor.y, 1e-6) << s.name;
    EXPECT_TRUE(m.graphic_at(s.final_graphic.x, s.final_graphic.y)) << s.name << ": graphic";
  }
}

// A height factor f puts the anchor at y = 48 - f * 48 in this view of 48 pixels. The default
// 0.125 gives 42, and x stays at the middle, 32.
TEST(Location_display, NavigationAnchorsLowInTheViewAndTurnsToTheCourse)
{
  Located_map m;
  auto& d = *m.display;
  d.set_auto_pan_mode(Mode::auto_pan_navigation);
  d.update_location(at(330, 250, 0, 90, 3));
  float x = 0, y = 0;
  m.r.map->query_display_anchor(x, y);
  EXPECT_FLOAT_EQ(x, 32.0f);
  EXPECT_FLOAT_EQ(y, 0.875f * 48);
  m.settle();
  // The course of 90 degrees becomes the map's orientation once the turn has ended.
  EXPECT_NEAR(m.r.map->orientation(), 90.0, 1e-6);

  // A factor that is not a number is refused; others are not clamped.
  d.set_navigation_point_height_factor(std::nanf(""));
  EXPECT_FLOAT_EQ(d.navigation_point_height_factor(), 0.125f);
  m.r.map->query_display_anchor(x, y);
  EXPECT_FLOAT_EQ(y, 0.875f * 48);
  // The anchor follows at once, without a new position. With 1.5 it lies at 48 - 72 = -24, outside
  // the view, which shows that the value is not held to the unit range.
  d.set_navigation_point_height_factor(1.5f);
  m.r.map->query_display_anchor(x, y);
  EXPECT_FLOAT_EQ(y, 48 - 1.5f * 48);

  // Setting the mode it already has changes nothing.
  m.r.map->set_display_anchor(10, 10);
  // Applying the mode again would put the anchor back to x = 32; that it stays at 10 shows the
  // call returned early.
  d.set_auto_pan_mode(Mode::auto_pan_navigation);
  m.r.map->query_display_anchor(x, y);
  EXPECT_FLOAT_EQ(x, 10.0f);
}

// Compass mode shows the heading symbol at any speed tried here. In the other modes speed decides:
// 0 and NaN give the default symbol, 3 gives the course symbol or, in navigation, its own variant.
TEST(Location_display, SymbolChoiceByModeAndSpeed)
{
  struct Case {
    Mode mode;
    double speed;
    const char* expected;
  };
  const Case cases[] = {
      {Mode::auto_pan_off, 0, "default"},
      {Mode::auto_pan_default, 0, "default"},
      {Mode::auto_pan_navigation, 0, "default"},
      {Mode::auto_pan_compass, 0, "heading"},
      {Mode::auto_pan_off, 3, "course"},
      {Mode::auto_pan_default, 3, "course"},
      {Mode::auto_pan_navigation, 3, "navigation"},
      {Mode::auto_pan_compass, 3, "heading"},
      {Mode::auto_pan_default, nan_value, "default"},
  };
  for (const Case& c : cases) {
    Located_map m;
    auto& d = *m.display;
    // Each call makes a new object, so comparing pointers tells which of the symbols is shown
    // though they all look alike.
    auto make = [] {
      return std::static_pointer_cast<mr::Marker_symbol>(
          mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_marker));
    };
    d.set_default_symbol(make());
    d.set_course_symbol(make());
    d.set_heading_symbol(make());
    d.set_auto_pan_mode(c.mode);
    d.update_location(at(330, 250, 0, 30, c.speed));
    // The symbol may still be turning right after the position, so its angle is read only after
    // the animations have ended.
    m.settle();
    const std::string which = c.expected;
    // The navigation symbol is never set by the test: the display derives it from the course
    // symbol.
    const auto expected = which == "default"   ? d.default_symbol()
                          : which == "course"  ? d.course_symbol()
                          : which == "heading" ? d.heading_symbol()
                                               : d.navigation_course_symbol();
    EXPECT_EQ(d.graphic()->symbol(), expected) << static_cast<int>(c.mode) << " at " << c.speed;
    // The course symbol turns to the course; the upright ones to 0.
    const float angle = which == "course" ? 30.0f : 0.0f;
    EXPECT_NEAR(d.graphic()->orientation_angle(), angle, 1e-5) << which;
  }
}

// Setting a course symbol aligns it to north and makes a screen-aligned copy for navigation mode.
// The copy must be a separate object, as one symbol can't hold both alignments.
TEST(Location_display, ANewCourseSymbolReplacesTheShownOne)
{
  Located_map m;
  auto& d = *m.display;
  auto first = std::make_shared<mr::Simple_marker_symbol>();
  d.set_course_symbol(first);
  d.update_location(at(330, 250, 0, 10, 3));
  ASSERT_EQ(d.graphic()->symbol(), first);
  auto second = std::make_shared<mr::Simple_marker_symbol>();
  second->set_width(20);
  d.set_course_symbol(second);
  // No new position is needed: the graphic shows the course symbol, so replacing that symbol
  // replaces it on the graphic too.
  EXPECT_EQ(d.graphic()->symbol(), second);
  EXPECT_EQ(second->alignment(), mr::Marker_symbol::Marker_angle_alignment::north);
  const auto& copy = d.navigation_course_symbol();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, second);
  EXPECT_EQ(copy->alignment(), mr::Marker_symbol::Marker_angle_alignment::screen);
  EXPECT_FLOAT_EQ(copy->width(), 20.0f);
  // The default symbol is made screen-aligned and shown only while it is.
  auto fixed = std::make_shared<mr::Simple_marker_symbol>();
  fixed->set_alignment(mr::Marker_symbol::Marker_angle_alignment::north);
  d.set_default_symbol(fixed);
  EXPECT_EQ(fixed->alignment(), mr::Marker_symbol::Marker_angle_alignment::screen);
  // The last position had speed 3, so the course symbol stays on the graphic when the default
  // symbol changes.
  EXPECT_EQ(d.graphic()->symbol(), second);
}

// The accuracy is in metres and is divided by the metres per map unit. In feet, 10 m become 10 /
// 0.3048, about 32.8; in degrees, 10 / 111194.87, about 0.00009.
TEST(Location_display, AccuracyCircleRadiusInMapUnits)
{
  using Unit_type = mr::Spatial_reference::Unit_type;
  struct Case {
    const char* name;
    Unit_type unit;
    double factor;
    double accuracy;
    double radius; // NaN: no circle asked for
  };
  const Case cases[] = {
      {"metres", Unit_type::linear, 1.0, 10, 10},
      {"feet", Unit_type::linear, 0.3048, 10, 10 / 0.3048},
      {"degrees", Unit_type::angular, 0.017453292519943295, 10, 10 / 111194.87222222223},
      {"no accuracy", Unit_type::linear, 1.0, 0, nan_value},
  };
  for (const Case& c : cases) {
    auto sr = map_renderer_test::web_mercator();
    // The unit is changed before the map is built, so the display sees it from the start.
    sr->unit = {c.unit, c.factor};
    Located_map m(sr);
    auto& d = *m.display;
    d.update_location(at(330, 250, c.accuracy));
    if (std::isnan(c.radius)) {
      EXPECT_TRUE(m.operators->distances.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(m.operators->distances.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(m.operators->distances[0], c.radius) << c.name;
    const auto* circle = dynamic_cast<const geo::Point*>(d.accuracy_graphic()->geometry().get());
    ASSERT_TRUE(circle) << c.name;
    EXPECT_DOUBLE_EQ(circle->get_x(), 330) << c.name;

    // A change within the tolerance leaves the circle; 0 removes it.
    d.update_location(at(330, 250, c.accuracy + 1e-14));
    // Next to 10, 1e-14 is still a distinct double, so this tests the tolerance and not plain
    // equality. A second entry would mean that the circle was built again for no visible change.
    EXPECT_EQ(m.operators->distances.size(), 1u) << c.name;
    d.update_location(at(330, 250, 0));
    EXPECT_EQ(d.accuracy_graphic()->geometry(), nullptr) << c.name;
  }
}

// Uses no Installed_operators, so the engine's own operators are at work: they buffer into a
// polygon but refuse to project, and a position in another reference is then dropped.
TEST(Location_display, TheEnginesOperatorsDrawTheCircleButDoNotReproject)
{
  Installed_fake_clock clock;
  Running_map r;
  auto d = r.map->location_display();
  d->update_location(at(330, 250, 10));
  ASSERT_NE(d->accuracy_graphic()->geometry(), nullptr);
  EXPECT_EQ(d->accuracy_graphic()->geometry()->get_geometry_type(), geo::Geometry::enum_polygon);
  EXPECT_TRUE(d->graphic()->visible());

  // stop() forgets the earlier position. Without it currentLocation() would still hold 330 and the
  // check for NaN below could not show that the new position was dropped.
  d->stop();
  d->set_locations_spatial_reference(map_renderer_test::fake_sr(4326, "geographic"));
  d->update_location(at(10, 50));
  EXPECT_TRUE(std::isnan(d->currentLocation().x));
  EXPECT_FALSE(d->graphic()->visible());
}

TEST(Location_display, TheEnginesBufferMakesTheAccuracyCircle)
{
  // The engine's own operators, not the fake: a 10-unit circle about the point.
  const auto circle = mr::Location_operators::current()->buffer(
      std::make_shared<geo::Point>(330, 250), nullptr, 10);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->get_geometry_type(), geo::Geometry::enum_polygon);
  // The circle is a polygon and its area falls a little short of the true one, so 1 percent of
  // 314.16 is allowed. The width is held much tighter: the polygon has to reach x = 320 and x =
  // 340.
  EXPECT_NEAR(circle->calculate_area_2D(), M_PI * 100, 0.01 * M_PI * 100);
  geo::Envelope_2D e;
  circle->query_envelope(e);
  EXPECT_NEAR(e.get_center().x, 330, 1e-9);
  EXPECT_NEAR(e.get_width(), 20, 1e-6);
}

TEST(Location_display, PositionsInAnotherReferenceAreProjected)
{
  Located_map m;
  auto& d = *m.display;
  d.set_locations_spatial_reference(map_renderer_test::fake_sr(4326, "geographic"));
  d.update_location(at(10, 50));
  EXPECT_FALSE(d.graphic()->visible()); // the fake refuses for now
  // The same position is sent again. The refusal must have left no trace, so this one counts as
  // the first and is placed at once.
  m.operators->projects = true;
  d.update_location(at(10, 50));
  EXPECT_DOUBLE_EQ(d.currentLocation().x, 1010);
  EXPECT_TRUE(m.graphic_at(1010, 50));
  // An equal reference is taken as it is.
  d.set_locations_spatial_reference(std::make_shared<Fake_spatial_reference>(102100, "", 3857));
  d.update_location(at(20, 60));
  // The fake would still project and turn 20 into 1020. That x stays 20 shows the operators were
  // not asked, since the reference equals the map's.
  EXPECT_DOUBLE_EQ(d.currentLocation().x, 20);
}

TEST(Location_display, PingStartsFromTheDisplaysAlphaAndGrowsWhileFading)
{
  // The ping starts at 225/255 of the display's alpha with the fraction dropped: 128 * 225 / 255 =
  // 112.9 gives 112.
  const int cases[][2] = {{255, 225}, {128, 112}, {0, 0}};
  for (const auto& c : cases) {
    Located_map m;
    auto& d = *m.display;
    d.set_alpha(static_cast<std::uint8_t>(c[0]));
    EXPECT_EQ(d.graphic()->alpha(), c[0]);
    d.update_location(at(330, 250));
    const auto& ping = d.ping_graphic();
    EXPECT_EQ(ping->alpha(), c[1]) << c[0];
    EXPECT_FLOAT_EQ(ping->scale_factor(), 0.1f);
    EXPECT_TRUE(ping->visible());
    m.r.map->on_pulse_();
    // The pulse before this lets the ping start at the present time, so 1.05 s is half of its 2.1
    // s and the scale is 0.1 + 0.325 = 0.425.
    m.clock->advance(1.05);
    m.r.map->on_pulse_();
    EXPECT_NEAR(ping->scale_factor(), 0.1 + 0.65 / 2, 1e-4); // in-out: half way at half time
    m.settle();
    EXPECT_FLOAT_EQ(ping->scale_factor(), 0.75f);
    EXPECT_EQ(ping->alpha(), 0);
  }
}

TEST(Location_display, AfterStopTheNextPositionShowsAtOnce)
{
  Located_map m;
  auto& d = *m.display;
  d.update_location(at(330, 250));
  m.settle();
  d.stop();
  EXPECT_FALSE(d.graphic()->visible() || d.accuracy_graphic()->visible() ||
               d.ping_graphic()->visible());
  EXPECT_TRUE(std::isnan(d.currentLocation().x));
  d.update_location(at(400, 300));
  EXPECT_TRUE(d.graphic()->visible());
  EXPECT_TRUE(m.graphic_at(400, 300));
  // A move of this size within the view is otherwise animated. After stop() there is no earlier
  // place to move from, so the graphic jumps.
  EXPECT_FALSE(d.location_animator()->is_moving());
}

// The steps share one display and each starts from the state the last one left, so their order
// matters.
TEST(Location_display, ValuesThatAreNotNumbersChangeNothing)
{
  Located_map m;
  auto& d = *m.display;
  d.set_course_symbol(std::make_shared<mr::Simple_marker_symbol>());
  d.set_auto_pan_mode(Mode::auto_pan_default);
  d.update_location(at(330, 250, 0, 40, 3));
  m.settle();
  // The starting angle for the later check that an unknown course keeps it.
  ASSERT_NEAR(d.graphic()->orientation_angle(), 40.0f, 1e-5);

  // A position without a finite x or y is refused as a whole.
  d.update_location(at(nan_value, 250));
  d.update_location(at(330, std::numeric_limits<double>::infinity()));
  EXPECT_DOUBLE_EQ(d.currentLocation().x, 330);
  EXPECT_DOUBLE_EQ(d.currentLocation().y, 250);
  // Had the refused positions cleared the last good one, this would be placed at once like a first
  // position. It animates from 330, so the old position was kept.
  d.update_location(at(600, 250));
  EXPECT_FALSE(m.graphic_at(600, 250)); // not taken as a first position

  // An unknown course leaves the symbol's angle.
  m.settle();
  d.update_location(at(620, 250, 0, nan_value, 3));
  // The position itself is valid and still moves the graphic; only the turn is left out.
  EXPECT_FALSE(d.location_animator()->is_rotating());
  m.settle();
  EXPECT_NEAR(d.graphic()->orientation_angle(), 40.0f, 1e-5);

  // In compass mode an unknown heading is stored but not sent to the map.
  d.set_auto_pan_mode(Mode::auto_pan_compass);
  m.settle();
  // Read after the mode change has settled, so that a difference found below could come only from
  // the heading.
  const double orientation = m.r.map->orientation();
  d.update_heading(nan_value);
  EXPECT_TRUE(std::isnan(d.heading()));
  EXPECT_FALSE(m.map_animator->is_rotating());
  m.settle();
  EXPECT_DOUBLE_EQ(m.r.map->orientation(), orientation);

  // Navigation with an unknown course does not turn the map.
  d.set_auto_pan_mode(Mode::auto_pan_navigation);
  m.settle();
  d.update_location(at(640, 250, 0, nan_value, 3));
  EXPECT_FALSE(m.map_animator->is_rotating());
}

} // namespace
