// The cursor of the placements that give a geometry one label: its first
// next hands out the placement (when there is one), every later one ends.
#pragma once

#include "cim_rasterizer/transformation_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Single_text_placement_cursor final : public Text_transformation_cursor {
public:
  // A null transformation makes a cursor without placement. An alignment
  // of -1 leaves the caller's value as it is.
  Single_text_placement_cursor(std::shared_ptr<Geometry::Transformation_2D> placement,
                               const Geometry::Point_2D& anchor, int horizontal, int vertical)
      : placement_(std::move(placement)), anchor_(anchor), horizontal_(horizontal),
        vertical_(vertical)
  {
  }

  std::shared_ptr<Geometry::Transformation_2D> next(Geometry::Point_2D& anchor, int& horizontal,
                                                    int& vertical) override
  {
    if (done_ || !placement_)
      return nullptr;
    done_ = true;
    anchor = anchor_;
    if (horizontal_ != -1)
      horizontal = horizontal_;
    if (vertical_ != -1)
      vertical = vertical_;
    return placement_;
  }

private:
  std::shared_ptr<Geometry::Transformation_2D> placement_;
  Geometry::Point_2D anchor_;
  int horizontal_;
  int vertical_;
  bool done_ = false;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
