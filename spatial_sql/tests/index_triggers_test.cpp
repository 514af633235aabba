// Spatial index triggers on real tables: the R*Tree rows they write, move
// and delete, read back with plain SQL; and the argument checks of
// InsertIndexEntry and UpdateIndexEntry.
#include "spatial_sql/index_triggers.h"

#include "spatial_sql/wide_text.h"

#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

// Runs every statement a builder made.
void run16(Db& db, const db_wide_buffer& sql)
{
  // Passing -1 makes SQLite read the UTF-16 text up to its terminator, and the null tail pointer
  // drops whatever follows the first statement. A CREATE TRIGGER is one statement even with
  // semicolons in its body, so one prepare and one step are enough. The ASSERT returns from this
  // helper alone; the caller carries on, but gtest still counts the failure as fatal.
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare16_v2(db.get(), db_wide_buffer_text(&sql), -1, &stmt, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db.get());
  // DDL returns no rows, so a good run ends at once in SQLITE_DONE. EXPECT rather than ASSERT lets
  // a failed step still reach the finalize below.
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
  sqlite3_finalize(stmt);
}

// x and y are stored positions, not coordinates. Reference 1 has offset 0 and scale 1, so with the
// default srid the two are equal and (5, 7) gives the box 5,5,7,7. The refusal test passes 99,
// which no row of the reference table has.
Bytes point_blob(std::int64_t x, std::int64_t y, int srid = 1)
{
  Compressed c;
  c.srid = srid;
  c.positions = {{x, y}};
  return c.bytes();
}

// The indexed table `name` with its R*Tree and the four triggers.
void make_indexed_table(Db& db, const std::u16string& table, const char* create_sql,
                        const std::string& rtree_sql, bool with_alias)
{
  // The table has to exist before a trigger can be created on it, and the R*Tree before the first
  // row fires one. Its name in rtree_sql must be st_spindex__, the table, an underscore and the
  // column, because the triggers are given no index name and work it out from the table and the
  // column.
  ASSERT_EQ(db.exec(create_sql), "");
  ASSERT_EQ(db.exec(rtree_sql), "");
  // With kind 2 the types run from 0 to 3; the name test below shows type 4 giving an empty name.
  // The buffer is declared inside the loop so that each trigger text starts from an empty one.
  for (int type = 0; type < 4; ++type) {
    db_wide_buffer sql;
    ASSERT_EQ(db_make_spindex_trigger_create_statement(u"main", table.c_str(), u"shape",
                                                       with_alias ? u"id" : nullptr, 2, type, &sql),
              0);
    run16(db, sql);
    db_wide_buffer_free(&sql);
  }
}

std::string rtree_boxes(Db& db, const std::string& rtree)
{
  // One entry reads pkid:minx,maxx,miny,maxy, and the inner ORDER BY fixes the order of the
  // entries. group_concat over no rows is NULL, which Db::text returns as the word NULL, so an
  // empty index compares equal to "NULL". The name is spliced in as SQL, so a caller with quotes
  // in it must pass it already quoted.
  return db.text("SELECT group_concat(b, ' ') FROM (SELECT pkid || ':' || minx || ',' || maxx || "
                 "',' || miny || ',' "
                 "|| maxy AS b FROM " +
                 rtree + " ORDER BY pkid)");
}

// gtest builds a new fixture for each test, so each one starts with an empty roads table, an empty
// index and four fresh triggers.
class Spatial_index_triggers : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The reference row must be there before a shape is inserted, because the index functions look
    // up the srid of the blob to turn its positions into coordinates. A fatal failure in SetUp,
    // also one inside make_indexed_table, keeps gtest from running the test body.
    ASSERT_EQ(db.exec(spatial_reference_table_sql), "");
    ASSERT_EQ(
        db.exec("INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, '')"),
        "");
    make_indexed_table(
        db, u"roads", "CREATE TABLE roads (id INTEGER PRIMARY KEY, shape BLOB, v)",
        "CREATE VIRTUAL TABLE st_spindex__roads_shape USING rtree(pkid, minx, maxx, miny, maxy)",
        true);
  }
  std::string boxes() { return rtree_boxes(db, "st_spindex__roads_shape"); }
  // Returns an empty text on success and SQLite's message otherwise. The message comes straight
  // from the connection, so it lacks the "ERROR: " that Db::text puts in front.
  std::string insert(int id, const Bytes& blob)
  {
    sqlite3_stmt* stmt =
        db.prepare("INSERT INTO roads (id, shape) VALUES (" + std::to_string(id) + ", ?)", {blob});
    const int rc = sqlite3_step(stmt);
    // Finalizing a statement whose last step failed reports that same error again, so
    // sqlite3_errmsg below still gives the message of the step.
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.get());
  }
  Db db;
};

} // namespace

