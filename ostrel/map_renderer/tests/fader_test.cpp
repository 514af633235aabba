// Fades and periodic duration checks on a hand-driven clock.

#include <gtest/gtest.h>

#include "fader_fixture.h"

namespace {

using map_renderer_test::Fake_clock;

// The speed is one over the duration, wherever the fade starts. From 0.5 with duration 1.0, a
// quarter second adds 0.25, and the end comes after half a second.
TEST(Fader, MovesAtOneOverTheFullDurationFromAnyStart)
{
  auto clock = std::make_shared<Fake_clock>();
  mr::Fader f(clock);
  f.reset(mr::Fader::Type::fade_in, 0.5f, 1.0);
  // Until start() is called the value is NaN, so a reset alone shows no start value.
  EXPECT_TRUE(std::isnan(f.value()));
  f.start();
  EXPECT_FLOAT_EQ(f.value(), 0.5f);
  clock->advance(0.25);
  f.step();
  EXPECT_FLOAT_EQ(f.value(), 0.75f);
  clock->advance(0.25);
  f.step();
  EXPECT_FLOAT_EQ(f.value(), 1.0f);
  EXPECT_FALSE(f.running());

  f.reset(mr::Fader::Type::fade_out, 2.0f, 4.0); // clamped to 1
  f.start();
  clock->advance(1.0);
  f.step();
  EXPECT_FLOAT_EQ(f.value(), 0.75f);
  // Only three seconds of this fade are left, so the value has to stop at 0 and not run below it.
  clock->advance(10.0);
  f.step();
  EXPECT_FLOAT_EQ(f.value(), 0.0f);
}

TEST(Fader, NothingLeftToFadeEndsAtOnce)
{
  auto clock = std::make_shared<Fake_clock>();
  mr::Fader f(clock);
  f.reset(mr::Fader::Type::fade_in, 1.0f, 1.0);
  f.start();
  // Read without a step in between: start() alone has to give the end value.
  EXPECT_FLOAT_EQ(f.value(), 1.0f);
  f.reset(mr::Fader::Type::fade_out, 0.0f, 1.0);
  f.start();
  EXPECT_FLOAT_EQ(f.value(), 0.0f);
  f.step();
  EXPECT_FLOAT_EQ(f.value(), 0.0f);
}

TEST(Fader, MadeWithAFadeMovesAsOneResetToIt)
{
  struct Case {
    mr::Fader::Type type;
    float start;
    double duration;
  };
  // Clamped starts and a fade with nothing left are where the two could
  // part.
  const Case cases[] = {{mr::Fader::Type::fade_in, 0.0f, 0.25},
                        {mr::Fader::Type::fade_in, 0.5f, 1.0},
                        {mr::Fader::Type::fade_out, 2.0f, 4.0},
                        {mr::Fader::Type::fade_in, -1.0f, 2.0},
                        {mr::Fader::Type::fade_in, 1.0f, 1.0}};
  for (const Case& c : cases) {
    auto clock = std::make_shared<Fake_clock>();
    mr::Fader made(clock, c.type, c.start, c.duration);
    mr::Fader reset(clock);
    reset.reset(c.type, c.start, c.duration);
    EXPECT_TRUE(std::isnan(made.value()));
    made.start();
    reset.start();
    // Steps of a quarter duration reach the full duration at i = 4, so the last two rounds compare
    // faders that have ended.
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(made.value(), reset.value()) << c.start << " at step " << i;
      EXPECT_EQ(made.running(), reset.running()) << c.start << " at step " << i;
      clock->advance(c.duration / 4);
      made.step();
      reset.step();
    }
  }
}

TEST(Duration_tester, TrueOncePerPeriodWhileRunning)
{
  auto clock = std::make_shared<Fake_clock>();
  mr::Duration_tester d(2.0, clock);
  // The first running call only starts the period.
  EXPECT_FALSE(d.test(true));
  clock->advance(1.9);
  EXPECT_FALSE(d.test(true));
  clock->advance(0.1);
  EXPECT_TRUE(d.test(true));
  // The period counts anew from the last hit: one second after it is too early, two are enough.
  clock->advance(1.0);
  EXPECT_FALSE(d.test(true));
  clock->advance(1.0);
  EXPECT_TRUE(d.test(true));
  // Stopping forgets the start: the next run begins afresh.
  EXPECT_FALSE(d.test(false));
  // Longer than the period, but spent stopped, so the next call only starts a new run.
  clock->advance(5.0);
  EXPECT_FALSE(d.test(true));

  // A period of zero never comes due, however long it runs.
  mr::Duration_tester never(0.0, clock);
  EXPECT_FALSE(never.test(true));
  clock->advance(100.0);
  EXPECT_FALSE(never.test(true));
}

} // namespace
