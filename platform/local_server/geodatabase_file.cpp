// Reading a geodatabase's layer registry, its columns and rows with
// SQLite's own interface, and its compressed shapes with the geometry
// engine. Names from the file reach SQL only as quoted identifiers; the
// blobs come from a file, and a blob the engine refuses loses only its
// geometry.
#include "geodatabase_file.h"

#include "service_kinds.h"

#include "geometry/byte_buffer.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/spatial_reference.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QtGlobal>

#include <sqlite3.h>

#include <cmath>
#include <exception>

namespace Local_server_program {

namespace Geometry = Wexo_ostrel::Geometry;

namespace {

// One prepared statement, finalized when it goes.
class Statement {
public:
  // The UTF-8 copy has to outlive the prepare call, which reads from its buffer. After a failure
  // the handle is null, which ok() reports and the destructor accepts, as finalizing null does
  // nothing.
  Statement(sqlite3* db, const QString& sql)
  {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement_,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  // A statement that was not prepared yields no rows, so a loop over next() needs no ok() check of
  // its own.
  bool next() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  // The text is fetched before its length, because fetching may convert the value to UTF-8 and
  // change the byte count. An SQL NULL becomes a null string.
  QString text(int column) const
  {
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes ? QString::fromUtf8(reinterpret_cast<const char*>(bytes),
                                     sqlite3_column_bytes(statement_, column))
                 : QString();
  }
  int integer(int column) const { return sqlite3_column_int(statement_, column); }
  double number(int column) const { return sqlite3_column_double(statement_, column); }
  bool is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  sqlite3_stmt* handle() const { return statement_; }

private:
  sqlite3_stmt* statement_ = nullptr;
};

// Doubling the inner quotes keeps the whole name one identifier: a"b becomes "a""b". Table and
// column names cannot be bound as statement parameters, so they have to go into the text this way.
QString quoted(const QString& name)
{
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
         QLatin1Char('"');
}

// The layer registry's flags: the low byte gives the shape, one bit tells
// a multipoint from a point, two more the z and m values.
QString geometry_type_of(int flags)
{
  // With flags 0x40083 the low byte is 0x83 and the 0x40000 bit is set, which gives a multipoint;
  // 0x83 alone gives a point. A low byte not listed here gives a null string.
  switch (flags & 0xff) {
  case 0x83:
    return (flags & 0x40000) ? QStringLiteral("wexoGeometryMultipoint")
                             : QStringLiteral("wexoGeometryPoint");
  case 0x8d:
    return QStringLiteral("wexoGeometryPolyline");
  case 0x91:
    return QStringLiteral("wexoGeometryPolygon");
  default:
    return QString();
  }
}

// A stored shape in the service JSON of its geometry, through the geometry
// engine and the layer's grid. Null for an empty shape or a blob the
// engine refuses: a damaged row still answers its attributes.
QJsonValue geometry_of(const QByteArray& blob, const Geodatabase_file::Layer& layer)
{
  // grid_of() can return null, and the import below dereferences the grid.
  if (!layer.grid || blob.isEmpty())
    return QJsonValue::Null;
  try {
    QByteArray bytes(blob); // the engine's buffer wants writable bytes
    Geometry::Byte_buffer buffer(static_cast<int>(bytes.size()), bytes.data());
    const auto shape =
        Geometry::Operator_import_from_vm_shape::local()->execute(*layer.grid, buffer, nullptr);
    if (!shape || shape->is_empty())
      return QJsonValue::Null;
    // A dimension the layer does not declare is stripped from the JSON. A layer with z but no m
    // passes only export_strip_ms.
    const int flags = (layer.has_z ? 0 : Geometry::Operator_export_to_JSON::export_strip_zs) |
                      (layer.has_m ? 0 : Geometry::Operator_export_to_JSON::export_strip_ms);
    const std::string text =
        Geometry::Operator_export_to_JSON::local()->execute(flags, shape.get(), nullptr, nullptr);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
  } catch (const std::exception& e) {
    // Catching here keeps one refused shape from ending the whole query; query() then leaves the
    // geometry out of that feature.
    qWarning("local server: a shape of %s is not read: %s", qPrintable(layer.table), e.what());
    return QJsonValue::Null;
  }
}

// The grid of a layer's column: a custom reference's row when the file
// has one, else the grid the geometry engine gives the well-known id.
std::shared_ptr<Geometry::Spatial_reference_precision_descriptor> grid_of(int srid,
                                                                          const Statement& custom)
{
  // `custom` is the registry statement standing on its current row. The numbers 6 to 12 are
  // positions in the select list of open(), so the two must change together.
  auto grid = std::make_shared<Geometry::Spatial_reference_precision_descriptor>();
  // The xy scale decides whether the row counts as a custom grid. It is NULL when the left join
  // found no reference row, and the well-known id is then used instead.
  if (!custom.is_null(8) && custom.number(8) > 0) {
    grid->set_grid_params(custom.number(6), custom.number(7), custom.number(8));
    // Without a positive scale, z keeps what a newly made descriptor holds, and so does m below.
    if (!custom.is_null(10) && custom.number(10) > 0)
      grid->set_z_params(custom.number(9), custom.number(10));
    if (!custom.is_null(12) && custom.number(12) > 0)
      grid->set_m_params(custom.number(11), custom.number(12));
    return grid;
  }
  // A failure here costs the layer its geometry only: the null grid makes geometry_of() answer
  // null, while attributes are still read.
  try {
    const auto reference = Geometry::Spatial_reference::create(srid);
    if (!reference)
      return nullptr;
    reference->query_precision_descriptor(*grid);
    return grid;
  } catch (const std::exception& e) {
    qWarning("local server: no grid for the reference %d: %s", srid, e.what());
    return nullptr;
  }
}

struct Column {
  QString name;
  QString type; // the service JSON field type
};

// The tests run from narrow to broad, since many match on a part of the name; moving one can
// change the type of a column. The object id column is decided by its role, whatever type it
// declares.
QString field_type_of(const QString& declared, bool object_id)
{
  const QString t = declared.toLower();
  if (object_id)
    return QStringLiteral("wexoFieldTypeOID");
  // Has to come before the test for "int", which "int16" and "smallint" also contain.
  if (t == QLatin1String("int16") || t == QLatin1String("smallint"))
    return QStringLiteral("wexoFieldTypeSmallInteger");
  if (t.contains(QLatin1String("int")))
    return QStringLiteral("wexoFieldTypeInteger");
  // Has to come before the test for "real", or dates would be reported as plain doubles and
  // value_of() would not convert them.
  if (t == QLatin1String("realdate"))
    return QStringLiteral("wexoFieldTypeDate");
  if (t == QLatin1String("float32"))
    return QStringLiteral("wexoFieldTypeSingle");
  if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) ||
      t.contains(QLatin1String("doub")))
    return QStringLiteral("wexoFieldTypeDouble");
  // Has to come before the test for "text", which "uuidtext" contains.
  if (t == QLatin1String("uuidtext"))
    return QStringLiteral("wexoFieldTypeGUID");
  if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) ||
      t.contains(QLatin1String("clob")))
    return QStringLiteral("wexoFieldTypeString");
  return QStringLiteral("wexoFieldTypeBlob");
}

