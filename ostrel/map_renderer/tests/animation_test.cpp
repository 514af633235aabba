// Easing curves, the animation life cycle and the manager's queueing and
// hand-over between animations, on a hand-driven clock.
#include "map_renderer/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "map_renderer/animation_manager.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Curve = mr::Animation::Curve;
using Mode = mr::Animation::Add_mode;
using map_renderer_test::Installed_fake_clock;

TEST(Tweened_value, EveryCurveAtAQuarterOfItsDuration)
{
  // f(0.25) of each curve over [0, 1]; checked with start 2 and change 4 so
  // that a curve mixing up start and change shows.
  const double quarter[22] = {0.25,         0.0625,       0.4375,       0.125,        0.015625,
                              0.578125,     0.0625,       0.00390625,   0.68359375,   0.03125,
                              0.0009765625, 0.7626953125, 0.015625,     0.0761204675, 0.3826834324,
                              0.1464466094, 0.0055242717, 0.8232233047, 0.015625,     0.0317541634,
                              0.6614378278, 0.0669872981};
  for (int c = 0; c < 22; ++c)
    EXPECT_NEAR(mr::tweened_value(static_cast<Curve>(c), 0.25, 2.0, 4.0, 1.0),
                2.0 + 4.0 * quarter[c], 1e-9)
        << "curve " << c;
}

TEST(Tweened_value, EndsAndCurvesOutsideTheTable)
{
  for (int c = 0; c < 22; ++c) {
    const double end = mr::tweened_value(static_cast<Curve>(c), 2.0, 1.0, 3.0, 2.0);
    if (c == 17)
      EXPECT_DOUBLE_EQ(end, 4.0 - 3.0 / 1024);
    else if (c == 18)
      EXPECT_DOUBLE_EQ(end, 4.0 - 3.0 / 2048);
    else
      EXPECT_NEAR(end, 4.0, 1e-12) << "curve " << c;
  }
  EXPECT_DOUBLE_EQ(mr::tweened_value(Curve::ease_in_expo, 0.0, 1.0, 1024.0, 1.0), 2.0);
  EXPECT_TRUE(std::isnan(mr::tweened_value(static_cast<Curve>(22), 0.5, 0, 1, 1)));
  EXPECT_TRUE(std::isnan(mr::tweened_value(static_cast<Curve>(-1), 0.5, 0, 1, 1)));
}

// Records what the animations told their owner.
class Recorder : public mr::Animation::Animation_callback {
public:
  void animation_step(mr::Animation* a) override { log.push_back("step " + value(a)); }
  void animation_will_start(mr::Animation* a) override
  {
    log.push_back(std::string("start") + (a->started() ? " (already started)" : ""));
  }
  void animation_did_end(mr::Animation* a) override
  {
    log.push_back(a->canceled() ? "cancel" : "end");
  }

  static std::string value(mr::Animation* a)
  {
    auto* b = dynamic_cast<mr::Basic_animation*>(a);
    return b ? std::to_string(static_cast<int>(std::lround(b->current))) : "";
  }
  std::vector<std::string> log;
};

std::shared_ptr<mr::Basic_animation> make(const std::shared_ptr<Recorder>& owner, int type,
                                          double from, double to, Mode mode = Mode::append,
                                          float delay = 0.0f)
{
  auto a = mr::Basic_animation::create();
  a->set_type(type);
  a->set_callback(owner);
  a->from = from;
  a->to = to;
  a->set_curve(Curve::linear);
  a->set_duration(1.0f);
  a->set_delay(delay);
  a->set_add_mode(mode);
  return a;
}

using Log = std::vector<std::string>;

TEST(Animation, DelayThenStepsToTheExactEndValue)
{
  Installed_fake_clock clock;
  auto owner = std::make_shared<Recorder>();
  auto a = make(owner, 1, 0, 100, Mode::append, 0.5f);
  a->pulse_(); // starts the delay
  clock->advance(0.4);
  a->pulse_();
  EXPECT_FALSE(a->started());
  clock->advance(0.1);
  a->pulse_(); // starts, steps at t = 0
  clock->advance(0.5);
  a->pulse_();
  clock->advance(0.6);
  a->pulse_(); // past the duration: end value, then the end
  a->pulse_();
  EXPECT_EQ(owner->log, (Log{"start", "step 0", "step 50", "step 100", "end"}));
  EXPECT_DOUBLE_EQ(a->previous, 50.0);
}

