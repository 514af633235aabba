// The settled labels of one placement pass in a grid of map cells, so that
// the collision test of a candidate looks only at labels near it. It
// answers as a walk over the labels in the order they were added would:
// with the earliest matching label, so the pass's obstacle record and its
// results do not depend on the grid.
#pragma once

#include "label_2d.h"
#include "labeling/label_class_impl.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

// The scale at which a label centred at c0 with text diagonal d0 (pixels)
// would meet the placed label q when zooming out: the distance of their
// centres over their half diagonals, times k. 0 when q does not count: the
// same centre, no size, or q's class has gone by then (its own minimum
// scale is below the result).
double visibility_minscale_term(const Geometry::Point_2D& c0, double d0, const Label_2D& q,
                                double k);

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
  // calc_label_visiblity_minscale over the held labels, looking outwards
  // from the label only as far as a nearer neighbour could still be.
  double minscale(const Footprint& footprint, const Geometry::Point_2D& size, double minscale,
                  double k) const;

private:
  struct Entry {
    Label_2D* label;
    std::uint64_t order;
  };
  using Cell_key = std::uint64_t;

  Cell_key key(std::int64_t i, std::int64_t j) const;
  bool cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0, std::int64_t& j0,
                  std::int64_t& i1, std::int64_t& j1) const;

  void for_each_near(const Geometry::Envelope_2D& e,
                     const std::function<void(const Entry&)>& on_entry) const;

  double m_cell_size = 0.0;
  // The largest text diagonal (pixels) of the labels added.
  double m_max_diagonal = 0.0;
  Geometry::Envelope_2D m_bounds;
  std::uint64_t m_next_order = 0;
  std::unordered_map<Cell_key, std::vector<Entry>> m_cells;
  // The order of each held label; a removed label has none.
  std::unordered_map<const Label_2D*, std::uint64_t> m_order;
  // By order: the label while it is held under that order, else null.
  std::vector<const Label_2D*> m_held;
  // Labels whose envelope is not finite or spans too many cells.
  std::vector<Entry> m_everywhere;
};

} // namespace Labeling
} // namespace Wexo_ostrel