// The table's columns in their order, the shape column left out.
QVector<Column> columns_of(sqlite3* db, const Geodatabase_file::Layer& layer)
{
  QVector<Column> columns;
  // In each row table_info gives, column 1 is the column's name and column 2 its declared type.
  Statement info(db, QStringLiteral("PRAGMA table_info(") + quoted(layer.table) + QLatin1Char(')'));
  while (info.next()) {
    const QString name = info.text(1);
    // Names are compared without regard to case, as SQLite does, because the registry may spell
    // them differently from the table. query() selects the shape column itself, after these.
    if (name.compare(layer.shape_column, Qt::CaseInsensitive) == 0)
      continue;
    columns.append({name, field_type_of(info.text(2), name.compare(layer.object_id_column,
                                                                   Qt::CaseInsensitive) == 0)});
  }
  return columns;
}

QJsonArray fields_of(const QVector<Column>& columns)
{
  QJsonArray fields;
  for (const Column& column : columns)
    fields.append(
        QJsonObject{{QStringLiteral("name"), column.name}, {QStringLiteral("type"), column.type}});
  return fields;
}

// Goes by the storage class of this one value, since SQLite lets rows of the same column differ;
// the declared type matters only for dates. NULL and blobs both become a JSON null.
QJsonValue value_of(const Statement& row, int column, const QString& type)
{
  switch (sqlite3_column_type(row.handle(), column)) {
  case SQLITE_INTEGER:
    // JSON numbers are held as doubles here, so integers are exact up to 2^53.
    return static_cast<double>(sqlite3_column_int64(row.handle(), column));
  // Julian days begin at noon, which is where the half in 2440587.5 comes from. A stored 2440588.5
  // is one day later and gives 86400000; rounding removes the fraction left by the floating-point
  // arithmetic.
  case SQLITE_FLOAT:
    // Dates are stored as Julian days; the service JSON gives milliseconds
    // since 1970.
    if (type == QLatin1String("wexoFieldTypeDate"))
      return std::round((row.number(column) - 2440587.5) * 86400000.0);
    return row.number(column);
  case SQLITE_TEXT:
    return row.text(column);
  default:
    return QJsonValue::Null;
  }
}

} // namespace

