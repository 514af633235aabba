// Reading a character set definition. Members are collected first so that
// the bit array is sized once from the lowest and highest code.
#include "engine/charset.h"

#include "common/string_utils.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// The widest span one set may cover: a set is a bit per code of its span.
constexpr std::uint32_t max_span = 0x10000;

[[noreturn]] void reversed_range()
{
  throw std::invalid_argument(
      "beginning of the characters range should not be greater then the end");
}

} // namespace

void Charset::initialize(const std::wstring& text, bool literal)
{
  std::size_t start = 0;
  bool negated = false;
  if (!literal && !text.empty() && text[0] == L'^') {
    negated = true;
    start = 1;
  }
  const std::size_t n = text.size();
  // Inclusive code ranges; a single member is a range of one.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> members;
  for (std::size_t i = start; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    // A leading "-" (nothing before it to start a range) stands for itself.
    const bool range_dash = !literal && c == '-' && i > start;
    if (!range_dash) {
      members.emplace_back(c, c);
      continue;
    }
    if (i + 1 == n)
      reversed_range();
    if (i >= start + 2 && text[i - 2] == L'-' && i - 2 > start) {
      std::string shown;
      Common::String_utils::wstring_to_string(text.substr(start), shown);
      throw std::invalid_argument("Invalid characters range [" + shown + "]");
    }
    const auto low = static_cast<std::uint32_t>(text[i - 1]);
    const auto high = static_cast<std::uint32_t>(text[i + 1]);
    if (high < low)
      reversed_range();
    members.back() = {low, high};
    ++i;
  }

  std::uint32_t lowest = no_code;
  std::uint32_t range = 1;
  std::vector<std::uint8_t> bits(1, 0);
  if (!members.empty()) {
    lowest = no_code;
    std::uint32_t highest = 0;
    for (const auto& m : members) {
      lowest = std::min(lowest, m.first);
      highest = std::max(highest, m.second);
    }
    if (highest > max_span || highest - lowest > max_span)
      throw std::invalid_argument("Invalid parameters");
    range = highest - lowest;
    bits.assign(range / 8 + 1, 0);
    // Ranges in order, each code set once however often ranges overlap: a
    // definition of thousands of wide ranges costs no more than its span.
    std::sort(members.begin(), members.end());
    std::uint32_t next = 0; // codes below it are set
    for (const auto& m : members) {
      for (std::uint32_t c = std::max(m.first, next); c <= m.second; ++c) {
        const std::uint32_t offset = c - lowest;
        bits[offset / 8] = static_cast<std::uint8_t>(bits[offset / 8] | (1u << (offset % 8)));
      }
      next = std::max(next, m.second + 1);
    }
  }
  lowest_ = lowest;
  range_ = range;
  bits_ = std::move(bits);
  negated_ = negated;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
