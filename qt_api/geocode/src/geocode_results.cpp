// Geocode, reverse geocode and batch geocode results, read from service
// replies or filled by the on-device locator.
#include "qt_api/batch_geocode_result.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/locator_reverse_geocode_result.h"

#include "geocode_result_members.h"
#include "number_text.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <optional>

namespace Gavlin {

namespace {

// A member object read in place: the map a variant holds, or (for a member
// of another kind that converts) the converted map kept in scratch. Null
// when the member is missing or is no non-empty object.
const QVariantMap* object_in(const QVariant& value, QVariantMap& scratch)
{
  if (!value.isValid())
    return nullptr;
  if (value.userType() == QMetaType::QVariantMap) {
    const auto* held = static_cast<const QVariantMap*>(value.constData());
    return held->isEmpty() ? nullptr : held;
  }
  scratch = value.toMap();
  return scratch.isEmpty() ? nullptr : &scratch;
}

const QVariantMap* object_in(const QVariantMap& map, const QString& name, QVariantMap& scratch)
{
  const auto member = map.constFind(name);
  return member == map.cend() ? nullptr : object_in(member.value(), scratch);
}

bool is_number(const QVariant& value)
{
  const int type = value.userType();
  return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
         type == QMetaType::UInt || type == QMetaType::ULongLong;
}

Geometry read_geometry(const QVariantMap& object)
{
  return GeometryEngine::fromJsonToGeometry(variant_map_to_json(object));
}

void read_texts(const QVariantMap& object, QMap<QString, QString>& into)
{
  for (auto it = object.cbegin(); it != object.cend(); ++it)
    into.insert(it.key(), it.value().toString());
}

void read_reference(const QVariant& value, SpatialReference& sr)
{
  QVariantMap scratch;
  if (const QVariantMap* object = object_in(value, scratch))
    sr.fromJson(variant_map_to_json(*object));
}

void read_reference(const QVariantMap& map, SpatialReference& sr)
{
  read_reference(map.value(QStringLiteral("spatialReference")), sr);
}

QString point_text(const Point& point)
{
  if (point.isEmpty())
    return QString();
  return display_number_text(point.x()) + QStringLiteral(", ") + display_number_text(point.y());
}

QString pairs_text(const QMap<QString, QString>& map)
{
  QString out = QStringLiteral("[");
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    out += QLatin1Char('(') + it.key() + QLatin1Char(',') + it.value() + QLatin1Char(')');
  return out + QLatin1Char(']');
}

Point projected_as(const Point&, const Geometry& projected) { return Point(projected); }
// An envelope may come back from the projection as a polygon.
Envelope projected_as(const Envelope&, const Geometry& projected) { return projected.queryEnvelope(); }

// A geometry without a reference is tagged with the new one; one with
// another reference is projected into it.
template <typename Handle>
void carry_into(Handle& geometry, const SpatialReference& sr)
{
  if (geometry.isEmpty() || geometry.spatialReference() == sr)
    return;
  if (geometry.spatialReference().isEmpty()) {
    geometry.setSpatialReference(sr);
    return;
  }
  geometry = projected_as(geometry, GeometryEngine::project(geometry, sr));
}

// One not made yet is empty, which is left as it is.
template <typename Handle>
void carry_into(std::optional<Handle>& geometry, const SpatialReference& sr)
{
  if (geometry)
    carry_into(*geometry, sr);
}

template <typename Handle>
Handle value_or_new(const std::optional<Handle>& geometry)
{
  return geometry ? *geometry : Handle();
}

} // namespace

// Candidate locations are nearly always a bare {"x", "y"} pair: those are
// made directly; anything else goes through the geometry reader.
Point candidate_point(const QVariantMap& object)
{
  if (object.size() == 2) {
    const auto x = object.constFind(QStringLiteral("x"));
    const auto y = object.constFind(QStringLiteral("y"));
    if (x != object.cend() && y != object.cend() && is_number(x.value()) && is_number(y.value()))
      return Point(x.value().toDouble(), y.value().toDouble());
  }
  return Point(read_geometry(object));
}

// A result's fields live in a plain object it owns rather than in a child
// object: a geocode hands out many results, and a second object per result
// would double what each costs to make and to delete.
//
// The extent and location are made when first set: most results never
// get an extent, and a default geometry costs three allocations, so a
// result without one answers a new empty geometry, as a default-made
// member would.
class Locator_geocode_result_impl {
public:
  QString address;
  std::optional<Envelope> extent;
  int score = 0;
  QMap<QString, QString> attributes;
  std::optional<Point> location;
  SpatialReference spatial_reference;
};

LocatorGeocodeResult::LocatorGeocodeResult(QObject* parent) : Object(parent), impl_(new Locator_geocode_result_impl) {}
LocatorGeocodeResult::~LocatorGeocodeResult() { delete impl_; }

void LocatorGeocodeResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  read_map(map);
}

