// Finds the pairs of 2D envelopes that intersect within a tolerance, among
// one set (red-red) or between a red and a blue set, one pair per call of
// next, so a caller can stop early. Large sets are swept top-down in y; a set
// of fewer than 10 envelopes is compared by brute force.
//
// The envelopes active at the sweep line are kept per colour either in a
// flat list of x extents, scanned whole by each new envelope, or in an
// offline-dynamic interval tree. The flat list is several times faster while
// few envelopes are active at once (segments of a line, say); a walk over the
// sorted end points counts the scan work beforehand, and sets whose
// envelopes overlap in y so much that the scans would grow quadratic, or a
// NaN tolerance, take the tree. Both report the same pairs, in another
// order.
//
// Envelopes are numbered in the order they were added; the handles are those
// numbers. An empty envelope, or one with a bound that is NaN or reversed,
// is stored (the numbering stays the caller's) but never pairs: it has no
// place in the sweep order. An infinite tolerance widens every envelope over
// the whole plane, one with an infinite bound included (where the widened
// bound would be inf - inf), so that every envelope that pairs at all pairs
// with every other. A negative tolerance would shrink an envelope past its
// own size, so that it ended before it started; no caller means one, and it
// is refused.
//
// The arrays of both colours outlive the intersector: its destructor hands
// them to a per-thread slot (two colours of at most 20 MB each, without the
// interval trees), where the next intersector on the thread takes them, so
// that the cracker's one sweep per call does not fault in fresh pages. A
// colour holds about 170 bytes a segment; the bound keeps the arrays of an
// operand of 100,000 segments, whose fresh pages were a fifth of a relate
// of two such polygons and made it grow faster than its sweep.
#pragma once

