// UTF-16 text operations, the growable text buffer and the %U formatter
// that assembles the layer's SQL texts. The formatter writes into a growing
// buffer and doubles the quotes of names placed between quotes, so a name
// from a database can neither overflow the text nor leave its literal.
#include "spatial_sql/wide_text.h"

#include "common/string_utils.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Gavlin_spatial_sql {

using Wexo_ostrel::Common::String_utils;

namespace {

constexpr wchar16 empty_text[1] = {0};

// Room for length + added bytes and the terminator, in steps of 2048 bytes.
int reserve_(db_wide_buffer* buffer, std::size_t added_bytes)
{
  const std::size_t needed = static_cast<std::size_t>(buffer->length) + added_bytes;
  if (buffer->text != nullptr && needed < static_cast<std::size_t>(buffer->capacity))
    return 0;
  const std::size_t capacity = (needed + 2049) / 2048 * 2048;
  if (capacity > 0x7FFFF000u)
    return VMS_ERR_NOMEM;
  void* grown = sqlite3_realloc(buffer->text, static_cast<int>(capacity));
  if (grown == nullptr)
    return VMS_ERR_NOMEM;
  if (buffer->text == nullptr)
    static_cast<wchar16*>(grown)[0] = 0;
  buffer->text = static_cast<wchar16*>(grown);
  buffer->capacity = static_cast<int>(capacity);
  return 0;
}

int append_units_(db_wide_buffer* buffer, const wchar16* units, std::size_t count)
{
  if (count == 0)
    return 0;
  if (int rc = reserve_(buffer, count * 2))
    return rc;
  wchar16* end = buffer->text + buffer->length / 2;
  std::memcpy(end, units, count * 2);
  end[count] = 0;
  buffer->length += static_cast<int>(count * 2);
  return 0;
}

int append_unit_(db_wide_buffer* buffer, wchar16 unit)
{
  return append_units_(buffer, &unit, 1);
}

std::vector<std::uint16_t> to_utf16_(const char* text)
{
  std::vector<std::uint16_t> units;
  if (text == nullptr)
    return units;
  String_utils::UTF8_to_UTF16(std::string(text), units);
  while (!units.empty() && units.back() == 0)
    units.pop_back();
  return units;
}

wchar16 upper_(wchar16 unit)
{
  return (unit >= u'a' && unit <= u'z') ? static_cast<wchar16>(unit - 32) : unit;
}

int compare_(const wchar16* a, const wchar16* b, std::size_t count)
{
  for (std::size_t i = 0; i < count; ++i) {
    const wchar16 ua = upper_(a[i]);
    const wchar16 ub = upper_(b[i]);
    if (ua != ub)
      return ua < ub ? -1 : 1;
    if (ua == 0)
      return 0;
  }
  return 0;
}

} // namespace

int db_wide_buffer_append(db_wide_buffer* buffer, const wchar16* text)
{
  if (text == nullptr)
    return 0;
  return append_units_(buffer, text, VMS_wstrlen(text));
}

int db_wide_buffer_append_utf8(db_wide_buffer* buffer, const char* text)
{
  if (text == nullptr || *text == 0)
    return 0;
  // One unit per byte is the most the text can take in UTF-16.
  const std::size_t bytes = std::strlen(text);
  if (int rc = reserve_(buffer, bytes * 2))
    return rc;
  wchar16* end = buffer->text + buffer->length / 2;
  const std::size_t room = static_cast<std::size_t>(buffer->capacity - buffer->length) / 2;
  if (int rc = VMS_wa_strcat(end, room, text))
    return rc;
  buffer->length += static_cast<int>(VMS_wstrlen(end) * 2);
  return 0;
}

int db_wide_buffer_append_identifier(db_wide_buffer* buffer, const wchar16* name)
{
  return VMS_wsprintf(buffer, "\"%U\"", name != nullptr ? name : empty_text);
}

void db_wide_buffer_free(db_wide_buffer* buffer)
{
  sqlite3_free(buffer->text);
  *buffer = db_wide_buffer{};
}

const wchar16* db_wide_buffer_text(const db_wide_buffer* buffer)
{
  return buffer->text != nullptr ? buffer->text : empty_text;
}

int VMS_wsprintf(db_wide_buffer* out, const char* tmpl, ...)
{
  va_list args;
  va_start(args, tmpl);
  bool in_single = false;
  bool in_double = false;
  int rc = 0;
  for (const char* p = tmpl; *p != 0 && rc == 0; ++p) {
    if (*p != '%') {
      if (*p == '\'')
        in_single = !in_single;
      else if (*p == '"')
        in_double = !in_double;
      rc = append_unit_(out, static_cast<unsigned char>(*p));
      continue;
    }
    ++p;
    if (*p == 'U') {
      const wchar16* text = va_arg(args, const wchar16*);
      for (const wchar16* q = text; q != nullptr && *q != 0 && rc == 0; ++q) {
        const bool doubled = (*q == u'\'' && in_single) || (*q == u'"' && in_double);
        rc = append_unit_(out, *q);
        if (doubled && rc == 0)
          rc = append_unit_(out, *q);
      }
    } else if (*p == 's') {
      const char* text = va_arg(args, const char*);
      for (const char* q = text; q != nullptr && *q != 0 && rc == 0; ++q)
        rc = append_unit_(out, static_cast<unsigned char>(*q));
    } else if (*p == 'd' || (p[0] == 'l' && p[1] == 'l' && p[2] == 'd')) {
      const long long value = *p == 'd' ? va_arg(args, int) : va_arg(args, long long);
      if (*p == 'l')
        p += 2;
      const std::string digits = std::to_string(value);
      for (char c : digits)
        if (rc == 0)
          rc = append_unit_(out, static_cast<unsigned char>(c));
    } else if (*p == '%') {
      rc = append_unit_(out, u'%');
    } else {
      rc = VMS_ERR_FAILED;
    }
  }
  va_end(args);
  // A buffer that received nothing still reads as an empty text.
  if (rc != VMS_ERR_NOMEM && out->text == nullptr && reserve_(out, 0) != 0)
    rc = VMS_ERR_NOMEM;
  return rc;
}

