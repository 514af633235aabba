// The check that a caller's text for an unknown member is one complete,
// strict JSON value. Such text is later written unexamined inside a larger
// document, so text that is not exactly one value (two values, a stray
// bracket, a comment, a bare NaN, a raw control character in a string)
// would break that document or add members to it. The common parser is
// deliberately lenient (comments, NaN, raw control characters, only objects
// and arrays as documents), so this is a small strict scanner of its own.
#include "torvik_rest/cim_object.h"

#include "common/exception.h"

#include <vector>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace detail {

namespace {

class Strict_scanner {
public:
  explicit Strict_scanner(const std::string& text) : p_(text.data()), end_(p_ + text.size()) {}

  bool whole_text_is_one_value()
  {
    skip_blanks();
    if (!value())
      return false;
    skip_blanks();
    return p_ == end_;
  }

private:
  void skip_blanks()
  {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
      ++p_;
  }

  bool accept(char c)
  {
    if (p_ == end_ || *p_ != c)
      return false;
    ++p_;
    return true;
  }

  bool word(const char* w)
  {
    for (; *w != '\0'; ++w)
      if (!accept(*w))
        return false;
    return true;
  }

  bool digits()
  {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
      ++p_;
    return p_ != start;
  }

  bool number()
  {
    accept('-');
    if (!accept('0') && !digits())
      return false;
    if (accept('.') && !digits())
      return false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (!accept('+'))
        accept('-');
      if (!digits())
        return false;
    }
    return true;
  }

  static bool is_hex(char c)
  {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  bool string()
  {
    if (!accept('"'))
      return false;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_++);
      if (c == '"')
        return true;
      if (c < 0x20)
        return false;
      if (c == '\\') {
        if (p_ == end_)
          return false;
        const char e = *p_++;
        if (e == 'u') {
          for (int i = 0; i < 4; ++i)
            if (p_ == end_ || !is_hex(*p_++))
              return false;
        } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                   e != 'r' && e != 't') {
          return false;
        }
      }
    }
    return false;
  }

  bool scalar()
  {
    if (p_ == end_)
      return false;
    switch (*p_) {
    case '"':
      return string();
    case 't':
      return word("true");
    case 'f':
      return word("false");
    case 'n':
      return word("null");
    default:
      return number();
    }
  }

  // Containers without recursion, so that deep nesting cannot exhaust the
  // stack: open holds the closing bracket of each open container.
  bool value()
  {
    std::vector<char> open;
    for (;;) {
      skip_blanks();
      if (accept('{')) {
        skip_blanks();
        if (accept('}')) {
          if (!after_value(open))
            return false;
        } else {
          open.push_back('}');
          if (!member_name())
            return false;
          continue;
        }
      } else if (accept('[')) {
        skip_blanks();
        if (accept(']')) {
          if (!after_value(open))
            return false;
        } else {
          open.push_back(']');
          continue;
        }
      } else {
        if (!scalar() || !after_value(open))
          return false;
      }
      if (open.empty())
        return true;
      if (finished_)
        return true;
    }
  }

  bool member_name()
  {
    skip_blanks();
    if (!string())
      return false;
    skip_blanks();
    return accept(':');
  }

  // After a value inside containers: close what ends here, and stand before
  // the next value. Sets finished_ when the outermost container closed.
  bool after_value(std::vector<char>& open)
  {
    for (;;) {
      if (open.empty()) {
        finished_ = true;
        return true;
      }
      skip_blanks();
      if (accept(',')) {
        return open.back() == '}' ? member_name() : true;
      }
      if (!accept(open.back()))
        return false;
      open.pop_back();
    }
  }

  const char* p_;
  const char* end_;
  bool finished_ = false;
};

} // namespace

void check_JSON_value(const std::string& text)
{
  if (!Strict_scanner(text).whole_text_is_one_value())
    throw Common::Invalid_argument_exception(
        "unknown member text is not one complete JSON value: " + text.substr(0, 64),
        Common::component_label_properties);
}

} // namespace detail
} // namespace Torvik_rest
} // namespace Wexo_ostrel
