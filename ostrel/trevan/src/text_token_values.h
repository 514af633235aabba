// How the text tokens read the recognition data and a result's extras: a
// key the data lacks (index -1) or an extra the result lacks is no value,
// never a read through a missing evaluator. A value the evaluator does not
// set keeps what the caller preset.
#pragma once

#include "recognition_data.h"
#include "recognition_result.h"

#include <string>

namespace Wexo_ostrel {
namespace Trevan {
namespace Text_token_values {

using Extra = Recognition_result::Extra_data_type;

template <class T>
bool edge(const Recognition_data& data, int key, int record, T& value)
{
  if (key == Recognition_data::s_invalid_key_index)
    return false;
  data.get_evaluator(key).get_edge_info(record, value);
  return true;
}

template <class T>
bool edge(const Recognition_data& data, const std::string& key, int record, T& value)
{
  return edge(data, data.find_key(key), record, value);
}

template <class T>
bool stop(const Recognition_data& data, const std::string& key, int stop_index, T& value)
{
  const int index = data.find_key(key);
  if (index == Recognition_data::s_invalid_key_index)
    return false;
  data.get_evaluator(index).get_stop_info(stop_index, value);
  return true;
}

inline int table_count(const Recognition_data& data, const std::string& key)
{
  const int index = data.find_key(key);
  std::int32_t count = 0;
  if (index != Recognition_data::s_invalid_key_index)
    data.get_evaluator(index).get_table_info(count);
  return count;
}

// The extra, or fallback when the result has none.
template <class T>
T extra_or(const Recognition_result& result, Extra type, T fallback)
{
  result.get_extra(type, fallback);
  return fallback;
}

} // namespace Text_token_values
} // namespace Trevan
} // namespace Wexo_ostrel
