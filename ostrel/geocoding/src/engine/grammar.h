// A locator's address grammar in memory: symbols (terminal texts,
// non-terminals, input fields), their alternatives and the states of each
// alternative. The configuration builds the graph once when a locator is
// opened; afterwards the parser and the value generator only read it, from
// any number of parses.
//
// Ownership: a symbol owns its chain of alternatives, its pattern and its
// terminal dictionary; an alternative owns its states and the alternatives
// after it; a state owns its separators and result evaluator. Symbols are
// owned by the configuration's symbol list and only designated by states,
// so the graph may have cycles through non-terminals.
#pragma once

#include "engine/charset.h"
#include "engine/regexp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Alternative;
class Result_evaluator;
class Symbol;
class Synonym_dictionary;
class Terminal_dictionary;

// An owning pointer to an object whose class this file need not know: the
// deleter comes from where the object was made (own(), below), so that
// destroying a symbol or a state destroys its dictionary or evaluator
// through its own destructor without the grammar depending on those classes.
template <typename T>
using Owned_ptr = std::unique_ptr<T, void (*)(T*)>;

template <typename T>
Owned_ptr<T> own(std::unique_ptr<T> object)
{
  return Owned_ptr<T>(object.release(), [](T* p) { delete p; });
}

template <typename T>
Owned_ptr<T> owned_none()
{
  return Owned_ptr<T>(nullptr, [](T*) {});
}

// How separators around a state's symbol are treated; 3 hands the decision
// to the parse cursor.
constexpr std::uint8_t inherit_separator_mode = 3;

struct State {
  // The share of this position in its alternative's score.
  double weight = 0.0;
  // For a state whose symbol is an input field: the index of that input.
  std::uint32_t input_index = 0;
  // The alternative this state belongs to, so that a state can be walked
  // back to it.
  Alternative* owner = nullptr;
  // The symbol expected here; null in the header and the terminator.
  const Symbol* symbol = nullptr;
  // On the terminator: computes the alternative's result.
  Owned_ptr<Result_evaluator> evaluator = owned_none<Result_evaluator>();
  // The named search this state opens; empty when none.
  std::string search_name;
  std::uint8_t separator_mode = inherit_separator_mode;
  std::uint8_t post_separator_mode = inherit_separator_mode;
  // Separator characters that apply inside this state's symbol.
  std::unique_ptr<Charset> separators;
};

class Alternative {
public:
  Alternative() = default;
  Alternative(const Alternative&) = delete;
  Alternative& operator=(const Alternative&) = delete;
  // Destroys the alternatives after this one too, without recursing once
  // per alternative.
  ~Alternative();

  // Makes count + 2 states in their initial form: the header (element 0),
  // count symbol states for the caller to fill, and the terminator
  // (element count + 1). An enabled alternative drops the states and the
  // name it held first.
  void initialize(std::uint32_t count, const std::string& name, bool needs_extent);

  // The one alternative that stands for "none found": enabled, without a
  // name, a header and a terminator only, so that a walk over it derives
  // nothing and stops at once. Compare its address.
  static const Alternative* null_instance();

  // Replaces out by the log forms of the alternative's symbols.
  std::string& to_log_string(std::string& out) const;

  // Element 1: the first symbol state, or the terminator of an empty
  // alternative. Walking forward ends at the first state without a symbol.
  const State* first_state() const { return states.size() > 1 ? &states[1] : nullptr; }
  State* first_state() { return states.size() > 1 ? &states[1] : nullptr; }

  std::unique_ptr<Alternative> next;
  // Empty for ordinary alternatives; otherwise the boolean locator property
  // that enables this one.
  std::string name;
  bool enabled = true;
  bool needs_extent = false;
  // Score threshold of a conditional alternative, a fraction; -1.0 means the
  // parser's minimum match score.
  double threshold = 0.0;
  bool conditional = false;
  std::vector<State> states;
};

class Symbol {
public:
  enum Type : std::uint8_t { terminal = 0, non_terminal = 1, input = 2 };

  Symbol() = default;
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;
  ~Symbol();

  // Back to a terminal without alternatives, pattern or dictionary; the
  // name and the literal stay.
  void reset();

  // Appends the symbol's log form and a space: "name" for a terminal,
  // [name] for a non-terminal, $name for an input.
  std::string& append_to_log(std::string& out) const;

  // The first alternative that is enabled and, without a search extent,
  // does not need one; Alternative::null_instance() when none qualifies.
  const Alternative* get_first_alternative(bool extent_set) const;

  // The grammar name; empty for the terminals made for texts written in
  // alternatives.
  std::string name;
  // Texts generated beneath this symbol are recorded with it as their value.
  bool value_symbol = false;
  // Every text the symbol produces is held in its dictionary.
  bool optimized = false;
  // The symbol's values are looked up in a locator index dictionary.
  bool indexed = false;
  std::uint8_t type = terminal;
  // The symbol whose data field and synonyms this one takes over.
  const Symbol* linked_symbol = nullptr;
  Owned_ptr<Terminal_dictionary> dictionary = owned_none<Terminal_dictionary>();
  std::int32_t dictionary_index = -1;
  // The right-hand sides, chained in grammar order.
  std::unique_ptr<Alternative> alternatives;
  // A terminal's text; one starting with U+FFFF matches only at the end.
  std::wstring literal;
  // A back-quoted terminal's pattern, matched instead of the literal.
  std::unique_ptr<Regexp> pattern;
  std::int32_t data_field_index = -1;
  // Owned by the configuration.
  const Synonym_dictionary* synonyms = nullptr;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