TEST(Animation_manager, QueueingByAddMode)
{
  Installed_fake_clock clock;
  auto owner = std::make_shared<Recorder>();
  mr::Animation_manager m;

  // append: the second waits for the first and starts one pulse after its end.
  m.add_animation(make(owner, 1, 0, 10));
  m.add_animation(make(owner, 1, 20, 30));
  m.pulse();
  clock->advance(1.5);
  m.pulse();
  m.pulse();
  EXPECT_EQ(owner->log, (Log{"start", "step 0", "step 10", "end", "start", "step 20"}));

  // replace_all: the running one is cancelled before the new one is queued.
  owner->log.clear();
  m.add_animation(make(owner, 1, 40, 50, Mode::replace_all));
  EXPECT_EQ(owner->log, (Log{"cancel"}));
  m.pulse();
  EXPECT_EQ(owner->log, (Log{"cancel", "start", "step 40"}));

  // supersede: the next pulse cancels the running one; the new one records
  // it and starts one pulse later.
  owner->log.clear();
  auto running = make(owner, 2, 0, 100);
  auto next = make(owner, 2, 0, 100, Mode::supersede);
  m.add_animation(running);
  m.pulse();
  m.add_animation(next);
  m.pulse();
  EXPECT_TRUE(running->canceled());
  EXPECT_EQ(next->superseded(), running);
  EXPECT_FALSE(next->started());
  m.pulse();
  EXPECT_TRUE(next->started());

  // replace_waiting: the waiting ones go without callbacks.
  m.stop_all_animations();
  owner->log.clear();
  m.add_animation(make(owner, 3, 0, 1));
  m.pulse();
  auto w1 = make(owner, 3, 0, 1), w2 = make(owner, 3, 0, 1),
       last = make(owner, 3, 7, 8, Mode::replace_waiting);
  m.add_animation(w1);
  m.add_animation(w2);
  m.add_animation(last);
  clock->advance(2.0);
  m.pulse();
  m.pulse();
  EXPECT_FALSE(w1->started());
  EXPECT_FALSE(w2->started());
  EXPECT_TRUE(last->started());
  EXPECT_EQ(owner->log, (Log{"start", "step 0", "step 1", "end", "start", "step 7"}));
}

TEST(Animation_manager, MorphBendsTheRunningAnimation)
{
  Installed_fake_clock clock;
  auto owner = std::make_shared<Recorder>();
  mr::Animation_manager m;
  auto running = make(owner, 1, 0, 100);
  m.add_animation(running);
  m.pulse();
  clock->advance(0.5);
  m.pulse(); // at 50
  auto bend = make(owner, 1, 0, 300, Mode::morph);
  bend->set_duration(2.0f);
  m.add_animation(bend);
  EXPECT_FALSE(bend->started());
  EXPECT_DOUBLE_EQ(running->from, 50.0);
  EXPECT_DOUBLE_EQ(running->to, 300.0);
  EXPECT_FLOAT_EQ(running->duration(), 2.0f);
  clock->advance(1.0); // half of the new duration from the morph
  m.pulse();
  EXPECT_DOUBLE_EQ(running->current, 175.0);

  // Queued before the first started: the hand-over happens at the pulse at
  // which the first runs.
  mr::Animation_manager n;
  auto first = make(owner, 1, 0, 10);
  auto second = make(owner, 1, 0, 40, Mode::morph);
  n.add_animation(first);
  n.add_animation(second);
  EXPECT_TRUE(n.has_animations_of_type(1));
  n.pulse();
  EXPECT_DOUBLE_EQ(first->to, 40.0);
  clock->advance(5.0);
  n.pulse();
  EXPECT_FALSE(second->started());
  EXPECT_FALSE(n.has_animations_of_type(1));
}

TEST(Animation_manager, AnimatingIgnoresDelaysAndStopsReportOnlyStartedOnes)
{
  Installed_fake_clock clock;
  auto owner = std::make_shared<Recorder>();
  mr::Animation_manager m;
  m.add_animation(make(owner, 1, 0, 1, Mode::append, 1.0f));
  m.pulse();
  EXPECT_FALSE(m.animating());
  EXPECT_TRUE(m.has_animations_of_type(1));
  m.stop_animations_of_type(1);
  EXPECT_TRUE(owner->log.empty());
  EXPECT_FALSE(m.has_animations_of_type(1));
  m.stop_animations_of_type(5);

  m.add_animation(make(owner, 1, 0, 1));
  m.add_animation(make(owner, 2, 0, 1));
  m.pulse();
  EXPECT_TRUE(m.animating());
  m.stop_all_animations();
  EXPECT_FALSE(m.animating());
  EXPECT_EQ(owner->log, (Log{"start", "step 0", "start", "step 0", "cancel", "cancel"}));
}

} // namespace
