// Reading the address grammar and the alias lists of a locator's binary
// configuration, and finishing the grammar once every section is read:
// alias dictionaries attached, terminal dictionaries filled, and the two
// symbols every grammar has.
//
// Symbols refer to each other by 1-based position, forward too, so a
// section's symbols are all made before any is read. Symbols made for the
// states of alternatives join the list after the file's symbols. Listing a
// symbol's texts refuses a grammar whose symbols derive themselves, and the
// texts listed for one configuration are bounded, so that a hostile file
// cannot ask for an endless or exponential enumeration.
#include "engine/configuration.h"

#include "engine/configuration_data_reader.h"
#include "engine/result_evaluator.h"
#include "engine/search_strategy_impl.h"
#include "engine/symbol_values.h"
#include "geocoding/geocode_exceptions.h"

#include <new>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// More texts than the dictionaries of any real grammar hold.
constexpr std::size_t max_generated_values = 1u << 18;

[[noreturn]] void malformed()
{
  Configuration_data_reader::malformed();
}

// Two bits of flags as a matching mode.
std::uint8_t matching_mode(unsigned bits)
{
  static const std::uint8_t modes[4] = {3, 1, 2, 0};
  return modes[bits & 3u];
}

// Character sets and patterns are checked by their own constructors; in a
// locator file their faults are faults of the file.
std::unique_ptr<Charset> literal_charset(const std::wstring& text)
{
  auto set = std::make_unique<Charset>();
  try {
    set->initialize(text, true);
  } catch (const std::invalid_argument&) {
    malformed();
  }
  return set;
}

std::unique_ptr<Regexp> compiled_pattern(const std::wstring& text)
{
  try {
    return std::make_unique<Regexp>(text, 0);
  } catch (const std::invalid_argument&) {
    malformed();
  }
}

Symbol* new_symbol(std::vector<std::unique_ptr<Symbol>>& made, std::uint8_t type)
{
  made.push_back(std::make_unique<Symbol>());
  made.back()->type = type;
  return made.back().get();
}

std::unique_ptr<Alternative>* chain_end(std::unique_ptr<Alternative>* slot)
{
  while (*slot)
    slot = &(*slot)->next;
  return slot;
}

} // namespace

void Halvenn_configuration::load_grammar_(Configuration_data_reader& in)
{
  const std::uint16_t start = in.read_uint16();
  // A symbol is at least its flags, its name and its alternative count.
  const std::uint16_t count = in.read_count(5);
  if (start > count)
    malformed();
  std::vector<std::unique_ptr<Symbol>>& symbols = grammar_.symbols;
  const std::size_t first = symbols.size();
  for (std::uint16_t i = 0; i < count; ++i)
    symbols.push_back(std::make_unique<Symbol>());
  grammar_.start = start != 0 ? symbols[first + start - 1].get() : nullptr;

  const auto file_symbol = [&](std::uint16_t one_based) {
    if (one_based == 0 || one_based > count)
      malformed();
    return symbols[first + one_based - 1].get();
  };

  std::vector<std::unique_ptr<Symbol>> made;
  std::vector<std::pair<Symbol*, const Symbol*>> link_names;
  for (std::uint16_t i = 0; i < count; ++i) {
    Symbol& symbol = *symbols[first + i];
    const std::uint8_t flags = in.read_uint8();
    symbol.name = in.read_string();
    symbol.value_symbol = (flags & 0x01) != 0;
    symbol.optimized = (flags & 0x02) != 0;
    symbol.type = Symbol::non_terminal;
    if (symbol.value_symbol && symbol.optimized)
      malformed();
    if ((flags & 0x06) == 0x06) {
      const std::uint16_t table = in.read_uint16();
      if (table == 0 || table > equivalency_tables_.size())
        malformed();
      symbol_tables_[&symbol] = table;
    }
    if ((flags & 0x08) != 0)
      symbol.linked_symbol = file_symbol(in.read_uint16());
    if ((flags & 0x10) != 0) {
      const std::uint16_t alias = in.read_uint16();
      if (alias == 0)
        malformed();
      symbol_aliases_[&symbol] = alias;
    }
    load_alternatives_(in, symbol, count, made, link_names);
  }
  for (auto& symbol : made)
    symbols.push_back(std::move(symbol));
  // A link's symbol carries the name of its target, which may be read
  // after it.
  for (const auto& wrapper : link_names)
    wrapper.first->name = wrapper.second->name;

  // The weights of the states over grammar symbols become shares of 1.
  for (const auto& symbol : symbols) {
    for (Alternative* a = symbol->alternatives.get(); a != nullptr; a = a->next.get()) {
      double sum = 0.0;
      for (State* s = a->first_state(); s != nullptr && s->symbol != nullptr; ++s)
        if (s->symbol->type == Symbol::non_terminal)
          sum += s->weight;
      if (!(sum > 0.0))
        continue;
      for (State* s = a->first_state(); s != nullptr && s->symbol != nullptr; ++s)
        if (s->symbol->type == Symbol::non_terminal)
          s->weight /= sum;
    }
  }
}

