// The joined key table: a word-at-a-time hash of the key text, linear
// probing over a power-of-two array kept at most half full.
#include "map_renderer/graphics_pipeline/joined_key_table.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;

std::uint64_t mix(std::uint64_t value)
{
  value ^= value >> 31;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  return value;
}

// Keys are short texts (a few values and their delimiters): eight bytes
// are folded in at a time, the last partial word padded with zeros, the
// length mixed in so that trailing zero bytes still count.
std::uint64_t hash_of(std::string_view key)
{
  std::uint64_t hash = key.size() * multiplier;
  const char* bytes = key.data();
  std::size_t left = key.size();
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ mix(word)) * multiplier;
    bytes += 8;
    left -= 8;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, left);
    hash = (hash ^ mix(word)) * multiplier;
  }
  return mix(hash ^ (hash >> 32));
}

} // namespace

const Unique_value_info* Joined_key_table::find(std::string_view key) const
{
  if (count_ == 0)
    return nullptr;
  return slots_[probe_(key, hash_of(key))].info;
}

std::uint32_t Joined_key_table::find_place(std::string_view key) const
{
  if (count_ == 0)
    return none;
  return slots_[probe_(key, hash_of(key))].place;
}

void Joined_key_table::add(std::string_view key, const Unique_value_info* info)
{
  if (info == nullptr)
    return;
  if (2 * (count_ + 1) > slots_.size())
    grow_();
  const std::uint64_t hash = hash_of(key);
  Slot& slot = slots_[probe_(key, hash)];
  if (slot.info != nullptr)
    return;
  slot.hash = hash;
  slot.offset = static_cast<std::uint32_t>(keys_.size());
  slot.length = static_cast<std::uint32_t>(key.size());
  slot.info = info;
  slot.place = static_cast<std::uint32_t>(infos_.size());
  infos_.push_back(info);
  keys_.append(key);
  ++count_;
}

void Joined_key_table::clear()
{
  slots_.clear();
  infos_.clear();
  keys_.clear();
  count_ = 0;
}

void Joined_key_table::grow_()
{
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.info == nullptr)
      continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].info != nullptr)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
