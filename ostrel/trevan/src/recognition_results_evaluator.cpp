// The instruction evaluators of a style and the wording of each result.
#include "recognition_results_evaluator.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

using Extra = Recognition_result::Extra_data_type;

Recognition_results_evaluator::Recognition_results_evaluator() = default;
Recognition_results_evaluator::~Recognition_results_evaluator() = default;

void Recognition_results_evaluator::initialize(
    const std::vector<Directions_configuration::Evaluator>& evaluators,
    const Recognition_data& data)
{
  // Both containers go together because the instructions hold indexes into the rules, and an index
  // kept from an earlier style would pick a wrong rule.
  m_rules.clear();
  m_evaluators.clear();
  m_rules.emplace_back();
  for (const auto& configured : evaluators) {
    Evaluator evaluator;
    for (const auto& instruction : configured.instructions) {
      int rule_index = 0;
      if (!instruction.rule.empty()) {
        auto rule = std::make_unique<Directions_rule>();
        // Only this instruction is skipped. An evaluator left with no instructions is still stored
        // below, and every result that reaches it is then dropped.
        if (!rule->create(instruction.rule, data.get_evaluators()))
          continue;
        m_rules.push_back(std::move(rule));
        // Taken after the push: the first compiled rule finds the placeholder before it, so the
        // size is 2 and its index 1.
        rule_index = static_cast<int>(m_rules.size()) - 1;
      }
      evaluator.instructions.push_back(
          {instruction.type, rule_index, instruction.string_id, instruction.keyed_string_id});
    }
    // Stored only once all its instructions are through, so a throwing rule leaves no half-filled
    // evaluator. A later evaluator with the same identifier replaces the earlier one.
    m_evaluators[Recognition_result::make_id(configured.recognizer_id)] = std::move(evaluator);
  }
}

void Recognition_results_evaluator::evaluate(Recognition_results& results) const
{
  for (auto& list : results) {
    for (auto& slot : list) {
      const auto found = m_evaluators.find(slot->recognizer_id);
      if (found != m_evaluators.end())
        evaluate_result_(found->second, slot);
      else
        slot.reset();
    }
    // Dropped results are only nulled in the loop above, so the iteration stays valid; one pass
    // here closes the gaps and keeps the survivors' order.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  }
}

void Recognition_results_evaluator::evaluate_result_(
    const Evaluator& evaluator, std::unique_ptr<Recognition_result>& slot) const
{
  Recognition_result& result = *slot;
  const int from = result.from.record_index;
  const int to = result.to.record_index;
  // The record before the result and the road it leads onto (where a
  // conflict rule said the result begins, when it did).
  const int first = from > 0 ? from - 1 : to > 0 ? to - 1 : to;
  // A failed get_extra leaves second untouched, so the order of preference is beginning_record,
  // road_record, then the end record. With from 5, to 7 and only a road_record of 8, first is 4
  // and second 8; from 0 and to 3 give first 2.
  int second = to;
  if (!result.get_extra(Extra::beginning_record, second))
    result.get_extra(Extra::road_record, second);
  const Directions_rule::Context context(first, second, result);
  const Evaluator::Instruction* winner = nullptr;
  // Order decides: an instruction without a rule ends the search, so those after it are not tried.
  for (const auto& instruction : evaluator.instructions) {
    if (instruction.rule_index == 0) {
      winner = &instruction;
      break;
    }
    if (m_rules[static_cast<std::size_t>(instruction.rule_index)]->evaluate(context)) {
      winner = &instruction;
      break;
    }
  }
  if (winner == nullptr) {
    // This frees the object that result refers to, hence the return straight after.
    slot.reset();
    return;
  }
  result.string_id = winner->string_id;
  // A type set by the recognizer wins over the instruction's.
  if (result.maneuver_type == Route_result::Direction_maneuver_type::unknown)
    result.maneuver_type = get_maneuver_type_(winner->type);
  result.instruction_type = winner->type;
  // With an empty id, any keyed string the result already carries stays.
  if (!winner->keyed_string_id.empty())
    result.set_extra(Extra::keyed_string_id, winner->keyed_string_id);
}

Route_result::Direction_maneuver_type
Recognition_results_evaluator::get_maneuver_type_(Directions_configuration::Instruction_type type)
{
  using Instruction = Directions_configuration::Instruction_type;
  using Maneuver = Route_result::Direction_maneuver_type;
  switch (type) {
  case Instruction::eITUTurn:
    return Maneuver::uturn;
  case Instruction::eITFerry:
    return Maneuver::ferry;
  case Instruction::eITHeader:
  case Instruction::eITDepart:
    return Maneuver::depart;
  case Instruction::eITFooter:
  case Instruction::eITArrive:
    return Maneuver::stop;
  case Instruction::eITRoundabout:
    return Maneuver::roundabout;
  case Instruction::eITPassage:
    return Maneuver::passage;
  default:
    // Turns, forks, ramps, events, double turns and level changes take
    // their type from the angles when the maneuver is built.
    return Maneuver::unknown;
  }
}

} // namespace Trevan
} // namespace Wexo_ostrel
