// The derivations are walked with explicit stacks instead of recursion: a
// grammar's nesting is read from a locator file, and a deep one must not
// exhaust the call stack. The frame stack holds the states that entered
// the symbols being expanded; entering a symbol already on it would repeat
// forever, so such a grammar is refused as a malformed locator file. The
// texts are counted, before any is listed, by one pass over the grammar.
#include "engine/symbol_values.h"

#include "geocoding/geocode_exceptions.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

struct Choice {
  // A return record: the state that entered a symbol whose alternative has
  // ended. An alternative record: the alternative being tried.
  const State* state;
  const Alternative* alternative;
  std::size_t committed;
};

// An alternative the configuration never gave states derives nothing, as
// the null alternative does.
const State* start_of(const Alternative* alternative)
{
  const State* first = alternative->first_state();
  return first != nullptr ? first : Alternative::null_instance()->first_state();
}

// Counts with one frame per symbol being counted, bounded by
// max_symbol_nesting, and every symbol's count kept once found: a grammar
// whose symbols each use the one below twice is counted in as many steps
// as it has symbols, where listing it takes 2^depth.
class Value_counter {
public:
  explicit Value_counter(std::size_t limit) : over_(limit == SIZE_MAX ? limit : limit + 1) {}

  std::size_t count(const Symbol& symbol, std::size_t depth)
  {
    if (symbol.type == Symbol::terminal)
      return 1;
    const auto known = counts_.find(&symbol);
    if (known != counts_.end())
      return known->second;
    if (depth >= max_symbol_nesting ||
        std::find(open_.begin(), open_.end(), &symbol) != open_.end())
      return over_;
    open_.push_back(&symbol);
    std::size_t total = 0;
    for (const Alternative* a = symbol.get_first_alternative(false); a != nullptr && total < over_;
         a = a->next.get()) {
      std::size_t product = 1;
      for (const State* p = start_of(a); p->symbol != nullptr && product != 0; ++p) {
        const std::size_t factor = count(*p->symbol, depth + 1);
        product =
            factor != 0 && product > over_ / factor ? over_ : std::min(over_, product * factor);
      }
      total = std::min(over_, total + product);
    }
    open_.pop_back();
    counts_.emplace(&symbol, total);
    return total;
  }

private:
  const std::size_t over_;
  std::vector<const Symbol*> open_;
  std::unordered_map<const Symbol*, std::size_t> counts_;
};

} // namespace

std::size_t count_symbol_values(const Symbol& start, std::size_t limit)
{
  return Value_counter(limit).count(start, 0);
}

void generate_symbol_values(const Symbol& start, const Symbol_value_sink& emit)
{
  // The walk starts at a state of the start symbol followed by a terminator.
  Alternative root;
  root.initialize(1, std::string(), false);
  root.states[1].symbol = &start;

  std::wstring text;
  std::size_t committed = 0;
  std::vector<const State*> frames;
  std::vector<Choice> choices;
  std::vector<const Symbol*> values;
  unsigned value_depth = 0;

  const State* p = root.first_state();
  for (;;) {
    if (p->symbol != nullptr && p->symbol->type == Symbol::terminal) {
      const Symbol& terminal = *p->symbol;
      if (terminal.pattern)
        throw std::runtime_error("Unexpected regular expression set for terminal symbol");
      text.resize(committed);
      if (committed > 0)
        text += L' ';
      text += terminal.literal;
      committed = text.size();
      ++p;
      continue;
    }
    if (p->symbol != nullptr) {
      const Symbol* symbol = p->symbol;
      if (frames.size() >= max_symbol_nesting ||
          std::any_of(frames.begin(), frames.end(),
                      [symbol](const State* f) { return f->symbol == symbol; }))
        throw Unsupported_file_format_exception("", Common::component_geocoding);
      frames.push_back(p);
      const Alternative* alternative = symbol->get_first_alternative(false);
      choices.push_back({nullptr, alternative, committed});
      if (symbol->value_symbol) {
        if (value_depth == 0)
          values.push_back(symbol);
        ++value_depth;
      }
      p = start_of(alternative);
      continue;
    }
    // The terminator of an alternative: back to the state after the one
    // that entered it, or a complete derivation.
    if (!frames.empty()) {
      const State* q = frames.back();
      frames.pop_back();
      choices.push_back({q, nullptr, committed});
      p = q + 1;
      continue;
    }
    text.resize(committed);
    emit(text, values);

    // Backtrack to the latest symbol that has an alternative left.
    p = nullptr;
    while (p == nullptr && !choices.empty()) {
      Choice& choice = choices.back();
      if (choice.state != nullptr) {
        frames.push_back(choice.state);
        choices.pop_back();
        continue;
      }
      committed = choice.committed;
      if (choice.alternative->next) {
        choice.alternative = choice.alternative->next.get();
        p = start_of(choice.alternative);
        break;
      }
      choices.pop_back();
      const Symbol* entered = frames.back()->symbol;
      frames.pop_back();
      if (entered->value_symbol && --value_depth == 0)
        values.pop_back();
    }
    if (p == nullptr)
      return;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