void Halvenn_configuration::load_alternatives_(
    Configuration_data_reader& in, Symbol& symbol, std::uint16_t file_symbols,
    std::vector<std::unique_ptr<Symbol>>& made,
    std::vector<std::pair<Symbol*, const Symbol*>>& link_names)
{
  std::vector<std::unique_ptr<Symbol>>& symbols = grammar_.symbols;
  const std::size_t first = symbols.size() - file_symbols;
  const auto file_symbol = [&](std::uint16_t one_based) {
    if (one_based == 0 || one_based > file_symbols)
      malformed();
    return symbols[first + one_based - 1].get();
  };

  std::unique_ptr<Alternative>* tail = chain_end(&symbol.alternatives);
  const std::uint16_t count = in.read_count(2);
  for (std::uint16_t k = 0; k < count; ++k) {
    const std::uint16_t flags = in.read_uint16();
    const std::uint16_t single = (flags & 0x0001) != 0 ? in.read_uint16() : 0;
    const std::wstring characters = (flags & 0x0020) != 0 ? in.read_wstring() : std::wstring();
    const std::string state_name = (flags & 0x0040) != 0 ? in.read_string() : std::string();
    const double weight = (flags & 0x0080) != 0 ? in.read_float32() : 1.0;
    const std::string name = (flags & 0x0100) != 0 ? in.read_string() : std::string();
    const double limit = (flags & 0x0400) != 0 ? in.read_float32() : 0.0;
    const bool skip = (flags & 0x0800) != 0;

    *tail = std::make_unique<Alternative>();
    Alternative& alternative = **tail;
    tail = &alternative.next;

    std::unique_ptr<Result_evaluator> evaluator;
    if ((flags & 0x1000) != 0) {
      const std::uint8_t e = in.read_uint8();
      std::string address_type = (e & 0x02) != 0 ? in.read_string() : std::string();
      Candidate_formatter* formatter = nullptr;
      if ((e & 0x01) != 0) {
        const std::uint16_t index = in.read_uint16();
        if (index == 0 || index > formatters_.size())
          malformed();
        formatter = formatters_[index - 1u].get();
      }
      std::unique_ptr<Virtual_value> value = load_virtual_value_(in);
      evaluator =
          std::make_unique<Result_evaluator>(std::move(address_type), value.release(), formatter);
    }

    if (single != 0) {
      Symbol* target = file_symbol(single);
      alternative.initialize(1, name, skip);
      State& state = alternative.states[1];
      state.weight = weight;
      state.symbol = target;
      state.search_name = state_name;
      state.separator_mode = matching_mode(flags >> 1);
      state.post_separator_mode = matching_mode(flags >> 3);
      if (!characters.empty())
        state.separators = literal_charset(characters);
    } else {
      const std::uint16_t states = in.read_count(2);
      alternative.initialize(states, name, skip);
      for (std::uint16_t s = 1; s <= states; ++s) {
        State& state = alternative.states[s];
        const std::uint16_t e = in.read_uint16();
        const std::uint16_t x = (e & 0x0001) != 0 ? in.read_uint16() : 0;
        if ((e & 0x0020) != 0)
          state.separators = literal_charset(in.read_wstring());
        if ((e & 0x0040) != 0)
          state.search_name = in.read_string();
        state.weight = (e & 0x0080) != 0 ? in.read_float32() : 1.0;
        state.separator_mode = matching_mode(e >> 1);
        state.post_separator_mode = matching_mode(e >> 3);
        const std::uint16_t link = (e & 0x0200) != 0 ? in.read_uint16() : 0;
        const std::wstring literal = (e & 0x0400) != 0 ? in.read_wstring() : std::wstring();
        if (link > file_symbols)
          malformed();

        if ((e & 0x0100) != 0) {
          // An address input, named by its record in the input section.
          if (x == 0 || x > input_positions_.size() || input_positions_[x - 1u] < 0)
            malformed();
          const std::uint32_t position = static_cast<std::uint32_t>(input_positions_[x - 1u]);
          Symbol* input = new_symbol(made, Symbol::input);
          input->name = address_inputs_[position].name;
          state.symbol = input;
          state.weight = 0.0;
          state.input_index = position;
        } else if (x != 0) {
          Symbol* target = file_symbol(x);
          if (link == 0) {
            state.symbol = target;
          } else {
            // The symbol seen through a link: the linked symbol's data with
            // the target's texts.
            Symbol* wrapper = new_symbol(made, Symbol::non_terminal);
            link_names.emplace_back(wrapper, target);
            wrapper->linked_symbol = file_symbol(link);
            wrapper->alternatives = std::make_unique<Alternative>();
            wrapper->alternatives->initialize(1, std::string(), false);
            wrapper->alternatives->states[1].symbol = target;
            state.symbol = wrapper;
          }
        } else {
          if (literal.empty())
            malformed();
          Symbol* terminal = new_symbol(made, Symbol::terminal);
          if (literal.size() > 2 && literal.front() == L'`' && literal.back() == L'`')
            terminal->pattern = compiled_pattern(literal.substr(1, literal.size() - 2));
          else
            terminal->literal = literal;
          if (link != 0)
            terminal->linked_symbol = file_symbol(link);
          else
            state.weight = 0.0;
          state.symbol = terminal;
        }
      }
    }

    if (limit > 0.0) {
      alternative.conditional = true;
      alternative.threshold = limit / 100.0;
    } else if ((flags & 0x0200) != 0) {
      alternative.conditional = true;
      alternative.threshold = -1.0;
    }
    if (evaluator)
      alternative.states.back().evaluator = own(std::move(evaluator));
  }
}

