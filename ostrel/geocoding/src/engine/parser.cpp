// Building the parser over a locator and taking an address. Settings are
// read once; the grammar's alternatives that a locator property switches
// are enabled here, and the inputs whose dictionaries the index never
// filled are marked unused, so that an address may leave them out.
#include "engine/parser.h"

#include "common/exception.h"
#include "common/string_utils.h"
#include "engine/configuration.h"
#include "engine/index/dictionary.h"
#include "engine/index/geometry_storage.h"
#include "engine/search_context_array.h"
#include "engine/search_strategy_impl.h"
#include "engine/text_variants.h"
#include "engine/virtual_row.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/geocode_exceptions.h"

#include <algorithm>
#include <set>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// The settings arrive signed but are held unsigned, so anything below 1 takes the fallback: with
// fallback 20, both 0 and -5 give 20, while 1 stays 1.
std::uint32_t positive_or(std::int32_t value, std::uint32_t fallback)
{
  return value < 1 ? fallback : static_cast<std::uint32_t>(value);
}

std::wstring wide(const std::string& text)
{
  std::wstring out;
  Common::String_utils::string_to_wstring(text, out);
  return out;
}

// The value of the first key naming the input (by name or alias, in any
// letter case), in the map's order; null when none does.
const std::string* find_input_value(const Address& address, const Field_impl& input)
{
  // An empty alias is left out of the comparison, or an address key that is the empty string would
  // match an input without an alias. The pointer returned points into the address, so it lasts
  // only as long as that map is left alone.
  for (const auto& entry : address)
    if (gc_stricmp(entry.first, input.name) == 0 ||
        (!input.alias.empty() && gc_stricmp(entry.first, input.alias) == 0))
      return &entry.second;
  return nullptr;
}

} // namespace

// The steps build on each other. calculate_dictionary_indeces_ needs query_processor_ and numbers
// the symbols, linked symbols then copy those numbers, set_dictionaries_ uses the list and fills
// dictionaries_, and disable_inputs_for_unused_dictionaries_ reads that map.
Parser::Parser(std::shared_ptr<Halvenn_configuration> configuration,
               const std::shared_ptr<Data_manager>& data_manager)
    : data_manager_(data_manager), configuration_(std::move(configuration))
{
  // The parameter has been moved from by now, so the member is tested.
  if (!configuration_)
    throw Common::Internal_error_exception("", Common::component_geocoding);
  Halvenn_configuration& config = *configuration_;
  const Property_set& properties = *config.properties();

  std::int32_t count = 0;
  get_property<std::int32_t>(properties, "MaxPerfectCandidates", 20, count);
  max_perfect_candidates_ = positive_or(count, 20);
  get_property<std::int32_t>(properties, "MaxCandidates", 200, count);
  max_candidates_ = positive_or(count, 200);
  get_property<double>(properties, "MinimumMatchScore", 90.0, minimum_match_score_);
  get_property<double>(properties, "SpellingSensitivity", 80.0, spelling_sensitivity_);

  inputs_.resize(config.address_inputs().size());

  for (const auto& symbol : config.grammar().symbols)
    for (Alternative* a = symbol->alternatives.get(); a != nullptr; a = a->next.get()) {
      // An alternative's name doubles as the name of a boolean property. The default is false, so
      // a named alternative stays off until the locator turns it on. The flag is written into the
      // configuration's grammar, which others holding the same configuration also see.
      if (a->name.empty()) {
        a->enabled = true;
      } else {
        bool enabled = false;
        get_property<bool>(properties, a->name, false, enabled);
        a->enabled = enabled;
      }
    }

  search_strategy_ = std::make_shared<Search_strategy_impl>();
  search_strategy_->initialize(config.get_equivalency_table("default"),
                               config.get_equivalency_table("scoring"));

  if (config.mapping_schema().ranking_strategy)
    ranking_order_ = config.mapping_schema().ranking_strategy->ranking_order();
  results_.set_ranking_order(ranking_order_);

  query_processor_ = config.get_query_processor();
  reverse_query_processor_ = config.get_reverse_query_processor();

  // The set serves as a membership test only; the order of list comes from the data fields, not
  // from the symbol pointers.
  std::set<Symbol*> indexed;
  config.get_indexed_symbols(true, indexed);
  std::vector<std::pair<std::uint32_t, Symbol*>> list;
  calculate_dictionary_indeces_(std::vector<Symbol*>(indexed.begin(), indexed.end()), list);

  // The index and synonyms are copied as they stand, so this has to follow the numbering above;
  // run earlier, linked symbols would miss the indices given there.
  for (const auto& symbol : config.grammar().symbols)
    if (symbol->linked_symbol != nullptr) {
      symbol->data_field_index = symbol->linked_symbol->data_field_index;
      symbol->synonyms = symbol->linked_symbol->synonyms;
    }

  set_dictionaries_(data_manager_, list);
  disable_inputs_for_unused_dictionaries_();
  // Read last, because set_dictionaries_ may just have replaced the configuration's reference with
  // the one of the index's geometry storage.
  spatial_reference_ = config.spatial_reference();
}

