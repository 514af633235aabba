// The map's view: creation from the stored settings once the spatial
// reference and the window are known, navigation, conversions, limits,
// wrap-around and fitting a geometry, with the inputs that would make the
// transform singular refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geometry/envelope.h"
#include "geometry/polygon.h"
#include "map_renderer/tile_layer_2d.h"
#include "test_tile_provider.h"
#include "map_test_support.h"
#include "platform/system_log.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::Drawing_layer;
using map_renderer_test::Fake_spatial_reference;
using map_renderer_test::make_map;
using map_renderer_test::Running_map;
using Unit_type = mr::Spatial_reference::Unit_type;

std::shared_ptr<Fake_spatial_reference> reference(Unit_type type, double factor)
{
  auto sr = std::make_shared<Fake_spatial_reference>(0, "test");
  sr->unit = {type, factor};
  return sr;
}

TEST(Map_navigation, ScaleFollowsTheReferenceUnit)
{
  struct Case {
    const char* what;
    Unit_type type;
    double factor;
    double inches_per_unit;
  };
  const Case cases[] = {
      {"metre", Unit_type::linear, 1.0, 39.37},
      {"US survey foot", Unit_type::linear, 0.3048006096, 39.37 * 0.3048006096},
      {"degree", Unit_type::angular, 0.017453292519943295,
       250826146.76335776 * 0.017453292519943295},
  };
  for (const auto& c : cases) {
    Running_map r(reference(c.type, c.factor));
    ASSERT_TRUE(r.map->set_units_per_pixel(1.0)) << c.what;
    EXPECT_NEAR(r.map->get_scale(), c.inches_per_unit * 96.0, 1e-6 * c.inches_per_unit) << c.what;
  }
  Running_map metres;
  metres.map->set_units_per_pixel(1.0);
  EXPECT_NEAR(metres.map->get_scale(), 3779.52, 1e-9);
}

TEST(Map_navigation, AreaUnitsGiveNoView)
{
  std::vector<std::string> logged;
  Wexo_ostrel::Platform::set_log_hook(
      [&logged](int priority, const std::string& tag, const std::string& message) {
        if (priority == Wexo_ostrel::Platform::log_error && tag == "Ostrel")
          logged.push_back(message);
      });
  Running_map r(reference(Unit_type::area, 1.0));
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  EXPECT_FALSE(r.first_pulse);
  EXPECT_EQ(r.map->display_properties(), nullptr);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.front(), "Area units are not supported!");
}

TEST(Map_navigation, PanMovesContentWithTheFingerAndZoomHalves)
{
  Running_map r;
  ASSERT_TRUE(r.first_pulse);
  EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), 10.0);
  double x, y;
  ASSERT_TRUE(r.map->display_to_map(x, y, 20.0f, 30.0f));
  ASSERT_TRUE(r.map->pan(10.0f, 0.0f));
  float sx, sy;
  ASSERT_TRUE(r.map->map_to_display(sx, sy, x, y));
  EXPECT_NEAR(sx, 30.0f, 1e-4);
  EXPECT_NEAR(sy, 30.0f, 1e-4);
  ASSERT_TRUE(r.map->pan(0.0f, 5.0f));
  r.map->map_to_display(sx, sy, x, y);
  EXPECT_NEAR(sy, 35.0f, 1e-4);

  ASSERT_TRUE(r.map->zoom(2.0));
  EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), 5.0);
  // About a screen point, that point keeps its place.
  r.map->display_to_map(x, y, 10.0f, 12.0f);
  ASSERT_TRUE(r.map->zoom(2.0, 10.0f, 12.0f));
  r.map->map_to_display(sx, sy, x, y);
  EXPECT_NEAR(sx, 10.0f, 1e-3);
  EXPECT_NEAR(sy, 12.0f, 1e-3);
}

TEST(Map_navigation, NavigationNeedsAView)
{
  auto map = make_map();
  double x, y;
  float sx, sy;
  EXPECT_FALSE(map->pan(1, 1));
  EXPECT_FALSE(map->zoom(2));
  EXPECT_FALSE(map->zoom_to(2, 1, 1));
  EXPECT_FALSE(map->display_to_map(x, y, 0, 0));
  EXPECT_FALSE(map->map_to_display(sx, sy, 0, 0));
  const geo::Envelope_2D initial(1, 2, 3, 4);
  map->set_extent(initial);
  geo::Envelope_2D e;
  EXPECT_TRUE(map->query_extent(e));
  EXPECT_EQ(e.xmin, 1);
  EXPECT_EQ(e.ymax, 4);
}