TEST_F(Spatial_index_triggers, inserts_updates_and_deletes_keep_the_boxes)
{
  ASSERT_EQ(insert(1, point_blob(5, 7)), "");
  // A NULL shape is a valid row without a box: the insert succeeds and the index stays as it was.
  ASSERT_EQ(db.exec("INSERT INTO roads (id, shape) VALUES (2, NULL)"), "");
  Compressed empty;
  // Entity byte 0 with shape type 0 makes an empty shape. It is readable, but has no extent to
  // index, so its row is stored without a box, unlike the 17-byte blob of the next test, which
  // stops the insert.
  empty.entity_byte = 0;
  empty.shape_type = 0;
  Bytes empty_blob = empty.bytes();
  empty_blob.resize(18, 0); // long enough to be read
  ASSERT_EQ(insert(3, empty_blob), "");
  // Three rows, one box: neither the NULL row 2 nor the empty row 3 has left an entry.
  EXPECT_EQ(boxes(), "1:5.0,5.0,7.0,7.0");

  // A new geometry replaces the box; NULL removes it.
  sqlite3_stmt* stmt = db.prepare("UPDATE roads SET shape = ? WHERE id = 1", {point_blob(-3, 4)});
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  EXPECT_EQ(boxes(), "1:-3.0,-3.0,4.0,4.0");

  // Another column fires no update trigger: a box set by hand stays.
  ASSERT_EQ(db.exec("UPDATE st_spindex__roads_shape SET minx = -100 WHERE pkid = 1"), "");
  ASSERT_EQ(db.exec("UPDATE roads SET v = 'x' WHERE id = 1"), "");
  EXPECT_EQ(boxes(), "1:-100.0,-3.0,4.0,4.0");

  // Changing only the row id moves the box to the new id.
  ASSERT_EQ(db.exec("UPDATE roads SET id = 10 WHERE id = 1"), "");
  // The hand-set -100 is gone and minx is -3 again, so the trigger does not copy the stored box to
  // the new id. It removes the entry of 1 and enters a box computed from the shape (-3, 4) under
  // 10.
  EXPECT_EQ(boxes(), "10:-3.0,-3.0,4.0,4.0");

  ASSERT_EQ(db.exec("UPDATE roads SET shape = NULL WHERE id = 10"), "");
  EXPECT_EQ(boxes(), "NULL");
  // The index is empty at this point, so a row with a box is needed first; otherwise the delete
  // below would have nothing to remove and the check after it would prove nothing.
  ASSERT_EQ(insert(4, point_blob(1, 2)), "");
  ASSERT_EQ(db.exec("DELETE FROM roads WHERE id = 4"), "");
  EXPECT_EQ(boxes(), "NULL");
}

