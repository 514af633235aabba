// UTF-16 ("wide") text of the spatial SQL layer: the layer keeps names and
// statement texts in UTF-16 because it prepares statements through SQLite's
// UTF-16 interfaces. Every writer here either grows its output
// (db_wide_buffer) or is told the capacity of its output, so no name that
// comes from a database or from SQL can run past a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gavlin_spatial_sql {

using wchar16 = char16_t;

// Engine result codes used by the text operations.
constexpr int VMS_ERR_FAILED = -1;
constexpr int VMS_ERR_NOMEM = -12;
constexpr int VMS_ERR_BUFFER_TOO_SMALL = -393;

// A growable zero-terminated UTF-16 text. length and capacity are in bytes,
// the length without the terminator. The text comes from sqlite3_realloc;
// release it with db_wide_buffer_free.
struct db_wide_buffer {
  wchar16* text = nullptr;
  int length = 0;
  int capacity = 0;
};

// 0, or -12 when the text cannot grow (the buffer is then unchanged).
int db_wide_buffer_append(db_wide_buffer* buffer, const wchar16* text);
// Appends UTF-8 text, converted to UTF-16.
int db_wide_buffer_append_utf8(db_wide_buffer* buffer, const char* text);
// Appends a name as a quoted identifier: in double quotes, every inner
// double quote doubled.
int db_wide_buffer_append_identifier(db_wide_buffer* buffer, const wchar16* name);
void db_wide_buffer_free(db_wide_buffer* buffer);
// The text, or an empty text for a buffer that never received any.
const wchar16* db_wide_buffer_text(const db_wide_buffer* buffer);

// Appends to out the template with its conversions: %U a UTF-16 text (inner
// single quotes doubled between single quotes of the template, inner double
// quotes between double quotes), %s 8-bit text one unit per byte, %d int,
// %lld long long, %% one "%". 0; -1 for an unknown conversion (what was
// written so far stays); -12 when out cannot grow.
int VMS_wsprintf(db_wide_buffer* out, const char* tmpl, ...);

std::size_t VMS_wstrlen(const wchar16* text);
// -1, 0 or 1; ASCII letters compared without regard to case, other units as
// they are; a text that ends first is the smaller.
int VMS_wstrcasecmp(const wchar16* a, const wchar16* b);
// The same against UTF-8 text; the n form compares at most count units.
int VMS_wa_strcasecmp(const wchar16* a, const char* b);
int VMS_wa_strncasecmp(const wchar16* a, const char* b, std::size_t count);
// Appends the UTF-8 source, converted, to the zero-terminated destination
// of capacity units (terminator included). 0; -393 when the result would
// not fit, the destination then unchanged.
int VMS_wa_strcat(wchar16* destination, std::size_t capacity, const char* source);
// The first occurrence of the UTF-8 pattern, converted, in text; null when
// there is none or text is empty. An empty pattern gives text itself.
const wchar16* VMS_wa_strstr(const wchar16* text, const char* pattern);
// Writes a code point at *position as one unit, or as a surrogate pair
// above 0xFFFF, and advances *position past it. A value above 0x10FFFF is
// no code point and is written as U+FFFD, the replacement character.
void convert_32_to_16(std::uint32_t code_point, wchar16** position);
// A malloc'd copy (free it with free), null when memory is exhausted.
wchar16* VMS_wstrdup(const wchar16* text);
// Copies at most capacity - 1 units and always terminates; -393 (nothing
// written) when the text does not fit.
int VMS_wstrncpy(wchar16* destination, std::size_t capacity, const wchar16* source);

// UTF-8 to UTF-16 into capacity units (terminator included); -393 when the
// text does not fit, the output then untouched. units_out (may be null)
// receives the units written with the terminator.
int VMS_wstrfromUTF8(wchar16* out, std::size_t capacity, const char* text, int* units_out);
// UTF-16 (count units, -1 for all) to UTF-8 without a terminator into
// capacity bytes; -393 when it does not fit. bytes_out may be null.
int VMS_wstrtoUTF8(char* out, std::size_t capacity, const wchar16* text, int count, int* bytes_out);

// Skips blanks, tabs and a leading "where " of a where clause; null when
// nothing is left.
const wchar16* db_leftjust_where_clause(const wchar16* text);

} // namespace Gavlin_spatial_sql
