// The dBASE attribute table. A row is read from disk once and every field
// is converted from the record buffer; the descriptors were checked at
// open to lie inside the record, so the conversions never look outside it.
#include "data_sources/d_base_file.h"

#include "data_sources/shape_v_file.h"

#include "common/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

using Geodatabase::Row_value;
using Geodatabase::Value_type;

namespace {

constexpr std::int64_t file_header_size = 32;
constexpr std::int64_t descriptor_size = 32;

std::uint16_t read_little_endian_16(const unsigned char* b)
{
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

// The field's bytes up to its length or its first zero byte.
std::size_t text_length(const char* text, std::size_t length)
{
  const void* zero = std::memchr(text, 0, length);
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : length;
}

constexpr std::uint64_t eight_blanks = 0x2020202020202020ull;

bool eight_blanks_at(const char* text)
{
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  return word == eight_blanks;
}

// Where a number's digits start: past the field's leading blanks, eight at
// a time in a wide field, and a sign.
inline std::size_t after_blanks_and_sign(const char* text, std::size_t length, bool& negative)
{
  std::size_t i = 0;
  while (i + 8 <= length && eight_blanks_at(text + i))
    i += 8;
  while (i < length && text[i] == ' ')
    ++i;
  negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  return i;
}

// Plain decimals, "  -12" or "1234.567890" between blanks, are what nearly
// every numeric field holds. They are read here without the copy and the
// general parser: up to 15 digits are exact in a double and so is 10^k for
// k <= 22, so one division rounds exactly as the general parser does.
// Anything else (exponents, more digits, other characters) takes the
// general path, which reads the text as strtod does. The text ends at its
// length or at its first zero byte, whichever comes first; the leading
// blanks of a wide field go eight at a time.
bool parse_plain_decimal(const char* text, std::size_t length, double& result)
{
  static const double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  bool negative = false;
  std::size_t i = after_blanks_and_sign(text, length, negative);
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 15)
        return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      decimals += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0)
    return false;
  for (std::size_t rest = i; rest < length && text[rest] != 0; ++rest)
    if (text[rest] != ' ')
      return false;
  // Dividing by one changes nothing.
  const double value = decimals == 0 ? static_cast<double>(mantissa)
                                     : static_cast<double>(mantissa) / powers_of_ten[decimals];
  result = negative ? -value : value;
  return true;
}

// Plain integers, "  -12" between blanks, which is what an integer field
// holds nearly always, as parse_plain_decimal reads them but without the
// double: up to 15 digits, read exactly either way. False for anything
// else, which parse_number then reads.
bool parse_plain_integer(const char* text, std::size_t length, std::int64_t& result)
{
  bool negative = false;
  std::size_t i = after_blanks_and_sign(text, length, negative);
  const std::size_t first = i;
  std::uint64_t value = 0;
  while (i < length && static_cast<unsigned char>(text[i] - '0') < 10)
    value = value * 10 + static_cast<std::uint64_t>(text[i++] - '0');
  if (i == first || i - first > 15)
    return false;
  for (; i < length && text[i] != 0; ++i)
    if (text[i] != ' ')
      return false;
  result = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return true;
}

// The field's number; length may run past the text's first zero byte.
double parse_number(const char* text, std::size_t length)
{
  double value = 0;
  if (parse_plain_decimal(text, length, value))
    return value;
  const unsigned limited =
      static_cast<unsigned>(std::min<std::size_t>(text_length(text, length), 99));
  return Geodatabase::extract_floating_pt_from_buffer(text, limited);
}

