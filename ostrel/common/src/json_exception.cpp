// The JSON exception classes. The reader's exceptions carry the position of
// the offending character, added to the message here, so that a caller can
// point at the broken place in a service's response.
#include "common/json_exception.h"

#include "common/exception_definitions.h"

#include <charconv>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Defines the JSON exception classes by macro: one base class with code 6000 and, derived from it,
// one class per kind of error with codes from 6001 on. Two helpers build the message from a text
// or a single character and the position, and the constructors pass it down to the base class
// before setting their own code. The description of the error kind is separate from that message:
// it is the fixed text that what() returns, while the position appears only in the message.
std::string with_position(std::string text, std::size_t position)
{
  // A 64-bit position has at most 20 decimal digits, so 24 characters are enough and the
  // conversion cannot run out of room. That is why only the end pointer of the result is used and
  // its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  text += " : ";
  // The digits are appended as a range because to_chars writes no terminating zero. The text "abc"
  // with position 17 becomes "abc : 17".
  text.append(digits, end);
  return text;
}

// A null text counts as empty, since building a std::string from a null pointer is undefined;
// position 5 then gives the message " : 5".
std::string text_at(const char* text, std::size_t position)
{
  return with_position(text != nullptr ? std::string(text) : std::string(), position);
}

} // namespace

// Adds two constructors with a position to the usual ones, one for a text and one for a single
// character. The code is set in the body, after the constructor of Base has run, so that the code
// of the most derived class is the one that remains: whatever JSON_exception sets is replaced by,
// say, 6002. Both constructors must be declared in the class, because the macro only defines them.
// Every line but the last needs its trailing backslash, or the macro ends early.
#define OSTREL_DEFINE_JSON_EXCEPTION_CONSTRUCTORS_(Name, Base, Code)                               \
  OSTREL_DEFINE_EXCEPTION_CONSTRUCTORS_(Name, Base, Code)                                          \
  Name::Name(const char* text, std::size_t position, std::uint32_t component)                      \
      : Base(text_at(text, position), component)                                                   \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }                                                                                                \
  Name::Name(char character, std::size_t position, std::uint32_t component)                        \
      : Base(with_position(std::string(1, character), position), component)                        \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }

// The base class uses the constructor macro directly and has its what() written out by hand,
// because the macro for the other classes fixes JSON_exception as their base. It derives from
// Exception, so a handler for Exception catches the JSON errors too, and a handler for
// JSON_exception catches every class defined below.
OSTREL_DEFINE_JSON_EXCEPTION_CONSTRUCTORS_(JSON_exception, Exception, 6000)
const char* JSON_exception::what() const noexcept
{
  // Seen only when a JSON_exception itself is thrown, since each derived class below returns its
  // own text.
  return "JSON exception";
}

// Defines one complete error class: its constructors and its what(). For example,
// JSON_parser_invalid_character_exception made with the character 'x' and position 17 has the
// message "x : 17" and the code 6002, while what() gives the fixed text about an invalid
// character. Text must be a string literal: what() returns a pointer to it, which stays valid
// after the exception is gone. In a raw string the text ends at the first closing parenthesis
// followed by a double quote, so a new text must not contain that pair. The uses take no
// semicolon, as the macro expands to whole function definitions.
#define OSTREL_DEFINE_JSON_EXCEPTION(Name, Code, Text)                                             \
  OSTREL_DEFINE_JSON_EXCEPTION_CONSTRUCTORS_(Name, JSON_exception, Code)                           \
  const char* Name::what() const noexcept                                                          \
  {                                                                                                \
    return Text;                                                                                   \
  }

// The texts carry their own double quotes; backslashes in them are characters
// of the text.
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_token_exception, 6001,
                             R"("invalid call with current token type")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_character_exception, 6002,
                             R"("invalid character")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_unicode_exception, 6003, R"("invalid unicode")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_json_start_exception, 6004,
                             R"("invalid start of json - expecting { or [")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_end_of_pair_exception, 6005,
                             R"("invalid end of pair - expecting , or }")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_end_of_element_exception, 6006,
                             R"("invalid end of element - expecting , or ]")")
OSTREL_DEFINE_JSON_EXCEPTION(
    JSON_parser_invalid_escape_sequence_exception, 6007,
    R"("invalid escape sequence - expecting \", \\, /, b, f, n, r, t, or u")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_end_of_field_name_exception, 6008,
                             R"("invalid end of field name - expecting a colon")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_start_of_field_name_exception, 6009,
                             R"("invalid start of field name - expecting \"")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_start_of_comment_exception, 6010,
                             R"("invalid start of comment - expecting c/c++ comment")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_dec_digit_exception, 6011,
                             R"("invalid decimal digit")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_invalid_hex_digit_exception, 6012,
                             R"("invalid hexadecimal digit")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_null_exception, 6013, R"("expecting null")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_true_exception, 6014, R"("expecting true")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_false_exception, 6015, R"("expecting false")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_closing_quote_exception, 6016,
                             R"("expecting \"")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_nan_exception, 6017, R"("expecting NaN")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_expecting_end_of_comment_exception, 6018,
                             R"("expecting ending of c/c++ comment")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_parser_unexpected_end_of_data_exception, 6019,
                             R"("reached end of data")")
OSTREL_DEFINE_JSON_EXCEPTION(
    JSON_object_expecting_start_object_exception, 6020,
    R"("expecting the current token of the JSON_parser to be start_object")")
OSTREL_DEFINE_JSON_EXCEPTION(
    JSON_object_expecting_start_array_exception, 6021,
    R"("expecting the current token of the JSON_parser to be start_array")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_value_object_exception, 6022,
                             R"("expecting value type to be value_object")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_value_array_exception, 6023,
                             R"("expecting value type to be value_array")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_value_int32_exception, 6024,
                             R"("expecting value type to be value_int32")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_integer_type_exception, 6025,
                             R"("expecting value type to be value_int32 or value_int64")")
OSTREL_DEFINE_JSON_EXCEPTION(
    JSON_object_expecting_number_type_exception, 6026,
    R"("expecting value type to be value_int32, value_int64, or value_double")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_value_string_exception, 6027,
                             R"("expecting value type to be value_string")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_expecting_value_bool_exception, 6028,
                             R"("expecting value type to be value_bool")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_iterator_not_started_exception, 6029,
                             R"("iterator has not been started")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_iterator_is_finished_exception, 6030,
                             R"("iterator is finished")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_key_not_found_exception, 6031, R"("key not found")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_object_index_out_of_range_exception, 6032,
                             R"("index is out of range")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_json_is_complete_exception, 6033,
                             R"("the JSON is complete")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_invalid_json_input_exception, 6034,
                             R"("the input string is not valid JSON")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_expecting_container_exception, 6035,
                             R"("expecting to add a start object or start array")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_expecting_key_or_end_object_exception, 6036,
                             R"("expecting to add a field name or end object")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_expecting_value_or_end_array_exception, 6037,
                             R"("expecting to add a value or end array")")
OSTREL_DEFINE_JSON_EXCEPTION(JSON_string_writer_expecting_value_exception, 6038,
                             R"("expecting to add a value")")

} // namespace Common
} // namespace Wexo_ostrel
