// Storage of a property set: a vector of (key, owned value) pairs searched
// linearly, since a set holds a handful of values. Typed readers compare
// the value's kind tag, so that reading a key through the wrong accessor
// answers the neutral value instead of reading another type's bytes.
#include "cim_rasterizer/property_set.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// Holds typed values under integer keys, each in an object the set owns. Setters wrap the value
// and pass it to add_, which replaces the value of a key already there, so keys stay unique;
// has_same_values depends on that. Getters go through value_ or object_, which look the key up and
// compare kinds, and turn an absent key into false, zero, an empty value or null.
Property::~Property() = default;

// These six instantiations match the plain value types that the setters below store; objects such
// as symbols go through Property_ref instead.
template class Property_val<bool>;
template class Property_val<int>;
template class Property_val<double>;
template class Property_val<Color_RGBA>;
template class Property_val<std::string>;
template class Property_val<std::vector<double>>;

Property_set::Property_set() = default;
Property_set::~Property_set() = default;

std::unique_ptr<Property_set> Property_set::create_instance() const
{
  return std::make_unique<Property_set>();
}

// Null means either an absent key or a key stored without a value. The pointer is borrowed:
// setting the same key again destroys what it points to.
const Property* Property_set::get_(int key) const
{
  for (const auto& pair : properties_)
    if (pair.first == key)
      return pair.second.get();
  return nullptr;
}

template <class T>
const T* Property_set::value_(int key) const
{
  const Property* p = get_(key);
  const T* value = property_value<T>(p);
  // An absent key is allowed and passes; only a value of another kind trips the assertion. With
  // assertions compiled out, that case returns null and the getter answers its neutral value.
  assert((value || !p) && "property read through an accessor of another kind");
  return value;
}

template <class T>
std::shared_ptr<T> Property_set::object_(int key) const
{
  const Property* p = get_(key);
  if (!p)
    return nullptr;
  // The kind must be compared before the cast, since a static_cast to the wrong Property_ref would
  // read another class's memory.
  const bool same = p->kind() == Property_kind_of<T>::value;
  assert(same && "property read through an accessor of another kind");
  return same ? static_cast<const Property_ref<T>*>(p)->object() : nullptr;
}

bool Property_set::get_as_boolean(int key) const
{
  const bool* v = value_<bool>(key);
  return v ? *v : false;
}

int Property_set::get_as_integer(int key) const
{
  const int* v = value_<int>(key);
  return v ? *v : 0;
}

int Property_set::get_as_color(int key) const
{
  // A colour in this form is stored as an integer, so both accessors read the same entry; the RGBA
  // form is a separate kind and is not readable here.
  return get_as_integer(key);
}

double Property_set::get_as_double(int key) const
{
  const double* v = value_<double>(key);
  return v ? *v : 0.0;
}

Color_RGBA Property_set::get_as_RGBA(int key) const
{
  const Color_RGBA* v = value_<Color_RGBA>(key);
  return v ? *v : Color_RGBA{};
}

std::string Property_set::get_as_string(int key) const
{
  const std::string* v = value_<std::string>(key);
  return v ? *v : std::string();
}

std::vector<double> Property_set::get_as_double_array(int key) const
{
  const std::vector<double>* v = value_<std::vector<double>>(key);
  return v ? *v : std::vector<double>();
}

std::shared_ptr<Marker> Property_set::get_as_marker(int key) const
{
  return object_<Marker>(key);
}

std::shared_ptr<Symbol> Property_set::get_as_symbol(int key) const
{
  return object_<Symbol>(key);
}

std::shared_ptr<Pattern> Property_set::get_as_pattern(int key) const
{
  return object_<Pattern>(key);
}

std::shared_ptr<Marker_placement> Property_set::get_as_marker_placement(int key) const
{
  return object_<Marker_placement>(key);
}

std::pair<int, const Property*> Property_set::get_property(std::size_t index) const
{
  // The index is a place in storage order, not a key, and valid values run from 0 to the size less
  // one.
  if (index >= properties_.size())
    throw std::out_of_range("property index out of range");
  return {properties_[index].first, properties_[index].second.get()};
}

void Property_set::set_as_boolean(int key, bool value)
{
  add_(key, std::make_unique<Property_val<bool>>(value));
}

void Property_set::set_as_integer(int key, int value)
{
  add_(key, std::make_unique<Property_val<int>>(value));
}

void Property_set::set_as_color(int key, int value)
{
  set_as_integer(key, value);
}

void Property_set::set_as_double(int key, double value)
{
  add_(key, std::make_unique<Property_val<double>>(value));
}

void Property_set::set_as_RGBA(int key, Color_RGBA value)
{
  add_(key, std::make_unique<Property_val<Color_RGBA>>(value));
}

void Property_set::set_as_string(int key, std::string value)
{
  add_(key, std::make_unique<Property_val<std::string>>(std::move(value)));
}

