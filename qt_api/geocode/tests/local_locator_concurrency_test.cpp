// The on-device locator: over a scripted core geocoder (what the core is
// asked, how many results come back, scores, extents, references and every
// failure text) and opened from locator files written by the test.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in local_locator_test.cpp.

#include <gtest/gtest.h>

#include "local_locator_fixture.h"

using namespace Gavlin;

namespace {

TEST(Locator_concurrency, asynchronous_calls_and_destruction_wait_for_workers)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->answers["x"] = many(2);
  QList<LocatorGeocodeResult*> kept;
  {
    Test_locator locator(geocoder);
    QSignalSpy complete(&locator, &Locator::geocodeComplete);
    locator.geocode({{"Street", "x"}}, {}, SpatialReference());
    ASSERT_TRUE(complete.wait(10000));
    kept = complete[0][0].value<QList<LocatorGeocodeResult*>>();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0]->thread(), locator.thread());

    // A plain locator's worker warns and sends nothing.
    Locator plain;
    QSignalSpy found(&plain, &Locator::findComplete);
    plain.find(LocatorFindParameters("x"));
  }
  // Results nobody deleted are still there: the locator never frees them.
  EXPECT_EQ(kept[1]->address(), "1 Main St");
  destroy(kept);

  geocoder->delay_ms = 200;
  const auto started = std::chrono::steady_clock::now();
  {
    Test_locator locator(geocoder);
    locator.geocode({{"Street", "none"}}, {}, SpatialReference());
    locator.reverseGeocode(Point(1, 2), 5, SpatialReference());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190))
      << "destruction returns only after the running worker";
}

} // namespace
