// The unique-value renderer: entries cross to the core as texts, the
// symbol of a public feature is chosen here by the match table, and the
// renderer's JSON is written here in the services' member order.
#include "qt_api/symbols/unique_value_renderer.h"

#include "unique_value_renderer_impl.h"

#include "qt_api/feature.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/symbol_impl.h"
#include "qt_api/internal/utf8_text.h"

#include "map_renderer/graphics_pipeline/unique_value_renderer.h"
#include "map_renderer/symbol.h"

#include <exception>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Carries unique-value settings and entries between Qt types and the core renderer, picks a
// feature's symbol and writes JSON. The renderer's property and entry methods fetch the core
// object through unique_core on each call, and return an empty result or do nothing when it is
// null. To pick a symbol, the attributes named by the core's fields are read in field order, then
// found by joined key if they all compare as text, or by a scan of the entries otherwise.
// UniqueValueInfo is a separate value object with its own impl_, which a move takes away, so its
// methods allow for a null one.
std::string value_text(const QVariant& value) { return value.toString().toStdString(); }

// Keeps the order of the values, since position i is later compared with attribute field i. A
// variant with no string form becomes an empty text but still holds its place.
std::vector<std::string> value_texts(const QList<QVariant>& values)
{
  std::vector<std::string> texts;
  texts.reserve(std::size_t(values.size()));
  for (const QVariant& v : values)
    texts.push_back(value_text(v));
  return texts;
}

// The ok flag separates a text that reads as false from one that is no boolean: "TRUE" and "1"
// give true, "0" gives false with ok set, and "yes" gives false with ok cleared.
bool bool_from_text(const QString& text, bool& ok)
{
  ok = true;
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
    return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
    return false;
  ok = false;
  return false;
}

// The symbol's JSON, or null when it has none or no JSON form.
QString symbol_json_or_null(const std::shared_ptr<mr::Symbol>& symbol)
{
  if (!symbol)
    return QStringLiteral("null");
  try {
    const std::string text = symbol->to_JSON();
    // Callers append the result straight after a member name, so an empty text would leave that
    // member without a value and break the document.
    return text.empty() ? QStringLiteral("null") : QString::fromStdString(text);
  } catch (const std::exception&) {
    // One symbol that cannot be written costs only its own member; the rest of the renderer's JSON
    // is still produced.
    return QStringLiteral("null");
  }
}

// The key the core keeps an entry under.
std::string joined_key(const std::vector<std::string>& values, const std::string& delimiter)
{
  // The delimiter goes between values only: "A" and "B" with "," give "A,B", a single value is its
  // own key, and no values give an empty key.
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i)
      out += delimiter;
    out += values[i];
  }
  return out;
}

QString joined(const std::vector<std::string>& values, const std::string& delimiter)
{
  return utf8_text(joined_key(values, delimiter));
}

} // namespace

// These types must stay the same as the typed cases in unique_value_matches. A type handled there
// but missing here would go through the key lookup, which finds only identical text and would miss
// an entry "5.0" for the number 5.
bool compares_as_number(const QVariant& value)
{
  switch (static_cast<QMetaType::Type>(value.userType())) {
  case QMetaType::Int:
  case QMetaType::Float:
  case QMetaType::LongLong:
  case QMetaType::Double:
  case QMetaType::Bool:
    return true;
  default:
    return false;
  }
}

// The feature value's type decides how the entry is read, so one entry can match in one type and
// not in another: "5.0" matches the double 5 but not the int 5, because toInt rejects the text.
bool unique_value_matches(const QString& entry, const QVariant& feature_value)
{
  bool ok = false;
  switch (static_cast<QMetaType::Type>(feature_value.userType())) {
  case QMetaType::Int: {
    const int e = entry.toInt(&ok);
    return ok && e == feature_value.toInt();
  }
  case QMetaType::Float: {
    // Read as a float so that both sides round alike: "0.1" equals 0.1f here, while a double 0.1
    // would differ from the widened float.
    const float e = entry.toFloat(&ok);
    return ok && e == feature_value.toFloat();
  }
  case QMetaType::LongLong: {
    const qlonglong e = entry.toLongLong(&ok);
    return ok && e == feature_value.toLongLong();
  }
  case QMetaType::Double: {
    const double e = entry.toDouble(&ok);
    return ok && e == feature_value.toDouble();
  }
  case QMetaType::Bool: {
    const bool e = bool_from_text(entry, ok);
    return ok && e == feature_value.toBool();
  }
  default:
    // Also reached by an invalid variant, whose text is empty and so equals an entry with an empty
    // text.
    return entry == feature_value.toString();
  }
}

