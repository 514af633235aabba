// The engine's property set over a hash map, and the typed reads every
// reader of locator settings goes through.
#include "geocoding/property_set.h"

#include "common/string_utils.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

// Stores named values in a map and converts them to the type a reader asks for. Lookups go through
// find_property, which points at the set's own entry, while the member get_property copies the
// value out. The typed get_property at the end works on any Property_set and adds the default and
// the conversion.
Property_set_impl::Property_set_impl(Property_set_impl&& other) noexcept
    : Property_set(other), values_(std::move(other.values_))
{
  // A moved-from container is only promised to be in some valid state, so it is cleared to make
  // the source surely empty.
  other.values_.clear();
}

Property_set_impl& Property_set_impl::operator=(Property_set_impl&& other) noexcept
{
  // Without this test a set moved onto itself would lose its values in the clear below.
  if (this != &other) {
    values_ = std::move(other.values_);
    other.values_.clear();
  }
  return *this;
}

bool Property_set_impl::get_property(const std::string& key, Variant& value) const
{
  const Variant* found = find_property(key);
  // A missing key leaves value as the caller had it.
  if (found == nullptr)
    return false;
  value = *found;
  return true;
}

const Variant* Property_set_impl::find_property(const std::string& key) const
{
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

void Property_set_impl::set_property(const std::string& key, const Variant& value)
{
  values_[key] = value;
}

void Property_set_impl::set_property(const std::string& key, Variant&& value)
{
  values_[key] = std::move(value);
}

void Property_set_impl::get_property_keys(std::vector<std::string>& keys) const
{
  // What the caller had in keys is discarded, and the new keys come in the map's own order, which
  // nothing may rely on.
  keys.clear();
  keys.reserve(values_.size());
  for (const auto& entry : values_)
    keys.push_back(entry.first);
}

// Merges rather than replaces: keys of the other set overwrite their namesakes here, and keys
// found only here stay. The other set is read through the Property_set interface, so it may be of
// another kind.
void Property_set_impl::copy(const Property_set& other)
{
  if (&other == this)
    return;
  std::vector<std::string> keys;
  other.get_property_keys(keys);
  Variant value;
  for (const std::string& key : keys)
    if (other.get_property(key, value))
      set_property(key, value);
}

namespace {

template <typename T>
T convert(const Variant& v)
{
  return static_cast<T>(v);
}

// Narrow text takes its own path: the value is first made a wide text and then converted to
// std::string.
template <>
std::string convert<std::string>(const Variant& v)
{
  std::string out;
  Common::String_utils::wstring_to_string(static_cast<std::wstring>(v), out);
  return out;
}

} // namespace

template <typename T>
void get_property(const Property_set& set, const std::string& key, const T& default_value, T& value)
{
  Variant stored;
  // The default stands in for a missing key only; a value stored as empty goes through the
  // conversion instead.
  if (!set.get_property(key, stored)) {
    value = default_value;
    return;
  }
  value = convert<T>(stored);
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here. A read of a further type needs its own line.
template void get_property<bool>(const Property_set&, const std::string&, const bool&, bool&);
template void get_property<std::int32_t>(const Property_set&, const std::string&,
                                         const std::int32_t&, std::int32_t&);
template void get_property<double>(const Property_set&, const std::string&, const double&, double&);
template void get_property<Unit_type>(const Property_set&, const std::string&, const Unit_type&,
                                      Unit_type&);
template void get_property<std::string>(const Property_set&, const std::string&, const std::string&,
                                        std::string&);
template void get_property<std::wstring>(const Property_set&, const std::string&,
                                         const std::wstring&, std::wstring&);

} // namespace Geocoding
} // namespace Wexo_ostrel
