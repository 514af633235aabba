// The VTSpIndex module. A query constrains filter_shape (a compressed
// feature blob) and f_table_name, optionally f_database, with equality; each
// result row's row id is a row of that table whose index box meets the
// shape's envelope (every row when the table has no index). Every column
// reads NULL. Wrong or missing arguments give no rows, never an error.
#include "spatial_sql/index_query_table.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/wide_text.h"

#include <cstring>

namespace Gavlin_spatial_sql {

namespace {

constexpr const char* declared_schema =
    "CREATE TABLE st_vtspindex_interface (f_database clob,f_table_name clob,filter_shape geometryblob)";
constexpr int column_database = 0;
constexpr int column_table = 1;
constexpr int column_shape = 2;

// Plan bits: the shape is always the first argument, then the table and
// the database in that order when constrained, so the argument positions
// have no gaps whichever of the two is given.
constexpr int plan_shape = 1;
constexpr int plan_table = 2;
constexpr int plan_database = 4;

struct index_vtab {
  sqlite3_vtab base;
  sqlite3* db;
  spatial_sql_context* context;
};

struct index_cursor {
  sqlite3_vtab_cursor base;
  int at_end;
  sqlite3_stmt* stmt;
  sqlite3_int64 row_id;
};

int connect_(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
  auto* table = static_cast<index_vtab*>(sqlite3_malloc(sizeof(index_vtab)));
  if (table == nullptr)
    return SQLITE_ERROR;
  std::memset(table, 0, sizeof *table);
  table->db = db;
  table->context = static_cast<spatial_sql_context*>(aux);
  const int rc = sqlite3_declare_vtab(db, declared_schema);
  if (rc != SQLITE_OK) {
    sqlite3_free(table);
    return rc;
  }
  *out = &table->base;
  return SQLITE_OK;
}

int disconnect_(sqlite3_vtab* table)
{
  sqlite3_free(table);
  return SQLITE_OK;
}

int best_index_(sqlite3_vtab*, sqlite3_index_info* info)
{
  int chosen[3] = {-1, -1, -1};
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.iColumn >= 0 && c.iColumn < 3)
      chosen[c.iColumn] = i;
  }
  if (chosen[column_shape] < 0) {
    info->idxNum = 0;
    return SQLITE_OK;
  }
  int plan = plan_shape;
  int position = 1;
  info->aConstraintUsage[chosen[column_shape]].argvIndex = position++;
  info->aConstraintUsage[chosen[column_shape]].omit = 1;
  if (chosen[column_table] >= 0) {
    plan |= plan_table;
    info->aConstraintUsage[chosen[column_table]].argvIndex = position++;
    info->aConstraintUsage[chosen[column_table]].omit = 1;
  }
  if (chosen[column_database] >= 0) {
    plan |= plan_database;
    info->aConstraintUsage[chosen[column_database]].argvIndex = position++;
    info->aConstraintUsage[chosen[column_database]].omit = 1;
  }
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
  sqlite3_free(cursor);
  return SQLITE_OK;
}

int step_(index_cursor* cursor)
{
  const int rc = sqlite3_step(cursor->stmt);
  if (rc == SQLITE_ROW) {
    cursor->at_end = 0;
    cursor->row_id = sqlite3_column_int64(cursor->stmt, 0);
    return SQLITE_OK;
  }
  cursor->at_end = 1;
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int filter_(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv)
{
  auto* cursor = reinterpret_cast<index_cursor*>(base);
  auto* table = reinterpret_cast<index_vtab*>(base->pVtab);
  sqlite3_finalize(cursor->stmt);
  cursor->stmt = nullptr;
  cursor->at_end = 1;
  if ((plan & plan_shape) == 0 || plan > 7)
    return SQLITE_OK;
  const int expected = 1 + ((plan & plan_table) != 0) + ((plan & plan_database) != 0);
  if (argc != expected)
    return SQLITE_OK;

  const wchar16* name = table->context->info_text_5;
  const wchar16* schema = table->context->schema;
  int position = 1;
  if (plan & plan_table) {
    if (sqlite3_value_type(argv[position]) != SQLITE_TEXT)
      return SQLITE_OK;
    name = static_cast<const wchar16*>(sqlite3_value_text16(argv[position]));
    if (name == nullptr)
      return SQLITE_NOMEM;
    ++position;
  }
  if (plan & plan_database) {
    if (sqlite3_value_type(argv[position]) != SQLITE_TEXT)
      return SQLITE_OK;
    schema = static_cast<const wchar16*>(sqlite3_value_text16(argv[position]));
    if (schema == nullptr)
      return SQLITE_NOMEM;
  }

  sqlite3_value* shape = argv[0];
  if (sqlite3_value_type(shape) != SQLITE_BLOB)
    return SQLITE_OK;
  const void* blob = sqlite3_value_blob(shape);
  const int length = sqlite3_value_bytes(shape);
  compressed_feature_header header;
  if (blob == nullptr || length < 18 || db_blob_get_compressed_feature_header(blob, length, &header) != 0)
    return SQLITE_OK;
  SgCoordRef* reference = nullptr;
  int engine_code = 0;
  int rc = db_get_coordref(table->db, table->context, schema, header.srid, &reference, &engine_code);
  if (rc != SQLITE_OK)
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  db_envelope envelope;
  if (engine_code != 0 || db_geometry_blob_get_extent(blob, length, reference, &envelope) != 0)
    return SQLITE_OK;
  if (!db_envelope_is_empty(envelope))
    db_expand_envelope_for_rtree(&envelope);

  wchar16 table_name[257];
  if (VMS_wstrncpy(table_name, 257, name) != 0)
    return SQLITE_OK;  // longer than any table the lookup can hold
  int registration_id = 0, type = 0, dimension = 0, not_registered = 0;
  db_spindex_info index{};
  rc = db_get_geocol_info(table->db, schema, table_name, &registration_id, &type, &dimension, &index,
                          &not_registered);
  if (rc != SQLITE_OK)
    return rc;
  if (not_registered == NOT_REGISTERED)
    return SQLITE_ERROR;

  db_wide_buffer sql;
  rc = index.kind == SPINDEX_KIND_RTREE_XY
           ? VMS_wsprintf(&sql, "SELECT pkid FROM %U WHERE minx <= ? AND maxx >= ? AND miny <= ? AND maxy >= ?",
                          index.index_table)
           : VMS_wsprintf(&sql, "SELECT _ROWID_ FROM \"%U\".\"%U\"", schema, table_name);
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
  }
  return step_(cursor);
}

int next_(sqlite3_vtab_cursor* base) { return step_(reinterpret_cast<index_cursor*>(base)); }

int eof_(sqlite3_vtab_cursor* base) { return reinterpret_cast<index_cursor*>(base)->at_end; }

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
int rename_(sqlite3_vtab*, const char*) { return SQLITE_AUTH; }

sqlite3_module make_module_()
{
  sqlite3_module m;
  std::memset(&m, 0, sizeof m);
  m.iVersion = 1;
  m.xCreate = connect_;
  m.xConnect = connect_;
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

const sqlite3_module vtspindex_module = make_module_();

}  // namespace

int register_vtspindex_module(sqlite3* db, spatial_sql_context* context)
{
  return sqlite3_create_module_v2(db, "VTSpIndex", &vtspindex_module, context, nullptr);
}

}  // namespace Gavlin_spatial_sql
