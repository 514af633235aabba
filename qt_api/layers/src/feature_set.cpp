// Feature sets read from and written to the services' query JSON.
#include "qt_api/feature_set.h"

#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// Handles values of any variant type; adopt reads the answer's "count" through it, so an answer
// without that key gives 0.
int json_int(const QVariant& value)
{
  if (value.type() == QVariant::Int)
    return value.toInt();
  int converted = 0;
  // The returned flag decides, not the number, so whatever a failed conversion leaves in converted
  // is never handed out.
  return try_variant_to_int(value, converted) ? converted : 0;
}

// The name parameter is written only when an object-id field turns up; otherwise the caller's
// string stays as it was. adopt lets a non-empty "objectIdFieldName" of the answer override the
// name found here.
QList<Field> read_fields(const QVariantList& fields, QString& object_id_field_name)
{
  QList<Field> read;
  for (const QVariant& entry : fields) {
    Field field;
    // Field reads itself from text, so the entry goes back to JSON first. An entry that is no
    // object becomes an empty map and is still appended, which keeps one Field per entry in the
    // same positions.
    field.fromJson(variant_map_to_json(entry.toMap()));
    if (field.fieldType() == FieldType::ObjectId)
      object_id_field_name = field.name();
    read.append(field);
  }
  return read;
}

// The null test has to come first, since the other two read through the pointer. The parent test
// spares graphics that came in through setGraphics with another parent.
bool is_releasable(const Graphic* graphic, const QObject* owner)
{
  return graphic && graphic->parent() == owner && !graphic->graphicsLayer();
}

void Feature_set_impl::release_read_graphics()
{
  // A graphic a layer has taken is the layer's now; deleting it here would
  // pull it out of the map.
  for (Graphic* graphic : graphics)
    if (is_releasable(graphic, this))
      delete graphic;
  // Graphics that were not deleted are merely dropped from the list, and no pointer to a deleted
  // one stays behind.
  graphics.clear();
}

FeatureSet::FeatureSet(QObject* parent) : Object(parent), impl_(new Feature_set_impl(this)) {}

FeatureSet::~FeatureSet() = default;

void FeatureSet::fromJson(const QString& json, int maximum) { impl_->read_json(json, maximum); }

// Written straight into one text in the key order the variant writer
// would sort them, so a large set builds no variant tree of its features.
QString FeatureSet::toJson() const
{
  // The blocks below follow the alphabetical order of their keys, so a new key belongs in its
  // sorted place. The count is not written; a set that reads this text back counts its objectIds.
  QString out;
  out += QLatin1Char('{');
  bool first = true;
  // Puts a comma before every key but the first, so members can be left out in any combination.
  // Call it only once the member is certain to be written, and follow it with exactly one value.
  auto key = [&](const char* name) {
    if (!first)
      out += QLatin1Char(',');
    first = false;
    append_json_key(out, QLatin1String(name));
  };
  if (!impl_->display_field_name.isEmpty()) {
    key("displayFieldName");
    append_json_value(out, impl_->display_field_name);
  }
  // Only an empty list leaves the key out; a list holding nothing but null pointers still writes
  // an empty array.
  if (!impl_->graphics.isEmpty()) {
    key("features");
    out += QLatin1Char('[');
    bool first_feature = true;
    for (const Graphic* graphic : impl_->graphics) {
      if (!graphic)
        continue;
      // The comma depends on what was written, not on the position: null, A, B must come out as
      // [A,B] with no leading comma.
      if (!first_feature)
        out += QLatin1Char(',');
      first_feature = false;
      graphic->featureImpl()->write_json(out, impl_->spatial_reference);
    }
    out += QLatin1Char(']');
  }
  if (!impl_->field_aliases.isEmpty()) {
    key("fieldAliases");
    append_json_value(out, impl_->field_aliases);
  }
  if (!impl_->fields.isEmpty()) {
    QVariantList fields;
    for (const Field& field : impl_->fields) {
      // Field offers its JSON as text, so it is parsed into a map that can join the list written
      // below as one value.
      QVariantMap one;
      json_to_variant_map(one, field.toJson());
      fields.append(one);
    }
    key("fields");
    append_json_value(out, fields);
  }
  // GeometryType::Geometry is the starting value and stands for no particular type. The type of
  // the first graphic is then written instead, and a null first graphic leaves the key out.
  if (impl_->geometry_type != GeometryType::Geometry) {
    key("geometryType");
    append_json_value(out, GeometryEngine::toStringfromGeometryType(impl_->geometry_type));
  } else if (!impl_->graphics.isEmpty() && impl_->graphics.first()) {
    key("geometryType");
    append_json_value(out, GeometryEngine::toStringfromGeometryType(impl_->graphics.first()->geometry().type()));
  }
  if (!impl_->object_id_field_name.isEmpty()) {
    key("objectIdFieldName");
    append_json_value(out, impl_->object_id_field_name);
  }
  if (!impl_->object_ids.isEmpty()) {
    key("objectIds");
    out += QLatin1Char('[');
    for (int i = 0; i < impl_->object_ids.size(); ++i) {
      if (i)
        out += QLatin1Char(',');
      out += QString::number(impl_->object_ids.at(i));
    }
    out += QLatin1Char(']');
  }
  if (!impl_->spatial_reference.isEmpty()) {
    QVariantMap sr;
    json_to_variant_map(sr, impl_->spatial_reference.toJson());
    key("spatialReference");
    append_json_value(out, sr);
  }
  out += QLatin1Char('}');
  return out;
}

