// CheckGpkgMetadata: compares the GeoPackage metadata tables of a database
// with the definitions CreateGpkgTables writes, lets SQLite check foreign
// keys and integrity, and checks the standard spatial references, the
// contents and R-tree registrations and the geometry-column registrations,
// optionally with every stored geometry. Findings are collected as lines of
// one report; only SQLite failures end the call.
#include "spatial_sql/geopackage_checks.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/wide_text.h"
#include "spatial_sql/wide_binding.h"

#include "pe/pe_authority.h"
#include "pe/pe_factory.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Gavlin_spatial_sql {

namespace {

// Passed with a step number to db_result_sqlite_error, so a SQLite failure can be tied to the
// stage of the check that hit it.
constexpr char function_name[] = "CheckGpkgMetadata";

struct Expected_column {
  const char* name;
  const char* type;
  bool not_null;
  const char* default_text; // null: no default
  int key_position;         // 0: not in the primary key
  bool autoincrement;
};

// A single-column foreign key: column from of the checked table refers to column to of table.
// Actions are not listed because check_foreign_keys expects NO ACTION for each key.
struct Expected_key {
  const char* table;
  const char* from;
  const char* to;
};

// One table's full expectation. The arrays are borrowed from the constants below, and each count
// must match its array; a count of 0 goes with a null pointer.
struct Expected_table {
  const char* name;
  const Expected_column* columns;
  int column_count;
  const Expected_key* keys;
  int key_count;
  const char* const* unique; // the one required UNIQUE set, or null
  int unique_count;
};

// The time defaults read 'now' as the tables are written; files that spell
// it CURRENT_TIMESTAMP mean the same and are accepted too.
constexpr char time_default[] = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";
// Accepted only where a column's default_text points at time_default itself, because same_default
// recognises that case by address.
constexpr char time_default_alternative[] = "strftime('%Y-%m-%dT%H:%M:%fZ',CURRENT_TIMESTAMP)";

// Key positions count from 1, so table_name and column_name form a two-column primary key in that
// order.
constexpr Expected_column geometry_columns_columns[] = {
    {"table_name", "TEXT", true, nullptr, 1, false},
    {"column_name", "TEXT", true, nullptr, 2, false},
    {"geometry_type_name", "TEXT", true, nullptr, 0, false},
    {"srs_id", "INTEGER", true, nullptr, 0, false},
    {"z", "TINYINT", true, nullptr, 0, false},
    {"m", "TINYINT", true, nullptr, 0, false},
};
constexpr Expected_column spatial_ref_sys_columns[] = {
    {"srs_name", "TEXT", true, nullptr, 0, false},
    {"srs_id", "INTEGER", true, nullptr, 1, false},
    {"organization", "TEXT", true, nullptr, 0, false},
    {"organization_coordsys_id", "INTEGER", true, nullptr, 0, false},
    {"definition", "TEXT", true, nullptr, 0, false},
    {"description", "TEXT", false, nullptr, 0, false},
};
// An empty default_text is not the same as null: description must default to the empty string,
// while the null entries must have no default at all.
constexpr Expected_column contents_columns[] = {
    {"table_name", "TEXT", true, nullptr, 1, false},
    {"data_type", "TEXT", true, nullptr, 0, false},
    {"identifier", "TEXT", false, nullptr, 0, false},
    {"description", "TEXT", false, "", 0, false},
    {"last_change", "DATETIME", true, time_default, 0, false},
    {"min_x", "DOUBLE", false, nullptr, 0, false},
    {"min_y", "DOUBLE", false, nullptr, 0, false},
    {"max_x", "DOUBLE", false, nullptr, 0, false},
    {"max_y", "DOUBLE", false, nullptr, 0, false},
    {"srs_id", "INTEGER", false, nullptr, 0, false},
};
// No column has a key position, so a primary key here would be reported; uniqueness is demanded
// through extensions_unique instead.
constexpr Expected_column extensions_columns[] = {
    {"table_name", "TEXT", false, nullptr, 0, false},
    {"column_name", "TEXT", false, nullptr, 0, false},
    {"extension_name", "TEXT", true, nullptr, 0, false},
    {"definition", "TEXT", true, nullptr, 0, false},
    {"scope", "TEXT", true, nullptr, 0, false},
};
constexpr Expected_column data_columns_columns[] = {
    {"table_name", "TEXT", true, nullptr, 1, false},
    {"column_name", "TEXT", true, nullptr, 2, false},
    {"name", "TEXT", false, nullptr, 0, false},
    {"title", "TEXT", false, nullptr, 0, false},
    {"description", "TEXT", false, nullptr, 0, false},
    {"mime_type", "TEXT", false, nullptr, 0, false},
    {"constraint_name", "TEXT", false, nullptr, 0, false},
};
constexpr Expected_column data_column_constraints_columns[] = {
    {"constraint_name", "TEXT", true, nullptr, 0, false},
    {"constraint_type", "TEXT", true, nullptr, 0, false},
    {"value", "TEXT", false, nullptr, 0, false},
    {"min", "NUMERIC", false, nullptr, 0, false},
    {"minIsInclusive", "BOOLEAN", false, nullptr, 0, false},
    {"max", "NUMERIC", false, nullptr, 0, false},
    {"maxIsInclusive", "BOOLEAN", false, nullptr, 0, false},
    {"description", "TEXT", false, nullptr, 0, false},
};
// The id entry is the only one that asks for autoincrement, which check_columns can verify only
// when SQLite was built with column metadata.
constexpr Expected_column metadata_columns[] = {
    {"id", "INTEGER", true, nullptr, 1, true},
    {"md_scope", "TEXT", true, "dataset", 0, false},
    {"md_standard_uri", "TEXT", true, nullptr, 0, false},
    {"mime_type", "TEXT", true, "text/xml", 0, false},
    {"metadata", "TEXT", true, "", 0, false},
};
// timestamp uses the time_default array by name and not a copy of its text, so the alternative
// spelling is accepted here too.
constexpr Expected_column metadata_reference_columns[] = {
    {"reference_scope", "TEXT", true, nullptr, 0, false},
    {"table_name", "TEXT", false, nullptr, 0, false},
    {"column_name", "TEXT", false, nullptr, 0, false},
    {"row_id_value", "INTEGER", false, nullptr, 0, false},
    {"timestamp", "DATETIME", true, time_default, 0, false},
    {"md_file_id", "INTEGER", true, nullptr, 0, false},
    {"md_parent_id", "INTEGER", false, nullptr, 0, false},
};
constexpr Expected_column tile_matrix_set_columns[] = {
    {"table_name", "TEXT", true, nullptr, 1, false}, {"srs_id", "INTEGER", true, nullptr, 0, false},
    {"min_x", "DOUBLE", true, nullptr, 0, false},    {"min_y", "DOUBLE", true, nullptr, 0, false},
    {"max_x", "DOUBLE", true, nullptr, 0, false},    {"max_y", "DOUBLE", true, nullptr, 0, false},
};
// The key is the table together with its zoom level, in that order; a file that swaps the two
// positions gets a finding for each column.
constexpr Expected_column tile_matrix_columns[] = {
    {"table_name", "TEXT", true, nullptr, 1, false},
    {"zoom_level", "INTEGER", true, nullptr, 2, false},
    {"matrix_width", "INTEGER", true, nullptr, 0, false},
    {"matrix_height", "INTEGER", true, nullptr, 0, false},
    {"tile_width", "INTEGER", true, nullptr, 0, false},
    {"tile_height", "INTEGER", true, nullptr, 0, false},
    {"pixel_x_size", "DOUBLE", true, nullptr, 0, false},
    {"pixel_y_size", "DOUBLE", true, nullptr, 0, false},
};

constexpr Expected_key geometry_columns_keys[] = {{"gpkg_contents", "table_name", "table_name"},
                                                  {"gpkg_spatial_ref_sys", "srs_id", "srs_id"}};
constexpr Expected_key contents_keys[] = {{"gpkg_spatial_ref_sys", "srs_id", "srs_id"}};
constexpr Expected_key data_columns_keys[] = {{"gpkg_contents", "table_name", "table_name"}};
constexpr Expected_key metadata_reference_keys[] = {{"gpkg_metadata", "md_file_id", "id"},
                                                    {"gpkg_metadata", "md_parent_id", "id"}};
constexpr Expected_key tile_matrix_set_keys[] = {{"gpkg_contents", "table_name", "table_name"},
                                                 {"gpkg_spatial_ref_sys", "srs_id", "srs_id"}};
constexpr Expected_key tile_matrix_keys[] = {{"gpkg_contents", "table_name", "table_name"}};

// Demanded in addition to the two-column primary key: with table_name unique by itself, a table
// can register only one geometry column.
constexpr const char* geometry_columns_unique[] = {"table_name"};
constexpr const char* extensions_unique[] = {"table_name", "column_name", "extension_name"};
constexpr const char* data_column_constraints_unique[] = {"constraint_name", "constraint_type",
                                                          "value"};
constexpr const char* metadata_unique[] = {"id"};

// Taking the array by reference lets the compiler deduce N, so a count follows its array when rows
// are added. A plain pointer does not compile here.
template <typename T, int N>
constexpr int count_of(const T (&)[N])
{
  return N;
}

// Table numbers: 0 geometry columns, 1 spatial references, 2 contents,
// 3 extensions, 4 data columns, 5 data column constraints, 6 metadata,
// 7 metadata references, 8 tile matrix sets, 9 tile matrices.
const Expected_table expected_tables[10] = {
    {"gpkg_geometry_columns", geometry_columns_columns, count_of(geometry_columns_columns),
     geometry_columns_keys, count_of(geometry_columns_keys), geometry_columns_unique,
     count_of(geometry_columns_unique)},
    {"gpkg_spatial_ref_sys", spatial_ref_sys_columns, count_of(spatial_ref_sys_columns), nullptr, 0,
     nullptr, 0},
    {"gpkg_contents", contents_columns, count_of(contents_columns), contents_keys,
     count_of(contents_keys), nullptr, 0},
    {"gpkg_extensions", extensions_columns, count_of(extensions_columns), nullptr, 0,
     extensions_unique, count_of(extensions_unique)},
    {"gpkg_data_columns", data_columns_columns, count_of(data_columns_columns), data_columns_keys,
     count_of(data_columns_keys), nullptr, 0},
    {"gpkg_data_column_constraints", data_column_constraints_columns,
     count_of(data_column_constraints_columns), nullptr, 0, data_column_constraints_unique,
     count_of(data_column_constraints_unique)},
    {"gpkg_metadata", metadata_columns, count_of(metadata_columns), nullptr, 0, metadata_unique,
     count_of(metadata_unique)},
    {"gpkg_metadata_reference", metadata_reference_columns, count_of(metadata_reference_columns),
     metadata_reference_keys, count_of(metadata_reference_keys), nullptr, 0},
    {"gpkg_tile_matrix_set", tile_matrix_set_columns, count_of(tile_matrix_set_columns),
     tile_matrix_set_keys, count_of(tile_matrix_set_keys), nullptr, 0},
    {"gpkg_tile_matrix", tile_matrix_columns, count_of(tile_matrix_columns), tile_matrix_keys,
     count_of(tile_matrix_keys), nullptr, 0},
};

// The report: lines appended in pieces; the first failed append sticks.
class Report {
public:
  // Frees the text on each path that does not hand it over. After give_to the buffer is a fresh
  // empty one, so the text now owned by SQLite is not freed twice.
  ~Report() { db_wide_buffer_free(&buffer_); }
  Report& operator<<(const char* text)
  {
    // Once an append has failed, later ones are skipped, so callers can chain pieces freely and
    // look at status() once at the end.
    if (status_ == 0)
      status_ = db_wide_buffer_append_utf8(&buffer_, text);
    return *this;
  }
  Report& operator<<(const std::string& text) { return *this << text.c_str(); }
  Report& operator<<(const wchar16* text)
  {
    if (status_ == 0)
      status_ = db_wide_buffer_append(&buffer_, text);
    return *this;
  }
  Report& operator<<(long long value) { return *this << std::to_string(value); }
  // SQLITE_NOMEM once an append failed.
  int status() const { return status_ == 0 ? SQLITE_OK : SQLITE_NOMEM; }
  bool empty() const { return buffer_.length == 0; }
  // Hands the text to SQLite, which frees it.
  void give_to(sqlite3_context* ctx)
  {
    // Ownership passes to SQLite even if the call fails, as it then runs the destructor itself.
    // The member must therefore be reset right after, or ~Report would free the same memory.
    sqlite3_result_text16(ctx, buffer_.text, -1, sqlite3_free);
    buffer_ = db_wide_buffer{};
  }

private:
  db_wide_buffer buffer_;
  int status_ = 0;
};

// A text column of a pragma or select row; SQL NULL reads as empty text,
// a value SQLite cannot deliver sets *rc to SQLITE_NOMEM.
std::string text_at(sqlite3_stmt* stmt, int column, int* rc)
{
  // *rc is written only on failure and never reset, so a caller can read several columns with one
  // variable, test it once, and still see an early failure.
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
    return std::string();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // The column is known not to be NULL, so a null pointer means the conversion to text ran out of
  // memory.
  if (text == nullptr) {
    *rc = SQLITE_NOMEM;
    return std::string();
  }
  // The byte count is asked for after the text, so it describes the UTF-8 form just produced.
  // Using it keeps bytes behind an embedded zero.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// The UTF-16 form of a UTF-8 text.
int widen(const std::string& text, db_wide_buffer* out)
{
  // Appends to the caller's buffer, which the caller must free whatever the result. The text is
  // taken up to its first zero byte.
  return db_wide_buffer_append_utf8(out, text.c_str()) == 0 ? SQLITE_OK : SQLITE_NOMEM;
}

// The UTF-8 form of a UTF-16 text.
std::string narrow(const wchar16* text)
{
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units. "main" thus gets 4 * 3 + 1 = 13 bytes, terminator included.
  std::string out(VMS_wstrlen(text) * 3 + 1, '\0');
  int bytes = 0;
  // A failed conversion is not reported separately; the result is then an empty string.
  if (VMS_wstrtoUTF8(&out[0], out.size(), text, -1, &bytes) != 0)
    bytes = 0;
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

// Takes the outcome of building the statement text as build_rc, so callers can format and prepare
// in one expression. A failed build is reported as SQLITE_NOMEM without touching the database.
int prepare(sqlite3* db, db_wide_buffer* sql, int build_rc, sqlite3_stmt** stmt)
{
  *stmt = nullptr;
  int rc = build_rc == 0 ? sqlite3_prepare16_v2(db, db_wide_buffer_text(sql), -1, stmt, nullptr)
                         : SQLITE_NOMEM;
  // The text is released on success and failure alike, so callers don't free it after this call.
  // They own only the statement.
  db_wide_buffer_free(sql);
  return rc;
}

// Steps once; column 0 of the row as an integer, 0 without a row.
int fetch_int64(sqlite3* db, db_wide_buffer* sql, int build_rc, const wchar16* bound,
                sqlite3_int64* value)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(db, sql, build_rc, &stmt);
  // Binding is optional: a null bound means the statement has no parameter to fill.
  if (rc == SQLITE_OK && bound != nullptr)
    rc = db_bind_wide_text(stmt, 1, bound);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    *value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    // A row and the end of rows both count as success here. Other step results are passed on as
    // the error.
    rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  // Reached on the failure paths too; finalizing a null statement does nothing.
  sqlite3_finalize(stmt);
  return rc;
}

// Used for identifiers, type names and actions, which SQL treats without regard to case. "TEXT"
// and "text" are the same, so a file's own spelling is no finding.
bool same(const std::string& a, const char* b)
{
  return strcasecmp(a.c_str(), b) == 0;
}

// A default as the pragma shows it, one level of quoting taken off.
std::string unquoted(const std::string& text)
{
  // Also keeps the access to the first character below in range.
  if (text.empty())
    return text;
  const char open = text[0];
  const char close = open == '[' ? ']' : open;
  // Text that does not start with a quote is returned whole, so a default such as a strftime call
  // or a bare number stays as it is.
  if (open != '\'' && open != '"' && open != '`' && open != '[')
    return text;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != close) {
      out.push_back(text[i]);
      continue;
    }
    // A doubled quote stands for one literal quote: 'it''s' becomes it's. Brackets have no such
    // escape, so the first ] ends the text.
    if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
      out.push_back(close);
      ++i;
      continue;
    }
    // The first single closing quote ends the result, and text after it is dropped. The
    // two-character default '' stops here at once and gives the empty string, matching an expected
    // "".
    break;
  }
  return out;
}

