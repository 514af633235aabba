// The planar buffer of one geometry: the polygon of all points within a
// distance of it, or for areas and a negative distance the area shrunk by
// it. Every shape is reduced to closed paths whose left-side offset is a ring
// of offset segments joined by arcs from one precomputed circle template; a
// planar simplify under the winding rule turns the self-overlapping rings
// into clean polygons. Narrow dents that the offset cannot reach are filled
// before offsetting, so that they make no vertices. Polygon parts and
// polyline paths are merged by the union operator, and by one cleanup at a
// finer tolerance where the band is only a few dozen tolerances wide; the
// circles of a multipoint that meet others by a planar simplify over each
// batch of neighbouring groups of them.
#pragma once

#include "overlay/chain_stash.h"
#include "geometry/dynamic_array.h"
#include "geometry/geometry.h"
#include "geometry/geometry_cursor.h"
#include "geometry/line.h"
#include "geometry/point_2d.h"
#include "geometry/progress_tracker.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Polygon;
class Polyline;
class Spatial_reference;

class Geometry_cursor_for_polygon;
class Geometry_cursor_for_polyline;

class Bufferer {
public:
  // The buffer polygon of the geometry. A NaN or 0 deviation means 1e-5 of
  // |distance|, any other is cut to half of it; a vertex bound below 1
  // means 96 vertices in a full circle, below 12 means 12. A null geometry,
  // a negative deviation or a distance that is not finite raises
  // Invalid_argument_exception "Geometry::Bufferer::Buffer".
  static std::shared_ptr<Geometry>
  Buffer(const std::shared_ptr<Geometry>& geometry, double distance,
         const std::shared_ptr<Spatial_reference>& spatial_reference, double max_deviation,
         int max_vertex_in_complete_circle, Progress_tracker* progress_tracker);

private:
  friend class Geometry_cursor_for_polygon;
  friend class Geometry_cursor_for_polyline;
  // The dent filter's test looks at one ring before it is offset.
  friend class Bufferer_dent_filter_probe;
  // The cleanup's test takes raw offset rings as the buffer makes them.
  friend class Bufferer_raw_rings_probe;

  // A closed path copied for offsetting: its coordinates with the links of
  // a cycle, so that vertices can be dropped in place.
  struct Ring {
    std::vector<Point_2D> xy;
    std::vector<int> next;
    std::vector<int> prev;
    // Working storage of the offsetting: the unit direction of each step.
    std::vector<Point_2D> direction;
    int first = -1;
    int count = 0;
    void remove(int v);
  };

  // The working arrays kept on the thread from one buffer to the next.
  struct Kept {
    Ring ring;
  };

  Bufferer();
  ~Bufferer();
  Bufferer(const Bufferer&) = delete;
  Bufferer& operator=(const Bufferer&) = delete;

  std::shared_ptr<Geometry> buffer_();
  std::shared_ptr<Geometry> buffer_point_();
  std::shared_ptr<Polygon> buffer_point_(const Point_2D& point);
  std::shared_ptr<Geometry> buffer_envelope_();
  std::shared_ptr<Geometry> buffer_multi_point_();
  // The indices of the centres whose circles may meet, group after group,
  // each group closed by -1.
  std::vector<int> circle_groups_(const std::vector<Point_2D>& centers) const;
  // The clockwise hull of a group of centres that lie so close together
  // all over it that the union of their circles is the hull grown by the
  // distance, to the small tolerance; empty for any other group.
  std::vector<Point_2D> dense_group_hull_(const std::vector<Point_2D>& centers, const int* members,
                                          int count) const;
  // The two ends of a dense group whose centres lie along one line, where
  // its circles' union is their segment grown by the distance; else none.
  std::vector<Point_2D> dense_group_segment_(const std::vector<Point_2D>& points) const;
  // How far the union of a dense group's circles may fall short of its
  // hull or segment grown by the distance (a tenth of the small
  // tolerance), and the spacing of centres that keeps it so.
  double dense_scallop_depth_() const { return 0.1 * m_small_tolerance; }
  double dense_cover_radius_() const;
  // The cleanup tolerance of a line's, a multipoint's or a polygon's
  // buffer, less than the small tolerance at distances below 46 of it.
  void set_thin_band_cleanup_tolerance_();
  std::shared_ptr<Geometry> buffer_polyline_();
  std::shared_ptr<Geometry> buffer_polyline_path_(const Multi_path& polyline, int path,
                                                  bool filter);
  std::shared_ptr<Geometry> buffer_polygon_();
  std::shared_ptr<Geometry> buffer_flat_rings_(const Polygon& polygon);
  // True when some ring passes twice through one vertex.
  static bool has_ring_touching_itself_(const Polygon& polygon);
  std::shared_ptr<Polygon> buffer_polygon_impl_(const Polygon& polygon, int first, int end);
  void buffer_closed_path_(const Multi_path& geometry, int path, Multi_path& destination,
                           bool filter, int dir);
  // The offset ring of the closed path in m_ring.xy.
  void buffer_ring_(Multi_path& destination, bool filter, int dir);
  std::shared_ptr<Polygon> buffer_convex_path_(const Multi_path& multi_path, int path);
  std::shared_ptr<Polygon> buffer_cleanup_(const std::shared_ptr<Multi_path>& geometry);
  // planar_simplify with the small tolerance and plane-sweep cracking,
  // isolated stretches kept out of it.
  std::shared_ptr<Geometry> simplify_(const std::shared_ptr<const Multi_path>& geometry,
                                      bool winding);
  std::shared_ptr<Geometry> generalize_in_runs_(const std::shared_ptr<Geometry>& polyline);
  std::shared_ptr<Geometry> prepare_polyline_(const std::shared_ptr<Geometry>& polyline);
  // The pieces of a thin band's buffer merged by one cleanup at its
  // tolerance, where the union operator would snap at the small one.
  std::shared_ptr<Geometry> merge_thin_pieces_(Geometry_cursor& pieces);
  void union_pieces_(const std::shared_ptr<Geometry_cursor>& pieces,
                     std::shared_ptr<Geometry>& out);

