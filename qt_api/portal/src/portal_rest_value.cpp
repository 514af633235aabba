// Views, readers, writers and upload contents of the portal JSON value.
#include "qt_api/portal_rest_value.h"

#include "portal_member_keys.h"
#include "portal_record_blocks.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <QIODevice>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace Gavlin {

namespace {

bool is_integer_kind(int type)
{
  return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
         type == QMetaType::ULongLong;
}

// The value a reader converts, looked up once: null for an absent member
// and for an empty root.
QVariant read_once(const PortalRestValue& value)
{
  if (value.isRoot() && value.isEmpty())
    return QVariant();
  return value.toVariant();
}

} // namespace

int record_blocks_type()
{
  static const int type = [] {
    const int id = qRegisterMetaType<Portal_record_blocks>();
    QMetaType::registerConverter<Portal_record_blocks, QVariantList>(&PortalRestValue::blocks_list_);
    return id;
  }();
  return type;
}

QVariantList PortalRestValue::blocks_list_(const Portal_record_blocks& records)
{
  QVariantList list;
  list.reserve(records.blocks.size());
  for (const Json_block& block : records.blocks)
    list.append(QVariant(map_of(block)));
  return list;
}

QVariant PortalRestValue::public_value_(const QVariant& value)
{
  if (value.userType() != record_blocks_type())
    return value;
  return QVariant(blocks_list_(*static_cast<const Portal_record_blocks*>(value.constData())));
}

const QVector<Json_block>* PortalRestValue::listed_blocks_() const
{
  if (owner_ == nullptr || owner_->owner_ != nullptr)
    return nullptr;
  const QVariant* found = owner_->member_(key_);
  if (found == nullptr || found->userType() != record_blocks_type())
    return nullptr;
  return &static_cast<const Portal_record_blocks*>(found->constData())->blocks;
}

PortalRestValue::Members PortalRestValue::members_of(const QVariantMap& map)
{
  Members members;
  members.reserve(map.size());
  // The map is sorted already, in the order the members keep.
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    members.append(Member{it.key(), it.value()});
  QVarLengthArray<QString*, 32> keys(members.size());
  for (int i = 0; i < members.size(); ++i)
    keys[i] = &members[i].key;
  share_member_keys(keys.data(), keys.size());
  return members;
}

QVariantMap PortalRestValue::map_of(const Members& members)
{
  QVariantMap map;
  // Each member goes in after the last: a hint that always holds.
  for (const Member& member : members)
    map.insert(map.cend(), member.key, public_value_(member.value));
  return map;
}

