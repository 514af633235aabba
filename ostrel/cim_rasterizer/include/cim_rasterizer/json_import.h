// Reading layered symbols and text placements from the symbol model's JSON,
// as services and the dictionary renderer send them. A null result means
// the document holds no symbol this model knows (or one that breaks its
// rules); malformed JSON raises the parser's exceptions.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
namespace Cim_rasterizer {

class Symbol;
class Text_placement;

// Null for empty text. Exceptions of the parser and of the model (a fill
// or stroke inside a group) pass through.
std::shared_ptr<Symbol> import_symbol_from_JSON(const std::string& text);
// From the object the parser stands on (a fresh parser is advanced once);
// std::invalid_argument when that is not an object. Success or not, the
// parser is left on the object's closing brace, so a caller reading an
// array of symbols goes on with the next element.
std::shared_ptr<Symbol> import_symbol_from_JSON(Common::JSON_parser& parser);

// Null for empty text and for anything that fails to read.
std::shared_ptr<Text_placement> import_text_placement_from_JSON(const std::string& text);
std::shared_ptr<Text_placement> import_text_placement_from_JSON(Common::JSON_parser& parser);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
