// Loading object-edit directories into flat-file tables and writing them
// back: labels and duplicates, bounded records, round trips through every
// writer option, and saves that never lose the user's file.
#include "objedit/objedit_files.h"
#include "db_test_support.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void spit(const fs::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }

// A database over a fresh directory, its tables freed and directory removed
// at the end.
class Objedit_db {
 public:
  Objedit_db() {
    char tmpl[] = "/tmp/pe_objedit_files_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Objedit_db() {
    close();
    fs::remove_all(dir);
  }
  void load(uint32_t types = PE_DB_ALL_TYPES, int options = 0, bool writable = true) {
    close();
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.path, sizeof db.path, "%s", dir.c_str());
    db.objtypes = types;
    db.flags = writable ? PE_DB_FLAG_WRITE : 0;
    db.driver_ptr1 = reinterpret_cast<void *>(static_cast<intptr_t>(options));
    pe_err_clear(&err);
    pe_db_objedit_load(&db, &err);
  }
  void close() {
    pe_db_ff_obj_tbl_free(tables());
    db.handle = nullptr;
  }
  pe_db_ff_obj_tbl_t *tables() { return static_cast<pe_db_ff_obj_tbl_t *>(db.handle); }
  pe_db_ff_obj_tbl_t *table(uint32_t type) { return pe_db_ff_obj_tbl_find(tables(), type); }
  // Names and codes of a data table in table order.
  std::vector<std::string> rows(uint32_t type) {
    std::vector<std::string> out;
    pe_db_ff_obj_tbl_t *t = table(type);
    for (int i = 0; t && i < pe_vector_length(t->data); ++i) {
      auto *e = static_cast<pe_db_ff_data_t *>(pe_vector_get_ptr(t->data, i));
      int32_t code;
      std::memcpy(&code, e->data, sizeof code);
      out.push_back(std::to_string(code) + " " + e->name);
    }
    return out;
  }
  void mark_all_changed() {
    for (pe_db_ff_obj_tbl_t *t = tables(); t; t = t->next)
      t->changed_data = t->changed_chg = t->changed_dep = t->changed_syn = 1;
  }
  // Two rounds of saving every table and loading again give the rows.
  void expect_saves_keep(uint32_t type, const std::vector<std::string> &expected, const char *file) {
    for (int round = 0; round < 2; ++round) {
      mark_all_changed();
      ASSERT_EQ(pe_db_objedit_save(&db, 0, 0, &err), 0);
      load(type);
      EXPECT_EQ(err.number, 0) << err.function << ": " << err.message;
      EXPECT_EQ(rows(type), expected) << round << "\n" << slurp(dir / file);
    }
  }

  fs::path dir;
  pe_db_t db{};
  pe_errext_t err{};
};

class PeObjeditFiles : public CleanStack {};

TEST_F(PeObjeditFiles, LoadLabelsOrdersAndDropsDuplicates) {
  Objedit_db d;
  spit(d.dir / "gcs.txt",
       "# my systems\n"                                            // 1
       "\n"                                                        // 2
       "GEOGCS, 4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n"        // 3
       "4269, \"GCS_North_American_1983\", 6269, 8901, 9102\n"     // 4
       "4267, \\\n   \"gcs_wgs_1984\", \\\n   6267, 8901, 9102\n"  // 5-7: same name as line 3
       "4326, \"Other\", 6326, 8901, 9102\n"                       // 8: same code as line 3
       "4322, \"Bad_unit\", 6322, 8901, 9001\n"                    // 9: rejected
       "4258, \"ETRS89, ok\", 6258, 8901, 9102");                  // 10: no line end: still whole
  d.load(PE_TYPE_GEOGCS);
  EXPECT_EQ(d.db.objtypes, static_cast<uint32_t>(PE_TYPE_GEOGCS));
  EXPECT_EQ(
      d.rows(PE_TYPE_GEOGCS),
      (std::vector<std::string>{"4258 ETRS89, ok", "4269 GCS_North_American_1983", "4326 GCS_WGS_1984"}));
  // The first report of the highest level is kept: the rejected record.
  EXPECT_EQ(d.err.number, 124);
  EXPECT_STREQ(d.err.function, "gcs.txt: 9");
  EXPECT_EQ(d.table(PE_TYPE_GEOGCS)->dropped & PE_OBJEDIT_REC_DATA,
            static_cast<uint32_t>(PE_OBJEDIT_REC_DATA));

  spit(d.dir / "gcs.txt",
       "4326, \"A\", 6326, 8901, 9102\n4322, \\\n \"A\", 6322, 8901, 9102\n4326, \"B\", 6326, 8901, 9102\n");
  d.load(PE_TYPE_GEOGCS);
  EXPECT_EQ(d.err.number, 129);
  EXPECT_STREQ(d.err.function, "objedit file \"gcs.txt\" line 2");
  d.load(PE_TYPE_GEOGCS | PE_TYPE_SPHEROID);
  EXPECT_EQ(d.db.objtypes, static_cast<uint32_t>(PE_TYPE_GEOGCS));  // no spheroid file
}

