// The geometry accessors, numeric functions, id generators and the kind of
// spatial database, as SQL functions.
#include "spatial_sql/functions.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/index_entry_envelope.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/statement_cache.h"
#include "spatial_sql/table_names.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Gavlin_spatial_sql {

namespace {

spatial_sql_context* context_of_(sqlite3_context* ctx)
{
  return db_context_of(ctx);
}

// Kept out of the row functions, whose frames would otherwise carry its
// message buffer on every call.
[[gnu::cold, gnu::noinline]] void result_error_(sqlite3_context* ctx, const char* format,
                                                const char* function)
{
  char text[512];
  std::snprintf(text, sizeof text, format, function);
  sqlite3_result_error(ctx, text, -1);
}

struct Blob_header {
  bool geopackage;
  compressed_feature_header compressed;
  geopackage_geometry_header geopackage_header;
};

// The argument rules shared by ST_IsEmpty, ST_SRID and ST_GeometryType:
// true with the header parsed; false with the result set.
bool read_header_(sqlite3_context* ctx, sqlite3_value* value, const char* function,
                  Blob_header* out)
{
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return false;
  }
  if (type != SQLITE_BLOB) {
    result_error_(ctx, "Invalid argument type, %s", function);
    return false;
  }
  const void* blob = sqlite3_value_blob(value);
  const int length = sqlite3_value_bytes(value);
  if (blob == nullptr && length > 0) {
    sqlite3_result_error_nomem(ctx);
    return false;
  }
  out->geopackage = context_of_(ctx)->is_geopackage != 0;
  // Each header is parsed into a local of its own and copied when good:
  // the GeoPackage one never leaves this function, so that the fields a
  // caller does not read are never stored.
  int rc;
  if (out->geopackage) {
    geopackage_geometry_header header;
    rc = db_geopackage_blob_get_geometry_header(blob, length, &header);
    if (rc == 0)
      out->geopackage_header = header;
  } else {
    compressed_feature_header header;
    rc = db_blob_get_compressed_feature_header(blob, length, &header);
    if (rc == 0)
      out->compressed = header;
  }
  if (rc != 0) {
    result_error_(ctx, "Invalid geometry type %s", function);
    return false;
  }
  return true;
}

const char* wkb_type_name_(std::uint32_t type)
{
  static const char* names[] = {
      "ST_POINT",           "ST_LINESTRING",   "ST_POLYGON",           "ST_MULTIPOINT",
      "ST_MULTILINESTRING", "ST_MULTIPOLYGON", "ST_GEOMETRYCOLLECTION"};
  const std::uint32_t base = type % 1000;
  return type < 4000 && base >= 1 && base <= 7 ? names[base - 1] : "UNKNOWN";
}

const char* shape_type_name_(int code)
{
  static const char* names[] = {
      "ST_POINT",           "ST_MULTIPOINT",   "ST_LINESTRING",        "ST_POLYGON",
      "ST_MULTILINESTRING", "ST_MULTIPOLYGON", "ST_GEOMETRYCOLLECTION"};
  return code >= 4 && code <= 31 ? names[code / 4 - 1] : "UNKNOWN";
}

// One body for ST_MinX, ST_MaxX, ST_MinY and ST_MaxY.
void envelope_bound_(sqlite3_context* ctx, sqlite3_value** argv, const char* function,
                     double db_envelope::*bound)
{
  index_entry_envelope entry;
  if (!db_get_index_entry_envelope(ctx, argv, 0, function, 1, &entry))
    return;
  if (db_envelope_is_empty(entry.envelope))
    sqlite3_result_null(ctx);
  else
    sqlite3_result_double(ctx, entry.envelope.*bound);
}

// The running mean and sum of squared deviations are kept in units of
// 2^exponent, the binary order of the largest magnitude met so far, so that
// squares of values past 1e154 do not overflow and squares of denormals do
// not vanish. Scaling by a power of two is exact: between those extremes
// the sums are the same as unscaled ones, bit for bit.
struct Stddev_state {
  double mean;
  double sum_of_squares;
  sqlite3_int64 count;
  int started;
  int exponent;
  // Every value so far was 0, so the scale is still free.
  int all_zero;
  // An infinite value was met: the deviation is not a number.
  int infinite;
};

