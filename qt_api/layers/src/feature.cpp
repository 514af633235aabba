// Features over their shared graphic record.
#include "qt_api/feature.h"

#include "qt_api/graphic.h"

#include "qt_api/internal/attribute_conversion.h"
#include "common/json_parser.h"
#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/utf8_text.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

namespace Gavlin {

namespace geo = Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::JSON_iterator;
using Wexo_ostrel::Common::JSON_parser;

Container_graphic& Feature_state::ensure_graphic()
{
  if (!core_graphic)
    core_graphic = Container_graphic::create();
  return *core_graphic;
}

void Feature_state::record_spatial_reference(const SpatialReference& sr)
{
  if (sr.isEmpty() && !spatial_reference.isEmpty())
    return;
  spatial_reference = sr;
}

void Feature_impl::copy_into(Feature_impl& copy) const
{
  copy.id = id;
  copy.spatial_reference = spatial_reference;
  if (core_graphic)
    copy.core_graphic = core_graphic->clone();
}

Feature_impl* Feature_impl::clone() const
{
  auto* copy = new Feature_impl();
  copy_into(*copy);
  return copy;
}

Feature_impl* Deferred_feature_state::make(const QObject& owner)
{
  if (Feature_impl* impl = made())
    return impl;
  // Rare and short: one lock for every feature.
  static std::mutex making;
  const std::lock_guard<std::mutex> lock(making);
  if (Feature_impl* impl = made_.load(std::memory_order_relaxed))
    return impl;
  Feature_impl* impl = make_impl_();
  static_cast<Feature_state&>(*impl) = *this;
  // Where it would have been made with its feature.
  if (impl->thread() != owner.thread())
    impl->moveToThread(owner.thread());
  made_.store(impl, std::memory_order_release);
  return impl;
}

void Feature_impl::from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field)
{
  Container_graphic& graphic = ensure_graphic();
  record_spatial_reference(sr);
  const QVariantMap attributes = feature.value(QStringLiteral("attributes")).toMap();
  graphic.set_attributes(to_core_attributes(attributes));
  if (!object_id_field.isEmpty()) {
    const QVariant oid = attributes.value(object_id_field);
    if (oid.isValid() && !oid.isNull())
      id = variant_to_qint64(oid);
  }
  const QVariant geometry = feature.value(QStringLiteral("geometry"));
  if (!geometry.isValid() || geometry.isNull())
    return;
  const Geometry read = GeometryEngine::fromJsonToGeometry(variant_map_to_json(geometry.toMap()));
  if (read.isNull())
    return;
  record_spatial_reference(read.spatialReference());
  graphic.set_geometry(std::shared_ptr<geo::Geometry>(read.core()->clone()));
}

