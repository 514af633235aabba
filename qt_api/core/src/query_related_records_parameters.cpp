// Request fields and JSON form of the related-records query.
#include "qt_api/query_related_records_parameters.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

struct Query_related_records_parameters_impl {
  QList<qint64> object_ids;
  int relationship_id = -1;
  QStringList out_fields;
  double max_allowable_offset = 0.0;
  SpatialReference out_spatial_reference;
  bool return_geometry = true;
  QString definition_expression;
  bool return_z = false;
  bool return_m = false;
  int geometry_precision = -1;
  QString geodatabase_version;
};

using Impl = Query_related_records_parameters_impl;

QueryRelatedRecordsParameters::QueryRelatedRecordsParameters() : impl_(std::make_unique<Impl>()) {}
// The fields are all values, so copying the struct gives an independent set. A source without an
// implementation gives a copy without one.
QueryRelatedRecordsParameters::QueryRelatedRecordsParameters(const QueryRelatedRecordsParameters& other)
    : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr)
{
}
// Takes over the source's implementation and leaves the source without one. isEmpty() accepts that
// state; the getters, the setters, clear() and the JSON methods dereference it unchecked, so the
// source must be assigned to before they are used.
QueryRelatedRecordsParameters::QueryRelatedRecordsParameters(QueryRelatedRecordsParameters&& other) noexcept
    : impl_(std::move(other.impl_))
{
}
QueryRelatedRecordsParameters& QueryRelatedRecordsParameters::operator=(const QueryRelatedRecordsParameters& other)
{
  // The new copy is complete before the old values are dropped, so a failed allocation leaves this
  // object as it was. The check spares a self-assignment the needless copy.
  if (this != &other)
    impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr;
  return *this;
}
QueryRelatedRecordsParameters& QueryRelatedRecordsParameters::operator=(QueryRelatedRecordsParameters&& other) noexcept
{
  if (this != &other)
    impl_ = std::move(other.impl_);
  return *this;
}
QueryRelatedRecordsParameters::~QueryRelatedRecordsParameters() = default;

QList<qint64> QueryRelatedRecordsParameters::objectIds() const { return impl_->object_ids; }
void QueryRelatedRecordsParameters::setObjectIds(const QList<qint64>& ids) { impl_->object_ids = ids; }
int QueryRelatedRecordsParameters::relationshipId() const { return impl_->relationship_id; }
void QueryRelatedRecordsParameters::setRelationshipId(const int& id) { impl_->relationship_id = id; }
QStringList QueryRelatedRecordsParameters::outFields() const { return impl_->out_fields; }
void QueryRelatedRecordsParameters::setOutFields(const QStringList& fields) { impl_->out_fields = fields; }
double QueryRelatedRecordsParameters::maxAllowableOffset() const { return impl_->max_allowable_offset; }
void QueryRelatedRecordsParameters::setMaxAllowableOffset(const double& offset)
{
  impl_->max_allowable_offset = offset;
}
SpatialReference QueryRelatedRecordsParameters::outSpatialReference() const { return impl_->out_spatial_reference; }
void QueryRelatedRecordsParameters::setOutSpatialReference(const SpatialReference& reference)
{
  impl_->out_spatial_reference = reference;
}
bool QueryRelatedRecordsParameters::isReturnGeometry() const { return impl_->return_geometry; }
void QueryRelatedRecordsParameters::setReturnGeometry(const bool& value) { impl_->return_geometry = value; }
QString QueryRelatedRecordsParameters::definitionExpression() const { return impl_->definition_expression; }
void QueryRelatedRecordsParameters::setDefinitionExpression(const QString& expression)
{
  impl_->definition_expression = expression;
}
bool QueryRelatedRecordsParameters::isReturnZ() const { return impl_->return_z; }
void QueryRelatedRecordsParameters::setReturnZ(bool value) { impl_->return_z = value; }
bool QueryRelatedRecordsParameters::isReturnM() const { return impl_->return_m; }
void QueryRelatedRecordsParameters::setReturnM(bool value) { impl_->return_m = value; }
int QueryRelatedRecordsParameters::geometryPrecision() const { return impl_->geometry_precision; }
void QueryRelatedRecordsParameters::setGeometryPrecision(const int& precision)
{
  impl_->geometry_precision = precision;
}
QString QueryRelatedRecordsParameters::geodatabaseVersion() const { return impl_->geodatabase_version; }
void QueryRelatedRecordsParameters::setGeodatabaseVersion(const QString& version)
{
  impl_->geodatabase_version = version;
}

// True for a moved-from object as well. Geometry is returned by default, so switching it off makes
// the object non-empty, as does switching on Z or M.
bool QueryRelatedRecordsParameters::isEmpty() const
{
  if (!impl_)
    return true;
  const Impl& p = *impl_;
  return p.object_ids.isEmpty() && p.out_fields.isEmpty() && p.definition_expression.isEmpty() &&
         p.geodatabase_version.isEmpty() && p.relationship_id == -1 && p.max_allowable_offset == 0.0 &&
         p.out_spatial_reference.isEmpty() && p.return_geometry && !p.return_z && !p.return_m;
}

