// The JSON family: every error met while reading JSON text, querying a JSON
// value tree or writing JSON text. Handlers catch JSON_exception for all of
// them or one class for one condition.
#pragma once

#include "common/exception.h"

#include <cstddef>

namespace Wexo_ostrel {
namespace Common {

// Declares the constructors shared by the JSON classes: the general four, then two that build the
// message from a place in the text. The text "bad" at position 12 gives "bad : 12", and the
// character } at 7 gives "} : 7". Pass the position as a std::size_t: a literal 0 would match the
// null detail pointer of the general constructors equally well, and the call would be ambiguous.
// Notes inside the macro use the block form, because a line comment would run on through the
// backslash and swallow the next declaration.
#define OSTREL_DECLARE_JSON_EXCEPTION_CONSTRUCTORS_(Name)                                          \
  OSTREL_DECLARE_EXCEPTION_CONSTRUCTORS_(Name)                                                     \
  /* Message: the text, " : ", then the position in decimal digits. */                             \
  Name(const char* text, std::size_t position, std::uint32_t component);                           \
  /* Message: the character, " : ", then the position. */                                          \
  Name(char character, std::size_t position, std::uint32_t component);

// The root that one handler can catch for the whole family. It overrides what() but not code(),
// which is inherited from Exception. Catch it by reference: a handler that takes it by value
// copies only this part, and what() then gives this class's text and not that of the class thrown.
class JSON_exception : public Exception {
public:
  // No semicolon follows, as the expansion already ends in one.
  OSTREL_DECLARE_JSON_EXCEPTION_CONSTRUCTORS_(JSON_exception)
  const char* what() const noexcept override;
};

// Makes each class a direct child of JSON_exception, so a handler for one condition does not catch
// another, and handlers for single classes must stand before one for JSON_exception. The
// constructors are declared again for each class because a derived class does not take over its
// base's constructors by itself. No code() is declared here, so OSTREL_DEFINE_EXCEPTION_WITH_CODE,
// which defines one, does not fit these classes; the two constructors with a position need
// definitions of their own as well.
#define OSTREL_DECLARE_JSON_EXCEPTION(Name)                                                        \
  class Name : public JSON_exception {                                                             \
  public:                                                                                          \
    OSTREL_DECLARE_JSON_EXCEPTION_CONSTRUCTORS_(Name)                                              \
    const char* what() const noexcept override;                                                    \
  };

// Pull parser (codes 6001 to 6019).
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_token_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_character_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_unicode_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_json_start_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_end_of_pair_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_end_of_element_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_escape_sequence_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_end_of_field_name_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_start_of_field_name_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_start_of_comment_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_dec_digit_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_invalid_hex_digit_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_null_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_true_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_false_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_closing_quote_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_nan_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_expecting_end_of_comment_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_parser_unexpected_end_of_data_exception)

// Value tree (codes 6020 to 6032).
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_start_object_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_start_array_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_value_object_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_value_array_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_value_int32_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_integer_type_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_number_type_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_value_string_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_expecting_value_bool_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_iterator_not_started_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_iterator_is_finished_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_key_not_found_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_object_index_out_of_range_exception)

// Writer (codes 6033 to 6038).
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_json_is_complete_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_invalid_json_input_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_expecting_container_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_expecting_key_or_end_object_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_expecting_value_or_end_array_exception)
OSTREL_DECLARE_JSON_EXCEPTION(JSON_string_writer_expecting_value_exception)

} // namespace Common
} // namespace Wexo_ostrel
