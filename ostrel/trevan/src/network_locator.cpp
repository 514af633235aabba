// Locating stops and point barriers: the nearest usable feature within a
// square that grows until something usable is found or the square covers
// every searched table, so that a point with nothing usable anywhere ends
// the search instead of growing the radius towards the largest double.
#include "network_locator.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/transportation_network.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "geometry/unit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Geometry::Point_2D;
using Definition = Geodatabase::Transportation_network_definition;

// Doubles as the marker for "nothing found yet". A std::min or a less-than test replaces it with
// the first real distance, and a value still equal to it means that no candidate turned up.
constexpr double largest = std::numeric_limits<double>::max();
constexpr double degrees_per_meter = 8.98312e-6;
constexpr int point_shape = Geometry::Geometry::enum_point;
constexpr int polyline_shape = Geometry::Geometry::enum_polyline;

// Ranges are compared exactly: equal ends leave no stretch to travel on, wherever on the edge they
// lie.
bool is_empty_range(const Network_locator::View::Edge_range& range)
{
  return range.from_position == range.to_position;
}

// Compass bearing of a segment, clockwise from north; false for a segment
// without a direction.
bool get_azimuths(const Point_2D& start, const Point_2D& end, double& azimuth, double& reverse)
{
  const double dx = end.x - start.x, dy = end.y - start.y;
  if (dx == 0.0 && dy == 0.0)
    return false;
  constexpr double pi = 3.14159265358979323846;
  // atan2 counts counter-clockwise from east, so subtracting it from a quarter turn gives
  // clockwise from north. East (1, 0) gives 90 degrees; west (-1, 0) gives -90, which the next
  // step lifts to 270.
  double radians = pi / 2 - std::atan2(dy, dx);
  if (radians < 0)
    radians += 2 * pi;
  if (radians >= 2 * pi)
    radians -= 2 * pi;
  azimuth = radians * 180.0 / pi;
  reverse = azimuth + 180.0;
  // An azimuth of 270 gives 450 and comes back to 90. An azimuth of 180 gives 360, which stays as
  // it is; get_angular_delta treats 360 and 0 as the same direction.
  if (reverse > 360.0)
    reverse -= 360.0;
  return true;
}

double segment_length(const Point_2D& a, const Point_2D& b)
{
  return Point_2D::distance(a, b);
}

// The closest parameter on the segment, 0 to 1.
double closest_parameter(const Point_2D& a, const Point_2D& b, const Point_2D& p)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Projecting p onto the line through a and b gives the dot product over the squared length, so
  // no square root is needed. With a (0, 0), b (10, 0) and p (4, 3) that is 40 / 100 = 0.4; a p
  // before a clamps to 0 and one past b to 1.
  const double length2 = dx * dx + dy * dy;
  // A segment of no length would divide by zero; its start stands for the whole of it.
  if (length2 == 0.0)
    return 0.0;
  return std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
}

Geometry::Envelope_2D envelope_of(const Geometry::Geometry& geometry)
{
  Geometry::Envelope_2D envelope;
  geometry.query_envelope(envelope);
  return envelope;
}

} // namespace

// Turns names and codes into indexes, transformations and unit factors once, so that the searches
// work with numbers. No source table is opened here; source_table_ does that on first use. An
// impedance name that matches no cost attribute leaves impedance_ at its initial value, and the
// locate methods treat a negative one as "cannot locate".
Network_locator::Network_locator(const View& view, const std::string& impedance_name,
                                 const std::vector<std::string>& restriction_names,
                                 std::shared_ptr<Geometry::Spatial_reference> input,
                                 std::shared_ptr<Geometry::Spatial_reference> output,
                                 double heading, double heading_tolerance, double advance_factor_1,
                                 double advance_factor_2)
    : view_(view), definition_(view.get_network()->get_definition()), heading_(heading),
      heading_tolerance_(heading_tolerance), advance_factor_1_(advance_factor_1),
      advance_factor_2_(advance_factor_2), input_reference_(std::move(input)),
      output_reference_(std::move(output))
{
  const auto& sources = definition_.get_sources();
  // Both vectors run parallel to the network's sources, and the source_index in a Network_location
  // is the same index. They keep this size afterwards, which is what lets source_table_ hand out
  // references into tables_.
  tables_.resize(sources.size());
  tables_read_.assign(sources.size(), false);

  const int code = definition_.get_spatial_reference_code();
  // With a code of 0 no reference is created, the block below is skipped and both transformations
  // stay unset, so coordinates pass through as they are.
  if (code != 0)
    network_reference_ = Geometry::Spatial_reference::create(code);
  if (network_reference_) {
    geographic_ = network_reference_->get_coordinate_system_type() == 1;
    if (!geographic_) {
      // The factor is used as meters per native unit: with 0.3048 a radius of 50 m becomes 50 /
      // 0.3048, about 164 units. Geographic networks use degrees_per_meter instead.
      if (const auto unit = network_reference_->get_unit())
        unit_length_ = unit->get_conversion_factor(*Geometry::Unit::create(9001));
    }
    // Without two known references there is nothing to project between.
    if (input_reference_ && input_reference_->get_ID() != network_reference_->get_ID())
      input_to_network_ = Geometry::Projection_transformation::create_ex(
          input_reference_, network_reference_, nullptr, nullptr);
    // A transformation is made only where the two references differ. to_network_ and to_output_
    // take a missing one to mean that nothing has to be projected.
    if (output_reference_ && output_reference_->get_ID() != network_reference_->get_ID())
      network_to_output_ = Geometry::Projection_transformation::create_ex(
          network_reference_, output_reference_, nullptr, nullptr);
  }

  const auto& attributes = definition_.get_attributes();
  for (std::size_t a = 0; a < attributes.size(); ++a) {
    const auto& attribute = attributes[a];
    if (attribute.type == Definition::Attribute_type::cost && attribute.name == impedance_name)
      impedance_ = static_cast<std::int32_t>(a);
    const double meters = Definition::convert_units_to_meters(attribute.units);
    // An attribute whose units convert to meters can measure edges, and a later one replaces an
    // earlier one. The inverse is stored: units of 1000 m give 0.001 units per meter, so a cost of
    // 2 is 2 / 0.001 = 2000 m.
    if (meters > 0) {
      length_attribute_ = static_cast<std::int32_t>(a);
      length_units_per_meter_ = 1.0 / meters;
    }
  }
  // 450 becomes 450 - 1 * 360 = 90. A negative heading is left alone because it means that no
  // heading is given.
  if (heading_ > 360.0)
    heading_ -= std::floor(heading_ / 360.0) * 360.0;
  // get_angular_delta returns at most 180, so a tolerance from there up accepts all directions. A
  // negative tolerance turns the heading test off, as a negative heading does.
  if (heading_tolerance_ > 360.0)
    heading_tolerance_ = 360.0;
  for (const std::string& name : restriction_names) {
    // Names the network does not define are dropped without an error; the rest are kept as
    // attribute indexes.
    const int index = definition_.find_attribute(name);
    if (index >= 0)
      restrictions_.push_back(index);
  }
}

