// The record behind service area parameters.
#pragma once

#include "tn_task_parameters_impl.h"

#include "qt_api/service_area_task_parameters.h"

#include <limits>

namespace Gavlin {

// Holds the service area options as plain public fields on top of the base task record, with two
// methods declared to write them as request parameters and to read them from JSON. Options left
// alone keep a marker value, such as -1 in the int flags or ServerDefault in the enums.
class Service_area_task_parameters_impl : public TN_task_parameters_impl {
public:
  using TN_task_parameters_impl::TN_task_parameters_impl;

  QVariantMap generate_request_params() const;
  void from_json(const QString& json);

  TNFeatures* facilities = nullptr;
  QList<double> default_breaks;
  QStringList exclude_sources_from_polygons;
  int merge_similar_polygon_ranges = -1; // -1 unset, 0 false, 1 true
  TNOutputPolygon output_polygons = TNOutputPolygon::ServerDefault;
  int overlap_lines = -1;
  int overlap_polygons = -1;
  int split_lines_at_breaks = -1;
  int split_polygons_at_breaks = -1;
  int trim_outer_polygon = -1;
  // NaN marks the distance as unset. It compares unequal even to itself, so test it with an is-NaN
  // check, not with ==.
  double trim_polygon_distance = std::numeric_limits<double>::quiet_NaN();
  WexoUnit trim_polygon_distance_units = WexoUnitUnknown;
  bool return_facilities = false;
  qint64 time_of_day = 0;
  TNTravelDirection travel_direction = TNTravelDirection::ServerDefault;
};

} // namespace Gavlin
