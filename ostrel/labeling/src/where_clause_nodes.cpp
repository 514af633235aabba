// Evaluation of the where clause tree. An operator works on texts when its
// left operand (the tested value of BETWEEN and IN) is a text, and on
// doubles otherwise; the right operand's kind plays no part. Logical nodes
// and comparisons answer truth() without building a Variant, and operands
// that are literals or attributes are read in place: a clause runs once
// per feature.
#include "labeling/where_clause_nodes.h"

#include <cmath>
#include <exception>

namespace Wexo_ostrel {
namespace Labeling {

using Map_renderer::Variant;

namespace {

const Variant& missing_value()
{
  static const Variant empty;
  return empty;
}

const Variant& value_of(const Where_clause_node& node, const Attribute_map& attributes,
                        Variant& scratch)
{
  if (const Variant* v = node.held(attributes))
    return *v;
  scratch = node.eval(attributes);
  return scratch;
}

bool is_text(const Variant& v)
{
  return v.type() == Variant::kind_string;
}

// The kind and number of an operand, from a literal's cache where it is one.
bool is_text_operand(const Where_clause_node& node, const Variant& v)
{
  if (const Value_node* literal = node.as_literal())
    return literal->is_text();
  return is_text(v);
}

double number_of(const Where_clause_node& node, const Variant& v)
{
  double n;
  if (const Value_node* literal = node.as_literal())
    if (literal->number(n))
      return n;
  return v.value_as_double();
}

// A text's own characters, or its text form.
const std::string& text_of(const Variant& v, std::string& scratch)
{
  if (is_text(v))
    return v.value_as_const_string_ref();
  scratch = v.value_as_string();
  return scratch;
}

template <class T>
bool compare_values(Compare_node::Compare_type type, const T& a, const T& b)
{
  switch (type) {
  case Compare_node::equal:
    return a == b;
  case Compare_node::less:
    return a < b;
  case Compare_node::greater:
    return a > b;
  case Compare_node::not_equal:
    return !(a == b);
  case Compare_node::less_equal:
    return a <= b;
  case Compare_node::greater_equal:
    return a >= b;
  }
  return false;
}

} // namespace

// Takes the subtree apart with a list of its own, so that a tree as deep as
// the parser builds before refusing it (a chain of 100,000 operators) goes
// without one destructor call per level on the stack.
Where_clause_node::~Where_clause_node()
{
  std::vector<std::unique_ptr<Where_clause_node>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<Where_clause_node> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children)
      pending.push_back(std::move(child));
    node->children.clear();
  }
}

bool Where_clause_node::truth(const Attribute_map& attributes) const
{
  Variant scratch;
  return value_of(*this, attributes, scratch).value_as_bool();
}

const Variant* Where_clause_node::held(const Attribute_map&) const
{
  return nullptr;
}

Value_node::Value_node(Variant v)
    : value(std::move(v)), is_text_(value.type() == Variant::kind_string)
{
  // A text that is not a number keeps its conversion error for the place
  // where the number is needed.
  try {
    number_ = value.value_as_double();
    has_number_ = true;
  } catch (const std::exception&) {
    has_number_ = false;
  }
}

Variant Value_node::eval(const Attribute_map&) const
{
  return value;
}
const Variant* Value_node::held(const Attribute_map&) const
{
  return &value;
}

Variant Attribute_node::eval(const Attribute_map& attributes) const
{
  return *held(attributes);
}
const Variant* Attribute_node::held(const Attribute_map& attributes) const
{
  auto it = attributes.find(name);
  return it == attributes.end() ? &missing_value() : &it->second;
}

Variant Function_call_node::eval(const Attribute_map&) const
{
  return Variant();
}

Variant Not_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Not_node::truth(const Attribute_map& a) const
{
  return !children[0]->truth(a);
}

Variant And_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool And_node::truth(const Attribute_map& a) const
{
  return children[0]->truth(a) && children[1]->truth(a);
}

Variant Or_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Or_node::truth(const Attribute_map& a) const
{
  return children[0]->truth(a) || children[1]->truth(a);
}

