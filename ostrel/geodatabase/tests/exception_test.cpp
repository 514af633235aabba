/*
 * Checks the geodatabase exception classes through a table that family() builds from the
 * GEODATABASE_EXCEPTIONS list, with one entry per class. Each entry can throw its class and tell
 * whether a handler for that class catches a given exception. raised() turns a throw into an
 * exception_ptr, which the tests rethrow or hand to the entries' catches. An entry's position is
 * its code minus 3000, so the order of the table matters to the tests that index it.
 */
#include "geodatabase/geodatabase_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// The two std::function members hide the exception class, which lets entries for unrelated
// template arguments share one vector.
struct Family_member {
  const char* name;
  int code;
  const char* description;
  std::function<void(const std::string&, const char*)> raise;
  // Whether the exception in flight is of this class (or derived from it).
  std::function<bool(const std::exception_ptr&)> catches;
};

template <typename E>
Family_member member(const char* name, int code, const char* description)
{
  return {name, code, description,
          [](const std::string& message, const char* suffix) {
            // A null suffix picks the constructor without one, so both constructors are reached
            // through the same call. The component 6 is what the code test reads back.
            if (suffix != nullptr)
              throw E(message, suffix, 6u);
            throw E(message, 6u);
          },
          [](const std::exception_ptr& p) {
            // An exception_ptr does not reveal its type, so rethrowing into a typed handler is the
            // way to ask. The second handler keeps a mismatch from escaping.
            try {
              std::rethrow_exception(p);
            } catch (const E&) {
              return true;
            } catch (...) {
              return false;
            }
          }};
}

std::vector<Family_member> family()
{
  std::vector<Family_member> all;
  // The base class is added by hand and must stay first: index 0 is taken as the base, with code
  // 3000, and the listed classes follow from 3001.
  all.push_back(
      member<Geodatabase_exception>("Geodatabase_exception", 3000, "Geodatabase exception"));
#define GDB_TEST_MEMBER_(Name, Code, Text) all.push_back(member<Name>(#Name, Code, Text));
  GEODATABASE_EXCEPTIONS(GDB_TEST_MEMBER_)
#undef GDB_TEST_MEMBER_
  return all;
}

std::exception_ptr raised(const Family_member& m, const std::string& message,
                          const char* suffix = nullptr)
{
  try {
    m.raise(message, suffix);
  } catch (...) {
    // The returned pointer keeps the exception alive after this handler ends. Null comes back only
    // if raise returns without throwing.
    return std::current_exception();
  }
  return nullptr;
}

} // namespace

TEST(Geodatabase_exceptions, codes_run_from_3000_to_3076_without_a_gap)
{
  const auto all = family();
  // Codes 3000 to 3076 inclusive make 77 entries. A class added to the list has to change this
  // count.
  ASSERT_EQ(77u, all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    EXPECT_EQ(3000 + static_cast<int>(i), all[i].code);
    try {
      // Rethrowing a null pointer is not allowed; raise throws on both of its paths, so there is
      // one here.
      std::rethrow_exception(raised(all[i], "detail"));
    } catch (const Common::Exception& e) {
      EXPECT_EQ(all[i].code, e.code());
      EXPECT_STREQ(all[i].description, e.what()) << "what() is the description, never the message";
      EXPECT_STREQ("detail", e.message());
      EXPECT_EQ(6u, e.component());
    }
  }
}

TEST(Geodatabase_exceptions, known_descriptions_and_codes)
{
  // Texts that other code tests for: the sync code compares 3070, the
  // public API passes what() on.
  struct Case {
    int code;
    const char* description;
  } cases[] = {
      {3031, "No SQL statements were found in the command."},
      {3032, "Cannot execute multiple SQL statements in the same command."},
      {3034, "This transaction was already started."},
      {3035, "This transaction has not been started."},
      {3066, "Cannot to the database because its last write time is in the future."},
      {3067, "An invalid argument was passed in."},
      {3070, "There are pending edits on the feature. This feature will not be synchronized."},
      {3076, "The geometry cannot fall outside the replica extent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      // The code selects the entry, for example 3031 - 3000 = 31, which holds only while the table
      // has no gap.
      std::rethrow_exception(raised(family()[static_cast<std::size_t>(c.code - 3000)], ""));
    } catch (const Geodatabase_exception& e) {
      EXPECT_EQ(c.code, e.code());
      EXPECT_STREQ(c.description, e.what());
    }
  }
  EXPECT_EQ(3070, Feature_has_pending_edits_exception("", 6u).code());
  EXPECT_STREQ("Ownership-based access control does not permit this operation on this feature.",
               Access_control_denied("x", 11u).what());
}

TEST(Geodatabase_exceptions, each_class_is_caught_by_the_bases_and_by_no_other_member)
{
  const auto all = family();
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    const std::exception_ptr p = raised(all[i], "");
    EXPECT_TRUE(all[0].catches(p)) << "Geodatabase_exception";
    try {
      std::rethrow_exception(p);
    } catch (const Common::Exception&) {
    } catch (...) {
      ADD_FAILURE() << "not a Common::Exception";
    }
    // Starts at 1 because the base handler catches every entry. For i = 0 all of these handlers
    // must decline, and for i = 5 only handler 5 may accept, so no listed class may derive from
    // another.
    for (std::size_t j = 1; j < all.size(); ++j)
      EXPECT_EQ(i == j, all[j].catches(p)) << "handler " << all[j].name;
  }
}

TEST(Geodatabase_exceptions, suffix_is_appended_and_copies_keep_everything)
{
  // The suffix is joined with no separator, hence the leading space inside it.
  const Field_exists_exception with_suffix("Owner", " at table.cpp:12", 6u);
  EXPECT_STREQ("Owner at table.cpp:12", with_suffix.message());
  const Field_exists_exception from_c_text("Owner", "!", 11u);
  EXPECT_STREQ("Owner!", from_c_text.message());

  const Index_exists_exception original(std::string("idx_roads"), 11u);
  const Index_exists_exception copy(original);
  EXPECT_EQ(3049, copy.code());
  EXPECT_STREQ("idx_roads", copy.message());
  EXPECT_EQ(11u, copy.component());
  EXPECT_STREQ(original.what(), copy.what());

  // Starts with another message and component, so the assignment has to replace both to pass.
  Index_exists_exception assigned("", 6u);
  assigned = original;
  EXPECT_STREQ("idx_roads", assigned.message());
  EXPECT_EQ(11u, assigned.component());

  Index_exists_exception moved(std::move(assigned));
  EXPECT_EQ(3049, moved.code());
  EXPECT_STREQ("idx_roads", moved.message());
}
