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

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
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

namespace bg = boost::geometry;
using Index_point = bg::model::point<double, 2, bg::cs::cartesian>;
using Index_box = bg::model::box<Index_point>;
// (segment, section) of an indexed box.
using Index_entry = std::pair<Index_box, std::pair<int, int>>;

} // namespace

struct Landmark_browser::Near_section {
  // Distance in coordinate units to the section's plane nearest point.
  double plane;
  int segment;
  int section;
  Point_2D nearest;
};

struct Landmark_browser::Section_index {
  bg::index::rtree<Index_entry, bg::index::quadratic<16>> tree;
  // The candidates of one row, reused from row to row.
  std::vector<Index_entry> found;
  std::vector<int> sections;
  std::vector<Near_section> near;
};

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

  // Every section's box grown by the query's margins.
  std::vector<Index_entry> boxes;
  m_has_point_segments = false;
  for (std::size_t s = 0; s < m_segments.size(); ++s) {
    const Geometry::Geometry& shape = *m_segments[s].shape;
    const auto add = [&](const Point_2D& a, const Point_2D& b, int section) {
      boxes.push_back(
          {Index_box(Index_point(std::min(a.x, b.x) - m_margin_x, std::min(a.y, b.y) - m_margin_y),
                     Index_point(std::max(a.x, b.x) + m_margin_x, std::max(a.y, b.y) + m_margin_y)),
           {static_cast<int>(s), section}});
    };
    if (Geometry::Geometry::is_point_like(shape.get_geometry_type())) {
      m_has_point_segments = true;
      if (const auto* point = dynamic_cast<const Geometry::Point*>(&shape);
          point && !point->is_empty())
        add(point->get_xy(), point->get_xy(), 0);
    } else if (const auto* line = dynamic_cast<const Geometry::Multi_vertex_geometry*>(&shape)) {
      for (int i = 0; i + 1 < line->get_point_count(); ++i)
        add(line->get_xy(i), line->get_xy(i + 1), i);
    }
  }
  m_sections = std::make_unique<Section_index>();
  m_sections->tree = decltype(m_sections->tree)(boxes.begin(), boxes.end());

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

void Landmark_browser::inflate_extent_(Geometry::Envelope& extent)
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
  // The smaller growth of the two corners: at least the tolerance in
  // either direction over the whole stretch (the corners moved 1.5
  // tolerances, about 1.06 along each axis).
  m_margin_x = std::min(extent.get_xmin() - lower.x, upper.x - extent.get_xmax());
  m_margin_y = std::min(extent.get_ymin() - lower.y, upper.y - extent.get_ymax());
  if (!(m_margin_x >= 0.0) || !(m_margin_y >= 0.0))
    m_margin_x = m_margin_y = std::numeric_limits<double>::infinity();
  // The most coordinate units a metre spans anywhere on the stretch (at
  // one of the corners, the extremes of latitude), with a tenth to spare:
  // a section farther than that many units per metre of the distance to
  // beat cannot be nearer. Along either axis each corner moved
  // 1.5 sin 45 tolerances.
  const double diagonal = distance * std::sqrt(0.5);
  const double most = std::max({extent.get_xmin() - lower.x, upper.x - extent.get_xmax(),
                                extent.get_ymin() - lower.y, upper.y - extent.get_ymax()});
  m_units_per_meter = diagonal > 0.0 ? 1.1 * most / diagonal : 0.0;
  if (!std::isfinite(m_units_per_meter))
    m_units_per_meter = 0.0;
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
  Section_index& index = *m_sections;
  index.found.clear();
  index.tree.query(bg::index::intersects(Index_point(point.x, point.y)),
                   std::back_inserter(index.found));
  if (!m_has_point_segments)
    return search_nearest_section_first_(point, level, location);

  // With point segments, whose test consults no bound, the sections are
  // taken in route order.
  std::sort(index.found.begin(), index.found.end(),
            [](const Index_entry& a, const Index_entry& b) { return a.second < b.second; });
  Landmark_location candidate;
  bool found = false;
  for (std::size_t k = 0; k < index.found.size();) {
    const int s = index.found[k].second.first;
    index.sections.clear();
    for (; k < index.found.size() && index.found[k].second.first == s; ++k)
      index.sections.push_back(index.found[k].second.second);
    const Route_segment& segment = m_segments[static_cast<std::size_t>(s)];
    if (m_use_level && segment.level != level)
      continue;
    if (search_nearest_section_(point, *segment.shape, index.sections, candidate.distance,
                                candidate)) {
      candidate.route_segment = segment;
      found = true;
    }
  }
  if (found)
    location = std::move(candidate);
  return found;
}

