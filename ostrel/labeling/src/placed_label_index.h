// The settled labels of one placement pass in a grid of map cells, so that
// the collision test of a candidate looks only at labels near it. It
// answers as a walk over the labels in the order they were added would:
// with the earliest matching label, so the pass's obstacle record and its
// results do not depend on the grid. One index serves one pass on one
// thread.
#pragma once

#include "family_pool.h"
#include "label_2d.h"
#include "labeling/label_class_impl.h"

#include <cmath>
#include <cstdint>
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
// The same from what it reads of q: its footprint's centre, half its text
// diagonal and its class's minimum scale, with h0 half of d0.
// Inline: the minimum scale search works it out for every entry it meets.
inline double visibility_minscale_term_by_halves(const Geometry::Point_2D& c0, double h0,
                                                 const Geometry::Point_2D& centre, double h,
                                                 double q_minscale, double k)
{
  const double reach = h0 + h;
  // Two labels without size never touch.
  if (reach == 0.0)
    return 0.0;
  const double t = (centre - c0).length() / reach * k;
  if (t == 0.0 || !std::isfinite(t))
    return 0.0;
  if (q_minscale != 0.0 && t > q_minscale)
    return 0.0;
  return t;
}
inline double visibility_minscale_term(const Geometry::Point_2D& c0, double d0,
                                       const Geometry::Point_2D& centre, double d,
                                       double q_minscale, double k)
{
  return visibility_minscale_term_by_halves(c0, 0.5 * d0, centre, 0.5 * d, q_minscale, k);
}

class Placed_label_index {
public:
  // A test of a label for first(): it refers to the caller's callable,
  // which outlives the call, and is made and dropped without a call of
  // its own, where a std::function would manage its target.
  class Label_test {
  public:
    template <typename Test>
    Label_test(const Test& test) // NOLINT(google-explicit-constructor): any test converts
        : m_test(&test), m_call([](const void* t, const Label_2D& label) {
            return static_cast<bool>((*static_cast<const Test*>(t))(label));
          })
    {
    }
    bool operator()(const Label_2D& label) const { return m_call(m_test, label); }

  private:
    const void* m_test;
    bool (*m_call)(const void*, const Label_2D&);
  };

  // The arrays of the index come from the pool (an engine's), where they
  // wait for the next engine once it goes, with their pages; without one
  // from the heap.
  Placed_label_index() = default;
  explicit Placed_label_index(Family_block_pool* pool);

  // cell_size in map units; 0 or less keeps every label in one cell. The
  // cells over `likely` (where most labels will be, may be empty) are kept
  // in a plain array, the cells grown (up to four times) for a wide area
  // until at most 1024 a side cover it; labels elsewhere still find their
  // cells.
  void clear(double cell_size, const Geometry::Envelope_2D& likely = Geometry::Envelope_2D());
  void add(Label_2D& label);
  // Room for `labels` more labels added one by one, each in a cell or two,
  // so that a pass that places them grows its lists once instead of at
  // every doubling.
  void reserve(std::size_t labels);
  // As add for each, in their order, right after clear: the labels settled
  // before a pass, laid out once, contiguous for the searches.
  void add_all(const std::vector<Label_2D*>& labels);
  void remove(Label_2D& label);
  // The earliest added label, still held, whose envelope meets e and that
  // the test accepts; null for none. The test answers from the label
  // alone: it may be asked about the near labels in any order, later ones
  // too.
  Label_2D* first(const Geometry::Envelope_2D& e, Label_test test) const;
  // calc_label_visiblity_minscale over the held labels, looking outwards
  // from the label only as far as a nearer neighbour could still be.
  double minscale(const Footprint& footprint, const Geometry::Point_2D& size, double minscale,
                  double k) const;

private:
  // 48 bytes: what a search reads of an entry, which it reads together.
  // The index holds an entry for each cell a label is in, and the
  // searches of a large pass wait on how many of them stay in the caches
  // (an entry twice the size made a pass of 10,000 labels 7 % slower). The
  // chained entries of a cell lie wherever their labels were added (until
  // the next fold lays them out cell by cell).
  struct Entry {
    // What the searches read of the label, copied when it is added (a
    // held label keeps its footprint and family for the pass), so that a
    // search reads the entry alone. A minimum scale works out the centre
    // from it, as the label's own test does.
    Geometry::Envelope_2D envelope;
    // Half the text diagonal, the share of the label in a minimum scale's
    // reach.
    double half_diagonal;
    // Labels of one pass are counted in 32 bits: each takes far more than
    // a few bytes of memory. The label is m_held[order] while it is held
    // (and null once it is not), and its class cut m_class_cut[order].
    std::uint32_t order;
    // The next entry of the same array cell in m_nodes (no_node for none);
    // unused elsewhere.
    std::uint32_t next;
  };
  static_assert(sizeof(Entry) == 48, "an entry holds no padding");
  static Entry make_entry_(Label_2D& label, std::uint64_t order);
  // The entry's term in a minimum scale of a label centred at c0 with half
  // diagonal h0: every search works it out the same way.
  static double term_(const Entry& entry, const Geometry::Point_2D& c0, double h0, double k)
  {
    return (entry.envelope.get_center() - c0).length() / (h0 + entry.half_diagonal) * k;
  }
  using Cell_key = std::uint64_t;

