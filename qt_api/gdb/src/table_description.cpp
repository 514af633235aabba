// Layer descriptions made from a table's own definition.
#include "table_description.h"
#include "geodatabase_helpers.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/table.h"
#include "map_renderer/feature_cache_tables.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_export_to_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Gavlin {

namespace {

namespace gdb = Wexo_ostrel::Geodatabase;
using Tables = Wexo_ostrel::Map_renderer::Feature_cache_tables;

// Builds the JSON layer description of a table from its definition. describe_table walks the
// fields once, writing their entries and noting the first object-id field and the first geometry
// field on the way; the latter decides whether the result is a plain Table or a Feature Layer with
// geometry type and extent. The two name lookups return an empty string for a type their tables do
// not hold, and the caller then leaves that field or geometry type out.
QString field_type_name(gdb::Value_type type)
{
  // 64-bit integers have no name of their own in layer descriptions.
  const int wanted = type == gdb::Value_type::int64 ? static_cast<int>(gdb::Value_type::int32) : static_cast<int>(type);
  for (auto* row = Tables::field_types_begin(); row != Tables::field_types_end(); ++row)
    if (row->value_type == wanted)
      return QString::fromUtf8(row->name);
  return QString();
}

QString geometry_type_name(int shape_type)
{
  for (auto* row = Tables::geometry_types_begin(); row != Tables::geometry_types_end(); ++row)
    if (static_cast<int>(row->type) == shape_type)
      return QString::fromUtf8(row->name);
  return QString();
}

} // namespace

QString describe_table(const Wexo_ostrel::Map_renderer::Feature_cache::Data_source& source, int id)
{
  // Held to the end of the function, since definition is still read for the extent after the
  // fields are done.
  const auto connection = source.lock_connection();
  const gdb::Table_definition& definition = source.get_table()->describe();
  QJsonObject layer;
  layer.insert(QStringLiteral("id"), id);
  layer.insert(QStringLiteral("name"), utf8_text(source.get_table_name()));
  layer.insert(QStringLiteral("capabilities"), QStringLiteral("Query"));
  layer.insert(QStringLiteral("hasAttachments"), false);
  QJsonArray fields;
  const gdb::Field_definition* shape = nullptr;
  QString oid_field;
  for (const gdb::Field_definition& field : definition.get_fields_()) {
    const QString type = field_type_name(field.get_type());
    // A field whose type has no name is left out altogether: skipped here, it can become neither
    // the object-id field nor the shape.
    if (type.isEmpty())
      continue;
    QJsonObject entry;
    entry.insert(QStringLiteral("name"), exact_name(source, field.get_name()));
    entry.insert(QStringLiteral("type"), type);
    // A field without an alias shows its own name in its place.
    entry.insert(QStringLiteral("alias"), field.get_alias_name().empty() ? exact_name(source, field.get_name())
                                                                         : utf8_text(field.get_alias_name()));
    entry.insert(QStringLiteral("nullable"), field.get_nullable());
    entry.insert(QStringLiteral("editable"), false);
    // Length is written just for text with a positive width: a text field of width 50 gets length
    // 50, while one of width 0, or an integer field, gets none.
    if (field.get_type() == gdb::Value_type::text && field.get_width() > 0)
      entry.insert(QStringLiteral("length"), field.get_width());
    fields.append(entry);
    if (field.get_type() == gdb::Value_type::OID && oid_field.isEmpty())
      oid_field = exact_name(source, field.get_name());
    // Only the first geometry field sets the layer's geometry type and spatial reference; later
    // ones are still listed among the fields.
    if (field.get_type() == gdb::Value_type::geometry && !shape)
      shape = &field;
  }
  layer.insert(QStringLiteral("fields"), fields);
  if (!oid_field.isEmpty())
    layer.insert(QStringLiteral("objectIdField"), oid_field);
  // Without a shape the description ends here, with no geometryType or extent.
  if (!shape) {
    layer.insert(QStringLiteral("type"), QStringLiteral("Table"));
    return QString::fromUtf8(QJsonDocument(layer).toJson(QJsonDocument::Compact));
  }
  layer.insert(QStringLiteral("type"), QStringLiteral("Feature Layer"));
  const QString geometry_type = geometry_type_name(shape->get_shape_type());
  if (!geometry_type.isEmpty())
    layer.insert(QStringLiteral("geometryType"), geometry_type);
  QJsonObject extent;
  if (const auto sr = shape->get_spatial_reference()) {
    // The exporter gives JSON text, which is parsed again so that the reference nests as an object
    // and not as a quoted string.
    const std::string sr_json =
        Wexo_ostrel::Geometry::Operator_export_to_JSON::local()->export_spatial_reference(0, *sr, nullptr);
    extent.insert(QStringLiteral("spatialReference"),
                  QJsonDocument::fromJson(QByteArray::fromStdString(sr_json)).object());
  }
  const Wexo_ostrel::Geometry::Envelope& box = definition.get_extent_();
  // An empty envelope has no corners to write, so the extent may hold just the spatial reference,
  // and is left out when that is missing too.
  if (!box.is_empty()) {
    Wexo_ostrel::Geometry::Envelope_2D corners;
    box.query_envelope(corners);
    extent.insert(QStringLiteral("xmin"), corners.xmin);
    extent.insert(QStringLiteral("ymin"), corners.ymin);
    extent.insert(QStringLiteral("xmax"), corners.xmax);
    extent.insert(QStringLiteral("ymax"), corners.ymax);
  }
  if (!extent.isEmpty())
    layer.insert(QStringLiteral("extent"), extent);
  return QString::fromUtf8(QJsonDocument(layer).toJson(QJsonDocument::Compact));
}

} // namespace Gavlin
