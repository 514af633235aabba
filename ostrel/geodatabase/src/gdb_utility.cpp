// The storage layer's SQL text helpers. They keep no state and touch no
// database, so every other part of the layer can build SQL with them.
#include "geodatabase/gdb_utility.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/string_utils.h"

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>

#include <locale.h>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace Change_tracking {
const char* const GDB_FROM_DATE = "gdb_from_date";
const char* const GDB_TO_DATE = "gdb_to_date";
const char* const GDB_ARCHIVE_OID = "gdb_archive_oid";
const char* const GDB_INFINITE_DATE = "julianday('9999-12-31 23:59:59')";
const char* const GDB_MIN_FROM_DATE_ALIAS = "gdb_min_from_date";
const char* const GDB_MIN_TO_DATE_ALIAS = "gdb_min_to_date";
const char* const GDB_MAX_FROM_DATE_ALIAS = "gdb_max_from_date";
const char* const GDB_MAX_TO_DATE_ALIAS = "gdb_max_to_date";
const char* const GDB_ALIAS_QUALIFIER = "gdb$";
const char* const GDB_ORIGINAL_QUALIFIER = "old$";
// The second part finds the tables of more than 124 bytes whose views
// have a cut or numbered name, by the end of the view's text, which names
// the table in double quotes as the edit view writes it, in single quotes
// as it writes a name handed in them, or in backquotes, brackets or bare
// as other writers may (bare only a name of identifier characters): the
// forms the view's own reading of its table takes. Each view's end is cut
// once for each length those ends can have and then matched by equality,
// which SQLite indexes: matching every view against every long table by
// its own length made a file of many long names take seconds.
const char* const GDB_TRACKED_TABLES_QUERY =
    "with long_named as (select t.name as name from sqlite_master t where t.type = 'table' "
    "and length(cast(t.name as blob)) > 124 "
    "and (select count(*) from pragma_table_info(t.name) where name in ('gdb_from_date', "
    "'gdb_to_date') collate nocase) = 2), "
    "written_names as (select name, '\"' || replace(name, '\"', '\"\"') || '\"' as written "
    "from long_named "
    "union all select name, '''' || replace(name, '''', '''''') || '''' from long_named "
    "union all select name, '`' || replace(name, '`', '``') || '`' from long_named "
    "union all select name, '[' || name || ']' from long_named where instr(name, ']') = 0 "
    "union all select name, name from long_named "
    "where name not glob '*[^0-9A-Za-z_$' || char(128) || '-' || char(1114111) || ']*'), "
    "long_tails as (select name, ' from ' || written || "
    "' where gdb_to_date = julianday(''9999-12-31 23:59:59'')' as tail from written_names), "
    "long_tables as (select name, length(tail) as size, lower(tail) as tail from long_tails), "
    "tail_lengths as (select distinct size from long_tables), "
    "view_tails as (select v.name as name, lower(substr(v.sql, -tail_lengths.size)) as tail "
    "from sqlite_master v, tail_lengths where v.type = 'view' and length(v.name) > 4 "
    "and substr(v.name, -4) = '_evw') "
    "select substr(name, 1, length(name) - 4) as name from sqlite_master "
    "where type = 'view' and length(name) > 4 and substr(name, -4) = '_evw' "
    "and (select count(*) from pragma_table_info(substr(sqlite_master.name, 1, "
    "length(sqlite_master.name) - 4)) where name in ('gdb_from_date', 'gdb_to_date') "
    "collate nocase) = 2 "
    "union all select distinct t.name from long_tables t join view_tails v "
    "on v.tail = t.tail "
    "and lower(substr(v.name, 1, length(v.name) - 4)) <> lower(t.name)";

std::string write_time_query(const std::string& table)
{
  const std::string q = quote_identifier(table);
  return "select max(gdb_date) as last_write_time from (select max(gdb_from_date) as gdb_date "
         "from " +
         q + " union select max(gdb_to_date) as gdb_date from " + q +
         " where gdb_to_date < julianday('9999-12-31 23:59:59'))";
}
} // namespace Change_tracking

