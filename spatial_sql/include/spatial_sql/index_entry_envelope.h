// The envelope of a geometry argument, as the envelope functions (ST_MinX
// and its siblings) and the index-trigger functions read it: header,
// coordinate reference and extent, with the argument checks both share.
// Its common path is inline, since the envelope functions run it for every
// row of a query; failures and first look-ups go through calls.
#pragma once

#include "spatial_sql/blob.h"
#include "spatial_sql/entry.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

struct SgCoordRef;

struct index_entry_envelope {
  db_envelope envelope;
  SgCoordRef* reference;
};

// The calls off the common path of db_get_index_entry_envelope. Each sets
// the SQL result on failure and returns 0; 1 when the caller goes on.
// An argument that is not a blob: NULL gives the empty envelope (null_mode
// 0) or a NULL result (1), anything else the type error.
int db_entry_envelope_not_blob(sqlite3_context* ctx, int type, int position, const char* function,
                               int null_mode, db_envelope* envelope);
// A blob SQLite could not hand over: empty, or out of memory.
int db_entry_envelope_no_blob(sqlite3_context* ctx, int length, const char* function);
int db_entry_envelope_invalid_geometry(sqlite3_context* ctx, const char* function);
// The coordinate reference of srid when the context has not cached it yet.
int db_entry_envelope_fetch_coordref(sqlite3_context* ctx, spatial_sql_context* context, int srid,
                                     const char* function, SgCoordRef** reference);

// 1 when the envelope of argv[position] is ready; 0 when the SQL result is
// already set and the caller returns. null_mode 0: NULL gives the empty
// envelope; 1: NULL sets a NULL result.
inline int db_get_index_entry_envelope(sqlite3_context* ctx, sqlite3_value** argv, int position,
                                       const char* function, int null_mode,
                                       index_entry_envelope* out)
{
  out->reference = nullptr;
  sqlite3_value* value = argv[position];
  const int type = sqlite3_value_type(value);
  if (type != SQLITE_BLOB)
    return db_entry_envelope_not_blob(ctx, type, position, function, null_mode, &out->envelope);
  const void* blob = sqlite3_value_blob(value);
  const int length = sqlite3_value_bytes(value);
  spatial_sql_context* context = db_context_of(ctx);
  if (blob == nullptr)
    return db_entry_envelope_no_blob(ctx, length, function);
  int srid = 0;
  // GeoPackage: the header read here also tells whether the extent needs
  // reading at all and where it is, so it is not parsed a second time.
  int geopackage_empty = 0;
  int geopackage_indicator = 0;
  if (context->is_geopackage) {
    geopackage_geometry_header header;
    if (length < 17 || db_geopackage_blob_get_geometry_header(blob, length, &header) != 0)
      return db_entry_envelope_invalid_geometry(ctx, function);
    srid = header.srs_id;
    geopackage_empty = header.empty;
    geopackage_indicator = header.envelope_indicator;
  } else {
    compressed_feature_header header;
    if (length < 18 || db_blob_get_compressed_feature_header(blob, length, &header) != 0)
      return db_entry_envelope_invalid_geometry(ctx, function);
    srid = header.srid;
  }
  out->reference = db_cached_own_coordref(context, srid);
  if (out->reference == nullptr &&
      !db_entry_envelope_fetch_coordref(ctx, context, srid, function, &out->reference))
    return 0;
  if (geopackage_empty) {
    db_envelope_set_empty(&out->envelope);
    return 1;
  }
  if (geopackage_indicator != 0) {
    db_geopackage_header_envelope(blob, &out->envelope);
    if (!db_envelope_has_nan(out->envelope))
      return 1;
    // NaN bounds would read as NULL, which the R*Tree stores as 0: the
    // geometry itself says where the row lies.
    return rt_geopackage_blob_get_extent(blob, length, &out->envelope) == 0
               ? 1
               : db_entry_envelope_invalid_geometry(ctx, function);
  }
  const int extent =
      context->is_geopackage
          ? rt_geopackage_blob_get_wkb_extent(blob, length, &out->envelope)
          : db_geometry_blob_get_extent(blob, length, out->reference, &out->envelope);
  return extent == 0 ? 1 : db_entry_envelope_invalid_geometry(ctx, function);
}

} // namespace Gavlin_spatial_sql
