// Most effects work one path at a time. This base pulls geometries from the
// input, keeps the kinds the effect accepts (polylines, polygons and
// envelopes as one-ring polygons), and hands each path to process_path in
// input order. Skipped geometries produce nothing; they are not passed on.
// Paths are handed over read-only: the input may be read by other threads
// (renderers, labelling) while an effect runs over it.
#pragma once

#include "cim_rasterizer/path_visit.h"
#include "geometry/geometry_cursor.h"
#include "geometry/multi_path.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// An envelope becomes a new polygon with the one ring (xmin, ymin),
// (xmin, ymax), (xmax, ymax), (xmax, ymin); any other geometry is returned
// as the same object.
std::shared_ptr<Geometry::Geometry>
to_multi_path(const std::shared_ptr<Geometry::Geometry>& geometry);

class Path_geometry_cursor : public Geometry::Geometry_cursor {
public:
  Path_geometry_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, bool process_polygons,
                       bool process_polylines);
  ~Path_geometry_cursor() override;

  std::shared_ptr<Geometry::Geometry> next() override;
  int get_geometry_ID() override { return geometry_id_; }

protected:
  // The result of one call for the path, or null when it yields nothing.
  // To yield more than one result for a path, set repeat_path_ before
  // returning and clear it with the last one.
  virtual std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& geometry,
               std::int32_t path_index) = 0;

  bool repeat_path_ = false;

  // For cursors that also hand results out in another form: moves to the
  // path the next result comes from, as next does (staying on it while
  // repeat_path_ is set); false once the input is exhausted.
  bool advance_path_() { return visit_.advance(repeat_path_); }
  const std::shared_ptr<const Geometry::Multi_path>& current_path_() const
  {
    return visit_.current();
  }
  std::int32_t current_path_index_() const { return visit_.path_index(); }

private:
  Path_visit visit_;
  std::int32_t geometry_id_ = -1;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
