// Finds the members of a large JSON object by name. Small objects, the
// common case in service responses, are searched in order instead; the
// index holds member positions only, so the members can stay in one
// contiguous list.
#pragma once

#include "common/json_value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_member_index {
public:
  using Member = JSON_object::Member;
  // Whether two member names are the same. Names are short: up to
  // sixteen bytes they are compared in two overlapping words each, without
  // a call, since finding a member compares a few names every time.
  static bool same_name(std::string_view a, std::string_view b)
  {
    const std::size_t size = a.size();
    if (size != b.size())
      return false;
    if (size > 16)
      return std::memcmp(a.data(), b.data(), size) == 0;
    if (size >= 8)
      return word_<std::uint64_t>(a.data()) == word_<std::uint64_t>(b.data()) &&
             word_<std::uint64_t>(a.data() + size - 8) == word_<std::uint64_t>(b.data() + size - 8);
    if (size >= 4)
      return word_<std::uint32_t>(a.data()) == word_<std::uint32_t>(b.data()) &&
             word_<std::uint32_t>(a.data() + size - 4) == word_<std::uint32_t>(b.data() + size - 4);
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i])
        return false;
    }
    return true;
  }

  // Objects with more members than this are indexed.
  static constexpr std::size_t threshold = 16;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // Indexes the first count members, whose names are unique.
  JSON_member_index(const Member* members, std::size_t count);

  // The position of the member with the name, or none.
  std::size_t find(const Member* members, std::string_view name) const;
  // Adds the member at position, whose name is not indexed yet.
  void insert(const Member* members, std::size_t position);

private:
  template <class Word>
  static Word word_(const char* at)
  {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }

  void rehash_(const Member* members, std::size_t table_size);
  void place_(const Member* members, std::size_t position);

  // Member position plus one in each used slot, 0 in free ones; the size is
  // a power of two at least twice the member count.
  std::vector<std::uint32_t> table_;
  std::size_t count_ = 0;
};

}  // namespace Common
}  // namespace Wexo_ostrel