TEST(Map_navigation, SingularInputsAreRefused)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[] = {0.0, -2.0, std::nan(""), inf};
  Running_map r;
  for (double v : bad) {
    EXPECT_FALSE(r.map->set_scale(v)) << v;
    EXPECT_FALSE(r.map->set_scale(v, 1, 1)) << v;
    EXPECT_FALSE(r.map->set_units_per_pixel(v)) << v;
    EXPECT_FALSE(r.map->set_units_per_pixel(v, 1, 1)) << v;
    EXPECT_FALSE(r.map->zoom(v)) << v;
    EXPECT_FALSE(r.map->zoom(v, 1, 1)) << v;
    EXPECT_FALSE(r.map->zoom_to(v, 1, 1)) << v;
  }
  EXPECT_FALSE(r.map->pan(std::nanf(""), 0));
  r.map->set_minimum_scale(inf);
  r.map->set_orientation(std::nan(""));
  EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), 10.0);
  double x, y;
  r.map->display_to_map(x, y, 32, 24);
  EXPECT_NEAR(x, 320.0, 1e-9);
  EXPECT_NEAR(y, 240.0, 1e-9);
}

TEST(Map_navigation, ExtentsWithoutAFiniteResolutionLeaveTheView)
{
  const double inf = std::numeric_limits<double>::infinity();
  const geo::Envelope_2D bad[] = {geo::Envelope_2D(-inf, -inf, inf, inf),
                                  geo::Envelope_2D(0, 0, inf, 100),
                                  geo::Envelope_2D(-1.7e308, 0, 1.7e308, 100)};
  Running_map r;
  for (const auto& e : bad) {
    r.map->set_extent(e);
    r.map->on_pulse_();
    EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), 10.0) << e.xmin << " " << e.xmax;
    double x, y;
    r.map->query_map_anchor(x, y);
    EXPECT_DOUBLE_EQ(x, 320.0) << e.xmin << " " << e.xmax;
    EXPECT_DOUBLE_EQ(y, 240.0) << e.xmin << " " << e.xmax;
  }
}

// A box whose width overflows a double, though its sides are finite, is
// shown at the zoom-out limit (here the layer's full extent), as a box just
// short of overflowing is; a box with an infinite side is refused.
TEST(Map_navigation, ExtentsTooWideForADoubleZoomOutToTheLimit)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double big = std::numeric_limits<double>::max();
  Running_map r(map_renderer_test::web_mercator(), false);
  r.layer->full = geo::Envelope_2D(-1000, -1000, 7000, 5000);
  r.map->on_pulse_();
  const geo::Envelope_2D start(0, 0, 640, 480);
  auto show = [&](const geo::Envelope_2D& e) {
    r.map->set_extent(start);
    r.map->on_pulse_();
    r.map->set_extent(e);
    r.map->on_pulse_();
    geo::Envelope_2D shown;
    EXPECT_TRUE(r.map->query_extent(shown));
    return shown;
  };
  const geo::Envelope_2D limit = show(geo::Envelope_2D(-8e307, 0, 8e307, 100));
  EXPECT_NEAR(limit.get_width(), 8000.0, 1e-6);
  const struct {
    geo::Envelope_2D box;
    double centre_x;
  } too_wide[] = {{geo::Envelope_2D(-9e307, 0, 9e307, 100), 0.0},
                  {geo::Envelope_2D(-big, -big, big, big), 0.0},
                  {geo::Envelope_2D(0, -big, 100, big), 50.0}};
  for (const auto& c : too_wide) {
    const geo::Envelope_2D shown = show(c.box);
    EXPECT_EQ(shown.get_width(), limit.get_width()) << c.box.xmin << " " << c.box.ymin;
    EXPECT_EQ(shown.get_height(), limit.get_height()) << c.box.xmin << " " << c.box.ymin;
    EXPECT_DOUBLE_EQ(shown.get_center().x, c.centre_x) << c.box.xmin << " " << c.box.ymin;
  }
  const geo::Envelope_2D kept = show(geo::Envelope_2D(0, 0, inf, 100));
  EXPECT_DOUBLE_EQ(kept.xmin, 0.0);
  EXPECT_DOUBLE_EQ(kept.xmax, 640.0);
}

// Before the first view, a box too wide for a double gives the view only
// when a zoom-out limit (here the layer's full extent) brings it back, and a
// box with an infinite side never does. A refused box leaves nothing of
// itself: the next extent is shown where it says.
TEST(Map_navigation, AnExtentRefusedBeforeTheViewLeavesNoCentre)
{
  const double inf = std::numeric_limits<double>::infinity();
  const geo::Envelope_2D none;
  const geo::Envelope_2D limit(-1000, -1000, 7000, 5000);
  const struct {
    geo::Envelope_2D box, full;
    bool viewed;
  } cases[] = {{geo::Envelope_2D(-1e308, 0, 1e308, 100), none, false},
               {geo::Envelope_2D(0, 0, inf, 100), none, false},
               {geo::Envelope_2D(0, 0, inf, 100), limit, false},
               {geo::Envelope_2D(-1e308, 0, 1e308, 100), limit, true}};
  for (const auto& c : cases) {
    auto map = make_map();
    auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
    layer->full = c.full;
    map->add_layer(layer);
    map->set_extent(c.box);
    map->set_size(64, 48);
    map->un_pause(nullptr);
    map->on_pulse_();
    const auto view = map->copy_display_properties();
    EXPECT_EQ(view != nullptr, c.viewed) << c.box.xmax << " " << c.full.xmax;
    if (view) {
      EXPECT_DOUBLE_EQ(view->units_per_pixel(), limit.get_width() / 64) << c.box.xmax;
    }
    map->set_extent(geo::Envelope_2D(1000, 1000, 1640, 1480));
    map->on_pulse_();
    EXPECT_NE(map->copy_display_properties(), nullptr) << c.box.xmax << " " << c.full.xmax;
    geo::Envelope_2D e;
    ASSERT_TRUE(map->query_extent(e)) << c.box.xmax << " " << c.full.xmax;
    EXPECT_DOUBLE_EQ(e.xmin, 1000.0) << c.box.xmax << " " << c.full.xmax;
    EXPECT_DOUBLE_EQ(e.ymin, 1000.0) << c.box.xmax << " " << c.full.xmax;
    EXPECT_DOUBLE_EQ(e.xmax, 1640.0) << c.box.xmax << " " << c.full.xmax;
    EXPECT_DOUBLE_EQ(e.ymax, 1480.0) << c.box.xmax << " " << c.full.xmax;
  }
}

