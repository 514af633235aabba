// What a line or polygon barrier covers: per searched source, the
// features whose envelope meets the barrier's, split into junctions the
// barrier holds (or ends on, for a line), edges it covers whole and the
// parts of edges it covers, each listed in both directions. For polygons
// a feature envelope wholly inside or outside costs no intersection.
#include "network_locator.h"

#include "geometry/envelope.h"
#include "geometry/geometry_cursor.h"
#include "geometry/multi_point.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// The gap between 1.0 and the next larger double, used as the slack when a stretch is tested for
// covering a whole feature or a whole edge.
constexpr double epsilon = 2.220446049250313e-16;

} // namespace

// Snaps the point to the feature, then turns the snapped coordinate and its segment index into a
// fraction of the feature's planar length. When no nearest coordinate is found the result is 0.0,
// which a caller can't tell from a point at the feature's start.
double Network_locator::position_on_feature_(const Geometry::Polyline& feature,
                                             const Geometry::Point_2D& point) const
{
  const Geometry::Proximity_2D_result nearest =
      Geometry::Operator_proximity_2D::local()->get_nearest_coordinate(feature, point, false,
                                                                       false);
  double position = 0.0;
  std::vector<double> no_azimuths, no_reverse;
  if (!nearest.is_empty())
    get_position_along_polyline_(feature, nearest.get_coordinate(), nearest.get_vertex_index(),
                                 false, position, no_azimuths, no_reverse);
  return position;
}

void Network_locator::get_partial_edge_ranges(std::int32_t source, std::int64_t object_id, double a,
                                              double b, std::vector<std::int32_t>& edges,
                                              std::vector<Edge_range>& ranges) const
{
  // Only the length of the stretch counts, not its direction: 0.0 to 1.0 and 1.0 to 0.0 are both
  // whole, and then each element returned goes to edges without a look at its own positions.
  const bool whole = 1.0 - std::fabs(b - a) <= epsilon;
  // From a to b and then from b to a: the order of the ends picks the
  // elements along or against the feature.
  for (const auto& ends : {std::make_pair(a, b), std::make_pair(b, a)}) {
    const std::vector<Edge_range> parts = view_.get_edges_for_source_object(
        View::Source_object_range{{source, object_id}, ends.first, ends.second}, false);
    for (const Edge_range& part : parts) {
      // A feature may be made of several edges, so a partial stretch can still cover some of them
      // fully. With edges meeting at 0.5, a stretch from 0.2 to 1.0 gives a range on the first
      // edge and lists the second, whose part spans 0 to 1, as a covered edge.
      if (whole || 1.0 - std::fabs(part.to_position - part.from_position) < epsilon)
        edges.push_back(static_cast<std::int32_t>(part.eid));
      else
        ranges.push_back(part);
    }
  }
}

