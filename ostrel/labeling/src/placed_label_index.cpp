// The grid of settled labels used by the collision test of the pass.
#include "placed_label_index.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// A label wider than this many cells a side is kept apart and always
// looked at.
constexpr std::int64_t max_cells_per_side = 64;
// The array of cells covers at most this many a side, plus the margin.
constexpr std::int64_t max_grid_side = 1024;
constexpr std::int64_t grid_margin = 4;
// How much wider than asked the cells may grow for the array to cover the
// likely area.
constexpr double max_cell_growth = 4.0;
// The rings of cells a minimum scale looks through before it searches in
// doubling boxes.
constexpr std::int64_t max_ring = 8;
// The rows and columns a minimum scale over the array walks, nearest side
// first, before it searches block by block.
constexpr std::int64_t max_steps = 4 * max_ring;

// The fewest chained entries worth a fold: 1 MiB of entries. Fewer stay
// in a core's cache, where walking their chains costs the searches no
// more than a cell's entries side by side (10,000 labels measured the
// same either way, and slower by the folds), while 100,000 labels gain
// from the folds.
constexpr std::size_t fold_least = 16384;

// How far a coordinate filed beyond a cell's side (worked out as the
// cell's index times its size) may lie inside it: the filing's product
// with the rounded inverse and the side's product round once each, a few
// ulps of the side's size (of the smallest subnormals for cells that
// small). Far out, millions of cells from the origin, those ulps are more
// than a relative margin on the distance from a label to the side covers.
inline double filing_slack(double side)
{
  return std::abs(side) * 0x1p-49 + 0x1p-1070;
}

// a / b rounded down, b > 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

} // namespace

double visibility_minscale_term(const Geometry::Point_2D& c0, double d0, const Label_2D& q,
                                double k)
{
  const Label_family& family = *q.m_label_family;
  return visibility_minscale_term(c0, d0, q.m_footprint.envelope.get_center(),
                                  Geometry::Point_2D(family.m_width, family.m_height).length(),
                                  family.get_label_class().get_minscale(), k);
}

// Inline, as enter_ and file_ below: every label the pass places goes
// through them, and inlined into add the entry is built, its cells worked
// out and the entry filed without calls, copies and results through
// memory.
inline Placed_label_index::Entry Placed_label_index::make_entry_(Label_2D& label,
                                                                 std::uint64_t order)
{
  const Label_family& family = *label.m_label_family;
  return Entry{label.m_footprint.envelope,
               0.5 * Geometry::Point_2D(family.m_width, family.m_height).length(),
               static_cast<std::uint32_t>(order), no_node};
}

Placed_label_index::Placed_label_index(Family_block_pool* pool)
    : m_bulk_start(Block_allocator<std::uint32_t>(pool)), m_bulk(Block_allocator<Entry>(pool)),
      m_grid_head(Block_allocator<std::uint32_t>(pool)), m_nodes(Block_allocator<Entry>(pool)),
      m_block_entries(Block_allocator<std::uint32_t>(pool)),
      m_held(Block_allocator<Label_2D*>(pool)), m_class_cut(Block_allocator<double>(pool))
{
}

void Placed_label_index::clear(double cell_size, const Geometry::Envelope_2D& likely)
{
  m_cell_size = cell_size > 0.0 && std::isfinite(cell_size) ? cell_size : 0.0;
  // The answers do not depend on the cells: over a wide likely area they
  // grow until the array covers it, so that no label is looked up by key.
  if (m_cell_size != 0.0 && !likely.is_empty()) {
    const double side = std::max(likely.get_width(), likely.get_height());
    const double wanted = side / static_cast<double>(max_grid_side - 2);
    // Cells much wider than asked would crowd the collision tests: such
    // an area keeps the asked size and its cells by key.
    if (std::isfinite(side) && wanted <= max_cell_growth * m_cell_size)
      m_cell_size = std::max(m_cell_size, wanted);
  }
  // A size too small to invert keeps every label in one cell.
  m_inverse_cell_size = m_cell_size != 0.0 ? 1.0 / m_cell_size : 0.0;
  if (!std::isfinite(m_inverse_cell_size))
    m_cell_size = m_inverse_cell_size = 0.0;
  m_grid_columns = m_grid_rows = 0;
  std::int64_t i0, j0, i1, j1;
  if (!likely.is_empty() && cell_range(likely, i0, j0, i1, j1, max_grid_side)) {
    // A margin for labels placed by the pass just beyond the settled ones.
    m_grid_i0 = i0 - grid_margin;
    m_grid_j0 = j0 - grid_margin;
    m_grid_columns = i1 - i0 + 1 + 2 * grid_margin;
    m_grid_rows = j1 - j0 + 1 + 2 * grid_margin;
    m_grid_slack = filing_slack(
        std::max(std::max(std::abs(static_cast<double>(m_grid_i0) * m_cell_size),
                          std::abs(static_cast<double>(m_grid_i0 + m_grid_columns) * m_cell_size)),
                 std::max(std::abs(static_cast<double>(m_grid_j0) * m_cell_size),
                          std::abs(static_cast<double>(m_grid_j0 + m_grid_rows) * m_cell_size))));
  }
  // The arrays keep their storage from pass to pass, like the map.
  m_grid_head.assign(static_cast<std::size_t>(m_grid_columns * m_grid_rows), no_node);
  m_nodes.clear();
  m_bulk.clear();
  m_bulk_room = 0;
  m_has_bulk = false;
  m_bulk_start.assign(static_cast<std::size_t>(m_grid_columns * m_grid_rows) + 1, 0);
  m_block_columns = (m_grid_columns + block_side - 1) / block_side;
  m_block_entries.assign(
      static_cast<std::size_t>(m_block_columns * ((m_grid_rows + block_side - 1) / block_side)), 0);
  m_next_order = 0;
  static std::atomic<std::uint64_t> passes{0};
  m_pass = ++passes;
  // Cells outside the array are few once labels are settled; those of a
  // pass without settled labels are not walked again by every later pass.
  m_cells.clear();
  m_held.clear();
  m_held_count = 0;
  m_class_cut.clear();
  m_cuts = false;
  m_everywhere.clear();
  m_max_half_diagonal = 0.0;
  m_bounds.set_empty();
  m_bounds_cells_known = true;
  // Cells of another size: nothing matches an empty envelope.
  m_asked.set_empty();
}

