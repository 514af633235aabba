// Locator fields, descriptions and opening settings.
#include "qt_api/locator_field_info.h"
#include "qt_api/locator_service_info.h"
#include "qt_api/locator_settings.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Holds the data behind three copyable value types: one field of a locator, a service description
// built from such fields, and the settings for opening a locator. Objects own their data through a
// pointer, so a copy duplicates the data and a move leaves the source with a null pointer.
// Accessors, setters and toString() use that pointer without a test, so a moved-from object must
// be assigned to before they are called. LocatorServiceInfo::fromJson() turns nested field and
// reference objects back into text and hands them to the fromJson() of their own type.
class Locator_field_info_impl {
public:
  QString name;
  QString alias;
  bool required = false;
  QString type;
};

LocatorFieldInfo::LocatorFieldInfo() : impl_(new Locator_field_info_impl) {}
// A moved-from source has no data to duplicate, so its copy is made without data too instead of
// dereferencing null.
LocatorFieldInfo::LocatorFieldInfo(const LocatorFieldInfo& other)
    : impl_(other.impl_ ? new Locator_field_info_impl(*other.impl_) : nullptr)
{
}
LocatorFieldInfo::LocatorFieldInfo(LocatorFieldInfo&& other) noexcept = default;
LocatorFieldInfo& LocatorFieldInfo::operator=(const LocatorFieldInfo& other)
{
  // The new copy is complete before reset() frees the old data, so an exception while copying
  // leaves this object as it was. The self test only saves a needless copy.
  if (this != &other)
    impl_.reset(other.impl_ ? new Locator_field_info_impl(*other.impl_) : nullptr);
  return *this;
}
LocatorFieldInfo& LocatorFieldInfo::operator=(LocatorFieldInfo&& other) noexcept = default;
LocatorFieldInfo::~LocatorFieldInfo() = default;

QString LocatorFieldInfo::name() const { return impl_->name; }
QString LocatorFieldInfo::alias() const { return impl_->alias; }
QString LocatorFieldInfo::type() const { return impl_->type; }
bool LocatorFieldInfo::isRequired() const { return impl_->required; }
void LocatorFieldInfo::setName(const QString& name) { impl_->name = name; }
void LocatorFieldInfo::setAlias(const QString& alias) { impl_->alias = alias; }
void LocatorFieldInfo::setType(const QString& type) { impl_->type = type; }
void LocatorFieldInfo::setRequired(bool required) { impl_->required = required; }

// Replaces all four values. A key that is absent gives an invalid QVariant, which reads as an
// empty string or false, so nothing from an earlier read survives.
void LocatorFieldInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->alias = map.value(QStringLiteral("alias")).toString();
  impl_->name = map.value(QStringLiteral("name")).toString();
  impl_->type = map.value(QStringLiteral("type")).toString();
  impl_->required = map.value(QStringLiteral("required")).toBool();
}

// The required flag does not count: a field with only that flag set is still empty. This is also
// one of the few calls that work on a moved-from field.
bool LocatorFieldInfo::isEmpty() const
{
  return !impl_ || (impl_->name.isEmpty() && impl_->alias.isEmpty() && impl_->type.isEmpty());
}

void LocatorFieldInfo::clear()
{
  impl_->name.clear();
  impl_->alias.clear();
  impl_->type.clear();
}

// Gives, for example, "LocatorFieldInfo [alias=Town, name=City, required=true, type=T]". The texts
// go in as they are, without quoting, so the result is for reading and not for parsing back.
QString LocatorFieldInfo::toString() const
{
  return QStringLiteral("LocatorFieldInfo [alias=") + impl_->alias + QStringLiteral(", name=") + impl_->name +
         QStringLiteral(", required=") + (impl_->required ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", type=") + impl_->type + QLatin1Char(']');
}

// Plain data with value semantics: the implicit copy is enough, because the nested
// LocatorFieldInfo objects duplicate their own data when copied.
class Locator_service_info_impl {
public:
  QString service_description;
  QList<LocatorFieldInfo> address_fields;
  QList<LocatorFieldInfo> candidate_fields;
  QList<LocatorFieldInfo> intersection_candidate_fields;
  LocatorFieldInfo single_line_address_field;
  SpatialReference spatial_reference;
  // QMap keeps its keys sorted, so toString() lists the properties in key order, whatever order
  // they were read in.
  QMap<QString, QString> locator_properties;
};