TEST_F(PeObjeditFiles, OverlongAndUnfinishedRecordsAreRefused) {
  Objedit_db d;
  std::string many = "4326, \"GCS\", 6326, 8901, 9102";
  for (int i = 0; i < 260; ++i) many += ", 1";
  const std::string long_name = "4269, \"" + std::string(3100, 'n') + "\", 6269, 8901, 9102";
  spit(d.dir / "gcs.txt",
       many + "\n" + long_name + "\n4258, \"ETRS89\", 6258, 8901, 9102\n4267, \"Cut\", \\\n");
  d.load(PE_TYPE_GEOGCS);
  EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), (std::vector<std::string>{"4258 ETRS89"}));
  EXPECT_EQ(d.err.number, 103);
  EXPECT_STREQ(d.err.function, "gcs.txt: 1");
}

TEST_F(PeObjeditFiles, EveryWriterOptionReadsBackToTheSameTables) {
  Objedit_db d;
  const std::string gcs =
      "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n4269, \"GCS_North_American_1983\", 6269, 8901, 9102\n";
  spit(d.dir / "gcs.txt", gcs);
  spit(d.dir / "gcs_chg.txt", "GEOGCS, 4000, 4326\n");
  spit(d.dir / "gcs_dep.txt", "4269, discontinued\n");
  spit(d.dir / "gcs_syn.txt",
       "\"WGS84\", \"GCS_WGS_1984\", T, \"\"\n\"WGS 84\", \"GCS_WGS_1984\", F, \"oracle\"\n");
  spit(d.dir / "spheroid.txt", "7030, \"WGS_1984\", 6378137.0, 298.257223563\n");
  // One file of every other kind with a record format.
  for (const auto &f : fs::directory_iterator(fs::path(GAVLIN_TEST_DATA_DIR) / "objedit_kinds"))
    fs::copy_file(f.path(), d.dir / f.path().filename());
  d.load();
  ASSERT_EQ(d.err.number, 0) << d.err.function << ": " << d.err.message;
  for (uint32_t type : {PE_TYPE_PROJCS, PE_TYPE_VERTCS, PE_TYPE_GEOGTRAN, PE_TYPE_VERTTRAN, PE_TYPE_ANGUNIT,
                        PE_TYPE_LINUNIT, PE_TYPE_AREAUNIT, PE_TYPE_METADATA, PE_TYPE_AREAINFO})
    EXPECT_GT(pe_vector_length(d.table(type)->data), 0) << type;
  EXPECT_EQ(pe_vector_length(d.table(PE_TYPE_METADATA)->data), 2);
  const std::vector<std::string> before = d.rows(PE_TYPE_GEOGCS);
  auto snapshot = [&d] {
    std::string s;
    for (pe_db_ff_obj_tbl_t *t = d.tables(); t; t = t->next)
      for (pe_vector_t *v : {t->data, t->chg, t->dep, t->syn}) {
        s += '|';
        // Data elements start with their file line, which headers move.
        const size_t skip = v == t->data ? sizeof(int32_t) : 0;
        for (int i = 0; i < pe_vector_length(v); ++i)
          s.append(static_cast<const char *>(pe_vector_get_ptr(v, i)) + skip,
                   static_cast<size_t>(pe_vector_elemsize(v)) - skip);
      }
    return s;
  };
  const std::string tables = snapshot();
  for (int opt : {0, PE_OBJEDIT_OPT_MACRO, PE_OBJEDIT_OPT_ML, PE_OBJEDIT_OPT_NONAME,
                  PE_OBJEDIT_OPT_MACRO | PE_OBJEDIT_OPT_ML | PE_OBJEDIT_OPT_NONAME}) {
    d.db.driver_ptr1 = reinterpret_cast<void *>(static_cast<intptr_t>(opt));
    d.mark_all_changed();
    ASSERT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0) << opt;
    d.load(PE_DB_ALL_TYPES, opt);
    EXPECT_EQ(d.err.number, 0) << opt << ": " << d.err.message;
    EXPECT_EQ(snapshot(), tables) << opt;
  }
  EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), before);
  EXPECT_EQ(slurp(d.dir / "gcs_chg.txt"),
            "#-------------------------\n# geogcs codechange table\n#-------------------------\n\n"
            "  4000, PE_GCS_WGS_1984\n");
  // Plain options: exactly the records, and no temporary files left behind.
  d.db.driver_ptr1 = nullptr;
  d.mark_all_changed();
  ASSERT_EQ(pe_db_objedit_save(&d.db, PE_TYPE_GEOGCS, PE_OBJEDIT_REC_CHANGE, &d.err), 0);
  EXPECT_EQ(slurp(d.dir / "gcs_chg.txt"), "GEOGCS,   4000, 4326\n");
  for (const auto &entry : fs::directory_iterator(d.dir))
    EXPECT_EQ(entry.path().filename().string().find(".txt."), std::string::npos) << entry.path();
}