Network_locator::~Network_locator() = default;

// Search radii are kept in meters and converted here just before they meet coordinates. In a
// projected network the division by unit_length_ does the same as the degree factor does in a
// geographic one.
double Network_locator::convert_meters_to_native_distance(double meters) const
{
  return geographic_ ? meters * degrees_per_meter : meters / unit_length_;
}

// The inverse of convert_meters_to_native_distance, used for distances handed back to callers and
// for raising the search radius.
double Network_locator::convert_native_distance_to_meters(double distance) const
{
  return geographic_ ? distance / degrees_per_meter : distance * unit_length_;
}

// Decides which sources the search by coordinates looks at, and thereby which tables count towards
// searched_extent_. A stop or barrier that names its source is not held to this test.
bool Network_locator::is_searched_source_(std::size_t source) const
{
  const auto& described = definition_.get_sources()[source];
  return described.default_locatable && described.element_type != Definition::Element_type::turn;
}

// The range is tested before the sources are indexed, so the -1 of an unlocated position gives
// false instead of reading outside the vector.
bool Network_locator::is_junction_source_(std::int32_t source) const
{
  return source >= 0 && static_cast<std::size_t>(source) < tables_.size() &&
         definition_.get_sources()[static_cast<std::size_t>(source)].element_type ==
             Definition::Element_type::junction;
}

// The table, its shape and object-id fields and its shape type, read once.
Network_locator::Source_table& Network_locator::source_table_(std::size_t source)
{
  Source_table& entry = tables_[source];
  if (tables_read_[source])
    return entry;
  entry.table = view_.get_network()->get_table_for_source(static_cast<int>(source));
  for (const Geodatabase::Field_definition& field : entry.table->describe().get_fields_()) {
    // The empty test makes the first geometry field win, and its shape type is taken along with
    // its name so that the two belong together. The object id field is picked the same way.
    if (entry.shape_field.empty() && field.get_type() == Geodatabase::Value_type::geometry) {
      entry.shape_field = field.get_name();
      entry.geometry_type = field.get_shape_type();
    }
    if (entry.oid_field.empty() && field.get_type() == Geodatabase::Value_type::OID)
      entry.oid_field = field.get_name();
  }
  // Set last: if opening or describing the table throws, the entry counts as unread and the next
  // call tries again.
  tables_read_[source] = true;
  return entry;
}

namespace {

// The searches cast features to either points or polylines, so another shape type is reported here
// as an error instead of looking like a table in which nothing matches.
void check_locatable_shape(const std::string& table, int geometry_type)
{
  if (geometry_type != point_shape && geometry_type != polyline_shape)
    throw std::runtime_error("Network source table " + table +
                             " holds neither points nor polylines");
}

// Reads just the two columns the searches use. Both names are quoted, so a field name with unusual
// characters still forms a valid list.
Geodatabase::Query_filter basic_filter(const std::string& shape_field, const std::string& oid_field)
{
  Geodatabase::Query_filter filter;
  filter.set_subfields(Geodatabase::quote_name(shape_field) + "," +
                       Geodatabase::quote_name(oid_field));
  return filter;
}

} // namespace

