// Little-endian integers read from an Input_stream, for the readers of the
// compound file's tables. A short read means the file ended inside a table:
// the file is refused, never read past.
#pragma once

#include "geocoding/geocode_exceptions.h"
#include "storage/input_stream.h"

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

inline void read_exactly(Input_stream& stream, void* buffer, unsigned int count)
{
  if (stream.read(buffer, count) != static_cast<int>(count))
    throw Unsupported_file_format_exception("", Common::component_geocoding);
}

template <typename T>
T read_little_endian(Input_stream& stream)
{
  unsigned char raw[sizeof(T)];
  read_exactly(stream, raw, sizeof(T));
  std::uint64_t bits = 0;
  for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
    bits = (bits << 8) | raw[i];
  return static_cast<T>(bits);
}

// A name ended by a zero byte (not kept). Refused when the stream ends
// first or the name would be longer than max_length.
inline std::string read_terminated_name(Input_stream& stream, long long max_length)
{
  std::string name;
  for (;;) {
    char c = 0;
    read_exactly(stream, &c, 1);
    if (c == '\0')
      return name;
    if (static_cast<long long>(name.size()) >= max_length)
      throw Unsupported_file_format_exception("", Common::component_geocoding);
    name.push_back(c);
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
