// Compiling a directions rule: the rule's tokens to a postfix list by
// precedence, each operand built as it is read (facts, and the rule
// functions through their table), the list to expressions over a stack,
// then the expressions to the flat steps an evaluation walks.
// Also the two nodes with arithmetic of their own: the turn-angle sum and
// the source type of a road class.
#include "directions_rule.h"

#include "directions_rule_evaluators.h"
#include "directions_rule_tokenizer.h"
#include "enums_converter.h"

#include "common/string_utils.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

using namespace Details::Rule_nodes;
using Evaluators = Recognition_data::Evaluators;
using Function_tokenizer = Directions_rule_tokenizer::Function_tokenizer;
using Value_type = Geodatabase::Value_type;

Directions_rule::Evaluator_base::~Evaluator_base() = default;

Directions_rule::Directions_rule() = default;
Directions_rule::~Directions_rule() = default;

// Takes effect as a whole because create_ fills only the local program. An unknown evaluator name
// returns false and leaves a rule whose entry is s_false, while an unknown enum name throws before
// any member is touched. The steps keep the addresses of the evaluators passed in, so those must
// outlive this rule or its next create.
bool Directions_rule::create(const std::string& rule, const Evaluators& evaluators)
{
  // A throw leaves the previous rule; a quiet failure replaces it by none.
  Program program;
  const bool created = create_(rule, evaluators, program);
  steps_ = std::move(program.steps);
  entry_ = created ? program.entry : s_false;
  // The nodes must be kept together with the steps, which hold plain pointers to them. Moving the
  // list moves only the owning pointers, so the addresses in the steps stay good.
  nodes_ = std::move(program.nodes);
  // A lone node under Not keeps its walk, which swaps the answers.
  const bool lone_node = steps_.size() == 1 && steps_.front().kind == Step::Kind::node &&
                         steps_.front().on_true == s_true;
  // single_ is a shortcut to a node that nodes_ owns, so it has to be set anew whenever nodes_ is
  // replaced. A failed compile or a rule of several steps sets it to null.
  single_ = created && lone_node ? steps_.front().node : nullptr;
  return created;
}

// Runs the postfix items over a stack of indices into expressions. Every false return comes before
// emit_, so a rejected rule leaves program without steps or nodes.
bool Directions_rule::create_(const std::string& rule, const Evaluators& evaluators,
                              Program& program) const
{
  Items items;
  if (!fill_evaluation_items_(rule, items, evaluators))
    return false;
  std::vector<Expression> expressions;
  Operands operands;
  for (auto& item : items) {
    if (item->is_operand) {
      // Operands are indices and not pointers, because expressions grows while they wait and may
      // move its elements.
      operands.push_back(static_cast<std::int32_t>(expressions.size()));
      // Operation 0 marks a leaf: it is none of Or, And and Not, so emit_ takes its default branch
      // and reads the evaluator instead of left and right.
      expressions.push_back(Expression{0, 0, 0, std::move(item->evaluator)});
    } else if (!combine_(item->operation, operands, expressions)) {
      return false;
    }
  }
  // The tokenizer's grammar leaves exactly one operand.
  if (operands.empty())
    return false;
  // The leftmost operand is laid out last, so the entry is the last step and an evaluation begins
  // with the operand written first in the rule.
  program.entry = emit_(expressions, operands.back(), s_true, s_false, program);
  return true;
}

// Replaces the operands of one operator by a single combined expression. It returns false when the
// stack holds too few, which rejects the rule.
bool Directions_rule::combine_(Token_kind operation, Operands& operands,
                               std::vector<Expression>& expressions)
{
  Expression combined;
  combined.operation = operation;
  if (operands.empty())
    return false;
  // The right operand was pushed last and so comes off first. For A And B the stack is 0, 1, which
  // gives right 1 and left 0; swapping them would change which side is asked first. Not uses right
  // alone.
  combined.right = operands.back();
  operands.pop_back();
  if (operation != Directions_rule_tokenizer::eDRTNot) {
    if (operands.empty())
      return false;
    combined.left = operands.back();
    operands.pop_back();
  }
  operands.push_back(static_cast<std::int32_t>(expressions.size()));
  expressions.push_back(std::move(combined));
  return true;
}

