// Reads the shared values of one route part's recognition run.
#include "recognition_run.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

void Recognition_run::begin(const Recognition_data& data)
{
  m_data = &data;
  std::int32_t count = 0;
  data.get_evaluator(Recognition_data::s_records_count_place).get_table_info(count);
  // The buffer is kept from part to part, and every value of a record is
  // written below: a longer part only adds room.
  const auto size = static_cast<std::size_t>(std::max(count, 0));
  if (m_records.size() < size)
    m_records.resize(size);
  m_count = static_cast<int>(size);
  m_element_key = Recognition_data::s_eid_place;
  m_position_difference_key = Recognition_data::s_position_difference_place;
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_turn_angle_key = data.find_key(Recognition_data::s_turn_angle_evaluator);
  m_from_azimuth_key = data.find_key(Recognition_data::s_from_azimuth_evaluator);
  m_to_azimuth_key = data.find_key(Recognition_data::s_to_azimuth_evaluator);
  // Each key's evaluator found once, not once per record: the reads
  // themselves are a few instructions each.
  const auto evaluator = [&data](int key) -> const Recognition_data::Evaluator_base* {
    return key == Recognition_data::s_invalid_key_index ? nullptr : &data.get_evaluator(key);
  };
  const auto* elements = evaluator(m_element_key);
  const auto* differences = evaluator(m_position_difference_key);
  const auto* road_classes = evaluator(m_road_class_key);
  const auto* turn_angles = evaluator(m_turn_angle_key);
  const auto* from_azimuths = evaluator(m_from_azimuth_key);
  const auto* to_azimuths = evaluator(m_to_azimuth_key);
  for (std::size_t i = 0; i < size; ++i) {
    const int record = static_cast<int>(i);
    Record& values = m_records[i];
    // Each value from its preset, which an evaluator without a value
    // leaves.
    values.element = -1;
    values.position_difference = 0.0;
    values.road_class = 0;
    values.turn_angle = 0.0;
    values.from_azimuth = 0.0;
    values.to_azimuth = 0.0;
    if (elements)
      elements->get_edge_info(record, values.element);
    if (differences)
      differences->get_edge_info(record, values.position_difference);
    if (road_classes)
      road_classes->get_edge_info(record, values.road_class);
    if (turn_angles)
      turn_angles->get_edge_info(record, values.turn_angle);
    if (from_azimuths)
      from_azimuths->get_edge_info(record, values.from_azimuth);
    if (to_azimuths)
      to_azimuths->get_edge_info(record, values.to_azimuth);
    values.valid_edge = values.element >= 0 && values.position_difference > 0.0;
  }
}

void Recognition_run::end()
{
  // The buffer stays for the next part; no value of it is read again
  // before begin writes it.
  m_data = nullptr;
  m_count = 0;
}

} // namespace Trevan
} // namespace Wexo_ostrel
