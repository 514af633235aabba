// What each label expression token does to the value stack. Conversions
// are the Variant's own, so arithmetic on a text that is not a number
// throws its runtime error to the caller of eval.
#include "label_expression_tokens.h"

#include "labeling/label_expression.h"
#include "text_chars.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Labeling {

using Map_renderer::Variant;

namespace {

Variant pop(Value_stack& stack)
{
  Variant v = std::move(stack.back());
  stack.pop_back();
  return v;
}

std::string rounded(const Variant& value, int digits)
{
  switch (value.type()) {
  case Variant::kind_string:
  case Variant::kind_double:
  case Variant::kind_float:
    return num_to_string_limit_precision(value.value_as_double(), digits);
  case Variant::kind_int32:
    return num_to_string_limit_precision(value.value_as_int32(), digits);
  case Variant::kind_uint32:
    return num_to_string_limit_precision(value.value_as_uint32(), digits);
  case Variant::kind_int64:
    return std::to_string(value.value_as_int64());
  case Variant::kind_uint64:
    return std::to_string(value.value_as_uint64());
  case Variant::kind_bool:
    return value.value_as_bool() ? "1" : "0";
  default: // short kinds, dates and the rest
    return std::string();
  }
}

} // namespace

void Value_token::apply(Value_stack& stack, const Attribute_map&) const
{
  stack.push_back(value);
}

void Attribute_token::apply(Value_stack& stack, const Attribute_map& attributes) const
{
  auto it = attributes.find(name);
  if (it == attributes.end())
    stack.emplace_back(std::string());
  else
    stack.push_back(it->second);
}

void Binary_operator_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const Variant right = pop(stack);
  const Variant left = pop(stack);
  const double r = right.value_as_double();
  const double l = left.value_as_double();
  double result = 0.0;
  switch (operator_type) {
  case 0:
    result = l + r;
    break;
  case 1:
    result = l - r;
    break;
  case 2:
    result = l * r;
    break;
  default:
    result = l / r;
    break;
  }
  stack.emplace_back(result);
}

void Unary_operator_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const double v = pop(stack).value_as_double();
  stack.emplace_back(operator_type == 1 ? -v : v);
}

void Concat_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const Variant right = pop(stack);
  Variant& left = stack.back();
  left = Variant(variant_to_string(left) + variant_to_string(right));
}

void Ucase_token::apply(Value_stack& stack, const Attribute_map&) const
{
  std::string s = stack.back().value_as_string();
  std::transform(s.begin(), s.end(), s.begin(), ascii_upper);
  stack.back() = Variant(std::move(s));
}

void Lcase_token::apply(Value_stack& stack, const Attribute_map&) const
{
  std::string s = stack.back().value_as_string();
  std::transform(s.begin(), s.end(), s.begin(), ascii_lower);
  stack.back() = Variant(std::move(s));
}

void Newline_token::apply(Value_stack& stack, const Attribute_map&) const
{
  stack.emplace_back(std::string("\n"));
}

void Round_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const int digits = pop(stack).value_as_int32();
  Variant& value = stack.back();
  value = Variant(rounded(value, digits));
}

void Format_data_time_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const std::string format = pop(stack).value_as_string();
  Variant& date = stack.back();
  std::string text;
  if (!format.empty() && date.type() == Variant::kind_date)
    text = format_date_time(date.value_as_date().value, date_format_to_c_format(format));
  date = Variant(std::move(text));
}

} // namespace Labeling
} // namespace Wexo_ostrel