namespace {

// An integer value check over a record accessor, asked straight of its
// evaluator; none for a check of another type.
template <class Access>
const Check_value_evaluator<Access>* integer_check(const Directions_rule::Evaluator_base& node)
{
  // The cast matches the exact accessor type, so a double or text check gives null here and stays
  // a node of its own.
  return dynamic_cast<const Check_value_evaluator<Access>*>(&node);
}

} // namespace

// The steps are laid out from the last operand back, so that the steps an
// operand goes to are there before it: Or goes on to its right operand
// when the left is false, And when it is true, and Not swaps the targets.
std::int32_t Directions_rule::emit_(std::vector<Expression>& expressions, std::int32_t expression,
                                    std::int32_t on_true, std::int32_t on_false, Program& program)
{
  // The reference stays valid through the recursive calls, since emit_ adds to program but never
  // to expressions.
  Expression& e = expressions[static_cast<std::size_t>(expression)];
  switch (e.operation) {
  case Directions_rule_tokenizer::eDRTNot:
    // Not adds no step of its own. In A And Not B, B is laid out first as step 0 with true going
    // to s_false and false to s_true; A becomes step 1 with true going to step 0 and false to
    // s_false, and the entry is 1.
    return emit_(expressions, e.right, on_false, on_true, program);
  case Directions_rule_tokenizer::eDRTAnd: {
    const std::int32_t right = emit_(expressions, e.right, on_true, on_false, program);
    return emit_(expressions, e.left, right, on_false, program);
  }
  case Directions_rule_tokenizer::eDRTOr: {
    const std::int32_t right = emit_(expressions, e.right, on_true, on_false, program);
    return emit_(expressions, e.left, on_true, right, program);
  }
  default:
    break;
  }
  Step step;
  step.on_true = on_true;
  step.on_false = on_false;
  const Evaluator_base& leaf = *e.leaf;
  // Facts and integer checks are unpacked into the step, so it asks the evaluator directly. The
  // leaf is then not kept and is destroyed with the expressions, so the step may hold only what
  // outlives it: the evaluator's address and a copy of the value.
  if (const auto* fact = dynamic_cast<const Fact_evaluator*>(&leaf)) {
    step.kind = Step::Kind::fact;
    step.evaluator = &fact->evaluator();
  } else if (const auto* next = dynamic_cast<const Check_fact_evaluator*>(&leaf)) {
    step.kind = Step::Kind::next_fact;
    step.evaluator = &next->evaluator();
  } else if (const auto* check = integer_check<Access_integer>(leaf)) {
    step.kind = Step::Kind::integer_equals;
    step.evaluator = &check->access().evaluator();
    step.value = check->value();
  } else if (const auto* road = integer_check<Access_road_class>(leaf)) {
    step.kind = Step::Kind::integer_equals;
    step.evaluator = &road->access().evaluator();
    step.value = road->value();
  } else {
    // The address is taken before ownership passes to program.nodes; the object itself stays where
    // it is. Moving the leaf out is possible because combine_ takes each operand off the stack
    // once, so each leaf is emitted once.
    step.node = &leaf;
    program.nodes.push_back(std::move(e.leaf));
  }
  program.steps.push_back(step);
  return static_cast<std::int32_t>(program.steps.size() - 1);
}