Placed_label_index::Cell_key Placed_label_index::key(std::int64_t i, std::int64_t j) const
{
  return (static_cast<std::uint64_t>(i) << 32) ^ (static_cast<std::uint64_t>(j) & 0xffffffffu);
}

inline void Placed_label_index::file_(std::int64_t i, std::int64_t j, const Entry& entry)
{
  const std::int64_t c = i - m_grid_i0, r = j - m_grid_j0;
  if (c >= 0 && c < m_grid_columns && r >= 0 && r < m_grid_rows) {
    std::uint32_t& head = m_grid_head[static_cast<std::size_t>(r * m_grid_columns + c)];
    m_nodes.push_back(entry);
    m_nodes.back().next = head;
    head = static_cast<std::uint32_t>(m_nodes.size() - 1);
    // The block of (c, r), as block_of_ finds it from the cell's index.
    ++m_block_entries[static_cast<std::size_t>(r / block_side * m_block_columns + c / block_side)];
    return;
  }
  m_cells[key(i, j)].push_back(entry);
}

inline bool Placed_label_index::cell_(double v, std::int64_t& i) const
{
  // The quotient rounded down to at most 1e15 cells either way; also false
  // for a coordinate that is not finite. Rounded down by hand (truncated,
  // one less where that went up), exact for quotients below 2e15: every
  // collision test and every label added asks for four of these, and
  // std::floor without SSE4.1 is a long sequence. The quotient rounds
  // down into [-1e15, 1e15] exactly when it lies in [-1e15, 1e15 + 1)
  // (both ends are exact doubles): one test on the quotient bounds it
  // before the truncation and answers for NaN too.
  // Times the inverse, which lands within an ulp of the quotient: the
  // answers never depend on where a cell ends, and the searches' bounds
  // from a cell's sides leave room for the rounding (filing_slack). It
  // spares the collision test and the minimum scale a division's wait
  // before their first cell is read.
  constexpr double lowest = -1e15, beyond = 1e15 + 1.0;
  const double q = v * m_inverse_cell_size;
  if (!(q >= lowest && q < beyond))
    return false;
  auto f = static_cast<std::int64_t>(q);
  if (static_cast<double>(f) > q)
    --f;
  i = f;
  return true;
}

inline bool Placed_label_index::cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0,
                                           std::int64_t& j0, std::int64_t& i1, std::int64_t& j1,
                                           std::int64_t most) const
{
  return m_cell_size != 0.0 && !e.is_empty() && cell_(e.xmin, i0) && cell_(e.xmax, i1) &&
         cell_(e.ymin, j0) && cell_(e.ymax, j1) && i1 - i0 < most && j1 - j0 < most;
}

inline bool Placed_label_index::cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0,
                                           std::int64_t& j0, std::int64_t& i1,
                                           std::int64_t& j1) const
{
  return cell_range(e, i0, j0, i1, j1, max_cells_per_side);
}

inline bool Placed_label_index::enter_(Label_2D& label, Entry& entry, std::int64_t& i0,
                                       std::int64_t& j0, std::int64_t& i1, std::int64_t& j1)
{
  entry = make_entry_(label, m_next_order++);
  if (is_held_(label)) {
    m_held[label.m_index_order] = nullptr;
    --m_held_count;
  }
  label.m_index_pass = m_pass;
  label.m_index_order = entry.order;
  const double class_minscale = label.m_label_family->get_label_class().get_minscale();
  if (class_minscale != 0.0 && !m_cuts) {
    m_cuts = true;
    m_class_cut.assign(m_held.size(), std::numeric_limits<double>::infinity());
  }
  if (m_cuts)
    m_class_cut.push_back(class_minscale == 0.0 ? std::numeric_limits<double>::infinity()
                                                : class_minscale);
  m_held.push_back(&label);
  ++m_held_count;
  m_max_half_diagonal = std::max(m_max_half_diagonal, entry.half_diagonal);
  const Geometry::Envelope_2D& e = label.m_footprint.envelope;
  // The pass asks first() about a candidate and then adds the label it
  // placed there: its cells are those just worked out.
  bool ranged = true;
  if (e.xmin == m_asked.xmin && e.ymin == m_asked.ymin && e.xmax == m_asked.xmax &&
      e.ymax == m_asked.ymax) {
    i0 = m_asked_i0;
    j0 = m_asked_j0;
    i1 = m_asked_i1;
    j1 = m_asked_j1;
  } else {
    ranged = cell_range(e, i0, j0, i1, j1, std::numeric_limits<std::int64_t>::max());
  }
  if (!e.is_empty()) {
    const bool first = m_bounds.is_empty();
    merge_envelope(m_bounds, e);
    // The cells of the bounds are those of the labels' cells together
    // (the cell of a coordinate grows with it); a label without cells
    // leaves the minimum scales the plain walk.
    if (!ranged) {
      m_bounds_cells_known = false;
    } else if (first) {
      m_bounds_i0 = i0;
      m_bounds_j0 = j0;
      m_bounds_i1 = i1;
      m_bounds_j1 = j1;
    } else {
      m_bounds_i0 = std::min(m_bounds_i0, i0);
      m_bounds_j0 = std::min(m_bounds_j0, j0);
      m_bounds_i1 = std::max(m_bounds_i1, i1);
      m_bounds_j1 = std::max(m_bounds_j1, j1);
    }
  }
  if (!ranged || i1 - i0 >= max_cells_per_side || j1 - j0 >= max_cells_per_side) {
    m_everywhere.push_back(entry);
    return false;
  }
  return true;
}