TEST_F(Spatial_index_triggers, unreadable_geometries_stop_the_statement)
{
  // One byte short of the 18 that the empty shape above needed to be read. It starts like a good
  // point, so its length is what gets it refused.
  Bytes seventeen = point_blob(5, 7);
  seventeen.resize(17);
  // The blobs are bound to the question marks in order; the case with the text 'text' and the one
  // with NULL bind none. Both functions take the index table, the shape, the row id and last the
  // index kind; UpdateIndexEntry may take a second row id before the kind, which makes the 2.5 its
  // argument 5.
  const struct {
    const char* sql;
    std::vector<Bytes> blobs;
    const char* expected;
  } cases[] = {
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', ?, 1, 1)",
       {point_blob(1, 1)},
       "ERROR: Invalid index type for InsertIndexEntry"},
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', 'text', 1, 2)",
       {},
       "ERROR: Invalid argument 2 type, InsertIndexEntry"},
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', ?, 1, 2)",
       {seventeen},
       "ERROR: InsertIndexEntry: Invalid geometry type "},
      {"SELECT InsertIndexEntry(5, ?, 1, 2)",
       {point_blob(1, 1)},
       "ERROR: Invalid type for argument 1 for InsertIndexEntry"},
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', ?, 'x', 2)",
       {point_blob(1, 1)},
       "ERROR: Invalid type for argument 3 for InsertIndexEntry"},
      {"SELECT UpdateIndexEntry('st_spindex__roads_shape', ?, 1, 2, 2.5)",
       {point_blob(1, 1)},
       "ERROR: Invalid type for argument 5 for UpdateIndexEntry"},
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', ?, 1, 2)",
       {point_blob(1, 1, 99)},
       "ERROR: InsertIndexEntry failed with Velm error -255:'Spatial reference entry does not "
       "exist':[1]"},
      {"SELECT InsertIndexEntry('no_such_index', ?, 1, 2)",
       {point_blob(1, 1)},
       "ERROR: InsertIndexEntry failed with SQLite error 1:'no such table: no_such_index':[4]"},
      {"SELECT InsertIndexEntry('st_spindex__roads_shape', NULL, 1, 2)", {}, "NULL"},
  };
  // The calls run outside a trigger, so Db::text shows the function's own error. The NULL shape is
  // the one case that is no error: it gives NULL and writes nothing.
  for (const auto& c : cases)
    EXPECT_EQ(db.text(c.sql, c.blobs), c.expected) << c.sql;
  // The same error raised inside the insert trigger fails the whole INSERT with the function's
  // message. SQLite then undoes the statement, which is why the row count below is 0 and not 1.
  EXPECT_EQ(insert(5, seventeen), "InsertIndexEntry: Invalid geometry type ");
  EXPECT_EQ(db.text("SELECT count(*) FROM roads"), "0");
  EXPECT_EQ(boxes(), "NULL");
}

// Calls the functions directly, with ids that have no row in roads: they write the index without
// asking for the row. On success the result is the id under which the box now stands.
TEST_F(Spatial_index_triggers, update_entry_moves_and_removes_boxes)
{
  EXPECT_EQ(
      db.text("SELECT InsertIndexEntry('st_spindex__roads_shape', ?, 3, 2)", {point_blob(1, 2)}),
      "3");
  // With four arguments the id stays and the box is replaced: entry 3 goes from (1, 2) to (8, 9).
  EXPECT_EQ(
      db.text("SELECT UpdateIndexEntry('st_spindex__roads_shape', ?, 3, 2)", {point_blob(8, 9)}),
      "3");
  EXPECT_EQ(boxes(), "3:8.0,8.0,9.0,9.0");
  // With five arguments the third is the old id and the fourth the new one, so the entry of 3 goes
  // and 4 holds the box.
  EXPECT_EQ(
      db.text("SELECT UpdateIndexEntry('st_spindex__roads_shape', ?, 3, 4, 2)", {point_blob(8, 9)}),
      "4");
  EXPECT_EQ(boxes(), "4:8.0,8.0,9.0,9.0");
  // A NULL shape removes the entry of the given id and returns NULL instead of an id.
  EXPECT_EQ(db.text("SELECT UpdateIndexEntry('st_spindex__roads_shape', NULL, 4, 2)"), "NULL");
  EXPECT_EQ(boxes(), "NULL");
}

TEST_F(Spatial_index_triggers, names_with_quotes_stay_names)
{
  // A double quote would end a quoted identifier and a single quote a string literal, so the name
  // has one of each. The builder gets the plain name; in the SQL written here the double quote is
  // doubled. The index name contains the table name and needs the same care.
  make_indexed_table(db, u"ro\"a'ds",
                     "CREATE TABLE \"ro\"\"a'ds\" (id INTEGER PRIMARY KEY, shape BLOB)",
                     "CREATE VIRTUAL TABLE \"st_spindex__ro\"\"a'ds_shape\" USING rtree(pkid, "
                     "minx, maxx, miny, maxy)",
                     true);
  sqlite3_stmt* stmt =
      db.prepare("INSERT INTO \"ro\"\"a'ds\" (id, shape) VALUES (7, ?)", {point_blob(2, 3)});
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
  sqlite3_finalize(stmt);
  EXPECT_EQ(rtree_boxes(db, "\"st_spindex__ro\"\"a'ds_shape\""), "7:2.0,2.0,3.0,3.0");
}