QString FeatureSet::toString() const
{
  QString text = QStringLiteral("FeatureSet [displayFieldName=") + impl_->display_field_name +
                 QStringLiteral(", geometryType=") + GeometryEngine::toStringfromGeometryType(impl_->geometry_type) +
                 QStringLiteral(", spatialReference=") + QString::number(impl_->spatial_reference.wkid()) +
                 QStringLiteral(", graphics=");
  // Lists attribute names without their values: graphics with the attributes A, B and C alone end
  // the text as graphics={A,B}{C}].
  for (const Graphic* graphic : impl_->graphics)
    if (graphic)
      text += QLatin1Char('{') + graphic->attributeNames().join(QLatin1Char(',')) + QLatin1Char('}');
  return text + QLatin1Char(']');
}

QList<Graphic*> FeatureSet::graphics() const { return impl_->graphics; }

// Swaps the list only: no graphic is deleted or given a new parent, and no attribute is converted.
// Conversion happens in setFields, so set the graphics before the fields.
void FeatureSet::setGraphics(const QList<Graphic*>& graphics) { impl_->graphics = graphics; }

QList<Field> FeatureSet::fields() const { return impl_->fields; }

// Changes the graphics in place, so everyone holding the same pointers sees the new values. An int
// 5 in a Double field becomes 5.0; fields of types other than Double and Date are left alone.
void convert_to_field_types(const QList<Field>& fields, const QList<Graphic*>& graphics)
{
  if (fields.isEmpty() || graphics.isEmpty())
    return;
  for (const Field& field : fields) {
    const FieldType type = field.fieldType();
    if (type != FieldType::Double && type != FieldType::Date)
      continue;
    for (Graphic* graphic : graphics) {
      if (!graphic)
        continue;
      const QVariant value = graphic->attributeValue(field.name());
      // Without this a null in a Double field would turn into 0.0 and look like a real value.
      if (value.isNull())
        continue;
      if (type == FieldType::Double && value.canConvert<double>())
        graphic->setAttributeValue(field.name(), value.toDouble());
      // Dates are milliseconds since the epoch: an int would cut every date
      // after January 1970 to nonsense. A number no qint64 holds is no date,
      // so it becomes null, as an attribute the answer left null is.
      else if (type == FieldType::Date && value.canConvert<qlonglong>()) {
        // Every qint64 is a valid UTC date, so only such a number is invalid.
        const QDateTime date = variant_to_date_time(value, Qt::UTC);
        // For example, 1e20 lies beyond the qint64 range and becomes null, while 86400000 stays as
        // it is and means 2 January 1970.
        graphic->setAttributeValue(field.name(), date.isValid() ? QVariant(variant_to_qint64(value)) : QVariant());
      }
    }
  }
}

void FeatureSet::setFields(const QList<Field>& fields)
{
  // Reading an answer assigns the fields directly and does not pass here, so the conversion runs
  // only for fields set by a caller.
  impl_->fields = fields;
  convert_to_field_types(impl_->fields, impl_->graphics);
}

// When no ids are stored, they are gathered from the graphics' attributes and kept in the private
// object, although the method is const. Later calls return the stored list, and toJson then writes
// it too. Setting an empty list makes the next call gather again.
QList<qint64> FeatureSet::objectIds() const
{
  if (impl_->object_ids.isEmpty() && !impl_->object_id_field_name.isEmpty() && !impl_->graphics.isEmpty()) {
    for (const Graphic* graphic : impl_->graphics) {
      if (!graphic || graphic->attributes().isEmpty())
        continue;
      const QVariant id = graphic->attributeValue(impl_->object_id_field_name);
      // canConvert looks at the type and not the size, and the id is read as a qint64, so
      // 3000000000 survives. Graphics without a usable id are passed over, so positions here need
      // not match those in graphics().
      if (!id.isNull() && id.canConvert<int>())
        impl_->object_ids.append(variant_to_qint64(id));
    }
  }
  return impl_->object_ids;
}

void FeatureSet::setObjectIds(const QList<qint64>& objectIds) { impl_->object_ids = objectIds; }
QString FeatureSet::objectIdFieldName() const { return impl_->object_id_field_name; }
void FeatureSet::setObjectIdFieldName(const QString& name) { impl_->object_id_field_name = name; }
SpatialReference FeatureSet::spatialReference() const { return impl_->spatial_reference; }
void FeatureSet::setSpatialReference(const SpatialReference& spatialReference)
{
  impl_->spatial_reference = spatialReference;
}
GeometryType FeatureSet::geometryType() const { return impl_->geometry_type; }
// Setting GeometryType::Geometry makes toJson go back to the type of the first graphic.
void FeatureSet::setGeometryType(GeometryType type) { impl_->geometry_type = type; }
QString FeatureSet::displayFieldName() const { return impl_->display_field_name; }
void FeatureSet::setDisplayFieldName(const QString& name) { impl_->display_field_name = name; }
QMap<QString, QVariant> FeatureSet::fieldAliases() const { return impl_->field_aliases; }
void FeatureSet::setFieldAliases(const QMap<QString, QVariant>& aliases) { impl_->field_aliases = aliases; }
// It is -1 until an answer is read. A non-empty "objectIds" then wins over "count": an answer with
// a count of 5 and three ids gives 3. The setters above do not change it.
int FeatureSet::count() const { return impl_->count; }

} // namespace Gavlin