void Halvenn_configuration::load_aliases_(Configuration_data_reader& in)
{
  const std::uint16_t count = in.read_count(3);
  for (std::uint16_t d = 0; d < count; ++d) {
    auto dictionary = std::make_unique<Synonym_dictionary>();
    const std::uint8_t flags = in.read_uint8();
    dictionary->whole_words = (flags & 0x01) != 0;
    if ((flags & 0x02) != 0) {
      const std::uint16_t table = in.read_uint16();
      if (table == 0 || table > equivalency_tables_.size())
        malformed();
      auto strategy = std::make_shared<Search_strategy_impl>();
      strategy->initialize(equivalency_tables_[table - 1u].get(), nullptr);
      dictionary->strategy = std::move(strategy);
    }
    const std::uint16_t groups = in.read_count(2);
    for (std::uint16_t g = 0; g < groups; ++g) {
      // The group is listed from a symbol made for it alone, whose
      // alternatives are its texts.
      std::vector<std::unique_ptr<Symbol>> temporary;
      Symbol* group = new_symbol(temporary, Symbol::non_terminal);
      std::unique_ptr<Alternative>* tail = &group->alternatives;
      const std::uint16_t alternatives = in.read_count(1);
      for (std::uint16_t a = 0; a < alternatives; ++a) {
        *tail = std::make_unique<Alternative>();
        Alternative& alternative = **tail;
        tail = &alternative.next;
        alternative.initialize(1, std::string(), false);
        const std::uint8_t h = in.read_uint8();
        const std::uint16_t index = (h & 0x01) != 0 ? in.read_uint16() : 0;
        const std::wstring text = (h & 0x02) != 0 ? in.read_wstring() : std::wstring();
        if ((h & 0x01) != 0) {
          alternative.states[1].symbol = symbol_at_(index);
        } else if ((h & 0x02) != 0) {
          Symbol* literal = new_symbol(temporary, Symbol::terminal);
          literal->literal = text;
          alternative.states[1].symbol = literal;
        }
      }
      dictionary->start_group();
      generate_values_(*group, [&](const std::wstring& value, const Symbol*) {
        dictionary->add_synonym(value);
      });
    }
    dictionary->compact();
    alias_dictionaries_.push_back(std::move(dictionary));
  }
}

