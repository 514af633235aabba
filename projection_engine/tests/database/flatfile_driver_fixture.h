// Fixtures shared by flatfile_driver_test.cpp and flatfile_driver_concurrency_test.cpp.
#pragma once

#include "objedit/objedit_files.h"
#include "db_test_support.h"
#include "../support/pe_owner.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives tests a throwaway directory, files written into it and an object-edit database opened on
// it. Declare the directory before the database: destruction runs in reverse, so the database
// closes before its files are removed.
inline void spit(const fs::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }

class Temp_dir {
 public:
  Temp_dir() {
    char tmpl[] = "/tmp/pe_flatfile_XXXXXX";
    // mkdtemp writes the final name into its argument, so the template is a local array and not a
    // literal.
    path = mkdtemp(tmpl);
  }
  ~Temp_dir() { fs::remove_all(path); }
  fs::path path;
};

// A flat-file database on a directory, closed at the end.
struct Ff_db {
  explicit Ff_db(const std::string &dir, bool write = true, const char *language = "") {
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.path, sizeof db.path, "%s", dir.c_str());
    std::snprintf(db.language, sizeof db.language, "%s", language);
    db.flags = write ? PE_DB_FLAG_WRITE : 0;
    db.objtypes = PE_DB_ALL_TYPES;
    v = pe_db_objedit_vector();
  }
  ~Ff_db() { v->close(&db); }
  int open() { return v->open(&db, &err); }
  pe_db_t db;
  pe_errext_t err;
  const pe_db_vector_t *v;
};

// Apart from code and name, the values repeat those of GCS_Mine in kGcs.
inline pe_db_rec_t geogcs_record(int code, const char *name) {
  pe_db_rec_t r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.data.geogcs = {code, 6326, 8901, 9102};
  return r;
}

const char *kGcs =
    "4326, \"GCS_Mine\", 6326, 8901, 9102\n4269, \"GCS_North_American_1983\", 6269, 8901, 9102\n";

}  // namespace
