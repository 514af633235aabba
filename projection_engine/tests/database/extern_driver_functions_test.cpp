// The external database driver's twelve functions called by name on a
// database record over the test definition library, and the driver record
// pointing at exactly those functions.
#include "db_test_support.h"
#include "internal/pe_db_extern.h"
#include "pe/pe.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

class ExternDriverFunctions : public CleanStack {
 protected:
  void SetUp() override {
    CleanStack::SetUp();
    pe_database_libdir_set(PE_TEST_DBLIB_DIR);
  }
  void TearDown() override {
    pe_database_libdir_set("");
    CleanStack::TearDown();
  }
  // A record naming the test library; opened by the caller.
  static pe_db_t record(uint32_t flags, const char *name = "testlib") {
    pe_db_t db;
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.name, sizeof db.name, "%s", name);
    db.flags = flags;
    db.objtypes = PE_DB_ALL_TYPES;
    return db;
  }
};

TEST_F(ExternDriverFunctions, TheRecordSlotsAreTheNamedFunctions) {
  const pe_db_vector_t *v = pe_db_extern_vector();
  EXPECT_EQ(v, &pe_db_extern_vector_tbl);
  EXPECT_EQ(v->open, &pe_db_extern_open);
  EXPECT_EQ(v->close, &pe_db_extern_close);
  EXPECT_EQ(v->mask, &pe_db_extern_mask);
  EXPECT_EQ(v->create, &pe_db_extern_create);
  EXPECT_EQ(v->del, &pe_db_extern_delete);
  EXPECT_EQ(v->flush, &pe_db_extern_flush);
  EXPECT_EQ(v->addrec, &pe_db_extern_addrec);
  EXPECT_EQ(v->updrec, &pe_db_extern_updrec);
  EXPECT_EQ(v->delrec, &pe_db_extern_delrec);
  EXPECT_EQ(v->count, &pe_db_extern_count);
  EXPECT_EQ(v->index, &pe_db_extern_index);
  EXPECT_EQ(v->search, &pe_db_extern_search);
}

// Reading: open narrows the mask to what the library holds; count, index
// and search answer from the library, in every cache mode; close leaves a
// record that answers nothing.
TEST_F(ExternDriverFunctions, ReadThroughTheNamedFunctions) {
  for (uint32_t mode :
       {0u, static_cast<uint32_t>(PE_DB_FLAG_LOADDATA), static_cast<uint32_t>(PE_DB_FLAG_LOADLAZY)}) {
    SCOPED_TRACE(mode);
    pe_db_t db = record(mode);
    pe_errext_t err{};
    ASSERT_EQ(pe_db_extern_open(&db, &err), 0) << err.message;
    EXPECT_EQ(pe_db_extern_mask(&db), static_cast<uint32_t>(PE_TYPE_GEOGCS));
    EXPECT_EQ(pe_db_extern_count(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 2);
    EXPECT_EQ(pe_db_extern_count(&db, PE_TYPE_PROJCS, PE_DB_REC_OBJ), 0);
    pe_db_rec_t rec;
    ASSERT_EQ(pe_db_extern_index(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 1, &rec), 0);
    EXPECT_STREQ(rec.name, "GCS_Library_Custom");
    EXPECT_EQ(pe_db_extern_index(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 2, &rec), -1);
    const int32_t code = 4326, missing = 5;
    ASSERT_EQ(pe_db_extern_search(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
    EXPECT_STREQ(rec.name, "GCS_WGS_1984_Library");
    EXPECT_EQ(pe_db_extern_search(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &missing, PE_DB_KEY_CODE, &rec), -1);
    pe_db_extern_close(&db);
    EXPECT_EQ(db.handle, nullptr);
    EXPECT_EQ(pe_db_extern_count(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 0);
    EXPECT_EQ(pe_db_extern_search(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), -1);
    pe_db_extern_close(&db);  // a second close is harmless
  }
}

// Writing: each of the six write functions is refused (502) on a database
// opened for reading and reaches the library on one opened for writing.
TEST_F(ExternDriverFunctions, WritesNeedTheWriteFlag) {
  for (uint32_t flags : {0u, static_cast<uint32_t>(PE_DB_FLAG_WRITE)}) {
    SCOPED_TRACE(flags);
    pe_db_t db = record(flags);
    pe_errext_t err{};
    ASSERT_EQ(pe_db_extern_open(&db, &err), 0) << err.message;
    pe_db_rec_t rec;
    ASSERT_EQ(pe_db_extern_index(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 0, &rec), 0);
    const int32_t code = 204001;
    const int expected = flags ? 0 : -1;
    const int results[] = {
        pe_db_extern_create(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &err),
        pe_db_extern_delete(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &err),
        pe_db_extern_flush(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &err),
        pe_db_extern_addrec(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &rec, &err),
        pe_db_extern_updrec(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &rec, &err),
        pe_db_extern_delrec(&db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, &err),
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(results[i], expected) << "write function " << i;
    EXPECT_EQ(err.number, flags ? 0 : 502);
    pe_db_extern_close(&db);
  }
}

// Opening refuses a name that would load a library from elsewhere than the
// library folder, and a library that is not there.
TEST_F(ExternDriverFunctions, OpenRefusesWhatItCannotLoad) {
  for (const char *name : {"../testlib", "sub/testlib", "no_such_library"}) {
    SCOPED_TRACE(name);
    pe_db_t db = record(0, name);
    pe_errext_t err{};
    EXPECT_EQ(pe_db_extern_open(&db, &err), -1);
    EXPECT_NE(err.number, 0);
    EXPECT_EQ(db.handle, nullptr);
  }
}

}  // namespace