// The second half compares addresses on purpose: the alternative spelling counts only for columns
// whose expectation is the time_default array. The text comparison itself is case-sensitive.
bool same_default(const char* expected, const std::string& actual)
{
  return actual == expected || (expected == time_default && actual == time_default_alternative);
}

// The arguments shared by the checks. It owns nothing: the connection, the schema name and the
// report must outlive it, as they do within sql_check_gpkg_metadata.
struct Check {
  sqlite3* db;
  const wchar16* schema;
  Report* report;
  bool positions; // SQLite reports primary-key positions, not only membership
};

// Compares each row of table_info with the expectation by name, so column order does not matter.
// Differences go to the report; the return value is nonzero only for a SQLite or memory failure.
int check_columns(const Check& c, const Expected_table& t)
{
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(c.db, &sql,
                   VMS_wsprintf(&sql, "PRAGMA \"%U\".table_info(\"%s\")", c.schema, t.name), &stmt);
  if (rc != SQLITE_OK)
    return rc;
  // Marks the expected columns that appeared, so that the ones still false after the loop can be
  // reported as missing.
  std::vector<bool> seen(static_cast<std::size_t>(t.column_count), false);
  Report& r = *c.report;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    const std::string name = text_at(stmt, 1, &value_rc);
    const std::string type = text_at(stmt, 2, &value_rc);
    const bool has_default = sqlite3_column_type(stmt, 4) != SQLITE_NULL;
    const bool text_default = sqlite3_column_type(stmt, 4) == SQLITE_TEXT;
    const std::string actual_default = unquoted(text_at(stmt, 4, &value_rc));
    // Tested before anything is reported, so a column name or default that could not be read does
    // not turn into a false finding.
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    const bool not_null = sqlite3_column_int(stmt, 3) != 0;
    const int position = sqlite3_column_int(stmt, 5);
    int found = -1;
    for (int i = 0; i < t.column_count && found < 0; ++i)
      found = same(name, t.columns[i].name) ? i : -1;
    if (found < 0) {
      r << "Unexpected column \"" << name << "\" encountered in GeoPackage table \"" << t.name
        << "\"\n";
      // An unknown column has no expectation to compare with, so the remaining tests are skipped
      // for it.
      continue;
    }
    seen[static_cast<std::size_t>(found)] = true;
    const Expected_column& e = t.columns[found];
    // Starts a finding and leaves the quote around the table name open, so each text that follows
    // must begin with the closing quote. Nothing is written unless a test fails.
    auto prefix = [&]() -> Report& {
      return r << "Column \"" << name << "\" encountered in GeoPackage table \"" << t.name;
    };
    if (!same(type, e.type))
      prefix() << "\" is expected to be type \"" << e.type << "\" but is defined as type \"" << type
               << "\"\n";
    if (not_null && !e.not_null)
      prefix() << "\" is expected to allow NULLS but disallows them\n";
    if (!not_null && e.not_null)
      prefix() << "\" is expected to disallow NULLS but allows them\n";
    if (text_default && e.default_text != nullptr && !same_default(e.default_text, actual_default))
      prefix() << "\" is expected have a default value of \"" << e.default_text
               << "\" but has one of \"" << actual_default << "\"\n";
    if (text_default && e.default_text == nullptr)
      prefix() << "\" is not expected to have a default value, but has one of \"" << actual_default
               << "\"\n";
    if (!has_default && e.default_text != nullptr)
      prefix() << "\" is expected have a default value of \"" << e.default_text
               << "\" but has none\n";
    if (c.positions) {
      if (position != 0 && e.key_position != 0 && position != e.key_position)
        prefix() << "\" is expected have a primary key position of "
                 << static_cast<long long>(e.key_position) << " but has one of "
                 << static_cast<long long>(position) << "\n";
      if (position != 0 && e.key_position == 0)
        prefix() << "\" not is expected to be a member of the primary key, but has a primary key "
                    "position of "
                 << static_cast<long long>(position) << "\n";
      if (position == 0 && e.key_position != 0)
        prefix() << "\" is expected have a primary key position of "
                 << static_cast<long long>(e.key_position)
                 << " but is not a member of the primary key\n";
    } else {
      if (position != 0 && e.key_position == 0)
        prefix() << "\" not is expected to be a member of the primary key, but is\n";
      if (position == 0 && e.key_position != 0)
        prefix() << "\" is expected to be a member of the primary key, but is not\n";
    }
    // sqlite3_table_column_metadata exists only in builds with this option. Without it the
    // autoincrement test is left out and no finding is made.
    if (e.autoincrement && sqlite3_compileoption_used("ENABLE_COLUMN_METADATA")) {
      int autoincrement = 0;
      // The library is asked only about the column in key position 1. A column elsewhere keeps 0
      // and is reported as not being autoincrement.
      if (position == 1) {
        // The schema is held as UTF-16 but this SQLite call takes UTF-8 names. The local string
        // keeps the converted text alive for the call.
        const std::string schema_utf8 = narrow(c.schema);
        rc = sqlite3_table_column_metadata(c.db, schema_utf8.c_str(), t.name, name.c_str(), nullptr,
                                           nullptr, nullptr, nullptr, &autoincrement);
        if (rc != SQLITE_OK) {
          sqlite3_finalize(stmt);
          return rc;
        }
      }
      if (autoincrement == 0)
        prefix() << "\" is expected to be an autoincrement column, but is not\n";
    }
  }
  sqlite3_finalize(stmt);
  // The loop ends on the first result that is not a row. Anything but SQLITE_DONE means the
  // listing broke off, and missing columns could not be judged from it.
  if (rc != SQLITE_DONE)
    return rc;
  for (int i = 0; i < t.column_count; ++i) {
    if (!seen[static_cast<std::size_t>(i)])
      r << "Required column \"" << t.columns[i].name << "\" not found in GeoPackage table \""
        << t.name << "\"\n";
  }
  // Findings are not failures: this is SQLITE_OK unless an append to the report ran out of memory.
  return r.status();
}

