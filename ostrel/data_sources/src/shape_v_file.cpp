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

const char invalid_record_number[] =
    "Shape_file::V_file invalid record number in get binary geometry.";
const char invalid_file_position[] =
    "Shape_file::V_file invalid file position in get binary geometry.";
const char invalid_record_header[] = "Shape_file::V_file invalid record header.";
const char record_numbers_differ[] = "Shape_file::V_file record numbers do not match.";
const char record_deleted[] = "Record deleted";

// Out of the way of the record reads, which fail seldom.
[[noreturn]] __attribute__((noinline, cold)) void fail(const char* text)
{
  throw std::runtime_error(text);
}

// The record index beside a file: its extension with the last letter
// replaced by x (shp gives shx, sbn gives sbx).
std::string index_companion_path(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  std::string extension = "x";
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      dot + 1 < path.size())
    extension = path.substr(dot + 1, path.size() - dot - 2) + "x";
  return companion_path(path, extension);
}

} // namespace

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
  if (!main_.read(0, bytes, header_size))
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
  if (!main_.open(path) || !read_main_header_()) {
    close();
    return false;
  }

  // The stated lengths decide the count, but a count the files cannot
  // hold is refused here rather than failing on every later row.
  std::int64_t count;
  if (header_.fixed_record_words > 0) {
    const std::int64_t record_bytes = 2 * std::int64_t(header_.fixed_record_words);
    count = (2 * std::int64_t(header_.file_length_words) - header_size) / record_bytes;
    if (count < 0 || header_size + count * record_bytes > main_.size()) {
      close();
      return false;
    }
  } else {
    const std::string index_path = index_companion_path(path);
    unsigned char bytes[header_size];
    if (!index_.open(index_path) || !index_.read(0, bytes, header_size)) {
      close();
      return false;
    }
    count = (2 * std::int64_t(read_big_endian_32(bytes + 24)) - header_size) / 8;
    if (count < 0 || header_size + 8 * count > index_.size()) {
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
  main_.close();
  index_.close();
  header_ = File_header();
  record_count_ = 0;
  content_position_ = content_length_ = 0;
}

inline bool Shape_file::V_file::read_index_record_(int row, Index_record& record)
{
  const char* view = index_.view(header_size + 8 * std::int64_t(row), 8, spill_);
  if (!view)
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(view);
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

inline int Shape_file::V_file::locate_record_(int row)
{
  if (row < 0 || row >= record_count_)
    fail(invalid_record_number);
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
  if (position < 0 || position + header_bytes > main_.size())
    fail(invalid_file_position);
  content_position_ = position + header_bytes;
  content_length_ = 0;
  if (header_bytes == 0) {
    if (length > main_.size() - position)
      fail(invalid_file_position);
    content_length_ = length;
    return static_cast<int>(length);
  }

  const char* view = main_.view(position, 8, spill_);
  if (!view)
    fail(invalid_record_header);
  const auto* bytes = reinterpret_cast<const unsigned char*>(view);
  const std::int32_t number = read_big_endian_32(bytes);
  const std::int32_t content_words = read_big_endian_32(bytes + 4);
  if (std::int64_t(number) != std::int64_t(row) + 1)
    fail(record_numbers_differ);
  if (content_words <= 0)
    fail(record_deleted);
  // The index's length is the one used; it must fit in the file.
  if (length < 0 || position + header_bytes + length > main_.size())
    fail(invalid_record_header);
  content_length_ = length;
  return static_cast<int>(length);
}

int Shape_file::V_file::move_to_record_(int row)
{
  return locate_record_(row);
}

void Shape_file::V_file::read_record(int row, std::vector<char>& content)
{
  move_to_record_(row);
  read_record_content_(content);
}

void Shape_file::V_file::read_record_content_(std::vector<char>& content)
{
  content.resize(static_cast<std::size_t>(content_length_));
  if (content_length_ > 0 && !main_.read(content_position_, content.data(), content.size()))
    throw std::runtime_error(invalid_record_header);
}

const char* Shape_file::V_file::view_record(int row, std::size_t& size)
{
  locate_record_(row);
  size = static_cast<std::size_t>(content_length_);
  if (content_length_ == 0)
    return nullptr;
  const char* content = main_.view(content_position_, size, spill_);
  if (!content)
    fail(invalid_record_header);
  return content;
}

std::shared_ptr<Geometry::Geometry> Shape_file::V_file::get_geometry(int row)
{
  read_record(row, scratch_);
  Geometry::Byte_buffer buffer(static_cast<int>(scratch_.size()), scratch_.data());
  return Geometry::Operator_import_from_wexo_shape::local()->execute(
      0, Geometry::Geometry::enum_unknown, buffer, nullptr);
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
