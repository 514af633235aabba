/*
 * Holds the exception classes to their contract: a numeric code and a what() text fixed by the
 * class, plus a message and a component given by the thrower. Tables list the general, JSON and
 * SQLite families, and shared helpers build or throw each entry to check its values and which
 * handlers catch it. Further tests cover the constructor forms, copying and moving, and
 * throw_sqlite_exception, which turns an SQLite result code into the matching class.
 */
#include "common/exception.h"
#include "common/json_exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Common;

namespace {

// One class of a family with the values it must report. The two functions hide the concrete type,
// so classes of different types fit in one table.
struct Family_entry {
  // Names the class in failure traces; the handler test also compares it to pick out one entry.
  const char* name;
  std::int32_t code;
  const char* what;
  // Hands the object out through the base class, so the checks see what a handler for Exception
  // would see.
  std::function<std::unique_ptr<Exception>(const char*)> make;
  // Throws the concrete class itself. Throwing a dereferenced base pointer from make would slice
  // it to Exception, and handlers for derived classes would not match.
  std::function<void()> raise;
};

// Fills a Family_entry from a class name: the name as text, the expected code and what() text, and
// two lambdas that name the class. Both use component 4, which expect_family checks on the objects
// from make.
#define ENTRY(Class, Code, Text)                                                                   \
  Family_entry                                                                                     \
  {                                                                                                \
#Class, Code, Text,                                               \
               [](const char* m) { return std::unique_ptr<Exception>(new Class(m, 4u)); }, \
               [] { throw Class("thrown", 4u); }                                \
  }

// The codes run from 1 without a gap, so an entry's index is its code less 1. The handler test
// picks entries by index and relies on this order.
const std::vector<Family_entry>& general_family()
{
  // Built on the first call and kept, so the returned reference stays valid for the whole run.
  static const std::vector<Family_entry> entries = {
      ENTRY(Null_ptr_exception, 1, "Null pointer"),
      ENTRY(Null_value_exception, 2, "Null value"),
      ENTRY(Invalid_argument_exception, 3, "Invalid argument"),
      ENTRY(Not_implemented_exception, 4, "Not implemented"),
      ENTRY(Out_of_range_exception, 5, "Out of range"),
      ENTRY(Invalid_access_exception, 6, "Invalid access range"),
      ENTRY(Illegal_state_exception, 7, "Illegal state"),
      ENTRY(Not_found_exception, 8, "Not found"),
      ENTRY(Exists_exception, 9, "Exists"),
      ENTRY(Timeout_exception, 10, "Timeout"),
      ENTRY(Regular_expression_exception, 11, "Error in regular expression"),
      ENTRY(Property_not_supported_exception, 12, "Property not supported"),
      ENTRY(No_permission_exception, 13, "No permission"),
      ENTRY(File_exception, 14, "File exception"),
      ENTRY(File_not_found_exception, 15, "File not found"),
      ENTRY(Invalid_call_exception, 16, "Can not call this method in this context"),
      ENTRY(IO_exception, 17, "IO error exception"),
      ENTRY(User_cancelled_exception, 18, "User cancelled exception"),
      ENTRY(Internal_error_exception, 19, "Internal error exception"),
      ENTRY(Conversion_failed_exception, 20, "Conversion failed exception"),
  };
  return entries;
}

// Codes run from 6000, the family's base class, to 6038. Apart from the base class's, the texts
// carry double quotes as part of what() itself, so these must not be dropped as if they were
// delimiters.
const std::vector<Family_entry>& json_family()
{
  static const std::vector<Family_entry> entries = {
      ENTRY(JSON_exception, 6000, "JSON exception"),
      ENTRY(JSON_parser_invalid_token_exception, 6001, R"("invalid call with current token type")"),
      ENTRY(JSON_parser_invalid_character_exception, 6002, R"("invalid character")"),
      ENTRY(JSON_parser_invalid_unicode_exception, 6003, R"("invalid unicode")"),
      ENTRY(JSON_parser_invalid_json_start_exception, 6004,
            R"("invalid start of json - expecting { or [")"),
      ENTRY(JSON_parser_invalid_end_of_pair_exception, 6005,
            R"("invalid end of pair - expecting , or }")"),
      ENTRY(JSON_parser_invalid_end_of_element_exception, 6006,
            R"("invalid end of element - expecting , or ]")"),
      ENTRY(JSON_parser_invalid_escape_sequence_exception, 6007,
            "\"invalid escape sequence - expecting \\\", \\\\, /, b, f, n, r, t, or u\""),
      ENTRY(JSON_parser_invalid_end_of_field_name_exception, 6008,
            R"("invalid end of field name - expecting a colon")"),
      ENTRY(JSON_parser_invalid_start_of_field_name_exception, 6009,
            "\"invalid start of field name - expecting \\\"\""),
      ENTRY(JSON_parser_invalid_start_of_comment_exception, 6010,
            R"("invalid start of comment - expecting c/c++ comment")"),
      ENTRY(JSON_parser_invalid_dec_digit_exception, 6011, R"("invalid decimal digit")"),
      ENTRY(JSON_parser_invalid_hex_digit_exception, 6012, R"("invalid hexadecimal digit")"),
      ENTRY(JSON_parser_expecting_null_exception, 6013, R"("expecting null")"),
      ENTRY(JSON_parser_expecting_true_exception, 6014, R"("expecting true")"),
      ENTRY(JSON_parser_expecting_false_exception, 6015, R"("expecting false")"),
      ENTRY(JSON_parser_expecting_closing_quote_exception, 6016, "\"expecting \\\"\""),
      ENTRY(JSON_parser_expecting_nan_exception, 6017, R"("expecting NaN")"),
      ENTRY(JSON_parser_expecting_end_of_comment_exception, 6018,
            R"("expecting ending of c/c++ comment")"),
      ENTRY(JSON_parser_unexpected_end_of_data_exception, 6019, R"("reached end of data")"),
      ENTRY(JSON_object_expecting_start_object_exception, 6020,
            R"("expecting the current token of the JSON_parser to be start_object")"),
      ENTRY(JSON_object_expecting_start_array_exception, 6021,
            R"("expecting the current token of the JSON_parser to be start_array")"),
      ENTRY(JSON_object_expecting_value_object_exception, 6022,
            R"("expecting value type to be value_object")"),
      ENTRY(JSON_object_expecting_value_array_exception, 6023,
            R"("expecting value type to be value_array")"),
      ENTRY(JSON_object_expecting_value_int32_exception, 6024,
            R"("expecting value type to be value_int32")"),
      ENTRY(JSON_object_expecting_integer_type_exception, 6025,
            R"("expecting value type to be value_int32 or value_int64")"),
      ENTRY(JSON_object_expecting_number_type_exception, 6026,
            R"("expecting value type to be value_int32, value_int64, or value_double")"),
      ENTRY(JSON_object_expecting_value_string_exception, 6027,
            R"("expecting value type to be value_string")"),
      ENTRY(JSON_object_expecting_value_bool_exception, 6028,
            R"("expecting value type to be value_bool")"),
      ENTRY(JSON_object_iterator_not_started_exception, 6029, R"("iterator has not been started")"),
      ENTRY(JSON_object_iterator_is_finished_exception, 6030, R"("iterator is finished")"),
      ENTRY(JSON_object_key_not_found_exception, 6031, R"("key not found")"),
      ENTRY(JSON_object_index_out_of_range_exception, 6032, R"("index is out of range")"),
      ENTRY(JSON_string_writer_json_is_complete_exception, 6033, R"("the JSON is complete")"),
      ENTRY(JSON_string_writer_invalid_json_input_exception, 6034,
            R"("the input string is not valid JSON")"),
      ENTRY(JSON_string_writer_expecting_container_exception, 6035,
            R"("expecting to add a start object or start array")"),
      ENTRY(JSON_string_writer_expecting_key_or_end_object_exception, 6036,
            R"("expecting to add a field name or end object")"),
      ENTRY(JSON_string_writer_expecting_value_or_end_array_exception, 6037,
            R"("expecting to add a value or end array")"),
      ENTRY(JSON_string_writer_expecting_value_exception, 6038, R"("expecting to add a value")"),
  };
  return entries;
}

// The code is 1000 plus the SQLite result code for 1 to 26. Row and done, whose result codes are
// 100 and 101, take 1029 and 1030 instead, and 1027 and 1028 have no entry.
const std::vector<Family_entry>& sqlite_family()
{
  static const std::vector<Family_entry> entries = {
      ENTRY(Sqlite_exception, 1000, "Sqlite exception"),
      ENTRY(Sqlite_error_exception, 1001, "SQL error or missing database"),
      ENTRY(Sqlite_internal_exception, 1002, "Internal logic error in SQLite"),
      ENTRY(Sqlite_perm_exception, 1003, "Access permission denied"),
      ENTRY(Sqlite_abort_exception, 1004, "Callback routine requested an abort"),
      ENTRY(Sqlite_busy_exception, 1005, "The database file is locked"),
      ENTRY(Sqlite_locked_exception, 1006, "A table in the database is locked"),
      ENTRY(Sqlite_nomem_exception, 1007, "A malloc() failed"),
      ENTRY(Sqlite_readonly_exception, 1008, "Attempt to write a readonly database"),
      ENTRY(Sqlite_interrupt_exception, 1009, "Operation terminated by sqlite3_interrupt()"),
      ENTRY(Sqlite_ioerr_exception, 1010, "Some kind of disk I/O error occurred"),
      ENTRY(Sqlite_corrupt_exception, 1011, "The database disk image is malformed"),
      ENTRY(Sqlite_notfound_exception, 1012, "Unknown opcode in sqlite3_file_control()"),
      ENTRY(Sqlite_full_exception, 1013, "Insertion failed because database is full"),
      ENTRY(Sqlite_cantopen_exception, 1014, "Unable to open the database file"),
      ENTRY(Sqlite_protocol_exception, 1015, "Database lock protocol error"),
      ENTRY(Sqlite_empty_exception, 1016, "Database is empty"),
      ENTRY(Sqlite_schema_exception, 1017, "The database schema changed"),
      ENTRY(Sqlite_toobig_exception, 1018, "String or BLOB exceeds size limit"),
      ENTRY(Sqlite_constraint_exception, 1019, "Abort due to constraint violation"),
      ENTRY(Sqlite_mismatch_exception, 1020, "Data type mismatch"),
      ENTRY(Sqlite_misuse_exception, 1021, "Library used incorrectly"),
      ENTRY(Sqlite_nolfs_exception, 1022, "Uses OS features not supported on host"),
      ENTRY(Sqlite_auth_exception, 1023, "Authorization denied"),
      ENTRY(Sqlite_format_exception, 1024, "Auxiliary database format error"),
      ENTRY(Sqlite_range_exception, 1025, "2nd parameter to sqlite3_bind out of range"),
      ENTRY(Sqlite_notadb_exception, 1026, "File opened that is not a database file"),
      ENTRY(Sqlite_row_exception, 1029, "sqlite3_step() has another row ready"),
      ENTRY(Sqlite_done_exception, 1030, "sqlite3_step() has finished executing"),
  };
  return entries;
}

// Builds an object of each entry and checks its four values through the base class. The expected
// component is the 4 that ENTRY passes.
void expect_family(const std::vector<Family_entry>& family)
{
  for (const auto& entry : family) {
    // Adds the class name to a failure, which would otherwise show just this shared line.
    SCOPED_TRACE(entry.name);
    const auto e = entry.make("the message");
    EXPECT_EQ(entry.code, e->code());
    EXPECT_STREQ(entry.what, e->what());
    EXPECT_STREQ("the message", e->message());
    EXPECT_EQ(4u, e->component());
    // what() is the class text whatever the message, even an empty one.
    EXPECT_STREQ(entry.what, entry.make("")->what());
  }
}

// Throws the entry's class and tells whether a handler for Handler takes it. The typed handler
// comes first, so the catch-all sees what did not match; an entry that throws nothing also counts
// as not caught.
template <class Handler>
bool caught_by(const Family_entry& entry)
{
  try {
    entry.raise();
  } catch (const Handler&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

} // namespace

TEST(Exception_family, general_classes_have_their_codes_and_texts)
{
  expect_family(general_family());
  // The same class, message and component that Date_time::from_string raises for a skipped day.
  // what() names the kind of error and message() the particular case.
  const Invalid_argument_exception e("Invalid date.", 4u);
  EXPECT_STREQ("Invalid argument", e.what());
  EXPECT_EQ(3, e.code());
  EXPECT_STREQ("Invalid date.", e.message());
}

TEST(Exception_family, json_classes_have_their_codes_and_texts)
{
  expect_family(json_family());
  // 17 characters of text and the two quotes around them make 19.
  EXPECT_EQ(19u, std::string(JSON_parser_invalid_character_exception("", 4u).what()).size());
  // The escape text holds a backslash before the inner quote and two
  // backslashes in a row.
  const std::string escape_text = JSON_parser_invalid_escape_sequence_exception("", 4u).what();
  // Looks for a backslash, a quote and a comma; the next check looks for two backslashes and a
  // comma. A lost level of escaping in the class text would fail one of them.
  EXPECT_NE(std::string::npos, escape_text.find("\\\","));
  EXPECT_NE(std::string::npos, escape_text.find("\\\\,"));
}

TEST(Exception_family, sqlite_classes_have_their_codes_and_texts)
{
  expect_family(sqlite_family());
}

// Each entry is thrown for real and offered to handlers of its own family, of the base classes and
// of the other families. A class moved under a different base fails here even if its code and
// texts stay right.
TEST(Exception_family, handlers_catch_exactly_their_subtrees)
{
  for (const auto& entry : general_family()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(caught_by<Exception>(entry));
    // Code that knows nothing of these classes can still catch them as std::exception.
    EXPECT_TRUE(caught_by<std::exception>(entry));
    EXPECT_FALSE(caught_by<JSON_exception>(entry));
    EXPECT_FALSE(caught_by<Sqlite_exception>(entry));
  }
  for (const auto& entry : json_family()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(caught_by<JSON_exception>(entry));
    EXPECT_TRUE(caught_by<Exception>(entry));
    EXPECT_FALSE(caught_by<Sqlite_exception>(entry));
  }
  for (const auto& entry : sqlite_family()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(caught_by<Sqlite_exception>(entry));
    EXPECT_TRUE(caught_by<Exception>(entry));
    EXPECT_FALSE(caught_by<JSON_exception>(entry));
    // True for one entry and false for the rest: neither the siblings nor the family's base class
    // may be caught as readonly.
    EXPECT_EQ(std::string(entry.name) == "Sqlite_readonly_exception",
              caught_by<Sqlite_readonly_exception>(entry));
  }
  // File_not_found_exception is not a kind of File_exception.
  EXPECT_FALSE(caught_by<File_exception>(general_family()[14]));
  // Index 13 is File_exception with code 14, and index 14 above is File_not_found_exception with
  // code 15. Neither handler takes the other class, so code that wants both has to name both.
  EXPECT_FALSE(caught_by<File_not_found_exception>(general_family()[13]));
}

TEST(Exception_family, constructor_forms_build_the_message)
{
  const std::string message = "message";
  EXPECT_STREQ("message", Not_found_exception(message, 7u).message());
  // The two parts are joined as they are, with no separator: the slash comes from the detail
  // itself.
  EXPECT_STREQ("message/detail", Not_found_exception(message, "/detail", 7u).message());
  EXPECT_STREQ("text", Not_found_exception("text", 7u).message());
  EXPECT_STREQ("textdetail", Not_found_exception("text", "detail", 7u).message());
  // An empty message stays empty and is not replaced by the class text.
  EXPECT_STREQ("", Not_found_exception("", 7u).message());
  EXPECT_EQ(7u, Not_found_exception("text", "detail", 7u).component());
  EXPECT_EQ(8, Not_found_exception("text", "detail", 7u).code());

  // The position forms of the JSON family.
  EXPECT_STREQ(" : 0",
               JSON_parser_unexpected_end_of_data_exception("", std::size_t(0), 4u).message());
  EXPECT_STREQ("x : 17",
               JSON_parser_invalid_character_exception('x', std::size_t(17), 4u).message());
  // 4294967296 is 2 to the power 32, so a position cut to 32 bits would print as 0.
  EXPECT_STREQ("nul : 4294967296",
               JSON_parser_expecting_null_exception("nul", std::size_t(4294967296u), 0u).message());
  // The base class takes a position as well, and its code and component are unaffected by it.
  const JSON_exception base("text", std::size_t(3), 11u);
  EXPECT_EQ(6000, base.code());
  EXPECT_EQ(11u, base.component());
}

TEST(Exception_family, copies_and_moves_carry_all_three_values)
{
  // Component 7 differs from the 4 that a moved-from object reports, so a value that was not
  // carried over shows up.
  JSON_parser_invalid_token_exception original("message", 7u);

  JSON_parser_invalid_token_exception copy(original);
  EXPECT_EQ(6001, copy.code());
  EXPECT_STREQ("message", copy.message());
  EXPECT_EQ(7u, copy.component());

  // copy is read again below on purpose: the state a move leaves behind is part of what is tested.
  JSON_parser_invalid_token_exception moved(std::move(copy));
  EXPECT_EQ(6001, moved.code());
  EXPECT_STREQ("message", moved.message());
  EXPECT_EQ(7u, moved.component());
  // The moved-from object reports code 0 whatever its class.
  EXPECT_EQ(0, copy.code());
  // The message has gone to the new object and the component is back at 4, but what() still gives
  // the class text, since it does not depend on the values that moved.
  EXPECT_STREQ("", copy.message());
  EXPECT_EQ(4u, copy.component());
  EXPECT_STREQ(R"("invalid call with current token type")", copy.what());

  // Initialising an Exception from a derived object slices it, yet the code survives, so it is
  // held as a value in the base and not worked out from the object's type.
  Exception target = Invalid_argument_exception("target", 11u);
  const Exception source = Timeout_exception("source", 5u);
  // Copy assignment replaces code, message and component together and leaves the source as it was.
  target = source;
  EXPECT_EQ(10, target.code());
  EXPECT_STREQ("source", target.message());
  EXPECT_EQ(5u, target.component());
  EXPECT_EQ(10, source.code());
  EXPECT_STREQ("source", source.message());

  Exception a = Invalid_argument_exception("a", 11u);
  Exception b = Timeout_exception("b", 5u);
  // Move assignment exchanges the two objects' values, unlike move construction, which resets the
  // source. Afterwards b holds a's former message, code 3 and component 11.
  a = std::move(b);
  EXPECT_EQ(10, a.code());
  EXPECT_STREQ("a", b.message());
  EXPECT_EQ(3, b.code());
  EXPECT_EQ(11u, b.component());
}

TEST(Exception_family, sqlite_result_codes_carry_a_given_message)
{
  try {
    // With no component given, 6 is used.
    throw_sqlite_exception(1, "no such table: t");
    ADD_FAILURE();
  } catch (const Sqlite_error_exception& e) {
    EXPECT_STREQ("no such table: t", e.message());
    EXPECT_EQ(6u, e.component());
  }
  try {
    // Result code 13 selects the class for a full database, and the component passed here takes
    // the place of the default 6.
    throw_sqlite_exception(13, std::string("disk full"), 11u);
    ADD_FAILURE();
  } catch (const Sqlite_full_exception& e) {
    EXPECT_STREQ("disk full", e.message());
    EXPECT_EQ(11u, e.component());
  }
  try {
    // 266 is 256 + 10, but it is not reduced to its low byte, so it does not become the I/O error
    // class of result code 10. A code without a class raises std::runtime_error.
    throw_sqlite_exception(266, "Create module for selection failed.");
    // Stands before the runtime_error handler so that an exception of the family is reported as a
    // failure first.
    ADD_FAILURE();
  } catch (const Exception&) {
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    // The text is the code in decimal followed directly by the message, with nothing between them.
    EXPECT_STREQ("266Create module for selection failed.", e.what());
  }
}

TEST(Exception_family, sqlite_result_codes_select_their_classes)
{
  struct Case {
    int result_code;
    std::int32_t code;
  };
  // The last two rows break the pattern of 1000 plus the result code: 100 gives 1029 and 101 gives
  // 1030.
  const Case cases[] = {{1, 1001},  {5, 1005},  {8, 1008},   {14, 1014},
                        {20, 1020}, {26, 1026}, {100, 1029}, {101, 1030}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result_code);
    try {
      throw_sqlite_exception(c.result_code);
    } catch (const Sqlite_exception& e) {
      EXPECT_EQ(c.code, e.code());
      // Without a message argument the message is empty; the result code is not written into it.
      EXPECT_STREQ("", e.message());
      EXPECT_EQ(6u, e.component());
    }
  }
  // Covers the unbroken range, where result code 8 gives 1008 and 26 gives 1026.
  for (int i = 1; i <= 26; ++i) {
    try {
      throw_sqlite_exception(i);
    } catch (const Sqlite_exception& e) {
      EXPECT_EQ(1000 + i, e.code());
    }
  }
  // The loops catch the family's base class and read the code; this one checks the type that is
  // thrown.
  EXPECT_THROW(throw_sqlite_exception(8), Sqlite_readonly_exception);
  // 0 and 27 lie just outside the range 1 to 26, and 99 and 102 just outside the pair 100 and 101.
  for (const int unknown : {0, 27, 99, 102, 266}) {
    try {
      throw_sqlite_exception(unknown);
      ADD_FAILURE();
    } catch (const Exception&) {
      ADD_FAILURE() << unknown << " has no class of its own";
    } catch (const std::runtime_error& e) {
      // With no message the text is the number alone. The std::string on the left makes this a
      // comparison of characters, not of pointers.
      EXPECT_EQ(std::to_string(unknown), e.what());
    }
  }
}
