// deserialize_array and deserialize_string_array.
#include "storage/array_deserializer.h"

#include "storage/decoding_tree.h"
#include "storage/numlen_decompressor.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Values may cost no bits at all (a one-leaf tree), so a count is refused
// only when it exceeds the remaining bits by more than one block's worth.
constexpr std::uint64_t free_value_allowance = 65535;

void check_count(Bit_stream& stream, std::uint64_t count)
{
  long long left = stream.remaining_bits();
  if (count > 0xFFFFFFFFu ||
      (left >= 0 && count > static_cast<std::uint64_t>(left) + free_value_allowance))
    throw_invalid_array_format();
}

} // namespace

template <typename T>
std::uint32_t deserialize_array(Bit_stream& stream, std::unique_ptr<T[]>& out,
                                std::uint32_t* out_size)
{
  constexpr bool wide = sizeof(T) == 8;
  std::uint64_t count = read_group_number(stream, wide ? 15 : 7);
  if (!wide)
    count &= 0xFFFFFFFFu;
  check_count(stream, count);
  Numlen_decompressor_dispatcher<T> decoder(stream, wide ? Compressor_version::version_1
                                                         : Compressor_version::version_0);
  decoder.start_processing();
  std::unique_ptr<T[]> values(count != 0 ? new T[count] : nullptr);
  for (std::uint64_t i = 0; i < count; ++i)
    values[i] = decoder.next();
  decoder.stop_processing();
  out = std::move(values);
  if (out_size)
    *out_size = static_cast<std::uint32_t>(count * sizeof(T));
  return static_cast<std::uint32_t>(count);
}

template std::uint32_t
deserialize_array<std::uint32_t>(Bit_stream&, std::unique_ptr<std::uint32_t[]>&, std::uint32_t*);
template std::uint32_t
deserialize_array<std::uint64_t>(Bit_stream&, std::unique_ptr<std::uint64_t[]>&, std::uint32_t*);

namespace {

// Literals and back-references into the data area, until a distance of 0.
void decompress_strings(Bit_stream& stream, unsigned char* area, std::uint64_t area_bytes)
{
  Numlen_decompressor_dispatcher<std::uint32_t> distances(stream, Compressor_version::version_0);
  distances.start_processing();
  Numlen_decompressor_dispatcher<std::uint32_t> lengths(stream, Compressor_version::version_0);
  lengths.start_processing();
  std::uint64_t written = 0;
  for (;;) {
    if (!stream.read_bit()) {
      if (written >= area_bytes)
        throw_invalid_array_format();
      area[written++] = static_cast<unsigned char>(stream.read_value(8));
      continue;
    }
    std::uint32_t distance = distances.next();
    if (distance == 0)
      break;
    std::uint32_t length = lengths.next();
    // A copy must start inside what is written and end inside the area;
    // an empty copy would let a damaged stream spin without progress.
    if (distance > written || length == 0 || length > area_bytes - written)
      throw_invalid_array_format();
    unsigned char* to = area + written;
    const unsigned char* from = to - distance;
    if (distance >= length)
      std::memcpy(to, from, length);
    else
      for (std::uint32_t k = 0; k < length; ++k)
        to[k] = from[k]; // the last distance bytes repeat
    written += length;
  }
  distances.stop_processing();
  lengths.stop_processing();
}

} // namespace

std::uint32_t deserialize_string_array(Bit_stream& stream, std::unique_ptr<std::uint16_t[]>& out,
                                       std::uint32_t* out_size)
{
  std::uint64_t count = read_group_number(stream, 7) & 0xFFFFFFFFu;
  if (count == 0)
    return 0;
  bool compressed = stream.read_bit();
  // The size is a 32-bit field (wider groups contribute nothing), so the
  // sums below cannot wrap in 64 bits.
  std::uint64_t data_bytes = read_group_number(stream, compressed ? 5 : 7) & 0xFFFFFFFFu;
  // Positions are 16-bit units from the start of the buffer, so the whole
  // buffer must stay within 16-bit reach; each string needs a terminator.
  std::uint64_t buffer_bytes = data_bytes + 2 * count; // 64-bit: no wrap
  buffer_bytes += buffer_bytes & 1;
  std::uint64_t units = buffer_bytes / 2;
  if (units > max_string_area_units || count > data_bytes / 2)
    throw_invalid_array_format();
  long long left = stream.remaining_bits();
  if (!compressed && left >= 0 && data_bytes * 8 > static_cast<std::uint64_t>(left))
    throw_invalid_array_format();
  std::unique_ptr<std::uint16_t[]> buffer(new std::uint16_t[units]());
  unsigned char* area = reinterpret_cast<unsigned char*>(buffer.get() + count);
  if (!compressed) {
    for (std::uint64_t i = 0; i < data_bytes; ++i)
      area[i] = static_cast<unsigned char>(stream.read_value(8));
  } else {
    decompress_strings(stream, area, data_bytes);
  }
  // Units are little-endian in the stream; the buffer holds host units.
  for (std::uint64_t u = count; u < units; ++u) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buffer.get() + u);
    buffer[u] = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint64_t unit = count;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t start = unit;
    while (unit < units && buffer[unit] != 0x0000 && buffer[unit] != 0x000A)
      ++unit;
    if (unit >= units)
      throw_invalid_array_format();
    buffer[unit++] = 0;
    buffer[i] = static_cast<std::uint16_t>(start);
  }
  out = std::move(buffer);
  if (out_size)
    *out_size = static_cast<std::uint32_t>(buffer_bytes);
  return static_cast<std::uint32_t>(count);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
