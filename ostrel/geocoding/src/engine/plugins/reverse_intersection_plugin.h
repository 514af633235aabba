// ReverseGeocodeIntersections: the street intersection nearest a location.
// The reverse search runs it as a session: start_session with the location
// and the search distance, calculate once per street segment found near
// it, finish_session for the answer. An intersection is a vertex where an
// end of one segment coincides exactly with an end of a segment whose
// street names differ.
//
// The session state makes an object serve one reverse search at a time,
// which the locator's one-request-at-a-time rule guarantees.
#pragma once

#include "engine/plugins/plugin_method.h"

#include "geometry/point_2d.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

class Candidate;

class Plugin_reverse_intersection final : public Plugin_method {
public:
  // "Locator.SpatialReference" (geographic unless projected) and
  // "FeatureNameFields", one field name or an array of them, each of which
  // must be in the field map.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // One street-segment candidate; records its ends that lie within the
  // search distance and nearer than the best intersection so far.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
  bool requires_session() const override { return true; }
  // A point geometry and a search distance, in the location's units (for a
  // geographic reference degrees of latitude, with x differences scaled by
  // the cosine of the location's latitude). Clears everything an earlier
  // session left, even one that ended in an exception.
  void start_session(Value_buffer* values) override;
  // result = a candidate at the intersection whose sources are the two
  // segments, earlier street first; left as it was when none was found.
  void finish_session(Property_set* properties, Variant& result) override;

private:
  struct Point_key {
    double x;
    double y;
    bool operator==(const Point_key& o) const { return x == o.x && y == o.y; }
  };
  struct Point_key_hash {
    std::size_t operator()(const Point_key& k) const;
  };
  struct End_point {
    Geometry::Point_2D position;
    // At the vertex, with the segment as its one source.
    std::shared_ptr<Candidate> candidate;
  };

  void reset_session_();
  // calculate for the feature value: a candidate, else a casting issue.
  void consider_(const Variant& feature);
  double distance_(const Geometry::Point_2D& p) const;
  bool same_street_(Candidate& a, Candidate& b) const;
  // Any name field not blank.
  bool has_name_(Candidate& segment) const;
  // Drops the stored ends farther than the best distance: they can no
  // longer lead to a nearer intersection.
  void prune_end_points_();

  // The two ends of the best intersection so far: the one stored first,
  // then the one that met it.
  std::vector<std::shared_ptr<Candidate>> best_pair_;
  // Unmatched segment ends of this session; no two share a position, since
  // a second end at a stored position either matches it or is dropped.
  std::vector<End_point> end_points_;
  std::unordered_map<Point_key, std::size_t, Point_key_hash> end_point_index_;
  Geometry::Point_2D location_{std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::max()};
  bool geographic_ = true;
  double best_distance_ = std::numeric_limits<double>::max();
  double max_distance_ = 0.0;
  double x_scale_ = 1.0;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  std::vector<std::uint32_t> name_fields_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
