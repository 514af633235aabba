// Waiting for the end of a stream of requests that has no end event of its
// own (a layer's fetches after a move of the map): the quiet after it.
#pragma once

#include "qt_wait_until.h"

#include <string>

namespace layers_test {

// Turns the event loop `interval_ms` at a time until `count` reads the
// same twice running, and returns that count.
template <class Count>
int settled_count(const std::string& what, Count&& count, int interval_ms)
{
  int last = -1;
  EXPECT_TRUE(gavlin_test::wait_until(
      what,
      [&] {
        const int now = count();
        const bool same = now == last;
        last = now;
        return same;
      },
      [interval_ms] { QTest::qWait(interval_ms); }));
  return last;
}

} // namespace layers_test
