// The rows of a core cursor as a feature set's JSON text: the form the
// feature-service readers take, so local answers and service answers go
// through one reader.
#include "geodatabase_helpers.h"

#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/feature_impl.h"

#include "qt_api/geometry/geometry.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/utf8_text.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Gavlin {

namespace {

// Runs through a cursor once and writes each row straight into one JSON text, without first
// building a map of the whole set. The columns are described before the first row, so each row
// looks its values up in a ready column list and hands attributes and geometry to the feature
// writer. GUID, global id and geometry columns count as skipped: they appear neither among the
// fields nor among the attributes, and geometry travels by its own path. Any exception drops the
// text built so far and gives a null string.
bool is_skipped(gdb::Value_type type)
{
  return type == gdb::Value_type::GUID || type == gdb::Value_type::globalID || type == gdb::Value_type::geometry;
}

} // namespace

QString cursor_to_feature_set_json(gdb::Cursor& cursor, bool with_geometry, const QString& geometry_field,
                                   const QString& geometry_type, bool with_object_ids,
                                   const SpatialReference& spatial_reference)
{
  try {
    struct Column {
      // The key for looking the value up in a row.
      std::string name;
      // The attribute's name as a feature keeps it.
      std::string attribute;
      bool is_object_id;
      int type;
    };
    std::vector<Column> columns;
    QVariantList fields;
    QString oid_field;
    // A field is listed from its definition alone, so a column that is null in every row, or a
    // result without rows, still shows in "fields".
    for (const gdb::Field_definition& definition : cursor.describe()) {
      if (is_skipped(definition.get_type()))
        continue;
      const QString name = utf8_text(definition.get_name());
      const int type = static_cast<int>(definition.get_type());
      fields.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("type"), to_rest_field_type(type)}});
      // The match is exact and case-sensitive. Without such a column oid_field stays empty and no
      // object ids are collected.
      const bool is_object_id = name == QLatin1String("OBJECTID");
      if (is_object_id)
        oid_field = name;
      columns.push_back({definition.get_name(), name.toStdString(), is_object_id, type});
    }

    // The members in key order, as the variant writer orders a map.
    QString out;
    out += QLatin1Char('{');
    append_json_key(out, QLatin1String("displayFieldName"));
    append_json_value(out, QVariant(QStringLiteral("\"\"")));
    out += QLatin1Char(',');
    append_json_key(out, QLatin1String("features"));
    out += QLatin1Char('[');

    const std::string geometry_column = geometry_field.toStdString();
    QStringList object_ids;
    Container_graphic::Attributes attributes;
    bool first_feature = true;
    while (cursor.next()) {
      Geometry geometry;
      // Without the flag or a column name the geometry stays null and the feature is written
      // without a core geometry.
      if (with_geometry && !geometry_column.empty()) {
        const gdb::Bound_row_value& value = cursor[geometry_column];
        if (!value.is_null())
          geometry = create_geometry_from_core(static_cast<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>>(value),
                                               spatial_reference);
      }
      // The container is reused, and null values are left out below. Without the clear, a row
      // whose NAME is null would show the NAME of the row before it.
      attributes.clear();
      QVariant object_id;
      for (const Column& column : columns) {
        const gdb::Bound_row_value& value = cursor[column.name];
        if (value.is_null())
          continue;
        QVariant attribute = row_value_to_variant(column.type, value);
        if (!attribute.isValid())
          continue;
        if (column.is_object_id)
          object_id = attribute;
        attributes[column.attribute] = to_core_value(attribute);
      }
      // A row without an id is still written as a feature, so "objectIds" can be shorter than
      // "features".
      if (object_id.isValid() && !object_id.isNull())
        object_ids.append(object_id.toString());

      // Written as a feature of these attributes and geometry writes
      // itself: already the form its variant map would be written in.
      if (!first_feature)
        out += QLatin1Char(',');
      first_feature = false;
      // The writer gets raw pointers, so these shared pointers must live until
      // write_feature_object returns.
      const SpatialReference geometry_sr = geometry.spatialReference();
      const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> sr_core = geometry_sr.core();
      const std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core = geometry.isNull() ? nullptr : geometry.core();
      write_feature_object(
          out, [&](Feature_members_sink& sink) { add_feature_members(sink, attributes, core.get(), sr_core.get()); });
    }
    out += QLatin1Char(']');

    // "fields", "geometryType", "objectIdFieldName" and "objectIds" continue the key order; a new
    // member has to go in at its sorted place.
    out += QLatin1Char(',');
    append_json_key(out, QLatin1String("fields"));
    append_json_value(out, QVariant(fields));
    if (with_geometry) {
      out += QLatin1Char(',');
      append_json_key(out, QLatin1String("geometryType"));
      append_json_value(out, QVariant(geometry_type));
    }
    if (with_object_ids) {
      out += QLatin1Char(',');
      append_json_key(out, QLatin1String("objectIdFieldName"));
      append_json_value(out, QVariant(oid_field));
      out += QLatin1Char(',');
      append_json_key(out, QLatin1String("objectIds"));
      append_json_value(out, QVariant(QLatin1Char('[') + object_ids.join(QLatin1Char(',')) + QLatin1Char(']')));
    }
    out += QLatin1Char('}');
    return out;
  } catch (...) {
    return QString();
  }
}

} // namespace Gavlin
