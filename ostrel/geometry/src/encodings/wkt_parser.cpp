// The WKT grammar as a stack of states. Every state that skips white space
// expects more text, so a truncated text always ends in an exception rather
// than in a read past its end.
#include "encodings/wkt_parser.h"

#include "common/string_utils.h"
#include "geometry/geometry_exception.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

void WKT_parser::fail_()
{
  throw_invalid_argument_exception("");
}

void WKT_parser::reset_parser(std::shared_ptr<const std::string> text)
{
  m_text = std::move(text);
  reset_();
}

void WKT_parser::reset_()
{
  m_stack.clear();
  // accept_ lies at the bottom and does not pop itself, so once the geometry is finished further
  // calls of next_token keep returning end.
  push_(&WKT_parser::accept_);
  push_(&WKT_parser::geometry_);
  m_position = 0;
  m_token_start = static_cast<std::size_t>(-1);
  m_token = end;
  m_has_z = m_has_m = m_in_collection = m_dimension_known = m_nan = false;
  m_inf = 0;
}

void WKT_parser::run_top_()
{
  // The state is copied out first, because running it pops or pushes entries of the very vector it
  // came from.
  State s = m_stack.back();
  (this->*s)();
}

std::uint32_t WKT_parser::next_token()
{
  // A default-constructed parser has neither text nor states, and reset_parser may have been given
  // a null text; both end here before peek_ could dereference the pointer.
  if (!m_text || m_stack.empty())
    fail_();
  run_top_();
  return m_token;
}

void WKT_parser::skip_white_space_()
{
  // strchr also finds the terminating zero of its list, so a zero character inside the text needs
  // the extra test to not count as white space.
  while (!at_end_() && std::strchr(" \t\n\v\f\r", peek_()) != nullptr && peek_() != '\0')
    ++m_position;
  if (at_end_())
    fail_();
  // Marked after the white space, so that a literal's length, m_position - m_token_start, covers
  // the literal alone.
  m_token_start = m_position;
}

// Compares without regard to case, but only the text is lowered, so word must be lower case. The
// position moves only on a full match, which lets callers try one word after another. Nothing is
// required to follow the word, so "pointz" matches "point" and leaves the "z" for attributes_.
bool WKT_parser::match_word_(const char* word)
{
  const std::size_t n = std::strlen(word);
  if (m_text->size() - m_position < n)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>((*m_text)[m_position + i])) != word[i])
      return false;
  m_position += n;
  return true;
}

bool WKT_parser::empty_()
{
  return match_word_("empty");
}

bool WKT_parser::left_paren_()
{
  if (peek_() != '(')
    return false;
  ++m_position;
  return true;
}

bool WKT_parser::right_paren_()
{
  if (peek_() != ')')
    return false;
  ++m_position;
  return true;
}

bool WKT_parser::comma_()
{
  if (peek_() != ',')
    return false;
  ++m_position;
  return true;
}

void WKT_parser::need_more_() const
{
  if (at_end_())
    fail_();
}

void WKT_parser::digits_(bool required)
{
  std::size_t start = m_position;
  while (!at_end_() && std::isdigit(static_cast<unsigned char>(peek_())))
    ++m_position;
  if (required && m_position == start)
    fail_();
  // A number is always followed by at least a comma or a parenthesis, so digits that reach the end
  // of the text mean it was cut off. This also keeps the caller's next peek_ inside the text.
  need_more_();
}

void WKT_parser::signed_numeric_literal_()
{
  skip_white_space_();
  // Both marks describe the current literal only; left over from an earlier one, they would
  // override the digits in current_numeric_literal.
  m_nan = false;
  m_inf = 0;
  if (match_word_("nan")) {
    m_nan = true;
    need_more_();
    return;
  }
  int sign = 1;
  if (peek_() == '+' || peek_() == '-') {
    sign = peek_() == '-' ? -1 : 1;
    ++m_position;
    need_more_();
  }
  // The writer prints infinities as printf does; read them back.
  if (match_word_("infinity") || match_word_("inf")) {
    m_inf = sign;
    need_more_();
    return;
  }
  if (peek_() == '.') {
    ++m_position;
    need_more_();
    digits_(true);
  } else {
    // Digits are required before a point here but optional after it, so "1." and ".5" are numbers
    // while "." alone is refused.
    digits_(true);
    if (peek_() == '.') {
      ++m_position;
      need_more_();
      digits_(false);
    }
  }
  if (peek_() == 'e' || peek_() == 'E') {
    ++m_position;
    need_more_();
    if (peek_() == '+' || peek_() == '-') {
      ++m_position;
      need_more_();
    }
    digits_(true);
  }
}