std::shared_ptr<Geodatabase_file> Geodatabase_file::open(const QString& path)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it has to be closed;
    // closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // The file object takes the connection before anything else can return, so its destructor closes
  // it on the failure path below. The statement is declared after it and is therefore finalized
  // first, as sqlite3_close requires.
  std::shared_ptr<Geodatabase_file> file(new Geodatabase_file(db));
  // The left joins keep layers that have no registry or reference row. The escaped underscore in
  // the LIKE pattern is a literal one, so only names starting with "GDB_" are left out. The order
  // by layer_id fixes each layer's place in the list, which serves as its public id.
  Statement registry(
      db,
      QStringLiteral("SELECT l.table_name, l.spatial_column, l.eflags, r.rowid_column, "
                     "s.auth_srid, l.srid, s.falsex, s.falsey, s.xyunits, s.falsez, s.zunits, "
                     "s.falsem, s.munits FROM GDB_Layers l "
                     "LEFT JOIN GDB_TableRegistry r ON r.table_name = l.table_name COLLATE NOCASE "
                     "LEFT JOIN st_aux_spatial_reference_systems s ON s.srid = l.srid "
                     "WHERE l.table_name NOT LIKE 'GDB\\_%' ESCAPE '\\' ORDER BY l.layer_id"));
  if (!registry.ok())
    return nullptr;
  while (registry.next()) {
    Layer layer;
    layer.table = registry.text(0);
    layer.shape_column = registry.text(1);
    const int flags = registry.integer(2);
    layer.geometry_type = geometry_type_of(flags);
    layer.has_z = (flags & 0x10000) != 0;
    layer.has_m = (flags & 0x80000) != 0;
    layer.object_id_column = registry.text(3);
    // The authority's id is what clients are told; the layer's own srid stands in when there is
    // none. The grid is always looked up by the layer's own srid.
    layer.wkid = registry.is_null(4) ? registry.integer(5) : registry.integer(4);
    layer.grid = grid_of(registry.integer(5), registry);
    file->layers_.append(layer);
  }
  return file;
}

Geodatabase_file::~Geodatabase_file()
{
  sqlite3_close(db_);
}