std::int32_t truncate_to_int32(double value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A 16-bit field keeps the low 16 bits of its 32-bit value.
std::int16_t wrap_to_int16(std::int32_t value)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int16_t truncate_to_int16(double value)
{
  return wrap_to_int16(truncate_to_int32(value));
}

// The field's number as truncate_to_int32 gives it: a plain integer
// (exact in a double) is clamped as the double would be.
std::int32_t read_int32(const char* text, std::size_t length)
{
  std::int64_t value;
  if (!parse_plain_integer(text, length, value))
    return truncate_to_int32(parse_number(text, length));
  if (value >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Out of range narrows to an infinity rather than undefined behaviour.
float narrow_to_float(double value)
{
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// A character field's text: its bytes up to the first zero, trailing
// blanks dropped. Wide fields are mostly blanks (GDAL writes 80 bytes for a
// string of any length), so the blanks are dropped first, sixteen or eight
// at a time, and only the rest is looked through for a zero: the bytes
// dropped hold none, and a zero before them ends the text, whose own
// trailing blanks then go.
std::size_t without_trailing_blanks(const char* text, std::size_t end)
{
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  while (end >= 16 &&
         _mm_movemask_epi8(_mm_cmpeq_epi8(
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end - 16)), blanks)) == 0xffff)
    end -= 16;
#endif
  while (end >= 8 && eight_blanks_at(text + end - 8))
    end -= 8;
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return end;
}

std::size_t trimmed_text_length(const char* text, std::size_t length)
{
#if defined(__SSE2__)
  // A field of sixteen bytes or more is looked at sixteen bytes at a time
  // throughout: its last byte that is no blank is found from the blank
  // mask of the last sixteen bytes holding one (the field's first sixteen
  // once fewer than sixteen are left), and a text of up to sixteen bytes is
  // looked through for a zero in the same sixteen bytes. Only bytes of the
  // field are loaded.
  if (length >= 16) {
    const __m128i blanks = _mm_set1_epi8(' ');
    const auto mask_of = [](const char* at, __m128i bytes) {
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), bytes)));
    };
    std::size_t end = length;
    for (;;) {
      if (end < 16) {
        const unsigned others = ~mask_of(text, blanks) & ((1u << end) - 1);
        end = others ? 32 - static_cast<std::size_t>(__builtin_clz(others)) : 0;
        break;
      }
      const unsigned others = ~mask_of(text + end - 16, blanks) & 0xffffu;
      if (others) {
        end = end - 16 + (32 - static_cast<std::size_t>(__builtin_clz(others)));
        break;
      }
      end -= 16;
    }
    if (end <= 16) {
      const unsigned zeros = mask_of(text, _mm_setzero_si128()) & ((1u << end) - 1);
      return zeros ? without_trailing_blanks(text, static_cast<std::size_t>(__builtin_ctz(zeros)))
                   : end;
    }
    const std::size_t zero = text_length(text, end);
    return zero == end ? end : without_trailing_blanks(text, zero);
  }
#endif
  const std::size_t end = without_trailing_blanks(text, length);
  const std::size_t zero = text_length(text, end);
  return zero == end ? end : without_trailing_blanks(text, zero);
}

bool all_digits(const char* text, std::size_t count)
{
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

int digits_value(const char* text, int count)
{
  int value = 0;
  for (int i = 0; i < count; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

// Midnight of a YYYYMMDD date; null for a blank or malformed one.
Row_value read_date(const char* text, std::size_t length)
{
  if (length < 8 || !all_digits(text, 8))
    return Row_value();
  const int year = digits_value(text, 4);
  const int month = digits_value(text + 4, 2);
  const int day = digits_value(text + 6, 2);
  static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1])
    return Row_value();
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap)
    return Row_value();
  if (year > 1582) {
    // Gregorian throughout: the day count is computed directly (days from
    // 1970-01-01, years counted from March so leap days fall last).
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int year_of_era = y - era * 400;
    const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
    return Row_value(Common::Date_time::from_unix_milliseconds(days * 86400000));
  }
  char iso[11];
  std::memcpy(iso, text, 4);
  iso[4] = '-';
  std::memcpy(iso + 5, text + 4, 2);
  iso[7] = '-';
  std::memcpy(iso + 8, text + 6, 2);
  iso[10] = 0;
  try {
    return Row_value(Common::Date_time::from_string(iso));
  } catch (const std::exception&) {
    // Days the calendar reform skipped.
    return Row_value();
  }
}

} // namespace

bool Shape_file::D_base_file::open(const std::string& path)
{
  close();
  unsigned char bytes[file_header_size];
  if (!file_.open(path) || !file_.read(0, bytes, file_header_size)) {
    close();
    return false;
  }
  header_.version = bytes[0];
  header_.record_count = static_cast<std::uint32_t>(read_little_endian_32(bytes + 4));
  header_.header_length = read_little_endian_16(bytes + 8);
  header_.record_length = read_little_endian_16(bytes + 10);
  if (header_.header_length < file_header_size || header_.record_length < 1 ||
      header_.record_count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    close();
    return false;
  }

  const std::int64_t field_count = (header_.header_length - file_header_size) / descriptor_size;
  std::int32_t offset = 1;
  for (std::int64_t i = 0; i < field_count; ++i) {
    unsigned char descriptor[descriptor_size];
    if (!file_.read(file_header_size + i * descriptor_size, descriptor, descriptor_size)) {
      close();
      return false;
    }
    Field_header field;
    std::memcpy(field.name, descriptor, 11);
    field.type = static_cast<char>(descriptor[11]);
    field.length = descriptor[16];
    field.decimals = descriptor[17];
    field.offset = offset;
    offset += field.length;
    if (offset > header_.record_length) {
      close();
      return false;
    }
    fields_.push_back(field);
    kinds_.push_back(kind_of(field));
  }
  return true;
}

void Shape_file::D_base_file::close()
{
  file_.close();
  header_ = File_header();
  fields_.clear();
  kinds_.clear();
  record_.clear();
  record_data_ = nullptr;
  record_position_ = -1;
  record_row_ = -1;
}