// The deviation from the sums over divisor (the count, or one less), back in
// plain units.
double stddev_result_(const Stddev_state& state, sqlite3_int64 divisor)
{
  if (state.infinite)
    return std::nan("");
  return std::ldexp(std::sqrt(state.sum_of_squares / static_cast<double>(divisor)), state.exponent);
}

} // namespace

void sql_st_is_empty(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  Blob_header h;
  if (!read_header_(ctx, argv[0], "ST_IsEmpty", &h))
    return;
  sqlite3_result_int(ctx, h.geopackage ? h.geopackage_header.empty
                                       : (h.compressed.entity_type == 0 ? 1 : 0));
}

void sql_st_srid(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  Blob_header h;
  if (!read_header_(ctx, argv[0], "ST_SRID", &h))
    return;
  sqlite3_result_int(ctx, h.geopackage ? h.geopackage_header.srs_id : h.compressed.srid);
}

void sql_st_geometry_type(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  Blob_header h;
  if (!read_header_(ctx, argv[0], "ST_GeometryType", &h))
    return;
  const char* name = h.geopackage ? wkb_type_name_(h.geopackage_header.wkb_type)
                                  : shape_type_name_(h.compressed.shape_type);
  sqlite3_result_text(ctx, name, -1, SQLITE_STATIC);
}

void sql_st_is_valid(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  if (type != SQLITE_BLOB) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const void* blob = sqlite3_value_blob(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  if (blob == nullptr && length > 0) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  sqlite3_result_int(ctx, context_of_(ctx)->is_geopackage
                              ? db_geopackage_is_valid(blob, length)
                              : db_compressed_blob_is_valid(blob, length));
}

void sql_st_min_x(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  envelope_bound_(ctx, argv, "ST_MinX", &db_envelope::min_x);
}

void sql_st_max_x(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  envelope_bound_(ctx, argv, "ST_MaxX", &db_envelope::max_x);
}

void sql_st_min_y(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  envelope_bound_(ctx, argv, "ST_MinY", &db_envelope::min_y);
}

void sql_st_max_y(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  envelope_bound_(ctx, argv, "ST_MaxY", &db_envelope::max_y);
}

bool approx_equal(double a, double b)
{
  if (a == b)
    return true;
  // Both tests only hold between finite values: an infinite value makes
  // the relative bound infinite, which would pass any difference, and lies
  // one step of the bit patterns above the largest double.
  if (!std::isfinite(a) || !std::isfinite(b))
    return false;
  // The mean is taken in halves: a sum of two magnitudes past the largest
  // double would make the bound infinite too.
  if (std::fabs(a - b) <= 3.552713678800501e-15 * (1 + std::fabs(a) / 2 + std::fabs(b) / 2))
    return true;
  if (std::fmin(std::fabs(a), std::fabs(b)) >= 1 && std::signbit(a) == std::signbit(b)) {
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    const std::int64_t d = ia > ib ? ia - ib : ib - ia;
    return d < 17;
  }
  return false;
}

void sql_approx_eq(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    const int t = sqlite3_value_numeric_type(argv[i]);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) {
      sqlite3_result_error(ctx, "Invalid argument type for ApproxEq", -1);
      return;
    }
  }
  sqlite3_result_int(
      ctx, approx_equal(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])) ? 1 : 0);
}

