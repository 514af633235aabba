// Names are read by their first characters only: the rest is a search name
// or a position, never a property of its own.
#include "engine/parser_property_set.h"

#include "common/exception.h"
#include "common/string_utils.h"
#include "engine/parser.h"
#include "engine/virtual_value.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

[[noreturn]] void internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

} // namespace

// The first character decides. ".city" asks the search "city" for its candidates, "..city" does
// the same with own values, and "_2" reads the second symbol of the alternative. Any other name
// returns false; the property set that takes the writes is not consulted.
bool Parser_property_set::get_property(const std::string& key, Variant& value) const
{
  if (parser_ == nullptr)
    internal_error();
  if (!key.empty() && key[0] == '.') {
    const bool own_values = key.size() > 1 && key[1] == '.';
    Candidate_list candidates;
    parser_->get_candidates(key.substr(own_values ? 2 : 1), own_values, candidates);
    std::vector<Variant> items;
    items.reserve(candidates.size());
    for (auto& candidate : candidates)
      items.emplace_back(std::move(candidate));
    // A search without candidates still gives true, with an empty list as the value.
    value = Variant(std::move(items));
    return true;
  }
  if (!key.empty() && key[0] == '_') {
    std::int32_t n = 0;
    const std::string digits = key.substr(1);
    // Text that is not a number becomes 0, and everything below 1 is refused because symbols are
    // counted from 1.
    if (Common::String_utils::str_to_int32(digits.c_str(), digits.size(), n) == 0)
      n = 0;
    if (n <= 0)
      return false;
    return parser_->get_parsed_terminal(state_index_, static_cast<std::uint32_t>(n), value);
  }
  return false;
}

void Parser_property_set::set_property(const std::string& key, const Variant& value)
{
  if (!key.empty() && key[0] == '_')
    internal_error();
  // Without a property set the write is dropped silently.
  if (property_set_ != nullptr)
    property_set_->set_property(key, value);
}

void Parser_property_set::set_property(const std::string& key, Variant&& value)
{
  if (!key.empty() && key[0] == '_')
    internal_error();
  if (property_set_ != nullptr)
    property_set_->set_property(key, std::move(value));
}

// Lists only what the property set holds; names answered from the parse do not appear.
void Parser_property_set::get_property_keys(std::vector<std::string>& keys) const
{
  if (property_set_ != nullptr)
    property_set_->get_property_keys(keys);
}

bool Plugin_parameters_list::get_value(std::uint32_t index, Variant& out)
{
  // Emptied before the index is checked, so out holds no old value even when this throws.
  out = Variant();
  if (index >= values_.size())
    throw std::out_of_range("Field index is out of range");
  return values_[index]->get_value(out);
}

const Variant& Plugin_parameters_list::get_value_ex(std::uint32_t index) const
{
  if (index >= values_.size())
    throw std::out_of_range("Field index is out of range");
  // The entries are used without a null test, so the list must be built from valid pointers that
  // outlive it.
  return values_[index]->get_value_ex();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
