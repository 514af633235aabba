// The settled labels of one placement pass in a grid of map cells, so that
// the collision test of a candidate looks only at labels near it. It
// answers as a walk over the labels in the order they were added would:
// with the earliest matching label, so the pass's obstacle record and its
// results do not depend on the grid.
#pragma once

#include "label_2d.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Placed_label_index {
public:
  // cell_size in map units; 0 or less keeps every label in one cell.
  void clear(double cell_size);
  void add(Label_2D& label);
  void remove(const Label_2D& label);
  // The earliest added label, still held, whose envelope meets e and that
  // the test accepts; null for none.
  Label_2D* first(const Geometry::Envelope_2D& e,
                  const std::function<bool(const Label_2D&)>& test) const;

private:
  struct Entry {
    Label_2D* label;
    std::uint64_t order;
  };
  using Cell_key = std::uint64_t;

  Cell_key key(std::int64_t i, std::int64_t j) const;
  bool cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0, std::int64_t& j0,
                  std::int64_t& i1, std::int64_t& j1) const;

  double m_cell_size = 0.0;
  std::uint64_t m_next_order = 0;
  std::unordered_map<Cell_key, std::vector<Entry>> m_cells;
  // The order of each held label; a removed label has none.
  std::unordered_map<const Label_2D*, std::uint64_t> m_order;
  // Labels whose envelope is not finite or spans too many cells.
  std::vector<Entry> m_everywhere;
};

} // namespace Labeling
} // namespace Wexo_ostrel