void sql_stddev_step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  auto* state = static_cast<Stddev_state*>(sqlite3_aggregate_context(ctx, sizeof(Stddev_state)));
  if (state == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  const int t = sqlite3_value_numeric_type(argv[0]);
  if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
    return;
  const double value = sqlite3_value_double(argv[0]);
  if (!state->started) {
    state->started = 1;
    state->all_zero = 1;
  }
  state->count += 1;
  if (!std::isfinite(value)) {
    state->infinite = 1;
    return;
  }
  if (value != 0) {
    int exponent = 0;
    std::frexp(value, &exponent);
    if (state->all_zero) {
      state->all_zero = 0;
      state->exponent = exponent;
    } else if (exponent > state->exponent) {
      state->mean = std::ldexp(state->mean, state->exponent - exponent);
      state->sum_of_squares = std::ldexp(state->sum_of_squares, 2 * (state->exponent - exponent));
      state->exponent = exponent;
    }
  }
  const double x = std::ldexp(value, -state->exponent);
  if (state->count == 1) {
    state->mean = x;
    state->sum_of_squares = 0;
    return;
  }
  const double d = x - state->mean;
  state->mean += d / static_cast<double>(state->count);
  state->sum_of_squares += (x - state->mean) * d;
}

void sql_stddev_samp_final(sqlite3_context* ctx)
{
  auto* state = static_cast<Stddev_state*>(sqlite3_aggregate_context(ctx, 0));
  if (state == nullptr || !state->started)
    sqlite3_result_null(ctx);
  else if (state->count < 2)
    sqlite3_result_double(ctx, 0.0);
  else
    sqlite3_result_double(ctx, stddev_result_(*state, state->count - 1));
}

void sql_stddev_pop_final(sqlite3_context* ctx)
{
  auto* state = static_cast<Stddev_state*>(sqlite3_aggregate_context(ctx, 0));
  if (state == nullptr || !state->started)
    sqlite3_result_null(ctx);
  else if (state->count < 2)
    sqlite3_result_double(ctx, 0.0);
  else
    sqlite3_result_double(ctx, stddev_result_(*state, state->count));
}

namespace {

constexpr char next_rowid[] = "Next_RowID";

// The statements of a draw, for the database of the generators (empty:
// unqualified).
int generators_statement_(const wchar16* database, const char* head, const char* tail,
                          db_wide_buffer* out)
{
  int rc = VMS_wsprintf(out, "%s", head);
  if (rc == 0)
    rc = db_make_rowid_generators_table_name(database, out);
  return rc != 0 ? rc : VMS_wsprintf(out, "%s", tail);
}

int lock_generators_(const wchar16* database, db_wide_buffer* out)
{
  return generators_statement_(database, "UPDATE ", " SET base_id = base_id WHERE 0", out);
}

int select_generator_(const wchar16* database, db_wide_buffer* out)
{
  int rc = generators_statement_(database, "SELECT r._rowid_, r.base_id, r.num_ids FROM ",
                                 " r JOIN ", out);
  if (rc == 0)
    rc = db_make_table_registry_table_name(database, out);
  return rc != 0 ? rc
                 : VMS_wsprintf(
                       out,
                       " t ON r.registration_id = t.registration_id WHERE t.table_name = ? COLLATE "
                       "nocase ORDER BY r.num_ids DESC LIMIT 1");
}

int delete_generator_(const wchar16* database, db_wide_buffer* out)
{
  return generators_statement_(database, "DELETE FROM ", " WHERE _rowid_ = ?", out);
}

int advance_counted_generator_(const wchar16* database, db_wide_buffer* out)
{
  return generators_statement_(
      database, "UPDATE ",
      " SET last_id = base_id, base_id = base_id + 1, num_ids = num_ids - 1 WHERE _rowid_ = ?",
      out);
}

int advance_unlimited_generator_(const wchar16* database, db_wide_buffer* out)
{
  return generators_statement_(
      database, "UPDATE ", " SET last_id = base_id, base_id = base_id + 1 WHERE _rowid_ = ?", out);
}

template <const char* text>
int fixed_statement_(const wchar16*, db_wide_buffer* out)
{
  return VMS_wsprintf(out, "%s", text);
}

constexpr char begin_immediate[] = "BEGIN IMMEDIATE";
constexpr char commit[] = "COMMIT";
constexpr char rollback[] = "ROLLBACK";
constexpr char savepoint[] = "SAVEPOINT \"Next_RowID\"";
constexpr char release[] = "RELEASE \"Next_RowID\"";
constexpr char rollback_to[] = "ROLLBACK TO \"Next_RowID\"";

// Runs a kept statement without parameters, whose rows are not wanted.
int run_cached_(sqlite3* db, spatial_sql_context* context, db_statement_builder builder,
                const char* name)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = db_statement_cache_prepare(db, &context->statements, builder, name, &stmt);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    rc = rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  }
  db_statement_cache_done(&context->statements, stmt);
  return rc;
}

