// A geodatabase file as the local-server program serves it: read-only,
// through SQLite alone, as any peer that knows the file's catalog reads it.
// The feature tables are the rows of its layer registry but for the
// catalog's own tables (named "GDB_…"), numbered from 0 in registry order; a query answers a
// table's rows as features, attributes and point geometries (other geometries are not decoded and
// come without a geometry). A file that is not a geodatabase (an empty file, any other file) does
// not open, so that the program keeps its fixed description.
#pragma once

#include "geometry/spatial_reference_precision_descriptor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

struct sqlite3;

namespace Local_server_program {

class Geodatabase_file {
public:
  struct Layer {
    QString table;
    QString shape_column;
    QString object_id_column;
    QString geometry_type; // the service JSON name, empty when unknown
    int wkid = 0;
    bool has_z = false;
    bool has_m = false;
    // The shape column's grid; null when the reference is unknown, and
    // the rows then come without geometry.
    std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference_precision_descriptor> grid;
  };

  // Null when the file is missing, is no SQLite file or has no layer
  // registry.
  static std::shared_ptr<Geodatabase_file> open(const QString& path);
  ~Geodatabase_file();
  Geodatabase_file(const Geodatabase_file&) = delete;
  Geodatabase_file& operator=(const Geodatabase_file&) = delete;

  // {"id", "name", "geometryType"} per feature table.
  QJsonArray layer_list() const;
  // The layer's own description: the list entry with its fields; empty
  // for an unknown id.
  QJsonObject layer_description(int id) const;
  // The layer's rows as a feature set, at most max_records of them when
  // that is positive ("exceededTransferLimit" telling there are more).
  // Only the where clause "1=1" is answered: the clause is never put into
  // SQL.
  QJsonObject query(int id, const QString& where, bool with_geometry, int max_records) const;

private:
  explicit Geodatabase_file(sqlite3* db) : db_(db) {}

  sqlite3* db_;
  QVector<Layer> layers_;
};

} // namespace Local_server_program
