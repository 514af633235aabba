// Where the canvas graphics layer's graphics are: an R-tree of their
// geometries' envelopes by graphic id, so that a hit test visits only the
// graphics near its shape instead of every graphic of the layer. Kept by
// the layer under its graphics lock; not thread-safe on its own.
#pragma once

#include <memory>
#include <vector>

#include "geometry/envelope_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphics_canvas_index {
public:
  Graphics_canvas_index();
  ~Graphics_canvas_index();
  Graphics_canvas_index(const Graphics_canvas_index&) = delete;
  Graphics_canvas_index& operator=(const Graphics_canvas_index&) = delete;

  // An empty envelope takes the id out.
  void set(int id, const Geometry::Envelope_2D& envelope);
  void remove(int id);
  void clear();
  std::size_t size() const;
  // The ids whose envelope meets the area or, with a world width above 0,
  // one of its whole-world shifts; false (nothing added) when the shifts
  // that could meet anything are more than max_shifts.
  bool query(const Geometry::Envelope_2D& area, double world_width, int max_shifts,
             std::vector<int>& ids) const;

private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
