// A graphics layer over a container that records its hit tests and
// answers them with scripted ids, at once or later as the GPU kind does.
#pragma once

#include <functional>
#include <vector>

#include "graphics_layer_impl.h"
#include "graphics_store.h"
#include "qt_api/graphics_layer.h"

namespace layers_test {

// Stands in for the graphics container so that a test sees the area and result limit of each hit
// test and chooses the ids that come back. A call is logged under the mutex, then answered on the
// spot or, in an asynchronous container, parked until complete_pending runs. Test_graphics_layer
// derives that choice from its rendering mode, gives the container to the impl and keeps a plain
// pointer for the test.
class Recording_container : public Gavlin::Graphics_store {
public:
  explicit Recording_container(bool asynchronous) : Graphics_store(nullptr, asynchronous) {}

  void hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area, unsigned max_results,
                Hit_callback callback) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    areas.push_back(area);
    maxima.push_back(max_results);
    // The immediate answer runs with the mutex held, so its callback must not call back into
    // hit_test or complete_pending.
    if (hit_test_is_asynchronous())
      pending.push_back(callback);
    else
      callback(answer);
  }
  // Completes the asynchronous tests waiting.
  void complete_pending()
  {
    // Swapped out first and called without the lock, so a callback may start another hit test,
    // which then waits for the next call.
    std::vector<Hit_callback> taken;
    {
      std::lock_guard<std::mutex> lock(mutex);
      taken.swap(pending);
    }
    for (auto& callback : taken)
      callback(answer);
  }

  std::mutex mutex;
  // Read when the callback runs: a change made before complete_pending reaches tests already
  // parked.
  std::vector<std::int64_t> answer;
  std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>> areas;
  std::vector<unsigned> maxima;
  std::vector<Hit_callback> pending;
};

class Test_graphics_layer : public Gavlin::GraphicsLayer {
  Q_OBJECT
public:
  explicit Test_graphics_layer(Gavlin::RenderingMode mode = Gavlin::RenderingModeDynamic)
      : Test_graphics_layer(new Recording_container(mode == Gavlin::RenderingModeDynamic), mode)
  {
  }
  Recording_container* recorder() const { return recorder_; }
  Gavlin::Graphics_layer_impl* impl() const { return graphics_impl(); }

private:
  Test_graphics_layer(Recording_container* container, Gavlin::RenderingMode mode)
      : GraphicsLayer(
            new Gavlin::Graphics_layer_impl(std::unique_ptr<Gavlin::Graphics_container>(container), mode, nullptr),
            nullptr),
        recorder_(container)
  {
  }
  Recording_container* recorder_;
};

} // namespace layers_test
