// The entry point of routing on the device: a task built once over an
// opened network dataset that solves any number of routes.
//
// A solve checks the settings against the network and throws one
// Trevan_exception listing every problem before it searches anything;
// then it routes leg by leg between consecutive stops, accumulating costs
// and stop times, and reports its warnings in the result. Each solve
// builds and discards its own network view and working state, so the
// task keeps nothing between solves but its directions generator (the
// language and style in force and what is built from them).
//
// Threads: solve may run on several threads at once over one task (the
// network is only read); set_directions_json_content may be called while
// a solve runs. The directions generator is guarded by the task's mutex,
// always held through a scoped lock so that a failure never leaves it
// locked. A solve reads its Route_cancel flag at the cancellation points
// of each leg.
#pragma once

#include "trevan/route_settings.h"
#include "trevan/route_task_attributes.h"
#include "trevan/trevan_exception.h"

#include <memory>
#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
class Directions_generator;

class Route_task {
public:
  explicit Route_task(std::shared_ptr<Geodatabase::Transportation_network> network);
  ~Route_task();
  Route_task(const Route_task&) = delete;
  Route_task& operator=(const Route_task&) = delete;

  // Raises Trevan_exception (value 0, condition 26, "JSON-content is
  // empty.") for an empty text.
  void set_directions_json_content(const std::string& json);

  Route_settings get_default_settings() const;
  Route_task_network_description get_network_description() const;

  // Writes the location and output members of the settings' stops and
  // barriers; the settings' start time is as the caller gave it when the
  // solve returns or throws.
  Route_result solve(Route_settings& settings, const Route_cancel& cancel);

  const std::shared_ptr<Geodatabase::Transportation_network>& get_network() const
  {
    return m_network;
  }

private:
  std::shared_ptr<Geodatabase::Transportation_network> m_network;
  std::unique_ptr<Directions_generator> m_directions_generator;
  std::mutex m_mutex;
};

} // namespace Trevan
} // namespace Wexo_ostrel
