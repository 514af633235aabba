// The tree a where clause parses into. Each node evaluates to a Variant over
// a feature's attributes; the operators pick numbers or texts by the kind of
// their left operand. Nodes are read-only once built, so one tree may be
// evaluated by several threads at once.
#pragma once

#include "labeling/attribute_map.h"
#include "map_renderer/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Value_node;

class Where_clause_node {
public:
  virtual ~Where_clause_node();
  virtual Map_renderer::Variant eval(const Attribute_map& attributes) const = 0;

  // The truth of eval's result, without building it where the node can.
  virtual bool truth(const Attribute_map& attributes) const;
  // The value itself for nodes that hold or look one up (no copy); null for
  // nodes that compute theirs.
  virtual const Map_renderer::Variant* held(const Attribute_map& attributes) const;
  // This node as a literal, or null.
  virtual const Value_node* as_literal() const { return nullptr; }

  std::vector<std::unique_ptr<Where_clause_node>> children;
};

// A literal knows its kind and number once: finding a Variant's kind is
// the dearest step of evaluating a clause.
class Value_node : public Where_clause_node {
public:
  explicit Value_node(Map_renderer::Variant v);
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  const Map_renderer::Variant* held(const Attribute_map& attributes) const override;
  const Value_node* as_literal() const override { return this; }
  bool is_text() const { return is_text_; }
  // False for a text that does not read as a number (its conversion error
  // is raised where the number is needed).
  bool number(double& out) const
  {
    out = number_;
    return has_number_;
  }

  const Map_renderer::Variant value;

private:
  bool is_text_ = false;
  bool has_number_ = false;
  double number_ = 0.0;
};

class Attribute_node : public Where_clause_node {
public:
  explicit Attribute_node(std::string n) : name(std::move(n)) {}
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  const Map_renderer::Variant* held(const Attribute_map& attributes) const override;
  std::string name;
};

// First child: the Attribute_node of the function's name; then the arguments.
class Function_call_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
};

class Not_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

class And_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

class Or_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

class Compare_node : public Where_clause_node {
public:
  enum Compare_type : int {
    equal = 0,
    less = 1,
    greater = 2,
    not_equal = 3,
    less_equal = 4,
    greater_equal = 5
  };
  explicit Compare_node(Compare_type t) : type(t) {}
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
  Compare_type type;
};

// Children: tested value, lower bound, upper bound (both inclusive).
class Between_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

// Children: tested value, then the items.
class In_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

// Both the empty kind (a missing attribute) and the null kind (a database
// NULL) count as null.
class Is_null_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
};

// Children: tested value, pattern.
class Like_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  bool truth(const Attribute_map& attributes) const override;
  bool has_escape = false;
  char escape = 0; // meaningful only with has_escape
};

class Add_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
};
class Sub_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
};
class Mult_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
};
class Divide_node : public Where_clause_node {
public:
  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
};

// The LIKE matcher: % any run, _ one byte, [set] with ranges, and an
// optional escape character. Iterative, with a stack of the places from
// which a % can resume.
bool attempt_like_match(const std::string& pattern, const std::string& text, bool has_escape,
                        char escape);

} // namespace Labeling
} // namespace Wexo_ostrel