// Words a key the same way for found and for required keys, for example "FOREIGN KEY (srs_id)
// REFERENCES gpkg_spatial_ref_sys (srs_id)".
std::string key_text(const char* from, const char* table, const char* to)
{
  return std::string("FOREIGN KEY (") + from + ") REFERENCES " + table + " (" + to + ")";
}

int check_foreign_keys(const Check& c, const Expected_table& t)
{
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(c.db, &sql,
                   VMS_wsprintf(&sql, "PRAGMA \"%U\".foreign_key_list(\"%s\")", c.schema, t.name),
                   &stmt);
  if (rc != SQLITE_OK)
    return rc;
  std::vector<bool> found(static_cast<std::size_t>(t.key_count), false);
  Report& r = *c.report;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    std::string values[5];
    for (int i = 0; i < 5; ++i)
      values[i] = text_at(stmt, i + 2, &value_rc);
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    const std::string& table = values[0];
    const std::string text = key_text(values[1].c_str(), table.c_str(), values[2].c_str());
    int match = -1;
    for (int i = 0; i < t.key_count && match < 0; ++i) {
      const Expected_key& k = t.keys[i];
      // All three parts have to agree. The loop condition stops at the first match, so match keeps
      // that index.
      match = same(table, k.table) && same(values[1], k.from) && same(values[2], k.to) ? i : -1;
    }
    if (match < 0) {
      r << "Unexpected foreign key \"" << text << "\" encountered in GeoPackage table \"" << t.name
        << "\"\n";
      continue;
    }
    found[static_cast<std::size_t>(match)] = true;
    // The actions are compared only for a matched key; an unexpected key gets its single finding
    // above and no more.
    if (!same(values[3], "NO ACTION"))
      r << "Foreign key \"" << text << "\" encountered in GeoPackage table \"" << t.name
        << "\" has an unexpected ON UPDATE action\n";
    if (!same(values[4], "NO ACTION"))
      r << "Foreign key \"" << text << "\" encountered in GeoPackage table \"" << t.name
        << "\" has an unexpected ON DELETE action\n";
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    return rc;
  for (int i = 0; i < t.key_count; ++i) {
    // One finding for each expected key that had no matching row, worded from the expectation
    // because the file has nothing to quote.
    if (!found[static_cast<std::size_t>(i)])
      r << "Required foreign key \"" << key_text(t.keys[i].from, t.keys[i].table, t.keys[i].to)
        << "\" not found in GeoPackage table \"" << t.name << "\"\n";
  }
  return r.status();
}