LocatorServiceInfo::LocatorServiceInfo() : impl_(new Locator_service_info_impl) {}
LocatorServiceInfo::LocatorServiceInfo(const LocatorServiceInfo& other)
    : impl_(other.impl_ ? new Locator_service_info_impl(*other.impl_) : nullptr)
{
}
LocatorServiceInfo::LocatorServiceInfo(LocatorServiceInfo&& other) noexcept = default;
LocatorServiceInfo& LocatorServiceInfo::operator=(const LocatorServiceInfo& other)
{
  if (this != &other)
    impl_.reset(other.impl_ ? new Locator_service_info_impl(*other.impl_) : nullptr);
  return *this;
}
LocatorServiceInfo& LocatorServiceInfo::operator=(LocatorServiceInfo&& other) noexcept = default;
LocatorServiceInfo::~LocatorServiceInfo() = default;

QString LocatorServiceInfo::serviceDescription() const { return impl_->service_description; }
// The list is returned by value: changing it does not change this object until it is passed to
// setAddressFields().
QList<LocatorFieldInfo> LocatorServiceInfo::addressFields() const { return impl_->address_fields; }
QList<LocatorFieldInfo> LocatorServiceInfo::candidateFields() const { return impl_->candidate_fields; }
QList<LocatorFieldInfo> LocatorServiceInfo::intersectionCandidateFields() const
{
  return impl_->intersection_candidate_fields;
}
LocatorFieldInfo LocatorServiceInfo::singleLineAddressField() const { return impl_->single_line_address_field; }
SpatialReference LocatorServiceInfo::spatialReference() const { return impl_->spatial_reference; }
QMap<QString, QString> LocatorServiceInfo::locatorProperties() const { return impl_->locator_properties; }

void LocatorServiceInfo::setServiceDescription(const QString& description) { impl_->service_description = description; }
void LocatorServiceInfo::setAddressFields(const QList<LocatorFieldInfo>& fields) { impl_->address_fields = fields; }
void LocatorServiceInfo::setCandidateFields(const QList<LocatorFieldInfo>& fields) { impl_->candidate_fields = fields; }
void LocatorServiceInfo::setIntersectionCandidateFields(const QList<LocatorFieldInfo>& fields)
{
  impl_->intersection_candidate_fields = fields;
}
void LocatorServiceInfo::setSingleLineAddressField(const LocatorFieldInfo& field)
{
  impl_->single_line_address_field = field;
}
void LocatorServiceInfo::setSpatialReference(const SpatialReference& sr) { impl_->spatial_reference = sr; }

namespace {

// Reads the array under name, in its order. An absent key or a value that is no list gives an
// empty result.
QList<LocatorFieldInfo> read_fields(const QVariantMap& map, const QString& name)
{
  QList<LocatorFieldInfo> fields;
  for (const QVariant& element : map.value(name).toList()) {
    const QVariantMap object = element.toMap();
    // Elements that are not objects convert to an empty map and are dropped with the empty
    // objects: [{"name":"City"}, 5, {}] gives one field.
    if (object.isEmpty())
      continue;
    LocatorFieldInfo field;
    // LocatorFieldInfo reads only JSON text, so the parsed object is written out again; that keeps
    // the key names in one place.
    field.fromJson(variant_map_to_json(object));
    fields.append(field);
  }
  return fields;
}

// Puts each field in its own parentheses with no separator between them, as in
// "{(first)(second)}"; an empty list gives "{}".
QString field_list_text(const QList<LocatorFieldInfo>& fields)
{
  QString out = QStringLiteral("{");
  for (const auto& field : fields)
    out += QLatin1Char('(') + field.toString() + QLatin1Char(')');
  return out + QLatin1Char('}');
}

} // namespace

void LocatorServiceInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->address_fields = read_fields(map, QStringLiteral("addressFields"));
  // An absent or empty object is not read, so the field keeps the value it had; in a newly
  // constructed description that is the empty default. The spatial reference below follows the
  // same rule, while the lists are replaced on each read.
  const QVariantMap single_line = map.value(QStringLiteral("singleLineAddressField")).toMap();
  if (!single_line.isEmpty())
    impl_->single_line_address_field.fromJson(variant_map_to_json(single_line));
  impl_->candidate_fields = read_fields(map, QStringLiteral("candidateFields"));
  impl_->intersection_candidate_fields = read_fields(map, QStringLiteral("intersectionCandidateFields"));
  impl_->service_description = map.value(QStringLiteral("serviceDescription")).toString();
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    impl_->spatial_reference.fromJson(variant_map_to_json(sr));
  // The entries are inserted one at a time, so without this step keys from an earlier read would
  // remain beside the new ones.
  impl_->locator_properties.clear();
  const QVariantMap properties = map.value(QStringLiteral("locatorProperties")).toMap();
  // Values are kept as text: true becomes "true", and a nested object, which has no text form in
  // QVariant, becomes an empty string.
  for (auto it = properties.cbegin(); it != properties.cend(); ++it)
    impl_->locator_properties.insert(it.key(), it.value().toString());
}

// True only when each part is empty, so a description with nothing but a spatial reference is not
// empty. A new member of the data class has to be added here as well.
bool LocatorServiceInfo::isEmpty() const
{
  if (!impl_)
    return true;
  const auto& i = *impl_;
  return i.address_fields.isEmpty() && i.candidate_fields.isEmpty() && i.intersection_candidate_fields.isEmpty() &&
         i.locator_properties.isEmpty() && i.service_description.isEmpty() && i.single_line_address_field.isEmpty() &&
         i.spatial_reference.isEmpty();
}

// Assigns a fresh default over the existing data instead of reallocating it, so the pointer must
// not be null.
void LocatorServiceInfo::clear() { *impl_ = Locator_service_info_impl(); }

QString LocatorServiceInfo::toString() const
{
  const auto& i = *impl_;
  QString out = QStringLiteral("GeocodeServiceInfo [addressFields=") + field_list_text(i.address_fields) +
                QStringLiteral(", candidateFields=") + field_list_text(i.candidate_fields) +
                QStringLiteral(", intersectionCandidateFields=") + field_list_text(i.intersection_candidate_fields) +
                QStringLiteral(", locatorProperties={");
  for (auto it = i.locator_properties.cbegin(); it != i.locator_properties.cend(); ++it)
    out += QLatin1Char('(') + it.key() + QLatin1Char(',') + it.value() + QLatin1Char(')');
  // The spatial reference appears as its numeric wkid alone. The single-line address field is not
  // part of this text.
  out += QStringLiteral("}, serviceDescription=") + i.service_description + QStringLiteral(", spatialReference=") +
         QString::number(i.spatial_reference.wkid()) + QLatin1Char(']');
  return out;
}

LocatorSettings::LocatorSettings() : record_(new Record) {}
LocatorSettings::LocatorSettings(const LocatorSettings& other)
    : record_(other.record_ ? new Record(*other.record_) : nullptr)
{
}
LocatorSettings::LocatorSettings(LocatorSettings&& other) noexcept = default;
LocatorSettings& LocatorSettings::operator=(const LocatorSettings& other)
{
  if (this != &other)
    record_.reset(other.record_ ? new Record(*other.record_) : nullptr);
  return *this;
}
LocatorSettings& LocatorSettings::operator=(LocatorSettings&& other) noexcept = default;
LocatorSettings::~LocatorSettings() = default;

bool LocatorSettings::preloadDictionaries() const { return record_->preload_dictionaries; }
void LocatorSettings::setPreloadDictionaries(bool preload) { record_->preload_dictionaries = preload; }
bool LocatorSettings::cacheRelations() const { return record_->cache_relations; }
void LocatorSettings::setCacheRelations(bool cache) { record_->cache_relations = cache; }
bool LocatorSettings::excludeRedundantRelations() const { return record_->exclude_redundant_relations; }
void LocatorSettings::setExcludeRedundantRelations(bool exclude) { record_->exclude_redundant_relations = exclude; }
int LocatorSettings::memoryLimit() const { return record_->memory_limit; }
// Stored as given, zero and negative values included; the conversion to bytes takes place in
// Local_locator_impl::core_settings().
void LocatorSettings::setMemoryLimit(int megabytes) { record_->memory_limit = megabytes; }
// Empty means there is no record at all, as after a move. A default-constructed object has a
// record with default values and so is not empty.
bool LocatorSettings::isEmpty() const { return !record_; }
// Allocates a new record instead of resetting the old one, so this also makes a moved-from object
// usable again. Afterwards isEmpty() is false.
void LocatorSettings::clear() { record_.reset(new Record); }

} // namespace Gavlin
