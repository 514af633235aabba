// Kind detection and conversions of Variant. Text is the common case on the
// hot paths (attributes read from services), so conversions test for it
// before working out the kind.
#include "map_renderer/variant.h"

#include <boost/uuid/uuid_io.hpp>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "common/exception.h"
#include "text_case.h"
#include "text_number.h"

namespace Wexo_ostrel {
namespace Map_renderer {

const std::string Variant::ms_empty_string;

namespace {

// The stored kind always names the held type (both are set together and
// only together), so a read guarded by the kind needs no type_info
// comparison: boost's checked cast compares type names, which showed in
// the profiles of attribute writing. Every call below sits behind a test
// of the kind.
template <class T>
const T* held(const boost::any& a)
{
  return boost::unsafe_any_cast<T>(&a);
}

// Floating values into an integer type: truncation toward zero within the
// type's range, its bounds beyond it, 0 for NaN.
template <class T>
T saturate(double v)
{
  if (std::isnan(v))
    return 0;
  // Both bounds are powers of two (or 0), exact as doubles.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi_exclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (v <= lo)
    return std::numeric_limits<T>::min();
  if (v >= hi_exclusive)
    return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

double text_to_double(const std::string& text)
{
  if (text.empty())
    return std::numeric_limits<double>::quiet_NaN();
  double v;
  if (!parse_leading_double(text, v))
    throw std::runtime_error(text);
  return v;
}

std::string format_double(double v)
{
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << v;
  return s.str();
}

} // namespace

template <class F, class G>
auto Variant::with_scalar_(F&& f, G&& otherwise) const
{
  switch (kind_) {
  case kind_int16:
    return f(scalar_.int16);
  case kind_uint16:
    return f(scalar_.uint16);
  case kind_int32:
    return f(scalar_.int32);
  case kind_uint32:
    return f(scalar_.uint32);
  case kind_double:
    return f(scalar_.float64);
  case kind_int64:
    return f(scalar_.int64);
  case kind_uint64:
    return f(scalar_.uint64);
  case kind_bool:
    return f(scalar_.boolean);
  case kind_float:
    return f(scalar_.float32);
  case kind_date:
    return f(Date_wrapper{scalar_.date});
  default:
    return otherwise();
  }
}

boost::any Variant::any_value() const
{
  return with_scalar_([](auto v) { return boost::any(v); }, [this] { return value_; });
}

std::string Variant::value_as_string() const
{
  return with_scalar_(
      [](auto v) -> std::string {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, Date_wrapper>)
          return format_double(v.value);
        else if constexpr (std::is_floating_point_v<T>)
          return format_double(v);
        else if constexpr (std::is_signed_v<T>)
          return std::to_string(static_cast<long long>(v));
        else
          return std::to_string(static_cast<unsigned long long>(v));
      },
      [this]() -> std::string {
        if (kind_ == kind_string)
          return *held<std::string>(value_);
        if (kind_ == kind_uuid)
          return boost::uuids::to_string(*held<boost::uuids::uuid>(value_));
        return std::string();
      });
}

const std::string& Variant::value_as_const_string_ref() const
{
  if (const std::string* s = kind_ == kind_string ? held<std::string>(value_) : nullptr)
    return *s;
  const int k = type();
  if (k == kind_unknown || k == kind_empty || k == kind_null)
    return ms_empty_string;
  throw Common::Conversion_failed_exception("Value is not a string",
                                            Common::component_map_renderer);
}

std::string& Variant::string_for_writing()
{
  if (kind_ != kind_string) {
    value_ = std::string();
    kind_ = kind_string;
  }
  return *boost::unsafe_any_cast<std::string>(&value_);
}

double Variant::value_as_double() const
{
  if (const std::string* s = kind_ == kind_string ? held<std::string>(value_) : nullptr)
    return text_to_double(*s);
  return with_scalar_(
      [](auto v) -> double {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, bool>)
          return v ? 1.0 : 0.0;
        else if constexpr (std::is_same_v<T, Date_wrapper>)
          return v.value;
        else
          return static_cast<double>(v);
      },
      [] { return 0.0; });
}

float Variant::value_as_float() const
{
  return static_cast<float>(value_as_double());
}

template <class T>
T Variant::integer_value_() const
{
  if (const std::string* s = kind_ == kind_string ? held<std::string>(value_) : nullptr) {
    // A whole integer literal is read exactly: a double would drop the
    // digits beyond 2^53 of a 64-bit identifier.
    if constexpr (std::is_same_v<T, long long>) {
      long long v;
      if (parse_int64_literal(*s, v))
        return v;
    } else if constexpr (std::is_same_v<T, unsigned long long>) {
      unsigned long long v;
      if (parse_uint64_literal(*s, v))
        return v;
    }
    return s->empty() ? 0 : saturate<T>(text_to_double(*s));
  }
  return with_scalar_(
      [](auto v) -> T {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, bool>)
          return v ? 1 : 0;
        else if constexpr (std::is_same_v<V, Date_wrapper>)
          return saturate<T>(v.value);
        else if constexpr (std::is_floating_point_v<V>)
          return saturate<T>(v);
        else
          return static_cast<T>(v);
      },
      [] { return T{0}; });
}

long long Variant::value_as_int64() const
{
  return integer_value_<long long>();
}
unsigned long long Variant::value_as_uint64() const
{
  return integer_value_<unsigned long long>();
}
int Variant::value_as_int32() const
{
  return integer_value_<int>();
}
unsigned int Variant::value_as_uint32() const
{
  return integer_value_<unsigned int>();
}

bool Variant::value_as_bool() const
{
  if (const std::string* s = kind_ == kind_string ? held<std::string>(value_) : nullptr) {
    static const std::string truth = "true";
    return equal_ignoring_case(*s, truth);
  }
  switch (type()) {
  case kind_bool:
    return scalar_.boolean;
  case kind_uuid:
  case kind_bytes:
  case kind_unknown:
  case kind_empty:
  case kind_null:
    return false;
  default:
    return value_as_double() != 0.0;
  }
}

Variant::Date_wrapper Variant::value_as_date() const
{
  if (kind_ == kind_date)
    return Date_wrapper{scalar_.date};
  return Date_wrapper{value_as_double()};
}

boost::uuids::uuid Variant::value_as_uuid() const
{
  if (const boost::uuids::uuid* u = kind_ == kind_uuid ? held<boost::uuids::uuid>(value_) : nullptr)
    return *u;
  return boost::uuids::uuid{};
}

const std::vector<unsigned char>& Variant::value_as_bytes() const
{
  static const std::vector<unsigned char> no_bytes;
  const std::vector<unsigned char>* bytes =
      kind_ == kind_bytes ? held<std::vector<unsigned char>>(value_) : nullptr;
  return bytes ? *bytes : no_bytes;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
