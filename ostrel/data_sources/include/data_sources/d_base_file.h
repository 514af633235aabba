// The attribute table of a shape file set (dBASE): header, field
// descriptors and, per row, the values as geodatabase row values. Text is
// taken byte for byte, without code page conversion. Header and record
// lengths are unsigned 16-bit numbers and every field must lie inside the
// record, so a descriptor can never make a read leave the record buffer.
//
// Not thread-safe: the record buffer and stream position are shared by
// every read.
#pragma once

#include "data_sources/positioned_file.h"
#include "data_sources/shape_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

class Shape_file::D_base_file {
public:
  struct File_header {
    std::uint8_t version = 0;
    std::uint32_t record_count = 0;
    std::uint16_t header_length = 0;
    std::uint16_t record_length = 0;
  };
  struct Field_header {
    char name[12] = {};
    char type = 0;
    std::uint8_t length = 0;
    std::uint8_t decimals = 0;
    // From the record's start; byte 0 is the deletion flag.
    std::int32_t offset = 0;
  };

  // False, with no descriptors, when the file cannot be read, its header
  // or descriptors are cut short, or a field runs past the record length.
  bool open(const std::string& path);
  bool is_open() const { return file_.is_open(); }
  void close();
  File_identity identity() const { return file_.identity(); }

  int number_of_records() const { return static_cast<int>(header_.record_count); }
  std::vector<Field_header> get_field_headers() const { return fields_; }
  const std::vector<Field_header>& field_headers() const { return fields_; }

  // Value type 0 for a type character without a mapping (memo, binary, ...).
  static Geodatabase::Value_type get_value_type_from_field_type(const Field_header& field);

  // Both throw std::runtime_error when the row lies beyond the file's end.
  std::map<std::string, Geodatabase::Row_value, Geodatabase::iless> get_field_values(int row);
  void query_field_values(int row, std::vector<Geodatabase::Row_value>& values);
  // One field of a row by its position; null for a position out of range.
  Geodatabase::Row_value get_field_value(int row, int field);

  // The same field as the number or text its row value holds, for readers
  // that hand it on without making the row value: text is the trimmed
  // bytes of the record, valid until another row is read. Kind
  // other for a position out of range and for the fields read only as row
  // values (dates, logicals, types without a mapping).
  struct Field_reading {
    enum class Kind { other, integer, real, text };
    Kind kind = Kind::other;
    std::int64_t integer = 0;
    double real = 0;
    const char* text = nullptr;
    std::size_t size = 0;
  };
  Field_reading read_field(int row, int field);

private:
  // How read_field reads a field, told once from its descriptor.
  enum class Field_kind : unsigned char { text, int16, int32, float32, float64, other };
  static Field_kind kind_of(const Field_header& field);

  // The row's record at record_data_: the fields of one row are mostly
  // read one after the other, so the row read last is told inline.
  void get_field_buffer_(int row)
  {
    if (row != record_row_ || row < 0)
      load_record_(row);
  }
  void load_record_(int row);
  Geodatabase::Row_value get_field_value_(const Field_header& field) const;

  Positioned_file file_;
  File_header header_;
  std::vector<Field_header> fields_;
  std::vector<Field_kind> kinds_;
  // The record last read, where it lies in the file's window or, for a
  // record too long for the window, in record_.
  const char* record_data_ = nullptr;
  std::vector<char> record_;
  // Position and row of the record at record_data_, -1 when none.
  std::int64_t record_position_ = -1;
  int record_row_ = -1;
};

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
