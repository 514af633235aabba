// Cuts a polyline (the cuttee) by another (the cutter) into pieces, each
// labelled with the side of the cutter it lies on. Both go into one edit
// shape that is cracked and clustered, so every meeting of the two is a
// shared vertex; the cut events found there, ordered along the cuttee,
// drive one walk that splits the cuttee where it crosses the cutter (and
// where it touches it, when asked).
#pragma once

#include "topology/edit_shape.h"
#include "operators/operator_cut_local.h"

#include "geometry/dynamic_array.h"
#include "geometry/point_2d.h"

#include <limits>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Line;
class Polyline;

class Cutter {
public:
  using Cut_pair = Operator_cut_local::Cut_pair;

  // One meeting of a cuttee segment and a cutter segment, each named by
  // its start vertex. Parameters are 0 or 1 (the shape is cracked); an
  // overlap (count 2) covers both segments whole.
  struct cut_event {
    int m_ivertex_cuttee;
    int m_ipath_cuttee;
    double m_scalar_cuttee_0;
    double m_scalar_cuttee_1;
    int m_count;
    int m_ivertex_cutter;
    int m_ipath_cutter;
    double m_scalar_cutter_0;
    double m_scalar_cutter_1;

    cut_event() = default;
    cut_event(int ivertex_cuttee, int ipath_cuttee, double scalar_cuttee_0, double scalar_cuttee_1,
              int count, int ivertex_cutter, int ipath_cutter, double scalar_cutter_0,
              double scalar_cutter_1)
        : m_ivertex_cuttee(ivertex_cuttee), m_ipath_cuttee(ipath_cuttee),
          m_scalar_cuttee_0(scalar_cuttee_0), m_scalar_cuttee_1(scalar_cuttee_1), m_count(count),
          m_ivertex_cutter(ivertex_cutter), m_ipath_cutter(ipath_cutter),
          m_scalar_cutter_0(scalar_cutter_0), m_scalar_cutter_1(scalar_cutter_1)
    {
    }
  };
  using Events = Dynamic_array<cut_event, 10>;
  using Pairs = Dynamic_array<Cut_pair, 10>;

  // Appends the pieces, in order along the cuttee, to *cut_pairs. Returns
  // the cut shape, or null for an empty cuttee, which comes back whole as
  // one uncut pair sharing the cuttee itself.
  static std::shared_ptr<Edit_shape> cut_polyline(bool consider_touch, const Polyline& cuttee,
                                                  const Polyline& cutter, double tolerance,
                                                  Pairs* cut_pairs);

  // The events of a cracked shape holding the cuttee and then the cutter,
  // ordered along the cuttee; order_index numbers the vertices in
  // traversal order. cut_events_sorted must be empty.
  static void get_cut_events_(int order_index, Edit_shape* shape, Events& cut_events_sorted);

  // The walk along the cuttee that builds the pieces.
  static void cut_(bool consider_touch, Events& events, Edit_shape* shape, Pairs* cut_pairs);

  // The cutter's directions at an event; true when the event is skipped
  // (another event stands for its point, or it does not cut here).
  static bool cutter_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                               int event_index, Point_2D& backward, Point_2D& forward);
  static void cuttee_tangents_(Edit_shape* shape, Events& events, int event_index, int cuttee_path,
                               int cuttee_vertex, Point_2D& backward, Point_2D& forward);

  // How the cuttee passes the cutter at a point.
  enum Passage { no_cut, touch_left, touch_right, cross_from_right, cross_from_left };
  static Passage classify_(const Point_2D& cutter_backward, const Point_2D& cutter_forward,
                           const Point_2D& cuttee_backward, const Point_2D& cuttee_forward);

private:
  static bool cuttee_cutter_events_(int end_index, int start_index, Edit_shape* shape,
                                    Events& cut_events, Events& cut_events_temp, int cuttee_path,
                                    int cuttee_vertex, int cutter_path, int cutter_vertex);
  static bool cuttee_end_cutter_end_event_(int end_index, Edit_shape* shape, Events& cut_events,
                                           int cuttee_path, int cuttee_segment_vertex,
                                           int cutter_path, int cutter_segment_vertex);
  static bool cuttee_end_cutter_start_event_(int end_index, Edit_shape* shape, Events& cut_events,
                                             int cuttee_path, int cuttee_segment_vertex,
                                             int cutter_path, int cutter_segment_vertex);
  static bool cuttee_start_cutter_end_event_(int start_index, Edit_shape* shape,
                                             Events& cut_events_temp, int cuttee_path,
                                             int cuttee_segment_vertex, int cutter_path,
                                             int cutter_segment_vertex, int cuttee_first_vertex);
  static bool cuttee_start_cutter_start_event_(int start_index, Edit_shape* shape,
                                               Events& cut_events_temp, int cuttee_path,
                                               int cuttee_segment_vertex, int cutter_path,
                                               int cutter_segment_vertex, int cuttee_first_vertex);
  // Intersects the segments that start at the two vertices; the count (1
  // a point, 2 an overlap) with the parameters on each.
  static int intersect_segments_(const Edit_shape& shape, int cuttee_vertex, int cutter_vertex,
                                 double cuttee_t[2], double cutter_t[2]);
  // Appends a point (count 1) or overlap event and indexes its first event
  // of the cuttee vertex.
  static void add_event_(int index, Edit_shape* shape, Events& events, int count, int cuttee_path,
                         int cuttee_vertex, const double cuttee_t[2], int cutter_path,
                         int cutter_vertex, const double cutter_t[2]);
  static bool cutter_end_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                                   int event_index, Point_2D& backward, Point_2D& forward);
  static bool cutter_start_tangents_(bool consider_touch, Edit_shape* shape, Events& events,
                                     int event_index, Point_2D& backward, Point_2D& forward);
  // The segment that starts at vertex, with the vertices' attributes.
  static void segment_at_(const Edit_shape& shape, int vertex, Line& line);
  static Point_2D tangent_(const Edit_shape& shape, int vertex, double t);
};

} // namespace Geometry
} // namespace Wexo_ostrel
