// The grid of settled labels used by the collision test of the pass.
#include "placed_label_index.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// A label wider than this many cells a side is kept apart and always
// looked at.
constexpr std::int64_t max_cells_per_side = 64;

} // namespace

void Placed_label_index::clear(double cell_size)
{
  m_cell_size = cell_size > 0.0 && std::isfinite(cell_size) ? cell_size : 0.0;
  m_next_order = 0;
  m_cells.clear();
  m_order.clear();
  m_everywhere.clear();
}

Placed_label_index::Cell_key Placed_label_index::key(std::int64_t i, std::int64_t j) const
{
  return (static_cast<std::uint64_t>(i) << 32) ^ (static_cast<std::uint64_t>(j) & 0xffffffffu);
}

bool Placed_label_index::cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0,
                                    std::int64_t& j0, std::int64_t& i1, std::int64_t& j1) const
{
  if (m_cell_size == 0.0 || e.is_empty() || !std::isfinite(e.xmin) || !std::isfinite(e.xmax) ||
      !std::isfinite(e.ymin) || !std::isfinite(e.ymax))
    return false;
  const double limit = 1e15;
  const double x0 = std::floor(e.xmin / m_cell_size), x1 = std::floor(e.xmax / m_cell_size);
  const double y0 = std::floor(e.ymin / m_cell_size), y1 = std::floor(e.ymax / m_cell_size);
  if (std::fabs(x0) > limit || std::fabs(x1) > limit || std::fabs(y0) > limit || std::fabs(y1) > limit)
    return false;
  i0 = static_cast<std::int64_t>(x0);
  i1 = static_cast<std::int64_t>(x1);
  j0 = static_cast<std::int64_t>(y0);
  j1 = static_cast<std::int64_t>(y1);
  return i1 - i0 < max_cells_per_side && j1 - j0 < max_cells_per_side;
}

void Placed_label_index::add(Label_2D& label)
{
  const Entry entry{&label, m_next_order++};
  m_order[&label] = entry.order;
  std::int64_t i0, j0, i1, j1;
  if (!cell_range(label.m_footprint.envelope, i0, j0, i1, j1)) {
    m_everywhere.push_back(entry);
    return;
  }
  for (std::int64_t i = i0; i <= i1; ++i)
    for (std::int64_t j = j0; j <= j1; ++j)
      m_cells[key(i, j)].push_back(entry);
}

void Placed_label_index::remove(const Label_2D& label) { m_order.erase(&label); }

Label_2D* Placed_label_index::first(const Geometry::Envelope_2D& e,
                                    const std::function<bool(const Label_2D&)>& test) const
{
  std::vector<Entry> near;
  auto consider = [&](const Entry& entry) {
    auto held = m_order.find(entry.label);
    if (held == m_order.end() || held->second != entry.order)
      return;
    const Geometry::Envelope_2D& f = entry.label->m_footprint.envelope;
    if (!f.is_empty() && !e.is_empty() &&
        (f.xmax < e.xmin || f.xmin > e.xmax || f.ymax < e.ymin || f.ymin > e.ymax))
      return;
    near.push_back(entry);
  };
  for (const Entry& entry : m_everywhere)
    consider(entry);
  std::int64_t i0, j0, i1, j1;
  if (cell_range(e, i0, j0, i1, j1)) {
    for (std::int64_t i = i0; i <= i1; ++i)
      for (std::int64_t j = j0; j <= j1; ++j) {
        auto cell = m_cells.find(key(i, j));
        if (cell != m_cells.end())
          for (const Entry& entry : cell->second)
            consider(entry);
      }
  } else {
    for (const auto& cell : m_cells)
      for (const Entry& entry : cell.second)
        consider(entry);
  }
  std::sort(near.begin(), near.end(),
            [](const Entry& a, const Entry& b) { return a.order < b.order; });
  near.erase(std::unique(near.begin(), near.end(),
                         [](const Entry& a, const Entry& b) { return a.order == b.order; }),
             near.end());
  for (const Entry& entry : near)
    if (test(*entry.label))
      return entry.label;
  return nullptr;
}

} // namespace Labeling
} // namespace Wexo_ostrel
