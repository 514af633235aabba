// Record access of the main file and its index. Every position and length
// read from the files is widened to 64 bits and checked against the main
// file's real size before the stream moves, so a corrupted index can only
// produce one of the reader's errors, never a huge allocation or a read
// past the end.
#include "data_sources/shape_v_file.h"

#include "geometry/byte_buffer.h"
#include "geometry/operators/operator_wexo_shape.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

namespace {

constexpr int header_size = 100;

const char invalid_record_number[] = "Shape_file::V_file invalid record number in get binary geometry.";
const char invalid_file_position[] = "Shape_file::V_file invalid file position in get binary geometry.";
const char invalid_record_header[] = "Shape_file::V_file invalid record header.";
const char record_numbers_differ[] = "Shape_file::V_file record numbers do not match.";
const char record_deleted[] = "Record deleted";

// The record index beside a file: its extension with the last letter
// replaced by x (shp gives shx, sbn gives sbx).
std::string index_companion_path(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  std::string extension = "x";
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < path.size())
    extension = path.substr(dot + 1, path.size() - dot - 2) + "x";
  return companion_path(path, extension);
}

bool read_exactly(std::ifstream& stream, std::int64_t position, char* data, std::int64_t size)
{
  stream.clear();
  stream.seekg(position);
  if (!stream || static_cast<std::int64_t>(stream.tellg()) != position)
    return false;
  stream.read(data, size);
  return stream.gcount() == size;
}

}  // namespace

std::int32_t read_big_endian_32(const unsigned char* b)
{
  return static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                   (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]));
}

std::int32_t read_little_endian_32(const unsigned char* b)
{
  return static_cast<std::int32_t>((std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) |
                                   (std::uint32_t(b[1]) << 8) | std::uint32_t(b[0]));
}