// Runs visit for the features the table's envelope query returns, skipping null and empty shapes,
// so visit may dereference what it gets. The cursor is shared by all searches of the table: visit
// must not start another search of the same table, which would reset the run in progress.
void Network_locator::for_each_feature_(
    Source_table& entry, const Geometry::Envelope_2D& envelope,
    const std::function<void(const std::shared_ptr<Geometry::Geometry>&, std::int64_t)>& visit)
{
  // The query is prepared once per table, with the envelope left open for binding, because a
  // growing search asks the same table again and again. shape_value and oid_value point into this
  // cursor and are therefore kept beside it; they show the row that next() last moved to.
  if (!entry.envelope_cursor) {
    Geodatabase::Query_filter filter = basic_filter(entry.shape_field, entry.oid_field);
    filter.set_will_bind_spatial(true);
    entry.envelope_cursor = std::make_shared<Geodatabase::Cursor>(entry.table->query(filter));
    entry.shape_value = &(*entry.envelope_cursor)[entry.shape_field];
    entry.oid_value = &(*entry.envelope_cursor)[entry.oid_field];
  }
  Geodatabase::Cursor& cursor = *entry.envelope_cursor;
  // A run left part-way by an exception starts over.
  cursor.reset();
  // The envelope of the previous search is dropped before the new one is bound, and both happen
  // before the first next(), which then runs with the new square.
  cursor.clear_bindings();
  cursor.bind_search_envelope(std::make_shared<Geometry::Envelope>(envelope));
  while (cursor.next()) {
    if (entry.shape_value->is_null())
      continue;
    const std::shared_ptr<Geometry::Geometry> shape = *entry.shape_value;
    if (shape && !shape->is_empty())
      visit(shape, static_cast<long long>(*entry.oid_value));
  }
}

// A null geometry is passed back as it is. The callers cast the result to a point, get null and
// take their branch for a missing point.
std::shared_ptr<Geometry::Geometry>
Network_locator::to_network_(const std::shared_ptr<Geometry::Geometry>& geometry) const
{
  if (!input_to_network_ || !geometry)
    return geometry;
  return Geometry::Operator_project::local()->execute(geometry, input_to_network_, nullptr);
}

// Takes a point in network coordinates, as the search finds it, to the coordinates the results are
// given in.
std::shared_ptr<Geometry::Point> Network_locator::to_output_(const Point_2D& point) const
{
  auto located = std::make_shared<Geometry::Point>(point.x, point.y);
  if (!network_to_output_)
    return located;
  auto projected = Geometry::Operator_project::local()->execute(
      std::static_pointer_cast<Geometry::Geometry>(located), network_to_output_, nullptr);
  if (auto as_point = std::dynamic_pointer_cast<Geometry::Point>(projected))
    return as_point;
  return located;
}

// The cache has two levels: not yet computed, and computed but possibly without an extent. The
// second lets a network whose searched tables are empty be remembered as such instead of being
// read again for each radius. The extent is taken once and kept.
const std::optional<Geometry::Envelope_2D>& Network_locator::searched_extent_()
{
  if (!searched_extent_cache_) {
    std::optional<Geometry::Envelope_2D> merged;
    for (std::size_t s = 0; s < tables_.size(); ++s) {
      if (!is_searched_source_(s))
        continue;
      const std::shared_ptr<Geometry::Envelope> extent = source_table_(s).table->get_extent();
      if (!extent || extent->is_empty())
        continue;
      Geometry::Envelope_2D e;
      extent->query_envelope(e);
      if (!merged)
        merged = e;
      else
        merged->merge(e);
    }
    searched_extent_cache_ = merged;
  }
  return *searched_extent_cache_;
}

// The smaller angle between two bearings, 0 to 180, whichever comes first. For 350 and 10 the
// difference is -340, which becomes 20; for 10 and 350 it is 340, which folds to 20 as well.
double Network_locator::get_angular_delta(double a, double b)
{
  double d = b - a;
  if (std::fabs(d) >= 360.0)
    d = std::fmod(d, 360.0);
  // fmod keeps the sign of its first operand, so negative differences have to be lifted after it
  // and before the fold at 180.
  if (d < 0)
    d += 360.0;
  if (d > 180.0)
    d = 360.0 - d;
  return d;
}

double Network_locator::get_proximate_distance_lower_bound(const Point_2D& point,
                                                           const Geometry::Envelope_2D& envelope)
{
  const Point_2D corners[4] = {{envelope.xmin, envelope.ymin},
                               {envelope.xmin, envelope.ymax},
                               {envelope.xmax, envelope.ymax},
                               {envelope.xmax, envelope.ymin}};
  double nearest = largest;
  for (const Point_2D& corner : corners)
    nearest = std::min(nearest, Point_2D::distance(point, corner));
  // No point of the box is farther from its closest corner than the longer side, so subtracting
  // that side cannot overshoot the true distance. From (0, 0) to a box of x 30 to 34 and y 40 to
  // 42 the nearest corner is 50 away and the bound is 46. Close to or inside the box the result
  // may be negative, which rules nothing out.
  return nearest - std::max(envelope.get_width(), envelope.get_height());
}

