// The database stack: the list syntax, opening and reuse, the search order,
// restrict and useronly databases, and the loading of definition libraries.
#include "../support/pe_owner.h"
#include "db_test_support.h"
#include "pe/pe_authority.h"
#include "pe/pe_errors.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"
#include "test_data_dir.h"

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One list entry and the descriptor it should parse into. When `result` isn't 0 the remaining
// fields are placeholders and aren't compared.
struct ParseCase {
  const char *entry;
  int result;
  uint32_t objtypes, rectypes, flags;
  const char *name, *path, *language;
};

class PeDatabaseParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PeDatabaseParse, Entry) {
  const ParseCase &c = GetParam();
  pe_db_desc_t d;
  // The two zeros are the caller's own object types and flags; with neither given, the descriptor
  // shows what the entry text alone produces.
  ASSERT_EQ(pe_database_name_parse(&d, c.entry, 0, 0), c.result);
  if (c.result != 0) return;
  EXPECT_EQ(d.objtypes, c.objtypes);
  EXPECT_EQ(d.rectypes, c.rectypes);
  EXPECT_EQ(d.flags, c.flags);
  EXPECT_STREQ(d.name, c.name);
  EXPECT_STREQ(d.path, c.path);
  EXPECT_STREQ(d.language, c.language);
  // The status of an entry that doesn't set one; "status=dead" gives 64 instead.
  EXPECT_EQ(d.status, 8);
}

// One character over the limit, and below it the longest text that still fits.
const std::string long_name(256, 'n');
const std::string name_255(255, 'n');

// The masks can be worked out from the entries. An empty "objtypes=" gives 0x7E80FFF, and "-gtf"
// takes bit 0x80 from that, leaving 0x7E80F7F; without the option all bits are set, 0x7FFFFFF.
// "gcs+pcs" is 0x1 | 0x2 = 0x3. For record types, "all-syn" is 15 - 8 = 7 and "-chg" is 15 - 2 =
// 13. Blanks around names and options are dropped, and so is a leading "pe_db_".
INSTANTIATE_TEST_SUITE_P(
    Syntax, PeDatabaseParse,
    ::testing::Values(ParseCase{"builtin(objtypes=-gtf)", 0, 0x7E80F7F, 15, 0, "builtin", "", ""},
                      ParseCase{"builtin(objtypes=)", 0, 0x7E80FFF, 15, 0, "builtin", "", ""},
                      ParseCase{"builtin(objtypes=gcs+pcs)", 0, 0x3, 15, 0, "builtin", "", ""},
                      ParseCase{"x(rectypes=all-syn)", 0, 0x7FFFFFF, 7, 0, "x", "", ""},
                      ParseCase{"x(rectypes=-chg)", 0, 0x7FFFFFF, 13, 0, "x", "", ""},
                      ParseCase{"pe_db_objedit@/data/defs", 0, 0x7FFFFFF, 15, 0, "objedit", "/data/defs", ""},
                      ParseCase{" mylib @ server (restrict, language=deutsch, loadlazy)", 0, 0x7FFFFFF, 15,
                                0x60, "mylib", "server", "deutsch"},
                      ParseCase{"x(useronly,nounload,load_data)", 0, 0x7FFFFFF, 15, 0x190, "x", "", ""},
                      ParseCase{"", -1, 0, 0, 0, "", "", ""}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return "case" + std::to_string(info.index); });

// The limit of 255 characters applies to the name and the path separately, and longer text is
// refused, not cut. The last call shows that types and flags passed by the caller reach the
// descriptor when the entry doesn't mention them.
TEST(PeDatabaseParse, NameLengthLimit) {
  pe_db_desc_t d;
  EXPECT_EQ(pe_database_name_parse(&d, (long_name + "@x").c_str(), 0, 0), -1);
  EXPECT_EQ(pe_database_name_parse(&d, (name_255 + "@x").c_str(), 0, 0), 0);
  EXPECT_EQ(pe_database_name_parse(&d, ("x@" + long_name).c_str(), 0, 0), -1);
  EXPECT_EQ(pe_database_name_parse(nullptr, "x", 0, 0), -1);
  ASSERT_EQ(pe_database_name_parse(&d, "x(status=dead)", PE_TYPE_COORDSYS, 0x1), 0);
  EXPECT_EQ(d.status, 64);
  EXPECT_EQ(d.objtypes, 0x3u);
  EXPECT_EQ(d.flags, 0x1u);
}

