// MatchHouseToRange: how well a house number fits the house-number range
// of a street segment, and where along the range it falls. The result is a
// score; "Pct_along" (0 to 100, beyond on the wrong side near an end) and
// the matched "House" go into the calculation's property set for the
// Interpolate plugin and the candidate's output.
//
// calculate keeps its working data local and only reads the plugin's
// fields: concurrent calls on one initialised instance do not interfere.
#pragma once

#include "engine/plugins/house_number_range.h"
#include "engine/plugins/plugin_method.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

// The score of a house outside its range by its distance to the range end:
// 0.25 just outside, falling with the relative distance. Takes both
// numbers as unsigned; 0 when the end is 0.
double empirical_distance_score(std::uint32_t house, std::uint32_t end);

class Plugin_match_house_to_range final : public Plugin_method {
public:
  class House_distance_scoring_method {
  public:
    virtual ~House_distance_scoring_method() = default;
    virtual void initialize(const Property_set& /*properties*/) {}
    virtual double distance_score(int house, int end) const = 0;
  };

  // Reads the parity values, "MatchHouseToRange:GroupsMismatchNumPenalty"
  // (-1 or within [0, 1]) and the distance scoring method with its
  // parameters; a bad value is the locator-properties error.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // House, from, to and optionally the parity value.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

  bool get_parity(const std::wstring& text, Enum_parity& parity) const;

  // Places the house in the range. The three buffers are parsed in place.
  bool relaxed_USPS_range_comp(wchar_t* house, wchar_t* from, wchar_t* to,
                               const std::wstring& parity, double& fraction, std::wstring& text,
                               double& score) const;

  const House_distance_scoring_method* scoring_method() const { return scoring_method_.get(); }

private:
  std::wstring parity_even_;
  std::wstring parity_odd_;
  std::wstring parity_both_;
  std::wstring parity_default_;
  double groups_mismatch_penalty_ = -1.0;
  // Built and validated from the configuration. Houses outside their range
  // are scored empirically whatever is configured: stored locators were
  // tuned to that score.
  std::shared_ptr<House_distance_scoring_method> scoring_method_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
