// Room for one public geometry handle's implementation inside the
// allocation of whatever holds its core geometry: a reader hands out a
// handle for every feature it reads, and the handle's own allocation and
// release cost as much as the rest of making it. A handle placed in the
// room holds the room's owner while it lasts, so the owner's memory stays
// whichever of the two goes first; while the room is taken, further
// handles are made as usual.
#pragma once

#include "qt_api/geometry/geometry.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace Gavlin {

class Geometry_handle_room {
public:
  // Enough for every kind's implementation; the geometry module checks it.
  static constexpr std::size_t size = 96;

  Geometry_handle_room() = default;
  Geometry_handle_room(const Geometry_handle_room&) = delete;
  Geometry_handle_room& operator=(const Geometry_handle_room&) = delete;

  // The bytes when no handle holds them (they are then this caller's),
  // else null.
  void* take() noexcept { return taken_.exchange(true, std::memory_order_acquire) ? nullptr : bytes_; }
  // After the implementation taken into them has ended.
  void give_back() noexcept { taken_.store(false, std::memory_order_release); }

private:
  alignas(std::max_align_t) unsigned char bytes_[size];
  std::atomic<bool> taken_{false};
};

// The handle Geometry(core, sr) makes, its implementation in room when the
// room is free; owner keeps the room's memory and is held by the handle
// (and its copies) for as long as it sits there.
Geometry geometry_in_room(Geometry_handle_room& room, std::shared_ptr<const void> owner,
                          std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr);

} // namespace Gavlin
