// The record behind online route parameters: the route settings stored as
// given, with the directions output type the service also takes.
#pragma once

#include "route_task_parameters_impl.h"

namespace Gavlin {

// Holds each route setting in a public field and answers the overridden accessors straight from
// it: a setter assigns, a getter returns, with no check, conversion or notification in between. A
// RouteTaskParameters built on such an object reaches these overrides by virtual dispatch, so what
// its caller sets lands in these fields. Code that has the concrete type can also use the fields
// directly.
class Online_route_task_parameters_impl : public Route_task_parameters_impl {
public:
  using Route_task_parameters_impl::Route_task_parameters_impl;

  // Hands out the stored pointer itself, even from a const object, so the stops can be changed
  // through it. Null until a caller sets some.
  TNFeatures* stops() const override { return stops_; }
  // Replaces the pointer alone: the earlier stops are not deleted and the new ones are not copied.
  // They have to stay alive for as long as this field is read.
  void setStops(TNFeatures* stops) override { stops_ = stops; }
  bool isReturnDirections() const override { return return_directions; }
  void setReturnDirections(const bool& value) override { return_directions = value; }
  bool isReturnRoutes() const override { return return_routes; }
  void setReturnRoutes(const bool& value) override { return_routes = value; }
  bool isReturnStops() const override { return return_stops; }
  void setReturnStops(const bool& value) override { return_stops = value; }
  bool ignoreInvalidLocations() const override { return ignore_invalid_locations; }
  void setIgnoreInvalidLocations(const bool& value) override { ignore_invalid_locations = value; }
  bool findBestSequence() const override { return find_best_sequence; }
  void setFindBestSequence(const bool& value) override { find_best_sequence = value; }
  bool preserveFirstStop() const override { return preserve_first_stop; }
  void setPreserveFirstStop(const bool& value) override { preserve_first_stop = value; }
  bool preserveLastStop() const override { return preserve_last_stop; }
  void setPreserveLastStop(const bool& value) override { preserve_last_stop = value; }
  bool useTimeWindows() const override { return use_time_windows; }
  void setUseTimeWindows(const bool& value) override { use_time_windows = value; }
  QDateTime startTime() const override { return start_time; }
  void setStartTime(const QDateTime& time) override { start_time = time; }
  QString directionsLanguage() const override { return directions_language; }
  void setDirectionsLanguage(const QString& language) override { directions_language = language; }
  QString directionsStyleName() const override { return directions_style_name; }
  void setDirectionsStyleName(const QString& style) override { directions_style_name = style; }
  DirectionsLengthUnit directionsLengthUnit() const override { return directions_length_unit; }
  void setDirectionsLengthUnit(const DirectionsLengthUnit& unit) override { directions_length_unit = unit; }
  QString directionsTimeAttributeName() const override { return directions_time_attribute_name; }
  void setDirectionsTimeAttributeName(const QString& name) override { directions_time_attribute_name = name; }

  QVariantMap generate_request_params() const;
  void from_json(const QString& json);

  // The trailing underscore keeps the field apart from the stops() accessor; a class cannot have a
  // data member and a method of the same name.
  TNFeatures* stops_ = nullptr;
  bool return_directions = true;
  bool return_routes = true;
  bool return_stops = false;
  bool ignore_invalid_locations = false;
  bool find_best_sequence = false;
  bool preserve_first_stop = false;
  bool preserve_last_stop = false;
  bool use_time_windows = false;
  // A default QDateTime is null and not valid, so a start time nobody set can be told from a real
  // one.
  QDateTime start_time;
  QString directions_language;
  // Has no getter or setter in this class, unlike the settings around it; it is read or assigned
  // on the concrete type.
  DirectionsOutputType directions_output_type = DirectionsOutputType::Standard;
  QString directions_style_name;
  DirectionsLengthUnit directions_length_unit = DirectionsLengthUnit::ServerDefault;
  QString directions_time_attribute_name;
};

} // namespace Gavlin
