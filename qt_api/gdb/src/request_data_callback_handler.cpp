// The core layer's data requests as a Qt signal.
#include "request_data_callback_handler.h"

namespace Gavlin {

Request_data_callback_handler::Request_data_callback_handler(QObject* parent) : QObject(parent) {}

Request_data_callback_handler::~Request_data_callback_handler() = default;

void Request_data_callback_handler::on_request_data(const std::deque<std::int64_t>& existing_ids,
                                                    const Wexo_ostrel::Geometry::Envelope_2D& envelope, double scale)
{
  // A queued connection copies the ids and envelope, so the caller's own may go once this returns;
  // a direct one runs the slot on the calling thread.
  emit send_request(existing_ids, envelope, scale);
}

void Request_data_callback_handler::register_types()
{
  // The text matches the signal's parameter type as spelled there, since moc records types by that
  // spelling.
  qRegisterMetaType<std::deque<std::int64_t>>("std::deque<std::int64_t>");
  qRegisterMetaType<Wexo_ostrel::Geometry::Envelope_2D>("Wexo_ostrel::Geometry::Envelope_2D");
}

} // namespace Gavlin
