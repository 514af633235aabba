// Named values of the geocoding engine: the properties of a locator file,
// the values of a candidate, the parser's settings. Keys are UTF-8 and
// compare exactly (case matters), unlike the keys of a locator description
// file.
#pragma once

#include "geocoding/variant.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Property_set {
public:
  virtual ~Property_set() = default;

  // Copies the value stored under the key into value and returns true, or
  // returns false and leaves value untouched.
  virtual bool get_property(const std::string& key, Variant& value) const = 0;
  // Stores the value under the key, replacing one stored before.
  virtual void set_property(const std::string& key, const Variant& value) = 0;
  virtual void set_property(const std::string& key, Variant&& value) = 0;
  // Replaces the contents of keys with every key, in no defined order.
  virtual void get_property_keys(std::vector<std::string>& keys) const = 0;

protected:
  Property_set() = default;
  Property_set(const Property_set&) = default;
  Property_set& operator=(const Property_set&) = default;
};

class Property_set_impl final : public Property_set {
public:
  Property_set_impl() = default;
  Property_set_impl(const Property_set_impl& other) = default;
  // The source is left empty.
  Property_set_impl(Property_set_impl&& other) noexcept;
  Property_set_impl& operator=(const Property_set_impl& other) = default;
  Property_set_impl& operator=(Property_set_impl&& other) noexcept;

  bool get_property(const std::string& key, Variant& value) const override;
  void set_property(const std::string& key, const Variant& value) override;
  void set_property(const std::string& key, Variant&& value) override;
  void get_property_keys(std::vector<std::string>& keys) const override;
  // The value stored under the key, read in place; null when there is none.
  const Variant* find_property(const std::string& key) const;

  // Sets every property of other here; keys only this set has stay.
  void copy(const Property_set& other);
  void clear() { values_.clear(); }

private:
  std::unordered_map<std::string, Variant> values_;
};

// Reads a typed property: the default when the key is absent, otherwise the
// stored value converted by the Variant rules (so a stored geometry read as
// a number throws). Defined for bool, std::int32_t, double, Unit_type,
// std::string (UTF-8) and std::wstring.
template <typename T>
void get_property(const Property_set& set, const std::string& key, const T& default_value,
                  T& value);

} // namespace Geocoding
} // namespace Wexo_ostrel