TEST(Spatial_index_trigger_names, builders)
{
  // A null schema leaves out the prefix. A kind or type without a trigger gives an empty name, for
  // instance kind 3, or type 2 in a GeoPackage.
  const struct {
    int (*build)(const wchar16*, const wchar16*, const wchar16*, int, int, db_wide_buffer*);
    const wchar16* schema;
    int kind, type;
    const char16_t* expected;
  } cases[] = {
      {db_make_spindex_trigger_name, u"main", 2, 0, u"\"main\".\"st_insert_trigger_t_g\""},
      {db_make_spindex_trigger_name, nullptr, 2, 3, u"\"st_update1_trigger_t_g\""},
      {db_make_spindex_trigger_name, nullptr, 3, 0, u""},
      {db_make_spindex_trigger_name, nullptr, 2, 4, u""},
      {db_make_geopackage_spindex_trigger_name, nullptr, 5, 6, u"\"rtree_t_g_update4\""},
      {db_make_geopackage_spindex_trigger_name, nullptr, 2, 2, u""},
      {db_make_geopackage_spindex_trigger_name, nullptr, 1, 0, u""},
  };
  for (const auto& c : cases) {
    db_wide_buffer out;
    // The result is 0 even where no name exists, so a caller has to look at the text to tell a
    // refused kind or type from a built name.
    ASSERT_EQ(c.build(c.schema, u"t", u"g", c.kind, c.type, &out), 0);
    EXPECT_EQ(std::u16string(db_wide_buffer_text(&out)), c.expected);
    db_wide_buffer_free(&out);
  }
}

TEST(Spatial_index_triggers_geopackage, rows_without_a_shape_get_no_box)
{
  Data_copy file("shapes.gpkg", "triggers.gpkg");
  Db db(file.path());
  ASSERT_EQ(db.exec("CREATE TABLE pts (fid INTEGER PRIMARY KEY, geom BLOB);"
                    "CREATE VIRTUAL TABLE rtree_pts_geom USING rtree(id, minx, maxx, miny, maxy)"),
            "");
  // Type 2 is left out because the GeoPackage builder has no name for it, as the test above shows.
  // The other six are created without a schema, so they go where pts is found.
  for (int type : {0, 1, 3, 4, 5, 6}) {
    db_wide_buffer sql;
    ASSERT_EQ(db_make_geopackage_spindex_trigger_create_statement(nullptr, u"pts", u"geom", u"fid",
                                                                  2, type, &sql),
              0);
    run16(db, sql);
    db_wide_buffer_free(&sql);
  }
  // In a GeoPackage header 0x01 means little-endian without an envelope; 0x11 adds the flag for an
  // empty geometry. A point with NaN coordinates is that format's way to write an empty point. 3.5
  // and -2.25 are exact in 32-bit floats, so they read back unrounded.
  const Bytes point = geopackage(0x01, 4326, wkb_points(1, {{3.5, -2.25}}));
  const Bytes empty = geopackage(0x11, 4326, wkb_points(1, {{NAN, NAN}}));
  auto run = [&](const std::string& sql, const Bytes& blob) {
    sqlite3_stmt* stmt = db.prepare(sql, {blob});
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
    sqlite3_finalize(stmt);
  };
  // Prints minx and maxy alone; for a point the other two bounds are the same numbers.
  auto rtree = [&] {
    return db.text(
        "SELECT group_concat(b, ' ') FROM (SELECT id || ':' || minx || ',' || maxy AS b FROM "
        "rtree_pts_geom ORDER BY id)");
  };
  ASSERT_EQ(db.exec("INSERT INTO pts VALUES (1, NULL)"), "");
  run("INSERT INTO pts VALUES (2, ?)", empty);
  EXPECT_EQ(rtree(), "NULL");
  // Row 1 has no box, and deleting it must still succeed.
  ASSERT_EQ(db.exec("DELETE FROM pts WHERE fid = 1"), "");
  run("INSERT INTO pts VALUES (3, ?)", point);
  EXPECT_EQ(rtree(), "3:3.5,-2.25");
  ASSERT_EQ(db.exec("UPDATE pts SET fid = 30 WHERE fid = 3"), "");
  EXPECT_EQ(rtree(), "30:3.5,-2.25");
  // An update to an empty geometry has to delete the old box. Skipping the row would leave 30 at a
  // place where it no longer lies.
  run("UPDATE pts SET geom = ? WHERE fid = 30", empty);
  EXPECT_EQ(rtree(), "NULL");
}

