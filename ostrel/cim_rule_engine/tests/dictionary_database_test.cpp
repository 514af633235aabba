// The dictionary file's connection over a generated dictionary: opening
// read-only and once, closing with cached statements, the statement cache
// per text, the run operations' edge cases, column names without reading
// a row, binding by name, texts that carry a second statement, and files
// whose tables are views.
#include "cim_rule_engine/dictionary_database.h"
#include "cim_rule_engine/dictionary_search.h"

#include "generated_dictionary.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
using Rows = std::vector<std::vector<std::string>>;

class Dictionary_database_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    path_ = scratch_.copy("dictionary", "mil2525c.dat");
    ASSERT_TRUE(database_.open(path_));
  }
  void TearDown() override { database_.close(); }

  // Counts the statements stepped on the connection.
  static int count_statement(unsigned, void* context, void*, void*)
  {
    ++*static_cast<int*>(context);
    return 0;
  }

  dictionary_test::Scratch_dictionaries scratch_;
  std::string path_;
  rule::Dictionary_database database_;
};

TEST_F(Dictionary_database_test, opens_one_file_read_only_and_a_missing_one_not_at_all)
{
  // A second open keeps the first connection.
  const std::string other = scratch_.copy("noversion", "app6b.dat");
  EXPECT_FALSE(database_.open(other));
  std::string version = "unset";
  EXPECT_TRUE(database_.execute_scalar_query(version, "SELECT Version FROM DatabaseVersion", 0));
  EXPECT_EQ(version, "2026.12.1");
  // Read-only: a write does not run and the file stays as it was.
  const std::string before = dictionary_test::file_bytes(path_);
  Rows rows;
  database_.execute_query(rows, "DELETE FROM ITEMS");
  rows.clear();
  EXPECT_TRUE(database_.execute_query(rows, "SELECT count(*) FROM ITEMS"));
  EXPECT_EQ(rows, (Rows{{"302"}}));
  EXPECT_EQ(dictionary_test::file_bytes(path_), before);

  // A missing file is neither created nor held, so a later open succeeds.
  rule::Dictionary_database missing;
  const std::string absent = scratch_.path("absent.dat");
  EXPECT_FALSE(missing.open(absent));
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(std::filesystem::exists(absent));
  EXPECT_EQ(missing.prepare_statement("SELECT 1", true), nullptr);
  EXPECT_TRUE(missing.open(other));
  EXPECT_EQ(missing.close(), SQLITE_OK);
  EXPECT_EQ(missing.close(), 0); // nothing open any more
}

TEST_F(Dictionary_database_test, statements_are_cached_per_text_and_finalized_by_close)
{
  const auto first = database_.prepare_statement("SELECT NAME FROM ITEMS", true);
  ASSERT_TRUE(first);
  EXPECT_EQ(database_.prepare_statement("SELECT NAME FROM ITEMS", true), first);
  EXPECT_NE(database_.prepare_statement("SELECT NAME FROM ITEMS ", true), first); // another text
  const auto uncached = database_.prepare_statement("SELECT NAME FROM ITEMS", false);
  ASSERT_TRUE(uncached);
  EXPECT_NE(uncached, first);
  EXPECT_NE(database_.prepare_statement("SELECT NAME FROM ITEMS", false), uncached);

  // Close finalizes the cached statements first. A statement still held
  // elsewhere stays valid until its holder lets go; the connection goes
  // with it (LeakSanitizer would report one left open).
  rule::Dictionary_database other;
  ASSERT_TRUE(other.open(path_));
  ASSERT_TRUE(other.prepare_statement("SELECT ID FROM ITEMS", true));
  const auto held = other.prepare_statement("SELECT Key FROM ITEMS WHERE ID = 1", true);
  ASSERT_TRUE(held);
  EXPECT_EQ(other.close(), SQLITE_OK);
  EXPECT_FALSE(other.is_open());
  std::string key;
  EXPECT_TRUE(other.execute_scalar_query(key, held->handle(), 0));
  EXPECT_EQ(key, "SFGP000001-----");
  // After reopening the cache starts empty.
  ASSERT_TRUE(other.open(path_));
  const auto again = other.prepare_statement("SELECT Key FROM ITEMS WHERE ID = 1", true);
  ASSERT_TRUE(again);
  EXPECT_NE(again, held);
  EXPECT_EQ(other.prepare_statement("SELECT Key FROM ITEMS WHERE ID = 1", true), again);
  EXPECT_EQ(other.close(), SQLITE_OK);
}

