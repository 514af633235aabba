// The flat-file driver over an object-edit directory: opening, edits and
// their refusals, lookups, and the object-edit definitions winning over the
// built-in ones in the database stack.

#include <gtest/gtest.h>

#include "flatfile_driver_fixture.h"

namespace {

// Later tests must not meet a test's object-edit directory in their stack.
struct Objedit_home_reset {
  // The fixture's TearDown leaves the object-edit directory set, so it is cleared here. Declared
  // after the Temp_dir, this object is destroyed first, and the factory shuts down while the files
  // still exist.
  ~Objedit_home_reset() {
    pe_factory_uninit();
    pe_objedithome_setdir("");
  }
};

// Both rows share one synonym and differ in context, so the context of the key decides which name
// a search finds.
const char *kSyn = "\"WGS84\", \"GCS_Mine\", T, \"\"\n\"WGS84\", \"GCS_Other\", F, \"oracle\"\n";

class PeFlatFileDriver : public CleanStack {};

TEST_F(PeFlatFileDriver, OpenRefusals) {
  Temp_dir t;
  spit(t.path / "afile", "");
  // 5 + 236 = 241 characters. The expected 126 differs from the 127 given for a path that is not a
  // usable directory.
  const std::string long_dir = "/tmp/" + std::string(236, 'd');
  const struct {
    std::string dir;
    const char *language;
    bool write;
    int number;
  } cases[] = {
      {"", "", true, 125},
      {long_dir, "", true, 126},
      {(t.path / "afile").string(), "", true, 127},
      {(t.path / "missing").string(), "", false, 127},  // made only for writing
      {t.path.string(), "../x", true, 503},
      {t.path.string(), "a/b", true, 503},
  };
  for (const auto &c : cases) {
    Ff_db d(c.dir, c.write, c.language);
    EXPECT_EQ(d.open(), -1) << c.dir;
    EXPECT_EQ(d.err.number, c.number) << c.dir;
  }
  // The read-only case above must not have created the directory. Opening the same path for
  // writing then does.
  EXPECT_FALSE(fs::exists(t.path / "missing"));
  Ff_db made((t.path / "missing").string(), true);
  EXPECT_EQ(made.open(), 0);
  EXPECT_TRUE(fs::is_directory(t.path / "missing"));
}

TEST_F(PeFlatFileDriver, LookupsAndEdits) {
  Temp_dir t;
  spit(t.path / "gcs.txt", kGcs);
  spit(t.path / "gcs_syn.txt", kSyn);
  Ff_db d(t.path.string(), true, "");
  ASSERT_EQ(d.open(), 0);
  // A second open rereads nothing.
  spit(t.path / "gcs.txt", "");
  // The file was emptied after the first open, so the count of 2 below can come only from the
  // tables already in memory.
  ASSERT_EQ(d.open(), 0);
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 2);
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_CHG), 0);
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, 3), 0);

  pe_db_rec_t rec;
  // The table is ordered by code, not by place in the file: 4269 is on the second line of kGcs but
  // comes before 4326. The authority and status checked next are not in the file's text; the
  // driver supplies them.
  ASSERT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 0, &rec), 0);
  EXPECT_STREQ(rec.name, "GCS_North_American_1983");
  EXPECT_STREQ(rec.auth_name, "CUSTOM");
  EXPECT_EQ(rec.status, PE_STATUS_USER);
  EXPECT_EQ(d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 2, &rec), -1);
  const int32_t code = 4326;
  ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec), 0);
  EXPECT_STREQ(rec.name, "GCS_Mine");
  ASSERT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "gcs_mine", PE_DB_KEY_NAME, &rec), 0);
  EXPECT_EQ(rec.data.geogcs.code, 4326);
  // Code 4326 exists, but an object table does not answer to the old-code key.
  EXPECT_EQ(d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_OLDCODE, &rec), -1);

  const struct {
    const char *context;
    const char *found;  // null: not found
  } syns[] = {{"*", "GCS_Mine"}, {"!", "GCS_Mine"}, {"ORACLE", "GCS_Other"}, {"epsg", nullptr}};
  for (const auto &s : syns) {
    // The synonym key is one buffer with two fixed fields: the name at 0 and the context at
    // PE_DB_SYN_NAME_LEN. Zeroing it ends both strings.
    char key[PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN] = {};
    std::strcpy(key, "wgs84");
    std::strcpy(key + PE_DB_SYN_NAME_LEN, s.context);
    const int rc = d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_SYN, key, PE_DB_KEY_SYNONYM, &rec);
    // "*" fits both rows, so either name is a right answer and just the return code is checked.
    if (s.found && std::strcmp(s.context, "*") != 0) {
      ASSERT_EQ(rc, 0) << s.context;
      EXPECT_STREQ(rec.data.synonym.name, s.found) << s.context;
    } else {
      EXPECT_EQ(rc, s.found ? 0 : -1) << s.context;
    }
  }

  // Adding an existing code replaces it; the count stays.
  pe_db_rec_t r = geogcs_record(4326, "GCS_Replaced");
  EXPECT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err), 0);
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 2);
  // Records that would not read back, kinds without a table or writer, and
  // unknown record kinds are refused.
  const struct {
    int type;
    int rectype;
    const char *name;
  } refused[] = {
      {PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "with \"quote\""}, {PE_TYPE_GEOGCS, PE_DB_REC_OBJ, "two\nlines"},
      {PE_TYPE_METHOD, PE_DB_REC_OBJ, "Method"},         {PE_TYPE_GEOGCS, 3, "Bad_kind"},
      {0x40000000, PE_DB_REC_OBJ, "No_table"},
  };
  for (const auto &c : refused) {
    pe_db_rec_t bad = geogcs_record(4322, c.name);
    // Cleared for each case, so that a 501 left by the previous one cannot satisfy the check.
    pe_err_clear(&d.err);
    EXPECT_EQ(d.v->addrec(&d.db, c.type, c.rectype, &bad, &d.err), -1) << c.name;
    EXPECT_EQ(d.err.number, 501) << c.name;
    EXPECT_EQ(d.v->updrec(&d.db, c.type, c.rectype, &bad, &d.err), -1) << c.name;
  }
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 2);
  const int32_t missing = 4322;
  pe_err_clear(&d.err);
  EXPECT_EQ(d.v->delrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &missing, &d.err), -1);
  EXPECT_EQ(d.err.number, 501);
  EXPECT_EQ(d.v->delrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, &d.err), 0);
  EXPECT_EQ(d.v->flush(&d.db, 0, 0, &d.err), 0);
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 1);
}