// Whether columns are exactly the given names, in any order.
bool same_set(const std::vector<std::string>& columns, const char* const* names, int count)
{
  // Refusing a count of 0 means a table without key columns matches nothing here, and the names
  // pointer, possibly null, is not read.
  if (static_cast<int>(columns.size()) != count || count == 0)
    return false;
  for (const std::string& column : columns) {
    bool known = false;
    for (int i = 0; i < count && !known; ++i)
      known = same(column, names[i]);
    if (!known)
      return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& parts)
{
  std::string out;
  // The comma goes in front of each part except the first, so the parts "a" and "b" give "a,b".
  for (const std::string& p : parts)
    out += (out.empty() ? "" : ",") + p;
  return out;
}

// Looks for the required UNIQUE set among the table's indexes and reports other unique indexes.
// The caller must skip tables without a required set, because t.unique is read at the end.
int check_unique(const Check& c, const Expected_table& t)
{
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(c.db, &sql,
                   VMS_wsprintf(&sql, "PRAGMA \"%U\".index_list(\"%s\")", c.schema, t.name), &stmt);
  if (rc != SQLITE_OK)
    return rc;
  // The index SQLite makes for a primary key also shows up as unique, so the key's columns are
  // collected to recognise it.
  std::vector<const char*> key_columns;
  for (int i = 0; i < t.column_count; ++i) {
    if (t.columns[i].key_position != 0)
      key_columns.push_back(t.columns[i].name);
  }
  bool present = false;
  Report& r = *c.report;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Column 2 of index_list is the unique flag; ordinary indexes are allowed and pass without a
    // finding.
    if (sqlite3_column_int(stmt, 2) == 0)
      continue;
    int value_rc = SQLITE_OK;
    const std::string name = text_at(stmt, 1, &value_rc);
    db_wide_buffer index_name;
    if (value_rc == SQLITE_OK)
      value_rc = widen(name, &index_name);
    sqlite3_stmt* info = nullptr;
    if (value_rc == SQLITE_OK) {
      db_wide_buffer info_sql;
      value_rc = prepare(c.db, &info_sql,
                         VMS_wsprintf(&info_sql, "PRAGMA \"%U\".index_info(\"%U\")", c.schema,
                                      db_wide_buffer_text(&index_name)),
                         &info);
    }
    db_wide_buffer_free(&index_name);
    std::vector<std::string> columns;
    // value_rc carries three things in turn: the preparation result, the step result and any
    // failure to read a name. It is reset for each row, so the loop leaves SQLITE_DONE only when
    // all columns were read.
    while (value_rc == SQLITE_OK && (value_rc = sqlite3_step(info)) == SQLITE_ROW) {
      value_rc = SQLITE_OK;
      columns.push_back(text_at(info, 2, &value_rc));
    }
    sqlite3_finalize(info);
    // Here SQLITE_DONE is the success value. The inner statement is already finalized, so only the
    // outer one is left to release.
    if (value_rc != SQLITE_DONE) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    // The required set is tested before the primary key, so an index that fits both counts as the
    // required one.
    if (same_set(columns, t.unique, t.unique_count)) {
      present = true;
      continue;
    }
    if (same_set(columns, key_columns.data(), static_cast<int>(key_columns.size())))
      continue;
    r << "Unexpected UNIQUE constraint or index on (" << joined(columns)
      << ") encountered in GeoPackage table \"" << t.name << "\"\n";
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    return rc;
  // The set may have been met by a constraint or by a separate unique index, since index_list
  // shows both; only when neither appeared is it missing.
  if (!present)
    r << "Required UNIQUE constraint or index on ("
      << joined(std::vector<std::string>(t.unique, t.unique + t.unique_count))
      << ") missing from GeoPackage table \"" << t.name << "\"\n";
  return r.status();
}

// Runs a pragma of the schema and hands each row to a reader.
template <typename Reader>
int each_row(const Check& c, db_wide_buffer* sql, int build_rc, Reader&& read)
{
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(c.db, sql, build_rc, &stmt);
  if (rc != SQLITE_OK)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // The reader steers the loop: SQLITE_OK asks for the next row, SQLITE_DONE ends early as a
    // success, and another code ends the check as a failure.
    const int read_rc = read(stmt);
    if (read_rc == SQLITE_DONE) {
      rc = SQLITE_DONE;
      break;
    }
    if (read_rc != SQLITE_OK) {
      rc = read_rc;
      break;
    }
  }
  sqlite3_finalize(stmt);
  // A normal end still yields SQLITE_NOMEM if a report append failed on the way.
  return rc == SQLITE_DONE ? c.report->status() : rc;
}

