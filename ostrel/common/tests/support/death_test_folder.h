// A death test in the "threadsafe" style runs its whole test again, from the
// start, in a fresh process that dies without its teardown: a folder its
// set-up makes there stays behind, and a check of the parent's own folder
// sees nothing the child wrote. The parent hands its folder on through the
// environment; the child works in it (or in a folder made inside it), so
// the parent's teardown removes everything and its checks see the child's
// files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gavlin_test {

// True in the process a death test started to run its statement.
inline bool in_death_test_child()
{
  return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// The parent's side: the folder the children of this test's death tests
// should use. Set once a test has made its folder.
inline void hand_folder_to_death_tests(const std::string& folder)
{
  setenv("GAVLIN_TEST_PARENT_FOLDER", folder.c_str(), 1);
}

// The child's side: the folder its parent handed on, or "" outside a death
// test's child (or when the parent handed none).
inline std::string death_test_parent_folder()
{
  if (!in_death_test_child())
    return {};
  const char* folder = std::getenv("GAVLIN_TEST_PARENT_FOLDER");
  return folder ? folder : "";
}

} // namespace gavlin_test
