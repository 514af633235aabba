// Writing and reading the scalar members of the placement value classes,
// and finding a member by its key. Kept out of line: ninety-odd members
// expand to calls of these, and one copy of each keeps the classes small.
#include "torvik_rest/cim_object.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace detail {

void write_field(Common::JSON_string_writer& writer, const std::string& key, bool value,
                 bool fallback)
{
  if (value == fallback)
    return;
  writer.add_field_name(key);
  writer.add_bool(value);
}

void write_field(Common::JSON_string_writer& writer, const std::string& key, std::int32_t value,
                 std::int32_t fallback)
{
  if (value == fallback)
    return;
  writer.add_field_name(key);
  writer.add_int32(value);
}

void write_field(Common::JSON_string_writer& writer, const std::string& key, double value,
                 double fallback)
{
  // Inequality, so NaN is always written (as null) and -0.0 never.
  if (!(value != fallback))
    return;
  writer.add_field_name(key);
  writer.add_double(value);
}

void write_field(Common::JSON_string_writer& writer, const std::string& key,
                 const std::string& value, const std::string& fallback)
{
  // Texts are written unless empty; an empty text whose default is not
  // empty is written too, since left out it would read back as the default.
  if (value.empty() && fallback.empty())
    return;
  writer.add_field_name(key);
  writer.add_string(value);
}

std::string JSON_string(const char* text)
{
  std::string out;
  Common::JSON_string_writer::append_quote(text, std::strlen(text), out);
  return out;
}

void read_field(Common::JSON_parser& parser, bool& value)
{
  value = parser.current_bool_value();
}

void read_field(Common::JSON_parser& parser, std::int32_t& value)
{
  value = parser.current_int32_value();
}

void read_field(Common::JSON_parser& parser, double& value)
{
  value = parser.current_double_value();
}

void read_field(Common::JSON_parser& parser, std::string& value)
{
  value = parser.current_string();
}

void throw_expecting_array(const Common::JSON_parser& parser)
{
  throw Common::JSON_object_expecting_start_array_exception(parser.current_text().c_str(),
                                                            parser.current_token_start_index(),
                                                            Common::component_label_properties);
}

Field_index::Field_index(std::vector<const char*> keys)
{
  sorted_.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    sorted_.push_back(Entry{keys[i], static_cast<int>(i)});
  // Keys of one class are distinct, so the first equal key in table order
  // is the only one.
  std::sort(sorted_.begin(), sorted_.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

int Field_index::find(const std::string& key) const
{
  const std::string_view wanted(key);
  const auto it =
      std::lower_bound(sorted_.begin(), sorted_.end(), wanted,
                       [](const Entry& entry, std::string_view k) { return entry.key < k; });
  return it != sorted_.end() && it->key == wanted ? it->index : -1;
}

} // namespace detail
} // namespace Torvik_rest
} // namespace Wexo_ostrel
