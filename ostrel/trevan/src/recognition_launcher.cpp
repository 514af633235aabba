// Runs recognition, conflict resolution, instruction evaluation and the
// ordering of a route part's results for the style set last.
#include "recognition_launcher.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Position = Recognition_result::Position;
using Result_type = Recognition_result::Result_type;

// The order of results at one place, by result type: a departure from a
// stop comes before the arrival there, so the arrival's maneuver is the
// one that reaches the next result.
constexpr std::array<int, 12> s_rank = {0, 1, 4, 3, 2, 5, 6, 7, 8, 9, 10, 11};

int rank_of(Result_type type)
{
  const auto index = static_cast<std::size_t>(type);
  return index < s_rank.size() ? s_rank[index] : static_cast<int>(type);
}

// Point results: they keep the place their recognizer gave them, and the
// maneuvers before them run on past them.
bool keeps_its_place(Result_type type)
{
  return type == Result_type::route_start || type == Result_type::stop_depart ||
         type == Result_type::event;
}

} // namespace

Recognition_launcher::Recognition_launcher() = default;
Recognition_launcher::~Recognition_launcher() = default;

void Recognition_launcher::check_identifiers(const Directions_configuration::Style& style)
{
  // The empty name stands for none; no other name may take its place.
  std::unordered_map<std::uint32_t, const std::string*> names;
  static const std::string none;
  names.emplace(Recognition_result::make_id(none), &none);
  const auto add = [&names](const std::string& name) {
    const auto [found, inserted] = names.emplace(Recognition_result::make_id(name), &name);
    if (!inserted && *found->second != name)
      throw std::runtime_error("Identifier collision: " + *found->second + ", " + name);
  };
  for (const auto& recognizer : style.recognizers)
    add(recognizer.id);
  for (const auto& evaluator : style.evaluators)
    add(evaluator.recognizer_id);
  for (const auto& conflict : style.conflicts) {
    add(conflict.primary);
    add(conflict.secondary);
    add(conflict.result);
    add(conflict.origin);
  }
}

void Recognition_launcher::set_style(const Directions_configuration::Style& style,
                                     const Recognition_data& data, Attribute_units units)
{
  check_identifiers(style);
  Recognizers_factory::Recognizers recognizers =
      m_recognizers_factory.create(style.recognizers, data, units);
  m_recognizers = std::move(recognizers);
  // Until its rules and evaluators are built too, the new style is not
  // one execute may run.
  m_current_style_name.clear();
  m_conflict_resolver.initialize(style.conflicts, units);
  m_results_evaluator.initialize(style.evaluators, data);
  m_current_style_name = style.name;
}

void Recognition_launcher::execute(const Recognition_data& data, Recognition_results& out)
{
  if (m_current_style_name.empty())
    throw std::logic_error("Recognition launcher has no style.");
  Recognition_results lists = recognize_(data);
  m_conflict_resolver.resolve(data, lists);
  m_results_evaluator.evaluate(lists);
  sort_results(lists);
  out = std::move(lists);
}

Recognition_results Recognition_launcher::recognize_(const Recognition_data& data)
{
  std::vector<Maneuver_recognizer*> active;
  active.reserve(m_recognizers.size());
  m_run.begin(data);
  for (const auto& entry : m_recognizers)
    if (entry.second->start_in(data, m_run))
      active.push_back(entry.second.get());
  Recognition_results lists;
  if (active.empty()) {
    m_run.end();
    return lists;
  }
  std::int32_t count = 0;
  data.get_evaluator(0).get_table_info(count);
  lists.resize(static_cast<std::size_t>(std::max(count, 0)));
  // Nearly every record gets a result from most recognizers: room for
  // one each spares the lists their growing steps.
  for (Maneuver_recognizer::Result_list& list : lists)
    list.reserve(active.size());
  // One recognizer over the whole part, then the next: a record's list
  // holds its results in the recognizers' order as record by record, and
  // the records a recognizer passes over cost it nothing.
  for (Maneuver_recognizer* recognizer : active) {
    for (int record = recognizer->get_next_record(); record < count;
         record = std::max(record + 1, recognizer->get_next_record()))
      recognizer->recognize_at(record, data, lists[static_cast<std::size_t>(record)]);
    recognizer->stop();
  }
  m_run.end();
  return lists;
}

void Recognition_launcher::sort_results(Recognition_results& results)
{
  const auto before = [](const std::unique_ptr<Recognition_result>& a,
                         const std::unique_ptr<Recognition_result>& b) {
    if (a->from < b->from)
      return true;
    return a->from == b->from && rank_of(a->result_type) < rank_of(b->result_type);
  };
  for (auto& list : results)
    std::sort(list.begin(), list.end(), before);

  if (results.empty())
    return;
  Position running(static_cast<int>(results.size()) - 1, Position::s_feature_end);
  for (auto list = results.rbegin(); list != results.rend(); ++list) {
    for (auto result = list->rbegin(); result != list->rend(); ++result) {
      if (keeps_its_place((*result)->result_type))
        continue;
      (*result)->to = running;
      running = (*result)->from;
    }
    // The start of a record is the end of the one before it.
    if (running.record_index >= 1 && running.feature_position == Position::s_feature_begin)
      running = Position(running.record_index - 1, Position::s_feature_end);
  }
}

} // namespace Trevan
} // namespace Wexo_ostrel
