// Configuration of the score calculator from an equivalency table, and the
// whole-text and word-pairing scores.
#include "engine/plugins/score_plugins.h"

#include "engine/equivalency_table.h"
#include "engine/plugins/plugin_support.h"
#include "geocoding/gc_stricmp.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// The characters of the items that apply at the sensitivity, and the cost
// of the applying item with the lowest level below 101. False when no
// item below 101 applies.
bool pick_characters(const std::vector<Character_list_item>& items, double sensitivity,
                     std::wstring& characters, double& cost)
{
  // Items at level 101 or above still add their characters here, but never supply the cost. With
  // sensitivity 80 and items at level 85 (cost 10), 90 (cost 20) and 101, the characters of all
  // three are collected and the cost is 10.
  std::wstring collected;
  const Character_list_item* picked = nullptr;
  for (const Character_list_item& item : items) {
    if (item.level < sensitivity)
      continue;
    if (item.case_sensitive) {
      collected += item.characters;
    } else {
      // Both case forms are added, so the set matches either case. A character without case, such
      // as a space, goes in twice, and the sort and unique below drop the repeat.
      for (const wchar_t c : item.characters)
        collected += static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c)));
      for (const wchar_t c : item.characters)
        collected += static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(c)));
    }
    // The strict comparison lets the first of several items at the same level win.
    if (item.level < 101 && (!picked || item.level < picked->level))
      picked = &item;
  }
  // The outputs are written only on success, so on false the caller's variables keep their
  // previous contents and must not be used.
  if (!picked)
    return false;
  std::sort(collected.begin(), collected.end());
  collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
  characters = std::move(collected);
  cost = picked->cost;
  return true;
}

bool is_word_separator(wchar_t c)
{
  return c == L' ' || c == L',' || c == L'-';
}

// Words cut at runs of separators; a run at either end leaves an empty word
// there, and an empty text is one empty word.
std::vector<std::wstring> split_words(const std::wstring& text)
{
  std::vector<std::wstring> words;
  std::wstring word;
  for (std::size_t i = 0; i < text.size();) {
    if (is_word_separator(text[i])) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // built up in it.
      word.clear();
      // Consuming the whole run makes "A, B" give two words, not an empty one between the comma
      // and the space.
      while (i < text.size() && is_word_separator(text[i]))
        ++i;
      continue;
    }
    word += text[i++];
  }
  words.push_back(std::move(word));
  return words;
}

} // namespace

void Plugin_calculate_score::initialize(Property_set& properties,
                                        std::vector<Equivalency_table*>* tables,
                                        const Plugin_field_map& /*field_map*/)
{
  if (!tables)
    throw_plugin_internal_error();
  double sensitivity = 80.0;
  std::wstring table_name;
  std::wstring mode;
  get_property<double>(properties, "SpellingSensitivity", 80.0, sensitivity);
  get_property<std::wstring>(properties, "CharacterTable", L"default", table_name);
  get_property<std::wstring>(properties, "CompareMode", std::wstring(), mode);

  const Equivalency_table* table = nullptr;
  // Null entries are skipped, and the first table whose name matches wins. The search comes before
  // the calculator is touched, so an unknown name leaves its earlier configuration in place.
  for (const Equivalency_table* t : *tables) {
    if (t && gc_stricmp(t->name, table_name) == 0) {
      table = t;
      break;
    }
  }
  if (!table)
    throw_invalid_locator_properties();

  calculator_.reset();
  calculator_.set_scoring_mode(mode);
  std::wstring characters;
  double cost = 0.0;
  // When no item applies, a lone space at cost 0 is set, so the calculator gets an explicit
  // setting either way.
  if (pick_characters(table->insignificant_characters, sensitivity, characters, cost))
    calculator_.set_insignificant_character(characters, cost);
  else
    calculator_.set_insignificant_character(L" ", 0.0);
  if (pick_characters(table->double_characters, sensitivity, characters, cost))
    calculator_.set_double_characters(characters, cost);
  else
    calculator_.set_double_characters(L" ", 0.0);

  for (const Transition_item& item : table->transitions) {
    if (item.level < sensitivity)
      continue;
    std::wstring from = item.from;
    std::wstring to = item.to;
    // The scores are computed on upper-cased texts, so a transition left in lower case would not
    // match them.
    upper_case_in_place(from);
    upper_case_in_place(to);
    if (item.type == Transition_item::string_transition) {
      // One character for one character becomes a pair cost; different lengths, such as "ST" and
      // "STREET", need a substitution.
      if (from.size() == 1 && to.size() == 1) {
        calculator_.add_cost_item(from[0], to, item.cost);
        if (item.both_directions)
          calculator_.add_cost_item(to[0], from, item.cost);
      } else {
        calculator_.add_substitution(from, to, item.cost);
        if (item.both_directions)
          calculator_.add_substitution(to, from, item.cost);
      }
    } else if (item.type == Transition_item::character_transition) {
      // Each character of one side is priced against every character of the other: "AB" to "CD"
      // gives A-C, A-D, B-C and B-D the same cost.
      for (const wchar_t c : from)
        calculator_.add_cost_item(c, to, item.cost);
    }
  }
}