// Unlike check_foreign_keys, which compares declarations, this finds stored rows whose reference
// has no parent row. SQLite returns one row for each violation.
int check_foreign_key_values(const Check& c)
{
  db_wide_buffer sql;
  return each_row(c, &sql, VMS_wsprintf(&sql, "PRAGMA \"%U\".foreign_key_check", c.schema),
                  [&](sqlite3_stmt* s) {
                    int rc = SQLITE_OK;
                    const std::string table = text_at(s, 0, &rc);
                    const std::string referenced = text_at(s, 2, &rc);
                    *c.report << "Invalid Foreign Key value in table \"" << table << "\", rowid "
                              << static_cast<long long>(sqlite3_column_int64(s, 1))
                              << " referencing table \"" << referenced << "\"\n";
                    // Only a failed text read stops the walk here; a failed append is picked up by
                    // each_row when the rows are finished.
                    return rc;
                  });
}

int check_integrity(const Check& c)
{
  db_wide_buffer sql;
  return each_row(c, &sql, VMS_wsprintf(&sql, "PRAGMA \"%U\".integrity_check", c.schema),
                  [&](sqlite3_stmt* s) {
                    int rc = SQLITE_OK;
                    const std::string text = text_at(s, 0, &rc);
                    // A sound database gives the single row "ok". Returning SQLITE_DONE ends the
                    // walk before that word reaches the report.
                    if (rc == SQLITE_OK && text == "ok")
                      return SQLITE_DONE;
                    *c.report << text << "\n";
                    return rc;
                  });
}

// A content check's select: a missing column is a finding that ends the
// check, not a failure. *stmt stays null then.
int prepare_contents_select(const Check& c, db_wide_buffer* sql, int build_rc, const char* table,
                            sqlite3_stmt** stmt)
{
  const int rc = prepare(c.db, sql, build_rc, stmt);
  // SQLite gives a missing column the general error code, so the message is the only way to tell
  // it apart. The 15 characters compared cover the fixed part up to the colon, before the column's
  // name.
  if (rc != SQLITE_OK && strncasecmp(sqlite3_errmsg(c.db), "no such column:", 15) == 0) {
    *c.report << "Unable to examine contents of the \"" << table
              << "\" due to missing column or columns\n";
    // Normally SQLITE_OK with *stmt still null. Callers therefore test the statement, not the
    // code, and return this value, which ends their check without failing the whole call.
    return c.report->status();
  }
  return rc;
}

// The code the projection engine identifies a parsed definition by.
int identified_code(void* object, int status_bits)
{
  // Gives 0 unless the object has at least one of the wanted status bits. Callers take 0 as a
  // definition that parsed but could not be identified.
  if ((pe_object_status(object) & status_bits) == 0)
    return 0;
  // The factory's own code comes first; the code of the authority attached to the object is used
  // only when the factory has none.
  int code = pe_factory_code(object);
  if (code == 0 && pe_object_authority(object) != nullptr)
    code = pe_authority_authcode(pe_object_authority(object));
  return code;
}

int check_required_references(const Check& c)
{
  Report& r = *c.report;
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc =
      prepare_contents_select(c, &sql,
                              VMS_wsprintf(&sql,
                                           "SELECT srs_id, organization, organization_coordsys_id, "
                                           "definition FROM \"%U\".gpkg_spatial_ref_sys "
                                           "WHERE srs_id IN (0, -1) OR (organization_coordsys_id = "
                                           "4326 AND organization = 'EPSG' COLLATE "
                                           "nocase) ORDER BY organization_coordsys_id",
                                           c.schema),
                              "gpkg_spatial_ref_sys", &stmt);
  // Covers both a real failure and the missing-column finding; rc already holds the right answer
  // for either.
  if (stmt == nullptr)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    const sqlite3_int64 srs_id = sqlite3_column_int64(stmt, 0);
    const std::string organization = text_at(stmt, 1, &value_rc);
    const sqlite3_int64 coordsys_id = sqlite3_column_int64(stmt, 2);
    const std::string definition = text_at(stmt, 3, &value_rc);
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    // These two rows stand for undefined references. Each must have organization "NONE", its own
    // srs_id as coordsys id and the definition "undefined", compared exactly.
    if (srs_id == 0 || srs_id == -1) {
      const bool bad_organization = organization != "NONE";
      const bool bad_id = coordsys_id != srs_id;
      const bool bad_definition = definition != "undefined";
      if (!bad_organization && !bad_id && !bad_definition)
        continue;
      r << "Required record with an srs_id of " << static_cast<long long>(srs_id) << " has ";
      if (bad_organization) {
        // Counts the problems that follow the organization, so the sentence gets a comma, an "and"
        // or the line end. The last problem written ends the line.
        const int others = (bad_id ? 1 : 0) + (bad_definition ? 1 : 0);
        r << "an incorrect organization of \"" << organization
          << (others == 2   ? "\", "
              : others == 1 ? "\"and "
                            : "\"\n");
      }
      if (bad_id)
        r << "an incorrect organization_coordsys_id of " << static_cast<long long>(coordsys_id)
          << (bad_definition ? " and " : "\n");
      if (bad_definition)
        r << "an incorrect definition of \"" << definition << "\"\n";
      continue;
    }
    // Only the rows selected for EPSG 4326 get this far. A null object means the definition did
    // not parse, so there is nothing to delete before going on.
    void* object = pe_coordsys_from_string_auth(definition.c_str(), "EPSG");
    if (object == nullptr) {
      r << "Required spatial reference system record with a organization_coordsys_id of 4326 has "
           "an unparsable "
           "definition field\n";
      continue;
    }
    // The code is read before the object is deleted, since identified_code looks into the object.
    const int code = identified_code(object, PE_STATUS_STRING);
    pe_object_del(object);
    if (code == 0)
      r << "Required spatial reference system record with a organization_coordsys_id of 4326 has a "
           "parsable, but "
           "unidentifiable definition\n";
    else if (code != 4326)
      r << "Required spatial reference system record with a organization_coordsys_id of 4326 has a "
           "parsable "
           "definition, but identifies as sys_id "
        << static_cast<long long>(code) << "\n";
  }
  sqlite3_finalize(stmt);
  // The loop also ends on step errors, which are passed on; a finished walk returns the report's
  // own state.
  return rc == SQLITE_DONE ? r.status() : rc;
}