// Assigns a default-built struct over the present one, so a field added later is reset without a
// change here. The implementation itself stays and must be present.
void QueryRelatedRecordsParameters::clear() { *impl_ = Impl(); }

// QMap sorts by name, so the order of the inserts does not matter. A new object gives four
// entries: relationshipId "-1", returnGeometry true, returnM false and returnZ false; the others
// appear only once they are set.
QMap<QString, QVariant> QueryRelatedRecordsParameters::generateRequestParams() const
{
  const Impl& p = *impl_;
  QMap<QString, QVariant> params;
  if (!p.object_ids.isEmpty()) {
    QStringList ids;
    for (qint64 id : p.object_ids)
      ids.append(QString::number(id));
    params.insert(QStringLiteral("objectIds"), ids.join(QLatin1Char(',')));
  }
  // Sent as text and without a check, so an unset relationship goes out as "-1".
  params.insert(QStringLiteral("relationshipId"), QString::number(p.relationship_id));
  if (!p.out_fields.isEmpty())
    params.insert(QStringLiteral("outFields"), p.out_fields.join(QLatin1Char(',')));
  // Zero and negative offsets are left out, so 0.0 cannot be sent explicitly.
  if (p.max_allowable_offset > 0.0)
    params.insert(QStringLiteral("maxAllowableOffset"), p.max_allowable_offset);
  if (!p.out_spatial_reference.isEmpty())
    params.insert(QStringLiteral("outSR"), QString::number(p.out_spatial_reference.wkid()));
  params.insert(QStringLiteral("returnGeometry"), p.return_geometry);
  if (!p.definition_expression.isEmpty())
    params.insert(QStringLiteral("definitionExpression"), p.definition_expression);
  params.insert(QStringLiteral("returnZ"), p.return_z);
  params.insert(QStringLiteral("returnM"), p.return_m);
  // 0 is a real precision and is sent; only -1 leaves the field out.
  if (p.geometry_precision != -1)
    params.insert(QStringLiteral("geometryPrecision"), p.geometry_precision);
  if (!p.geodatabase_version.isEmpty())
    params.insert(QStringLiteral("gdbVersion"), p.geodatabase_version);
  return params;
}

QString QueryRelatedRecordsParameters::toJson() const { return variant_map_to_json(generateRequestParams()); }

// Keys are treated in two ways. Those guarded by contains() or by a check for emptiness keep the
// present value when they are missing; the offset, the definition expression and the geodatabase
// version are overwritten, with 0 or empty text when the key is absent.
void QueryRelatedRecordsParameters::fromJson(const QString& json)
{
  Impl& p = *impl_;
  QVariantMap map;
  json_to_variant_map(map, json);
  const QString ids = map.value(QStringLiteral("objectIds")).toString();
  // Empty text would split into one empty part, which converts to 0 and would be added as an id.
  // "7,12" adds 7 and 12.
  if (!ids.isEmpty())
    for (const QString& part : ids.split(QLatin1Char(','), Qt::KeepEmptyParts))
      p.object_ids.append(part.toLongLong(nullptr, 10));
  if (map.contains(QStringLiteral("relationshipId")))
    p.relationship_id = variant_to_int(map.value(QStringLiteral("relationshipId")));
  const QString fields = map.value(QStringLiteral("outFields")).toString();
  // Guarded for the same reason: splitting empty text would give a list with one empty field name.
  if (!fields.isEmpty())
    p.out_fields = fields.split(QLatin1Char(','), Qt::KeepEmptyParts);
  p.max_allowable_offset = map.value(QStringLiteral("maxAllowableOffset")).toDouble();
  const QVariantMap out_sr = map.value(QStringLiteral("outSR")).toMap();
  if (!out_sr.isEmpty())
    p.out_spatial_reference.fromJson(variant_map_to_json(out_sr));
  // A missing key would read as false and switch off geometry, which is on by default, so the flag
  // is touched only when the key is there.
  if (map.contains(QStringLiteral("returnGeometry")))
    p.return_geometry = map.value(QStringLiteral("returnGeometry")).toBool();
  p.definition_expression = map.value(QStringLiteral("definitionExpression")).toString();
  if (map.contains(QStringLiteral("returnZ")))
    p.return_z = map.value(QStringLiteral("returnZ")).toBool();
  if (map.contains(QStringLiteral("returnM")))
    p.return_m = map.value(QStringLiteral("returnM")).toBool();
  // Without the key the precision stays as it is, so a new object keeps -1 and goes on sending
  // none.
  if (map.contains(QStringLiteral("geometryPrecision")))
    p.geometry_precision = variant_to_int(map.value(QStringLiteral("geometryPrecision")));
  p.geodatabase_version = map.value(QStringLiteral("gdbVersion")).toString();
}

} // namespace Gavlin
