// The tests' waiting helper for code that answers through the Qt event loop:
// between two looks the loop turns (queued signals, replies, deferred
// deletes), so that the awaited state can arrive on the test's own thread.
#pragma once

#include "wait_until.h"

#include <QSignalSpy>
#include <QTest>

#include <string>

namespace gavlin_test {

// One turn of the event loop, a few milliseconds long.
inline void turn_event_loop() { QTest::qWait(5); }

template <class Done>
::testing::AssertionResult wait_with_events(const std::string& what, Done&& done)
{
  return wait_until(what, done, turn_event_loop);
}

// Waits until `spy` has recorded at least `count` emissions.
inline ::testing::AssertionResult wait_for_signals(QSignalSpy& spy, int count, const std::string& what)
{
  return wait_with_events(what, [&spy, count] { return spy.count() >= count; });
}

} // namespace gavlin_test
