// Renderer settings, spatial-reference equivalence and factory, wrap-around
// splitting and copying, and skipping to a JSON field.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in support_test.cpp.

#include <gtest/gtest.h>

#include "support_fixture.h"

namespace {

using map_renderer_test::fake_sr;

using Wexo_ostrel::Common::JSON_parser;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Geometry::Geometry;

using Wexo_ostrel::Geometry::Point;

using Wexo_ostrel::Geometry::Polyline;

TEST(Renderer_settings_concurrency, DefaultsAndStoresVisibleAcrossThreads)
{
  EXPECT_EQ(mr::pixels_per_inch(), 96.0f);
  EXPECT_EQ(mr::points_conversion_factor(), 72.0f);
  EXPECT_EQ(mr::export_image_color_byte_order(), mr::Image_color_byte_order::argb);
  // A writer as a map creation does, and readers as drawing threads do.
  std::atomic<bool> bad{false};
  std::thread writer([] {
    for (int i = 0; i < 20000; ++i) {
      mr::set_pixels_per_inch(i % 2 ? 96.0f : 160.0f);
      mr::set_points_conversion_factor(i % 2 ? 72.0f : 144.0f);
    }
  });
  std::thread reader([&] {
    for (int i = 0; i < 20000; ++i) {
      const float p = mr::pixels_per_inch();
      if (p != 96.0f && p != 160.0f)
        bad = true;
    }
  });
  writer.join();
  reader.join();
  EXPECT_FALSE(bad);
  mr::set_pixels_per_inch(96.0f);
  mr::set_points_conversion_factor(72.0f);
  mr::set_export_image_color_byte_order(mr::Image_color_byte_order::bgra);
  EXPECT_EQ(mr::export_image_color_byte_order(), mr::Image_color_byte_order::bgra);
  mr::set_export_image_color_byte_order(mr::Image_color_byte_order::argb);
}

TEST(Spatial_reference_factory_concurrency, CreatesUnderTheMutexAndReleasesItOnFailure)
{
  auto source = std::make_shared<Counting_source>();
  mr::Spatial_reference_factory::set_source(source);
  EXPECT_EQ(mr::Spatial_reference_factory::create(4326)->get_ID(), 4326);
  EXPECT_EQ(mr::Spatial_reference_factory::create("GEOGCS[x]")->get_text(), "GEOGCS[x]");
  EXPECT_THROW(mr::Spatial_reference_factory::create("bad"),
               Wexo_ostrel::Common::Invalid_argument_exception);
  ASSERT_TRUE(mr::Spatial_reference_factory::m_mutex.try_lock());
  mr::Spatial_reference_factory::m_mutex.unlock();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i)
        mr::Spatial_reference_factory::create(i);
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(source->calls, 603);
  EXPECT_EQ(source->unlocked_calls, 0);
  mr::Spatial_reference_factory::set_source(nullptr);
  // Without a stand-in the geometry engine makes them, and the reference
  // carries the engine's own.
  const auto made = mr::Spatial_reference_factory::create(4326);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->geometry_reference(), nullptr);
  EXPECT_EQ(made->geometry_reference()->get_ID(), 4326);
  EXPECT_TRUE(made->equals(
      *mr::as_map_spatial_reference(Wexo_ostrel::Geometry::Spatial_reference::create(4326))));
  EXPECT_ANY_THROW(mr::Spatial_reference_factory::create(1));
}

TEST(Spatial_reference_factory_concurrency, NegativeIdAndNullTextNeverTakeTheMutex)
{
  std::shared_ptr<mr::Spatial_reference> by_id = fake_sr(1), by_text = fake_sr(1);
  // Held here, so a factory that took it would block the other thread.
  std::lock_guard<Wexo_ostrel::Common::Mutex> hold(mr::Spatial_reference_factory::m_mutex);
  std::thread t([&] {
    by_id = mr::Spatial_reference_factory::create(-1);
    by_text = mr::Spatial_reference_factory::create(static_cast<const char*>(nullptr));
  });
  t.join();
  EXPECT_EQ(by_id, nullptr);
  EXPECT_EQ(by_text, nullptr);
}

} // namespace