#include "index/index_multi_dc_list.h"
#include "index/interval_tree_impl.h"

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope_2D_intersector_impl {
public:
  Envelope_2D_intersector_impl();
  ~Envelope_2D_intersector_impl();
  Envelope_2D_intersector_impl(const Envelope_2D_intersector_impl&) = delete;
  Envelope_2D_intersector_impl& operator=(const Envelope_2D_intersector_impl&) = delete;

  // Invalid_argument_exception for a negative tolerance.
  void set_tolerance(double tolerance);

  // Red-red mode: one set.
  void start_construction();
  void add_envelope(int element, const Envelope_2D& envelope);
  void end_construction();

  // Red-blue mode: two sets; ending one construction while the other set is
  // unchanged sweeps again with the other set's stored end points.
  void start_red_construction();
  void add_red_envelope(int element, const Envelope_2D& envelope);
  void end_red_construction();
  void start_blue_construction();
  void add_blue_envelope(int element, const Envelope_2D& envelope);
  void end_blue_construction();

  // True when a new pair is available through the handles.
  bool next();
  // The red envelope of the pair; in red-red mode the one swept later.
  int get_handle_a() const { return m_envelope_handle_a; }
  // The blue envelope of the pair (red-red mode: the other red one).
  int get_handle_b() const { return m_envelope_handle_b; }

  const Envelope_2D& get_red_envelope(int index) const
  {
    return m_red.envelopes[static_cast<size_t>(index)];
  }
  const Envelope_2D& get_blue_envelope(int index) const
  {
    return m_blue.envelopes[static_cast<size_t>(index)];
  }
  int get_red_element(int index) const { return m_red.elements[index]; }
  int get_blue_element(int index) const { return m_blue.elements[index]; }

private:
  enum class State {
    none,
    initialize,
    initialize_red_blue,
    initialize_red,
    initialize_blue,
    sweep,
    iterate,
    sweep_red_blue,
    iterate_red,
    iterate_blue,
    sweep_brute_force,
    iterate_brute_force,
    sweep_red_blue_brute_force,
    iterate_red_blue_brute_force,
    sweep_flat
  };

  // An end point with its key, as the sort of the end points moves them.
  struct Keyed_end {
    double key;
    int end;
  };

  // An active envelope of the flat sweep.
  struct Active_box {
    double xmin;
    double xmax;
    int index;
  };

  // What one colour owns for the sweep.
  struct Colour {
    std::unique_ptr<Interval_tree_impl> tree;
    std::shared_ptr<Interval_tree_impl::Interval_tree_iterator_impl> iterator;
    std::vector<Envelope_2D> envelopes;
    Dynamic_array<int, 10> elements;
    Dynamic_array<int, 10> sorted_end_indices;
    std::vector<double> sorted_keys;   // the keys of sorted_end_indices, in order
    std::vector<Keyed_end> keyed_ends; // the sort's work lists
    std::vector<Keyed_end> keyed_spread;
    std::vector<int> bucket_starts;
    double tolerance = 0; // the tolerance the keys were made with
    int queued_list = -1;
    Dynamic_array<int, 10> queued_nodes;
    int sweep_index = -1;
    bool prepared = false;   // sorted ends match the current set
    bool tree_ready = false; // the interval tree holds the current set
    // Flat sweep: the x extents of the tops not yet met, in sweep order
    // from the last.
    std::vector<Active_box> top_boxes;
    // Flat sweep: the active envelopes' x extents and indices, apart so that
    // the scans compare several extents at once.
    std::vector<double> active_xmin;
    std::vector<double> active_xmax;
    std::vector<int> active_index;
    std::vector<int> active_slot; // flat sweep: position in the active lists by index
    int count() const { return static_cast<int>(envelopes.size()); }
    // Empties the colour, keeping the capacity of its arrays, and drops its
    // tree; the bytes it still holds.
    std::size_t clear_for_reuse();
  };
  // The most bytes of one colour's arrays a thread keeps: a 100,000-segment
  // operand's, with the slack of the arrays' growth.
  static constexpr std::size_t max_kept_colour_bytes_ = 20u << 20;

  static bool is_usable_(const Envelope_2D& e) { return e.xmin <= e.xmax && e.ymin <= e.ymax; }
  bool pair_test_(const Envelope_2D& a, const Envelope_2D& b) const;
  static void sort_ends_(Colour& c);

  void reset_();
  void start_(Colour& c);
  void add_(bool open, Colour& c, int element, const Envelope_2D& envelope);
  void end_colour_(bool& adding, State other_new, State self_new);
  void prepare_(Colour& c);
  void rewind_(Colour& c);
  void begin_tree_(Colour& c);
  // Of the two next end points (descending keys, given by position in the
  // sorted ends), the red one goes first on a higher key, and on a tie
  // unless it is a bottom and the blue one a top: tops before bottoms, so
  // that touching envelopes pair. Inline: it runs once per end point.
  bool red_goes_first_(int red_pos, int blue_pos) const
  {
    const double kr = m_red.sorted_keys[static_cast<size_t>(red_pos)];
    const double kb = m_blue.sorted_keys[static_cast<size_t>(blue_pos)];
    if (kr != kb)
      return kr > kb;
    return (m_red.sorted_end_indices[red_pos] & 1) != 0 ||
           (m_blue.sorted_end_indices[blue_pos] & 1) == 0;
  }
  bool flat_sweep_pays_(bool red_red) const;
  void begin_sweep_(bool red_red);
  void begin_flat_(Colour& c);
  bool sweep_flat_();
  void delete_queue_(Colour& c);
  void flush_queue_(Colour& c);
  void queue_(Colour& c, int index);
  bool end_run_();

  bool step_();
  bool initialize_();
  bool initialize_red_blue_();
  bool initialize_one_(bool red);
  bool sweep_();
  bool iterate_with_red_(Colour& queried, State sweep);
  bool iterate_();
  bool sweep_red_blue_();
  bool sweep_colour_(bool red);
  bool iterate_red_();
  bool iterate_blue_();
  bool sweep_brute_force_();
  bool iterate_brute_force_();
  bool sweep_red_blue_brute_force_();
  bool iterate_red_blue_brute_force_();

  double m_tolerance = 0;
  int m_envelope_handle_a = -1;
  int m_envelope_handle_b = -1;
  Colour m_red;
  Colour m_blue;
  Index_multi_dc_list m_queued_lists;
  bool m_b_adding_red = false;
  bool m_b_adding_blue = false;
  bool m_b_adding = false;
  bool m_b_done = true;
  State m_function = State::none;
  // The flat sweep: one colour in red-red mode; the envelope whose top end
  // point is scanning the other colour's active list, and where it is.
  bool m_b_flat_red_red = false;
  Colour* m_scan_self = nullptr;
  Colour* m_scan_other = nullptr;
  int m_scan_index = -1;
  size_t m_scan_pos = 0;
  double m_scan_xmin = 0;
  double m_scan_xmax = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
