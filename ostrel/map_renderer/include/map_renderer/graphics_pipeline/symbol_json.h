// The conventions every symbol JSON reader and writer shares: where a
// reader starts, how members are walked (nulls passed over), colours as
// four integers, and numbers with three significant digits.
#pragma once

#include "map_renderer/symbol.h"

#include <string>
#include <string_view>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
class JSON_string_writer;
} // namespace Common
namespace Map_renderer {

// Advances once from no token; Invalid_argument_exception unless the
// parser then stands on an object's start.
void start_symbol_object(Common::JSON_parser& parser);
// The next member whose value is not null, with the parser on its value;
// false at the object's end.
bool next_symbol_member(Common::JSON_parser& parser, std::string& name);
// The same, the name as a view: of the text where it outlives the
// parser's tokens, else of the scratch string, which then holds a copy.
bool next_symbol_member(Common::JSON_parser& parser, std::string_view& name, std::string& scratch);
// Passes over the member's value: containers whole, scalars need nothing.
void skip_symbol_value(Common::JSON_parser& parser);
// From the member's value: four integers (low 8 bits each) red, green,
// blue, alpha; anything else gives the fallback. The whole value is read.
Cim_rasterizer::Color_RGBA read_symbol_color(Common::JSON_parser& parser,
                                             const Cim_rasterizer::Color_RGBA& fallback);
void write_symbol_color(Common::JSON_string_writer& writer, const char* name,
                        const Cim_rasterizer::Color_RGBA& color);
// Left out when NaN.
void write_symbol_number(Common::JSON_string_writer& writer, const char* name, double value);
// The nested symbol's own text, left out when there is none.
void write_nested_symbol(Common::JSON_string_writer& writer, const char* name,
                         const Symbol* symbol);
// A member's symbol as Symbol_2D::create reads it, except that a value
// that makes no symbol is passed over whole, so the reader goes on with
// the enclosing object's next member.
std::shared_ptr<Symbol_2D> read_member_symbol(Common::JSON_parser& parser);
// A fill's outline: the simple line the object names; null, with the
// parser on the value's start, for a value naming no line kind.
std::shared_ptr<Line_symbol> read_outline_symbol(Common::JSON_parser& parser);
// The kind a "type" value names; false for none.
bool symbol_type_from_name(std::string_view name, Symbol_type& type);

} // namespace Map_renderer
} // namespace Wexo_ostrel
