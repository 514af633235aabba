// One maneuver or event that a recognizer found on a route. For now the
// enumerations its extra values hold that styles and rules name by text,
// the keys of its extra values, its place on the route with the measures
// the direction texts print, and the store of its integer, double and text
// extras, which the directions rules and the text tokens read.
#pragma once

#include "trevan/route_settings.h"

#include "common/date_time.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_result {
public:
  // A place on the route: a record and how far along it (0 its start, 1
  // its end). Compared as one number, so the end of one record equals the
  // start of the next.
  struct Position {
    static constexpr double s_feature_begin = 0.0;
    static constexpr double s_feature_end = 1.0;

    Position() = default;
    Position(int record, double feature) : record_index(record), feature_position(feature) {}

    double value() const { return static_cast<double>(record_index) + feature_position; }
    bool operator<(const Position& o) const { return value() < o.value(); }
    bool operator>(const Position& o) const { return value() > o.value(); }
    bool operator<=(const Position& o) const { return !(*this > o); }
    bool operator>=(const Position& o) const { return !(*this < o); }
    bool operator==(const Position& o) const { return value() == o.value(); }
    bool operator!=(const Position& o) const { return !(*this == o); }

    int record_index = -1;
    double feature_position = 0.0;
  };

  enum class Result_type : std::int32_t {
    none = 0,
    route_start = 1,
    stop_arrive = 2,
    door_passage = 3,
    stop_depart = 4,
    route_end = 5,
    depart_start = 8,
    depart_continue = 9,
    maneuver = 10,
    event = 11
  };

  enum class Fork_side : std::int32_t { none = 0, left = 1, right = 2, center = 3 };
  enum class Elevation_course : std::int32_t { level = 0, up = 1, down = 2 };
  enum class Door_transition_type : std::int32_t { none = 0, enter = 1, exit = 2, pass = 3 };
  enum class Landmark_position : std::int32_t {
    none = 0,
    side_left = 1,
    side_right = 2,
    near_corner_left = 3,
    near_corner_right = 4,
    far_corner_left = 5,
    far_corner_right = 6
  };
  // Single bits: one stop combines them (the route's first stop is a
  // header and a departure).
  enum class Stop_type : std::int32_t { none = 0, header = 1, depart = 2, footer = 4, arrive = 8 };
  enum class Department_type : std::int32_t { none = 0, start = 1, continuation = 2 };

  // The keys of the extra values; 1 is not used.
  enum class Extra_data_type : std::int32_t {
    fork_side = 0,
    junction_record = 2,
    sequence_end_record = 3,
    road_record = 4,
    restriction_name = 5,
    second_turn_record = 6,
    door_transition = 7,
    road_class = 8,
    turning_arc = 9,
    destination_record = 10,
    elevation = 11,
    elevation_course = 12,
    last_road_record = 13,
    keyed_string_id = 14,
    stop_index = 15,
    stop_info = 16,
    stop_side = 17,
    azimuth = 18,
    beginning_record = 19,
    second_turn_angle = 20,
    landmark_position = 21,
    landmark_id = 22,
    landmark_text = 23,
    landmark_name = 24,
    recognizer_type = 25,
    department_type = 26
  };

  Recognition_result() = default;
  Recognition_result(std::uint32_t recognizer, Result_type type)
      : recognizer_id(recognizer), result_type(type)
  {
  }
  Recognition_result(const Recognition_result&) = delete;
  Recognition_result& operator=(const Recognition_result&) = delete;

  void set_position(const Position& from_position, const Position& to_position)
  {
    from = from_position;
    to = to_position;
  }

  // Extras by kind: a later value of a key replaces the earlier; a key is
  // read back only with the kind it was written with.
  void set_extra(Extra_data_type type, int value) { int_extras_[type] = value; }
  void set_extra(Extra_data_type type, double value) { double_extras_[type] = value; }
  void set_extra(Extra_data_type type, std::string value) { text_extras_[type] = std::move(value); }
  // Whether the key holds a value of that kind; the output is written
  // only then.
  bool get_extra(Extra_data_type type, int& value) const { return read_(int_extras_, type, value); }
  bool get_extra(Extra_data_type type, double& value) const
  {
    return read_(double_extras_, type, value);
  }
  bool get_extra(Extra_data_type type, std::string& value) const
  {
    return read_(text_extras_, type, value);
  }

  std::uint32_t recognizer_id = 0;
  Position from{0, 0.0};
  Position to{0, 0.0};
  std::string string_id;
  Route_result::Direction_maneuver_type maneuver_type =
      Route_result::Direction_maneuver_type::unknown;
  Result_type result_type = Result_type::none;
  double turn_angle = 0.0;
  double depart_bearing_angle = 0.0;
  Common::Date_time local_arrive_time;

private:
  template <class Map, class Value>
  static bool read_(const Map& extras, Extra_data_type type, Value& value)
  {
    const auto found = extras.find(type);
    if (found == extras.end())
      return false;
    value = found->second;
    return true;
  }

  std::map<Extra_data_type, int> int_extras_;
  std::map<Extra_data_type, double> double_extras_;
  std::map<Extra_data_type, std::string> text_extras_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