int PortalRestValue::place_of_(const QString& key, bool& found) const
{
  int low = 0;
  int high = object_.size();
  found = false;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const QString& probe = object_.at(middle).key;
    // A key shared with the one asked for (a record's key constants often
    // are) is equal without reading its text.
    const int order = probe.isSharedWith(key) ? 0 : QString::compare(probe, key);
    if (order == 0) {
      found = true;
      return middle;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int PortalRestValue::find_(const QString& key) const
{
  bool found = false;
  const int place = place_of_(key, found);
  return found ? place : -1;
}

const QString& PortalRestValue::held_map_key_()
{
  static const QString key(QStringLiteral("held map"));
  return key;
}

void PortalRestValue::hold_listed_(const QVariant& element)
{
  object_.clear();
  if (element.type() == QVariant::Map)
    object_.append(Member{held_map_key_(), element});
}

const QVariantMap& PortalRestValue::held_map_() const
{
  return *static_cast<const QVariantMap*>(object_.at(0).value.constData());
}

QVariantMap& PortalRestValue::held_map_() { return *static_cast<QVariantMap*>(object_[0].value.data()); }

const QVariant* PortalRestValue::member_(const QString& key) const
{
  if (holds_map_()) {
    const QVariantMap& map = held_map_();
    const auto found = map.constFind(key);
    return found == map.constEnd() ? nullptr : &found.value();
  }
  const int found = find_(key);
  return found < 0 ? nullptr : &object_.at(found).value;
}

PortalRestValue::PortalRestValue(const QVariant& value)
{
  if (value.type() == QVariant::Map)
    object_ = members_of(value.toMap());
}

PortalRestValue::PortalRestValue(const QVariantMap& map) : object_(members_of(map)) {}

PortalRestValue::PortalRestValue(PortalRestValue* owner, const QString& key) : owner_(owner), key_(key) {}

PortalRestValue::PortalRestValue(PortalRestValue&& other) noexcept
    : object_(std::move(other.object_)), contents_(std::move(other.contents_)), owner_(other.owner_),
      key_(std::move(other.key_))
{
}

PortalRestValue& PortalRestValue::operator=(const PortalRestValue& other)
{
  if (this != &other)
    fromRestValue(other);
  return *this;
}

PortalRestValue& PortalRestValue::operator=(PortalRestValue&& other) noexcept
{
  object_.swap(other.object_);
  contents_.swap(other.contents_);
  key_.swap(other.key_);
  owner_ = other.owner_;
  return *this;
}

PortalRestValue& PortalRestValue::operator=(const QVariant& value)
{
  fromVariant(value);
  return *this;
}

void PortalRestValue::setPortal(Portal* /*portal*/) {}

PortalRestValue PortalRestValue::item(const QString& key) { return PortalRestValue(this, key); }

PortalRestValue PortalRestValue::item(const QString& key) const
{
  // A view only reads through its owner until it is written, and writing
  // through a const value's view is what callers of the const form ask for.
  return PortalRestValue(const_cast<PortalRestValue*>(this), key);
}

QVariant PortalRestValue::toVariant() const
{
  if (owner_ == nullptr)
    return QVariant(toVariantMap());
  if (owner_->owner_ == nullptr) {
    // A member of a root, the common case: read in place.
    const QVariant* found = owner_->member_(key_);
    return found == nullptr ? QVariant() : public_value_(*found);
  }
  const QVariantMap map = owner_->toVariantMap();
  const auto found = map.constFind(key_);
  return found == map.constEnd() ? QVariant() : found.value();
}

bool PortalRestValue::isEmpty() const
{
  if (owner_ == nullptr)
    return holds_map_() ? held_map_().isEmpty() : object_.isEmpty();
  return toVariant().isNull();
}

bool PortalRestValue::contains(const QString& key) const
{
  if (owner_ == nullptr)
    return member_(key) != nullptr;
  const QVariant value = toVariant();
  return value.type() == QVariant::Map && value.toMap().contains(key);
}

QVariantMap PortalRestValue::toVariantMap() const
{
  if (owner_ == nullptr)
    return holds_map_() ? held_map_() : map_of(object_);
  const QVariant value = toVariant();
  return value.type() == QVariant::Map ? value.toMap() : QVariantMap();
}

QString PortalRestValue::toJson() const { return variant_to_json(toVariant()); }

QString PortalRestValue::text_of_(const QVariant* found)
{
  if (found == nullptr || !found->isValid())
    return QString();
  if (found->userType() == QMetaType::QString)
    return *static_cast<const QString*>(found->constData());
  return variantToString(public_value_(*found));
}

QString PortalRestValue::toString() const
{
  if (owner_ != nullptr && owner_->owner_ == nullptr) {
    // A member of a root, read in place: the records' text getters are
    // read the most, and a text needs no conversion.
    return text_of_(owner_->member_(key_));
  }
  const QVariant value = toVariant();
  return value.isValid() ? variantToString(value) : QString();
}

bool PortalRestValue::toBool(bool defaultValue) const
{
  const QVariant value = read_once(*this);
  if (value.isNull())
    return defaultValue;
  return value.canConvert<bool>() ? value.toBool() : defaultValue;
}

int PortalRestValue::toInt(int defaultValue) const
{
  const QVariant value = read_once(*this);
  if (value.isNull())
    return defaultValue;
  switch (value.userType()) {
  case QMetaType::Int:
    return value.toInt();
  case QMetaType::LongLong:
    // Narrowed as the portal's 32-bit readers always did.
    return static_cast<int>(value.toLongLong());
  case QMetaType::Double: {
    // Truncated towards zero; a number no int holds reads as the default
    // rather than as whatever an out-of-range conversion would give.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
      return defaultValue;
    return static_cast<int>(number);
  }
  default:
    return defaultValue;
  }
}

double PortalRestValue::toDouble(double defaultValue) const
{
  const QVariant value = read_once(*this);
  if (value.isNull())
    return defaultValue;
  if (is_integer_kind(value.userType()) || value.userType() == QMetaType::Double)
    return value.toDouble();
  return defaultValue;
}

qint64 PortalRestValue::toLongLong(qint64 defaultValue) const
{
  // A number no qint64 holds (a "modified" of 1e300) reads as the
  // default, as the int reader does.
  return variant_to_qint64(read_once(*this), defaultValue);
}

QDateTime PortalRestValue::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(toLongLong(0), Qt::UTC); }

QUrl PortalRestValue::toUrl() const
{
  const QVariant value = read_once(*this);
  if (value.userType() == QMetaType::QString)
    return QUrl(value.toString(), QUrl::TolerantMode);
  if (value.userType() == QMetaType::QUrl || value.canConvert<QUrl>())
    return value.toUrl();
  return QUrl();
}

QStringList PortalRestValue::toStringList() const
{
  QStringList texts;
  const QVariant value = toVariant();
  if (value.type() != QVariant::List)
    return texts;
  const QVariantList elements = value.toList();
  texts.reserve(elements.size());
  for (const QVariant& element : elements)
    texts.append(variantToString(element));
  return texts;
}

Envelope PortalRestValue::toEnvelope() const { return variantToEnvelope(toVariant()); }

PortalAccess PortalRestValue::toAccess(PortalAccess defaultValue) const
{
  return stringToAccess(toString(), defaultValue);
}

PortalFileType PortalRestValue::toFileType() const { return stringToFileType(toString()); }
PortalItemType PortalRestValue::toItemType() const { return stringToItemType(toString()); }
PortalMode PortalRestValue::toMode() const { return stringToMode(toString()); }
PortalStatus PortalRestValue::toStatus() const { return stringToStatus(toString()); }

void PortalRestValue::fromVariant(const QVariant& value)
{
  if (value.userType() == QMetaType::QStringList) {
    fromStringList(value.toStringList());
    return;
  }
  if (value.userType() == QMetaType::QDateTime) {
    fromDateTime(value.toDateTime());
    return;
  }
  if (owner_ != nullptr && owner_->owner_ == nullptr) {
    // A member of a root goes straight into its place: a record's setter
    // then copies nothing the record does not share.
    owner_->set_member_(key_, value);
    return;
  }
  if (owner_ != nullptr) {
    // Every enclosing object up to the root is rewritten with the member.
    QVariantMap map = owner_->toVariantMap();
    map.insert(key_, value);
    owner_->fromVariantMap(map);
    return;
  }
  object_.clear();
  if (value.type() == QVariant::Map)
    object_ = members_of(value.toMap());
}

void PortalRestValue::set_member_(const QString& key, const QVariant& value)
{
  if (holds_map_()) {
    held_map_().insert(key, value);
    return;
  }
  bool found = false;
  const int place = place_of_(key, found);
  if (found)
    object_[place].value = value;
  else
    object_.insert(place, Member{key, value});
}

void PortalRestValue::fromStringList(const QStringList& value)
{
  QVariantList texts;
  texts.reserve(value.size());
  for (const QString& text : value)
    texts.append(QVariant(text));
  fromVariant(QVariant(texts));
}

void PortalRestValue::fromDateTime(const QDateTime& value)
{
  if (value.isNull())
    fromVariant(QVariant());
  else
    fromVariant(QVariant(static_cast<qlonglong>(value.toMSecsSinceEpoch())));
}

void PortalRestValue::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

void PortalRestValue::fromRestValue(const PortalRestValue& other)
{
  if (owner_ == nullptr && other.owner_ == nullptr) {
    // Root to root: the members are shared, not rebuilt.
    object_ = other.object_;
    contents_ = other.contents_;
    return;
  }
  // Read both first: other may be a view of this value's own members.
  const QVariant value = other.toVariant();
  const QVariantMap contents = other.contentMap();
  fromVariant(value);
  setContentMap(contents);
}

void PortalRestValue::remove(const QString& key)
{
  if (owner_ == nullptr) {
    if (holds_map_()) {
      held_map_().remove(key);
    } else {
      const int found = find_(key);
      if (found >= 0)
        object_.remove(found);
    }
    contents_.remove(key);
    return;
  }
  QVariantMap map = toVariantMap();
  map.remove(key);
  fromVariantMap(map);
  contents_.remove(key);
}

const QVariant* PortalRestValue::content_entry_() const
{
  if (owner_ == nullptr)
    return nullptr;
  const auto found = owner_->contents_.constFind(key_);
  return found == owner_->contents_.constEnd() ? nullptr : &found.value();
}

void PortalRestValue::set_content_entry_(const QVariant& entry, bool remove)
{
  if (owner_ == nullptr)
    return;
  if (remove)
    owner_->contents_.remove(key_);
  else
    owner_->contents_.insert(key_, entry);
}

void PortalRestValue::setContentBytes(const QByteArray& bytes) { set_content_entry_(QVariant(bytes), bytes.isNull()); }

QByteArray PortalRestValue::contentBytes() const
{
  const QVariant* entry = content_entry_();
  return entry != nullptr && entry->userType() == QMetaType::QByteArray ? entry->toByteArray() : QByteArray();
}

void PortalRestValue::setContentPath(const QString& path) { set_content_entry_(QVariant(path), path.isNull()); }

QString PortalRestValue::contentPath() const
{
  const QVariant* entry = content_entry_();
  return entry != nullptr && entry->userType() == QMetaType::QString ? entry->toString() : QString();
}

void PortalRestValue::setContentDevice(QIODevice* device)
{
  set_content_entry_(QVariant::fromValue(device), device == nullptr);
}

QIODevice* PortalRestValue::contentDevice() const
{
  const QVariant* entry = content_entry_();
  return entry != nullptr && entry->userType() == qMetaTypeId<QIODevice*>() ? entry->value<QIODevice*>() : nullptr;
}

QString PortalRestValue::variantToString(const QVariant& value)
{
  switch (value.userType()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
    return QString::number(value.toLongLong());
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return QString::number(value.toULongLong());
  case QMetaType::Double:
    return QString::number(value.toDouble(), 'g', 6);
  default:
    return value.toString();
  }
}

QVariant PortalRestValue::envelopeToVariant(const Envelope& envelope)
{
  if (envelope.isEmpty())
    return QVariant();
  QVariantMap map;
  json_to_variant_map(map, GeometryEngine::geometryToJson(envelope));
  return QVariant(map);
}

Envelope PortalRestValue::variantToEnvelope(const QVariant& value)
{
  if (value.type() == QVariant::Map)
    return GeometryEngine::fromJsonToEnvelope(variant_map_to_json(value.toMap()));
  if (value.type() != QVariant::List)
    return Envelope();
  // The corner-pair form [[xmin, ymin], [xmax, ymax]].
  const QVariantList pairs = value.toList();
  if (pairs.size() != 2)
    return Envelope();
  double corners[4] = {};
  for (int pair = 0; pair < 2; ++pair) {
    if (pairs[pair].type() != QVariant::List)
      return Envelope();
    const QVariantList numbers = pairs[pair].toList();
    if (numbers.size() != 2)
      return Envelope();
    for (int axis = 0; axis < 2; ++axis) {
      const int type = numbers[axis].userType();
      if (!is_integer_kind(type) && type != QMetaType::Double)
        return Envelope();
      corners[pair * 2 + axis] = numbers[axis].toDouble();
    }
  }
  return Envelope(corners[0], corners[1], corners[2], corners[3], SpatialReference());
}

QVariant PortalRestValue::spatialReferenceToVariant(const SpatialReference& spatialReference)
{
  if (spatialReference.isEmpty())
    return QVariant();
  QVariantMap map;
  json_to_variant_map(map, spatialReference.toJson());
  return QVariant(map);
}

SpatialReference PortalRestValue::variantToSpatialReference(const QVariant& value)
{
  if (value.type() == QVariant::Map) {
    SpatialReference spatialReference;
    spatialReference.fromJson(variant_map_to_json(value.toMap()));
    return spatialReference;
  }
  if (value.userType() == QMetaType::Int)
    return SpatialReference(value.toInt());
  return SpatialReference();
}

} // namespace Gavlin
