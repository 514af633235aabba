// The external database driver over the test definition library: the same
// answers with and without each cache mode, the library unloaded after a
// full load, lazy caching on the first hit, and the refusals around it.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in extern_cache_test.cpp.

#include <gtest/gtest.h>

#include "extern_cache_fixture.h"
#include "test_data_dir.h"

namespace {

// Lazy insertions from several threads at once: the cache's lock keeps
// every answer whole.
TEST(PeExternCache_concurrency, LazySearchesFromManyThreads) {
  pe_database_libdir_set(PE_TEST_DBLIB_DIR);
  {
    Extern_db d(PE_DB_FLAG_LOADLAZY, "rows=200");
    ASSERT_EQ(d.open(), 0) << d.err.message;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&d, t] {
        pe_db_rec_t rec;
        for (int i = 0; i < 200; ++i) {
          const int32_t code = 300000 + (i * 7 + t * 13) % 200;
          ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
          ASSERT_EQ(rec.data.geogcs.code, code);
          if (t == 0 && i == 100) {
            ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 150, &rec), 0);
          }
          ASSERT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 202);
        }
      });
    }
    for (auto &th : threads) th.join();
  }
  pe_database_libdir_set(nullptr);
}

}  // namespace
