// The built-in driver called by its own function names, without the driver
// record or the database stack: what it answers must be what the factory
// builds objects from.
#include "db_test_support.h"
#include "pe/pe.h"
#include "pe/pe_db_builtin.h"

#include <cstring>
#include <string>

namespace {

// Calls the built-in driver's functions directly on a database record the fixture opens, and
// compares the answers with the record's slots, the factory's lookups and the built objects. Each
// test gets a freshly zeroed and opened db_, closed again before the base class cleans up.
// Searches by code go through search_code, which hands back a record whose unwritten bytes are
// zero, so whole records can be compared with memcmp. Write calls are expected to fail with one
// and the same report.
class BuiltinDriverCalls : public CleanStack {
 protected:
  void SetUp() override {
    CleanStack::SetUp();
    // Zeroing leaves the path empty and the write flag off; open then fills in the path "builtin"
    // and succeeds.
    std::memset(&db_, 0, sizeof db_);
    db_.objtypes = PE_DB_ALL_TYPES;
    ASSERT_EQ(pe_db_builtin_open(&db_, nullptr), 0);
  }
  void TearDown() override {
    pe_db_builtin_close(&db_);
    CleanStack::TearDown();
  }
  pe_db_rec_t search_code(int type, int32_t code) {
    pe_db_rec_t rec;
    std::memset(&rec, 0, sizeof rec);
    // A non-fatal check is needed here, since the ASSERT macros only work in functions returning
    // void. After a miss the caller gets whatever the record then holds.
    EXPECT_EQ(pe_db_builtin_search(&db_, type, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0)
        << "type " << type << " code " << code;
    return rec;
  }
  pe_db_t db_;
};

// Turns a missing sub-object into -1, so it shows up as a mismatch with the record's code and
// pe_object_code is not called on null.
int sub_code(const void *obj) { return obj ? pe_object_code(obj) : -1; }

TEST_F(BuiltinDriverCalls, TheRecordSlotsAreTheNamedFunctions) {
  const pe_db_vector_t *v = pe_db_builtin_vector();
  // Compares addresses, not contents: the accessor must hand out the table itself. With the slot
  // checks below, calling a function by name is the same as calling it through the record.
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

TEST_F(BuiltinDriverCalls, OpenMaskAndRefusedWrites) {
  EXPECT_EQ(pe_db_builtin_mask(&db_), 0x778FFFFu);
  EXPECT_STREQ(db_.path, "builtin");
  EXPECT_EQ(db_.version[0], 10);
  EXPECT_EQ(pe_db_builtin_open(nullptr, nullptr), -1);

  pe_db_t w;
  std::memset(&w, 0, sizeof w);
  // A path set before open is kept, and the refusal reports it in err.function in place of
  // "builtin".
  std::strcpy(w.path, "/somewhere");
  w.flags = PE_DB_FLAG_WRITE;
  pe_errext_t err;
  EXPECT_EQ(pe_db_builtin_open(&w, &err), -1);
  EXPECT_EQ(err.number, 502);
  EXPECT_STREQ(err.function, "/somewhere");

  pe_db_rec_t rec;
  std::memset(&rec, 0, sizeof rec);
  const int32_t code = 4326;
  // Each write is refused the same way, whatever its arguments.
  auto refused = [&err](const char *what, int rc) {
    EXPECT_EQ(rc, -1) << what;
    EXPECT_EQ(err.number, 502) << what;
    // The source is "builtin" here because db_ was opened with an empty path.
    EXPECT_STREQ(err.function, "builtin") << what;
    pe_err_clear(&err);
  };
  // Drops the 502 left by the failed open above; otherwise the first refusal could pass on old
  // values.
  pe_err_clear(&err);
  refused("create", pe_db_builtin_create(&db_, 0x1, 1, &err));
  refused("delete", pe_db_builtin_delete(&db_, 0x1, 1, &err));
  refused("flush", pe_db_builtin_flush(&db_, 0x1, 1, &err));
  refused("addrec", pe_db_builtin_addrec(&db_, 0x1, 1, &rec, &err));
  refused("updrec", pe_db_builtin_updrec(&db_, 0x1, 1, &rec, &err));
  refused("delrec", pe_db_builtin_delrec(&db_, 0x1, 1, &code, &err));
}

// A record found by the driver is byte for byte the one the factory finds
// through the database stack, and the object the factory builds carries the
// codes of the record.
TEST_F(BuiltinDriverCalls, SearchAgreesWithTheFactory) {
  struct Case {
    int type;
    int32_t code;
  };
  const Case cases[] = {{PE_TYPE_GEOGCS, 4326}, {PE_TYPE_GEOGCS, 4269}, {PE_TYPE_PROJCS, 2000},
                        {PE_TYPE_PROJCS, 32633}, {PE_TYPE_DATUM, 6326},  {PE_TYPE_SPHEROID, 7030},
                        {PE_TYPE_LINUNIT, 9001}, {PE_TYPE_PRIMEM, 8903}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.code));
    const pe_db_rec_t rec = search_code(c.type, c.code);
    // For each type in the cases the code is the first word of the payload, so one check serves
    // them all.
    EXPECT_EQ(rec.data.words[0], c.code);
    EXPECT_EQ(rec.status, 4);

    pe_db_rec_t stack;
    // The lookup returns the type it found, so success is the type itself and not 0.
    ASSERT_EQ(pe_factory_find_by_code(c.type, c.code, &stack), c.type);
    EXPECT_STREQ(stack.name, rec.name);
    EXPECT_STREQ(stack.auth_name, rec.auth_name);
    // Compares the whole payload, including bytes this type does not use. Those are zero in rec,
    // so the factory's lookup has to leave them zero too.
    EXPECT_EQ(std::memcmp(stack.data.bytes, rec.data.bytes, sizeof rec.data.bytes), 0);

    void *obj = pe_factory_by_type(c.type, c.code);
    ASSERT_NE(obj, nullptr);
    char name[PE_NAME_LEN];
    EXPECT_STREQ(pe_object_name(obj, name), rec.name);
    EXPECT_EQ(pe_object_code(obj), c.code);
    if (c.type == PE_TYPE_GEOGCS) {
      auto *g = static_cast<pe_geogcs_t *>(obj);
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
        // A zero code marks an unused slot. Used ones must sit at the same index in the record and
        // in the object.
        if (!rec.data.projcs.parm[i].code) continue;
        ASSERT_NE(parms[i], nullptr) << "slot " << i;
        EXPECT_EQ(pe_object_code(parms[i]), rec.data.projcs.parm[i].code);
        // Exact equality, with no tolerance: the value must reach the object unchanged.
        EXPECT_EQ(pe_parameter_value(parms[i]), rec.data.projcs.parm[i].value);
      }
    } else if (c.type == PE_TYPE_SPHEROID) {
      auto *s = static_cast<pe_spheroid_t *>(obj);
      EXPECT_EQ(pe_spheroid_axis(s), rec.data.spheroid.axis);
      EXPECT_EQ(pe_spheroid_flattening(s), rec.data.spheroid.flattening);
    }
    pe_object_del(obj);
  }
}

