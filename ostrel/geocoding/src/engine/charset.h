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

  // Inline: the parser asks once per character of every address.
  bool contains(std::uint32_t c) const
  {
    // Codes below the lowest wrap round to offsets above the range. Without
    // branches: a code outside reads bit 0 and masks it away, since codes
    // of running text fall inside and outside unpredictably.
    const std::uint32_t offset = c - lowest_;
    const std::uint32_t inside = offset <= range_ ? 1u : 0u;
    const std::uint32_t at = offset & (0u - inside);
    const bool member = ((bits_[at >> 3] >> (at & 7u)) & inside) != 0;
    return member != negated_;
  }

  bool negated() const { return negated_; }

private:
  static constexpr std::uint32_t no_code = 0xFFFFFFFFu;

  std::uint32_t lowest_ = no_code;
  // The highest member's offset from the lowest; the bit array holds
  // range / 8 + 1 bytes.
  std::uint32_t range_ = 1;
  std::vector<std::uint8_t> bits_ = std::vector<std::uint8_t>(1, 0);
  bool negated_ = false;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
