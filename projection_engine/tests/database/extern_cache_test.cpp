// The external database driver over the test definition library: the same
// answers with and without each cache mode, the library unloaded after a
// full load, lazy caching on the first hit, and the refusals around it.

#include <gtest/gtest.h>

#include "extern_cache_fixture.h"
#include "test_data_dir.h"

#include <filesystem>

namespace {

const std::string kLibPath = std::string(PE_TEST_DBLIB_DIR) + "/libpe_db_testlib.so";

bool library_loaded() {
  void *h = dlopen(kLibPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// Searches that reached the library since it was opened.
int library_searches() {
  void *h = dlopen(kLibPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return -1;
  auto fn = reinterpret_cast<int (*)()>(dlsym(h, "pe_test_dblib_searches"));
  const int n = fn ? fn() : -1;
  dlclose(h);
  return n;
}

class PeExternCache : public CleanStack {
 protected:
  void SetUp() override {
    CleanStack::SetUp();
    pe_database_libdir_set(PE_TEST_DBLIB_DIR);
  }
  void TearDown() override {
    pe_database_libdir_set(nullptr);
    CleanStack::TearDown();
  }
};

TEST_F(PeExternCache, EveryModeGivesTheSameAnswers) {
  for (uint32_t mode :
       {0u, static_cast<uint32_t>(PE_DB_FLAG_LOADDATA), static_cast<uint32_t>(PE_DB_FLAG_LOADLAZY)}) {
    SCOPED_TRACE(mode);
    Extern_db d(mode, "rows=20 text");
    ASSERT_EQ(d.open(), 0) << d.err.message;
    EXPECT_EQ(d.db.objtypes, static_cast<uint32_t>(PE_TYPE_GEOGCS));
    EXPECT_EQ((d.db.flags & PE_DB_FLAG_CACHED) != 0, mode != 0);
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 22);
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_CHG), 1);
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_DEP), 0);
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_PROJCS, PE_DB_REC_OBJ), 0);

    pe_db_rec_t rec;
    ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 0, &rec), 0);
    EXPECT_STREQ(rec.name, "GCS_WGS_1984_Library");
    EXPECT_STREQ(rec.text, "a definition text");
    ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 21, &rec), 0);
    EXPECT_EQ(rec.data.geogcs.code, 300019);
    EXPECT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 22, &rec), -1);
    EXPECT_EQ(d.v->index(&d.db, PE_TYPE_PROJCS, PE_DB_REC_OBJ, 0, &rec), -1);

    const int32_t code = 204001, old_code = 4000, missing = 5;
    ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
    EXPECT_STREQ(rec.name, "GCS_Library_Custom");
    ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "gcs_row_3", PE_DB_KEY_NAME, &rec), 0);
    EXPECT_EQ(rec.data.geogcs.code, 300003);
    EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &missing, PE_DB_KEY_CODE, &rec), -1);
    ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_CHG, &old_code, PE_DB_KEY_OLDCODE, &rec), 0);
    EXPECT_EQ(rec.data.codechange.new_code, 4326);
    char key[PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN] = "WGS84";
    ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_SYN, key, PE_DB_KEY_SYNONYM, &rec), 0);
    EXPECT_STREQ(rec.data.synonym.name, "GCS_WGS_1984_Library");

    pe_db_rec_t add = rec;
    EXPECT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &add, &d.err), -1);
    EXPECT_EQ(d.err.number, 502);
  }
}

