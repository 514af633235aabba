// What the local feature tables, the sync task, the edit errors and the
// feature service table share with the core geodatabase: field-type names,
// conversions between API values and row values, GUID text, the
// translation of a Query into a core query filter, the local query helpers
// built on it and the writer of feature-set JSON from a core cursor.
//
// None of the query helpers throws: a failure gives the empty answer.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>

#include "map_renderer/feature_cache.h"
#include "map_renderer/variant.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/row_value.h"

#include "qt_api/query.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class FeatureResult;

using Data_source = Wexo_ostrel::Map_renderer::Feature_cache::Data_source;
namespace gdb = Wexo_ostrel::Geodatabase;

// The REST field-type name of a core value type; empty above 14.
QString to_rest_field_type(int core_type);
// A field's name as the source's definition holds it, as its users and
// its service know it: the geodatabase holds a name that stands in quotes
// of its own quoted once more, an older cache's table as it is.
QString exact_name(const Data_source& source, const std::string& held);
// The core search relation of a query's spatial relationship; unknown
// values are intersects.
int to_core_spatial_relation(SpatialRelationship relationship);

// The kinds of core geometry a Geometry of the API can wrap; the others
// read as no geometry.
bool has_api_geometry_class(const Wexo_ostrel::Geometry::Geometry& shape);

// An invalid QVariant for a null value and for the types without an
// attribute form (blob, geometry, raster).
QVariant row_value_to_variant(int core_type, const gdb::Bound_row_value& value);
// A column value as a feature's attribute will hold it, kept compactly
// until the attribute is made: a number in place, a text as a range of a
// buffer the values of many rows share. Rows read ahead of their features
// then cost no allocation each.
struct Read_value {
  // bytes: a binary column's value, kept where a text would be.
  enum Kind : unsigned char { null, int32, int64, float64, text, bytes };
  Kind kind = null;
  // The one the kind names.
  union {
    int int32_value;
    long long int64_value = 0;
    double float64_value;
    std::size_t text_at;
  };
  std::size_t text_size = 0;
};
// The column value as row_value_to_variant gives it, into out, its text
// appended to texts.
void read_row_value(int core_type, const gdb::Bound_row_value& value, Read_value& out, std::string& texts);
// The same from a value as the engine would store it, read elsewhere than
// from a statement whose dates are kept as Julian days (julian_days) or
// otherwise: false for what read_row_value would read through the typed
// reads (a blob, a date kept otherwise, a GUID in another spelling, a
// number of another kind than its column's).
bool read_stored_row_value(int core_type, const gdb::Stored_value& stored, bool julian_days, Read_value& out,
                           std::string& texts);
// A null QVariant gives a null row value; a value the column cannot take
// (a GUID column given anything but GUID text) leaves the row value as
// constructed.
gdb::Row_value variant_to_row_value(int core_type, const QVariant& value);
// False when the value cannot stand for a column of the type (text that
// is no number for a number column, anything but GUID text for a GUID
// column); a null value always can.
bool is_convertible_to_row_value(int core_type, const QVariant& value);
// What is_convertible_to_row_value and variant_to_row_value make of an
// attribute as a feature holds it, read as the attribute's QVariant would
// be: false when the value cannot stand for the column, row left null for
// a null value. The kinds features mostly hold (ASCII text, numbers,
// dates) skip the QVariant; the others go through it.
bool attribute_to_row_value(int core_type, const Wexo_ostrel::Map_renderer::Variant& value, gdb::Row_value& row);

// Optional braces around the 8-4-4-4-12 hyphen layout; throws
// std::runtime_error for any other text.
boost::uuids::uuid text_to_uuid(const std::string& text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString uuid_to_text(const boost::uuids::uuid& guid);

// The texts a local query is made of, before they become a core filter.
struct Local_query_parts {
  std::string where_clause;
  // Empty: every column.
  std::string subfields;
  std::string group_by;
  std::string order_by;
  bool distinct = false;
  long long limit = -1;
  bool count_only = false;
  bool ids_only = false;
  bool return_geometry = false;
};

// oid_field and geometry_field name the table's object-id and geometry
// columns.
Local_query_parts describe_local_query(const Query& query, const std::string& oid_field,
                                       const std::string& geometry_field);

struct Local_query_filter {
  std::shared_ptr<gdb::Query_filter> filter;
  Local_query_parts parts;
};
// Throws what the core throws (an unknown table, a geometry the core
// cannot take).
Local_query_filter query_to_filter(const Data_source& source, const Query& query);

// Each of the query helpers below tells why a query could not be built or
// run (a where clause naming a column the table lacks, say) through
// error, when given; the answer is then empty, as for no match.
QList<qint64> query_local_ids(const Query& query, Data_source& source, QString* error = nullptr);
// The ids a feature query walks: those of query_local_ids, or, when they
// would be walked in rising order anyway, the same ids in that order.
QList<qint64> query_local_feature_ids(const Query& query, Data_source& source, QString* error = nullptr);
// The condition that picks the same rows again within a range of ids: the
// query's where clause when the query has nothing else that chooses rows
// (a search geometry, a limit, object ids, distinct values, statistics or
// an order). Empty when the ids are to be read by their list, or when the
// clause holds for every row.
std::string local_block_condition(const Query& query, const Data_source& source);
// True when the query picks every row of a table read directly (no edit
// view), whatever order it asks for: its features are walked in rising id
// order, as query_local_feature_ids gives their ids.
bool local_query_picks_every_row(const Query& query, const Data_source& source);
// The filter of a query that picks its rows by a search geometry, over
// every column and with the rows' geometries as stored: the statement its
// id query steps (query_local_feature_ids), which can read the rows in the
// same pass, in the same order. Null when the query has no search
// geometry, or its filter cannot be made (the id query then tells why).
std::shared_ptr<gdb::Query_filter> local_search_rows_filter(const Query& query, const Data_source& source);
// The steps from id from up to id to, for from <= to: exact where to - from
// overflows a signed id (from below zero up to the largest id, say).
inline unsigned long long id_steps(qint64 from, qint64 to)
{
  return static_cast<unsigned long long>(to) - static_cast<unsigned long long>(from);
}
// A query that cannot be built or run gives a cursor without rows. The
// caller holds the source's connection lock while it reads the cursor on
// another thread.
gdb::Cursor query_local_cursor(const Query& query, Data_source& source, QString* error = nullptr);
// Attributes only; null on failure.
FeatureResult* query_local_feature_result(const Query& query, Data_source& source, QObject* parent,
                                          QString* error = nullptr);

// The rows of the cursor as a feature set's JSON text; empty on failure.
QString cursor_to_feature_set_json(gdb::Cursor& cursor, bool with_geometry, const QString& geometry_field,
                                   const QString& geometry_type, bool with_object_ids,
                                   const SpatialReference& spatial_reference);

} // namespace Gavlin