// The optional wide pass over each defined reference, run only when test_srs is 1. Rows whose
// definition is 'undefined' are left out, because there is nothing to parse.
int check_all_references(const Check& c)
{
  Report& r = *c.report;
  db_wide_buffer sql;
  return each_row(
      c, &sql,
      VMS_wsprintf(&sql,
                   "SELECT srs_id, organization, organization_coordsys_id, definition FROM "
                   "\"%U\".gpkg_spatial_ref_sys "
                   "WHERE definition <> 'undefined' ORDER BY srs_id",
                   c.schema),
      [&](sqlite3_stmt* s) {
        int rc = SQLITE_OK;
        const sqlite3_int64 srs_id = sqlite3_column_int64(s, 0);
        const std::string organization = text_at(s, 1, &rc);
        const sqlite3_int64 coordsys_id = sqlite3_column_int64(s, 2);
        const std::string definition = text_at(s, 3, &rc);
        if (rc != SQLITE_OK)
          return rc;
        // The organization decides the depth of the test. EPSG and WEXO rows must also identify
        // with a matching code, while others only need a definition that parses.
        const bool epsg = same(organization, "EPSG");
        const bool own = same(organization, "WEXO");
        void* object = epsg ? pe_coordsys_from_string_auth(definition.c_str(), "EPSG")
                            : pe_coordsys_from_string(definition.c_str());
        if (object == nullptr) {
          r << "Spatial reference system record with a srs_id of " << static_cast<long long>(srs_id)
            << " has an unparsable definition field\n";
          // Returning the report's state and not a plain SQLITE_OK stops the walk as soon as an
          // append has failed.
          return r.status();
        }
        if (!epsg && !own) {
          // The object must be released on this early exit as well; the exit above had none to
          // release.
          pe_object_del(object);
          return SQLITE_OK;
        }
        const int code = identified_code(object, 0x7f);
        // A second acceptable code, taken from the factory's table of changed codes. A row whose
        // organization_coordsys_id equals either code gets no finding; 0 means there is no second
        // code.
        int alternative = 0;
        if (code != 0 && code != srs_id) {
          pe_factory_codechange_t old_record{};
          pe_factory_codechange_t new_record{};
          if (pe_factory_codechange_lookup_old(PE_TYPE_GEOGCS | PE_TYPE_PROJCS, code, &old_record,
                                               &new_record) == 0)
            alternative = old_record.code;
        }
        pe_object_del(object);
        if (code == 0)
          r << "Spatial reference system record with a srs_id of " << static_cast<long long>(srs_id)
            << " has a parsable, but unidentifiable definition\n";
        else if (code != coordsys_id && (alternative == 0 || alternative != coordsys_id))
          r << "Spatial reference system record with a srs_id of " << static_cast<long long>(srs_id)
            << " has an organization_coordsys_id of " << static_cast<long long>(coordsys_id)
            << " but matches organization_coordsys_id of " << static_cast<long long>(code) << "\n";
        return r.status();
      });
}

// Whether a table of the schema exists; its name as UTF-8.
int table_exists(const Check& c, const std::string& name, int* exists)
{
  // The name is widened for the lookup and freed afterwards whatever happened. *exists is
  // meaningful only when SQLITE_OK is returned.
  db_wide_buffer wide;
  int rc = widen(name, &wide);
  if (rc == SQLITE_OK)
    rc = db_tables_exist(c.db, c.schema, db_wide_buffer_text(&wide), nullptr, nullptr, exists,
                         nullptr, nullptr);
  db_wide_buffer_free(&wide);
  return rc;
}

int check_contents(const Check& c)
{
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_contents_select(
      c, &sql,
      VMS_wsprintf(&sql, "SELECT table_name, data_type FROM \"%U\".gpkg_contents", c.schema),
      "gpkg_contents", &stmt);
  if (stmt == nullptr)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    const std::string table = text_at(stmt, 0, &value_rc);
    const std::string type = text_at(stmt, 1, &value_rc);
    int exists = 0;
    // Skipped if a column could not be read, so a single test below handles both a failed read and
    // a failed lookup.
    if (value_rc == SQLITE_OK)
      value_rc = table_exists(c, table, &exists);
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    // The type is quoted for the reader only: an entry of whatever data_type must have its table.
    if (!exists)
      *c.report << "Table \"" << table << "\" of type \"" << type
                << "\" is referenced in gpkg_contents but is not found in database\n";
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? c.report->status() : rc;
}

int check_rtree_extensions(const Check& c)
{
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare_contents_select(
      c, &sql,
      VMS_wsprintf(
          &sql,
          "SELECT table_name, column_name FROM \"%U\".gpkg_extensions WHERE extension_name = "
          "'gpkg_rtree_index'",
          c.schema),
      "gpkg_extensions", &stmt);
  if (stmt == nullptr)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    const std::string table = text_at(stmt, 0, &value_rc);
    const std::string column = text_at(stmt, 1, &value_rc);
    // The name an index table must have: table "roads" with column "geom" gives
    // "rtree_roads_geom". Only its existence is tested, not its contents.
    const std::string index_table = "rtree_" + table + "_" + column;
    int exists = 0;
    if (value_rc == SQLITE_OK)
      value_rc = table_exists(c, index_table, &exists);
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    if (!exists)
      *c.report << "Table \"" << table
                << "\" is supposed to have a spatial index table for geometry column\"" << column
                << "\" but spatial index table \"" << index_table
                << "\" is not found in database\n";
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? c.report->status() : rc;
}

// The declared type of a registered column (at most 31 bytes, empty when
// the table has no such column) and whether the table is missing.
int declared_type(const Check& c, const wchar16* table, const std::string& column,
                  std::string* type, bool* missing)
{
  // Both results are set before any work, so they have defined values even when an error is
  // returned.
  type->clear();
  *missing = false;
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  int rc = prepare(c.db, &sql,
                   VMS_wsprintf(&sql, "PRAGMA \"%U\".table_info(\"%U\")", c.schema, table), &stmt);
  // Separates a table without the wanted column from one that gave no rows at all; only the latter
  // needs the lookup below.
  bool any_row = false;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // The step result is turned back into SQLITE_OK so that text_at can record a failure in it and
    // the loop condition can test it.
    rc = SQLITE_OK;
    any_row = true;
    const std::string name = text_at(stmt, 1, &rc);
    // The empty test keeps the first match. Cutting at 31 bytes means a longer declaration is
    // compared, and quoted in the finding, by its first 31 bytes only.
    if (rc == SQLITE_OK && same(name, column.c_str()) && type->empty())
      *type = text_at(stmt, 2, &rc).substr(0, 31);
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_NOMEM)
    return rc;
  // The pragma shows a missing table as no rows, not as a failure.
  if (rc == SQLITE_ERROR || (rc == SQLITE_DONE && !any_row)) {
    // Asks for the table by name, so that a missing table becomes a finding through *missing
    // rather than a failure of the whole check.
    int exists = 0;
    db_wide_buffer lookup_name;
    rc = db_wide_buffer_append(&lookup_name, table) == 0 ? SQLITE_OK : SQLITE_NOMEM;
    if (rc == SQLITE_OK)
      rc = db_tables_exist(c.db, c.schema, db_wide_buffer_text(&lookup_name), nullptr, nullptr,
                           &exists, nullptr, nullptr);
    db_wide_buffer_free(&lookup_name);
    if (rc != SQLITE_OK)
      return rc;
    *missing = exists == 0;
  }
  return SQLITE_OK;
}

