// A layer that answers hit tests: which of its features or graphics a test
// shape in display pixels meets. A synchronous test answers at once; an
// asynchronous one queues a request from any thread, the map's pulse runs
// it against the view it is about to publish and completes it through its
// callback, on the pulse thread or on a task.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "geometry/point_2d.h"

class SkPath;

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}
namespace Map_renderer {

class Display_properties;

class Hit_testable {
public:
  // The requester's handle: set canceled to give the request up (it is
  // still completed, with no results); results hold the identifiers found.
  class Hit_test_request : public std::enable_shared_from_this<Hit_test_request> {
  public:
    virtual ~Hit_test_request() = default;

    // Written by the requester, read by the test running on another thread;
    // a late write only lets that test run to its end.
    std::atomic<bool> canceled{false};
    std::vector<std::int64_t> results;
  };

  using Callback = std::function<void(const std::shared_ptr<Hit_test_request>&)>;

  // What the layer runs. Made only through std::make_shared, so that
  // completion can hand the callback a shared pointer to itself.
  class Hit_test_request_details : public Hit_test_request {
  public:
    // A max_results of 0 means no limit.
    Hit_test_request_details(std::shared_ptr<Geometry::Multi_path> geometry, Callback callback,
                             unsigned max_results);
    Hit_test_request_details(const Hit_test_request_details&) = delete;
    Hit_test_request_details& operator=(const Hit_test_request_details&) = delete;

    const std::shared_ptr<Geometry::Multi_path>& geometry() const { return geometry_; }
    std::uint32_t max_results() const { return max_results_; }
    // Calls the callback once with this request; an empty callback does
    // nothing.
    void on_hit_test_complete();

  private:
    std::shared_ptr<Geometry::Multi_path> geometry_;
    std::uint32_t max_results_;
    Callback callback_;
  };

  using Run_function = std::function<void(std::shared_ptr<Hit_test_request_details>&)>;

  // The pending requests of one layer, in the order they were queued.
  class Hit_test_requests {
  public:
    void push(std::shared_ptr<Hit_test_request_details> request);
    std::size_t pending() const;

    // Takes the whole queue in one swap, runs every request not canceled
    // and completes all taken ones in queue order: at once, or (when
    // asynchronous) in one task on the engine's normal scheduler that is
    // not waited for (at once when no map keeps the schedulers). Requests queued
    // meanwhile wait for the next call. An empty run function runs
    // nothing; an exception from a run still completes every taken
    // request before it is rethrown.
    void execute_all(const Run_function& run, bool asynchronous);
    // Completes every pending request without running it.
    void execute_all(bool asynchronous);
    // Moves every pending request to the end of batch, in order: a pulse
    // takes what is queued against the view it copies, and a task runs
    // that batch later; requests queued after the copy wait for a newer
    // view.
    void move_all_to(Hit_test_requests& batch);

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Hit_test_request_details>> queue_;
  };

  // Tests against a Skia path: its points become one ring.
  virtual std::shared_ptr<Hit_test_request> hit_test(const SkPath& shape, Callback callback,
                                                     unsigned max_results);
  virtual std::vector<std::int64_t> hit_test(const SkPath& shape, unsigned max_results);
  // Queues a request for the next pulse.
  virtual std::shared_ptr<Hit_test_request>
  hit_test(const std::shared_ptr<Geometry::Multi_path>& shape, Callback callback,
           unsigned max_results) = 0;
  // Tests at once against the bound map's current view.
  virtual std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             unsigned max_results) = 0;
  // Runs the pending requests; the map calls it on every pulse.
  virtual void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) = 0;

  // The standard test shapes, polygons in display pixels.
  static std::shared_ptr<Geometry::Multi_path> construct_rect(const Geometry::Point_2D& centre,
                                                              unsigned width, unsigned height);
  static std::shared_ptr<Geometry::Multi_path> construct_rect(int x, int y, unsigned width,
                                                              unsigned height);
  // A ring of 8 to 128 vertices, chords of about 4 pixels.
  static std::shared_ptr<Geometry::Multi_path> construct_circle(const Geometry::Point_2D& centre,
                                                                unsigned size);
  static std::shared_ptr<Geometry::Multi_path> construct_circle(int x, int y, unsigned size);

  // Parts of more than two vertices become closed contours.
  static SkPath ht_geometry_to_sk_path_(const std::shared_ptr<Geometry::Multi_path>& geometry);
  // All the path's points as one ring; two points or fewer give an empty
  // polygon.
  static std::shared_ptr<Geometry::Multi_path> sk_path_to_ht_geometry_(const SkPath& path);

protected:
  ~Hit_testable() = default;

  Hit_test_requests& hit_test_requests_() { return requests_; }

private:
  Hit_test_requests requests_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