bool no_generators_table_(sqlite3* db, int rc)
{
  const char* message = sqlite3_errmsg(db);
  const std::size_t n = std::strlen(message);
  const char suffix[] = "GDB_RowidGenerators";
  return rc == SQLITE_ERROR && strncasecmp(message, "no such table:", 14) == 0 &&
         n >= sizeof suffix - 1 && strcasecmp(message + n - (sizeof suffix - 1), suffix) == 0;
}

// The draw itself. lock: write to the generators first, which takes the
// write lock before the generator row is read (inside a caller's deferred
// transaction too), so two connections cannot draw the same id; a caller
// that already writes to that database holds the lock. 0 with the result
// set, or 1 when it reported a failure.
int draw_rowid_(sqlite3_context* ctx, sqlite3* db, spatial_sql_context* context,
                const char* database, sqlite3_value* table, bool lock)
{
  int rc = lock ? run_cached_(db, context, lock_generators_, database) : SQLITE_OK;
  sqlite3_stmt* stmt = nullptr;
  if (rc == SQLITE_OK)
    rc = db_statement_cache_prepare(db, &context->statements, select_generator_, database, &stmt);
  if (rc != SQLITE_OK) {
    if (no_generators_table_(db, rc))
      sqlite3_result_error(ctx, "Next_RowID requires a Geodatabase.", -1);
    else
      db_result_sqlite_error(ctx, next_rowid, rc, 1);
    return 1;
  }
  rc = sqlite3_bind_value(stmt, 1, table);
  if (rc == SQLITE_OK)
    rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc == SQLITE_DONE)
      sqlite3_result_error(
          ctx, "Next_RowID: table not found or is not registered with geodatabase.", -1);
    else
      db_result_sqlite_error(ctx, next_rowid, rc, 3);
    db_statement_cache_done(&context->statements, stmt);
    return 1;
  }
  const sqlite3_int64 row = sqlite3_column_int64(stmt, 0);
  // A base id that is no integer (a text, or the real that an advance past
  // the largest integer leaves) would be handed out truncated, the same id
  // again and again.
  const bool integer_base = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
  const sqlite3_int64 base_id = sqlite3_column_int64(stmt, 1);
  const sqlite3_int64 num_ids = sqlite3_column_int64(stmt, 2);
  db_statement_cache_done(&context->statements, stmt);
  stmt = nullptr;

  if (num_ids == 0 || num_ids < -1 || !integer_base) {
    sqlite3_result_error(ctx, "Next_RowID: Corrupted Generator entry.", -1);
    return 1;
  }
  // The largest integer is the last id a generator can give: it is used up
  // with it, as a counted one is with its last.
  const bool last = num_ids == 1 || base_id == INT64_MAX;
  rc = db_statement_cache_prepare(db, &context->statements,
                                  last            ? delete_generator_
                                  : num_ids == -1 ? advance_unlimited_generator_
                                                  : advance_counted_generator_,
                                  database, &stmt);
  if (rc != SQLITE_OK) {
    db_result_sqlite_error(ctx, next_rowid, rc, 4);
    return 1;
  }
  rc = sqlite3_bind_int64(stmt, 1, row);
  if (rc == SQLITE_OK)
    rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    db_result_sqlite_error(ctx, next_rowid, rc, 6);
    db_statement_cache_done(&context->statements, stmt);
    return 1;
  }
  db_statement_cache_done(&context->statements, stmt);
  sqlite3_result_int64(ctx, base_id);
  return 0;
}

} // namespace

