// The easing curves by their properties, the defaults of new animations,
// the manager's add modes as pulse-by-pulse logs of what the owner heard,
// and a callback that calls back into its manager.
#include <gtest/gtest.h>

#include "animation_scenarios_fixture.h"

namespace {

using Curve = mr::Animation::Curve;
using Mode = mr::Animation::Add_mode;
using map_renderer_test::Installed_fake_clock;

// The start 3, change 8 and duration 2 all differ, so a curve that mixes two of them up gives a
// wrong value. With them a curve runs from about 3 to about 11, with 7 half way.
double curve_at(int curve, double t, double b = 3.0, double c = 8.0, double d = 2.0)
{
  return mr::tweened_value(static_cast<Curve>(curve), t, b, c, d);
}

TEST(Easing_curves, RiseSteadilyOverTheirDuration)
{
  for (int c = 0; c < 22; ++c) {
    // The first sample stands in for the start value, because not every curve begins exactly at b:
    // the exponential ease-in starts at b + c/1024.
    double before = curve_at(c, 0.0);
    for (int i = 1; i <= 400; ++i) {
      // The step is 0.005 and i = 400 lands on t = 2.0, so the end of the duration is sampled too.
      const double v = curve_at(c, 2.0 * i / 400);
      // The slack of 1e-12 forgives rounding where a curve is nearly flat; a real drop between two
      // neighbouring samples still fails.
      EXPECT_GE(v, before - 1e-12) << "curve " << c << " at step " << i;
      before = v;
    }
  }
}

TEST(Easing_curves, InOutFormsPassHalfWayAtHalfTimeAndAreSymmetric)
{
  // From 3 on, every third curve is its own mirror image; curve 0 is in neither this list nor the
  // in/out pairs of the next test.
  const int in_out[] = {3, 6, 9, 12, 15, 18, 21};
  for (int c : in_out) {
    EXPECT_NEAR(curve_at(c, 1.0), 3.0 + 4.0, 1e-12) << "curve " << c;
    // Values at t and 2 - t must add up to 2 * 3 + 8 = 14, which is the expected expression
    // rearranged. For t = 0.5 the partner is 1.5.
    for (double t : {0.1, 0.5, 0.9, 1.3, 1.77})
      EXPECT_NEAR(curve_at(c, t), 3.0 + 8.0 - (curve_at(c, 2.0 - t) - 3.0), 1e-9)
          << "curve " << c << " at " << t;
  }
}

TEST(Easing_curves, OutFormsMirrorTheirInForms)
{
  // (in, out): out(t) = b + c - (in(d - t) - b).
  const int pairs[][2] = {{1, 2}, {4, 5}, {7, 8}, {10, 11}, {13, 14}, {16, 17}, {19, 20}};
  // The times 0.0 and 2.0 matter for pair 16/17: the in form starts c/1024 above b and the out
  // form ends c/1024 short of b + c, so the mirror rule holds there although the end values are
  // not exact.
  for (const auto& pair : pairs)
    for (double t : {0.0, 0.3, 1.0, 1.6, 2.0})
      EXPECT_NEAR(curve_at(pair[1], t), 3.0 + 8.0 - (curve_at(pair[0], 2.0 - t) - 3.0), 1e-9)
          << "curves " << pair[0] << "/" << pair[1] << " at " << t;
}

TEST(Animation, NewAnimationsTakeTheDefaults)
{
  auto basic = mr::Basic_animation::create();
  mr::Point_animation point;
  // Going through the base pointer puts both kinds of animation under the same checks.
  for (const mr::Animation* a : {static_cast<const mr::Animation*>(basic.get()),
                                 static_cast<const mr::Animation*>(&point)}) {
    EXPECT_FLOAT_EQ(a->duration(), 0.25f);
    EXPECT_EQ(a->curve(), Curve::ease_out_quad);
    EXPECT_FLOAT_EQ(a->delay(), 0.0f);
    EXPECT_EQ(a->add_mode(), Mode::append);
    EXPECT_EQ(a->type(), 0);
    EXPECT_FALSE(a->started() || a->ended() || a->canceled());
  }
  // NaN marks a value nobody has set. It compares unequal even to itself, so isnan is needed here
  // rather than an equality check.
  for (double v : {basic->from, basic->to, basic->current, basic->previous, basic->parameter})
    EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(point.from.is_NAN() && point.to.is_NAN() && point.current.is_NAN());
}

// Logs "p<pulse> <callback> <name> [<value>]" for every callback.
class Pulse_log : public mr::Animation::Animation_callback {
public:
  void animation_will_start(mr::Animation* a) override
  {
    // Names are found by address. The lookup inserts an empty name for an unknown animation, so
    // the test must register each one before it can start.
    std::string line = "start " + names[a];
    if (a->superseded())
      line += " after " + names[a->superseded().get()];
    add(line);
  }
  void animation_step(mr::Animation* a) override
  {
    // The static_cast holds because the scenarios create nothing but Basic_animation. Rounding to
    // a whole number keeps floating-point noise out of the compared text.
    const auto* b = static_cast<mr::Basic_animation*>(a);
    add("step " + names[a] + " " + std::to_string(std::lround(b->current)));
  }
  void animation_did_end(mr::Animation* a) override
  {
    add((a->canceled() ? "cancel " : "end ") + names[a]);
  }
  void add(const std::string& line) { log.push_back("p" + std::to_string(pulse) + " " + line); }