namespace {

constexpr char placeholder_mark[] = "_____";
constexpr std::size_t placeholder_mark_length = 5;
constexpr std::size_t max_name_length = 128;
constexpr std::size_t view_base_length = 124;
constexpr char view_suffix[] = "_evw";

bool starts_with(const std::string& s, const char* prefix)
{
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

bool is_quoted_name(const std::string& name)
{
  if (name.size() < 2)
    return false;
  const char q = name.front();
  if ((q != '"' && q != '\'') || name.back() != q)
    return false;
  // Inside, a quote of the opening kind stands only as a doubled pair.
  const std::size_t last = name.size() - 1;
  for (std::size_t i = 1; i < last; ++i) {
    if (name[i] != q)
      continue;
    if (i + 1 >= last || name[i + 1] != q)
      return false;
    ++i;
  }
  return true;
}

namespace {

// The name in double quotes, its own double quotes doubled.
std::string double_quoted(const std::string& name)
{
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  for (const char c : name) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

} // namespace

std::string quote_name(const std::string& name)
{
  if (name == "*" || is_quoted_name(name))
    return name;
  return double_quoted(name);
}

std::string unquote_name(const std::string& name)
{
  if (!is_quoted_name(name))
    return name;
  const char q = name.front();
  std::string plain;
  plain.reserve(name.size() - 2);
  const std::size_t last = name.size() - 1;
  for (std::size_t i = 1; i < last; ++i) {
    plain += name[i];
    if (name[i] == q)
      ++i; // the second of a doubled pair
  }
  return plain;
}

std::string requoted_name(const std::string& name)
{
  // Quoted afresh, not through quote_name: once unquoted, a name such as
  // "quoted" (its quotes its own) would pass as already quoted.
  return double_quoted(unquote_name(name));
}

std::string quote_identifier(const std::string& name)
{
  return double_quoted(name);
}

std::string held_name(const std::string& name)
{
  return is_quoted_name(name) ? double_quoted(name) : name;
}

std::string quote_only_if_required(const std::string& name)
{
  static const char special[] = "\"' .";
  if (is_quoted_name(name)) {
    const std::size_t found = name.find_first_of(special, 1);
    if (found == std::string::npos || (found == name.size() - 1 && name[found] == '"'))
      return unquote_name(name);
    return name;
  }
  if (name.find_first_of(special) == std::string::npos)
    return name;
  return quote_name(name);
}

std::string document_field_name(const std::string& name)
{
  static const char special[] = "\"' .";
  return name.find_first_of(special) == std::string::npos ? name : double_quoted(name);
}

std::string qualify(const std::string& first, const std::string& second)
{
  return quote_name(first) + "." + quote_name(second);
}

std::vector<std::string> split_name_parts(const std::string& name)
{
  std::vector<std::string> parts(1);
  bool inside = false;
  for (const char c : name) {
    if (c == '"')
      inside = !inside;
    if (c == '.' && !inside)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

namespace {

// Where the last part of a qualified name starts, as split_name_parts
// splits it, found in one pass: every catalog listing unqualifies each
// name it returns.
std::size_t last_part_start(const std::string& name)
{
  std::size_t start = 0;
  bool inside = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '"')
      inside = !inside;
    else if (name[i] == '.' && !inside)
      start = i + 1;
  }
  return start;
}

} // namespace

std::string unqualify(const std::string& name)
{
  const std::size_t start = last_part_start(name);
  return unquote_name(start == 0 ? name : name.substr(start));
}

std::string unqualify(std::string&& name)
{
  // The same, in the caller's string when nothing needs unquoting.
  const std::size_t start = last_part_start(name);
  if (start != 0)
    name.erase(0, start);
  if (!is_quoted_name(name))
    return std::move(name);
  return unquote_name(name);
}

std::string make_placeholder(const std::string& table, const std::string& column)
{
  return quote_name(placeholder_mark + unquote_name(table) + placeholder_mark +
                    unquote_name(column));
}

bool is_placeholder(const std::string& name)
{
  const std::string plain = unquote_name(name);
  if (!starts_with(plain, placeholder_mark))
    return false;
  const std::size_t last_mark = plain.rfind(placeholder_mark);
  return last_mark != std::string::npos && last_mark >= placeholder_mark_length;
}

std::string read_placeholder(const std::string& alias)
{
  if (!is_placeholder(alias))
    return alias;
  const std::size_t last_mark = alias.rfind(placeholder_mark);
  const std::string table =
      alias.substr(placeholder_mark_length, last_mark - placeholder_mark_length);
  const std::string column = alias.substr(last_mark + placeholder_mark_length);
  return quote_only_if_required(table) + "." + quote_only_if_required(column);
}

bool is_valid_name(const std::string& name)
{
  if (name.find(placeholder_mark) != std::string::npos)
    return false;
  if (name.size() <= max_name_length)
    return true;
  const auto characters = std::count_if(name.begin(), name.end(), [](char c) {
    return Common::invalid_UTF8_point(static_cast<unsigned char>(c));
  });
  return static_cast<std::size_t>(characters) <= max_name_length;
}

std::string fitted_name(const std::string& base, const std::string& suffix)
{
  const auto is_lead = [](char c) {
    return Common::invalid_UTF8_point(static_cast<unsigned char>(c));
  };
  const auto suffix_characters =
      static_cast<std::size_t>(std::count_if(suffix.begin(), suffix.end(), is_lead));
  const std::size_t room = max_name_length - std::min(max_name_length, suffix_characters);
  std::size_t characters = 0;
  std::size_t end = 0;
  for (; end < base.size(); ++end)
    if (is_lead(base[end]) && characters++ == room)
      break;
  // Underscores the cut leaves at the end would run into the suffix's and
  // could make the mark of a placeholder, here or in the edit view's name.
  if (end < base.size())
    while (end > 0 && base[end - 1] == '_')
      --end;
  return base.substr(0, end) + suffix;
}

std::string trim_name(const std::string& name, unsigned length)
{
  // Vowels go unless they start a word: the automatic index names are
  // shortened this way and must stay reproducible.
  std::string result = unquote_name(name);
  for (std::size_t k = 1; k < name.size(); ++k) {
    const char c = name[k];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::char_traits<char>::find("aeiou", 5, lower) == nullptr || name[k - 1] == '_')
      continue;
    const std::size_t first = result.find(c);
    if (first != std::string::npos)
      result.erase(first, 1);
  }
  if (result.size() > length)
    result.resize(length);
  return result;
}

std::string cut_table_view_name(const std::string& table)
{
  std::string view = unquote_name(table);
  if (view.size() > view_base_length)
    view.resize(view_base_length);
  return view + view_suffix;
}

std::string construct_table_view_name(const std::string& table)
{
  std::string view = cut_table_view_name(table);
  if (!is_valid_name(view))
    throw Name_longer_than_128_characters_exception(view, Common::component_geodatabase);
  return view;
}

bool table_view_name_is_cut(const std::string& table)
{
  return unquote_name(table).size() > view_base_length;
}

bool table_view_cut_is_whole(const std::string& table)
{
  const std::string plain = unquote_name(table);
  // The cut falls before a character's first byte, never on a following
  // one (10xxxxxx).
  return plain.size() <= view_base_length ||
         (static_cast<unsigned char>(plain[view_base_length]) & 0xC0) != 0x80;
}

std::string numbered_table_view_name(const std::string& table, unsigned number)
{
  const std::string mark = "_" + std::to_string(number) + view_suffix;
  const std::string plain = unquote_name(table);
  const std::size_t room = max_name_length - std::min(max_name_length, mark.size());
  std::size_t end = std::min(plain.size(), room);
  if (end < plain.size())
    while (end > 0 && (static_cast<unsigned char>(plain[end]) & 0xC0) == 0x80)
      --end;
  // Underscores left before the mark's own could make a placeholder's.
  while (end > 0 && plain[end - 1] == '_')
    --end;
  return plain.substr(0, end) + mark;
}

bool is_change_tracking_field(const std::string& name)
{
  return name == Change_tracking::GDB_FROM_DATE || name == Change_tracking::GDB_TO_DATE ||
         name == Change_tracking::GDB_ARCHIVE_OID;
}

bool is_change_tracking_index(const std::string& name)
{
  return starts_with(name, "GDB_CT");
}

bool is_reserved_field_alias(const std::string& name)
{
  return name == Change_tracking::GDB_MAX_FROM_DATE_ALIAS ||
         name == Change_tracking::GDB_MAX_TO_DATE_ALIAS ||
         name == Change_tracking::GDB_MIN_FROM_DATE_ALIAS ||
         name == Change_tracking::GDB_MIN_TO_DATE_ALIAS;
}

bool is_reserved_field_name(const std::string& name)
{
  const std::string after_quote = starts_with(name, "\"") ? name.substr(1) : std::string();
  return is_change_tracking_field(name) ||
         starts_with(name, Change_tracking::GDB_ORIGINAL_QUALIFIER) ||
         starts_with(after_quote, Change_tracking::GDB_ORIGINAL_QUALIFIER) ||
         starts_with(name, Change_tracking::GDB_ALIAS_QUALIFIER) ||
         starts_with(after_quote, Change_tracking::GDB_ALIAS_QUALIFIER) ||
         is_reserved_field_alias(name);
}

bool is_reserved_index_name(std::string name)
{
  return is_change_tracking_index(name);
}

bool is_reserved_table_name(const std::string& name)
{
  // Reserved: a table's own edit view name. A valid name whose view name
  // would hold a placeholder's mark (its cut, or the name itself, ends in
  // underscores that run into the suffix's) cannot be its view name, which
  // the mark keeps from being valid. One that holds the mark itself is
  // refused, with the view name that shows it.
  const std::string view = cut_table_view_name(name);
  if (!is_valid_name(view) && is_valid_name(unquote_name(name)))
    return false;
  return name == construct_table_view_name(name);
}

std::string create_spatial_index_name(const std::string& table, const std::string& field,
                                      Geometry_storage storage)
{
  std::string index;
  switch (storage) {
  case Geometry_storage::compressed_shape:
    index = "st_spindex__" + unquote_name(table) + "_" + unquote_name(field);
    break;
  case Geometry_storage::geopackage:
    index = "rtree_" + unquote_name(table) + "_" + unquote_name(field);
    break;
  case Geometry_storage::shape_record:
    index = "VIRTUALXY";
    break;
  }
  return quote_name(index);
}

bool is_relation_true(char c)
{
  // A DE-9IM entry that demands an intersection: true or a dimension. '*'
  // allows anything, so it gives no reason to use the envelope index.
  return c == 'T' || c == 't' || c == '0' || c == '1' || c == '2';
}

bool is_spatial_indexable(const boost::optional<Spatial_operator>& op,
                          const boost::optional<std::string>& relation)
{
  if (!op || *op == Spatial_operator::disjoint)
    return false;
  if (*op != Spatial_operator::relate)
    return true;
  if (!relation || relation->size() < 5)
    return false;
  const std::string& matrix = *relation;
  return is_relation_true(matrix[0]) || is_relation_true(matrix[1]) ||
         is_relation_true(matrix[3]) || is_relation_true(matrix[4]);
}

char byte_to_hex(unsigned char nibble)
{
  static const char digits[] = "0123456789ABCDE";
  return nibble <= 14 ? digits[nibble] : 'F';
}

unsigned char hex_to_byte(char digit)
{
  if (digit >= '0' && digit <= '9')
    return static_cast<unsigned char>(digit - '0');
  if (digit >= 'a' && digit <= 'f')
    return static_cast<unsigned char>(digit - 'a' + 10);
  if (digit >= 'A' && digit <= 'F')
    return static_cast<unsigned char>(digit - 'A' + 10);
  throw Common::Invalid_argument_exception("", Common::component_geodatabase);
}

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_hex(unsigned char byte, std::string& out)
{
  const char pair[2] = {hex_digits[byte >> 4], hex_digits[byte & 0x0F]};
  out.append(pair, 2);
}

} // namespace

std::size_t write_guid_text(const boost::uuids::uuid& guid, Guid_option option, char* out)
{
  const bool braced = option == Guid_option::braced;
  std::size_t n = 0;
  if (braced)
    out[n++] = '{';
  for (std::size_t i = 0; i < guid.size(); ++i) {
    out[n++] = hex_digits[guid.data[i] >> 4];
    out[n++] = hex_digits[guid.data[i] & 0x0F];
    if (braced && (i == 3 || i == 5 || i == 7 || i == 9))
      out[n++] = '-';
  }
  if (braced)
    out[n++] = '}';
  return n;
}

void append_guid_text(const boost::uuids::uuid& guid, Guid_option option, std::string& out)
{
  // Written into a fixed buffer: every savepoint and selection name is one.
  char text[guid_text_size];
  out.append(text, write_guid_text(guid, option, text));
}

std::string to_string(const boost::uuids::uuid& guid, Guid_option option)
{
  std::string text;
  append_guid_text(guid, option, text);
  return text;
}

std::string to_string(const std::vector<unsigned char>& bytes)
{
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes)
    append_hex(b, text);
  return text;
}

