// The processor of military messages for one message group layer: the
// engine's military message processor draws each message as a graphic in
// a graphics layer that it asks the group to make, and reads graphics back
// as messages. A processor is valid or invalid from its construction on:
// an invalid one (a scale factor outside 0.1..10, no usable group, or an
// engine processor that could not be made) processes nothing and finds
// nothing. Used from the thread that owns it.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/message.h"
#include "qt_api/symbols/symbol_dictionary_type.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Message_processor;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Add_graphics_layer_request_callback;
class Graphic;
class MessageGroupLayer;
class SymbolDictionary;

class MessageProcessor : public Object {
  Q_OBJECT
public:
  // Invalid, of the default dictionary type.
  explicit MessageProcessor(QObject* parent = nullptr);
  MessageProcessor(const SymbolDictionaryType& type, MessageGroupLayer* messageGroupLayer, const QString& path,
                   const double& scaleFactor, QObject* parent = nullptr);
  // The group layer's form: its dictionary type as a number.
  MessageProcessor(int symbolDictionaryType, MessageGroupLayer* messageGroupLayer, const QString& path,
                   double scaleFactor, QObject* parent = nullptr);
  ~MessageProcessor() override;

  bool isValid() const { return static_cast<bool>(core_); }
  SymbolDictionaryType dictionaryType() const { return static_cast<SymbolDictionaryType>(symbol_dictionary_type_); }
  int symbolDictionaryType() const { return symbol_dictionary_type_; }
  // Null once the application has deleted the layer, and for an invalid
  // processor whose engine processor could not be made.
  MessageGroupLayer* messageGroupLayer() const;
  QString path() const { return path_; }
  double scaleFactor() const { return scale_factor_; }
  // The dictionary of the processor's type and path, owned by the
  // processor; null for an invalid processor.
  SymbolDictionary* symbolDictionary() const { return dictionary_; }

  // False when the processor is invalid, the message has no "_action" (in
  // any case), or the engine refuses it. For a key held twice the value
  // property() reports is sent.
  bool processMessage(const Message& message);
  // The message that would produce the graphic, or an empty message.
  Message createMessageFrom(Graphic* graphic);
  Message createMessageFrom(const QString& messageId);
  // The graphic drawn for the message id, as the group's graphics layers
  // answer for the engine's graphic id (the first layer that has it).
  Graphic* graphic(const QString& messageId);
  QStringList messageTypesSupported();

  // The reference of control points of messages naming none; empty for an
  // invalid processor, whose setter does nothing.
  SpatialReference defaultMessageSpatialReference() const;
  void setDefaultMessageSpatialReference(const SpatialReference& spatialReference);

  // What the processor calls for a new graphics layer of its group; null
  // without a group.
  std::shared_ptr<Add_graphics_layer_request_callback> graphicsLayerRequestCallback() const
  {
    return request_callback_;
  }

private:
  void set_up_();

  int symbol_dictionary_type_ = 0;
  QPointer<MessageGroupLayer> layer_;
  QString path_;
  double scale_factor_ = 1.0;
  QStringList message_types_;
  std::shared_ptr<Add_graphics_layer_request_callback> request_callback_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Message_processor> core_;
  SymbolDictionary* dictionary_ = nullptr;
  // The engine's form of the last message, reused by processMessage().
  struct Engine_message;
  std::unique_ptr<Engine_message> engine_message_;
};

} // namespace Gavlin
