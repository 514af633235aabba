// Simplicity under three rule sets (planar, OGC and the feature rules of the
// simplify operator), with the reason and the vertices of the first fault.
// One helper object runs the checks in a fixed order over one geometry; the
// clustering sweep sorts the vertices once and the later checks reuse that
// order.
#pragma once

#include "topology/non_simple_result.h"
#include "index/treap.h"

#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;
class Progress_tracker;
class Spatial_reference;

class OperatorSimplifyLocalHelper {
public:
  // Verdicts: −1 unknown (cached state only), 0 not simple, 1 weakly simple,
  // 2 strongly simple.
  static int is_simple_planar(const Geometry& geometry,
                              const std::shared_ptr<Spatial_reference>& sr, bool force,
                              Non_simple_result* result, Progress_tracker* tracker);
  static int is_simple_OGC(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                           bool force, Non_simple_result* result, Progress_tracker* tracker);
  // Reads the geometry's cached verdict unless forced, and stores the new one.
  static int is_simple_as_feature(const Geometry& geometry,
                                  const std::shared_ptr<Spatial_reference>& sr, bool force,
                                  Non_simple_result* result, Progress_tracker* tracker);

  // Simplify under the feature rules: the input itself when nothing needs to
  // be done, else a new geometry marked strongly simple. force ignores the
  // cached verdict.
  static std::shared_ptr<Geometry> SimplifyAsFeature(const std::shared_ptr<Geometry>& geometry,
                                                     const std::shared_ptr<Spatial_reference>& sr,
                                                     bool force, Progress_tracker* tracker);
  static std::shared_ptr<Geometry> simplify_OGC(const std::shared_ptr<Geometry>& geometry,
                                                const std::shared_ptr<Spatial_reference>& sr,
                                                bool force, Progress_tracker* tracker);

private:
  enum class Rules { planar, ogc, feature };

  OperatorSimplifyLocalHelper(const Geometry& geometry,
                              const std::shared_ptr<Spatial_reference>& sr, int known_simple_result,
                              Progress_tracker* tracker, bool ogc);

  static int is_simple_(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                        bool force, Non_simple_result* result, Progress_tracker* tracker,
                        Rules rules);

  int _IsSimplePlanarImpl();
  int _MultiPointIsSimpleAsFeature();
  int _PolylineIsSimpleAsFeature();

  std::shared_ptr<Geometry> _MultiPointSimplifyAsFeature();
  std::shared_ptr<Geometry> _PolylineSimplifyAsFeature();
  std::shared_ptr<Geometry> _SimplifyPlanar();
  // A polygon of one small ring of straight xy segments that simplify would
  // rebuild vertex for vertex: the circles and areas of a few vertices that
  // graphics build one at a time skip the edit shape.
  bool is_small_ring_left_as_it_is_() const;
  // A larger lone ring of positive area, far from the tolerance, that is
  // simple by one of two cheap tests: it winds once clockwise around its
  // vertices' mean, each vertex a step of less than a right angle on from
  // the one before (circles, buffers, sectors, outlines traced around a
  // centre), or its segments all keep clear of each other but at their
  // shared vertices, as a grid of cells finds (outlines traced from a map).
  // Cracking and clustering would find nothing to do, and the rebuild
  // gives it back vertex for vertex.
  bool is_large_ring_left_as_it_is_() const;
  // One path of three or more straight xy vertices: the rings the two
  // tests above may leave as they are.
  bool is_lone_plain_ring_() const;
  // The early answers both rule sets share: empty, point, envelope, segment;
  // null when the geometry needs the rule set's own work.
  static std::shared_ptr<Geometry> simplify_trivial_(const std::shared_ptr<Geometry>& geometry,
                                                     const std::shared_ptr<Spatial_reference>& sr,
                                                     bool force, Progress_tracker* tracker,
                                                     bool ogc);

  bool _CheckStructure();
  bool _CheckDegenerateSegments(bool test_z);
  bool _CheckClustering();
  bool _CheckCracking();
  bool _CheckCrackingBrute();
  bool _CheckCrackingPlanesweep();
  bool check_self_intersections_polyline_planar_();
  bool _TestToleranceDistance(int vertex1, int vertex2) const;

  // Polygon rings.
  bool _CheckSelfIntersections();
  bool process_bunch_for_self_intersection_test_(const std::vector<int>& bunch);
  int _CheckValidRingOrientation();
  bool process_bunch_for_ring_orientation_test_(const std::vector<int>& bunch);
  bool check_self_intersections_polygons_OGC_();

  int compare_vertices_(int event1, int event2, bool with_paths) const;
  int _CompareVerticesMultiPoint(int a, int b) const;

  void set_result_(int reason, int first, int second);
  bool is_polygon_() const { return m_geometry.get_geometry_type() == Geometry::enum_polygon; }
  // Ring neighbours of a vertex, the closing segment included.
  int next_in_path_(int vertex) const;
  int prev_in_path_(int vertex) const;

  class ClusterTestComparator;
  class Ring_orientation_test_comparator;
  friend class ClusterTestComparator;
  friend class Ring_orientation_test_comparator;

  // An upward edge of the ring-orientation sweep: the segment between its
  // lower and upper vertex; reversed when the ring runs downward along it.
  struct Sweep_edge {
    int lower;
    int upper;
    int ring;
    bool reversed;
  };
  double sweep_edge_x_(const Sweep_edge& edge, double y) const;

  const Geometry& m_geometry;
  const Multi_path_impl* m_multi_path = nullptr;
  std::shared_ptr<Spatial_reference> m_sr;
  double m_tolerance = 0.0;
  double m_conservative_tolerance = 0.0;
  int m_known_simple_result = -1;
  bool m_ogc = false;
  bool m_planar = false;
  Progress_tracker* m_tracker = nullptr;
  Non_simple_result m_result;

  std::vector<Point_2D> m_xy;
  std::vector<int> m_sorted_events;
  std::vector<int> m_path_of_vertex;
  Treap m_treap;

  std::vector<Sweep_edge> m_edges;
  std::vector<int> m_free_edges;
  std::vector<int> m_node1;
  std::vector<int> m_node2;
  std::vector<signed char> m_ring_flags;
  std::vector<int> m_ring_parent;
  std::vector<int> m_new_nodes;
  int m_unknown_rings = 0;
  double m_sweep_y = 0.0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