inline bool Placed_label_index::in_grid_(std::int64_t i0, std::int64_t j0, std::int64_t i1,
                                         std::int64_t j1) const
{
  return i0 >= m_grid_i0 && j0 >= m_grid_j0 && i1 < m_grid_i0 + m_grid_columns &&
         j1 < m_grid_j0 + m_grid_rows;
}

inline std::size_t Placed_label_index::grid_cell_(std::int64_t i, std::int64_t j) const
{
  return static_cast<std::size_t>((j - m_grid_j0) * m_grid_columns + (i - m_grid_i0));
}

inline std::size_t Placed_label_index::block_of_(std::size_t k) const
{
  const auto columns = static_cast<std::size_t>(m_grid_columns);
  const auto side = static_cast<std::size_t>(block_side);
  return k / columns / side * static_cast<std::size_t>(m_block_columns) + k % columns / side;
}

void Placed_label_index::reserve(std::size_t labels)
{
  m_held.reserve(m_held.size() + labels);
  // Most labels lie in one cell, some across two; a pass that needs more
  // grows the list as before.
  m_nodes.reserve(m_nodes.size() + labels + labels / 2);
  // The folds move them into the bulk array, grown by the first fold
  // (a pass too small to fold allocates nothing more).
  m_bulk_room = std::max(m_bulk_room, m_bulk.size() + labels + labels / 2);
}

void Placed_label_index::fold_chains_()
{
  // In place, from the last cell back: each cell's bulk entries move up by
  // the chained entries of the cells before it and its own, which go just
  // after them (newest first: the searches take a cell's entries in any
  // order). Every chained entry is in one cell's chain, and the chains
  // were filed lately and are still in the cache. The bulk array grows
  // only by the entries folded, and no second one is written.
  std::size_t to = m_bulk.size(), pos = m_bulk.size() + m_nodes.size();
  if (m_bulk.capacity() < pos)
    m_bulk.reserve(std::max(pos, m_bulk_room));
  m_bulk.resize(pos);
  for (std::size_t k = m_grid_head.size(); k-- > 0;) {
    for (std::uint32_t n = m_grid_head[k]; n != no_node; n = m_nodes[n].next)
      m_bulk[--pos] = m_nodes[n];
    m_grid_head[k] = no_node;
    const std::size_t from = m_bulk_start[k];
    pos -= to - from;
    if (pos != from)
      std::move_backward(m_bulk.begin() + static_cast<std::ptrdiff_t>(from),
                         m_bulk.begin() + static_cast<std::ptrdiff_t>(to),
                         m_bulk.begin() + static_cast<std::ptrdiff_t>(pos + (to - from)));
    m_bulk_start[k] = static_cast<std::uint32_t>(pos);
    to = from;
  }
  m_bulk_start.back() = static_cast<std::uint32_t>(m_bulk.size());
  m_has_bulk = !m_bulk.empty();
  m_nodes.clear();
}

void Placed_label_index::add(Label_2D& label)
{
  Entry entry;
  std::int64_t i0, j0, i1, j1;
  if (!enter_(label, entry, i0, j0, i1, j1))
    return;
  for (std::int64_t i = i0; i <= i1; ++i)
    for (std::int64_t j = j0; j <= j1; ++j)
      file_(i, j, entry);
  if (m_nodes.size() >= std::max(fold_least, (m_bulk.size() + m_grid_head.size()) / 4))
    fold_chains_();
}

void Placed_label_index::add_all(const std::vector<Label_2D*>& labels)
{
  struct Placed {
    Entry entry;
    std::int64_t i0, j0, i1, j1;
  };
  if (!m_bulk.empty()) {
    // Laid out once per pass: later labels go one by one.
    for (Label_2D* label : labels)
      add(*label);
    return;
  }
  std::vector<Placed> in_array;
  in_array.reserve(labels.size());
  for (Label_2D* label : labels) {
    Placed p;
    if (!enter_(*label, p.entry, p.i0, p.j0, p.i1, p.j1))
      continue;
    if (in_grid_(p.i0, p.j0, p.i1, p.j1)) {
      in_array.push_back(p);
      continue;
    }
    for (std::int64_t i = p.i0; i <= p.i1; ++i)
      for (std::int64_t j = p.j0; j <= p.j1; ++j)
        file_(i, j, p.entry);
  }
  // Counted, then filled cell by cell, each cell in the order of adding.
  for (const Placed& p : in_array)
    for (std::int64_t j = p.j0; j <= p.j1; ++j)
      for (std::int64_t i = p.i0; i <= p.i1; ++i)
        ++m_bulk_start[grid_cell_(i, j) + 1];
  for (std::size_t k = 1; k < m_bulk_start.size(); ++k) {
    m_block_entries[block_of_(k - 1)] += m_bulk_start[k];
    m_bulk_start[k] += m_bulk_start[k - 1];
  }
  m_bulk.resize(m_bulk_start.back());
  m_has_bulk = !m_bulk.empty();
  std::vector<std::uint32_t> next(m_bulk_start.begin(), m_bulk_start.end() - 1);
  for (const Placed& p : in_array)
    for (std::int64_t j = p.j0; j <= p.j1; ++j)
      for (std::int64_t i = p.i0; i <= p.i1; ++i)
        m_bulk[next[grid_cell_(i, j)]++] = p.entry;
}

bool Placed_label_index::is_held_(const Label_2D& label) const
{
  // A copied label carries the stamp of the one it was copied from: the
  // held entry must be this very label.
  return label.m_index_pass == m_pass && label.m_index_order < m_held.size() &&
         m_held[label.m_index_order] == &label;
}

void Placed_label_index::remove(Label_2D& label)
{
  if (!is_held_(label))
    return;
  m_held[label.m_index_order] = nullptr;
  --m_held_count;
  label.m_index_pass = 0;
}

