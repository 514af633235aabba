// Anchors a layer's box to the box of another layer of the same symbol:
// the members name the source layer and the anchor points on both boxes;
// the drawing helper resolves them into an offset, which the alignment
// keeps until the layer is drawn.
#pragma once

#include "cim_rasterizer/property_set.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

constexpr Property_set_type alignment_anchor = 300;

namespace Alignment_key {
enum : int {
  src_layer = 0,
  src_anchor_x = 1,
  src_anchor_y = 2,
  dst_anchor_x = 3,
  dst_anchor_y = 4
};
}

// Values of the anchor members, as the JSON names them.
enum Horizontal_anchor : int {
  anchor_left = 0,
  anchor_center = 1,
  anchor_right = 2,
  anchor_justify = 3
};
enum Vertical_anchor : int {
  anchor_top = 0,
  anchor_middle = 1,
  anchor_baseline = 2,
  anchor_bottom = 3
};

class Alignment : public Property_set {
public:
  std::unique_ptr<Property_set> create_instance() const override;

  void set_offset(double x, double y)
  {
    offset_x_ = x;
    offset_y_ = y;
  }
  void get_offset(double& x, double& y) const
  {
    x = offset_x_;
    y = offset_y_;
  }

private:
  double offset_x_ = 0;
  double offset_y_ = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
