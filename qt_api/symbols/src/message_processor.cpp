// The message processor over the engine's military message processor:
// messages cross as property sets, graphics are found in the group's
// graphics layers by the id the engine gave them.
#include "qt_api/symbols/message_processor.h"

#include "qt_api/internal/add_graphics_layer_request_callback.h"
#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/group_layer_impl.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "message_impl.h"
#include "symbol_dictionary_impl.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/group_layer.h"
#include "qt_api/layer.h"
#include "qt_api/symbols/symbol_dictionary.h"
#include "qt_api/internal/utf8_text.h"

#include "map_renderer/group_layer_2d.h"
#include "map_renderer/message_processor_keys.h"
#include "map_renderer/property_set.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

#if defined(__SSE2__)
// Four (the low half) or eight UTF-16 characters made bytes at to; false,
// nothing written, when one of them is not ASCII.
inline bool pack_ascii(__m128i chars, char* to, bool eight)
{
  const __m128i high = _mm_and_si128(chars, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
    return false;
  const __m128i bytes = _mm_packus_epi16(chars, chars);
  if (eight) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
  } else {
    const int four = _mm_cvtsi128_si32(bytes);
    std::memcpy(to, &four, 4);
  }
  return true;
}
#endif

// Message keys and most values are ASCII: they are copied straight into
// the engine's text, without the byte array of a UTF-8 conversion. False,
// out partly written, when the text is not ASCII. The text keeps its
// storage when its length does not change, as from one message to the
// next; with SSE2 the characters go four or eight at a time, the last
// group overlapping the one before rather than going one by one.
inline bool copy_ascii(const QString& text, std::string& out)
{
  const std::size_t size = static_cast<std::size_t>(text.size());
  if (out.size() != size)
    out.resize(size);
  const ushort* from = reinterpret_cast<const ushort*>(text.constData());
  char* to = &out[0];
#if defined(__SSE2__)
  if (size >= 8) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
      if (!pack_ascii(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), to + i, true))
        return false;
    return i == size ||
           pack_ascii(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 8)), to + size - 8, true);
  }
  if (size >= 4)
    return pack_ascii(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), to, false) &&
           pack_ascii(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + size - 4)), to + size - 4, false);
#endif
  for (std::size_t i = 0; i < size; ++i) {
    if (from[i] >= 0x80)
      return false;
    to[i] = static_cast<char>(from[i]);
  }
  return true;
}

std::string engine_text(const QString& text)
{
  std::string out;
  return copy_ascii(text, out) ? out : utf8(text);
}

// The text written over target as engine_text() would make it: an ASCII
// text goes into the text target already holds, without allocating when
// it fits.
void write_engine_text(const QString& text, mr::Variant& target)
{
  if (!copy_ascii(text, target.string_for_writing()))
    target = mr::Variant(utf8(text));
}

// The value written over target as engine_value() would make it.
void write_engine_value(const QVariant& value, mr::Variant& target)
{
  if (value.userType() == QMetaType::QString)
    write_engine_text(*static_cast<const QString*>(value.constData()), target);
  else
    target = to_core_value(value);
}

mr::Variant engine_value(const QVariant& value)
{
  mr::Variant made;
  write_engine_value(value, made);
  return made;
}

const QString message_id_key = QStringLiteral("_id");

} // namespace

// The set processMessage() hands the engine, kept from message to message:
// messages of a stream mostly repeat the keys of the one before, and then
// only the values are written over the last message's, where building the
// set anew costs a node, a key and a value copy per property.
struct MessageProcessor::Engine_message {
  // A key of the message the set was built from and the entry its value is
  // written into.
  struct Entry {
    QString key;
    mr::Variant* target;
  };