inline bool Placed_label_index::is_current_(const Entry& entry) const
{
  return m_held[entry.order] != nullptr;
}

template <bool bulk, typename On_entry>
inline void Placed_label_index::for_each_in_array_cell_(std::size_t k,
                                                        const On_entry& on_entry) const
{
  if (bulk)
    for (std::uint32_t b = m_bulk_start[k]; b < m_bulk_start[k + 1]; ++b)
      on_entry(m_bulk[b]);
  for (std::uint32_t n = m_grid_head[k]; n != no_node; n = m_nodes[n].next)
    on_entry(m_nodes[n]);
}

template <bool bulk, typename On_entry>
void Placed_label_index::for_each_in_cell_(std::int64_t i, std::int64_t j,
                                           const On_entry& on_entry) const
{
  if (in_grid_(i, j, i, j)) {
    for_each_in_array_cell_<bulk>(grid_cell_(i, j), on_entry);
    return;
  }
  if (m_cells.empty())
    return;
  auto found = m_cells.find(key(i, j));
  if (found != m_cells.end())
    for (const Entry& entry : found->second)
      on_entry(entry);
}

template <bool bulk, typename On_entry>
void Placed_label_index::for_each_in_row_(std::int64_t j, std::int64_t i0, std::int64_t i1,
                                          const On_entry& on_entry) const
{
  // [a, b]: the part of the row in the array, walked by index; the cells
  // left and right of it are looked up by key.
  std::int64_t a = i1 + 1, b = i1;
  if (j >= m_grid_j0 && j < m_grid_j0 + m_grid_rows) {
    a = std::max(i0, m_grid_i0);
    b = std::min(i1, m_grid_i0 + m_grid_columns - 1);
    if (a <= b) {
      const std::size_t row = grid_cell_(a, j);
      for (std::size_t k = row, end = row + static_cast<std::size_t>(b - a); k <= end; ++k)
        for_each_in_array_cell_<bulk>(k, on_entry);
    }
  }
  if (m_cells.empty())
    return;
  for (std::int64_t i = i0; i <= std::min(a - 1, i1); ++i)
    for_each_in_cell_<bulk>(i, j, on_entry);
  for (std::int64_t i = std::max(b + 1, i0); i <= i1; ++i)
    for_each_in_cell_<bulk>(i, j, on_entry);
}

template <typename On_entry>
void Placed_label_index::for_each_held_(const On_entry& on_entry) const
{
  for (std::size_t order = 0; order < m_held.size(); ++order)
    if (Label_2D* label = m_held[order])
      on_entry(make_entry_(*label, order));
}

template <bool bulk, typename On_entry>
void Placed_label_index::for_each_near_(const Geometry::Envelope_2D& e,
                                        const On_entry& on_entry) const
{
  // The envelope is the entry's own copy; whether it is still held is
  // left to on_entry, which reads it only for the entries it may take.
  auto consider = [&](const Entry& entry) {
    // The tests in one branch, not one each: whether a near entry meets
    // the envelope, and on which side it misses it, follows no pattern
    // the processor could learn, and a branch a test made a pass placing
    // 10,000 point labels some 3 % slower.
    const Geometry::Envelope_2D& f = entry.envelope;
    if (!f.is_empty() & !e.is_empty() &
        ((f.xmax < e.xmin) | (f.xmin > e.xmax) | (f.ymax < e.ymin) | (f.ymin > e.ymax)))
      return;
    on_entry(entry);
  };
  std::int64_t i0, j0, i1, j1;
  if (!cell_range(e, i0, j0, i1, j1)) {
    for_each_held_(consider);
    return;
  }
  m_asked = e;
  m_asked_i0 = i0;
  m_asked_j0 = j0;
  m_asked_i1 = i1;
  m_asked_j1 = j1;
  for (const Entry& entry : m_everywhere)
    consider(entry);
  for (std::int64_t j = j0; j <= j1; ++j)
    for_each_in_row_<bulk>(j, i0, i1, consider);
}

Label_2D* Placed_label_index::first(const Geometry::Envelope_2D& e, Label_test test) const
{
  // The earliest accepted label, whatever the order the cells are walked
  // in: an entry is asked about only while it is earlier than the best
  // found so far, so a label met in several cells is taken once, and no
  // list of the near entries is gathered and sorted.
  std::uint64_t best_order = std::numeric_limits<std::uint64_t>::max();
  Label_2D* best = nullptr;
  auto take = [&](const Entry& entry) {
    if (entry.order >= best_order)
      return;
    Label_2D* label = m_held[entry.order];
    if (label && test(*label)) {
      best_order = entry.order;
      best = label;
    }
  };
  if (m_has_bulk)
    for_each_near_<true>(e, take);
  else
    for_each_near_<false>(e, take);
  return best;
}