// The names a registration may use, compared without regard to case. The list is narrower than the
// rules of GPKG_IsAssignable: "curve" or "surface" is reported as invalid here.
constexpr const char* geometry_type_names[] = {
    "point",        "linestring",         "polygon",        "multipoint", "multilinestring",
    "multipolygon", "geometrycollection", "geomcollection", "geometry"};

// The four counts over a registered column's rows.
int count_geometry_problems(const Check& c, const wchar16* table, const wchar16* column,
                            const wchar16* type_name, sqlite3_int64 srs_id, sqlite3_int64 counts[4])
{
  // Each count reads every row once; the per-row functions are this layer's.
  // A NULL geometry is valid and has no type or reference to compare.
  const char* const conditions[4] = {
      "NOT ST_IsValid(\"%U\")",
      "\"%U\" IS NOT NULL AND ST_IsValid(\"%U\") AND ST_SRID(\"%U\") <> %lld",
      "\"%U\" IS NOT NULL AND ST_IsValid(\"%U\") AND GPKG_IsAssignable(?, ST_GeometryType(\"%U\")) "
      "= 0",
      // A reference the engine cannot read counts as success, not as a
      // violation.
      "\"%U\" IS NOT NULL AND ST_IsValid(\"%U\") AND coalesce(CheckGpkgGeometry(\"%U\"), 'OK') NOT "
      "IN ('OK', "
      "'Success')",
  };
  // One statement for each count, run in the order of count_texts in check_geometry_columns; the
  // two arrays must stay in step.
  for (int i = 0; i < 4; ++i) {
    db_wide_buffer sql;
    // Both formatting calls append to the same buffer, first the select and then its condition.
    // The second runs only if the first worked, so b holds the first failure.
    int b = VMS_wsprintf(&sql, "SELECT count(*) FROM \"%U\".\"%U\" WHERE ", c.schema, table);
    if (b == 0)
      b = i == 1 ? VMS_wsprintf(&sql, conditions[i], column, column, column,
                                static_cast<long long>(srs_id))
                 : VMS_wsprintf(&sql, conditions[i], column, column, column);
    // Only condition 2 contains a parameter, and the type name is bound to it, not written into
    // the text. fetch_int64 frees the statement text, so each round starts with a new buffer.
    const int rc = fetch_int64(c.db, &sql, b, i == 2 ? type_name : nullptr, &counts[i]);
    if (rc != SQLITE_OK)
      return rc;
  }
  return SQLITE_OK;
}

// Checks each registration in two stages: first the entry itself against the table's declaration,
// then, if asked, the stored geometries. Each stage writes at most one line for an entry.
int check_geometry_columns(const Check& c, bool test_geometries, const char* type_column)
{
  Report& r = *c.report;
  db_wide_buffer wide_type_column;
  if (widen(type_column, &wide_type_column) != SQLITE_OK)
    return SQLITE_NOMEM;
  db_wide_buffer sql;
  sqlite3_stmt* stmt = nullptr;
  // The result is kept in b so that the widened column name can be freed once it has been
  // formatted into the statement.
  const int b = VMS_wsprintf(
      &sql,
      "SELECT table_name, column_name, \"%U\", z, m, srs_id FROM \"%U\".gpkg_geometry_columns",
      db_wide_buffer_text(&wide_type_column), c.schema);
  db_wide_buffer_free(&wide_type_column);
  int rc = prepare_contents_select(c, &sql, b, "gpkg_geometry_columns", &stmt);
  if (stmt == nullptr)
    return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    int value_rc = SQLITE_OK;
    const std::string table = text_at(stmt, 0, &value_rc);
    const std::string column = text_at(stmt, 1, &value_rc);
    const std::string type_name = text_at(stmt, 2, &value_rc);
    const sqlite3_int64 z = sqlite3_column_int64(stmt, 3);
    const sqlite3_int64 m = sqlite3_column_int64(stmt, 4);
    const sqlite3_int64 srs_id = sqlite3_column_int64(stmt, 5);
    // These UTF-16 copies are needed by both the declaration lookup and the counts, so they live
    // until after the counts and are freed together.
    db_wide_buffer wide_table, wide_column, wide_type;
    if (value_rc == SQLITE_OK)
      value_rc = widen(table, &wide_table);
    if (value_rc == SQLITE_OK)
      value_rc = widen(column, &wide_column);
    if (value_rc == SQLITE_OK)
      value_rc = widen(type_name, &wide_type);
    std::string declared;
    bool missing = false;
    if (value_rc == SQLITE_OK)
      value_rc = declared_type(c, db_wide_buffer_text(&wide_table), column, &declared, &missing);

    bool valid_name = false;
    for (const char* name : geometry_type_names)
      valid_name = valid_name || same(type_name, name);
    // Collected first and written afterwards, so the line's opening appears only when there is a
    // problem and the commas fall between the findings.
    std::vector<std::string> findings;
    if (missing)
      findings.push_back("table does not exist");
    if (!valid_name)
      findings.push_back("invalid geometry type name \"" + type_name + "\"");
    // A missing table or column leaves declared empty, which adds this finding too. A missing
    // table therefore gets both "table does not exist" and the mismatch with an empty declaration.
    if (declared.empty() || !same(declared, type_name.c_str()))
      findings.push_back("geometry type name \"" + type_name +
                         "\" doesn't match column declaration \"" + declared + "\"");
    if (z < 0 || z > 2)
      findings.push_back("z code should be 0, 1 or 2, but is " + std::to_string(z));
    if (m < 0 || m > 2)
      findings.push_back("m code should be 0, 1 or 2, but is " + std::to_string(m));
    // The findings above are worked out even after a failed read, but they are written only if the
    // values could be trusted to be complete.
    if (value_rc == SQLITE_OK && !findings.empty()) {
      r << "The gpkg_geometry_columns entry for table \"" << table << "\", column \"" << column
        << "\" has the following problems: ";
      for (std::size_t i = 0; i < findings.size(); ++i)
        r << (i == 0 ? "" : ", ") << findings[i];
      r << "\n";
    }
    // The zeros matter: when the counting is skipped, the loop below finds nothing to report.
    sqlite3_int64 counts[4] = {0, 0, 0, 0};
    // Counting on a missing table would fail the select, and an unknown type name would make
    // GPKG_IsAssignable raise an error. Both are findings already, so such entries are left out to
    // keep the call going.
    if (value_rc == SQLITE_OK && test_geometries && !missing && valid_name)
      value_rc = count_geometry_problems(c, db_wide_buffer_text(&wide_table),
                                         db_wide_buffer_text(&wide_column),
                                         db_wide_buffer_text(&wide_type), srs_id, counts);
    // Freed before value_rc is tested, so the error return below has only the statement to
    // release.
    db_wide_buffer_free(&wide_table);
    db_wide_buffer_free(&wide_column);
    db_wide_buffer_free(&wide_type);
    if (value_rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return value_rc;
    }
    static const char* const count_texts[4] = {" invalid shapes", " shapes with the wrong srs_id",
                                               " shapes with the wrong geometry type",
                                               " shapes that violate OGC geometry assertions"};
    // Stays true until the first positive count writes the opening of the line. It then selects
    // the commas and decides whether a line end is due.
    bool first = true;
    for (int i = 0; i < 4; ++i) {
      if (counts[i] <= 0)
        continue;
      if (first)
        r << "The contents of the geometry column for table \"" << table << "\", column \""
          << column << "\" has the following problems: ";
      r << (first ? "" : ", ") << static_cast<long long>(counts[i]) << count_texts[i];
      first = false;
    }
    if (!first)
      r << "\n";
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? r.status() : rc;
}