  // Set by the test before it adds animations for that pulse, so a callback fired from
  // add_animation itself carries the number of the pulse about to run, as in "p1 cancel A".
  int pulse = 0;
  std::map<const mr::Animation*, std::string> names;
  std::vector<std::string> log;
};

struct Queued {
  int before_pulse; // added just before this pulse
  std::string name;
  int type;
  double from, to;
  Mode mode;
  float duration;
};

struct Scenario {
  const char* name;
  std::vector<Queued> animations;
  // Pulse p runs at p * 0.5 seconds, so an animation of 1.0 s started at pulse 0 reaches its end
  // value at pulse 2 and reports its end at pulse 3.
  int pulses;
  std::vector<std::string> expected;
};

// Pulses half a second apart; linear curves, so values are easy to follow.
const Scenario scenarios[] = {
    {"append starts the next a pulse after the first ended",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f}, {0, "B", 1, 200, 300, Mode::append, 1.0f}},
     6,
     {"p0 start A", "p0 step A 0", "p1 step A 50", "p2 step A 100", "p3 step A 100", "p3 end A",
      "p4 start B", "p4 step B 200", "p5 step B 250"}},
    {"types are stepped in ascending order",
     {{0, "A", 1160, 0, 100, Mode::append, 1.0f}, {0, "B", 1120, 200, 300, Mode::append, 1.0f}},
     2,
     {"p0 start B", "p0 step B 200", "p0 start A", "p0 step A 0", "p1 step B 250", "p1 step A 50"}},
    {"replace_all cancels the running one when added",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f}, {1, "B", 1, 200, 300, Mode::replace_all, 1.0f}},
     3,
     {"p0 start A", "p0 step A 0", "p1 cancel A", "p1 start B", "p1 step B 200", "p2 step B 250"}},
    {"supersede ends the running one at the next pulse and starts a pulse later",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f}, {1, "B", 1, 200, 300, Mode::supersede, 1.0f}},
     3,
     {"p0 start A", "p0 step A 0", "p1 step A 50", "p1 cancel A", "p2 start B after A",
      "p2 step B 200"}},
    {"replace_waiting drops the waiting ones without callbacks",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f},
      {0, "W1", 1, 0, 1, Mode::append, 1.0f},
      {0, "W2", 1, 0, 1, Mode::append, 1.0f},
      {1, "B", 1, 200, 300, Mode::replace_waiting, 1.0f}},
     5,
     {"p0 start A", "p0 step A 0", "p1 step A 50", "p2 step A 100", "p3 step A 100", "p3 end A",
      "p4 start B", "p4 step B 200"}},
    {"morph bends the running one and restarts its clock",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f}, {2, "B", 1, 0, 250, Mode::morph, 2.0f}},
     8,
     {"p0 start A", "p0 step A 0", "p1 step A 50", "p2 step A 50", "p3 step A 100", "p4 step A 150",
      "p5 step A 200", "p6 step A 250", "p7 step A 250", "p7 end A"}},
    {"morph behind one not started merges at the pulse that starts it",
     {{0, "A", 1, 0, 100, Mode::append, 1.0f}, {0, "B", 1, 0, 200, Mode::morph, 1.0f}},
     4,
     {"p0 start A", "p0 step A 0", "p1 step A 100", "p2 step A 200", "p3 step A 200", "p3 end A"}},
};

