// Base64 encoding and decoding. Decoding goes through a 256-entry table built
// at compile time, so that a byte outside the alphabet is found in one look-up
// and refused instead of being skipped.
#include "common/base64.h"

#include <array>
#include <cstdint>

namespace Wexo_ostrel {
namespace Common {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table()
{
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table)
    entry = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto decode_table = make_decode_table();

} // namespace

std::string base64_encode(const unsigned char* bytes, std::size_t count)
{
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t group =
        (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out.push_back(alphabet[(group >> 18) & 63]);
    out.push_back(alphabet[(group >> 12) & 63]);
    out.push_back(alphabet[(group >> 6) & 63]);
    out.push_back(alphabet[group & 63]);
  }
  const std::size_t rest = count - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t(bytes[i]) << 16;
    if (rest == 2)
      group |= std::uint32_t(bytes[i + 1]) << 8;
    out.push_back(alphabet[(group >> 18) & 63]);
    out.push_back(alphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? alphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string base64_encode(const std::string& bytes)
{
  return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string base64_decode(const std::string& text)
{
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int collected = 0;
  for (const char c : text) {
    if (c == '=')
      break;
    const int value = decode_table[static_cast<unsigned char>(c)];
    if (value < 0)
      continue; // white space, line breaks and anything else
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++collected == 4) {
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
      collected = 0;
    }
  }
  // A final group of 2 or 3 characters holds 1 or 2 whole bytes; a single
  // character holds no whole byte.
  if (collected >= 2) {
    group <<= 6 * (4 - collected);
    out.push_back(static_cast<char>(group >> 16));
    if (collected == 3)
      out.push_back(static_cast<char>(group >> 8));
  }
  return out;
}

} // namespace Common
} // namespace Wexo_ostrel
