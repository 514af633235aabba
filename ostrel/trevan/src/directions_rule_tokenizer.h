// Splits a directions rule ("@NameChanged And Not checkValue(ROADGROUP,
// wexoRCHighway)") into its facts, calls, parentheses and keywords, and a
// call into its name and parameters, checking the form as it goes. The
// tokens carry no meaning here: the directions rule orders them and looks
// the names up.
//
// Blanks are spaces only; letters and digits are those of the global
// locale when the tokenizer is made. Any malformed rule or call throws
// std::runtime_error "Unexpected rule error.". A tokenizer reads its text
// once, forward; the text must outlive it.
#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace Wexo_ostrel {
namespace Trevan {

class Directions_rule_tokenizer {
public:
  using Iterator = std::string::const_iterator;

  enum Token_type : std::int32_t {
    eDRTNone = 0,
    eDRTOpenBracket = 1,
    eDRTCloseBracket = 2,
    eDRTOr = 3,
    eDRTAnd = 4,
    eDRTNot = 5,
    eDRTFunction = 6,     // a whole call, name to ")"
    eDRTFunctionName = 7, // from a Function_tokenizer
    eDRTParameter = 8,    // from a Function_tokenizer
    eDRTFact = 9          // "@" and a name; the text is the name
  };

  // The scanner under both tokenizers: a failed scan leaves the position
  // where it was; the recorded range is the last scanned token's.
  class Tokenizer {
  public:
    Tokenizer(Iterator begin, Iterator end);

    bool is_EOS() const { return current_ == end_; }
    void skip_spaces();
    bool process_char(char c);
    bool process_string(const std::string& text);
    bool process_identifier();
    bool process_parameter();
    bool process_function_call();
    std::string get_token_data() const { return std::string(token_begin_, token_end_); }

  private:
    bool is_letter_(char c) const { return ctype_->is(std::ctype_base::alpha, c); }
    bool is_digit_(char c) const { return ctype_->is(std::ctype_base::digit, c); }
    bool is_name_char_(char c) const { return is_letter_(c) || is_digit_(c) || c == '_'; }
    // Moves over an identifier from position; returns where it ends
    // (position itself when none starts there).
    Iterator identifier_end_(Iterator position) const;

    std::locale locale_;
    const std::ctype<char>* ctype_;
    Iterator current_;
    Iterator token_begin_;
    Iterator token_end_;
    Iterator end_;
  };

  // Splits the text of one call token into its name and parameters.
  class Function_tokenizer {
  public:
    Function_tokenizer(Iterator begin, Iterator end);

    // The name first, then one parameter per call; false once ")" is read.
    bool go_next();
    Token_type get_token_type() const { return token_type_; }
    std::string get_token_data() const { return tokenizer_.get_token_data(); }

  private:
    void go_identifier_();
    void go_parameter_();
    void set_token_type_(Token_type type) { token_type_ = type; }

    bool more_expected_ = true;
    bool after_comma_ = false;
    bool list_closed_ = true;
    bool finished_ = false;
    void (Function_tokenizer::*state_)() = &Function_tokenizer::go_identifier_;
    Tokenizer tokenizer_;
    Token_type token_type_ = eDRTNone;
  };

  Directions_rule_tokenizer(Iterator begin, Iterator end);

  // Reads the next token: false at the regular end of the rule.
  bool go_next();
  Token_type get_token_type() const { return token_type_; }
  // The text of the last call or fact.
  std::string get_token_data() const { return tokenizer_.get_token_data(); }

private:
  void go_left_();
  void go_right_();
  void go_expression_();
  void inc_level_();
  void dec_level_();
  void chk_level_() const;
  void set_token_type_(Token_type type) { token_type_ = type; }

  bool just_opened_ = true;
  bool operand_expected_ = true;
  bool open_allowed_ = true;
  std::int32_t level_ = 0;
  Token_type token_type_ = eDRTNone;
  void (Directions_rule_tokenizer::*state_)() = &Directions_rule_tokenizer::go_left_;
  Tokenizer tokenizer_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
