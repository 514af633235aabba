// A message processor's request for a new graphics layer, as the group
// layer that receives it sees it: a signal on the group's thread. The
// processor counts on the layer existing when its call returns, so a call
// from another thread waits until the group's thread has made it.
#pragma once

#include <QObject>
#include <QString>

#include "map_renderer/message_processor_keys.h"

namespace Gavlin {

class Add_graphics_layer_request_callback
    : public QObject,
      public Wexo_ostrel::Map_renderer::Message_processor::Add_graphics_layer_request_callback {
  Q_OBJECT
public:
  explicit Add_graphics_layer_request_callback(QObject* parent = nullptr) : QObject(parent) {}

  // The name is UTF-8. The renderer is not used: the processor sets the
  // layer's renderer itself.
  void request_graphics_layer(const std::string& layer_name, int insert_at,
                              std::string renderer_json = std::string()) override;

signals:
  void graphics_layer_add_request(const QString& layer_name, int insertAt);
};

} // namespace Gavlin
