// Ties each reconciled recognition result to its wording: the style's
// evaluator for the result's recognizer tries its instructions in order,
// and the first whose rule holds (or that has none) gives the result its
// instruction type, its string id, its keyed string id and, when the
// recognizer left it open, its maneuver type. A result that no instruction
// takes is dropped: it becomes neither a maneuver nor an event.
#pragma once

#include "directions_configuration.h"
#include "directions_rule.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_results_evaluator {
public:
  struct Evaluator {
    struct Instruction {
      Directions_configuration::Instruction_type type{};
      // Into the rules; 0 for an instruction without a rule.
      int rule_index = 0;
      std::string string_id;
      std::string keyed_string_id;
    };
    std::vector<Instruction> instructions;
  };

  Recognition_results_evaluator();
  ~Recognition_results_evaluator();
  Recognition_results_evaluator(const Recognition_results_evaluator&) = delete;
  Recognition_results_evaluator& operator=(const Recognition_results_evaluator&) = delete;

  // Replaces the evaluators. An instruction whose rule compiles to nothing
  // is left out; a rule the rule language rejects throws, leaving the
  // evaluators prepared before it.
  void initialize(const std::vector<Directions_configuration::Evaluator>& evaluators,
                  const Recognition_data& data);
  // Words every result of the lists (none may be empty) or drops it, then
  // removes the emptied slots.
  void evaluate(Recognition_results& results) const;

private:
  void evaluate_result_(const Evaluator& evaluator,
                        std::unique_ptr<Recognition_result>& slot) const;
  static Route_result::Direction_maneuver_type
  get_maneuver_type_(Directions_configuration::Instruction_type type);

  std::map<std::uint32_t, Evaluator> m_evaluators;
  // Element 0 stays empty: rule index 0 means no rule.
  std::vector<std::unique_ptr<Directions_rule>> m_rules;
};

} // namespace Trevan
} // namespace Wexo_ostrel
