// Finds the members of a large JSON object by name. Small objects, the
// common case in service responses, are searched in order instead; the
// index holds member positions only, so the members can stay in one
// contiguous list.
#pragma once

#include "common/json_value.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_member_index {
public:
  using Member = JSON_object::Member;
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
  void rehash_(const Member* members, std::size_t table_size);
  void place_(const Member* members, std::size_t position);

  // Member position plus one in each used slot, 0 in free ones; the size is
  // a power of two at least twice the member count.
  std::vector<std::uint32_t> table_;
  std::size_t count_ = 0;
};

}  // namespace Common
}  // namespace Wexo_ostrel
