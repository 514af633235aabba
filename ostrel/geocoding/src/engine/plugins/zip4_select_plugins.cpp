// The add-on code range score (the house range's empirical score outside
// the range) and the conditional choice.
#include "engine/plugins/zip4_select_plugins.h"

#include "engine/plugins/house_number_range.h"
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/plugin_support.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

// Scores a code against a range of codes, and picks one of two values by a condition. The range
// plugin keeps no state and returns its score in result, with the matched code as an extra
// property. Select reads its one setting in initialize, and calculate applies it to text
// conditions only.
void Plugin_match_ZIP4_to_range::initialize(Property_set& /*properties*/,
                                            std::vector<Equivalency_table*>* /*tables*/,
                                            const Plugin_field_map& /*field_map*/)
{
}

void Plugin_match_ZIP4_to_range::calculate(Value_buffer* values, Property_set* properties,
                                           Variant& result)
{
  result = Variant(0.0);
  if (!values || values->size() != 3)
    throw_plugin_internal_error();
  std::int32_t numbers[3];
  for (std::uint32_t i = 0; i < 3; ++i) {
    Variant v;
    values->get_value(i, v);
    numbers[i] = static_cast<std::int32_t>(v);
  }
  const std::int32_t code = numbers[0];
  const std::int32_t lo = numbers[1];
  const std::int32_t hi = numbers[2];
  // Inside the range, both ends included, the code matches itself with the full score of 1.
  std::int32_t matched = code;
  double score = 1.0;
  // Outside the range the nearer end is the match: with 1200 to 1299, code 1150 is scored by its
  // distance from 1200 and reported as 1200.
  if (code < lo) {
    score =
        empirical_distance_score(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(lo));
    matched = lo;
  } else if (code > hi) {
    score =
        empirical_distance_score(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(hi));
    matched = hi;
  }
  result = Variant(score);
  // The property set is optional; without one the score is still returned.
  if (properties)
    properties->set_property("ZIP4", Variant(matched));
}

void Plugin_select::initialize(Property_set& properties,
                               std::vector<Equivalency_table*>* /*tables*/,
                               const Plugin_field_map& /*field_map*/)
{
  Variant stored;
  // An absent setting means true, whereas a setting stored as empty is converted below and means
  // false.
  if (!properties.get_property("IgnoreSpaces", stored)) {
    ignore_spaces_ = true;
    return;
  }
  // Empty false, numbers above 0, "true", "1" and "-1"; other kinds throw.
  ignore_spaces_ = static_cast<bool>(stored);
}

void Plugin_select::calculate(Value_buffer* values, Property_set* /*properties*/, Variant& result)
{
  result = Variant();
  // More than three values are accepted, but those after the third are not read.
  if (!values || values->size() < 3)
    throw_plugin_internal_error();
  Variant condition;
  values->get_value(0, condition);
  bool chosen = false;
  switch (condition.type()) {
  case Variant_type::empty:
    chosen = false;
    break;
  case Variant_type::boolean:
  case Variant_type::integer:
  case Variant_type::real:
    chosen = static_cast<bool>(condition);
    break;
  case Variant_type::text: {
    const std::wstring& text = condition.get_text();
    chosen = !text.empty();
    // One character that is not a space is enough: "  " is false and " 0 " is true. The text is
    // not parsed, so "0" and "false" also choose the first value.
    if (chosen && ignore_spaces_) {
      chosen = false;
      for (const wchar_t c : text)
        if (!is_range_space(static_cast<std::uint32_t>(c)))
          chosen = true;
    }
    break;
  }
  default:
    throw std::runtime_error("Variant casting issue");
  }
  values->get_value(chosen ? 1 : 2, result);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