void LocatorGeocodeResult::read_map(const QVariantMap& map)
{
  Geocode_result_members members;
  const auto end = map.cend();
  if (const auto address = map.constFind(QStringLiteral("address")); address != end)
    members.address = address.value().toString();
  if (const auto name = map.constFind(QStringLiteral("name")); name != end)
    members.name = name.value().toString();
  members.extent = map.value(QStringLiteral("extent"));
  members.feature = map.value(QStringLiteral("feature"));
  QVariantMap scratch;
  if (const QVariantMap* location = object_in(map, QStringLiteral("location"), scratch))
    members.location = candidate_point(*location);
  if (const auto score = map.constFind(QStringLiteral("score")); score != end)
    members.score = variant_to_int(score.value());
  if (const auto attributes = map.constFind(QStringLiteral("attributes")); attributes != end) {
    members.attributes.emplace();
    if (const QVariantMap* object = object_in(attributes.value(), scratch))
      read_texts(*object, *members.attributes);
  }
  members.spatial_reference = map.value(QStringLiteral("spatialReference"));
  read_members(members);
}

// A find's "feature" comes first, so that "location", "score" and
// "attributes" of the candidate itself win over what it holds.
void LocatorGeocodeResult::read_members(const Geocode_result_members& members)
{
  auto& r = *impl_;
  QVariantMap scratch;
  if (members.address)
    r.address = *members.address;
  else if (members.name)
    r.address = *members.name;
  if (const QVariantMap* extent = object_in(members.extent, scratch))
    r.extent = read_geometry(*extent).queryEnvelope();
  if (const QVariantMap* feature = object_in(members.feature, scratch)) {
    // feature may stand in scratch: its members use their own.
    QVariantMap inner;
    if (const QVariantMap* geometry = object_in(*feature, QStringLiteral("geometry"), inner))
      r.location = candidate_point(*geometry);
    r.attributes.clear();
    if (const QVariantMap* attributes = object_in(*feature, QStringLiteral("attributes"), inner))
      read_texts(*attributes, r.attributes);
    // Find replies carry the score as an attribute; only a whole number
    // reads as one, anything else gives 0.
    const QString score = r.attributes.value(QStringLiteral("Score"));
    if (!score.isEmpty())
      r.score = score.toInt();
  }
  if (members.location)
    r.location = *members.location;
  if (members.score)
    r.score = *members.score;
  if (members.attributes)
    r.attributes = *members.attributes;
  read_reference(members.spatial_reference, r.spatial_reference);
}

QString LocatorGeocodeResult::address() const { return impl_->address; }
Envelope LocatorGeocodeResult::extent() const { return value_or_new(impl_->extent); }
int LocatorGeocodeResult::score() const { return impl_->score; }
QMap<QString, QString> LocatorGeocodeResult::attributes() const { return impl_->attributes; }
Point LocatorGeocodeResult::location() const { return value_or_new(impl_->location); }
SpatialReference LocatorGeocodeResult::spatialReference() const { return impl_->spatial_reference; }

void LocatorGeocodeResult::setSpatialReference(const SpatialReference& sr)
{
  impl_->spatial_reference = sr;
  if (sr.isEmpty())
    return;
  carry_into(impl_->extent, sr);
  carry_into(impl_->location, sr);
}