// Operands go to items as they are read, while operators wait on their own stack until one that
// binds no tighter, a closing bracket or the end of the rule releases them. A Or B And C gives A B
// C And Or. On false, items is left part filled and create_ drops it.
bool Directions_rule::fill_evaluation_items_(const std::string& rule, Items& items,
                                             const Evaluators& evaluators) const
{
  Directions_rule_tokenizer tokenizer(rule.begin(), rule.end());
  std::deque<Token_kind> operators;
  while (tokenizer.go_next()) {
    const Token_kind kind = tokenizer.get_token_type();
    switch (kind) {
    case Directions_rule_tokenizer::eDRTFact:
    case Directions_rule_tokenizer::eDRTFunction:
      if (!add_operand_(items, kind, tokenizer.get_token_data(), evaluators))
        return false;
      break;
    case Directions_rule_tokenizer::eDRTOpenBracket:
      // Pushed without popping anything: the operators before the bracket must wait until its
      // contents are done.
      operators.push_back(kind);
      break;
    case Directions_rule_tokenizer::eDRTOr:
    case Directions_rule_tokenizer::eDRTAnd:
    case Directions_rule_tokenizer::eDRTNot:
      push_operation_(items, kind, operators);
      break;
    case Directions_rule_tokenizer::eDRTCloseBracket:
      pop_operation_(items, operators);
      break;
    default:
      break;
    }
  }
  while (!operators.empty()) {
    add_operation_(items, operators.back());
    operators.pop_back();
  }
  return true;
}

bool Directions_rule::add_operand_(Items& items, Token_kind kind, const std::string& text,
                                   const Evaluators& evaluators) const
{
  Node evaluator = kind == Directions_rule_tokenizer::eDRTFact
                       ? create_fact_evaluator_(text, evaluators)
                       : create_func_evaluator_(text, evaluators);
  // One operand that cannot be built rejects the whole rule, be it an unknown fact, an unknown
  // function or a call short of parameters.
  if (evaluator == nullptr)
    return false;
  auto item = std::make_unique<Evaluation_item>();
  item->is_operand = true;
  item->evaluator = std::move(evaluator);
  items.push_back(std::move(item));
  return true;
}

void Directions_rule::add_operation_(Items& items, Token_kind kind) const
{
  auto item = std::make_unique<Evaluation_item>();
  item->operation = kind;
  items.push_back(std::move(item));
}

// The token kinds' numbers are their precedences: Or 3, And 4, Not 5, and
// an open parenthesis (1) stops the popping.
void Directions_rule::push_operation_(Items& items, Token_kind kind,
                                      std::deque<Token_kind>& operators) const
{
  // The test includes equal precedence, so A Or B Or C groups from the left as (A Or B) Or C. In A
  // And B Or C the And (4) is released before the Or (3) is pushed, giving A B And C Or.
  while (!operators.empty() && operators.back() >= kind) {
    add_operation_(items, operators.back());
    operators.pop_back();
  }
  operators.push_back(kind);
}

void Directions_rule::pop_operation_(Items& items, std::deque<Token_kind>& operators) const
{
  while (!operators.empty() && operators.back() != Directions_rule_tokenizer::eDRTOpenBracket) {
    add_operation_(items, operators.back());
    operators.pop_back();
  }
  // Drops the open bracket itself, which must not reach items as an operation.
  if (!operators.empty())
    operators.pop_back();
}