std::vector<unsigned char> blob_from_string(const std::string& hex)
{
  if (hex.size() % 2 != 0)
    throw Common::Invalid_argument_exception("", Common::component_geodatabase);
  std::vector<unsigned char> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(hex_to_byte(hex[i]) << 4 | hex_to_byte(hex[i + 1])));
  return bytes;
}

namespace {

// The value of a hex digit, or 16 for any other character.
unsigned hex_value(char c)
{
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, digits of either case: the
// bytes in text order, as Boost's parser reads that form. False for any
// other text.
bool parse_braced_guid(const char* text, std::size_t size, boost::uuids::uuid& guid)
{
  if (size != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  std::size_t at = 1;
  for (std::size_t i = 0; i < 16; ++i) {
    if (at == 9 || at == 14 || at == 19 || at == 24)
      ++at;
    const unsigned high = hex_value(text[at]);
    const unsigned low = hex_value(text[at + 1]);
    if (high > 15 || low > 15)
      return false;
    guid.data[i] = static_cast<std::uint8_t>(high << 4 | low);
    at += 2;
  }
  return true;
}

} // namespace

boost::uuids::uuid from_string(const std::string& text)
{
  return from_string(text.data(), text.size());
}

boost::uuids::uuid from_string(const char* text, std::size_t size)
{
  boost::uuids::uuid guid;
  if (parse_braced_guid(text, size, guid))
    return guid;
  return boost::uuids::string_generator()(text, text + size);
}

namespace {

// Eight bytes at once, in any order: the loads below pick the digits.
std::uint64_t load8(const unsigned char* bytes)
{
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t load4_pair(const unsigned char* first, const unsigned char* second)
{
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::memcpy(&low, first, sizeof low);
  std::memcpy(&high, second, sizeof high);
  return static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << 32U);
}

constexpr std::uint64_t each_byte(std::uint64_t byte)
{
  return byte * 0x0101010101010101ULL;
}

// The high bit of each byte set where the byte is an upper-case
// hexadecimal digit, as uuid_to_text writes them; bytes of 0x80 and up
// are told apart by the caller. Below 0x80 no byte's sum carries into the
// next one.
std::uint64_t upper_hex_bytes(std::uint64_t word)
{
  constexpr std::uint64_t high = each_byte(0x80);
  const std::uint64_t from_zero = word + each_byte(0x80 - '0');
  const std::uint64_t past_nine = word + each_byte(0x80 - '9' - 1);
  const std::uint64_t from_a = word + each_byte(0x80 - 'A');
  const std::uint64_t past_f = word + each_byte(0x80 - 'F' - 1);
  return ((from_zero & ~past_nine) | (from_a & ~past_f)) & high;
}

} // namespace

// Every GUID a block of rows reads goes through here: the hyphens are
// tested at their places, and the 32 digits eight at a time.
bool is_braced_guid_text(const char* text, std::size_t size)
{
  if (size != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::uint64_t words[] = {load8(bytes + 1), load4_pair(bytes + 10, bytes + 15),
                                 load4_pair(bytes + 20, bytes + 25), load8(bytes + 29)};
  constexpr std::uint64_t high = each_byte(0x80);
  std::uint64_t digits = high;
  std::uint64_t wide = 0;
  for (const std::uint64_t word : words) {
    digits &= upper_hex_bytes(word);
    wide |= word;
  }
  return digits == high && (wide & high) == 0;
}

bool iless::operator()(const std::string& a, const std::string& b) const
{
  // ASCII letters folded whatever the global locale is: the order of a
  // map of names must not change with the process locale.
  const auto fold = [](char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  const auto less = [&fold](const std::string& x, const std::string& y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [&fold](char p, char q) { return fold(p) < fold(q); });
  };
  if (is_quoted_name(a) || is_quoted_name(b))
    return less(unquote_name(a), unquote_name(b));
  return less(a, b);
}

double extract_floating_pt_from_buffer(const char* text, const unsigned& length)
{
  // A bounded copy gives strtod its terminator; the C locale keeps '.' the
  // decimal point whatever the process's locale says.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(text, length);
  return strtod_l(copy.c_str(), nullptr, c_locale);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