// Gives the position of a point on the line as a share of its length, 0 to 1, and on request the
// bearings of the line around it. segment_index is the index of the segment's first vertex,
// counted through all paths. With segments of 3, 4 and 5 and the point halfway along the second,
// position is (3 + 2) / 12, about 0.417.
void Network_locator::get_position_along_polyline_(const Geometry::Polyline& line,
                                                   const Point_2D& point, int segment_index,
                                                   bool want_azimuths, double& position,
                                                   std::vector<double>& azimuths,
                                                   std::vector<double>& reverse_azimuths) const
{
  double total = 0.0, along = 0.0;
  // Bearings are gathered within 15 m of the point, so that a heading can match the line just
  // before or after a bend and not merely the one segment that was hit.
  const double window = convert_meters_to_native_distance(15.0);
  const auto add_azimuths = [&](int v) {
    double azimuth = 0.0, reverse = 0.0;
    if (get_azimuths(line.get_xy(v), line.get_xy(v + 1), azimuth, reverse)) {
      azimuths.push_back(azimuth);
      reverse_azimuths.push_back(reverse);
    }
  };
  const auto far = [&](int v) { return Point_2D::distance(line.get_xy(v), point) > window; };
  for (int path = 0; path < line.get_path_count(); ++path) {
    const int start = line.get_path_start(path), end = line.get_path_end(path);
    for (int v = start; v + 1 < end; ++v) {
      const double length = segment_length(line.get_xy(v), line.get_xy(v + 1));
      total += length;
      if (v < segment_index)
        along += length;
      // The walk goes on past the segment that was hit, since the share needs the length of the
      // whole line.
      if (v != segment_index)
        continue;
      along += length * closest_parameter(line.get_xy(v), line.get_xy(v + 1), point);
      if (!want_azimuths)
        continue;
      // The lists are reused from feature to feature by the caller, so the bearings of the
      // previous one have to go first.
      azimuths.clear();
      reverse_azimuths.clear();
      add_azimuths(v);
      // When the segment itself reaches out of the window, its own bearing is enough and the
      // neighbours are not looked at.
      if (far(v) || far(v + 1))
        continue;
      // The neighbouring segments while they stay within the window.
      for (int next = v + 1; next + 1 < end; ++next) {
        // Added before the distance test, so the segment that leaves the window still counts and
        // the walk ends after it. The walk backwards does the same, and both stay within the path.
        add_azimuths(next);
        if (far(next) || far(next + 1))
          break;
      }
      for (int previous = v - 1; previous >= start; --previous) {
        add_azimuths(previous);
        if (far(previous + 1) || far(previous))
          break;
      }
    }
  }
  // Rounding can take the sum slightly past the whole, hence the cap at 1. A line without length
  // gives 0 instead of a division by zero.
  position = total > 0 ? std::min(1.0, along / total) : 0.0;
}

// Returns true when the object cannot be used in the direction asked for. x is the position along
// the feature, and along picks the edge that runs with the digitized direction or the one against
// it. alternative receives the position to use, which differs from x when x lies on a blocked
// part.
bool Network_locator::is_restricted_(std::int32_t source, std::int64_t object_id, double x,
                                     bool along, double& alternative) const
{
  // Positions run from 0 to 1, so -1 cannot be mistaken for one; the caller reads it as "no
  // stretch found".
  alternative = -1.0;
  if (is_junction_source_(source)) {
    const std::int64_t junction = view_.get_junction_for_source_object({source, object_id});
    if (view_.check_traversable_junction(junction) < 0 ||
        view_.get_junction_cost(junction, impedance_) < 0)
      return true;
    alternative = x;
    return false;
  }
  const View::Edge_position edge = edge_of_({source, object_id, x, false}, along);
  const View::Edge_range range = view_.get_traversable_edge_range(edge).edge_range;
  if (!is_empty_range(range)) {
    alternative = x;
    return view_.get_edge_cost(edge.eid, impedance_) < 0;
  }
  // The point lies on a blocked part: the traversable stretches on either
  // side of the block, a hundredth of their length in from it.
  std::optional<double> q, r;
  // Asking at position 0 gives the stretch open from the start of the edge, asking at 1 the one
  // that reaches its end. On an edge blocked from 0.4 to 0.6 they are 0 to 0.4 and 0.6 to 1, and
  // the points tried are 0.396 and 0.604. Each is converted back to a position on the feature
  // before it is compared with x, because an edge may run against the feature.
  const View::Edge_range before = view_.get_traversable_edge_range({edge.eid, 0.0}).edge_range;
  if (!is_empty_range(before))
    q = view_
            .get_source_object_for_edge(View::Edge_position{
                edge.eid, before.to_position - (before.to_position - before.from_position) / 100.0})
            .position;
  const View::Edge_range after = view_.get_traversable_edge_range({edge.eid, 1.0}).edge_range;
  if (!is_empty_range(after))
    r = view_
            .get_source_object_for_edge(View::Edge_position{
                edge.eid, after.from_position + (after.to_position - after.from_position) / 100.0})
            .position;
  // Blocked at both ends as well: there is nowhere on this edge to move the point to, and
  // alternative stays -1.
  if (!q && !r)
    return true;
  if (q && r)
    // The nearer of the two along the feature, in either direction;
    // the one past the block on a tie.
    alternative = std::fabs(*q - x) < std::fabs(*r - x) ? *q : *r;
  else
    alternative = q ? *q : *r;
  return false;
}

