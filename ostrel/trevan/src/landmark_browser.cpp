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
// What an indexed box stands for: the section's place and level, and its
// ends, kept beside the box so that a row's candidates are measured
// without going back to the segments' shapes.
struct Indexed_section {
  int segment;
  int section;
  int level;
  Point_2D from;
  Point_2D to;
};
using Index_entry = std::pair<Index_box, Indexed_section>;

// Route order: segment, then section.
bool in_route_order(const Index_entry& a, const Index_entry& b)
{
  return std::make_pair(a.second.segment, a.second.section) <
         std::make_pair(b.second.segment, b.second.section);
}

} // namespace

// Rows read and measured together: enough to spread the geodesic batch's
// fixed cost, few enough to keep the rows' labels small in memory.
constexpr std::size_t rows_per_batch = 256;

struct Landmark_browser::Near_section {
  // Square of the distance in coordinate units to the section's plane
  // nearest point: only compared, against squared bounds.
  double plane_squared;
  int segment;
  int section;
  Point_2D nearest;
  // Geodesic metres from the landmark to the nearest point.
  double distance;
};

struct Landmark_browser::Read_row {
  Point_2D landmark;
  int level;
  int feature_id;
  std::string label;
  // The row's sections in Section_index::near, nearest in the plane
  // first; none for a search with point segments.
  std::size_t first;
  std::size_t end;
};

struct Landmark_browser::Section_index {
  bg::index::rtree<Index_entry, bg::index::quadratic<16>> tree;
  // The candidates of one row, reused from row to row.
  std::vector<Index_entry> found;
  std::vector<int> sections;
  // The measured sections of the rows read ahead, and the batch's ends.
  std::vector<Near_section> near;
  // The sections to measure in the next batch, each with the distance
  // beyond which it is of no use (left unmeasured, infinitely far).
  std::vector<std::size_t> pending;
  std::vector<double> limits;
  // The landmark of each measured section.
  std::vector<Point_2D> landmarks;
  std::vector<Point_2D> from;
  std::vector<Point_2D> to;
  std::vector<double> distances;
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
           {static_cast<int>(s), section, m_segments[s].level, a, b}});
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
  m_rows.clear();
  m_next_row = 0;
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
  while (true) {
    for (; m_next_row < m_rows.size(); ++m_next_row) {
      if (match_row_(m_next_row, location)) {
        Read_row& row = m_rows[m_next_row++];
        location.feature_id = row.feature_id;
        location.landmark_point = row.landmark;
        location.label = std::move(row.label);
        return true;
      }
    }
    if (!read_rows_())
      return false;
  }
}

bool Landmark_browser::read_rows_()
{
  m_rows.clear();
  m_next_row = 0;
  if (!m_cursor)
    return false;
  Section_index& index = *m_sections;
  index.near.clear();
  // No section farther in the plane than this is measured by the search
  // in route order either; zero units per metre measures every section.
  const double reach = m_context.search_tolerance_in_meters * m_units_per_meter;
  const double reach_squared = reach * reach;
  Geodatabase::Cursor& cursor = *m_cursor;
  // The browser keeps the connection to itself while it reads a batch: one
  // lock for the batch instead of one per engine call.
  const auto hold = cursor.hold_connection();
  // The columns are looked up by name once a batch, at its first row; the
  // references read whatever row the cursor stands on.
  const Geodatabase::Bound_row_value* shape_column = nullptr;
  const Geodatabase::Bound_row_value* oid_column = nullptr;
  const Geodatabase::Bound_row_value* label_column = nullptr;
  const Geodatabase::Bound_row_value* level_column = nullptr;
  while (m_rows.size() < rows_per_batch && cursor.next()) {
    if (!shape_column) {
      shape_column = &cursor[m_context.shape_field_name];
      oid_column = &cursor[m_context.oid_field_name];
      label_column = &cursor[m_context.label_field_name];
      if (m_use_level && !m_context.level_field_name.empty())
        level_column = &cursor[m_context.level_field_name];
    }
    // The landmark's point straight from the row: no geometry object for
    // a stored point.
    Read_row row;
    if (!shape_column->read_first_point_if_set(row.landmark))
      continue;
    row.level = -1;
    if (level_column && !level_column->is_null())
      row.level = static_cast<int>(*level_column);
    row.first = index.near.size();
    if (!m_has_point_segments) {
      index.found.clear();
      index.tree.query(bg::index::intersects(Index_point(row.landmark.x, row.landmark.y)),
                       std::back_inserter(index.found));
      for (const Index_entry& entry : index.found) {
        const Indexed_section& section = entry.second;
        if (m_use_level && section.level != row.level)
          continue;
        const Point_2D nearest = get_nearest_point(section.from, section.to, row.landmark);
        // Only a bound and an order with a tenth to spare: no need of
        // hypot's care against overflow, nor of the root itself.
        const double dx = nearest.x - row.landmark.x;
        const double dy = nearest.y - row.landmark.y;
        const double plane_squared = dx * dx + dy * dy;
        if (m_units_per_meter > 0.0 && plane_squared > reach_squared)
          continue;
        index.near.push_back({plane_squared, section.segment, section.section, nearest,
                              std::numeric_limits<double>::infinity()});
      }
    }
    row.end = index.near.size();
    // A row near no section cannot match: its other fields are not read.
    if (!m_has_point_segments && row.first == row.end)
      continue;
    const auto begin = index.near.begin();
    std::sort(begin + static_cast<std::ptrdiff_t>(row.first),
              begin + static_cast<std::ptrdiff_t>(row.end),
              [](const Near_section& a, const Near_section& b) {
                return a.plane_squared < b.plane_squared;
              });
    row.feature_id = static_cast<int>(static_cast<long long>(*oid_column));
    label_column->read_text_if_set(row.label);
    m_rows.push_back(std::move(row));
  }

  // The nearest section in the plane of every row first; then the rest
  // that its distance leaves within reach (a superset of what the search
  // in route order measures, whose bound only shrinks from there).
  const std::vector<Point_2D>& landmarks = row_landmarks_();
  // Each is measured only when it may be within its limit: the tolerance,
  // then the nearest section's distance (one farther than that cannot
  // replace it).
  const double tolerance = m_context.search_tolerance_in_meters;
  index.pending.clear();
  index.limits.clear();
  for (const Read_row& row : m_rows)
    if (row.first < row.end) {
      index.pending.push_back(row.first);
      index.limits.push_back(limit_of_(index.near[row.first], tolerance));
    }
  measure_pending_(landmarks);
  index.pending.clear();
  index.limits.clear();
  for (const Read_row& row : m_rows) {
    if (row.first == row.end)
      continue;
    const double limit = std::min(index.near[row.first].distance, tolerance);
    const double bound = limit * m_units_per_meter;
    const double bound_squared = bound * bound;
    const Near_section& nearest = index.near[row.first];
    for (std::size_t k = row.first + 1; k < row.end; ++k) {
      Near_section& near = index.near[k];
      if (m_units_per_meter > 0.0 && near.plane_squared > bound_squared)
        break;
      // Past a shared vertex, both sections' nearest point is that vertex:
      // the same pair, the same distance, not measured twice.
      if (near.nearest.x == nearest.nearest.x && near.nearest.y == nearest.nearest.y) {
        near.distance = nearest.distance;
        continue;
      }
      index.pending.push_back(k);
      index.limits.push_back(limit_of_(near, limit));
    }
  }
  measure_pending_(landmarks);
  return !m_rows.empty();
}

