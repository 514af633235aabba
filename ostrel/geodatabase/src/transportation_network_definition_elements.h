// The element forms and literal tables that the network definition's
// document and its directions part share, so that both halves write and
// read every form the same way.
//
// Reading never recurses: each level of the document is walked by the
// pull reader one sibling at a time, and the definition enters only the
// fixed levels its document has, so nested markup in a skipped element is
// scanned once and never held. Texts are capped (max_text_length), so a
// hostile catalog row cannot make one name take unbounded memory.
#pragma once

#include "geodatabase/xml_serialization_utilities.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Network_document {

// Longer texts are refused with Bad_xml_exception; names, field names and
// evaluator settings are far shorter.
constexpr std::size_t max_text_length = 64 * 1024;

// ---------------------------------------------------------------- writing

// name xsi:nil="true" as one empty-element tag.
void write_nil_element(Xml_writer& writer, const char* name);
// The start tag with xsi:type "typens:" + type (the name when type is null).
void begin_typed_element(Xml_writer& writer, const char* name, const char* type = nullptr);
// The start tag with xsi:type "typens:ArrayOf" + item.
void begin_array_element(Xml_writer& writer, const char* name, const char* item);
// A PropertySetProperty item: Key, then Value typed "xs:" + the stored type.
void write_property(Xml_writer& writer, const std::string& key, const std::string& type,
                    const std::string& value);

// ---------------------------------------------------------------- reading

// A string element, refused beyond max_text_length.
std::string read_text(Xml_reader& reader, const char* name, bool advance);
// Enters an element that must have that name and children.
void enter_nonempty(Xml_reader& reader, const char* name);

// ---------------------------------------------------------------- literals

struct Literal {
  std::int32_t number;
  const char* text;
};

// The text of the first row with the number, else the first row's text.
template <std::size_t N>
const char* literal_text(const Literal (&table)[N], std::int32_t number)
{
  for (const Literal& row : table)
    if (row.number == number)
      return row.text;
  return table[0].text;
}

// The number of the first row whose text is exactly the text, else the
// first row's number.
template <std::size_t N>
std::int32_t literal_number(const Literal (&table)[N], const std::string& text)
{
  for (const Literal& row : table)
    if (text == row.text)
      return row.number;
  return table[0].number;
}

} // namespace Network_document
} // namespace Geodatabase
} // namespace Wexo_ostrel
