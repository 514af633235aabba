#include "common/json_parser.h"

#include "common/json_exception.h"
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

namespace {

constexpr int end_of_data = -1;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_hex_digit(int c)
{
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

// Eight-byte scanning. Bytes are numbered from the lowest address, which
// on a little-endian machine is the lowest byte of the loaded word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the scanners assume little-endian");

constexpr std::uint64_t every_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }

std::uint64_t load8(const char* p)
{
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Non-zero bits in the upper nibble of each byte that is not '0'..'9'.
std::uint64_t non_digit_bytes(std::uint64_t word)
{
  const std::uint64_t high = (word & every_byte(0xF0)) ^ every_byte(0x30);
  const std::uint64_t low_above_nine = ((word & every_byte(0x0F)) + every_byte(0x06)) & every_byte(0x10);
  return high | low_above_nine;
}

// The high bit of the first byte equal to b is set (bits above the first
// match may be set spuriously, so only the first match is meaningful).
std::uint64_t bytes_equal_to(std::uint64_t word, std::uint8_t b)
{
  const std::uint64_t x = word ^ every_byte(b);
  return (x - every_byte(0x01)) & ~x & every_byte(0x80);
}

std::uint64_t quote_or_backslash_bytes(std::uint64_t word)
{
  return bytes_equal_to(word, '"') | bytes_equal_to(word, '\\');
}

std::size_t first_marked_byte(std::uint64_t marks)
{
  return static_cast<std::size_t>(__builtin_ctzll(marks)) >> 3;
}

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

[[noreturn]] __attribute__((noinline, cold)) void raise_invalid_token()
{
  throw JSON_parser_invalid_token_exception("", component_common);
}

double quiet_nan() { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

// In-memory text: the token's characters are the slice of the text from
// the token start to the position, so nothing is recorded.
struct JSON_parser::Text_source_ {
  const char* data;
  std::size_t size;
  std::size_t pos;

  int peek() const { return pos < size ? static_cast<unsigned char>(data[pos]) : end_of_data; }
  bool eof() const { return pos >= size; }
  void step() { ++pos; }
  void increment() { ++pos; }
  void prep() {}

  void skip_blanks()
  {
    while (pos < size && is_blank(static_cast<unsigned char>(data[pos])))
      ++pos;
  }
  // Digit runs and plain string bytes are scanned eight bytes at a time:
  // coordinates and names make up most of a map service's JSON.
  void step_digits()
  {
    const char* p = data + pos;
    const char* const end = data + size;
    while (end - p >= 8) {
      const std::uint64_t non_digits = non_digit_bytes(load8(p));
      if (non_digits != 0) {
        pos = static_cast<std::size_t>(p - data) + first_marked_byte(non_digits);
        return;
      }
      p += 8;
    }
    while (p != end && is_digit(static_cast<unsigned char>(*p)))
      ++p;
    pos = static_cast<std::size_t>(p - data);
  }
  // Steps over string bytes up to the next quote or backslash.
  void step_plain_string_bytes()
  {
    const char* p = data + pos;
    const char* const end = data + size;
    while (end - p >= 8) {
      const std::uint64_t stops = quote_or_backslash_bytes(load8(p));
      if (stops != 0) {
        pos = static_cast<std::size_t>(p - data) + first_marked_byte(stops);
        return;
      }
      p += 8;
    }
    while (p != end && *p != '"' && *p != '\\')
      ++p;
    pos = static_cast<std::size_t>(p - data);
  }
  // Consumes count characters (fewer where the text ends) and returns them.
  std::string_view read(std::size_t count)
  {
    const std::size_t available = pos < size ? std::min(count, size - pos) : 0;
    std::string_view chars(data + pos, available);
    pos += count;
    return chars;
  }
  std::string token_text(std::size_t token_start) const
  {
    const std::size_t end = std::min(pos, size);
    return token_start < end ? std::string(data + token_start, end - token_start) : std::string();
  }
  const char* recorded(std::size_t at, std::size_t /*token_start*/) const { return data + at; }
};

// Stream: characters come from the stream buffer; those of the current token
// are recorded in the token buffer.
struct JSON_parser::Stream_source_ {
  std::streambuf* buf;
  std::string* token;
  std::size_t pos;

  int peek() const
  {
    if (buf == nullptr)
      return end_of_data;
    const auto c = buf->sgetc();
    return std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())
               ? end_of_data
               : static_cast<int>(static_cast<unsigned char>(std::char_traits<char>::to_char_type(c)));
  }
  bool eof() const { return peek() == end_of_data; }
  void step()
  {
    token->push_back(std::char_traits<char>::to_char_type(buf->sbumpc()));
    ++pos;
  }
  void increment()
  {
    buf->sbumpc();
    ++pos;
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
  std::string_view read(std::size_t count)
  {
    token->clear();
    for (std::size_t i = 0; i < count && !eof(); ++i)
      step();
    return *token;
  }
  std::string token_text(std::size_t /*token_start*/) const { return *token; }
  const char* recorded(std::size_t at, std::size_t token_start) const
  {
    return token->data() + (at - token_start);
  }
};

// Inlining the whole token path is a large speed-up but makes sanitizer
// builds (which run the tests, not the benchmarks) very slow to compile;
// those do without it.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_TOKEN_PATH
#else
#define OSTREL_TOKEN_PATH __attribute__((flatten))
#endif

// The tokenizer's states over one character source. next_token runs the
// state on top of the stack; states push and pop one another.
template <class Source>
struct JSON_parser::Engine_ {
  JSON_parser& p;
  Source s;

  // Everything a token needs is inlined here, so that the source's position
  // stays in a register for the whole token.
  OSTREL_TOKEN_PATH void run()
  {
    switch (p.states_.back()) {
    case State_::accept:
      p.token_start_ = s.pos;
      p.token_ = no_token;
      return;
    case State_::start: {
      blanks();
      p.states_.pop_back();
      p.states_.push_back(State_::accept);
      const int c = s.peek();
      if (c != '{' && c != '[')
        raise_at<JSON_parser_invalid_json_start_exception>(c, s.pos);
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
        raise_at<JSON_parser_invalid_end_of_field_name_exception>(s.peek(), s.pos);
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
      raise_at<JSON_parser_invalid_end_of_pair_exception>(s.peek(), s.pos);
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
      raise_at<JSON_parser_invalid_end_of_element_exception>(s.peek(), s.pos);
    }
  }

  [[noreturn]] __attribute__((noinline, cold)) void end_of_token()
  {
    raise_with<JSON_parser_unexpected_end_of_data_exception>(s.token_text(p.token_start_),
                                                             p.token_start_);
  }

  // Blanks and comments; the end of the data is an error wherever they may
  // stand, since a document ends with its closing bracket.
  void blanks()
  {
    for (;;) {
      s.skip_blanks();
      if (s.eof())
        raise_with<JSON_parser_unexpected_end_of_data_exception>(std::string(), s.pos);
      if (s.peek() != '/')
        return;
      p.token_start_ = s.pos;
      comment();
    }
  }

  __attribute__((noinline)) void comment()
  {
    s.prep();
    s.step();
    if (s.eof())
      end_of_token();
    const int c = s.peek();
    if (c == '*') {
      s.step();
      for (;;) {
        if (s.eof())
          end_of_token();
        const int ch = s.peek();
        s.step();
        if (ch != '*')
          continue;
        while (s.peek() == '*')
          s.step();
        if (s.eof())
          end_of_token();
        if (s.peek() == '/') {
          s.step();
          return;
        }
      }
    }
    if (c == '/') {
      s.step();
      for (;;) {
        if (s.eof())
          end_of_token();
        const int ch = s.peek();
        s.step();
        if (ch == '\n')
          return;
      }
    }
    const char text[3] = {'/', static_cast<char>(c), '\0'};
    raise_with<JSON_parser_invalid_start_of_comment_exception>(text, p.token_start_);
  }

  bool consume_if(char c)
  {
    if (s.peek() != static_cast<unsigned char>(c))
      return false;
    s.increment();
    return true;
  }

  bool right_brace()
  {
    if (s.peek() != '}')
      return false;
    p.token_start_ = s.pos;
    s.increment();
    p.token_ = end_object;
    return true;
  }

  bool right_bracket()
  {
    if (s.peek() != ']')
      return false;
    p.token_start_ = s.pos;
    s.increment();
    p.token_ = end_array;
    return true;
  }

  void field_name_start()
  {
    p.token_start_ = s.pos;
    const int c = s.peek();
    if (c != '"')
      raise_at<JSON_parser_invalid_start_of_field_name_exception>(c, s.pos);
    string();
    p.token_ = field_name;
    p.states_.push_back(State_::field_name_end);
  }

  void value()
  {
    p.token_start_ = s.pos;
    const int c = s.peek();
    switch (c) {
    case '"':
      string();
      p.token_ = value_string;
      return;
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      number();
      return;
    case 'N':
      literal<JSON_parser_expecting_nan_exception>("NaN", value_double);
      return;
    case 'n':
      literal<JSON_parser_expecting_null_exception>("null", value_null);
      return;
    case 't':
      literal<JSON_parser_expecting_true_exception>("true", value_true);
      return;
    case 'f':
      literal<JSON_parser_expecting_false_exception>("false", value_false);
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
      raise_at<JSON_parser_invalid_character_exception>(c, s.pos);
    }
  }

  // A literal followed directly by other characters is accepted here; the
  // next state rejects what follows.
  template <class E>
  void literal(std::string_view word, JSON_token token)
  {
    const std::string_view chars = s.read(word.size());
    if (s.eof())
      raise_with<JSON_parser_unexpected_end_of_data_exception>(std::string(chars), p.token_start_);
    if (chars != word)
      raise_with<E>(std::string(chars), p.token_start_);
    p.token_ = token;
  }

  // Validates a string; escapes are decoded only when the value is asked
  // for.
  void string()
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
      if (s.eof())
        end_of_token();
      const int e = s.peek();
      switch (e) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        s.step();
        break;
      case 'u':
        s.step();
        for (int i = 0; i < 4; ++i) {
          if (s.eof())
            end_of_token();
          const int h = s.peek();
          if (!is_hex_digit(h))
            raise_at<JSON_parser_invalid_hex_digit_exception>(h, s.pos);
          s.step();
        }
        break;
      default:
        raise_at<JSON_parser_invalid_escape_sequence_exception>(e, s.pos);
      }
    }
  }

  void digits()
  {
    s.step_digits();
    if (s.eof())
      end_of_token();
  }

  void required_digit()
  {
    if (s.eof())
      end_of_token();
    const int c = s.peek();
    if (!is_digit(c))
      raise_at<JSON_parser_invalid_dec_digit_exception>(c, s.pos);
  }

  void number()
  {
    s.prep();
    bool negative = false;
    if (s.peek() == '-') {
      s.step();
      negative = true;
      required_digit();
    }
    const std::size_t digits_start = s.pos;
    if (s.peek() == '0')
      s.step();  // no leading zeros: the state after the number rejects more digits
    else
      digits();
    const std::size_t digit_count = s.pos - digits_start;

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
      s.step();
      if (s.eof())
        end_of_token();
      const int sign = s.peek();
      if (sign == '+' || sign == '-') {
        s.step();
        if (s.eof())
          end_of_token();
      }
      required_digit();
      digits();
    }
    if (fraction_or_exponent) {
      p.token_ = value_double;
      return;
    }
    p.token_ = classify(s.recorded(digits_start, p.token_start_), digit_count, negative);
  }

