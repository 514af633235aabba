// Cutting the part a route travels out of a source feature: the polyline
// between two positions of the feature, in the direction of travel, with
// measures interpolated by distance between two given values.
//
// A feature is cut many times in one traversal (the route shape, the
// directions of traversed and adjacent edges), so its cumulative vertex
// distances are computed once and kept per feature until the owner drops
// its source; each cut is then two binary searches and the copy of the
// vertices between them. Multi-part features are rare and go through the
// geometry engine's sub-curve operator.
#pragma once

#include "geodatabase/transportation_network_view.h"

#include "geometry/point_2d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Multi_path;
class Polyline;
} // namespace Geometry

namespace Trevan {
namespace Details {

using Source_object = Geodatabase::Transportation_network_view::Source_object;
using Source_object_range = Geodatabase::Transportation_network_view::Source_object_range;

// Cumulative planar lengths to each vertex after the first, per feature.
class Vertex_distances_cache {
public:
  struct Vertex_distances {
    std::vector<double> distances;
    double total = 0.0;
  };

  const Vertex_distances& get(const Source_object& feature, const Geometry::Multi_path& geometry);
  void drop_source(std::int32_t source_index) { entries_.erase(source_index); }
  void clear() { entries_.clear(); }

private:
  std::map<std::int32_t, std::unordered_map<std::int64_t, Vertex_distances>> entries_;
};

// The point at distance along the segment a to b that starts at
// start_distance.
void calculate_sub_curve_point(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                               double distance, double start_distance, double segment_length,
                               Geometry::Point_2D& out);

// The part of source between the range's positions (fractions of its
// length in its digitized direction; from > to travels against it) into
// result. The result always carries M: m_from on its first vertex, and
// with with_m every vertex in proportion to the distance walked, up to
// m_to on the last. A single-part cut refills the given polyline; a
// multi-part cut replaces it. A cut of no length gives its point twice,
// an empty source an empty polyline; the source is never changed.
void get_partial_edge_geometry(Vertex_distances_cache& cache, const Source_object_range& range,
                               const std::shared_ptr<Geometry::Geometry>& source,
                               std::shared_ptr<Geometry::Polyline>& result, bool with_m,
                               double m_from, double m_to);

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
