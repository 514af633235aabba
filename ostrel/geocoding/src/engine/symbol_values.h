// Lists every text a grammar symbol can produce, for the configuration to
// fill terminal and synonym dictionaries while it reads a grammar.
#pragma once

#include "engine/grammar.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// Called once per derivation with its text (the words joined by single
// spaces) and the value symbols entered on it: the outermost one, or none.
using Symbol_value_sink =
    std::function<void(const std::wstring& text, const std::vector<const Symbol*>& values)>;

// Symbols nested deeper than any real grammar nests them: a grammar read
// from a locator file that goes deeper is refused.
constexpr std::size_t max_symbol_nesting = 256;

// Emits the texts of every derivation of the symbol, depth first, in the
// order of the alternatives (the symbol entered last varies fastest). A
// symbol beneath the start for which no alternative qualifies derives the
// empty text. Throws std::runtime_error for a pattern terminal and
// Unsupported_file_format_exception for a symbol that derives itself or
// nests more than max_symbol_nesting symbols; texts emitted before either
// stay emitted.
void generate_symbol_values(const Symbol& start, const Symbol_value_sink& emit);

// How many texts generate_symbol_values would emit for the symbol, found
// from the grammar's shape without listing them (each symbol counted once),
// or limit + 1 when they are more than limit. A symbol that derives itself
// or nests deeper than max_symbol_nesting also counts as limit + 1: the
// listing would refuse it.
std::size_t count_symbol_values(const Symbol& start, std::size_t limit);

} // namespace Geocoding
} // namespace Wexo_ostrel