// Searches one table for the nearest usable feature within the radius s, given in native units. If
// there is none, the match keeps its initial status and the largest distance. pruned_bound is only
// ever lowered, so the caller has to set it to the largest value beforehand.
Network_locator::Point_match
Network_locator::query_source_with_point_(bool check, std::size_t source, const Point_2D& point,
                                          Curb_approach approach, double heading, double tolerance,
                                          double s, double& pruned_bound)
{
  Point_match match;
  match.distance = largest;
  Source_table& entry = source_table_(source);
  check_locatable_shape(entry.table->describe().get_name(), entry.geometry_type);
  const Geometry::Envelope_2D square =
      Geometry::Envelope_2D::construct(point.x - s, point.y - s, point.x + s, point.y + s);
  const std::shared_ptr<Geometry::Envelope> extent = entry.table->get_extent();
  if (!extent || extent->is_empty())
    return match;
  Geometry::Envelope_2D table_extent;
  extent->query_envelope(table_extent);
  // A table whose extent does not reach the square is left without running its query.
  if (!table_extent.is_intersecting(square))
    return match;

  const auto source_index = static_cast<std::int32_t>(source);
  const bool polyline = entry.geometry_type == polyline_shape;
  // Both values have to be given; the caller passes -1 for points that have no heading.
  const bool with_heading = heading >= 0 && tolerance >= 0;
  const auto proximity = Geometry::Operator_proximity_2D::local();
  // best is the distance of the feature accepted so far; nearest_unusable is that of the closest
  // one that was near enough but failed the usability test. They are kept apart so that an
  // unusable feature cannot shut out a usable one farther away.
  double best = largest, nearest_unusable = largest;
  std::int64_t best_oid = -1;
  std::vector<double> azimuths, reverse_azimuths;
  for_each_feature_(
      entry, square, [&](const std::shared_ptr<Geometry::Geometry>& shape, std::int64_t object_id) {
        double d = 0.0, position = 0.0;
        bool side = true;
        Point_2D nearest;
        const Geometry::Polyline* line = nullptr;
        if (polyline) {
          line = dynamic_cast<const Geometry::Polyline*>(shape.get());
          if (!line)
            return;
          // The bound needs just the envelope, so features that cannot win are left before the
          // costlier search along their segments. The smallest bound skipped is reported, which
          // tells the caller how far out there is still something to measure.
          const double bound = get_proximate_distance_lower_bound(point, envelope_of(*shape));
          if (bound > best || bound > s) {
            pruned_bound = std::min(pruned_bound, bound);
            return;
          }
          const Geometry::Proximity_2D_result result =
              proximity->get_nearest_coordinate(*shape, point, false, true);
          if (result.is_empty())
            return;
          d = result.get_distance();
          nearest = result.get_coordinate();
          side = result.is_right_side();
          // The square is searched but a circle of radius s is accepted. With s = 50 a feature
          // offset by (40, 40) lies inside the square but 56.6 away, and one just outside the
          // square could be nearer; a larger radius decides between them. On equal distances the
          // lower object id wins, whatever order the rows come in.
          if (d > best || d > s || (d == best && object_id > best_oid))
            return;
          get_position_along_polyline_(*line, nearest, result.get_vertex_index(), with_heading,
                                       position, azimuths, reverse_azimuths);
        } else {
          const auto* feature = dynamic_cast<const Geometry::Point*>(shape.get());
          if (!feature)
            return;
          nearest = feature->get_xy();
          d = Point_2D::distance(point, nearest);
          if (d > best || d > s || (d == best && object_id > best_oid))
            return;
        }

        bool along = true;
        if (check) {
          if (polyline) {
            bool against = true;
            if (with_heading) {
              // One bearing within the tolerance is enough, so a line that bends near the point
              // passes if either side of the bend fits the heading.
              const auto passes = [&](const std::vector<double>& list) {
                return std::any_of(list.begin(), list.end(), [&](double a) {
                  return get_angular_delta(heading, a) <= tolerance;
                });
              };
              along = passes(azimuths);
              against = passes(reverse_azimuths);
            }
            double a1 = -1.0, a2 = -1.0;
            // The network is asked only about directions the heading has let through. A direction
            // that failed the heading keeps its -1 and so offers no position either.
            if (along)
              along = !is_restricted_(source_index, object_id, position, true, a1);
            if (against)
              against = !is_restricted_(source_index, object_id, position, false, a2);
            const bool curb = approach == Curb_approach::left_of_vehicle ||
                              approach == Curb_approach::right_of_vehicle;
            // With one usable direction the vehicle's side fixes the side of the line: travelling
            // along it, right_of_vehicle is the right side; travelling against it, the right of
            // the vehicle is the line's left, so side becomes false. With both directions usable
            // the side the point really lies on stands.
            if (curb && along != against)
              side = along ? approach == Curb_approach::right_of_vehicle
                           : approach == Curb_approach::left_of_vehicle;
            if (!along && !against && a1 == -1.0 && a2 == -1.0) {
              nearest_unusable = std::min(nearest_unusable, d);
              return;
            }
            if (a1 != -1.0)
              position = a1;
            // Applied second, so where both directions give a position the one found against the
            // line is kept.
            if (a2 != -1.0)
              position = a2;
          } else {
            double ignored = 0.0;
            if (is_restricted_(source_index, object_id, position, true, ignored)) {
              nearest_unusable = std::min(nearest_unusable, d);
              return;
            }
          }
        }

        // Reached by usable features alone, so from here on best rules out just those that are
        // farther than something that can be used.
        best = d;
        best_oid = object_id;
        // A feature accepted at or beyond the distance of one rejected so far is reported as not
        // being the nearest.
        match.status =
            d >= nearest_unusable ? Location_status::located_not_nearest : Location_status::located;
        match.distance = d;
        // For a point feature the position is 0 and the side is right, since neither has a meaning
        // there.
        match.location = {source_index, object_id, polyline ? position : 0.0,
                          polyline ? side : true};
        match.point = nearest;
        // Tells traverse_forward which of the two directions to start in; without a heading that
        // is the digitized one.
        match.along_usable = check && polyline && with_heading ? along : true;
      });
  return match;
}