// Texts the writer would print in a form that reads back differently are
// refused; everything accepted reads back after a rewrite.
TEST_F(PeFlatFileDriver, TextsThatWouldNotReadBackAreRefused) {
  // The record starts zeroed because its data bytes are later compared with memcmp, which also
  // sees padding and the unused tail of each text.
  auto unit = [](int code, const char *display, const char *abbr) {
    pe_db_rec_t r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.name, sizeof r.name, "Unit_%d", code);
    r.data.unit.code = code;
    r.data.unit.factor = 1.0;
    pe_str_utf8_to_uni(r.data.unit.display, display, 80);
    pe_str_utf8_to_uni(r.data.unit.abbr, abbr, 16);
    return r;
  };
  auto tran = [](int code, const char *dataset) {
    pe_db_rec_t r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.name, sizeof r.name, "Tran_%d", code);
    r.data.geogtran = {code, 4267, 4269, 9613, {}, {}};
    std::snprintf(r.data.geogtran.dataset, sizeof r.data.geogtran.dataset, "%s", dataset);
    return r;
  };
  // The options go to the database's useropts and result is what both addrec and updrec must
  // return. The same "d,m" is refused in the plain form and accepted with "ml", so the refusal
  // depends on how the field would be printed, not on the text alone.
  const struct {
    const char *options;
    int type;
    pe_db_rec_t rec;
    int result;
  } cases[] = {
      {"", PE_TYPE_ANGUNIT, unit(9102, "degree", "d,m"), -1},   // bare abbreviation
      {"ml", PE_TYPE_ANGUNIT, unit(9102, "degree", "d,m"), 0},  // quoted in the multi-line form
      {"", PE_TYPE_ANGUNIT, unit(9101, "say \"rad\"", "rad"), -1},
      {"", PE_TYPE_LINUNIT, unit(9001, "two\nlines", "m"), -1},
      {"", PE_TYPE_LINUNIT, unit(9002, "foot", "ft, US"), 0},  // quoted in every form
      {"", PE_TYPE_GEOGTRAN, tran(108001, "conus,alaska"), -1},
      {"", PE_TYPE_GEOGTRAN, tran(108002, " conus"), -1},
      {"", PE_TYPE_GEOGTRAN, tran(108003, "conus"), 0},
  };
  for (const auto &c : cases) {
    Temp_dir t;
    int accepted = 0;
    {
      // This scope closes the writing database before the directory is opened again, so the second
      // one sees what reached the disk.
      Ff_db d(t.path.string(), true);
      std::snprintf(d.db.useropts, sizeof d.db.useropts, "%s", c.options);
      ASSERT_EQ(d.open(), 0);
      pe_db_rec_t rec = c.rec;
      EXPECT_EQ(d.v->addrec(&d.db, c.type, PE_DB_REC_OBJ, &rec, &d.err), c.result) << rec.name;
      // The update follows an add of the same code, so an accepted case leaves one record and a
      // refused case none.
      EXPECT_EQ(d.v->updrec(&d.db, c.type, PE_DB_REC_OBJ, &rec, &d.err), c.result) << rec.name;
      if (c.result != 0) {
        EXPECT_EQ(d.err.number, 501);
      }
      accepted = d.v->count(&d.db, c.type, PE_DB_REC_OBJ);
    }
    // Reopened read-only and without the options, so the reader has to cope with the multi-line
    // form unaided.
    Ff_db again(t.path.string(), false);
    ASSERT_EQ(again.open(), 0);
    EXPECT_EQ(again.err.number, 0) << again.err.message;
    pe_db_rec_t back;
    ASSERT_EQ(again.v->count(&again.db, c.type, PE_DB_REC_OBJ), accepted);
    if (accepted) {
      ASSERT_EQ(again.v->index(&again.db, c.type, PE_DB_REC_OBJ, 0, &back), 0);
      // The comparison is limited to the size of this type's data, since the record's data area is
      // shared by types of different sizes.
      EXPECT_EQ(
          std::memcmp(back.data.bytes, c.rec.data.bytes, static_cast<size_t>(pe_database_data_size(c.type))),
          0)
          << c.rec.name;
    }
  }
}

