// A directions rule ("@NameChanged And Not checkValue(ROADGROUP,
// wexoRCHighway)") compiled once against a generation's evaluators into a
// tree that answers for any span of records, with or without the
// recognition result being judged.
//
// Compiling orders the rule's tokens by precedence (Not over And over Or,
// left to right) and builds each operand as it is read. A rule naming a
// fact, function, key or evaluator that does not exist, or a function with
// too few parameters, compiles to nothing: create answers false and every
// evaluation false. A malformed rule and a parameter that names no road
// class, stop type, department type or source type throw
// std::runtime_error, and the previous tree stays.
#pragma once

#include "recognition_data.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_result;

class Directions_rule {
public:
  // The span of records (first and last) a rule is asked about.
  class Context {
  public:
    Context(std::int32_t from, std::int32_t to) : from_index(from), to_index(to) {}
    Context(std::int32_t from, std::int32_t to, const Recognition_result& result)
        : from_index(from), to_index(to), recognition_result(&result)
    {
    }
    bool has_recognition_result() const { return recognition_result != nullptr; }

    std::int32_t from_index;
    std::int32_t to_index;
    const Recognition_result* recognition_result = nullptr;
  };

  // A node of the compiled tree; it owns its children.
  class Evaluator_base {
  public:
    virtual ~Evaluator_base();
    virtual bool evaluate(const Context& context) const = 0;
  };

  Directions_rule();
  ~Directions_rule();
  Directions_rule(const Directions_rule&) = delete;
  Directions_rule& operator=(const Directions_rule&) = delete;

  // The evaluators must outlive the rule.
  bool create(const std::string& rule, const Recognition_data::Evaluators& evaluators);
  bool evaluate(const Context& context) const;

private:
  using Node = std::unique_ptr<Evaluator_base>;
  using Operands = std::deque<Node>;
  struct Evaluation_item {
    bool is_operand = false;
    void (Directions_rule::*operation)(Operands&) const = nullptr;
    Node evaluator;
  };
  using Items = std::vector<std::unique_ptr<Evaluation_item>>;
  using Token_kind = std::int32_t;

  Node create_(const std::string& rule, const Recognition_data::Evaluators& evaluators) const;
  bool fill_evaluation_items_(const std::string& rule, Items& items,
                              const Recognition_data::Evaluators& evaluators) const;
  bool add_operand_(Items& items, Token_kind kind, const std::string& text,
                    const Recognition_data::Evaluators& evaluators) const;
  void add_operation_(Items& items, Token_kind kind) const;
  void push_operation_(Items& items, Token_kind kind, std::deque<Token_kind>& operators) const;
  void pop_operation_(Items& items, std::deque<Token_kind>& operators) const;
  Node create_fact_evaluator_(const std::string& name,
                              const Recognition_data::Evaluators& evaluators) const;
  Node create_func_evaluator_(const std::string& call,
                              const Recognition_data::Evaluators& evaluators) const;
  void create_not_evaluator_(Operands& operands) const;
  void create_and_evaluator_(Operands& operands) const;
  void create_or_evaluator_(Operands& operands) const;

  Node root_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