namespace {

bool is_ascii(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// Keys in the records' byte order are in the order the variant writer
// sorts them only while they are ASCII; other keys go through the map.
void write_attributes(QString& out, const Container_graphic::Attributes& attributes)
{
  for (const auto& entry : attributes) {
    if (!is_ascii(entry.first)) {
      append_json_value(out, from_core_attributes(attributes));
      return;
    }
  }
  out += QLatin1Char('{');
  bool first = true;
  for (const auto& entry : attributes) {
    if (!first)
      out += QLatin1Char(',');
    first = false;
    append_json_key(out, QLatin1String(entry.first.data(), static_cast<int>(entry.first.size())));
    append_json_value(out, from_core_value(entry.second));
  }
  out += QLatin1Char('}');
}

// Members written straight into one growing text, as their variants would
// be written, without making them: a feature set writes thousands.
class Text_members final : public Feature_members_sink {
public:
  explicit Text_members(QString& out) : out_(out) {}
  void attributes(const Container_graphic::Attributes& attributes) override
  {
    key_(QLatin1String("attributes"));
    write_attributes(out_, attributes);
  }
  bool geometry(JSON_parser& parser) override
  {
    // The caller takes back what a failure leaves.
    const int mark = out_.size();
    const bool was_first = first;
    key_(QLatin1String("geometry"));
    if (append_json_value(out_, parser))
      return true;
    out_.truncate(mark);
    first = was_first;
    return false;
  }
  void symbol(const QVariantMap& symbol) override
  {
    key_(QLatin1String("symbol"));
    append_json_value(out_, symbol);
  }
  bool first = true;

private:
  void key_(QLatin1String key)
  {
    if (!first)
      out_ += QLatin1Char(',');
    first = false;
    append_json_key(out_, key);
  }
  QString& out_;
};

class Value_members final : public Feature_members_sink {
public:
  void attributes(const Container_graphic::Attributes& attributes) override
  {
    members.insert(QStringLiteral("attributes"), from_core_attributes(attributes));
  }
  bool geometry(JSON_parser& parser) override
  {
    QVariant value;
    if (!json_value_to_variant(parser, value))
      return false;
    members.insert(QStringLiteral("geometry"), value);
    return true;
  }
  void symbol(const QVariantMap& symbol) override { members.insert(QStringLiteral("symbol"), symbol); }
  QVariantMap members;
};

} // namespace

void add_feature_members(Feature_members_sink& sink, const Container_graphic::Attributes& attributes,
                         const geo::Geometry* geometry, const geo::Spatial_reference* sr)
{
  if (!attributes.empty())
    sink.attributes(attributes);
  if (!geometry)
    return;
  // The engine's text of the geometry, read back: the key order and number
  // forms every geometry of this API has. Nothing is kept when the engine
  // fails.
  try {
    JSON_parser parser(geo::Operator_export_to_JSON::local()->execute(0, geometry, sr, nullptr));
    if (parser.next_token() == JSON_iterator::start_object)
      sink.geometry(parser);
  } catch (...) {
    return;
  }
}

void write_feature_object(QString& out, const std::function<void(Feature_members_sink&)>& members)
{
  out += QLatin1Char('{');
  Text_members sink(out);
  members(sink);
  if (sink.first) {
    append_json_key(out, QLatin1String("geometry"));
    out += QLatin1String("null");
  }
  out += QLatin1Char('}');
}

QVariantMap feature_object_value(const std::function<void(Feature_members_sink&)>& members)
{
  Value_members sink;
  members(sink);
  if (sink.members.isEmpty())
    sink.members.insert(QStringLiteral("geometry"), QVariant());
  return sink.members;
}

QVariantMap Feature_impl::json_value(const SpatialReference& sr) const
{
  return feature_object_value([&](Feature_members_sink& sink) { add_members_(sink, sr); });
}

void Feature_impl::write_json(QString& out, const SpatialReference& sr) const
{
  write_feature_object(out, [&](Feature_members_sink& sink) { add_members_(sink, sr); });
}

void Feature_impl::add_members_(Feature_members_sink& sink, const SpatialReference& sr) const
{
  if (!core_graphic)
    return;
  const auto core = core_graphic->geometry();
  const geo::Geometry* geometry = core.get();
  std::shared_ptr<geo::Spatial_reference> geometry_sr = spatial_reference.core();
  Geometry projected;
  if (core && !sr.isEmpty() && !spatial_reference.isEmpty() && !(sr == spatial_reference)) {
    projected = GeometryEngine::project(Geometry(core, spatial_reference), sr);
    geometry = projected.isNull() ? nullptr : projected.core().get();
    geometry_sr = projected.isNull() ? nullptr : projected.spatialReference().core();
  }
  core_graphic->read_attributes([&](const Container_graphic::Attributes& attributes) {
    add_feature_members(sink, attributes, geometry, geometry_sr.get());
  });
}

Feature::Feature(QObject* parent) : Feature(new Feature_impl(), parent) {}

// The private object is owned but no Qt child: a child costs a child event
// and a children list per feature, and a query makes thousands of features.
// Nothing of it depends on its thread.
Feature::Feature(Feature_impl* impl, QObject* parent) : Object(parent), impl_(impl), state_(impl)
{
  if (impl_->parent())
    impl_->setParent(nullptr);
}

Feature::Feature(Deferred_feature_state* state, QObject* parent)
    : Object(parent), impl_(nullptr), state_(state), deferred_(state)
{
}

Feature_impl* Feature::deferredImpl() const
{
  Feature_impl* impl = deferred_->make(*this);
  // The state copied: readers that took the deferred one still read the
  // same values.
  state_.store(impl, std::memory_order_release);
  return impl;
}

Feature::Feature(const Geometry& geometry, const QVariantMap& attributes, QObject* parent) : Feature(parent)
{
  impl_->ensure_graphic();
  setGeometry(geometry);
  setAttributes(attributes);
}

Feature::~Feature()
{
  if (!deferred_) {
    delete impl_;
    return;
  }
  delete deferred_->made();
  deferred_->~Deferred_feature_state();
}

qint64 Feature::uniqueId() const
{
  if (impl_)
    return impl_->unique_id();
  const Feature_impl* made = deferred_->made();
  return made ? made->unique_id() : deferred_->id;
}

Feature* Feature::clone(QObject* parent) const
{
  Feature_impl* copy = featureImpl()->clone();
  // A graphic's copy is a graphic again.
  if (qobject_cast<Graphic_impl*>(copy))
    return new Graphic(copy, parent);
  return new Feature(copy, parent);
}

QStringList Feature::attributeNames() const
{
  const Feature_state& state = featureState();
  QStringList names;
  if (!state.core_graphic)
    return names;
  for (const auto& entry : state.core_graphic->get_attributes())
    names.append(utf8_text(entry.first));
  return names;
}

QVariantMap Feature::attributes() const
{
  const Feature_state& state = featureState();
  if (!state.core_graphic)
    return {};
  return from_core_attributes(state.core_graphic->get_attributes());
}

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where this thread last found the names it asks for, one place per name:
// an application reading a block's features asks each for the same few.
class Found_names {
public:
  // The place for name: the one kept for its text when there is one, else
  // the one longest unused, emptied for it.
  Container_graphic::Found_name& place_of(const QString& name)
  {
    // The name found last, which a walk reading one attribute of each
    // feature asks for again: by its text, as the second search below
    // would find it (no two places hold the same text), without the first
    // one's look at every place, which a literal name never passes.
    Entry& last = entries_[last_];
    if (same_text_(last.name, name))
      return last.found;
    // The same text as a name kept here: each keeps its name's text alive,
    // so no other text can have its place.
    for (std::size_t at = 0; at < entries_.size(); ++at)
      if (entries_[at].name.constData() == name.constData() && entries_[at].name.size() == name.size())
        return found_at_(at);
    // The same text elsewhere (a literal name is copied into its place),
    // compared here rather than through QString's out-of-line equality:
    // this runs once per value read.
    for (std::size_t at = 0; at < entries_.size(); ++at)
      if (same_text_(entries_[at].name, name))
        return found_at_(at);
    last_ = next_;
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    // Only a text in its own heap block (one with room) is shared: a raw
    // or static text is the caller's memory, which may be freed or written
    // over once the call returns, so the place keeps a copy of its own.
    entry.name = name.capacity() > 0 ? name : QString(name.constData(), name.size());
    entry.found = Container_graphic::Found_name();
    return entry.found;
  }

private:
  struct Entry {
    QString name;
    Container_graphic::Found_name found;
  };
  static bool same_text_(const QString& kept, const QString& name)
  {
    const std::size_t units = static_cast<std::size_t>(name.size());
    return !kept.isNull() && static_cast<std::size_t>(kept.size()) == units &&
           std::equal(name.constData(), name.constData() + units, kept.constData());
  }
  Container_graphic::Found_name& found_at_(std::size_t at)
  {
    last_ = at;
    return entries_[at].found;
  }
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
  std::size_t last_ = 0;
};

} // namespace

