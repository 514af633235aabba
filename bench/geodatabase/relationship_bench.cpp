// Related rows and attachments beside the bare SQLite statements that do
// the same work: get_related for 1,000 origin ids through a many-to-many
// class of 100,000 relationship rows beside the hand-written join prepared
// and stepped with sqlite3_prepare_v2/sqlite3_step; 1,000 attachments of
// 100 KB added in one transaction beside a prepared blob insert loop; and
// the same attachments read back through get_data beside a prepared select
// of each blob. Files live in a temporary folder made per run.
#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Relationship_class_schema;
using Details::Table_schema;

namespace {

constexpr int owners = 10000;
constexpr int parcels = 10000;
constexpr int relations = 100000;
// At most owners, since the queried ids stand owners / queried apart: 10000 / 1000 = 10 gives the
// ids 1, 11, 21 up to 9,991. A larger count would make the integer step zero and repeat id 1.
constexpr int queried = 1000;
constexpr int attachments = 1000;
constexpr std::size_t attachment_bytes = 100 * 1024;

// Owns the run's folder. The process id in the path keeps two runs at the same time apart, and an
// empty path records that the folder could not be made.
struct Folder {
  Folder() : path("/tmp/relationship_bench_" + std::to_string(::getpid()))
  {
    if (std::system(("mkdir -p " + path).c_str()) != 0)
      path.clear();
  }
  ~Folder()
  {
    // The empty check comes first, so a folder that was never made is not passed to rm.
    if (!path.empty() && std::system(("rm -rf " + path).c_str()) != 0)
      std::fprintf(stderr, "could not remove %s\n", path.c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

const Folder& folder()
{
  // Made at the first call and removed at exit. The two fixtures below call this from their
  // constructors, so the folder is complete before they are and, as statics go in reverse order,
  // is removed only after they have been destroyed.
  static const Folder made;
  return made;
}

sqlite3* handle_of(Database& db)
{
  // The cast to a reference throws std::bad_cast for a connection of another kind. The handle
  // still belongs to the connection, so callers must not close it, and the bare statements run on
  // the same connection as the library's own.
  return dynamic_cast<Sqlite_database&>(db.connection()).handle();
}

Table_definition plain_table(const std::string& name)
{
  Table_definition definition;
  definition.set_name(name);
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  return definition;
}

// Owners and Parcels, each owner related to ten parcels through Shares.
struct Related_file {
  Related_file()
  {
    db = create_database(folder().file("related.geodatabase"));
    for (const char* name : {"Owners", "Parcels"}) {
      Table_definition definition = plain_table(name);
      Table_schema::create(db, definition, Create_option::fail_existing);
    }
    // The two foreign key names become the columns of Shares that the insert below and the join by
    // hand spell out, so a rename has to be made in those texts too.
    Relationship_class_definition shares;
    shares.set_name("Shares");
    shares.set_origin_table("Owners");
    shares.set_destination_table("Parcels");
    shares.set_origin_foreign_key("OwnerID");
    shares.set_destination_foreign_key("ParcelID");
    shares.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
    shares.add_field(Field_definition("Share", Value_type::float64, Field_definition::nullable, 0),
                     Create_option::fail_existing);
    relationship = Relationship_class_schema::create(db, shares, Create_option::fail_existing);
    // Integer division gives ten successive rows to one owner: i = 0 to 9 go to owner 1, and i =
    // 99,999 to owner 10,000. The factor 7919 shares no divisor with 10,000, so the parcels are
    // scattered without repeats for an owner: i = 0, 1, 2 give parcels 1, 7920, 5839. The
    // relations must stay at ten per owner, or the last rows would name owners that do not exist.
    db->execute_sql_("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                     std::to_string(owners) +
                     ") insert into Owners (OBJECTID, NAME) select i, 'o' || i from n;"
                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                     std::to_string(parcels) +
                     ") insert into Parcels (OBJECTID, NAME) select i, 'p' || i from n;"
                     "with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                     std::to_string(relations - 1) +
                     ") insert into Shares (OwnerID, ParcelID, Share) select "
                     "1 + i / 10, 1 + (i * 7919) % " +
                     std::to_string(parcels) + ", 0.1 from n");
    // With ten shares for each of these 1,000 owners, one pass of either benchmark reads 10,000
    // rows.
    for (int k = 0; k < queried; ++k)
      ids.push_back(1 + k * (owners / queried));
  }
  std::shared_ptr<Database> db;
  std::shared_ptr<Relationship_class> relationship;
  std::vector<long long> ids;
};

// Built by whichever benchmark asks first, before its timed loop, and then shared by both, so they
// read the same rows.
Related_file& related_file()
{
  static Related_file made;
  return made;
}

void BM_relationship_get_related(benchmark::State& state)
{
  Related_file& file = related_file();
  for (auto _ : state) {
    // Created within the timed loop, so the cost of setting up the query counts here, as the
    // prepare does in the version by hand.
    Cursor cursor = file.relationship->get_related("Owners", file.ids);
    // Found once: the column reads whatever row the cursor stands on.
    Bound_row_value& owner = cursor["Owners.OBJECTID"];
    long long sum = 0;
    // Adding both ids up makes the loop read a value from either side of the relationship, and
    // handing the sum to DoNotOptimize keeps the compiler from dropping those reads.
    while (cursor.next())
      sum += cursor.get_id() + static_cast<long long>(owner);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_relationship_get_related)->Unit(benchmark::kMillisecond);

void BM_relationship_join_by_hand(benchmark::State& state)
{
  Related_file& file = related_file();
  // The id list is written into the SQL text, as in 1,11,21, and is built once before timing
  // starts. The comma goes in front of an id only when the list already holds one.
  std::string list;
  for (long long id : file.ids)
    list += (list.empty() ? "" : ",") + std::to_string(id);
  const std::string sql =
      "select p.*, r.RID, r.OwnerID, r.ParcelID, r.Share, o.OBJECTID from Owners o join Shares r "
      "on (o.OBJECTID = r.OwnerID) join Parcels p on (p.OBJECTID = r.ParcelID) where o.OBJECTID "
      "in (" +
      list + ")";
  sqlite3* db = handle_of(*file.db);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
    long long sum = 0;
    // Column 0 is the parcel's OBJECTID. Parcels has two columns, so p.* takes 0 and 1, the four
    // Shares columns take 2 to 5 and the owner's OBJECTID is column 6. A field added to
    // plain_table would shift that last index.
    while (sqlite3_step(statement) == SQLITE_ROW)
      sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 6);
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_relationship_join_by_hand)->Unit(benchmark::kMillisecond);

// Wells with attachments (keyed by object id) and, beside it, a copy of
// the attachment table that the bare statements write.
struct Attachment_file {
  Attachment_file() : data(attachment_bytes)
  {
    db = create_database(folder().file("attachments.geodatabase"));
    Table_definition definition = plain_table("Wells");
    // Must be set before the table is created: it is what brings the Wells__ATTACH table into
    // being, which the code below copies and the benchmarks empty.
    definition.enable_attachments();
    wells = Table_schema::create(db, definition, Create_option::fail_existing);
    for (int i = 1; i <= 10; ++i)
      wells->insert({{"NAME", "w" + std::to_string(i)}});
    // Declared as the attachment table is (its autoincrement key included),
    // so the two loops write the same storage.
    std::string create;
    {
      // The inner scope ends the cursor, and with it the read of the schema table, before the next
      // statement changes the schema.
      Cursor schema = db->query("select sql from sqlite_master where name = 'Wells__ATTACH'");
      schema.next();
      create = static_cast<std::string>(schema["sql"]);
    }
    // 15 is the length of the quoted name: 13 characters and two quotes. Only the first
    // occurrence, the table's own name, is replaced. Were the name not found quoted like this,
    // replace would throw std::out_of_range rather than run the wrong statement.
    db->execute_sql_(create.replace(create.find("\"Wells__ATTACH\""), 15, "Blobs"));
    // The cast keeps the low byte: 0, 31, 62 and so on, with 248 followed by 23. As 31 is odd, 256
    // different values pass before the pattern repeats.
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<unsigned char>(i * 31);
  }
  std::shared_ptr<Database> db;
  std::shared_ptr<Table> wells;
  std::vector<unsigned char> data;
};

Attachment_file& attachment_file()
{
  static Attachment_file made;
  return made;
}

// Adds the whole batch in one transaction and leaves it in Wells__ATTACH. Callers delete those
// rows afterwards, so that the next benchmark on the shared file starts with an empty table.
void add_ours(Attachment_file& file)
{
  std::unique_ptr<Transaction> transaction = file.db->create_transaction();
  transaction->start();
  Query_filter all;
  Cursor cursor = file.wells->query(all);
  // Puts the cursor on a row, the one that the attachments are added to. The fixture inserted ten
  // wells, so there is one to stand on.
  cursor.next();
  for (int k = 0; k < attachments; ++k) {
    Attachment attachment = Attachment::create_placeholder(0, "photo.jpg", "image/jpeg", 0);
    attachment.set_data(file.data);
    cursor.add_attachment(attachment);
  }
  transaction->commit();
}

void BM_attachment_add(benchmark::State& state)
{
  Attachment_file& file = attachment_file();
  for (auto _ : state) {
    add_ours(file);
    // The clearing is left out of the time but needed in each pass: without it the table would
    // grow by 1,000 blobs, about 100 MB, per iteration and later passes would insert into a larger
    // file.
    state.PauseTiming();
    file.db->execute_sql_("delete from Wells__ATTACH");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_attachment_add)->Unit(benchmark::kMillisecond);

void BM_attachment_add_by_hand(benchmark::State& state)
{
  Attachment_file& file = attachment_file();
  sqlite3* db = handle_of(*file.db);
  for (auto _ : state) {
    // One transaction around the loop matches add_ours. Without it SQLite would commit after each
    // insert, and the commits would outweigh the inserts.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Blobs (REL_OBJECTID, CONTENT_TYPE, ATT_NAME, DATA_SIZE, DATA) "
                       "values (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int k = 0; k < attachments; ++k) {
      sqlite3_bind_int64(insert, 1, 1);
      sqlite3_bind_text(insert, 2, "image/jpeg", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, "photo.jpg", -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, static_cast<int>(file.data.size()));
      // SQLITE_STATIC lets SQLite read the buffer in place instead of copying it. That holds
      // because file.data is neither changed nor freed before the statement is finalized.
      sqlite3_bind_blob(insert, 5, file.data.data(), static_cast<int>(file.data.size()),
                        SQLITE_STATIC);
      sqlite3_step(insert);
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db, "delete from Blobs", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_attachment_add_by_hand)->Unit(benchmark::kMillisecond);

void BM_attachment_get_data(benchmark::State& state)
{
  Attachment_file& file = attachment_file();
  // Filling the table and listing the attachments happen before the loop, so only the get_data
  // calls and their summing are timed.
  add_ours(file);
  Query_filter all;
  Cursor cursor = file.wells->query(all);
  cursor.next();
  const std::vector<Attachment> listed = cursor.get_attachments();
  for (auto _ : state) {
    std::size_t total = 0;
    for (const Attachment& attachment : listed)
      total += attachment.get_data().size();
    benchmark::DoNotOptimize(total);
  }
  file.db->execute_sql_("delete from Wells__ATTACH");
}
BENCHMARK(BM_attachment_get_data)->Unit(benchmark::kMillisecond);

void BM_attachment_select_by_hand(benchmark::State& state)
{
  Attachment_file& file = attachment_file();
  add_ours(file);
  sqlite3* db = handle_of(*file.db);
  std::vector<long long> ids;
  {
    // The ids are gathered before timing, as the list of attachments is in the benchmark above.
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "select ATTACHMENTID from Wells__ATTACH", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
      ids.push_back(sqlite3_column_int64(list, 0));
    sqlite3_finalize(list);
  }
  for (auto _ : state) {
    std::size_t total = 0;
    for (long long id : ids) {
      // Prepared and finalized anew for each blob, so the time covers 1,000 separate lookups by
      // key and not one statement reused.
      sqlite3_stmt* select = nullptr;
      sqlite3_prepare_v2(db, "select DATA from Wells__ATTACH where ATTACHMENTID = ?", -1, &select,
                         nullptr);
      sqlite3_bind_int64(select, 1, id);
      if (sqlite3_step(select) == SQLITE_ROW) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(select, 0));
        // The column's pointer is valid only until the statement is stepped, reset or finalized,
        // so the bytes are copied out, which also gives the caller a vector of its own.
        std::vector<unsigned char> copy(bytes, bytes + sqlite3_column_bytes(select, 0));
        total += copy.size();
      }
      sqlite3_finalize(select);
    }
    benchmark::DoNotOptimize(total);
  }
  file.db->execute_sql_("delete from Wells__ATTACH");
}
BENCHMARK(BM_attachment_select_by_hand)->Unit(benchmark::kMillisecond);

} // namespace
