// The generic generators and the context they read.
#include "text_generator.h"

#include "recognition_data.h"

#include <atomic>
#include <typeinfo>
#include <type_traits>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// Taken when the library loads, so that a later change of the global
// locale does not change how clock times are written.
const std::locale s_module_locale;

} // namespace

Text_generator::Context::Context(std::unique_ptr<Recognition_result>& result,
                                 const Recognition_data& data, Distance_units distance_units,
                                 Attribute_units time_units, Attribute_units length_units,
                                 bool first_flag, bool second_flag)
    : m_result(&result), m_data(data), m_distance_units(distance_units), m_first_flag(first_flag),
      m_second_flag(second_flag), m_time_units(time_units), m_length_units(length_units),
      m_locale(&s_module_locale), m_global_classic(std::locale() == std::locale::classic())
{
  m_memo = &m_own_memo.emplace();
}

Text_generator::Context::Context(const Context& outer, Distance_units distance_units,
                                 Attribute_units time_units, Attribute_units length_units,
                                 bool first_flag, bool second_flag)
    : m_result(outer.m_result), m_data(outer.m_data), m_memo(outer.m_memo),
      m_distance_units(distance_units), m_first_flag(first_flag), m_second_flag(second_flag),
      m_time_units(time_units), m_length_units(length_units), m_locale(&s_module_locale),
      m_global_classic(outer.m_global_classic), m_pass(outer.m_pass)
{
}

Text_generator::Context::Context(std::unique_ptr<Recognition_result>& result,
                                 const Recognition_data& data, Distance_units distance_units,
                                 Attribute_units time_units, Attribute_units length_units,
                                 bool first_flag, bool second_flag, Result_room& room,
                                 bool global_locale_is_classic)
    : m_result(&result), m_data(data), m_memo(room.m_memo.get()), m_distance_units(distance_units),
      m_first_flag(first_flag), m_second_flag(second_flag), m_time_units(time_units),
      m_length_units(length_units), m_locale(&s_module_locale),
      m_global_classic(global_locale_is_classic)
{
  m_memo->start_over();
}

Text_generator::Context::Result_memo::Result_memo() = default;

Text_generator::Context::Result_room::Result_room() : m_memo(std::make_unique<Result_memo>()) {}
Text_generator::Context::Result_room::~Result_room() = default;

const std::string& Text_generator::Context::read_edge_text_(int key, int record) const
{
  Result_memo& memo = *m_memo;
  unsigned slot = memo.text_count;
  if (slot < Result_memo::s_texts) {
    ++memo.text_count;
  } else {
    slot = memo.next_text;
    memo.next_text = (slot + 1) % Result_memo::s_texts;
  }
  Result_memo::Text& entry = memo.texts[slot];
  entry.key = key;
  entry.record = record;
  entry.value.clear();
  m_data.get_evaluator(key).get_edge_info(record, entry.value);
  return entry.value;
}

