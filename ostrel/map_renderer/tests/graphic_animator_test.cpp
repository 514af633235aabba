// Graphic animations seen from the graphics layer: what each request sends
// pulse by pulse, the short way round, values that are not numbers kept
// out of the transform, and queueing by add mode.
#include "map_renderer/graphic_animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "fake_clock.h"
#include "geometry/point.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using Curve = mr::Animation::Curve;
using map_renderer_test::Installed_fake_clock;

// Keeps every transform handed to it, then applies it.
class Recording_layer : public mr::Graphics_layer {
public:
  Recording_layer() : Graphics_layer(nullptr) {}
  void transform_graphic(int id, const mr::Transform_info& t) override
  {
    // The copy is taken before the base class acts, so a transform is on record even when the
    // layer then applies nothing of it, as for a graphic without geometry.
    sent.push_back(t);
    Graphics_layer::transform_graphic(id, t);
  }
  std::vector<mr::Transform_info> sent;
};

// The table fills these by position, so the order of the fields matters: {1.5f} sets only the
// scale, and {1, 0, 255, false} has to name the first three to reach has_geometry.
struct Graphic_state {
  float scale = 1.0f;
  float angle = 0.0f;
  std::uint8_t alpha = 255;
  bool has_geometry = true;
};

// After advancing the clock: the flags sent in that pulse (0: no call) and
// the value they carry (x and y for a location).
struct Pulse {
  // Added to the clock since the pulse before, not counted from the request: 0.125 and then 0.2
  // put a pulse at 0.325.
  double advance;
  std::uint32_t flags;
  double value;
  double y = 0.0;
};

struct Request {
  const char* name;
  Graphic_state state;
  std::function<void(mr::Graphic_animator&)> ask;
  std::vector<Pulse> pulses;
};

constexpr std::uint32_t location = mr::Transform_info::location_flag;
constexpr std::uint32_t angle = mr::Transform_info::angle_flag;
constexpr std::uint32_t scale = mr::Transform_info::scale_flag;
constexpr std::uint32_t alpha = mr::Transform_info::alpha_flag;
// Share of the way, about 0.707, that a move must have covered 0.25 after it starts: from 5 to 15
// that gives 5 + 10 * 0.707 = 12.07.
const double half_sine = std::sin(3.141592653589793 / 4);

mr::Animation::Animation_properties with_curve(Curve curve, float duration)
{
  mr::Animation::Animation_properties p;
  p.curve = curve;
  p.duration = duration;
  return p;
}

// In the first row a factor of 1.5 doubled must end at 3.0: at 0.125 three quarters of the gain
// are reached, 2.625, at 0.325 the end value is sent, and the pulse after that sends nothing. In
// the alpha row 1.05 is half of 2.1, so 127.5 is cut to 127.
const Request requests[] = {
    {"scale multiplies the present factor",
     {1.5f},
     [](auto& a) { a.scale(2.0f); },
     {{0, scale, 1.5}, {0.125, scale, 1.5 + 1.5 * 0.75}, {0.2, scale, 3.0}, {0.1, 0, 0}}},
    {"scale_to ends at the value",
     {1.5f},
     [](auto& a) { a.scale_to(0.5f); },
     {{0, scale, 1.5}, {0.3, scale, 0.5}}},
    {"rotate adds to the present angle",
     {1, 10.0f},
     [](auto& a) { a.rotate(45.0f); },
     {{0, angle, 10}, {0.3, angle, 55}}},
    {"rotate_to -90 from 10 turns back",
     {1, 10.0f},
     [](auto& a) { a.rotate_to(-90.0f); },
     {{0, angle, 10}, {0.3, angle, -90}}},
    // The layer keeps 300 as -60.
    {"rotate_to -90 from 300 turns the short way",
     {1, 300.0f},
     [](auto& a) { a.rotate_to(-90.0f); },
     {{0, angle, -60}, {0.3, angle, -90}}},
    {"rotate_to 540 from 0 ends at 180",
     {1, 0.0f},
     [](auto& a) { a.rotate_to(540.0f); },
     {{0, angle, 0}, {0.3, angle, 180}}},
    {"alpha_to is truncated on the way",
     {},
     [](auto& a) { a.alpha_to(0, 2.1f, Curve::linear); },
     {{0, alpha, 255}, {1.05, alpha, 127}, {1.1, alpha, 0}}},
    {"alpha of a curve outside the table sends no alpha until the end",
     {},
     [](auto& a) { a.alpha_to(0, with_curve(static_cast<Curve>(22), 1.0f)); },
     {{0, 0, 0}, {0.5, 0, 0}, {0.6, alpha, 0}}},
    {"move_to eases from the graphic's place",
     {},
     [](auto& a) { a.move_to(geo::Point_2D(15, 25)); },
     {{0, location, 5, 5},
      {0.25, location, 5 + 10 * half_sine, 5 + 20 * half_sine},
      {0.3, location, 15, 25}}},
    {"move starts at the origin",
     {},
     [](auto& a) { a.move(geo::Point_2D(10, 20)); },
     {{0, location, 0, 0},
      {0.25, location, 10 * half_sine, 20 * half_sine},
      {0.3, location, 10, 20}}},
    {"move_to without geometry places only on the last step",
     {1, 0, 255, false},
     [](auto& a) { a.move_to(geo::Point_2D(15, 25)); },
     {{0, 0, 0}, {0.25, 0, 0}, {0.3, location, 15, 25}}},
    {"nothing requested, nothing sent", {}, [](auto&) {}, {{0, 0, 0}, {1, 0, 0}}},
};