// Every position the count allows indexes a record that search finds again
// by its code and by its name.
TEST_F(BuiltinDriverCalls, CountIndexSearchRoundTrip) {
  for (int type : {PE_TYPE_GEOGCS, PE_TYPE_PROJCS, PE_TYPE_SPHEROID, PE_TYPE_GEOGTRAN}) {
    SCOPED_TRACE(type);
    const int n = pe_db_builtin_count(&db_, type, PE_DB_REC_OBJ);
    ASSERT_GT(n, 0);
    pe_db_rec_t rec;
    // Valid positions run from 0 to n - 1, so n and -1 are the nearest ones outside.
    EXPECT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, n, &rec), -1);
    EXPECT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, -1, &rec), -1);
    // First, middle and last: for n = 10 these are 0, 5 and 9.
    for (int position : {0, n / 2, n - 1}) {
      // Both records must start from zero, because the memcmp below also covers bytes the driver
      // does not write.
      std::memset(&rec, 0, sizeof rec);
      ASSERT_EQ(pe_db_builtin_index(&db_, type, PE_DB_REC_OBJ, position, &rec), 0);
      const pe_db_rec_t by_code = search_code(type, rec.data.words[0]);
      EXPECT_EQ(std::memcmp(&by_code, &rec, sizeof rec), 0) << "position " << position;

      pe_db_rec_t by_name;
      std::memset(&by_name, 0, sizeof by_name);
      ASSERT_EQ(pe_db_builtin_search(&db_, type, PE_DB_REC_OBJ, rec.name, PE_DB_KEY_NAME, &by_name), 0);
      // Only the name is compared, so the check would also hold if two rows shared a name.
      EXPECT_STREQ(by_name.name, rec.name);
    }
  }
  // Code changes: every indexed pair is found again by its old code.
  const int changes = pe_db_builtin_count(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG);
  ASSERT_GT(changes, 0);
  pe_db_rec_t chg, again;
  ASSERT_EQ(pe_db_builtin_index(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG, changes - 1, &chg), 0);
  // The key points into chg while the result goes to again, so the search cannot overwrite its own
  // key.
  ASSERT_EQ(pe_db_builtin_search(&db_, PE_TYPE_GEOGCS, PE_DB_REC_CHG, &chg.data.codechange.old_code,
                                 PE_DB_KEY_OLDCODE, &again),
            0);
  EXPECT_EQ(again.data.codechange.new_code, chg.data.codechange.new_code);
  // 0x10000 is not in the mask 0x778FFFF, and such a type gives -1, not a count of 0.
  EXPECT_EQ(pe_db_builtin_count(&db_, 0x10000, PE_DB_REC_OBJ), -1);
  EXPECT_EQ(pe_db_builtin_search(&db_, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, nullptr, PE_DB_KEY_CODE, &again), -1);
}

}  // namespace
