// The protocol every maneuver recognizer follows over one route part, and
// the helpers they share. The launcher calls start once; a recognizer that
// answers true then sees recognize_at for every record in order (the
// recognizers of a style one after the other), appending its results to
// that record's list, and stop after the last record. The same
// recognizer objects serve every route part of a style, so start re-reads
// everything that depends on the data.
//
// A recognizer in a run may tell the launcher where it can next find
// anything (get_next_record): the launcher then skips its calls before
// that record. Most records give most recognizers nothing, and a look
// ahead over them inside the recognizer costs only the reads its calls
// would make. Called at every record anyway, it finds the same.
//
// Every evaluator a recognizer reads goes through the checked accessors
// below: a key the data lacks (-1 from find_key) is "no value", and the
// caller's preset comes back, so an optional key (a time, a signpost, a
// building name) never reaches the evaluator list.
#pragma once

#include "recognition_data.h"
#include "recognition_result.h"
#include "recognition_run.h"

#include "common/date_time.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Maneuver_recognizer {
public:
  using Result_list = Trevan::Result_list;
  using Recognizer_type = Recognition_result::Recognizer_type;

  Maneuver_recognizer(std::uint32_t id, Recognizer_type type);
  virtual ~Maneuver_recognizer();

  // Whether the recognizer can work on this data; the base reads the
  // record count and the optional angle and time keys and answers true.
  virtual bool start(const Recognition_data& data);
  // Appends what is found at record to results; true when it appended.
  virtual bool recognize_at(int record, const Recognition_data& data, Result_list& results);
  // Ends any open state of the route part.
  virtual void stop();
  // start, for a run whose shared values this recognizer then reads
  // instead of asking the evaluators (until stop or the next start).
  bool start_in(const Recognition_data& data, const Recognition_run& run)
  {
    if (!start(data))
      return false;
    m_run = &run;
    return true;
  }

  // The first record at which recognize_at may next append anything: no
  // later than the record after the last one asked (0 until then, and
  // always for a recognizer that cannot tell).
  int get_next_record() const { return m_next_record; }

  std::uint32_t get_id() const { return m_id; }
  Recognizer_type get_recognizer_type() const { return m_recognizer_type; }
  bool is_started() const { return m_started; }

