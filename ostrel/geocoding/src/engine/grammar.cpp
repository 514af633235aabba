// The grammar graph's construction, teardown and its few queries.
#include "engine/grammar.h"

#include <new>

namespace Wexo_ostrel {
namespace Geocoding {

Alternative::~Alternative()
{
  // A symbol may have thousands of alternatives; unlinking them one by one
  // keeps the teardown off the call stack.
  std::unique_ptr<Alternative> rest = std::move(next);
  while (rest)
    rest = std::move(rest->next);
}

void Alternative::initialize(std::uint32_t count, const std::string& alternative_name,
                             bool alternative_needs_extent)
{
  if (enabled) {
    // Drop the old states before the new ones exist, so that a grammar
    // built again never holds both.
    std::vector<State>().swap(states);
    name.clear();
  }
  const std::size_t size = static_cast<std::size_t>(count) + 2;
  if (size > std::vector<State>().max_size())
    throw std::bad_alloc();
  enabled = true;
  name = alternative_name;
  needs_extent = alternative_needs_extent;
  std::vector<State> fresh(size);
  for (State& state : fresh)
    state.owner = this;
  states = std::move(fresh);
}

const Alternative* Alternative::null_instance()
{
  static const Alternative* const instance = [] {
    static Alternative none;
    none.initialize(0, std::string(), false);
    return &none;
  }();
  return instance;
}

std::string& Alternative::to_log_string(std::string& out) const
{
  out.clear();
  for (const State* state = first_state(); state != nullptr && state->symbol != nullptr; ++state)
    state->symbol->append_to_log(out);
  return out;
}

Symbol::~Symbol()
{
  reset();
}

void Symbol::reset()
{
  value_symbol = false;
  optimized = false;
  indexed = false;
  type = terminal;
  synonyms = nullptr;
  linked_symbol = nullptr;
  dictionary_index = -1;
  data_field_index = -1;
  alternatives.reset();
  pattern.reset();
  dictionary.reset();
}

std::string& Symbol::append_to_log(std::string& out) const
{
  switch (type) {
  case terminal:
    out += '"';
    out += name;
    out += '"';
    break;
  case non_terminal:
    out += '[';
    out += name;
    out += ']';
    break;
  case input:
    out += '$';
    out += name;
    break;
  default:
    break;
  }
  out += ' ';
  return out;
}

const Alternative* Symbol::get_first_alternative(bool extent_set) const
{
  for (const Alternative* a = alternatives.get(); a != nullptr; a = a->next.get()) {
    if (a->enabled && (extent_set || !a->needs_extent))
      return a;
  }
  return Alternative::null_instance();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