TEST_F(Dictionary_database_test, run_operations_and_their_edge_cases)
{
  const std::string one_column = "SELECT Key FROM ITEMS WHERE NAME = 'Null tags'";
  const std::string no_row = "SELECT Key FROM ITEMS WHERE NAME = 'nobody'";
  // A null key, then an empty one.
  const std::string nulls = "SELECT Key FROM ITEMS WHERE ID IN (266, 267) ORDER BY ID DESC";
  struct Scalar_case {
    std::string sql;
    int column;
    bool result;
    std::string value;
  };
  const Scalar_case scalars[] = {
      {one_column, 0, true, "GFSPPNU--------"},
      {one_column, 1, false, "unchanged"}, // beyond the columns
      {one_column, -1, false, "unchanged"},
      {no_row, 0, true, "unchanged"}, // no row leaves the output
      {nulls, 0, true, "unchanged"},  // a null leaves it too
      {"SELECT FROM nowhere", 0, false, "unchanged"},
  };
  for (const auto& c : scalars) {
    SCOPED_TRACE(c.sql + " column " + std::to_string(c.column));
    std::string value = "unchanged";
    EXPECT_EQ(database_.execute_scalar_query(value, c.sql, c.column), c.result);
    EXPECT_EQ(value, c.value);
  }

  std::vector<std::string> values{"kept"};
  EXPECT_TRUE(database_.execute_vector_query(values, nulls, 0));
  EXPECT_EQ(values,
            (std::vector<std::string>{"kept", "", ""})); // one empty text per null, appended
  EXPECT_FALSE(database_.execute_vector_query(values, nulls, 1));
  EXPECT_TRUE(database_.execute_vector_query(values, no_row, 0));
  EXPECT_EQ(values.size(), 3u);

  Rows rows{{"kept"}};
  EXPECT_TRUE(database_.execute_query(rows, no_row));
  EXPECT_EQ(rows, (Rows{{"kept"}}));
  rows.clear();
  EXPECT_TRUE(database_.execute_query(
      rows, "SELECT NAME, Key, CATEGORY FROM ITEMS WHERE ID IN (265, 267)"));
  EXPECT_EQ(rows,
            (Rows{{"Null tags", "GFSPPNU--------", ""}, {"Frame Hostile Part", "", "Land Unit"}}));

  // Every run resets its statement: a cached statement runs again from its
  // start, even after a scalar read stopped at its first row.
  const auto statement =
      database_.prepare_statement("SELECT ID FROM ITEMS WHERE ID <= 3 ORDER BY ID", true);
  ASSERT_TRUE(statement);
  std::string first;
  EXPECT_TRUE(database_.execute_scalar_query(first, statement->handle(), 0));
  values.clear();
  EXPECT_TRUE(database_.execute_vector_query(values, statement->handle(), 0));
  EXPECT_TRUE(database_.execute_vector_query(values, statement->handle(), 0));
  EXPECT_EQ(first, "1");
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
}

TEST_F(Dictionary_database_test, column_names_are_read_without_stepping)
{
  int stepped = 0;
  sqlite3_trace_v2(database_.connection(), SQLITE_TRACE_STMT,
                   &Dictionary_database_test::count_statement, &stepped);
  std::vector<std::string> names{"kept"};
  EXPECT_TRUE(database_.get_column_names(names, "ITEMS"));
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "ID", "NAME", "Key", "CATEGORY", "CLASS",
                                             "TAGS", "CONTENT", "LabelRules"}));
  EXPECT_FALSE(database_.get_column_names(names, "NO_SUCH_TABLE"));
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(stepped, 0);
  sqlite3_trace_v2(database_.connection(), 0, nullptr, nullptr);
}