  // Builds the set afresh: "_ID" first, then the message's pairs in key
  // order, the current value of a key held twice, a later key equal but
  // for case replacing an earlier one.
  void build(const QMap<QString, QVariant>& properties)
  {
    // Emptied first: a build cut short by an exception leaves no keys for
    // a later message to match.
    entries.clear();
    set = mr::Property_set();
    set.set_property(mr::Message_processor::msg_id, mr::Variant(engine_text(id_of(properties))));
    std::vector<Entry> built;
    const QString* previous = nullptr;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
      if (previous && *previous == it.key())
        continue;
      previous = &it.key();
      built.push_back({it.key(), nullptr});
      set.set_property(engine_text(it.key()), engine_value(it.value()));
    }
    has_action = set.exists(mr::Message_processor::msg_action);
    // Where each key's value ended up; keys that fold together share an
    // entry, written in the same order as above.
    for (Entry& entry : built)
      entry.target = set.property_for_writing(engine_text(entry.key));
    entries = std::move(built);
  }

  // Writes the values of a message over the set when it has exactly the
  // keys the set was built from, each once; false (the set partly
  // written) when it has not.
  //
  // The "_ID" entry needs no writing: either a key of the message folds
  // onto it and writes it here, or the message has no "_id", and the entry
  // keeps the empty text it was built with.
  bool refill(const QMap<QString, QVariant>& properties)
  {
    if (static_cast<std::size_t>(properties.size()) != entries.size())
      return false;
    Entry* entry = entries.data();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it, ++entry) {
      if (!same_key(entry->key, it.key()))
        return false;
      write_engine_value(it.value(), *entry->target);
    }
    return true;
  }

  // Keys are mostly the same shared constants message after message:
  // those compare without reading their text; the others compare as
  // UTF-16 units, as QString's == does.
  static bool same_key(const QString& kept, const QString& key)
  {
    return kept.isSharedWith(key) ||
           (kept.size() == key.size() &&
            std::memcmp(kept.constData(), key.constData(), static_cast<std::size_t>(key.size()) * sizeof(QChar)) == 0);
  }

  // Message::messageId(): the current value under "_id".
  static QString id_of(const QMap<QString, QVariant>& properties)
  {
    const auto found = properties.constFind(message_id_key);
    return found == properties.cend() ? QString() : found.value().toString();
  }

  mr::Property_set set;
  std::vector<Entry> entries;
  bool has_action = false;
  // Taken while a message is written into the set and the engine reads
  // it: a message sent meanwhile, from another thread or from one of the
  // engine's callbacks, builds a set of its own.
  std::atomic<bool> in_use{false};
};

MessageProcessor::MessageProcessor(QObject* parent) : Object(parent) {}

MessageProcessor::MessageProcessor(const SymbolDictionaryType& type, MessageGroupLayer* messageGroupLayer,
                                   const QString& path, const double& scaleFactor, QObject* parent)
    : MessageProcessor(static_cast<int>(type), messageGroupLayer, path, scaleFactor, parent)
{
}

MessageProcessor::MessageProcessor(int symbolDictionaryType, MessageGroupLayer* messageGroupLayer, const QString& path,
                                   double scaleFactor, QObject* parent)
    : Object(parent), symbol_dictionary_type_(symbolDictionaryType), layer_(messageGroupLayer), path_(path),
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
  // The core opens its dictionary now: the standard's engine must be known
  // by then. One registered before (by a symbol dictionary, or a caller's
  // own) is kept.
  Symbol_dictionary_impl::register_engine_unless_known(
      kind == mr::Message_processor::App_6b ? SymbolDictionaryType::App6B : SymbolDictionaryType::Mil2525C);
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
  engine_message_ = std::make_unique<Engine_message>();
  dictionary_ = new SymbolDictionary(static_cast<SymbolDictionaryType>(symbol_dictionary_type_), path_, this);
}

MessageProcessor::~MessageProcessor() = default;

MessageGroupLayer* MessageProcessor::messageGroupLayer() const { return layer_; }

bool MessageProcessor::processMessage(const Message& message)
{
  // A message without properties has no "_action".
  if (!core_ || !message.impl_)
    return false;
  // Read in place: a copy of the message's map would only add a reference
  // taken and dropped.
  const QMap<QString, QVariant>& properties = message.impl_->properties;
  const auto send = [this](const Engine_message& sent) {
    if (!sent.has_action)
      return false;
    try {
      return core_->process_message(sent.set);
    } catch (...) {
      return false;
    }
  };
  // The kept set when no other call has it, else a set of this call's own.
  struct Claim {
    explicit Claim(std::atomic<bool>& flag) : flag(flag), held(!flag.exchange(true, std::memory_order_acquire)) {}
    ~Claim()
    {
      if (held)
        flag.store(false, std::memory_order_release);
    }
    std::atomic<bool>& flag;
    const bool held;
  } claim(engine_message_->in_use);
  if (!claim.held) {
    Engine_message own;
    own.build(properties);
    return send(own);
  }
  Engine_message& kept = *engine_message_;
  if (kept.entries.empty() || !kept.refill(properties))
    kept.build(properties);
  return send(kept);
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
  return createMessageFrom(utf8_text(message_id));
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
    properties.insert(utf8_text(name), from_core_value(value));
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
    message_types_ = utf8_texts(types);
  }
  return message_types_;
}

SpatialReference MessageProcessor::defaultMessageSpatialReference() const
{
  if (!core_)
    return SpatialReference();
  try {
    return Layer_impl::from_core_reference(core_->get_default_spatial_reference());
  } catch (...) {
    return SpatialReference();
  }
}

void MessageProcessor::setDefaultMessageSpatialReference(const SpatialReference& spatialReference)
{
  if (!core_)
    return;
  const auto& geometry = core_reference_of(spatialReference);
  core_->set_default_spatial_reference(Wexo_ostrel::Map_renderer::as_map_spatial_reference(geometry));
}

} // namespace Gavlin
