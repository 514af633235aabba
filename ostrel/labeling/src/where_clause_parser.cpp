// The where clause grammar. Every operation throws Parsing_exception with a
// status on a syntax error; parse catches it. Alphabetic keywords must end
// where a bare name could not go on, so that names such as NOTES or
// ORDER_NO are read as names and not as a keyword followed by the rest.
#include "where_clause_parser.h"

#include "common/string_utils.h"
#include "labeling/parsing_exception.h"
#include "parse_depth.h"
#include "text_chars.h"

#include <algorithm>
#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// The matching branch for each entry is in make_compare_node, where an operator without one falls
// through to less_equal; a new entry here needs a branch there too.
const std::vector<std::string>& compare_operators()
{
  // Longer operators first, so that they win over their prefixes.
  static const std::vector<std::string> ops = {">=", "<=", "<>", "=", "<", ">"};
  return ops;
}

// These bytes end a bare name even without white space, so a-b reads as a minus b and a name
// holding such a byte has to be written in double quotes or brackets. A point is not among them:
// road.name is one name.
bool is_delimiter(char c)
{
  switch (c) {
  case '<':
  case '>':
  case '"':
  case '[':
  case ']':
  case '+':
  case '-':
  case '(':
  case ')':
  case '*':
  case '/':
  case '=':
  case '!':
  case ',':
    return true;
  default:
    return false;
  }
}

// The number of nodes on the longest path from the root down, counted with
// a stack of its own: the tree may be far deeper than the parser's
// recursion (a chain of thousands of ORs is one loop).
int tree_depth(const Where_clause_node& root)
{
  // A single node counts as 1, a OR b as 2 and a OR b OR c as 3, since each further OR puts the
  // tree so far under a new root.
  int deepest = 0;
  std::vector<std::pair<const Where_clause_node*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    // Taken by value, because pop_back destroys the entry and the loop below may reallocate the
    // vector.
    const auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (const auto& child : node->children)
      pending.emplace_back(child.get(), depth + 1);
  }
  return deepest;
}

} // namespace

Where_clause_parser_AST::Where_clause_parser_AST(const std::string& text,
                                                 std::set<std::string>& attribute_names)
    : text_(text), attribute_names_(attribute_names)
{
}

// Returns a tree in every case, never null, because Where_clause::eval dereferences the root
// without a check. An empty text or a syntax error gives the constant 1, and only the status tells
// these apart from a real clause.
std::unique_ptr<Where_clause_node>
Where_clause_parser_AST::parse(Where_clause::Parsing_status& status)
{
  status = Where_clause::none;
  // Comes before the test for an empty text, so that an empty clause also drops the names gathered
  // earlier. Names read before a syntax error stay in the set.
  reset();
  if (text_.empty()) {
    status = Where_clause::empty;
    return std::make_unique<Value_node>(Map_renderer::Variant(1));
  }
  // A text of nothing but white space is not the empty case: it gets here, and atom reports
  // unexpected_end.
  try {
    skip_white_space();
    status = Where_clause::ok;
    Node root = parse_or();
    // The depth guards in atom and parse_function see only parentheses and calls, while operator
    // chains deepen the tree inside a loop. Evaluation recurses once per tree level, so the
    // finished tree has to be measured as well.
    if (tree_depth(*root) > Where_clause::max_tree_depth)
      throw Parsing_exception(Where_clause::nesting_too_deep);
    return root;
  } catch (const Parsing_exception& e) {
    status = static_cast<Where_clause::Parsing_status>(e.status);
    return std::make_unique<Value_node>(Map_renderer::Variant(1));
  }
}

// The order of the children is fixed: evaluation reads the left operand as child 0, and that
// operand alone decides between text and number handling.
Where_clause_parser_AST::Node Where_clause_parser_AST::make_binary(Node node, Node left, Node right)
{
  node->children.push_back(std::move(left));
  node->children.push_back(std::move(right));
  return node;
}

// Serves the prefix NOT as well as NOT BETWEEN, IS NOT NULL, NOT IN and NOT LIKE, so those nodes
// need no negated form of their own.
Where_clause_parser_AST::Node Where_clause_parser_AST::make_not(Node inner)
{
  auto n = std::make_unique<Not_node>();
  n->children.push_back(std::move(inner));
  return n;
}

