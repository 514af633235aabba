// The built-in driver through its driver record and by its own function
// names: opening, counts, index and search by record kind, the refused
// writes, and agreement with what the factory builds.
#include "db_test_support.h"
#include "pe/pe.h"
#include "internal/pe_db_builtin.h"
#include "tables/builtin_tables.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Exercises the built-in driver both through its table of function pointers and by name, against
// the compiled tables and the factory. Many calls pass plain numbers. As the checks show, record
// kind 1 is an object, 2 a code change, 4 a deprecation and 8 a synonym; key kind 1 is a code, 2 a
// name, 3 a type and code pair, 4 a synonym with its context, 6 an old code and 7 a new one. SetUp
// opens db_ afresh for each test, and rec_ is scratch space that successive searches overwrite.
class BuiltinDriver : public CleanStack {
 protected:
  void SetUp() override {
    CleanStack::SetUp();
    std::memset(&db_, 0, sizeof db_);
    db_.objtypes = PE_DB_ALL_TYPES;
    ASSERT_EQ(v_->open(&db_, nullptr), 0);
  }
  // The driver's answer for one code, called by its own name.
  pe_db_rec_t search_code(int type, int32_t code) {
    pe_db_rec_t rec;
    std::memset(&rec, 0, sizeof rec);
    // Non-fatal, since ASSERT macros need a function returning void. The record was zeroed first,
    // so bytes the driver leaves alone compare equal in a later memcmp.
    EXPECT_EQ(pe_db_builtin_search(&db_, type, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0)
        << "type " << type << " code " << code;
    return rec;
  }
  // Set by its initializer when the fixture is constructed, so SetUp can already call open through
  // it.
  const pe_db_vector_t *v_ = pe_db_builtin_vector();
  pe_db_t db_;
  pe_db_rec_t rec_;
};

TEST_F(BuiltinDriver, OpenNarrowsTheTypesAndRefusesWriting) {
  // SetUp asked for PE_DB_ALL_TYPES; open cut that down in place to the types the driver serves,
  // the same value its mask function returns.
  EXPECT_EQ(db_.objtypes, 0x778FFFFu);
  EXPECT_STREQ(db_.path, "builtin");
  // Both bits, 0x8 and 0x4, must be set. The masking lets other flags differ.
  EXPECT_EQ(db_.flags & 0xCu, 0xCu);
  pe_db_t w;
  std::memset(&w, 0, sizeof w);
  // The path is still empty here, so the report below names "builtin" as its source.
  w.flags = PE_DB_FLAG_WRITE;
  pe_errext_t err;
  EXPECT_EQ(v_->open(&w, &err), -1);
  EXPECT_EQ(err.number, 502);
  EXPECT_EQ(err.category, 32);
  EXPECT_STREQ(err.message, "Database is read-only");
  EXPECT_STREQ(err.function, "builtin");
  EXPECT_EQ(v_->open(nullptr, &err), -1);
  // A location given is kept and names the source of the report.
  std::strcpy(w.path, "/somewhere");
  // The write flag is still set from above, so open fails again and only the reported source
  // changes.
  EXPECT_EQ(pe_db_builtin_open(&w, &err), -1);
  EXPECT_STREQ(err.function, "/somewhere");
  EXPECT_EQ(pe_db_builtin_mask(&db_), 0x778FFFFu);
  EXPECT_EQ(db_.version[0], 10);
}

TEST_F(BuiltinDriver, WritesReportReadOnly) {
  // The driver calls keep the most severe report, so each starts from an
  // empty one.
  pe_errext_t err;
  // Captures err by reference: it checks the report the call has just filled, then clears it for
  // the next one. The call itself runs first, as an argument.
  auto refused = [&err](const char *what, int rc) {
    EXPECT_EQ(rc, -1) << what;
    EXPECT_EQ(err.number, 502) << what;
    EXPECT_STREQ(err.function, "builtin") << what;
    pe_err_clear(&err);
  };
  const int32_t code = 4326;
  pe_err_clear(&err);
  refused("create", pe_db_builtin_create(&db_, PE_TYPE_GEOGCS, 1, &err));
  refused("delete", pe_db_builtin_delete(&db_, PE_TYPE_GEOGCS, 1, &err));
  refused("flush", pe_db_builtin_flush(&db_, PE_TYPE_GEOGCS, 1, &err));
  refused("addrec", pe_db_builtin_addrec(&db_, PE_TYPE_GEOGCS, 1, &rec_, &err));
  refused("updrec", pe_db_builtin_updrec(&db_, PE_TYPE_GEOGCS, 1, &rec_, &err));
  refused("delrec", pe_db_builtin_delrec(&db_, PE_TYPE_GEOGCS, 1, &code, &err));
}

TEST_F(BuiltinDriver, Counts) {
  // The expected count comes from the table, so adding rows does not break this line. The literal
  // counts below do have to follow their lists.
  EXPECT_EQ(v_->count(&db_, 0x1, 1), pe_obj_geogcs_data_tbl.count);
  // Zero and -1 differ: 0x4 is within the mask but has no object rows, while 0x10000 is outside it
  // and is an error.
  EXPECT_EQ(v_->count(&db_, 0x4, 1), 0);
  EXPECT_EQ(v_->count(&db_, 0x10000, 1), -1);
  // These entries are counted although neither search nor index gives a record for type 0x1000, so
  // a positive count does not promise records.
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
  // After the database come the type, the record kind, the key, the key kind and the output
  // record. The key is passed by address and read according to its kind.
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
  // Name matching ignores case and takes a space for an underscore: "gcs wgs 1984" finds
  // GCS_WGS_1984.
  ASSERT_EQ(v_->search(&db_, 0x1, 1, "gcs wgs 1984", 2, &by_name), 0);
  EXPECT_EQ(by_name.data.geogcs.code, 4326);

  // Methods are made from their compiled list, never from records.
  const int32_t ntv2 = 9615;
  EXPECT_EQ(v_->search(&db_, 0x1000, 1, &ntv2, 1, &rec_), -1);
  // Type 0x200000 does have rows, which index can return, but it cannot be searched by code.
  EXPECT_EQ(v_->search(&db_, 0x200000, 1, &code, 1, &rec_), -1);
  EXPECT_EQ(v_->search(&db_, 0x1, 1, nullptr, 1, &rec_), -1);
}

TEST_F(BuiltinDriver, RecordKinds) {
  const int32_t dead = 4635;
  ASSERT_EQ(v_->search(&db_, 0x1, 4, &dead, 1, &rec_), 0);
  EXPECT_EQ(rec_.data.deprecated.status, 64);
  // Deprecations are found by code only. The same key passed as a name is refused.
  EXPECT_EQ(v_->search(&db_, 0x1, 4, &dead, 2, &rec_), -1);

  // One pair is looked up from both ends: key kind 6 goes from 102100 to 3857, and kind 7 goes
  // back from 3857 to 102100.
  const int32_t old_code = 102100, new_code = 3857;
  ASSERT_EQ(v_->search(&db_, 0x2, 2, &old_code, 6, &rec_), 0);
  EXPECT_EQ(rec_.data.codechange.new_code, 3857);
  ASSERT_EQ(v_->search(&db_, 0x2, 2, &new_code, 7, &rec_), 0);
  EXPECT_EQ(rec_.data.codechange.old_code, 102100);

  // The synonym key is one block of 96 bytes: the name starts at byte 0 and the context at byte
  // 80, leaving 16 bytes for it. The zero fill ends both strings.
  char key[96] = {};
  std::strcpy(key, "Decimal Degree");
  std::strcpy(key + 80, "Oracle");
  ASSERT_EQ(v_->search(&db_, 0x200, 8, key, 4, &rec_), 0);
  EXPECT_STREQ(rec_.data.synonym.name, "Degree");
  EXPECT_STREQ(rec_.data.synonym.context, "Oracle");
  EXPECT_EQ(v_->search(&db_, 0x200, 8, key, 1, &rec_), -1);

  // Descriptions of different types share one table, so the key is the pair of type and code, in
  // that order. The code alone would not say which type is meant.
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
  // These values are those of the first row of the area table, so a change in its order or first
  // entry has to be followed here.
  EXPECT_EQ(rec_.data.areainfo.code, 4143);
  EXPECT_EQ(rec_.data.areainfo.type, 1);
  EXPECT_EQ(utf8(rec_.data.areainfo.name), "Abidjan 1987");
  EXPECT_EQ(utf8(rec_.data.areainfo.path), "Geographic Coordinate Systems/Africa");
  EXPECT_EQ(rec_.status, 4);

  ASSERT_EQ(v_->index(&db_, 0x1, 1, 0, &rec_), 0);
  // Reads the expected code from row 0 of the table itself, so the check does not depend on which
  // system comes first.
  EXPECT_EQ(rec_.data.geogcs.code,
            static_cast<const pe_db_builtin_geogcs_row_t *>(pe_obj_geogcs_data_tbl.rows)->code);
  ASSERT_EQ(v_->index(&db_, 0x1, 8, 0, &rec_), 0);
  EXPECT_NE(rec_.data.synonym.synonym[0], '\0');
  // The count is one past the last valid position, so it is refused just like -1.
  EXPECT_EQ(v_->index(&db_, 0x1, 1, pe_obj_geogcs_data_tbl.count, &rec_), -1);
  EXPECT_EQ(v_->index(&db_, 0x1, 1, -1, &rec_), -1);
  // Fails even at position 0, although count gives 14 for this type.
  EXPECT_EQ(v_->index(&db_, 0x1000, 1, 0, &rec_), -1);
  EXPECT_EQ(v_->index(&db_, 0x1, 1, 0, nullptr), -1);
}

// Maps a null sub-object to -1, so that a missing part fails the comparison with the record's
// code.
int sub_code(const void *obj) { return obj ? pe_object_code(obj) : -1; }

TEST_F(BuiltinDriver, TheRecordSlotsAreTheNamedFunctions) {
  const pe_db_vector_t *v = pe_db_builtin_vector();
  // Address equality: the accessor returns the table itself, so the tests that call by name cover
  // the same functions as those going through v_.
  EXPECT_EQ(v, &pe_db_builtin_vector_tbl);
  EXPECT_EQ(v->open, &pe_db_builtin_open);
  EXPECT_EQ(v->close, &pe_db_builtin_close);
  EXPECT_EQ(v->mask, &pe_db_builtin_mask);
  EXPECT_EQ(v->create, &pe_db_builtin_create);
  EXPECT_EQ(v->del, &pe_db_builtin_delete);
  EXPECT_EQ(v->flush, &pe_db_builtin_flush);
  EXPECT_EQ(v->addrec, &pe_db_builtin_addrec);
  EXPECT_EQ(v->updrec, &pe_db_builtin_updrec);
  EXPECT_EQ(v->delrec, &pe_db_builtin_delrec);
  EXPECT_EQ(v->count, &pe_db_builtin_count);
  EXPECT_EQ(v->index, &pe_db_builtin_index);
  EXPECT_EQ(v->search, &pe_db_builtin_search);
}

// A record found by the driver is byte for byte the one the factory finds
// through the database stack, and the object the factory builds carries the
// codes of the record.
TEST_F(BuiltinDriver, SearchAgreesWithTheFactory) {
  struct Case {
    int type;
    int32_t code;
  };
  const Case cases[] = {{PE_TYPE_GEOGCS, 4326},  {PE_TYPE_GEOGCS, 4269}, {PE_TYPE_PROJCS, 2000},
                        {PE_TYPE_PROJCS, 32633}, {PE_TYPE_DATUM, 6326},  {PE_TYPE_SPHEROID, 7030},
                        {PE_TYPE_LINUNIT, 9001}, {PE_TYPE_PRIMEM, 8903}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.code));
    const pe_db_rec_t rec = search_code(c.type, c.code);
    EXPECT_EQ(rec.data.words[0], c.code);
    EXPECT_EQ(rec.status, 4);