namespace {

// Names are compared exactly and the first match wins. The result points at the evaluator itself,
// not at its entry in the list, so the list may go once the rule is compiled but the evaluator may
// not.
const Recognition_data::Evaluator_base* find_evaluator(const Evaluators& evaluators,
                                                       const std::string& name)
{
  for (const auto& reference : evaluators)
    if (reference.get().get_name() == name)
      return &reference.get();
  return nullptr;
}

// The call's next parameter; none once the call has ended, which
// rejects a call with fewer parameters than its function reads.
std::optional<std::string> next_parameter(Function_tokenizer& call)
{
  if (!call.go_next())
    return std::nullopt;
  return call.get_token_data();
}

std::int32_t integer_of(const std::string& text)
{
  std::int32_t value = 0;
  Common::String_utils::str_to_int32(text, 0, text.size(), value);
  return value;
}

double double_of(const std::string& text)
{
  double value = 0.0;
  Common::String_utils::str_to_double(text, 0, text.size(), value);
  return value;
}

// Value parameters in the accessor's terms.
std::int32_t value_of(const Access_integer*, const std::string& text)
{
  // The first argument serves only to pick the overload for the accessor; it is passed as null and
  // must not be read.
  return integer_of(text);
}
double value_of(const Access_double*, const std::string& text)
{
  return double_of(text);
}
std::string value_of(const Access_string*, const std::string& text)
{
  // A rule writes eNull to compare with an empty text.
  return text == "eNull" ? std::string() : text;
}
std::int32_t value_of(const Access_road_class*, const std::string& text)
{
  Recognition_data::Road_class road_class{};
  // An unknown road class name throws instead of returning none, so create fails with a message
  // naming it and the previous rule stays in place.
  if (!Enums_converter::convert(text, road_class))
    throw std::runtime_error("Unknown road class: " + text);
  return static_cast<std::int32_t>(road_class);
}

// A value function over the accessor of the named evaluator's type: the
// node is made by make(accessor, read) where read() gives the next value
// parameter converted, or none when the call has ended.
template <class Make>
Node value_function(Function_tokenizer& call, const Evaluators& evaluators, Make make)
{
  // The evaluator's name has to be read before anything else, because its value type decides how
  // the remaining parameters are converted.
  const std::optional<std::string> name = next_parameter(call);
  if (!name)
    return nullptr;
  const Recognition_data::Evaluator_base* evaluator = find_evaluator(evaluators, *name);
  if (evaluator == nullptr)
    return nullptr;
  auto over = [&](auto access) -> Node {
    using Access = decltype(access);
    auto read = [&]() -> std::optional<typename Access::Value_type> {
      const std::optional<std::string> text = next_parameter(call);
      if (!text)
        return std::nullopt;
      return value_of(static_cast<const Access*>(nullptr), *text);
    };
    // make runs at once, while call and read are still alive. It must copy what it needs into the
    // node and not keep read.
    return make(access, read);
  };
  switch (evaluator->get_value_type()) {
  // Evaluators whose value type is null are taken as road classes, so their parameters are enum
  // names and not numbers. A type without a case here rejects the rule.
  case Value_type::null:
    return over(Access_road_class(*evaluator));
  case Value_type::int32:
    return over(Access_integer(*evaluator));
  case Value_type::float64:
    return over(Access_double(*evaluator));
  case Value_type::text:
    return over(Access_string(*evaluator));
  default:
    return nullptr;
  }
}

// checkValue, changedFrom and changedTo: an evaluator name and one value.
template <template <class> class Check>
Node one_value_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  return value_function(call, evaluators, [](auto access, auto read) -> Node {
    const auto value = read();
    if (!value)
      return nullptr;
    return std::make_unique<Check<decltype(access)>>(access, *value);
  });
}

Node check_range_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  return value_function(call, evaluators, [](auto access, auto read) -> Node {
    // Each read moves the call on by one parameter, so minimum must be read before maximum. For a
    // road class both are names, converted to their enum numbers.
    const auto minimum = read();
    if (!minimum)
      return nullptr;
    const auto maximum = read();
    if (!maximum)
      return nullptr;
    return std::make_unique<Check_range_evaluator<decltype(access)>>(access, *minimum, *maximum);
  });
}

Node changed_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  // The reader goes unused: changed takes the evaluator's name alone.
  return value_function(call, evaluators, [](auto access, auto) -> Node {
    return std::make_unique<Changed_evaluator<decltype(access)>>(access);
  });
}

Node check_fact_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  const std::optional<std::string> name = next_parameter(call);
  const Recognition_data::Evaluator_base* evaluator =
      name ? find_evaluator(evaluators, *name) : nullptr;
  if (evaluator == nullptr)
    return nullptr;
  // emit_ recognizes this node by its type and turns it into a next_fact step, apart from the fact
  // step a bare name gets.
  return std::make_unique<Check_fact_evaluator>(*evaluator);
}

template <class E>
int bits_of(const std::string& text, const char* unknown)
{
  E value{};
  if (!Enums_converter::convert(text, value))
    throw std::runtime_error(unknown + text);
  return static_cast<int>(value);
}

