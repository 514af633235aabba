// The look-up of a unique value renderer's infos by their joined key text,
// asked once for every graphic or row drawn. The keys are copied into one
// buffer and their hashes into one open-addressed array, so that a look-up
// reads one slot (and the key's bytes only when the whole hash matches)
// instead of a bucket, a node and a key on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

struct Unique_value_info;

class Joined_key_table {
public:
  // A present key keeps the info it was added with.
  void add(std::string_view key, const Unique_value_info* info);
  void clear();
  // Null when no info has this key.
  const Unique_value_info* find(std::string_view key) const;
  std::size_t size() const { return count_; }
  // The same by the info's place in the order the keys were added (none
  // when no info has the key), for callers that keep the place.
  static constexpr std::uint32_t none = UINT32_MAX;
  std::uint32_t find_place(std::string_view key) const;
  const Unique_value_info* at(std::uint32_t place) const { return infos_[place]; }

private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // Null marks an empty slot.
    const Unique_value_info* info = nullptr;
    std::uint32_t place = none;
  };

  // The slot holding the key, or the empty slot where it would go; kept
  // here so that the look-up inlines it.
  std::size_t probe_(std::string_view key, std::uint64_t hash) const
  {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.info == nullptr ||
          (slot.hash == hash && slot.length == key.size() &&
           std::memcmp(keys_.data() + slot.offset, key.data(), key.size()) == 0))
        return i;
    }
  }
  void grow_();

  std::vector<Slot> slots_;
  std::vector<const Unique_value_info*> infos_; // by place
  std::string keys_;
  std::size_t count_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
