// The pull tokenizer behind every JSON reader of the toolkit: service
// answers, feature sets and stored settings are read token by token, so that
// a reader takes what it needs and nothing builds a tree it did not ask for.
//
// One engine, a small state machine over a stack of states (so that deep
// nesting needs no call stack), reads both kinds of source, a character at a
// time; it alone decides what is an error and where. In-memory text, which
// nearly every document is, first goes through a fast path that finds well
// formed tokens sixteen bytes at a time, converts nothing until asked, and
// hands anything unusual back to the engine at the same place; the tests
// hold the two paths to the same tokens, values and errors on any text.
// Numbers are read exactly: the short forms that make up most documents
// directly from the token's digits, the rest by the general reader.
#include "common/json_parser.h"

#include "common/json_exception.h"
#include "json_text_scan.h"
#include "common/string_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <string_view>

namespace Wexo_ostrel {
namespace Common {

using namespace JSON_scan;

namespace {

constexpr int end_of_data = -1;

// The error paths stay out of line, so that the tokenizer's hot path stays
// small and quick to compile.
template <class E>
[[noreturn]] __attribute__((noinline, cold)) void raise_at(int character, std::size_t position)
{
  throw E(static_cast<char>(character), position, component_common);
}

template <class E>
[[noreturn]] __attribute__((noinline, cold)) void raise_with(const std::string& text,
                                                             std::size_t position)
{
  throw E(text.c_str(), position, component_common);
}

[[noreturn]] __attribute__((noinline, cold)) void raise_end_of_data(std::size_t position)
{
  throw JSON_parser_unexpected_end_of_data_exception("", position, component_common);
}

[[noreturn]] __attribute__((noinline, cold)) void raise_invalid_token()
{
  throw JSON_parser_invalid_token_exception("", component_common);
}

double quiet_nan()
{
  return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

// In-memory text. The text is held in a std::string, whose last character is
// followed by a NUL: loops over a class of bytes that excludes NUL stop at
// the end without testing for it, and a NUL that stops them is told apart
// from a NUL inside the text by its position. The token's characters are the
// slice of the text from the token start to the position, so nothing is
// recorded.
struct JSON_parser::Text_source_ {
  const char* base;
  const char* end;
  const char* at;

  std::size_t pos() const { return static_cast<std::size_t>(at - base); }
  int peek() const { return static_cast<unsigned char>(*at); }
  bool eof() const { return at == end; }
  void step() { ++at; }
  void increment() { ++at; }
  void prep() {}

  OSTREL_TOKEN_PATH void skip_blanks()
  {
    while (is_blank(static_cast<unsigned char>(*at)))
      ++at;
  }
  OSTREL_TOKEN_PATH void step_digits()
  {
    while (end - at >= 16) {
      const std::size_t count = first_non_digit16(at);
      at += count;
      if (count < 16)
        return;
    }
    while (is_digit(static_cast<unsigned char>(*at)))
      ++at;
  }
  // Steps over string bytes up to the next quote or backslash.
  OSTREL_TOKEN_PATH void step_plain_string_bytes()
  {
    while (end - at >= 16) {
      const std::size_t count = first_quote_or_backslash16(at);
      at += count;
      if (count < 16)
        return;
    }
    while (at != end && *at != '"' && *at != '\\')
      ++at;
  }
  // Consumes count characters (fewer where the text ends) and returns them.
  std::string_view read(std::size_t count)
  {
    const std::size_t available = std::min(count, static_cast<std::size_t>(end - at));
    const std::string_view chars(at, available);
    at += available;
    return chars;
  }
  std::string token_text(std::size_t token_start) const
  {
    const std::size_t stop = pos();
    return token_start < stop ? std::string(base + token_start, stop - token_start) : std::string();
  }
  const char* recorded(std::size_t at_index, std::size_t /*token_start*/) const
  {
    return base + at_index;
  }
};

// Stream: characters come from the stream buffer; those of the current token
// are recorded in the token buffer.
struct JSON_parser::Stream_source_ {
  std::streambuf* buf;
  std::string* token;
  std::size_t count; // characters read from the start of the stream

  std::size_t pos() const { return count; }
  int peek() const
  {
    if (buf == nullptr)
      return end_of_data;
    const auto c = buf->sgetc();
    return std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())
               ? end_of_data
               : static_cast<int>(
                     static_cast<unsigned char>(std::char_traits<char>::to_char_type(c)));
  }
  bool eof() const { return peek() == end_of_data; }
  void step()
  {
    token->push_back(std::char_traits<char>::to_char_type(buf->sbumpc()));
    ++count;
  }
  void increment()
  {
    buf->sbumpc();
    ++count;
  }
  void prep() { token->clear(); }

  void skip_blanks()
  {
    while (is_blank(peek()))
      increment();
  }
  void step_digits()
  {
    while (is_digit(peek()))
      step();
  }
  void step_plain_string_bytes()
  {
    for (int c = peek(); c != end_of_data && c != '"' && c != '\\'; c = peek())
      step();
  }
  std::string_view read(std::size_t n)
  {
    token->clear();
    for (std::size_t i = 0; i < n && !eof(); ++i)
      step();
    return *token;
  }
  std::string token_text(std::size_t /*token_start*/) const { return *token; }
  const char* recorded(std::size_t at, std::size_t token_start) const
  {
    return token->data() + (at - token_start);
  }
};

// The tokenizer's states over one character source. next_token runs the
// state on top of the stack; states push and pop one another. The functions
// off the hot path are static and take the source by value and give it back,
// so that the engine's own source never has its address taken and can stay
// in registers.
template <class Source>
struct JSON_parser::Engine_ {
  JSON_parser& p;
  Source s;

