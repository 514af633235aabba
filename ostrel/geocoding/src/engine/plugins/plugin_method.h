// The interface every locator plugin implements, and the parameter list it
// reads. A plugin is created by name, initialised with its own properties
// (again whenever the locator's spatial reference changes), then asked to
// calculate any number of times; the caller passes its parameters as a
// Value_buffer so that a plugin evaluates only what it reads.
#pragma once

#include "engine/plugins/numeric_value.h"
#include "geocoding/property_set.h"
#include "geocoding/variant.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Equivalency_table;

class Value_buffer {
public:
  virtual ~Value_buffer() = default;
  virtual std::uint32_t size() const = 0;
  // Evaluates the parameter into out; false when it gave no value.
  virtual bool get_value(std::uint32_t index, Variant& out) = 0;
  // The parameter's stored value, not evaluated.
  virtual const Variant& get_value_ex(std::uint32_t index) const = 0;
  // The parameter as the arithmetic folds count it: read_numeric of what
  // get_value leaves in scratch. Buffers that can read the number without
  // making the value first override it; scratch is theirs to use.
  virtual Numeric_value get_number(std::uint32_t index, Variant& scratch)
  {
    get_value(index, scratch);
    return read_numeric(scratch);
  }

protected:
  Value_buffer() = default;
  Value_buffer(const Value_buffer&) = default;
  Value_buffer& operator=(const Value_buffer&) = default;
};

using Plugin_field_map = std::unordered_map<std::string, std::uint32_t>;

class Plugin_method {
public:
  virtual ~Plugin_method() = default;

  // Each call replaces what the previous one set. tables may be null.
  virtual void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                          const Plugin_field_map& field_map) = 0;
  // properties may be null; plugins that report extra values write them
  // there. The plugin sets result to its own initial value first.
  virtual void calculate(Value_buffer* parameters, Property_set* properties, Variant& result) = 0;

  // Only a plugin that needs every record of a reverse search at once asks
  // for a session.
  virtual bool requires_session() const { return false; }
  virtual void start_session(Value_buffer* /*parameters*/) {}
  virtual void finish_session(Property_set* /*properties*/, Variant& /*result*/) {}

protected:
  Plugin_method() = default;
  Plugin_method(const Plugin_method&) = default;
  Plugin_method& operator=(const Plugin_method&) = default;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
