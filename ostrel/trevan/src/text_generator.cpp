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
    : m_result(result), m_data(data), m_distance_units(distance_units), m_first_flag(first_flag),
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
                                 bool first_flag, bool second_flag, Result_room& room)
    : m_result(result), m_data(data), m_memo(room.m_memo.get()), m_distance_units(distance_units),
      m_first_flag(first_flag), m_second_flag(second_flag), m_time_units(time_units),
      m_length_units(length_units), m_locale(&s_module_locale),
      m_global_classic(std::locale() == std::locale::classic())
{
  m_memo->start_over();
}

Text_generator::Context::Result_memo::Result_memo() = default;

void Text_generator::Context::Result_memo::start_over()
{
  // The entries are written whole before they are read.
  sum_count = 0;
  text_count = 0;
  next_text = 0;
  token_text_count = 0;
}

Text_generator::Context::Result_room::Result_room() : m_memo(std::make_unique<Result_memo>()) {}
Text_generator::Context::Result_room::~Result_room() = default;

bool Text_generator::Context::find_result_sum(int key, double& sum) const
{
  for (unsigned i = 0; i < m_memo->sum_count; ++i)
    if (m_memo->sums[i].key == key) {
      sum = m_memo->sums[i].value;
      return true;
    }
  return false;
}

void Text_generator::Context::keep_result_sum(int key, double sum) const
{
  for (unsigned i = 0; i < m_memo->sum_count; ++i)
    if (m_memo->sums[i].key == key) {
      m_memo->sums[i].value = sum;
      return;
    }
  // A third key is rare: it is read again each time.
  if (m_memo->sum_count < Result_memo::s_sums)
    m_memo->sums[m_memo->sum_count++] = {key, sum};
}

const std::string& Text_generator::Context::get_edge_text(int key, int record) const
{
  Result_memo& memo = *m_memo;
  for (unsigned i = 0; i < memo.text_count; ++i)
    if (memo.texts[i].key == key && memo.texts[i].record == record)
      return memo.texts[i].value;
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

void Text_generator::Context::keep_text(const Text_generator& token, const std::string& result,
                                        std::size_t start) const
{
  // Past the few kept, a token's text is made again each time.
  if (m_memo->token_text_count == Result_memo::s_token_texts || find_token_text_(token) != nullptr)
    return;
  Result_memo::Token_text& entry = m_memo->token_texts[m_memo->token_text_count++];
  entry.token = &token;
  entry.distance_units = m_distance_units;
  entry.time_units = m_time_units;
  entry.length_units = m_length_units;
  entry.first_flag = m_first_flag;
  entry.second_flag = m_second_flag;
  // Emptied and appended to: an assignment of a part goes through the
  // general replace.
  entry.value.clear();
  entry.value.append(result, start, std::string::npos);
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

template <class Policy>
Sequence_generator<Policy>::Sequence_generator(std::vector<Text_generator_ptr> items)
    : m_items(std::move(items))
{
  m_steps.reserve(m_items.size());
  for (const Text_generator_ptr& item : m_items) {
    const Text_generator* generator = item.get();
    const std::string* constant = nullptr;
    // Only the class itself: one derived from it may word another text.
    // A constant in sequences of one item is appended as one too.
    if (generator != nullptr && typeid(*generator) == typeid(Constant_generator))
      constant = &static_cast<const Constant_generator*>(generator)->get_text();
    else
      constant = fixed_text_of(generator);
    m_steps.push_back(
        {generator, constant, dynamic_cast<const Token_generator<Restrict_empty>*>(generator),
         dynamic_cast<const Token_generator<Allow_empty>*>(generator),
         generator != nullptr && generator->get_result_type() == Result_type::eGRTToken});
  }
}

template <class Policy>
bool Sequence_generator<Policy>::run_step_(const Step& step, const Context& context,
                                           std::string& result) const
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
  // Items append in place; a failure or a silent sequence cuts the text
  // back to where this sequence began.
  const std::size_t start = result.size();
  Sequence_tokens tokens;
  for (const Step& step : m_steps) {
    if (step.constant != nullptr) {
      result += *step.constant;
      continue;
    }
    const std::size_t before = result.size();
    if (!run_step_(step, context, result)) {
      result.resize(start);
      return std::is_same_v<Policy, Allow_empty>;
    }
    if (step.token)
      tokens.token_gave(result.size() != before);
  }
  // There was a token and every token was silent: the constants around
  // them say nothing either.
  if (tokens.silent())
    result.resize(start);
  return std::is_same_v<Policy, Allow_empty> || result.size() > start;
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
