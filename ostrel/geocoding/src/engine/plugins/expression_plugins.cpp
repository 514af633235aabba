// The arithmetic and logical folds of the expression plugins.
#include "engine/plugins/expression_plugins.h"

#include "engine/plugins/numeric_value.h"

#include "common/exception.h"

#include <cwctype>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Folds a parameter list from left to right into one Variant, for arithmetic and for logical
// operators. Arithmetic starts in 32-bit integers and moves to double for the rest of the fold
// once an operand is real or a result leaves the 32-bit range. Logical operators, negation
// included, first reduce each value with truth_value, whose treatment of blank text is read from
// the properties in initialize and applied in calculate.
[[noreturn]] void internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

bool fits_int32(std::int64_t v)
{
  return v >= INT32_MIN && v <= INT32_MAX;
}

bool read_ignore_spaces(const Property_set& properties)
{
  bool value = true;
  get_property<bool>(properties, "IgnoreSpaces", true, value);
  return value;
}

void store_fold(bool integer, std::int32_t int_result, double real_result, Variant& result)
{
  if (integer)
    result.set_integer(int_result);
  else
    result.set_real(real_result);
}

} // namespace

std::int64_t Plugin_op_div::combine(std::int64_t a, std::int64_t b)
{
  if (b == 0)
    internal_error();
  // Integer division truncates toward zero: 7 / 2 gives 3 and -7 / 2 gives -3.
  return a / b;
}

bool truth_value(const Variant& v, bool ignore_spaces)
{
  switch (v.type()) {
  case Variant_type::empty:
    return false;
  case Variant_type::boolean:
    return static_cast<bool>(v);
  case Variant_type::integer:
    // Only numbers above zero are true, so -1 counts as false, unlike in C++; a NaN is false as
    // well.
    return static_cast<std::int32_t>(v) > 0;
  case Variant_type::real:
    return static_cast<double>(v) > 0.0;
  case Variant_type::text: {
    const std::wstring& text = v.get_text();
    if (!ignore_spaces)
      return !text.empty();
    // The content is not interpreted: "0" is true because it holds a character that is not a
    // space.
    for (const wchar_t c : text)
      if (!std::iswspace(static_cast<std::wint_t>(c)))
        return true;
    return false;
  }
  default:
    throw std::runtime_error("Variant casting issue");
  }
}

template <typename Op>
void Plugin_operation<Op>::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                      const Plugin_field_map&)
{
}

template <typename Op>
void Plugin_operation<Op>::calculate(Value_buffer* parameters, Property_set*, Variant& result)
{
  result.set_integer(0);
  if (parameters == nullptr)
    return;
  bool integer = true;
  std::int32_t int_result = 0;
  double real_result = 0.0;
  const std::uint32_t count = parameters->size();
  Variant v;
  std::uint32_t i = 0;
  // The index lives outside the try so that the handler knows whether an operand was taken.
  // Dividing 8, 2, 0 stores 4 and still throws; a failure on the first operand leaves the 0 set
  // above.
  try {
    for (; i < count; ++i) {
      const Numeric_value n = parameters->get_number(i, v);
      // Earlier integer steps are not redone: dividing 7, 2, 1.0 truncates to 3 first and ends at
      // 3.0, not 3.5.
      if (integer && !n.integer) {
        integer = false;
        real_result = int_result;
      }
      if (i == 0) {
        if (integer)
          int_result = n.int_value;
        else
          real_result = n.real_value;
      } else if (integer) {
        // Widening comes before the operation so that the range can be checked afterwards:
        // INT32_MIN / -1 yields 2147483648, which continues as a double.
        const std::int64_t exact = Op::combine(std::int64_t{int_result}, std::int64_t{n.int_value});
        if (fits_int32(exact)) {
          int_result = static_cast<std::int32_t>(exact);
        } else {
          // A 32-bit result would wrap; the exact value goes on as a double.
          integer = false;
          real_result = static_cast<double>(exact);
        }
      } else {
        real_result = Op::combine(real_result, n.integer ? n.int_value : n.real_value);
      }
    }
  } catch (...) {
    // A failed fold leaves the result it had reached.
    if (i > 0)
      store_fold(integer, int_result, real_result, result);
    throw;
  }
  if (count > 0)
    store_fold(integer, int_result, real_result, result);
}

template <typename Op>
void Plugin_boolean_op<Op>::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                                       const Plugin_field_map&)
{
  ignore_spaces_ = read_ignore_spaces(properties);
}

template <typename Op>
void Plugin_boolean_op<Op>::calculate(Value_buffer* parameters, Property_set*, Variant& result)
{
  result.set_boolean(false);
  if (parameters == nullptr)
    return;
  bool accumulator = false;
  const std::uint32_t count = parameters->size();
  Variant v;
  for (std::uint32_t i = 0; i < count; ++i) {
    parameters->get_value(i, v);
    const bool t = truth_value(v, ignore_spaces_);
    // The first value seeds the fold, so the initial false never takes part. There is no short
    // cut: later values are still read, and one of an unsupported type throws even when the
    // outcome is settled.
    accumulator = i == 0 ? t : Op::combine(accumulator, t);
  }
  result.set_boolean(accumulator);
}

void Plugin_op_not::initialize(Property_set& properties, std::vector<Equivalency_table*>*,
                               const Plugin_field_map&)
{
  ignore_spaces_ = read_ignore_spaces(properties);
}

void Plugin_op_not::calculate(Value_buffer* parameters, Property_set*, Variant& result)
{
  result.set_boolean(false);
  // Unlike the folds, negation treats a null list as an error, and it takes exactly one value.
  if (parameters == nullptr || parameters->size() != 1)
    internal_error();
  Variant v;
  parameters->get_value(0, v);
  result.set_boolean(!truth_value(v, ignore_spaces_));
}

// The template bodies are visible only here, so an operator used from another source file needs
// its instantiation in this list to link.
template class Plugin_operation<Plugin_op_add>;
template class Plugin_operation<Plugin_op_sub>;
template class Plugin_operation<Plugin_op_mul>;
template class Plugin_operation<Plugin_op_div>;
template class Plugin_boolean_op<Plugin_op_and>;
template class Plugin_boolean_op<Plugin_op_or>;
template class Plugin_boolean_op<Plugin_op_xor>;

} // namespace Geocoding
} // namespace Wexo_ostrel
