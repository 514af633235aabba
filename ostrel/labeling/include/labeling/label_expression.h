// Label expressions build a label's text from a feature's attributes:
// [NAME] CONCAT NEWLINE CONCAT ROUND([ELEV], 1). The text is parsed once
// into postfix tokens and evaluated per feature with a value stack; it
// always yields text. A syntax error leaves the expression empty (and the
// label class that holds it invalid), never an exception.
//
// Threading: eval only reads, so several threads may evaluate one
// expression; set_expression must not run meanwhile.
#pragma once

#include "labeling/attribute_map.h"
#include "map_renderer/variant.h"

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Token;
class Attribute_token;

class Label_expression {
public:
  virtual ~Label_expression() = default;

  // A string Variant; the empty text for an empty or failed expression.
  // Conversion errors (an attribute text that is not a number used in
  // arithmetic) leave as std::runtime_error.
  virtual Map_renderer::Variant eval(const Attribute_map& attributes) const = 0;
  // The text of eval, for callers that keep only the text.
  virtual std::string eval_text(const Attribute_map& attributes) const
  {
    return eval(attributes).value_as_string();
  }
  // The attribute an expression of one attribute alone names, so that a
  // caller filling the attributes row after row can take the text straight
  // from that value with take_lone_attribute_text; null for any other
  // expression.
  virtual const std::string* lone_attribute() const { return nullptr; }
  virtual const std::string& get_expression() const = 0;
  // No text, or a text that failed to parse.
  virtual bool empty() const = 0;
  virtual bool attribute_used(const std::string& name) const = 0;
  virtual const std::set<std::string>& attributes_used() const = 0;
  // Same text, byte for byte.
  virtual bool operator==(const Label_expression& other) const = 0;
};

class Label_expression_ : public Label_expression {
public:
  // Error codes of a failed parse.
  enum Parsing_error : int {
    missing_open_parenthesis = 0,
    missing_close_parenthesis = 1,
    unterminated_string = 2,
    unexpected_end = 3,
    missing_comma = 4,
    unknown_token = 5,
    // Parentheses, signs and keyword calls nested deeper than
    // max_nesting_depth: refused before the parser's recursion could
    // exhaust the stack of the thread parsing a service's label class.
    nesting_too_deep = 6
  };
  static constexpr int max_nesting_depth = 256;

  Label_expression_();
  explicit Label_expression_(const std::string& text);
  ~Label_expression_() override;
  // The owner copies the text and sets it again.
  Label_expression_(const Label_expression_&) = delete;
  Label_expression_& operator=(const Label_expression_&) = delete;

  void set_expression(const std::string& text);

  Map_renderer::Variant eval(const Attribute_map& attributes) const override;
  std::string eval_text(const Attribute_map& attributes) const override;
  const std::string* lone_attribute() const override;
  const std::string& get_expression() const override { return expression_; }
  bool empty() const override { return expression_.empty() || parse_failed_; }
  bool attribute_used(const std::string& name) const override;
  const std::set<std::string>& attributes_used() const override { return used_attributes_; }
  bool operator==(const Label_expression& other) const override;

private:
  std::string expression_;
  std::set<std::string> used_attributes_;
  bool parse_failed_ = false;
  std::vector<std::unique_ptr<Token>> tokens_;
  // The one token of an expression that names a single attribute.
  const Attribute_token* lone_attribute_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Label_expression_& e);

// Puts into `text` what eval_text gives for an expression of one attribute
// holding `value`. A text value trades storage with `text` instead of being
// copied: `value` is left holding some text, and is meant to be refilled
// before it is read again.
void take_lone_attribute_text(Map_renderer::Variant& value, std::string& text);

// Whole doubles within 32 bits print as integers (5, never 5.0); every
// other value as Variant::value_as_string writes it.
std::string variant_to_string(const Map_renderer::Variant& v);
// Fixed-point with precision digits after the point (6 when negative,
// at most 100); the integer forms write the plain integer.
std::string num_to_string_limit_precision(double value, int precision);
std::string num_to_string_limit_precision(int value, int precision);
std::string num_to_string_limit_precision(unsigned int value, int precision);
// Every M not part of a % specifier becomes %m.
void convert_single_month_to_c_format(std::string& format);
// The strftime format of a FORMATDATETIME pattern: d/M/yyyy gives
// %d/%m/%Y; a pattern that holds % is taken as written.
std::string date_format_to_c_format(const std::string& format);
// A date (milliseconds since 1970, the unit of the map core's date values)
// in the local time zone with a format of date_format_to_c_format. Only the
// specifiers that conversion produces are honoured, any other is written
// as it stands; an output longer than 4 KiB gives the empty text.
std::string format_date_time(double milliseconds, const std::string& c_format);

} // namespace Labeling
} // namespace Wexo_ostrel