// Appends to out instead of returning a string, so the JSON writer can build one text in sequence.
// Quotes are added here; callers must pass the raw text, or it would be escaped twice.
void append_json_string(QString& out, const QString& text)
{
  out += QLatin1Char('"');
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '"':
      out += QLatin1String("\\\"");
      break;
    case '\\':
      out += QLatin1String("\\\\");
      break;
    case '\n':
      out += QLatin1String("\\n");
      break;
    case '\t':
      out += QLatin1String("\\t");
      break;
    case '\r':
      out += QLatin1String("\\r");
      break;
    case '\b':
      out += QLatin1String("\\b");
      break;
    case '\f':
      out += QLatin1String("\\f");
      break;
    default:
      if (c.unicode() < 0x20)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  out += QLatin1Char('"');
}

// ---- entries

UniqueValueInfo::UniqueValueInfo() : impl_(new Unique_value_info_impl()) {}

UniqueValueInfo::UniqueValueInfo(const QVariant& value, const Symbol& symbol)
    : UniqueValueInfo(QList<QVariant>{value}, symbol)
{
}

// Delegating to the default constructor first makes sure impl_ exists before it is written to.
UniqueValueInfo::UniqueValueInfo(const QList<QVariant>& values, const Symbol& symbol) : UniqueValueInfo()
{
  impl_->values = values;
  impl_->symbol = symbol;
}

// A deep copy, so the two entries can be changed apart. Copying a moved-from entry gives another
// one without an impl_.
UniqueValueInfo::UniqueValueInfo(const UniqueValueInfo& other)
    : impl_(other.impl_ ? new Unique_value_info_impl(*other.impl_) : nullptr)
{
}

UniqueValueInfo::UniqueValueInfo(UniqueValueInfo&& other) noexcept = default;

UniqueValueInfo& UniqueValueInfo::operator=(const UniqueValueInfo& other)
{
  // The new copy is made before reset frees the old one, so the target keeps its content if
  // copying throws.
  if (&other != this)
    impl_.reset(other.impl_ ? new Unique_value_info_impl(*other.impl_) : nullptr);
  return *this;
}

UniqueValueInfo& UniqueValueInfo::operator=(UniqueValueInfo&& other) noexcept = default;
UniqueValueInfo::~UniqueValueInfo() = default;

QList<QVariant> UniqueValueInfo::value() const { return impl_ ? impl_->values : QList<QVariant>(); }
void UniqueValueInfo::setValue(const QList<QVariant>& values)
{
  // A moved-from entry ignores this and the other setters until another entry is assigned to it.
  if (impl_)
    impl_->values = values;
}
Symbol UniqueValueInfo::symbol() const { return impl_ ? impl_->symbol : Symbol(); }
void UniqueValueInfo::setSymbol(const Symbol& symbol)
{
  if (impl_)
    impl_->symbol = symbol;
}
QString UniqueValueInfo::label() const { return impl_ ? impl_->label : QString(); }
void UniqueValueInfo::setLabel(const QString& label)
{
  if (impl_)
    impl_->label = label;
}
QString UniqueValueInfo::description() const { return impl_ ? impl_->description : QString(); }
void UniqueValueInfo::setDescription(const QString& description)
{
  if (impl_)
    impl_->description = description;
}

bool UniqueValueInfo::isEmpty() const
{
  // The symbol does not count: an entry that holds only a symbol is still empty.
  return !impl_ || (impl_->values.isEmpty() && impl_->label.isEmpty() && impl_->description.isEmpty());
}

void UniqueValueInfo::clear()
{
  if (!impl_)
    return;
  // The symbol stays, in line with isEmpty, which returns true after this call.
  impl_->values.clear();
  impl_->label.clear();
  impl_->description.clear();
}

// The values are joined with the caller's delimiter, not the one a renderer uses. A moved-from
// entry gives a null string instead of an object.
QString UniqueValueInfo::toJson(const QString& delimiter) const
{
  if (!impl_)
    return QString();
  QStringList texts;
  for (const QVariant& v : impl_->values)
    texts << v.toString();
  // Stays an empty map when the entry has no symbol, so the "symbol" member is put in the map
  // either way.
  QVariantMap symbol;
  if (!impl_->symbol.isNull())
    json_to_variant_map(symbol, impl_->symbol.toJson());
  QVariantMap map;
  map.insert(QStringLiteral("value"), texts.join(delimiter));
  map.insert(QStringLiteral("label"), impl_->label);
  map.insert(QStringLiteral("description"), impl_->description);
  map.insert(QStringLiteral("symbol"), symbol);
  return variant_map_to_json(map);
}

// Compares the written form, so the type of a value plays no part: the int 5 and the text "5" are
// equal. Two moved-from entries are equal as well, since both write a null string.
bool UniqueValueInfo::operator==(const UniqueValueInfo& other) const
{
  return toJson(QStringLiteral(",")) == other.toJson(QStringLiteral(","));
}

// ---- the implementation

Unique_value_renderer_impl::~Unique_value_renderer_impl() = default;

