// Spatial index tables (SQLite R*Trees of one box per row) and the triggers
// that keep them current, with the two SQL functions those triggers call.
// Builders append to a growing text; names stand as quoted identifiers and
// the index table's name inside a trigger as a string value.
#pragma once

#include "spatial_sql/blob.h"
#include "spatial_sql/index_entry_envelope.h"
#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

constexpr int SPINDEX_KIND_NONE = 0;
constexpr int SPINDEX_KIND_RTREE_XY = 2;

// "st_spindex__" + table + "_" + column as one quoted identifier, preceded
// by the quoted schema and a dot. Nothing is written for kinds but 2.
int db_make_spindex_table_name(const wchar16* schema, const wchar16* table, const wchar16* column,
                               int kind, db_wide_buffer* out);
// The bare "st_spindex__" + table + "_" + column.
int db_make_spindex_table_bare_name(const wchar16* table, const wchar16* column,
                                    db_wide_buffer* out);
int db_make_geopackage_spindex_table_name(const wchar16* schema, const wchar16* table,
                                          const wchar16* column, int kind, db_wide_buffer* out);
// Trigger types 0 insert, 1 delete, 2 update, 3 update1.
int db_make_spindex_trigger_name(const wchar16* schema, const wchar16* table, const wchar16* column,
                                 int kind, int type, db_wide_buffer* out);
// Types 0 insert, 1 delete, 3 to 6 update1 to update4; kinds 2 to 5.
int db_make_geopackage_spindex_trigger_name(const wchar16* schema, const wchar16* table,
                                            const wchar16* column, int kind, int type,
                                            db_wide_buffer* out);
// id_column (may be null): the table's row-id alias column, which new
// update triggers also watch so that a changed row id moves the box.
int db_make_spindex_trigger_create_statement(const wchar16* schema, const wchar16* table,
                                             const wchar16* column, const wchar16* id_column,
                                             int kind, int type, db_wide_buffer* out);
int db_make_spindex_trigger_drop_statement(const wchar16* schema, const wchar16* table,
                                           const wchar16* column, int kind, int type,
                                           db_wide_buffer* out);
int db_make_geopackage_spindex_trigger_create_statement(const wchar16* schema, const wchar16* table,
                                                        const wchar16* column,
                                                        const wchar16* id_column, int kind,
                                                        int type, db_wide_buffer* out);
int db_make_geopackage_spindex_trigger_drop_statement(const wchar16* schema, const wchar16* table,
                                                      const wchar16* column, int kind, int type,
                                                      db_wide_buffer* out);

void sql_insert_index_entry(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void sql_update_index_entry(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace Gavlin_spatial_sql
