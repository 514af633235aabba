// The nodes just outside a run of sweep nodes that leave the sweep line
// together: the first neighbour below and above the run that is not part of
// it. Both crackers need them to compare the edges that become adjacent.
#pragma once

#include "index/treap.h"

namespace Wexo_ostrel {
namespace Geometry {

// left and right get -1 when the run reaches the end of the sweep line.
template <typename Collection>
void outer_sweep_neighbours(const Treap& treap, const Collection& collected, int& left, int& right)
{
  auto is_collected = [&](int node) {
    for (int c = 0; c < collected.size(); ++c)
      if (collected[c] == node)
        return true;
    return false;
  };
  left = -1;
  right = -1;
  bool left_known = false, right_known = false;
  for (int c = 0; c < collected.size() && !(left_known && right_known); ++c) {
    const int prev = treap.get_prev(collected[c]);
    const int next = treap.get_next(collected[c]);
    if (!left_known && !is_collected(prev))
      left = prev, left_known = true;
    if (!right_known && !is_collected(next))
      right = next, right_known = true;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
