// Azimuths from edge geometries with a look-ahead, and the turn and curve
// angles made of them.
#include "directions_angle_evaluators.h"

#include "traversal_result.h"

#include "geometry/angle_utils.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "geometry/unit.h"

#include <cassert>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {

using Geodatabase::Value_type;
using Geometry::Point_2D;
using Road_class = Recognition_data::Road_class;

namespace {

// About one metre in the reference's coordinates: the look-ahead of the
// pedestrian road classes.
double metre_in_coordinates(const std::shared_ptr<Geometry::Spatial_reference>& reference)
{
  constexpr int geographic = 1;
  constexpr int metre_code = 9001;
  // Without a reference or a usable unit, one coordinate unit is taken as a metre.
  if (!reference)
    return 1.0;
  if (reference->get_coordinate_system_type() == geographic)
    return 8.98312e-06;
  const std::shared_ptr<Geometry::Unit> unit = reference->get_unit();
  const std::shared_ptr<Geometry::Unit> metre = Geometry::Unit::create(metre_code);
  if (!unit || !metre)
    return 1.0;
  // The factor is metres per coordinate unit, so its inverse is wanted: a factor of 0.3048 gives
  // about 3.28 units.
  return 1.0 / unit->get_conversion_factor(*metre);
}

} // namespace

Azimuth_calculator::Azimuth_calculator(
    Recognition_data::Evaluator_base& shape, Recognition_data::Evaluator_base& road_class,
    const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference)
    : shape_(shape), road_class_(road_class), threshold_(metre_in_coordinates(spatial_reference))
{
}

// Must run before the first query of each leg, since cached azimuths are kept by record number and
// would otherwise answer for the previous leg. The traversal is held by pointer and has to outlive
// the queries.
void Azimuth_calculator::reset(const Details::Traversal_result& traversal)
{
  m_records_count = traversal.get_record_count();
  azimuths_.reset(static_cast<std::size_t>(m_records_count),
                  Azimuths(s_not_computed, s_not_computed));
  m_result = &traversal;
}

const Azimuth_calculator::Azimuths& Azimuth_calculator::get_from_to_azimuth(std::int32_t record)
{
  return get_from_to_azimuth_(record, 0);
}

const Azimuth_calculator::Azimuths& Azimuth_calculator::get_from_to_azimuth(std::int32_t record,
                                                                            std::int32_t adjacent)
{
  // Slot 0 is the record's own edge, so adjacent edge 0 is cached in slot 1. The reference
  // returned points into the cache; read it before asking for another azimuth.
  return get_from_to_azimuth_(record, static_cast<std::size_t>(adjacent) + 1);
}

double Azimuth_calculator::get_native_distance_threshold_(std::int32_t road_class) const
{
  // Relies on the pedestrian classes being consecutive in Road_class. They look about one metre
  // ahead, all others about ten.
  const bool pedestrian = road_class >= static_cast<std::int32_t>(Road_class::turning_arc) &&
                          road_class <= static_cast<std::int32_t>(Road_class::pedestrian_ramp);
  return pedestrian ? threshold_ : 10.0 * threshold_;
}

// Compass degrees from a to b, clockwise from the positive y axis. Coinciding points give 0, which
// a caller cannot tell from due north.
double Azimuth_calculator::calculate_azimuth(const Point_2D& a, const Point_2D& b)
{
  constexpr double eps = 2.220446049250313e-16;
  const double dx = std::fabs(a.x - b.x);
  const double dy = std::fabs(a.y - b.y);
  if (dx <= eps && dy <= eps)
    return 0.0;
  if (dy < eps)
    return a.x > b.x ? 270.0 : 90.0;
  if (dx < eps)
    return a.y > b.y ? 180.0 : 0.0;
  // The x difference comes first in atan2, which makes the angle run clockwise from north: from
  // (0,0), the point (1,1) gives 45, and (-1,-1) gives -135, brought to 225.
  return Geometry::Angle_utils::convert_to_360_range(std::atan2(b.x - a.x, b.y - a.y) *
                                                     57.29577951308232);
}