Node check_key_init(Function_tokenizer& call, const Evaluators&)
{
  const std::optional<std::string> key = next_parameter(call);
  if (!key)
    return nullptr;
  // The first two keys are complete by themselves and are compared with true. The other two need a
  // second parameter, which is read only after the key is known to be one of them. An unknown key
  // rejects the rule quietly, an unknown stop or department name throws.
  if (*key == "keyLastRoad")
    return std::make_unique<Check_key_evaluator<Access_recognition_result_last_road>>(true);
  if (*key == "keyDestination")
    return std::make_unique<Check_key_evaluator<Access_recognition_result_destination>>(true);
  if (*key != "keyStopInfo" && *key != "keyDepartment")
    return nullptr;
  const std::optional<std::string> name = next_parameter(call);
  if (!name)
    return nullptr;
  if (*key == "keyStopInfo")
    return std::make_unique<Check_key_evaluator<Access_stop_info>>(
        bits_of<Recognition_result::Stop_type>(*name, "Unknown stop type: "));
  return std::make_unique<Check_key_evaluator<Access_department_type>>(
      bits_of<Recognition_result::Department_type>(*name, "Unknown department type: "));
}

Node check_turn_angle_evaluator_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  // The rule's text does not name these three evaluators, so they must already be in the list when
  // a rule with checkTurnAngle is compiled; without any one of them the rule is rejected.
  const auto* turn = find_evaluator(evaluators, Recognition_data::s_turn_angle_evaluator);
  const auto* curve = find_evaluator(evaluators, Recognition_data::s_curve_angle_evaluator);
  const auto* count = find_evaluator(evaluators, Recognition_data::s_records_count_evaluator);
  if (turn == nullptr || curve == nullptr || count == nullptr)
    return nullptr;
  const std::optional<std::string> minimum = next_parameter(call);
  // Stays empty when minimum is missing too, so the one test below covers both parameters.
  const std::optional<std::string> maximum = minimum ? next_parameter(call) : std::nullopt;
  if (!maximum)
    return nullptr;
  return std::make_unique<Check_turn_angle>(*turn, *curve, *count, double_of(*minimum),
                                            double_of(*maximum));
}

Node check_source_evaluator_init(Function_tokenizer& call, const Evaluators& evaluators)
{
  const auto* road_class = find_evaluator(evaluators, Recognition_data::s_road_class_evaluator);
  // Without a road class evaluator the rule is rejected quietly, and this comes before the
  // parameter is looked at. A missing or unknown parameter throws.
  if (road_class == nullptr)
    return nullptr;
  const std::optional<std::string> name = next_parameter(call);
  if (!name)
    throw std::runtime_error("Function 'checkSource' requires parameters.");
  Recognition_data::Source_type type{};
  if (!Enums_converter::convert(*name, type))
    throw std::runtime_error("Function 'checkSource' cannot recognize parameter '" + *name + "'.");
  return std::make_unique<Check_source>(*road_class, type);
}

using Initializer = Node (*)(Function_tokenizer&, const Evaluators&);

const std::vector<std::pair<std::string, Initializer>>& functions()
{
  // Built once, on the first call. A new rule function needs an entry here, spelled exactly as
  // rules write it, and an initializer that reads its own parameters from the call.
  static const std::vector<std::pair<std::string, Initializer>> table{
      {"changed", &changed_init},
      {"changedTo", &one_value_init<Changed_to_evaluator>},
      {"changedFrom", &one_value_init<Changed_from_evaluator>},
      {"checkKey", &check_key_init},
      {"checkRange", &check_range_init},
      {"checkValue", &one_value_init<Check_value_evaluator>},
      {"checkFact", &check_fact_init},
      {"checkTurnAngle", &check_turn_angle_evaluator_init},
      {"checkSource", &check_source_evaluator_init}};
  return table;
}

} // namespace

Directions_rule::Node Directions_rule::create_fact_evaluator_(const std::string& name,
                                                              const Evaluators& evaluators) const
{
  const Recognition_data::Evaluator_base* evaluator = find_evaluator(evaluators, name);
  if (evaluator == nullptr)
    return nullptr;
  return std::make_unique<Fact_evaluator>(*evaluator);
}