double WKT_parser::current_numeric_literal() const
{
  if ((m_token & numeric_literal_bits) == 0)
    fail_();
  if (m_nan)
    return std::numeric_limits<double>::quiet_NaN();
  if (m_inf != 0)
    return m_inf * std::numeric_limits<double>::infinity();
  // The whole literal: digits past any fixed length still carry its
  // exponent, its magnitude or the bit that decides its rounding.
  const std::size_t length = m_position - m_token_start;
  double value = 0;
  Common::String_utils::str_to_double(m_text->data() + m_token_start, length, value);
  return value;
}

// The current token must already be the x literal. z and m are left untouched when the dimension
// lacks them. Within a list the returned token is the next x literal or the right parenthesis,
// since commas give no token.
std::uint32_t WKT_parser::read_point(double& x, double& y, double& z, double& m)
{
  x = current_numeric_literal();
  next_token();
  y = current_numeric_literal();
  next_token();
  if (m_has_z) {
    z = current_numeric_literal();
    next_token();
  }
  if (m_has_m) {
    m = current_numeric_literal();
    next_token();
  }
  return m_token;
}

void WKT_parser::accept_()
{
  m_token_start = m_position;
  m_token = end;
}

void WKT_parser::geometry_()
{
  m_stack.pop_back();
  skip_white_space_();
  // Longer tags that share a prefix come first.
  struct Tag {
    const char* word;
    WKT_token token;
    State start;
  };
  static const Tag tags[] = {
      {"point", point, &WKT_parser::point_start_},
      {"linestring", line_string, &WKT_parser::line_string_start_},
      {"multipoint", multi_point, &WKT_parser::multi_point_start_},
      {"polygon", polygon, &WKT_parser::polygon_start_},
      {"multilinestring", multi_line_string, &WKT_parser::multi_line_string_start_},
      {"multipolygon", multi_polygon, &WKT_parser::multi_polygon_start_},
      {"geometrycollection", geometry_collection, &WKT_parser::geometry_collection_start_},
  };
  for (const Tag& t : tags) {
    if (match_word_(t.word)) {
      m_token = t.token;
      // attributes_ goes on top so that the dimension is known before the start state below it
      // reads the body.
      push_(t.start);
      push_(&WKT_parser::attributes_);
      return;
    }
  }
  fail_();
}

void WKT_parser::attributes_()
{
  m_stack.pop_back();
  skip_white_space_();
  bool z = false, m = false;
  if (peek_() == 'z' || peek_() == 'Z') {
    ++m_position;
    need_more_();
    z = true;
  }
  if (peek_() == 'm' || peek_() == 'M') {
    ++m_position;
    need_more_();
    m = true;
  }
  // The collection's own attributes are read before m_in_collection is set, so this compares
  // members with the dimension already established: "geometrycollection z (point (1 2))" is
  // refused at the member.
  if (m_in_collection && m_dimension_known && (z != m_has_z || m != m_has_m))
    fail_();
  m_has_z = z;
  m_has_m = m;
  m_dimension_known = true;
  if (!z && !m) {
    // Without an attribute there is no token to report, so the start state runs at once and
    // next_token still yields one.
    run_top_();
    return;
  }
  m_token = z && m ? attribute_zm : z ? attribute_z : attribute_m;
}

// Shared form of the start states: "empty", or "(" and then the two states.
#define WKT_START(name, below, above)                                                              \
  void WKT_parser::name()                                                                          \
  {                                                                                                \
    m_stack.pop_back();                                                                            \
    skip_white_space_();                                                                           \
    if (empty_()) {                                                                                \
      m_token = empty;                                                                             \
      return;                                                                                      \
    }                                                                                              \
    if (!left_paren_())                                                                            \
      fail_();                                                                                     \
    m_token = left_paren;                                                                          \
    push_(&WKT_parser::below);                                                                     \
    push_(&WKT_parser::above);                                                                     \
  }