protected:
  // A turn angle in [-180, 180), negative to the left. Inline for an
  // angle within a turn of the range, as nearly all are: the same steps
  // as the general case, without its remainder.
  static double normalize_angle_(double degrees)
  {
    double angle = degrees + s_half_circle_;
    if (!(angle >= 0.0 && angle < 2 * s_half_circle_))
      return normalize_far_angle_(degrees);
    angle -= s_half_circle_;
    return angle >= s_half_circle_ ? angle - 2 * s_half_circle_ : angle;
  }
  // An angle in [0, 360).
  static double normalize_angle_360_(double degrees);

  // normalize_angle_ of an angle more than a turn from the range.
  static double normalize_far_angle_(double degrees);

  // The evaluator of key, or null when the data has none (-1). Inline:
  // every read of a recognizer goes through it.
  static const Recognition_data::Evaluator_base* evaluator_(const Recognition_data& data, int key)
  {
    return key == Recognition_data::s_invalid_key_index ? nullptr : &data.get_evaluator(key);
  }

  // The value of key for a record, an adjacency of a record, the junction
  // at a record's start or end, the turn at a record or a stop; preset
  // when the key is missing or the evaluator has no value.
  template <class T>
  static T edge_value_(const Recognition_data& data, int key, int record, T preset)
  {
    read_edge_value_(data, key, record, preset);
    return preset;
  }
  // The same reads into the caller's value, whose storage a list reuses.
  template <class T>
  static void read_edge_value_(const Recognition_data& data, int key, int record, T& value)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_edge_info(record, value);
  }
  template <class T>
  static void read_to_junction_value_(const Recognition_data& data, int key, int record, T& value)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_to_junction_info(record, value);
  }
  template <class T>
  static void read_turn_value_(const Recognition_data& data, int key, int record, T& value)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_turn_info(record, value);
  }
  template <class T>
  static T adjacent_value_(const Recognition_data& data, int key, int record, int adjacent,
                           T preset)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_adjacent_info(record, adjacent, preset);
    return preset;
  }
  template <class T>
  static T from_junction_value_(const Recognition_data& data, int key, int record, T preset)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_from_junction_info(record, preset);
    return preset;
  }
  template <class T>
  static T to_junction_value_(const Recognition_data& data, int key, int record, T preset)
  {
    read_to_junction_value_(data, key, record, preset);
    return preset;
  }
  template <class T>
  static T turn_value_(const Recognition_data& data, int key, int record, T preset)
  {
    read_turn_value_(data, key, record, preset);
    return preset;
  }
  template <class T>
  static T stop_value_(const Recognition_data& data, int key, int stop, T preset)
  {
    if (const auto* evaluator = evaluator_(data, key))
      evaluator->get_stop_info(stop, preset);
    return preset;
  }
  // Whether the data has every one of these keys (none is -1).
  static bool all_found_(std::initializer_list<int> keys);
  // Whether the fact of key holds between two records; false without it.
  static bool fact_holds_(const Recognition_data& data, int key, int from_record, int to_record);

  // The stops on a record, in order.
  static std::vector<std::int32_t> stops_on_(const Recognition_data& data, int record);

  // Inline, as the reads above: they run for every record.
  // The reads a run shares go to the run when there is one.
  double get_turn_angle_(int record, const Recognition_data& data) const
  {
    return m_run ? m_run->turn_angle(record) : edge_value_(data, m_turn_angle_key, record, 0.0);
  }
  double get_depart_bearing_angle_(int record, const Recognition_data& data) const
  {
    return m_run ? m_run->from_azimuth(record) : edge_value_(data, m_from_azimuth_key, record, 0.0);
  }
  Common::Date_time get_local_arrive_time_(int record, const Recognition_data& data) const
  {
    return edge_value_(data, m_eta_key, record, Common::Date_time());
  }
  double get_position_difference_(int record, const Recognition_data& data) const
  {
    return m_run ? m_run->position_difference(record)
                 : edge_value_(data, s_position_difference_key, record, 0.0);
  }
  // The element id of a record, -1 for none.
  std::int64_t element_of_(int record, const Recognition_data& data) const
  {
    return m_run ? m_run->element(record) : edge_value_(data, s_eid_key, record, std::int64_t{-1});
  }
  // The road class of a record by key, 0 for none.
  std::int32_t road_class_of_(const Recognition_data& data, int key, int record) const
  {
    return m_run && key == m_run->road_class_key()
               ? m_run->road_class(record)
               : edge_value_(data, key, record, std::int32_t{0});
  }
  // A traversed piece of an edge of positive length.
  bool check_valid_edge_(int record, const Recognition_data& data) const
  {
    if (m_run)
      return m_run->valid_edge(record);
    return element_of_(record, data) >= 0 && get_position_difference_(record, data) > 0.0;
  }
  // The look ahead of a recognizer whose finding at a record depends on
  // that record and the data alone, holds telling whether it finds
  // anything there. In a run, found_at answers without asking holds at
  // the records a look ahead passed over (nothing) and at the one it
  // stopped at (something); look_ahead_, after the call at record, finds
  // the next record that holds, which the launcher calls next. Out of a
  // run every record is asked and nothing is looked ahead.
  template <class Holds>
  bool found_at_(int record, Holds&& holds) const
  {
    if (!m_run)
      return holds(record);
    if (record < m_next_record)
      return false;
    return record == m_found_record || holds(record);
  }
  template <class Holds>
  void look_ahead_(int record, Holds&& holds)
  {
    if (!m_run)
      return;
    int next = record + 1;
    while (next < m_records_count && !holds(next))
      ++next;
    m_next_record = next;
    m_found_record = next;
  }

  // The angles, time and recognizer type every result carries.
  void fill_common_properties_(int record, const Recognition_data& data,
                               Recognition_result& result) const;
  // A result stamped with this recognizer's id, at from..to.
  std::unique_ptr<Recognition_result> make_result_(Recognition_result::Result_type type,
                                                   const Recognition_result::Position& from,
                                                   const Recognition_result::Position& to) const
  {
    auto result = std::make_unique<Recognition_result>(m_id, type);
    result->set_position(from, to);
    return result;
  }

  static constexpr double s_half_circle_ = 180.0;

  // The fixed places of the keys every data holds.
  static constexpr int s_records_count_key = Recognition_data::s_records_count_place;
  static constexpr int s_stops_key = 1;
  static constexpr int s_stop_type_key = 3;
  static constexpr int s_stop_side_key = 4;
  static constexpr int s_length_key = 5;
  static constexpr int s_eid_key = Recognition_data::s_eid_place;
  static constexpr int s_position_difference_key = Recognition_data::s_position_difference_place;
  static constexpr int s_cumulative_length_key = 11;

  bool m_started = false;
  // See get_next_record: 0 from start, set by recognizers that skip.
  int m_next_record = 0;
  // The record a look ahead stopped at because something is found there;
  // none from start.
  int m_found_record = Recognition_data::Evaluator_base::s_invalid_record_index;
  std::uint32_t m_id;
  int m_records_count = 0;
  int m_turn_angle_key = Recognition_data::s_invalid_key_index;
  int m_from_azimuth_key = Recognition_data::s_invalid_key_index;
  int m_eta_key = Recognition_data::s_invalid_key_index;
  Recognizer_type m_recognizer_type;
  // The launcher's run of the route part, while started in one.
  const Recognition_run* m_run = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
