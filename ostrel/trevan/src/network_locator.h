// Places stops and barriers on a transportation network: a point goes to
// the nearest feature that can be used under the restrictions and
// barriers of the view it is given, searched in a growing square; line
// and polygon barriers list the edges, parts of edges and junctions that
// their geometry covers. Distances given and reported are metres; the
// search itself runs in the network's coordinate units.
#pragma once

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/transportation_network_view.h"

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Bound_row_value;
class Cursor;
class Table;
} // namespace Geodatabase
namespace Geometry {
class Geometry;
class Polyline;
class Projection_transformation;
} // namespace Geometry

namespace Trevan {

class Network_locator {
public:
  using View = Geodatabase::Transportation_network_view;
  using Edge_range = View::Edge_range;

  // A quarter of the largest double: the radius no search goes beyond.
  static constexpr double max_search_distance = 4.4942328371557893e307;

  // Negative heading or tolerance: no heading test. The advance moves the
  // first stop forward by factor_2 x factor_1 metres when both are above 0.
  Network_locator(const View& view, const std::string& impedance_name,
                  const std::vector<std::string>& restriction_names,
                  std::shared_ptr<Geometry::Spatial_reference> input,
                  std::shared_ptr<Geometry::Spatial_reference> output, double heading = -1.0,
                  double heading_tolerance = -1.0, double advance_factor_1 = -1.0,
                  double advance_factor_2 = -1.0);
  ~Network_locator();
  Network_locator(const Network_locator&) = delete;
  Network_locator& operator=(const Network_locator&) = delete;

  // Each returns true when at least one record went through locating;
  // located records are kept unless relocate_all is set.
  bool locate_route_stops(std::vector<Stop>& stops, bool relocate_all);
  bool locate_point_barriers(std::vector<Point_barrier>& barriers, bool relocate_all);
  bool locate_line_barriers(std::vector<Line_barrier>& barriers, bool relocate_all);
  bool locate_polygon_barriers(std::vector<Polygon_barrier>& barriers, bool relocate_all);

  double convert_meters_to_native_distance(double meters) const;
  double convert_native_distance_to_meters(double distance) const;

  // The edges covered whole, the parts of edges and the junctions that a
  // polyline or polygon (in network coordinates) covers, appended.
  void query_sources_with_geometry(const std::shared_ptr<Geometry::Geometry>& geometry,
                                   std::vector<std::int32_t>& edges,
                                   std::vector<Edge_range>& ranges,
                                   std::vector<std::int32_t>& junctions);
  // Both directions of one feature between two positions along it.
  void get_partial_edge_ranges(std::int32_t source_index, std::int64_t object_id, double from,
                               double to, std::vector<std::int32_t>& edges,
                               std::vector<Edge_range>& ranges) const;

  // A point location moved forward along the network by the given metres,
  // along or against the feature's digitized direction.
  Network_location traverse_forward(const Network_location& location, bool along,
                                    double meters) const;

  // Compass azimuth a to b, folded into 0..180 degrees.
  static double get_angular_delta(double a, double b);
  // Never more than the distance from the point to anything inside the
  // envelope.
  static double get_proximate_distance_lower_bound(const Geometry::Point_2D& point,
                                                   const Geometry::Envelope_2D& envelope);

private:
  struct Point_match {
    Network_location location{-1, -1, -1.0, false};
    Location_status status = Location_status::not_located;
    double distance = 0.0;
    Geometry::Point_2D point;
    bool along_usable = true;
  };
  struct Source_table {
    std::shared_ptr<Geodatabase::Table> table;
    std::string shape_field;
    std::string oid_field;
    int geometry_type = 0;
    // One prepared envelope search, bound to each new square in turn.
    std::shared_ptr<Geodatabase::Cursor> envelope_cursor;
    Geodatabase::Bound_row_value* shape_value = nullptr;
    Geodatabase::Bound_row_value* oid_value = nullptr;
  };

  bool is_searched_source_(std::size_t source) const;
  bool is_junction_source_(std::int32_t source) const;
  Source_table& source_table_(std::size_t source);
  // Each feature of the table whose envelope meets the given one, read
  // with its shape and object id only; rows without a shape are passed over.
  void for_each_feature_(
      Source_table& entry, const Geometry::Envelope_2D& envelope,
      const std::function<void(const std::shared_ptr<Geometry::Geometry>&, std::int64_t)>& visit);
  std::shared_ptr<Geometry::Geometry>
  to_network_(const std::shared_ptr<Geometry::Geometry>& geometry) const;
  std::shared_ptr<Geometry::Point> to_output_(const Geometry::Point_2D& point) const;
  // The searched tables' extents merged: a search square that covers it
  // has seen every feature there is.
  const std::optional<Geometry::Envelope_2D>& searched_extent_();

  Point_match query_sources_with_point_(bool check, bool advance, const Geometry::Point_2D& point,
                                        Curb_approach approach, double heading, double tolerance,
                                        std::string& source_name);
  Point_match query_source_with_point_(bool check, std::size_t source,
                                       const Geometry::Point_2D& point, Curb_approach approach,
                                       double heading, double tolerance, double search_distance,
                                       double& pruned_bound);
  std::shared_ptr<Geometry::Point> query_location_with_source_info_(const std::string& source_name,
                                                                    Network_location& location);
  bool is_restricted_(std::int32_t source, std::int64_t object_id, double position, bool along,
                      double& alternative) const;
  // Fraction of the feature's planar length at the point nearest on the
  // segment given, with the azimuths of the segments within 15 m of it.
  void get_position_along_polyline_(const Geometry::Polyline& line, const Geometry::Point_2D& point,
                                    int segment_index, bool want_azimuths, double& position,
                                    std::vector<double>& azimuths,
                                    std::vector<double>& reverse_azimuths) const;
  View::Edge_position edge_of_(const Network_location& location, bool along) const;
  Network_location get_network_location_(std::int64_t edge, double edge_position) const;
  std::int64_t get_forward_edge_eid_(std::int64_t edge) const;
  double get_edge_length_in_meters_(std::int64_t edge, double edge_position) const;
  void query_source_with_geometry_(const std::shared_ptr<Geometry::Geometry>& geometry,
                                   std::size_t source, std::vector<std::int32_t>& edges,
                                   std::vector<Edge_range>& ranges,
                                   std::vector<std::int32_t>& junctions);
  double position_on_feature_(const Geometry::Polyline& feature,
                              const Geometry::Point_2D& point) const;
  template <typename Barrier>
  bool locate_area_barriers_(std::vector<Barrier>& barriers, bool relocate_all);

  const View& view_;
  const Geodatabase::Transportation_network_definition& definition_;
  bool geographic_ = false;
  double unit_length_ = 1.0;
  std::int32_t length_attribute_ = 0;
  double length_units_per_meter_ = -1.0;
  std::int32_t impedance_ = -1;
  std::vector<std::int32_t> restrictions_;
  double heading_;
  double heading_tolerance_;
  double advance_factor_1_;
  double advance_factor_2_;
  std::vector<Source_table> tables_;
  std::vector<bool> tables_read_;
  std::optional<std::optional<Geometry::Envelope_2D>> searched_extent_cache_;
  std::shared_ptr<Geometry::Spatial_reference> network_reference_;
  std::shared_ptr<Geometry::Spatial_reference> input_reference_;
  std::shared_ptr<Geometry::Spatial_reference> output_reference_;
  std::shared_ptr<Geometry::Projection_transformation> input_to_network_;
  std::shared_ptr<Geometry::Projection_transformation> network_to_output_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
