// Reading the field table. Counts come from the file, so each is checked
// against the bits the item still holds before anything is sized by it.
#include "engine/index/field_table.h"

#include "common/string_utils.h"
#include "geocoding/character_tables.h"
#include "geocoding/geocode_exceptions.h"
#include "storage/bit_stream.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// The extension is whatever follows the last dot and must be exactly three characters: "a.b.fld"
// has size 7 and its last dot at 3, so 7 - 3 = 4 passes, while "a.fldx" gives 5 and fails.
bool is_field_table(const std::string& name)
{
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4)
    return false;
  static const char extension[] = ".FLD";
  for (std::size_t i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(name[dot + i]);
    // Only bytes below 128 index the upper-case table; higher bytes are compared as they stand and
    // so never match.
    if ((c < 128 ? ascii_upper[c] : c) != static_cast<unsigned char>(extension[i]))
      return false;
  }
  return true;
}

[[noreturn]] void malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

// At least `bits` more bits must be in the item, when its size is known.
void require_bits(Bit_stream& stream, std::uint64_t bits)
{
  // A negative count stands for an unknown size. The sign is tested before the cast, which would
  // otherwise turn it into a huge unsigned number.
  const long long left = stream.remaining_bits();
  if (left >= 0 && bits > static_cast<std::uint64_t>(left))
    malformed();
}

// A length-prefixed text of 16-bit units, as UTF-8; surrogate units drop.
std::string read_text(Bit_stream& stream)
{
  // The length is widened before the multiplication: 0x10000000 units times 16 would wrap to 0 in
  // 32 bits and pass the check. The check must come before the string is sized by the length.
  const std::uint32_t length = stream.read_uint32();
  require_bits(stream, std::uint64_t{length} * 16);
  std::wstring wide(length, L'\0');
  for (auto& c : wide)
    c = static_cast<wchar_t>(stream.read_uint16());
  std::string text;
  Common::String_utils::wstring_to_string(wide, text);
  return text;
}

std::string trimmed(const std::string& text)
{
  // The cast keeps bytes from 128 up from becoming negative table indexes where char is signed.
  const auto space = [](char c) {
    return (g_alphanumdot[static_cast<unsigned char>(c)] & char_class_space) != 0;
  };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && space(text[first]))
    ++first;
  while (last > first && space(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

// Bytes outside ASCII must be equal, so accented letters differing in case do not match.
bool same_ignoring_ascii_case(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && (x >= 128 || y >= 128 || ascii_upper[x] != ascii_upper[y]))
      return false;
  }
  return true;
}

std::uint32_t
configuration_position(const std::unordered_map<std::string, std::uint32_t>& field_positions,
                       const std::string& name)
{
  // The exact name first, so that of two names differing only in case the
  // one written alike wins.
  const auto exact = field_positions.find(name);
  if (exact != field_positions.end())
    return exact->second;
  for (const auto& [candidate, position] : field_positions)
    if (same_ignoring_ascii_case(candidate, name))
      return position;
  throw Invalid_locator_properties_exception("", Common::component_geocoding);
}

} // namespace

// Looks up with find, since operator[] would insert an entry and cannot be used in a const method.
Value_type Field_types::get_field_type(std::uint32_t position) const
{
  const auto found = types_.find(position);
  return found == types_.end() ? Value_type::unknown : found->second;
}

Value_type value_type_of(const std::string& name)
{
  static const std::pair<const char*, Value_type> names[] = {
      {"string", Value_type::string},     {"Int", Value_type::integer},
      {"float", Value_type::real},        {"dateTime", Value_type::date_time},
      {"oid", Value_type::oid},           {"uuid", Value_type::uuid},
      {"geometry", Value_type::geometry},
  };
  for (const auto& [text, type] : names)
    if (name == text)
      return type;
  return Value_type::unknown;
}

void load_fields_info(const std::shared_ptr<Stream_factory>& storage,
                      const std::unordered_map<std::string, std::uint32_t>& field_positions,
                      std::vector<std::uint32_t>& field_map, Field_types& field_types)
{
  bool is_storage = false;
  long long size = 0;
  std::string name;
  // Each listing call overwrites all three values, so when the loop stops on a match, name still
  // holds that item's name.
  bool listed = storage->get_first(&is_storage, &size, &name);
  while (listed && (is_storage || !is_field_table(name)))
    listed = storage->get_next(&is_storage, &size, &name);
  // Both outputs keep what the caller passed in.
  if (!listed)
    return;

  std::shared_ptr<Input_stream> item = storage->open_file(name);
  if (!item)
    malformed();
  Bit_stream stream(std::move(item));
  stream.skip_bits(32);
  const std::uint32_t count = stream.read_uint32();
  // Every record holds two lengths at least.
  require_bits(stream, std::uint64_t{count} * 64);
  // Replaces any earlier map. If a later record throws, the entries not yet reached stay 0, which
  // is also a valid position, so the map is usable only after a normal return.
  field_map.assign(count, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string field = trimmed(read_text(stream));
    // The type name is not trimmed, so "string " with a trailing space becomes unknown, without an
    // error.
    const std::string type = read_text(stream);
    const std::uint32_t position = configuration_position(field_positions, field);
    field_map[i] = position;
    // When two field numbers name the same configuration field, both map to its position and the
    // later type replaces the earlier.
    field_types.set_field_type(position, value_type_of(type));
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