std::shared_ptr<mr::Unique_value_renderer> Unique_value_renderer_impl::core_unique() const
{
  return std::dynamic_pointer_cast<mr::Unique_value_renderer>(core());
}

Symbol Unique_value_renderer_impl::symbol(Feature* feature) const
{
  const auto core = core_unique();
  if (!core)
    return Symbol();
  // Stays empty for a null feature or when no fields are set. Only an entry without values can
  // then match, and otherwise the default symbol is returned.
  QList<QVariant> values;
  if (feature) {
    for (const std::string& name : core->attribute_fields())
      values.append(feature->attributeValue(utf8_text(name)));
  }
  // The entries hand out clones, so a caller cannot change the renderer.
  const auto matched = [](const mr::Unique_value_info& info) {
    return create_symbol_from_core(info.symbol ? info.symbol->clone() : nullptr);
  };
  const auto matches = [&](const mr::Unique_value_info& info) {
    // Must come before the loop, which indexes the entry's values by the feature's count and would
    // run past the end of a shorter entry.
    if (info.values.size() != std::size_t(values.size()))
      return false;
    for (int i = 0; i < values.size(); ++i)
      if (!unique_value_matches(utf8_text(info.values[std::size_t(i)]), values.at(i)))
        return false;
    return true;
  };
  const auto& infos = core->unique_value_infos();
  // Feature values compared as text can match only the entry kept under
  // their join (keys are unique, and equal texts join to equal keys); the
  // pairs are checked too, as a delimiter inside a value joins ambiguously.
  bool all_text = true;
  std::vector<std::string> texts;
  texts.reserve(std::size_t(values.size()));
  for (const QVariant& v : values) {
    // One number or boolean is enough to rule out the key lookup. For "A" and the int 5 the key
    // would be "A,5", which misses an entry "A,05" that matches by value. The texts gathered so
    // far are then left unused.
    if (compares_as_number(v)) {
      all_text = false;
      break;
    }
    texts.push_back(value_text(v));
  }
  if (all_text) {
    const auto found = infos.find(joined_key(texts, core->field_delimiter()));
    return found != infos.end() && matches(found->second) ? matched(found->second)
                                                          : create_symbol_from_core(core->default_symbol());
  }
  // Several entries can match one number, as "5" and "05" both do for the int 5; the first in the
  // container's order wins.
  for (const auto& entry : infos)
    if (matches(entry.second))
      return matched(entry.second);
  return create_symbol_from_core(core->default_symbol());
}

QString Unique_value_renderer_impl::toJson() const
{
  const auto core = core_unique();
  if (!core)
    return QString();
  QString out = QStringLiteral("{\"type\":\"uniqueValue\",");
  const auto& fields = core->attribute_fields();
  if (fields.empty()) {
    // Without fields the members are still written, as nulls, so a reader finds the same names.
    out += QLatin1String("\"field1\":null,\"field2\":null,\"field3\":null,\"fieldDelimiter\":null");
  } else {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i)
        out += QLatin1String(", ");
      // Field names count from 1, so index 0 becomes "field1". Only fields that exist are written
      // here: two fields give no "field3".
      out += QStringLiteral("\"field%1\" : ").arg(i + 1);
      append_json_string(out, utf8_text(fields[i]));
    }
    out += QLatin1String(",\"fieldDelimiter\":");
    append_json_string(out, utf8_text(core->field_delimiter()));
  }
  out += QLatin1String(",\"defaultSymbol\":");
  out += symbol_json_or_null(core->default_symbol());
  out += QLatin1String(",\"defaultLabel\":");
  append_json_string(out, utf8_text(core->default_label()));
  out += QLatin1String(",\"uniqueValueInfos\":[");
  bool first = true;
  for (const auto& entry : core->unique_value_infos()) {
    const mr::Unique_value_info& info = entry.second;
    if (!first)
      out += QLatin1Char(',');
    first = false;
    out += QLatin1String("{\"value\":");
    // Joined with the same delimiter that was written as "fieldDelimiter", so a reader can split
    // the text back into one value per field.
    append_json_string(out, joined(info.values, core->field_delimiter()));
    out += QLatin1String(",\"label\":");
    append_json_string(out, utf8_text(info.label));
    out += QLatin1String(",\"description\":");
    append_json_string(out, utf8_text(info.description));
    out += QLatin1String(",\"symbol\":");
    out += symbol_json_or_null(info.symbol);
    out += QLatin1Char('}');
  }
  out += QLatin1String("]}");
  return out;
}

void Unique_value_renderer_impl::fromJson(const QString& json) { Renderer_impl::fromJson(json); }

Renderer_impl* Unique_value_renderer_impl::clone() const { return new Unique_value_renderer_impl(cloned_core_()); }

// ---- the renderer