// Searches the sources with a radius in meters that grows from 50 until something usable is found
// or nothing more can be. The result's distance is in meters, or -1 when nothing was located, and
// source_name is written only for a match.
Network_locator::Point_match
Network_locator::query_sources_with_point_(bool check, bool advance, const Point_2D& point,
                                           Curb_approach approach, double heading, double tolerance,
                                           std::string& source_name)
{
  Point_match found;
  found.distance = -1.0;
  // A coordinate that is infinite or not a number cannot form a square to search, so such a point
  // is given back as not located.
  if (!std::isfinite(point.x) || !std::isfinite(point.y))
    return found;
  double r = 50.0, best = largest;
  while (found.status == Location_status::not_located) {
    const double s = convert_meters_to_native_distance(r);
    for (std::size_t source = 0; source < tables_.size(); ++source) {
      if (!is_searched_source_(source))
        continue;
      double pruned = largest;
      Point_match match =
          query_source_with_point_(check, source, point, approach, heading, tolerance, s, pruned);
      // Equal distances do not replace an earlier match, so among sources the one listed first in
      // the network wins a tie.
      if (match.status == Location_status::not_located || match.distance >= best) {
        if (pruned != largest) {
          // The bound belongs to a feature that was skipped unmeasured. If the round ends with
          // nothing found, the next radius is worked out from at least that distance instead of
          // growing towards it in small steps.
          r = std::max(r, convert_native_distance_to_meters(pruned));
          break;
        }
        continue;
      }
      best = match.distance;
      found = match;
      // best stays in native units for comparing with other sources, while the result carries
      // meters. The conversion has to follow the copy, which would overwrite it.
      found.distance = convert_native_distance_to_meters(match.distance);
      source_name = definition_.get_sources()[source].name;
    }
    if (found.status != Location_status::not_located)
      break;
    // Nothing usable in a square that holds every feature there is.
    const Geometry::Envelope_2D square =
        Geometry::Envelope_2D::construct(point.x - s, point.y - s, point.x + s, point.y + s);
    const std::optional<Geometry::Envelope_2D>& everything = searched_extent_();
    // Tested after the search, so the limit itself is searched once before the loop gives up.
    if (!everything || square.contains(*everything) || r >= max_search_distance)
      break;
    // Far from every table: straight to the radius that first reaches one.
    if (!square.is_intersecting(*everything)) {
      // The gap on an axis is 0 where the point lies within the extent's range. For (0, 5) and an
      // extent of x 300 to 400 and y 0 to 10 the gaps are 300 and 0, so the radius rises to at
      // least 300 units, in meters, before it grows further.
      const double dx = std::max({everything->xmin - point.x, 0.0, point.x - everything->xmax});
      const double dy = std::max({everything->ymin - point.y, 0.0, point.y - everything->ymax});
      r = std::max(r, convert_native_distance_to_meters(std::hypot(dx, dy)));
    }
    // The radius doubles up to 1600 m and then grows in steps of 1600: 50, 100 and so on to 1600,
    // 3200, 4800. Once a step of 1600 would pass the limit, the limit itself is taken.
    if (max_search_distance < r + 1600.0)
      r = max_search_distance;
    else
      r = r <= 1600.0 ? 2 * r : r + 1600.0;
  }
  if (found.status == Location_status::not_located) {
    found.distance = -1.0;
    return found;
  }
  const bool edge_source = !is_junction_source_(found.location.source_index);
  // Moving on needs an edge to travel, a length attribute to measure it and a positive distance,
  // the product of the two factors in meters; traverse_forward would throw without the length
  // attribute. Just the network location moves: the point and distance found remain those of the
  // nearest place on the feature.
  if (advance && length_units_per_meter_ > 0 && advance_factor_1_ > 0 && advance_factor_2_ > 0 &&
      edge_source)
    found.location =
        traverse_forward(found.location, found.along_usable, advance_factor_2_ * advance_factor_1_);
  return found;
}

