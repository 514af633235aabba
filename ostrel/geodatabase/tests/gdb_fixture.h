// Shared by the schema tests: a real geodatabase file in a temporary folder
// with the spatial metadata tables and the fixed catalog tables, row dumps
// in the sqlite3 shell's list form, and the golden files of tests/data.
#pragma once

#include "storage_fixture.h"

#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_definition.h"
#include "test_data_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace storage_test {

// Every row of the query, columns joined by "|", NULL as an empty column,
// as "sqlite3 file 'select ...'" prints them.
inline std::vector<std::string> rows_of(sqlite3* db, const std::string& sql)
{
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return {"prepare failed: " + std::string(sqlite3_errmsg(db))};
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0)
        row += '|';
      const unsigned char* text = sqlite3_column_text(statement, i);
      if (text != nullptr)
        row += reinterpret_cast<const char*>(text);
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

inline std::string read_data_file(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The statements of a ".schema" listing as SQLite stores them: the shell
// ends each with ";" and a line break and adds a column comment after a
// view, which is not part of the stored text.
inline std::vector<std::string> schema_statements(const std::string& listing)
{
  std::vector<std::string> statements;
  std::size_t start = 0;
  for (std::size_t end; (end = listing.find(";\n", start)) != std::string::npos; start = end + 2) {
    std::string statement = listing.substr(start, end - start);
    const std::size_t comment = statement.rfind("\n/* ");
    if (comment != std::string::npos)
      statement.erase(comment);
    statements.push_back(statement);
  }
  return statements;
}

class Gdb_file_test : public Temp_folder_test {
protected:
  void SetUp() override
  {
    Temp_folder_test::SetUp();
    db_ = Wexo_ostrel::Geodatabase::Sqlite::create_database(path("test.geodatabase"), false, 4096);
    db_->execute_sql_("select CreateOGCTables()");
    Wexo_ostrel::Geodatabase::create_catalog_system_tables(*db_);
    if (with_item_tables_)
      for (const auto& table : Wexo_ostrel::Geodatabase::item_table_definitions())
        Wexo_ostrel::Geodatabase::create_table_basic(db_, table);
  }
  void TearDown() override
  {
    db_.reset();
    Temp_folder_test::TearDown();
  }
  sqlite3* handle() const { return connection_of(db_).handle(); }
  std::vector<std::string> rows(const std::string& sql) const { return rows_of(handle(), sql); }
  std::string value(const std::string& sql) const { return query_text(handle(), sql); }

  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> db_;
  // The item tables make the file a geodatabase (dates are written as day
  // numbers); tests of the fixed tables alone leave them out.
  bool with_item_tables_ = true;
};

} // namespace storage_test

namespace storage_test {

// OBJECTID, NAME (text of 50), GlobalID and a polyline SHAPE in WGS 84, or
// with a polygon when asked; change-tracked when asked.
inline Wexo_ostrel::Geodatabase::Table_definition
feature_class(const std::string& name, bool tracked, int shape_type = 25607)
{
  using namespace Wexo_ostrel::Geodatabase;
  Table_definition definition;
  definition.set_name(name);
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("SHAPE", shape_type, 4326), Create_option::fail_existing);
  definition.set_change_tracked(tracked);
  return definition;
}

} // namespace storage_test

namespace storage_test {

// 2024-03-01 at the hour (and minute), UTC.
inline Wexo_ostrel::Common::Date_time at(int hour, int minute = 0)
{
  return Wexo_ostrel::Common::Date_time::from_time_t(1709251200 + hour * 3600 + minute * 60);
}

class Versions_test : public Gdb_file_test {
protected:
  void SetUp() override
  {
    Gdb_file_test::SetUp();
    roads_ = feature_class("Roads", true);
    track(roads_);
  }
  void track(const Wexo_ostrel::Geodatabase::Table_definition& definition)
  {
    Wexo_ostrel::Geodatabase::create_table_basic(db_, definition);
    Wexo_ostrel::Geodatabase::setup_change_tracking(
        db_, definition, Wexo_ostrel::Geodatabase::Database::table_item_type);
  }
  // One transaction at the moment given.
  void write_at(const Wexo_ostrel::Common::Date_time& moment, const std::string& sql)
  {
    Wexo_ostrel::Geodatabase::Sqlite_database& connection = connection_of(db_);
    connection.set_last_upload_time(moment);
    std::unique_ptr<Wexo_ostrel::Geodatabase::Transaction> transaction = db_->create_transaction();
    transaction->start();
    db_->execute_sql_(sql);
    transaction->commit();
    connection.clear_last_upload_time();
  }
  // Object id, name, first and last hour of every version.
  std::vector<std::string> versions(const std::string& table = "Roads")
  {
    return rows("select OBJECTID, NAME, strftime('%H', gdb_from_date), case gdb_to_date when "
                "julianday('9999-12-31 23:59:59') then 'INF' else strftime('%H', gdb_to_date) end "
                "from \"" +
                table + "\" order by OBJECTID, gdb_from_date");
  }
  std::vector<std::string> schema_of_view()
  {
    return rows("select sql from sqlite_master where type in ('view', 'trigger') and tbl_name "
                "like 'Roads%' order by rowid");
  }

  Wexo_ostrel::Geodatabase::Table_definition roads_;
};

inline std::string insert(const std::string& name, int guid)
{
  return "insert into Roads_evw (NAME, GlobalID) values ('" + name + "', '{" +
         std::to_string(10000000 + guid) + "-0000-4000-8000-000000000000}');";
}

} // namespace storage_test
