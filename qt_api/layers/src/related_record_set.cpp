// Related-record groups and sets read from the services' JSON.
#include "qt_api/related_record_set.h"

#include <limits>

#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// Reads related-record groups, and the set that holds them, from JSON and prints them as text. A
// group keeps its Graphic objects as raw pointers: copying clones them, moving hands them over,
// and release_ deletes those that is_releasable accepts. The set turns each nested object back
// into JSON text so that Field and RelatedRecordGroup can parse it themselves, then keeps those
// that are not empty. An id of -1 with no graphics marks an empty group.
RelatedRecordGroup::RelatedRecordGroup(const RelatedRecordGroup& other) : object_id_(other.object_id_)
{
  for (const Graphic* graphic : other.graphics_)
    graphics_.append(graphic ? qobject_cast<Graphic*>(graphic->clone(nullptr)) : nullptr);
}

RelatedRecordGroup::RelatedRecordGroup(RelatedRecordGroup&& other) noexcept
    : object_id_(other.object_id_), graphics_(std::move(other.graphics_))
{
  // The source ends up as an empty group, so its destructor has no graphics left to delete.
  other.graphics_.clear();
  other.object_id_ = -1;
}

RelatedRecordGroup& RelatedRecordGroup::operator=(const RelatedRecordGroup& other)
{
  if (this != &other) {
    // The clones are made before this group gives up its own graphics, so a copy that throws
    // leaves it unchanged.
    RelatedRecordGroup copy(other);
    *this = std::move(copy);
  }
  return *this;
}

RelatedRecordGroup& RelatedRecordGroup::operator=(RelatedRecordGroup&& other) noexcept
{
  // Moving a group onto itself would otherwise delete the very graphics it is about to take.
  if (this != &other) {
    release_();
    object_id_ = other.object_id_;
    graphics_ = std::move(other.graphics_);
    other.graphics_.clear();
    other.object_id_ = -1;
  }
  return *this;
}

RelatedRecordGroup::~RelatedRecordGroup() { release_(); }

void RelatedRecordGroup::release_()
{
  for (Graphic* graphic : graphics_)
    if (is_releasable(graphic, nullptr))
      delete graphic;
  // Emptying the list drops the dangling pointers and makes a second call harmless.
  graphics_.clear();
}

void RelatedRecordGroup::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // Object ids are 64-bit everywhere else: read the whole value so that an
  // id beyond int is reported as unknown rather than cut to another id.
  object_id_ = 0;
  try_variant_to_qint64(map.value(QStringLiteral("objectId")), object_id_);
  release_();
  for (const QVariant& entry : map.value(QStringLiteral("relatedRecords")).toList()) {
    auto* graphic = new Graphic(nullptr);
    graphic->featureImpl()->from_json(entry.toMap(), SpatialReference(), QString());
    graphics_.append(graphic);
  }
}

int RelatedRecordGroup::objectId() const
{
  // An id of 5000000000 is above 2147483647 and comes out as -1. isEmpty() tests the stored value
  // instead, so such a group does not count as empty.
  if (object_id_ < std::numeric_limits<int>::min() || object_id_ > std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(object_id_);
}

bool RelatedRecordGroup::isEmpty() const { return object_id_ == -1 && graphics_.isEmpty(); }

void RelatedRecordGroup::clear()
{
  object_id_ = -1;
  release_();
}

QString RelatedRecordGroup::toString() const
{
  QString text = QStringLiteral("ObjectId: ") + QString::number(objectId());
  if (!graphics_.isEmpty()) {
    text += QStringLiteral(", Graphics : ");
    // Null entries can occur, since copying keeps a null as null. An id of 7 with two graphics
    // gives "ObjectId: 7, Graphics : {3}{4}" if their unique ids are 3 and 4.
    for (const Graphic* graphic : graphics_)
      if (graphic)
        text += QLatin1Char('{') + QString::number(graphic->uniqueId()) + QLatin1Char('}');
  }
  return text;
}

void RelatedRecordSet::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  // JSON without a spatial reference leaves the current one in place.
  if (!sr.isEmpty())
    spatial_reference_.fromJson(variant_map_to_json(sr));
  geometry_type_ = map.value(QStringLiteral("geometryType")).toString();
  for (const QVariant& entry : map.value(QStringLiteral("fields")).toList()) {
    Field field;
    field.fromJson(variant_map_to_json(entry.toMap()));
    if (!field.isEmpty())
      fields_.append(field);
  }
  for (const QVariant& entry : map.value(QStringLiteral("relatedRecordGroups")).toList()) {
    RelatedRecordGroup group;
    group.fromJson(variant_map_to_json(entry.toMap()));
    // Appending copies the group and so clones its graphics; the local group releases its own at
    // the end of each pass.
    if (!group.isEmpty())
      groups_.append(group);
  }
}

QString RelatedRecordSet::toString() const
{
  QString text = QStringLiteral("Spatial reference id: ") + QString::number(spatial_reference_.wkid()) +
                 QStringLiteral(", Geometry Type: ") + geometry_type_ + QStringLiteral(", Fields: ");
  for (const Field& field : fields_)
    text += QLatin1Char('{') + field.toString() + QLatin1Char('}');
  text += QStringLiteral(", Related record groups: ");
  for (const RelatedRecordGroup& group : groups_)
    text += QLatin1Char('{') + group.toString() + QLatin1Char('}');
  return text;
}

} // namespace Gavlin
