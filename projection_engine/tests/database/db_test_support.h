// A clean database stack for each test: no database list, language list or
// object-edit directory from the environment.
#ifndef PE_TESTS_DATABASE_DB_TEST_SUPPORT_H
#define PE_TESTS_DATABASE_DB_TEST_SUPPORT_H

#include "pe/pe_database.h"
#include "pe/pe_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class CleanStack : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PEDATABASE");
    unsetenv("PEDBLANG");
    unsetenv("PEOBJEDITHOME");
    pe_factory_uninit();
    pe_database_language_set("");
    pe_objedithome_setdir("");
  }
  void TearDown() override {
    pe_factory_uninit();
    pe_database_language_set("");
  }
};

inline std::string utf8(const pe_uchar *text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

#endif
