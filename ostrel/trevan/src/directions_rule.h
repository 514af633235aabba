// A directions rule ("@NameChanged And Not checkValue(ROADGROUP,
// wexoRCHighway)") compiled once against a generation's evaluators into a
// flat list of tests that answers for any span of records, with or without
// the recognition result being judged.
//
// Compiling orders the rule's tokens by precedence (Not over And over Or,
// left to right) and builds each operand as it is read. And, Or and Not
// then leave no node of their own: each test names the test to go to on
// either answer, so an evaluation is one walk that stops at the first
// operand that decides, and asks a fact or an integer value of an
// evaluator straight, without a node around it. A rule naming a
// fact, function, key or evaluator that does not exist, or a function with
// too few parameters, compiles to nothing: create answers false and every
// evaluation false. A malformed rule and a parameter that names no road
// class, stop type, department type or source type throw
// std::runtime_error, and the previous rule stays.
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

  // A function of the rule over a span (a value, key or angle check);
  // the compiled steps ask it.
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
  bool evaluate(const Context& context) const
  {
    // A rule of one function (most facts) is its node.
    if (single_ != nullptr)
      return single_->evaluate(context);
    std::int32_t at = entry_;
    while (at >= 0) {
      const Step& step = steps_[static_cast<std::size_t>(at)];
      at = test_(step, context) ? step.on_true : step.on_false;
    }
    return at == s_true;
  }

private:
  using Node = std::unique_ptr<Evaluator_base>;
  using Token_kind = std::int32_t;

  // One test of the compiled rule and where the walk goes on either
  // answer: another step, or s_true or s_false to end it.
  struct Step {
    enum class Kind : std::uint8_t { fact, next_fact, integer_equals, node };
    Kind kind = Kind::node;
    std::int32_t value = 0;
    std::int32_t on_true = 0;
    std::int32_t on_false = 0;
    const Recognition_data::Evaluator_base* evaluator = nullptr;
    const Evaluator_base* node = nullptr;
  };
  static constexpr std::int32_t s_true = -1;
  static constexpr std::int32_t s_false = -2;

  // The rule as read: a leaf (operation 0) or Not, And or Or over earlier
  // expressions, by index.
  struct Expression {
    Token_kind operation = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    Node leaf;
  };
  using Operands = std::deque<std::int32_t>;
  struct Evaluation_item {
    bool is_operand = false;
    Token_kind operation = 0;
    Node evaluator;
  };
  using Items = std::vector<std::unique_ptr<Evaluation_item>>;

  // What a compiled rule keeps: its steps, the first one, and the nodes
  // its steps ask.
  struct Program {
    std::vector<Step> steps;
    std::int32_t entry = s_false;
    std::vector<Node> nodes;
  };

  // Facts first: most steps of a recognizer's rule ask one.
  static bool test_(const Step& step, const Context& context)
  {
    if (step.kind == Step::Kind::fact)
      return step.evaluator->get_fact(context.from_index, context.to_index);
    if (step.kind == Step::Kind::node)
      return step.node->evaluate(context);
    if (step.kind == Step::Kind::next_fact)
      return step.evaluator->get_fact(context.from_index, context.from_index + 1);
    std::int32_t value = 0;
    step.evaluator->get_edge_info(context.to_index, value);
    return value == step.value;
  }

  bool create_(const std::string& rule, const Recognition_data::Evaluators& evaluators,
               Program& program) const;
  static bool combine_(Token_kind operation, Operands& operands,
                       std::vector<Expression>& expressions);
  static std::int32_t emit_(std::vector<Expression>& expressions, std::int32_t expression,
                            std::int32_t on_true, std::int32_t on_false, Program& program);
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

  std::vector<Step> steps_;
  std::int32_t entry_ = s_false;
  std::vector<Node> nodes_;
  const Evaluator_base* single_ = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