// Finite inputs at the ends of a double. A change that leaves the window
// showing some area of the map is made, clamped by the zoom-out limit where
// there is one; one that would not is refused, the view stays and so does
// the setting it would have changed: a box as wide as a double shown at the
// limit but centred where a window's width rounds away, a resolution so fine
// that the window's corners round to one point, a pan or an anchor out
// there, a resolution or a turn that overflows, or a limit that would pull
// the view to one of these. Each such view had a NaN visible extent before.
TEST(Map_navigation, ChangesThatWouldShowNoAreaOfTheMapAreRefused)
{
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float far = std::numeric_limits<float>::max();
  constexpr double limit = 1e7; // a minimum scale: the zoom-out limit
  const geo::Envelope_2D start(0, 0, 640, 480);
  using Setting = std::function<double(mr::Map&)>;
  const Setting no_setting = [](mr::Map&) { return 0.0; };
  const Setting anchor_x = [](mr::Map& m) {
    double x, y;
    m.query_map_anchor(x, y);
    return x;
  };
  const Setting display_x = [](mr::Map& m) {
    float x, y;
    m.query_display_anchor(x, y);
    return static_cast<double>(x);
  };
  const Setting window_width = [](mr::Map& m) { return static_cast<double>(m.width()); };
  const Setting window_height = [](mr::Map& m) { return static_cast<double>(m.height()); };
  const int widest = std::numeric_limits<int>::max();
  // What a void setter "returns": it has nothing to say, so only the view
  // and the setting it would change tell whether it was made.
  constexpr int void_setter = -1;
  auto say = [](bool made) { return made ? 1 : 0; };
  const struct {
    const char* what;
    std::function<void(mr::Map&)> prepare;
    std::function<int(mr::Map&)> change; // 1 or 0 as the setter returns, or void_setter
    Setting setting; // the setting the change would set, which stays when refused
    bool kept;       // refused; false for the controls, clamped or turned
  } cases[] = {
      {"extent (0 0 max 100)", [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) {
         return m.set_extent({0, 0, big, 100}), void_setter;
       },
       no_setting, true},
      {"extent (0 0 100 max)", [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) {
         return m.set_extent({0, 0, 100, big}), void_setter;
       },
       no_setting, true},
      {"extent (0 0 max/1e4 100)", [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) {
         return m.set_extent({0, 0, big / 1e4, 100}), void_setter;
       },
       no_setting, true},
      {"control: extent (-max -max max max) clamped",
       [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) {
         return m.set_extent({-big, -big, big, big}), void_setter;
       },
       no_setting, false},
      {"extent (0 0 max 100), no limit", nullptr,
       [&](mr::Map& m) {
         return m.set_extent({0, 0, big, 100}), void_setter;
       },
       no_setting, true},
      {"zoom by max", nullptr, [&](mr::Map& m) { return say(m.zoom(big)); }, no_setting, true},
      {"zoom by max about a point", nullptr, [&](mr::Map& m) { return say(m.zoom(big, 3, 3)); },
       no_setting, true},
      {"zoom to max", nullptr, [&](mr::Map& m) { return say(m.zoom_to(big, 3, 3)); }, no_setting,
       true},
      {"zoom by a denormal", nullptr, [&](mr::Map& m) { return say(m.zoom(tiny)); }, no_setting,
       true},
      {"zoom by a denormal about a point", nullptr,
       [&](mr::Map& m) { return say(m.zoom(tiny, 3, 3)); }, no_setting, true},
      {"zoom to a denormal", nullptr, [&](mr::Map& m) { return say(m.zoom_to(tiny, 3, 3)); },
       no_setting, true},
      {"control: zoom by a denormal to the limit", [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) { return say(m.zoom(tiny)); }, no_setting, false},
      {"scale a denormal", nullptr, [&](mr::Map& m) { return say(m.set_scale(tiny)); }, no_setting,
       true},
      {"scale a denormal about a point", nullptr,
       [&](mr::Map& m) { return say(m.set_scale(tiny, 3, 3)); }, no_setting, true},
      {"units per pixel a denormal", nullptr,
       [&](mr::Map& m) { return say(m.set_units_per_pixel(tiny)); }, no_setting, true},
      {"units per pixel max", nullptr, [&](mr::Map& m) { return say(m.set_units_per_pixel(big)); },
       no_setting, true},
      {"units per pixel max about a point", nullptr,
       [&](mr::Map& m) { return say(m.set_units_per_pixel(big, 3, 3)); }, no_setting, true},
      {"control: units per pixel max to the limit", [&](mr::Map& m) { m.set_minimum_scale(limit); },
       [&](mr::Map& m) { return say(m.set_units_per_pixel(big)); }, no_setting, false},
      {"control: scale max", nullptr, [&](mr::Map& m) { return say(m.set_scale(big)); }, no_setting,
       false},
      {"pan by the largest float", nullptr, [&](mr::Map& m) { return say(m.pan(far, far)); },
       no_setting, true},
      {"map anchor at max", nullptr,
       [&](mr::Map& m) { return m.set_map_anchor(big, big), void_setter; }, anchor_x, true},
      {"display anchor at NaN", nullptr,
       [&](mr::Map& m) { return m.set_display_anchor(nan, nan), void_setter; }, display_x, true},
      {"maximum extent far out", nullptr,
       [&](mr::Map& m) {
         return say(m.set_maximum_extent({1e300, 1e300, 2e300, 2e300}));
       },
       [](mr::Map& m) { return m.maximum_units_per_pixel(); }, true},
      {"minimum units per pixel max", nullptr,
       [&](mr::Map& m) { return m.set_minimum_units_per_pixel(big), void_setter; },
       [](mr::Map& m) { return m.minimum_units_per_pixel(); }, true},
      {"maximum units per pixel a denormal", nullptr,
       [&](mr::Map& m) { return m.set_maximum_units_per_pixel(tiny), void_setter; },
       [](mr::Map& m) { return m.maximum_units_per_pixel(); }, true},
      {"minimum scale the least normal", nullptr,
       [&](mr::Map& m) {
         return m.set_minimum_scale(std::numeric_limits<double>::min()), void_setter;
       },
       [](mr::Map& m) { return m.minimum_scale(); }, true},
      // A coarse view near the largest double: the zoom-in limit would
      // pull its resolution up until the window's edge overflows.
      {"maximum scale max beside an anchor near max",
       [&](mr::Map& m) {
         m.set_units_per_pixel(1e300);
         m.set_map_anchor(1.7e308, 0);
       },
       [&](mr::Map& m) { return m.set_maximum_scale(big), void_setter; },
       [](mr::Map& m) { return m.maximum_scale(); }, true},
      // A coarse view whose right edge is just short of the largest
      // double: turned, its window's corners reach past it.
      {"turned where the corners overflow",
       [&](mr::Map& m) {
         m.set_units_per_pixel(1e300);
         m.set_map_anchor(1.7976895e308, 0);
       },
       [&](mr::Map& m) { return m.set_orientation(45), void_setter; },
       [](mr::Map& m) { return m.orientation(); }, true},
      {"control: turned about a point", nullptr,
       [&](mr::Map& m) { return m.set_orientation(30, 3, 3), void_setter; },
       [](mr::Map& m) { return m.orientation(); }, false},
      // Resizes: a window whose edges overflow at a coarse view, one so
      // small beside a far anchor that its corners round to one point, and
      // sizes no window has, which would show the mirror of the map beside it.
      {"window too wide for a coarse view", [&](mr::Map& m) { m.set_units_per_pixel(1e300); },
       [&](mr::Map& m) { return m.set_size(widest, 480), void_setter; }, window_width, true},
      {"window too tall for a coarse view", [&](mr::Map& m) { m.set_units_per_pixel(1e300); },
       [&](mr::Map& m) { return m.set_size(640, widest), void_setter; }, window_height, true},
      {"viewport too wide for a coarse view", [&](mr::Map& m) { m.set_units_per_pixel(1e300); },
       [&](mr::Map& m) { return m.set_viewport(8, 8, widest, 480), void_setter; },
       [](mr::Map& m) { return static_cast<double>(m.viewport_anchor_x()); }, true},
      {"window of one pixel beside a far anchor",
       [&](mr::Map& m) {
         m.set_map_anchor(1e6, 1e6);
         m.set_units_per_pixel(1e-12);
       },
       [&](mr::Map& m) { return m.set_size(1, 1), void_setter; }, window_width, true},
      {"negative width", nullptr, [&](mr::Map& m) { return m.set_size(-640, 480), void_setter; },
       window_width, true},
      {"negative height", nullptr, [&](mr::Map& m) { return m.set_size(640, -1), void_setter; },
       window_height, true},
      {"control: a window twice the size", nullptr,
       [&](mr::Map& m) { return m.set_size(1280, 960), void_setter; }, window_width, false},
  };
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const auto& c : cases) {
    Running_map r;
    r.map->set_size(640, 480);
    r.map->set_extent(start);
    if (c.prepare)
      c.prepare(*r.map);
    r.map->on_pulse_();
    geo::Envelope_2D before;
    ASSERT_TRUE(r.map->query_extent(before)) << c.what;
    const double u_before = r.map->units_per_pixel();
    const double setting_before = c.setting(*r.map);
    const int made = c.change(*r.map);
    r.map->on_pulse_();
    geo::Envelope_2D shown;
    if (!r.map->query_extent(shown)) {
      ADD_FAILURE() << c.what << ": no visible extent";
      continue;
    }
    EXPECT_TRUE(std::isfinite(shown.xmin) && std::isfinite(shown.ymin) &&
                std::isfinite(shown.xmax) && std::isfinite(shown.ymax))
        << c.what;
    EXPECT_TRUE(std::isfinite(r.map->units_per_pixel()) && r.map->units_per_pixel() > 0) << c.what;
    if (made != void_setter) {
      EXPECT_EQ(made, c.kept ? 0 : 1) << c.what;
    }
    if (c.kept) {
      EXPECT_EQ(shown.xmin, before.xmin) << c.what;
      EXPECT_EQ(shown.ymin, before.ymin) << c.what;
      EXPECT_EQ(shown.xmax, before.xmax) << c.what;
      EXPECT_EQ(shown.ymax, before.ymax) << c.what;
      EXPECT_EQ(r.map->units_per_pixel(), u_before) << c.what;
      EXPECT_TRUE(same(c.setting(*r.map), setting_before))
          << c.what << ": " << c.setting(*r.map) << " was " << setting_before;
    } else {
      EXPECT_FALSE(shown.xmin == before.xmin && shown.xmax == before.xmax &&
                   shown.ymin == before.ymin && shown.ymax == before.ymax)
          << c.what;
    }
  }

  // Before the first view, such a box gives no view, as one that overflows.
  auto map = make_map();
  map->add_layer(std::make_shared<Drawing_layer>(map_renderer_test::web_mercator()));
  map->set_minimum_scale(limit);
  map->set_extent(geo::Envelope_2D(0, 0, big, 100));
  map->set_size(64, 48);
  map->un_pause(nullptr);
  map->on_pulse_();
  EXPECT_EQ(map->copy_display_properties(), nullptr);
}

