// The postfix tokens of a label expression. Each applies itself to the
// value stack; binary tokens find their right operand on top.
#pragma once

#include "labeling/attribute_map.h"
#include "map_renderer/variant.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

// A stack entry knows its kind: texts and doubles, which the tokens make,
// are held as such, and only other attribute values stay Variants. Finding
// a Variant's kind is the dearest step of an evaluation, so it is done at
// most once per attribute read.
struct Stack_value {
  enum Form { text, number, other };

  Stack_value() = default;
  explicit Stack_value(std::string s) : form(text), str(std::move(s)) {}
  explicit Stack_value(double d) : form(number), num(d) {}
  // Any Variant, sorted by its kind.
  static Stack_value of(const Map_renderer::Variant& v);

  // Variant's kind code.
  int kind() const;
  // Variant's conversions.
  double as_double() const;
  int as_int32() const;
  std::string as_string() const;
  // The label form of a number: whole doubles within 32 bits as integers.
  std::string as_label_text() const;
  // The same, leaving a text value's string moved out.
  std::string take_label_text() &&;

  Form form = text;
  std::string str;
  double num = 0.0;
  Map_renderer::Variant var;
  int var_kind = Map_renderer::Variant::kind_empty;
};

using Value_stack = std::vector<Stack_value>;

class Token {
public:
  virtual ~Token() = default;
  virtual void apply(Value_stack& stack, const Attribute_map& attributes) const = 0;
};

class Value_token : public Token {
public:
  explicit Value_token(const Map_renderer::Variant& v) : value(Stack_value::of(v)) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
  Stack_value value;
};

class Attribute_token : public Token {
public:
  explicit Attribute_token(std::string n) : name(std::move(n)) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
  // What an expression of this attribute alone yields.
  std::string label_text(const Attribute_map& attributes) const;
  // The same for a value that is not a text.
  static std::string non_text_label_text(const Map_renderer::Variant& value);
  std::string name;
};

// 0 +, 1 -, 2 *, 3 /.
class Binary_operator_token : public Token {
public:
  explicit Binary_operator_token(int type) : operator_type(type) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
  int operator_type;
};

// 0 +, 1 -.
class Unary_operator_token : public Token {
public:
  explicit Unary_operator_token(int type) : operator_type(type) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
  int operator_type;
};

class Concat_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};
class Ucase_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};
class Lcase_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};
class Newline_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};
class Round_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};
class Format_data_time_token : public Token {
public:
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
};

} // namespace Labeling
} // namespace Wexo_ostrel