bool Landmark_browser::search_nearest_section_first_(const Point_2D& point, int level,
                                                     Landmark_location& location) const
{
  // The nearest section in route order with the least distance is the
  // one the scan in route order keeps (a later one replaces it only when
  // strictly nearer): the sections are measured nearest in the plane
  // first, so that the first within the tolerance bounds the rest.
  Section_index& index = *m_sections;
  index.near.clear();
  for (const Index_entry& entry : index.found) {
    const auto [s, i] = entry.second;
    const Route_segment& segment = m_segments[static_cast<std::size_t>(s)];
    if (m_use_level && segment.level != level)
      continue;
    const auto& line = static_cast<const Geometry::Multi_vertex_geometry&>(*segment.shape);
    const Point_2D nearest = get_nearest_point(line.get_xy(i), line.get_xy(i + 1), point);
    index.near.push_back({std::hypot(nearest.x - point.x, nearest.y - point.y), s, i, nearest});
  }
  std::sort(index.near.begin(), index.near.end(),
            [](const Near_section& a, const Near_section& b) { return a.plane < b.plane; });

  const double tolerance = m_context.search_tolerance_in_meters;
  const Near_section* best = nullptr;
  double best_distance = std::numeric_limits<double>::max();
  for (const Near_section& near : index.near) {
    if (m_units_per_meter > 0.0 &&
        near.plane > std::min(best_distance, tolerance) * m_units_per_meter)
      break;
    double azimuth = 0.0;
    const double distance =
        geodesic_distance(m_context.spatial_reference, point, near.nearest, azimuth);
    if (!(distance <= tolerance))
      continue;
    if (distance < best_distance ||
        (distance == best_distance && std::make_pair(near.segment, near.section) <
                                          std::make_pair(best->segment, best->section))) {
      best = &near;
      best_distance = distance;
    }
  }
  if (!best)
    return false;
  location.route_segment = m_segments[static_cast<std::size_t>(best->segment)];
  location.nearest_point = best->nearest;
  location.section_index = best->section;
  location.distance = best_distance;
  location.azimuth = std::numeric_limits<double>::max();
  return true;
}

bool Landmark_browser::search_nearest_section_(const Point_2D& point,
                                               const Geometry::Geometry& shape,
                                               const std::vector<int>& sections, double bound,
                                               Landmark_location& location) const
{
  Landmark_location working;
  working.distance = bound;
  const bool found = Geometry::Geometry::is_point_like(shape.get_geometry_type())
                         ? search_by_point_(point, shape, working)
                         : search_by_polyline_(point, shape, sections, working);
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
                                           const std::vector<int>& sections,
                                           Landmark_location& location) const
{
  const auto* line = dynamic_cast<const Geometry::Multi_vertex_geometry*>(&shape);
  if (!line)
    return false;
  const int count = line->get_point_count();
  bool found = false;
  for (const int i : sections) {
    if (i + 1 >= count)
      continue;
    const Point_2D nearest = get_nearest_point(line->get_xy(i), line->get_xy(i + 1), point);
    // Too far in the plane to be within the bound: not measured. Zero
    // units per metre (a stretch of one point) measures every section.
    const double bound = std::min(location.distance, m_context.search_tolerance_in_meters);
    if (m_units_per_meter > 0.0 &&
        std::hypot(nearest.x - point.x, nearest.y - point.y) > bound * m_units_per_meter)
      continue;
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
