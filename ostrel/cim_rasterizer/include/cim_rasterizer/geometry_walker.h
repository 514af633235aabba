// Walks one path of a multipath by distances, for the operators that place
// dashes, waves, markers and labels along lines. Control points (vertices
// whose ID is 1) split a path into parts; with fit, each part stretches the
// step pattern so that a whole number of repetitions fits it. A walker
// belongs to one cursor and is restarted with init for every path; it
// reads the geometry only, so other threads may read it at the same time.
#pragma once

#include "cim_rasterizer/dash_pattern.h"
#include "geometry/multi_path.h"
#include "geometry/polyline.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Geometry_walker {
public:
  enum End_type : std::int32_t {
    // A step past the end of the path fails; the walker does not move.
    fail_at_end = 0,
    // Such a step stops at the path's end and sets at_end.
    stop_at_end = 1
  };

  struct Position {
    // Owned by the walker's segment iterator.
    const Geometry::Segment* segment = nullptr;
    double segment_length = 0;
    // From the segment's start; beyond segment_length only at the end.
    double distance = 0;
    bool at_end = true;
    bool part_end = false;
    // Whether the segment is a curve, asked once per segment rather than
    // once per step.
    bool curve = false;
  };

  // Within this of the end of a part's last segment counts as the part end.
  static constexpr double tolerance = 1e-4;
  // Stretch factors below this are not applied.
  static constexpr double ratio_floor = 0.01;

  Geometry_walker();

  // False when the path has no segment (or does not exist); the walker is
  // then at the end, and every step fails until the next successful init.
  bool init(std::shared_ptr<const Geometry::Multi_path> geometry, std::int32_t path_index,
            const Dash_pattern& pattern, bool fit);

  bool next_point(double step);
  bool next_point(double step, Geometry::Point_2D& point);
  bool next_point_and_angle(double step, Geometry::Point_2D& point, double& angle);
  bool next_point_and_angle(double step, Geometry::Point_2D& point, double& dx, double& dy,
                            End_type end_type);
  bool cur_point_and_angle(Geometry::Point_2D& point, double& dx, double& dy) const;

  // Walks the step with stop_at_end and returns the walked piece as the
  // only path of the walker's own polyline, refilled by every call; null
  // when the step is 0 or the walk fails.
  std::shared_ptr<Geometry::Polyline> next_curve(double step);
  // The same walk with the piece's points added after those that points
  // holds instead: for callers that gather pieces as plain points and need
  // no polyline around them. False, as next_curve's null, adding nothing.
  bool next_points(double step, std::vector<Geometry::Point_2D>& points);

  bool is_path_end() const { return position_.at_end; }
  Geometry::Point_2D get_path_end() const;
  const Position& position() const { return position_; }
  double ratio() const { return part_.ratio; }
  const Dash_pattern& pattern() const { return pattern_; }
  Dash_pattern& pattern() { return pattern_; }

  static bool get_point(const Position& position, Geometry::Point_2D& point);
  static bool get_angle(const Position& position, double& angle);
  static bool get_angle(const Position& position, double& dx, double& dy);

private:
  struct Part_state {
    std::int32_t segments_left = 0;
    bool last_part = true;
    double ratio = 1.0;
  };

  bool next_part_(Geometry::Multi_path::Segment_iterator& it, Position& position, Part_state& part);
  bool is_control_point_(const Geometry::Segment& segment, int end) const;
  // With record, the walked piece goes into points when given, into
  // curve_ otherwise.
  bool step_(double step, End_type end_type, bool record,
             std::vector<Geometry::Point_2D>* points = nullptr);
  void record_(int k, const Geometry::Point_2D& point, std::vector<Geometry::Point_2D>* points);

  std::shared_ptr<Geometry::Polyline> curve_;
  Dash_pattern pattern_;
  bool fit_ = true;
  bool has_ids_ = false;
  std::int32_t path_index_ = -1;
  Part_state part_;
  std::shared_ptr<const Geometry::Multi_path> geometry_;
  Geometry::Multi_path::Segment_iterator iterator_;
  Position position_;
  // Length of each segment of the parts entered so far, by its start vertex.
  std::vector<double> lengths_;
};

// The direction in radians of the segment's chord; the double is unused.
double get_angle(const Geometry::Segment& segment, double unused);
// The point at the distance along the path, from its first vertex; false
// when the distance is not below the path's length.
bool get_point_along(const Geometry::Multi_path& geometry, std::int32_t path_index, double distance,
                     Geometry::Point_2D& point);
// Appends to out, as a new path, the piece of the source path between the
// distances from and to (from its first vertex); nothing when from is not
// below the path's length or to is not above from.
bool append_sub_curve(Geometry::Multi_path& out, const Geometry::Multi_path& source,
                      std::int32_t path_index, double from, double to);
// A new polyline holding that piece; empty when there is none.
std::shared_ptr<Geometry::Polyline> get_sub_curve(const Geometry::Multi_path& source,
                                                  std::int32_t path_index, double from, double to);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
