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

double visibility_minscale_term(const Geometry::Point_2D& c0, double d0, const Label_2D& q,
                                double k)
{
  const Label_family& family = *q.m_label_family;
  const double d = Geometry::Point_2D(family.m_width, family.m_height).length();
  const double reach = 0.5 * d0 + 0.5 * d;
  // Two labels without size never touch.
  if (reach == 0.0)
    return 0.0;
  const double t = (q.m_footprint.envelope.get_center() - c0).length() / reach * k;
  if (t == 0.0 || !std::isfinite(t))
    return 0.0;
  const double q_minscale = family.get_label_class().get_minscale();
  if (q_minscale != 0.0 && t > q_minscale)
    return 0.0;
  return t;
}

void Placed_label_index::clear(double cell_size)
{
  m_cell_size = cell_size > 0.0 && std::isfinite(cell_size) ? cell_size : 0.0;
  m_next_order = 0;
  // The cells keep their storage from pass to pass.
  for (auto& cell : m_cells)
    cell.second.clear();
  m_order.clear();
  m_held.clear();
  m_everywhere.clear();
  m_max_diagonal = 0.0;
  m_bounds.set_empty();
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
  auto earlier = m_order.find(&label);
  if (earlier != m_order.end())
    m_held[earlier->second] = nullptr;
  m_order[&label] = entry.order;
  m_held.push_back(&label);
  const Label_family& family = *label.m_label_family;
  m_max_diagonal =
      std::max(m_max_diagonal, Geometry::Point_2D(family.m_width, family.m_height).length());
  if (!label.m_footprint.envelope.is_empty())
    m_bounds.merge(label.m_footprint.envelope);
  std::int64_t i0, j0, i1, j1;
  if (!cell_range(label.m_footprint.envelope, i0, j0, i1, j1)) {
    m_everywhere.push_back(entry);
    return;
  }
  for (std::int64_t i = i0; i <= i1; ++i)
    for (std::int64_t j = j0; j <= j1; ++j)
      m_cells[key(i, j)].push_back(entry);
}

void Placed_label_index::remove(const Label_2D& label)
{
  auto held = m_order.find(&label);
  if (held == m_order.end())
    return;
  m_held[held->second] = nullptr;
  m_order.erase(held);
}

void Placed_label_index::for_each_near(const Geometry::Envelope_2D& e,
                                       const std::function<void(const Entry&)>& on_entry) const
{
  auto consider = [&](const Entry& entry) {
    if (m_held[entry.order] != entry.label)
      return;
    const Geometry::Envelope_2D& f = entry.label->m_footprint.envelope;
    if (!f.is_empty() && !e.is_empty() &&
        (f.xmax < e.xmin || f.xmin > e.xmax || f.ymax < e.ymin || f.ymin > e.ymax))
      return;
    on_entry(entry);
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
}

Label_2D* Placed_label_index::first(const Geometry::Envelope_2D& e,
                                    const std::function<bool(const Label_2D&)>& test) const
{
  std::vector<Entry> near;
  for_each_near(e, [&near](const Entry& entry) { near.push_back(entry); });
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

double Placed_label_index::minscale(const Footprint& footprint, const Geometry::Point_2D& size,
                                    double minscale, double k) const
{
  if (m_order.empty())
    return minscale;
  const Geometry::Point_2D c0 = footprint.envelope.get_center();
  const double d0 = size.length();
  double result = minscale;
  std::vector<const Label_2D*> seen;
  auto take = [&](const Entry& entry) {
    const double t = visibility_minscale_term(c0, d0, *entry.label, k);
    if (t > 0.0 && (result == 0.0 || result > t))
      result = t;
  };
  // Neighbours outside the box c0 +- R are at least R away, so their term
  // is at least R k / (d0 / 2 + the largest diagonal / 2).
  const double reach = 0.5 * d0 + 0.5 * m_max_diagonal;
  if (m_cell_size == 0.0 || !std::isfinite(c0.x) || !std::isfinite(c0.y) || reach == 0.0 ||
      !(k > 0.0) || m_bounds.is_empty()) {
    for_each_near(Geometry::Envelope_2D(), take);
    return result;
  }
  for (double R = 2.0 * m_cell_size;; R *= 2.0) {
    Geometry::Envelope_2D box(c0.x - R, c0.y - R, c0.x + R, c0.y + R);
    const bool everything = box.contains(m_bounds);
    result = minscale;
    for_each_near(box, take);
    if (everything || (result != 0.0 && result <= R * k / reach))
      return result;
  }
}

} // namespace Labeling
} // namespace Wexo_ostrel