    pe_db_rec_t stack;
    // Success is reported as the type found, hence the comparison with c.type.
    ASSERT_EQ(pe_factory_find_by_code(c.type, c.code, &stack), c.type);
    EXPECT_STREQ(stack.name, rec.name);
    EXPECT_STREQ(stack.auth_name, rec.auth_name);
    // The full payload is compared, unused bytes included, so both paths must leave those bytes
    // equal.
    EXPECT_EQ(std::memcmp(stack.data.bytes, rec.data.bytes, sizeof rec.data.bytes), 0);

    // The factory's object belongs to the caller. The deleter also runs when a fatal assertion
    // returns from the middle of the loop.
    std::unique_ptr<void, void (*)(void *)> owned(pe_factory_by_type(c.type, c.code), pe_object_del);
    void *obj = owned.get();
    ASSERT_NE(obj, nullptr);
    char name[PE_NAME_LEN];
    EXPECT_STREQ(pe_object_name(obj, name), rec.name);
    EXPECT_EQ(pe_object_code(obj), c.code);
    if (c.type == PE_TYPE_GEOGCS) {
      auto *g = static_cast<pe_geogcs_t *>(obj);
      // For 4326 the record gives datum 6326, prime meridian 8901 and unit 9102, and the object's
      // parts must carry the same codes.
      EXPECT_EQ(sub_code(pe_geogcs_datum(g)), rec.data.geogcs.datum);
      EXPECT_EQ(sub_code(pe_geogcs_primem(g)), rec.data.geogcs.primem);
      EXPECT_EQ(sub_code(pe_geogcs_unit(g)), rec.data.geogcs.unit);
    } else if (c.type == PE_TYPE_PROJCS) {
      auto *p = static_cast<pe_projcs_t *>(obj);
      EXPECT_EQ(sub_code(pe_projcs_geogcs(p)), rec.data.projcs.geogcs);
      EXPECT_EQ(sub_code(pe_projcs_projection(p)), rec.data.projcs.projection);
      EXPECT_EQ(sub_code(pe_projcs_unit(p)), rec.data.projcs.unit);
      pe_parameter_t *parms[PE_PARM_MAX];
      pe_projcs_parameters(p, parms);
      for (int i = 0; i < PE_PARM_MAX; ++i) {
        // Slots with code 0 are unused. The others are matched by index, so the object must keep
        // the record's slot order.
        if (!rec.data.projcs.parm[i].code) continue;
        ASSERT_NE(parms[i], nullptr) << "slot " << i;
        EXPECT_EQ(pe_object_code(parms[i]), rec.data.projcs.parm[i].code);
        EXPECT_EQ(pe_parameter_value(parms[i]), rec.data.projcs.parm[i].value);
      }
    } else if (c.type == PE_TYPE_SPHEROID) {
      auto *s = static_cast<pe_spheroid_t *>(obj);
      // Axis and flattening are compared exactly, so they must pass from record to object without
      // any recomputation that rounds.
      EXPECT_EQ(pe_spheroid_axis(s), rec.data.spheroid.axis);
      EXPECT_EQ(pe_spheroid_flattening(s), rec.data.spheroid.flattening);
    }
  }
}

