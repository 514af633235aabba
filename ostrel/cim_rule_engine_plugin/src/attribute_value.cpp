// Attribute values to numbers: one table of the held types that read as a
// double, texts through boost::lexical_cast.
#include "cim_rule_engine_plugin/attribute_value.h"

#include "common/exception.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

// The pointer form of any_cast gives null for another type instead of throwing. It matches the
// exact type without converting, so each accepted number type needs its own call.
template <typename T>
bool read_as(const boost::any& value, double& out)
{
  if (const auto* held = boost::any_cast<T>(&value)) {
    out = static_cast<double>(*held);
    return true;
  }
  return false;
}

} // namespace

double convert_to_double(const boost::any& value)
{
  double out = 0;
  // Types of equal size can still be distinct, such as long and long long, so both are tried.
  // Integers beyond 2^53 may be rounded in a double.
  if (read_as<std::int16_t>(value, out) || read_as<std::uint16_t>(value, out) ||
      read_as<std::int32_t>(value, out) || read_as<std::uint32_t>(value, out) ||
      read_as<unsigned long>(value, out) || read_as<std::int64_t>(value, out) ||
      read_as<std::uint64_t>(value, out) || read_as<long long>(value, out) ||
      read_as<unsigned long long>(value, out) || read_as<float>(value, out) ||
      read_as<double>(value, out))
    return out;
  if (const auto* flag = boost::any_cast<bool>(&value))
    return *flag ? 1.0 : 0.0;
  // The whole text must be a number: "12.5" reads, while "12 m" or an empty text throws
  // boost::bad_lexical_cast.
  if (const auto* text = boost::any_cast<std::string>(&value))
    return boost::lexical_cast<double>(*text);
  if (const auto* chars = boost::any_cast<const char*>(&value))
    return boost::lexical_cast<double>(*chars);
  if (const auto* chars = boost::any_cast<char*>(&value))
    return boost::lexical_cast<double>(static_cast<const char*>(*chars));
  throw Common::Conversion_failed_exception("Data type Unknown", Common::component_common);
}

// The fallback covers a missing key or an empty value; a value that is present but unreadable
// throws from convert_to_double.
double prop_as_double(const Cim_rule_engine::Symbol_attributes& attributes, const std::string& key,
                      double fallback)
{
  const auto found = attributes.find(key);
  if (found == attributes.end() || found->second.empty())
    return fallback;
  return convert_to_double(found->second);
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