TEST_F(PeExternCache, FullLoadUnloadsTheLibrary) {
  ASSERT_FALSE(library_loaded());
  {
    // Position 1 fails in the library: the cache keeps what it read, and no
    // later call goes to the unloaded library.
    Extern_db d(PE_DB_FLAG_LOADDATA, "rows=3 failpos");
    ASSERT_EQ(d.open(), 0) << d.err.message;
    EXPECT_FALSE(library_loaded());
    EXPECT_EQ(d.db.flags & PE_DB_FLAG_SERIAL, 0u);
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 4);
    pe_db_rec_t rec;
    EXPECT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 3, &rec), 0);
    EXPECT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 4, &rec), -1);
    const int32_t skipped = 204001;
    EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &skipped, PE_DB_KEY_CODE, &rec), -1);
    EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "GCS_Row_2", PE_DB_KEY_NAME, &rec), 0);
  }
  {
    // Geocentric records, whose data part is not a multiple of 8 bytes,
    // cached beside geographic ones with their texts.
    Extern_db d(PE_DB_FLAG_LOADDATA, "xyz text");
    ASSERT_EQ(d.open(), 0) << d.err.message;
    EXPECT_EQ(d.db.objtypes, static_cast<uint32_t>(PE_TYPE_GEOGCS | PE_TYPE_GEOXYZCS));
    pe_db_rec_t rec;
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOXYZCS, PE_DB_REC_OBJ, i, &rec), 0);
      EXPECT_EQ(rec.data.geoxyzcs.code, 4978 + i);
      EXPECT_STREQ(rec.text, "a geocentric text");
    }
    const int32_t code = 4979;
    ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOXYZCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
    EXPECT_STREQ(rec.name, "XYZ_1");
  }
  {
    // Negative library counts cache nothing and still open.
    Extern_db d(PE_DB_FLAG_LOADDATA, "negcount");
    ASSERT_EQ(d.open(), 0) << d.err.message;
    EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 0);
  }
  {
    // A database open for writing never caches and serialises its calls.
    Extern_db d(PE_DB_FLAG_LOADDATA | PE_DB_FLAG_WRITE);
    ASSERT_EQ(d.open(), 0) << d.err.message;
    EXPECT_TRUE(library_loaded());
    EXPECT_EQ(d.db.flags & (PE_DB_FLAG_CACHED | PE_DB_FLAG_LOADDATA | PE_DB_FLAG_SERIAL),
              static_cast<uint32_t>(PE_DB_FLAG_SERIAL));
    pe_db_rec_t rec{};
    EXPECT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &rec, &d.err), 0);
  }
  EXPECT_FALSE(library_loaded());
}

TEST_F(PeExternCache, LazyCacheFillsOnTheFirstHit) {
  Extern_db d(PE_DB_FLAG_LOADLAZY, "rows=5");
  ASSERT_EQ(d.open(), 0) << d.err.message;
  ASSERT_TRUE(library_loaded());
  pe_db_rec_t rec;
  const int32_t code = 300002;
  ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
  EXPECT_EQ(library_searches(), 1);
  ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
  ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "gcs_row_2", PE_DB_KEY_NAME, &rec), 0);
  EXPECT_EQ(library_searches(), 1);
  EXPECT_STREQ(rec.name, "GCS_Row_2");
  // An index fills the vector completely; a miss is then answered without
  // the library.
  ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 6, &rec), 0);
  EXPECT_EQ(rec.data.geogcs.code, 300004);
  const int32_t missing = 5;
  EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &missing, PE_DB_KEY_CODE, &rec), -1);
  EXPECT_EQ(library_searches(), 1);
}

TEST_F(PeExternCache, FailedOpensLeaveNothingOpen) {
  char dir[] = "/tmp/pe_extern_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // A real library without the export.
  const std::string lib = std::string(dir) + "/libnoexport.so";
  // A link's target is read from the link's folder: the library's path from
  // the tests' folder is made absolute first.
  ASSERT_EQ(symlink(std::filesystem::absolute(kLibPath).c_str(),
                    (std::string(dir) + "/libpe_db_testlib.so").c_str()),
            0);
  void *libm = dlopen("libm.so.6", RTLD_NOW);
  ASSERT_NE(libm, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(dlsym(libm, "cos"), &info), 0);
  ASSERT_EQ(symlink(info.dli_fname, lib.c_str()), 0);
  dlclose(libm);
  pe_database_libdir_set(dir);
  {
    Extern_db d(0, "", "noexport");
    EXPECT_EQ(d.open(), -1);
    EXPECT_EQ(d.err.number, 508);
    EXPECT_STREQ(d.err.message, "Cannot find entry point: pe_database_vector");
    EXPECT_EQ(d.db.handle, nullptr);
  }
  {
    setenv("PE_TEST_DBLIB_NULL", "1", 1);
    Extern_db d(PE_DB_FLAG_LOADDATA, "");
    EXPECT_EQ(d.open(), -1);
    unsetenv("PE_TEST_DBLIB_NULL");
    EXPECT_EQ(d.err.number, 511);
    EXPECT_EQ(d.db.handle, nullptr);
  }
  {
    Extern_db d(0, "");
    d.db.name[0] = '\0';
    EXPECT_EQ(d.open(), -1);
    EXPECT_EQ(d.err.number, 503);
  }
  {
    // "testlib" is found as libpe_db_testlib.so in the library directory.
    Extern_db d(PE_DB_FLAG_NOUNLOAD, "");
    EXPECT_EQ(d.open(), 0);
  }
  EXPECT_TRUE(library_loaded());  // "nounload" kept it
  unlink(lib.c_str());
  unlink((std::string(dir) + "/libpe_db_testlib.so").c_str());
  rmdir(dir);
}

}  // namespace