// The member initialiser builds the layer before the constructor body runs, and the animator is
// made last, on a graphic that already has its starting state.
struct Animated_graphic {
  explicit Animated_graphic(const Graphic_state& s)
  {
    graphic = mr::Graphic_2D::create(
        nullptr, s.has_geometry ? std::make_shared<geo::Point>(5.0, 5.0) : nullptr);
    // Must come before the three setters: a graphic has id -1 until a layer takes it, and a layer
    // ignores ids it does not know.
    layer->add_graphic(graphic);
    layer->scale_graphic(graphic->id(), s.scale);
    layer->rotate_graphic(graphic->id(), s.angle);
    layer->set_graphic_alpha(graphic->id(), s.alpha);
    animator = mr::Graphic_animator::create(graphic, layer);
  }

  std::shared_ptr<Recording_layer> layer = std::make_shared<Recording_layer>();
  std::shared_ptr<mr::Graphic_2D> graphic;
  std::shared_ptr<mr::Graphic_animator> animator;
};

TEST(Graphic_animator, RequestsAsTheLayerSeesThem)
{
  for (const Request& r : requests) {
    // A new clock for each row, declared before the graphic so that it is in place when the
    // animator is made and is destroyed after it.
    Installed_fake_clock clock;
    Animated_graphic g(r.state);
    r.ask(*g.animator);
    for (std::size_t i = 0; i < r.pulses.size(); ++i) {
      const Pulse& p = r.pulses[i];
      clock->advance(p.advance);
      g.layer->sent.clear();
      g.animator->pulse();
      const std::string where = std::string(r.name) + ", pulse " + std::to_string(i);
      if (p.flags == 0) {
        EXPECT_TRUE(g.layer->sent.empty()) << where;
        continue;
      }
      // Guards sent[0] below; as a fatal assertion it also ends the test, so the rows after a
      // failure here are not run.
      ASSERT_EQ(g.layer->sent.size(), 1u) << where;
      const mr::Transform_info& t = g.layer->sent[0];
      EXPECT_EQ(t.flags, p.flags) << where;
      if (p.flags == scale)
        EXPECT_NEAR(t.scale_factor, p.value, 1e-5) << where;
      else if (p.flags == angle)
        EXPECT_NEAR(t.rotation_angle, p.value, 1e-4) << where;
      else if (p.flags == alpha)
        EXPECT_EQ(t.alpha, p.value) << where;
      else if (p.flags == location) {
        EXPECT_NEAR(t.location.x, p.value, 1e-9) << where;
        EXPECT_NEAR(t.location.y, p.y, 1e-9) << where;
        EXPECT_EQ(t.point.x, t.location.x) << where;
      }
    }
  }
}

// The end is the start plus the requested turn brought into the range above -180 up to 180, and is
// not itself wrapped. From 350 to 10 the difference of -340 becomes 20, so the end is 370; a half
// turn goes the positive way, so 0 to -180 ends at 180.
TEST(Graphic_animator, RotateToEndsTheShortWay)
{
  struct Case {
    double start, requested, end;
  };
  const Case cases[] = {{10, -90, -90}, {300, -90, 270}, {0, 540, 180}, {0, -180, 180},
                        {350, 10, 370}, {10, 350, -10},  {0, 180, 180}, {0, -540, 180},
                        {90, 720, 0},   {200, 10, 370}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(mr::Graphic_animator::rotate_to_end(c.start, c.requested), c.end)
        << c.start << " -> " << c.requested;
}

TEST(Graphic_animator, ReplacingAndAppendingRequests)
{
  Installed_fake_clock clock;
  Animated_graphic g({1.5f});
  auto& a = *g.animator;

  // A second scale cancels the first and starts from where it left.
  a.scale(2.0f);
  a.pulse();
  clock->advance(0.125);
  a.pulse();
  // About 2.625 here, so the second request must end near 5.25; had it waited behind the first,
  // the factor would be 3.0 and is_scaling() still true.
  const float reached = g.graphic->scale_factor();
  a.scale(2.0f);
  a.pulse();
  clock->advance(0.3);
  a.pulse();
  EXPECT_NEAR(g.graphic->scale_factor(), reached * 2.0f, 1e-5);
  EXPECT_FALSE(a.is_scaling());

  // scale_to twice: the second waits and starts from the first's end.
  a.scale_to(1.0f);
  a.scale_to(4.0f);
  a.pulse();
  clock->advance(0.3);
  a.pulse();
  EXPECT_FLOAT_EQ(g.graphic->scale_factor(), 1.0f);
  EXPECT_TRUE(a.is_scaling());
  // The clock has not moved since the last pulse: this one gives the waiting request a chance to
  // begin at factor 1 before the 0.3 that must see it through.
  a.pulse();
  clock->advance(0.3);
  a.pulse();
  EXPECT_FLOAT_EQ(g.graphic->scale_factor(), 4.0f);

  // Waiting animations count as queued; stops clear them by kind.
  a.alpha_to(0, 1.0f, Curve::linear);
  a.move_to(geo::Point_2D(1, 1));
  a.rotate(10.0f);
  EXPECT_TRUE(a.is_changing_alpha() && a.is_moving() && a.is_rotating());
  a.stop_rotation_animations();
  EXPECT_FALSE(a.is_rotating());
  EXPECT_TRUE(a.is_moving());
  a.stop_all_animations();
  EXPECT_FALSE(a.is_changing_alpha() || a.is_moving());
  // Stopped requests are dropped without a last step: the next pulse must send nothing, not even
  // their end values.
  g.layer->sent.clear();
  a.pulse();
  EXPECT_TRUE(g.layer->sent.empty());
}

} // namespace
