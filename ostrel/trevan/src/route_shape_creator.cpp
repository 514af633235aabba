// Route shapes: edge cuts joined so that M rises along the route, a cost
// paid between two edges (a turn, a junction) showing as a step carried
// by a segment of its own, and the stop's added cost on a last vertex.
#include "route_shape_creator.h"

#include "traversal_result.h"

#include "geodatabase/transportation_network.h"

#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "geometry/vertex_description.h"

#include <algorithm>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

using Geometry::Point;
using Geometry::Polyline;

// An M step smaller than this is rounding, not a cost between edges.
constexpr double measure_step = 2.2737367544323206e-13;

double cost_at(const std::vector<double>& costs, std::int32_t k)
{
  return k >= 0 && static_cast<std::size_t>(k) < costs.size() ? costs[static_cast<std::size_t>(k)]
                                                              : 0.0;
}

// The vertices of the first path of from after the first one, continuing
// the last path of shape (all of them when all is set: the old last vertex
// is then joined to the first by a segment).
void append_vertices(Polyline& shape, const Polyline& from, bool all)
{
  const int end = from.get_path_end(0);
  // A path just started holds no vertex until its next one comes.
  bool started = !shape.is_empty();
  Point p;
  for (int v = all ? 0 : 1; v < end; ++v) {
    from.get_point_by_val(v, p);
    if (started) {
      shape.line_to(p);
    } else {
      shape.start_path(p);
      started = true;
    }
  }
}

} // namespace

Route_shape_creator::Route_shape_creator(
    std::shared_ptr<Geodatabase::Transportation_network> network,
    std::shared_ptr<Geometry::Spatial_reference> output_spatial_reference, bool project_when_done)
    : network_(std::move(network)), output_spatial_reference_(std::move(output_spatial_reference)),
      project_when_done_(project_when_done)
{
}

void Route_shape_creator::create_route_shape(const Traversal_result& traversal,
                                             Route_result& result,
                                             const std::string& measure_attribute,
                                             const std::vector<Stop>& stops, double added_cost)
{
  const auto& definition = network_->get_definition();
  if (!network_->get_database() || definition.get_source_count() == 0 ||
      result.m_shape_type == Route_shape_type::none)
    return;
  const int code = definition.get_spatial_reference_code();
  const std::shared_ptr<Geometry::Spatial_reference> network_reference =
      code != 0 ? Geometry::Spatial_reference::create(code) : nullptr;
  if (!output_spatial_reference_)
    output_spatial_reference_ = network_reference;
  if (result.m_shape_type == Route_shape_type::true_shape)
    create_route_shape_with_measures(traversal, result, measure_attribute, added_cost);
  else if (result.m_shape_type == Route_shape_type::straight_line)
    create_straight_line_route_shape(result, stops);
  // Without two known references there is nothing to project between.
  if (!project_when_done_ || !network_reference || !output_spatial_reference_ ||
      network_reference->get_ID() == output_spatial_reference_->get_ID())
    return;
  const auto transformation = Geometry::Projection_transformation::create_ex(
      network_reference, output_spatial_reference_, nullptr, nullptr);
  if (!transformation)
    return;
  const auto projected = Geometry::Operator_project::local()->execute(
      std::static_pointer_cast<Geometry::Geometry>(result.m_shape), transformation, nullptr);
  if (auto line = std::dynamic_pointer_cast<Polyline>(projected))
    result.m_shape = line;
}

void Route_shape_creator::create_route_shape_with_measures(const Traversal_result& traversal,
                                                           Route_result& result,
                                                           const std::string& measure_attribute,
                                                           double added_cost)
{
  const std::int32_t count = traversal.get_record_count();
  if (count == 0)
    return;
  double m = result.get_total_cost(measure_attribute);
  const std::int32_t k = traversal.get_attribute_index(measure_attribute);
  Polyline& shape = *result.m_shape;
  std::shared_ptr<Polyline> edge = std::make_shared<Polyline>();
  for (std::int32_t i = 0; i < count; ++i) {
    const auto& record = traversal.get_record(i);
    if (record.edge.eid < 0) {
      m += cost_at(record.junction_costs, k);
      continue;
    }
    const double from_m = m + cost_at(record.turn_costs, k);
    const double to_m = from_m + cost_at(record.edge_costs, k);
    traversal.get_partial_edge_geometry(i, edge, true, from_m, to_m);
    m = to_m + cost_at(record.junction_costs, k);
    if (edge->get_point_count() == 0)
      continue;
    if (shape.is_empty()) {
      append_vertices(shape, *edge, true);
      continue;
    }
    Point first, last;
    edge->get_point_by_val(0, first);
    shape.get_point_by_val(shape.get_point_count() - 1, last);
    const bool zero_length = edge->get_point_count() == 2 && edge->get_xy(0) == edge->get_xy(1);
    const bool step = !zero_length && first.get_m() - last.get_m() > measure_step;
    append_vertices(shape, *edge, step);
  }
  const double final_cost = added_cost + cost_at(traversal.get_record(count - 1).junction_costs, k);
  if (final_cost > 0 && !shape.is_empty()) {
    Point last;
    shape.get_point_by_val(shape.get_point_count() - 1, last);
    last.set_m(last.get_m() + final_cost);
    shape.line_to(last);
  }
}

void Route_shape_creator::create_straight_line_route_shape(Route_result& result,
                                                           const std::vector<Stop>& stops)
{
  std::vector<std::pair<std::int32_t, std::size_t>> order;
  for (std::size_t i = 0; i < stops.size(); ++i)
    order.emplace_back(stops[i].m_sequence, i);
  std::sort(order.begin(), order.end());
  Polyline& shape = *result.m_shape;
  int visited = 0;
  for (const auto& visit : order) {
    const Stop& stop = stops[visit.second];
    if (visit.first < 0 || !stop.m_point)
      continue;
    const Geometry::Point_2D xy = stop.m_point->get_xy();
    if (visited++ == 0)
      shape.start_path(xy);
    else
      shape.line_to(xy);
  }
  if (visited < 2)
    shape.set_empty();
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
