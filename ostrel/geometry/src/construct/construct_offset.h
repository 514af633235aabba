// The offset of one geometry. Each path becomes a ring (an open path runs
// out along itself and back), the ring is offset vertex by vertex with the
// join, and the loops that short segments and tight corners create are
// cut out at the crossings next to the construction segments marked bad.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/point_2d.h"
#include "index/quad_tree_impl.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Progress_tracker;

class Construct_offset {
public:
  static std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                           double distance, Operator_offset::Join_type join,
                                           double bevel_ratio, double flatten_error,
                                           Progress_tracker* progress);

  struct Graphic_point {
    // left_out: a bad segment of an open path whose loop could not be cut;
    // the near side's runs end before it and start again after it.
    // deferred: a bad segment of a ring's second try whose cut waits.
    enum : int { bad = 0x100, end = 0x200, far_side = 0x400, left_out = 0x800, deferred = 0x1000 };
    double x = 0.0, y = 0.0;
    int next = -1, prev = -1;
    int flags = 0;
    Graphic_point() = default;
    Graphic_point(double px, double py, int f = 0) : x(px), y(py), flags(f) {}
    Point_2D xy() const { return Point_2D(x, y); }
  };

private:
  Construct_offset(double distance, Operator_offset::Join_type join, double bevel_ratio,
                   double flatten_error, Progress_tracker* progress)
      : m_progress(progress), m_distance(distance), m_flatten_error(flatten_error), m_join(join),
        m_bevel_ratio(bevel_ratio)
  {
  }

  std::shared_ptr<Geometry> construct_offset_(const std::shared_ptr<Geometry>& geometry);
  void offset_path_(const Multi_path& mp, int path, Multi_path& result);
  bool build_offset_();
  Graphic_point build_point_(const Graphic_point& v, double radius, double angle) const;
  void add_point_(const Graphic_point& p);
  void add_point_(const Graphic_point& p, int input_index, int depth = 0);
  void add_part_(Multi_path& result, int first, int count) const;
  // Steps of a flattened arc of the given sweep: at most a quarter turn
  // each, so that no corner point runs off towards infinity.
  int arc_steps_(double sweep) const;
  void add_detour_(const Graphic_point& o, const Graphic_point& o2, const Graphic_point& at);
  // Which of the near-side runs of an open path's repaired ring are kept:
  // the runs as cut, or only their stretches no nearer the path than the
  // distance.
  enum class Near_side { as_cut, at_distance };
  void add_near_side_(Multi_path& result, Near_side keep);
  void add_run_(Multi_path& result, int first, int count, Near_side part);
  void build_path_tree_();
  bool remove_bad_segs_fast_();
  bool keeps_turn_() const;
  bool clear_of_joins_() const;
  bool within_one_sweep_() const;
  // Whether holds is true of one of the regions swept on the way out; only
  // those that could hold within, where it is given.
  bool any_swept_region_(const std::function<bool(const std::vector<Point_2D>&)>& holds,
                         const Envelope_2D* within) const;
  int delete_closed_seg_(int bad);
  // A segment of the ring by the node it ends at, the steps from the bad
  // segment to it and its box.
  struct Closed_seg_ {
    int node = -1, steps = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  };
  struct Closed_pair_ {
    int u = -1, w = -1, span = 0, back_steps = 0;
    Point_2D x;
  };
  void push_closed_seg_(std::vector<Closed_seg_>& segs, int node, int steps);
  // The nearest pair that crosses among those of span above settled and at
  // most upto, the one nearest behind among those of its span.
  void find_closed_pair_(int settled, int upto, Closed_pair_& best);
  // Whether u's segment crosses w's where they may be joined, and where.
  bool closed_intersection_(int u, int w, Point_2D& x) const;
  bool defers_(int bad, const Closed_pair_& pair);
  void apply_closed_intersection_(const Closed_pair_& pair);
  void step_();

  Progress_tracker* m_progress;
  double m_distance;
  double m_flatten_error;
  Operator_offset::Join_type m_join;
  double m_bevel_ratio;
  int m_steps = 0;
  // The paths are offset scaled by 2^m_scale_exp, and their offsets scaled
  // back: 0 but for paths of tiny or huge scale.
  int m_scale_exp = 0;
  // An open path's ring may leave a loop uncut: only its near side is kept,
  // where the construction segment can be left out of the runs.
  bool m_open = false;
  // The second try of an open path whose cuts left no near side: loops are
  // cut only where two near-side segments cross, and bad points of the far
  // side are passed over.
  bool m_near_only = false;
  // The ring of an open path left as built, loops and all: only its
  // stretches at the distance are kept.
  bool m_uncut = false;
  // Segments whose end point has one of these flags take no part in a cut.
  int m_refused = Graphic_point::bad;
  // The second try of a ring the cuts lost: cuts that would keep only
  // loops still to be cut wait for them.
  bool m_defer = false;
  // Bad points of this try left out, each searched once.
  int m_left_out = 0;
  // Nodes still on the ring being cut.
  int m_live = 0;
  // The open path being offset, and a tree over its segments, built only
  // when a try left loops uncut: such runs are trimmed against it.
  std::vector<Point_2D> m_path;
  std::unique_ptr<Quad_tree_impl> m_path_tree;
  std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> m_path_query;
  std::vector<std::pair<double, double>> m_near_stretches;
  Dynamic_array<Graphic_point, 10> m_in;
  Dynamic_array<Graphic_point, 10> m_out;
  double m_alpha = 0.0;
  double m_beta = 0.0;
  // Scratch of the crossing search, kept across bad segments.
  std::vector<Closed_seg_> m_back_segs, m_ahead_segs;
  std::vector<const Closed_seg_*> m_seg_order, m_open_back, m_open_ahead;
};

} // namespace Geometry
} // namespace Wexo_ostrel