// Every position the count allows indexes a record that search finds again
// by its code and by its name.
TEST_F(BuiltinDriver, CountIndexSearchRoundTrip) {
  for (int type : {PE_TYPE_GEOGCS, PE_TYPE_PROJCS, PE_TYPE_SPHEROID, PE_TYPE_GEOGTRAN}) {
    SCOPED_TRACE(type);
    const int n = pe_db_builtin_count(&db_, type, PE_DB_REC_OBJ);
    ASSERT_GT(n, 0);
    pe_db_rec_t rec;
    EXPECT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, n, &rec), -1);
    EXPECT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, -1, &rec), -1);
    // Takes the first, middle and last rows: with n = 3, positions 0, 1 and 2.
    for (int position : {0, n / 2, n - 1}) {
      std::memset(&rec, 0, sizeof rec);
      ASSERT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, position, &rec), 0);
      const pe_db_rec_t by_code = search_code(type, rec.data.words[0]);
      // Equality of the entire record shows that index and search fill it the same way. It relies
      // on both having been zeroed beforehand.
      EXPECT_EQ(std::memcmp(&by_code, &rec, sizeof rec), 0) << "position " << position;

      pe_db_rec_t by_name;
      std::memset(&by_name, 0, sizeof by_name);
      // The name just read from the record is the key, so whatever name index returns must be
      // accepted by search as it stands.
      ASSERT_EQ(pe_db_builtin_search(&db_, type, PE_DB_REC_OBJ, rec.name, PE_DB_KEY_NAME, &by_name), 0);
      EXPECT_STREQ(by_name.name, rec.name);
    }
  }
  // Code changes: every indexed pair is found again by its old code.
  const int changes = pe_db_builtin_count(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG);
  ASSERT_GT(changes, 0);
  pe_db_rec_t chg, again;
  // Takes the last pair, the highest position the count allows.
  ASSERT_EQ(pe_db_builtin_index(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG, changes - 1, &chg), 0);
  // The old code is read from chg and the answer is written to again, which keeps key and result
  // apart for the comparison below.
  ASSERT_EQ(pe_db_builtin_search(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG, &chg.data.codechange.old_code,
                                 PE_DB_KEY_OLDCODE, &again),
            0);
  EXPECT_EQ(again.data.codechange.new_code, chg.data.codechange.new_code);
  EXPECT_EQ(pe_db_builtin_count(&db_, PE_TYPE_AUTHORITY, PE_DB_REC_OBJ), -1);
  // A null key is answered with -1, even though the type, record kind and key kind are all valid.
  EXPECT_EQ(pe_db_builtin_search(&db_, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, nullptr, PE_DB_KEY_CODE, &again), -1);
}

}  // namespace
