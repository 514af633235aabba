// GPKG_IsAssignable: the GeoPackage rule of which geometry types a column
// declared with a type name accepts, the actual type named as ST_GeometryType
// names it. CheckGpkgGeometry: whether one GeoPackage blob has a readable
// header and a spatial reference the database knows.
#include "spatial_sql/geopackage_checks.h"

#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/entry.h"

#include <strings.h>

namespace Gavlin_spatial_sql {

namespace {

// An actual type outside this list makes GPKG_IsAssignable answer 0 before the expected type is
// even looked at.
constexpr const char* known_actual_types[] = {
    "ST_POINT",           "ST_LINESTRING",   "ST_POLYGON",           "ST_MULTIPOINT",
    "ST_MULTILINESTRING", "ST_MULTIPOLYGON", "ST_GEOMETRYCOLLECTION"};

struct Assignable {
  const char* expected;
  const char* actual[4]; // null-ended; none for GEOMETRY, which takes every known type
};

// The expected names are unique, so the first match decides. A row that fills all four slots has
// no null end, which is why the loop over it is also bounded by 4.
constexpr Assignable rules[] = {
    {"GEOMETRY", {nullptr}},
    {"POINT", {"ST_POINT", nullptr}},
    {"LINESTRING", {"ST_LINESTRING", nullptr}},
    {"CURVE", {"ST_LINESTRING", nullptr}},
    {"POLYGON", {"ST_POLYGON", nullptr}},
    {"CURVEPOLYGON", {"ST_POLYGON", nullptr}},
    {"SURFACE", {"ST_POLYGON", nullptr}},
    {"MULTIPOINT", {"ST_MULTIPOINT", nullptr}},
    {"MULTILINESTRING", {"ST_MULTILINESTRING", nullptr}},
    {"MULTICURVE", {"ST_MULTILINESTRING", nullptr}},
    {"MULTIPOLYGON", {"ST_MULTIPOLYGON", nullptr}},
    {"MULTISURFACE", {"ST_MULTIPOLYGON", nullptr}},
    {"GEOMETRYCOLLECTION",
     {"ST_GEOMETRYCOLLECTION", "ST_MULTIPOINT", "ST_MULTILINESTRING", "ST_MULTIPOLYGON"}},
    {"GEOMCOLLECTION",
     {"ST_GEOMETRYCOLLECTION", "ST_MULTIPOINT", "ST_MULTILINESTRING", "ST_MULTIPOLYGON"}},
};

} // namespace

// Both names compare without regard to case. Expected "MultiSurface" with actual "st_multipolygon"
// gives 1, while "MULTIPOINT" with "ST_POINT" gives 0.
void sql_gpkg_is_assignable(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  for (int i = 0; i < 2; ++i) {
    if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) {
      sqlite3_result_error(ctx,
                           i == 0 ? "Invalid type for argument 1 for GPKG_IsAssignable"
                                  : "Invalid type for argument 2 for GPKG_IsAssignable",
                           -1);
      return;
    }
  }
  const auto* expected = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* actual = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  // Both values are known to be text here, so a null pointer can only mean that the conversion ran
  // out of memory.
  if (expected == nullptr || actual == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  bool known = false;
  for (const char* name : known_actual_types)
    known = known || strcasecmp(actual, name) == 0;
  if (!known) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  for (const Assignable& rule : rules) {
    if (strcasecmp(expected, rule.expected) != 0)
      continue;
    // An empty list, as in the GEOMETRY row, accepts at once; the actual type has already been
    // found among the known ones.
    bool assignable = rule.actual[0] == nullptr;
    for (int i = 0; i < 4 && rule.actual[i] != nullptr; ++i)
      assignable = assignable || strcasecmp(actual, rule.actual[i]) == 0;
    sqlite3_result_int(ctx, assignable ? 1 : 0);
    return;
  }
  sqlite3_result_error(ctx, "Invalid expected type for GPKG_IsAssignable", -1);
}

// Answers with a text for a finding about the blob and raises an SQL error only for a wrong
// argument type, lack of memory or a failed database lookup.
void sql_check_gpkg_geometry(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  if (type != SQLITE_BLOB)
    return sqlite3_result_error(ctx, "Invalid argument type, CheckGpkgGeometry", -1);
  const void* blob = sqlite3_value_blob(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  if (blob == nullptr && length > 0)
    return sqlite3_result_error_nomem(ctx);
  geopackage_geometry_header header{};
  // A zero-length blob arrives as a null pointer with length 0, passes the memory test above and
  // is reported here as a finding.
  if (blob == nullptr || db_geopackage_blob_get_geometry_header(blob, length, &header) != 0)
    return sqlite3_result_text(ctx, "Invalid geometry type", -1, SQLITE_STATIC);

  auto* context = db_context_of(ctx);
  SgCoordRef* reference = nullptr;
  int engine_code = 0;
  const int rc = db_get_coordref(sqlite3_context_db_handle(ctx), context, context->schema,
                                 header.srs_id, &reference, &engine_code);
  // rc tells whether the lookup itself worked, engine_code what it concluded about the reference;
  // the two are judged separately.
  if (rc != SQLITE_OK)
    return db_result_sqlite_error(ctx, "CheckGpkgGeometry", rc, 1);
  // Returning without setting a result yields SQL NULL, so a blob whose reference was read gives
  // NULL. The metadata check's query relies on this through its coalesce to 'OK'.
  if (engine_code == 0)
    return;
  // Only a missing reference is a finding of its own; the reader's other
  // codes say nothing about the blob and read as plain success.
  const char* text = "Success";
  if (engine_code == VMS_ERR_NO_SPATIAL_REFERENCE)
    db_vm_error_get_string(engine_code, &text);
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay valid after
  // this function returns.
  sqlite3_result_text(ctx, text, -1, SQLITE_STATIC);
}

} // namespace Gavlin_spatial_sql
