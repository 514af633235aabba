// Room for one public geometry handle's implementation inside the
// allocation of whatever holds its core geometry: a reader hands out a
// handle for every feature it reads, and the handle's own allocation and
// release cost as much as the rest of making it. A handle placed in the
// room holds the room's owner while it lasts, so the owner's memory stays
// whichever of the two goes first; while the room is taken, further
// handles are made as usual. The room also keeps the owner's core as it
// last read it, so that a handle made in it takes the core without the
// owner's lock; the owner tells the room when its core changes.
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

  // With the owner's core when the room is made, before anyone shares it.
  explicit Geometry_handle_room(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core) noexcept : core_(std::move(core))
  {
  }
  Geometry_handle_room(const Geometry_handle_room&) = delete;
  Geometry_handle_room& operator=(const Geometry_handle_room&) = delete;
  ~Geometry_handle_room() = default;

  // The bytes when no handle holds them (they are then this caller's),
  // else null.
  void* take() noexcept { return taken_.exchange(true, std::memory_order_acquire) ? nullptr : bytes_; }
  // After the implementation taken into them has ended.
  void give_back() noexcept { taken_.store(false, std::memory_order_release); }

  // For the one who has taken the room: the owner's core, read again with
  // current (under the owner's lock) when it has changed since the last read.
  // Only the room's holder clears the flag, so a plain load decides first:
  // a core seldom changes, and the locked exchange costs more than the rest.
  template <typename Current>
  const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& core(Current&& current)
  {
    if (core_changed_.load(std::memory_order_acquire) && core_changed_.exchange(false, std::memory_order_acq_rel))
      core_ = current();
    return core_;
  }
  // Called by the owner with each change of its core, under the lock
  // current takes: a handle made after someone has read the new core then
  // reads it too. The core kept here is let go at once when no handle holds
  // the room; otherwise it lasts until the next handle made in the room, or
  // the owner, ends.
  void core_changed() noexcept
  {
    // Told while holding the room when it is free, so that no handle made
    // in between reads the core again only to have it let go here.
    const bool held = take() != nullptr;
    if (held)
      core_.reset();
    core_changed_.store(true, std::memory_order_release);
    if (held)
      give_back();
  }

private:
  alignas(std::max_align_t) unsigned char bytes_[size];
  std::atomic<bool> taken_{false};
  std::atomic<bool> core_changed_{false};
  // Read and written only by whoever has taken the room.
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core_;
};

// The core geometry the owner holds now, under its own lock.
using Owner_core = std::shared_ptr<Wexo_ostrel::Geometry::Geometry> (*)(const void* owner);

// The handle Geometry(current(owner), sr) makes, its implementation in room
// when the room is free; owner keeps the room's memory and is held by the
// handle (and its copies) for as long as it sits there.
Geometry geometry_in_room(Geometry_handle_room& room, std::shared_ptr<const void> owner, Owner_core current,
                          const SpatialReference& sr);

} // namespace Gavlin
