// Cuts a template of the language resources ("{Start} ({ at } #StopName)")
// into its tokens, one at a time: literal text in braces, references to
// other strings ("@Names", "@@Names"), token calls ("#Distance"), bare
// field names, numbers, commas and groups in parentheses. A group is one
// token; its items are read by a tokenizer over the group's text.
//
// The tokenizer never copies: it works on two positions into text the
// caller owns, which must stay alive and unchanged while it is read, and
// the current token is two positions into that text. Malformed text
// throws std::runtime_error.
//
// A token's hash (of its kind and text) keys the text generator factory's
// cache, so the hash is fixed: FNV-1a over the kind and the bytes, the
// high half folded into the low.
#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace Wexo_ostrel {
namespace Trevan {

class Resource_tokenizer {
public:
  // 64 bits wide: the kind enters the hash as a 64-bit value.
  enum Token_type : std::int64_t {
    eRSTNone = 0, // only when a plain text is hashed
    eRSTConstant = 1,
    eRSTVariable = 2,
    eRSTRestrictedVariable = 3,
    eRSTFunction = 4,
    eRSTIdentifier = 5,
    eRSTSequence = 6,
    eRSTDigit = 7,
    eRSTComma = 9
  };

  // Stands on the whole text as one group, so a fresh tokenizer's current
  // token can be read as the group of a whole template.
  Resource_tokenizer(const char* begin, const char* end);
  explicit Resource_tokenizer(const std::string& text)
      : Resource_tokenizer(text.data(), text.data() + text.size())
  {
  }

  // Advances to the next token; false at the end of the text, where the
  // current token stays what it was.
  bool move_next();

  Token_type get_token_type() const { return m_token_type; }
  const char* get_token_begin() const { return m_token_begin; }
  const char* get_token_end() const { return m_token_end; }
  std::string get_token_text() const { return std::string(m_token_begin, m_token_end); }

  std::int64_t get_token_hash() const
  {
    return calculate_hash(m_token_type, m_token_begin, m_token_end);
  }
  static std::int64_t calculate_hash(Token_type type, const char* begin, const char* end);
  static std::int64_t calculate_hash(Token_type type, const std::string& text)
  {
    return calculate_hash(type, text.data(), text.data() + text.size());
  }

private:
  void process_function_identifier_();
  void process_sequence_();
  void process_comma_separator_();
  void process_digit_();
  void process_variable_();
  void process_constant_();
  void process_identifier_();
  bool is_EOS_() const { return m_cursor == m_end; }
  bool is_identifier_char_(char c) const;
  // Where the identifier starting at position ends (position when none).
  const char* identifier_end_(const char* position) const;
  [[noreturn]] static void unexpected_end_(const char* from, const char* end);

  std::locale m_locale;
  const char* m_token_begin;
  const char* m_token_end;
  Token_type m_token_type;
  const char* m_cursor;
  const char* m_end;
};

} // namespace Trevan
} // namespace Wexo_ostrel