// Whatever the edits, a search by name finds what a walk over the table in
// its order finds first.
TEST_F(PeFlatFileDriver, SearchByNameFollowsEveryEdit) {
  Temp_dir t;
  spit(t.path / "gcs.txt", kGcs);
  Ff_db d(t.path.string(), true);
  ASSERT_EQ(d.open(), 0);
  // The reference answer: steps through the table by index until index fails, and returns the code
  // of the first name that matches, or -1.
  auto walk = [&d](const char *name) {
    pe_db_rec_t rec;
    for (int i = 0; d.v->index(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, i, &rec) == 0; ++i)
      if (pe_strcmp_ci(rec.name, name) == 0) return rec.data.geogcs.code;
    return -1;
  };
  // The list mixes names present from the start, names that appear or vanish in later steps, a
  // spelling with a space, and one that is not added at all. Search and walk must agree on each
  // after every step.
  const char *names[] = {"GCS_Mine", "gcs mine", "GCS_North_American_1983", "Same", "Renamed",
                         "Other",    "Nothing"};
  auto check = [&](const char *step) {
    for (const char *n : names) {
      pe_db_rec_t rec;
      const int rc = d.v->search(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, n, PE_DB_KEY_NAME, &rec);
      EXPECT_EQ(rc == 0 ? rec.data.geogcs.code : -1, walk(n)) << step << ": " << n;
    }
  };
  check("loaded");
  // Equal names at several codes: the lowest code is met first.
  for (int code : {4300, 4200, 4400}) {
    pe_db_rec_t r = geogcs_record(code, "Same");
    ASSERT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err), 0);
  }
  check("added");
  // Renaming 4200 takes away the first "Same", so a search for it has to move on to 4300.
  pe_db_rec_t r = geogcs_record(4200, "Renamed");
  ASSERT_EQ(d.v->updrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err), 0);
  check("renamed by updrec");
  // Here the rename happens through an add on an existing code. The old name GCS_Mine must stop
  // being found, as well as the new one start.
  r = geogcs_record(4326, "Other");
  ASSERT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err), 0);
  check("renamed by addrec");
  // Deleting 4300 leaves "Same" at 4400 alone; deleting 4269 removes a name that came from the
  // file.
  for (int32_t code : {4300, 4269}) {
    ASSERT_EQ(d.v->delrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, &d.err), 0);
    check("deleted");
  }
  ASSERT_EQ(d.v->del(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &d.err), 0);
  check("emptied");
  // An add after emptying the table shows that name lookups pick up again and return 4100, with
  // nothing left from the earlier rows.
  r = geogcs_record(4100, "Same");
  ASSERT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err), 0);
  check("refilled");
}

