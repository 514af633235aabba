// The processor of military messages for one message group layer: it
// draws each message type in a graphics layer that it asks the group to
// make. It takes the group's request callback when it is made; processing
// messages comes with the engine's message processors.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "qt_api/object.h"

namespace Gavlin {

class Add_graphics_layer_request_callback;
class MessageGroupLayer;

class MessageProcessor : public Object {
  Q_OBJECT
public:
  MessageProcessor(int symbolDictionaryType, MessageGroupLayer* messageGroupLayer, const QString& path,
                   double scaleFactor, QObject* parent = nullptr);
  ~MessageProcessor() override;

  int symbolDictionaryType() const { return symbol_dictionary_type_; }
  // Null once the application has deleted the layer.
  MessageGroupLayer* messageGroupLayer() const;
  QString path() const { return path_; }
  double scaleFactor() const { return scale_factor_; }

  // What the processor calls for a new graphics layer of its group; null
  // without a group.
  std::shared_ptr<Add_graphics_layer_request_callback> graphicsLayerRequestCallback() const
  {
    return request_callback_;
  }

private:
  int symbol_dictionary_type_;
  QPointer<MessageGroupLayer> layer_;
  QString path_;
  double scale_factor_;
  std::shared_ptr<Add_graphics_layer_request_callback> request_callback_;
};

}  // namespace Gavlin
