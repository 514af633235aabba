// The VTSpIndex and GPVTSpIndex modules. A query constrains filter_shape
// (a compressed feature blob, or a GeoPackage blob with f_geometry_column)
// and f_table_name, optionally f_database, with equality; each result row's
// row id is a row of that table whose index box meets the shape's envelope
// (every row when the table has no index). A view stands for the registered
// table behind its geometry column. Every column reads NULL. Wrong or
// missing arguments give no rows, never an error.
#include "spatial_sql/index_query_table.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/rtree_fill.h"
#include "spatial_sql/wide_text.h"
#include "spatial_sql/wide_binding.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <vector>

namespace Gavlin_spatial_sql {

namespace {

constexpr const char* declared_schema = "CREATE TABLE st_vtspindex_interface (f_database "
                                        "clob,f_table_name clob,filter_shape geometryblob)";
constexpr const char* declared_geopackage_schema =
    "CREATE TABLE st_gpvtspindex_interface (f_geometry_column "
    "clob,f_database clob,f_table_name clob,filter_shape blob)";
// Column numbers of the plain table; the GeoPackage table has the geometry
// column first and the others one further on.
constexpr int column_database = 0;
constexpr int column_table = 1;
constexpr int column_shape = 2;

// Plan bits: the shape is always the first argument (then the geometry
// column of a GeoPackage table), then the table and the database in that
// order when constrained, so the argument positions have no gaps whichever
// of the two is given.
constexpr int plan_shape = 1;
constexpr int plan_table = 2;
constexpr int plan_database = 4;
constexpr int plan_column = 8;

struct index_vtab {
  sqlite3_vtab base;
  sqlite3* db;
  spatial_sql_context* context;
  bool geopackage;
};

struct index_cursor {
  sqlite3_vtab_cursor base;
  int at_end;
  sqlite3_stmt* stmt;
  sqlite3_int64 row_id;
  // The R*Tree's answer, read at once and in row-id order (sqlite3_malloc):
  // a caller's IN list or join then meets the table's rows in their order.
  sqlite3_int64* ids;
  int id_count;
  int id_next;
};

int connect_common_(sqlite3* db, void* aux, sqlite3_vtab** out, bool geopackage)
{
  auto* table = static_cast<index_vtab*>(sqlite3_malloc(sizeof(index_vtab)));
  if (table == nullptr)
    return SQLITE_ERROR;
  std::memset(table, 0, sizeof *table);
  table->db = db;
  table->context = static_cast<spatial_sql_context*>(aux);
  table->geopackage = geopackage;
  const int rc =
      sqlite3_declare_vtab(db, geopackage ? declared_geopackage_schema : declared_schema);
  if (rc != SQLITE_OK) {
    sqlite3_free(table);
    return rc;
  }
  *out = &table->base;
  return SQLITE_OK;
}

int connect_(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
  return connect_common_(db, aux, out, false);
}

int connect_geopackage_(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
  return connect_common_(db, aux, out, true);
}

int disconnect_(sqlite3_vtab* table)
{
  sqlite3_free(table);
  return SQLITE_OK;
}

int best_index_(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
  const bool geopackage = reinterpret_cast<index_vtab*>(vtab)->geopackage;
  const int shift = geopackage ? 1 : 0;
  // By plain column number; the GeoPackage geometry column as column 3.
  int chosen[4] = {-1, -1, -1, -1};
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 || c.iColumn >= 3 + shift)
      continue;
    chosen[geopackage && c.iColumn == 0 ? 3 : c.iColumn - shift] = i;
  }
  if (chosen[column_shape] < 0 || (geopackage && chosen[3] < 0)) {
    info->idxNum = 0;
    return SQLITE_OK;
  }
  int plan = plan_shape;
  int position = 1;
  auto use = [&](int constraint, int bit) {
    plan |= bit;
    info->aConstraintUsage[constraint].argvIndex = position++;
    info->aConstraintUsage[constraint].omit = 1;
  };
  use(chosen[column_shape], plan_shape);
  if (geopackage)
    use(chosen[3], plan_column);
  if (chosen[column_table] >= 0)
    use(chosen[column_table], plan_table);
  if (chosen[column_database] >= 0)
    use(chosen[column_database], plan_database);
  info->idxNum = plan;
  info->estimatedCost = 10.0;
  return SQLITE_OK;
}