QJsonArray Geodatabase_file::layer_list() const
{
  QJsonArray list;
  // The id is the index in layers_, counted from 0, and the same number is what
  // layer_description() and query() expect. It need not equal the file's layer_id.
  for (int id = 0; id < layers_.size(); ++id)
    list.append(QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), layers_.at(id).table},
                            {QStringLiteral("geometryType"), layers_.at(id).geometry_type}});
  return list;
}

QJsonObject Geodatabase_file::layer_description(int id) const
{
  // An unknown id gives an empty object here, where query() gives an error answer.
  if (id < 0 || id >= layers_.size())
    return QJsonObject();
  const Layer& layer = layers_.at(id);
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), layer.table},
                     {QStringLiteral("type"), QStringLiteral("Feature Layer")},
                     {QStringLiteral("geometryType"), layer.geometry_type},
                     {QStringLiteral("objectIdField"), layer.object_id_column},
                     {QStringLiteral("fields"), fields_of(columns_of(db_, layer))}};
}

QJsonObject Geodatabase_file::query(int id, const QString& where, bool with_geometry,
                                    int max_records) const
{
  if (id < 0 || id >= layers_.size())
    return error_answer(404, QStringLiteral("Layer not found."));
  // Spaces are dropped from a copy, so "1 = 1" passes as well. The clause is only compared and
  // never becomes part of the SQL.
  if (QString(where).remove(QLatin1Char(' ')) != QLatin1String("1=1"))
    return error_answer(400,
                        QStringLiteral("This local server answers only the where clause 1=1."));
  const Layer& layer = layers_.at(id);
  const QVector<Column> columns = columns_of(db_, layer);
  QString sql = QStringLiteral("SELECT ");
  for (const Column& column : columns)
    sql += quoted(column.name) + QStringLiteral(", ");
  // The shape goes last, so attribute c is result column c and the shape's position equals the
  // number of attribute columns.
  sql += quoted(layer.shape_column) + QStringLiteral(" FROM ") + quoted(layer.table);
  // With a fixed order, a limited query returns the lowest object ids instead of whichever rows
  // come first.
  if (!layer.object_id_column.isEmpty())
    sql += QStringLiteral(" ORDER BY ") + quoted(layer.object_id_column);
  Statement rows(db_, sql);
  if (!rows.ok())
    return error_answer(500, QStringLiteral("The layer's table cannot be read."));
  QJsonArray features;
  bool exceeded = false;
  while (rows.next()) {
    // Tested only once a further row has been read, so the flag means that rows were really left
    // out: with a limit of 2, a table of two rows leaves it false and a third row sets it. A limit
    // of 0 or less means no limit.
    if (max_records > 0 && features.size() == max_records) {
      exceeded = true;
      break;
    }
    QJsonObject attributes;
    for (int c = 0; c < columns.size(); ++c)
      attributes.insert(columns.at(c).name, value_of(rows, c, columns.at(c).type));
    QJsonObject feature{{QStringLiteral("attributes"), attributes}};
    if (with_geometry) {
      const int shape = static_cast<int>(columns.size());
      // The pointer belongs to SQLite and holds only until the next step, so the bytes are copied
      // into a QByteArray. It is null for an SQL NULL and for a blob of length zero.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.handle(), shape));
      const QJsonValue geometry =
          bytes ? geometry_of(QByteArray(bytes, sqlite3_column_bytes(rows.handle(), shape)), layer)
                : QJsonValue::Null;
      // A feature without a readable shape has no "geometry" item at all, rather than a null one.
      if (!geometry.isNull())
        feature.insert(QStringLiteral("geometry"), geometry);
    }
    features.append(feature);
  }
  return QJsonObject{
      {QStringLiteral("objectIdFieldName"), layer.object_id_column},
      {QStringLiteral("geometryType"), layer.geometry_type},
      {QStringLiteral("spatialReference"), QJsonObject{{QStringLiteral("wkid"), layer.wkid}}},
      {QStringLiteral("fields"), fields_of(columns)},
      {QStringLiteral("features"), features},
      {QStringLiteral("exceededTransferLimit"), exceeded}};
}

} // namespace Local_server_program
