// The keys of tile requests that wait for a task, taken smallest first in
// tile key order. Keys arrive in bursts (a whole view in ring order on one
// pulse) and leave one at a time: a burst is sorted once when the first key
// is taken, after which each take costs nothing but a step. Keys are kept
// as two packed numbers, so comparing and moving them is cheap.
#pragma once

#include <cstdint>
#include <vector>

#include "map_renderer/tiles/tile_key.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Waiting_keys {
public:
  void push(const Tile_key& key) { fresh_.push_back(pack_(key)); }
  // The smallest key (sub keys are not kept); false when none waits.
  bool pop(Tile_key& key);
  void clear();
  bool empty() const { return sorted_.empty() && fresh_.empty(); }

private:
  struct Packed {
    std::uint64_t high, low;  // level and row, then column and wrap column
    friend bool operator>(const Packed& a, const Packed& b)
    {
      return a.high != b.high ? a.high > b.high : a.low > b.low;
    }
  };
  static Packed pack_(const Tile_key& key);
  static Tile_key unpack_(const Packed& packed);
  // Sorts the fresh keys into the sorted ones.
  void settle_();

  // Largest first, so that the smallest is taken from the back.
  std::vector<Packed> sorted_;
  std::vector<Packed> fresh_;
  std::vector<Packed> merged_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
