// The matchers read a node's symbol through its state; a state without a
// symbol (a terminator) contributes nothing, and an input field switches
// the scoring of what follows on or off by whether the locator uses it.
#include "engine/result_matcher.h"

#include "engine/configuration.h"
#include "engine/parser.h"
#include "engine/virtual_row_fields.h"
#include "geocoding/character_tables.h"

#include <cwctype>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Scores how well a reference record agrees with a parsed address by visiting the nodes of the
// parse result. Each group of siblings opens an entry on the score stack, scored nodes add their
// weight and quality to it, and closing the group folds its ratio into the parent's entry under
// the weight of the group's node. A parallel stack of flags records whether the latest input field
// at that level is in use. The optimistic matcher shares this walk but takes its qualities from a
// list of elements instead of the record's fields. Starts and finishes must pair up, or the next
// reset() throws.
const wchar_t* skip_blanks(const wchar_t* p)
{
  while (*p != 0 && std::iswspace(static_cast<std::wint_t>(*p)))
    ++p;
  return p;
}

// The terminators are compared like other characters, so a shorter string differs at its end and
// neither is read further.
bool equal_ignoring_case(const wchar_t* a, const wchar_t* b)
{
  for (;; ++a, ++b) {
    if (upper_case(static_cast<std::uint32_t>(*a)) != upper_case(static_cast<std::uint32_t>(*b)))
      return false;
    if (*a == 0)
      return true;
  }
}

bool equal_ignoring_case(const char* a, const char* b)
{
  for (;; ++a, ++b) {
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 is looked up as 233 and not
    // as a sign-extended value.
    const auto x = upper_case(static_cast<unsigned char>(*a));
    const auto y = upper_case(static_cast<unsigned char>(*b));
    if (x != y)
      return false;
    if (*a == 0)
      return true;
  }
}

// The field's own score of the text, else a plain comparison of the
// field's text with it.
double text_score(Data_field& field, const wchar_t* text, Variant value)
{
  double score = 0.0;
  if (field.score(text, std::move(value), score))
    return score;
  std::wstring own;
  if (!field.get_text(own))
    return 0.0;
  // Only leading blanks are ignored: "  Main" equals "main", but "Main " does not.
  return equal_ignoring_case(skip_blanks(own.c_str()), skip_blanks(text)) ? 1.0 : 0.0;
}

} // namespace

// Needs an open group above the base entry, since the result is added to the entry below.
void Score_stack::close_group(double weight)
{
  const Entry group = entries_.back();
  entries_.pop_back();
  // A group in which nothing carried weight counts as a full match. Otherwise a sum of 3 out of 4
  // closed with weight 2 adds 1.5 to the parent's sum and 2 to its total.
  const double ratio = group.total == 0.0 ? 1.0 : group.sum / group.total;
  entries_.back().sum += ratio * weight;
  entries_.back().total += weight;
}

double Score_stack::score() const
{
  // Unlike an empty inner group, an entry with no weight scores 0 here.
  const Entry& top = entries_.back();
  if (!(top.total != 0.0))
    return 0.0;
  return top.sum / top.total;
}

Result_matcher::Result_matcher(Parser* parser, std::string name)
    : enabled_(1, true), parser_(parser), name_(std::move(name))
{
}

void Result_matcher::reset(std::vector<Component_score_info>* scores)
{
  // A depth other than 1 means that an earlier walk left a group open, for example because an
  // exception ended it.
  if (scores_.depth() != 1)
    throw std::logic_error("Result matcher walk is not balanced");
  scores_.reset_base();
  component_scores_ = scores;
}

void Result_matcher::start_siblings(const Result_node&)
{
  scores_.open_group();
  enabled_.push_back(true);
}

void Result_matcher::finish_siblings(const Result_node& node)
{
  // A node without a state closes with weight 0, so its group leaves the parent's score unchanged.
  scores_.close_group(node.parse.state != nullptr ? node.parse.state->weight : 0.0);
  enabled_.pop_back();
}

// Relies on the state and its symbol being present, which should_score_ has established for its
// callers.
const char* Result_matcher::component_name_(const Result_node& node)
{
  const Symbol* symbol = node.parse.state->symbol;
  return symbol->linked_symbol != nullptr ? symbol->linked_symbol->name.c_str()
                                          : symbol->name.c_str();
}

bool Result_matcher::should_score_(const Result_node& node, bool& descend)
{
  const State* state = node.parse.state;
  if (state == nullptr || state->symbol == nullptr)
    return false;
  const Symbol* symbol = state->symbol;
  // Tested before the enabled flag, so that a later input field can switch scoring back on after
  // an unused one switched it off.
  if (symbol->type == Symbol::input) {
    if (parser_ == nullptr)
      throw std::out_of_range("Input index is out of range");
    enabled_.back() = parser_->configuration().address_inputs().at(state->input_index).used;
    descend = false;
    return false;
  }
  if (!enabled_.back()) {
    descend = false;
    return false;
  }
  if (!state->search_name.empty()) {
    // Leading dots are not part of the name: "..Street" is compared as "Street". A name meant for
    // another matcher skips the whole subtree.
    const char* name = state->search_name.c_str();
    while (*name == '.')
      ++name;
    if (!equal_ignoring_case(name, name_.c_str())) {
      descend = false;
      return false;
    }
  }
  // A symbol tied to no field has no score of its own, but the nodes below it may.
  if (symbol->data_field_index < 0) {
    descend = true;
    return false;
  }
  return true;
}