  // Equal-length digit strings without leading zeros compare like their
  // magnitudes.
  static JSON_token classify(const char* digit_chars, std::size_t count, bool negative)
  {
    if (count <= 9)
      return value_int32;
    if (count == 10)
      return std::memcmp(digit_chars, negative ? "2147483648" : "2147483647", 10) > 0
                 ? value_int64
                 : value_int32;
    if (count <= 18)
      return value_int64;
    if (count == 19)
      return std::memcmp(digit_chars, negative ? "9223372036854775808" : "9223372036854775807",
                         19) > 0
                 ? value_double
                 : value_int64;
    return value_double;
  }
};

JSON_parser::JSON_parser()
{
  states_.reserve(20);
  states_.push_back(State_::accept);
}

JSON_parser::JSON_parser(const std::string& text) : JSON_parser() { reset_parser(text); }

JSON_parser::JSON_parser(std::string&& text) : JSON_parser() { reset_parser(std::move(text)); }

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
  text_ = nullptr;
  text_size_ = 0;
  position_ = 0;
  token_start_ = no_position;
  token_ = no_token;
  escape_ = false;
  token_buffer_.clear();
  saved_.clear();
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

JSON_iterator::JSON_token JSON_parser::next_token()
{
  if (stream_ != nullptr) {
    Engine_<Stream_source_> engine{*this, {stream_->rdbuf(), &token_buffer_, position_}};
    engine.run();
    position_ = engine.s.pos;
  } else {
    Engine_<Text_source_> engine{*this, {text_, text_size_, position_}};
    engine.run();
    position_ = engine.s.pos;
  }
  return token_;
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

void JSON_parser::unquote_current_string_(std::string& out) const
{
  const char* const token = token_data_();
  const char* p = token + 1;
  const char* const end = token + token_size_() - 1;
  out.clear();
  out.reserve(static_cast<std::size_t>(end - p));
  std::vector<std::uint16_t> units;
  std::vector<std::size_t> unit_offsets;
  while (p < end) {
    const char* backslash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    if (backslash == nullptr) {
      out.append(p, static_cast<std::size_t>(end - p));
      return;
    }
    out.append(p, static_cast<std::size_t>(backslash - p));
    p = backslash + 1;
    switch (*p) {
    case 'b': out.push_back('\b'); ++p; break;
    case 'f': out.push_back('\f'); ++p; break;
    case 'n': out.push_back('\n'); ++p; break;
    case 'r': out.push_back('\r'); ++p; break;
    case 't': out.push_back('\t'); ++p; break;
    case 'u': {
      // Consecutive \u escapes convert together, so that a surrogate pair
      // written as two escapes becomes one code point.
      units.clear();
      unit_offsets.clear();
      --p;
      while (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        const std::uint16_t unit = static_cast<std::uint16_t>(
            (hex_value(p[2]) << 12) | (hex_value(p[3]) << 8) | (hex_value(p[4]) << 4) |
            hex_value(p[5]));
        units.push_back(unit);
        unit_offsets.push_back(static_cast<std::size_t>(p + 2 - token));
        p += 6;
      }
      const std::size_t converted = String_utils::append_UTF16_to_UTF8(units, out);
      if (converted < units.size()) {
        const std::size_t offset = unit_offsets[converted];
        const std::string digits(token + offset, 4);
        throw JSON_parser_invalid_unicode_exception(digits.c_str(), token_start_ + offset,
                                                    component_common);
      }
      break;
    }
    default:  // the quote, the backslash and the slash stand for themselves
      out.push_back(*p);
      ++p;
      break;
    }
  }
}

std::string JSON_parser::current_string() const
{
  switch (token_) {
  case field_name:
  case value_string: {
    std::string out;
    if (escape_)
      unquote_current_string_(out);
    else
      out.assign(token_data_() + 1, token_size_() - 2);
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
    String_utils::str_to_int32(token_data_(), token_size_(), value);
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
    String_utils::str_to_int64(token_data_(), token_size_(), value);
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
  double value = 0.0;
  switch (token_) {
  case value_double:
  case value_int32:
  case value_int64:
    if (String_utils::str_to_double(token_data_(), token_size_(), value) == 0)
      return quiet_nan();
    return value;
  case value_null:
    return quiet_nan();
  case value_string: {
    if (current_string_is_nan_())
      return quiet_nan();
    const std::size_t count = token_size_() - 2;
    if (count == 0 || String_utils::str_to_double(token_data_() + 1, count, value) != count)
      raise_invalid_token();
    return value;
  }
  default:
    raise_invalid_token();
  }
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
  case no_token: return std::string();
  case start_object: return "{";
  case start_array: return "[";
  case end_object: return "}";
  case end_array: return "]";
  case value_null: return "null";
  case value_true: return "true";
  case value_false: return "false";
  default: return std::string(token_data_(), token_size_());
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
  saved_.push_back(Push_position{position_, token_start_, token_, escape_, states_,
                                 stream_ != nullptr ? token_buffer_ : std::string()});
  return true;
}

bool JSON_parser::pop_position()
{
  if (saved_.empty())
    return false;
  Push_position record = std::move(saved_.back());
  saved_.pop_back();
  if (stream_ != nullptr) {
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(record.position));
    if (!*stream_)
      return false;
  } else if (record.position >= text_size_) {
    return false;
  }
  position_ = record.position;
  token_start_ = record.token_start;
  token_ = record.token;
  escape_ = record.escape;
  states_ = std::move(record.states);
  token_buffer_ = std::move(record.token_buffer);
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

}  // namespace Common
}  // namespace Wexo_ostrel