void Halvenn_configuration::generate_values_(
    const Symbol& symbol, const std::function<void(const std::wstring&, const Symbol*)>& add)
{
  // A grammar whose texts grow exponentially with its depth is refused
  // from its shape, before any of them is listed.
  if (count_symbol_values(symbol, max_generated_values - generated_values_) >
      max_generated_values - generated_values_)
    malformed();
  try {
    generate_symbol_values(symbol,
                           [&](const std::wstring& text, const std::vector<const Symbol*>& values) {
                             if (++generated_values_ > max_generated_values)
                               malformed();
                             add(text, values.empty() ? nullptr : values.back());
                           });
  } catch (const Geocode_exception&) {
    throw;
  } catch (const std::runtime_error&) {
    // A pattern among the texts to list: such a symbol cannot be held in a
    // dictionary.
    malformed();
  }
}

void Halvenn_configuration::finish_grammar_()
{
  for (const auto& request : symbol_aliases_) {
    if (request.second > alias_dictionaries_.size())
      malformed();
    request.first->synonyms = alias_dictionaries_[request.second - 1u].get();
  }

  for (const auto& symbol : grammar_.symbols) {
    if (!symbol->optimized)
      continue;
    auto dictionary = std::make_unique<Terminal_dictionary>();
    generate_values_(*symbol, [&](const std::wstring& text, const Symbol* value) {
      dictionary->add_string(text.c_str(), value);
    });
    dictionary->compact();
    const auto table = symbol_tables_.find(symbol.get());
    if (table != symbol_tables_.end()) {
      auto strategy = std::make_shared<Search_strategy_impl>();
      strategy->initialize(equivalency_tables_[table->second - 1u].get(), nullptr);
      dictionary->strategy = std::move(strategy);
    }
    symbol->dictionary = own(std::move(dictionary));
  }

  Symbol& text = grammar_.text;
  Symbol& terminator = grammar_.terminator;
  terminator.name = "TERMINATOR";
  terminator.type = Symbol::terminal;
  terminator.literal = std::wstring(1, static_cast<wchar_t>(0xFFFF));
  text.name = "$TEXT";
  text.type = Symbol::non_terminal;
  text.alternatives = std::make_unique<Alternative>();
  text.alternatives->initialize(2, std::string(), false);
  for (std::uint32_t s = 1; s <= 2; ++s) {
    text.alternatives->states[s].separator_mode = 2;
    text.alternatives->states[s].post_separator_mode = 3;
  }
  text.alternatives->states[2].symbol = &terminator;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
