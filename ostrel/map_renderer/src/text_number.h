// Reading numbers from attribute text: the leading number of a text as a
// formatted stream extraction of a double takes it, and whole integer
// literals read exactly.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

// The longest leading number after white space ("12abc" is 12, "1e3" is
// 1000), in the C locale; false when the text does not start with one or
// the number overflows a double. Same results as `std::istringstream >> d`.
bool parse_leading_double(const std::string& text, double& out);

// Texts that are wholly an integer literal: blanks, an optional sign,
// decimal digits, blanks. Values beyond the target saturate.
bool parse_int64_literal(const std::string& text, long long& out);
bool parse_uint64_literal(const std::string& text, unsigned long long& out);

} // namespace Map_renderer
} // namespace Wexo_ostrel
