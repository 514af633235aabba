// Values kept by a 128-bit id, as a mosaic keeps its glyphs: an
// open-addressed table (linear probing) whose slots hold the id beside the
// value. An atlas gains hundreds of glyphs while it is packed, and a node
// per glyph cost an allocation on every glyph placed and another on every
// glyph dropped, more than the placing itself; here a glyph costs a slot.
// A slot keeps the id's hash too, so a probe compares hashes before ids
// and growing never hashes again; the table is at most half full, which
// keeps the probes of a new id (the common case while packing) short.
// Removal shifts the entries after the hole back, so no tombstones build
// up. Not thread-safe: the mosaic's owner guards it.
#pragma once

#include "common/fixed_128.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

template <typename Value>
class Id_table {
public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The value kept under `id`; null when there is none.
  const std::shared_ptr<Value>* find(const Common::Fixed_128& id) const
  {
    const std::size_t i = index_of_(id, id.hash());
    return i == slots_.size() ? nullptr : &slots_[i].value;
  }

  // Keeps `value` under `id` unless the id has a value already; false
  // then, and for a null value, with nothing changed.
  bool insert(const Common::Fixed_128& id, const std::shared_ptr<Value>& value)
  {
    if (!value)
      return false;
    const std::uint64_t hash = id.hash();
    if (index_of_(id, hash) != slots_.size())
      return false;
    if ((size_ + 1) * 2 > slots_.size())
      grow_();
    place_(Slot{hash, id, value});
    ++size_;
    return true;
  }

  // Drops the value under `id`; false when there is none.
  bool erase(const Common::Fixed_128& id)
  {
    std::size_t hole = index_of_(id, id.hash());
    if (hole == slots_.size())
      return false;
    slots_[hole] = Slot{};
    // An entry after the hole moves into it when the hole lies between the
    // entry's home and where it sits, else a later find would stop at the
    // hole before reaching it.
    for (std::size_t i = (hole + 1) & mask_(); slots_[i].value; i = (i + 1) & mask_()) {
      const std::size_t from_home = (i - home_(slots_[i].hash)) & mask_();
      if (from_home >= ((i - hole) & mask_())) {
        slots_[hole] = std::move(slots_[i]);
        slots_[i] = Slot{};
        hole = i;
      }
    }
    --size_;
    return true;
  }

  // Calls `visit(value)` for every value kept, in no particular order.
  template <typename Visit>
  void for_each(Visit visit) const
  {
    for (const Slot& slot : slots_)
      if (slot.value)
        visit(slot.value);
  }

private:
  struct Slot {
    std::uint64_t hash = 0;
    Common::Fixed_128 id;
    std::shared_ptr<Value> value;
  };

  std::size_t mask_() const { return slots_.size() - 1; }

  // The slot holding `id`, whose hash is `hash`; the table's size when no
  // slot does.
  std::size_t index_of_(const Common::Fixed_128& id, std::uint64_t hash) const
  {
    if (size_ == 0)
      return slots_.size();
    for (std::size_t i = home_(hash);; i = (i + 1) & mask_()) {
      const Slot& slot = slots_[i];
      if (!slot.value)
        return slots_.size();
      if (slot.hash == hash && slot.id == id)
        return i;
    }
  }

  // The ids' hash spread over the table by its top bits (Fibonacci hashing),
  // so a table of any power-of-two size uses the whole hash.
  std::size_t home_(std::uint64_t hash) const
  {
    const std::uint64_t spread = hash * 0x9E3779B97F4A7C15ull;
    return std::size_t(spread >> shift_);
  }

  void place_(Slot&& slot)
  {
    std::size_t i = home_(slot.hash);
    while (slots_[i].value)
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
      if (slot.value)
        place_(std::move(slot));
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  // 64 less the table's size in bits.
  unsigned shift_ = 64;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