// Takes a location whose source is given by name and whose object id and position the caller has
// already filled in, and finds the point it stands for. Null means that it does not exist.
// source_index is written in either case.
std::shared_ptr<Geometry::Point>
Network_locator::query_location_with_source_info_(const std::string& source_name,
                                                  Network_location& location)
{
  const int source = definition_.find_source(source_name);
  location.source_index = source;
  if (source < 0 || static_cast<std::size_t>(source) >= tables_.size() || location.object_id <= 0)
    return nullptr;
  Source_table& entry = source_table_(static_cast<std::size_t>(source));
  check_locatable_shape(entry.table->describe().get_name(), entry.geometry_type);
  const bool polyline = entry.geometry_type == polyline_shape;
  // Written as a negated range test so that a position that is not a number is refused too; it
  // would slip through a test for being below 0 or above 1.
  if (polyline && !(location.position >= 0.0 && location.position <= 1.0))
    return nullptr;
  Geodatabase::Query_filter filter = basic_filter(entry.shape_field, entry.oid_field);
  // The id is written as a decimal integer and the field quoted, so that
  // neither can change what the statement does.
  filter.set_where_clause(Geodatabase::quote_name(entry.oid_field) + " IN (" +
                          std::to_string(location.object_id) + ")");
  Geodatabase::Cursor cursor = entry.table->query(filter);
  Geodatabase::Bound_row_value& shape_value = cursor[entry.shape_field];
  while (cursor.next()) {
    if (shape_value.is_null())
      continue;
    const std::shared_ptr<Geometry::Geometry> shape = shape_value;
    if (const auto* point = dynamic_cast<const Geometry::Point*>(shape.get()))
      return std::make_shared<Geometry::Point>(point->get_x(), point->get_xy().y);
    const auto* line = dynamic_cast<const Geometry::Polyline*>(shape.get());
    if (!line || line->is_empty())
      continue;
    const int count = line->get_point_count();
    // The two ends are answered from the vertices, which gives them exactly and without measuring
    // the line.
    if (location.position == 0.0)
      return std::make_shared<Geometry::Point>(line->get_xy(0).x, line->get_xy(0).y);
    if (location.position == 1.0)
      return std::make_shared<Geometry::Point>(line->get_xy(count - 1).x,
                                               line->get_xy(count - 1).y);
    // The position is a share of the length, as in get_position_along_polyline_. With segments of
    // 10 and 30 and a position of 0.5 the target is 20: the first segment uses up 10, and the
    // point lies 10 / 30, a third, along the second.
    const double target = location.position * line->calculate_length_2D();
    double walked = 0.0;
    Point_2D last = line->get_xy(count - 1);
    for (int path = 0; path < line->get_path_count(); ++path)
      for (int v = line->get_path_start(path); v + 1 < line->get_path_end(path); ++v) {
        const Point_2D a = line->get_xy(v), b = line->get_xy(v + 1);
        const double length = segment_length(a, b);
        // Segments without length are passed over, as they would divide by zero below.
        if (length > 0 && walked + length >= target) {
          const double t = (target - walked) / length;
          return std::make_shared<Geometry::Point>(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
        walked += length;
      }
    // Rounding may leave the target a little beyond the summed length; the last vertex is then the
    // answer.
    return std::make_shared<Geometry::Point>(last.x, last.y);
  }
  return nullptr;
}

// Returns whether a stop was worked on, not whether it was found: a stop that was tried and not
// located still counts. Results go into the stops themselves.
bool Network_locator::locate_route_stops(std::vector<Stop>& stops, bool relocate_all)
{
  bool any = false;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    Stop& stop = stops[i];
    // Without an impedance attribute no edge can be judged, so the stops are cleared and do not
    // count as worked on.
    if (impedance_ < 0) {
      stop.m_network_location = {-1, -1, -1.0, stop.m_network_location.right_side};
      stop.m_location_status = Location_status::not_located;
      stop.m_distance_to_network = 0.0;
      stop.m_located_point.reset();
      stop.m_located_source_name.clear();
      continue;
    }
    // A stop that names its source is looked up again on each call, whatever relocate_all says,
    // and skips the search by coordinates.
    if (!stop.m_override_source_name.empty()) {
      stop.m_located_point =
          query_location_with_source_info_(stop.m_override_source_name, stop.m_network_location);
      stop.m_location_status =
          stop.m_located_point ? Location_status::located : Location_status::not_located;
      any = true;
      continue;
    }
    if (!relocate_all && stop.m_location_status != Location_status::not_located)
      continue;
    any = true;
    // The heading and the advance along the route apply to the first stop in the list; for the
    // others the heading values of -1 switch the heading test off.
    const bool first = i == 0;
    const auto input = to_network_(stop.m_point);
    const auto* point = dynamic_cast<const Geometry::Point*>(input.get());
    if (!point || point->is_empty()) {
      stop.m_network_location = {-1, -1, -1.0, false};
      stop.m_location_status = Location_status::not_located;
      stop.m_distance_to_network = -1.0;
      stop.m_located_point = stop.m_point;
      stop.m_located_source_name.clear();
      continue;
    }
    std::string source_name;
    const Point_match match = query_sources_with_point_(
        true, first, point->get_xy(), stop.m_curb_approach, first ? heading_ : -1.0,
        first ? heading_tolerance_ : -1.0, source_name);
    stop.m_network_location = match.location;
    stop.m_location_status = match.status;
    stop.m_distance_to_network = match.distance;
    if (match.status == Location_status::not_located) {
      // A copy, so that later changes to the located point do not reach the stop's own point. It
      // is in the input's coordinates, as nothing was found to project.
      stop.m_located_point = std::make_shared<Geometry::Point>(*stop.m_point);
      stop.m_located_source_name.clear();
    } else {
      // The match is in network coordinates and is converted here, after the search has finished
      // with it.
      stop.m_located_point = to_output_(match.point);
      stop.m_located_source_name = source_name;
    }
  }
  return any;
}

// Follows the same steps as locate_route_stops, but with no heading, no curb side and no advance.
// Only the network location and status are kept.
bool Network_locator::locate_point_barriers(std::vector<Point_barrier>& barriers, bool relocate_all)
{
  bool any = false;
  for (Point_barrier& barrier : barriers) {
    if (!barrier.m_override_source_name.empty()) {
      const bool found = query_location_with_source_info_(barrier.m_override_source_name,
                                                          barrier.m_network_location) != nullptr;
      barrier.m_location_status = found ? Location_status::located : Location_status::not_located;
      any = true;
      continue;
    }
    if (!relocate_all && barrier.m_location_status != Location_status::not_located)
      continue;
    any = true;
    const auto input = to_network_(barrier.m_point);
    const auto* point = dynamic_cast<const Geometry::Point*>(input.get());
    // A missing point and a missing impedance end the same way here, and unlike a stop the barrier
    // then still counts as worked on.
    if (!point || point->is_empty() || impedance_ < 0) {
      barrier.m_network_location = {-1, -1, -1.0, false};
      barrier.m_location_status = Location_status::not_located;
      continue;
    }
    std::string ignored;
    const Point_match match = query_sources_with_point_(
        true, false, point->get_xy(), Curb_approach::either_side, -1.0, -1.0, ignored);
    barrier.m_network_location = match.location;
    barrier.m_location_status = match.status;
  }
  return any;
}

// A feature can carry one edge per direction of travel; this picks the one that runs as along
// asks. The position in the result is counted along that edge. A feature without such an edge is
// an error, so callers need not test the result.
Network_locator::View::Edge_position Network_locator::edge_of_(const Network_location& location,
                                                               bool along) const
{
  const std::vector<View::Edge_position> edges = view_.get_edges_for_source_object(
      View::Source_object_position{{location.source_index, location.object_id}, location.position},
      false);
  for (const View::Edge_position& edge : edges)
    if ((view_.get_edge_direction(edge.eid) == View::Edge_direction::along) == along)
      return edge;
  throw std::runtime_error("Transportation_network_view::get_edges_for_source_object returned "
                           "an invalid number of Edge_position values");
}

// The way back from edge_of_: an edge and a position on it become a source object and a position
// along the feature. The side follows from the edge id, right for an odd one and left for an even
// one.
Network_location Network_locator::get_network_location_(std::int64_t edge,
                                                        double edge_position) const
{
  const View::Source_object_position position =
      view_.get_source_object_for_edge(View::Edge_position{edge, edge_position});
  return {position.source_object.source_index, position.source_object.object_id, position.position,
          edge % 2 != 0};
}

// Length of what remains of the edge from edge_position to its end. A cost of 2 at 0.001 units per
// meter and a position of 0.25 give 2 * 0.75 / 0.001 = 1500 m. Throws without a length attribute,
// which also keeps the division from meeting a zero.
double Network_locator::get_edge_length_in_meters_(std::int64_t edge, double edge_position) const
{
  if (length_units_per_meter_ <= 0)
    throw std::runtime_error("Transportation network has no length attribute");
  return view_.get_edge_cost(edge, length_attribute_) * (1.0 - edge_position) /
         length_units_per_meter_;
}

// Picks the edge that continues most nearly straight on, by comparing the bearing at which this
// edge arrives with the one at which each candidate leaves. Arriving at 90, an edge leaving at 80
// (10 off) is preferred to one leaving at 180 (90 off). Returns -1 when no edge qualifies.
std::int64_t Network_locator::get_forward_edge_eid_(std::int64_t edge) const
{
  const double arrive = view_.get_from_to_azimuths(edge).second;
  std::vector<View::Adjacency> adjacencies;
  view_.query_traversable_adjacencies(view_.get_from_to_junctions(edge).second, edge,
                                      View::null_eid, true, INT_MAX, adjacencies);
  std::int64_t chosen = -1;
  double least = largest;
  for (const View::Adjacency& adjacency : adjacencies) {
    const std::int64_t next = adjacency.edge_range.eid;
    const View::Edge_range range = view_.get_traversable_edge_range({next, 0.0}).edge_range;
    // Passes over an edge that cannot be travelled from its start or whose open stretch touches
    // neither of its ends.
    if (is_empty_range(range) || (range.from_position != 0.0 && range.to_position != 1.0))
      continue;
    if (view_.get_edge_cost(adjacency.edge_range, impedance_) < 0)
      continue;
    const double delta = get_angular_delta(view_.get_from_to_azimuths(next).first, arrive);
    // Strictly less, so of two equally straight edges the first one listed is kept.
    if (delta < least) {
      least = delta;
      chosen = next;
    }
  }
  return chosen;
}

// Moves a location forward by a distance in meters, edge by edge, and returns where it ends up. It
// may end on another feature, so the source object and side can change along with the position.
Network_location Network_locator::traverse_forward(const Network_location& location, bool along,
                                                   double meters) const
{
  View::Edge_position start = edge_of_(location, along);
  const View::Edge_range whole = view_.get_traversable_edge_range(start).edge_range;
  // The start edge has to be open over its full length; otherwise the location is returned where
  // it was, since the way ahead may be blocked.
  if (whole.from_position != 0.0 || whole.to_position != 1.0)
    return location;
  std::int64_t e = start.eid;
  double p = start.position, m = meters;
  // A loop of edges without length would never use up the distance.
  for (std::int64_t steps = view_.get_element_count(View::Element_type::edge); steps >= 0;
       --steps) {
    const double length = get_edge_length_in_meters_(e, p);
    if (m <= length) {
      const double full = get_edge_length_in_meters_(e, 0.0);
      // The distance left is turned into a share of the whole edge and added to the start. From
      // 0.2 on an edge of 100 m, 30 m leads to 0.5. With 100 m to go, the remaining 80 m are used
      // up and 20 m carry over to the next edge.
      return get_network_location_(e, full > 0 ? std::min(1.0, p + m / full) : 1.0);
    }
    const std::int64_t next = get_forward_edge_eid_(e);
    // The road ends here, so the location stops at the end of the last edge with some distance
    // unused.
    if (next < 0)
      return get_network_location_(e, 1.0);
    m -= length;
    e = next;
    p = 0.0;
  }
  return get_network_location_(e, p);
}

} // namespace Trevan
} // namespace Wexo_ostrel
