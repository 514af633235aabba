// A set of characters as a locator's grammar writes it ("a-z", "^0-9", or
// a literal list): a bit per code over the span the text covers, and a
// negation flag. Grammar states keep one for the separators inside their
// symbol, patterns one per bracketed class. The span is bounded so that a
// hostile definition cannot ask for an array of gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Charset {
public:
  // The empty set.
  Charset() = default;

  // Replaces the contents by the set the text defines. Literal: every
  // character of the text is a member. Otherwise a leading "^" negates the
  // set and a "-" between two characters stands for the codes between them.
  // Throws std::invalid_argument for a malformed range or too wide a span.
  void initialize(const std::wstring& text, bool literal);

  bool contains(std::uint32_t c) const;

  bool negated() const { return negated_; }

private:
  static constexpr std::uint32_t no_code = 0xFFFFFFFFu;

  std::uint32_t lowest_ = no_code;
  std::vector<std::uint8_t> bits_ = std::vector<std::uint8_t>(1, 0);
  bool negated_ = false;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