void Network_locator::query_source_with_geometry_(
    const std::shared_ptr<Geometry::Geometry>& geometry, std::size_t source,
    std::vector<std::int32_t>& edges, std::vector<Edge_range>& ranges,
    std::vector<std::int32_t>& junctions)
{
  Source_table& entry = source_table_(source);
  const auto source_index = static_cast<std::int32_t>(source);
  Geometry::Envelope_2D barrier_envelope;
  geometry->query_envelope(barrier_envelope);

  // Picks between the two sets of rules below; a geometry of any other dimension is handled as a
  // line.
  const bool polygon = geometry->get_dimension() == 2;
  const auto& sr = network_reference_;
  // Without a spatial reference the tolerance is 0, so a feature then counts as a loop only if its
  // first and last points coincide exactly.
  const double closure_tolerance =
      sr ? sr->get_tolerance(Geometry::Vertex_description::enum_xy) : 0.0;
  for_each_feature_(
      entry, barrier_envelope,
      [&](const std::shared_ptr<Geometry::Geometry>& shape, std::int64_t object_id) {
        if (const auto* point = dynamic_cast<const Geometry::Point*>(shape.get())) {
          // A line covers the junctions it ends on, not those it passes.
          const bool covered =
              polygon
                  ? Geometry::Operator_contains::local()->execute(*geometry, *point, sr, nullptr)
                  : Geometry::Operator_touches::local()->execute(*geometry, *point, sr, nullptr);
          if (covered)
            junctions.push_back(static_cast<std::int32_t>(
                view_.get_junction_for_source_object({source_index, object_id})));
          return;
        }
        const auto* feature = dynamic_cast<const Geometry::Polyline*>(shape.get());
        if (!feature)
          return;
        // A loop (a feature ending where it starts) has both its ends at
        // one point, whose nearest position is always the start: an
        // overlap end there takes the end its neighbouring vertex lies
        // toward (the midpoint of a loop's first or last segment lies
        // within a quarter of the loop from that end), and an overlap
        // through it covers the loop's end and its start apart.
        const int count = feature->get_point_count();
        const Geometry::Point_2D start = count > 0 ? feature->get_xy(0) : Geometry::Point_2D{};
        // At least three points are asked for, since a feature of two points within tolerance of
        // each other encloses nothing to go round.
        const bool loop = count > 2 && Geometry::Point_2D::distance(
                                           start, feature->get_xy(count - 1)) <= closure_tolerance;
        const auto at_start = [&](const Geometry::Point_2D& p) {
          return loop && Geometry::Point_2D::distance(start, p) <= closure_tolerance;
        };
        // On a square loop of side 10 that starts at a corner, an overlap leaving that corner
        // along the first side has its midpoint at 5/40 = 0.125, which gives 0.0. Along the last
        // side the midpoint is at 35/40 = 0.875, which gives 1.0.
        const auto end_position = [&](const Geometry::Polyline& overlap, int end, int neighbour) {
          const Geometry::Point_2D p = overlap.get_xy(end);
          if (!at_start(p))
            return position_on_feature_(*feature, p);
          const Geometry::Point_2D q = overlap.get_xy(neighbour);
          const Geometry::Point_2D mid{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
          return position_on_feature_(*feature, mid) > 0.5 ? 1.0 : 0.0;
        };
        // Paths are handled one by one because the gap between two paths is not covered; taking
        // the first and last point of the whole overlap would cover it too.
        const auto add_paths = [&](const Geometry::Polyline& overlap) {
          for (int path = 0; path < overlap.get_path_count(); ++path) {
            const int first = overlap.get_path_start(path);
            const int last = overlap.get_path_end(path) - 1;
            // The ends may come in either order, as get_partial_edge_ranges lists both directions.
            // A path of a single point also goes this way, because the splitting below would find
            // no piece in it.
            if (!loop || last <= first) {
              const double a = position_on_feature_(*feature, overlap.get_xy(first));
              const double b = position_on_feature_(*feature, overlap.get_xy(last));
              get_partial_edge_ranges(source_index, object_id, a, b, edges, ranges);
              continue;
            }
            // Cuts the path at each vertex on the closing point. An overlap from 0.8 through the
            // closing point to 0.3 becomes 0.8 to 1.0 and 0.0 to 0.3; uncut, it would be taken for
            // 0.3 to 0.8, the part of the loop it does not cover.
            for (int from = first, v = first + 1; v <= last; ++v) {
              // The last vertex always ends a piece, whether or not it lies on the closing point,
              // so the tail of the path is not lost.
              if (v < last && !at_start(overlap.get_xy(v)))
                continue;
              get_partial_edge_ranges(source_index, object_id,
                                      end_position(overlap, from, from + 1),
                                      end_position(overlap, v, v - 1), edges, ranges);
              // The next piece starts at the vertex that ended this one, now judged by its
              // following neighbour, so the same point can be 1.0 for one piece and 0.0 for the
              // next.
              from = v;
            }
          }
        };
        if (polygon) {
          Geometry::Envelope_2D feature_envelope;
          shape->query_envelope(feature_envelope);
          const Geometry::Envelope box(feature_envelope);
          // The envelope encloses the feature, so a barrier that contains the envelope contains
          // the feature as well. The reverse does not hold: a feature whose envelope is only
          // partly inside has to be intersected to know.
          if (Geometry::Operator_contains::local()->execute(*geometry, box, sr, nullptr)) {
            get_partial_edge_ranges(source_index, object_id, 0.0, 1.0, edges, ranges);
            return;
          }
          if (Geometry::Operator_disjoint::local()->execute(*geometry, box, sr, nullptr))
            return;
          const std::shared_ptr<Geometry::Geometry> inside =
              Geometry::Operator_intersection::local()->execute(geometry, shape, sr, nullptr);
          if (const auto* overlap = dynamic_cast<const Geometry::Polyline*>(inside.get()))
            if (!overlap->is_empty())
              add_paths(*overlap);
          return;
        }
        // Points where the line crosses the feature and stretches where it
        // runs along it.
        const auto results = Geometry::Operator_intersection::local()->execute(
            std::make_shared<Geometry::Simple_geometry_cursor>(geometry),
            std::make_shared<Geometry::Simple_geometry_cursor>(shape), sr, nullptr, 3);
        // Results are told apart by their type, not by their position in the cursor, and an empty
        // one is passed over so that it does not hide the one after it.
        for (int k = 0; k < 2; ++k) {
          const std::shared_ptr<Geometry::Geometry> result = results->next();
          if (!result)
            break;
          if (result->is_empty())
            continue;
          if (const auto* overlap = dynamic_cast<const Geometry::Polyline*>(result.get())) {
            add_paths(*overlap);
            continue;
          }
          std::vector<Geometry::Point_2D> crossings;
          if (const auto* points = dynamic_cast<const Geometry::Multi_point*>(result.get()))
            for (int i = 0; i < points->get_point_count(); ++i)
              crossings.push_back(points->get_xy(i));
          else if (const auto* single = dynamic_cast<const Geometry::Point*>(result.get()))
            crossings.push_back(single->get_xy());
          // A crossing has no length, so it becomes a range whose two ends are equal, one for each
          // edge position the view returns for that point on the feature.
          for (const Geometry::Point_2D& crossing : crossings) {
            const double x = position_on_feature_(*feature, crossing);
            for (const View::Edge_position& at : view_.get_edges_for_source_object(
                     View::Source_object_position{{source_index, object_id}, x}, false))
              ranges.push_back({at.eid, at.position, at.position});
          }
        }
      });
}

// A null or empty geometry covers nothing and leaves the lists as they were. Otherwise results are
// added to what the lists already hold, so a caller wanting only this geometry's coverage clears
// them first.
void Network_locator::query_sources_with_geometry(
    const std::shared_ptr<Geometry::Geometry>& geometry, std::vector<std::int32_t>& edges,
    std::vector<Edge_range>& ranges, std::vector<std::int32_t>& junctions)
{
  if (!geometry || geometry->is_empty())
    return;
  for (std::size_t source = 0; source < tables_.size(); ++source)
    if (is_searched_source_(source))
      query_source_with_geometry_(geometry, source, edges, ranges, junctions);
}

// Shared by both barrier kinds: the line or polygon rules are chosen later from the geometry's
// dimension, not from the barrier's type. The result tells whether a barrier was processed, even
// if it covered nothing.
template <typename Barrier>
bool Network_locator::locate_area_barriers_(std::vector<Barrier>& barriers, bool relocate_all)
{
  bool any = false;
  const auto intersection = Geometry::Operator_intersection::local();
  for (Barrier& barrier : barriers) {
    if (!relocate_all && barrier.m_location_status != 0)
      continue;
    const std::shared_ptr<Geometry::Geometry> geometry =
        to_network_(std::static_pointer_cast<Geometry::Geometry>(barrier.m_geometry));
    // One barrier is tested against many features, which is what repays preparing it once. The
    // outcome is kept so that only a geometry accelerated here is released below.
    const bool accelerated = geometry && intersection->can_accelerate_geometry(*geometry) &&
                             intersection->accelerate_geometry(*geometry, network_reference_,
                                                               Geometry::Acceleration_medium);
    // The query appends, so without clearing, a barrier located again would keep its old coverage
    // beside the new.
    barrier.m_covered_edges.clear();
    barrier.m_covered_edge_ranges.clear();
    barrier.m_covered_junctions.clear();
    query_sources_with_geometry(geometry, barrier.m_covered_edges, barrier.m_covered_edge_ranges,
                                barrier.m_covered_junctions);
    // Set even when nothing was covered or the geometry is null; a later call passes the barrier
    // over unless relocate_all is set.
    barrier.m_location_status = 1;
    if (accelerated)
      Geometry::Operator::deaccelerate_geometry(*geometry);
    any = true;
  }
  return any;
}

bool Network_locator::locate_line_barriers(std::vector<Line_barrier>& barriers, bool relocate_all)
{
  return locate_area_barriers_(barriers, relocate_all);
}

bool Network_locator::locate_polygon_barriers(std::vector<Polygon_barrier>& barriers,
                                              bool relocate_all)
{
  return locate_area_barriers_(barriers, relocate_all);
}

} // namespace Trevan
} // namespace Wexo_ostrel