// --- Boxes held back in a batch and written at its end.

namespace {

// One edit of a script run with and without a batch.
struct Edit {
  // failing_insert is refused after its index trigger ran, and rolled_back_insert succeeds but is
  // undone by a savepoint. Neither leaves a row, so neither may leave a box.
  enum Kind { insert, remove, move, failing_insert, rolled_back_insert } kind;
  int id;
  // Stored positions in reference 1; remove does not read them.
  std::int64_t x, y;
};

class Index_entry_batch : public ::testing::Test {
protected:
  // A fresh roads table, its index holding `stored` boxes; then the
  // script, in a batch or not, in one transaction. The boxes and the
  // R*Tree's own check.
  std::string run(int stored, const std::vector<Edit>& script, bool batched)
  {
    // Each call has its own database, so the batched and the single run start from the same state
    // and their results can be compared as text.
    Db db;
    EXPECT_EQ(db.exec(spatial_reference_table_sql), "");
    EXPECT_EQ(
        db.exec("INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, '')"),
        "");
    make_indexed_table(
        db, u"roads", "CREATE TABLE roads (id INTEGER PRIMARY KEY, shape BLOB, v)",
        "CREATE VIRTUAL TABLE st_spindex__roads_shape USING rtree(pkid, minx, maxx, miny, maxy)",
        true);
    // A statement may fail after the index trigger ran.
    EXPECT_EQ(db.exec("CREATE TRIGGER refuse AFTER INSERT ON roads WHEN NEW.v = 'bad' BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END"),
              "");
    // Stored rows take ids from 100001 up, clear of the low ids most scripts use. The two
    // remainders scatter the points: i = 1 lies at (7919, 14696), i = 3 at x = 3746.
    for (int i = 1; i <= stored; ++i)
      EXPECT_EQ(
          write(db, "INSERT INTO roads (id, shape) VALUES (" + std::to_string(100000 + i) + ", ?)",
                point_blob(i * 7919 % 20011, i * 104729 % 30011)),
          "");
    // A batch needs an open transaction. The run without a batch gets one too, so that the batch
    // is the one difference between them.
    EXPECT_EQ(db.exec("BEGIN"), "");
    if (batched) {
      EXPECT_EQ(db.text("SELECT BeginIndexEntryBatch('st_spindex__roads_shape', 'roads')"), "1");
    }
    for (const Edit& e : script) {
      const std::string id = std::to_string(e.id);
      switch (e.kind) {
      case Edit::insert:
        EXPECT_EQ(
            write(db, "INSERT INTO roads (id, shape) VALUES (" + id + ", ?)", point_blob(e.x, e.y)),
            "");
        break;
      case Edit::remove:
        EXPECT_EQ(db.exec("DELETE FROM roads WHERE id = " + id), "");
        break;
      case Edit::move:
        EXPECT_EQ(write(db, "UPDATE roads SET shape = ? WHERE id = " + id, point_blob(e.x, e.y)),
                  "");
        break;
      // RAISE(ABORT) undoes the statement but keeps the transaction. Without a batch that takes
      // the R*Tree entry back as well; a box held in a batch is not in the table yet, so the batch
      // has to notice at its end that the row does not exist.
      case Edit::failing_insert:
        EXPECT_EQ(write(db, "INSERT INTO roads (id, shape, v) VALUES (" + id + ", ?, 'bad')",
                        point_blob(e.x, e.y)),
                  "refused");
        break;
      case Edit::rolled_back_insert:
        EXPECT_EQ(db.exec("SAVEPOINT s"), "");
        EXPECT_EQ(
            write(db, "INSERT INTO roads (id, shape) VALUES (" + id + ", ?)", point_blob(e.x, e.y)),
            "");
        // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then closes it, so
        // that the next edit runs directly in the outer transaction.
        EXPECT_EQ(db.exec("ROLLBACK TO s; RELEASE s"), "");
        break;
      }
    }
    if (batched) {
      // rfind with position 0 tests for a prefix, so this asks just that the result is no error.
      // It must come before COMMIT, since the held boxes are written by this call and belong to
      // the same transaction.
      EXPECT_NE(db.text("SELECT EndIndexEntryBatch()").rfind("ERROR", 0), 0u);
    }
    EXPECT_EQ(db.exec("COMMIT"), "");
    return db.text("SELECT rtreecheck('st_spindex__roads_shape')") + " " +
           rtree_boxes(db, "st_spindex__roads_shape");
  }