  OSTREL_TOKEN_PATH void run()
  {
    switch (p.states_.back()) {
    case State_::accept:
      p.token_start_ = s.pos();
      p.token_ = no_token;
      return;
    case State_::start: {
      blanks();
      p.states_.back() = State_::accept;
      const int c = s.peek();
      if (c != '{' && c != '[')
        raise_at<JSON_parser_invalid_json_start_exception>(c, s.pos());
      value();
      return;
    }
    case State_::object_start:
      blanks();
      p.states_.pop_back();
      if (right_brace())
        return;
      p.states_.push_back(State_::pair_end);
      field_name_start();
      return;
    case State_::field_name_end:
      blanks();
      p.states_.pop_back();
      if (!consume_if(':'))
        raise_at<JSON_parser_invalid_end_of_field_name_exception>(s.peek(), s.pos());
      blanks();
      value();
      return;
    case State_::pair_end:
      blanks();
      if (consume_if(',')) {
        blanks();
        field_name_start();
        return;
      }
      if (right_brace()) {
        p.states_.pop_back();
        return;
      }
      raise_at<JSON_parser_invalid_end_of_pair_exception>(s.peek(), s.pos());
    case State_::array_start:
      blanks();
      p.states_.pop_back();
      if (right_bracket())
        return;
      p.states_.push_back(State_::element_end);
      value();
      return;
    case State_::element_end:
      blanks();
      if (consume_if(',')) {
        blanks();
        value();
        return;
      }
      if (right_bracket()) {
        p.states_.pop_back();
        return;
      }
      raise_at<JSON_parser_invalid_end_of_element_exception>(s.peek(), s.pos());
    }
  }

  [[noreturn]] __attribute__((noinline, cold)) static void end_of_token(const JSON_parser& p,
                                                                        Source s)
  {
    raise_with<JSON_parser_unexpected_end_of_data_exception>(s.token_text(p.token_start_),
                                                             p.token_start_);
  }
  [[noreturn]] OSTREL_TOKEN_PATH void end_of_token() const { end_of_token(p, s); }

  // Blanks and comments; the end of the data is an error wherever they may
  // stand, since a document ends with its closing bracket. Compact text has
  // none, which one test of the next character settles.
  OSTREL_TOKEN_PATH void blanks()
  {
    const int c = s.peek();
    if (c > ' ' && c != '/')
      return;
    s = blanks_and_comments(p, s);
  }

  __attribute__((noinline)) static Source blanks_and_comments(JSON_parser& p, Source s)
  {
    for (;;) {
      s.skip_blanks();
      if (s.eof())
        raise_end_of_data(s.pos());
      if (s.peek() != '/')
        return s;
      p.token_start_ = s.pos();
      s = comment(p, s);
    }
  }

  static Source comment(const JSON_parser& p, Source s)
  {
    s.prep();
    s.step();
    if (s.eof())
      end_of_token(p, s);
    const int c = s.peek();
    if (c == '*') {
      s.step();
      for (;;) {
        if (s.eof())
          end_of_token(p, s);
        const int ch = s.peek();
        s.step();
        if (ch != '*')
          continue;
        while (s.peek() == '*')
          s.step();
        if (s.eof())
          end_of_token(p, s);
        if (s.peek() == '/') {
          s.step();
          return s;
        }
      }
    }
    if (c == '/') {
      s.step();
      for (;;) {
        if (s.eof())
          end_of_token(p, s);
        const int ch = s.peek();
        s.step();
        if (ch == '\n')
          return s;
      }
    }
    const char text[3] = {'/', static_cast<char>(c), '\0'};
    raise_with<JSON_parser_invalid_start_of_comment_exception>(text, p.token_start_);
  }

  OSTREL_TOKEN_PATH bool consume_if(char c)
  {
    if (s.peek() != static_cast<unsigned char>(c))
      return false;
    s.increment();
    return true;
  }

  OSTREL_TOKEN_PATH bool right_brace()
  {
    if (s.peek() != '}')
      return false;
    p.token_start_ = s.pos();
    s.increment();
    p.token_ = end_object;
    return true;
  }

  OSTREL_TOKEN_PATH bool right_bracket()
  {
    if (s.peek() != ']')
      return false;
    p.token_start_ = s.pos();
    s.increment();
    p.token_ = end_array;
    return true;
  }

  OSTREL_TOKEN_PATH void field_name_start()
  {
    p.token_start_ = s.pos();
    const int c = s.peek();
    if (c != '"')
      raise_at<JSON_parser_invalid_start_of_field_name_exception>(c, s.pos());
    string();
    p.token_ = field_name;
    p.states_.push_back(State_::field_name_end);
  }

  OSTREL_TOKEN_PATH void value()
  {
    p.token_start_ = s.pos();
    const int c = s.peek();
    switch (c) {
    case '"':
      string();
      p.token_ = value_string;
      return;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      number();
      return;
    case 'N':
      s = literal<JSON_parser_expecting_nan_exception>(p, s, "NaN", value_double);
      return;
    case 'n':
      s = literal<JSON_parser_expecting_null_exception>(p, s, "null", value_null);
      return;
    case 't':
      s = literal<JSON_parser_expecting_true_exception>(p, s, "true", value_true);
      return;
    case 'f':
      s = literal<JSON_parser_expecting_false_exception>(p, s, "false", value_false);
      return;
    case '{':
      s.increment();
      p.token_ = start_object;
      p.states_.push_back(State_::object_start);
      return;
    case '[':
      s.increment();
      p.token_ = start_array;
      p.states_.push_back(State_::array_start);
      return;
    default:
      raise_at<JSON_parser_invalid_character_exception>(c, s.pos());
    }
  }

