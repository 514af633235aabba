// The in-flight and held on-demand requests of the feature service tables.
#include "service_request_queue.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace Gavlin {

namespace {

// One lock for every table's records: tables are many and the records
// are touched for a moment per request.
std::mutex& records_mutex()
{
  static std::mutex mutex;
  return mutex;
}

} // namespace

Service_request::Service_request(std::deque<std::int64_t> ids, const Wexo_ostrel::Geometry::Envelope_2D& extent,
                                 double map_scale)
    : existing_ids(std::move(ids)), envelope(extent), scale(map_scale)
{
}

bool Service_request::is_empty() const { return existing_ids.empty() && envelope.is_empty() && std::isnan(scale); }

void Service_request::clear()
{
  existing_ids.clear();
  envelope.set_empty();
  scale = std::numeric_limits<double>::quiet_NaN();
}

bool Service_request_queue::arrive(const Service_request& request)
{
  std::lock_guard<std::mutex> lock(records_mutex());
  last_envelope_ = request.envelope;
  if (!in_flight_.is_empty()) {
    pending_ = request;
    return false;
  }
  in_flight_ = request;
  return true;
}

std::optional<Service_request> Service_request_queue::finish(bool succeeded)
{
  Service_request taken;
  {
    std::lock_guard<std::mutex> lock(records_mutex());
    in_flight_.clear();
    if (!succeeded || pending_.is_empty())
      return std::nullopt;
    taken = std::move(pending_);
    pending_.clear();
  }
  // Only a drawing layer's request is worth sending again: it has an
  // extent and the map's scale. Its id list may well be empty, for a view
  // moved where nothing is cached yet; dropping it would leave that view
  // unfetched, since the layer does not ask twice for the same extent.
  if (taken.envelope.is_empty() || std::isnan(taken.scale))
    return std::nullopt;
  return taken;
}

Wexo_ostrel::Geometry::Envelope_2D Service_request_queue::last_envelope() const
{
  std::lock_guard<std::mutex> lock(records_mutex());
  return last_envelope_;
}

bool Service_request_queue::in_flight() const
{
  std::lock_guard<std::mutex> lock(records_mutex());
  return !in_flight_.is_empty();
}

bool Service_request_queue::holds_pending() const
{
  std::lock_guard<std::mutex> lock(records_mutex());
  return !pending_.is_empty();
}

} // namespace Gavlin
