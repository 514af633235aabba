// Query's request fields, JSON form and deep copies.
#include "query_impl.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/time_info.h"
#include "qt_api/url_query_item.h"
#include "qt_api/internal/query_layer_description.h"
#include "qt_api/internal/query_request.h"

#include <QDateTime>

#include <type_traits>

namespace Gavlin {

namespace {

// Both spatial relationship conversions at the end use these constants, so a name is spelled once
// and reads back as the value it was written for.
const QString wire_contains = QStringLiteral("wexoSpatialRelContains");
const QString wire_crosses = QStringLiteral("wexoSpatialRelCrosses");
const QString wire_envelope_intersects = QStringLiteral("wexoSpatialRelEnvelopeIntersects");
const QString wire_index_intersects = QStringLiteral("wexoSpatialRelIndexIntersects");
const QString wire_intersects = QStringLiteral("wexoSpatialRelIntersects");
const QString wire_overlaps = QStringLiteral("wexoSpatialRelOverlaps");
const QString wire_touches = QStringLiteral("wexoSpatialRelTouches");
const QString wire_within = QStringLiteral("wexoSpatialRelWithin");

// Gives the comma-separated form that fromJson splits again: the ids 3 and 15 become "3,15". An
// empty list gives empty text, so the caller tests for that first and leaves the field out.
QString join_ids(const QList<qint64>& ids)
{
  QStringList parts;
  parts.reserve(ids.size());
  for (qint64 id : ids)
    parts.append(QString::number(id));
  return parts.join(QLatin1Char(','));
}

// Turns JSON text into a map, so that it nests in the request as an object and not as a quoted
// string.
QVariantMap json_object(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

} // namespace

// The fields are listed by hand because the base is built afresh with a null argument instead of
// being copied. A field added to the class must be added here too, or copies silently get its
// default value.
Query_impl::Query_impl(const Query_impl& other)
    : Object_impl(nullptr), text(other.text), where(other.where), geometry(other.geometry),
      spatial_relationship(other.spatial_relationship), out_spatial_reference(other.out_spatial_reference),
      max_allowable_offset(other.max_allowable_offset), max_features(other.max_features), object_ids(other.object_ids),
      out_fields(other.out_fields), return_geometry(other.return_geometry), return_ids_only(other.return_ids_only),
      return_z(other.return_z), return_m(other.return_m), order_by_fields(other.order_by_fields),
      out_statistics(other.out_statistics), group_by_fields(other.group_by_fields),
      return_count_only(other.return_count_only), return_distinct_values(other.return_distinct_values),
      geometry_precision(other.geometry_precision), geodatabase_version(other.geodatabase_version),
      owns_dynamic_layer_info(true)
{
  // Passing this as the parent ties the clone's life to the copy, wherever the source's extent
  // came from.
  if (other.time_extent)
    time_extent = other.time_extent->clone(this);
  // The clone comes from the installed operations. Until others are installed, clone returns null
  // and the copy simply has no description.
  if (other.dynamic_layer_info)
    dynamic_layer_info = query_layer_description().clone(other.dynamic_layer_info);
}

// The destructor body runs before the base class deletes its children, so the description is
// handled while this object's fields are still intact. Time extents that are children follow
// later, with the base.
Query_impl::~Query_impl() { release_dynamic_layer_info(); }

// Only an owned description goes to the installed release operation; one that belongs to the
// caller is left untouched. The pointer is forgotten in both cases, so a second call finds null
// and does nothing.
void Query_impl::release_dynamic_layer_info()
{
  if (owns_dynamic_layer_info && dynamic_layer_info)
    query_layer_description().release(dynamic_layer_info);
  dynamic_layer_info = nullptr;
}

Query::Query() : impl_(std::make_shared<Query_impl>()) {}

// Although the implementation sits in a shared_ptr, two queries do not share one through copying:
// the copy gets its own Query_impl. Copying a moved-from query gives another one without an
// implementation.
Query::Query(const Query& other) : impl_(other.impl_ ? std::make_shared<Query_impl>(*other.impl_) : nullptr) {}

// Leaves the source without an implementation. isEmpty() copes with that, but the getters, the
// setters, clear() and the JSON methods dereference it unchecked, so a moved-from query must be
// assigned to before they are used.
Query::Query(Query&& other) noexcept : impl_(std::move(other.impl_)) {}

Query& Query::operator=(const Query& other)
{
  // Without this check a self-assignment would rebuild everything and destroy the old
  // implementation, along with the child time extent that a caller may have obtained from
  // timeExtent().
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Query_impl>(*other.impl_) : nullptr;
  return *this;
}

Query& Query::operator=(Query&& other) noexcept
{
  if (this != &other)
    impl_ = std::move(other.impl_);
  return *this;
}

Query::~Query() = default;

QString Query::text() const { return impl_->text; }
void Query::setText(const QString& text) { impl_->text = text; }
QString Query::where() const { return impl_->where; }
void Query::setWhere(const QString& where) { impl_->where = where; }
Geometry Query::geometry() const { return impl_->geometry; }
void Query::setGeometry(const Geometry& geometry) { impl_->geometry = geometry; }
SpatialRelationship Query::spatialRelationship() const { return impl_->spatial_relationship; }
void Query::setSpatialRelationship(const SpatialRelationship& relationship)
{
  impl_->spatial_relationship = relationship;
}
SpatialReference Query::outSpatialReference() const { return impl_->out_spatial_reference; }
void Query::setOutSpatialReference(const SpatialReference& reference) { impl_->out_spatial_reference = reference; }
double Query::maxAllowableOffset() const { return impl_->max_allowable_offset; }
void Query::setMaxAllowableOffset(const double& offset) { impl_->max_allowable_offset = offset; }
int Query::maxFeatures() const { return impl_->max_features; }
void Query::setMaxFeatures(const int& count) { impl_->max_features = count; }
QList<qint64> Query::objectIds() const { return impl_->object_ids; }
void Query::setObjectIds(const QList<qint64>& ids) { impl_->object_ids = ids; }
QStringList Query::outFields() const { return impl_->out_fields; }
void Query::setOutFields(const QStringList& fields) { impl_->out_fields = fields; }
bool Query::isReturnGeometry() const { return impl_->return_geometry; }
void Query::setReturnGeometry(const bool& value) { impl_->return_geometry = value; }
bool Query::isReturnIdsOnly() const { return impl_->return_ids_only; }
void Query::setReturnIdsOnly(const bool& value) { impl_->return_ids_only = value; }
bool Query::isReturnZ() const { return impl_->return_z; }
void Query::setReturnZ(bool value) { impl_->return_z = value; }
bool Query::isReturnM() const { return impl_->return_m; }
void Query::setReturnM(bool value) { impl_->return_m = value; }
// Returns the held pointer without handing over ownership. In a copied query it is the query's own
// clone, which must not be used after it is replaced, cleared or destroyed with the query.
DynamicLayerInfo* Query::dynamicLayerInfo() const { return impl_->dynamic_layer_info; }

void Query::setDynamicLayerInfo(DynamicLayerInfo* info)
{
  // Setting the pointer already held must do nothing: going on would release an owned description
  // and then store the pointer to it again.
  if (info == impl_->dynamic_layer_info)
    return;
  // Must come before the assignment, because it acts on the stored pointer and then sets it to
  // null.
  impl_->release_dynamic_layer_info();
  impl_->dynamic_layer_info = info;
}

TimeExtent* Query::timeExtent() const { return impl_->time_extent; }
// Stores the pointer only: the extent gets no parent here and the former one is not deleted. An
// extent made by copying or by fromJson stays a child of the implementation and goes with it.
void Query::setTimeExtent(TimeExtent* extent) { impl_->time_extent = extent; }
QList<QPair<QString, OrderByFields>> Query::orderByFields() const { return impl_->order_by_fields; }
void Query::setOrderByFields(const QList<QPair<QString, OrderByFields>>& fields) { impl_->order_by_fields = fields; }
QList<OutStatistics> Query::outStatistics() const { return impl_->out_statistics; }
void Query::setOutStatistics(const QList<OutStatistics>& statistics) { impl_->out_statistics = statistics; }
QStringList Query::groupByFieldsForStatistics() const { return impl_->group_by_fields; }
void Query::setGroupByFieldsForStatistics(const QStringList& fields) { impl_->group_by_fields = fields; }
bool Query::isReturnCountOnly() const { return impl_->return_count_only; }
void Query::setReturnCountOnly(const bool& value) { impl_->return_count_only = value; }
bool Query::isReturnDistinctValues() const { return impl_->return_distinct_values; }
void Query::setReturnDistinctValues(const bool& value) { impl_->return_distinct_values = value; }
int Query::geometryPrecision() const { return impl_->geometry_precision; }
void Query::setGeometryPrecision(const int& precision) { impl_->geometry_precision = precision; }
QString Query::geodatabaseVersion() const { return impl_->geodatabase_version; }
void Query::setGeodatabaseVersion(const QString& version) { impl_->geodatabase_version = version; }

// A query without an implementation, as left by a move, counts as empty. For the numbers, unset
// means the initial value: -1 for the feature count and the geometry precision, 0.0 for the
// offset.
bool Query::isEmpty() const
{
  if (!impl_)
    return true;
  const Query_impl& q = *impl_;
  return q.text.isEmpty() && q.where.isEmpty() && q.geodatabase_version.isEmpty() && q.geometry.isEmpty() &&
         q.out_spatial_reference.isEmpty() && q.out_fields.isEmpty() && q.object_ids.isEmpty() &&
         q.order_by_fields.isEmpty() && q.group_by_fields.isEmpty() && q.out_statistics.isEmpty() &&
         q.max_allowable_offset == 0.0 && q.max_features == -1 && q.dynamic_layer_info == nullptr &&
         q.time_extent == nullptr && !q.return_count_only && !q.return_distinct_values && q.geometry_precision == -1;
}

// Resets the fields in place and does not replace the implementation, so it needs one to be
// present.
void Query::clear()
{
  Query_impl& q = *impl_;
  q.text.clear();
  q.where.clear();
  q.geometry = Geometry();
  q.out_spatial_reference = SpatialReference();
  q.out_fields.clear();
  q.object_ids.clear();
  q.order_by_fields.clear();
  q.group_by_fields.clear();
  q.out_statistics.clear();
  q.geodatabase_version.clear();
  q.max_allowable_offset = 0.0;
  q.max_features = -1;
  q.geometry_precision = -1;
  q.return_count_only = false;
  q.return_distinct_values = false;
  // The extent is forgotten, not deleted, since it may be the caller's. One that is a child of the
  // implementation lives until the implementation goes.
  q.time_extent = nullptr;
  q.release_dynamic_layer_info();
}

namespace {

// Every request field of a query, handed to `add(name, value)` in the key
// order of a QMap (QString's operator<), so the URL the task sends and the
// field map list them alike without the URL waiting on a map. Values are
// QString, bool, int, double or a list of JSON objects.
template <class Add>
void for_each_request_field(const Query_impl& q, Add&& add)
{
  // Both texts come from the geometry but belong at different places in the key order, with other
  // fields between them, so they are worked out before the first add.
  QString geometry;
  QString in_sr;
  if (!q.geometry.isNull()) {
    geometry = GeometryEngine::geometryToJson(q.geometry);
    const SpatialReference reference = q.geometry.spatialReference();
    // A geometry without a spatial reference leaves in_sr empty, and inSR is then not sent. A
    // reference with wkid 4326 gives "4326".
    if (!reference.isEmpty())
      in_sr = QString::number(reference.wkid());
  }
  // From here on the order of the calls is the order of the items in the URL. A new field must be
  // put at its sorted place, by QString's case-sensitive comparison, and not at the end.
  if (!q.geodatabase_version.isEmpty())
    add(QStringLiteral("gdbVersion"), q.geodatabase_version);
  if (!q.geometry.isNull())
    add(QStringLiteral("geometry"), geometry);
  // -1 means not set, so 0 is a real precision and is sent.
  if (q.geometry_precision != -1)
    add(QStringLiteral("geometryPrecision"), q.geometry_precision);
  if (!q.geometry.isNull())
    add(QStringLiteral("geometryType"), GeometryEngine::toStringfromGeometryType(q.geometry.type()));
  if (!q.group_by_fields.isEmpty())
    add(QStringLiteral("groupByFieldsForStatistics"), q.group_by_fields.join(QLatin1Char(',')));
  if (!in_sr.isEmpty())
    add(QStringLiteral("inSR"), in_sr);
  // Nested as a JSON object. Until other operations are installed, to_json returns empty text.
  if (q.dynamic_layer_info)
    add(QStringLiteral("layer"), QVariant(json_object(query_layer_description().to_json(q.dynamic_layer_info))));
  // Only a positive offset is sent; 0.0, the default, and negative values leave the field out.
  if (q.max_allowable_offset > 0.0)
    add(QStringLiteral("maxAllowableOffset"), q.max_allowable_offset);
  if (!q.object_ids.isEmpty())
    add(QStringLiteral("objectIds"), join_ids(q.object_ids));
  QString order;
  // Pairs without a field name are skipped, and a comma is added only once something precedes it,
  // so a skipped pair leaves no stray comma. NAME descending, an empty name, then ID ascending
  // gives "NAME DESC,ID ASC".
  for (const auto& pair : q.order_by_fields) {
    if (pair.first.isEmpty())
      continue;
    if (!order.isEmpty())
      order += QLatin1Char(',');
    order += pair.first + QLatin1Char(' ') + Query::fromOrderByFields(pair.second);
  }
  if (!order.isEmpty())
    add(QStringLiteral("orderByFields"), order);
  if (!q.out_fields.isEmpty())
    add(QStringLiteral("outFields"), q.out_fields.join(QLatin1Char(',')));
  if (!q.out_spatial_reference.isEmpty())
    add(QStringLiteral("outSR"), QString::number(q.out_spatial_reference.wkid()));
  // Each statistic passes through its own JSON text and back into a map, so the key names stay
  // defined in OutStatistics alone.
  if (!q.out_statistics.isEmpty()) {
    QVariantList statistics;
    for (const OutStatistics& s : q.out_statistics)
      statistics.append(json_object(s.toJson()));
    add(QStringLiteral("outStatistics"), QVariant(statistics));
  }
  // The six flags are sent even when false, unlike the other fields, which are left out when
  // unset. A default query therefore still yields these six items, with only returnGeometry true.
  add(QStringLiteral("returnCountOnly"), q.return_count_only);
  add(QStringLiteral("returnDistinctValues"), q.return_distinct_values);
  add(QStringLiteral("returnGeometry"), q.return_geometry);
  add(QStringLiteral("returnIdsOnly"), q.return_ids_only);
  add(QStringLiteral("returnM"), q.return_m);
  add(QStringLiteral("returnZ"), q.return_z);
  // The relationship has a default, Intersects, so it cannot show by itself whether it was set. It
  // is sent only along with a geometry, to which it applies.
  if (!q.geometry.isNull())
    add(QStringLiteral("spatialRel"), Query::fromSpatialRelationshipType(q.spatial_relationship));
  if (!q.text.isEmpty())
    add(QStringLiteral("text"), q.text);
  if (q.time_extent)
    add(QStringLiteral("time"), q.time_extent->toString());
  if (!q.where.isEmpty())
    add(QStringLiteral("where"), q.where);
}

} // namespace

QMap<QString, QVariant> Query::generateRequestParams() const
{
  QMap<QString, QVariant> params;
  // The names arrive in ascending order, so each belongs at the end of the map and the hint saves
  // the search. A name out of order would still land at its sorted place, without that gain.
  // QVariant keeps the type of each value, so flags and numbers do not become text here.
  for_each_request_field(*impl_, [&params](const QString& name, const auto& value) {
    params.insert(params.cend(), name, QVariant(value));
  });
  return params;
}

// The same walk as generateRequestParams(), but each value becomes text at once, with no map in
// between. Both must see the same fields, so add new ones to the walk and not here.
QList<QPair<QString, QString>> query_request_items(const Query& query)
{
  QList<QPair<QString, QString>> items;
  // Enough for the 23 fields the walk can produce, so the list does not grow while it is filled.
  items.reserve(24);
  for_each_request_field(*query.impl_, [&items](const QString& name, const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    // The branch is chosen at compile time from the exact type passed to add. Text, flags and
    // integers are converted directly; doubles and JSON objects or lists go through QVariant in
    // the last branch.
    if constexpr (std::is_same_v<Value, QString>)
      items.append(qMakePair(name, value));
    else if constexpr (std::is_same_v<Value, bool>)
      items.append(qMakePair(name, request_boolean(value)));
    else if constexpr (std::is_same_v<Value, int>)
      items.append(qMakePair(name, QString::number(value)));
    else
      items.append(qMakePair(name, request_item_text(QVariant(value))));
  });
  return items;
}

QString Query::toJson() const { return variant_map_to_json(generateRequestParams()); }

// Works on the existing implementation, so one must be present. A missing key reads as an invalid
// QVariant, which converts to empty text, an empty map or list, 0 or false; the checks below
// decide where that leaves the present value alone.
void Query::fromJson(const QString& json)
{
  Query_impl& q = *impl_;
  QVariantMap map;
  json_to_variant_map(map, json);

  const QVariantMap layer = map.value(QStringLiteral("layer")).toMap();
  if (!layer.isEmpty()) {
    // A child of the implementation: a query that does not own its
    // description would otherwise leak it. The former pointer is
    // forgotten, not deleted: it may be the caller's.
    if (DynamicLayerInfo* info = query_layer_description().from_json(variant_map_to_json(layer), &q))
      q.dynamic_layer_info = info;
  }
  q.text = map.value(QStringLiteral("text")).toString();
  q.where = map.value(QStringLiteral("where")).toString();
  const QVariantMap geometry = map.value(QStringLiteral("geometry")).toMap();
  if (!geometry.isEmpty()) {
    q.geometry = GeometryEngine::fromJsonToGeometry(variant_map_to_json(geometry));
    q.spatial_relationship = toSpatialRelationshipType(map.value(QStringLiteral("spatialRel")).toString());
  }
  const QVariantMap out_sr = map.value(QStringLiteral("outSR")).toMap();
  if (!out_sr.isEmpty())
    q.out_spatial_reference.fromJson(variant_map_to_json(out_sr));
  q.max_allowable_offset = map.value(QStringLiteral("maxAllowableOffset")).toDouble();
  q.return_geometry = map.value(QStringLiteral("returnGeometry")).toBool();
  q.return_ids_only = map.value(QStringLiteral("returnIdsOnly")).toBool();
  const QString out_fields = map.value(QStringLiteral("outFields")).toString();
  // Splitting empty text while keeping empty parts gives one empty entry, so without this check a
  // missing key would set a list with one nameless field.
  if (!out_fields.isEmpty())
    q.out_fields = out_fields.split(QLatin1Char(','), Qt::KeepEmptyParts);
  const QString ids = map.value(QStringLiteral("objectIds")).toString();
  // The same check for ids: one empty part would convert to 0 and be added as an object id.
  if (!ids.isEmpty())
    for (const QString& part : ids.split(QLatin1Char(','), Qt::KeepEmptyParts))
      q.object_ids.append(part.toLongLong(nullptr, 10));
  const QString time = map.value(QStringLiteral("time")).toString();
  // The text is one time, or a start and an end split by a comma, in milliseconds since the Unix
  // epoch and read as UTC. "0,86400000" gives the first day of the epoch; "0" gives a single
  // instant. The new extent is a child of the implementation, so nobody else has to delete it.
  if (!time.isEmpty()) {
    const QStringList parts = time.split(QLatin1Char(','));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(parts.value(0).trimmed().toLongLong(), Qt::UTC);
    q.time_extent =
        parts.size() >= 2
            ? new TimeExtent(start, QDateTime::fromMSecsSinceEpoch(parts.value(1).trimmed().toLongLong(), Qt::UTC), &q)
            : new TimeExtent(start, &q);
  }
  // Read as a number, so both a JSON true, which converts to 1.0, and a non-zero number switch it
  // on.
  q.return_z = map.value(QStringLiteral("returnZ")).toDouble() != 0.0;
  q.return_m = map.value(QStringLiteral("returnM")).toBool();
  const QString order = map.value(QStringLiteral("orderByFields")).toString();
  if (!order.isEmpty())
    for (const QString& part : order.split(QLatin1Char(','))) {
      // A part counts only if it is exactly a field and a direction with one space between them,
      // the form the request writes. "NAME DESC" is taken; "NAME" alone gives one item and is
      // dropped, and a second space gives three items and is dropped too.
      const QStringList items = part.split(QLatin1Char(' '), Qt::KeepEmptyParts);
      if (items.size() == 2)
        q.order_by_fields.append(qMakePair(items[0], toOrderByFields(items[1])));
    }
  const QString group_by = map.value(QStringLiteral("groupByFieldsForStatistics")).toString();
  if (!group_by.isEmpty())
    q.group_by_fields = group_by.split(QLatin1Char(','), Qt::KeepEmptyParts);
  for (const QVariant& element : map.value(QStringLiteral("outStatistics")).toList()) {
    OutStatistics statistic;
    // OutStatistics reads JSON text, so the parsed element is turned back into text first.
    statistic.fromJson(variant_to_json(element));
    if (!statistic.isEmpty())
      q.out_statistics.append(statistic);
  }
  q.return_distinct_values = map.value(QStringLiteral("returnDistinctValues")).toDouble() != 0.0;
  q.return_count_only = map.value(QStringLiteral("returnCountOnly")).toBool();
  // Truncated as ever; a precision no int holds reads as a text would (0),
  // not as an undefined conversion.
  const double precision = map.value(QStringLiteral("geometryPrecision")).toDouble();
  // The bounds are exclusive and one beyond the int range because the cast drops the fraction:
  // 2147483647.5 still becomes 2147483647. 3.7 gives 3, and NaN fails both comparisons and gives
  // 0.
  q.geometry_precision = precision > -2147483649.0 && precision < 2147483648.0 ? static_cast<int>(precision) : 0;
  q.geodatabase_version = map.value(QStringLiteral("gdbVersion")).toString();
}

// The match is exact. Unknown or empty text falls back to Intersects, which is also the default of
// a new query, so a caller cannot tell an unknown name from that value.
SpatialRelationship Query::toSpatialRelationshipType(const QString& text)
{
  // Built once, on the first call. It holds the addresses of the constants and not copies of them,
  // which works because they live for the whole run.
  static const QPair<const QString*, SpatialRelationship> table[] = {
      {&wire_contains, SpatialRelationship::Contains},
      {&wire_crosses, SpatialRelationship::Crosses},
      {&wire_envelope_intersects, SpatialRelationship::EnvelopeIntersects},
      {&wire_index_intersects, SpatialRelationship::IndexIntersects},
      {&wire_intersects, SpatialRelationship::Intersects},
      {&wire_overlaps, SpatialRelationship::Overlaps},
      {&wire_touches, SpatialRelationship::Touches},
      {&wire_within, SpatialRelationship::Within}};
  for (const auto& entry : table)
    if (text == *entry.first)
      return entry.second;
  return SpatialRelationship::Intersects;
}

QString Query::fromSpatialRelationshipType(const SpatialRelationship& relationship)
{
  switch (relationship) {
  case SpatialRelationship::Contains:
    return wire_contains;
  case SpatialRelationship::Crosses:
    return wire_crosses;
  case SpatialRelationship::EnvelopeIntersects:
    return wire_envelope_intersects;
  case SpatialRelationship::IndexIntersects:
    return wire_index_intersects;
  case SpatialRelationship::Intersects:
    return wire_intersects;
  case SpatialRelationship::Overlaps:
    return wire_overlaps;
  case SpatialRelationship::Touches:
    return wire_touches;
  case SpatialRelationship::Within:
    return wire_within;
  }
  // Reached only for a value that is none of the named relationships; the result is then a null
  // string.
  return QString();
}

// Only the exact text "DESC" means descending. Anything else, including "desc" and empty text, is
// ascending.
OrderByFields Query::toOrderByFields(const QString& text)
{
  return text == QLatin1String("DESC") ? OrderByFields::Descending : OrderByFields::Ascending;
}

QString Query::fromOrderByFields(const OrderByFields& order)
{
  return order == OrderByFields::Descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

} // namespace Gavlin
