// The spatial search behind landmark directions: the landmarks of one
// landmark feature class that lie within the search tolerance of a
// stretch of route, each with the route segment it is nearest to.
//
// One query per search, filtered by the envelope of every segment grown
// by one and a half tolerances (so that no landmark near a corner of the
// stretch is lost to the envelope test) and limited to the three or four
// fields the recognizers read; the exact geodesic test is then made per
// row over the segments and their sections. Rows come in the table's
// order: the browser does not sort by distance.
//
// The sections are indexed by their envelopes grown by the same margin
// as the query's envelope, so that a row is measured only against the
// sections it could be near: a long route with many landmarks costs the
// rows times the few sections near each, not times all of them. Which
// section a landmark is matched to stays as the scan in route order would
// find it.
//
// The rows are read a batch ahead, and every section of the batch's rows
// that could be within the tolerance is measured in one geodesic batch:
// a geodesic alone costs the move into the geographic system each time.
// A section whose straight line through the spheroid to the landmark is
// already beyond the tolerance (or beyond the nearer section's distance)
// is not measured at all: no geodesic is shorter than that line.
//
// Not thread-safe: a browser belongs to one recognizer call on the
// solve's thread.
#pragma once

#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Cursor;
} // namespace Geodatabase

namespace Trevan {

// One landmark source as the recognizers and the browser read it.
struct Landmarks_context {
  // Metres; the callers keep it above 0.
  double search_tolerance_in_meters = 0.0;
  std::shared_ptr<Geodatabase::Table> landmarks_table;
  // Becomes the table-name extra of the landmark results.
  std::string feature_class_name;
  std::string label_field_name;
  // Empty when the source has no levels.
  std::string level_field_name;
  std::string oid_field_name;
  std::string shape_field_name;
  // Route shapes and landmark points are in it; distances are measured
  // on its spheroid.
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference;
};

// A stretch of one traversal record: its edge shape (whole or cut) or
// the single point of a maneuver.
struct Route_segment {
  static constexpr double s_unset_position = std::numeric_limits<double>::max();

  Route_segment() = default;
  Route_segment(int record, std::shared_ptr<Geometry::Polyline> polyline, int level_value,
                double from, double to);

  int record_index = -1;
  std::shared_ptr<Geometry::Geometry> shape;
  int level = -1;
  // Positions along the record's edge (0.0 start, 1.0 end) the shape
  // covers.
  double from_position = s_unset_position;
  double to_position = s_unset_position;
};

// One landmark found near the route.
struct Landmark_location {
  int feature_id = -1;
  std::string label;
  Geometry::Point_2D landmark_point;
  Route_segment route_segment;
  Geometry::Point_2D nearest_point;
  // Section k runs from vertex k to vertex k + 1; 0 for a point segment.
  int section_index = -1;
  // Geodesic metres between the landmark and the nearest point.
  double distance = std::numeric_limits<double>::max();
  // Degrees from the route point to the landmark; point segments only.
  double azimuth = std::numeric_limits<double>::max();
};

class Landmark_browser {
public:
  explicit Landmark_browser(Landmarks_context context);
  ~Landmark_browser();
  Landmark_browser(const Landmark_browser&) = delete;
  Landmark_browser& operator=(const Landmark_browser&) = delete;

  // Starts a search over the segments (not empty), replacing any earlier
  // one. use_level: a landmark matches only segments of its level (a
  // null level is -1). Geodatabase errors pass through.
  void search(const std::vector<Route_segment>& segments, bool use_level);
  // The next landmark within the tolerance of a segment; false once the
  // rows are exhausted.
  bool go_next(Landmark_location& location);

  // The point of the section A-B nearest to P, in plane coordinates; A
  // for a section whose ends coincide.
  static Geometry::Point_2D get_nearest_point(const Geometry::Point_2D& a,
                                              const Geometry::Point_2D& b,
                                              const Geometry::Point_2D& p);

private:
  struct Near_section;
  struct Section_index;
  struct Read_row;

  Geometry::Envelope get_extent_() const;
  // Also sets the margins the query envelope grew by.
  void inflate_extent_(Geometry::Envelope& extent);
  Geodatabase::Query_filter make_spatial_filter_(const Geometry::Envelope& extent) const;
  bool search_nearest_segment_(const Geometry::Point_2D& point, int level,
                               Landmark_location& location) const;
  // The same over polyline segments only, from the row's sections
  // measured ahead, nearest in the plane first.
  bool search_nearest_section_first_(const Read_row& row, Landmark_location& location) const;
  bool search_nearest_section_(const Geometry::Point_2D& point, const Geometry::Geometry& shape,
                               const std::vector<int>& sections, double bound,
                               Landmark_location& location) const;
  bool search_by_point_(const Geometry::Point_2D& point, const Geometry::Geometry& shape,
                        Landmark_location& location) const;
  bool search_by_polyline_(const Geometry::Point_2D& point, const Geometry::Geometry& shape,
                           const std::vector<int>& sections, Landmark_location& location) const;

  // Reads up to a batch of rows ahead and measures the candidates of all
  // of them in one geodesic batch; false once the rows are exhausted.
  bool read_rows_();
  // The landmark of each measured section, by its place in the batch.
  const std::vector<Geometry::Point_2D>& row_landmarks_() const;
  // The limit to measure a section within: none (infinite) for one whose
  // plane distance leaves it all but surely within.
  double limit_of_(const Near_section& near, double limit) const;
  // Measures the sections waiting in the batch.
  void measure_pending_(const std::vector<Geometry::Point_2D>& landmarks) const;
  bool match_row_(std::size_t row, Landmark_location& location) const;

  Landmarks_context m_context;
  bool m_use_level = false;
  std::unique_ptr<Geodatabase::Cursor> m_cursor;
  std::vector<Route_segment> m_segments;
  std::unique_ptr<Section_index> m_sections;
  // The rows read ahead and the next of them to match.
  std::vector<Read_row> m_rows;
  std::size_t m_next_row = 0;
  double m_margin_x = 0.0;
  double m_margin_y = 0.0;
  // An upper bound of the coordinate units of a metre on the stretch.
  double m_units_per_meter = 0.0;
  bool m_has_point_segments = false;
};

} // namespace Trevan
} // namespace Wexo_ostrel
