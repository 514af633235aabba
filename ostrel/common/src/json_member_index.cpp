// Open-addressing index from member name to position (see the header).
#include "json_member_index.h"

#include <functional>

namespace Wexo_ostrel {
namespace Common {

namespace {

std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>()(name); }

}  // namespace

JSON_member_index::JSON_member_index(const Member* members, std::size_t count)
{
  // Doubling from 64 keeps the size a power of two, as the slot masks require, and at least twice
  // count: 100 members get 256 slots.
  std::size_t table_size = 64;
  while (table_size < 2 * count)
    table_size *= 2;
  table_.assign(table_size, 0);
  for (std::size_t i = 0; i < count; ++i)
    place_(members, i);
  count_ = count;
}

std::size_t JSON_member_index::find(const Member* members, std::string_view name) const
{
  const std::size_t mask = table_.size() - 1;
  // Ends even for an absent name, since at least half the slots stay free.
  for (std::size_t slot = hash_of(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = table_[slot];
    if (entry == 0)
      return none;
    if (same_name(members[entry - 1].first, name))
      return entry - 1;
  }
}

void JSON_member_index::insert(const Member* members, std::size_t position)
{
  // Grows before placing: with 64 slots, the 33rd member gives 66 > 64 and doubles the table.
  if (2 * (count_ + 1) > table_.size())
    rehash_(members, 2 * table_.size());
  place_(members, position);
  ++count_;
}

void JSON_member_index::rehash_(const Member* members, std::size_t table_size)
{
  std::vector<std::uint32_t> old(table_size, 0);
  // Must precede the loop, because place_ masks by the size of table_ and fills it.
  old.swap(table_);
  for (const std::uint32_t entry : old) {
    if (entry != 0)
      place_(members, entry - 1);
  }
}

// Neither looks for a duplicate name nor updates count_; callers see to both.
void JSON_member_index::place_(const Member* members, std::size_t position)
{
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = hash_of(members[position].first) & mask;
  while (table_[slot] != 0)
    slot = (slot + 1) & mask;
  // Stored plus one, so position 0 differs from a free slot.
  table_[slot] = static_cast<std::uint32_t>(position + 1);
}

}  // namespace Common
}  // namespace Wexo_ostrel