  // A literal followed directly by other characters is accepted here; the
  // next state rejects what follows.
  template <class E>
  __attribute__((noinline)) static Source literal(JSON_parser& p, Source s, std::string_view word,
                                                  JSON_token token)
  {
    const std::string_view chars = s.read(word.size());
    if (s.eof())
      raise_with<JSON_parser_unexpected_end_of_data_exception>(std::string(chars), p.token_start_);
    if (chars != word)
      raise_with<E>(std::string(chars), p.token_start_);
    p.token_ = token;
    return s;
  }

  // Validates a string; escapes are decoded only when the value is asked
  // for.
  OSTREL_TOKEN_PATH void string()
  {
    s.prep();
    p.escape_ = false;
    s.step();
    for (;;) {
      s.step_plain_string_bytes();
      if (s.eof())
        end_of_token();
      const int c = s.peek();
      s.step();
      if (c == '"')
        return;
      p.escape_ = true;
      s = escape(p, s);
    }
  }

  // After a backslash.
  __attribute__((noinline)) static Source escape(const JSON_parser& p, Source s)
  {
    if (s.eof())
      end_of_token(p, s);
    const int e = s.peek();
    switch (e) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      s.step();
      return s;
    case 'u':
      s.step();
      for (int i = 0; i < 4; ++i) {
        if (s.eof())
          end_of_token(p, s);
        const int h = s.peek();
        if (!is_hex_digit(h))
          raise_at<JSON_parser_invalid_hex_digit_exception>(h, s.pos());
        s.step();
      }
      return s;
    default:
      raise_at<JSON_parser_invalid_escape_sequence_exception>(e, s.pos());
    }
  }

  OSTREL_TOKEN_PATH void digits()
  {
    s.step_digits();
    if (s.eof())
      end_of_token();
  }

  OSTREL_TOKEN_PATH void required_digit()
  {
    const int c = s.peek();
    if (is_digit(c))
      return;
    if (s.eof())
      end_of_token();
    raise_at<JSON_parser_invalid_dec_digit_exception>(c, s.pos());
  }

  OSTREL_TOKEN_PATH void number()
  {
    s.prep();
    bool negative = false;
    if (s.peek() == '-') {
      s.step();
      negative = true;
      required_digit();
    }
    const std::size_t digits_start = s.pos();
    if (s.peek() == '0')
      s.step(); // no leading zeros: the state after the number rejects more digits
    else
      digits();
    const std::size_t digit_count = s.pos() - digits_start;

    bool fraction_or_exponent = false;
    if (s.peek() == '.') {
      fraction_or_exponent = true;
      s.step();
      required_digit();
      digits();
    }
    const int e = s.peek();
    if (e == 'e' || e == 'E') {
      fraction_or_exponent = true;
      s = exponent(p, s);
    }
    if (fraction_or_exponent) {
      p.token_ = value_double;
      return;
    }
    p.token_ = classify_integer(s.recorded(digits_start, p.token_start_), digit_count, negative);
  }

  // From the 'e' or 'E'.
  __attribute__((noinline)) static Source exponent(JSON_parser& p, Source s)
  {
    Engine_ e{p, s};
    e.s.step();
    if (e.s.eof())
      e.end_of_token();
    const int sign = e.s.peek();
    if (sign == '+' || sign == '-') {
      e.s.step();
      if (e.s.eof())
        e.end_of_token();
    }
    e.required_digit();
    e.digits();
    return e.s;
  }
};

// The fast path checks for room on the state stack first, which spares it
// the reallocating call (and the registers saved around it).
template <class T>
OSTREL_TOKEN_PATH inline void push_within_capacity(std::vector<T>& stack, T value)
{
  if (stack.size() == stack.capacity())
    __builtin_unreachable();
  stack.push_back(value);
}

namespace {

// What a value's first byte starts, from a table: one jump for any byte.
enum Value_start : std::uint8_t {
  not_a_value,
  string_start,
  number_start,
  object_start,
  array_start,
  true_start,
  false_start,
  null_start,
  nan_start
};

struct Value_starts {
  Value_start of[256] = {};
  constexpr Value_starts()
  {
    of[static_cast<unsigned char>('"')] = string_start;
    of[static_cast<unsigned char>('-')] = number_start;
    for (char d = '0'; d <= '9'; ++d)
      of[static_cast<unsigned char>(d)] = number_start;
    of[static_cast<unsigned char>('{')] = object_start;
    of[static_cast<unsigned char>('[')] = array_start;
    of[static_cast<unsigned char>('t')] = true_start;
    of[static_cast<unsigned char>('f')] = false_start;
    of[static_cast<unsigned char>('n')] = null_start;
    of[static_cast<unsigned char>('N')] = nan_start;
  }
};

constexpr Value_starts value_starts;

} // namespace

// The common case of in-memory text, tried before the engine: well-formed
// compact or indented JSON away from the end of the text. A token is found
// without changing anything; whatever is not plainly well formed here
// (comments, NULs, the document start, errors, the last bytes of the text,
// long digit runs, a full state stack) is left to the engine, which reads
// the same token again from the same place, so that the errors and their
// positions come from one place only. The scanners read at most the text's
// terminating NUL beyond its end.
struct JSON_parser::Fast_token_ {
  const char* start = nullptr;
  const char* next = nullptr;
  JSON_token token = no_token;
  State_ opens = State_::accept; // the container that the token starts, or accept
  bool escape = false;
  std::uint16_t digit_counts = 0; // see number_digits_

