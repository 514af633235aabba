// A locator built in code for the parser tests: the empty configuration
// fixture with a grammar, inputs and properties added, and a rendering of
// every complete reading the parse loop finds, in bracket form.
#pragma once

#include "configuration_test_support.h"

#include "engine/parser.h"
#include "engine/result_evaluator.h"
#include "engine/virtual_value.h"

#include <memory>
#include <string>
#include <vector>

namespace parser_test {

using namespace Wexo_ostrel::Geocoding;

struct Locator {
  configuration_test::Plugin_recorder plugins;
  std::shared_ptr<Halvenn_configuration> config{
      configuration_test::load_fixture("locb_only_schema.locb", plugins)};

  Symbol& terminal(const std::wstring& literal)
  {
    Symbol& s = add(std::string(literal.begin(), literal.end()), Symbol::terminal);
    s.literal = literal;
    return s;
  }
  Symbol& pattern(const std::wstring& text)
  {
    Symbol& s = add("`" + std::string(text.begin(), text.end()), Symbol::terminal);
    s.pattern = std::make_unique<Regexp>(text, 0);
    return s;
  }
  Symbol& non_terminal(const std::string& name) { return add(name, Symbol::non_terminal); }
  // An input field and the address input it reads.
  Symbol& input(const std::string& name)
  {
    Symbol& s = add(name, Symbol::input);
    Field_impl field;
    field.name = name;
    config->address_inputs().push_back(field);
    input_index_[&s] = static_cast<std::uint32_t>(config->address_inputs().size() - 1);
    return s;
  }

  // Appends an alternative; every state weighs 1.
  Alternative& alternative(Symbol& owner, const std::vector<const Symbol*>& symbols,
                           const std::string& name = std::string())
  {
    auto made = std::make_unique<Alternative>();
    made->initialize(static_cast<std::uint32_t>(symbols.size()), name, false);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      State& state = made->states[i + 1];
      state.symbol = symbols[i];
      state.weight = 1.0;
      const auto found = input_index_.find(symbols[i]);
      if (found != input_index_.end())
        state.input_index = found->second;
    }
    std::unique_ptr<Alternative>* slot = &owner.alternatives;
    while (*slot)
      slot = &(*slot)->next;
    *slot = std::move(made);
    return **slot;
  }

  // The terminator of the alternative yields value, tagged with type.
  static void evaluate(Alternative& a, Virtual_value* value,
                       const std::string& type = std::string())
  {
    a.states.back().evaluator = own(std::make_unique<Result_evaluator>(type, value, nullptr));
  }

  void set(const std::string& property, Variant value)
  {
    config->properties()->set_property(property, std::move(value));
  }

  std::unique_ptr<Parser> parser() { return std::make_unique<Parser>(config, nullptr); }

private:
  Symbol& add(const std::string& name, std::uint8_t type)
  {
    auto& symbols = config->grammar().symbols;
    symbols.push_back(std::make_unique<Symbol>());
    symbols.back()->name = name;
    symbols.back()->type = type;
    return *symbols.back();
  }

  std::map<const Symbol*, std::uint32_t> input_index_;
};

// The reading on the stack, from the start symbol's frame: a frame is
// [Name children], a terminal the text it covered without blanks; inputs
// and the closing entries are left out.
inline std::string render(const std::vector<Parse_state>& stack, std::uint32_t index)
{
  const Parse_state& entry = stack[index];
  const Symbol* symbol = entry.state != nullptr ? entry.state->symbol : nullptr;
  if (symbol == nullptr || symbol->type == Symbol::input)
    return std::string();
  if (entry.first_child == Parser::none) {
    std::string text;
    if (index + 1 < stack.size() && stack[index + 1].input == entry.input)
      for (const wchar_t* p = entry.position; p < stack[index + 1].position; ++p)
        if (*p != L' ')
          text += static_cast<char>(*p);
    return text;
  }
  std::string out = "[" + symbol->name;
  for (std::uint32_t c = entry.first_child; c < stack.size() && c < entry.next; c = stack[c].next) {
    const std::string part = render(stack, c);
    if (!part.empty())
      out += " " + part;
    if (stack[c].next == Parser::none)
      break;
  }
  return out + "]";
}

// Every complete reading of the address, in the order the loop finds them.
inline std::vector<std::string> readings(Parser& parser, const Address& address)
{
  std::vector<std::string> found;
  parser.set_parse_observer([&found](const Parser& p) { found.push_back(render(p.stack(), 1)); });
  Candidate_list out;
  parser.find_address(address, false, false, nullptr, out);
  // The observer refers to this frame's list: the parser must not keep it.
  parser.set_parse_observer(nullptr);
  return found;
}

} // namespace parser_test