// The first state named stays below as the closing one, and the second runs next. "point (1 2)"
// thus gives point, left_paren, x_literal, y_literal, right_paren and end. An "empty" body pushes
// nothing, so control returns to the enclosing state. The rings of a polygon share the grammar of
// a line string's body.
WKT_START(point_start_, point_end_, x_literal_)
WKT_START(line_string_start_, line_string_end_, x_literal_)
WKT_START(polygon_start_, polygon_end_, line_string_start_)
WKT_START(multi_point_start_, multi_point_end_, point_start_alt_)
WKT_START(multi_line_string_start_, multi_line_string_end_, line_string_start_)
WKT_START(multi_polygon_start_, multi_polygon_end_, polygon_start_)
#undef WKT_START

void WKT_parser::geometry_collection_start_()
{
  m_in_collection = true;
  m_stack.pop_back();
  skip_white_space_();
  if (empty_()) {
    m_token = empty;
    return;
  }
  if (!left_paren_())
    fail_();
  m_token = left_paren;
  push_(&WKT_parser::geometry_collection_end_);
  // Each member runs from its tag to the end of its body above the closing state, so nested
  // collections simply stack up.
  push_(&WKT_parser::geometry_);
}

// Used for the first element of a multipoint only; it decides which of the two notations the whole
// list follows.
void WKT_parser::point_start_alt_()
{
  m_stack.pop_back();
  skip_white_space_();
  if (empty_()) {
    m_token = empty;
    return;
  }
  if (left_paren_()) {
    m_token = left_paren;
    push_(&WKT_parser::point_end_);
    push_(&WKT_parser::x_literal_);
    return;
  }
  // A bare coordinate: the body is a coordinate list like a line string's.
  m_stack.pop_back(); // multi_point_end_
  // The line string's closing state replaces the multipoint's, so "multipoint (1 2, 3 4)" gives
  // its coordinates without inner parentheses tokens. x_literal_ runs at once because no token has
  // been produced yet.
  push_(&WKT_parser::line_string_end_);
  push_(&WKT_parser::x_literal_);
  run_top_();
}

void WKT_parser::x_literal_()
{
  m_stack.pop_back();
  signed_numeric_literal_();
  m_token = x_literal;
  push_(&WKT_parser::y_literal_);
}

void WKT_parser::y_literal_()
{
  m_stack.pop_back();
  signed_numeric_literal_();
  m_token = y_literal;
  // Only one state is pushed, as z_literal_ itself adds m_literal_ when the dimension has both;
  // pushing m here too would demand it twice.
  if (m_has_z)
    push_(&WKT_parser::z_literal_);
  else if (m_has_m)
    push_(&WKT_parser::m_literal_);
}

void WKT_parser::z_literal_()
{
  m_stack.pop_back();
  signed_numeric_literal_();
  m_token = z_literal;
  if (m_has_m)
    push_(&WKT_parser::m_literal_);
}

void WKT_parser::m_literal_()
{
  m_stack.pop_back();
  signed_numeric_literal_();
  m_token = m_literal;
}

void WKT_parser::point_end_()
{
  m_stack.pop_back();
  skip_white_space_();
  // No comma is accepted, so a point holds exactly one coordinate.
  if (!right_paren_())
    fail_();
  m_token = right_paren;
}

// Shared by the closing states of all lists. After a comma the closing state stays on the stack
// below the new element, so control comes back here when that element is done; only the right
// parenthesis removes it. The comma itself yields no token: the element runs immediately and
// supplies one, and it fails if nothing valid follows, as in "(1 2, )".
void WKT_parser::list_end_(State element)
{
  skip_white_space_();
  if (comma_()) {
    push_(element);
    run_top_();
    return;
  }
  if (!right_paren_())
    fail_();
  m_stack.pop_back();
  m_token = right_paren;
}

void WKT_parser::line_string_end_()
{
  list_end_(&WKT_parser::x_literal_);
}
void WKT_parser::polygon_end_()
{
  list_end_(&WKT_parser::line_string_start_);
}
void WKT_parser::multi_point_end_()
{
  // Reached only when the first element was parenthesised or "empty", and later elements must then
  // be written that way too.
  list_end_(&WKT_parser::point_start_);
}
void WKT_parser::multi_line_string_end_()
{
  list_end_(&WKT_parser::line_string_start_);
}
void WKT_parser::multi_polygon_end_()
{
  list_end_(&WKT_parser::polygon_start_);
}
void WKT_parser::geometry_collection_end_()
{
  // Each further member passes through attributes_ again, so its dimension is checked as well.
  list_end_(&WKT_parser::geometry_);
}

} // namespace Geometry
} // namespace Wexo_ostrel