  // Where the guess at a run of blanks is kept, looked up only when there
  // are blanks: for a token levels_out from the depth of the state on top,
  // or before or after a colon.
  struct Depth_guess {
    JSON_parser& p;
    std::size_t levels_out;
    std::uint8_t& operator()() const { return p.blank_run_(p.states_.size() - levels_out); }
  };
  struct Colon_guess {
    JSON_parser& p;
    bool after;
    std::uint8_t& operator()() const { return p.blank_runs_[blank_run_depths + after]; }
  };

  // The next byte that is not a blank, or a blank in the last 16 bytes of
  // the text. Callers take only the bytes they expect there and leave all
  // others to the engine: blanks, comments, control characters and NULs.
  // Compact text has no blanks, which the first test settles. Indented text
  // has a line break and the indentation before most tokens, mostly as long
  // as the last time at the same depth: the guess is that length, which is
  // checked against the blanks of the next sixteen bytes, so that the next
  // token's address need not wait for the scan. A wrong guess is measured
  // and becomes the next guess.
  template <class Slot>
  OSTREL_TOKEN_PATH static int next_significant_byte(const char*& at, const char* end,
                                                     Slot guess_slot)
  {
    unsigned c = static_cast<unsigned char>(*at);
    if (c <= ' ') {
      if (end - at < 16)
        return static_cast<int>(c);
      unsigned blanks = blank_mask16(at);
      std::uint8_t& predicted = guess_slot();
      const unsigned guess = predicted;
      if (__builtin_expect(((blanks ^ ((1u << guess) - 1)) & ((2u << guess) - 1)) == 0, 1)) {
        at += guess;
      } else {
        std::size_t run = 0;
        for (;;) {
          const auto count = static_cast<std::size_t>(__builtin_ctz(~blanks | 0x10000u));
          run += count;
          if (count < 16)
            break;
          if (end - (at + run) < 16)
            return ' ';
          blanks = blank_mask16(at + run);
        }
        at += run;
        predicted = static_cast<std::uint8_t>(run < 16 ? run : 0);
      }
      c = static_cast<unsigned char>(*at);
    }
    return static_cast<int>(c);
  }

  static Fast_token_ closing(const char* at, bool array)
  {
    Fast_token_ t;
    t.start = at;
    t.next = at + 1;
    t.token = array ? end_array : end_object;
    return t;
  }

  OSTREL_TOKEN_PATH bool name(const char* at, const char* end)
  {
    token = field_name;
    return string(at, end);
  }

  // c is the byte at at, or a blank (which starts no value).
  OSTREL_TOKEN_PATH bool value(const char* at, const char* end, int c)
  {
    start = at;
    switch (value_starts.of[static_cast<unsigned char>(c)]) {
    case string_start:
      token = value_string;
      return string(at, end);
    case number_start:
      return number(at, end);
    case object_start:
      return container(at, start_object, State_::object_start);
    case array_start:
      return container(at, start_array, State_::array_start);
    // The engine reads a literal and then requires more text after it.
    case true_start:
      return end - at > 4 && equal4(at, "true") && literal(at + 4, value_true);
    case false_start:
      return end - at > 5 && equal4(at + 1, "alse") && literal(at + 5, value_false);
    case null_start:
      return end - at > 4 && equal4(at, "null") && literal(at + 4, value_null);
    case nan_start:
      return end - at > 3 && at[1] == 'a' && at[2] == 'N' && literal(at + 3, value_double);
    case not_a_value:
      return false;
    default:
      __builtin_unreachable();
    }
  }

  bool container(const char* at, JSON_token t, State_ state)
  {
    next = at + 1;
    token = t;
    opens = state;
    return true;
  }

  static bool equal4(const char* p, const char* word)
  {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, word, 4);
    return a == b;
  }
  bool literal(const char* after, JSON_token t)
  {
    next = after;
    token = t;
    return true;
  }

  // From the opening quote, sixteen bytes at a time while that many remain.
  OSTREL_TOKEN_PATH bool string(const char* at, const char* end)
  {
    start = at;
    const char* q = at + 1;
    bool escaped = false;
    for (;;) {
      if (end - q < 16)
        return false;
      const std::size_t count = first_quote_or_backslash16(q);
      q += count;
      if (count == 16)
        continue;
      if (*q == '"')
        break;
      escaped = true;
      const std::size_t length = escape_length(q, end);
      if (length == 0)
        return false;
      q += length;
    }
    next = q + 1;
    escape = escaped;
    return true;
  }

  // At most 15 digits: as classify_integer, without a call.
  OSTREL_TOKEN_PATH static JSON_token classify_short_integer(const char* digits, std::size_t count,
                                                             bool negative)
  {
    if (count < 10)
      return value_int32;
    if (count > 10)
      return value_int64;
    std::uint64_t magnitude = 0;
    for (std::size_t i = 0; i < 10; ++i)
      magnitude = magnitude * 10 + static_cast<unsigned>(digits[i] - '0');
    return magnitude > (negative ? 2147483648u : 2147483647u) ? value_int64 : value_int32;
  }

  // A number of at most 15 characters before any exponent, such as a
  // coordinate, is measured from one load: its end is the first byte that
  // is neither a digit nor a point, found without waiting for the checks of
  // where the point stands, which only decide whether the engine must look.
  OSTREL_TOKEN_PATH bool number(const char* at, const char* end)
  {
    if (end - at < 40)
      return false;
    unsigned digit_mask;
    unsigned dot_mask;
    digit_and_dot_masks16(at, digit_mask, dot_mask);
    const bool negative = *at == '-';
    const auto length = static_cast<std::size_t>(
        __builtin_ctz(~(digit_mask | dot_mask | static_cast<unsigned>(negative))));
    if (length == 16)
      return long_number(at, end);
    const char* const digits = at + negative;
    const unsigned dots = dot_mask & ((1u << length) - 1);
    std::size_t count = length - negative;
    std::size_t fraction = 0;
    if (dots != 0) {
      const auto point = static_cast<std::size_t>(__builtin_ctz(dots));
      if ((dots & (dots - 1)) != 0 || point == length - 1)
        return false;
      count = point - negative;
      fraction = length - point - 1;
    }
    // A leading zero stands alone; the engine reads what follows it.
    if (count == 0 || (*digits == '0' && count != 1))
      return false;
    return number_end(at + length, end, digits, count, fraction, negative);
  }

