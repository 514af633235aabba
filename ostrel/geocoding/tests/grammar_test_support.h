// Small grammars built in code for the grammar tests: a symbol list that
// owns its symbols (as the locator configuration does) and helpers that add
// terminals, inputs and alternatives.
#pragma once

#include "engine/grammar.h"

#include <memory>
#include <string>
#include <vector>

namespace grammar_test {

using Wexo_ostrel::Geocoding::Alternative;
using Wexo_ostrel::Geocoding::Symbol;

class Grammar {
public:
  Symbol& terminal(const std::wstring& literal, const std::string& name = std::string())
  {
    Symbol& s = add(name, Symbol::terminal);
    s.literal = literal;
    return s;
  }

  Symbol& non_terminal(const std::string& name) { return add(name, Symbol::non_terminal); }

  Symbol& input(const std::string& name) { return add(name, Symbol::input); }

  // Appends an alternative over the given symbols to the end of the chain.
  Alternative& alternative(Symbol& owner, const std::vector<const Symbol*>& symbols,
                           bool needs_extent = false)
  {
    auto made = std::make_unique<Alternative>();
    made->initialize(static_cast<std::uint32_t>(symbols.size()), std::string(), needs_extent);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      made->states[i + 1].symbol = symbols[i];
      made->states[i + 1].weight = 1.0;
    }
    std::unique_ptr<Alternative>* slot = &owner.alternatives;
    while (*slot)
      slot = &(*slot)->next;
    *slot = std::move(made);
    return **slot;
  }

private:
  Symbol& add(const std::string& name, std::uint8_t type)
  {
    symbols_.push_back(std::make_unique<Symbol>());
    symbols_.back()->name = name;
    symbols_.back()->type = type;
    return *symbols_.back();
  }

  std::vector<std::unique_ptr<Symbol>> symbols_;
};

// Street = Direction Name Type | Name Type $Zone, with Direction = N | NORTH
// and Type = ST | AVE; Name is a value symbol over the words MAIN and OAK.
struct Street_grammar {
  Grammar g;
  Symbol& north = g.terminal(L"N");
  Symbol& north_word = g.terminal(L"NORTH");
  Symbol& main_word = g.terminal(L"MAIN");
  Symbol& oak = g.terminal(L"OAK");
  Symbol& st = g.terminal(L"ST", "ST");
  Symbol& ave = g.terminal(L"AVE");
  Symbol& direction = g.non_terminal("Direction");
  Symbol& name = g.non_terminal("Name");
  Symbol& type = g.non_terminal("Type");
  Symbol& zone = g.input("Zone");
  Symbol& street = g.non_terminal("Street");

  Street_grammar()
  {
    g.alternative(direction, {&north});
    g.alternative(direction, {&north_word});
    name.value_symbol = true;
    g.alternative(name, {&main_word});
    g.alternative(name, {&oak});
    g.alternative(type, {&st});
    g.alternative(type, {&ave});
    g.alternative(street, {&direction, &name, &type});
    g.alternative(street, {&name, &type, &zone});
  }
};

} // namespace grammar_test
