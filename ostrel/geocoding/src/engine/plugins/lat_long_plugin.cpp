// Coordinate texts are read leniently: every part is the longest number at
// its start (0 when there is none). A hemisphere letter typed in front of
// the number (N37.5, W 71°22', S-12) counts as it does behind it, with a
// sign after it turning the direction round; a text whose letter cannot be
// read as one hemisphere (a sign before the letter, a second letter behind
// the number) is refused like an out-of-range value, since reading it as
// anything would place a full-score candidate somewhere the user never
// meant.
#include "engine/plugins/lat_long_plugin.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"
#include "engine/plugins/text_plugins.h"

#include "common/string_utils.h"
#include "geometry/point.h"

#include <cmath>
#include <cwctype>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

std::wstring without_leading_space(const std::wstring& text)
{
  std::size_t first = 0;
  while (first < text.size() && std::iswspace(static_cast<wint_t>(text[first])))
    ++first;
  return text.substr(first);
}

double leading_number(const std::wstring& part)
{
  if (part.empty())
    return 0.0;
  std::string narrow;
  Common::String_utils::wstring_to_string(part, narrow);
  double value = 0.0;
  Common::String_utils::str_to_double(narrow.c_str(), narrow.size(), value);
  return value;
}

// The text before the first mark, or before the first space when there is
// no mark, and the rest after it; all of the text when it has neither.
void split_at(const std::wstring& text, wchar_t mark, std::wstring& head, std::wstring& rest)
{
  std::size_t at = text.find(mark);
  if (at == std::wstring::npos)
    at = text.find(L' ');
  if (at == std::wstring::npos) {
    head = text;
    rest.clear();
    return;
  }
  head = text.substr(0, at);
  rest = text.substr(at + 1);
}

double read_coordinate(Value_buffer& values, std::uint32_t index, double limit)
{
  const std::wstring text = text_parameter(values, index);
  if (text.empty())
    throw_plugin_internal_error();
  const double value = read_degrees(text);
  // Written so that a text read as not-a-number fails as well.
  if (!(value >= -limit && value <= limit))
    throw_plugin_internal_error();
  return value;
}

bool is_hemisphere_letter(wchar_t c)
{
  return c == L'N' || c == L'S' || c == L'E' || c == L'W';
}

} // namespace

double read_degrees(const std::wstring& text)
{
  std::wstring t = trim_text(text);
  upper_case_in_place(t);
  double leading = 0.0;
  if (!t.empty() && is_hemisphere_letter(t[0])) {
    leading = t[0] == L'S' || t[0] == L'W' ? -1.0 : 1.0;
    t = without_leading_space(t.substr(1));
    if (t.find_first_of(L"NSEW") != std::wstring::npos)
      throw_plugin_internal_error();
  } else if (!t.empty() && (t[0] == L'-' || t[0] == L'+')) {
    const std::wstring after = without_leading_space(t.substr(1));
    if (!after.empty() && is_hemisphere_letter(after[0]))
      throw_plugin_internal_error();
  }
  std::wstring degrees;
  std::wstring rest;
  split_at(t, L'\u00B0', degrees, rest);
  std::wstring minutes;
  std::wstring seconds;
  split_at(without_leading_space(rest), L'\'', minutes, rest);
  seconds = without_leading_space(rest);
  seconds = seconds.substr(0, seconds.find(L'"'));
  const double d = leading_number(degrees);
  const double m = leading_number(minutes);
  const double s = leading_number(seconds);
  const double hemisphere =
      leading != 0.0 ? leading : (t.find_first_of(L"SW") != std::wstring::npos ? -1.0 : 1.0);
  double value = (std::fabs(d) + m / 60.0 + s / 3600.0) * hemisphere;
  // The sign of the degrees, even of a zero: "-0 30" is half a degree
  // south or west, as "-1 30" is one and a half. A value of nothing at all
  // stays a plain 0, as the candidate's text always had it.
  if (std::signbit(d) && value != 0.0)
    value = -value;
  return value;
}

void Plugin_lat_long::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                 const Plugin_field_map&)
{
}

void Plugin_lat_long::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  result = Variant();
  if (!values || values->size() != 3)
    throw_invalid_locator_properties();
  const double x = read_coordinate(*values, 0, 180.0);
  const double y = read_coordinate(*values, 2, 90.0);
  std::string narrow;
  Common::String_utils::append_double(x, 17, narrow);
  narrow += ' ';
  Common::String_utils::append_double(y, 17, narrow);
  std::wstring text;
  Common::String_utils::string_to_wstring(narrow, text);
  auto candidate = std::make_shared<Candidate>();
  candidate->set_geometry(std::make_shared<Geometry::Point>(x, y));
  candidate->set_text(std::move(text));
  candidate->set_score(1.0);
  result = Variant(std::move(candidate));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