// A resolution the caller set before the first view that overflows the
// view's scale gives no view of any area: the extent's resolution stands in
// for it, and the extents after show themselves.
TEST(Map_navigation, AResolutionSetBeforeTheViewThatOverflowsGivesWayToTheExtent)
{
  for (const bool anchored : {false, true}) {
    auto map = make_map();
    map->add_layer(std::make_shared<Drawing_layer>(map_renderer_test::web_mercator()));
    map->set_units_per_pixel(1e305);
    if (anchored)
      map->set_map_anchor(1e308, -1e308);
    map->set_size(64, 48);
    map->un_pause(nullptr);
    map->on_pulse_();
    // The first extent makes the view; the next one moves it.
    for (int i = 0; i < 2; ++i) {
      map->set_extent(geo::Envelope_2D(1000, 1000, 1640, 1480));
      map->on_pulse_();
    }
    EXPECT_NE(map->copy_display_properties(), nullptr) << anchored;
    geo::Envelope_2D e;
    ASSERT_TRUE(map->query_extent(e)) << anchored;
    EXPECT_DOUBLE_EQ(e.xmin, 1000.0) << anchored;
    EXPECT_DOUBLE_EQ(e.ymin, 1000.0) << anchored;
    EXPECT_DOUBLE_EQ(e.xmax, 1640.0) << anchored;
    EXPECT_DOUBLE_EQ(e.ymax, 1480.0) << anchored;
  }
}