// Morph, traced: A is at 50 when B is added before pulse 2. A then runs from 50 to 250 over 2 s
// from that moment, so pulse 2 still shows 50, pulse 3 shows 50 + 200 * 0.25 = 100, and pulse 6
// reaches 250.
TEST(Animation_manager, AddModesPulseByPulse)
{
  for (const Scenario& s : scenarios) {
    Installed_fake_clock clock;
    auto owner = std::make_shared<Pulse_log>();
    mr::Animation_manager manager;
    // Keeps every animation alive until the scenario ends. The log knows them by raw address, and
    // a freed address could be handed out again under another name.
    std::vector<std::shared_ptr<mr::Basic_animation>> made;
    for (int p = 0; p < s.pulses; ++p) {
      owner->pulse = p;
      // Animations for the same pulse are added in table order, which is the order the add modes
      // act on.
      for (const Queued& q : s.animations) {
        if (q.before_pulse != p)
          continue;
        auto a = mr::Basic_animation::create();
        a->set_type(q.type);
        a->set_callback(owner);
        a->from = q.from;
        a->to = q.to;
        a->set_curve(Curve::linear);
        a->set_duration(q.duration);
        a->set_add_mode(q.mode);
        owner->names[a.get()] = q.name;
        made.push_back(a);
        manager.add_animation(a);
      }
      manager.pulse();
      // Time moves after the pulse, so pulse 0 runs at the clock's starting time.
      clock->advance(0.5);
    }
    // Comparing whole logs also catches extra callbacks and a wrong order between animations.
    EXPECT_EQ(owner->log, s.expected) << s.name;
  }
}

TEST(Animation_manager, ACallbackCallingItsManagerIsRefusedNotDeadlocked)
{
  Installed_fake_clock clock;
  auto manager = std::make_shared<mr::Animation_manager>();
  auto owner = std::make_shared<Calling_back>();
  auto make = [&] {
    auto a = mr::Basic_animation::create();
    a->set_callback(owner);
    a->from = 0;
    a->to = 1;
    return a;
  };
  // Each entry enters the manager from inside a step callback. Type 0 is the default type, so it
  // matches the animations from make.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"add", [&] { manager->add_animation(make()); }},
      {"pulse", [&] { manager->pulse(); }},
      {"stop all", [&] { manager->stop_all_animations(); }},
      {"stop type", [&] { manager->stop_animations_of_type(0); }},
      {"query", [&] { manager->has_animations_of_type(0); }},
      {"animating", [&] { manager->animating(); }},
  };
  for (const auto& c : calls) {
    owner->call = c.second;
    manager->add_animation(make());
    try {
      manager->pulse();
      // Reached only if the inner call returned normally; a refusal travels as an exception from
      // the callback out through the outer pulse.
      ADD_FAILURE() << c.first << " was not refused";
    } catch (const Wexo_ostrel::Common::Invalid_call_exception& e) {
      EXPECT_EQ(e.component(), 11u) << c.first;
    }
    // The manager is usable again once the pulse is over.
    owner->call = nullptr;
    // Clears the animation whose step threw, so the next round's animation is not queued behind it
    // and gets its step in the first pulse.
    manager->stop_all_animations();
    EXPECT_FALSE(manager->has_animations_of_type(0)) << c.first;
  }
}

} // namespace
