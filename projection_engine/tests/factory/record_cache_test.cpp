// Lookups by code answered from the factory's record cache must be the
// lookups themselves: the same bytes as a search gives, and every change of
// the stack (switches, masks, other databases) seen at once.
#include "../database/db_test_support.h"
#include "pe/pe_geogcs.h"
#include "test_data_dir.h"

#include <cstring>
#include <string>

namespace {

class Record_cache : public CleanStack {
 protected:
  void TearDown() override {
    CleanStack::TearDown();
    pe_database_libdir_set(nullptr);
  }
  static std::string geogcs_name(int code) {
    pe_db_rec_t rec;
    return pe_factory_find_by_code(PE_TYPE_GEOGCS, code, &rec) == PE_TYPE_GEOGCS ? rec.name : "";
  }
};

TEST_F(Record_cache, a_cached_lookup_gives_the_bytes_of_the_first) {
  const struct {
    int type, code, found;
  } cases[] = {
      {PE_TYPE_GEOGCS, 4326, PE_TYPE_GEOGCS},
      {PE_TYPE_PROJCS, 32633, PE_TYPE_PROJCS},
      {PE_TYPE_COORDSYS, 3857, PE_TYPE_PROJCS},
      {PE_TYPE_COORDSYS, 4267, PE_TYPE_GEOGCS},
      {PE_TYPE_UNIT, 9001, PE_TYPE_LINUNIT},
      {PE_TYPE_UNIT, 9102, PE_TYPE_ANGUNIT},
      {PE_TYPE_HVDATUM, 6326, PE_TYPE_DATUM},
      {PE_TYPE_PROJCS, 2063, PE_TYPE_PROJCS},  // code change
      {PE_TYPE_DATUM, 1143, PE_TYPE_DATUM},
      {PE_TYPE_SPHEROID, 7006, PE_TYPE_SPHEROID},  // deprecated
      {PE_TYPE_PROJECTION, 43006, PE_TYPE_PROJECTION},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", code " + std::to_string(c.code));
    pe_db_rec_t first, again;
    // Stale bytes in the caller's records must not show through either way.
    std::memset(&first, 0x5a, sizeof first);
    std::memset(&again, 0xa5, sizeof again);
    ASSERT_EQ(pe_factory_find_by_code(c.type, c.code, &first), c.found);
    ASSERT_EQ(pe_factory_find_by_code(c.type, c.code, &again), c.found);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    EXPECT_EQ(again.code_asked, c.code);
  }
  pe_db_rec_t rec;
  EXPECT_EQ(pe_factory_find_by_code(PE_TYPE_PROJCS, 2063, &rec), PE_TYPE_PROJCS);
  EXPECT_EQ(rec.data.projcs.code, 3461);
  EXPECT_EQ(rec.status, PE_STATUS_CODECHANGE);
  // A miss is not kept: it stays a miss and leaves a cleared record.
  for (int i = 0; i < 2; ++i) {
    std::memset(&rec, 0x5a, sizeof rec);
    EXPECT_EQ(pe_factory_find_by_code(PE_TYPE_GEOGCS, 4325, &rec), 0);
    EXPECT_EQ(rec.name[0], '\0');
    EXPECT_EQ(rec.dbid, 0);
  }
}

TEST_F(Record_cache, changes_of_the_stack_reach_codes_found_before) {
  pe_factory_init(nullptr, 1);
  ASSERT_EQ(geogcs_name(4326), "GCS_WGS_1984");
  ASSERT_EQ(geogcs_name(4326), "GCS_WGS_1984");
  const int builtin = pe_database_id(0);

  pe_database_enable(builtin, 0);
  EXPECT_EQ(geogcs_name(4326), "");
  pe_database_enable(builtin, 1);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");

  // Masks changed on the open database itself.
  pe_db_t *db = pe_factory_database_find(builtin);
  ASSERT_NE(db, nullptr);
  db->objtypes &= ~static_cast<uint32_t>(PE_TYPE_GEOGCS);
  EXPECT_EQ(geogcs_name(4326), "");
  db->objtypes |= PE_TYPE_GEOGCS;
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");

  // A newer database of another kind answers first, cache or not.
  pe_database_libdir_set(PE_TEST_DBLIB_DIR);
  pe_db_desc_t d;
  ASSERT_EQ(pe_database_name_parse(&d, "testlib", 0, 0), 0);
  const int lib = pe_database_open(&d, nullptr);
  ASSERT_GT(lib, 0);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984_Library");
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984_Library");
  pe_database_close(lib);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");

  // A new stack starts afresh.
  pe_factory_uninit();
  pe_factory_init("-", 1);
  EXPECT_EQ(geogcs_name(4326), "");
}

}  // namespace
