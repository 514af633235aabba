// The core feature-source layer asks for missing rows from its own worker;
// this handler turns each ask into a Qt signal so that the feature service
// table answers it on its own thread. The core base keeps the layer's
// request state (last envelope and scale); the handler adds nothing.
#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <deque>

#include "geometry/envelope_2d.h"
#include "map_renderer/feature_source_layer.h"

Q_DECLARE_METATYPE(std::deque<std::int64_t>)
Q_DECLARE_METATYPE(Wexo_ostrel::Geometry::Envelope_2D)

namespace Gavlin {

class Request_data_callback_handler : public QObject,
                                      public Wexo_ostrel::Map_renderer::Feature_source_layer::Request_data_callback {
  Q_OBJECT
public:
  explicit Request_data_callback_handler(QObject* parent = nullptr);
  ~Request_data_callback_handler() override;

  // Emits send_request with the arguments as they came and returns.
  void on_request_data(const std::deque<std::int64_t>& existing_ids, const Wexo_ostrel::Geometry::Envelope_2D& envelope,
                       double scale) override;

  // Makes the two argument types known to queued connections.
  static void register_types();

signals:
  void send_request(const std::deque<std::int64_t>& existing_row_ids,
                    const Wexo_ostrel::Geometry::Envelope_2D& envelope, double scale);
};

} // namespace Gavlin
