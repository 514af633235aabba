// The landmark browser: one envelope query per stretch of route, then the
// exact geodesic test of each row against the segments, nearest segment
// and section first found winning ties (equal distances never replace).
//
// The nearest point of a section is found in plane coordinates and only
// its distance is geodesic: sections are short beside the tolerances the
// styles use (metres), so the plane foot of the perpendicular is where
// the geodesic one is to well under a millimetre.
#include "landmark_browser.h"

#include "geodatabase/binding.h"
#include "geodatabase/gdb_utility.h"

#include "geometry/angle_utils.h"
#include "geometry/geodetic_curve.h"
#include "geometry/geodetic_utils.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"

#include <cmath>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Geometry::Point_2D;

// The corners move out diagonally: (xmin, ymin) to the south-west,
// (xmax, ymax) to the north-east.
const double south_west = 225.0 * Geometry::Angle_utils::degree_to_radian_factor;
const double north_east = 45.0 * Geometry::Angle_utils::degree_to_radian_factor;

double geodesic_distance(const std::shared_ptr<Geometry::Spatial_reference>& reference,
                         const Point_2D& from, const Point_2D& to, double& azimuth)
{
  double back_azimuth = 0.0;
  return Geometry::Geodetic_utils::calculate_distance_and_azimuth(
      reference, from, to, Geometry::Geodetic_curve::geodesic, azimuth, back_azimuth);
}

} // namespace

Route_segment::Route_segment(int record, std::shared_ptr<Geometry::Polyline> polyline,
                             int level_value, double from, double to)
    : record_index(record), shape(std::move(polyline)), level(level_value), from_position(from),
      to_position(to)
{
}

Landmark_browser::Landmark_browser(Landmarks_context context) : m_context(std::move(context)) {}

Landmark_browser::~Landmark_browser() = default;

void Landmark_browser::search(const std::vector<Route_segment>& segments, bool use_level)
{
  m_segments = segments;
  m_use_level = use_level;
  Geometry::Envelope extent = get_extent_();
  inflate_extent_(extent);
  const Geodatabase::Query_filter filter = make_spatial_filter_(extent);
  m_cursor = std::make_unique<Geodatabase::Cursor>(m_context.landmarks_table->query(filter));
}

Geometry::Envelope Landmark_browser::get_extent_() const
{
  Geometry::Envelope extent;
  for (const Route_segment& segment : m_segments) {
    Geometry::Envelope part;
    segment.shape->query_envelope(part);
    extent.merge(part);
  }
  return extent;
}

void Landmark_browser::inflate_extent_(Geometry::Envelope& extent) const
{
  const double distance = 1.5 * m_context.search_tolerance_in_meters;
  Point_2D lower(extent.get_xmin(), extent.get_ymin());
  Point_2D upper(extent.get_xmax(), extent.get_ymax());
  Geometry::Geodetic_utils::move_points_by_distance(m_context.spatial_reference, &lower, 1,
                                                    distance, south_west,
                                                    Geometry::Geodetic_curve::geodesic);
  Geometry::Geodetic_utils::move_points_by_distance(m_context.spatial_reference, &upper, 1,
                                                    distance, north_east,
                                                    Geometry::Geodetic_curve::geodesic);
  extent.set_coords(lower.x, lower.y, upper.x, upper.y);
}

Geodatabase::Query_filter
Landmark_browser::make_spatial_filter_(const Geometry::Envelope& extent) const
{
  // The names come from the network's definition: quoted, so that none
  // can change what the statement does.
  std::string fields = Geodatabase::quote_name(m_context.shape_field_name) + "," +
                       Geodatabase::quote_name(m_context.oid_field_name) + "," +
                       Geodatabase::quote_name(m_context.label_field_name);
  if (!m_context.level_field_name.empty())
    fields += "," + Geodatabase::quote_name(m_context.level_field_name);
  Geodatabase::Query_filter filter;
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(extent));
  filter.set_subfields(fields);
  return filter;
}

