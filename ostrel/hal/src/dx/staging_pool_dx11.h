// The order in which the Direct3D 11 upload cache hands out its staging
// resources, kept apart from Direct3D so that it is checked everywhere: at
// most three resources per size, the oldest tried first, a busy one never
// waited for while fewer than three exist (another one is made instead),
// and from three on the oldest is waited for.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <tuple>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// The smallest power of two not below n (0 for n of 0 or below): uploads
// of similar sizes share a staging resource.
std::uint32_t staging_size(int n);

struct Staging_texture_key {
  std::int32_t format = 0;
  std::uint32_t width = 0, height = 0;
  friend bool operator<(const Staging_texture_key& a, const Staging_texture_key& b)
  {
    return std::tie(a.format, a.width, a.height) < std::tie(b.format, b.width, b.height);
  }
  friend bool operator==(const Staging_texture_key& a, const Staging_texture_key& b)
  {
    return std::tie(a.format, a.width, a.height) == std::tie(b.format, b.width, b.height);
  }
};
Staging_texture_key staging_texture_key(std::int32_t format, int width, int height);

enum class Map_outcome { mapped, still_drawing, failed };

// Throws the cache's "cannot map resource" error.
[[noreturn]] void throw_staging_map_error();

// One key's resources, oldest first.
template <typename Resource>
class Staging_queue {
public:
  static constexpr std::size_t most = 3;

  // try_map(resource, wait) maps for writing; create() makes a resource, or
  // gives none when there is no device (it throws when creation fails).
  // Gives the mapped resource, or none when one was needed and none could
  // be made.
  template <typename Try_map, typename Create>
  std::optional<Resource> map(Try_map&& try_map, Create&& create)
  {
    if (!queue_.empty()) {
      const Resource front = queue_.front();
      switch (try_map(front, queue_.size() >= most)) {
      case Map_outcome::mapped:
        queue_.pop_front();
        queue_.push_back(front);
        return front;
      case Map_outcome::still_drawing:
        break;
      case Map_outcome::failed:
        throw_staging_map_error();
      }
    }
    std::optional<Resource> made = create();
    if (!made)
      return std::nullopt;
    if (try_map(*made, true) != Map_outcome::mapped)
      throw_staging_map_error();
    queue_.push_back(*made);
    return made;
  }

  const std::deque<Resource>& resources() const { return queue_; }

private:
  std::deque<Resource> queue_;
};

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