  // Digit runs of up to 15 digits each, measured one after the other.
  OSTREL_TOKEN_PATH bool long_number(const char* at, const char* end)
  {
    const bool negative = *at == '-';
    const char* const digits = at + negative;
    std::size_t count = 1; // a leading zero stands alone
    if (*digits != '0') {
      count = first_non_digit16(digits);
      if (count == 0 || count == 16)
        return false;
    }
    const char* q = digits + count;
    std::size_t fraction = 0;
    if (*q == '.') {
      fraction = first_non_digit16(q + 1);
      if (fraction == 0 || fraction == 16)
        return false;
      q += 1 + fraction;
    }
    return number_end(q, end, digits, count, fraction, negative);
  }

  // The token after each state of the parser, committed, or the engine's.
  static JSON_token by_engine(JSON_parser& p) { return p.next_text_token_by_engine_(); }
  static JSON_token from_stream(JSON_parser& p) { return p.next_stream_token_(); }
  static const Reader_ text_readers[];
  static const Reader_ stream_readers[];
  template <bool in_array>
  static JSON_token after_value(JSON_parser& p);
  template <bool in_array>
  static JSON_token after_container_start(JSON_parser& p);
  static JSON_token after_field_name(JSON_parser& p);

  // The first token of an array element (a value) or of an object member
  // (a name), with room on the state stack for what it opens; false leaves
  // it to the engine.
  template <bool in_array>
  OSTREL_TOKEN_PATH bool entry(const JSON_parser& p, const char* at, const char* end, int c)
  {
    if (in_array)
      return value(at, end, c) && (opens == State_::accept || p.room_to_push_());
    return c == '"' && p.room_to_push_() && name(at, end);
  }
  // What the entry opens: a value's container, or a name's colon.
  template <bool in_array>
  OSTREL_TOKEN_PATH void push_entry(JSON_parser& p) const
  {
    if (!in_array)
      push_within_capacity(p.states_, State_::field_name_end);
    else if (opens != State_::accept)
      push_within_capacity(p.states_, opens);
  }

