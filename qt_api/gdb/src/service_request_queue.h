// The on-demand requests of one feature service table: the one whose query
// is running and the newest that arrived meanwhile. Every table shares one
// process-wide mutex for these records; it is held only while they are
// read or written, never across a query or an import.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>

#include "geometry/envelope_2d.h"

namespace Gavlin {

struct Service_request {
  std::deque<std::int64_t> existing_ids;
  Wexo_ostrel::Geometry::Envelope_2D envelope;
  double scale = std::numeric_limits<double>::quiet_NaN();

  Service_request() = default;
  Service_request(std::deque<std::int64_t> ids, const Wexo_ostrel::Geometry::Envelope_2D& extent, double map_scale);
  bool is_empty() const;
  void clear();
};

class Service_request_queue {
public:
  // True when the request is to be sent now; otherwise it is held in place
  // of any request held before. Either way it is the last requested extent.
  bool arrive(const Service_request& request);
  // The running query ended. After a success the held request is taken,
  // and returned when it is worth sending again: it has an extent and a
  // numeric scale, whether or not it names cached ids. After a failure the
  // held one stays.
  std::optional<Service_request> finish(bool succeeded);
  Wexo_ostrel::Geometry::Envelope_2D last_envelope() const;
  bool in_flight() const;
  bool holds_pending() const;

private:
  Service_request in_flight_;
  Service_request pending_;
  Wexo_ostrel::Geometry::Envelope_2D last_envelope_;
};

} // namespace Gavlin
