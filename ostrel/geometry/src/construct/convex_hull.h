// The online convex hull: points are inserted one at a time into a
// clockwise vertex sequence kept in a treap, so that the edge a new point
// sees is found by a search down the tree; vertices that stop being strict
// clockwise turns are removed. Also the robust convexity test of a path.
#pragma once

#include "geometry/multi_point.h"
#include "geometry/point_2d.h"
#include "index/treap.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_path;
class Multi_vertex_geometry;
class Polygon;
class Progress_tracker;

class Convex_hull {
public:
  // Merging mode: add_geometry, then get_bounding_geometry.
  Convex_hull();
  Convex_hull(const Convex_hull&) = delete;
  Convex_hull& operator=(const Convex_hull&) = delete;

  // The hull of a geometry of at least two vertices, as a polygon whose
  // ring copies the hull vertices with their attributes.
  static std::shared_ptr<Polygon> construct(const Multi_vertex_geometry& geometry);
  // The hull of n >= 2 points: their indices in hull order into out (room
  // for n); returns the count.
  static int construct(const Point_2D* points, int n, int* out);

  // A geometry that is neither multi-vertex, segment, envelope nor point
  // raises "invalid shape type".
  void add_geometry(const Geometry& geometry);
  std::shared_ptr<Polygon> get_bounding_geometry() const;

  static bool is_path_convex(const Multi_path& multi_path, int path, Progress_tracker* progress);

  // The hull's vertices in clockwise order, as treap nodes (-1 past the
  // ends); a node's vertex index is its place among the points added.
  int get_first() const { return m_tree.get_first(-1); }
  int get_last() const { return m_tree.get_last(-1); }
  int get_next(int node) const { return m_tree.get_next(node); }
  int get_prev(int node) const { return m_tree.get_prev(node); }
  int get_vertex_index(int node) const { return m_tree.get_element(node); }
  const Point_2D& get_xy(int node) const { return xy_(node); }
  int get_point_count() const { return m_tree.size(-1); }

  // The rotating-calipers walk over the antipodal vertex pairs of a hull.
  // next() is true while a pair (p, q) is ready; get_current_support is the
  // vertex that moved last. The hull must not change during the walk.
  class Antipodal_pairs_iterator {
  public:
    explicit Antipodal_pairs_iterator(const Convex_hull& hull);
    bool next();
    int get_vertex_handle_p() const { return p_; }
    int get_vertex_handle_q() const { return q_; }
    int get_current_support() const { return support_; }

  private:
    enum class Step {
      initialize,
      increment_p,
      increment,
      increment_q,
      parallel_q,
      parallel_p,
      done
    };
    int next_(int node) const;
    int prev_(int node) const;
    double area_(int a, int b, int c) const;
    bool run_step_();
    void done_();

    const Convex_hull& hull_;
    int p_ = -1;
    int q_ = -1;
    int support_ = -1;
    double m_area_;
    Step step_;
    // Moves of p so far: a walk over a degenerate hull (one point, or all
    // on a line) would otherwise offer its pairs forever.
    long long p_moves_ = 0;
  };
  Antipodal_pairs_iterator get_Antipodal_pairs_iterator() const
  {
    return Antipodal_pairs_iterator(*this);
  }

private:
  explicit Convex_hull(const Point_2D* points);

  const Point_2D& xy_(int node) const;
  int add_point_(const Point_2D& p, int element);
  int tree_hull_(const Point_2D& p, int element);
  int walk_(const Point_2D& p, int from, int to, bool forward);
  int append_(int element) { return m_tree.add_biggest_element(element, -1); }

  Treap m_tree;
  const Point_2D* m_points = nullptr;
  // Merging mode: every accepted point, with its attributes.
  std::vector<Point_2D> m_merged_xy;
  Multi_point m_merged;
};

} // namespace Geometry
} // namespace Wexo_ostrel
