// The result's extra-value store: one ordered index from key to the kind
// and place of its value, and one list per kind, the first few entries of
// each held in the store itself, so that a result carrying a few integers
// allocates nothing beyond the store.
#include "recognition_result.h"

#include <algorithm>
#include <cassert>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

using Value_index = Recognition_result::Extra_data::Value_index;
using Value_type = Value_index::Value_type;

template <class T>
constexpr Value_type kind_of();
template <>
constexpr Value_type kind_of<std::int32_t>()
{
  return Value_type::int32_val;
}
template <>
constexpr Value_type kind_of<long long>()
{
  return Value_type::int64_val;
}
template <>
constexpr Value_type kind_of<double>()
{
  return Value_type::double_val;
}
template <>
constexpr Value_type kind_of<std::string>()
{
  return Value_type::string_val;
}

} // namespace

using Extra_data = Recognition_result::Extra_data;

template <>
Extra_data::Values<std::int32_t>& Extra_data::values_<std::int32_t>()
{
  return m_int_values;
}
template <>
Extra_data::Values<long long>& Extra_data::values_<long long>()
{
  return m_int64_values;
}
template <>
Extra_data::Values<double>& Extra_data::values_<double>()
{
  return m_double_values;
}
template <>
Extra_data::Values<std::string>& Extra_data::values_<std::string>()
{
  return m_string_values;
}
template <class T>
const Extra_data::Values<T>& Extra_data::values_() const
{
  return const_cast<Extra_data*>(this)->values_<T>();
}

const Extra_data::Entry* Extra_data::find_(Extra_data_type key) const
{
  const auto found = std::lower_bound(
      m_indexes.begin(), m_indexes.end(), key,
      [](const Entry& entry, Extra_data_type wanted) { return entry.first < wanted; });
  return found != m_indexes.end() && found->first == key ? &*found : nullptr;
}

template <class T>
void Extra_data::set(Extra_data_type key, T value)
{
  auto& values = values_<T>();
  // One search finds the key or the place of a new one.
  const auto place = std::lower_bound(
      m_indexes.begin(), m_indexes.end(), key,
      [](const Entry& entry, Extra_data_type wanted) { return entry.first < wanted; });
  if (place == m_indexes.end() || place->first != key) {
    values.push_back(std::move(value));
    m_indexes.insert(place,
                     Entry{key, Value_index{kind_of<T>(), static_cast<int>(values.size() - 1)}});
    return;
  }
  // No caller changes the kind of a key: the kind of a key's first value
  // is the one every reader uses.
  assert(place->second.type == kind_of<T>());
  values[static_cast<std::size_t>(place->second.index)] = std::move(value);
}

template <class T>
bool Extra_data::get(Extra_data_type key, T& value) const
{
  const Entry* storage_index = find_(key);
  if (!storage_index || storage_index->second.type != kind_of<T>())
    return false;
  value = values_<T>()[static_cast<std::size_t>(storage_index->second.index)];
  return true;
}

template void Extra_data::set<std::int32_t>(Extra_data_type, std::int32_t);
template void Extra_data::set<long long>(Extra_data_type, long long);
template void Extra_data::set<double>(Extra_data_type, double);
template void Extra_data::set<std::string>(Extra_data_type, std::string);
template bool Extra_data::get<std::int32_t>(Extra_data_type, std::int32_t&) const;
template bool Extra_data::get<long long>(Extra_data_type, long long&) const;
template bool Extra_data::get<double>(Extra_data_type, double&) const;
template bool Extra_data::get<std::string>(Extra_data_type, std::string&) const;

Recognition_result::Recognition_result(std::uint32_t id, Result_type type)
    : recognizer_id(id), result_type(type)
{
}

Recognition_result::~Recognition_result() = default;

namespace {

template <class T>
void store(std::unique_ptr<Extra_data>& extra_data, Recognition_result::Extra_data_type key,
           T value)
{
  if (!extra_data)
    extra_data = std::make_unique<Extra_data>();
  extra_data->set(key, std::move(value));
}

template <class T>
bool load(const std::unique_ptr<Extra_data>& extra_data, Recognition_result::Extra_data_type key,
          T& value)
{
  return extra_data && extra_data->get(key, value);
}

} // namespace

void Recognition_result::set_extra(Extra_data_type key, int value)
{
  store(extra_data, key, value);
}
void Recognition_result::set_extra(Extra_data_type key, long long value)
{
  store(extra_data, key, value);
}
void Recognition_result::set_extra(Extra_data_type key, double value)
{
  store(extra_data, key, value);
}
void Recognition_result::set_extra(Extra_data_type key, std::string value)
{
  store(extra_data, key, std::move(value));
}

bool Recognition_result::get_extra(Extra_data_type key, int& value) const
{
  return load(extra_data, key, value);
}
bool Recognition_result::get_extra(Extra_data_type key, long long& value) const
{
  return load(extra_data, key, value);
}
bool Recognition_result::get_extra(Extra_data_type key, double& value) const
{
  return load(extra_data, key, value);
}
bool Recognition_result::get_extra(Extra_data_type key, std::string& value) const
{
  return load(extra_data, key, value);
}

} // namespace Trevan
} // namespace Wexo_ostrel
