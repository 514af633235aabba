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
  // The buffer is kept from part to part.
  m_records.assign(static_cast<std::size_t>(std::max(count, 0)), Record{});
  m_element_key = Recognition_data::s_eid_place;
  m_position_difference_key = Recognition_data::s_position_difference_place;
  m_road_class_key = data.find_key(Recognition_data::s_road_class_evaluator);
  m_turn_angle_key = data.find_key(Recognition_data::s_turn_angle_evaluator);
  m_from_azimuth_key = data.find_key(Recognition_data::s_from_azimuth_evaluator);
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    const int record = static_cast<int>(i);
    Record& values = m_records[i];
    values.element = -1;
    read_(m_element_key, record, values.element);
    read_(m_position_difference_key, record, values.position_difference);
    read_(m_road_class_key, record, values.road_class);
    read_(m_turn_angle_key, record, values.turn_angle);
    read_(m_from_azimuth_key, record, values.from_azimuth);
  }
}

void Recognition_run::end()
{
  m_data = nullptr;
  m_records.clear();
}

} // namespace Trevan
} // namespace Wexo_ostrel
