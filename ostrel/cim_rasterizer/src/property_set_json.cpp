// The JSON form of property sets. Reading looks ahead for the "type"
// member (it need not come first), then stores each member its definition
// knows; writing picks the definition by type and writes the members in
// storage order. Writing never produces text that is not JSON: non-finite
// numbers are left out rather than written as bare nan or inf.
#include "cim_rasterizer/property_set_json.h"

#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"
#include "common/string_utils.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Common::JSON_iterator;
using Common::JSON_parser;

namespace {

// Digits of numbers written: enough for any value a symbol holds, few
// enough that values read from 15-digit text are written as they came.
constexpr int number_digits = 15;

// At those digits the largest doubles round up to a text past every double,
// which other readers take as infinite or refuse: such a number is written
// with all 17 digits, as the geometry in a symbol is. The text is read back
// as JSON is, whatever the process locale: under a decimal comma the C
// library would stop at the point.
void append_number(double value, std::string& out)
{
  const std::size_t start = out.size();
  Common::String_utils::append_double(value, number_digits, out);
  double written = 0.0;
  Common::String_utils::str_to_double(out.data() + start, out.size() - start, written);
  if (std::isinf(written)) {
    out.resize(start);
    Common::String_utils::append_double(value, 17, out);
  }
}

// Names from the tables need no escapes.
void append_name(std::string_view name, std::string& out)
{
  out += '"';
  out.append(name.data(), name.size());
  out += '"';
}

[[noreturn]] void raise_invalid_token()
{
  throw Common::JSON_parser_invalid_token_exception("", Common::component_common);
}

// The current name or string, as a view of the text when it has no
// escapes and decoded into the scratch string otherwise.
std::string_view string_of(const JSON_parser& parser, std::string& scratch)
{
  std::string_view view;
  if (parser.current_string_view(view))
    return view;
  scratch = parser.current_string();
  return scratch;
}

// The definition named by the first non-null "type" of the object the
// parser stands on. The parser is back on the opening brace afterwards,
// except when the type came first and names a definition: then it stays
// after the type's value, where reading the members goes on (no table has
// a member named "type", so nothing is lost by starting there).
const Property_set_def* look_ahead_definition(JSON_parser& parser, const Property_set_def* table,
                                              unsigned count)
{
  const Property_set_def* def = nullptr;
  std::string scratch;
  parser.push_position();
  if (parser.next_token() == JSON_iterator::field_name && string_of(parser, scratch) == "type" &&
      parser.next_token() == JSON_iterator::value_string) {
    def = find_property_set_def(string_of(parser, scratch), table, count);
    if (def)
      parser.drop_position();
    else
      parser.pop_position();
    return def;
  }
  parser.pop_position();
  parser.push_position();
  while (parser.next_token() == JSON_iterator::field_name) {
    const bool is_type = string_of(parser, scratch) == "type";
    const auto value = parser.next_token();
    if (is_type && value != JSON_iterator::value_null) {
      if (value == JSON_iterator::start_object || value == JSON_iterator::start_array)
        parser.skip_children();
      else if (value == JSON_iterator::value_string)
        def = find_property_set_def(string_of(parser, scratch), table, count);
      else
        def = find_property_set_def(parser.current_string(), table, count);
      break;
    }
    parser.skip_children();
  }
  parser.pop_position();
  return def;
}

// The current value as a number. Texts written before the largest doubles
// took all 17 digits hold them rounded up to 1.79769313486232e+308, past
// every double, which reads as infinite: a number beyond the largest double
// by no more than that is read as the largest, so that such a text reads
// back. The text is weighed in the C locale, as the parser read it: under a
// decimal comma the C library would stop at the point and take any number
// past the doubles for the largest.
double number_of(const JSON_parser& parser)
{
  const double value = parser.current_double_value();
  if (!std::isinf(value) || parser.current_token() != JSON_iterator::value_double)
    return value;
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const long double exact = ::strtold_l(parser.current_text().c_str(), nullptr, c_locale);
  if (std::fabs(exact) > 1.79769313486232e308L)
    return value;
  return std::copysign(std::numeric_limits<double>::max(), value);
}

std::vector<double> read_number_list(JSON_parser& parser)
{
  if (parser.current_token() != JSON_iterator::start_array)
    raise_invalid_token();
  std::vector<double> values;
  values.reserve(4); // templates rarely hold more
  while (parser.next_token() != JSON_iterator::end_array)
    values.push_back(number_of(parser));
  return values;
}

bool is_finite(const std::vector<double>& values)
{
  for (double v : values)
    if (!std::isfinite(v))
      return false;
  return true;
}

// Whether the definition's members can hold every stored key and name
// every stored enumeration value.
bool holds_all(const Property_set& set, const Property_set_def& def)
{
  for (std::size_t i = 0; i < set.get_property_count(); ++i) {
    const auto pair = set.get_property(i);
    if (!pair.second)
      continue;
    const Property_def* member = find_property_in_set(pair.first, def.table, def.count);
    if (!member)
      return false;
    if (member->value_type == value_enumeration && member->enum_table) {
      const int* value = property_value<int>(pair.second);
      if (value && !enum_lists_value(member->enum_table, *value))
        return false;
    }
  }
  return true;
}

const Property_set_def* definition_for(const Property_set& set, const Property_set_def* table,
                                       unsigned count)
{
  const Property_set_def* first = find_property_set_def(set.get_type(), table, count);
  const Property_set_def* end = table + count;
  if (!first || std::find_if(first + 1, end, [&](const Property_set_def& d) {
                  return d.type == first->type;
                }) == end)
    return first;
  for (const Property_set_def* def = first; def != end; ++def)
    if (def->type == set.get_type() && holds_all(set, *def))
      return def;
  return first;
}

template <class T>
const T* stored(const Property& p)
{
  const auto* typed = dynamic_cast<const Property_val<T>*>(&p);
  return typed ? &typed->value() : nullptr;
}

// Appends the value as the member's kind writes it; false (nothing
// appended) when the value is of another kind or has no JSON form.
bool append_value(const Property& p, const Property_def& def, std::string& out)
{
  switch (def.value_type) {
  case value_boolean:
    if (const bool* v = stored<bool>(p)) {
      out += *v ? "true" : "false";
      return true;
    }
    return false;
  case value_integer:
    if (const int* v = stored<int>(p)) {
      Common::String_utils::append_int32(*v, out);
      return true;
    }
    return false;
  case value_enumeration:
    if (const int* v = stored<int>(p)) {
      if (def.enum_table && enum_lists_value(def.enum_table, *v))
        append_name(enum_name_of(def.enum_table, *v), out);
      else
        Common::String_utils::append_int32(*v, out);
      return true;
    }
    return false;
  case value_number:
  case value_length:
  case value_angle:
    if (const double* v = stored<double>(p)) {
      if (!std::isfinite(*v))
        return false;
      append_number(*v, out);
      return true;
    }
    return false;
  case value_string:
    if (const std::string* v = stored<std::string>(p)) {
      Common::JSON_string_writer::append_quote(*v, out);
      return true;
    }
    return false;
  case value_double_array:
    if (const std::vector<double>* v = stored<std::vector<double>>(p)) {
      if (!is_finite(*v))
        return false;
      out += '[';
      for (std::size_t i = 0; i < v->size(); ++i) {
        if (i)
          out += ',';
        append_number((*v)[i], out);
      }
      out += ']';
      return true;
    }
    return false;
  default:
    return false;
  }
}

} // namespace