TEST_F(PeObjeditFiles, SavesNeverLoseTheUsersFile) {
  Objedit_db d;
  const std::string original = "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n4322, \"Bad\", 6322, 8901, 9001\n";
  spit(d.dir / "gcs.txt", original);
  d.load(PE_TYPE_GEOGCS);
  pe_db_ff_obj_tbl_t *t = d.table(PE_TYPE_GEOGCS);
  ASSERT_NE(t, nullptr);

  // The file cannot be replaced: the old file and the changed flag stay, and
  // the failure is reported.
  const std::string path = t->path_data;
  std::snprintf(t->path_data, sizeof t->path_data, "%s", (d.dir / "missing" / "gcs.txt").c_str());
  t->changed_data = 1;
  pe_err_clear(&d.err);
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), -1);
  EXPECT_EQ(d.err.number, 501);
  EXPECT_EQ(t->changed_data, 1);

  // A load that dropped a record keeps the user's file beside the rewrite.
  std::snprintf(t->path_data, sizeof t->path_data, "%s", path.c_str());
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_EQ(t->changed_data, 0);
  EXPECT_EQ(slurp(d.dir / "gcs.txt.bak"), original);
  EXPECT_EQ(slurp(d.dir / "gcs.txt"), "GEOGCS, 4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n");

  // A read-only database writes nothing; an emptied table removes its file.
  d.load(PE_TYPE_GEOGCS, 0, false);
  d.mark_all_changed();
  pe_vector_empty(d.table(PE_TYPE_GEOGCS)->data);
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_TRUE(fs::exists(d.dir / "gcs.txt"));
  d.db.flags = PE_DB_FLAG_WRITE;
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_FALSE(fs::exists(d.dir / "gcs.txt"));
}

