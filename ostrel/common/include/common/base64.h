// Base64 with the standard alphabet, "=" padding and no line breaks.
#pragma once

#include <cstddef>
#include <string>

namespace Wexo_ostrel {
namespace Common {

std::string base64_encode(const unsigned char* bytes, std::size_t count);
std::string base64_encode(const std::string& bytes);

// Decodes the alphabet's characters up to the first "=", ignoring white
// space and every other character. Every byte encoded is returned, zero
// bytes included, so binary data round-trips exactly.
std::string base64_decode(const std::string& text);

} // namespace Common
} // namespace Wexo_ostrel
