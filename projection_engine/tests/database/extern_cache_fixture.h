// Fixtures shared by extern_cache_test.cpp and extern_cache_concurrency_test.cpp.
#pragma once

#include "db_test_support.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// An external database on the test library, closed at the end.
struct Extern_db {
  explicit Extern_db(uint32_t flags, const char *useropts = "", const char *name = "testlib") {
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.name, sizeof db.name, "%s", name);
    std::snprintf(db.useropts, sizeof db.useropts, "%s", useropts);
    db.flags = flags;
    db.objtypes = PE_DB_ALL_TYPES;
    v = pe_db_extern_vector();
  }
  ~Extern_db() { v->close(&db); }
  int open() { return v->open(&db, &err); }
  pe_db_t db;
  pe_errext_t err{};
  const pe_db_vector_t *v;
};

}  // namespace
