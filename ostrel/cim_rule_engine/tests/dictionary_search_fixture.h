// Fixtures shared by dictionary_search_test.cpp and dictionary_search_concurrency_test.cpp.
#pragma once

#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine/symbol_dictionary.h"

#include "dictionary_fixture.h"
#include "scripted_rule_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;

namespace fs = std::filesystem;

using Plain_engine = dictionary_test::Scripted_rule_engine;

// Every test starts from freshly written files and its own lookup of the searchable dictionary, so
// filters or rows from one test cannot reach the next through the disk.
class Dictionary_search_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id keeps test programs running at the same time apart; tests within one process
    // reuse this path one after another.
    folder_ =
        fs::temp_directory_path() / ("gavlin_dictionary_search_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    dictionary_test::write_dictionary((folder_ / "searchable.dat").string());
    // SQLite takes a zero-length file as a valid database with no tables, whereas the text below
    // lacks the database header.
    std::ofstream(folder_ / "tableless.dat") << "";
    std::ofstream(folder_ / "notadb.dat")
        << "this is not a database, only a text of some length to read";
    for (const char* name : {"searchable", "tableless", "notadb"})
      rule::Symbol_dictionary::register_rule_engine(
          name, [] { return std::make_shared<Plain_engine>(); });
    dictionary_ = rule::Symbol_dictionary::get_instance_by_name("searchable", folder());
    // A failure here skips the test body, but TearDown still runs and resets an empty pointer
    // harmlessly.
    ASSERT_TRUE(dictionary_);
  }
  void TearDown() override
  {
    // The fixture gives up its reference before the files under it are deleted.
    dictionary_.reset();
    fs::remove_all(folder_);
  }

  // The folder as a dictionary path: names are appended to it.
  std::string folder() const { return folder_.string() + "/"; }

  fs::path folder_;
  std::shared_ptr<rule::Symbol_dictionary> dictionary_;
};

} // namespace