double read_little_endian_double(const unsigned char* b)
{
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | b[i];
  double value;
  static_assert(sizeof value == sizeof bits, "64-bit doubles");
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::int64_t regular_file_size(const std::string& path)
{
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool Shape_file::V_file::read_main_header_()
{
  unsigned char bytes[header_size];
  if (!read_exactly(main_, 0, reinterpret_cast<char*>(bytes), header_size))
    return false;
  header_.file_code = read_big_endian_32(bytes);
  header_.unused_1 = read_big_endian_32(bytes + 4);
  header_.fixed_record_words = read_big_endian_32(bytes + 8);
  header_.file_length_words = read_big_endian_32(bytes + 24);
  std::memcpy(header_.record.data(), bytes + 28, header_.record.size());
  return header_.file_code >= 9991 && header_.file_code <= 9994;
}

bool Shape_file::V_file::open(const std::string& path)
{
  close();
  main_size_ = regular_file_size(path);
  if (main_size_ < header_size)
    return false;
  main_.open(path, std::ios::binary);
  if (!main_.is_open())
    return false;
  if (!read_main_header_()) {
    close();
    return false;
  }

  // The stated lengths decide the count, but a count the files cannot
  // hold is refused here rather than failing on every later row.
  std::int64_t count;
  if (header_.fixed_record_words > 0) {
    const std::int64_t record_bytes = 2 * std::int64_t(header_.fixed_record_words);
    count = (2 * std::int64_t(header_.file_length_words) - header_size) / record_bytes;
    if (count < 0 || header_size + count * record_bytes > main_size_) {
      close();
      return false;
    }
  } else {
    const std::string index_path = index_companion_path(path);
    const std::int64_t index_size = regular_file_size(index_path);
    unsigned char bytes[header_size];
    if (index_size < header_size) {
      close();
      return false;
    }
    index_.open(index_path, std::ios::binary);
    if (!index_.is_open() || !read_exactly(index_, 0, reinterpret_cast<char*>(bytes), header_size)) {
      close();
      return false;
    }
    count = (2 * std::int64_t(read_big_endian_32(bytes + 24)) - header_size) / 8;
    if (count < 0 || header_size + 8 * count > index_size) {
      close();
      return false;
    }
  }
  if (count > std::numeric_limits<std::int32_t>::max()) {
    close();
    return false;
  }
  record_count_ = static_cast<std::int32_t>(count);
  return true;
}

void Shape_file::V_file::close()
{
  if (main_.is_open())
    main_.close();
  if (index_.is_open())
    index_.close();
  main_.clear();
  index_.clear();
  header_ = File_header();
  record_count_ = 0;
  main_size_ = 0;
}

bool Shape_file::V_file::read_index_record_(int row, Index_record& record)
{
  unsigned char bytes[8];
  if (!read_exactly(index_, header_size + 8 * std::int64_t(row), reinterpret_cast<char*>(bytes), 8))
    return false;
  record.offset_words = read_big_endian_32(bytes);
  record.content_words = read_big_endian_32(bytes + 4);
  return true;
}

std::int64_t Shape_file::V_file::get_file_position_(int row)
{
  if (row < 0 || row >= record_count_)
    return 0;
  if (header_.fixed_record_words > 0)
    return header_size + 2 * std::int64_t(header_.fixed_record_words) * row;
  Index_record record;
  return read_index_record_(row, record) ? 2 * std::int64_t(record.offset_words) : 0;
}

std::int64_t Shape_file::V_file::get_record_length_(int row)
{
  if (row < 0 || row >= record_count_)
    return 0;
  if (header_.fixed_record_words > 0)
    return 2 * std::int64_t(header_.fixed_record_words);
  Index_record record;
  return read_index_record_(row, record) ? 2 * std::int64_t(record.content_words) : 0;
}

int Shape_file::V_file::move_to_record_(int row)
{
  if (row < 0 || row >= record_count_)
    throw std::runtime_error(invalid_record_number);
  std::int64_t position;
  std::int64_t length;
  if (header_.fixed_record_words > 0) {
    position = get_file_position_(row);
    length = get_record_length_(row);
  } else {
    Index_record record;
    // An unreadable entry reads as position 0: the file header is then
    // taken for the record header and fails on its record number.
    if (!read_index_record_(row, record))
      record = Index_record();
    position = 2 * std::int64_t(record.offset_words);
    length = 2 * std::int64_t(record.content_words);
  }
  const std::int64_t header_bytes = header_.fixed_record_words > 0 ? 0 : 8;
  if (position < 0 || position + header_bytes > main_size_)
    throw std::runtime_error(invalid_file_position);
  main_.clear();
  main_.seekg(position);
  if (!main_ || static_cast<std::int64_t>(main_.tellg()) != position)
    throw std::runtime_error(invalid_file_position);
  if (header_bytes == 0)
    return static_cast<int>(length);

  unsigned char bytes[8];
  main_.read(reinterpret_cast<char*>(bytes), 8);
  if (main_.gcount() != 8)
    throw std::runtime_error(invalid_record_header);
  const std::int32_t number = read_big_endian_32(bytes);
  const std::int32_t content_words = read_big_endian_32(bytes + 4);
  if (std::int64_t(number) != std::int64_t(row) + 1)
    throw std::runtime_error(record_numbers_differ);
  if (content_words <= 0)
    throw std::runtime_error(record_deleted);
  // The index's length is the one used; it must fit in the file.
  if (length < 0 || position + header_bytes + length > main_size_)
    throw std::runtime_error(invalid_record_header);
  return static_cast<int>(length);
}

void Shape_file::V_file::read_record(int row, std::vector<char>& content)
{
  const int length = move_to_record_(row);
  content.resize(static_cast<std::size_t>(length));
  if (length > 0) {
    main_.read(content.data(), length);
    if (main_.gcount() != length)
      throw std::runtime_error(invalid_record_header);
  }
}

std::shared_ptr<Geometry::Geometry> Shape_file::V_file::get_geometry(int row)
{
  read_record(row, scratch_);
  Geometry::Byte_buffer buffer(static_cast<int>(scratch_.size()), scratch_.data());
  return Geometry::Operator_import_from_wexo_shape::local()->execute(
      0, Geometry::Geometry::enum_unknown, buffer, nullptr);
}

}  // namespace Shape_file
}  // namespace Data_sources
}  // namespace Wexo_ostrel
