// Xml_string_reader: plain substring searches over the document, with each
// element's content handled as a range of the one text instead of a copy.
#include "map_renderer/tiles/xml_string_reader.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Position of needle in text[from, end), or npos.
std::size_t find_in(const std::string& text, const std::string& needle, std::size_t from,
                    std::size_t end)
{
  if (from > end || needle.size() > end - from)
    return std::string::npos;
  const std::size_t at = text.find(needle, from);
  return (at == std::string::npos || at + needle.size() > end) ? std::string::npos : at;
}

std::string decode_quotes(std::string value)
{
  static const std::string quot = "&quot;";
  for (std::size_t at = value.find(quot); at != std::string::npos; at = value.find(quot, at + 1))
    value.replace(at, quot.size(), "\"");
  return value;
}

} // namespace

bool Xml_string_reader::parse_xml(const std::string& text, Property_set& set)
{
  for (const std::string& key : set.names())
    set.remove(key);
  std::size_t begin = 0;
  const std::size_t declaration = text.find("?>");
  if (declaration != std::string::npos)
    begin = declaration + 1;
  return parse_node_(text, begin, text.size(), std::string(), set, 0);
}

bool Xml_string_reader::parse_node_(const std::string& text, std::size_t begin, std::size_t end,
                                    const std::string& prefix, Property_set& set, int depth)
{
  if (depth >= max_depth)
    return false;
  std::size_t p = begin;
  bool repeated = false;
  int index = 0;
  for (;;) {
    const std::size_t open = find_in(text, "<", p, end);
    if (open == std::string::npos)
      return true;
    const std::size_t close = find_in(text, ">", open + 1, end);
    if (close == std::string::npos)
      return false;
    const std::string tag = text.substr(open, close - open + 1);
    const std::size_t space = tag.find(' ');
    const std::string name =
        tag.substr(1, (space == std::string::npos ? tag.size() - 1 : space) - 1);
    const std::size_t end_tag = find_in(text, "</" + name + ">", close + 1, end);
    if (end_tag == std::string::npos)
      return false;
    p = end_tag + name.size() + 3;
    // The first of a run is known by looking ahead for a later sibling.
    if (!repeated)
      repeated = find_in(text, tag, p, end) != std::string::npos ||
                 find_in(text, "<" + name + " ", p, end) != std::string::npos;
    std::string key = prefix + "/" + name;
    if (repeated)
      key += "/" + std::to_string(index++);
    const std::size_t content = close + 1;
    if (find_in(text, "<", content, end_tag) == std::string::npos)
      set.set_property(key, Variant(decode_quotes(text.substr(content, end_tag - content))));
    else if (!parse_node_(text, content, end_tag, key, set, depth + 1))
      return false;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
