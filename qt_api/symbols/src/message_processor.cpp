// The message processor over the engine's military message processor:
// messages cross as property sets, graphics are found in the group's
// graphics layers by the id the engine gave them.
#include "qt_api/symbols/message_processor.h"

#include "add_graphics_layer_request_callback.h"
#include "attribute_conversion.h"
#include "group_layer_impl.h"
#include "map_spatial_reference.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/group_layer.h"
#include "qt_api/layer.h"
#include "qt_api/symbols/symbol_dictionary.h"

#include "map_renderer/group_layer_2d.h"
#include "map_renderer/message_processor_keys.h"
#include "map_renderer/property_set.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Message keys and most values are ASCII: they are copied straight into
// the engine's text, without the byte array of a UTF-8 conversion.
std::string engine_text(const QString& text)
{
  const int size = text.size();
  std::string out(static_cast<std::size_t>(size), '\0');
  const QChar* from = text.constData();
  for (int i = 0; i < size; ++i) {
    const ushort c = from[i].unicode();
    if (c >= 0x80)
      return utf8(text);
    out[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return out;
}

mr::Variant engine_value(const QVariant& value)
{
  if (value.userType() == QMetaType::QString)
    return mr::Variant(engine_text(value.toString()));
  return to_core_value(value);
}

}  // namespace

MessageProcessor::MessageProcessor(QObject* parent) : Object(parent) {}

MessageProcessor::MessageProcessor(const SymbolDictionaryType& type, MessageGroupLayer* messageGroupLayer,
                                   const QString& path, const double& scaleFactor, QObject* parent)
    : MessageProcessor(static_cast<int>(type), messageGroupLayer, path, scaleFactor, parent)
{
}

MessageProcessor::MessageProcessor(int symbolDictionaryType, MessageGroupLayer* messageGroupLayer,
                                   const QString& path, double scaleFactor, QObject* parent)
    : Object(parent),
      symbol_dictionary_type_(symbolDictionaryType),
      layer_(messageGroupLayer),
      path_(path),
      scale_factor_(scaleFactor)
{
  set_up_();
}

void MessageProcessor::set_up_()
{
  if (!(scale_factor_ >= 0.1 && scale_factor_ <= 10.0) || !layer_)
    return;
  auto* group_impl = qobject_cast<Message_group_layer_impl*>(layer_->getImpl());
  const auto core_group = group_impl ? group_impl->core_group() : nullptr;
  if (!core_group)
    return;
  request_callback_ =
      std::dynamic_pointer_cast<Add_graphics_layer_request_callback>(group_impl->graphics_layer_add_request_callback());
  const auto kind = symbol_dictionary_type_ == static_cast<int>(SymbolDictionaryType::App6B)
                        ? mr::Message_processor::App_6b
                        : mr::Message_processor::Mil_2525c;
  try {
    core_ = mr::Message_processor::create(kind, request_callback_, nullptr, core_group, utf8(path_), scale_factor_);
  } catch (...) {
    core_.reset();
  }
  // A processor that could not be made answers for no group: graphic()
  // and the rest then agree with processMessage().
  if (!core_) {
    layer_.clear();
    return;
  }
  dictionary_ = new SymbolDictionary(static_cast<SymbolDictionaryType>(symbol_dictionary_type_), path_, this);
}

MessageProcessor::~MessageProcessor() = default;

MessageGroupLayer* MessageProcessor::messageGroupLayer() const { return layer_; }

bool MessageProcessor::processMessage(const Message& message)
{
  if (!core_)
    return false;
  mr::Property_set set;
  set.set_property(mr::Message_processor::msg_id, mr::Variant(engine_text(message.messageId())));
  // Keys are sorted with every value of a key together, the current one
  // first; the set itself folds keys equal but for case, the later winning.
  const QMap<QString, QVariant> properties = message.properties();
  const QString* previous = nullptr;
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    if (previous && *previous == it.key())
      continue;
    previous = &it.key();
    set.set_property(engine_text(it.key()), engine_value(it.value()));
  }
  if (!set.exists(mr::Message_processor::msg_action))
    return false;
  try {
    return core_->process_message(set);
  } catch (...) {
    return false;
  }
}

Message MessageProcessor::createMessageFrom(Graphic* graphic)
{
  if (!core_ || !graphic)
    return Message();
  // The engine numbers graphics with 32 bits: a wider id is none of its
  // graphics, and cutting it down could name another one.
  const qint64 id = graphic->uniqueId();
  if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
    return Message();
  std::string message_id;
  try {
    if (!core_->get_message_id(static_cast<std::int32_t>(id), message_id))
      return Message();
  } catch (...) {
    return Message();
  }
  return createMessageFrom(QString::fromStdString(message_id));
}

Message MessageProcessor::createMessageFrom(const QString& messageId)
{
  if (!core_)
    return Message();
  mr::Property_set set;
  try {
    if (!core_->create_message_from(utf8(messageId), set))
      return Message();
  } catch (...) {
    return Message();
  }
  QMap<QString, QVariant> properties;
  set.for_each([&properties](const std::string& name, const mr::Variant& value) {
    properties.insert(QString::fromStdString(name), from_core_value(value));
  });
  // The engine writes the id as "_ID"; the message keeps it as "_id" so
  // that messageId() reads it.
  return Message(properties);
}

Graphic* MessageProcessor::graphic(const QString& messageId)
{
  if (!core_ || messageId.isEmpty() || !layer_)
    return nullptr;
  std::int32_t id = 0;
  try {
    if (!core_->get_graphic_id(utf8(messageId), id) || id == 0)
      return nullptr;
  } catch (...) {
    return nullptr;
  }
  for (Layer* layer : layer_->getLayers())
    if (auto* graphics = qobject_cast<GraphicsLayer*>(layer))
      if (Graphic* found = graphics->graphic(id))
        return found;
  return nullptr;
}

QStringList MessageProcessor::messageTypesSupported()
{
  if (message_types_.isEmpty() && core_) {
    std::vector<std::string> types;
    try {
      core_->get_message_types(types);
    } catch (...) {
      types.clear();
    }
    for (const auto& type : types)
      message_types_ << QString::fromStdString(type);
  }
  return message_types_;
}

SpatialReference MessageProcessor::defaultMessageSpatialReference() const
{
  if (!core_)
    return SpatialReference();
  try {
    return SpatialReference::fromCore(Map_spatial_reference::to_geometry(core_->get_default_spatial_reference()));
  } catch (...) {
    return SpatialReference();
  }
}

void MessageProcessor::setDefaultMessageSpatialReference(const SpatialReference& spatialReference)
{
  if (!core_)
    return;
  const auto& geometry = core_reference_of(spatialReference);
  core_->set_default_spatial_reference(geometry ? std::make_shared<Map_spatial_reference>(geometry) : nullptr);
}

}  // namespace Gavlin
