// Attribute values to numbers and texts: one chain of the held types per
// target, texts read through boost::lexical_cast, the numeric range and
// whole-number checks written out so that a value that does not fit is
// refused rather than wrapped.
#include "cim_rule_engine/attribute_value.h"

#include "common/exception.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace {

// The pointer form of any_cast matches the held type exactly and converts nothing, so a held short
// is not found as an int. On a mismatch out stays untouched, and false lets the caller's || chain
// go on to the next type.
template <typename T>
bool read_as(const boost::any& value, double& out)
{
  if (const auto* held = boost::any_cast<T>(&value)) {
    // An integer beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    out = static_cast<double>(*held);
    return true;
  }
  return false;
}

// The end of a chain in which no type matched, an empty any included. Being noreturn, it lets the
// converters finish without a return value.
[[noreturn]] void unknown_type()
{
  throw Common::Conversion_failed_exception("Data type Unknown", Common::component_common);
}

constexpr long long int_min = std::numeric_limits<int>::min();
constexpr long long int_max = std::numeric_limits<int>::max();

// Widening to long long comes first, so the range test sees the true value: 2147483648 held in 64
// bits throws. A value of the right type that does not fit must throw, because false would send
// the chain on to unknown_type.
template <typename T>
bool int_of_signed(const boost::any& value, int& out)
{
  if (const auto* held = boost::any_cast<T>(&value)) {
    const auto v = static_cast<long long>(*held);
    if (v < int_min || v > int_max)
      throw boost::bad_lexical_cast();
    out = static_cast<int>(v);
    return true;
  }
  return false;
}

// Both sides are compared as unsigned long long, so 4294967295 is refused and not read as -1;
// there is no lower bound to test.
template <typename T>
bool int_of_unsigned(const boost::any& value, int& out)
{
  if (const auto* held = boost::any_cast<T>(&value)) {
    if (static_cast<unsigned long long>(*held) > static_cast<unsigned long long>(int_max))
      throw boost::bad_lexical_cast();
    out = static_cast<int>(*held);
    return true;
  }
  return false;
}

// A whole number within the type's relative precision of the value.
int int_of_floating(double value, double lowest, double highest, double epsilon)
{
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
  // It also keeps the final cast within int, outside which the cast is undefined.
  if (!(value >= lowest && value <= highest))
    throw boost::bad_lexical_cast();
  const double whole = std::trunc(value);
  // A value between -1 and 1 returns here, before the whole-number test: 0.7 gives 0, while 1.5
  // goes on and throws.
  if (whole == 0)
    return 0;
  // For a double, 3 + 2^-51 passes as 3, since the allowance is 3 * 2^-52. The nearest double
  // below 3 truncates to 2 and is refused.
  if (std::fabs(value - whole) > epsilon * std::fabs(whole))
    throw boost::bad_lexical_cast();
  return static_cast<int>(whole);
}

template <typename T>
bool text_of_integer(const boost::any& value, std::string& out)
{
  if (const auto* held = boost::any_cast<T>(&value)) {
    out = std::to_string(*held);
    return true;
  }
  return false;
}

// The precision counts significant digits. The callers' 9 for a float and 17 for a double are
// enough to read the same value back, at the price of texts such as 0.10000000000000001 for 0.1.
std::string text_of_floating(double value, int precision)
{
  if (std::isnan(value))
    return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value))
    return value < 0 ? "-infinity" : "infinity";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
  return buffer;
}

} // namespace

double convert_to_double(const boost::any& value)
{
  double out = 0;
  // int64_t is long on some platforms and long long on others, and any_cast tells the two apart,
  // so long long is named as well; a type tried twice does no harm.
  if (read_as<std::int16_t>(value, out) || read_as<std::uint16_t>(value, out) ||
      read_as<std::int32_t>(value, out) || read_as<std::uint32_t>(value, out) ||
      read_as<unsigned long>(value, out) || read_as<std::int64_t>(value, out) ||
      read_as<std::uint64_t>(value, out) || read_as<long long>(value, out) ||
      read_as<unsigned long long>(value, out) || read_as<float>(value, out) ||
      read_as<double>(value, out))
    return out;
  if (const auto* flag = boost::any_cast<bool>(&value))
    return *flag ? 1.0 : 0.0;
  if (const auto* text = boost::any_cast<std::string>(&value))
    return boost::lexical_cast<double>(*text);
  if (const auto* chars = boost::any_cast<const char*>(&value))
    return boost::lexical_cast<double>(*chars);
  if (const auto* chars = boost::any_cast<char*>(&value))
    return boost::lexical_cast<double>(static_cast<const char*>(*chars));
  unknown_type();
}

int convert_to_int(const boost::any& value)
{
  int out = 0;
  if (int_of_signed<std::int16_t>(value, out) || int_of_unsigned<std::uint16_t>(value, out) ||
      int_of_signed<std::int32_t>(value, out) || int_of_unsigned<std::uint32_t>(value, out) ||
      int_of_unsigned<unsigned long>(value, out) || int_of_signed<std::int64_t>(value, out) ||
      int_of_signed<long long>(value, out) || int_of_unsigned<unsigned long long>(value, out))
    return out;
  if (const auto* flag = boost::any_cast<bool>(&value))
    return *flag ? 1 : 0;
  if (const auto* held = boost::any_cast<float>(&value))
    return int_of_floating(*held, std::nextafter(-2147483648.0, 0.0),
                           std::nextafter(2147483648.0, 0.0), 0x1p-23);
  if (const auto* chars = boost::any_cast<const char*>(&value))
    return boost::lexical_cast<int>(*chars);
  if (const auto* chars = boost::any_cast<char*>(&value))
    return boost::lexical_cast<int>(static_cast<const char*>(*chars));
  // The text must be written as an integer: "12.0" throws, though a held double of 12.0 gives 12.
  if (const auto* text = boost::any_cast<std::string>(&value))
    return boost::lexical_cast<int>(*text);
  if (const auto* held = boost::any_cast<double>(&value))
    return int_of_floating(*held, -2147483648.0, 2147483647.0, 0x1p-52);
  unknown_type();
}

std::string convert_to_text(const boost::any& value)
{
  std::string out;
  if (text_of_integer<std::int16_t>(value, out) || text_of_integer<std::uint16_t>(value, out) ||
      text_of_integer<std::int32_t>(value, out) || text_of_integer<std::uint32_t>(value, out) ||
      text_of_integer<unsigned long>(value, out) || text_of_integer<std::int64_t>(value, out) ||
      text_of_integer<long long>(value, out) || text_of_integer<unsigned long long>(value, out))
    return out;
  if (const auto* flag = boost::any_cast<bool>(&value))
    return *flag ? "1" : "0";
  if (const auto* held = boost::any_cast<float>(&value))
    return text_of_floating(*held, 9);
  if (const auto* chars = boost::any_cast<const char*>(&value))
    return *chars ? *chars : "";
  if (const auto* chars = boost::any_cast<char*>(&value))
    return *chars ? *chars : "";
  if (const auto* text = boost::any_cast<std::string>(&value))
    return *text;
  if (const auto* held = boost::any_cast<double>(&value))
    return text_of_floating(*held, 17);
  unknown_type();
}

// The fallback stands in for a missing key or an empty any. A value that is present but does not
// convert still throws.
double prop_as_double(const std::map<std::string, boost::any>& attributes, const std::string& key,
                      double fallback)
{
  const auto found = attributes.find(key);
  if (found == attributes.end() || found->second.empty())
    return fallback;
  return convert_to_double(found->second);
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