// Inlined, as least_in_array_ below, into the minimum scale: a search
// of a pass's labels walks a few cells, and the calls' set-up cost as much
// as the cells.
template <bool bulk, typename On_entry>
[[gnu::always_inline]] inline bool
Placed_label_index::nearest_in_array_(const Geometry::Point_2D& c0, double reach, double k,
                                      std::int64_t ci, std::int64_t cj, double& least_term,
                                      Walked& walked, On_entry on_entry) const
{
  // The bounds' cells in the array (array columns and rows): no filed
  // entry is elsewhere.
  const std::int64_t c_lo = std::max<std::int64_t>(m_bounds_i0 - m_grid_i0, 0);
  const std::int64_t c_hi = std::min(m_bounds_i1 - m_grid_i0, m_grid_columns - 1);
  const std::int64_t r_lo = std::max<std::int64_t>(m_bounds_j0 - m_grid_j0, 0);
  const std::int64_t r_hi = std::min(m_bounds_j1 - m_grid_j0, m_grid_rows - 1);
  if (c_lo > c_hi || r_lo > r_hi)
    return true;
  const double cell = m_cell_size;
  const auto columns = static_cast<std::size_t>(m_grid_columns);
  // The walk's state is its own (the least term, the rectangle, the
  // callable's copy), not the caller's through references: a write of the
  // least could then change anything read through one, and every entry
  // would read c0, h0 and k again.
  double least = least_term;
  Walked w{};
  const std::uint32_t* const heads = m_grid_head.data();
  const Entry* const nodes = m_nodes.data();
  const std::uint32_t* const bulk_start = m_bulk_start.data();
  const Entry* const bulk_entries = m_bulk.data();
  auto walk_cell = [&](std::size_t k) {
    if (bulk)
      for (std::uint32_t b = bulk_start[k], end = bulk_start[k + 1]; b < end; ++b)
        least = on_entry(bulk_entries[b], least);
    for (std::uint32_t n = heads[k]; n != no_node; n = nodes[n].next)
      least = on_entry(nodes[n], least);
  };
  auto row = [&](std::int64_t r, std::int64_t a, std::int64_t b) {
    const std::size_t start = static_cast<std::size_t>(r) * columns;
    for (std::int64_t c = std::max(a, c_lo), end = std::min(b, c_hi); c <= end; ++c)
      walk_cell(start + static_cast<std::size_t>(c));
  };
  auto column = [&](std::int64_t c, std::int64_t a, std::int64_t b) {
    for (std::int64_t r = std::max(a, r_lo), end = std::min(b, r_hi); r <= end; ++r)
      walk_cell(static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c));
  };
  auto done = [&](bool settled) {
    least_term = least;
    walked = w;
    return settled;
  };
  // Every cell of the walked rectangle that may hold entries has been
  // walked; it holds c0's cell and grows a row or column at a time on the
  // side nearest to c0, so that it stops as soon as the nearest label
  // found settles the result, with fewer cells than square rings. Columns
  // and rows outside the bounds hold nothing: a side that reached them has
  // no label beyond it, and one growing towards them from outside skips to
  // them.
  // A tighter first bound (from labels met elsewhere, such as those the
  // collision test read) would walk the same cells: which side grows next
  // depends on c0 and the rectangle alone, and no bound stops the walk
  // before the rectangle holds the circle round c0 of radius least term
  // times the widest reach over k. The label of the least term has its
  // centre in that circle, so by then it has been met and the result is
  // already the least term.
  // The rectangle starts as the two by two cells round c0's cell corner
  // nearest to c0, walked whole: c0 then stands at least half a cell from
  // each side, which settles most searches among the labels round it
  // without a step, whose choice of side (like the stop test after it)
  // the processor cannot foresee.
  {
    const std::int64_t cc = ci - m_grid_i0, cr = cj - m_grid_j0;
    const bool west = c0.x - static_cast<double>(ci) * cell < 0.5 * cell;
    const bool south = c0.y - static_cast<double>(cj) * cell < 0.5 * cell;
    w = Walked{west ? cc - 1 : cc, west ? cc : cc + 1, south ? cr - 1 : cr, south ? cr : cr + 1};
  }
  for (std::int64_t r = std::max(w.first_row, r_lo), end = std::min(w.last_row, r_hi); r <= end;
       ++r)
    row(r, w.first_column, w.last_column);
  const double none = std::numeric_limits<double>::infinity();
  const double per_distance = (1.0 - 1e-9) * k / reach;
  // c0's distance to each side of the rectangle; none for a side with no
  // label beyond it.
  auto left_side = [&] {
    return w.first_column <= c_lo ? none
                                  : c0.x - static_cast<double>(w.first_column + m_grid_i0) * cell;
  };
  auto right_side = [&] {
    return w.last_column >= c_hi ? none
                                 : static_cast<double>(w.last_column + 1 + m_grid_i0) * cell - c0.x;
  };
  auto lower_side = [&] {
    return w.first_row <= r_lo ? none : c0.y - static_cast<double>(w.first_row + m_grid_j0) * cell;
  };
  auto upper_side = [&] {
    return w.last_row >= r_hi ? none
                              : static_cast<double>(w.last_row + 1 + m_grid_j0) * cell - c0.y;
  };
  // A label filed beyond a side may lie up to the array's slack inside
  // it: its term is at least the slack's share less than the side's. The
  // share is added to the settled term, known a step earlier, rather than
  // taken off the distance, which the stop test waits for (the slack is
  // twice what the rounding needs, which covers the sum's own rounding).
  const double slack_term = m_grid_slack * per_distance;
  double left = left_side(), right = right_side(), below = lower_side(), above = upper_side();
  // The least term as it was one step back: the stop test below waits
  // only for the square roots and divisions of the cells walked before the
  // last step, while those of the last one are still being worked out. It
  // is at least the least term now, so it stops at most a step later, and
  // never before the least term is met.
  double settled = least;
  for (std::int64_t step = 0;; ++step) {
    const double nearest = std::min(std::min(left, right), std::min(below, above));
    if (nearest == none)
      return done(true);
    // A label not met has its centre outside the rectangle, at least
    // `nearest` from c0 (less a margin for rounding): its term is at least
    // that over the widest reach. Until a term is met the bound decides
    // nothing: with a huge k over a tiny reach it is itself infinite.
    if (settled != none && settled + slack_term <= nearest * per_distance)
      return done(true);
    settled = least;
    if (step == max_steps)
      return done(false);
    if (nearest == left) {
      w.first_column = std::min(w.first_column - 1, c_hi);
      column(w.first_column, w.first_row, w.last_row);
      left = left_side();
    } else if (nearest == right) {
      w.last_column = std::max(w.last_column + 1, c_lo);
      column(w.last_column, w.first_row, w.last_row);
      right = right_side();
    } else if (nearest == below) {
      w.first_row = std::min(w.first_row - 1, r_hi);
      row(w.first_row, w.first_column, w.last_column);
      below = lower_side();
    } else {
      w.last_row = std::max(w.last_row + 1, r_lo);
      row(w.last_row, w.first_column, w.last_column);
      above = upper_side();
    }
  }
}

