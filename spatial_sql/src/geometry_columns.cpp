// AddGeometryColumn, DropGeometryMetadata and RenameGeometryTable. Every
// name that reaches a statement text stands there as a quoted identifier;
// table and column names that are compared are bound as values, so no
// argument can change what a statement does.
#include "spatial_sql/geometry_columns.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/schema_calls.h"
#include "spatial_sql/index_triggers.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace Gavlin_spatial_sql {

using namespace schema_calls;

namespace {
// ---------------------------------------------------------------- types

struct geometry_type_choice {
  // parse_geometry_type_ fills both fields together, so they agree: code 2001 comes with dimension
  // 5 and code 3001 with dimension 4.
  int code;      // base code plus 0, 1000, 2000 or 3000
  int dimension; // dimension code 2, 3, 5 or 4
};

// The index is the base code, so the order is fixed: "polygon" stands at index 3 and yields code
// 3. base_code_of_name_ walks the array with a literal bound of 8, which has to change along with
// the number of entries.
const char* const base_names[] = {"geometry",     "point",         "linestring",
                                  "polygon",      "multipoint",    "multilinestring",
                                  "multipolygon", "geomcollection"};
// Indexed by the thousands digit of the type code. The values do not rise in step: digit 2 (m)
// gives 5, while digit 3 (zm) gives 4.
const int dimension_by_thousands[] = {2, 3, 5, 4};

// The upper bound also keeps the base a valid index into geopackage_type_names, which has seven
// entries. Widening the range means extending that array too.
bool base_supported_(int base)
{
  return base >= 0 && base <= 6;
}
// Separates a type that exists but cannot be stored from a number that means nothing here: 7 and
// 13 to 15 pass this test and then fail base_supported_, while 8 to 12 fail already.
bool base_known_(int base)
{
  return (base >= 0 && base <= 7) || (base >= 13 && base <= 15);
}

// The name is not terminated at length, because the caller cuts a suffix off by passing a shorter
// length. Hence the length comparison beside strncasecmp: "PointZ" with length 5 matches "point"
// and returns 1.
int base_code_of_name_(const char* name, std::size_t length)
{
  static const char* const higher[] = {"curve", "surface", "polyhedralsurface"};
  for (int i = 0; i < 8; ++i)
    if (std::strlen(base_names[i]) == length && strncasecmp(name, base_names[i], length) == 0)
      return i;
  // These names yield 13 to 15, which base_supported_ refuses, so the user reads "unsupported" for
  // a curve instead of "unrecognized".
  for (int i = 0; i < 3; ++i)
    if (std::strlen(higher[i]) == length && strncasecmp(name, higher[i], length) == 0)
      return 13 + i;
  return -1;
}

// 0, or 1 unrecognized, 2 unsupported.
int parse_geometry_type_(sqlite3_value* value, geometry_type_choice* out)
{
  int base = -1, thousands = 0;
  if (sqlite3_value_type(value) == SQLITE_INTEGER) {
    const sqlite3_int64 code = sqlite3_value_int64(value);
    // Checked on the 64-bit value, so the casts below cannot truncate. It also limits the
    // thousands digit to 0 to 3, the valid indexes of dimension_by_thousands.
    if (code < 0 || code > 3015)
      return 1;
    // 2003 splits into base 3 and thousands 2, a polygon with m.
    base = static_cast<int>(code % 1000);
    thousands = static_cast<int>(code / 1000);
  } else {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (text == nullptr)
      return 1;
    // The prefix is optional and matched without regard to case, so "ST_Point" and "point" give
    // the same code.
    if (strncasecmp(text, "ST_", 3) == 0)
      text += 3;
    const std::size_t length = std::strlen(text);
    static const char* const suffixes[] = {"", "z", "m", "zm"};
    // The longest suffix first, so that "...zm" is not read as "...z" + "m".
    for (int t : {3, 1, 2, 0}) {
      const std::size_t n = std::strlen(suffixes[t]);
      if (length < n || strncasecmp(text + length - n, suffixes[t], n) != 0)
        continue;
      // A suffix counts only if a known base name is left in front of it; otherwise the next one
      // is tried. "ST_PointZM" loses its prefix, matches "zm", leaves "Point" and ends as base 1
      // with thousands 3. The empty suffix comes last and takes the whole text as a base name.
      const int b = base_code_of_name_(text, length - n);
      if (b >= 0) {
        base = b;
        thousands = t;
        break;
      }
    }
  }
  // Known is tested before supported so that the two failures keep separate results. A text that
  // matched nothing arrives here with base -1 and is unrecognized.
  if (!base_known_(base))
    return 1;
  if (!base_supported_(base))
    return 2;
  // Written only on success; after a result of 1 or 2 the caller's struct is unchanged.
  out->code = base + 1000 * thousands;
  out->dimension = dimension_by_thousands[thousands];
  return 0;
}

// Dimension code of a text option, or 0 for none.
int dimension_of_text_(const char* text)
{
  // The codes match dimension_by_thousands, so "xym" is 5 and "xyzm" is 4. None of them is 0,
  // which leaves 0 free to mean no match.
  static const struct {
    const char* name;
    int code;
  } names[] = {{"xy", 2}, {"xyz", 3}, {"xyzm", 4}, {"xym", 5}};
  for (const auto& n : names)
    if (strcasecmp(text, n.name) == 0)
      return n.code;
  return 0;
}

// Indexed by base code, in the same order as the first seven entries of base_names. The text
// serves both as the declared column type and as the type name in the registry row.
const char* const geopackage_type_names[] = {
    "GEOMETRY", "POINT", "LINESTRING", "POLYGON", "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON"};

// -------------------------------------------------------- AddGeometryColumn

constexpr const char* add_function = "AddGeometryColumn";

// Checks all arguments first, then the database state, and only then writes: the ALTER TABLE, a
// contents row if the GeoPackage lacks one, the registry row, and the srid of the new contents
// row. Each failure has set the SQL error on ctx before its status is returned. The last argument
// of fail_sqlite is a step number that tells the failing statement.
int add_geometry_column_(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  if (argc < 5 || argc > 7)
    return fail(ctx, "Invalid number of arguments for AddGeometryColumn");
  int status = 0;
  const wchar16* schema = schema_arg(ctx, argv[0], add_function, &status);
  if (status != 0)
    return status;
  const wchar16* table =
      name_arg(ctx, argv[1], 2, add_function, max_table_units, "Table name too long", &status);
  if (status != 0)
    return status;
  const wchar16* column =
      name_arg(ctx, argv[2], 3, add_function, max_column_units, "Column name too long", &status);
  if (status != 0)
    return status;

  if (sqlite3_value_type(argv[3]) != SQLITE_INTEGER)
    return fail(ctx, "Invalid type for argument 4 for AddGeometryColumn");
  // -1 is treated as 0 from here on. The lookup further down still applies, so the reference
  // system table must hold a row for 0.
  sqlite3_int64 srid = sqlite3_value_int64(argv[3]);
  if (srid == -1)
    srid = 0;

  const int type_kind = sqlite3_value_type(argv[4]);
  if (type_kind != SQLITE_INTEGER && type_kind != SQLITE_TEXT)
    return fail(ctx, "Invalid type for argument 5 for AddGeometryColumn");
  // Argument 5 is known to be an integer or text here, the two forms parse_geometry_type_
  // distinguishes.
  geometry_type_choice type{};
  const int parsed = parse_geometry_type_(argv[4], &type);
  if (parsed == 1)
    return fail(ctx, "Unrecognized geometry type for AddGeometryColumn");
  if (parsed == 2)
    return fail(ctx, "Unsupported geometry type for AddGeometryColumn");

  bool not_null = false;
  // 0 means that no dimension was given. It stays 0 when argument 6 holds a nullability text, and
  // the comparison with the type is then skipped.
  int dimension = 0;
  if (argc >= 6) {
    sqlite3_value* option = argv[5];
    if (sqlite3_value_type(option) == SQLITE_INTEGER) {
      // The integer uses the same dimension codes as the type: 4 is xyzm and 5 is xym, not a count
      // of coordinates.
      const sqlite3_int64 d = sqlite3_value_int64(option);
      if (d < 2 || d > 5)
        return fail(ctx, "Invalid dimension for AddGeometryColumn");
      dimension = static_cast<int>(d);
    } else if (sqlite3_value_type(option) == SQLITE_TEXT) {
      // The value is already known to be text, so a null pointer here means that memory ran out,
      // not that SQL NULL was passed.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(option));
      if (text == nullptr)
        return fail_nomem(ctx);
      if (strcasecmp(text, "NOT NULL") == 0)
        not_null = true;
      else if (strcasecmp(text, "NULL") == 0)
        not_null = false;
      else if ((dimension = dimension_of_text_(text)) == 0)
        return fail(ctx, "Invalid dimension for AddGeometryColumn");
    } else {
      return fail(ctx, "Invalid type for argument 6 for AddGeometryColumn");
    }
    // The option can only confirm the type, not extend it: POINTZ with "xyz" compares 3 with 3 and
    // passes, while POINT with "xyz" compares 3 with 2 and fails.
    if (dimension != 0 && dimension != type.dimension)
      return fail(ctx, "Dimension and geometry type mismatch for AddGeometryType");
  }
  if (argc == 7) {
    if (sqlite3_value_type(argv[6]) != SQLITE_TEXT)
      return fail(ctx, "Invalid type for not_null for AddGeometryColumn");
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[6]));
    if (text == nullptr)
      return fail_nomem(ctx);
    // Argument 7 is read after argument 6 and wins if both state nullability: "NOT NULL" followed
    // by "NULL" ends with not_null false.
    if (strcasecmp(text, "NOT NULL") == 0)
      not_null = true;
    else if (strcasecmp(text, "NULL") == 0)
      not_null = false;
    else
      return fail(ctx, "Invalid not_null option for AddGeometryColumn");
  }

  const wchar16* registry = geopackage ? u"gpkg_geometry_columns" : u"st_geometry_columns";
  const wchar16* references =
      geopackage ? u"gpkg_spatial_ref_sys" : u"st_spatial_reference_systems";
  int has_registry = 0, has_references = 0, has_table = 0;
  int rc = db_tables_exist(db, schema, registry, references, table, &has_registry, &has_references,
                           &has_table);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, add_function, rc, 1);
  // The missing table is reported before the missing metadata tables, so a misspelled name is not
  // answered with advice about metadata.
  if (!has_table) {
    db_wide_buffer message;
    // A buffer that could not be formatted is freed here; a complete one is handed to fail_wide.
    if (VMS_wsprintf(&message, "AddGeometryColumn: Table %U.%U not found.", schema, table) != 0) {
      db_wide_buffer_free(&message);
      return fail_nomem(ctx);
    }
    return fail_wide(ctx, &message);
  }
  if (!has_registry || !has_references)
    return fail(
        ctx, geopackage
                 ? "OGC metadata tables not found, invalid or damaged GeoPackage database"
                 : "OGC metadata tables not found, run CreateOGCTables before AddGeometryColumn");

  // The table as the schema spells it, and its definition.
  wchar16 stored[max_table_units + 1];
  sqlite3_stmt* stmt = nullptr;
  {
    db_wide_buffer sql;
    const int b =
        VMS_wsprintf(&sql,
                     "SELECT name, lower(sql) FROM \"%U\".sqlite_master WHERE type = 'table' AND "
                     "name = ? COLLATE nocase",
                     schema);
    // The schema has to be part of the statement text, since SQLite cannot bind an identifier. The
    // table name is an ordinary value in sqlite_master and is bound.
    rc = prepare_bound(db, &sql, b, &stmt, {table});
  }
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, add_function, rc, 2);
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    sqlite3_finalize(stmt);
    return fail(ctx, "AddGeometryColumn: table not found.");
  }
  if (rc != SQLITE_ROW) {
    sqlite3_finalize(stmt);
    return fail_sqlite(ctx, add_function, rc, 2);
  }
  {
    // Both pointers belong to the statement and die with sqlite3_finalize. The name is therefore
    // copied to stored, and the definition is examined before the statement is finalized.
    const auto* name = static_cast<const wchar16*>(sqlite3_column_text16(stmt, 0));
    const auto* definition = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (name == nullptr || VMS_wstrncpy(stored, max_table_units + 1, name) != 0) {
      sqlite3_finalize(stmt);
      return name == nullptr ? fail_nomem(ctx)
                             : fail(ctx, "Table name too long for AddGeometryColumn");
    }
    // The query has already lowered the definition, so a plain strstr is enough for any letter
    // case. The registry and the index triggers work with row ids, which such a table does not
    // have.
    if (definition != nullptr && (std::strstr(definition, "without rowid") != nullptr ||
                                  std::strstr(definition, "without  rowid") != nullptr)) {
      sqlite3_finalize(stmt);
      return fail(ctx, "WITHOUT ROWID tables may not have geometry columns.");
    }
  }
  sqlite3_finalize(stmt);
  // From here on the statements and registry values use the spelling of the schema rather than the
  // caller's: a table created as Roads is registered from that form even if the argument was
  // ROADS.
  table = stored;

  if (not_null) {
    db_wide_buffer sql;
    const int b = VMS_wsprintf(&sql, "SELECT 1 FROM \"%U\".\"%U\" LIMIT 1", schema, table);
    // Starts as 1 and is expected to become 0 when the query yields a row. LIMIT 1 keeps the test
    // cheap on a large table.
    int empty = 1;
    rc = b != 0 ? SQLITE_NOMEM : db_run_statement(db, db_wide_buffer_text(&sql), &empty);
    db_wide_buffer_free(&sql);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 5);
    if (!empty)
      return fail(ctx, "AddGeometryColumn: NOT NULL can only be specified for empty tables");
  }

  {
    db_wide_buffer sql;
    const int b =
        VMS_wsprintf(&sql, "SELECT 1 FROM \"%U\".\"%U\" WHERE %s = ? COLLATE nocase LIMIT 1",
                     schema, registry, geopackage ? "table_name" : "f_table_name");
    rc = prepare_bound(db, &sql, b, &stmt, {table});
    if (rc == SQLITE_OK) {
      // The step result is kept in rc and the statement finalized at once, so both outcomes below
      // leave nothing open. SQLITE_ROW means the table is registered already, and SQLITE_DONE is
      // the result that lets the call go on.
      rc = sqlite3_step(stmt);
      sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_ROW)
      return fail(ctx, "AddGeometryColumn: Only 1 geometry column is currently allowed per table");
    if (rc != SQLITE_DONE)
      return fail_sqlite(ctx, add_function, rc, 6);
  }

  {
    db_wide_buffer sql;
    const int b = VMS_wsprintf(&sql, "SELECT 1 FROM \"%U\".\"%U\" WHERE %s = ?", schema, references,
                               geopackage ? "srs_id" : "srid");
    // No text values are passed, because the srid is bound as an integer right after. That bind
    // needs the prepared statement, hence the check in between.
    rc = prepare_bound(db, &sql, b, &stmt, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 7);
    sqlite3_bind_int64(stmt, 1, srid);
    rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE)
      return fail(ctx, "AddGeometryColumn: srid not found.");
    if (rc != SQLITE_ROW)
      return fail_sqlite(ctx, add_function, rc, 8);
  }

  // Between 0 and 6 after parsing, so it can index geopackage_type_names directly.
  const int base = type.code % 1000;
  const bool has_z = type.dimension == 3 || type.dimension == 4;
  const bool has_m = type.dimension == 5 || type.dimension == 4;
  {
    db_wide_buffer sql;
    // The buffer accumulates: this call writes the common head, and one of the branches below
    // appends the column type and its constraints. Each branch tests b first, so a failed head is
    // not extended.
    int b = VMS_wsprintf(&sql, "ALTER TABLE \"%U\".\"%U\" ADD \"%U\" ", schema, table, column);
    if (b == 0 && geopackage) {
      // SQLite refuses to add a NOT NULL column without a non-null default, hence the default ''.
      b = VMS_wsprintf(&sql, "%s %s", geopackage_type_names[base],
                       not_null ? "not null default ''" : "default ''");
    } else if (b == 0 && not_null) {
      // The compressed feature blob: at least its header, first byte 0x64.
      b = VMS_wsprintf(&sql,
                       "geometryblob not null default '' CHECK(typeof(\"%U\") = 'blob' AND "
                       "length(\"%U\") >= 18 AND "
                       "CAST(hex(substr(\"%U\", 1, 1)) AS INTEGER) = 64)",
                       column, column, column);
    } else if (b == 0) {
      // The same test with NULL let through. The column name appears four times here and three
      // times above, and the argument list must match.
      b = VMS_wsprintf(&sql,
                       "geometryblob CHECK(typeof(\"%U\") = 'null' OR (typeof(\"%U\") = 'blob' AND "
                       "length(\"%U\") >= 18 AND CAST(hex(substr(\"%U\", 1, 1)) AS INTEGER) = 64))",
                       column, column, column, column);
    }
    if (b != 0) {
      db_wide_buffer_free(&sql);
      return fail_nomem(ctx);
    }
    rc = exec_bound(db, &sql, 0, {});
    if (rc != SQLITE_OK) {
      if (rc == SQLITE_NOMEM)
        return fail_nomem(ctx);
      db_wide_buffer message;
      // The message belongs to the connection and is replaced by later calls on it, so it is
      // fetched before anything else runs on db.
      const auto* why = static_cast<const wchar16*>(sqlite3_errmsg16(db));
      if (VMS_wsprintf(&message, "AddGeometryColumn: Unable to add column %U to %U.%U:%d:'%U'",
                       column, schema, table, rc, why != nullptr ? why : u"") != 0) {
        db_wide_buffer_free(&message);
        return fail_nomem(ctx);
      }
      return fail_wide(ctx, &message);
    }
  }

  // Set only if this call creates the contents row. A row that was there before keeps the srs_id
  // it has.
  bool entered_contents = false;
  if (geopackage) {
    // Probed first: the entry function is only needed (and only prepared)
    // for a table that is not in the contents yet.
    db_wide_buffer sql;
    int b = VMS_wsprintf(
        &sql, "SELECT 1 FROM \"%U\".gpkg_contents WHERE table_name = ? COLLATE nocase", schema);
    rc = prepare_bound(db, &sql, b, &stmt, {table});
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_DONE) {
      db_wide_buffer enter;
      b = VMS_wsprintf(&enter, "SELECT EnterGpkgContents(?1, ?2, ?2)");
      // ?2 is used twice, so the table name serves as both the second and the third argument
      // although it is bound once. This precedes the registry insert because gpkg_geometry_columns
      // refers to gpkg_contents by table name.
      rc = exec_bound(db, &enter, b, {schema, table});
      entered_contents = rc == SQLITE_OK;
    } else if (rc == SQLITE_ROW) {
      rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 9);
  }

  {
    db_wide_buffer sql;
    int b = VMS_wsprintf(&sql, "INSERT INTO \"%U\".\"%U\" ", schema, registry);
    if (b == 0 && geopackage) {
      db_wide_buffer type_column;
      // The name of the type column comes from the context as UTF-8, while %U takes wide text, so
      // it is converted first. The temporary buffer is freed whether or not the conversion worked.
      b = db_wide_buffer_append_utf8(&type_column, context->geometry_type_column);
      if (b == 0)
        b = VMS_wsprintf(
            &sql, "(table_name,column_name,\"%U\",z,m,srs_id) values (lower(?),lower(?),?,?,?,?)",
            db_wide_buffer_text(&type_column));
      db_wide_buffer_free(&type_column);
    } else if (b == 0) {
      b = VMS_wsprintf(&sql, "(f_table_name,f_geometry_column,geometry_type,coord_dimension,srid,"
                             "spatial_index_type) values (?,?,?,?,?,?)");
    }
    // Binds parameters 1 and 2, table and column, which both layouts share. From 3 on they differ:
    // type name, z, m, srid for a GeoPackage; type code, coordinate count, srid, index type
    // otherwise.
    rc = prepare_bound(db, &sql, b, &stmt, {table, column});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 10);
    if (geopackage) {
      rc = sqlite3_bind_text(stmt, 3, geopackage_type_names[base], -1, SQLITE_STATIC);
      if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(stmt, 4, has_z ? 1 : 0);
      if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(stmt, 5, has_m ? 1 : 0);
    } else {
      rc = sqlite3_bind_int(stmt, 3, type.code);
      // This column holds the number of coordinates, not the dimension code: xym has code 5 but
      // three coordinates, so 3 is stored. The code in parameter 3 still tells it from xyz, as
      // 2001 differs from 1001.
      if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(stmt, 4, type.dimension == 5 ? 3 : type.dimension);
    }
    if (rc == SQLITE_OK && geopackage)
      rc = sqlite3_bind_int64(stmt, 6, srid);
    if (rc == SQLITE_OK && !geopackage)
      rc = sqlite3_bind_int64(stmt, 5, srid);
    // A new column starts without a spatial index.
    if (rc == SQLITE_OK && !geopackage)
      rc = sqlite3_bind_text(stmt, 6, "NONE", -1, SQLITE_STATIC);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return fail_sqlite(ctx, add_function, rc, 11);
    }
    rc = run_to_end(stmt);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 12);
  }
  // Must follow the registry insert directly, as this is the row id the function returns. Read
  // earlier, it could be that of the contents row.
  const sqlite3_int64 registered = sqlite3_last_insert_rowid(db);
  if (entered_contents) {
    // The contents row was entered before the column was registered, so it
    // took srs_id 0; GeoPackage readers require it to name the column's
    // reference system once the table holds rows, so it takes the srid now.
    db_wide_buffer sql;
    const int b = VMS_wsprintf(
        &sql, "UPDATE \"%U\".gpkg_contents SET srs_id = ?2 WHERE table_name = ?1 COLLATE nocase",
        schema);
    rc = prepare_bound(db, &sql, b, &stmt, {table});
    if (rc == SQLITE_OK) {
      // Parameter 1 already holds the table name; the srid is bound separately because it is an
      // integer.
      rc = sqlite3_bind_int64(stmt, 2, srid);
      // Finalized here only when the bind failed; otherwise the statement goes on to run_to_end.
      if (rc != SQLITE_OK)
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK)
      rc = run_to_end(stmt);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, add_function, rc, 13);
  }
  sqlite3_result_int64(ctx, registered);
  return 0;
}

