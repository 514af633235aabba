// The failures and first reference look-ups of the geometry-argument
// envelope, kept out of the inline path the envelope functions run for
// every row (their message buffers would widen every call's frame).
#include "spatial_sql/index_entry_envelope.h"

#include "spatial_sql/coordref.h"
#include "spatial_sql/engine_messages.h"

#include <cstdio>

namespace Gavlin_spatial_sql {

int db_entry_envelope_not_blob(sqlite3_context* ctx, int type, int position, const char* function,
                               int null_mode, db_envelope* envelope)
{
  if (type == SQLITE_NULL) {
    if (null_mode == 0) {
      db_envelope_set_empty(envelope);
      return 1;
    }
    sqlite3_result_null(ctx);
    return 0;
  }
  char text[512];
  std::snprintf(text, sizeof text, "Invalid argument %d type, %s", position + 1, function);
  sqlite3_result_error(ctx, text, -1);
  return 0;
}

int db_entry_envelope_no_blob(sqlite3_context* ctx, int length, const char* function)
{
  if (length == 0)
    return db_entry_envelope_invalid_geometry(ctx, function);
  sqlite3_result_error_nomem(ctx);
  return 0;
}

int db_entry_envelope_invalid_geometry(sqlite3_context* ctx, const char* function)
{
  char text[512];
  std::snprintf(text, sizeof text, "%s: Invalid geometry type ", function);
  sqlite3_result_error(ctx, text, -1);
  return 0;
}

int db_entry_envelope_fetch_coordref(sqlite3_context* ctx, spatial_sql_context* context, int srid,
                                     const char* function, SgCoordRef** reference)
{
  int engine_code = 0;
  const int rc = db_get_coordref(sqlite3_context_db_handle(ctx), context, context->schema, srid,
                                 reference, &engine_code);
  if (rc != SQLITE_OK) {
    db_result_sqlite_error(ctx, function, rc, 1);
    return 0;
  }
  if (engine_code != 0) {
    db_result_velm_error(ctx, function,
                         engine_code == VMS_ERR_NO_SPATIAL_REFERENCE
                             ? engine_code
                             : VMS_map_shape_error_to_velm(engine_code),
                         1);
    return 0;
  }
  return 1;
}

} // namespace Gavlin_spatial_sql
