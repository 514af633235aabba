// How the text tokens read the recognition data and a result's extras: a
// key the data lacks (index -1) or an extra the result lacks is no value,
// never a read through a missing evaluator. A value the evaluator does not
// set keeps what the caller preset.
#pragma once

#include "recognition_data.h"
#include "recognition_result.h"
#include "text_generator.h"

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Trevan {
namespace Text_token_values {

using Extra = Recognition_result::Extra_data_type;

// A key a token reads, with its place in the data kept for the context's
// pass over a route: found by name once a route, not once a text. A
// token's tree runs on one thread at a time, so the kept place needs no
// lock.
class Key_place {
public:
  explicit Key_place(std::string name) : m_name(std::move(name)) {}

  int find(const Text_generator::Context& context) const
  {
    const std::uint64_t pass = context.get_pass();
    if (pass != 0 && pass == m_pass)
      return m_place;
    const int place = context.get_data().find_key(m_name);
    m_pass = pass;
    m_place = place;
    return place;
  }
  const std::string& name() const { return m_name; }

private:
  std::string m_name;
  mutable std::uint64_t m_pass = 0;
  mutable int m_place = Recognition_data::s_invalid_key_index;
};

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
