// One stored value of a property set: a plain value (boolean, integer,
// double, colour, text, list of doubles) or a shared reference to a model
// object. Values are polymorphic so that a set can hold any mix of them
// behind one owning pointer, and each can copy itself for a deep copy of
// its set; copying a reference copies the object it refers to.
#pragma once

#include "cim_rasterizer/color_rgba.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Marker;
class Marker_placement;
class Pattern;
class Symbol;

// The stored kind, kept as a tag so that a typed read costs one
// comparison instead of a dynamic cast.
enum class Property_kind : std::uint8_t {
  boolean,
  integer,
  real,
  rgba,
  text,
  real_array,
  symbol,
  marker,
  pattern,
  marker_placement,
  other
};

template <class T>
struct Property_kind_of;
#define GAVLIN_PROPERTY_KIND(T, k)                                                                 \
  template <>                                                                                      \
  struct Property_kind_of<T> {                                                                     \
    static constexpr Property_kind value = Property_kind::k;                                       \
  };
GAVLIN_PROPERTY_KIND(bool, boolean)
GAVLIN_PROPERTY_KIND(int, integer)
GAVLIN_PROPERTY_KIND(double, real)
GAVLIN_PROPERTY_KIND(Color_RGBA, rgba)
GAVLIN_PROPERTY_KIND(std::string, text)
GAVLIN_PROPERTY_KIND(std::vector<double>, real_array)
GAVLIN_PROPERTY_KIND(Symbol, symbol)
GAVLIN_PROPERTY_KIND(Marker, marker)
GAVLIN_PROPERTY_KIND(Pattern, pattern)
GAVLIN_PROPERTY_KIND(Marker_placement, marker_placement)
#undef GAVLIN_PROPERTY_KIND

class Property {
public:
  virtual ~Property();
  virtual std::unique_ptr<Property> clone() const = 0;
  Property_kind kind() const { return kind_; }

protected:
  // Values of other classes are of kind other.
  Property() = default;

private:
  template <class T>
  friend class Property_val;
  template <class T>
  friend class Property_ref;
  explicit Property(Property_kind kind) : kind_(kind) {}

  Property_kind kind_ = Property_kind::other;
};

template <class T>
class Property_val final : public Property {
public:
  explicit Property_val(T value) : Property(Property_kind_of<T>::value), value_(std::move(value)) {}
  const T& value() const { return value_; }
  std::unique_ptr<Property> clone() const override
  {
    return std::make_unique<Property_val<T>>(value_);
  }

private:
  T value_;
};

// Deep copies of referenced objects; each is defined beside its class.
std::shared_ptr<Symbol> copy_referenced(const Symbol& symbol);
std::shared_ptr<Marker> copy_referenced(const Marker& marker);
std::shared_ptr<Pattern> copy_referenced(const Pattern& pattern);
std::shared_ptr<Marker_placement> copy_referenced(const Marker_placement& placement);

template <class T>
class Property_ref final : public Property {
public:
  explicit Property_ref(std::shared_ptr<T> object)
      : Property(Property_kind_of<T>::value), object_(std::move(object))
  {
  }
  const std::shared_ptr<T>& object() const { return object_; }
  // The copy refers to a copy of the object, so that editing one set's
  // marker or placement never shows through another.
  std::unique_ptr<Property> clone() const override
  {
    return std::make_unique<Property_ref<T>>(object_ ? copy_referenced(*object_) : nullptr);
  }

private:
  std::shared_ptr<T> object_;
};

// The value a property holds when it is a Property_val<T>, else null.
template <class T>
const T* property_value(const Property* p)
{
  return p && p->kind() == Property_kind_of<T>::value
             ? &static_cast<const Property_val<T>*>(p)->value()
             : nullptr;
}

extern template class Property_val<bool>;
extern template class Property_val<int>;
extern template class Property_val<double>;
extern template class Property_val<Color_RGBA>;
extern template class Property_val<std::string>;
extern template class Property_val<std::vector<double>>;

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