// Settings made before the first view stay until there is one. Those that
// would leave its window showing no area are dropped when the view is made,
// and the others kept, so the first usable extent always gives a view; one
// left in place would spoil every view to come, or give one of no area.
TEST(Map_navigation, SettingsBeforeTheViewThatWouldHideTheMapAreDropped)
{
  const double least = std::numeric_limits<double>::min();
  const geo::Envelope_2D extent(0, 0, 640, 480); // 10 units per pixel, centre (320 240)
  const struct {
    const char* what;
    std::function<void(mr::Map&)> before;
    double units_per_pixel, x, y; // of the first view
  } cases[] = {
      {"a scale too fine for the centre", [](mr::Map& m) { m.set_scale(1e-300); }, 10, 320, 240},
      {"a centre too far for the resolution", [](mr::Map& m) { m.set_map_anchor(0, 1e300); }, 10,
       320, 240},
      {"a zoom-out limit of the least normal", [&](mr::Map& m) { m.set_minimum_scale(least); }, 10,
       320, 240},
      {"a zoom-out limit of the least normal with a resolution",
       [&](mr::Map& m) {
         m.set_minimum_scale(least);
         m.set_units_per_pixel(1);
       },
       1, 320, 240},
      {"a tiny maximum extent far out",
       [](mr::Map& m) {
         m.set_maximum_extent({1e300, 1e300, 1e300 * (1 + 1e-15), 2e300});
       },
       10, 320, 240},
      {"a scale too fine beside a resolution that is not",
       [](mr::Map& m) {
         m.set_scale(1e-300);
         m.set_units_per_pixel(2);
       },
       2, 320, 240},
      {"a scale too fine beside a centre that is not",
       [](mr::Map& m) {
         m.set_scale(1e-300);
         m.set_map_anchor(100, 100);
       },
       10, 100, 100},
  };
  for (const auto& c : cases) {
    auto map = make_map();
    map->add_layer(std::make_shared<Drawing_layer>(map_renderer_test::web_mercator()));
    c.before(*map);
    map->set_size(64, 48);
    map->un_pause(nullptr);
    map->on_pulse_();
    map->set_extent(extent);
    map->on_pulse_();
    if (!map->copy_display_properties()) {
      ADD_FAILURE() << c.what << ": no view";
      continue;
    }
    geo::Envelope_2D shown;
    EXPECT_TRUE(map->query_extent(shown)) << c.what;
    EXPECT_EQ(map->units_per_pixel(), c.units_per_pixel) << c.what;
    double x, y;
    map->query_map_anchor(x, y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    // Nothing dropped comes back to spoil the next changes.
    EXPECT_TRUE(map->set_units_per_pixel(1)) << c.what;
    ASSERT_TRUE(map->query_extent(shown)) << c.what;
    EXPECT_EQ(shown.get_width(), 64) << c.what;
    map->set_extent(geo::Envelope_2D(100, 100, 164, 148));
    ASSERT_TRUE(map->query_extent(shown)) << c.what;
    EXPECT_EQ(shown.xmin, 100) << c.what;
    EXPECT_EQ(shown.ymax, 148) << c.what;
  }

  // An extent that gives no view of itself drops nothing: the caller's
  // setting that does suit the window still shapes the view of the next.
  auto map = make_map();
  map->add_layer(std::make_shared<Drawing_layer>(map_renderer_test::web_mercator()));
  map->set_units_per_pixel(2);
  map->set_minimum_scale(1e7);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  map->on_pulse_();
  map->set_extent(geo::Envelope_2D(0, 0, std::numeric_limits<double>::max(), 100));
  map->on_pulse_();
  map->set_extent(extent);
  map->on_pulse_();
  ASSERT_NE(map->copy_display_properties(), nullptr);
  EXPECT_EQ(map->units_per_pixel(), 2);
}

TEST(Map_navigation, SettingsBeforeTheViewShapeIt)
{
  auto init = std::make_shared<map_renderer_test::Counting_sr_initialized>();
  auto map = make_map(nullptr, init);
  map->set_size(64, 48);
  EXPECT_TRUE(map->set_scale(5000.0));
  EXPECT_EQ(map->display_properties(), nullptr);
  auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(geo::Envelope_2D(0, 0, 640, 480));
  // The host may call back into the map: the state mutex is released then.
  init->on_call = [&map] { EXPECT_NEAR(map->get_scale(), 5000.0, 1e-6); };
  map->add_layer(layer);
  map->un_pause(nullptr);
  EXPECT_TRUE(map->on_pulse_());
  EXPECT_EQ(init->calls, 1);
  EXPECT_NEAR(map->get_scale(), 5000.0, 1e-6);
  map->on_pulse_();
  EXPECT_EQ(init->calls, 1);
}

TEST(Map_navigation, ExtentsFitTheWindowByTheirTighterSide)
{
  Running_map r;
  struct Case {
    geo::Envelope_2D extent;
    double units_per_pixel;
  };
  const Case cases[] = {{geo::Envelope_2D(0, 0, 1000, 100), 1000.0 / 64},
                        {geo::Envelope_2D(0, 0, 100, 1000), 1000.0 / 48}};
  for (const auto& c : cases) {
    r.map->set_extent(c.extent);
    EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), c.units_per_pixel);
    double x, y;
    r.map->query_map_anchor(x, y);
    EXPECT_DOUBLE_EQ(x, c.extent.get_center().x);
  }
}

