// The values of a route part that nearly every recognizer of a style reads
// at nearly every record: the element, the share of it traversed (and so
// whether the record is a traversed edge), the road class, the turn angle
// and the departure and arrival headings. Each recognizer used to ask the
// evaluators for them itself, so a record's element was read some six
// times a pass; the launcher now keeps one run for all the recognizers of
// a route part, which reads each of these values once per record when the
// part begins (the recognizers between them ask all six at nearly every
// record).
//
// The values hold for one route part only: begin forgets them, and the
// launcher calls it before the recognizers start on the next part, since
// the same data object is updated between parts.
#pragma once

#include "recognition_data.h"

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_run {
public:
  // Reads the values of every record of data, which must outlive the
  // run's use.
  void begin(const Recognition_data& data);
  // Forgets the data and the values.
  void end();

  // The values of a record, each with the preset of the recognizers'
  // own reads when the data has no value: -1, 0.0, 0, 0.0, 0.0 and 0.0.
  std::int64_t element(int record) const
  {
    return value_(record, m_element_key, &Record::element, std::int64_t{-1});
  }
  double position_difference(int record) const
  {
    return value_(record, m_position_difference_key, &Record::position_difference, 0.0);
  }
  std::int32_t road_class(int record) const
  {
    return value_(record, m_road_class_key, &Record::road_class, std::int32_t{0});
  }
  double turn_angle(int record) const
  {
    return value_(record, m_turn_angle_key, &Record::turn_angle, 0.0);
  }
  double from_azimuth(int record) const
  {
    return value_(record, m_from_azimuth_key, &Record::from_azimuth, 0.0);
  }
  double to_azimuth(int record) const
  {
    return value_(record, m_to_azimuth_key, &Record::to_azimuth, 0.0);
  }

  // A traversed piece of an edge of positive length: element >= 0 and
  // position_difference > 0.0, kept for every record as the recognizers
  // ask it of nearly every record, some more than once.
  bool valid_edge(int record) const
  {
    if (static_cast<unsigned>(record) >= static_cast<unsigned>(m_count))
      return element(record) >= 0 && position_difference(record) > 0.0;
    return m_records[static_cast<std::size_t>(record)].valid_edge;
  }

  // The key whose values road_class shares; a recognizer reading another
  // key reads it itself.
  int road_class_key() const { return m_road_class_key; }

private:
  struct Record {
    std::int64_t element;
    double position_difference;
    double turn_angle;
    double from_azimuth;
    double to_azimuth;
    std::int32_t road_class;
    bool valid_edge;
  };

  template <class T>
  T value_(int record, int key, T Record::*field, T preset) const
  {
    // A record outside the part (a look ahead past its end) is asked as
    // the recognizer would ask it.
    if (static_cast<unsigned>(record) >= static_cast<unsigned>(m_count)) {
      read_(key, record, preset);
      return preset;
    }
    return m_records[static_cast<std::size_t>(record)].*field;
  }
  template <class T>
  void read_(int key, int record, T& value) const
  {
    if (m_data && key != Recognition_data::s_invalid_key_index)
      m_data->get_evaluator(key).get_edge_info(record, value);
  }

  const Recognition_data* m_data = nullptr;
  // The values of the part's records first; the buffer may be longer,
  // kept from a longer part.
  std::vector<Record> m_records;
  // The part's record count, for the bound test of every read (a negative
  // record, as unsigned, is past it too).
  int m_count = 0;
  int m_element_key = Recognition_data::s_invalid_key_index;
  int m_position_difference_key = Recognition_data::s_invalid_key_index;
  int m_road_class_key = Recognition_data::s_invalid_key_index;
  int m_turn_angle_key = Recognition_data::s_invalid_key_index;
  int m_from_azimuth_key = Recognition_data::s_invalid_key_index;
  int m_to_azimuth_key = Recognition_data::s_invalid_key_index;
};

} // namespace Trevan
} // namespace Wexo_ostrel