void Property_set::set_as_double_array(int key, std::vector<double> value)
{
  add_(key, std::make_unique<Property_val<std::vector<double>>>(std::move(value)));
}

void Property_set::set_as_marker(int key, std::shared_ptr<Marker> value)
{
  // The entry is made even when the pointer is null, so the key then exists and get_as_marker
  // still answers null. The other object setters work alike.
  add_(key, std::make_unique<Property_ref<Marker>>(std::move(value)));
}

void Property_set::set_as_symbol(int key, std::shared_ptr<Symbol> value)
{
  add_(key, std::make_unique<Property_ref<Symbol>>(std::move(value)));
}

void Property_set::set_as_pattern(int key, std::shared_ptr<Pattern> value)
{
  add_(key, std::make_unique<Property_ref<Pattern>>(std::move(value)));
}

void Property_set::set_as_marker_placement(int key, std::shared_ptr<Marker_placement> value)
{
  add_(key, std::make_unique<Property_ref<Marker_placement>>(std::move(value)));
}

void Property_set::reserve(std::size_t count)
{
  properties_.reserve(count);
}

void Property_set::add_(int key, std::unique_ptr<Property> value)
{
  for (auto& pair : properties_) {
    if (pair.first == key) {
      // Replacing in place keeps the key's position: setting keys 3, 0 and 3 again leaves the
      // order 3, 0, with the later value under 3.
      pair.second = std::move(value);
      return;
    }
  }
  properties_.emplace_back(key, std::move(value));
}

void Property_set::copy_to(Property_set& other) const
{
  other.type_ = type_;
  // This merges rather than replaces: copying keys 0 and 1 into a set holding 1 and 2 overwrites
  // 1, appends 0 and leaves 2 as it was. Type and name are taken over in any case.
  for (const auto& pair : properties_)
    other.add_(pair.first, pair.second ? pair.second->clone() : nullptr);
  other.name_ = name_;
}

std::unique_ptr<Property_set> Property_set::clone() const
{
  std::unique_ptr<Property_set> copy = create_instance();
  copy_to(*copy);
  return copy;
}

namespace {

// Doubles compare by their bits: -0 and 0 may place things apart, and a
// NaN is the same value as itself.
bool same_bits(const double* a, const double* b, std::size_t count)
{
  // The count is tested first because an empty vector may hand over a null pointer, which memcmp
  // must not be given even for zero bytes.
  return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;
}

template <class T>
bool same_object(const Property& a, const Property& b)
{
  // Compares identity, not content: two separate symbols that would draw the same count as
  // different. The caller must have checked that both properties hold a T.
  return static_cast<const Property_ref<T>&>(a).object() ==
         static_cast<const Property_ref<T>&>(b).object();
}

bool same_property(const Property& a, const Property& b)
{
  // Equal kinds are what allows the cases below to dereference property_value without a null test.
  if (a.kind() != b.kind())
    return false;
  switch (a.kind()) {
  case Property_kind::boolean:
    return *property_value<bool>(&a) == *property_value<bool>(&b);
  case Property_kind::integer:
    return *property_value<int>(&a) == *property_value<int>(&b);
  case Property_kind::real:
    return same_bits(property_value<double>(&a), property_value<double>(&b), 1);
  case Property_kind::rgba:
    return *property_value<Color_RGBA>(&a) == *property_value<Color_RGBA>(&b);
  case Property_kind::text:
    return *property_value<std::string>(&a) == *property_value<std::string>(&b);
  case Property_kind::real_array: {
    const std::vector<double>& x = *property_value<std::vector<double>>(&a);
    const std::vector<double>& y = *property_value<std::vector<double>>(&b);
    // Sizes go first, since same_bits reads the same count from both arrays.
    return x.size() == y.size() && same_bits(x.data(), y.data(), x.size());
  }
  case Property_kind::symbol:
    return same_object<Symbol>(a, b);
  case Property_kind::marker:
    return same_object<Marker>(a, b);
  case Property_kind::pattern:
    return same_object<Pattern>(a, b);
  case Property_kind::marker_placement:
    return same_object<Marker_placement>(a, b);
  case Property_kind::other:
    break;
  }
  // A value of some other class cannot be told apart from another here.
  return false;
}

} // namespace

bool Property_set::has_same_values(const Property_set& other) const
{
  // The name is left out of the comparison, so sets that differ only in name_ have the same
  // values. Storage order does not matter either, as each key is looked up in the other set.
  if (type_ != other.type_ || properties_.size() != other.properties_.size())
    return false;
  // Keys are unique within a set, so equal counts and a match for every
  // key of this one match every key of the other as well.
  for (const auto& pair : properties_) {
    // A key stored without a value is not told apart from an absent one.
    const Property* theirs = other.get_(pair.first);
    const Property* ours = pair.second.get();
    // A null on either side counts as a difference, even if both sets store the key without a
    // value.
    if (!ours || !theirs || !same_property(*ours, *theirs))
      return false;
  }
  return true;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
