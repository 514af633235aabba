// Fixtures shared by support_test.cpp and support_concurrency_test.cpp.
#pragma once

#include "map_renderer/support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "common/exception.h"
#include "fake_spatial_reference.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/spatial_reference_factory.h"
#include "map_renderer/geometry_spatial_reference.h"

namespace {

using map_renderer_test::fake_sr;

using Wexo_ostrel::Common::JSON_parser;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Geometry::Geometry;

using Wexo_ostrel::Geometry::Point;

using Wexo_ostrel::Geometry::Polyline;

namespace mr = Wexo_ostrel::Map_renderer;

// Stands in for the real source and records whether each create ran with the factory's mutex held.
// The counters are atomic so that calls from several threads at once are still counted right.
class Counting_source : public mr::Spatial_reference_source {
public:
  std::shared_ptr<mr::Spatial_reference> create(int wkid) override
  {
    note_lock_held_();
    return fake_sr(wkid);
  }
  std::shared_ptr<mr::Spatial_reference> create(const std::string& text) override
  {
    note_lock_held_();
    // Thrown after counting, so a failed create counts too: 3 single calls and 3 threads of 200
    // give the 603 the concurrency test expects.
    if (text == "bad")
      throw Wexo_ostrel::Common::Invalid_argument_exception("bad text", 7);
    return fake_sr(0, text);
  }
  std::atomic<int> calls{0};
  std::atomic<int> unlocked_calls{0};

private:
  void note_lock_held_()
  {
    ++calls;
    // Getting the lock means nobody held it; it is released at once, or the next create would
    // block.
    if (mr::Spatial_reference_factory::m_mutex.try_lock()) {
      ++unlocked_calls;
      mr::Spatial_reference_factory::m_mutex.unlock();
    }
  }
};

} // namespace