QVariant Feature::attributeValue(const QString& name) const
{
  const Feature_state& state = featureState();
  if (!state.core_graphic)
    return {};
  thread_local Found_names found_names;
  // ASCII names, what nearly every one is, compare byte by byte with the
  // name asked for, lowered on the first comparison, without a UTF-8 copy
  // of it; the others as text, folding case as QString does.
  const QChar* wanted = name.constData();
  const std::size_t wanted_size = static_cast<std::size_t>(name.size());
  QVarLengthArray<char, 32> lowered;
  bool is_lowered = false;
  bool wanted_ascii = true;
  const auto matches = [&](const std::string& key) {
    if (!is_lowered) {
      lowered.resize(name.size());
      for (std::size_t at = 0; at < wanted_size && wanted_ascii; ++at) {
        const char16_t c = wanted[at].unicode();
        wanted_ascii = c < 0x80;
        lowered[at] = ascii_lower(static_cast<char>(c));
      }
      is_lowered = true;
    }
    if (!wanted_ascii)
      return utf8_text(key).compare(name, Qt::CaseInsensitive) == 0;
    // A key reads as no more UTF-16 units than it has bytes, and folding
    // keeps the count: a shorter key cannot match, one of as many bytes
    // only byte for byte (a byte beyond ASCII equals none of the name's),
    // and a longer one only when it is not ASCII.
    if (key.size() == wanted_size)
      return std::equal(key.cbegin(), key.cend(), lowered.cbegin(), [](char a, char b) { return ascii_lower(a) == b; });
    if (key.size() < wanted_size || is_ascii(key))
      return false;
    return utf8_text(key).compare(name, Qt::CaseInsensitive) == 0;
  };
  return state.core_graphic->find_application_value(matches, &found_names.place_of(name));
}