// Deleting every good record of a file that also held unreadable ones
// must not delete those: the file moves to its .bak and the save says so.
TEST_F(PeObjeditFiles, EmptiedTableKeepsUnreadableRecords) {
  Objedit_db d;
  const std::string original = "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n4322, \"Bad\", 6322, 8901, 9001\n";
  spit(d.dir / "gcs.txt", original);
  d.load(PE_TYPE_GEOGCS);
  pe_db_ff_obj_tbl_t *t = d.table(PE_TYPE_GEOGCS);
  ASSERT_NE(t, nullptr);
  pe_vector_empty(t->data);
  t->changed_data = 1;
  pe_err_clear(&d.err);
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_FALSE(fs::exists(d.dir / "gcs.txt"));
  EXPECT_EQ(slurp(d.dir / "gcs.txt.bak"), original);
  EXPECT_EQ(d.err.severity, PE_ERR_LEVEL_WARNING);
  EXPECT_EQ(std::string(d.err.message), "Unreadable records kept in " + (d.dir / "gcs.txt.bak").string());

  // The rewrite of a table that keeps records says where the rest went.
  spit(d.dir / "gcs.txt", original);
  d.load(PE_TYPE_GEOGCS);
  d.table(PE_TYPE_GEOGCS)->changed_data = 1;
  pe_err_clear(&d.err);
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_EQ(std::string(d.err.message), "Unreadable records kept in " + (d.dir / "gcs.txt.bak").string());
}

// Names are cut at 79 characters. A quoted name with text after its
// closing quote keeps the quotes as text; cut, it used to be written with
// an extra opening quote and was dropped on the next load.
TEST_F(PeObjeditFiles, LongQuotedNamesReadBack) {
  Objedit_db d;
  const std::string plain(100, 'n');
  const std::string tail = std::string(70, 'a') + ", b" + std::string(20, 'c');
  spit(d.dir / "gcs.txt",
       "4326, \"" + plain + "\", 6326, 8901, 9102\n4269, \"" + tail + "\" x, 6269, 8901, 9102\n");
  d.load(PE_TYPE_GEOGCS);
  const std::vector<std::string> expected = {"4269 " + (tail + " x").substr(0, 79),
                                             "4326 " + plain.substr(0, 79)};
  EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), expected);
  d.expect_saves_keep(PE_TYPE_GEOGCS, expected, "gcs.txt");
}

// The reader trims a quoted name, so a name with a blank at either end
// would read back without it: a token that kept its quotes, or a long name
// cut just after a blank, loses its end blanks at loading already, and the
// save then writes what the next load reads.
TEST_F(PeObjeditFiles, NamesLoseTheBlanksAtTheirEnds) {
  const struct {
    const char *what;
    std::string name;  // as written between the code and the datum
    std::string expected;
  } cases[] = {
      {"quoted blank before the name", "\" \"GCS_WGS_1984", "GCS_WGS_1984"},
      {"quoted blank after the name", "GCS_WGS_1984\" \"", "GCS_WGS_1984"},
      {"cut after a blank", "\"" + std::string(78, 'n') + " tail\"", std::string(78, 'n')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Objedit_db d;
    spit(d.dir / "gcs.txt", "4326, " + c.name + ", 6326, 8901, 9102\n");
    d.load(PE_TYPE_GEOGCS);
    const std::vector<std::string> expected = {"4326 " + c.expected};
    EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), expected);
    d.expect_saves_keep(PE_TYPE_GEOGCS, expected, "gcs.txt");
  }
}

// Windows paths and other names with backslashes keep every one of them
// through a load and a save, at the end of a name too, where a bare
// backslash would continue the record on the next line.
TEST_F(PeObjeditFiles, NamesWithBackslashesReadBackWhole) {
  Objedit_db d;
  spit(d.dir / "gcs.txt",
       "4326, \"C:\\gcs\\wgs\", 6326, 8901, 9102\n"
       "4269, \"two\\\\in a row\", 6269, 8901, 9102\n"
       "4258, \"D:\\data\\\", 6258, 8901, 9102\n");
  d.load(PE_TYPE_GEOGCS);
  EXPECT_EQ(d.err.number, 0) << d.err.function << ": " << d.err.message;
  const std::vector<std::string> expected = {"4258 D:\\data\\", "4269 two\\\\in a row", "4326 C:\\gcs\\wgs"};
  EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), expected);
  d.expect_saves_keep(PE_TYPE_GEOGCS, expected, "gcs.txt");
}