// Walks the vertices from the chosen end until the distance is reached, then interpolates in the
// last segment. For vertices at 0, 4 and 12 on a line and a distance of 10, the walk stops at 12
// with a step of 8, so t is (10 - 4) / 8 = 0.75 and the point lies at 10. A line shorter than the
// distance gives t above 1: the last segment is prolonged.
bool Azimuth_calculator::get_exact_point(const Geometry::Polyline& line, double distance,
                                         bool from_start, Point_2D& out)
{
  const int n = line.get_point_count();
  if (n < 1)
    return false;
  int index = from_start ? 0 : n - 1;
  Point_2D current = line.get_xy(index);
  Point_2D previous = current;
  double walked = 0.0;
  double step = 0.0;
  while ((from_start ? index < n - 1 : index > 0) && walked < distance) {
    previous = current;
    index += from_start ? 1 : -1;
    current = line.get_xy(index);
    step = std::hypot(current.x - previous.x, current.y - previous.y);
    walked += step;
  }
  // No step was taken, or the line ran out on a repeated vertex. Either way there is no direction
  // to follow and the division below would be by zero; out is left unchanged.
  if (step <= 0.0)
    return false;
  const double t = (distance - (walked - step)) / step;
  out.x = previous.x + (current.x - previous.x) * t;
  out.y = previous.y + (current.y - previous.y) * t;
  return true;
}

Azimuth_calculator::Azimuths Azimuth_calculator::network_azimuths_(std::int32_t record,
                                                                   std::size_t slot) const
{
  const std::int64_t edge =
      slot == 0
          ? m_result->get_record(record).edge.eid
          : m_result->get_adjacent_edge_element_info(record, static_cast<std::int32_t>(slot - 1))
                .eid;
  // A negative identifier means there is no edge to ask the network about.
  if (edge < 0)
    return {0.0, 0.0};
  return m_result->get_view().get_from_to_azimuths(edge);
}

const Azimuth_calculator::Azimuths& Azimuth_calculator::get_from_to_azimuth_(std::int32_t record,
                                                                             std::size_t slot)
{
  assert(m_result != nullptr && "asked before the first leg");
  assert(record >= 0 && record < m_records_count && "record out of range");
  {
    // The scope ends this reference before the calls below, which may change the cache. A pair
    // counts as known only when both halves have been computed.
    const Azimuths& known = azimuths_.at(record, slot);
    if (known.first != s_not_computed && known.second != s_not_computed)
      return known;
  }

  const auto adjacent = static_cast<std::int32_t>(slot) - 1;
  std::int32_t road_class = 0;
  std::shared_ptr<Geometry::Polyline> line;
  if (slot == 0) {
    road_class_.get_edge_info(record, road_class);
    shape_.get_edge_info(record, line);
  } else {
    road_class_.get_adjacent_info(record, adjacent, road_class);
    shape_.get_adjacent_info(record, adjacent, line);
  }

  Azimuths result(0.0, 0.0);
  const int count = line ? line->get_point_count() : 0;
  if (count == 0) {
    // No vertex to measure from: the stored azimuths of the edge, if any.
    result = network_azimuths_(record, slot);
  } else {
    const Point_2D first = line->get_xy(0);
    const Point_2D last = line->get_xy(count - 1);
    // One point, or two equal ones, has no direction. A closed line with more vertices does and is
    // measured normally.
    if (first.x == last.x && first.y == last.y && count <= 2) {
      if (m_records_count == 1 || slot > 0)
        result = network_azimuths_(record, slot);
      else if (record < m_records_count - 1)
        result = get_from_to_azimuth_(record + 1, 0);
    } else {
      const double distance = get_native_distance_threshold_(road_class);
      Point_2D p;
      Point_2D q;
      // The first azimuth looks from the start into the edge, the second from inside the edge to
      // its end, so both point in the direction of travel.
      if (get_exact_point(*line, distance, true, p) && get_exact_point(*line, distance, false, q))
        result = {calculate_azimuth(first, p), calculate_azimuth(q, last)};
      else
        result = network_azimuths_(record, slot);
    }
  }
  // The recursion above may have grown no list of this record, but look
  // the entry up again rather than keep a reference across it.
  Azimuths& entry = azimuths_.at(record, slot);
  entry = result;
  return entry;
}