  // From the byte after the digits: an exponent, or the end of the number.
  OSTREL_TOKEN_PATH bool number_end(const char* q, const char* end, const char* digits,
                                    std::size_t count, std::size_t fraction, bool negative)
  {
    if ((*q | 0x20) == 'e') {
      ++q;
      q += (*q == '+' || *q == '-');
      if (!is_digit(static_cast<unsigned char>(*q)))
        return false;
      do
        ++q;
      while (is_digit(static_cast<unsigned char>(*q)));
      if (q == end)
        return false;
      next = q;
      token = value_double;
      return true;
    }
    next = q;
    token = fraction == 0 ? classify_short_integer(digits, count, negative) : value_double;
    digit_counts = static_cast<std::uint16_t>(count | fraction << 8);
    return true;
  }
};

// Inlined, and the fields copied one by one: a 16-byte copy of the token's
// two pointers, just stored as two 8-byte words, stalls store forwarding.
OSTREL_TOKEN_PATH inline JSON_iterator::JSON_token
JSON_parser::commit_fast_token_(const Fast_token_& t)
{
  token_start_ = static_cast<std::size_t>(t.start - text_);
  position_ = static_cast<std::size_t>(t.next - text_);
  token_ = t.token;
  escape_ = t.escape;
  number_digits_ = t.digit_counts;
  return t.token;
}

#undef OSTREL_TOKEN_PATH

JSON_parser::JSON_parser() : readers_(Fast_token_::text_readers)
{
  states_.reserve(20);
  states_.push_back(State_::accept);
}

JSON_parser::JSON_parser(const std::string& text) : JSON_parser()
{
  reset_parser(text);
}

JSON_parser::JSON_parser(std::string&& text) : JSON_parser()
{
  reset_parser(std::move(text));
}

JSON_parser::JSON_parser(std::shared_ptr<const std::string> text) : JSON_parser()
{
  reset_parser(std::move(text));
}

JSON_parser::JSON_parser(std::shared_ptr<std::istream> stream) : JSON_parser()
{
  reset_parser(std::move(stream));
}

JSON_parser::~JSON_parser() = default;

void JSON_parser::reset_()
{
  shared_text_.reset();
  stream_.reset();
  readers_ = Fast_token_::text_readers;
  text_ = nullptr;
  text_size_ = 0;
  position_ = 0;
  token_start_ = no_position;
  token_ = no_token;
  escape_ = false;
  number_digits_ = 0;
  std::fill(std::begin(blank_runs_), std::end(blank_runs_), std::uint8_t(0));
  token_buffer_.clear();
  saved_count_ = 0;
  states_.clear();
  states_.push_back(State_::start);
}

void JSON_parser::set_text_source_(const std::string& text)
{
  text_ = text.data();
  text_size_ = text.size();
}

void JSON_parser::set_stream_source_(std::shared_ptr<std::istream> stream)
{
  stream_ = std::move(stream);
  readers_ = stream_ != nullptr ? Fast_token_::stream_readers : Fast_token_::text_readers;
  if (stream_ == nullptr) {
    // Nothing to read: behave as an empty text.
    set_text_source_(owned_text_);
    return;
  }
  const auto offset = stream_->tellg();
  position_ = offset < 0 ? 0 : static_cast<std::size_t>(offset);
}

void JSON_parser::reset_parser(const std::string& text)
{
  reset_();
  owned_text_ = text;
  set_text_source_(owned_text_);
}

void JSON_parser::reset_parser(std::string&& text)
{
  reset_();
  owned_text_.swap(text);
  set_text_source_(owned_text_);
}

void JSON_parser::reset_parser(std::shared_ptr<const std::string> text)
{
  reset_();
  std::string().swap(owned_text_);
  shared_text_ = std::move(text);
  set_text_source_(shared_text_ != nullptr ? *shared_text_ : owned_text_);
}

void JSON_parser::reset_parser(std::shared_ptr<std::istream> stream)
{
  reset_();
  std::string().swap(owned_text_);
  set_stream_source_(std::move(stream));
}

JSON_iterator::JSON_token JSON_parser::next_stream_token_()
{
  if (states_.back() == State_::accept) {
    token_start_ = position_;
    token_ = no_token;
    return token_;
  }
  number_digits_ = 0;
  Engine_<Stream_source_> engine{*this, {stream_->rdbuf(), &token_buffer_, position_}};
  engine.run();
  position_ = engine.s.pos();
  return token_;
}

JSON_iterator::JSON_token JSON_parser::next_text_token_by_engine_()
{
  if (states_.back() == State_::accept) {
    // Also where a restart position lies past the end of the text.
    token_start_ = position_;
    token_ = no_token;
    return token_;
  }
  number_digits_ = 0;
  Engine_<Text_source_> engine{*this, {text_, text_ + text_size_, text_ + position_}};
  engine.run();
  position_ = engine.s.pos();
  return token_;
}

// Each state of in-memory text has its own reader, small enough to keep
// its values in the registers that need no saving; next_token only picks
// one.
template <bool in_array>
__attribute__((noinline)) JSON_iterator::JSON_token
JSON_parser::Fast_token_::after_value(JSON_parser& p)
{
  const char* const end = p.text_ + p.text_size_;
  const char* at = p.text_ + p.position_;
  Fast_token_ t;
  // A comma follows most values directly. Blanks before anything else
  // stand before the container's end, one level out.
  int c = static_cast<unsigned char>(*at);
  if (c != ',')
    c = next_significant_byte(at, end, Depth_guess{p, 1});
  if (c == ',') {
    ++at;
    c = next_significant_byte(at, end, Depth_guess{p, 0});
    if (!t.entry<in_array>(p, at, end, c))
      return p.next_text_token_by_engine_();
    t.push_entry<in_array>(p);
    return p.commit_fast_token_(t);
  }
  if (c != (in_array ? ']' : '}'))
    return p.next_text_token_by_engine_();
  p.states_.pop_back();
  return p.commit_fast_token_(closing(at, in_array));
}

template <bool in_array>
__attribute__((noinline)) JSON_iterator::JSON_token
JSON_parser::Fast_token_::after_container_start(JSON_parser& p)
{
  const char* const end = p.text_ + p.text_size_;
  const char* at = p.text_ + p.position_;
  Fast_token_ t;
  const int c = next_significant_byte(at, end, Depth_guess{p, 0});
  if (c == (in_array ? ']' : '}')) {
    p.states_.pop_back();
    return p.commit_fast_token_(closing(at, in_array));
  }
  if (!t.entry<in_array>(p, at, end, c))
    return p.next_text_token_by_engine_();
  p.states_.back() = in_array ? State_::element_end : State_::pair_end;
  t.push_entry<in_array>(p);
  return p.commit_fast_token_(t);
}

__attribute__((noinline)) JSON_iterator::JSON_token
JSON_parser::Fast_token_::after_field_name(JSON_parser& p)
{
  const char* const end = p.text_ + p.text_size_;
  const char* at = p.text_ + p.position_;
  Fast_token_ t;
  int colon = static_cast<unsigned char>(*at);
  if (colon != ':')
    colon = next_significant_byte(at, end, Colon_guess{p, false});
  if (colon != ':')
    return p.next_text_token_by_engine_();
  ++at;
  const int c = next_significant_byte(at, end, Colon_guess{p, true});
  if (!t.value(at, end, c))
    return p.next_text_token_by_engine_();
  if (t.opens != State_::accept)
    p.states_.back() = t.opens;
  else
    p.states_.pop_back();
  return p.commit_fast_token_(t);
}

// The reader of each state, in the order of the states.
const JSON_parser::Reader_ JSON_parser::Fast_token_::text_readers[] = {
    by_engine,                    // start
    by_engine,                    // accept
    after_container_start<false>, // object_start
    after_field_name,             // field_name_end
    after_value<false>,           // pair_end
    after_container_start<true>,  // array_start
    after_value<true>};           // element_end
const JSON_parser::Reader_ JSON_parser::Fast_token_::stream_readers[] = {
    from_stream, from_stream, from_stream, from_stream, from_stream, from_stream, from_stream};

// One indirect jump, by the source and the state on top, to its reader.
JSON_iterator::JSON_token JSON_parser::next_token()
{
  static_assert(static_cast<int>(State_::start) == 0 && static_cast<int>(State_::accept) == 1 &&
                    static_cast<int>(State_::object_start) == 2 &&
                    static_cast<int>(State_::field_name_end) == 3 &&
                    static_cast<int>(State_::pair_end) == 4 &&
                    static_cast<int>(State_::array_start) == 5 &&
                    static_cast<int>(State_::element_end) == 6,
                "the readers follow the order of the states");
  return readers_[static_cast<std::size_t>(states_.back())](*this);
}

void JSON_parser::skip_children()
{
  JSON_token open;
  JSON_token close;
  if (token_ == start_object) {
    open = start_object;
    close = end_object;
  } else if (token_ == start_array) {
    open = start_array;
    close = end_array;
  } else {
    return;
  }
  for (int depth = 1; depth > 0;) {
    const JSON_token t = next_token();
    if (t == open)
      ++depth;
    else if (t == close)
      --depth;
    else if (t == no_token)
      return;
  }
}

const char* JSON_parser::token_data_() const
{
  if (stream_ != nullptr)
    return token_buffer_.data();
  return text_ + token_start_;
}

std::size_t JSON_parser::token_size_() const
{
  if (stream_ != nullptr)
    return token_buffer_.size();
  return position_ - token_start_;
}

bool JSON_scan::decode_string_body(const char* p, const char* const end, std::string& out,
                                   std::size_t& bad_unit)
{
  const char* const body = p;
  out.clear();
  out.reserve(static_cast<std::size_t>(end - p));
  std::vector<std::uint16_t> units;
  std::vector<std::size_t> unit_offsets;
  while (p < end) {
    const char* backslash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    if (backslash == nullptr) {
      out.append(p, static_cast<std::size_t>(end - p));
      return true;
    }
    out.append(p, static_cast<std::size_t>(backslash - p));
    p = backslash + 1;
    switch (*p) {
    case 'b':
      out.push_back('\b');
      ++p;
      break;
    case 'f':
      out.push_back('\f');
      ++p;
      break;
    case 'n':
      out.push_back('\n');
      ++p;
      break;
    case 'r':
      out.push_back('\r');
      ++p;
      break;
    case 't':
      out.push_back('\t');
      ++p;
      break;
    case 'u': {
      // Consecutive \u escapes convert together, so that a surrogate pair
      // written as two escapes becomes one code point.
      units.clear();
      unit_offsets.clear();
      --p;
      while (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        const std::uint16_t unit =
            static_cast<std::uint16_t>((hex_value(p[2]) << 12) | (hex_value(p[3]) << 8) |
                                       (hex_value(p[4]) << 4) | hex_value(p[5]));
        units.push_back(unit);
        unit_offsets.push_back(static_cast<std::size_t>(p + 2 - body));
        p += 6;
      }
      // The conversion stops after appending a NUL, which is a character
      // like any other here: go on after it.
      std::size_t converted = 0;
      do {
        converted += String_utils::append_UTF16_to_UTF8(units.data() + converted,
                                                        units.size() - converted, out);
      } while (converted < units.size() && units[converted] == 0 && ++converted < units.size());
      if (converted < units.size()) {
        bad_unit = unit_offsets[converted];
        return false;
      }
      break;
    }
    default: // the quote, the backslash and the slash stand for themselves
      out.push_back(*p);
      ++p;
      break;
    }
  }
  return true;
}

void JSON_parser::unquote_current_string_(std::string& out) const
{
  const char* const token = token_data_();
  std::size_t bad_unit = 0;
  if (!decode_string_body(token + 1, token + token_size_() - 1, out, bad_unit)) {
    const std::size_t offset = bad_unit + 1;
    const std::string digits(token + offset, 4);
    throw JSON_parser_invalid_unicode_exception(digits.c_str(), token_start_ + offset,
                                                component_common);
  }
}

std::string JSON_parser::current_string() const
{
  if ((token_ == field_name || token_ == value_string) && !escape_)
    return std::string(token_data_() + 1, token_size_() - 2);
  return current_string_by_kind_();
}

bool JSON_parser::current_string_view(std::string_view& out) const
{
  if ((token_ != field_name && token_ != value_string) || escape_)
    return false;
  out = std::string_view(token_data_() + 1, token_size_() - 2);
  return true;
}

__attribute__((noinline)) std::string JSON_parser::current_string_by_kind_() const
{
  switch (token_) {
  case field_name:
  case value_string: {
    std::string out;
    unquote_current_string_(out);
    return out;
  }
  case value_double:
  case value_int32:
  case value_int64:
    return std::string(token_data_(), token_size_());
  case value_null:
    return "null";
  case value_true:
    return "true";
  case value_false:
    return "false";
  default:
    raise_invalid_token();
  }
}

bool JSON_parser::current_string_is_nan_() const
{
  if (!escape_)
    return token_size_() == 5 && std::memcmp(token_data_() + 1, "NaN", 3) == 0;
  std::string decoded;
  unquote_current_string_(decoded);
  return decoded == "NaN";
}

std::int32_t JSON_parser::current_int32_value() const
{
  std::int32_t value = 0;
  if (token_ == value_int32) {
    const char* const token = token_data_();
    value = static_cast<std::int32_t>(integer_token_value(token, token + token_size_()));
  } else if (token_ == value_string) {
    const std::size_t count = token_size_() - 2;
    if (count == 0 || String_utils::str_to_int32(token_data_() + 1, count, value) != count)
      raise_invalid_token();
  } else {
    raise_invalid_token();
  }
  return value;
}

std::int64_t JSON_parser::current_int64_value() const
{
  std::int64_t value = 0;
  if (token_ == value_int32 || token_ == value_int64) {
    const char* const token = token_data_();
    value = integer_token_value(token, token + token_size_());
  } else if (token_ == value_string) {
    const std::size_t count = token_size_() - 2;
    if (count == 0 || String_utils::str_to_int64(token_data_() + 1, count, value) != count)
      raise_invalid_token();
  } else {
    raise_invalid_token();
  }
  return value;
}

double JSON_parser::current_double_value() const
{
  // A number whose digits the fast path measured: the common case, read
  // here by a leaf; everything else in number_value_().
  if (number_digits_ != 0) {
#if defined(__SSE2__)
    // At most 15 digits, with the sixteen bytes before the number's end in
    // the text.
    if (position_ >= 16 && position_ - token_start_ <= 16)
      return read_short_recorded_number(text_ + position_, text_[token_start_] == '-',
                                        number_digits_);
#endif
    double value;
    if (text_size_ - position_ >= recorded_number_read_ahead &&
        read_recorded_number(text_ + token_start_, number_digits_, value))
      return value;
  }
  return number_value_();
}

__attribute__((noinline)) double JSON_parser::number_value_() const
{
  switch (token_) {
  case value_double:
  case value_int32:
  case value_int64: {
    const char* const token = token_data_();
    const std::size_t size = token_size_();
    if (stream_ == nullptr && text_size_ - position_ >= number_read_ahead) {
      double value;
      if (read_decimal_token(token, value))
        return value;
    } else if (size <= 64) {
      // Near the end of the text, and for streams: a copy with room after it.
      char padded[64 + number_read_ahead + 1] = {};
      std::memcpy(padded, token, size);
      double value;
      if (read_decimal_token(padded, value))
        return value;
    }
    double value = 0.0;
    if (String_utils::str_to_double(token, size, value) == 0)
      return quiet_nan();
    return value;
  }
  case value_null:
    return quiet_nan();
  case value_string:
    return string_as_double_();
  default:
    raise_invalid_token();
  }
}

__attribute__((noinline)) double JSON_parser::string_as_double_() const
{
  if (current_string_is_nan_())
    return quiet_nan();
  double value = 0.0;
  const std::size_t count = token_size_() - 2;
  if (count == 0 || String_utils::str_to_double(token_data_() + 1, count, value) != count)
    raise_invalid_token();
  return value;
}

bool JSON_parser::current_bool_value() const
{
  if (token_ == value_true)
    return true;
  if (token_ == value_false)
    return false;
  raise_invalid_token();
}

std::string JSON_parser::current_text() const
{
  switch (token_) {
  case no_token:
    return std::string();
  case start_object:
    return "{";
  case start_array:
    return "[";
  case end_object:
    return "}";
  case end_array:
    return "]";
  case value_null:
    return "null";
  case value_true:
    return "true";
  case value_false:
    return "false";
  default:
    return std::string(token_data_(), token_size_());
  }
}

std::string JSON_parser::JSON_string() const
{
  if (stream_ != nullptr || text_ == nullptr)
    return std::string();
  return std::string(text_, text_size_);
}

std::string JSON_parser::children_as_string()
{
  if (token_ != start_object && token_ != start_array)
    return std::string();
  if (stream_ == nullptr) {
    const std::size_t start = token_start_;
    skip_children();
    return std::string(text_ + start, position_ - start);
  }
  // A stream cannot be sliced: rebuild the compact text from the tokens.
  std::string text = current_text();
  bool need_comma = false;
  for (int depth = 1; depth > 0;) {
    const JSON_token t = next_token();
    switch (t) {
    case start_object:
    case start_array:
      if (need_comma)
        text.push_back(',');
      text += current_text();
      need_comma = false;
      ++depth;
      break;
    case end_object:
    case end_array:
      text += current_text();
      need_comma = true;
      --depth;
      break;
    case field_name:
      if (need_comma)
        text.push_back(',');
      text += current_text();
      text.push_back(':');
      need_comma = false;
      break;
    case no_token:
      return text;
    default:
      if (need_comma)
        text.push_back(',');
      text += current_text();
      need_comma = true;
      break;
    }
  }
  return text;
}

bool JSON_parser::push_position()
{
  if (!has_source_())
    return false;
  // A record left by an earlier pop is filled again in place, so that
  // look-ahead in a loop allocates nothing.
  if (saved_count_ == saved_.size())
    saved_.emplace_back();
  Push_position& record = saved_[saved_count_++];
  record.position = position_;
  record.token_start = token_start_;
  record.token = token_;
  record.escape = escape_;
  record.states.assign(states_.begin(), states_.end());
  if (stream_ != nullptr)
    record.token_buffer = token_buffer_;
  else
    record.token_buffer.clear();
  return true;
}

bool JSON_parser::pop_position()
{
  if (saved_count_ == 0)
    return false;
  const Push_position& record = saved_[--saved_count_];
  if (stream_ != nullptr) {
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(record.position));
    if (!*stream_)
      return false;
  } else if (record.position > text_size_) {
    // Not >=: the end of the text itself is where a state saved on a
    // document's last token lies.
    return false;
  }
  position_ = record.position;
  token_start_ = record.token_start;
  token_ = record.token;
  escape_ = record.escape;
  number_digits_ = 0;
  // Copied into the reserved stack, whose room the fast path counts on.
  states_.assign(record.states.begin(), record.states.end());
  token_buffer_ = record.token_buffer;
  return true;
}

bool JSON_parser::drop_position()
{
  if (saved_count_ == 0)
    return false;
  --saved_count_;
  return true;
}

bool JSON_parser::reset_to_position(std::size_t position)
{
  if (!has_source_())
    return false;
  position_ = position;
  token_start_ = no_position;
  token_ = no_token;
  escape_ = false;
  number_digits_ = 0;
  token_buffer_.clear();
  states_.clear();
  bool ok;
  if (stream_ != nullptr) {
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(position));
    ok = static_cast<bool>(*stream_);
  } else {
    ok = position < text_size_;
  }
  states_.push_back(ok ? State_::start : State_::accept);
  return ok;
}

} // namespace Common
} // namespace Wexo_ostrel
