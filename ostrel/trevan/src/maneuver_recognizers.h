// The maneuver and event recognizers a style configures: each walks the
// records of a route part under the protocol of Maneuver_recognizer and
// reports one kind of finding. Distances given to the constructors are in
// the unit of the network's length attribute; the factory converts the
// style's miles before it builds them.
#pragma once

#include "directions_rule.h"
#include "maneuver_recognizer.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// The route's stops: its start, arrivals at and departures from
// intermediate stops, and its end.
class Stop_recognizer : public Maneuver_recognizer {
public:
  explicit Stop_recognizer(std::uint32_t id);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  // The results of the stops in m_stops, those of record.
  void add_results_(int record, const Recognition_data& data, Result_list& results);
  std::unique_ptr<Recognition_result> create_result_(const Recognition_data& data, int stop,
                                                     Recognition_result::Result_type type,
                                                     const Recognition_result::Position& at,
                                                     int side) const;

  int m_stop_arrive_time_key = Recognition_data::s_invalid_key_index;
  int m_stop_depart_time_key = Recognition_data::s_invalid_key_index;
  // The stops of the record read last, refilled at every read.
  std::vector<std::int32_t> m_stops;
};

// The departure onto the first road after a stop, with the cross road the
// traveller heads toward when it lies within the threshold.
class Depart_recognizer : public Maneuver_recognizer {
public:
  Depart_recognizer(std::uint32_t id, std::string fact_name, double toward_threshold);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  void add_connection_road_(int record, const Recognition_data& data,
                            Recognition_result& result) const;
  // The first record from record on that may depart, by the run's
  // elements.
  int next_first_edge_(int record) const;

  std::string m_fact_name;
  int m_fact_key = Recognition_data::s_invalid_key_index;
  double m_toward_threshold;
  // The element id of the record of the last call: the next call asks it
  // as the record before its own.
  int m_element_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  std::int64_t m_element = -1;
};

// A run of records of one road class (ramps, roundabouts) as one maneuver.
class Sequence_recognizer : public Maneuver_recognizer {
public:
  Sequence_recognizer(std::uint32_t id, Recognition_data::Road_class road_class);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;
  void stop() override;

private:
  // The result of a run begun at record. Apart from recognize_at, as the
  // other recognizers' results are: most records make none, and their
  // calls should not pay for the making.
  void open_result_(int record, const Recognition_data& data, Result_list& results);
  void reset_result_();
  // In a run, the next call at the first record of the class from record
  // on.
  void skip_to_class_(int record);

  // Points into a list the launcher keeps until the route part is done.
  Recognition_result* m_open_result = nullptr;
  Recognition_data::Road_class m_road_class;
  int m_road_class_key = Recognition_data::s_invalid_key_index;
};

// Every record transition at which the configured rule holds.
class Rule_based_recognizer : public Maneuver_recognizer {
public:
  // The rule is compiled against the data's evaluators, which must
  // outlive the recognizer.
  Rule_based_recognizer(std::uint32_t id, const std::string& rule,
                        const Recognition_data::Evaluators& evaluators,
                        Recognition_result::Result_type result_type);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  void add_result_(int record, const Recognition_data& data, Result_list& results) const;

  bool m_rule_valid;
  Directions_rule m_rule;
  Recognition_result::Result_type m_result_type;
};

// A junction where other roads of the traveller's class leave at nearly
// the chosen road's angle.
class Fork_recognizer : public Maneuver_recognizer {
public:
  Fork_recognizer(std::uint32_t id, std::string fact_name);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  // The fork found at record.
  void add_result_(int record, const Recognition_data& data, Result_list& results) const;
  int fork_side_(int record, const Recognition_data& data) const;
  bool check_pre_requirements_(int record, const Recognition_data& data) const;
  int get_signpost_id_(int record, const Recognition_data& data) const;
  int get_fork_roads_count_(int record, const Recognition_data& data) const;
  bool check_names_equal_(int record, int adjacent, const Recognition_data& data) const;