// A 0 or 1 flag argument; false when it is neither.
bool flag_arg(sqlite3_value* value, bool* flag)
{
  // The numeric type lets text that looks like a number pass, so '1' works like 1. NULL is neither
  // integer nor float and is refused.
  const int type = sqlite3_value_numeric_type(value);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
    return false;
  const int v = sqlite3_value_int(value);
  *flag = v == 1;
  // *flag has been set by now even for other numbers: 2 leaves it false and returns false, and the
  // caller raises an error.
  return v == 0 || v == 1;
}

} // namespace

// Validates the arguments, finds which tables exist, then runs the checks in a fixed order on one
// report. The first SQLite failure replaces the report with an error; otherwise the result is the
// report's text, or NULL without findings.
void sql_check_gpkg_metadata(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
  if (argc > 3)
    return sqlite3_result_error(ctx, "Too many arguments for CheckGpkgMetadata", -1);
  const wchar16* schema = u"main";
  // A NULL schema means the default "main", the same as leaving the argument out. The two flags do
  // not allow NULL.
  if (argc >= 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
      return sqlite3_result_error(ctx, "Invalid argument 1 for CheckGpkgMetadata", -1);
    // The text belongs to the SQLite value and is borrowed for the length of this call.
    schema = static_cast<const wchar16*>(sqlite3_value_text16(argv[0]));
    if (schema == nullptr)
      return sqlite3_result_error_nomem(ctx);
  }
  bool test_geometries = false;
  bool test_srs = false;
  if (argc >= 2 && !flag_arg(argv[1], &test_geometries))
    return sqlite3_result_error(ctx, "CheckGpkgMetadata: Invalid test_geometries value", -1);
  if (argc >= 3 && !flag_arg(argv[2], &test_srs))
    return sqlite3_result_error(ctx, "CheckGpkgMetadata: Invalid test_srs value", -1);

  sqlite3* db = sqlite3_context_db_handle(ctx);
  const auto* context = static_cast<const spatial_sql_context*>(sqlite3_user_data(ctx));
  Report report;
  // SQLite numbers its versions as major * 1000000 + minor * 1000 + patch, so this asks for 3.7.16
  // or later. The library in use at run time is asked, not the header.
  const Check c{db, schema, &report, sqlite3_libversion_number() >= 3007016};
  // Sets the SQL error for a failed stage. The report is then dropped and freed by its destructor
  // on return.
  auto failed = [&](int rc, int step) { db_result_sqlite_error(ctx, function_name, rc, step); };

  // Existence, probed in the groups the tables are created in.
  int have[10] = {0};
  // The order must be that of expected_tables, since one index selects the name, the have flag and
  // the expectation.
  static const wchar16* const names[10] = {
      u"gpkg_geometry_columns", u"gpkg_spatial_ref_sys",    u"gpkg_contents",
      u"gpkg_extensions",       u"gpkg_data_columns",       u"gpkg_data_column_constraints",
      u"gpkg_metadata",         u"gpkg_metadata_reference", u"gpkg_tile_matrix_set",
      u"gpkg_tile_matrix"};
  // db_tables_exist takes up to three names at once. Row {3, 4, 6} fills have[3], have[4] and
  // have[6]; -1 passes a null name and a null result pointer.
  static const int probes[4][3] = {{0, 1, 2}, {3, 4, 6}, {7, 8, 9}, {5, -1, -1}};
  for (const auto& p : probes) {
    const int rc =
        db_tables_exist(db, schema, names[p[0]], p[1] >= 0 ? names[p[1]] : nullptr,
                        p[2] >= 0 ? names[p[2]] : nullptr, &have[p[0]],
                        p[1] >= 0 ? &have[p[1]] : nullptr, p[2] >= 0 ? &have[p[2]] : nullptr);
    if (rc != SQLITE_OK)
      return failed(rc, 1);
  }
  // Absence is a finding for this table alone. Other absent tables are passed over by the checks
  // below without a line.
  if (!have[1])
    report << "Required GeoPackage table \"gpkg_spatial_ref_sys\" not found.\n";

  using Table_check = int (*)(const Check&, const Expected_table&);
  const struct {
    Table_check check;
    int step;
  } table_checks[] = {{check_columns, 2}, {check_foreign_keys, 3}, {check_unique, 4}};
  // The kind of check is the outer loop, so the report lists column findings for the tables first,
  // then foreign keys, then unique sets.
  for (const auto& tc : table_checks) {
    for (int i = 0; i < 10; ++i) {
      const Expected_table& t = expected_tables[i];
      // Skipping absent tables avoids reporting each of their columns as missing. The count tests
      // also keep check_unique away from a null unique list.
      if (!have[i] || (tc.check == check_foreign_keys && t.key_count == 0) ||
          (tc.check == check_unique && t.unique_count == 0))
        continue;
      const int rc = tc.check(c, t);
      if (rc != SQLITE_OK)
        return failed(rc, tc.step);
    }
  }
  int rc = SQLITE_OK;
  if (c.positions && (rc = check_foreign_key_values(c)) != SQLITE_OK)
    return failed(rc, 6);
  if ((rc = check_integrity(c)) != SQLITE_OK)
    return failed(rc, 7);
  // The content checks run only for tables that exist, because selecting from an absent one would
  // be a SQLite failure and end the call.
  if (have[1]) {
    rc = check_required_references(c);
    if (rc == SQLITE_OK && test_srs)
      rc = check_all_references(c);
    if (rc != SQLITE_OK)
      return failed(rc, 8);
  }
  if (have[2] && (rc = check_contents(c)) != SQLITE_OK)
    return failed(rc, 9);
  if (have[3] && (rc = check_rtree_extensions(c)) != SQLITE_OK)
    return failed(rc, 10);
  // The name of the type column comes from the connection's context and is not fixed here, while
  // expected_tables demands "geometry_type_name".
  if (have[0] &&
      (rc = check_geometry_columns(c, test_geometries, context->geometry_type_column)) != SQLITE_OK)
    return failed(rc, 11);
  // Must come before the empty test: if the very first append failed, the buffer is empty and the
  // call would otherwise return NULL, as if nothing had been found.
  if (report.status() != SQLITE_OK)
    return sqlite3_result_error_nomem(ctx);
  if (report.empty())
    return sqlite3_result_null(ctx);
  report.give_to(ctx);
}

} // namespace Gavlin_spatial_sql