  // Static, so that the second test can use it on a Db of its own without going through run.
  static std::string write(Db& db, const std::string& sql, const Bytes& blob)
  {
    sqlite3_stmt* stmt = db.prepare(sql, {blob});
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.get());
  }
};

// Many points, far enough out that the 32-bit floats of the R*Tree round
// them.
std::vector<Edit> many_points(int count, int first_id)
{
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold: its lower bound is
  // stored as 16777216 and its upper bound above the point. The steps of 5 and 3 with their
  // remainders spread the points, for example i = 1 at x = 16777232 and y = -33554438.
  std::vector<Edit> edits;
  for (int i = 0; i < count; ++i)
    edits.push_back(
        {Edit::insert, first_id + i, 16777217LL + i * 3LL % 1001 * 5, -33554435LL - i % 577 * 3});
  return edits;
}

} // namespace

TEST_F(Index_entry_batch, the_index_ends_as_the_single_inserts_leave_it)
{
  std::vector<Edit> mixed = many_points(1200, 1);
  const std::vector<Edit> more = {
      {Edit::remove, 17, 0, 0},               // gone again before the end
      {Edit::insert, 17, 4, 4},               // and back with another box
      {Edit::remove, 18, 0, 0},               // simply gone
      {Edit::move, 19, -9, 9},                // an update sees the held box first
      {Edit::failing_insert, 5000, 1, 1},     // its trigger ran, its row never stood
      {Edit::rolled_back_insert, 5001, 2, 2}, // taken back by a savepoint
      {Edit::insert, 5002, 3, 3},
      {Edit::remove, 100003, 0, 0}, // a box stored before the batch
  };
  mixed.insert(mixed.end(), more.begin(), more.end());
  // Ids close together: the rows are checked by walking the table.
  std::vector<Edit> side_by_side = many_points(1200, 1);
  // 1201 to 1203 follow directly on the 1200 ids before them, so the ids stay dense, with gaps at
  // 18, 1201 and 1202.
  const std::vector<Edit> near = {{Edit::remove, 18, 0, 0},
                                  {Edit::failing_insert, 1201, 1, 1},
                                  {Edit::rolled_back_insert, 1202, 2, 2},
                                  {Edit::insert, 1203, 3, 3}};
  side_by_side.insert(side_by_side.end(), near.begin(), near.end());
  // The number of stored boxes against about 1200 new ones decides the path: 0 and 40 are fewer,
  // 3000 are more. In the cases with nothing stored, removing 100003 finds no row and changes
  // nothing. The last case ends with nothing new to write: of 10 stored boxes 9 remain.
  const struct {
    const char* what;
    int stored;
    std::vector<Edit> script;
  } cases[] = {
      {"an empty index is packed", 0, mixed},
      {"a smaller index is packed with the new boxes", 40, mixed},
      {"a larger index takes the boxes one by one", 3000, mixed},
      {"rows side by side", 0, side_by_side},
      {"rows side by side, every one standing", 0, many_points(1200, 1)},
      {"rows side by side after stored ones", 40, many_points(900, 100041)},
      {"a single box", 0, {{Edit::insert, 1, 5, 6}}},
      {"only boxes whose rows went",
       10,
       {{Edit::failing_insert, 1, 5, 6}, {Edit::remove, 100002, 0, 0}}},
  };
  for (const auto& c : cases) {
    const std::string single = run(c.stored, c.script, false);
    // The single run is the yardstick, so it must itself pass the tree check; otherwise two equal
    // error texts would count as a match. The comparison below covers that check and the boxes,
    // not how the nodes are laid out.
    ASSERT_EQ(single.rfind("ok ", 0), 0u) << c.what << ": " << single.substr(0, 200);
    EXPECT_EQ(run(c.stored, c.script, true), single) << c.what;
  }
}