class DatabaseStack : public CleanStack {
 protected:
  // Gives "name/language", so a database without a language ends in a slash, as in "builtin/". An
  // unknown id gives "?", which can't be mistaken for either form.
  static std::string name_of(int id) {
    pe_db_desc_t d;
    return pe_database_info(id, &d) == 0 ? std::string(d.name) + "/" + d.language : "?";
  }
  // Goes through the factory, so it tests the whole path from stack to object. An empty string
  // means that no object could be made.
  std::string geogcs_name(int code) {
    pe_geogcs_t *g = pe_factory_geogcs(code);
    char buf[80] = "";
    if (g) pe_geogcs_name(g, buf);
    pe_geogcs_del(g);
    return buf;
  }
};

TEST_F(DatabaseStack, DefaultsAndListOrder) {
  pe_database_init(nullptr, 0);
  ASSERT_EQ(pe_database_num_loaded(), 1);
  EXPECT_EQ(name_of(pe_database_id(0)), "builtin/");
  EXPECT_EQ(pe_database_id(1), -1);
  pe_database_uninit();

  // "-" opens nothing and closes what is open; searches then find nothing.
  setenv("PEDATABASE", "-", 1);
  pe_database_init(nullptr, 0);
  EXPECT_EQ(pe_database_num_loaded(), 0);
  pe_db_rec_t rec;
  const int32_t code = 4326;
  EXPECT_EQ(pe_database_search(0, nullptr, PE_TYPE_GEOGCS, 1, &code, 1, &rec), -1);
  EXPECT_EQ(pe_database_id(0), -1);
  unsetenv("PEDATABASE");
  pe_database_uninit();

  // The "-" in the middle closes what the entries before it opened, which leaves only the French
  // one.
  pe_database_init("builtin(objtypes=gcs,language=de);-;builtin(objtypes=pcs,language=fr)", 0);
  ASSERT_EQ(pe_database_num_loaded(), 1);
  EXPECT_EQ(name_of(pe_database_id(0)), "builtin/fr");
}

TEST_F(DatabaseStack, DuplicatesOpenOnceAndLanguagesMultiply) {
  // The repeated gcs entry reuses the open database, while pcs asks for other types and opens a
  // second one.
  pe_database_init("-;builtin(objtypes=gcs);builtin(objtypes=gcs);builtin(objtypes=pcs)", 0);
  EXPECT_EQ(pe_database_num_loaded(), 2);
  pe_database_uninit();

  // Each listed language adds a database to the one without a language: 1 + 2 = 3 from a single
  // entry.
  pe_database_language_set("de;fr");
  pe_database_init("-;builtin(objtypes=gcs)", 0);
  ASSERT_EQ(pe_database_num_loaded(), 3);
  EXPECT_EQ(name_of(pe_database_id(0)), "builtin/");
  EXPECT_EQ(name_of(pe_database_id(1)), "builtin/de");
  EXPECT_EQ(name_of(pe_database_id(2)), "builtin/fr");
  // A language selects the databases of that language only.
  EXPECT_EQ(pe_database_count(0, "fr", PE_TYPE_GEOGCS, 1),
            pe_database_count(pe_database_id(2), nullptr, PE_TYPE_GEOGCS, 1));
  // Without a language the counts of all databases are added up, and the same record in three
  // databases counts three times.
  EXPECT_EQ(pe_database_count(0, nullptr, PE_TYPE_GEOGCS, 1),
            3 * pe_database_count(pe_database_id(2), nullptr, PE_TYPE_GEOGCS, 1));
  pe_database_uninit();

  // An entry that names its own language opens just one database.
  pe_database_init("-;builtin(objtypes=gcs,language=it)", 0);
  EXPECT_EQ(pe_database_num_loaded(), 1);
}

