// Streams of geometries, through which operators process sequences.
#pragma once

#include "geometry/geometry.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry_cursor {
public:
  virtual ~Geometry_cursor();
  // The next geometry, or null at the end.
  virtual std::shared_ptr<Geometry> next() = 0;
  // The id of the geometry last returned.
  virtual int get_geometry_ID() = 0;
  // One unit of pending work; true when nothing remains.
  virtual bool tock() { return true; }
};

// A cursor over one geometry or a list of geometries; ids count from 0.
// Over a list, next asks for the storage of the geometries after the one it
// returns to come into the cache (Geometry::prefetch_storage), reading them
// as a const query does: they must not be changed on another thread while
// the cursor is in use. A list handed over by value is the cursor's own, and
// next moves each geometry out of it: the caller's pointer is then the one
// the cursor held (a geometry nobody else holds lives as long as the
// caller keeps it, not as long as the cursor).
class Simple_geometry_cursor final : public Geometry_cursor {
public:
  explicit Simple_geometry_cursor(std::shared_ptr<Geometry> geometry);
  // The vector must not be null.
  explicit Simple_geometry_cursor(
      std::shared_ptr<std::vector<std::shared_ptr<Geometry>>> geometries);
  explicit Simple_geometry_cursor(std::vector<std::shared_ptr<Geometry>>&& geometries);
  ~Simple_geometry_cursor() override;
  Simple_geometry_cursor(const Simple_geometry_cursor&) = delete;
  Simple_geometry_cursor& operator=(const Simple_geometry_cursor&) = delete;

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  void prefetch_ahead_(const std::shared_ptr<Geometry>* list, std::size_t n) const;

  std::shared_ptr<Geometry> m_geometry;
  // A list shared with others, or one of the cursor's own.
  std::shared_ptr<std::vector<std::shared_ptr<Geometry>>> m_geometries;
  std::vector<std::shared_ptr<Geometry>> m_owned;
  int m_index = -1;
  int m_count = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