UniqueValueRenderer::UniqueValueRenderer(QObject* parent)
    : Renderer(new Unique_value_renderer_impl(mr::Unique_value_renderer::create()), parent)
{
}

UniqueValueRenderer::UniqueValueRenderer(const QStringList& attributeNames, const Symbol& defaultSymbol,
                                         QObject* parent)
    : UniqueValueRenderer(parent)
{
  setDefaultSymbol(defaultSymbol);
  setAttributeNames(attributeNames);
}

// Wraps an impl that already exists, which lets clone avoid creating a fresh core renderer only to
// replace it.
UniqueValueRenderer::UniqueValueRenderer(Renderer_impl* impl, QObject* parent) : Renderer(impl, parent) {}
UniqueValueRenderer::~UniqueValueRenderer() = default;

namespace {

std::shared_ptr<mr::Unique_value_renderer> unique_core(const Renderer& renderer)
{
  return std::dynamic_pointer_cast<mr::Unique_value_renderer>(core_renderer_of(&renderer));
}

} // namespace

QStringList UniqueValueRenderer::attributeNames() const
{
  const auto core = unique_core(*this);
  return core ? utf8_texts(core->attribute_fields()) : QStringList();
}

// The order matters: it numbers the fields in the JSON and fixes which value of an entry each
// attribute is compared with.
void UniqueValueRenderer::setAttributeNames(const QStringList& names)
{
  std::vector<std::string> fields;
  for (const QString& name : names)
    fields.push_back(name.toStdString());
  if (const auto core = unique_core(*this))
    core->set_attribute_fields(fields);
}

QString UniqueValueRenderer::defaultLabel() const
{
  const auto core = unique_core(*this);
  return core ? utf8_text(core->default_label()) : QString();
}

void UniqueValueRenderer::setDefaultLabel(const QString& label)
{
  if (const auto core = unique_core(*this))
    core->set_default_label(label.toStdString());
}

Symbol UniqueValueRenderer::defaultSymbol() const
{
  const auto core = unique_core(*this);
  return core ? create_symbol_from_core(core->default_symbol()) : Symbol();
}

void UniqueValueRenderer::setDefaultSymbol(const Symbol& symbol)
{
  const auto core = unique_core(*this);
  // A symbol with no core symbol behind it is ignored, so passing a null Symbol leaves the present
  // default in place.
  if (const auto s = core_symbol_of(symbol))
    if (core)
      core->set_default_symbol(s);
}

void UniqueValueRenderer::addValue(const UniqueValueInfo& info)
{
  const auto core = unique_core(*this);
  if (!core)
    return;
  mr::Unique_value_info entry;
  // The types of the values end here: an int 5 is kept as "5", and symbol later reads it by the
  // type of the feature's value.
  entry.values = value_texts(info.value());
  entry.symbol = core_symbol_of(info.symbol());
  entry.label = info.label().toStdString();
  entry.description = info.description().toStdString();
  core->add_unique_value_info(entry);
}

// Only the value texts are passed on, so the label, description and symbol of info make no
// difference to what is removed.
void UniqueValueRenderer::removeValue(const UniqueValueInfo& info)
{
  if (const auto core = unique_core(*this))
    core->remove_unique_value_infos(value_texts(info.value()));
}

void UniqueValueRenderer::removeAll()
{
  // uniqueValues returns a separate list, so removing entries from the core does not disturb the
  // loop.
  for (const UniqueValueInfo& info : uniqueValues())
    removeValue(info);
}

// Values come back as strings whatever type they were added with. Changing the label or
// description of a returned entry does not reach the renderer; it has to be added again.
QList<UniqueValueInfo> UniqueValueRenderer::uniqueValues() const
{
  QList<UniqueValueInfo> out;
  const auto core = unique_core(*this);
  if (!core)
    return out;
  std::vector<mr::Unique_value_info> infos;
  core->get_unique_value_infos(infos);
  for (const auto& info : infos) {
    QList<QVariant> values;
    for (const std::string& v : info.values)
      values.append(utf8_text(v));
    UniqueValueInfo copy(values, create_symbol_from_core(info.symbol));
    copy.setLabel(utf8_text(info.label));
    copy.setDescription(utf8_text(info.description));
    out.append(copy);
  }
  return out;
}

Renderer* UniqueValueRenderer::clone(QObject* parent) const
{
  // The copy gets its own impl over a cloned core. Without a parent, the caller has to delete it.
  return new UniqueValueRenderer(getImpl()->clone(), parent);
}
RendererType UniqueValueRenderer::type() const { return rendererType(); }
RendererType UniqueValueRenderer::rendererType() const { return RendererType::UniqueValue; }
Symbol UniqueValueRenderer::symbol(Feature* feature) const { return getImpl()->symbol(feature); }
void UniqueValueRenderer::fromJson(const QString& json) { getImpl()->fromJson(json); }

} // namespace Gavlin