Value_type Shape_file::D_base_file::get_value_type_from_field_type(const Field_header& field)
{
  switch (field.type) {
  case 'C':
    return Value_type::text;
  case 'D':
    return Value_type::date;
  case 'F':
    return field.length > 13 ? Value_type::float64 : Value_type::float32;
  case 'N':
    if (field.decimals > 0)
      return field.length >= 9 && field.length <= 128 ? Value_type::float64 : Value_type::float32;
    if (field.length <= 4)
      return Value_type::int16;
    if (field.length <= 9)
      return Value_type::int32;
    return Value_type::float64;
  case 'L':
    return Value_type::int16;
  default:
    return Value_type::null;
  }
}

void Shape_file::D_base_file::load_record_(int row)
{
  if (row < 0 || static_cast<std::uint32_t>(row) >= header_.record_count)
    throw std::runtime_error("Shape_file::D_base_file invalid record number.");
  const std::int64_t position =
      std::int64_t(header_.header_length) + std::int64_t(row) * header_.record_length;
  if (position == record_position_)
    return;
  record_position_ = -1;
  record_row_ = -1;
  // The record is read where it lies in the file's window: nothing else
  // reads this file until the next row.
  record_data_ = file_.view(position, header_.record_length, record_);
  if (!record_data_)
    throw std::runtime_error("Shape_file::D_base_file record beyond the end of the file.");
  record_position_ = position;
  record_row_ = row;
}

Row_value Shape_file::D_base_file::get_field_value_(const Field_header& field) const
{
  const char* text = record_data_ + field.offset;
  const std::size_t length = text_length(text, field.length);
  const Value_type type = get_value_type_from_field_type(field);
  switch (field.type) {
  case 'C':
    return Row_value(std::string(text, trimmed_text_length(text, field.length)));
  case 'D':
    return read_date(text, length);
  case 'L': {
    const char c = length > 0 ? text[0] : ' ';
    const bool set = c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y';
    return Row_value(static_cast<short>(set ? 1 : 0));
  }
  case 'F':
  case 'N': {
    const double number = parse_number(text, length);
    switch (type) {
    case Value_type::int16:
      return Row_value(static_cast<short>(truncate_to_int16(number)));
    case Value_type::int32:
      return Row_value(static_cast<int>(truncate_to_int32(number)));
    case Value_type::float32:
      return Row_value(narrow_to_float(number));
    default:
      return Row_value(number);
    }
  }
  default:
    return Row_value();
  }
}

Shape_file::D_base_file::Field_reading Shape_file::D_base_file::read_field(int row, int field)
{
  get_field_buffer_(row);
  Field_reading reading;
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
    return reading;
  const Field_header& header = fields_[static_cast<std::size_t>(field)];
  const char* text = record_data_ + header.offset;
  switch (kinds_[static_cast<std::size_t>(field)]) {
  case Field_kind::text:
    reading.kind = Field_reading::Kind::text;
    reading.text = text;
    reading.size = trimmed_text_length(text, header.length);
    return reading;
  case Field_kind::int16:
    reading.kind = Field_reading::Kind::integer;
    reading.integer = wrap_to_int16(read_int32(text, header.length));
    return reading;
  case Field_kind::int32:
    reading.kind = Field_reading::Kind::integer;
    reading.integer = read_int32(text, header.length);
    return reading;
  case Field_kind::float32:
    reading.kind = Field_reading::Kind::real;
    reading.real = narrow_to_float(parse_number(text, header.length));
    return reading;
  case Field_kind::float64:
    reading.kind = Field_reading::Kind::real;
    reading.real = parse_number(text, header.length);
    return reading;
  case Field_kind::other:
    // Dates, logicals and the types without a mapping: their row values.
    return reading;
  }
  return reading;
}

Shape_file::D_base_file::Field_kind Shape_file::D_base_file::kind_of(const Field_header& field)
{
  if (field.type == 'C')
    return Field_kind::text;
  if (field.type != 'F' && field.type != 'N')
    return Field_kind::other;
  switch (get_value_type_from_field_type(field)) {
  case Value_type::int16:
    return Field_kind::int16;
  case Value_type::int32:
    return Field_kind::int32;
  case Value_type::float32:
    return Field_kind::float32;
  default:
    return Field_kind::float64;
  }
}

std::map<std::string, Row_value, Geodatabase::iless>
Shape_file::D_base_file::get_field_values(int row)
{
  get_field_buffer_(row);
  std::map<std::string, Row_value, Geodatabase::iless> values;
  for (const Field_header& field : fields_)
    values[std::string(field.name, text_length(field.name, 11))] = get_field_value_(field);
  return values;
}

Row_value Shape_file::D_base_file::get_field_value(int row, int field)
{
  get_field_buffer_(row);
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
    return Row_value();
  return get_field_value_(fields_[static_cast<std::size_t>(field)]);
}

void Shape_file::D_base_file::query_field_values(int row, std::vector<Row_value>& values)
{
  get_field_buffer_(row);
  for (const Field_header& field : fields_)
    values.push_back(get_field_value_(field));
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