double Landmark_browser::limit_of_(const Near_section& near, double limit) const
{
  // The units a metre spans with the spare taken off: a section this near
  // in the plane is all but surely within the limit, and is measured
  // without the test that would only cost it time.
  const double within = limit * m_units_per_meter / 1.1;
  return near.plane_squared < within * within ? std::numeric_limits<double>::infinity() : limit;
}

const std::vector<Point_2D>& Landmark_browser::row_landmarks_() const
{
  Section_index& index = *m_sections;
  index.landmarks.resize(index.near.size());
  for (const Read_row& row : m_rows)
    std::fill(index.landmarks.begin() + static_cast<std::ptrdiff_t>(row.first),
              index.landmarks.begin() + static_cast<std::ptrdiff_t>(row.end), row.landmark);
  return index.landmarks;
}

void Landmark_browser::measure_pending_(const std::vector<Point_2D>& landmarks) const
{
  Section_index& index = *m_sections;
  index.from.clear();
  index.to.clear();
  for (const std::size_t k : index.pending) {
    index.from.push_back(landmarks[k]);
    index.to.push_back(index.near[k].nearest);
  }
  index.distances.resize(index.from.size());
  Geometry::Geodetic_utils::calculate_distances_within(
      m_context.spatial_reference, index.from.data(), index.to.data(), index.from.size(),
      Geometry::Geodetic_curve::geodesic, index.limits.data(), index.distances.data());
  for (std::size_t j = 0; j < index.pending.size(); ++j)
    index.near[index.pending[j]].distance = index.distances[j];
}

bool Landmark_browser::match_row_(std::size_t row, Landmark_location& location) const
{
  const Read_row& read = m_rows[row];
  if (!m_has_point_segments)
    return search_nearest_section_first_(read, location);
  return search_nearest_segment_(read.landmark, read.level, location);
}

bool Landmark_browser::search_nearest_segment_(const Point_2D& point, int level,
                                               Landmark_location& location) const
{
  Section_index& index = *m_sections;
  index.found.clear();
  index.tree.query(bg::index::intersects(Index_point(point.x, point.y)),
                   std::back_inserter(index.found));

  // With point segments, whose test consults no bound, the sections are
  // taken in route order.
  std::sort(index.found.begin(), index.found.end(), in_route_order);
  Landmark_location candidate;
  bool found = false;
  for (std::size_t k = 0; k < index.found.size();) {
    const int s = index.found[k].second.segment;
    index.sections.clear();
    for (; k < index.found.size() && index.found[k].second.segment == s; ++k)
      index.sections.push_back(index.found[k].second.section);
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

bool Landmark_browser::search_nearest_section_first_(const Read_row& row,
                                                     Landmark_location& location) const
{
  // The nearest section in route order with the least distance is the
  // one the scan in route order keeps (a later one replaces it only when
  // strictly nearer): the sections are taken nearest in the plane first,
  // so that the first within the tolerance bounds the rest.
  const Section_index& index = *m_sections;
  const double tolerance = m_context.search_tolerance_in_meters;
  const Near_section* best = nullptr;
  double best_distance = std::numeric_limits<double>::max();
  for (std::size_t k = row.first; k < row.end; ++k) {
    const Near_section& near = index.near[k];
    const double bound = std::min(best_distance, tolerance) * m_units_per_meter;
    if (m_units_per_meter > 0.0 && near.plane_squared > bound * bound)
      break;
    const double distance = near.distance;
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