TEST_F(DatabaseStack, InfoModeEnableAndClose) {
  pe_database_init("-;builtin(objtypes=gcs);builtin(objtypes=pcs)", 0);
  // pe_database_id turns a position into an id. Positions shift when a database closes, ids don't,
  // so the ids are kept from here on.
  const int first = pe_database_id(0), second = pe_database_id(1);
  pe_db_desc_t d;
  ASSERT_EQ(pe_database_info(second, &d), 0);
  EXPECT_EQ(d.objtypes, 0x2u);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(pe_database_info(9999, &d), -1);
  EXPECT_EQ(pe_database_mode(9999), -1);
  // The mask joins the types of the open databases: 0x1 | 0x2 = 0x3.
  EXPECT_EQ(pe_database_mask(0), 0x3u);

  // A disabled database stays open but takes no part in searches and refuses updates. The other
  // one holds only projected systems, so 4326 can't be found until the first is enabled again.
  EXPECT_EQ(pe_database_enable(first, 0), 0);
  pe_db_rec_t rec;
  const int32_t code = 4326;
  EXPECT_EQ(pe_database_search(0, nullptr, PE_TYPE_GEOGCS, 1, &code, 1, &rec), -1);
  pe_errext_t err;
  EXPECT_EQ(pe_database_addrec(first, PE_TYPE_GEOGCS, 1, &rec, &err), -1);
  EXPECT_EQ(err.number, 507);
  EXPECT_EQ(pe_database_enable(first, 1), 0);
  ASSERT_EQ(pe_database_search(0, nullptr, PE_TYPE_GEOGCS, 1, &code, 1, &rec), 0);
  EXPECT_EQ(rec.dbid, first);

  pe_database_close(first);
  EXPECT_EQ(pe_database_num_loaded(), 1);
  EXPECT_EQ(pe_database_id(0), second);
  // Closing an unknown id changes nothing.
  pe_database_close(12345);
  EXPECT_EQ(pe_database_num_loaded(), 1);
}

// The built-in database can't be written, yet a null record gives 504 and a code of 0 gives 505:
// arguments are checked before write access. Only a call with usable arguments gets as far as 502.
TEST_F(DatabaseStack, UpdateErrors) {
  pe_database_init(nullptr, 0);
  const int id = pe_database_id(0);
  pe_errext_t err;
  EXPECT_EQ(pe_database_addrec(id, PE_TYPE_GEOGCS, 1, nullptr, &err), -1);
  EXPECT_EQ(err.number, 504);
  EXPECT_STREQ(err.function, "pe_database_addrec");
  const int32_t zero = 0;
  EXPECT_EQ(pe_database_delrec(id, PE_TYPE_GEOGCS, 1, &zero, &err), -1);
  EXPECT_EQ(err.number, 505);
  EXPECT_STREQ(err.message, "Invalid code value: 0");
  EXPECT_EQ(pe_database_create(777, PE_TYPE_GEOGCS, 1, &err), -1);
  EXPECT_EQ(err.number, 506);
  pe_db_rec_t rec{};
  EXPECT_EQ(pe_database_updrec(id, PE_TYPE_GEOGCS, 1, &rec, &err), -1);
  EXPECT_EQ(err.number, 502);
}

TEST_F(DatabaseStack, OpeningTheBuiltinDatabaseForWritingFails) {
  pe_db_desc_t d;
  // Parsing accepts the write flag; it is the open that refuses it.
  ASSERT_EQ(pe_database_name_parse(&d, "builtin", 0, PE_DB_FLAG_WRITE), 0);
  pe_errext_t err;
  EXPECT_EQ(pe_database_open(&d, &err), -1);
  EXPECT_EQ(err.number, 502);
  EXPECT_STREQ(err.message, "Database is read-only");
}

// A first open that fails must not leave an initialised but empty stack
// behind (after which every lookup found nothing and said nothing): the
// stack stays as it was, the lazy start still loads the built-in database,
// and the failure is reported, to the caller and to the message callback.
TEST_F(DatabaseStack, FailedFirstOpenLeavesTheStackAsItWas) {
  // The callback is a plain function without captures, so it reaches this list through the user
  // pointer.
  struct Seen {
    std::vector<int> numbers;
  } seen;
  pe_msg_setrtn(&seen, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, [](void *user, const pe_errext_t *r) {
    static_cast<Seen *>(user)->numbers.push_back(r->number);
  });
  // With an empty library directory no library can be loaded, which makes the 510 below certain.
  pe_database_libdir_set("");
  ASSERT_EQ(pe_database_is_init(), 0);
  pe_db_desc_t d;
  ASSERT_EQ(pe_database_name_parse(&d, "nosuchlib", 0, 0), 0);
  pe_errext_t err;
  EXPECT_EQ(pe_database_open(&d, &err), -1);
  EXPECT_EQ(err.number, 510);
  // The caller may pass no error record; the callback still gets the message, which accounts for
  // the second 510 in the list.
  EXPECT_EQ(pe_database_open(&d, nullptr), -1);
  ASSERT_EQ(pe_database_name_parse(&d, "builtin", 0, PE_DB_FLAG_WRITE), 0);
  EXPECT_EQ(pe_database_open(&d, &err), -1);
  EXPECT_EQ(err.number, 502);
  // Unregistered before `seen` goes out of scope, since the callback writes through a pointer to
  // it.
  pe_msg_setrtn(nullptr, 0, 0, nullptr);
  EXPECT_EQ(seen.numbers, (std::vector<int>{510, 510, 502}));
  EXPECT_EQ(pe_database_is_init(), 0);
  EXPECT_EQ(pe_database_num_loaded(), 0);

  // This lookup starts the stack by itself, and one database is loaded afterwards.
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");
  EXPECT_EQ(pe_database_num_loaded(), 1);
  // Once the stack is up, a failed open leaves it as it is too.
  EXPECT_EQ(pe_database_open(&d, &err), -1);
  EXPECT_EQ(pe_database_num_loaded(), 1);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");
  // The directory setting outlives the test, so it is put back to the default for those that
  // follow.
  pe_database_libdir_set(nullptr);
}

