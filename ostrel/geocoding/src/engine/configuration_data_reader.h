// The primitives of a locator's binary configuration file: little-endian
// integers, floats, byte-counted UTF-8 texts and flags, read from the whole
// file held in memory.
//
// The file is small and read once, so it is taken whole from its stream
// and every read is checked against the bytes that are left: a file that
// ends early, a count whose records cannot fit in the rest of the file, or
// a section offset past the end is a malformed file, never a read past the
// end or a partly filled value.
#pragma once

#include "storage/input_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Configuration_data_reader {
public:
  // Reads the stream from its start to its end.
  explicit Configuration_data_reader(Input_stream& stream);

  // Moves to a section. Throws for an offset at or past the end of the
  // file (which covers every offset with its high 32 bits set).
  void seek(std::uint64_t offset);
  std::uint64_t size() const { return bytes_.size(); }

  std::uint8_t read_uint8();
  std::uint16_t read_uint16();
  std::uint32_t read_uint32();
  std::uint64_t read_uint64();
  double read_float32();
  bool read_flag() { return read_uint8() != 0; }
  std::string read_string();
  std::wstring read_wstring();

  // A uint16 count of records each at least min_record_bytes long; throws
  // when that many records cannot fit in the bytes left.
  std::uint16_t read_count(unsigned min_record_bytes);

  // Throws Unsupported_file_format_exception (empty message, geocoding
  // component): the one error of a malformed file.
  [[noreturn]] static void malformed();

private:
  const std::uint8_t* take_(std::size_t count);

  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
