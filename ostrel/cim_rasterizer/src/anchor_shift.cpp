// Moves of placed boxes onto their anchors, by the sides the placement names.
#include "anchor_shift.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

Geometry::Point_2D anchor_shift(Anchored what, int horizontal, int vertical,
                                const Geometry::Envelope_2D& box)
{
  Geometry::Point_2D shift(0, 0);
  if (box.is_empty())
    return shift;
  if (horizontal == 0 || (what == Anchored::text && horizontal == 3))
    shift.x = -box.xmin;
  else if (horizontal == 1)
    shift.x = -(box.xmin + box.xmax) / 2;
  else if (horizontal == 2)
    shift.x = -box.xmax;
  if (vertical == 0)
    shift.y = -box.ymax;
  else if (vertical == 1 || (what != Anchored::group && vertical == 2))
    shift.y = -(box.ymin + box.ymax) / 2;
  else if (vertical == 3)
    shift.y = -box.ymin;
  return shift;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
