// Number and date formatting of label expressions. Date formats may come
// from feature data, so only the specifiers that the pattern conversion
// produces reach strftime (others are written as they stand), and the
// output is bounded. Dates are 64-bit seconds broken down with localtime_r,
// so they work before 1970, after 2038 and from several threads.
#include "labeling/label_expression.h"

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

constexpr std::size_t max_date_text = 4096;
constexpr int max_precision = 100;

bool is_produced_specifier(char c)
{
  switch (c) {
  case 'S':
  case 'H':
  case 'I':
  case 'Y':
  case 'y':
  case 'M':
  case 'B':
  case 'b':
  case 'A':
  case 'a':
  case 'd':
  case 'm':
  case '%':
    return true;
  default:
    return false;
  }
}

// Every % that does not start a produced specifier is written literally.
std::string safe_c_format(const std::string& format)
{
  std::string out;
  out.reserve(format.size() + 8);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
    } else if (i + 1 < format.size() && is_produced_specifier(format[i + 1])) {
      out += '%';
      out += format[++i];
    } else {
      out += "%%";
    }
  }
  return out;
}

} // namespace

std::string variant_to_string(const Map_renderer::Variant& v)
{
  if (v.type() == Map_renderer::Variant::kind_double) {
    const double d = v.value_as_double();
    const int i = v.value_as_int32();
    if (d == static_cast<double>(i))
      return std::to_string(i);
  }
  return v.value_as_string();
}

std::string num_to_string_limit_precision(double value, int precision)
{
  if (precision < 0)
    precision = 6;
  if (precision > max_precision)
    precision = max_precision;
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer)
    return std::string(buffer, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(&out[0], out.size(), "%.*f", precision, value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string num_to_string_limit_precision(int value, int)
{
  return std::to_string(value);
}
std::string num_to_string_limit_precision(unsigned int value, int)
{
  return std::to_string(value);
}

void convert_single_month_to_c_format(std::string& format)
{
  std::string out;
  out.reserve(format.size() + 4);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      out += format[i];
      out += format[++i];
    } else if (format[i] == 'M') {
      out += "%m";
    } else {
      out += format[i];
    }
  }
  format.swap(out);
}

std::string date_format_to_c_format(const std::string& format)
{
  if (format.empty() || format.find('%') != std::string::npos)
    return format;
  std::string f = format;
  // Each letter stands for one field; longer runs go before their prefixes.
  static const char* const rewrites[][2] = {
      {"s", "%S"},    {"H", "%H"},   {"h", "%I"},    {"yyyy", "%Y"}, {"y", "%y"}, {"m", "%M"},
      {"MMMM", "%B"}, {"MMM", "%b"}, {"dddd", "%A"}, {"ddd", "%a"},  {"d", "%d"},
  };
  for (const auto& r : rewrites)
    boost::algorithm::replace_all(f, r[0], r[1]);
  convert_single_month_to_c_format(f);
  return f;
}

std::string format_date_time(double milliseconds, const std::string& c_format)
{
  if (c_format.empty())
    return std::string();
  double seconds = std::isnan(milliseconds) ? 0.0 : std::floor(milliseconds / 1000.0);
  // Years 1 to 9999 are what a broken-down time can carry portably.
  seconds = std::fmax(-62135596800.0, std::fmin(253402300799.0, seconds));
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm broken_down{};
  if (localtime_r(&t, &broken_down) == nullptr)
    return std::string();
  const std::string format = safe_c_format(c_format);
  std::string buffer(std::min(max_date_text, 2 * format.size() + 16), '\0');
  for (;;) {
    const std::size_t n = std::strftime(&buffer[0], buffer.size(), format.c_str(), &broken_down);
    if (n > 0) {
      buffer.resize(n);
      return buffer;
    }
    if (buffer.size() >= max_date_text)
      return std::string();
    buffer.resize(std::min(max_date_text, buffer.size() * 2));
  }
}

} // namespace Labeling
} // namespace Wexo_ostrel
