// Rows of a cache's sources: page imports with their spatial-reference
// check and replacement, edits under the service's capabilities, the
// notifications listeners receive (held back by a bulk transaction), the
// cached row count, and an importing and a reading thread on one file.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in data_source_test.cpp.

#include "data_source_fixture.h"

using namespace feature_cache_test;

using namespace Wexo_ostrel;

namespace {

// An importing thread and a reading thread on one cache: the reader holds
// the connection lock while its cursor lives, the importer's bulk
// transactions hold it from start to commit.
class Data_source_concurrency : public Data_source_rows {
protected:
  // Imports pages of rows into the wells, one bulk transaction a page,
  // while another thread reads read_from whole again and again, holding
  // its connection lock while its cursor lives. A transaction is never
  // seen half done: every read counts whole pages. What the reader found
  // wrong, or nothing.
  std::string read_beside_imports(Feature_cache::Feature_source& read_from, int pages,
                                  int rows_a_page, const std::string& name)
  {
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::string failure;
    std::thread reader([&] {
      try {
        while (!done) {
          const auto connection = read_from.lock_connection();
          gdb::Query_filter filter;
          gdb::Cursor cursor = read_from.query(filter);
          int rows = 0;
          while (cursor.next())
            ++rows;
          if (rows % rows_a_page != 0)
            throw std::runtime_error("a page read half imported: " + std::to_string(rows));
          ++reads;
        }
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    for (int page = 0; page < pages; ++page) {
      Feature_cache::Transaction bulk(cache_);
      std::string text = "{\"features\":[";
      for (int i = 0; i < rows_a_page; ++i)
        text += std::string(i ? "," : "") + "{\"attributes\":{\"Name\":\"" + name +
                std::to_string(page) + "\"},\"geometry\":{\"x\":" + std::to_string(i) +
                ",\"y\":1}}";
      import_page(*wells_, text + "]}");
      bulk.commit();
      std::this_thread::yield();
    }
    while (reads.load() == 0 && failure.empty())
      std::this_thread::yield();
    done = true;
    reader.join();
    return failure;
  }
};

TEST_F(Data_source_concurrency, a_reader_sees_whole_pages_while_another_thread_imports)
{
  EXPECT_EQ(read_beside_imports(*wells_, 20, 10, "p"), "");
  EXPECT_EQ(wells_->get_row_count(), 200);
}

// A thread that opens a file twice gets one connection, which goes without
// SQLite's mutex: the second cache must take the first one's lock, or a
// reader through it and an importer through the first would use the
// connection at once.
TEST_F(Data_source_concurrency, a_second_cache_on_the_file_shares_the_connection_and_its_lock)
{
  const std::shared_ptr<Feature_cache> again = Feature_cache::open(file_, false);
  ASSERT_EQ(again->get_database(), cache_->get_database());
  ASSERT_EQ(again->get_connection_mutex_(), cache_->get_connection_mutex_());
  const std::shared_ptr<Feature_cache::Feature_source> wells = again->get_feature_sources().at(0);
  EXPECT_EQ(read_beside_imports(*wells, 10, 5, "q"), "");
  const auto connection = wells->lock_connection();
  EXPECT_EQ(wells->get_row_count(), 50);
}

} // namespace
