// Bit work of geohashes: a geohash of n characters is a 5n-bit number held
// in four 32-bit words, least significant word first; longitude and latitude
// bits alternate from the top, the first bit being a longitude bit.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Bit_hacks {
public:
  // Bit i of x goes to bit 2i and bit i of y to bit 2i + 1 of out[0..3].
  static void interleave_bits(long long x, long long y, int* out);
};

class Geohash_helper {
public:
  // count characters from the buffer's low 5 * count bits, then padded with
  // '0' or cut to length.
  static void encode_base32(const int* bits, int count, int length, std::string& out);
};

// The number formed by the even-position (odd-position) bits of a word.
unsigned deinterleave_even(unsigned word);
unsigned deinterleave_odd(unsigned word);

// Decodes a geohash (at most 20 characters) into four words; "S" and texts
// starting with "N" give zero bits.
void decode_geohash_bits(const std::string& geohash, unsigned* words);

} // namespace Geometry
} // namespace Wexo_ostrel
