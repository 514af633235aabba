// Parsing of label expressions into postfix tokens, and their evaluation.
// The grammar, loosest first: CONCAT, + and -, * and /, a parenthesised
// group or a signed operand, an operand. A sign applies to the operand that
// follows it (an operand, a group or another sign), so -1 + 2 is 1.
// Keywords are upper case and end where a name could not go on. Every
// recursion passes parse_parenthesis, which counts it against
// max_nesting_depth.
#include "labeling/label_expression.h"

#include "common/string_utils.h"
#include "label_expression_tokens.h"
#include "labeling/parsing_exception.h"
#include "parse_depth.h"
#include "text_chars.h"

#include <ostream>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

using E = Label_expression_;

// Recursive descent over the expression text, one method for each level of the grammar. Operands
// push their token as they are read and an operator pushes its own after its operands, so tokens_
// ends up in postfix order and needs no parentheses. Each step starts on a non-blank byte and
// skips the white space behind what it consumed. Errors leave as Parsing_exception.
class Parser {
public:
  enum Trailing_space : int { skip = 0, keep = 1 };

  Parser(const std::string& text, std::vector<std::unique_ptr<Token>>& tokens,
         std::set<std::string>& attributes)
      : text_(text), tokens_(tokens), attributes_(attributes)
  {
    // The steps skip only the white space after what they read, so leading blanks have to go here.
    skip_white_space();
  }

  // Also the entry for groups and arguments, which may hold a whole expression. 1 + 2 CONCAT 3
  // becomes 1 2 + 3 CONCAT, which gives the text 33.
  void parse_concat()
  {
    parse_plus_or_minus();
    while (attempt_match("CONCAT", skip)) {
      parse_plus_or_minus();
      tokens_.push_back(std::make_unique<Concat_token>());
    }
  }

private:
  // Pushing the operator right after its right operand makes a chain group from the left: 7 - 2 -
  // 1 becomes 7 2 - 1 -, which is 4.
  void parse_plus_or_minus()
  {
    parse_mulitply_and_divide();
    for (;;) {
      int op;
      if (attempt_match("+", keep))
        op = 0;
      else if (attempt_match("-", keep))
        op = 1;
      else
        return;
      skip_white_space();
      parse_mulitply_and_divide();
      tokens_.push_back(std::make_unique<Binary_operator_token>(op));
    }
  }

  void parse_mulitply_and_divide()
  {
    parse_parenthesis();
    for (;;) {
      int op;
      if (attempt_match("/", keep))
        op = 3;
      else if (attempt_match("*", keep))
        op = 2;
      else
        return;
      skip_white_space();
      parse_parenthesis();
      tokens_.push_back(std::make_unique<Binary_operator_token>(op));
    }
  }

  // A group adds no token of its own; the order of its contents is enough. (1 + 2) * 3 becomes 1 2
  // + 3 *.
  void parse_parenthesis()
  {
    Parse_depth_guard level(depth_, E::max_nesting_depth, E::nesting_too_deep);
    if (attempt_match("(", skip)) {
      parse_concat();
      skip_expected(')', E::missing_close_parenthesis);
    } else {
      parse_unary_operators();
    }
  }

  void parse_unary_operators()
  {
    int op;
    if (attempt_match("-", skip))
      op = 1;
    else if (attempt_match("+", skip))
      op = 0;
    else
      return atom();
    // Going back through parse_parenthesis rather than atom lets a sign precede a group or another
    // sign, and keeps a long row of signs under the depth limit. The sign binds tighter than *: -2
    // * 3 becomes 2, unary -, 3, *.
    parse_parenthesis();
    tokens_.push_back(std::make_unique<Unary_operator_token>(op));
  }

  void atom()
  {
    if (at_end())
      throw Parsing_exception(E::unexpected_end);
    const char c = text_[position_];
    if (c == '[')
      return parse_attribute();
    if (c == '"')
      return parse_string();
    if (is_digit_byte(c))
      return parse_number();
    if (attempt_match("UCASE", skip))
      return parse_case(std::make_unique<Ucase_token>());
    if (attempt_match("LCASE", skip))
      return parse_case(std::make_unique<Lcase_token>());
    if (attempt_match("NEWLINE", skip)) {
      tokens_.push_back(std::make_unique<Newline_token>());
      return;
    }
    if (attempt_match("ROUND", skip))
      return parse_two_arguments(std::make_unique<Round_token>());
    if (attempt_match("FORMATDATETIME", skip))
      return parse_two_arguments(std::make_unique<Format_data_time_token>());
    throw Parsing_exception(E::unknown_token);
  }

  // The token is pushed after its argument's tokens, so that it finds the argument's value on top
  // of the stack.
  void parse_case(std::unique_ptr<Token> token)
  {
    skip_expected('(', E::missing_open_parenthesis);
    parse_concat();
    tokens_.push_back(std::move(token));
    skip_expected(')', E::missing_close_parenthesis);
  }

  // ROUND and FORMATDATETIME.
  void parse_two_arguments(std::unique_ptr<Token> token)
  {
    // The second argument, digits or format, ends up on top of the stack; the tokens' apply pops
    // it first.
    skip_expected('(', E::missing_open_parenthesis);
    parse_concat();
    skip_expected(',', E::missing_comma);
    parse_concat();
    skip_expected(')', E::missing_close_parenthesis);
    tokens_.push_back(std::move(token));
  }

