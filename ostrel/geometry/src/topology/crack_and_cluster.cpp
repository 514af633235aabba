// The alternation of clustering, close point filtering and cracking.
#include "topology/crack_and_cluster.h"

#include "topology/clusterer.h"
#include "topology/crack_history.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"

#include "geometry/geometry_exception.h"
#include "geometry/progress_tracker.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Every vertex position, path by path, with the path sizes.
void take_positions(const Edit_shape& shape, std::vector<Point_2D>& xy, std::vector<int>& sizes)
{
  xy.clear();
  sizes.clear();
  for (int g = shape.get_first_geometry(); g != -1; g = shape.get_next_geometry(g))
    for (int path = shape.get_first_path(g); path != -1; path = shape.get_next_path(path)) {
      const int n = shape.get_path_size(path);
      sizes.push_back(n);
      int v = shape.get_first_vertex(path);
      for (int k = 0; k < n; ++k, v = shape.get_next_vertex(v))
        xy.push_back(shape.get_xy(v));
    }
}

} // namespace

bool Crack_and_cluster::execute(Edit_shape& shape, double tolerance, Progress_tracker* tracker)
{
  shape.check_no_curves_(); // cracking and clustering handle straight segments only
  const double cluster_t = cluster_tolerance(tolerance);
  const double crack_t = crack_tolerance(tolerance);
  const double test_t = needs_cracking_tolerance(tolerance);
  const int limit = iteration_limit(shape.get_total_point_count());
  const bool points = shape.has_point_features();
  bool changed = false;
  // After the first round, each clustering, test and crack pass looks only
  // at what the round before changed.
  Crack_history history(shape);
  // A crack can split a segment at a contact with a vertex just beyond the
  // cluster tolerance of the segment's own end, at a point within it: the
  // clustering that goes out from that end takes the new vertex back, and
  // where two such splits lie opposite each other about the end, as about
  // the crossing of a shrunk star's offsets, their mean is the end itself.
  // The round then leaves the shape exactly as it found it, and every later
  // round would do the same. From such a round on, the shape clusters by
  // reciprocal nearest neighbours, which merges each new vertex with the
  // one it was cut for.
  bool reciprocal = false;
  std::vector<Point_2D> before_crack;
  std::vector<int> before_sizes;
  std::vector<Point_2D> now;
  std::vector<int> now_sizes;
  for (int i = 0;; ++i) {
    if (i > limit)
      throw_internal_error_exception("crack_and_cluster_iteration_exceeded");
    if (reciprocal)
      changed |= Clusterer::execute_reciprocal(shape, cluster_t);
    else
      changed |= Clusterer::execute_non_reciprocal(shape, cluster_t, &history);
    changed |= shape.filter_close_points(cluster_t, true) != 0;
    if (!reciprocal && i > 0) {
      take_positions(shape, now, now_sizes);
      reciprocal = now == before_crack && now_sizes == before_sizes;
    }
    if (!points && i > 0) {
      const Cracker::Test test = Cracker::needs_cracking_since(shape, test_t, history, tracker);
      if (test == Cracker::Test::clear)
        return changed;
      if (test == Cracker::Test::unordered) {
        // A vertex at a NaN position, which NaN or infinite input leaves:
        // such input has no planar form, and the shape is emptied, as
        // simplification empties a geometry it cannot sweep.
        shape.remove_all_paths();
        return true;
      }
    }
    if (!reciprocal) {
      if (i > 0) {
        std::swap(before_crack, now);
        std::swap(before_sizes, now_sizes);
      } else {
        take_positions(shape, before_crack, before_sizes);
      }
    }
    if (!Cracker::execute(shape, crack_t, tracker, &history))
      return changed;
    changed = true;
    geometry_progress(tracker);
  }
}

bool Crack_and_cluster::non_empty_points_need_to_cluster(double tolerance, const Point& p1,
                                                         const Point& p2)
{
  double t = cluster_tolerance(tolerance);
  return Clusterer::is_cluster_candidate(p1.get_x(), p1.get_y(), p2.get_x(), p2.get_y(), t * t);
}

Point Crack_and_cluster::cluster_non_empty_points(const Point& p1, const Point& p2, double weight_1,
                                                  int rank_1, double weight_2, int rank_2)
{
  if (rank_1 > rank_2)
    return p1;
  Point out;
  double w;
  int r;
  Clusterer::merge_vertices(p1, p2, weight_1, rank_1, weight_2, rank_2, out, w, r);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
