// The flat-file driver over an object-edit directory: opening, edits and
// their refusals, lookups, and the object-edit definitions winning over the
// built-in ones in the database stack.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in flatfile_driver_test.cpp.

#include <gtest/gtest.h>

#include "flatfile_driver_fixture.h"

namespace {

// Searches from several threads while another thread edits the tables.
TEST(PeFlatFileDriver_concurrency, SearchesWhileEditing) {
  Temp_dir t;
  spit(t.path / "gcs.txt", kGcs);
  Ff_db d(t.path.string(), true);
  ASSERT_EQ(d.open(), 0);
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&d] {
      pe_db_rec_t rec;
      const int32_t code = 4269;
      for (int n = 0; n < 2000; ++n) {
        EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
        d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ);
      }
    });
  }
  for (int n = 0; n < 500; ++n) {
    pe_db_rec_t r = geogcs_record(100000 + n, ("GCS_" + std::to_string(n)).c_str());
    d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, nullptr);
  }
  for (auto &r : readers) r.join();
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 502);
}

}  // namespace