template <bool bulk, typename On_entry>
double Placed_label_index::minscale_by_blocks_(const Geometry::Point_2D& c0, double reach, double k,
                                               std::int64_t ci, std::int64_t cj,
                                               const Walked& walked, double least_term,
                                               On_entry on_entry) const
{
  double least = least_term;
  const double cell = m_cell_size;
  // The bounds' cells in the array (array columns and rows): no entry is
  // elsewhere.
  const std::int64_t c_lo = std::max<std::int64_t>(m_bounds_i0 - m_grid_i0, 0);
  const std::int64_t c_hi = std::min(m_bounds_i1 - m_grid_i0, m_grid_columns - 1);
  const std::int64_t r_lo = std::max<std::int64_t>(m_bounds_j0 - m_grid_j0, 0);
  const std::int64_t r_hi = std::min(m_bounds_j1 - m_grid_j0, m_grid_rows - 1);
  if (c_lo > c_hi || r_lo > r_hi)
    return least;
  // From this distance on no label can lower the least term (the same
  // bound as the walked rectangle's, with the same margin for rounding);
  // infinite while there is none.
  auto limit = [&] { return least * reach / (k * (1.0 - 1e-9)); };
  // v's distance from the cells between lo and hi, whose labels may lie
  // up to the array's slack outside them.
  const double slack = m_grid_slack;
  auto gap = [slack](double v, double lo, double hi) {
    return std::max(0.0, std::max(lo - v, v - hi) - slack);
  };
  const double inverse = m_inverse_cell_size;
  // c0's cell in array columns and rows.
  const std::int64_t cc = ci - m_grid_i0, cr = cj - m_grid_j0;
  // The cells of rows r0 .. r1 and columns a0 .. a1 whose distance from c0
  // is below the limit, the walked rectangle left out.
  auto walk = [&](std::int64_t r0, std::int64_t r1, std::int64_t a0, std::int64_t a1) {
    for (std::int64_t r = r0; r <= r1; ++r) {
      const double dy = gap(c0.y, static_cast<double>(r + m_grid_j0) * cell,
                            static_cast<double>(r + 1 + m_grid_j0) * cell);
      const double L = limit();
      if (dy >= L)
        continue;
      std::int64_t a = a0, b = a1;
      if (std::isfinite(L)) {
        // The row's cells within the circle of radius L round c0, found
        // as cell_ files a coordinate: the rounded ends hold every
        // coordinate between the exact ones.
        const double w = std::sqrt(L * L - dy * dy);
        const double lo = std::floor((c0.x - w) * inverse) - static_cast<double>(m_grid_i0);
        const double hi = std::floor((c0.x + w) * inverse) - static_cast<double>(m_grid_i0);
        if (lo > static_cast<double>(a))
          a = static_cast<std::int64_t>(lo);
        if (hi < static_cast<double>(b))
          b = static_cast<std::int64_t>(hi);
      }
      const std::size_t row = static_cast<std::size_t>(r * m_grid_columns);
      auto cells = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t c = from; c <= to; ++c)
          for_each_in_array_cell_<bulk>(row + static_cast<std::size_t>(c), [&](const Entry& entry) {
            least = on_entry(entry, least);
          });
      };
      if (r < walked.first_row || r > walked.last_row) {
        cells(a, b);
      } else {
        cells(a, std::min(b, walked.first_column - 1));
        cells(std::max(a, walked.last_column + 1), b);
      }
    }
  };
  auto visit = [&](std::int64_t x, std::int64_t y) {
    if (m_block_entries[static_cast<std::size_t>(y * m_block_columns + x)] == 0)
      return;
    const std::int64_t a0 = std::max(x * block_side, c_lo);
    const std::int64_t a1 = std::min(x * block_side + block_side - 1, c_hi);
    const std::int64_t r0 = std::max(y * block_side, r_lo);
    const std::int64_t r1 = std::min(y * block_side + block_side - 1, r_hi);
    const double x0 = static_cast<double>(a0 + m_grid_i0) * cell;
    const double x1 = static_cast<double>(a1 + 1 + m_grid_i0) * cell;
    const double y0 = static_cast<double>(r0 + m_grid_j0) * cell;
    const double y1 = static_cast<double>(r1 + 1 + m_grid_j0) * cell;
    const double dx = gap(c0.x, x0, x1), dy = gap(c0.y, y0, y1);
    if (std::sqrt(dx * dx + dy * dy) < limit())
      walk(r0, r1, a0, a1);
  };
  const std::int64_t x_lo = c_lo / block_side, x_hi = c_hi / block_side;
  const std::int64_t y_lo = r_lo / block_side, y_hi = r_hi / block_side;
  // c0's block, perhaps outside the array; rings of blocks that miss the
  // bounds are not walked.
  const std::int64_t bx = floor_div(cc, block_side), by = floor_div(cr, block_side);
  const std::int64_t first = std::max(std::max<std::int64_t>(0, std::max(x_lo - bx, bx - x_hi)),
                                      std::max(y_lo - by, by - y_hi));
  for (std::int64_t d = first;; ++d) {
    const std::int64_t xa = std::max(bx - d, x_lo), xb = std::min(bx + d, x_hi);
    for (const std::int64_t y : {by - d, by + d}) {
      if (y >= y_lo && y <= y_hi)
        for (std::int64_t x = xa; x <= xb; ++x)
          visit(x, y);
      if (d == 0)
        break;
    }
    for (const std::int64_t x : {bx - d, bx + d}) {
      if (d == 0 || x < x_lo || x > x_hi)
        continue;
      for (std::int64_t y = std::max(by - d + 1, y_lo); y <= std::min(by + d - 1, y_hi); ++y)
        visit(x, y);
    }
    if (bx - d <= x_lo && bx + d >= x_hi && by - d <= y_lo && by + d >= y_hi)
      return least;
    // A label not met has its centre outside the square of blocks walked,
    // which holds c0.
    const double x0 = static_cast<double>((bx - d) * block_side + m_grid_i0) * cell;
    const double x1 = static_cast<double>((bx + d + 1) * block_side + m_grid_i0) * cell;
    const double y0 = static_cast<double>((by - d) * block_side + m_grid_j0) * cell;
    const double y1 = static_cast<double>((by + d + 1) * block_side + m_grid_j0) * cell;
    if (std::min(std::min(c0.x - x0, x1 - c0.x), std::min(c0.y - y0, y1 - c0.y)) - slack >= limit())
      return least;
  }
}

