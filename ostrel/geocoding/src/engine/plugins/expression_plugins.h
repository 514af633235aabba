// The arithmetic and logical plugins of locator expressions: OpAdd,
// OpSubtract, OpMultiply, OpDivide fold their parameters left to right as
// numbers; OpAnd, OpOr, OpXor fold their truth values; OpNot negates one.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geocoding {

// The numeric fold shared by the four arithmetic plugins. Op supplies
// combine() for 64-bit integers and for doubles.
//
// The fold stays in 32-bit integers while every value is an integer.
// Where the exact integer result leaves the 32-bit range the fold carries
// on in doubles instead of wrapping, and an integer division by zero is an
// internal error rather than undefined; a double division keeps its
// infinities.
template <typename Op>
class Plugin_operation : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  void calculate(Value_buffer* parameters, Property_set* properties, Variant& result) override;
};

// The truth fold shared by OpAnd, OpOr and OpXor; every parameter is
// evaluated. "IgnoreSpaces" (default true) makes a blank text false.
template <typename Op>
class Plugin_boolean_op : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  void calculate(Value_buffer* parameters, Property_set* properties, Variant& result) override;

private:
  bool ignore_spaces_ = true;
};

class Plugin_op_add final : public Plugin_operation<Plugin_op_add> {
public:
  static std::int64_t combine(std::int64_t a, std::int64_t b) { return a + b; }
  static double combine(double a, double b) { return a + b; }
};

class Plugin_op_sub final : public Plugin_operation<Plugin_op_sub> {
public:
  static std::int64_t combine(std::int64_t a, std::int64_t b) { return a - b; }
  static double combine(double a, double b) { return a - b; }
};

class Plugin_op_mul final : public Plugin_operation<Plugin_op_mul> {
public:
  static std::int64_t combine(std::int64_t a, std::int64_t b) { return a * b; }
  static double combine(double a, double b) { return a * b; }
};

class Plugin_op_div final : public Plugin_operation<Plugin_op_div> {
public:
  // Throws Internal_error_exception for a zero divisor.
  static std::int64_t combine(std::int64_t a, std::int64_t b);
  static double combine(double a, double b) { return a / b; }
};

class Plugin_op_and final : public Plugin_boolean_op<Plugin_op_and> {
public:
  static bool combine(bool a, bool b) { return a && b; }
};

class Plugin_op_or final : public Plugin_boolean_op<Plugin_op_or> {
public:
  static bool combine(bool a, bool b) { return a || b; }
};

class Plugin_op_xor final : public Plugin_boolean_op<Plugin_op_xor> {
public:
  static bool combine(bool a, bool b) { return a != b; }
};

// True for a value that counts as false; exactly one parameter.
class Plugin_op_not final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  void calculate(Value_buffer* parameters, Property_set* properties, Variant& result) override;

private:
  bool ignore_spaces_ = true;
};

// The truth value of one parameter of the logical plugins: numbers above
// zero and non-empty texts (blank ones too, unless ignore_spaces) are true.
// Geometries and the other pointer kinds throw "Variant casting issue".
bool truth_value(const Variant& v, bool ignore_spaces);

extern template class Plugin_operation<Plugin_op_add>;
extern template class Plugin_operation<Plugin_op_sub>;
extern template class Plugin_operation<Plugin_op_mul>;
extern template class Plugin_operation<Plugin_op_div>;
extern template class Plugin_boolean_op<Plugin_op_and>;
extern template class Plugin_boolean_op<Plugin_op_or>;
extern template class Plugin_boolean_op<Plugin_op_xor>;

} // namespace Geocoding
} // namespace Wexo_ostrel