std::size_t VMS_wstrlen(const wchar16* text)
{
  std::size_t n = 0;
  while (text[n] != 0)
    ++n;
  return n;
}

int VMS_wstrcasecmp(const wchar16* a, const wchar16* b)
{
  return compare_(a, b, static_cast<std::size_t>(-1));
}

int VMS_wa_strcasecmp(const wchar16* a, const char* b)
{
  std::vector<std::uint16_t> units = to_utf16_(b);
  units.push_back(0);
  return compare_(a, reinterpret_cast<const wchar16*>(units.data()), static_cast<std::size_t>(-1));
}

int VMS_wa_strncasecmp(const wchar16* a, const char* b, std::size_t count)
{
  std::vector<std::uint16_t> units = to_utf16_(b);
  units.push_back(0);
  return compare_(a, reinterpret_cast<const wchar16*>(units.data()), count);
}

int VMS_wa_strcat(wchar16* destination, std::size_t capacity, const char* source)
{
  const std::size_t at = VMS_wstrlen(destination);
  const std::vector<std::uint16_t> units = to_utf16_(source);
  if (at + units.size() + 1 > capacity)
    return VMS_ERR_BUFFER_TOO_SMALL;
  if (!units.empty())
    std::memcpy(destination + at, units.data(), units.size() * 2);
  destination[at + units.size()] = 0;
  return 0;
}

const wchar16* VMS_wa_strstr(const wchar16* text, const char* pattern)
{
  if (text == nullptr || *text == 0)
    return nullptr;
  const std::vector<std::uint16_t> units = to_utf16_(pattern);
  const std::size_t n = VMS_wstrlen(text);
  const auto* begin = reinterpret_cast<const std::uint16_t*>(text);
  const auto* found = std::search(begin, begin + n, units.begin(), units.end());
  if (found == begin + n && !units.empty())
    return nullptr;
  return text + (found - begin);
}

void convert_32_to_16(std::uint32_t code_point, wchar16** position)
{
  wchar16*& p = *position;
  if (code_point < 0x10000) {
    *p++ = static_cast<wchar16>(code_point);
    return;
  }
  if (code_point > 0x10FFFF) {
    *p++ = 0xFFFD;
    return;
  }
  const std::uint32_t v = code_point - 0x10000;
  *p++ = static_cast<wchar16>(0xD800 + (v >> 10));
  *p++ = static_cast<wchar16>(0xDC00 + (v & 0x3FF));
}

wchar16* VMS_wstrdup(const wchar16* text)
{
  const std::size_t n = VMS_wstrlen(text) + 1;
  auto* copy = static_cast<wchar16*>(std::malloc(n * sizeof(wchar16)));
  if (copy != nullptr)
    std::memcpy(copy, text, n * sizeof(wchar16));
  return copy;
}

int VMS_wstrncpy(wchar16* destination, std::size_t capacity, const wchar16* source)
{
  const std::size_t n = VMS_wstrlen(source);
  if (n + 1 > capacity)
    return VMS_ERR_BUFFER_TOO_SMALL;
  std::memcpy(destination, source, (n + 1) * sizeof(wchar16));
  return 0;
}

int VMS_wstrfromUTF8(wchar16* out, std::size_t capacity, const char* text, int* units_out)
{
  const std::vector<std::uint16_t> units = to_utf16_(text);
  if (units.size() + 1 > capacity)
    return VMS_ERR_BUFFER_TOO_SMALL;
  std::memcpy(out, units.data(), units.size() * 2);
  out[units.size()] = 0;
  if (units_out != nullptr)
    *units_out = static_cast<int>(units.size() + 1);
  return 0;
}

int VMS_wstrtoUTF8(char* out, std::size_t capacity, const wchar16* text, int count, int* bytes_out)
{
  const std::size_t n = count < 0 ? VMS_wstrlen(text) : static_cast<std::size_t>(count);
  std::string bytes;
  String_utils::append_UTF16_to_UTF8(reinterpret_cast<const std::uint16_t*>(text), n, bytes);
  while (!bytes.empty() && bytes.back() == 0)
    bytes.pop_back();
  if (bytes.size() > capacity)
    return VMS_ERR_BUFFER_TOO_SMALL;
  std::memcpy(out, bytes.data(), bytes.size());
  if (bytes_out != nullptr)
    *bytes_out = static_cast<int>(bytes.size());
  return 0;
}

const wchar16* db_leftjust_where_clause(const wchar16* text)
{
  if (text == nullptr || *text == 0)
    return nullptr;
  auto skip_blanks = [](const wchar16* p) {
    while (*p == u' ' || *p == u'\t')
      ++p;
    return p;
  };
  const wchar16* p = skip_blanks(text);
  if (VMS_wstrlen(p) > 5 && VMS_wa_strncasecmp(p, "where ", 6) == 0)
    p = skip_blanks(p + 6);
  return *p != 0 ? p : nullptr;
}

} // namespace Gavlin_spatial_sql
