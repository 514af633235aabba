// The postfix tokens of a label expression. Each applies itself to the
// value stack; binary tokens find their right operand on top.
#pragma once

#include "labeling/attribute_map.h"
#include "map_renderer/variant.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

using Value_stack = std::vector<Map_renderer::Variant>;

class Token {
public:
  virtual ~Token() = default;
  virtual void apply(Value_stack& stack, const Attribute_map& attributes) const = 0;
};

class Value_token : public Token {
public:
  explicit Value_token(Map_renderer::Variant v) : value(std::move(v)) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
  Map_renderer::Variant value;
};

class Attribute_token : public Token {
public:
  explicit Attribute_token(std::string n) : name(std::move(n)) {}
  void apply(Value_stack& stack, const Attribute_map& attributes) const override;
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