void Result_matcher::process_result_node(Result_node& node, bool& descend)
{
  if (!should_score_(node, descend))
    return;
  const Symbol* symbol = node.parse.state->symbol;
  const double weight = node.parse.state->weight;
  double q = 0.0;
  std::wstring component;
  // The node's text is filled in from its result once; the flag lets later visits reuse it.
  if (!node.visited) {
    Parser_state_result* result = nullptr;
    if (parser_->get_node_result(node.index, &result) && result != nullptr) {
      const std::wstring text = static_cast<std::wstring>(result->value);
      for (std::uint32_t i = 0; i < text.size(); ++i)
        node.text[i] = text[i];
      node.text[static_cast<std::uint32_t>(text.size())] = 0;
    }
    node.visited = true;
  }
  Data_field* field = parser_->get_data_field(static_cast<std::uint32_t>(symbol->data_field_index));
  if (field == nullptr)
    throw std::out_of_range("Field index is out of range");
  const wchar_t* node_text = node.text.data();
  if (node.dictionary != nullptr) {
    std::wstring value;
    if (field->get_text(value)) {
      const wchar_t* trimmed = skip_blanks(value.c_str());
      Grammar_dictionary<Symbol>::Value* found = nullptr;
      node.dictionary->find(trimmed, &found);
      // With matches on both sides, sharing one dictionary item is enough for a full score, so
      // different spellings of the same item agree. If either side has none, the texts are
      // compared directly.
      if (found != nullptr && node.matches != nullptr) {
        // The break leaves only the inner loop; the test of q ends the outer one.
        for (auto* a = found; a != nullptr && q == 0.0; a = a->next)
          for (auto* b = node.matches; b != nullptr; b = b->next)
            if (a->item == b->item) {
              q = 1.0;
              break;
            }
      } else {
        q = equal_ignoring_case(trimmed, node_text) ? 1.0 : 0.0;
        component = node_text;
      }
    }
  } else if (node.variants.empty() || parser_->exact_presearch()) {
    q = text_score(*field, node_text, Variant());
    component = node_text;
  } else {
    for (std::size_t i = 0; i < node.variants.size(); ++i) {
      Input_value_struct& variant = node.variants[i];
      std::vector<Variant> marks;
      marks.reserve(variant.flags.size());
      for (std::uint8_t f : variant.flags)
        marks.emplace_back(f != 0);
      const double qi = text_score(*field, variant.text.c_str(), Variant(std::move(marks)));
      component = variant.text;
      if (qi > q) {
        q = qi;
        if (qi == 1.0) {
          // An exact variant moves to the front, so it is the first one tried at the next visit
          // and can end the loop at once.
          if (i != 0)
            std::swap(node.variants[0], node.variants[i]);
          break;
        }
      }
    }
  }
  if (component_scores_ != nullptr)
    component_scores_->push_back({component_name_(node), component, q, weight});
  scores_.add(weight, q);
  descend = false;
}

void Optimistic_matcher::process_result_node(Result_node& node, bool& descend)
{
  if (!should_score_(node, descend))
    return;
  const Symbol* symbol = node.parse.state->symbol;
  const double weight = node.parse.state->weight;
  std::uint32_t position = no_element;
  // A symbol that matches no element keeps the full value 1.0 and is recorded under no_element,
  // which makes the result an optimistic one.
  double value = 1.0;
  for (std::size_t p = 0; p < elements_.size(); ++p)
    if (static_cast<std::int64_t>(elements_[p].id) == symbol->dictionary_index) {
      position = static_cast<std::uint32_t>(p);
      value = elements_[p].score;
      break;
    }
  entries_.push_back({position, value, weight});
  if (component_scores_ != nullptr)
    component_scores_->push_back(
        {component_name_(node), L"see function Add. This is non-empty string", value, weight});
  scores_.add(weight, value);
  descend = false;
}

void Optimistic_matcher::get_field_weights(std::vector<double>& weights, double& rest)
{
  // The weights are shares of everything recorded, including entries without an element. With
  // weights 2 and 1 for two elements and 1 for none, the shares are 0.5 and 0.25 and rest is 0.25.
  double total = 0.0;
  for (const Score_params& e : entries_)
    total += e.weight;
  used_.resize(elements_.size(), false);
  weights.clear();
  for (std::uint32_t p = 0; p < elements_.size(); ++p)
    for (const Score_params& e : entries_)
      if (e.position == p && !used_[p]) {
        weights.push_back(total > 0.0 ? e.weight / total : 0.0);
        used_[p] = true;
        break;
      }
  rest = 0.0;
  for (const Score_params& e : entries_)
    if (e.position == no_element)
      rest += e.weight;
  if (total > 0.0)
    rest /= total;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