int open_(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
  auto* cursor = static_cast<index_cursor*>(sqlite3_malloc(sizeof(index_cursor)));
  if (cursor == nullptr)
    return SQLITE_NOMEM;
  std::memset(cursor, 0, sizeof *cursor);
  cursor->at_end = 1;
  *out = &cursor->base;
  return SQLITE_OK;
}

int close_(sqlite3_vtab_cursor* base)
{
  auto* cursor = reinterpret_cast<index_cursor*>(base);
  sqlite3_finalize(cursor->stmt);
  sqlite3_free(cursor->ids);
  sqlite3_free(cursor);
  return SQLITE_OK;
}

int step_(index_cursor* cursor)
{
  if (cursor->stmt == nullptr) {
    cursor->at_end = cursor->id_next >= cursor->id_count ? 1 : 0;
    if (!cursor->at_end)
      cursor->row_id = cursor->ids[cursor->id_next++];
    return SQLITE_OK;
  }
  const int rc = sqlite3_step(cursor->stmt);
  if (rc == SQLITE_ROW) {
    cursor->at_end = 0;
    cursor->row_id = sqlite3_column_int64(cursor->stmt, 0);
    return SQLITE_OK;
  }
  cursor->at_end = 1;
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The envelope of the query shape, widened for the R*Tree comparison; 1
// when there is one, 0 for no rows, or SQLite's failure as -code.
int query_envelope_(index_vtab* table, const wchar16* schema, sqlite3_value* shape,
                    db_envelope* envelope)
{
  if (sqlite3_value_type(shape) != SQLITE_BLOB)
    return 0;
  const void* blob = sqlite3_value_blob(shape);
  const int length = sqlite3_value_bytes(shape);
  int srid = 0;
  if (table->geopackage) {
    geopackage_geometry_header header;
    if (blob == nullptr || length < 17 ||
        db_geopackage_blob_get_geometry_header(blob, length, &header) != 0)
      return 0;
    srid = header.srs_id;
  } else {
    compressed_feature_header header;
    if (blob == nullptr || length < 18 ||
        db_blob_get_compressed_feature_header(blob, length, &header) != 0)
      return 0;
    srid = header.srid;
  }
  SgCoordRef* reference = nullptr;
  int engine_code = 0;
  const int rc = db_get_coordref(table->db, table->context, schema, srid, &reference, &engine_code);
  if (rc != SQLITE_OK)
    return rc == SQLITE_DONE ? 0 : -rc;
  if (engine_code != 0)
    return 0;
  const int extent = table->geopackage
                         ? db_geopackage_blob_get_extent(blob, length, reference, envelope)
                         : db_geometry_blob_get_extent(blob, length, reference, envelope);
  if (extent != 0)
    return 0;
  if (table->geopackage || !db_envelope_is_empty(*envelope))
    db_expand_envelope_for_rtree(envelope);
  return 1;
}

bool is_geometry_type_(const char* declared, bool geopackage)
{
  if (declared == nullptr)
    return false;
  if (!geopackage)
    return strcasecmp(declared, "geometryblob") == 0;
  static const char* const names[] = {
      "point",        "linestring",         "polygon",        "multipoint", "multilinestring",
      "multipolygon", "geometrycollection", "geomcollection", "geometry"};
  for (const char* name : names)
    if (strcasecmp(declared, name) == 0)
      return true;
  return false;
}

// The registration of the table behind a view's geometry column, for a name
// that is not registered itself. SQLITE_ERROR when the name is no such view.
int view_registration_(index_vtab* table, const wchar16* schema, const wchar16* name,
                       wchar16* base_schema, wchar16* base_table, db_spindex_info* index)
{
  if (!sqlite3_compileoption_used("ENABLE_COLUMN_METADATA"))
    return SQLITE_ERROR;
  sqlite3_stmt* stmt = nullptr;
  db_wide_buffer sql;
  int rc = VMS_wsprintf(
               &sql,
               "SELECT type FROM \"%U\".sqlite_master WHERE name = ? COLLATE nocase AND type IN "
               "('view', 'table')",
               schema) != 0
               ? SQLITE_NOMEM
               : sqlite3_prepare16_v2(table->db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc == SQLITE_OK)
    rc = db_bind_wide_text(stmt, 1, name);
  bool view = false;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    view =
        rc == SQLITE_ROW &&
        sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "view") == 0;
    rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_finalize(stmt);
  stmt = nullptr;
  if (rc != SQLITE_OK)
    return rc;
  if (!view)
    return SQLITE_ERROR;
  rc = VMS_wsprintf(&sql, "SELECT * FROM \"%U\".\"%U\"", schema, name) != 0
           ? SQLITE_NOMEM
           : sqlite3_prepare16_v2(table->db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return rc;
  rc = SQLITE_ERROR;
  for (int i = 0; i < sqlite3_column_count(stmt) && rc == SQLITE_ERROR; ++i) {
    const char* database = sqlite3_column_database_name(stmt, i);
    const char* origin_table = sqlite3_column_table_name(stmt, i);
    const char* origin_column = sqlite3_column_origin_name(stmt, i);
    if (database == nullptr || origin_table == nullptr || origin_column == nullptr)
      continue;
    const char* declared = nullptr;
    int meta = sqlite3_table_column_metadata(table->db, database, origin_table, origin_column,
                                             &declared, nullptr, nullptr, nullptr, nullptr);
    if (meta != SQLITE_OK) {
      rc = meta;
      break;
    }
    if (!is_geometry_type_(declared, table->geopackage))
      continue;
    wchar16 column[33];
    if (VMS_wstrfromUTF8(base_schema, 257, database, nullptr) != 0 ||
        VMS_wstrfromUTF8(base_table, 257, origin_table, nullptr) != 0 ||
        VMS_wstrfromUTF8(column, 33, origin_column, nullptr) != 0)
      continue; // longer than any registration can hold
    int registration_id = 0, type = 0, dimension = 0, not_registered = 0;
    meta = table->geopackage
               ? db_get_geopackage_geocol_info(table->db, base_schema, base_table, column,
                                               table->context, &registration_id, &type, &dimension,
                                               index, &not_registered)
               : db_get_geocol_info(table->db, base_schema, base_table, &registration_id, &type,
                                    &dimension, index, &not_registered);
    if (meta != SQLITE_OK)
      rc = meta;
    else if (not_registered != NOT_REGISTERED)
      rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Reads every id the R*Tree statement gives and sorts them; the statement
// is finished after.
int read_sorted_ids_(index_cursor* cursor)
{
  int rc = SQLITE_OK;
  int capacity = 0;
  while ((rc = sqlite3_step(cursor->stmt)) == SQLITE_ROW) {
    if (cursor->id_count == capacity) {
      capacity = capacity == 0 ? 256 : capacity * 2;
      void* grown = sqlite3_realloc64(cursor->ids, static_cast<sqlite3_uint64>(capacity) *
                                                       sizeof(sqlite3_int64));
      if (grown == nullptr) {
        rc = SQLITE_NOMEM;
        break;
      }
      cursor->ids = static_cast<sqlite3_int64*>(grown);
    }
    cursor->ids[cursor->id_count++] = sqlite3_column_int64(cursor->stmt, 0);
  }
  sqlite3_finalize(cursor->stmt);
  cursor->stmt = nullptr;
  if (rc != SQLITE_DONE)
    return rc;
  std::sort(cursor->ids, cursor->ids + cursor->id_count);
  return step_(cursor);
}

// The ids of a GeoPackage R*Tree's boxes that meet the envelope, sorted.
int search_nodes_(index_cursor* cursor, const wchar16* schema, const wchar16* table,
                  const wchar16* column, const db_envelope& envelope)
{
  char schema_utf8[1024];
  db_wide_buffer name;
  char name_utf8[1024];
  int bytes = 0, name_bytes = 0;
  int rc = VMS_wsprintf(&name, "rtree_%U_%U", table, column) != 0 ? SQLITE_NOMEM : SQLITE_OK;
  if (rc == SQLITE_OK &&
      (VMS_wstrtoUTF8(schema_utf8, sizeof schema_utf8 - 1, schema, -1, &bytes) != 0 ||
       VMS_wstrtoUTF8(name_utf8, sizeof name_utf8 - 1, db_wide_buffer_text(&name), -1,
                      &name_bytes) != 0))
    rc = SQLITE_TOOBIG;
  db_wide_buffer_free(&name);
  if (rc != SQLITE_OK)
    return rc;
  schema_utf8[bytes] = 0;
  name_utf8[name_bytes] = 0;
  std::vector<sqlite3_int64> ids;
  auto* table_vtab = reinterpret_cast<index_vtab*>(cursor->base.pVtab);
  rc = db_rtree_search(table_vtab->db, schema_utf8, name_utf8, envelope.min_x, envelope.max_x,
                       envelope.min_y, envelope.max_y, &ids);
  if (rc != SQLITE_OK)
    return rc;
  std::sort(ids.begin(), ids.end());
  void* copy =
      ids.empty() ? nullptr : sqlite3_realloc64(cursor->ids, ids.size() * sizeof(sqlite3_int64));
  if (!ids.empty() && copy == nullptr)
    return SQLITE_NOMEM;
  if (copy != nullptr) {
    cursor->ids = static_cast<sqlite3_int64*>(copy);
    std::memcpy(cursor->ids, ids.data(), ids.size() * sizeof(sqlite3_int64));
  }
  cursor->id_count = static_cast<int>(ids.size());
  return step_(cursor);
}

int filter_(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv)
{
  auto* cursor = reinterpret_cast<index_cursor*>(base);
  auto* table = reinterpret_cast<index_vtab*>(base->pVtab);
  sqlite3_finalize(cursor->stmt);
  cursor->stmt = nullptr;
  cursor->at_end = 1;
  cursor->id_count = 0;
  cursor->id_next = 0;
  const int required = table->geopackage ? plan_shape | plan_column : plan_shape;
  if ((plan & required) != required || plan > 15 ||
      (!table->geopackage && (plan & plan_column) != 0))
    return SQLITE_OK;
  const int expected =
      1 + ((plan & plan_column) != 0) + ((plan & plan_table) != 0) + ((plan & plan_database) != 0);
  if (argc != expected)
    return SQLITE_OK;

  const wchar16* name = table->context->info_text_5;
  const wchar16* schema = table->context->schema;
  const wchar16* column = nullptr;
  auto text_argument = [&](int position, const wchar16** out) {
    if (sqlite3_value_type(argv[position]) != SQLITE_TEXT)
      return SQLITE_DONE;
    *out = static_cast<const wchar16*>(sqlite3_value_text16(argv[position]));
    return *out == nullptr ? SQLITE_NOMEM : SQLITE_OK;
  };
  int position = 1;
  for (int bit : {plan_column, plan_table, plan_database}) {
    if ((plan & bit) == 0)
      continue;
    const int rc = text_argument(position++, bit == plan_column  ? &column
                                             : bit == plan_table ? &name
                                                                 : &schema);
    if (rc != SQLITE_OK)
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  db_envelope envelope;
  const int have = query_envelope_(table, schema, argv[0], &envelope);
  if (have <= 0)
    return -have;

  wchar16 table_name[257], base_schema[257];
  if (VMS_wstrncpy(table_name, 257, name) != 0 || VMS_wstrncpy(base_schema, 257, schema) != 0)
    return SQLITE_OK; // longer than any table the lookup can hold
  int registration_id = 0, type = 0, dimension = 0, not_registered = 0;
  db_spindex_info index{};
  int rc = table->geopackage
               ? db_get_geopackage_geocol_info(table->db, schema, table_name, column,
                                               table->context, &registration_id, &type, &dimension,
                                               &index, &not_registered)
               : db_get_geocol_info(table->db, schema, table_name, &registration_id, &type,
                                    &dimension, &index, &not_registered);
  if (rc != SQLITE_OK)
    return rc;
  if (not_registered == NOT_REGISTERED) {
    rc = view_registration_(table, schema, name, base_schema, table_name, &index);
    if (rc != SQLITE_OK)
      return rc;
  }

  // A GeoPackage's R*Tree is searched by reading its nodes; a tree that
  // cannot be read so is asked through SQL.
  if (index.kind == SPINDEX_KIND_RTREE_XY && table->geopackage) {
    const int searched = search_nodes_(cursor, base_schema, table_name, index.column, envelope);
    if (searched == SQLITE_OK || searched == SQLITE_NOMEM)
      return searched;
    cursor->id_count = 0;
  }
  // Every name stands as a quoted identifier in the database of the table.
  db_wide_buffer sql;
  if (index.kind == SPINDEX_KIND_RTREE_XY) {
    if (table->geopackage) {
      rc = VMS_wsprintf(&sql, "SELECT id FROM ");
      if (rc == 0)
        rc = db_make_geopackage_spindex_table_name(base_schema, table_name, index.column,
                                                   SPINDEX_KIND_RTREE_XY, &sql);
    } else {
      rc = VMS_wsprintf(&sql, "SELECT pkid FROM %U", index.index_table);
    }
    if (rc == 0)
      rc = VMS_wsprintf(&sql, " WHERE minx <= ? AND maxx >= ? AND miny <= ? AND maxy >= ?");
  } else {
    rc = VMS_wsprintf(&sql, "SELECT _ROWID_ FROM \"%U\".\"%U\"", base_schema, table_name);
  }
  if (rc != 0) {
    db_wide_buffer_free(&sql);
    return SQLITE_NOMEM;
  }
  rc = sqlite3_prepare16_v2(table->db, db_wide_buffer_text(&sql), -1, &cursor->stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK)
    return rc;
  if (index.kind == SPINDEX_KIND_RTREE_XY) {
    sqlite3_bind_double(cursor->stmt, 1, envelope.max_x);
    sqlite3_bind_double(cursor->stmt, 2, envelope.min_x);
    sqlite3_bind_double(cursor->stmt, 3, envelope.max_y);
    sqlite3_bind_double(cursor->stmt, 4, envelope.min_y);
    return read_sorted_ids_(cursor);
  }
  return step_(cursor);
}

int next_(sqlite3_vtab_cursor* base)
{
  return step_(reinterpret_cast<index_cursor*>(base));
}

int eof_(sqlite3_vtab_cursor* base)
{
  return reinterpret_cast<index_cursor*>(base)->at_end;
}

int column_(sqlite3_vtab_cursor*, sqlite3_context* ctx, int)
{
  sqlite3_result_null(ctx);
  return SQLITE_OK;
}

int rowid_(sqlite3_vtab_cursor* base, sqlite3_int64* out)
{
  *out = reinterpret_cast<index_cursor*>(base)->row_id;
  return SQLITE_OK;
}

// The table belongs to the schema under its own name.
int rename_(sqlite3_vtab*, const char*)
{
  return SQLITE_AUTH;
}

sqlite3_module make_module_(bool geopackage)
{
  sqlite3_module m;
  std::memset(&m, 0, sizeof m);
  m.iVersion = 1;
  m.xCreate = geopackage ? connect_geopackage_ : connect_;
  m.xConnect = geopackage ? connect_geopackage_ : connect_;
  m.xBestIndex = best_index_;
  m.xDisconnect = disconnect_;
  m.xDestroy = disconnect_;
  m.xOpen = open_;
  m.xClose = close_;
  m.xFilter = filter_;
  m.xNext = next_;
  m.xEof = eof_;
  m.xColumn = column_;
  m.xRowid = rowid_;
  m.xRename = rename_;
  return m;
}

const sqlite3_module vtspindex_module = make_module_(false);
const sqlite3_module gpvtspindex_module = make_module_(true);

} // namespace

int register_vtspindex_module(sqlite3* db, spatial_sql_context* context)
{
  return sqlite3_create_module_v2(db, "VTSpIndex", &vtspindex_module, context, nullptr);
}

int register_gpvtspindex_module(sqlite3* db, spatial_sql_context* context)
{
  const int rc = sqlite3_create_module_v2(db, "GPVTSpIndex", &gpvtspindex_module, context, nullptr);
  if (rc != SQLITE_OK)
    return rc;
  // One table per connection, in its temp schema.
  return db_run_statement(
      db, u"CREATE VIRTUAL TABLE IF NOT EXISTS temp.st_gpvtspindex_interface USING GPVTSpIndex ()",
      nullptr);
}

} // namespace Gavlin_spatial_sql
