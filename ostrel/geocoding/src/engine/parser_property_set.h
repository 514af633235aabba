// How an alternative's evaluator reads the parse: a property name that
// begins with a full stop asks a named search for its candidates (two full
// stops: with the records' own values), one that begins with an underscore
// asks for the value of the n-th symbol of the alternative being
// evaluated. Writes go to the property set of the entry's result.
//
// The parameter list the reverse search hands to a plugin lives here too.
//
// Threading: the parser's thread only.
#pragma once

#include "engine/plugins/plugin_method.h"
#include "geocoding/property_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Parser;
class Virtual_value;

class Parser_property_set final : public Property_set {
public:
  static constexpr std::uint32_t no_state = 0xFFFFFFFFu;

  explicit Parser_property_set(Property_set* property_set = nullptr) : property_set_(property_set)
  {
  }

  void set_property_set(Property_set* property_set) { property_set_ = property_set; }
  void set_parser_state(Parser* parser, std::uint32_t state_index)
  {
    parser_ = parser;
    state_index_ = state_index;
  }

  // Internal error before set_parser_state.
  bool get_property(const std::string& key, Variant& value) const override;
  // Internal error for a name that begins with an underscore: those are
  // the parse's own values.
  void set_property(const std::string& key, const Variant& value) override;
  void set_property(const std::string& key, Variant&& value) override;
  void get_property_keys(std::vector<std::string>& keys) const override;

private:
  Parser* parser_ = nullptr;
  Property_set* property_set_;
  std::uint32_t state_index_ = no_state;
};

// Values handed to a plugin by position; the values are not owned.
class Plugin_parameters_list final : public Value_buffer {
public:
  Plugin_parameters_list() = default;
  explicit Plugin_parameters_list(std::vector<Virtual_value*> values) : values_(std::move(values))
  {
  }

  std::uint32_t size() const override { return static_cast<std::uint32_t>(values_.size()); }
  // out is emptied first; std::out_of_range "Field index is out of range"
  // past the end.
  bool get_value(std::uint32_t index, Variant& out) override;
  const Variant& get_value_ex(std::uint32_t index) const override;

private:
  std::vector<Virtual_value*> values_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
