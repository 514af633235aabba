// The record behind closest facility parameters.
#pragma once

#include "tn_task_parameters_impl.h"

#include "qt_api/closest_facility_task_parameters.h"

#include <limits>

namespace Gavlin {

// Each default below is either a real value that is sent or a mark for "not set" that
// generate_request_params tests for. Changing a mark here means changing its test there too.
class Closest_facility_task_parameters_impl : public TN_task_parameters_impl {
public:
  using TN_task_parameters_impl::TN_task_parameters_impl;

  QVariantMap generate_request_params() const;
  void from_json(const QString& json);

  // Neither pointer is owned: the record does not delete the features.
  TNFeatures* facilities = nullptr;
  TNFeatures* incidents = nullptr;
  bool return_directions = true;
  QString directions_language;
  DirectionsOutputType directions_output_type = DirectionsOutputType::Standard;
  QString directions_style_name;
  DirectionsLengthUnit directions_length_unit = DirectionsLengthUnit::ServerDefault;
  QString directions_time_attribute_name;
  bool return_routes = true;
  bool return_facilities = false;
  bool return_incidents = false;
  // NaN is the mark, so that a cutoff of 0 can still be sent.
  double default_cutoff = std::numeric_limits<double>::quiet_NaN();
  // The lowest int is the mark, which leaves 0 usable as a count.
  int default_target_facility_count = std::numeric_limits<int>::min();
  TNTravelDirection travel_direction = TNTravelDirection::ServerDefault;
  qint64 time_of_day = 0;
  TNTimeOfDayUsage time_of_day_usage = TNTimeOfDayUsage::ServerDefault;
};

} // namespace Gavlin