void LocatorGeocodeResult::setAddress(const QString& address) { impl_->address = address; }
void LocatorGeocodeResult::setExtent(const Envelope& extent) { impl_->extent = extent; }
void LocatorGeocodeResult::setScore(int score) { impl_->score = score; }
void LocatorGeocodeResult::setAttributes(const QMap<QString, QString>& attributes) { impl_->attributes = attributes; }
void LocatorGeocodeResult::setLocation(const Point& location) { impl_->location = location; }

QString LocatorGeocodeResult::toString() const
{
  const auto& r = *impl_;
  QString out = QStringLiteral("GeocodeResult [address=") + r.address + QStringLiteral(", location=[") +
                (r.location ? point_text(*r.location) : QString()) + QStringLiteral("], score=") +
                QString::number(r.score) + QStringLiteral(", attributes=") + pairs_text(r.attributes) +
                QStringLiteral(", spatialReference=[");
  if (!r.spatial_reference.isEmpty())
    out += QString::number(r.spatial_reference.wkid()) + QLatin1Char(',') + r.spatial_reference.text();
  return out + QStringLiteral("]]");
}

class Locator_reverse_geocode_result_impl {
public:
  QMap<QString, QString> address_fields;
  Point location;
  SpatialReference spatial_reference;
};

LocatorReverseGeocodeResult::LocatorReverseGeocodeResult(QObject* parent)
    : Object(parent), impl_(new Locator_reverse_geocode_result_impl)
{
}
LocatorReverseGeocodeResult::~LocatorReverseGeocodeResult() { delete impl_; }

void LocatorReverseGeocodeResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->address_fields.clear();
  QVariantMap scratch;
  if (const QVariantMap* address = object_in(map, QStringLiteral("address"), scratch))
    read_texts(*address, impl_->address_fields);
  if (const QVariantMap* location = object_in(map, QStringLiteral("location"), scratch))
    impl_->location = candidate_point(*location);
  read_reference(map, impl_->spatial_reference);
}

QMap<QString, QString> LocatorReverseGeocodeResult::addressFields() const { return impl_->address_fields; }
Point LocatorReverseGeocodeResult::location() const { return impl_->location; }
SpatialReference LocatorReverseGeocodeResult::spatialReference() const { return impl_->spatial_reference; }
void LocatorReverseGeocodeResult::setSpatialReference(const SpatialReference& sr) { impl_->spatial_reference = sr; }
void LocatorReverseGeocodeResult::setAddressFields(const QMap<QString, QString>& fields)
{
  impl_->address_fields = fields;
}
void LocatorReverseGeocodeResult::setLocation(const Point& location) { impl_->location = location; }

QString LocatorReverseGeocodeResult::toString() const
{
  return QStringLiteral("LocatorReverseGeocodeResult [addressFields=") + pairs_text(impl_->address_fields) +
         QStringLiteral(", location=[") + point_text(impl_->location) + QStringLiteral("]]");
}

class Batch_geocode_result_impl {
public:
  SpatialReference spatial_reference;
  QList<LocatorGeocodeResult*> locations;
};

BatchGeocodeResult::BatchGeocodeResult(QObject* parent) : Object(parent), impl_(new Batch_geocode_result_impl) {}
BatchGeocodeResult::~BatchGeocodeResult() { delete impl_; }

void BatchGeocodeResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  read_map(map);
}

void BatchGeocodeResult::read_map(const QVariantMap& map)
{
  impl_->locations.clear();
  const QVariantList elements = map.value(QStringLiteral("locations")).toList();
  impl_->locations.reserve(elements.size());
  QVariantMap scratch;
  for (const QVariant& element : elements) {
    const QVariantMap* object = object_in(element, scratch);
    if (!object)
      continue;
    auto* location = new LocatorGeocodeResult(nullptr);
    location->read_map(*object);
    impl_->locations.append(location);
  }
  read_reference(map, impl_->spatial_reference);
}

QList<LocatorGeocodeResult*> BatchGeocodeResult::locations() const { return impl_->locations; }
SpatialReference BatchGeocodeResult::spatialReference() const { return impl_->spatial_reference; }
void BatchGeocodeResult::setSpatialReference(const SpatialReference& sr) { impl_->spatial_reference = sr; }
void BatchGeocodeResult::setLocations(const QList<LocatorGeocodeResult*>& locations) { impl_->locations = locations; }

} // namespace Gavlin