  std::string m_fact_name;
  int m_fork_side_key = Recognition_data::s_invalid_key_index;
  int m_fact_key = Recognition_data::s_invalid_key_index;
  int m_road_class_key = Recognition_data::s_invalid_key_index;
  int m_adjacencies_key = Recognition_data::s_invalid_key_index;
  int m_signpost_key = Recognition_data::s_invalid_key_index;
  std::vector<int> m_name_keys;
};

// Two turns in quick succession, both matching the rule, as one maneuver.
class Double_turn_recognizer : public Maneuver_recognizer {
public:
  Double_turn_recognizer(std::uint32_t id, double distance_threshold, std::string origin,
                         const std::string& rule, const Recognition_data::Evaluators& evaluators);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  void add_result_(int record, const Recognition_data& data, Result_list& results) const;
  static Route_result::Direction_maneuver_type get_maneuver_type_(double first, double second);

  double m_distance_threshold;
  std::string m_origin;
  Directions_rule m_rule;
  bool m_rule_valid;
};

// The start of a turning arc, the curved connector of indoor and campus
// networks.
class Turning_arc_recognizer : public Maneuver_recognizer {
public:
  explicit Turning_arc_recognizer(std::uint32_t id);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  std::unique_ptr<Recognition_result> create_result_(int record,
                                                     const Recognition_data& data) const;

  int m_road_class_key = Recognition_data::s_invalid_key_index;
  int m_curve_angle_key = Recognition_data::s_invalid_key_index;
  int m_from_position_key = Recognition_data::s_invalid_key_index;
};

// Places where the route turns back onto the road it came from: at one
// junction, over a few short connections, through a ramp or a roundabout.
class UTurn_recognizer : public Maneuver_recognizer {
public:
  enum class UTurn_type { regular = 0, ramp = 1, roundabout = 2 };

  // How far the route has turned over the records added, in [0, 360).
  class Angle_calculator {
  public:
    bool init(const Recognition_data& data);
    void reset() { m_angle = 0.0; }
    void add_road(int record);
    double get_angle() const { return m_angle; }

  private:
    int m_turn_angle_key = Recognition_data::s_invalid_key_index;
    int m_curve_angle_key = Recognition_data::s_invalid_key_index;
    const Recognition_data* m_recognition_data = nullptr;
    double m_angle = 0.0;
  };

  UTurn_recognizer(std::uint32_t id, double connection_threshold, double roundabout_threshold,
                   std::string fact_name);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  // The u-turn found at record, ending before m_end_record.
  void add_result_(int record, const Recognition_data& data, Result_list& results);
  bool recognize_(int record);
  bool may_turn_back_(int record) const;
  // In a run, the first record from record on that may_turn_back_ passes.
  int next_may_turn_back_(int record) const;
  bool recognize_by_azimuths_(int record);
  bool recognize_by_turn_angle_(int record);
  bool recognize_at_first_road_(int record);
  int get_uturn_properties_(int record, UTurn_type& type) const;
  bool check_recognition_preconditions_(UTurn_type type, int a, int b, int c) const;
  bool recognize_by_angle_in_sequence_(UTurn_type type, int a, int b, int c);
  bool analyze_pre_and_post_roads_(int a, int b);

  double to_azimuth_(int record) const;
  int road_class_(int record) const;
  bool is_restricted_road_(int record) const;
  bool is_intersection_(int record) const;
  bool is_oneway_(int record) const;
  std::string base_name_(int record) const;
  bool is_empty_name_(int record) const;
  bool compare_names_(int a, int b) const;
  bool compare_name_with_adjacent_(int record, int adjacent) const;
  bool check_road_continues_with_the_same_name_(int record) const;
  bool are_road_classes_equal_(int a, int b) const;
  bool are_roads_parallel_(int a, int b) const;
  double get_edge_length_(int record) const;
  bool check_turn_in_range_(int record, double low, double high) const;
  bool is_curve_suitable_for_uturn_(int record) const;
  bool is_uturn_recognized_(int a, int b) const;
  bool is_suitable_road_(int a, int b, UTurn_type type) const;

