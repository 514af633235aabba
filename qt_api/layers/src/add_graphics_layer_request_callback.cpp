// Requests for graphics layers handed to the group's thread, waiting there
// when they come from another.
#include "qt_api/internal/add_graphics_layer_request_callback.h"
#include "qt_api/internal/utf8_text.h"

#include <QThread>

namespace Gavlin {

void Add_graphics_layer_request_callback::request_graphics_layer(const std::string& layer_name, int insert_at,
                                                                 std::string)
{
  const QString name = utf8_text(layer_name);
  if (QThread::currentThread() == thread()) {
    emit graphics_layer_add_request(name, insert_at);
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, name, insert_at] { emit graphics_layer_add_request(name, insert_at); },
      Qt::BlockingQueuedConnection);
}

} // namespace Gavlin