std::uint64_t Text_generator::Context::new_pass()
{
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Text_generator::Context::get_additional_data(unsigned index, std::string& value) const
{
  if (index >= m_additional_texts.size())
    return false;
  value = m_additional_texts[index];
  return true;
}

bool Text_generator::Context::append_additional_data(unsigned index, std::string& result) const
{
  if (index >= m_additional_texts.size())
    return false;
  result += m_additional_texts[index];
  return true;
}

// Inline: the kept texts of a result are looked up for every length and
// time text.
inline const Text_generator::Context::Result_memo::Token_text*
Text_generator::Context::find_token_text_(const Text_generator& token) const
{
  for (unsigned i = 0; i < m_memo->token_text_count; ++i) {
    const Result_memo::Token_text& entry = m_memo->token_texts[i];
    if (entry.token == &token && entry.distance_units == m_distance_units &&
        entry.time_units == m_time_units && entry.length_units == m_length_units &&
        entry.first_flag == m_first_flag && entry.second_flag == m_second_flag)
      return &entry;
  }
  return nullptr;
}

bool Text_generator::Context::append_kept_text(const Text_generator& token,
                                               std::string& result) const
{
  const Result_memo::Token_text* kept = find_token_text_(token);
  if (kept == nullptr)
    return false;
  result += kept->value;
  return true;
}

const std::string* Text_generator::Context::find_kept_text(const Text_generator& token) const
{
  const Result_memo::Token_text* kept = find_token_text_(token);
  return kept != nullptr ? &kept->value : nullptr;
}

void Text_generator::Context::keep_text(const Text_generator& token, const std::string& result,
                                        std::size_t start) const
{
  // Past the few kept, a token's text is made again each time. Not looked
  // up again: its caller found none kept just before it made the text.
  if (m_memo->token_text_count == Result_memo::s_token_texts)
    return;
  Result_memo::Token_text& entry = m_memo->token_texts[m_memo->token_text_count++];
  entry.token = &token;
  entry.distance_units = m_distance_units;
  entry.time_units = m_time_units;
  entry.length_units = m_length_units;
  entry.first_flag = m_first_flag;
  entry.second_flag = m_second_flag;
  // Emptied and appended to by count: an assignment of a part goes
  // through the general replace, and an append of a part checks its place
  // again.
  entry.value.clear();
  entry.value.append(result.data() + start, result.size() - start);
}

void Text_generator::Context::add_additional_data(double number)
{
  if (m_number_count < s_inline_numbers)
    m_inline_numbers[m_number_count] = number;
  else
    m_more_numbers.push_back(number);
  ++m_number_count;
}

bool Text_generator::Context::get_additional_data(unsigned index, double& value) const
{
  if (index >= m_number_count)
    return false;
  value =
      index < s_inline_numbers ? m_inline_numbers[index] : m_more_numbers[index - s_inline_numbers];
  return true;
}

Text_generator::~Text_generator() = default;

bool Constant_generator::generate(const Context&, std::string& result) const
{
  result += m_text;
  return true;
}

template <class Policy>
void Token_generator<Policy>::append_text_(const Context& context, std::string& result) const
{
  std::string text = get_text_(context);
  // A token that starts the text hands its own buffer over.
  if (result.empty())
    result = std::move(text);
  else
    result += text;
}

template <class Policy>
std::string Token_generator<Policy>::get_text_(const Context&) const
{
  return std::string();
}

const Text_generator* single_item_of(const Text_generator& generator)
{
  const Text_generator* item = single_item_of<Allow_empty>(generator);
  return item != nullptr ? item : single_item_of<Restrict_empty>(generator);
}

const std::string* fixed_text_of(const Text_generator* generator)
{
  // Only the classes themselves: one derived from them may word another
  // text.
  while (generator != nullptr && typeid(*generator) != typeid(Constant_generator))
    generator = single_item_of(*generator);
  if (generator == nullptr)
    return nullptr;
  const std::string& text = static_cast<const Constant_generator*>(generator)->get_text();
  return text.empty() ? nullptr : &text;
}

const std::vector<Text_generator_ptr>* group_items_of(const Text_generator* generator, bool& allow)
{
  if (generator == nullptr)
    return nullptr;
  if (typeid(*generator) == typeid(Sequence_generator<Allow_empty>)) {
    allow = true;
    return &static_cast<const Sequence_generator<Allow_empty>*>(generator)->get_items();
  }
  if (typeid(*generator) == typeid(Sequence_generator<Restrict_empty>)) {
    allow = false;
    return &static_cast<const Sequence_generator<Restrict_empty>*>(generator)->get_items();
  }
  return nullptr;
}

template <class Policy>
Sequence_generator<Policy>::Sequence_generator(std::vector<Text_generator_ptr> items)
    : m_items(std::move(items))
{
  std::string pending;
  flatten_(m_items, 0, pending);
  join_(pending);
  m_steps.shrink_to_fit();
}

template <class Policy>
void Sequence_generator<Policy>::join_(std::string& pending)
{
  if (pending.empty())
    return;
  if (!m_steps.empty() && m_steps.back().kind == Step_kind::run)
    m_steps.back().text += pending;
  else
    m_steps.push_back({Step_kind::run, false, false, 0, pending, nullptr, nullptr, nullptr, {}});
  pending.clear();
}

template <class Policy>
typename Sequence_generator<Policy>::Step
Sequence_generator<Policy>::item_step_(const Text_generator* generator)
{
  return {Step_kind::item,
          false,
          generator != nullptr && generator->get_result_type() == Result_type::eGRTToken,
          0,
          {},
          generator,
          dynamic_cast<const Token_generator<Restrict_empty>*>(generator),
          dynamic_cast<const Token_generator<Allow_empty>*>(generator),
          {}};
}

template <class Policy>
void Sequence_generator<Policy>::guard_(std::size_t open, bool allow)
{
  const std::size_t token = lone_token_of(
      m_steps, open, [](const Step& step) { return step.kind == Step_kind::run; },
      [](const Step& step) { return step.kind == Step_kind::item && step.token; });
  if (token == 0)
    return;
  Step guarded = take_lone_token(m_steps, open, token);
  guarded.kind = Step_kind::guarded;
  guarded.allow = allow;
  guarded.lead = !guarded.text.empty() && guarded.item->seldom_silent();
  m_steps.push_back(std::move(guarded));
}

template <class Policy>
void Sequence_generator<Policy>::flatten_(const std::vector<Text_generator_ptr>& items,
                                          std::size_t depth, std::string& pending)
{
  const bool tree = Sequence_tree_form::active();
  for (const Text_generator_ptr& item : items) {
    const Text_generator* generator = item.get();
    // Only the classes themselves: one derived from them may word another
    // text. An empty constant appends nothing and is no token.
    const bool constant = generator != nullptr && typeid(*generator) == typeid(Constant_generator);
    if (tree) {
      // One step per item, as the tree runs them.
      if (constant)
        m_steps.push_back({Step_kind::run,
                           false,
                           false,
                           0,
                           static_cast<const Constant_generator*>(generator)->get_text(),
                           nullptr,
                           nullptr,
                           nullptr,
                           {}});
      else
        m_steps.push_back(item_step_(generator));
      continue;
    }
    if (constant) {
      pending += static_cast<const Constant_generator*>(generator)->get_text();
      continue;
    }
    if (const std::string* fixed = fixed_text_of(generator)) {
      pending += *fixed;
      continue;
    }
    bool allow = false;
    const std::vector<Text_generator_ptr>* inner = group_items_of(generator, allow);
    if (inner != nullptr && depth + 1 < s_depth) {
      join_(pending);
      const std::size_t open = m_steps.size();
      m_steps.push_back({Step_kind::open, allow, false, 0, {}, nullptr, nullptr, nullptr, {}});
      flatten_(*inner, depth + 1, pending);
      // A group of constants alone gives their text and succeeds, unless
      // it is restricted and the text is empty: its text joins the runs
      // around it.
      if (m_steps.size() == open + 1 && (allow || !pending.empty())) {
        m_steps.pop_back();
        continue;
      }
      join_(pending);
      m_steps[open].close = m_steps.size();
      m_steps.push_back({Step_kind::close, allow, false, 0, {}, nullptr, nullptr, nullptr, {}});
      guard_(open, allow);
      continue;
    }
    join_(pending);
    m_steps.push_back(item_step_(generator));
  }
}

template <class Policy>
bool Sequence_generator<Policy>::run_item_(const Step& step, const Context& context,
                                           std::string& result)
{
  if (step.restrict_token != nullptr)
    return step.restrict_token->generate(context, result);
  if (step.allow_token != nullptr)
    return step.allow_token->generate(context, result);
  return step.item->generate(context, result);
}

template <class Policy>
bool Sequence_generator<Policy>::generate(const Context& context, std::string& result) const
{
  // Each open group: where its text began, whether it allows empty text,
  // where it closes, and its tokens so far. The sequence itself is the
  // first.
  // Plain, so that the room for them costs nothing until a group opens.
  struct Group {
    std::size_t start;
    std::size_t close;
    bool allow;
    // As Sequence_tokens keeps them.
    bool all_empty;
    bool some_empty;
    bool silent() const { return all_empty && some_empty; }
  };
  Group groups[s_depth];
  std::size_t depth = 0;
  groups[0] = {result.size(), m_steps.size(), std::is_same_v<Policy, Allow_empty>, true, false};
  const Step* const steps = m_steps.data();
  const Step* const end = steps + m_steps.size();
  for (const Step* step = steps; step != end; ++step) {
    // Runs and items first: most steps are one of them.
    if (step->kind == Step_kind::run) {
      result += step->text;
      continue;
    }
    if (step->kind == Step_kind::item) {
      const std::size_t before = result.size();
      if (run_item_(*step, context, result)) {
        if (step->token) {
          Group& group = groups[depth];
          if (result.size() != before)
            group.all_empty = false;
          else
            group.some_empty = true;
        }
        continue;
      }
    } else if (step->kind == Step_kind::guarded) {
      // The group's rule over its one token; a failure or silence leaves
      // nothing, which an allowing group survives.
      if (word_guarded(result, step->lead, step->text, step->after,
                       [&](std::string& into) { return run_item_(*step, context, into); }) ||
          step->allow)
        continue;
    } else if (step->kind == Step_kind::open) {
      groups[++depth] = {result.size(), step->close, step->allow, true, false};
      continue;
    } else {
      // A group is no token of its own: only a failure reaches the one
      // around it.
      const Group& group = groups[depth--];
      if (group.silent())
        cut_text(result, group.start);
      if (group.allow || result.size() > group.start)
        continue;
    }
    std::size_t close = 0;
    if (!fail_to_allowing_group(groups, depth, result, close))
      return groups[0].allow;
    step = steps + close;
  }
  // There was a token and every token was silent: the constants around
  // them say nothing either.
  const Group& whole = groups[0];
  if (whole.silent())
    cut_text(result, whole.start);
  return whole.allow || result.size() > whole.start;
}

thread_local bool Sequence_tree_form::s_active = false;

Sequence_tree_form::Sequence_tree_form() : m_was_active(s_active)
{
  s_active = true;
}

Sequence_tree_form::~Sequence_tree_form()
{
  s_active = m_was_active;
}

Lookup_generator::Lookup_generator(
    const std::vector<std::pair<std::string, Text_generator_ptr>>& entries,
    Text_generator_ptr source)
    : m_source(std::move(source))
{
  for (const auto& entry : entries)
    m_lookup[entry.first] = entry.second;
}

void Lookup_generator::append_text_(const Context& context, std::string& result) const
{
  std::string key;
  m_source->generate(context, key);
  const auto found = m_lookup.find(key);
  if (found == m_lookup.end() || !found->second->generate(context, result))
    result += key;
}

template class Token_generator<Allow_empty>;
template class Token_generator<Restrict_empty>;
template class Sequence_generator<Allow_empty>;
template class Sequence_generator<Restrict_empty>;

} // namespace Trevan
} // namespace Wexo_ostrel