Directions_rule::Node Directions_rule::create_func_evaluator_(const std::string& text,
                                                              const Evaluators& evaluators) const
{
  Function_tokenizer call(text.begin(), text.end());
  // The first token of the call is the function's name. The initializer gets the same tokenizer,
  // so its first next_parameter gives the first parameter.
  if (!call.go_next())
    return nullptr;
  const std::string name = call.get_token_data();
  for (const auto& [function, initializer] : functions())
    if (function == name)
      return initializer(call, evaluators);
  return nullptr;
}

Check_turn_angle::Check_turn_angle(const Data_evaluator& turn_angle,
                                   const Data_evaluator& curve_angle,
                                   const Data_evaluator& records_count, double minimum,
                                   double maximum)
    : turn_angle_(turn_angle), curve_angle_(curve_angle), minimum_(minimum), maximum_(maximum)
{
  // The count is taken here, when the rule is compiled, and evaluate bounds its record indices by
  // this stored number.
  records_count.get_table_info(records_count_);
}

double Check_turn_angle::turn_(std::int32_t record) const
{
  double value = 0.0;
  turn_angle_.get_edge_info(record, value);
  return value;
}

double Check_turn_angle::curve_(std::int32_t record) const
{
  double value = 0.0;
  curve_angle_.get_edge_info(record, value);
  return value;
}

double Check_turn_angle::normalize_angle_(double angle)
{
  constexpr double full_circle = 360.0;
  // Brings the angle into 0 up to but not including 360: -90 becomes 270 and 725 becomes 5. The
  // order of the loops matters, since a tiny negative angle can round to exactly 360 in the first
  // and is brought to 0 by the second.
  while (angle < 0.0)
    angle += full_circle;
  while (angle >= full_circle)
    angle -= full_circle;
  return angle;
}

// Holds when the turn from one record to the other lies in the range and still does once the
// neighbouring angles are added, so a turn that the next bend undoes is not accepted.
bool Check_turn_angle::evaluate(const Context& c) const
{
  const std::int32_t from = c.from_index;
  const std::int32_t to = c.to_index;
  double sum = 0.0;
  // With from 2 and to 4 the sum is turn 3, curve 3 and turn 4, so angles of 40, 10 and 30 give
  // 80. When both records are the same, or to is past the leg, the sum stays 0 and is tested
  // against the range like any other.
  if (from + 1 <= to && to < records_count_) {
    for (std::int32_t i = from + 1; i <= to; ++i)
      sum += turn_(i) + curve_(i);
    // The curve along the last record is not part of the turn.
    sum -= curve_(to);
  }
  sum = normalize_angle_(sum);
  // Both bounds are inclusive and are compared with an angle from 0 to below 360. The range does
  // not wrap, so a minimum of 350 with a maximum of 10 accepts nothing.
  if (sum < minimum_ || sum > maximum_)
    return false;
  // In a leg of 10 records a to of 8 or more is answered by the sum alone. This also keeps the
  // read of turn to + 1 below within the leg.
  if (to + 1 >= records_count_ - 1)
    return true;
  // Adds the turn and curve of the from record and the turn after to; the curve of to stays left
  // out. The total is normalized again because it can cross 360: a sum of 350 with 20 more gives
  // 10, which fails a range of 340 to 359.
  const double extended = normalize_angle_(sum + turn_(from) + curve_(from) + turn_(to + 1));
  return minimum_ <= extended && extended <= maximum_;
}

bool Check_source::evaluate(const Context& c) const
{
  std::int32_t road_class = 0;
  // Only the record arrived at counts; from_index plays no part.
  road_class_.get_edge_info(c.to_index, road_class);
  using Source_type = Recognition_data::Source_type;
  // Codes outside the three ranges, such as 0 and 7 to 9, stay unknown and so match none of
  // streets, walkways and elevations.
  Source_type type = Source_type::unknown;
  if (road_class >= 1 && road_class <= 6)
    type = Source_type::streets;
  else if (road_class == 10 || road_class == 11)
    type = Source_type::walkways;
  else if (road_class >= 12 && road_class <= 15)
    type = Source_type::elevations;
  return type == type_;
}

} // namespace Trevan
} // namespace Wexo_ostrel
