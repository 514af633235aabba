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

// The stack must not be empty, which the parser's postfix order ensures. The entry is moved out,
// so its string is not copied.
Stack_value pop(Value_stack& stack)
{
  Stack_value v = std::move(stack.back());
  stack.pop_back();
  return v;
}

// digits applies to texts, floating-point and 32-bit values. The 64-bit kinds print in full: a
// double holds whole numbers exactly only up to 2^53, so 9007199254740993 would lose its last unit
// on the way through one. A text is converted to a number first.
std::string rounded(const Stack_value& value, int digits)
{
  switch (value.kind()) {
  case Variant::kind_string:
  case Variant::kind_double:
  case Variant::kind_float:
    return num_to_string_limit_precision(value.as_double(), digits);
  case Variant::kind_int32:
    return num_to_string_limit_precision(value.var.value_as_int32(), digits);
  case Variant::kind_uint32:
    return num_to_string_limit_precision(value.var.value_as_uint32(), digits);
  case Variant::kind_int64:
    return std::to_string(value.var.value_as_int64());
  case Variant::kind_uint64:
    return std::to_string(value.var.value_as_uint64());
  case Variant::kind_bool:
    return value.var.value_as_bool() ? "1" : "0";
  default: // short kinds, dates and the rest
    return std::string();
  }
}

} // namespace

Stack_value Stack_value::of(const Variant& v)
{
  const int k = v.type();
  if (k == Variant::kind_string)
    return Stack_value(v.value_as_const_string_ref());
  if (k == Variant::kind_double)
    return Stack_value(v.value_as_double());
  Stack_value s;
  // The default form is text, so it has to be set along with var; kind() then answers from
  // var_kind without asking the Variant again.
  s.form = other;
  s.var = v;
  s.var_kind = k;
  return s;
}

int Stack_value::kind() const
{
  switch (form) {
  case text:
    return Variant::kind_string;
  case number:
    return Variant::kind_double;
  default:
    return var_kind;
  }
}

// A text goes through a temporary Variant, so that its parsing and its errors are the same as for
// an attribute value.
double Stack_value::as_double() const
{
  switch (form) {
  case text:
    return Variant(str).value_as_double();
  case number:
    return num;
  default:
    return var.value_as_double();
  }
}

int Stack_value::as_int32() const
{
  switch (form) {
  case text:
    return Variant(str).value_as_int32();
  case number:
    // Through Variant rather than a cast, which would be undefined for a double outside the range
    // of int.
    return Variant(num).value_as_int32();
  default:
    return var.value_as_int32();
  }
}

// Variant's own string form, read by UCASE, LCASE and the date format; CONCAT and the final result
// use as_label_text, which may print a number differently.
std::string Stack_value::as_string() const
{
  switch (form) {
  case text:
    return str;
  case number:
    return Variant(num).value_as_string();
  default:
    return var.value_as_string();
  }
}

std::string Stack_value::as_label_text() const
{
  switch (form) {
  case text:
    return str;
  case number:
    return variant_to_string(Variant(num));
  default:
    return variant_to_string(var);
  }
}

// For an entry about to be dropped: a text gives up its string instead of copying it.
std::string Stack_value::take_label_text() &&
{
  return form == text ? std::move(str) : as_label_text();
}

void Value_token::apply(Value_stack& stack, const Attribute_map&) const
{
  // Copied, because the token has to serve later evaluations too.
  stack.push_back(value);
}

// A missing attribute counts as an empty text, so it adds nothing to a CONCAT.
void Attribute_token::apply(Value_stack& stack, const Attribute_map& attributes) const
{
  auto it = attributes.find(name);
  if (it == attributes.end())
    stack.emplace_back(std::string());
  else
    stack.push_back(Stack_value::of(it->second));
}

// Shortcut for an expression of this token alone. It has to agree with apply followed by
// take_label_text, so a change to one belongs in the other.
std::string Attribute_token::label_text(const Attribute_map& attributes) const
{
  const auto it = attributes.find(name);
  if (it == attributes.end())
    return std::string();
  // A text reads as itself; other kinds as their stack value prints them.
  if (it->second.type() == Variant::kind_string)
    return it->second.value_as_const_string_ref();
  return non_text_label_text(it->second);
}

std::string Attribute_token::non_text_label_text(const Variant& value)
{
  return Stack_value::of(value).as_label_text();
}

void Binary_operator_token::apply(Value_stack& stack, const Attribute_map&) const
{
  // The right operand was pushed last and comes off first: for 7 - 2 the stack holds 7, 2, so r is
  // 2 and l is 7.
  const Stack_value right = pop(stack);
  const Stack_value left = pop(stack);
  const double r = right.as_double();
  const double l = left.as_double();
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
    // Both operands are doubles, so 7 / 2 is 3.5 even when they come from integer attributes.
    result = l / r;
    break;
  }
  stack.emplace_back(result);
}

// Unary + is not without effect: it turns a text operand into a number.
void Unary_operator_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const double v = pop(stack).as_double();
  stack.emplace_back(operator_type == 1 ? -v : v);
}

void Concat_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const Stack_value right = pop(stack);
  // Edited in place, so a chain of CONCATs keeps appending to one string. The reference holds
  // because nothing is pushed after it is taken.
  Stack_value& left = stack.back();
  if (left.form == Stack_value::text) {
    if (right.form == Stack_value::text)
      left.str += right.str;
    else
      left.str += right.as_label_text();
  } else {
    // Neither side is added as a number: 1 CONCAT 2 is the text 12.
    left = Stack_value(left.as_label_text() + right.as_label_text());
  }
}

void Ucase_token::apply(Value_stack& stack, const Attribute_map&) const
{
  std::string s = stack.back().as_string();
  std::transform(s.begin(), s.end(), s.begin(), ascii_upper);
  stack.back() = Stack_value(std::move(s));
}

void Lcase_token::apply(Value_stack& stack, const Attribute_map&) const
{
  std::string s = stack.back().as_string();
  std::transform(s.begin(), s.end(), s.begin(), ascii_lower);
  stack.back() = Stack_value(std::move(s));
}

void Newline_token::apply(Value_stack& stack, const Attribute_map&) const
{
  stack.emplace_back(std::string("\n"));
}

void Round_token::apply(Value_stack& stack, const Attribute_map&) const
{
  // The digits lie on top, the value below them. The result is a text, which later arithmetic
  // converts back.
  const int digits = pop(stack).as_int32();
  Stack_value& value = stack.back();
  value = Stack_value(rounded(value, digits));
}

void Format_data_time_token::apply(Value_stack& stack, const Attribute_map&) const
{
  const std::string format = pop(stack).as_string();
  Stack_value& date = stack.back();
  std::string text;
  // An empty format or a value that is not a date gives an empty text. kind_date is reported only
  // by an entry of form other, so date.var holds the value here.
  if (!format.empty() && date.kind() == Variant::kind_date)
    text = format_date_time(date.var.value_as_date().value, date_format_to_c_format(format));
  date = Stack_value(std::move(text));
}

} // namespace Labeling
} // namespace Wexo_ostrel