TEST(Map_navigation, ANewZoomInLimitPullsTheViewBack)
{
  Running_map r;
  const double scale = r.map->get_scale();
  r.map->on_pulse_();
  r.map->set_maximum_scale(scale * 2);
  EXPECT_DOUBLE_EQ(r.map->maximum_scale(), scale * 2);
  EXPECT_NEAR(r.map->get_scale(), scale * 2, 1e-9 * scale);
  EXPECT_TRUE(r.map->display_properties()->view_changed());
  // Zooming further in than the limit stays at the limit.
  r.map->zoom(4.0);
  EXPECT_NEAR(r.map->get_scale(), scale * 2, 1e-9 * scale);
}

// A hidden window has no size: the map takes it, shows nothing and draws
// nothing, and keeps its view for the window's next size. That size is
// still refused where it would show no area, and the view waits on.
TEST(Map_navigation, AHiddenWindowKeepsItsViewForItsNextSize)
{
  const geo::Envelope_2D start(0, 0, 640, 480);
  const struct {
    int width, height;
  } hidden[] = {{0, 0}, {0, 480}, {640, 0}};
  for (const auto& h : hidden) {
    SCOPED_TRACE(std::to_string(h.width) + " x " + std::to_string(h.height));
    Running_map r;
    r.map->set_size(640, 480);
    r.map->set_extent(start);
    r.map->on_pulse_();
    r.map->set_size(h.width, h.height);
    r.map->on_pulse_();
    EXPECT_EQ(r.map->width(), h.width);
    EXPECT_EQ(r.map->height(), h.height);
    geo::Envelope_2D shown;
    EXPECT_FALSE(r.map->query_extent(shown));
    // Turned, the window's corners still lie on one line of the map.
    r.map->set_orientation(30.0);
    EXPECT_FALSE(r.map->query_extent(shown));
    r.map->set_orientation(0.0);
    ASSERT_NE(r.map->copy_display_properties(), nullptr);
    r.map->set_size(640, 480);
    r.map->on_pulse_();
    ASSERT_TRUE(r.map->query_extent(shown));
    EXPECT_EQ(shown.xmin, start.xmin);
    EXPECT_EQ(shown.ymin, start.ymin);
    EXPECT_EQ(shown.xmax, start.xmax);
    EXPECT_EQ(shown.ymax, start.ymax);

    // Hidden at a coarse view, then shown in a window its edges overflow.
    ASSERT_TRUE(r.map->set_units_per_pixel(1e300));
    r.map->set_size(h.width, h.height);
    r.map->set_size(std::numeric_limits<int>::max(), 480);
    r.map->on_pulse_();
    EXPECT_EQ(r.map->width(), h.width);
    EXPECT_DOUBLE_EQ(r.map->units_per_pixel(), 1e300);
    r.map->set_size(640, 480);
    ASSERT_TRUE(r.map->query_extent(shown));
    EXPECT_TRUE(std::isfinite(shown.get_width()) && shown.get_width() > 0);
  }

  // Before the first view a negative size is not taken either.
  auto map = make_map();
  map->set_size(64, 48);
  map->set_size(-64, 48);
  map->set_viewport(0, 0, 64, -48);
  EXPECT_EQ(map->width(), 64);
  EXPECT_EQ(map->height(), 48);
}

