// The rule and call tokenizers: two small state machines over one scanner.
// The rule's state says whether an operand or an operator comes next; the
// flags refuse what the states alone would let through ("()", "Not Not ",
// a ")" with no group open, a rule ending on a keyword).
#include "directions_rule_tokenizer.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

// Every malformed rule or call ends here, so callers may treat a return from a check as success.
[[noreturn]] void fail()
{
  throw std::runtime_error("Unexpected rule error.");
}

// The trailing blank is part of each keyword: "@A And(" is refused, and "Not(x)" scans as a call
// of a function named Not.
const std::string or_keyword = "Or ";
const std::string and_keyword = "And ";
const std::string not_keyword = "Not ";

} // namespace

Directions_rule_tokenizer::Tokenizer::Tokenizer(Iterator begin, Iterator end)
    : ctype_(nullptr), current_(begin), token_begin_(begin), token_end_(begin), end_(end)
{
  // The facet belongs to locale_, which the object keeps so that this pointer stays valid while it
  // scans.
  ctype_ = &std::use_facet<std::ctype<char>>(locale_);
}

void Directions_rule_tokenizer::Tokenizer::skip_spaces()
{
  while (current_ != end_ && *current_ == ' ')
    ++current_;
}

// Leaves the recorded token range alone, so after "(" or "," is consumed get_token_data still
// gives the name or parameter before it.
bool Directions_rule_tokenizer::Tokenizer::process_char(char c)
{
  if (current_ == end_ || *current_ != c)
    return false;
  ++current_;
  return true;
}

bool Directions_rule_tokenizer::Tokenizer::process_string(const std::string& text)
{
  // The length is compared first, because std::equal would otherwise read past end_ on a short
  // remainder.
  if (static_cast<std::size_t>(end_ - current_) < text.size() ||
      !std::equal(text.begin(), text.end(), current_))
    return false;
  token_begin_ = current_;
  current_ += static_cast<std::ptrdiff_t>(text.size());
  token_end_ = current_;
  return true;
}

// An identifier starts with a letter and goes on with letters, digits and underscores. Moving
// nothing itself, it lets a caller look ahead before committing.
Directions_rule_tokenizer::Iterator
Directions_rule_tokenizer::Tokenizer::identifier_end_(Iterator position) const
{
  if (position == end_ || !is_letter_(*position))
    return position;
  ++position;
  while (position != end_ && is_name_char_(*position))
    ++position;
  return position;
}

bool Directions_rule_tokenizer::Tokenizer::process_identifier()
{
  const Iterator end = identifier_end_(current_);
  if (end == current_)
    return false;
  token_begin_ = current_;
  token_end_ = current_ = end;
  return true;
}

// Unlike an identifier, a parameter may start with a digit, so "2" is accepted while "_x" is not.
bool Directions_rule_tokenizer::Tokenizer::process_parameter()
{
  if (current_ == end_ || !(is_letter_(*current_) || is_digit_(*current_)))
    return false;
  Iterator position = current_ + 1;
  while (position != end_ && (is_name_char_(*position) || *position == '.'))
    ++position;
  token_begin_ = current_;
  token_end_ = current_ = position;
  return true;
}

// Takes the call as one token, closing parenthesis included, and moves current_ only on success.
// The order of commas is not checked here: "f(,)" passes and is refused when Function_tokenizer
// splits it.
bool Directions_rule_tokenizer::Tokenizer::process_function_call()
{
  Iterator position = identifier_end_(current_);
  if (position == current_ || position == end_ || *position != '(')
    return false;
  // Only names, blanks and commas between the parentheses: no nested call,
  // no sign, no decimal point.
  for (++position; position != end_ && *position != ')'; ++position) {
    const char c = *position;
    if (!(is_name_char_(c) || c == ' ' || c == ','))
      return false;
  }
  if (position == end_)
    return false;
  token_begin_ = current_;
  token_end_ = current_ = position + 1;
  return true;
}

Directions_rule_tokenizer::Directions_rule_tokenizer(Iterator begin, Iterator end)
    : tokenizer_(begin, end)
{
}

bool Directions_rule_tokenizer::go_next()
{
  tokenizer_.skip_spaces();
  if (tokenizer_.is_EOS()) {
    // True from the start, so an empty or blank rule throws, as does one ending in "And ".
    if (operand_expected_)
      fail();
    chk_level_();
    return false;
  }
  // Cleared before the state runs, because the state sets it again when its token needs an operand
  // after it. An open parenthesis does not set it; chk_level_ catches a rule that stops there.
  operand_expected_ = false;
  (this->*state_)();
  return true;
}

