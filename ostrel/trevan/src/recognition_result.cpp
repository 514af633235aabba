// The result's extra-value store: a short list of keys, each with its
// kind and value, held in the store itself up to the usual count of a
// result's keys, texts beside it; and the allocation of results and stores
// from the results' block pool.
#include "recognition_result.h"

#include "result_block_pool.h"

#include <cassert>
#include <type_traits>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

using Extra_data = Recognition_result::Extra_data;

template <>
constexpr Extra_data::Kind Extra_data::kind_of_<std::int32_t>()
{
  return Kind::int32;
}
template <>
constexpr Extra_data::Kind Extra_data::kind_of_<long long>()
{
  return Kind::int64;
}
template <>
constexpr Extra_data::Kind Extra_data::kind_of_<double>()
{
  return Kind::real;
}
template <>
constexpr Extra_data::Kind Extra_data::kind_of_<std::string>()
{
  return Kind::text;
}

namespace {

// The slot's value of the kind T (the caller has checked the kind); Slot
// is the store's slot, const or not.
template <class T, class Slot>
auto& value_of(Slot& slot)
{
  if constexpr (std::is_same_v<T, std::int32_t>)
    return slot.value.int32;
  else if constexpr (std::is_same_v<T, long long>)
    return slot.value.int64;
  else
    return slot.value.real;
}

} // namespace

Extra_data::Extra_data() = default;

Extra_data::Slot* Extra_data::find_(Extra_data_type key)
{
  for (Slot& slot : m_slots)
    if (slot.key == key)
      return &slot;
  return nullptr;
}

const Extra_data::Slot* Extra_data::find_(Extra_data_type key) const
{
  return const_cast<Extra_data*>(this)->find_(key);
}

template <class T>
void Extra_data::set(Extra_data_type key, T value)
{
  Slot* slot = find_(key);
  if (!slot) {
    slot = &m_slots.emplace_back();
    slot->key = key;
    slot->kind = kind_of_<T>();
    if constexpr (std::is_same_v<T, std::string>) {
      slot->value.text = static_cast<std::uint32_t>(m_texts.size());
      m_texts.push_back(std::move(value));
    } else {
      value_of<T>(*slot) = value;
    }
    return;
  }
  // No caller changes the kind of a key: the kind of a key's first value
  // is the one every reader uses.
  assert(slot->kind == kind_of_<T>());
  if constexpr (std::is_same_v<T, std::string>)
    m_texts[slot->value.text] = std::move(value);
  else
    value_of<T>(*slot) = value;
}

template <class T>
bool Extra_data::get(Extra_data_type key, T& value) const
{
  const Slot* slot = find_(key);
  if (!slot || slot->kind != kind_of_<T>())
    return false;
  if constexpr (std::is_same_v<T, std::string>)
    value = m_texts[slot->value.text];
  else
    value = value_of<T>(*slot);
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

void* Extra_data::operator new(std::size_t size)
{
  return Result_block_pool::take(size);
}

void Extra_data::operator delete(void* block, std::size_t size) noexcept
{
  Result_block_pool::give(block, size);
}

void* Recognition_result::operator new(std::size_t size)
{
  return Result_block_pool::take(size);
}

void Recognition_result::operator delete(void* block, std::size_t size) noexcept
{
  Result_block_pool::give(block, size);
}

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