template <typename On_entry>
[[gnu::always_inline]] inline double
Placed_label_index::least_in_array_(const Geometry::Point_2D& c0, double reach, double k,
                                    std::int64_t ci, std::int64_t cj, double least,
                                    On_entry on_entry) const
{
  Walked walked;
  if (m_has_bulk) {
    if (!nearest_in_array_<true>(c0, reach, k, ci, cj, least, walked, on_entry))
      least = minscale_by_blocks_<true>(c0, reach, k, ci, cj, walked, least, on_entry);
  } else if (!nearest_in_array_<false>(c0, reach, k, ci, cj, least, walked, on_entry)) {
    least = minscale_by_blocks_<false>(c0, reach, k, ci, cj, walked, least, on_entry);
  }
  return least;
}

inline double Placed_label_index::Term_fold::operator()(const Entry& entry, double least) const
{
  const double t = term_(entry, c0, h0, k);
  // The tests of a term that lowers the least, less `t < least`, which
  // the minimum settles (the least first: std::min keeps it unless the
  // term is less, as a minimum scale that is not a number stays).
  const bool counts = (t > 0.0) & (class_cut == nullptr || !(t > class_cut[entry.order]));
  return std::min(least, counts ? t : std::numeric_limits<double>::infinity());
}

inline bool Placed_label_index::search_cell_(const Geometry::Point_2D& c0, double reach, double k,
                                             std::int64_t& ci, std::int64_t& cj) const
{
  return m_cell_size != 0.0 && std::isfinite(c0.x) && std::isfinite(c0.y) && reach != 0.0 &&
         k > 0.0 && !m_bounds.is_empty() && m_bounds_cells_known && cell_(c0.x, ci) &&
         cell_(c0.y, cj);
}

double Placed_label_index::minscale(const Footprint& footprint, const Geometry::Point_2D& size,
                                    double minscale, double k) const
{
  if (m_held_count == 0)
    return minscale;
  // Nearly every search of a pass meets an index whose labels are all
  // still held and in the array: it goes straight to the array's walk,
  // with none of the other paths' set-up.
  const Geometry::Point_2D c0 = footprint.envelope.get_center();
  const double h0 = 0.5 * size.length();
  const double reach = h0 + m_max_half_diagonal;
  std::int64_t ci, cj;
  if (m_held_count == m_held.size() && m_cells.empty() && m_everywhere.empty() &&
      search_cell_(c0, reach, k, ci, cj)) {
    const double none = std::numeric_limits<double>::infinity();
    // From none, or the class's own minimum scale.
    const double least =
        least_in_array_(c0, reach, k, ci, cj, minscale == 0.0 ? none : minscale,
                        Term_fold{c0, h0, k, m_cuts ? m_class_cut.data() : nullptr});
    return least == none ? minscale : least;
  }
  return minscale_elsewhere_(footprint, size, minscale, k);
}

