// Readers of whole encoded arrays: numbers (a count, a decoder header and
// the coded values) and lists of 16-bit-unit strings (raw, or compressed
// with back-references). Each allocates its result once, at its final size.
//
// Counts come from the stream, so they are checked before anything is
// allocated: a count the remaining bits cannot carry, a string area whose
// positions would not fit in 16 bits, and back-references outside the
// data written so far are refused with std::invalid_argument
// "Invalid array format".
#pragma once

#include "storage/bit_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

// The number of elements; out holds them (null for none); out_size, when
// given, receives their byte size.
template <typename T>
std::uint32_t deserialize_array(Bit_stream& stream, std::unique_ptr<T[]>& out,
                                std::uint32_t* out_size = nullptr);

// The number of strings; out holds count 16-bit start positions (in units
// from the start of out), then the strings, each ended by a 0 unit.
std::uint32_t deserialize_string_array(Bit_stream& stream, std::unique_ptr<std::uint16_t[]>& out,
                                       std::uint32_t* out_size = nullptr);

// The longest string area (positions and strings) in 16-bit units.
constexpr std::uint32_t max_string_area_units = 65534;

} // namespace Geocoding
} // namespace Wexo_ostrel
