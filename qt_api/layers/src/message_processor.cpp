// The message processor's set-up: its settings and its group's request
// callback, taken when the processor is made.
#include "qt_api/message_processor.h"

#include "add_graphics_layer_request_callback.h"
#include "group_layer_impl.h"
#include "qt_api/group_layer.h"

namespace Gavlin {

MessageProcessor::MessageProcessor(int symbolDictionaryType, MessageGroupLayer* messageGroupLayer,
                                   const QString& path, double scaleFactor, QObject* parent)
    : Object(parent),
      symbol_dictionary_type_(symbolDictionaryType),
      layer_(messageGroupLayer),
      path_(path),
      scale_factor_(scaleFactor)
{
  if (messageGroupLayer)
    if (auto* impl = qobject_cast<Message_group_layer_impl*>(messageGroupLayer->getImpl()))
      request_callback_ =
          std::dynamic_pointer_cast<Add_graphics_layer_request_callback>(impl->graphics_layer_add_request_callback());
}

MessageProcessor::~MessageProcessor() = default;

MessageGroupLayer* MessageProcessor::messageGroupLayer() const { return layer_; }

}  // namespace Gavlin