Parser::~Parser() = default;

// Numbers every symbol that a data field maps to, but lists only those also found in symbols. With
// fields 0, 1 and 2 mapped to A, nothing and B, and only B in symbols, A gets 0, B gets 2 and out
// receives (2, B). If two fields map to one symbol, the later index stays. Without a query
// processor nothing is numbered.
void Parser::calculate_dictionary_indeces_(const std::vector<Symbol*>& symbols,
                                           std::vector<std::pair<std::uint32_t, Symbol*>>& out)
{
  const std::uint32_t count = query_processor_ ? query_processor_->get_data_fields_count() : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    Data_field_base* field = query_processor_->get_data_field(i);
    Symbol* symbol = field != nullptr ? field->get_mapped_symbol() : nullptr;
    if (symbol == nullptr)
      continue;
    symbol->data_field_index = static_cast<std::int32_t>(i);
    if (std::find(symbols.begin(), symbols.end(), symbol) != symbols.end())
      out.emplace_back(i, symbol);
  }
}

void Parser::set_dictionaries_(const std::shared_ptr<Data_manager>& data_manager,
                               const std::vector<std::pair<std::uint32_t, Symbol*>>& list)
{
  // Without reference data dictionaries_ stays empty, so no input is later marked unused on its
  // account.
  if (!data_manager)
    return;
  const std::uint32_t count = data_manager->num_dictionaries();
  dictionaries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<Dictionary> dictionary = data_manager->get_dictionary(i);
    // Keyed by field id, not by position i, since the lookups below go by data field index.
    // std::move is only a cast here: the pointer is emptied inside the assignment, after
    // get_field_id() has been called.
    if (dictionary)
      dictionaries_[dictionary->get_field_id()] = std::move(dictionary);
  }
  const auto& fields = configuration_->mapping_schema().datasource_fields;
  for (const auto& entry : list) {
    if (!entry.second->indexed)
      continue;
    entry.second->dictionary_index = static_cast<std::int32_t>(entry.first);
    // The list's index also selects the schema's datasource field; the range check covers a query
    // processor with more fields than the schema names.
    if (entry.first < fields.size() && !fields[entry.first].mapped) {
      const auto found = dictionaries_.find(entry.first);
      if (found != dictionaries_.end() && found->second)
        found->second->set_unmapped(true);
    }
  }
  // Only storage 0 is asked for its reference. With no storage, or a null one, the configuration
  // keeps its own.
  if (data_manager->num_geometry_storages() > 0)
    if (const auto storage = data_manager->get_geometry_storage(0))
      configuration_->set_spatial_reference(storage->get_spatial_reference());
}

