// The values the address parser keeps while it walks the grammar: the
// parse state (a place in the grammar and in the text, also every entry of
// the parse stack), the result an entry is evaluated to on demand, and the
// result nodes of the parse tree rebuilt after a complete parse, each with
// its normalised text and what its dictionaries found for it.
//
// Threading: one parser, one thread.
#pragma once

#include "engine/grammar.h"
#include "engine/grammar_dictionary.h"
#include "engine/parser_input.h"
#include "geocoding/property_set.h"
#include "geocoding/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Charset;

constexpr std::uint32_t no_entry = 0xFFFFFFFFu;

// What one stack entry's alternative evaluated to, with the evaluator's
// properties.
struct Parser_state_result {
  Variant value;
  Property_set_impl properties;
};

// A place in the grammar and the text. A copy never shares the evaluated
// result: the copy starts without one.
struct Parse_state {
  Parse_state() = default;
  Parse_state(const Parse_state& other);
  Parse_state& operator=(const Parse_state& other);
  Parse_state(Parse_state&& other) noexcept;
  Parse_state& operator=(Parse_state&& other) noexcept;
  ~Parse_state();

  // Makes the result when there is none yet.
  Parser_state_result& make_result();

  const State* state = nullptr;
  // The next character to read, in input's text.
  const wchar_t* position = nullptr;
  std::uint32_t parent = 0;
  std::uint32_t next = 0;
  std::uint32_t first_child = 0;
  Parser_input* input = nullptr;
  Parser_state_result* result = nullptr;
  std::uint8_t separator_mode = 0;
  const Charset* separators = nullptr;
};

// One spelling of a node's text with its marks.
struct Input_value_struct {
  // The input's characters from element 1 and their marks.
  explicit Input_value_struct(Parser_input& input);

  std::wstring text;
  std::vector<std::uint8_t> flags;
};

struct Result_node {
  explicit Result_node(const Parse_state& entry);

  // For a node whose symbol has a data field: builds the node's text from
  // its span (separators and spaces collapsed to one space, no trailing
  // one), then looks it up in the symbol's (or its linked symbol's)
  // dictionary, or else lists its synonym spellings.
  void initialize(const Charset* separators);

  Parse_state parse;
  bool visited = false;
  std::uint32_t index = 0;
  const wchar_t* end = nullptr;
  Result_node* parent = nullptr;
  Result_node* first_child = nullptr;
  Result_node* next_sibling = nullptr;
  Unbounded_array<wchar_t> text;
  std::vector<Input_value_struct> variants;
  const Terminal_dictionary* dictionary = nullptr;
  // Owned by the dictionary.
  Grammar_dictionary<Symbol>::Value* matches = nullptr;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
