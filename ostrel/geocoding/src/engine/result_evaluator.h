// What a grammar alternative yields once the parser has matched it: an
// expression evaluated against the matched node (usually giving a
// candidate), the address type the candidate is tagged with and the
// formatter of its text. The evaluator sits on the alternative's last
// state and is built once with the grammar.
#pragma once

#include "engine/parser_property_set.h"
#include "engine/virtual_row.h"
#include "engine/virtual_value.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Candidate_formatter;

class Result_evaluator {
public:
  // Takes ownership of value and hosts it in a row of its own, bound to no
  // record; the formatter (may be null) belongs to the configuration.
  Result_evaluator(std::string address_type, Virtual_value* value, Candidate_formatter* formatter);
  Result_evaluator(const Result_evaluator&) = delete;
  Result_evaluator& operator=(const Result_evaluator&) = delete;
  ~Result_evaluator();

  // Bind the expression's property reads to one parse entry and its writes
  // to that entry's result, before each evaluation.
  void set_parser_state(Parser* parser, std::uint32_t state_index)
  {
    properties_->set_parser_state(parser, state_index);
  }
  void set_property_set(Property_set* properties) { properties_->set_property_set(properties); }

  const std::string& address_type() const { return address_type_; }
  Virtual_value* value() const { return value_.get(); }
  Candidate_formatter* formatter() const { return formatter_; }
  Virtual_row_impl& row() { return *row_; }

private:
  std::string address_type_;
  std::unique_ptr<Virtual_row_impl> row_;
  std::unique_ptr<Virtual_value> value_;
  std::shared_ptr<Parser_property_set> properties_;
  Candidate_formatter* formatter_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