bool Landmark_browser::go_next(Landmark_location& location)
{
  if (!m_cursor)
    return false;
  Geodatabase::Cursor& cursor = *m_cursor;
  while (cursor.next()) {
    const Geodatabase::Bound_row_value& shape_value = cursor[m_context.shape_field_name];
    if (shape_value.is_null())
      continue;
    const std::shared_ptr<Geometry::Geometry> shape = shape_value;
    if (!shape || shape->is_empty())
      continue;
    const auto* vertices = dynamic_cast<const Geometry::Multi_vertex_geometry*>(shape.get());
    const auto* point = dynamic_cast<const Geometry::Point*>(shape.get());
    if (!point && !vertices)
      continue;
    const Point_2D landmark = point ? point->get_xy() : vertices->get_xy(0);

    int level = -1;
    if (m_use_level && !m_context.level_field_name.empty()) {
      const Geodatabase::Bound_row_value& level_value = cursor[m_context.level_field_name];
      if (!level_value.is_null())
        level = static_cast<int>(level_value);
    }
    if (!search_nearest_segment_(landmark, level, location))
      continue;
    location.feature_id =
        static_cast<int>(static_cast<long long>(cursor[m_context.oid_field_name]));
    location.landmark_point = landmark;
    const Geodatabase::Bound_row_value& label = cursor[m_context.label_field_name];
    location.label = label.is_null() ? std::string() : static_cast<std::string>(label);
    return true;
  }
  return false;
}

bool Landmark_browser::search_nearest_segment_(const Point_2D& point, int level,
                                               Landmark_location& location) const
{
  Landmark_location candidate;
  bool found = false;
  for (const Route_segment& segment : m_segments) {
    if (m_use_level && segment.level != level)
      continue;
    if (search_nearest_section_(point, *segment.shape, candidate.distance, candidate)) {
      candidate.route_segment = segment;
      found = true;
    }
  }
  if (found)
    location = std::move(candidate);
  return found;
}

bool Landmark_browser::search_nearest_section_(const Point_2D& point,
                                               const Geometry::Geometry& shape, double bound,
                                               Landmark_location& location) const
{
  Landmark_location working;
  working.distance = bound;
  const bool found = Geometry::Geometry::is_point_like(shape.get_geometry_type())
                         ? search_by_point_(point, shape, working)
                         : search_by_polyline_(point, shape, working);
  if (found) {
    location.nearest_point = working.nearest_point;
    location.section_index = working.section_index;
    location.distance = working.distance;
    location.azimuth = working.azimuth;
  }
  return found;
}

bool Landmark_browser::search_by_point_(const Point_2D& point, const Geometry::Geometry& shape,
                                        Landmark_location& location) const
{
  const auto* route_point = dynamic_cast<const Geometry::Point*>(&shape);
  if (!route_point || route_point->is_empty())
    return false;
  const Point_2D from = route_point->get_xy();
  double azimuth = 0.0;
  const double distance = geodesic_distance(m_context.spatial_reference, from, point, azimuth);
  if (!(distance <= m_context.search_tolerance_in_meters))
    return false;
  location.distance = distance;
  location.nearest_point = from;
  location.section_index = 0;
  location.azimuth = azimuth * Geometry::Angle_utils::radian_to_degree_factor;
  return true;
}

bool Landmark_browser::search_by_polyline_(const Point_2D& point, const Geometry::Geometry& shape,
                                           Landmark_location& location) const
{
  const auto* line = dynamic_cast<const Geometry::Multi_vertex_geometry*>(&shape);
  if (!line)
    return false;
  const int count = line->get_point_count();
  bool found = false;
  for (int i = 0; i + 1 < count; ++i) {
    const Point_2D nearest = get_nearest_point(line->get_xy(i), line->get_xy(i + 1), point);
    double azimuth = 0.0;
    const double distance = geodesic_distance(m_context.spatial_reference, point, nearest, azimuth);
    if (distance <= m_context.search_tolerance_in_meters && distance < location.distance) {
      location.distance = distance;
      location.section_index = i;
      location.nearest_point = nearest;
      found = true;
    }
  }
  return found;
}

Point_2D Landmark_browser::get_nearest_point(const Point_2D& a, const Point_2D& b,
                                             const Point_2D& p)
{
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t = (p.x - a.x) * dx + (p.y - a.y) * dy;
  if (t <= 0.0)
    return a;
  const double squared = dx * dx + dy * dy;
  if (t >= squared)
    return b;
  const double f = t / squared;
  return Point_2D(a.x + f * dx, a.y + f * dy);
}

} // namespace Trevan
} // namespace Wexo_ostrel