// Files on which a save once lost records or changed them, found by fuzzing
// the load and save (tests/data/objedit_round_trips): the save keeps every
// record the load read, the same on loading again, and a file the load
// could not read whole stays as the user wrote it, beside the rewrite or in
// its .bak.
TEST_F(PeObjeditFiles, SavesKeepEveryRecordTheLoadRead) {
  const struct {
    const char *fixture, *file;
  } cases[] = {
      // A quoted area path with text after its closing quote.
      {"inf_quoted_path_with_text_after.txt", "inf.txt"},
      // A deprecation whose status is a number without a word.
      {"gcs_dep_status_by_number.txt", "gcs_dep.txt"},
      // A record holding NUL bytes, which would end its fields early.
      {"inf_line_with_nul_bytes.txt", "inf.txt"},
      // Area texts with a blank at an end: inside kept quotes, or where a
      // long text is cut.
      {"inf_texts_with_blanks_at_their_ends.txt", "inf.txt"},
  };
  // Every element of every table, data records without their file line.
  auto tables = [](Objedit_db &d) {
    std::vector<std::string> out;
    for (pe_db_ff_obj_tbl_t *t = d.tables(); t; t = t->next)
      for (pe_vector_t *v : {t->data, t->chg, t->dep, t->syn})
        for (int i = 0; v && i < pe_vector_length(v); ++i) {
          const char *e = static_cast<const char *>(pe_vector_get_ptr(v, i));
          const size_t skip = v == t->data ? sizeof(int32_t) : 0;
          out.push_back(std::to_string(t->type) + ":" +
                        std::string(e + skip, static_cast<size_t>(pe_vector_elemsize(v)) - skip));
        }
    return out;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    Objedit_db d;
    const std::string original = slurp(fs::path(GAVLIN_TEST_DATA_DIR) / "objedit_round_trips" / c.fixture);
    ASSERT_FALSE(original.empty());
    spit(d.dir / c.file, original);
    d.load();
    const std::vector<std::string> loaded = tables(d);
    bool dropped = false;
    for (pe_db_ff_obj_tbl_t *t = d.tables(); t; t = t->next) dropped |= t->dropped != 0;
    d.mark_all_changed();
    ASSERT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
    if (dropped) {
      const fs::path bak = d.dir / (std::string(c.file) + ".bak");
      EXPECT_EQ(fs::exists(bak) ? slurp(bak) : slurp(d.dir / c.file), original);
    }
    d.load();
    EXPECT_EQ(tables(d), loaded);
  }

  // The NUL record is refused at loading, not cut.
  Objedit_db d;
  const char with_nul[] = "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n4269, \"GCS_N\0AD\", 6269, 8901, 9102\n";
  spit(d.dir / "gcs.txt", std::string(with_nul, sizeof with_nul - 1));
  d.load(PE_TYPE_GEOGCS);
  EXPECT_EQ(d.rows(PE_TYPE_GEOGCS), (std::vector<std::string>{"4326 GCS_WGS_1984"}));
  EXPECT_EQ(d.err.number, 103);
  EXPECT_STREQ(d.err.function, "gcs.txt: 2");
}

TEST_F(PeObjeditFiles, UnreadableFileIsNeverOverwritten) {
  Objedit_db d;
  // Tests run as root, where no permission makes an existing file fail to
  // open, so the table is given the state a failed open or vector leaves.
  spit(d.dir / "gcs.txt", "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n");
  d.load(PE_TYPE_GEOGCS);
  pe_db_ff_obj_tbl_t *t = d.table(PE_TYPE_GEOGCS);
  ASSERT_NE(t, nullptr);
  t->unreadable |= PE_OBJEDIT_REC_DATA;  // what a failed open or vector leaves
  pe_vector_empty(t->data);
  t->changed_data = 1;
  EXPECT_EQ(pe_db_objedit_save(&d.db, 0, 0, &d.err), 0);
  EXPECT_EQ(slurp(d.dir / "gcs.txt"), "4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n");
}

}  // namespace