Variant Compare_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Compare_node::truth(const Attribute_map& a) const
{
  Variant ls, rs;
  const Variant& left = value_of(*children[0], a, ls);
  const Variant& right = value_of(*children[1], a, rs);
  if (is_text_operand(*children[0], left)) {
    std::string lt, rt;
    return compare_values(type, text_of(left, lt), text_of(right, rt));
  }
  const double l = number_of(*children[0], left);
  return compare_values(type, l, number_of(*children[1], right));
}

Variant Between_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Between_node::truth(const Attribute_map& a) const
{
  Variant ts, ls, us;
  const Variant& tested = value_of(*children[0], a, ts);
  const Variant& lower = value_of(*children[1], a, ls);
  const Variant& upper = value_of(*children[2], a, us);
  if (is_text_operand(*children[0], tested)) {
    std::string t, l, u;
    const std::string& text = text_of(tested, t);
    return text >= text_of(lower, l) && text <= text_of(upper, u);
  }
  const double v = number_of(*children[0], tested);
  const double low = number_of(*children[1], lower);
  const double high = number_of(*children[2], upper);
  return v >= low && v <= high;
}

Variant In_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool In_node::truth(const Attribute_map& a) const
{
  Variant ts;
  const Variant& tested = value_of(*children[0], a, ts);
  const bool text = is_text_operand(*children[0], tested);
  std::string t;
  const std::string* tested_text = text ? &text_of(tested, t) : nullptr;
  const double tested_number = text ? 0.0 : number_of(*children[0], tested);
  for (std::size_t i = 1; i < children.size(); ++i) {
    Variant is;
    const Variant& item = value_of(*children[i], a, is);
    if (text) {
      std::string s;
      if (text_of(item, s) == *tested_text)
        return true;
    } else if (number_of(*children[i], item) == tested_number) {
      return true;
    }
  }
  return false;
}

Variant Is_null_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Is_null_node::truth(const Attribute_map& a) const
{
  Variant scratch;
  const int kind = value_of(*children[0], a, scratch).type();
  return kind == Variant::kind_empty || kind == Variant::kind_null;
}

Variant Like_node::eval(const Attribute_map& a) const
{
  return Variant(truth(a));
}
bool Like_node::truth(const Attribute_map& a) const
{
  Variant ps, ts;
  const Variant& pattern = value_of(*children[1], a, ps);
  const Variant& tested = value_of(*children[0], a, ts);
  std::string p;
  const std::string& pattern_text = text_of(pattern, p);
  const int kind = tested.type();
  // A value that is not there matches no pattern but the empty one; an
  // empty text is a text like any other.
  if (kind == Variant::kind_empty || kind == Variant::kind_null)
    return pattern_text.empty();
  std::string t;
  return attempt_like_match(pattern_text, text_of(tested, t), has_escape, escape);
}

namespace {

// Both children first; then numbers, or the text result of texts.
template <class Number_op>
Variant arithmetic(const Where_clause_node& node, const Attribute_map& a, Number_op op,
                   bool concatenates)
{
  Variant ls, rs;
  const Variant& left = value_of(*node.children[0], a, ls);
  const Variant& right = value_of(*node.children[1], a, rs);
  if (is_text_operand(*node.children[0], left)) {
    if (!concatenates)
      return Variant(std::string());
    std::string l, r;
    return Variant(text_of(left, l) + text_of(right, r));
  }
  const double l = number_of(*node.children[0], left);
  return Variant(op(l, number_of(*node.children[1], right)));
}

} // namespace

Variant Add_node::eval(const Attribute_map& a) const
{
  return arithmetic(
      *this, a, [](double l, double r) { return l + r; }, true);
}
Variant Sub_node::eval(const Attribute_map& a) const
{
  return arithmetic(
      *this, a, [](double l, double r) { return l - r; }, false);
}
Variant Mult_node::eval(const Attribute_map& a) const
{
  return arithmetic(
      *this, a, [](double l, double r) { return l * r; }, false);
}
Variant Divide_node::eval(const Attribute_map& a) const
{
  return arithmetic(
      *this, a, [](double l, double r) { return l / r; }, false);
}

} // namespace Labeling
} // namespace Wexo_ostrel
