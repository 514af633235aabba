// Values kept by a 128-bit id, as a mosaic keeps its glyphs: an
// open-addressed table whose slots hold the id beside the value. An atlas
// gains hundreds of glyphs while it is packed, and a node per glyph cost an
// allocation on every glyph placed and another on every glyph dropped, more
// than the placing itself; here a glyph costs a slot. A slot keeps the id's
// hash too, so a probe compares hashes before ids and growing never hashes
// again. Not thread-safe: the mosaic's owner guards it.
#pragma once

#include "common/fixed_128.h"
#include "map_renderer/open_address_table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace Map_renderer {

template <typename Value>
class Id_table {
public:
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  // The value kept under `id`; null when there is none.
  const std::shared_ptr<Value>* find(const Common::Fixed_128& id) const
  {
    const std::size_t i = index_of_(id, id.hash());
    return i == slots_.npos() ? nullptr : &slots_.at(i).value;
  }

  // Keeps `value` under `id` unless the id has a value already; false
  // then, and for a null value, with nothing changed.
  bool insert(const Common::Fixed_128& id, const std::shared_ptr<Value>& value)
  {
    if (!value)
      return false;
    const std::uint64_t hash = id.hash();
    if (index_of_(id, hash) != slots_.npos())
      return false;
    slots_.insert(Slot{hash, id, value});
    return true;
  }

  // Drops the value under `id`; false when there is none.
  bool erase(const Common::Fixed_128& id)
  {
    const std::size_t i = index_of_(id, id.hash());
    if (i == slots_.npos())
      return false;
    slots_.erase(i);
    return true;
  }

  // Calls `visit(value)` for every value kept, in no particular order.
  template <typename Visit>
  void for_each(Visit visit) const
  {
    slots_.for_each([&](const Slot& slot) { visit(slot.value); });
  }

private:
  struct Slot {
    std::uint64_t hash = 0;
    Common::Fixed_128 id;
    std::shared_ptr<Value> value;
  };
  struct Slot_traits {
    static bool is_free(const Slot& slot) { return !slot.value; }
    static std::uint64_t hash(const Slot& slot) { return slot.hash; }
  };

  std::size_t index_of_(const Common::Fixed_128& id, std::uint64_t hash) const
  {
    return slots_.find(hash, [&](const Slot& slot) { return slot.hash == hash && slot.id == id; });
  }

  Open_address_table<Slot, Slot_traits> slots_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