  Cell_key key(std::int64_t i, std::int64_t j) const;
  bool is_held_(const Label_2D& label) const;
  // The cell of one coordinate; false when it is not finite or too large.
  bool cell_(double v, std::int64_t& i) const;
  bool cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0, std::int64_t& j0,
                  std::int64_t& i1, std::int64_t& j1) const;
  bool cell_range(const Geometry::Envelope_2D& e, std::int64_t& i0, std::int64_t& j0,
                  std::int64_t& i1, std::int64_t& j1, std::int64_t most) const;

  bool is_current_(const Entry& entry) const;
  // The walks below take `bulk` false only while nothing is laid out in
  // bulk (m_has_bulk): the searches of a pass with no labels settled
  // before it then skip the bulk ranges without asking at every cell.
  // The entries of the cell (i, j), held or not.
  template <bool bulk, typename On_entry>
  void for_each_in_cell_(std::int64_t i, std::int64_t j, const On_entry& on_entry) const;
  // The same for the array cell k.
  template <bool bulk, typename On_entry>
  void for_each_in_array_cell_(std::size_t k, const On_entry& on_entry) const;
  // The same for the cells (i0 .. i1, j), the array's part walked by index.
  template <bool bulk, typename On_entry>
  void for_each_in_row_(std::int64_t j, std::int64_t i0, std::int64_t i1,
                        const On_entry& on_entry) const;
  // Every held entry, once each, in their order.
  template <typename On_entry>
  void for_each_held_(const On_entry& on_entry) const;
  // The entries whose envelope meets e, held or not (a label in several
  // cells comes once per cell); every held entry when e covers too many
  // cells.
  template <bool bulk, typename On_entry>
  void for_each_near_(const Geometry::Envelope_2D& e, const On_entry& on_entry) const;

  double m_cell_size = 0.0;
  // 1 / m_cell_size (0 with no cells), by which cell_ multiplies.
  double m_inverse_cell_size = 0.0;
  // Half the largest text diagonal (pixels) of the labels added.
  double m_max_half_diagonal = 0.0;
  Geometry::Envelope_2D m_bounds;
  // The cells of m_bounds, kept as labels are added; unknown once a label
  // in the bounds has no cells (a coordinate too large).
  std::int64_t m_bounds_i0 = 0, m_bounds_j0 = 0, m_bounds_i1 = -1, m_bounds_j1 = -1;
  bool m_bounds_cells_known = true;
  std::uint64_t m_next_order = 0;
  // This pass's stamp on the labels it adds (unique over every index), so
  // that a label's own record of its order is read only in its pass.
  std::uint64_t m_pass = 0;
  // Files the entry under the cell (i, j): in the array when it covers it,
  // else in m_cells.
  void file_(std::int64_t i, std::int64_t j, const Entry& entry);

  // The order, bookkeeping and cell range of a label being added; false
  // when it is kept apart (in m_everywhere) instead.
  bool enter_(Label_2D& label, Entry& entry, std::int64_t& i0, std::int64_t& j0, std::int64_t& i1,
              std::int64_t& j1);
  bool in_grid_(std::int64_t i0, std::int64_t j0, std::int64_t i1, std::int64_t j1) const;
  std::size_t grid_cell_(std::int64_t i, std::int64_t j) const;

  std::int64_t m_grid_i0 = 0, m_grid_j0 = 0, m_grid_columns = 0, m_grid_rows = 0;
  // How far a label filed beyond a side of the array's cells may lie
  // inside it, for every side the array's searches take: their labels are
  // all filed in its cells, and a side beyond the array lies beyond the
  // array's own far side.
  double m_grid_slack = 0.0;
  // Array cells: the entries of add_all and of the folds, cell by cell
  // (cell k holds m_bulk[m_bulk_start[k] .. m_bulk_start[k + 1])), then
  // those added one by one since, newest first, in a chain through m_nodes
  // starting at m_grid_head[k]. Every cell's entries share these few arrays, kept from
  // pass to pass: adding allocates nothing once they have grown, and an
  // empty cell costs a search two reads of small contiguous arrays.
  static constexpr std::uint32_t no_node = 0xffffffffu;
  Block_vector<std::uint32_t> m_bulk_start;
  Block_vector<Entry> m_bulk;
  // !m_bulk.empty(), kept as one flag: each search asks it once.
  bool m_has_bulk = false;
  Block_vector<std::uint32_t> m_grid_head;
  Block_vector<Entry> m_nodes;
  // Once the chained entries outgrow a core's cache, they are folded into
  // the bulk arrays (each cell's bulk entries, then its chained ones), so
  // that the searches read a cell's entries one after another instead of
  // waiting on each link to come from memory. A fold waits for the
  // chained entries to reach a quarter of the bulk entries and cells
  // together: its work is at most five times the entries it folds, a
  // bounded cost a label.
  void fold_chains_();
  // The bulk entries the labels announced by reserve would fill.
  std::size_t m_bulk_room = 0;
  // How many entries were filed in each block of block_side by block_side
  // array cells (removed labels still count): a minimum scale searching
  // far steps over empty blocks whole.
  static constexpr std::int64_t block_side = 8;
  Block_vector<std::uint32_t> m_block_entries;
  std::int64_t m_block_columns = 0;
  std::size_t block_of_(std::size_t k) const;
  // For an index whose filed entries are all in the array, the
  // minimum-scale search round c0's cell (ci, cj), walked by index: in a
  // rectangle of cells grown side by side (its array columns and rows in
  // `walked`), true when it settles the least term; then block by block
  // beyond that rectangle. `least_term` is the least term found so far,
  // infinite for none; each step answers it. on_entry(entry, least)
  // answers the least term with the entry's: it and the walk hold what
  // they read by value, so that the least term stays in a register.
  struct Walked {
    std::int64_t first_column, last_column, first_row, last_row;
  };
  // An entry's term folded into the least term, while every filed entry
  // counts: the select of a term that lowers it (whether one does turns on
  // a square root and a division; a branch on it, taken a few times a
  // search in no order a predictor could learn, was mispredicted only once
  // they were done). class_cut is m_class_cut's data, null with none held.
  struct Term_fold {
    Geometry::Point_2D c0;
    double h0, k;
    const double* class_cut;
    double operator()(const Entry& entry, double least) const;
  };
  // c0's cell (ci, cj), where the searches by cell can run for a label of
  // that reach: cells are set, the bounds' cells known, c0 finite and in
  // range, the reach not 0 and k above 0.
  bool search_cell_(const Geometry::Point_2D& c0, double reach, double k, std::int64_t& ci,
                    std::int64_t& cj) const;
  // minscale where labels were taken out, lie outside the array or apart.
  double minscale_elsewhere_(const Footprint& footprint, const Geometry::Point_2D& size,
                             double minscale, double k) const;
  template <bool bulk, typename On_entry>
  bool nearest_in_array_(const Geometry::Point_2D& c0, double reach, double k, std::int64_t ci,
                         std::int64_t cj, double& least_term, Walked& walked,
                         On_entry on_entry) const;
  template <bool bulk, typename On_entry>
  double minscale_by_blocks_(const Geometry::Point_2D& c0, double reach, double k, std::int64_t ci,
                             std::int64_t cj, const Walked& walked, double least_term,
                             On_entry on_entry) const;
  // Both, in the array's layout: the least term from `least` on.
  template <typename On_entry>
  double least_in_array_(const Geometry::Point_2D& c0, double reach, double k, std::int64_t ci,
                         std::int64_t cj, double least, On_entry on_entry) const;
  std::unordered_map<Cell_key, std::vector<Entry>> m_cells;
  // By order: the label while it is held under that order, else null (an
  // order is given once, so a slot never holds another label).
  Block_vector<Label_2D*> m_held;
  std::size_t m_held_count = 0;
  // By order, once a label whose class has a minimum scale is added (until
  // then empty, and m_cuts false): that minimum scale, infinite for none;
  // a term above it does not count. Most views have none, and their
  // searches read nothing of it.
  Block_vector<double> m_class_cut;
  bool m_cuts = false;
  // Labels whose envelope is not finite or spans too many cells.
  std::vector<Entry> m_everywhere;
  // The envelope the last collision search worked out cells for, and
  // those cells; empty for none.
  mutable Geometry::Envelope_2D m_asked;
  mutable std::int64_t m_asked_i0 = 0, m_asked_j0 = 0, m_asked_i1 = -1, m_asked_j1 = -1;
};

} // namespace Labeling
} // namespace Wexo_ostrel
