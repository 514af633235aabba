// Reconciles the overlapping results of independent recognizers by the
// style's conflict rules: a rule names a primary and a secondary result
// and says whether the secondary is dropped, the primary replaced, or both
// combined into one result spanning them. Rules run priority by priority,
// smallest number first; within one priority the first matching rule of
// the style's order decides.
//
// Results change only through their slots: a new result is fully built
// before it takes the slot, a dropped one leaves its slot empty, and the
// lists are compacted once at the end.
#pragma once

#include "attribute_units_converter.h"
#include "directions_configuration.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// Carries the integer extra values a combined or replacing result keeps
// from the results it was made of (records of the road, the stop, the
// door, the destination); every other extra value is left behind.
class Extra_data_mixer {
public:
  static void mix(const Recognition_result& primary, const Recognition_result& secondary,
                  Recognition_result& result);
};

class Conflict_resolver {
public:
  using Attribute_units = Attribute_units_converter::Attribute_units;
  using Slot = std::unique_ptr<Recognition_result>;

  Conflict_resolver() = default;

  // Replaces the rules. An action outside the ten known ones throws
  // std::runtime_error "Unknown conflict resolve action", keeping the rules
  // prepared before it; a distance threshold while units is not a length
  // unit throws std::invalid_argument "Unsupported conversion".
  void initialize(const std::vector<Directions_configuration::Conflict>& conflicts,
                  Attribute_units length_units);
  // Applies the rules to the lists and removes the emptied slots.
  void resolve(const Recognition_data& data, Recognition_results& results) const;

private:
  struct Conflict_description;
  using Action = void (Conflict_resolver::*)(const Conflict_description&, Slot&, Slot&) const;

  // One prepared rule: names as identifiers, the action chosen once, the
  // threshold in the network's length unit (-1 for none).
  struct Conflict_description {
    std::uint32_t primary_id = Recognition_result::s_none_id;
    std::uint32_t secondary_id = Recognition_result::s_none_id;
    Action action = nullptr;
    std::uint32_t result_id = Recognition_result::s_none_id;
    double distance_threshold = Directions_configuration::Conflict::s_invalid_distance_threshold;
    std::uint32_t origin_id = Recognition_result::s_none_id;
  };
  using Rules = std::vector<Conflict_description>;

  void remove_conflicts_(const Recognition_data& data, Recognition_results& results) const;
  void process_result_(const Recognition_data& data, const Rules& rules, Slot& primary,
                       Recognition_results& results) const;
  void process_conflict_(const Recognition_data& data, const Rules& rules, Slot& primary,
                         Slot& secondary) const;
  static const Conflict_description* find_conflict_(const Rules& rules,
                                                    const Recognition_result& primary,
                                                    const Recognition_result& secondary);
  static bool check_distance_threshold_(const Recognition_data& data,
                                        const Conflict_description& rule,
                                        const Recognition_result& primary,
                                        const Recognition_result& secondary);
  static Action get_resolve_action_(Directions_configuration::Conflict_resolve_action action);

  void restrict_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void restrict_beginning_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void restrict_continuation_(const Conflict_description& rule, Slot& primary,
                              Slot& secondary) const;
  void extend_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void merge_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void absorb_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void replace_primary_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void replace_secondary_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void merge_beginning_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;
  void merge_ending_(const Conflict_description& rule, Slot& primary, Slot& secondary) const;

  std::map<int, Rules> m_rules;
  // Only widen across initialize calls.
  int m_highest_priority = INT_MAX;
  int m_lowest_priority = 0;
};

} // namespace Trevan
} // namespace Wexo_ostrel