  double m_connection_threshold;
  double m_roundabout_threshold;
  // The data of the recognize_at call in progress, null otherwise.
  const Recognition_data* m_data = nullptr;
  std::string m_fact_name;
  int m_fact_key = Recognition_data::s_invalid_key_index;
  int m_road_class_key = Recognition_data::s_invalid_key_index;
  int m_adjacencies_key = Recognition_data::s_invalid_key_index;
  int m_base_name_key = Recognition_data::s_invalid_key_index;
  int m_from_valency_key = Recognition_data::s_invalid_key_index;
  int m_curve_angle_key = Recognition_data::s_invalid_key_index;
  int m_to_azimuth_key = Recognition_data::s_invalid_key_index;
  int m_oneway_key = Recognition_data::s_invalid_key_index;
  double m_total_length = 0.0;
  double m_current_threshold = 0.0;
  Angle_calculator m_angle_calculator;
  int m_end_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  bool m_in_uturn = false;
  Recognition_result::Position m_last_from;
  Recognition_result::Position m_last_to;
};

// Each restriction the route begins to violate, once per stretch.
class Restriction_recognizer : public Maneuver_recognizer {
public:
  explicit Restriction_recognizer(std::uint32_t id);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;
  void stop() override;

private:
  // The record's three lists into the members.
  void read_lists_(const Recognition_data::Evaluator_base* evaluator, int record);
  // In a run, the first record from record on whose lists hold a name.
  int next_with_names_(const Recognition_data::Evaluator_base* evaluator, int record);
  // The results of the lists read for record; whether there are any.
  bool merge_(int record, const Recognition_data& data, Result_list& results);
  // One result for each name found at record, in name order.
  void add_results_(int record, const Recognition_data& data, Result_list& results);

  int m_restrictions_key = Recognition_data::s_invalid_key_index;
  std::vector<std::string> m_previous_restrictions;
  // Lists refilled at every record, keeping their storage: most records
  // violate nothing, and asking for their lists should cost no allocation.
  std::vector<std::string> m_current_restrictions;
  std::vector<std::string> m_junction_restrictions;
  std::vector<std::string> m_turn_restrictions;
  std::vector<std::string> m_new_restrictions;
};

// A change of level over stairs, escalators, elevators or pedestrian
// ramps, one result per run of one such class.
class Elevation_recognizer : public Maneuver_recognizer {
public:
  explicit Elevation_recognizer(std::uint32_t id);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  bool get_elevation_roads_sequence_(int record, const Recognition_data& data, int& last,
                                     int& road_class) const;
  std::unique_ptr<Recognition_result>
  create_recognition_result_(int record, int last, int road_class,
                             const Recognition_data& data) const;

  int m_road_class_key = Recognition_data::s_invalid_key_index;
  int m_delta_z_key = Recognition_data::s_invalid_key_index;
  int m_to_azimuth_key = Recognition_data::s_invalid_key_index;
  int m_last_record = Recognition_data::Evaluator_base::s_invalid_record_index;
};

// Where the route enters another time zone.
class Time_zone_recognizer : public Maneuver_recognizer {
public:
  explicit Time_zone_recognizer(std::uint32_t id);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  void add_result_(int record, const Recognition_data& data, Result_list& results) const;

  int m_utc_shift_key = Recognition_data::s_invalid_key_index;
};

// Door passages, and whether the traveller enters or leaves a building
// (by the configured building name attribute).
class Door_transition_recognizer : public Maneuver_recognizer {
public:
  Door_transition_recognizer(std::uint32_t id, std::string attribute_name);
  bool start(const Recognition_data& data) override;
  bool recognize_at(int record, const Recognition_data& data, Result_list& results) override;

private:
  std::unique_ptr<Recognition_result> make_door_(int record, double position,
                                                 const Recognition_data& data) const;

  std::string m_attribute_name;
  int m_attribute_key = Recognition_data::s_invalid_key_index;
  std::vector<int> m_name_keys;
};

} // namespace Trevan
} // namespace Wexo_ostrel