// ----------------------------------------------------- DropGeometryMetadata

constexpr const char* drop_function = "DropGeometryMetadata";

// Reads argv[0] and argv[1] without looking at the argument count, so the SQL function must be
// registered with two arguments. Index tables and triggers go first, while the registrations that
// name them can still be read, and the registry rows after them. The geometry column and its data
// stay.
int drop_geometry_metadata_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  int status = 0;
  const wchar16* schema = schema_arg(ctx, argv[0], drop_function, &status);
  if (status != 0)
    return status;
  const wchar16* table =
      name_arg(ctx, argv[1], 2, drop_function, max_table_units, "Table name too long", &status);
  if (status != 0)
    return status;

  const wchar16* registry = geopackage ? u"gpkg_geometry_columns" : u"st_geometry_columns";
  const char* name_column = geopackage ? "table_name" : "f_table_name";
  int has_table = 0, has_registry = 0;
  int rc =
      db_tables_exist(db, schema, table, registry, nullptr, &has_table, &has_registry, nullptr);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, drop_function, rc, 1);
  // Nothing registered is a normal outcome with result 0, here as well as after reading the
  // registrations.
  if (!has_registry)
    return result_count(ctx, 0);
  db_spindex_info* list = nullptr;
  int count = 0;
  rc = read_registrations(db, context, schema, table, &list, &count);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, drop_function, rc, 2);
  if (count == 0)
    return result_count(ctx, 0);
  // Only a finished drop counts: a busy or locked index table is a failure
  // of the call, not a success.
  for (int i = 0; i < count && rc == SQLITE_OK; ++i) {
    if (list[i].kind == SPINDEX_KIND_NONE)
      continue;
    db_wide_buffer sql;
    // %U stands without added quotes or schema, so index_table must already be a complete
    // identifier. IF EXISTS lets the cleanup pass over an index table that is already gone.
    const int b = VMS_wsprintf(&sql, "DROP TABLE IF EXISTS %U", list[i].index_table);
    rc = exec_bound(db, &sql, b, {});
    if (rc != SQLITE_OK) {
      sqlite3_free(list);
      return fail_sqlite(ctx, drop_function, rc, 3);
    }
  }
  // Skipped when the table no longer exists, since SQLite drops a table's triggers along with it.
  // Entries of kind SPINDEX_KIND_NONE are included here, unlike in the loop above.
  for (int i = 0; i < count && has_table; ++i) {
    rc = drop_triggers(db, geopackage, schema, table, list[i]);
    if (rc != SQLITE_OK) {
      sqlite3_free(list);
      return fail_sqlite(ctx, drop_function, rc, 4);
    }
  }
  sqlite3_free(list);

  {
    db_wide_buffer sql;
    const int b = VMS_wsprintf(&sql, "DELETE FROM \"%U\".\"%U\" WHERE %s = ? COLLATE nocase",
                               schema, registry, name_column);
    rc = exec_bound(db, &sql, b, {table});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 5);
  }
  if (!geopackage) {
    // The number of registry rows removed by the DELETE just run; another statement in between
    // would change it.
    sqlite3_result_int(ctx, sqlite3_changes(db));
    return 0;
  }
  // The constraints must go before gpkg_data_columns, because their subquery finds the constraint
  // names through the rows of that table. In the reverse order it would find none.
  static const char* const cleanups[] = {
      "DELETE FROM \"%U\".gpkg_extensions WHERE table_name = ? COLLATE nocase",
      "DELETE FROM \"%U\".gpkg_data_column_constraints WHERE constraint_name IN (SELECT "
      "constraint_name FROM "
      "\"%U\".gpkg_data_columns WHERE table_name = ? COLLATE nocase)",
      "DELETE FROM \"%U\".gpkg_data_columns WHERE table_name = ? COLLATE nocase",
      "DELETE FROM \"%U\".gpkg_metadata_reference WHERE table_name = ? COLLATE nocase",
  };
  for (int i = 0; i < 4; ++i) {
    db_wide_buffer sql;
    // The schema is passed twice for the one text that has two placeholders; the others use the
    // first and ignore the second. Failures are numbered 6 to 9 by loop index, and 10 follows
    // below.
    const int b = VMS_wsprintf(&sql, cleanups[i], schema, schema);
    rc = exec_optional(db, &sql, b, {table});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, drop_function, rc, 6 + i);
  }
  db_wide_buffer sql;
  const int b =
      VMS_wsprintf(&sql,
                   "DELETE FROM \"%U\".gpkg_contents WHERE table_name = ? COLLATE nocase AND "
                   "data_type = 'features' COLLATE nocase",
                   schema);
  // Last, because the other metadata rows refer to the contents row.
  rc = exec_bound(db, &sql, b, {table});
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, drop_function, rc, 10);
  // For a GeoPackage the result counts contents rows, not registry rows. If the contents row has
  // another data_type than 'features', it stays and the result is 0 although the registration is
  // gone.
  sqlite3_result_int(ctx, sqlite3_changes(db));
  return 0;
}