TEST_F(DatabaseStack, FailedEntriesReachTheCaller) {
  pe_database_libdir_set("");
  // The return value counts the entries that failed, here only nosuchlib; the entries after it are
  // still processed.
  EXPECT_EQ(pe_database_init("-;builtin;nosuchlib;builtin(objtypes=gcs)", 0), 1);
  pe_errext_t first;
  EXPECT_EQ(pe_database_init_failures(&first), 1);
  EXPECT_EQ(first.number, 510);
  // The second builtin entry asks for a subset of the first: reused.
  EXPECT_EQ(pe_database_num_loaded(), 1);
  pe_factory_uninit();
  // Two entries fail and nothing is left to open, which the factory reports as -2. The default
  // list then starts normally and gives 1.
  EXPECT_EQ(pe_factory_init("-;nosuchlib;otherlib", 1), -2);
  EXPECT_EQ(pe_factory_init(nullptr, 1), 1);
}

// Points the stack at the directory with the test libraries, so that "testlib" can be loaded, and
// resets that setting after each test.
class ExternalDatabase : public DatabaseStack {
 protected:
  void SetUp() override {
    DatabaseStack::SetUp();
    pe_database_libdir_set(PE_TEST_DBLIB_DIR);
  }
  void TearDown() override {
    DatabaseStack::TearDown();
    pe_database_libdir_set(nullptr);
  }
  // Returns -2 for an entry that doesn't parse, so a syntax slip can't pass for the -1 of a
  // refused open.
  int open(const char *entry, pe_errext_t *err) {
    pe_db_desc_t d;
    if (pe_database_name_parse(&d, entry, 0, 0) != 0) return -2;
    return pe_database_open(&d, err);
  }
};

TEST_F(ExternalDatabase, NewestDatabaseAnswersFirst) {
  // Later entries are searched first. The library therefore answers for 4326, which both databases
  // hold, while 4230 falls through to the built-in one. Positions run the other way: position 0 is
  // the built-in database, opened first.
  pe_factory_init("-;builtin;testlib", 1);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984_Library");
  EXPECT_EQ(geogcs_name(204001), "GCS_Library_Custom");
  EXPECT_EQ(geogcs_name(4230), "GCS_ED_1950");
  // The library adds two records, and 4326 is counted once for each database.
  EXPECT_EQ(pe_database_count(0, nullptr, PE_TYPE_GEOGCS, 1),
            pe_database_count(pe_database_id(0), nullptr, PE_TYPE_GEOGCS, 1) + 2);
  pe_factory_uninit();
  pe_factory_init("-;testlib;builtin", 1);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");
}

TEST_F(ExternalDatabase, UseronlyAnswersOnlyWithUserCodes) {
  pe_test::Owner own;
  // The library is newer and holds 4326 too, but useronly keeps it from answering for that code.
  // It still answers for 204001, a code in the user range.
  pe_factory_init("-;builtin;testlib(useronly)", 1);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984");
  EXPECT_EQ(geogcs_name(204001), "GCS_Library_Custom");
  // The library gives no authority; the user range's authority stands in.
  pe_geogcs_t *g = own(pe_factory_geogcs(204001));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pe_geogcs_code(g), 204001);
  pe_authority_t *a = pe_geogcs_authority(g);
  ASSERT_NE(a, nullptr);
  char auth[80];
  EXPECT_STREQ(pe_authority_name(a, auth), "CUSTOM");
}

