// The rows of a core cursor as a feature set's JSON text: the form the
// feature-service readers take, so local answers and service answers go
// through one reader.
#include "geodatabase_helpers.h"

#include "feature_impl.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/json_conversion.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Gavlin {

namespace {

bool is_skipped(gdb::Value_type type)
{
  return type == gdb::Value_type::GUID || type == gdb::Value_type::globalID ||
         type == gdb::Value_type::geometry;
}

}  // namespace

QString cursor_to_feature_set_json(gdb::Cursor& cursor, bool with_geometry, const QString& geometry_field,
                                   const QString& geometry_type, bool with_object_ids,
                                   const SpatialReference& spatial_reference)
{
  try {
    struct Column {
      std::string name;
      QString key;
      int type;
    };
    std::vector<Column> columns;
    QVariantList fields;
    QString oid_field;
    for (const gdb::Field_definition& definition : cursor.describe()) {
      if (is_skipped(definition.get_type()))
        continue;
      const QString name = QString::fromStdString(definition.get_name());
      const int type = static_cast<int>(definition.get_type());
      fields.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("type"), to_rest_field_type(type)}});
      if (name == QLatin1String("OBJECTID"))
        oid_field = name;
      columns.push_back({definition.get_name(), name, type});
    }

    const std::string geometry_column = geometry_field.toStdString();
    QVariantList features;
    QStringList object_ids;
    while (cursor.next()) {
      Geometry geometry;
      if (with_geometry && !geometry_column.empty()) {
        const gdb::Bound_row_value& value = cursor[geometry_column];
        if (!value.is_null())
          geometry = create_geometry_from_core(static_cast<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>>(value),
                                               spatial_reference);
      }
      QVariantMap attributes;
      for (const Column& column : columns) {
        const gdb::Bound_row_value& value = cursor[column.name];
        if (value.is_null())
          continue;
        QVariant attribute = row_value_to_variant(column.type, value);
        if (attribute.isValid())
          attributes.insert(column.key, attribute);
      }
      qint64 object_id = -1;
      const auto oid = attributes.constFind(QStringLiteral("OBJECTID"));
      if (oid != attributes.constEnd() && !oid->isNull()) {
        object_ids.append(oid->toString());
        bool converted = false;
        const qlonglong id = oid->toLongLong(&converted);
        if (converted)
          object_id = id;
      }
      Feature feature(geometry, attributes);
      feature.featureImpl()->id = object_id;
      QVariantMap written;
      json_to_variant_map(written, feature.toJson(SpatialReference()));
      features.append(written);
    }

    QVariantMap result;
    result.insert(QStringLiteral("displayFieldName"), QStringLiteral("\"\""));
    if (with_object_ids) {
      result.insert(QStringLiteral("objectIdFieldName"), oid_field);
      result.insert(QStringLiteral("objectIds"), QLatin1Char('[') + object_ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    if (with_geometry)
      result.insert(QStringLiteral("geometryType"), geometry_type);
    result.insert(QStringLiteral("fields"), fields);
    result.insert(QStringLiteral("features"), features);
    return variant_map_to_json(result);
  } catch (...) {
    return QString();
  }
}

}  // namespace Gavlin