// Loosest level of the grammar. Each level calls the next tighter one for its operands: or, and,
// not, between, is, in, like, compare, add, multiply, atom. So a = 1 OR b = 2 AND c = 3 becomes
// Or(a = 1, And(b = 2, c = 3)).
Where_clause_parser_AST::Node Where_clause_parser_AST::parse_or()
{
  Node left = parse_and();
  while (attempt_match("OR", skip))
    left = make_binary(std::make_unique<Or_node>(), std::move(left), parse_and());
  return left;
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_and()
{
  Node left = parse_not();
  while (attempt_match("AND", skip))
    left = make_binary(std::make_unique<And_node>(), std::move(left), parse_not());
  return left;
}

// The operand is everything tighter than AND: NOT a = 1 AND b = 2 negates only a = 1.
Where_clause_parser_AST::Node Where_clause_parser_AST::parse_not()
{
  if (attempt_match("NOT", skip))
    return make_not(parse_between());
  return parse_between();
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_between()
{
  Node tested = parse_is();
  // A NOT read here may belong to another level, so it is given back unless BETWEEN follows. In a
  // NOT BETWEEN 1 AND 5, parse_like and parse_in each take the NOT, miss their own keyword and
  // rewind, and this level then finds it again.
  const std::size_t before_not = position_;
  const bool negated = attempt_match("NOT", skip);
  if (!attempt_match("BETWEEN", skip)) {
    position_ = before_not;
    return tested;
  }
  // The bounds are parsed below the level of parse_and, which leaves the AND between them for this
  // method. In x BETWEEN 1 AND 5 AND y = 2 the first AND separates the bounds and the second is
  // left to parse_and.
  Node lower = parse_is();
  skip_expected(std::string("AND"), Where_clause::missing_and);
  Node upper = parse_is();
  auto between = std::make_unique<Between_node>();
  between->children.push_back(std::move(tested));
  between->children.push_back(std::move(lower));
  between->children.push_back(std::move(upper));
  return negated ? make_not(std::move(between)) : std::move(between);
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_is()
{
  Node tested = parse_in();
  if (!attempt_match("IS", skip))
    return tested;
  // No rewind is needed here: once IS has matched, only NULL or NOT NULL may follow, and anything
  // else is an error.
  const bool negated = attempt_match("NOT", skip);
  skip_expected(std::string("NULL"), Where_clause::missing_null);
  auto is_null = std::make_unique<Is_null_node>();
  is_null->children.push_back(std::move(tested));
  return negated ? make_not(std::move(is_null)) : std::move(is_null);
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_in()
{
  Node tested = parse_like();
  const std::size_t before_not = position_;
  const bool negated = attempt_match("NOT", skip);
  if (!attempt_match("IN", skip)) {
    position_ = before_not;
    return tested;
  }
  skip_expected('(', Where_clause::missing_open_parenthesis);
  auto in = std::make_unique<In_node>();
  // The tested value must be child 0, as In_node compares it with the children from 1 on. The list
  // items are atoms, so a computed item needs its own parentheses, as in (1, (2 + 3)).
  in->children.push_back(std::move(tested));
  in->children.push_back(atom());
  while (attempt_match(",", skip))
    in->children.push_back(atom());
  skip_expected(')', Where_clause::missing_close_parenthesis);
  return negated ? make_not(std::move(in)) : std::move(in);
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_like()
{
  Node tested = parse_compare();
  const std::size_t before_not = position_;
  const bool negated = attempt_match("NOT", skip);
  if (!attempt_match("LIKE", skip)) {
    position_ = before_not;
    return tested;
  }
  auto like = std::make_unique<Like_node>();
  like->children.push_back(std::move(tested));
  like->children.push_back(atom());
  if (attempt_match("ESCAPE", skip)) {
    skip_white_space();
    skip_expected('\'', Where_clause::missing_escape_quote);
    if (at_end())
      throw Parsing_exception(Where_clause::unexpected_end);
    // The escape is a single byte; a longer one such as 'ab' fails at the closing quote with
    // missing_escape_quote.
    like->escape = text_[position_++];
    like->has_escape = true;
    skip_expected('\'', Where_clause::missing_escape_quote);
  }
  return negated ? make_not(std::move(like)) : std::move(like);
}

Where_clause_parser_AST::Node Where_clause_parser_AST::make_compare_node(const std::string& op,
                                                                         Node left, Node right)
{
  // The starting value stands for "<=", the one operator of the list that has no branch below.
  Compare_node::Compare_type type = Compare_node::less_equal;
  if (op == "=")
    type = Compare_node::equal;
  else if (op == ">")
    type = Compare_node::greater;
  else if (op == "<")
    type = Compare_node::less;
  else if (op == "<>")
    type = Compare_node::not_equal;
  else if (op == ">=")
    type = Compare_node::greater_equal;
  return make_binary(std::make_unique<Compare_node>(type), std::move(left), std::move(right));
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_compare()
{
  Node left = parse_add_or_minus();
  std::string op;
  // Comparisons chain to the left: a < b < c compares the outcome of a < b with c.
  while (attempt_match_any(compare_operators(), op, skip))
    left = make_compare_node(op, std::move(left), parse_add_or_minus());
  return left;
}

// The loop makes the operators left associative: 10 - 4 - 3 becomes Sub(Sub(10, 4), 3), which is
// 3, where recursion on the right would give 9. White space after the sign is skipped by atom.
Where_clause_parser_AST::Node Where_clause_parser_AST::parse_add_or_minus()
{
  Node left = parse_mult_or_divide();
  for (;;) {
    if (next_char_is('+')) {
      ++position_;
      left = make_binary(std::make_unique<Add_node>(), std::move(left), parse_mult_or_divide());
    } else if (next_char_is('-')) {
      ++position_;
      left = make_binary(std::make_unique<Sub_node>(), std::move(left), parse_mult_or_divide());
    } else {
      return left;
    }
  }
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_mult_or_divide()
{
  Node left = atom();
  for (;;) {
    if (next_char_is('*')) {
      ++position_;
      left = make_binary(std::make_unique<Mult_node>(), std::move(left), atom());
    } else if (next_char_is('/')) {
      ++position_;
      left = make_binary(std::make_unique<Divide_node>(), std::move(left), atom());
    } else {
      return left;
    }
  }
}

// Reads one operand and skips the white space on both sides of it. The operator tests in the
// callers look at the current byte only, so they depend on that trailing skip.
Where_clause_parser_AST::Node Where_clause_parser_AST::atom()
{
  skip_white_space();
  if (at_end())
    throw Parsing_exception(Where_clause::unexpected_end);
  Node node;
  const char c = text_[position_];
  if (c == '"') {
    node = parse_attribute('"');
  } else if (c == '[') {
    node = parse_attribute(']');
  } else if (c == '\'') {
    node = parse_string();
  } else if (is_digit_byte(c)) {
    node = parse_number();
  } else if (c == '(') {
    // Each parenthesis re-enters the whole chain from parse_or down, so the guard has to stay
    // alive until the inner expression is read.
    Parse_depth_guard level(depth_, Where_clause::max_nesting_depth,
                            Where_clause::nesting_too_deep);
    skip_expected('(', Where_clause::missing_open_parenthesis);
    node = parse_or();
    skip_expected(')', Where_clause::missing_close_parenthesis);
  } else {
    node = parse_attribute_identifier();
    // parse_attribute_identifier has already skipped white space, so f (x) is a call too. A
    // function's name is not added to the attribute names.
    if (next_char_is('('))
      node = parse_function(std::move(node));
    else
      attribute_names_.insert(static_cast<Attribute_node&>(*node).name);
  }
  skip_white_space();
  return node;
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_function(Node name)
{
  // Set before the arguments are read; set_expression passes it on, and Where_clause::eval then
  // throws instead of evaluating the call.
  saw_function_ = true;
  Parse_depth_guard level(depth_, Where_clause::max_nesting_depth, Where_clause::nesting_too_deep);
  auto call = std::make_unique<Function_call_node>();
  // Child 0 is the name and the arguments follow it; f() leaves the name as the only child.
  call->children.push_back(std::move(name));
  skip_expected('(', Where_clause::missing_open_parenthesis);
  skip_white_space();
  if (!attempt_match(")", skip)) {
    do {
      call->children.push_back(parse_or());
    } while (attempt_match(",", skip));
    skip_expected(')', Where_clause::missing_close_parenthesis);
  }
  return call;
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_attribute_identifier()
{
  const std::size_t start = position_;
  while (!at_end() && !is_space_byte(text_[position_]) && !is_delimiter(text_[position_]))
    ++position_;
  std::string name = trim_space(text_.substr(start, position_ - start));
  skip_white_space();
  return std::make_unique<Attribute_node>(std::move(name));
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_attribute(char closing)
{
  ++position_;
  std::string name = trim_space(get_until(closing));
  skip_expected(closing, Where_clause::unexpected_end);
  // Must precede the next line, which moves the name away.
  attribute_names_.insert(name);
  return std::make_unique<Attribute_node>(std::move(name));
}

Where_clause_parser_AST::Node Where_clause_parser_AST::parse_number()
{
  const std::size_t start = position_;
  position_ = decimal_number_end(text_, position_);
  double value = 0.0;
  Common::String_utils::str_to_double(text_.data() + start, position_ - start, value);
  skip_white_space();
  return std::make_unique<Value_node>(Map_renderer::Variant(value));
}

// White space inside the quotes is kept, while parse_attribute trims its names. The text ends at
// the next single quote, and a doubled quote is not read as an escaped one.
Where_clause_parser_AST::Node Where_clause_parser_AST::parse_string()
{
  ++position_;
  std::string value = get_until('\'');
  skip_expected('\'', Where_clause::unterminated_string);
  return std::make_unique<Value_node>(Map_renderer::Variant(std::move(value)));
}

bool Where_clause_parser_AST::next_char_is(char c) const
{
  return !at_end() && text_[position_] == c;
}

void Where_clause_parser_AST::skip_white_space()
{
  while (!at_end() && is_space_byte(text_[position_]))
    ++position_;
}

void Where_clause_parser_AST::skip_expected(char c, Where_clause::Parsing_status s)
{
  if (!next_char_is(c))
    throw Parsing_exception(s);
  ++position_;
  skip_white_space();
}

void Where_clause_parser_AST::skip_expected(const std::string& word, Where_clause::Parsing_status s)
{
  if (!attempt_match(word, skip))
    throw Parsing_exception(s);
}

// Matches without regard to ASCII case at the current position, which must already be past any
// white space. On failure the position is unchanged, so callers can try one word after another.
bool Where_clause_parser_AST::attempt_match(const std::string& word, Trailing_space t)
{
  // The position never exceeds the size, so this unsigned difference cannot wrap.
  if (text_.size() - position_ < word.size())
    return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (ascii_upper(text_[position_ + i]) != ascii_upper(word[i]))
      return false;
  // Operators end in a byte that no name can hold, so the name test below does not apply to them
  // and a>=5 needs no space.
  const std::size_t end = position_ + word.size();
  // A word of letters is a keyword only where a name would end.
  if (!word.empty() && is_identifier_byte(word.back()) && end < text_.size() &&
      is_identifier_byte(text_[end]))
    return false;
  position_ = end;
  if (t != keep)
    skip_white_space();
  return true;
}

bool Where_clause_parser_AST::attempt_match_any(const std::vector<std::string>& words,
                                                std::string& matched, Trailing_space t)
{
  for (const std::string& w : words)
    if (attempt_match(w, t)) {
      matched = w;
      return true;
    }
  return false;
}

// Stops in front of c without consuming it. If c is missing, the rest of the text is returned and
// the position is at the end, so the caller's skip_expected throws.
std::string Where_clause_parser_AST::get_until(char c)
{
  const std::size_t start = position_;
  const std::size_t end = text_.find(c, position_);
  position_ = end == std::string::npos ? text_.size() : end;
  return text_.substr(start, position_ - start);
}

void Where_clause_parser_AST::reset()
{
  attribute_names_.clear();
  position_ = 0;
}

} // namespace Labeling
} // namespace Wexo_ostrel