  void filter_ring_close_points_(Ring& ring) const;
  bool is_gap_(const Point_2D& a, const Point_2D& b, const Point_2D& c) const;
  // Drops the vertices of narrow dents on the side away from the offset
  // (the right of the walk in direction dir), which no disc of radius r
  // rolling along the left side can reach.
  void filter_path_(Ring& ring, int dir);
  bool joins_run_(const Point_2D& a, const Point_2D& b, const Point_2D& n) const;
  // Replaces the dent between the anchor a and b by at most one vertex.
  void collapse_run_(Ring& ring, int a, int b, int dir);

  void add_circle_(Multi_path& destination, const Point_2D& center);
  void add_join_(Multi_path& destination, const Point_2D& center, const Point_2D& from,
                 const Point_2D& to, bool start_path, bool add_end_point);
  void generate_circle_template_();
  // The template direction k that v follows clockwise, when v lies clearly
  // between it and the next; false near either.
  bool template_sector_(const Point_2D& v, int& k) const;
  // Whether v lies clearly inside template sector k, as template_sector_
  // tells it.
  bool in_template_sector_(const Point_2D& v, int k) const;
  int calc_n_(int min_n) const;
  // The crossings of segments a0a1 and b0b1, the one crossing in hit.
  int intersect_offsets_(const Point_2D& a0, const Point_2D& a1, const Point_2D& b0,
                         const Point_2D& b1, Point_2D& hit);

  bool is_degenerate_geometry_(const Geometry& geometry) const;
  bool is_degenerate_path_(const Multi_path& multi_path, int path) const;
  std::shared_ptr<Polygon> set_weak_simple_(const std::shared_ptr<Polygon>& polygon) const;
  std::shared_ptr<Polygon> set_strong_simple_(const std::shared_ptr<Polygon>& polygon) const;
  std::shared_ptr<Polygon> empty_polygon_() const;
  // Called for every vertex written; the tracker hears of every 1024th.
  void progress_()
  {
    if ((++m_progress_counter & 1023) == 0)
      geometry_progress(&m_progress_tracker);
  }

  std::shared_ptr<Geometry> m_geometry;
  int m_geometry_type = 0;
  Progress_tracker m_progress_tracker;
  int m_max_vertex_in_complete_circle = 96;
  std::shared_ptr<Spatial_reference> m_spatial_reference;
  double m_tolerance = 0.0;
  double m_small_tolerance = 0.0;
  // The tolerance the rings are cleaned up at: the small one, less for a
  // buffer less than a few dozen of it wide.
  double m_cleanup_tolerance = 0.0;
  double m_filter_tolerance = 0.0;
  double m_max_deviation = -1.0;
  double m_distance = 0.0;
  double m_abs_distance = 0.0;
  double m_abs_distance_reversed = 0.0;
  double m_circle_template_step = -1.0;
  // The direction the last join ended in, with what template_sector_ said
  // of it.
  struct Sector {
    Point_2D v;
    int k = 0;
    bool found = false;
    bool valid = false;
  };
  Sector m_last_sector;
  Dynamic_array<Point_2D, 10> m_circle_template;
  // Template vertices nearer than this to a join's ends are left out.
  double m_close_to_ends = 0.0;
  Line m_line_1;
  Line m_line_2;
  std::vector<Point_2D> m_intersection_points;
  int m_progress_counter = 0;
  bool m_b_polyline_prepared_with_simplify = false;
  Ring m_ring;
  // Keeps the stretches of the rings that meet nothing out of the cleanup's
  // simplify.
  Chain_stash m_chain_stash;
  // The last cleanup's result when its rings were found not to touch
  // themselves, so that the final check need not look at it again.
  std::shared_ptr<Geometry> m_untouched_result;
};

} // namespace Geometry
} // namespace Wexo_ostrel
