// Parse states, result nodes and the parse tree built from the stack.
#include "engine/parse_tree.h"

#include "engine/charset.h"
#include "engine/text_variants.h"

#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Parse_state::Parse_state(const Parse_state& other)
    : state(other.state), position(other.position), parent(other.parent), next(other.next),
      first_child(other.first_child), input(other.input), separator_mode(other.separator_mode),
      separators(other.separators)
{
}

Parse_state& Parse_state::operator=(const Parse_state& other)
{
  if (this != &other) {
    Parse_state copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Parse_state::Parse_state(Parse_state&& other) noexcept
    : state(other.state), position(other.position), parent(other.parent), next(other.next),
      first_child(other.first_child), input(other.input), result(other.result),
      separator_mode(other.separator_mode), separators(other.separators)
{
  other.result = nullptr;
}

Parse_state& Parse_state::operator=(Parse_state&& other) noexcept
{
  if (this != &other) {
    delete result;
    state = other.state;
    position = other.position;
    parent = other.parent;
    next = other.next;
    first_child = other.first_child;
    input = other.input;
    result = other.result;
    separator_mode = other.separator_mode;
    separators = other.separators;
    other.result = nullptr;
  }
  return *this;
}

Parse_state::~Parse_state()
{
  delete result;
}

Parser_state_result& Parse_state::make_result()
{
  if (result == nullptr)
    result = new Parser_state_result();
  return *result;
}

Input_value_struct::Input_value_struct(Parser_input& input)
{
  const wchar_t* characters = input.characters();
  std::uint32_t n = 0;
  while (characters[n] != 0)
    ++n;
  text.assign(characters, n);
  flags.resize(n);
  for (std::uint32_t i = 0; i < n; ++i)
    flags[i] = input.flags[i + 1];
}

Result_node::Result_node(const Parse_state& entry) : parse(entry) {}

void Result_node::initialize(const Charset* separators)
{
  const Symbol* symbol = parse.state != nullptr ? parse.state->symbol : nullptr;
  if (symbol == nullptr || symbol->data_field_index < 0)
    return;

  std::uint32_t n = 0;
  if (separators != nullptr) {
    for (const wchar_t* p = parse.position; p < end; ++p) {
      const wchar_t c = separators->contains(static_cast<std::uint32_t>(*p)) ? L' ' : *p;
      if (c == L' ' && n > 0 && text[n - 1] == L' ')
        continue;
      text[n++] = c;
    }
    if (n > 0 && text[n - 1] == L' ')
      --n;
  } else {
    for (const wchar_t* p = parse.position; p < end; ++p)
      text[n++] = *p;
  }
  text[n] = 0;

  const Terminal_dictionary* own = symbol->dictionary.get();
  if (own == nullptr && symbol->linked_symbol != nullptr)
    own = symbol->linked_symbol->dictionary.get();
  if (own != nullptr) {
    dictionary = own;
    own->find(text.data(), &matches);
    return;
  }
  if (symbol->synonyms != nullptr) {
    Parser_input spelling;
    spelling.set(text.data(), true);
    Text_variants enumeration(&spelling, spelling.text.data() + 1, symbol->synonyms, separators,
                              Synonym_items_enumerator::all_synonyms);
    std::uint32_t length = 0;
    while (enumeration.get_next(&length))
      variants.emplace_back(spelling);
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
