// The record side of a shape file set: the main file with its 100-byte
// header and the record index beside it, or the fixed-length layout that
// needs no index. The spatial index file shares this framing, so it is
// read through the same class.
//
// The files come from users: the record count, offsets and lengths they
// state are checked against the real file sizes in 64-bit arithmetic before
// anything is read or allocated.
#pragma once

#include "data_sources/positioned_file.h"
#include "data_sources/shape_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

class Shape_file::V_file {
public:
  struct File_header {
    std::int32_t file_code = 0;
    std::int32_t unused_1 = 0;
    std::int32_t fixed_record_words = 0;
    std::int32_t file_length_words = 0;
    // Offset 28 onwards as stored (little-endian).
    std::array<unsigned char, 72> record{};
  };
  struct Index_record {
    std::int32_t offset_words = 0;
    std::int32_t content_words = 0;
  };
  struct Record_header {
    std::int32_t record_number = 0;
    std::int32_t content_words = 0;
  };

  // False when the main file or (ordinary layout) its index cannot be read,
  // the file code lies outside 9991..9994, or the stated record count is
  // impossible for the file sizes.
  bool open(const std::string& path);
  bool is_open() const { return main_.is_open(); }
  // The reads made from the shape file itself: a view of its records stays
  // valid while this count stays.
  std::size_t content_reads() const { return main_.file_reads(); }
  void close();
  File_identity main_identity() const { return main_.identity(); }
  File_identity index_identity() const { return index_.identity(); }

  int number_of_records() const { return record_count_; }
  const File_header& header() const { return header_; }
  // Bytes 28..99 of the main header.
  const std::array<unsigned char, 72>& get_header_record() const { return header_.record; }

  // Finds the row's content and returns its length in bytes; the next
  // read_record_content_ reads it. Throws std::runtime_error for a row out of range, an
  // unreachable position, a bad record header, mismatching record numbers
  // or a deleted record.
  int move_to_record_(int row);
  // The row's content.
  void read_record(int row, std::vector<char>& content);
  // The content found by the last move_to_record_.
  void read_record_content_(std::vector<char>& content);
  // The row's content where it lies in the file's read-ahead window (or in
  // room of this object's), without the copy: valid until the next read of
  // this object. Null for content of no bytes; throws as read_record.
  const char* view_record(int row, std::size_t& size);
  std::shared_ptr<Geometry::Geometry> get_geometry(int row);

private:
  bool read_main_header_();
  std::int64_t get_file_position_(int row);
  std::int64_t get_record_length_(int row);
  bool read_index_record_(int row, Index_record& record);
  // move_to_record_'s work, which view_record runs too without the call.
  int locate_record_(int row);

  Positioned_file main_;
  Positioned_file index_;
  std::int64_t content_position_ = 0;
  std::int64_t content_length_ = 0;
  File_header header_;
  std::int32_t record_count_ = 0;
  std::vector<char> scratch_;
  // The views' room for ranges too large for a file's window.
  std::vector<char> spill_;
};

// Big-endian words of the shape file headers, and little-endian ones;
// inline, as every record's header and index entry is read with them.
inline std::int32_t read_big_endian_32(const unsigned char* b)
{
  return static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                   (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]));
}
inline std::int32_t read_little_endian_32(const unsigned char* b)
{
  return static_cast<std::int32_t>((std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) |
                                   (std::uint32_t(b[1]) << 8) | std::uint32_t(b[0]));
}
double read_little_endian_double(const unsigned char* bytes);
// Size of a regular file, or -1.
std::int64_t regular_file_size(const std::string& path);

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
