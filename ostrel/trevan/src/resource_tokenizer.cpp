// The template tokenizer's scanning rules and its token hash.
#include "resource_tokenizer.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// The standard 64-bit FNV offset basis and prime; changing either changes the token hashes.
constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

} // namespace

Resource_tokenizer::Resource_tokenizer(const char* begin, const char* end)
    : m_token_begin(begin), m_token_end(end), m_token_type(eRSTSequence), m_cursor(begin),
      m_end(end)
{
}

bool Resource_tokenizer::is_identifier_char_(char c) const
{
  // Letters are judged by m_locale, a copy of the global locale from when the tokenizer was built,
  // whereas is_digit accepts only 0 to 9.
  return c == '_' || std::isalnum(c, m_locale);
}

const char* Resource_tokenizer::identifier_end_(const char* position) const
{
  while (position != m_end && is_identifier_char_(*position))
    ++position;
  return position;
}

void Resource_tokenizer::unexpected_end_(const char* from, const char* end)
{
  throw std::runtime_error("Unexpected end of expression at \"" + std::string(from, end) + " \"");
}

bool Resource_tokenizer::move_next()
{
  // Line feeds are passed over like spaces; other white space is not.
  while (!is_EOS_() && (*m_cursor == ' ' || *m_cursor == '\n'))
    ++m_cursor;
  if (is_EOS_())
    return false;
  // The digit and identifier scanners rely on this start and set only the end. The kind is left
  // alone here because the comma scanner still needs the previous one. Each scanner must move the
  // cursor past its token, or the next call would find the same one again.
  m_token_begin = m_cursor;
  m_token_end = m_cursor;
  switch (*m_cursor) {
  case '#':
    process_function_identifier_();
    break;
  case '(':
    process_sequence_();
    break;
  case ')':
    // A matched parenthesis is consumed together with its group, so one met here has no opening
    // partner.
    throw std::runtime_error("Unexpected end of expression at");
  case ',':
    process_comma_separator_();
    break;
  case '@':
    process_variable_();
    break;
  case '{':
    process_constant_();
    break;
  default:
    if (is_digit(*m_cursor))
      process_digit_();
    else
      process_identifier_();
  }
  return true;
}

void Resource_tokenizer::process_function_identifier_()
{
  const char* name = m_cursor + 1;
  const char* name_end = identifier_end_(name);
  if (name_end == name)
    throw std::runtime_error("Token identifier is expected");
  m_token_type = eRSTFunction;
  m_token_begin = name;
  m_token_end = name_end;
  m_cursor = name_end;
}

void Resource_tokenizer::process_sequence_()
{
  const char* open = m_cursor;
  int brace_depth = 0;
  int parenthesis_depth = 0;
  // Starting on the opening parenthesis brings the depth to 1. Parentheses inside braces are
  // literal text: in "({Turn (} @Names)" the second one is not counted, so the last character
  // closes the group and the token is "{Turn (} @Names".
  for (const char* p = open; p != m_end; ++p) {
    if (*p == '{') {
      ++brace_depth;
    } else if (*p == '}') {
      --brace_depth;
    } else if (brace_depth == 0 && *p == '(') {
      ++parenthesis_depth;
    } else if (brace_depth == 0 && *p == ')' && --parenthesis_depth == 0) {
      m_token_type = eRSTSequence;
      m_token_begin = open + 1;
      m_token_end = p;
      m_cursor = p + 1;
      return;
    }
  }
  unexpected_end_(open + 1, m_end);
}

void Resource_tokenizer::process_comma_separator_()
{
  // The current kind is still the previous token's.
  if (m_token_type == eRSTComma)
    throw std::runtime_error("Comma symbol is unexpected at \"" + std::string(m_cursor, m_end) +
                             " \"");
  // The token is empty and stands behind the comma and its spaces, so its hash depends on the kind
  // alone. A comma that opens the text is accepted, since a fresh tokenizer's kind is a sequence.
  ++m_cursor;
  while (!is_EOS_() && *m_cursor == ' ')
    ++m_cursor;
  m_token_type = eRSTComma;
  m_token_begin = m_cursor;
  m_token_end = m_cursor;
}

void Resource_tokenizer::process_digit_()
{
  const char* p = m_cursor;
  while (p != m_end && is_digit(*p))
    ++p;
  m_token_type = eRSTDigit;
  m_token_end = p;
  m_cursor = p;
}

void Resource_tokenizer::process_variable_()
{
  const char* name = m_cursor + 1;
  Token_type type = eRSTVariable;
  // "@@Names" and "@Names" both yield the text "Names"; the kind alone keeps them apart. The end
  // test guards a text that stops after the first sign.
  if (name != m_end && *name == '@') {
    ++name;
    type = eRSTRestrictedVariable;
  }
  const char* name_end = identifier_end_(name);
  if (name_end == name)
    throw std::runtime_error("Variable identifier is expected.");
  m_token_type = type;
  m_token_begin = name;
  m_token_end = name_end;
  m_cursor = name_end;
}

void Resource_tokenizer::process_constant_()
{
  const char* open = m_cursor;
  for (const char* p = open + 1; p != m_end; ++p) {
    // The first closing brace ends the constant, and spaces inside are kept: "{ at }" gives " at "
    // with both blanks.
    if (*p == '}') {
      m_token_type = eRSTConstant;
      m_token_begin = open + 1;
      m_token_end = p;
      m_cursor = p + 1;
      return;
    }
  }
  unexpected_end_(open, m_end);
}

void Resource_tokenizer::process_identifier_()
{
  // An underscore may continue an identifier but not start one, so "_x" throws, as does a tab.
  if (!std::isalpha(*m_cursor, m_locale))
    throw std::runtime_error("Token identifier is expected");
  m_token_type = eRSTIdentifier;
  m_token_end = identifier_end_(m_cursor);
  m_cursor = m_token_end;
}

std::int64_t Resource_tokenizer::calculate_hash(Token_type type, const char* begin, const char* end)
{
  // The kind is one extra leading element of the FNV-1a input.
  std::uint64_t h = fnv_offset ^ static_cast<std::uint64_t>(type);
  h *= fnv_prime;
  for (const char* p = begin; p != end; ++p) {
    // Without the cast, a negative char would be sign-extended and alter the upper bits, making
    // the hash depend on whether char is signed.
    h ^= static_cast<unsigned char>(*p);
    h *= fnv_prime;
  }
  // The signed type matters: an arithmetic right shift copies the sign bit, so for a negative
  // value the fold also flips the high half. Shifting the unsigned value would give other keys.
  const auto folded = static_cast<std::int64_t>(h);
  return folded ^ (folded >> 32);
}

} // namespace Trevan
} // namespace Wexo_ostrel
