// Hit-test requests and their queue, the standard test shapes and their
// conversions to and from Skia paths. A requester waits for its callback,
// so every request taken from the queue is completed, whatever fails while
// the others run.
#include "map_renderer/hit_testable.h"

#include <cmath>
#include <exception>
#include <iterator>
#include <mutex>

#include <pplx/pplxtasks.h>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "geometry/polygon.h"
#include "platform/sk_path.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Multi_path;
using Geometry::Point_2D;
using Geometry::Polygon;

namespace {

using Request_list = std::vector<std::shared_ptr<Hit_testable::Hit_test_request_details>>;

// Completes every request in order; the first exception from a callback is
// rethrown once all of them ran.
void complete_all(const Request_list& requests)
{
  std::exception_ptr first;
  for (const auto& r : requests) {
    try {
      r->on_hit_test_complete();
    } catch (...) {
      if (!first)
        first = std::current_exception();
    }
  }
  if (first)
    std::rethrow_exception(first);
}

} // namespace

Hit_testable::Hit_test_request_details::Hit_test_request_details(
    std::shared_ptr<Multi_path> geometry, Callback callback, unsigned max_results)
    : geometry_(std::move(geometry)), max_results_(max_results == 0 ? 0xFFFFFFFFu : max_results),
      callback_(std::move(callback))
{
}

void Hit_testable::Hit_test_request_details::on_hit_test_complete()
{
  if (!callback_)
    return;
  callback_(shared_from_this());
}

void Hit_testable::Hit_test_requests::push(std::shared_ptr<Hit_test_request_details> request)
{
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(request));
}

std::size_t Hit_testable::Hit_test_requests::pending() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void Hit_testable::Hit_test_requests::execute_all(const Run_function& run, bool asynchronous)
{
  Request_list taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty())
      return;
    taken.swap(queue_);
  }
  // Runs outside the mutex, so that a run or a callback may queue again.
  std::exception_ptr run_failure;
  if (run) {
    for (auto& r : taken) {
      if (r->canceled)
        continue;
      try {
        run(r);
      } catch (...) {
        if (!run_failure)
          run_failure = std::current_exception();
      }
    }
  }
  // The engine's schedulers live as long as a map does; without them a
  // task would never run, so the requests are completed here instead.
  const std::shared_ptr<pplx::scheduler_interface> scheduler =
      asynchronous ? Common::pplx_extensions::normal_scheduler_if_set_up() : nullptr;
  if (!scheduler) {
    try {
      complete_all(taken);
    } catch (...) {
      if (!run_failure)
        run_failure = std::current_exception();
    }
  } else {
    // Nobody waits for this task: an exception left in it would end the
    // process when the task is destroyed, so it is logged here instead.
    pplx::create_task(
        [taken]() {
          try {
            complete_all(taken);
          } catch (const std::exception& e) {
            Platform::log_print(Platform::log_error, "Ostrel", "Hit test callback failed: %s",
                                e.what());
          } catch (...) {
            Platform::log_print(Platform::log_error, "Ostrel", "Hit test callback failed.");
          }
        },
        pplx::task_options(scheduler));
  }
  if (run_failure)
    std::rethrow_exception(run_failure);
}

void Hit_testable::Hit_test_requests::execute_all(bool asynchronous)
{
  execute_all(Run_function(), asynchronous);
}

void Hit_testable::Hit_test_requests::move_all_to(Hit_test_requests& batch)
{
  if (&batch == this)
    return;
  Request_list taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(queue_);
  }
  std::lock_guard<std::mutex> lock(batch.mutex_);
  batch.queue_.insert(batch.queue_.end(), std::make_move_iterator(taken.begin()),
                      std::make_move_iterator(taken.end()));
}

std::shared_ptr<Hit_testable::Hit_test_request>
Hit_testable::hit_test(const SkPath& shape, Callback callback, unsigned max_results)
{
  return hit_test(sk_path_to_ht_geometry_(shape), std::move(callback), max_results);
}

std::vector<std::int64_t> Hit_testable::hit_test(const SkPath& shape, unsigned max_results)
{
  return hit_test(sk_path_to_ht_geometry_(shape), max_results);
}

std::shared_ptr<Multi_path> Hit_testable::construct_rect(const Point_2D& c, unsigned width,
                                                         unsigned height)
{
  const float dx = float(width) * 0.5f;
  const float dy = float(height) * 0.5f;
  auto ring = std::make_shared<Polygon>();
  ring->start_path(c.x - dx, c.y - dy);
  ring->line_to(c.x - dx, c.y + dy);
  ring->line_to(c.x + dx, c.y + dy);
  ring->line_to(c.x + dx, c.y - dy);
  ring->close_all_paths();
  return ring;
}

std::shared_ptr<Multi_path> Hit_testable::construct_rect(int x, int y, unsigned width,
                                                         unsigned height)
{
  return construct_rect(Point_2D(x, y), width, height);
}

std::shared_ptr<Multi_path> Hit_testable::construct_circle(const Point_2D& c, unsigned size)
{
  const float r = float(size) / 2.0f;
  const float circumference = 2.0f * r * 3.1415927f;
  int n = 8;
  if (circumference / 8.0f > 4.0f) {
    n = 128;
    for (int candidate : {16, 32, 64}) {
      if (circumference / float(candidate) <= 4.0f) {
        n = candidate;
        break;
      }
    }
  }
  const float step = 6.2831855f / float(n);
  auto ring = std::make_shared<Polygon>();
  ring->start_path(c.x + r, c.y);
  // Decreasing angle, as the shapes have always run.
  for (int k = n - 1; k >= 1; --k) {
    const float angle = float(k) * step;
    ring->line_to(c.x + r * std::cos(double(angle)), c.y + r * std::sin(double(angle)));
  }
  ring->close_all_paths();
  return ring;
}

std::shared_ptr<Multi_path> Hit_testable::construct_circle(int x, int y, unsigned size)
{
  return construct_circle(Point_2D(x, y), size);
}

SkPath Hit_testable::ht_geometry_to_sk_path_(const std::shared_ptr<Multi_path>& geometry)
{
  SkPath path;
  if (!geometry)
    return path;
  for (int p = 0; p < geometry->get_path_count(); ++p) {
    const int size = geometry->get_path_size(p);
    if (size <= 2)
      continue;
    const int start = geometry->get_path_start(p);
    const Point_2D first = geometry->get_xy(start);
    path.moveTo(float(first.x), float(first.y));
    for (int i = 1; i < size; ++i) {
      const Point_2D v = geometry->get_xy(start + i);
      path.lineTo(float(v.x), float(v.y));
    }
    path.close();
  }
  return path;
}

std::shared_ptr<Multi_path> Hit_testable::sk_path_to_ht_geometry_(const SkPath& path)
{
  auto polygon = std::make_shared<Polygon>();
  const int count = path.countPoints();
  if (count <= 2)
    return polygon;
  // Verbs and contour breaks are not looked at: the test shape is one ring.
  const SkPoint first = path.getPoint(0);
  polygon->start_path(first.fX, first.fY);
  for (int i = 1; i < count; ++i) {
    const SkPoint p = path.getPoint(i);
    polygon->line_to(p.fX, p.fY);
  }
  polygon->close_all_paths();
  return polygon;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
