// Finding object-edit files in a directory and parsing the writer options.
#include "objedit/objedit_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh directory holding the given empty files, removed afterwards.
class Objedit_dir {
 public:
  explicit Objedit_dir(std::initializer_list<const char *> files) {
    char tmpl[] = "/tmp/pe_objedit_XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const char *f : files) std::fclose(std::fopen((dir_ / f).c_str(), "w"));
  }
  ~Objedit_dir() { fs::remove_all(dir_); }
  std::string str() const { return dir_.string(); }

 private:
  fs::path dir_;
};

TEST(PeObjeditNames, FirstExistingCandidateWins) {
  const struct {
    std::initializer_list<const char *> files;
    const char *language;
    int type;
    int rectype;
    int found;
    const char *expect;  // base name left in the path
  } cases[] = {
      {{"gcs.txt", "geogcs.txt"}, "", 0x1, 1, 1, "gcs.txt"},
      {{"geogcs.txt", "gcs_dat.txt"}, "", 0x1, 1, 1, "geogcs.txt"},
      {{"geogcs_dat.txt"}, "", 0x1, 1, 1, "geogcs_dat.txt"},
      {{"gcs", "gcs.txt"}, "", 0x1, 1, 1, "gcs"},
      {{"GCS.TXT"}, "", 0x1, 1, 0, "geogcs_dat.txt"},
      // The language is part of every candidate.
      {{"gcs.txt"}, "fr", 0x1, 1, 0, "geogcs_dat_fr.txt"},
      {{"gcs_dat_fr"}, "fr", 0x1, 1, 1, "gcs_dat_fr"},
      // Only data files have the "_dat" spelling.
      {{"pcs_chg.txt"}, "", 0x2, 2, 1, "pcs_chg.txt"},
      {{"pcs_dat_chg.txt"}, "", 0x2, 2, 0, "projcs_chg.txt"},
      {{"dat_dep.txt"}, "", 0x20, 4, 1, "dat_dep.txt"},
      {{}, "de", 0x800, 8, 0, "spheroid_syn_de.txt"},
  };
  for (const auto &c : cases) {
    Objedit_dir d(c.files);
    char path[PE_OBJEDIT_PATH_LEN];
    EXPECT_EQ(pe_db_objedit_pathname(path, d.str().c_str(), c.language, c.type, c.rectype), c.found)
        << c.expect;
    EXPECT_EQ(std::string(path), d.str() + "/" + c.expect);
  }
}

TEST(PeObjeditNames, UnusablePathsAreNotFound) {
  Objedit_dir d({"gcs.txt"});
  const std::string dir = d.str();
  const std::string long_language(250, 'x');
  const struct {
    const char *language;
    int type;
    int rectype;
  } cases[] = {
      {"../fr", 0x1, 1},  // would leave the directory
      {"fr/..", 0x1, 1}, {"a\\b", 0x1, 1},
      {"..", 0x1, 1},    {long_language.c_str(), 0x1, 1},  // does not fit: never cut short
      {"", 0x77777, 1},                                    // no such type
      {"", 0x1, 3},                                        // no such record kind
  };
  for (const auto &c : cases) {
    char path[PE_OBJEDIT_PATH_LEN];
    std::snprintf(path, sizeof path, "stale");
    EXPECT_EQ(pe_db_objedit_pathname(path, dir.c_str(), c.language, c.type, c.rectype), 0) << c.language;
    EXPECT_STREQ(path, "") << c.language;
  }
  // A directory without its separator gets one; one with it keeps it.
  char path[PE_OBJEDIT_PATH_LEN];
  EXPECT_EQ(pe_db_objedit_pathname(path, (dir + "/").c_str(), nullptr, 0x1, 1), 1);
  EXPECT_EQ(std::string(path), dir + "/gcs.txt");
}

TEST(PeObjeditNames, OptionWords) {
  const struct {
    const char *text;
    int bits;
  } cases[] = {
      {"ml|Macro|xyz", 0x3},  {"", 0},           {nullptr, 0}, {"NONAME", 0x4},
      {" ml | noname ", 0x6}, {"macros|mls", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(pe_db_objedit_opts(c.text), c.bits) << (c.text ? c.text : "(null)");
}

}  // namespace