void import_property(JSON_parser& parser, const Property_def& def, Property_set& target)
{
  const auto token = parser.current_token();
  switch (def.value_type) {
  case value_boolean:
    target.set_as_boolean(def.key, token == JSON_iterator::value_true);
    parser.skip_children();
    return;
  case value_integer:
    target.set_as_integer(def.key, parser.current_int32_value());
    return;
  case value_enumeration:
    if (token == JSON_iterator::value_string && def.enum_table) {
      std::string scratch;
      target.set_as_integer(def.key, enum_value_of(def.enum_table, string_of(parser, scratch)));
    } else if (token == JSON_iterator::value_int32)
      target.set_as_integer(def.key, parser.current_int32_value());
    else
      throw std::invalid_argument("Invalid JSON. Property type should be a string");
    return;
  case value_number:
  case value_length:
  case value_angle:
    target.set_as_double(def.key, number_of(parser));
    return;
  case value_string:
    if (token != JSON_iterator::value_string)
      throw std::invalid_argument("Invalid JSON. Property type should be a string");
    target.set_as_string(def.key, parser.current_string());
    return;
  case value_double_array:
    target.set_as_double_array(def.key, read_number_list(parser));
    return;
  default:
    throw std::invalid_argument("Invalid JSON. Unknown property type");
  }
}

void import_property_set(JSON_parser& parser, const Property_def* members, unsigned count,
                         Property_set& target)
{
  std::string scratch;
  while (parser.next_token() == JSON_iterator::field_name) {
    // The definition is found while the parser still stands on the name.
    const std::string_view name = string_of(parser, scratch);
    const Property_def* def =
        name == "primitiveName" ? nullptr : find_property_in_set(name, members, count);
    if (parser.next_token() == JSON_iterator::value_null)
      continue;
    if (def && def->key != -1)
      import_property(parser, *def, target);
    else
      parser.skip_children();
  }
}

void import_property_set(JSON_parser& parser, const Property_set_def* table, unsigned count,
                         Property_set& target)
{
  if (parser.current_token() != JSON_iterator::start_object) {
    parser.skip_children();
    return;
  }
  const Property_set_def* def = look_ahead_definition(parser, table, count);
  if (!def) {
    parser.skip_children();
    return;
  }
  target.set_type(def->type);
  if (target.get_property_count() == 0)
    target.reserve(def->count);
  import_property_set(parser, def->table, def->count, target);
}

void export_property_set(const Property_set& set, const Property_def* members, unsigned count,
                         std::string& out)
{
  for (std::size_t i = 0; i < set.get_property_count(); ++i) {
    const auto pair = set.get_property(i);
    if (!pair.second)
      continue;
    const Property_def* def = find_property_in_set(pair.first, members, count);
    if (!def)
      continue;
    const std::size_t start = out.size();
    out += ',';
    append_name(def->name, out);
    out += ':';
    if (!append_value(*pair.second, *def, out))
      out.resize(start);
  }
}

void export_property_set(const Property_set& set, const Property_set_def* table, unsigned count,
                         std::string& out)
{
  const Property_set_def* def = definition_for(set, table, count);
  if (!def)
    return;
  out += "{\"type\":";
  append_name(def->name, out);
  export_property_set(set, def->table, def->count, out);
  out += '}';
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