TEST_F(PeFlatFileDriver, ReadOnlyRefusesEveryChange) {
  Temp_dir t;
  spit(t.path / "gcs.txt", kGcs);
  Ff_db d(t.path.string(), false);
  ASSERT_EQ(d.open(), 0);
  pe_db_rec_t r = geogcs_record(4322, "GCS_New");
  const int32_t code = 4326;
  // Braced initializers run left to right, so err is read after delrec, the last of the six calls.
  const int results[] = {d.v->create(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_CHG, &d.err),
                         d.v->del(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &d.err),
                         d.v->flush(&d.db, 0, 0, &d.err),
                         d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err),
                         d.v->updrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &r, &d.err),
                         d.v->delrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &code, &d.err)};
  for (int rc : results) EXPECT_EQ(rc, -1);
  EXPECT_EQ(d.err.number, 502);
  // Still both rows of kGcs: neither the refused del nor the refused delrec removed anything.
  EXPECT_EQ(d.v->count(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 2);
}

TEST_F(PeFlatFileDriver, ObjeditDefinitionWinsInTheStack) {
  pe_test::Owner own;
  char builtin[PE_BUFFER_MAX], mine[PE_BUFFER_MAX];
  pe_spheroid_t *b = own(pe_factory_spheroid(7030));
  ASSERT_NE(b, nullptr);
  // The built-in text is taken before the object-edit directory is set, otherwise there would be
  // nothing independent to compare with.
  pe_spheroid_to_string(b, builtin);

  Temp_dir t;
  Objedit_home_reset reset;
  // 7030 repeats the built-in definition, so its text must not change. 7019 has a rounded axis of
  // 6378000.0, and finding that value proves that the file was used.
  spit(t.path / "spheroid.txt",
       "7030, \"WGS_1984\", 6378137.0, 298.257223563\n7019, \"GRS_1980\", 6378000.0, 298.0\n");
  // The factory is shut down before the directory changes, so the next factory call sets up its
  // stack with the new directory.
  pe_factory_uninit();
  pe_objedithome_setdir(t.path.c_str());
  pe_spheroid_t *same = own(pe_factory_spheroid(7030));
  pe_spheroid_t *other = own(pe_factory_spheroid(7019));
  ASSERT_NE(same, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(pe_spheroid_to_string(same, mine), builtin);
  EXPECT_DOUBLE_EQ(pe_spheroid_axis(other), 6378000.0);
}

// Names with backslashes (Windows paths among them, one at the very end)
// come out of the object-edit files whole, through the factory's objects
// and their WKT both ways, and are stored by an edit as given.
TEST_F(PeFlatFileDriver, NamesWithBackslashesKeepThem) {
  pe_test::Owner own;
  Temp_dir t;
  Objedit_home_reset reset;
  spit(t.path / "spheroid.txt",
       "7030, \"C:\\sph\\wgs\", 6378137.0, 298.257223563\n"
       "7019, \"D:\\grs\\\", 6378137.0, 298.257222101\n");
  pe_factory_uninit();
  pe_objedithome_setdir(t.path.c_str());
  const struct {
    int code;
    const char *name;
  } cases[] = {{7030, "C:\\sph\\wgs"}, {7019, "D:\\grs\\"}};
  for (const auto &c : cases) {
    pe_spheroid_t *s = own(pe_factory_spheroid(c.code));
    ASSERT_NE(s, nullptr) << c.code;
    char name[PE_NAME_LEN], text[PE_BUFFER_MAX];
    EXPECT_STREQ(pe_spheroid_name(s, name), c.name);
    // Writes the spheroid as WKT and parses it again, so the name is checked once from the file
    // and once after the round trip.
    pe_spheroid_t *back = own(pe_spheroid_from_string(pe_spheroid_to_string(s, text)));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_STREQ(pe_spheroid_name(back, name), c.name) << text;
  }

  Temp_dir edits;
  {
    Ff_db d(edits.path.string(), true);
    ASSERT_EQ(d.open(), 0);
    // The trailing backslash tests the writer the same way: on disk it comes just before the
    // closing quote, and the reopened database must return it.
    pe_db_rec_t rec = geogcs_record(204001, "E:\\gcs\\");
    EXPECT_EQ(d.v->addrec(&d.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, &rec, &d.err), 0) << d.err.message;
  }
  Ff_db again(edits.path.string(), false);
  ASSERT_EQ(again.open(), 0);
  pe_db_rec_t back;
  ASSERT_EQ(again.v->count(&again.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ), 1);
  ASSERT_EQ(again.v->index(&again.db, PE_TYPE_GEOGCS, PE_DB_REC_OBJ, 0, &back), 0);
  EXPECT_STREQ(back.name, "E:\\gcs\\");
}

// Projected systems and units written out in object-edit files give the
// built-in definitions' WKT, and a changed one wins.
TEST_F(PeFlatFileDriver, ObjeditProjcsAndUnitsMatchTheBuiltIns) {
  pe_test::Owner own;
  char builtin_pcs[PE_BUFFER_MAX], builtin_unit[PE_BUFFER_MAX], text[PE_BUFFER_MAX];
  // Both reference texts are made from the built-in definitions, before any object-edit file is in
  // play.
  ASSERT_NE(pe_projcs_to_string(own(pe_factory_projcs(32632)), builtin_pcs), nullptr);
  ASSERT_NE(pe_angunit_to_string(own(pe_factory_angunit(9102)), builtin_unit), nullptr);

  Temp_dir t;
  Objedit_home_reset reset;
  // Parameters follow as pairs of code and value, and a backslash at the end of a line continues
  // the definition. Zone 32N is written to match the built-in one, while 33N has 400000 for
  // parameter 100001 where 32N has 500000.
  spit(t.path / "pcs.txt",
       "32632, \"WGS_1984_UTM_Zone_32N\", 4326, 43006, 9001, 100001, 500000, 100002, 0, 100010, 9, \\\n"
       "   100003, 0.9996, 100021, 0\n"
       "32633, \"WGS_1984_UTM_Zone_33N\", 4326, 43006, 9001, 100001, 400000, 100002, 0, 100010, 15, \\\n"
       "   100003, 0.9996, 100021, 0\n");
  spit(t.path / "angunit.txt", "9102, \"Degree\", 0.0174532925199433\n");
  pe_factory_uninit();
  pe_objedithome_setdir(t.path.c_str());
  pe_projcs_t *same = own(pe_factory_projcs(32632));
  ASSERT_NE(same, nullptr);
  EXPECT_STREQ(pe_projcs_to_string(same, text), builtin_pcs);
  EXPECT_STREQ(pe_angunit_to_string(own(pe_factory_angunit(9102)), text), builtin_unit);
  pe_projcs_t *changed = own(pe_factory_projcs(32633));
  ASSERT_NE(changed, nullptr);
  // The matching 32632 text cannot tell which source was used; 400000.0 in this one can.
  EXPECT_NE(std::string(pe_projcs_to_string(changed, text)).find("400000.0"), std::string::npos) << text;
}

}  // namespace