std::unique_ptr<bool[]> Plugin_calculate_score::get_text_alias_flags(Value_buffer* values,
                                                                     std::uint32_t& count) const
{
  // The lengths below come from text_ and target_, so both must already hold the current texts
  // when this is called.
  count = 0;
  const Variant* source = nullptr;
  std::size_t length = 0;
  if (values->get_value_ex(0).type() == Variant_type::array) {
    source = &values->get_value_ex(0);
    length = text_.size();
  } else if (values->get_value_ex(1).type() == Variant_type::array) {
    source = &values->get_value_ex(1);
    length = target_.size();
  }
  if (!source)
    return nullptr;
  const std::vector<Variant>& elements = source->get_array();
  // A longer array is accepted and its extra elements are ignored; a shorter one throws.
  if (elements.size() < length)
    throw std::out_of_range("Index is out of range");
  std::unique_ptr<bool[]> flags(new bool[length == 0 ? 1 : length]);
  // Empty, booleans, numbers above 0 and the texts "true", "1", "-1".
  for (std::size_t i = 0; i < length; ++i)
    flags[i] = static_cast<bool>(elements[i]);
  count = static_cast<std::uint32_t>(length);
  return flags;
}

double Plugin_calculate_score::whole_text_score_(Value_buffer* values, Variant& result)
{
  // The result is emptied first, so a failure further down leaves no earlier score in it.
  result = Variant();
  if (!values || values->size() != 2)
    throw_plugin_internal_error();
  Variant value;
  values->get_value(0, value);
  text_ = static_cast<std::wstring>(value);
  value = Variant();
  values->get_value(1, value);
  target_ = static_cast<std::wstring>(value);
  upper_case_in_place(text_);
  upper_case_in_place(target_);
  std::uint32_t count = 0;
  const std::unique_ptr<bool[]> flags = get_text_alias_flags(values, count);
  return calculator_.calculate(text_, target_, flags.get(), count);
}

void Plugin_calculate_score::calculate(Value_buffer* values, Property_set* /*properties*/,
                                       Variant& result)
{
  result = Variant(whole_text_score_(values, result));
}

void Plugin_calculate_permutable_score::calculate(Value_buffer* values,
                                                  Property_set* /*properties*/, Variant& result)
{
  const double whole = whole_text_score_(values, result);
  // Pairing words cannot improve on a full score, so the loop is skipped.
  if (whole >= 1.0) {
    result = Variant(whole);
    return;
  }
  const std::vector<std::wstring> words = split_words(text_);
  std::vector<std::wstring> targets = split_words(target_);
  // Dividing by the larger word count makes unpaired words on either side lower the score. It is
  // at least 1, because splitting an empty text still gives one word.
  const double n = static_cast<double>(std::max(words.size(), targets.size()));
  double sum = 0.0;
  double best = 0.0;
  for (const std::wstring& word : words) {
    if (targets.empty())
      break;
    std::size_t chosen = 0;
    // Starting below the lowest score, 0, ensures that a target is chosen even when nothing
    // matches; on a tie the earlier target is kept.
    double chosen_score = -1.0;
    for (std::size_t k = 0; k < targets.size(); ++k) {
      // No flags are passed, because they index characters of the whole text and not of a single
      // word.
      const double s = calculator_.calculate(word, targets[k], nullptr, 0);
      if (s > chosen_score) {
        chosen_score = s;
        chosen = k;
      }
    }
    // A target is used at most once, so words earlier in the text have first claim on the
    // remaining targets.
    targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(chosen));
    sum += chosen_score;
    best = std::max(best, chosen_score);
  }
  // One pair at 0.8 or better lifts the result to at least 0.8, and the average fills the rest.
  // Pair scores 0.9 and 0.6 with n = 3 give 0.2 * 1.5 / 3 + 0.8 = 0.9, while 0.7 and 0.5 give only
  // 1.2 / 3 = 0.4.
  const double combined = best >= 0.8 ? 0.2 * sum / n + 0.8 : sum / n;
  // Taking the maximum means that pairing can raise the whole-text score but never lower it.
  result = Variant(std::max(whole, combined));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