TEST_F(Index_entry_batch, a_batch_lives_in_one_transaction_and_holds_one_index)
{
  Db db;
  ASSERT_EQ(db.exec(spatial_reference_table_sql), "");
  ASSERT_EQ(
      db.exec("INSERT INTO st_spatial_reference_systems VALUES (1, 0, 0, 1, 0, 1, 0, 1, 0, '')"),
      "");
  make_indexed_table(
      db, u"roads", "CREATE TABLE roads (id INTEGER PRIMARY KEY, shape BLOB, v)",
      "CREATE VIRTUAL TABLE st_spindex__roads_shape USING rtree(pkid, minx, maxx, miny, maxy)",
      true);
  make_indexed_table(
      db, u"rivers", "CREATE TABLE rivers (id INTEGER PRIMARY KEY, shape BLOB, v)",
      "CREATE VIRTUAL TABLE st_spindex__rivers_shape USING rtree(pkid, minx, maxx, miny, maxy)",
      true);
  EXPECT_EQ(db.text("SELECT BeginIndexEntryBatch('st_spindex__roads_shape', 'roads')"),
            "ERROR: BeginIndexEntryBatch: no transaction is open");
  // Ending without an open batch is no error; it gives 0.
  EXPECT_EQ(db.text("SELECT EndIndexEntryBatch()"), "0");
  ASSERT_EQ(db.exec("BEGIN"), "");
  // The name is in capitals, while the index was created in lower case. The roads box is held back
  // below, so the batch matches index names without regard to case.
  EXPECT_EQ(db.text("SELECT BeginIndexEntryBatch('ST_SPINDEX__ROADS_SHAPE', 'roads')"), "1");
  // While one index is held, a second gets 0 rather than an error, and its triggers go on writing
  // directly.
  EXPECT_EQ(db.text("SELECT BeginIndexEntryBatch('st_spindex__rivers_shape', 'rivers')"), "0");
  EXPECT_EQ(
      Index_entry_batch::write(db, "INSERT INTO roads (id, shape) VALUES (1, ?)", point_blob(1, 2)),
      "");
  EXPECT_EQ(Index_entry_batch::write(db, "INSERT INTO rivers (id, shape) VALUES (1, ?)",
                                     point_blob(3, 4)),
            "");
  // The other index is written at once; the batch's waits for the end.
  EXPECT_EQ(rtree_boxes(db, "st_spindex__rivers_shape"), "1:3.0,3.0,4.0,4.0");
  EXPECT_EQ(rtree_boxes(db, "st_spindex__roads_shape"), "NULL");
  EXPECT_EQ(db.text("SELECT EndIndexEntryBatch()"), "1");
  EXPECT_EQ(rtree_boxes(db, "st_spindex__roads_shape"), "1:1.0,1.0,2.0,2.0");
  // The first end closed the batch, so a second one finds nothing to do.
  EXPECT_EQ(db.text("SELECT EndIndexEntryBatch()"), "0");
  ASSERT_EQ(db.exec("COMMIT"), "");
  // No transaction is open after the COMMIT, yet the complaint is about the argument: the types
  // are checked before the transaction.
  EXPECT_EQ(db.text("SELECT BeginIndexEntryBatch(1, 'roads')"),
            "ERROR: BeginIndexEntryBatch: the index table and the table are names");
}
