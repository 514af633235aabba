// Headings and angles of a leg: the azimuth calculator measures the
// heading at the start and at the end of every travelled edge part and of
// every adjacent edge, looking a fixed distance into the geometry so that
// a short kink at its very end does not decide the heading, and falls back
// to the network's stored azimuths where the geometry gives none; the
// evaluators publish the headings ("FROMAZIMUTH", "TOAZIMUTH") and the
// angles made of them ("TURNANGLE", "CURVE_ANGLE").
//
// Azimuths are degrees clockwise from the +y axis of the network's
// coordinates, in [0, 360). Each pair is computed once per leg.
#pragma once

#include "directions_evaluators.h"
#include "directions_record_slots.h"

#include "geometry/point_2d.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Polyline;
class Spatial_reference;
} // namespace Geometry

namespace Trevan {

inline constexpr double s_circle_degrees = 360.0;

// The angle in [lo, lo + 360).
inline double normalize_angle(double value, double lo)
{
  while (value < lo)
    value += s_circle_degrees;
  while (value >= lo + s_circle_degrees)
    value -= s_circle_degrees;
  return value;
}

class Azimuth_calculator {
public:
  using Azimuths = std::pair<double, double>;

  // A null reference is taken as a projected one in metres.
  Azimuth_calculator(Recognition_data::Evaluator_base& shape,
                     Recognition_data::Evaluator_base& road_class,
                     const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference);

  void reset(const Details::Traversal_result& traversal);

  // From and to azimuth of the record's edge part, or of an adjacent edge.
  const Azimuths& get_from_to_azimuth(std::int32_t record);
  const Azimuths& get_from_to_azimuth(std::int32_t record, std::int32_t adjacent);

  // The look-ahead for the pedestrian classes (turning arc to pedestrian
  // ramp); ten times it for every other class.
  double get_threshold() const { return threshold_; }

  static double calculate_azimuth(const Geometry::Point_2D& a, const Geometry::Point_2D& b);
  // The point a walked distance from one end of the line, on the extension
  // of the end segment when the line is shorter; false when the last step
  // has no length.
  static bool get_exact_point(const Geometry::Polyline& line, double distance, bool from_start,
                              Geometry::Point_2D& out);

private:
  static constexpr double s_not_computed = std::numeric_limits<double>::max();

  const Azimuths& get_from_to_azimuth_(std::int32_t record, std::size_t slot);
  double get_native_distance_threshold_(std::int32_t road_class) const;
  Azimuths network_azimuths_(std::int32_t record, std::size_t slot) const;

  Recognition_data::Evaluator_base& shape_;
  Recognition_data::Evaluator_base& road_class_;
  double threshold_;
  std::int32_t m_records_count = 0;
  // Slot 0 a record's edge part, slot k + 1 its adjacent edge k.
  Record_slots<Azimuths> azimuths_;
  const Details::Traversal_result* m_result = nullptr;
};

class Azimuth_evaluator : public Traversal_result_access_evaluator {
public:
  Azimuth_evaluator(bool from, std::shared_ptr<Azimuth_calculator> calculator);
  void get_edge_info(std::int32_t record, double& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent, double& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  bool from_;
  std::shared_ptr<Azimuth_calculator> calculator_;
};

// Right turns below 180, left turns above; record 0 turns from the
// previous leg's last heading when the leg continues a route.
class Turn_angle_evaluator : public Evaluator_observer {
public:
  Turn_angle_evaluator(Recognition_data::Evaluator_base& from_azimuth,
                       Recognition_data::Evaluator_base& to_azimuth);
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, double& value) const override;
  // The turn onto the adjacent edge at the end of the record.
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent, double& value) const override;
  using Evaluator_observer::get_adjacent_info;
  using Evaluator_observer::get_edge_info;

private:
  Recognition_data::Evaluator_base& from_azimuth_;
  Recognition_data::Evaluator_base& to_azimuth_;
  double last_heading_ = 0.0;
  bool continuing_ = false;
};

// How much the edge bends between its start and end headings.
class Curve_angle_evaluator : public Evaluator_observer {
public:
  Curve_angle_evaluator(Recognition_data::Evaluator_base& from_azimuth,
                        Recognition_data::Evaluator_base& to_azimuth);
  void get_edge_info(std::int32_t record, double& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  Recognition_data::Evaluator_base& from_azimuth_;
  Recognition_data::Evaluator_base& to_azimuth_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