// A dictionary counts as never filled when its single key is the empty string. One with no keys,
// or with two or more, leaves its input as it was.
void Parser::disable_inputs_for_unused_dictionaries_()
{
  const Mapping_schema& schema = configuration_->mapping_schema();
  for (const auto& entry : dictionaries_) {
    if (!entry.second || entry.second->num_keys() != 1)
      continue;
    const wchar_t* key = nullptr;
    if (!entry.second->get_key_by_id(0, &key))
      throw Common::Internal_error_exception("", Common::component_geocoding);
    // A null key is treated like an empty one.
    if (key != nullptr && key[0] != 0)
      continue;
    for (const auto& info : schema.dictionaries) {
      if (info.field_index != entry.first)
        continue;
      // The first schema entry for the field decides: the search ends there even when that entry
      // names no input.
      if (!info.input_name.empty())
        for (Field_impl& input : configuration_->address_inputs())
          if (gc_stricmp(input.name, info.input_name) == 0) {
            // set_address gives an unused input empty text and no longer demands it from the
            // caller.
            input.used = false;
            break;
          }
      break;
    }
  }
}

Data_field_base* Parser::get_data_field(std::uint32_t index) const
{
  return query_processor_ ? query_processor_->get_data_field(index) : nullptr;
}

// Brings the parse back to its starting point. extent_ is left alone, because set_address reads it
// right after this call.
void Parser::reset()
{
  match_handles_.clear();
  indexes_results_.clear();
  results_.clear(true);
  search_stack_.clear();
  stack_.clear();

  // Entry 0 is a bare root frame, which current_frame_ = 0 refers to; the start symbol's frame
  // comes after it as entry 1.
  Parse_state root;
  root.parent = 0;
  root.input = &single_line_input_;
  stack_.push_back(std::move(root));

  // Text is read from element 1, so the cursor starts one past the beginning of the buffer. The
  // room is reserved before data() is taken below.
  single_line_input_.text.reserve(1);
  single_line_input_.flags.reserve(1);
  cursor_ = Parse_state();
  cursor_.separator_mode = 3;
  cursor_.input = &single_line_input_;
  cursor_.position = single_line_input_.text.data() + 1;
  current_frame_ = 0;
  exact_presearch_ = false;
  retry_indexed_ = false;
  retry_optimized_ = false;
  best_only_ = true;
}

// The extent has to be in place before this call, since it decides which root alternative is
// taken. A single-line value wins over the separate inputs, which are then not looked at.
void Parser::set_address(const Address& address)
{
  reset();
  Halvenn_configuration& config = *configuration_;
  Locator_grammar& grammar = config.grammar();
  const Alternative* first = grammar.text.get_first_alternative(extent_ != nullptr);
  // The const_cast is there because the start state is patched in place for each address: both
  // paths below overwrite its weight and symbol, so nothing of the previous address's choice
  // remains.
  State* start = const_cast<State*>(first->first_state());
  // The start state of the root alternative takes the top symbol of the
  // kind of address given.
  if (start == nullptr || start == first->states.data() + first->states.size() - 1)
    throw Common::Internal_error_exception("", Common::component_geocoding);

  if (config.has_single_line_input() && grammar.single_line != nullptr) {
    if (const std::string* value = find_input_value(address, config.single_line_input())) {
      start->weight = 1.0;
      start->symbol = grammar.single_line;
      single_line_input_.set(wide(*value), true);
      cursor_.state = start;
      cursor_.input = &single_line_input_;
      // Taken anew after set, as the pointer stored by reset dates from before the text was filled
      // in.
      cursor_.position = single_line_input_.text.data() + 1;
      return;
    }
  }

  if (grammar.start == nullptr)
    throw Required_field_missing_exception("", Common::component_geocoding);
  start->weight = 1.0;
  start->symbol = grammar.start;
  cursor_.state = start;
  const auto& fields = config.address_inputs();
  inputs_.resize(fields.size());
  for (Parser_input& input : inputs_)
    input.reset();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // An unused input is never looked up, so a value the caller gives for it is ignored.
    if (!fields[i].used) {
      inputs_[i].set(L"", false);
      continue;
    }
    const std::string* value = find_input_value(address, fields[i]);
    // A missing key is an error, but a key with an empty value is not: the input is then simply
    // set to empty text.
    if (value == nullptr)
      throw Required_field_missing_exception("", Common::component_geocoding);
    inputs_[i].set(wide(*value), true);
  }
  single_line_input_.reset();
  cursor_.input = inputs_.empty() ? &single_line_input_ : &inputs_.front();
  cursor_.position = single_line_input_.text.data() + 1;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
