// Reading the configuration file's primitives from memory. The stream is
// copied once (by its known size when it has one, otherwise in chunks up to
// its end), after which every read is a bounds check and a copy.
#include "engine/configuration_data_reader.h"

#include "common/string_utils.h"
#include "geocoding/geocode_exceptions.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

// Loads the entire stream into bytes_, then serves little-endian values from it through a single
// cursor, position_, which starts at zero. Each reader gets its bytes from take_, directly or
// through another reader; take_ checks the count, advances the cursor and returns a pointer into
// bytes_. Apart from that, only seek moves the cursor. A failed check ends in malformed, which
// throws, so callers have no result to test.
Configuration_data_reader::Configuration_data_reader(Input_stream& stream)
{
  stream.set_position(0);
  const long long known = stream.size();
  if (known >= 0) {
    // The cap keeps the cast to unsigned int below lossless; 0x80000000 is the first size refused.
    if (static_cast<unsigned long long>(known) > 0x7FFFFFFFull)
      malformed();
    bytes_.resize(static_cast<std::size_t>(known));
    if (known > 0)
      stream.read_exact(bytes_.data(), static_cast<unsigned int>(known));
    return;
  }
  constexpr unsigned chunk = 64 * 1024;
  for (;;) {
    const std::size_t had = bytes_.size();
    bytes_.resize(had + chunk);
    const int got = stream.read(bytes_.data() + had, chunk);
    // Trims the unfilled tail: a first read that yields 100 bytes grows the buffer to 65536 and
    // then cuts it back to 100.
    bytes_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0)
      break;
    if (bytes_.size() > 0x7FFFFFFFu)
      malformed();
  }
}

void Configuration_data_reader::malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

void Configuration_data_reader::seek(std::uint64_t offset)
{
  if (offset >= bytes_.size())
    malformed();
  position_ = static_cast<std::size_t>(offset);
}

const std::uint8_t* Configuration_data_reader::take_(std::size_t count)
{
  // Comparing with the bytes left avoids a sum that could wrap. The subtraction cannot underflow,
  // since position_ never passes bytes_.size().
  if (count > bytes_.size() - position_)
    malformed();
  const std::uint8_t* at = bytes_.data() + position_;
  position_ += count;
  return at;
}

std::uint8_t Configuration_data_reader::read_uint8()
{
  return *take_(1);
}

std::uint16_t Configuration_data_reader::read_uint16()
{
  const std::uint8_t* p = take_(2);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Configuration_data_reader::read_uint32()
{
  const std::uint8_t* p = take_(4);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t Configuration_data_reader::read_uint64()
{
  // Two statements fix the order; inside one expression the two reads could run in either order
  // and swap the halves.
  const std::uint64_t low = read_uint32();
  const std::uint64_t high = read_uint32();
  return low | (high << 32);
}

double Configuration_data_reader::read_float32()
{
  const std::uint32_t bits = read_uint32();
  float value;
  static_assert(sizeof(value) == sizeof(bits), "float32 must be 4 bytes");
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

std::string Configuration_data_reader::read_string()
{
  const std::uint16_t length = read_uint16();
  const std::uint8_t* p = take_(length);
  return std::string(reinterpret_cast<const char*>(p), length);
}

std::wstring Configuration_data_reader::read_wstring()
{
  const std::uint16_t length = read_uint16();
  const std::uint8_t* p = take_(length);
  // Most texts of a configuration are ASCII, whose characters widen as
  // they are; anything else goes through the UTF-8 decoder.
  bool ascii = true;
  for (std::uint16_t i = 0; i < length && ascii; ++i)
    ascii = p[i] < 0x80;
  if (ascii)
    return std::wstring(p, p + length);
  std::wstring out;
  Common::String_utils::string_to_wstring(std::string(reinterpret_cast<const char*>(p), length),
                                          out);
  return out;
}

std::uint16_t Configuration_data_reader::read_count(unsigned min_record_bytes)
{
  const std::uint16_t count = read_uint16();
  // With 10-byte records and 50 bytes left, a count of 5 passes and 6 throws. The 64-bit product
  // cannot wrap.
  if (static_cast<std::uint64_t>(count) * min_record_bytes > bytes_.size() - position_)
    malformed();
  return count;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