TEST_F(Dictionary_database_test, values_bind_by_name_as_copies)
{
  const auto statement =
      database_.prepare_statement("SELECT Key FROM ITEMS WHERE NAME = :value", true);
  ASSERT_TRUE(statement);
  EXPECT_FALSE(rule::Database::bind_text(statement->handle(), ":other", "x"));
  EXPECT_FALSE(rule::Database::bind_text(nullptr, ":value", "x"));
  std::string name = "Quote's Point";
  ASSERT_TRUE(rule::Database::bind_text(statement->handle(), ":value", name));
  name.assign(name.size(), 'z'); // SQLite keeps a copy of its own
  std::string key;
  EXPECT_TRUE(database_.execute_scalar_query(key, statement->handle(), 0));
  EXPECT_EQ(key, "GFSPPQ'--------");
}

TEST_F(Dictionary_database_test, a_text_never_runs_as_two_statements)
{
  const struct {
    const char* sql;
    bool prepares;
  } cases[] = {
      {"SELECT count(*) FROM ITEMS", true},
      {"SELECT count(*) FROM ITEMS;", true},
      {"SELECT count(*) FROM ITEMS; \n\t", true},
      {"SELECT count(*) FROM ITEMS; SELECT 1", false},
      {"SELECT count(*) FROM ITEMS; DROP TABLE ITEMS", false},
      {"SELECT count(*) FROM ITEMS; -- a comment", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    for (const bool cache : {true, false})
      EXPECT_EQ(static_cast<bool>(database_.prepare_statement(c.sql, cache)), c.prepares);
  }
}

// Writes a file from SQL, as a damaged or hostile dictionary would be made.
void write_file(const std::string& path, const char* sql)
{
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The symbol table as a view over a recursive query: the first one ends,
// the second never does, and a search or a count over it would run (and
// grow its results) for good. Views are refused, so every read answers
// empty; the file's real tables still read.
TEST_F(Dictionary_database_test, views_in_place_of_tables_are_refused)
{
  const std::string tables = "CREATE TABLE DatabaseVersion (Version TEXT);"
                             "INSERT INTO DatabaseVersion VALUES ('7');"
                             "CREATE VIEW ITEMS AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                             "SELECT x + 1 FROM c ";
  const std::string columns = ") SELECT x AS ID, 'n' || x AS NAME, 'k' AS Key, 'c' AS CATEGORY, "
                              "1 AS CLASS, 't;u' AS TAGS, '{}' AS CONTENT FROM c;";
  for (const std::string bound : {"LIMIT 3", ""}) {
    SCOPED_TRACE(bound.empty() ? "an endless view" : "an ending view");
    const std::string path = scratch_.path(bound.empty() ? "endless.dat" : "ending.dat");
    const std::string sql = tables + bound + columns;
    write_file(path, sql.c_str());
    auto provider = std::make_shared<rule::Dictionary_data_provider>();
    ASSERT_TRUE(provider->set_database_source(path));
    EXPECT_EQ(provider->database_version(), "7");
    rule::Dictionary_search search(provider);
    std::vector<std::string> names{"left over"};
    search.search("", names);
    // Stops at the ending view when views are read, before the endless one.
    ASSERT_TRUE(names.empty());
    EXPECT_TRUE(search.all_available_keywords().empty());
    EXPECT_TRUE(search.available_keywords(0, 10).empty());
    EXPECT_EQ(provider->get_field_for_symbol("k", "Key", "NAME"), "");
    EXPECT_TRUE(provider->custom_query("SELECT count(*) FROM ITEMS", {}).empty());
  }
}

} // namespace