Azimuth_evaluator::Azimuth_evaluator(bool from, std::shared_ptr<Azimuth_calculator> calculator)
    : Traversal_result_access_evaluator(from ? Recognition_data::s_from_azimuth_evaluator
                                             : Recognition_data::s_to_azimuth_evaluator,
                                        Value_type::float64),
      from_(from), calculator_(std::move(calculator))
{
}

// The calculator computes both azimuths at once, so a from and a to evaluator sharing it measure
// each edge only once.
void Azimuth_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  const Azimuth_calculator::Azimuths& pair = calculator_->get_from_to_azimuth(record);
  value = from_ ? pair.first : pair.second;
}

void Azimuth_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                          double& value) const
{
  const Azimuth_calculator::Azimuths& pair = calculator_->get_from_to_azimuth(record, adjacent);
  value = from_ ? pair.first : pair.second;
}

Turn_angle_evaluator::Turn_angle_evaluator(Recognition_data::Evaluator_base& from_azimuth,
                                           Recognition_data::Evaluator_base& to_azimuth)
    : Evaluator_observer(Recognition_data::s_turn_angle_evaluator, Value_type::float64),
      from_azimuth_(from_azimuth), to_azimuth_(to_azimuth)
{
}

void Turn_angle_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  // Used for record 0 only, which has no previous record in this leg to take a heading from.
  last_heading_ = settings.last_heading;
  continuing_ = settings.continuing;
}

void Turn_angle_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  double from = 0.0;
  if (record < 1) {
    if (!continuing_) {
      value = 0.0;
      return;
    }
    from_azimuth_.get_edge_info(0, from);
    // The first record of a continued route turns from the heading carried over; otherwise there
    // is nothing to turn from and the angle is 0.
    value = normalize_angle(from - last_heading_, 0.0);
    return;
  }
  double to = 0.0;
  from_azimuth_.get_edge_info(record, from);
  to_azimuth_.get_edge_info(record - 1, to);
  // The heading at the start of this record less that at the end of the previous one. Arriving at
  // 350 and leaving at 20 gives -330, the same turn as 30, hence the normalizing.
  value = normalize_angle(from - to, 0.0);
}

void Turn_angle_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                             double& value) const
{
  double from = 0.0;
  double to = 0.0;
  from_azimuth_.get_adjacent_info(record, adjacent, from);
  // Adjacent edges are measured against the end of this same record, not the previous one: the
  // turn onto an adjacent edge of record 3 compares with edge info of record 4.
  to_azimuth_.get_edge_info(record, to);
  value = normalize_angle(from - to, 0.0);
}

Curve_angle_evaluator::Curve_angle_evaluator(Recognition_data::Evaluator_base& from_azimuth,
                                             Recognition_data::Evaluator_base& to_azimuth)
    : Evaluator_observer(Recognition_data::s_curve_angle_evaluator, Value_type::float64),
      from_azimuth_(from_azimuth), to_azimuth_(to_azimuth)
{
}

// The change of heading within one edge: entering at 10 and ending at 100 gives 90. Only the two
// ends count, so an S-bend that returns to its first heading gives 0.
void Curve_angle_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  double from = 0.0;
  double to = 0.0;
  from_azimuth_.get_edge_info(record, from);
  to_azimuth_.get_edge_info(record, to);
  value = normalize_angle(to - from, 0.0);
}

} // namespace Trevan
} // namespace Wexo_ostrel
