// Fuzz target: text read as a symbol and as a text placement. What is read
// is written and must read back as the same; read from inside
// an array, the reader must leave the parser on the object's closing brace
// (its callers read the next element from there) whether it succeeded or not.
#include "cim_rasterizer/json_export.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_placement.h"

#include "common/json_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;

namespace {

void fail(const char* what)
{
  std::fprintf(stderr, "symbol_json_fuzz: %s\n", what);
  std::abort();
}

// The written text of what the reader made of the text; empty when
// nothing was read or nothing can be written.
std::string read_and_written(const std::string& text)
{
  std::shared_ptr<Symbol> symbol;
  try {
    symbol = import_symbol_from_JSON(text);
  } catch (const std::exception&) {
    return std::string();
  }
  std::string out;
  if (!symbol || !export_symbol_to_JSON(symbol, out))
    return std::string();
  return out;
}

// What is written must read back as the same symbol: written again, it
// gives the same text. The text read first may differ from it: the reader
// folds forms it takes as the same thing (a placed point symbol without a
// placement is a marker), so that only what it makes of them is written.
void symbol_round_trip(const std::string& text)
{
  const std::string first = read_and_written(text);
  if (first.empty())
    return;
  const std::string second = read_and_written(first);
  if (second.empty())
    fail("a written symbol does not read back");
  if (second != first)
    fail("a written symbol reads back as another");
}

void placement_round_trip(const std::string& text)
{
  const auto placement = import_text_placement_from_JSON(text);
  if (!placement)
    return;
  std::string first;
  export_text_placement_to_JSON(*placement, first);
  // A placement of no known kind writes nothing.
  if (first.empty())
    return;
  const auto again = import_text_placement_from_JSON(first);
  if (!again)
    fail("a written text placement reads back as nothing");
  std::string second;
  export_text_placement_to_JSON(*again, second);
  if (first != second)
    fail("a written text placement reads back differently");
}

// The text as the first element of an array followed by a marker object.
template <class Import>
void read_inside_array(const std::string& text, Import import)
{
  // Only one well formed object and blanks: an error of the parser, or a
  // second value, past the object is no fault of the reader.
  try {
    Common::JSON_parser alone(text);
    if (alone.next_token() != Common::JSON_iterator::start_object)
      return;
    alone.skip_children();
    if (text.find_first_not_of(" \t\r\n", alone.current_token_end_index()) != std::string::npos)
      return;
  } catch (const std::exception&) {
    return;
  }
  const std::string array = "[" + text + ",{\"after\":1}]";
  Common::JSON_parser parser(array);
  try {
    if (parser.next_token() != Common::JSON_iterator::start_array ||
        parser.next_token() != Common::JSON_iterator::start_object)
      return;
    import(parser);
  } catch (const std::exception&) {
    return;
  }
  if (parser.current_token() != Common::JSON_iterator::end_object)
    fail("the reader left the parser off the object's closing brace");
  // The next element must be the marker object, at the array's own depth.
  try {
    if (parser.next_token() != Common::JSON_iterator::start_object ||
        parser.next_token() != Common::JSON_iterator::field_name ||
        parser.current_string() != "after")
      fail("the reader left the parser inside the object");
  } catch (const std::exception&) {
    fail("the reader left the parser inside the object");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  symbol_round_trip(text);
  placement_round_trip(text);
  read_inside_array(text, [](Common::JSON_parser& p) { import_symbol_from_JSON(p); });
  read_inside_array(text, [](Common::JSON_parser& p) { import_text_placement_from_JSON(p); });
  return 0;
}