void Feature::setAttributes(const QVariantMap& attributes)
{
  featureState().ensure_graphic().set_attributes(to_core_attributes(attributes));
}

void Feature::setAttributeValue(const QString& name, const QVariant& value)
{
  Feature_state& state = featureState();
  if (state.core_graphic)
    state.core_graphic->set_attribute(name.toStdString(), to_core_value(value));
}

void Feature::removeAttribute(const QString& name)
{
  Feature_state& state = featureState();
  if (state.core_graphic)
    state.core_graphic->remove_attribute(name.toStdString());
}

Geometry Feature::geometry() const
{
  const Feature_state& state = featureState();
  if (!state.core_graphic)
    return Geometry();
  const Container_graphic& record = *state.core_graphic;
  // A read feature's record keeps room for the handle most callers ask for.
  if (Geometry_handle_room* room = record.geometry_handle_room())
    return geometry_in_room(
        *room, state.core_graphic,
        [](const void* owner) { return static_cast<const Container_graphic*>(owner)->geometry(); },
        state.spatial_reference);
  return Geometry(record.geometry(), state.spatial_reference);
}

SpatialReference Feature::spatialReference() const { return featureState().spatial_reference; }

void Feature::setGeometry(const Geometry& geometry)
{
  Feature_state& state = featureState();
  Container_graphic& graphic = state.ensure_graphic();
  if (geometry.isNull())
    return;
  state.record_spatial_reference(geometry.spatialReference());
  graphic.set_geometry(std::shared_ptr<geo::Geometry>(geometry.core()->clone()));
}

Symbol Feature::symbol() const
{
  if (impl_)
    return impl_->symbol();
  const Feature_impl* made = deferred_->made();
  return made ? made->symbol() : Symbol();
}

void Feature::fromJson(const QString& json, const SpatialReference& spatialReference, const QString& objectIdField)
{
  QVariantMap feature;
  json_to_variant_map(feature, json);
  featureImpl()->from_json(feature, spatialReference, objectIdField);
}

QString Feature::toJson(const SpatialReference& spatialReference) const
{
  QString out;
  featureImpl()->write_json(out, spatialReference);
  return out;
}

QVariantMap Feature::toJsonValue(const SpatialReference& spatialReference) const
{
  return featureImpl()->json_value(spatialReference);
}

} // namespace Gavlin
