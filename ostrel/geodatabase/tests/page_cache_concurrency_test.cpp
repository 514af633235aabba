// Searches by area from several threads at once on one connection, as map
// layers drawing in parallel make them: the page cache grows once, and a
// size the caller sets meanwhile on another thread is the one that stays.
#include "storage_fixture.h"

#include "geodatabase/database_command.h"
#include "geodatabase/sqlite_database.h"

#include "geodatabase/geometry_convert.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Type = Database_command::Type;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

constexpr int thread_count = 4;
constexpr int searches_per_thread = 40;

// The comparisons include the edges, so a point whose x equals xmin or xmax is found. The join
// relies on the R-tree id being the point's oid.
const char* const indexed_sql =
    "select T.oid, T.shape from T join rtree_T_shape r on r.id = T.oid where r.maxx >= :xmin "
    "and r.minx <= :xmax and r.maxy >= :ymin and r.miny <= :ymax";

std::unique_ptr<Database_command> command(std::shared_ptr<Database>& db, const std::string& sql)
{
  auto c = db->create_database_command_();
  c->set_sql(sql);
  c->set_geometry_storage(Geometry_storage::geopackage);
  c->set_spatial_ref(Spatial_ref::initialize(Geometry::Spatial_reference::create(4326)));
  c->set_oid_field("oid");
  return c;
}

// A table of 100 points on a line, with its R-tree.
std::shared_ptr<Database> indexed_points()
{
  auto db = Sqlite::create_temp_database(true, 4096);
  db->execute_sql_("create table T(oid integer primary key, shape geometryblob);"
                   "create virtual table rtree_T_shape using rtree(id, minx, maxx, miny, maxy)");
  auto insert = command(db, "insert into T values (?, ?)");
  insert->prepare(Type::plain, nullptr);
  for (int i = 1; i <= 100; ++i) {
    insert->bind(1, static_cast<long long>(i));
    insert->bind_geometry(2, std::make_shared<Geometry::Point>(i, 0), false);
    insert->execute();
    insert->reset();
    // No trigger keeps the R-tree in step, so the box is written by hand. Its id must equal the
    // oid just inserted. The point (7, 0) gets minx = maxx = 7 and miny = maxy = 0.
    db->execute_sql_("insert into rtree_T_shape values (" + std::to_string(i) + ", " +
                     std::to_string(i) + ", " + std::to_string(i) + ", 0, 0)");
  }
  return db;
}

TEST(Page_cache_concurrency, searches_at_once_grow_the_cache_and_keep_a_size_set_meanwhile)
{
  // A new database for each pass, so the size set in one cannot show up in the other.
  for (const bool set_meanwhile : {false, true}) {
    SCOPED_TRACE(set_meanwhile);
    auto db = indexed_points();
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
      threads.emplace_back([&db, &wrong, &go, t] {
        // Waiting here until all threads exist makes the searches overlap. Otherwise the first
        // thread could be done before the last one starts.
        while (!go.load())
          std::this_thread::yield();
        for (int i = 0; i < searches_per_thread; ++i) {
          auto c = command(db, indexed_sql);
          c->set_spatial_index("rtree_T_shape");
          c->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
          // The remainder is 0 to 89, so from is 1 to 90 and from + 9 is at most 99, within the
          // 100 points. With t = 2 and i = 10, 90 % 90 = 0 and the search covers x 1 to 10: ten
          // rows.
          const int from = 1 + (t * searches_per_thread + i) % 90;
          c->set_search_geometry(std::make_shared<Geometry::Envelope>(from, -1, from + 9, 1),
                                 nullptr);
          c->prepare(Type::query, nullptr);
          int rows = 0;
          while (c->next())
            ++rows;
          if (rows != 10)
            ++wrong;
        }
      });
    go.store(true);
    // This may land before, between or after the searches; 123 must remain in each case.
    if (set_meanwhile)
      db->set_cache_size(123);
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(0, wrong.load());
    // SQLite reports a positive cache_size in pages and a negative one in KiB, so -16384 is 16
    // MiB.
    EXPECT_EQ(set_meanwhile ? "123" : "-16384",
              query_text(connection_of(db).handle(), "pragma cache_size"));
  }
}

} // namespace