// ------------------------------------------------------ RenameGeometryTable

constexpr const char* rename_function = "RenameGeometryTable";

// Must be called directly after the failing statement, since it reads the connection's current
// error message. Also used for index tables, in which case from and to are index names.
int rename_failure_(sqlite3_context* ctx, sqlite3* db, int rc, const wchar16* schema,
                    const wchar16* from, const wchar16* to)
{
  if (rc == SQLITE_NOMEM)
    return fail_nomem(ctx);
  const auto* why = static_cast<const wchar16*>(sqlite3_errmsg16(db));
  db_wide_buffer message;
  if (VMS_wsprintf(&message, "RenameGeometryTable: Unable to rename table %U.%U to %U:%d:'%U'",
                   schema, from, to, rc, why != nullptr ? why : u"") != 0) {
    db_wide_buffer_free(&message);
    return fail_nomem(ctx);
  }
  return fail_wide(ctx, &message);
}

// Moves one entry's index table and triggers to the new table name.
int rename_index_(sqlite3_context* ctx, sqlite3* db, bool geopackage, const wchar16* schema,
                  const wchar16* from, const wchar16* to, const db_spindex_info& entry)
{
  // Index table names are derived from table, column and kind, so the old and the new name are
  // built the same way from from and to. The schema is passed as nullptr because ALTER TABLE takes
  // it in front of the old name and allows none after RENAME TO.
  db_wide_buffer old_index, new_index;
  int b = geopackage
              ? db_make_geopackage_spindex_table_name(nullptr, from, entry.column, entry.kind,
                                                      &old_index)
              : db_make_spindex_table_name(nullptr, from, entry.column, entry.kind, &old_index);
  if (b == 0)
    b = geopackage ? db_make_geopackage_spindex_table_name(nullptr, to, entry.column, entry.kind,
                                                           &new_index)
                   : db_make_spindex_table_name(nullptr, to, entry.column, entry.kind, &new_index);
  db_wide_buffer sql;
  if (b == 0)
    b = VMS_wsprintf(&sql, "ALTER TABLE \"%U\".%U RENAME TO %U", schema,
                     db_wide_buffer_text(&old_index), db_wide_buffer_text(&new_index));
  int rc = exec_bound(db, &sql, b, {});
  if (rc != SQLITE_OK) {
    // The message is built from both names, so the buffers are freed only after this call.
    const int status = rename_failure_(ctx, db, rc, schema, db_wide_buffer_text(&old_index),
                                       db_wide_buffer_text(&new_index));
    db_wide_buffer_free(&old_index);
    db_wide_buffer_free(&new_index);
    return status;
  }
  db_wide_buffer_free(&old_index);
  db_wide_buffer_free(&new_index);

  // The update triggers also watch the row-id alias column, so that a
  // changed row id moves the box.
  wchar16 id_column[32] = u"_ROWID_";
  {
    int has_alias = 0;
    // Asks about to, because the table already bears its new name at this point. The initial
    // _ROWID_ serves as the column name unless the call supplies another.
    rc = db_table_has_rowid_alias(db, schema, to, &has_alias, id_column);
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, rename_function, rc, 5);
  }
  const int* types = geopackage ? geopackage_trigger_types : plain_trigger_types;
  // Must equal the length of the chosen type array.
  const int count = geopackage ? 6 : 4;
  for (int i = 0; i < count; ++i) {
    db_wide_buffer drop;
    // SQLite keeps trigger names when a table is renamed, so the old triggers are still found
    // under names built from from. Each is dropped and then created again for to, one type at a
    // time.
    b = geopackage ? db_make_geopackage_spindex_trigger_drop_statement(schema, from, entry.column,
                                                                       entry.kind, types[i], &drop)
                   : db_make_spindex_trigger_drop_statement(schema, from, entry.column, entry.kind,
                                                            types[i], &drop);
    rc = exec_bound(db, &drop, b, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, rename_function, rc, 6);
    db_wide_buffer create;
    b = geopackage ? db_make_geopackage_spindex_trigger_create_statement(
                         schema, to, entry.column, id_column, entry.kind, types[i], &create)
                   : db_make_spindex_trigger_create_statement(schema, to, entry.column, id_column,
                                                              entry.kind, types[i], &create);
    rc = exec_bound(db, &create, b, {});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, rename_function, rc, 7);
  }
  if (geopackage) {
    db_wide_buffer update;
    b = VMS_wsprintf(&update,
                     "UPDATE \"%U\".gpkg_extensions SET table_name = ?2 WHERE table_name = ?1 "
                     "COLLATE nocase AND "
                     "column_name = ?3 COLLATE nocase",
                     schema);
    // Limited to this entry's column; the caller invokes this function once for each entry that
    // has an index.
    rc = exec_bound(db, &update, b, {from, to, entry.column});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, rename_function, rc, 8);
  }
  return 0;
}

