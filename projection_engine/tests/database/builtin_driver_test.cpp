// The built-in driver through its driver record: opening, counts, index and
// search by record kind, and the refused writes.
#include "db_test_support.h"
#include "pe/pe_object.h"
#include "tables/builtin_tables.h"

#include <cstring>

namespace {

class BuiltinDriver : public CleanStack {
 protected:
  void SetUp() override {
    CleanStack::SetUp();
    std::memset(&db_, 0, sizeof db_);
    db_.objtypes = PE_DB_ALL_TYPES;
    ASSERT_EQ(v_->open(&db_, nullptr), 0);
  }
  const pe_db_vector_t *v_ = pe_db_builtin_vector();
  pe_db_t db_;
  pe_db_rec_t rec_;
};

TEST_F(BuiltinDriver, OpenNarrowsTheTypesAndRefusesWriting) {
  EXPECT_EQ(db_.objtypes, 0x778FFFFu);
  EXPECT_STREQ(db_.path, "builtin");
  EXPECT_EQ(db_.flags & 0xCu, 0xCu);
  pe_db_t w;
  std::memset(&w, 0, sizeof w);
  w.flags = PE_DB_FLAG_WRITE;
  pe_errext_t err;
  EXPECT_EQ(v_->open(&w, &err), -1);
  EXPECT_EQ(err.number, 502);
  EXPECT_EQ(err.category, 32);
  EXPECT_STREQ(err.message, "Database is read-only");
  EXPECT_STREQ(err.function, "builtin");
  EXPECT_EQ(v_->open(nullptr, &err), -1);
}

TEST_F(BuiltinDriver, WritesReportReadOnly) {
  // The driver calls keep the most severe report, so start from an empty one.
  pe_errext_t err;
  pe_err_clear(&err);
  EXPECT_EQ(v_->addrec(&db_, 0x1, 1, &rec_, &err), -1);
  EXPECT_EQ(err.number, 502);
  EXPECT_EQ(v_->create(&db_, 0x1, 1, &err), -1);
  EXPECT_EQ(v_->delrec(&db_, 0x1, 1, &rec_, &err), -1);
  EXPECT_EQ(v_->flush(&db_, 0x1, 1, &err), -1);
}

TEST_F(BuiltinDriver, Counts) {
  EXPECT_EQ(v_->count(&db_, 0x1, 1), pe_obj_geogcs_data_tbl.count);
  EXPECT_EQ(v_->count(&db_, 0x4, 1), 0);
  EXPECT_EQ(v_->count(&db_, 0x10000, 1), -1);
  EXPECT_EQ(v_->count(&db_, 0x1000, 1), 14);
  EXPECT_EQ(v_->count(&db_, 0x4000, 1), 76);
  EXPECT_EQ(v_->count(&db_, 0x8000, 1), 44);
  EXPECT_EQ(v_->count(&db_, 0x1, 2), pe_obj_geogcs_codechange_tbl.count);
  EXPECT_EQ(v_->count(&db_, 0x1, 4), pe_obj_geogcs_deprecated_tbl.count);
  EXPECT_GT(v_->count(&db_, 0x1, 8), 0);
  EXPECT_EQ(v_->count(&db_, 0x200000, 1), pe_obj_prjs_tbl.count);
  EXPECT_EQ(v_->count(&db_, 0x400000, 1), pe_obj_desc_tbl.count);
}

TEST_F(BuiltinDriver, SearchByCodeAndByName) {
  const int32_t code = 4326;
  std::memset(&rec_, 0, sizeof rec_);
  ASSERT_EQ(v_->search(&db_, 0x1, 1, &code, 1, &rec_), 0);
  EXPECT_STREQ(rec_.name, "GCS_WGS_1984");
  EXPECT_EQ(rec_.data.geogcs.code, 4326);
  EXPECT_EQ(rec_.data.geogcs.datum, 6326);
  EXPECT_EQ(rec_.data.geogcs.primem, 8901);
  EXPECT_EQ(rec_.data.geogcs.unit, 9102);
  EXPECT_EQ(rec_.status, 4);
  EXPECT_STREQ(rec_.auth_name, "EPSG");
  EXPECT_STREQ(rec_.auth_version, "8.2.6");

  const int32_t missing = 4325;
  EXPECT_EQ(v_->search(&db_, 0x1, 1, &missing, 1, &rec_), -1);

  pe_db_rec_t by_name;
  std::memset(&by_name, 0, sizeof by_name);
  ASSERT_EQ(v_->search(&db_, 0x1, 1, "gcs wgs 1984", 2, &by_name), 0);
  EXPECT_EQ(by_name.data.geogcs.code, 4326);

  // Methods are made from their compiled list, never from records.
  const int32_t ntv2 = 9615;
  EXPECT_EQ(v_->search(&db_, 0x1000, 1, &ntv2, 1, &rec_), -1);
  EXPECT_EQ(v_->search(&db_, 0x200000, 1, &code, 1, &rec_), -1);
  EXPECT_EQ(v_->search(&db_, 0x1, 1, nullptr, 1, &rec_), -1);
}

TEST_F(BuiltinDriver, RecordKinds) {
  const int32_t dead = 4635;
  ASSERT_EQ(v_->search(&db_, 0x1, 4, &dead, 1, &rec_), 0);
  EXPECT_EQ(rec_.data.deprecated.status, 64);
  EXPECT_EQ(v_->search(&db_, 0x1, 4, &dead, 2, &rec_), -1);

  const int32_t old_code = 102100, new_code = 3857;
  ASSERT_EQ(v_->search(&db_, 0x2, 2, &old_code, 6, &rec_), 0);
  EXPECT_EQ(rec_.data.codechange.new_code, 3857);
  ASSERT_EQ(v_->search(&db_, 0x2, 2, &new_code, 7, &rec_), 0);
  EXPECT_EQ(rec_.data.codechange.old_code, 102100);

  char key[96] = {};
  std::strcpy(key, "Decimal Degree");
  std::strcpy(key + 80, "Oracle");
  ASSERT_EQ(v_->search(&db_, 0x200, 8, key, 4, &rec_), 0);
  EXPECT_STREQ(rec_.data.synonym.name, "Degree");
  EXPECT_STREQ(rec_.data.synonym.context, "Oracle");
  EXPECT_EQ(v_->search(&db_, 0x200, 8, key, 1, &rec_), -1);

  const int32_t desc_key[2] = {0x1, 4326};
  std::memset(&rec_, 0, sizeof rec_);
  ASSERT_EQ(v_->search(&db_, 0x400000, 1, desc_key, 3, &rec_), 0);
  EXPECT_EQ(utf8(rec_.data.description.text), "WGS 1984");
  const int32_t prj_key[2] = {0x4000, 43004};
  ASSERT_EQ(v_->search(&db_, 0x400000, 1, prj_key, 3, &rec_), 0);
  EXPECT_EQ(utf8(rec_.data.description.text), "Mercator");
}

TEST_F(BuiltinDriver, IndexGivesEveryKind) {
  std::memset(&rec_, 0, sizeof rec_);
  ASSERT_EQ(v_->index(&db_, 0x200000, 1, 0, &rec_), 0);
  EXPECT_EQ(rec_.data.areainfo.code, 4143);
  EXPECT_EQ(rec_.data.areainfo.type, 1);
  EXPECT_EQ(utf8(rec_.data.areainfo.name), "Abidjan 1987");
  EXPECT_EQ(utf8(rec_.data.areainfo.path), "Geographic Coordinate Systems/Africa");
  EXPECT_EQ(rec_.status, 4);

  ASSERT_EQ(v_->index(&db_, 0x1, 1, 0, &rec_), 0);
  EXPECT_EQ(rec_.data.geogcs.code, static_cast<const pe_db_builtin_geogcs_row_t *>(pe_obj_geogcs_data_tbl.rows)->code);
  ASSERT_EQ(v_->index(&db_, 0x1, 8, 0, &rec_), 0);
  EXPECT_NE(rec_.data.synonym.synonym[0], '\0');
  EXPECT_EQ(v_->index(&db_, 0x1, 1, pe_obj_geogcs_data_tbl.count, &rec_), -1);
  EXPECT_EQ(v_->index(&db_, 0x1, 1, -1, &rec_), -1);
  EXPECT_EQ(v_->index(&db_, 0x1000, 1, 0, &rec_), -1);
  EXPECT_EQ(v_->index(&db_, 0x1, 1, 0, nullptr), -1);
}

}  // namespace