TEST_F(ExternalDatabase, RestrictHidesOlderDatabases) {
  // A restricting database ends the search even for codes it doesn't hold. The search for 4230
  // returns 0, but with status 128 and the library's id, so a caller has to look at the status and
  // not just at the return value. The factory turns that status into error 509.
  pe_factory_init("-;builtin;testlib(restrict)", 1);
  pe_db_rec_t rec;
  const int32_t code = 4230;
  ASSERT_EQ(pe_database_search(0, nullptr, PE_TYPE_GEOGCS, 1, &code, 1, &rec), 0);
  EXPECT_EQ(rec.status, 128);
  EXPECT_EQ(rec.dbid, pe_database_id(1));
  pe_errext_t err;
  EXPECT_EQ(pe_factory_create_by_type(PE_TYPE_GEOGCS, 4230, &err), nullptr);
  EXPECT_EQ(err.number, 509);
  EXPECT_STREQ(err.message, "Code marked do-not-use: 4230");
  // Counting stops at the restricting database as well, which leaves only the library's own two
  // records.
  EXPECT_EQ(pe_database_count(0, nullptr, PE_TYPE_GEOGCS, 1), 2);
  EXPECT_EQ(geogcs_name(4326), "GCS_WGS_1984_Library");
}

TEST_F(ExternalDatabase, LibrariesLoadOnlyFromTheLibraryDirectory) {
  pe_errext_t err;
  EXPECT_GT(open("testlib", &err), 0);
  // The full path of a library that does load by name. Its refusal below is thus due to the form
  // of the name and not to a missing file.
  const std::string outside = std::string(PE_TEST_DBLIB_DIR) + "/pe_db_testlib";
  // Each of these names holds a separator or a parent step. They fail with 503, before any attempt
  // to load, whereas a plain name that can't be loaded gives 510.
  for (const char *bad : {outside.c_str(), "../dblib/pe_db_testlib", "sub\\testlib", ".."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(open(bad, &err), -1);
    EXPECT_EQ(err.number, 503);
  }
  pe_database_libdir_set("");
  // A name not used before, because an entry that matches an open database can be answered from
  // that one without loading anything.
  EXPECT_EQ(open("testlib2", &err), -1);
  EXPECT_EQ(err.number, 510);
  EXPECT_STREQ(err.message, "Cannot load library: testlib2");

  // A file that is no library is refused like a missing one.
  char dir[] = "/tmp/pe_dblib_XXXXXX";
  // mkdtemp writes the final name into `dir`, so it has to be a writable array.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fake = std::string(dir) + "/libfake.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // open tries to load it.
  std::ofstream(fake) << "not a library";
  pe_database_libdir_set(dir);
  EXPECT_EQ(open("fake", &err), -1);
  EXPECT_EQ(err.number, 510);
  // rmdir removes only an empty directory, so the file has to go first.
  unlink(fake.c_str());
  rmdir(dir);
}

// Pins the record sizes, so that a changed member or different padding shows up here. Every object
// takes its data size plus a common part of 3424 bytes: type 0x2 needs 272 + 3424 = 3696, and a
// type without data just 3424.
TEST(PeDatabaseRecords, DataSizes) {
  struct {
    int type, size;
  } cases[] = {{0x1, 16},   {0x2, 272},     {0x4, 12},       {0x8, 272},      {0x10, 12},       {0x20, 8},
               {0x40, 4},   {0x80, 352},    {0x80000, 360},  {0x100, 376},    {0x4000000, 376}, {0x200, 368},
               {0x400, 16}, {0x800, 24},    {0x1000000, 72}, {0x400000, 520}, {0x200000, 680},  {0x800000, 8},
               {0x1000, 0}, {0x2000000, 0}, {0x10000, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(pe_database_data_size(c.type), c.size) << c.type;
    EXPECT_EQ(pe_database_object_size(c.type), c.size + 3424) << c.type;
  }
}

// Null and empty names give no library, and closing null is allowed. An unknown symbol gives a
// null address while the library stays usable.
TEST(PeLoadlib, NamesAndNull) {
  EXPECT_EQ(pe_loadlib_open(nullptr), nullptr);
  EXPECT_EQ(pe_loadlib_open(""), nullptr);
  pe_loadlib_close(nullptr, 1);
  // The path carries no file suffix; the loader finds the file from the bare name.
  pe_loadlib_t *lib = pe_loadlib_open((std::string(PE_TEST_DBLIB_DIR) + "/pe_db_testlib").c_str());
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(pe_loadlib_address(lib, "pe_database_vector"), nullptr);
  EXPECT_EQ(pe_loadlib_address(lib, "no_such_symbol"), nullptr);
  pe_loadlib_close(lib, 1);
}

}  // namespace