// Reads three arguments without checking the count, so the SQL function must be registered with
// exactly that many. Renames the table if needed, then moves the registry rows, the indexes with
// their triggers and, in a GeoPackage, the other metadata. Returns the number of registry rows
// changed.
int rename_geometry_table_(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  sqlite3* db = sqlite3_context_db_handle(ctx);
  spatial_sql_context* context = context_of(ctx);
  const bool geopackage = context->is_geopackage != 0;
  int status = 0;
  const wchar16* schema = schema_arg(ctx, argv[0], rename_function, &status);
  if (status != 0)
    return status;
  const wchar16* names[2] = {nullptr, nullptr};
  static const char* const too_long[2] = {"Old Table name too long for RenameGeometryTable",
                                          "New Table name too long for RenameGeometryTable"};
  for (int i = 0; i < 2; ++i) {
    if (sqlite3_value_type(argv[1 + i]) != SQLITE_TEXT) {
      char text[80];
      std::snprintf(text, sizeof text, "Invalid type for argument %d for RenameGeometryTable",
                    2 + i);
      return fail(ctx, text);
    }
    names[i] = static_cast<const wchar16*>(sqlite3_value_text16(argv[1 + i]));
    if (names[i] == nullptr)
      return fail_nomem(ctx);
    if (VMS_wstrlen(names[i]) > max_table_units)
      return fail(ctx, too_long[i]);
  }
  const wchar16* from = names[0];
  const wchar16* to = names[1];

  const wchar16* registry = geopackage ? u"gpkg_geometry_columns" : u"st_geometry_columns";
  const char* name_column = geopackage ? "table_name" : "f_table_name";
  int has_registry = 0, has_old = 0, has_new = 0;
  int rc = db_tables_exist(db, schema, registry, from, to, &has_registry, &has_old, &has_new);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, rename_function, rc, 1);
  // has_old and has_new keep describing the state before this rename. With only the old table
  // present they are 1 and 0, and the call goes on after the ALTER. With only the new one they are
  // 0 and 1, and just the metadata is moved. If both or neither exist they are equal, and the
  // result is 0 with nothing changed.
  if (has_old && !has_new) {
    db_wide_buffer sql;
    const int b =
        VMS_wsprintf(&sql, "ALTER TABLE \"%U\".\"%U\" RENAME TO \"%U\"", schema, from, to);
    rc = exec_bound(db, &sql, b, {});
    if (rc != SQLITE_OK)
      return rename_failure_(ctx, db, rc, schema, from, to);
  }
  // A table the caller has renamed already is carried over as well.
  if (!has_registry || has_old == has_new)
    return result_count(ctx, 0);
  db_spindex_info* list = nullptr;
  int count = 0;
  rc = read_registrations(db, context, schema, from, &list, &count);
  if (rc != SQLITE_OK)
    return fail_sqlite(ctx, rename_function, rc, 2);
  if (count == 0)
    return result_count(ctx, 0);
  if (geopackage) {
    db_wide_buffer sql;
    // A copy under the new name comes first, and the old row is deleted at the very end, so the
    // registry rows have a contents row to refer to throughout. The identifier takes the new name
    // because it must be unique while both rows exist. Doubled percent signs reach strftime as
    // single ones.
    const int b = VMS_wsprintf(
        &sql,
        "INSERT INTO \"%U\".gpkg_contents (table_name, data_type, identifier, description, "
        "last_change, min_x, min_y, max_x, max_y, srs_id) SELECT lower(?2), data_type, ?2, "
        "description, strftime('%%Y-%%m-%%dT%%H:%%M:%%fZ', CURRENT_TIMESTAMP), min_x, min_y, "
        "max_x, max_y, srs_id FROM \"%U\".gpkg_contents WHERE table_name = ?1 COLLATE nocase",
        schema, schema);
    rc = exec_bound(db, &sql, b, {from, to});
    if (rc != SQLITE_OK) {
      sqlite3_free(list);
      return fail_sqlite(ctx, rename_function, rc, 3);
    }
  }
  int renamed = 0;
  {
    db_wide_buffer sql;
    const int b =
        VMS_wsprintf(&sql, "UPDATE \"%U\".\"%U\" SET %s = ?2 WHERE %s = ?1 COLLATE nocase", schema,
                     registry, name_column, name_column);
    rc = exec_bound(db, &sql, b, {from, to});
    if (rc != SQLITE_OK) {
      sqlite3_free(list);
      return fail_sqlite(ctx, rename_function, rc, 4);
    }
    // Saved now because the index and metadata statements that follow overwrite the change count.
    renamed = sqlite3_changes(db);
  }
  for (int i = 0; i < count; ++i) {
    if (list[i].kind == SPINDEX_KIND_NONE)
      continue;
    // rename_index_ has already set the error on ctx, so the status is passed on without a second
    // message.
    status = rename_index_(ctx, db, geopackage, schema, from, to, list[i]);
    if (status != 0) {
      sqlite3_free(list);
      return status;
    }
  }
  sqlite3_free(list);
  if (geopackage) {
    static const char* const moves[] = {
        "UPDATE \"%U\".gpkg_data_columns SET table_name = ?2 WHERE table_name = ?1 COLLATE nocase",
        "UPDATE \"%U\".gpkg_metadata_reference SET table_name = ?2 WHERE table_name = ?1 COLLATE "
        "nocase",
    };
    for (int i = 0; i < 2; ++i) {
      db_wide_buffer sql;
      const int b = VMS_wsprintf(&sql, moves[i], schema);
      rc = exec_optional(db, &sql, b, {from, to});
      // The loop reports steps 9 and 10, and the final DELETE reports 11.
      if (rc != SQLITE_OK)
        return fail_sqlite(ctx, rename_function, rc, 9 + i);
    }
    db_wide_buffer sql;
    const int b = VMS_wsprintf(
        &sql, "DELETE FROM \"%U\".gpkg_contents WHERE table_name = ?1 COLLATE nocase", schema);
    rc = exec_bound(db, &sql, b, {from});
    if (rc != SQLITE_OK)
      return fail_sqlite(ctx, rename_function, rc, 11);
  }
  sqlite3_result_int(ctx, renamed);
  return 0;
}

} // namespace

// The bodies run several statements and undo nothing themselves when one fails. They must
// therefore be entered through db_run_in_subtransaction and not called directly, and the same
// holds for the two functions below.
void sql_add_geometry_column(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, add_geometry_column_, "AddGeometryColumn");
}

void sql_drop_geometry_metadata(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, drop_geometry_metadata_, "DropGeometryMetadata");
}

void sql_rename_geometry_table(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  db_run_in_subtransaction(ctx, argc, argv, rename_geometry_table_, "RenameGeometryTable");
}

} // namespace Gavlin_spatial_sql