double Placed_label_index::minscale_elsewhere_(const Footprint& footprint,
                                               const Geometry::Point_2D& size, double minscale,
                                               double k) const
{
  const Geometry::Point_2D c0 = footprint.envelope.get_center();
  const double h0 = 0.5 * size.length();
  double result = minscale;
  // What a term must be below to lower the result: the result, or
  // anything finite while it is 0 (none).
  double below = result == 0.0 ? std::numeric_limits<double>::infinity() : result;
  // Whether the entry's term would lower the result, and then that term:
  // visibility_minscale_term_by_halves with its tests folded into three.
  // A term of no reach or not finite fails `t < below`, one of none fails
  // `t > 0`, as does every term when k is not above 0; one above its
  // class's minimum scale fails the last.
  // Whether a term is not above its label's class cut: always, with no
  // class cut held, and then the cuts are not read.
  const bool cuts = m_cuts;
  const double* const class_cut = m_class_cut.data();
  auto within_cut = [cuts, class_cut](const Entry& entry, double t) {
    return !cuts || !(t > class_cut[entry.order]);
  };
  auto lowers = [&](const Entry& entry, double& t) {
    t = term_(entry, c0, h0, k);
    return t > 0.0 && t < below && within_cut(entry, t);
  };
  auto take = [&](const Entry& entry) {
    double t;
    if (lowers(entry, t))
      result = below = t;
  };
  // Near neighbours are found in rings of cells round c0's cell: once
  // rings 0 to d are done, every neighbour not met has its centre at least
  // d cells away, so its term is at least d cells k / (d0 / 2 + the largest
  // diagonal / 2). A label far from every other one goes on in boxes c0 +-
  // R of doubling R, by the same argument.
  const double reach = h0 + m_max_half_diagonal;
  std::int64_t ci, cj;
  if (!search_cell_(c0, reach, k, ci, cj)) {
    for_each_held_(take);
    return result;
  }
  const std::int64_t bi0 = m_bounds_i0, bj0 = m_bounds_j0, bi1 = m_bounds_i1, bj1 = m_bounds_j1;
  // The term is worked out from the entry's own copy first: whether the
  // label is still held is a read elsewhere in memory, needed only by the
  // few entries that would lower the result.
  auto held = [&](const Entry& entry) {
    double t;
    if (lowers(entry, t) && is_current_(entry))
      result = below = t;
  };
  for (const Entry& entry : m_everywhere)
    held(entry);
  // The array searches take the same tests by value, each answering the
  // least term with the entry's: they keep what they read in registers.
  const Label_2D* const* const held_labels = m_held.data();
  auto held_term = [c0, h0, k, within_cut, held_labels](const Entry& entry, double least) {
    const double t = term_(entry, c0, h0, k);
    return t > 0.0 && t < least && within_cut(entry, t) && held_labels[entry.order] != nullptr
               ? t
               : least;
  };
  // While every label added is still held under its order (none taken
  // out or added again), every filed entry counts, and the array searches
  // fold each entry's term into `below` (Term_fold). Otherwise they take
  // `held_term`, which reads whether the label is held only for a term
  // that would lower the result. `below` is infinite for none, which the
  // searches take as such.
  const double none = std::numeric_limits<double>::infinity();
  // A label not met by rings 0 to d has its centre outside their square
  // (the cell of its centre holds it): at least c0's distance to the
  // square's nearest side, less the filing's slack and a margin for
  // rounding.
  auto unmet_distance = [&](std::int64_t d) {
    const double x0 = static_cast<double>(ci - d) * m_cell_size;
    const double x1 = static_cast<double>(ci + d + 1) * m_cell_size;
    const double y0 = static_cast<double>(cj - d) * m_cell_size;
    const double y1 = static_cast<double>(cj + d + 1) * m_cell_size;
    const double side =
        std::min(std::min(c0.x - x0 - filing_slack(x0), x1 - filing_slack(x1) - c0.x),
                 std::min(c0.y - y0 - filing_slack(y0), y1 - filing_slack(y1) - c0.y));
    return side * (1.0 - 1e-9);
  };
  // A side of a ring whose cells all lie at least `distance` from c0 holds
  // no label that could lower the result (the same bound, side by side):
  // the ring's nearer sides are walked, the farther ones skipped. The
  // distance is to the cells' side at `edge`, where labels may lie the
  // filing's slack nearer.
  auto beyond = [&](double distance, double edge) {
    return result != 0.0 && result <= (distance - filing_slack(edge)) * (1.0 - 1e-9) * k / reach;
  };
  // With every filed entry in the array, the search grows a rectangle of
  // cells there, walked by index, and goes on block by block beyond it;
  // otherwise ring by ring, then in boxes.
  if (m_cells.empty()) {
    if (m_held_count == m_held.size())
      below = least_in_array_(c0, reach, k, ci, cj, below,
                              Term_fold{c0, h0, k, cuts ? class_cut : nullptr});
    else
      below = least_in_array_(c0, reach, k, ci, cj, below, held_term);
    // `below` starts as the result, or infinite for none (0), and only
    // ever takes a term that lowers it.
    return below == none ? result : below;
  }
  for (std::int64_t d = 0; d <= max_ring; ++d) {
    const std::int64_t i0 = std::max(ci - d, bi0), i1 = std::min(ci + d, bi1);
    const double cell = m_cell_size;
    // Only the ring's cells inside the bounds hold labels.
    const double below_edge = static_cast<double>(cj - d + 1) * cell;
    const double above_edge = static_cast<double>(cj + d) * cell;
    const double left_edge = static_cast<double>(ci - d + 1) * cell;
    const double right_edge = static_cast<double>(ci + d) * cell;
    if (cj - d >= bj0 && (d == 0 || !beyond(c0.y - below_edge, below_edge)))
      for_each_in_row_<true>(cj - d, i0, i1, held);
    if (d > 0 && cj + d <= bj1 && !beyond(above_edge - c0.y, above_edge))
      for_each_in_row_<true>(cj + d, i0, i1, held);
    const bool left = ci - d >= bi0 && (d == 0 || !beyond(c0.x - left_edge, left_edge));
    const bool right = d > 0 && ci + d <= bi1 && !beyond(right_edge - c0.x, right_edge);
    for (std::int64_t j = std::max(cj - d + 1, bj0);
         (left || right) && j <= std::min(cj + d - 1, bj1); ++j) {
      if (left)
        for_each_in_cell_<true>(ci - d, j, held);
      if (right)
        for_each_in_cell_<true>(ci + d, j, held);
    }
    const bool everything = ci - d <= bi0 && ci + d >= bi1 && cj - d <= bj0 && cj + d >= bj1;
    if (everything || (result != 0.0 && result <= unmet_distance(d) * k / reach))
      return result;
  }
  for (double R = 2.0 * static_cast<double>(max_ring) * m_cell_size;; R *= 2.0) {
    const Geometry::Envelope_2D box(c0.x - R, c0.y - R, c0.x + R, c0.y + R);
    const bool everything = box.contains(m_bounds);
    std::int64_t i0, j0, i1, j1;
    // The box's cells inside the bounds, unless there are more of them
    // than labels to walk instead.
    bool by_cells = cell_range(box, i0, j0, i1, j1, std::numeric_limits<std::int64_t>::max());
    if (by_cells) {
      i0 = std::max(i0, bi0);
      j0 = std::max(j0, bj0);
      i1 = std::min(i1, bi1);
      j1 = std::min(j1, bj1);
      by_cells = i0 > i1 || j0 > j1 ||
                 static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) <=
                     4.0 * static_cast<double>(m_held.size()) + 64.0;
    }
    if (!by_cells) {
      for_each_held_(take);
      return result;
    }
    for (std::int64_t j = j0; j <= j1; ++j)
      for_each_in_row_<true>(j, i0, i1, held);
    // A label not met lies outside the box as its ends rounded, the
    // filing's slack of them nearer.
    const double reached = R - filing_slack(std::max(std::abs(c0.x), std::abs(c0.y)) + R);
    if (everything || (result != 0.0 && result <= reached * (1.0 - 1e-9) * k / reach))
      return result;
  }
}

} // namespace Labeling
} // namespace Wexo_ostrel
