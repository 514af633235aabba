// The two plugins that score a candidate's text against the matched
// reference text: CalculateScore compares the texts whole, and
// CalculatePermutableScore also pairs their words in any order, so that
// 'MAIN ST NORTH' against 'NORTH MAIN ST' still scores high. Both are
// configured from one of the locator's equivalency tables and hand the
// work to a score calculator they own.
//
// Not thread-safe: a calculation writes the calculator and the two texts.
#pragma once

#include "engine/plugins/plugin_method.h"
#include "engine/plugins/score_calculator.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_calculate_score : public Plugin_method {
public:
  // Reads "SpellingSensitivity" (80), "CharacterTable" ("default") and
  // "CompareMode". Internal error without tables; the locator-properties
  // error when no table has that name (any case).
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Two values, the text and the target; result is a double.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

  // Per-character flags of the text from an array input (input 0, else
  // input 1), or null with count 0. A flagged position starts no
  // substitution.
  std::unique_ptr<bool[]> get_text_alias_flags(Value_buffer* values, std::uint32_t& count) const;

protected:
  // The shared first steps: the two upper-cased texts, their flags, and the
  // whole-text score.
  double whole_text_score_(Value_buffer* values, Variant& result);

  Advanced_score_calculator calculator_;
  std::wstring text_;
  std::wstring target_;
};

class Plugin_calculate_permutable_score final : public Plugin_calculate_score {
public:
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