// A limit that pulls the view in changes what the window shows, and the
// visible extent asked for before must not be what is told after.
TEST(Map_navigation, TheVisibleExtentFollowsALimitThatPullsTheViewIn)
{
  const struct {
    const char* what;
    std::function<void(mr::Map&, double scale)> limit;
    double width;
  } cases[] = {
      {"zoom-out limit", [](mr::Map& m, double scale) { m.set_minimum_scale(scale / 2); }, 320},
      {"zoom-out resolution", [](mr::Map& m, double) { m.set_maximum_units_per_pixel(2); }, 128},
      {"maximum extent",
       [](mr::Map& m, double) {
         EXPECT_TRUE(m.set_maximum_extent({0, 0, 64, 48}));
       },
       64},
  };
  for (const auto& c : cases) {
    Running_map r;
    geo::Envelope_2D shown;
    ASSERT_TRUE(r.map->query_extent(shown)) << c.what;
    ASSERT_EQ(shown.get_width(), 640) << c.what;
    c.limit(*r.map, r.map->get_scale());
    ASSERT_TRUE(r.map->query_extent(shown)) << c.what;
    EXPECT_DOUBLE_EQ(shown.get_width(), c.width) << c.what;
    EXPECT_DOUBLE_EQ(shown.get_width(), r.map->units_per_pixel() * 64) << c.what;
  }
}

TEST(Map_navigation, OrientationIsKeptAboveMinus180UpTo180)
{
  Running_map r;
  const double cases[][2] = {{540, 180}, {-180, 180}, {190, -170}, {-190, 170}, {360, 0}, {45, 45}};
  for (const auto& c : cases) {
    r.map->set_orientation(c[0]);
    EXPECT_DOUBLE_EQ(r.map->orientation(), c[1]) << c[0];
  }
}

TEST(Map_navigation, ZoomInLimitFromTheTileLevelsOnlyForTileLayers)
{
  auto tiles = mr::Tile_layer_2D::create(
      map_renderer_test::tile_provider(map_renderer_test::web_mercator(), {8.0, 2.0}));
  tiles->set_initial_extent(geo::Envelope_2D(0, 0, 640, 480));
  auto map = make_map();
  map->add_layer(tiles);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  ASSERT_TRUE(map->on_pulse_());
  EXPECT_DOUBLE_EQ(map->minimum_units_per_pixel(), 1.0);

  // A layer that only claims the tile type by its type bits.
  auto other = make_map();
  auto pretender =
      std::make_shared<Drawing_layer>(map_renderer_test::web_mercator(), mr::Layer::Type::tile_2d);
  pretender->set_initial_extent(geo::Envelope_2D(0, 0, 640, 480));
  other->add_layer(pretender);
  other->set_size(64, 48);
  other->un_pause(nullptr);
  ASSERT_TRUE(other->on_pulse_());
  EXPECT_DOUBLE_EQ(other->minimum_units_per_pixel(), 0.0);
}