void Directions_rule_tokenizer::go_left_()
{
  // The state stays as it is, so another "(", a Not or an operand may follow.
  if (tokenizer_.process_char('(')) {
    set_token_type_(eDRTOpenBracket);
    inc_level_();
    return;
  }
  go_expression_();
}

void Directions_rule_tokenizer::go_expression_()
{
  if (tokenizer_.process_char('@')) {
    if (!tokenizer_.process_identifier())
      fail();
    set_token_type_(eDRTFact);
    open_allowed_ = just_opened_ = false;
    state_ = &Directions_rule_tokenizer::go_right_;
  } else if (tokenizer_.process_string(not_keyword)) {
    // token_type_ still holds the previous token here. "Not Not @A" is refused, but "Not (Not @A)"
    // passes because the parenthesis comes between.
    if (token_type_ == eDRTNot)
      fail();
    set_token_type_(eDRTNot);
    operand_expected_ = open_allowed_ = true;
    just_opened_ = false;
  } else if (tokenizer_.process_function_call()) {
    set_token_type_(eDRTFunction);
    open_allowed_ = just_opened_ = false;
    state_ = &Directions_rule_tokenizer::go_right_;
  } else {
    fail();
  }
}

void Directions_rule_tokenizer::go_right_()
{
  if (tokenizer_.process_string(or_keyword))
    set_token_type_(eDRTOr);
  else if (tokenizer_.process_string(and_keyword))
    set_token_type_(eDRTAnd);
  else if (tokenizer_.process_char(')')) {
    // The state is kept, so after ")" comes another ")", an operator or the end of the rule.
    set_token_type_(eDRTCloseBracket);
    dec_level_();
    return;
  } else
    fail();
  open_allowed_ = operand_expected_ = true;
  state_ = &Directions_rule_tokenizer::go_left_;
}

void Directions_rule_tokenizer::inc_level_()
{
  if (!open_allowed_)
    fail();
  just_opened_ = true;
  ++level_;
}

void Directions_rule_tokenizer::dec_level_()
{
  // In "@A)" the level is still 0 when ")" is read, so the rule is refused.
  if (just_opened_ || level_ <= 0)
    fail();
  open_allowed_ = false;
  --level_;
}

void Directions_rule_tokenizer::chk_level_() const
{
  if (level_ != 0)
    fail();
}

Directions_rule_tokenizer::Function_tokenizer::Function_tokenizer(Iterator begin, Iterator end)
    : tokenizer_(begin, end)
{
}

// Reading ")" yields no token: the answer is false, and type and text remain those of the last
// token. For "f()" the name is the only true answer.
bool Directions_rule_tokenizer::Function_tokenizer::go_next()
{
  if (finished_)
    return false;
  if (tokenizer_.is_EOS()) {
    if (more_expected_)
      fail();
    return false;
  }
  more_expected_ = false;
  (this->*state_)();
  return !finished_;
}

void Directions_rule_tokenizer::Function_tokenizer::go_identifier_()
{
  if (!tokenizer_.process_identifier() || !tokenizer_.process_char('('))
    fail();
  set_token_type_(eDRTFunctionName);
  // Opens the list for a first parameter; a parameter with no comma after it closes it again.
  list_closed_ = false;
  state_ = &Function_tokenizer::go_parameter_;
}

// Reads a parameter together with the comma after it. In "f(a, b)" a sets after_comma_, b closes
// the list and the next call takes ")". "f(a b)" fails at b because the list is closed, and
// "f(a,)" fails at ")" because a comma came last.
void Directions_rule_tokenizer::Function_tokenizer::go_parameter_()
{
  tokenizer_.skip_spaces();
  if (tokenizer_.process_parameter()) {
    if (list_closed_)
      fail();
    after_comma_ = false;
    tokenizer_.skip_spaces();
    if (tokenizer_.process_char(','))
      more_expected_ = after_comma_ = true;
    else
      list_closed_ = true;
    set_token_type_(eDRTParameter);
    return;
  }
  if (!tokenizer_.process_char(')') || after_comma_)
    fail();
  finished_ = true;
}

} // namespace Trevan
} // namespace Wexo_ostrel