  // Everything up to the bracket belongs to the name, inner spaces and quotes included; only the
  // ends are trimmed, so [ NAME ] looks up NAME.
  void parse_attribute()
  {
    ++position_;
    const std::size_t start = position_;
    while (!at_end() && text_[position_] != ']')
      ++position_;
    std::string name = trim_space(text_.substr(start, position_ - start));
    // The loop stops only at a bracket or at the end of the text, so a failure here means the end.
    skip_expected(']', E::unexpected_end);
    // Inserted before the token takes the name: the move below would leave nothing dependable to
    // insert.
    attributes_.insert(name);
    tokens_.push_back(std::make_unique<Attribute_token>(std::move(name)));
  }

  // There is no escape, so a text cannot contain a double quote. Blanks inside the quotes are
  // kept.
  void parse_string()
  {
    ++position_;
    const std::size_t start = position_;
    while (!at_end() && text_[position_] != '"')
      ++position_;
    tokens_.push_back(std::make_unique<Value_token>(
        Map_renderer::Variant(text_.substr(start, position_ - start))));
    skip_expected('"', E::unterminated_string);
  }

  void parse_number()
  {
    const std::size_t start = position_;
    position_ = decimal_number_end(text_, position_);
    double value = 0.0;
    Common::String_utils::str_to_double(text_.data() + start, position_ - start, value);
    tokens_.push_back(std::make_unique<Value_token>(Map_renderer::Variant(value)));
    skip_white_space();
  }

  bool at_end() const { return position_ >= text_.size(); }

  void skip_white_space()
  {
    while (!at_end() && is_space_byte(text_[position_]))
      ++position_;
  }

  // Leaves position_ alone when it throws; the caller picks the error that fits what it was
  // reading.
  void skip_expected(char c, E::Parsing_error e)
  {
    if (at_end() || text_[position_] != c)
      throw Parsing_exception(e);
    ++position_;
    skip_white_space();
  }

  // A failed match does not move position_, so callers can try one word after another. At the end
  // of the text the comparison sees an empty piece and fails.
  bool attempt_match(const char* word, Trailing_space t)
  {
    const std::size_t n = std::char_traits<char>::length(word);
    if (text_.compare(position_, n, word) != 0)
      return false;
    // A keyword of letters ends where a name could not go on.
    const std::size_t end = position_ + n;
    // Only the word's last byte decides whether the check applies: + may touch its operand, while
    // NEWLINES is not NEWLINE.
    if (is_identifier_byte(word[n - 1]) && end < text_.size() && is_identifier_byte(text_[end]))
      return false;
    position_ = end;
    if (t != keep)
      skip_white_space();
    return true;
  }

  const std::string& text_;
  std::vector<std::unique_ptr<Token>>& tokens_;
  std::set<std::string>& attributes_;
  // Must not pass text_.size(): compare in attempt_match throws std::out_of_range for a start
  // beyond it.
  std::size_t position_ = 0;
  int depth_ = 0;
};

} // namespace

Label_expression_::Label_expression_() = default;
Label_expression_::Label_expression_(const std::string& text)
{
  set_expression(text);
}
Label_expression_::~Label_expression_() = default;

// Replaces all state derived from the former text before parsing, so an empty text leaves no
// tokens and no failure. A syntax error is not thrown to the caller but kept as parse_failed_.
void Label_expression_::set_expression(const std::string& text)
{
  expression_ = text;
  tokens_.clear();
  // Points into tokens_, so it may not outlive the clearing above.
  lone_attribute_ = nullptr;
  used_attributes_.clear();
  parse_failed_ = false;
  if (expression_.empty())
    return;
  try {
    Parser(expression_, tokens_, used_attributes_).parse_concat();
  } catch (const Parsing_exception&) {
    // Tokens and attribute names read before the error stay in place; eval_text tests the flag
    // before it touches the tokens.
    parse_failed_ = true;
  }
  // ([NAME]) qualifies too, as parentheses leave no token. The cast gives null for a lone constant
  // or NEWLINE.
  if (!parse_failed_ && tokens_.size() == 1)
    lone_attribute_ = dynamic_cast<const Attribute_token*>(tokens_.front().get());
}

// The result is a text even for arithmetic: 1 + 2 yields "3", not a number.
Map_renderer::Variant Label_expression_::eval(const Attribute_map& attributes) const
{
  return Map_renderer::Variant(eval_text(attributes));
}

std::string Label_expression_::eval_text(const Attribute_map& attributes) const
{
  if (parse_failed_ || tokens_.empty())
    return std::string();
  // A lone attribute, the usual label, is its value's text: no stack to
  // build for it.
  if (lone_attribute_)
    return lone_attribute_->label_text(attributes);
  Value_stack stack;
  // No token adds more than one entry, so the stack never grows past this.
  stack.reserve(tokens_.size());
  for (const auto& token : tokens_)
    token->apply(stack, attributes);
  // A complete parse leaves exactly one entry: operands add one, binary tokens turn two into one,
  // and the others replace what they read.
  return std::move(stack.back()).take_label_text();
}

const std::string* Label_expression_::lone_attribute() const
{
  return lone_attribute_ ? &lone_attribute_->name : nullptr;
}

// Gives the text eval_text would for this value. A string is swapped rather than copied, so value
// is left holding the former content of text.
void take_lone_attribute_text(Map_renderer::Variant& value, std::string& text)
{
  if (value.type() == Map_renderer::Variant::kind_string)
    std::swap(value.string_for_writing(), text);
  else
    text = Attribute_token::non_text_label_text(value);
}

bool Label_expression_::attribute_used(const std::string& name) const
{
  return used_attributes_.count(name) != 0;
}

// Compares the source texts, so 1+2 and 1 + 2 differ although they evaluate alike.
bool Label_expression_::operator==(const Label_expression& other) const
{
  return expression_ == other.get_expression();
}

std::ostream& operator<<(std::ostream& out, const Label_expression_& e)
{
  return out << e.get_expression();
}

} // namespace Labeling
} // namespace Wexo_ostrel