void sql_next_rowid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const char* database = nullptr;
  if (argc == 2) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_TEXT) {
      database = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      if (database == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
      }
    } else if (type != SQLITE_NULL) {
      sqlite3_result_error(ctx, "Invalid type for argument 1 for Next_RowID", -1);
      return;
    }
  }
  sqlite3_value* table_value = argv[argc - 1];
  if (sqlite3_value_type(table_value) != SQLITE_TEXT) {
    sqlite3_result_error(ctx, "Invalid type for table argument for Next_RowID", -1);
    return;
  }
  spatial_sql_context* context = context_of_(ctx);
  // A caller that already writes to that database holds its write lock, and
  // the draw's one change is atomic by itself: nothing more to open.
  if (sqlite3_txn_state(db, database != nullptr ? database : "main") == SQLITE_TXN_WRITE) {
    draw_rowid_(ctx, db, context, database, table_value, false);
    return;
  }
  // Outside a transaction the draw opens its own, taking the write lock at
  // once (waiting through the busy timeout); inside one it runs in a
  // savepoint of the caller's transaction.
  const bool own_transaction = sqlite3_get_autocommit(db) != 0;
  int rc = run_cached_(
      db, context,
      own_transaction ? fixed_statement_<begin_immediate> : fixed_statement_<savepoint>, nullptr);
  if (rc != SQLITE_OK) {
    db_result_sqlite_error(ctx, next_rowid, rc, 1);
    return;
  }
  const bool drawn = draw_rowid_(ctx, db, context, database, table_value, true) == 0;
  if (drawn) {
    rc = run_cached_(db, context,
                     own_transaction ? fixed_statement_<commit> : fixed_statement_<release>,
                     nullptr);
    if (rc == SQLITE_OK)
      return;
    db_result_sqlite_error(ctx, next_rowid, rc, 6);
  }
  if (own_transaction) {
    run_cached_(db, context, fixed_statement_<rollback>, nullptr);
  } else {
    run_cached_(db, context, fixed_statement_<rollback_to>, nullptr);
    run_cached_(db, context, fixed_statement_<release>, nullptr);
  }
}

void sql_next_global_id(sqlite3_context* ctx, int, sqlite3_value**)
{
  unsigned char b[16];
  sqlite3_randomness(sizeof b, b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char text[39];
  std::snprintf(
      text, sizeof text,
      "{%2.2X%2.2X%2.2X%2.2X-%2.2X%2.2X-%2.2X%2.2X-%2.2X%2.2X-%2.2X%2.2X%2.2X%2.2X%2.2X%2.2X}",
      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
      b[15]);
  sqlite3_result_text(ctx, text, 38, SQLITE_TRANSIENT);
}

void sql_geodatabase_type(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc > 1) {
    sqlite3_result_error(ctx, "Too many arguments for GeoDatabaseType", -1);
    return;
  }
  const wchar16* database = u"main";
  if (argc == 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
      sqlite3_result_error(ctx, "Invalid argument type for GeoDatabaseType", -1);
      return;
    }
    database = static_cast<const wchar16*>(sqlite3_value_text16(argv[0]));
    if (database == nullptr) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  if (context_of_(ctx)->is_geopackage && VMS_wa_strcasecmp(database, "main") == 0) {
    sqlite3_result_text(ctx, "GeoPackage", -1, SQLITE_STATIC);
    return;
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);
  int history = 0, registry = 0, spindex = 0;
  int rc = db_tables_exist(db, database, u"spatialite_history", table_registry_name,
                           vtspindex_interface_name, &history, &registry, &spindex);
  if (rc != SQLITE_OK) {
    db_result_sqlite_error(ctx, "GeoDatabaseType", rc, 1);
    return;
  }
  const char* kind = history    ? "SpatiaLite"
                     : registry ? "WexoGeoDatabase"
                     : spindex  ? "WexoSpatialType"
                                : nullptr;
  if (kind == nullptr) {
    int contents = 0;
    rc = db_tables_exist(db, database, geopackage_contents_name, nullptr, nullptr, &contents,
                         nullptr, nullptr);
    if (rc != SQLITE_OK) {
      db_result_sqlite_error(ctx, "GeoDatabaseType", rc, 2);
      return;
    }
    kind = contents ? "GeoPackage" : "None";
  }
  sqlite3_result_text(ctx, kind, -1, SQLITE_STATIC);
}

} // namespace Gavlin_spatial_sql
