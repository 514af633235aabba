// The slots of an open-addressed hash table with linear probing, for the
// renderer's id look-ups that run once per glyph or per message, where a
// node-based map's allocation per entry cost more than the look-up. The
// slots are a power of two long and at most half full, homes are spread by
// Fibonacci hashing over the table's top bits, and removal shifts the
// entries after the hole back, so no tombstones build up. Each user keeps
// its own slot type; `Traits` says which slots are free and what a slot's
// hash is:
//   static bool is_free(const Slot&);
//   static std::uint64_t hash(const Slot&);
// A default-constructed slot is free. Not thread-safe: the owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

template <typename Slot, typename Traits>
class Open_address_table {
public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Returned by find when no slot matches.
  std::size_t npos() const { return slots_.size(); }

  // The slot, from the home of `hash` on, for which `matches` holds; npos()
  // when a free slot comes first.
  template <typename Matches>
  std::size_t find(std::uint64_t hash, Matches matches) const
  {
    if (size_ == 0)
      return npos();
    for (std::size_t i = home_(hash);; i = (i + 1) & mask_()) {
      const Slot& slot = slots_[i];
      if (Traits::is_free(slot))
        return npos();
      if (matches(slot))
        return i;
    }
  }

  const Slot& at(std::size_t i) const { return slots_[i]; }

  // Places a slot whose key is not held yet, growing first when the table
  // would be more than half full.
  void insert(Slot slot)
  {
    if ((size_ + 1) * 2 > slots_.size())
      grow_();
    place_(std::move(slot));
    ++size_;
  }

  // Frees the slot at `hole` (a slot find returned) and answers what it held.
  Slot erase(std::size_t hole)
  {
    Slot erased = std::move(slots_[hole]);
    slots_[hole] = Slot{};
    // An entry after the hole moves into it when the hole lies between the
    // entry's home and where it sits, else a later find would stop at the
    // hole before reaching it.
    for (std::size_t i = (hole + 1) & mask_(); !Traits::is_free(slots_[i]); i = (i + 1) & mask_()) {
      const std::size_t from_home = (i - home_(Traits::hash(slots_[i]))) & mask_();
      if (from_home >= ((i - hole) & mask_())) {
        slots_[hole] = std::move(slots_[i]);
        slots_[i] = Slot{};
        hole = i;
      }
    }
    --size_;
    return erased;
  }

  // Calls `visit(slot)` for every slot held, in no particular order.
  template <typename Visit>
  void for_each(Visit visit) const
  {
    for (const Slot& slot : slots_)
      if (!Traits::is_free(slot))
        visit(slot);
  }

private:
  std::size_t mask_() const { return slots_.size() - 1; }

  // The hash spread over the table by its top bits, so that a table of any
  // power-of-two size uses the whole hash (ids that count up included).
  std::size_t home_(std::uint64_t hash) const
  {
    const std::uint64_t spread = hash * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(spread >> shift_);
  }

  void place_(Slot&& slot)
  {
    std::size_t i = home_(Traits::hash(slot));
    while (!Traits::is_free(slots_[i]))
      i = (i + 1) & mask_();
    slots_[i] = std::move(slot);
  }

  void grow_()
  {
    const std::size_t capacity = slots_.empty() ? 8 : slots_.size() * 2;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1)
      --shift_;
    for (Slot& slot : old)
      if (!Traits::is_free(slot))
        place_(std::move(slot));
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  // 64 less the table's size in bits.
  unsigned shift_ = 64;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
