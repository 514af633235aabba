// Connections and small SQL helpers for the spatial SQL tests: every
// connection is a real one, opened after the library has installed the
// extension. The install is asked for here too: a test program that
// names nothing else of the library's entry would otherwise link without
// it, and its connections would open without the functions.
#pragma once

#include "spatial_sql/entry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace spatial_sql_test {

class Db {
public:
  explicit Db(const std::string& path = ":memory:",
              int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
  {
    EXPECT_EQ(Gavlin_spatial_sql::install_velm_sql_extension(), SQLITE_OK);
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  sqlite3* get() const { return db_; }

  // Runs a script; "" on success, else SQLite's message.
  std::string exec(const std::string& sql)
  {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
      return "";
    std::string text = message != nullptr ? message : "error";
    sqlite3_free(message);
    return text;
  }

  // The first column of the first row as text ("NULL" for NULL, "ERROR: "
  // and the message on failure). Blob parameters bind in order.
  std::string text(const std::string& sql, const std::vector<std::vector<std::uint8_t>>& blobs = {})
  {
    sqlite3_stmt* stmt = prepare(sql, blobs);
    if (stmt == nullptr)
      return "ERROR: " + std::string(sqlite3_errmsg(db_));
    const int rc = sqlite3_step(stmt);
    std::string out;
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                ? "NULL"
                : std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else if (rc == SQLITE_DONE) {
      out = "NO ROW";
    } else {
      out = "ERROR: " + std::string(sqlite3_errmsg(db_));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  double real(const std::string& sql, const std::vector<std::vector<std::uint8_t>>& blobs = {})
  {
    sqlite3_stmt* stmt = prepare(sql, blobs);
    double v = -12345.0;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW)
      v = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
  }

  sqlite3_stmt* prepare(const std::string& sql,
                        const std::vector<std::vector<std::uint8_t>>& blobs = {})
  {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      return nullptr;
    for (std::size_t i = 0; i < blobs.size(); ++i)
      sqlite3_bind_blob(stmt, static_cast<int>(i + 1), blobs[i].data(),
                        static_cast<int>(blobs[i].size()), SQLITE_TRANSIENT);
    return stmt;
  }

private:
  sqlite3* db_ = nullptr;
};

inline std::u16string u16(const char* s)
{
  std::u16string out;
  for (; *s; ++s)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

} // namespace spatial_sql_test

#include "spatial_sql/entry.h"
#include "test_data_dir.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace spatial_sql_test {

inline std::string temp_path(const char* name)
{
  return ::testing::TempDir() + "spatial_sql_" + std::to_string(getpid()) + "_" + name;
}

// A private copy of a file of tests/data, removed with the object.
class Data_copy {
public:
  Data_copy(const char* data_name, const char* copy_name) : path_(temp_path(copy_name))
  {
    std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + data_name, std::ios::binary);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
  }
  ~Data_copy() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// The connection's context, as GetAuthorizerInfo(0) hands it out.
inline Gavlin_spatial_sql::spatial_sql_context* context_of(Db& db)
{
  sqlite3_stmt* stmt = db.prepare("SELECT GetAuthorizerInfo(0)");
  Gavlin_spatial_sql::spatial_sql_context* context = nullptr;
  // The blob holds the pointer itself, so its size is a pointer's.
  // NOLINTBEGIN(bugprone-sizeof-expression)
  if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW &&
      sqlite3_column_bytes(stmt, 0) == sizeof context)
    std::memcpy(&context, sqlite3_column_blob(stmt, 0), sizeof context);
  // NOLINTEND(bugprone-sizeof-expression)
  sqlite3_finalize(stmt);
  return context;
}

// The spatial reference table of a non-GeoPackage database, as the
// geodatabase makes it.
constexpr const char* spatial_reference_table_sql =
    "CREATE TABLE st_spatial_reference_systems (srid INTEGER PRIMARY KEY, falsex REAL, falsey "
    "REAL, "
    "xyunits REAL, falsez REAL, zunits REAL, falsem REAL, munits REAL, object_flags INTEGER, "
    "srtext TEXT);";

// A GeoPackage's registry tables as a GeoPackage writer makes them (the
// subset the functions read and write); a connection opened on the file
// afterwards is a GeoPackage connection.
constexpr const char* geopackage_metadata_sql =
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, "
    "organization TEXT NOT "
    "NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, description TEXT);"
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined Cartesian', -1, 'NONE', -1, 'undefined', "
    "NULL), "
    "('Undefined geographic', 0, 'NONE', 0, 'undefined', NULL);"
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, "
    "identifier TEXT "
    "UNIQUE, description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT "
    "(strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y "
    "DOUBLE, srs_id "
    "INTEGER);"
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "geometry_type_name "
    "TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL, CONSTRAINT "
    "pk_geom_cols "
    "PRIMARY KEY (table_name, column_name));";

} // namespace spatial_sql_test