TEST(Map_navigation, WrapAroundIsSettledByThePulse)
{
  struct Case {
    const char* what;
    bool pannable;
    bool layer_wraps;
    bool layer_initialized;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"not pannable", false, true, true, mr::Map::wrap_not_possible},
      {"pannable", true, true, true, mr::Map::wrap_in_force},
      {"a layer that does not wrap", true, false, true, mr::Map::wrap_not_possible},
      {"a layer not initialised yet", true, true, false, mr::Map::wrap_pending},
  };
  for (const auto& c : cases) {
    auto sr = map_renderer_test::web_mercator();
    sr->pannable = c.pannable;
    sr->pannable_extent = geo::Envelope_2D(-1000, -1000, 1000, 1000);
    Running_map r(sr);
    r.layer->wraps = c.layer_wraps;
    r.layer->set_initialized_(c.layer_initialized);
    r.map->enable_wrap_around();
    r.map->on_pulse_();
    EXPECT_EQ(r.map->wrap_around_state(), c.expected) << c.what;
    EXPECT_EQ(r.map->wrap_around_boundary(), c.pannable ? 2000.0 : -1.0) << c.what;
  }

  // Binding a layer while in force asks the next pulse again.
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  sr->pannable_extent = geo::Envelope_2D(-1000, -1000, 1000, 1000);
  Running_map r(sr);
  r.map->enable_wrap_around();
  r.map->on_pulse_();
  auto late = std::make_shared<Drawing_layer>();
  late->wraps = false;
  r.map->add_layer(late);
  EXPECT_EQ(r.map->wrap_around_state(), mr::Map::wrap_pending);
  r.map->on_pulse_();
  EXPECT_EQ(r.map->wrap_around_state(), mr::Map::wrap_not_possible);

  // Switching off brings the centre back into the central world.
  Running_map w(sr);
  w.map->enable_wrap_around();
  w.map->on_pulse_();
  w.map->set_map_anchor(2700.0, 10.0);
  w.map->disable_wrap_around();
  double x, y;
  w.map->query_map_anchor(x, y);
  EXPECT_NEAR(x, 700.0, 1e-9);
}

TEST(Map_navigation, FittingAGeometry)
{
  Running_map r;
  auto square = std::make_shared<geo::Envelope>(0.0, 0.0, 100.0, 100.0);
  double res, x, y;
  // A margin as wide as the window is ignored rather than dividing by 0.
  ASSERT_TRUE(r.map->calculate_resolution_and_center(square, 64.0f, res, x, y));
  EXPECT_DOUBLE_EQ(res, 100.0 * 64 / 48 / 64);
  EXPECT_DOUBLE_EQ(x, 50.0);
  ASSERT_TRUE(r.map->calculate_resolution_and_center(square, 16.0f, res, x, y));
  EXPECT_DOUBLE_EQ(res, 100.0 * 64 / 48 / 48);

  // Rotated, the answer does not depend on the zoom the view is at, even
  // when the zoom came from a scale or a pan left the stored settings behind.
  r.map->set_orientation(30.0);
  auto polygon = std::make_shared<geo::Polygon>();
  polygon->start_path(0, 0);
  polygon->line_to(0, 100);
  polygon->line_to(100, 100);
  polygon->line_to(100, 0);
  double first, second, cx, cy;
  ASSERT_TRUE(r.map->calculate_resolution_and_center(polygon, 64.0f, first, cx, cy));
  EXPECT_NEAR(cx, 50.0, 1e-6);
  EXPECT_NEAR(cy, 50.0, 1e-6);
  r.map->set_scale(r.map->get_scale() * 3.0);
  r.map->pan(7.0f, 3.0f);
  ASSERT_TRUE(r.map->calculate_resolution_and_center(polygon, 64.0f, second, cx, cy));
  EXPECT_NEAR(first, second, 1e-9 * first);
  EXPECT_TRUE(std::isfinite(first));
  // A square turned by 30 degrees spans (cos 30 + sin 30) * 100 both ways.
  EXPECT_NEAR(first, (std::cos(M_PI / 6) + std::sin(M_PI / 6)) * 100.0 / 48.0, 1e-9);

  ASSERT_TRUE(r.map->calculate_resolution_and_center(square, 0.0f, second, cx, cy));
  EXPECT_NEAR(second, (std::cos(M_PI / 6) + std::sin(M_PI / 6)) * 100.0 / 48.0, 1e-9);
  EXPECT_FALSE(r.map->calculate_resolution_and_center(nullptr, 0.0f, res, x, y));
}

} // namespace
