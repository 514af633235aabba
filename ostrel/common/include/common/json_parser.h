// Pull tokenizer over UTF-8 JSON text held in memory or read from a stream.
//
// Accepts RFC 8259 JSON with these differences: the document must be an
// object or an array; block and line comments may stand wherever blanks
// may; the bare word NaN is a number; raw control characters are accepted
// inside strings; numbers are classified as 32-bit, 64-bit and double
// tokens; nothing after the document's closing bracket is read.
//
// For in-memory text a token is a start and an end index into the text;
// numbers and strings are converted only when an accessor asks for them.
#pragma once

#include "common/json_iterator.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_object;
class JSON_array;

class JSON_parser : public JSON_iterator {
public:
  // Token start of a parser that has read no token since a reset.
  static constexpr std::size_t no_position = static_cast<std::size_t>(-1);

  JSON_parser();
  explicit JSON_parser(const std::string& text);
  explicit JSON_parser(std::string&& text);
  // Reads the shared text in place; it must not change while it is read.
  explicit JSON_parser(std::shared_ptr<const std::string> text);
  // Reads from the stream's current read offset.
  explicit JSON_parser(std::shared_ptr<std::istream> stream);
  ~JSON_parser() override;

  JSON_parser(const JSON_parser&) = delete;
  JSON_parser& operator=(const JSON_parser&) = delete;

  void reset_parser(const std::string& text);
  // Takes the caller's buffer over; the caller receives the previous text.
  void reset_parser(std::string&& text);
  void reset_parser(std::shared_ptr<const std::string> text);
  void reset_parser(std::shared_ptr<std::istream> stream);

  JSON_token next_token() override;
  JSON_token current_token() const override { return token_; }
  void skip_children() override;
  // Decoded text of names and strings; numbers as written; null, true and
  // false as words.
  std::string current_string() const override;
  // A name or string without escapes as a view of its characters, valid
  // until the parser moves on; false for any other token (current_string
  // decodes those).
  bool current_string_view(std::string_view& out) const;
  // Whether such views stay valid until the parser is reset (text held in
  // memory) rather than only until the next token (a stream).
  bool views_outlive_tokens() const { return stream_ == nullptr; }
  // Strings, numbers and null (a quiet NaN).
  double current_double_value() const override;
  // 32-bit integers and strings.
  std::int32_t current_int32_value() const override;
  // 32-bit and 64-bit integers and strings.
  std::int64_t current_int64_value() const override;
  bool current_bool_value() const override;

  // The current token as written in the text.
  std::string current_text() const;
  std::size_t current_token_start_index() const { return token_start_; }
  std::size_t current_token_end_index() const { return position_; }
  // A copy of the whole in-memory text; empty for a stream.
  std::string JSON_string() const;

  // Trees built from the current container start; the parser is left on
  // the matching end.
  std::shared_ptr<JSON_object> current_JSON_object();
  std::shared_ptr<JSON_array> current_JSON_array();

  // From a container start: the whole container as text, leaving the
  // parser on its end. In-memory text gives the exact source slice; a stream
  // gives the compact form rebuilt from the tokens.
  std::string children_as_string();

  // Look-ahead: save the reading state, and go back to it (newest first).
  bool push_position();
  bool pop_position();
  // Forgets the newest saved state, reading on from where the parser is.
  bool drop_position();
  // Restarts parsing at a position as at the start of a new document.
  bool reset_to_position(std::size_t position);

private:
  enum class State_ : std::uint8_t {
    start,
    accept,
    object_start,
    field_name_end,
    pair_end,
    array_start,
    element_end
  };

  struct Push_position {
    std::size_t position;
    std::size_t token_start;
    JSON_token token;
    bool escape;
    std::vector<State_> states;
    std::string token_buffer;
  };

  template <class Source>
  struct Engine_;
  struct Text_source_;
  struct Stream_source_;
  struct Fast_token_;

  // next_token's reader for the source and the state on top.
  using Reader_ = JSON_token (*)(JSON_parser&);

  JSON_token next_stream_token_();
  JSON_token next_text_token_by_engine_();
  JSON_token commit_fast_token_(const Fast_token_& token);

  void reset_();
  void set_text_source_(const std::string& text);
  void set_stream_source_(std::shared_ptr<std::istream> stream);
  bool has_source_() const { return text_ != nullptr || stream_ != nullptr; }
  bool room_to_push_() const { return states_.size() < states_.capacity(); }
  // The characters of the current token, from its start.
  const char* token_data_() const;
  std::size_t token_size_() const;
  void unquote_current_string_(std::string& out) const;
  bool current_string_is_nan_() const;
  double number_value_() const;
  std::string current_string_by_kind_() const;
  double string_as_double_() const;

  std::vector<State_> states_;
  const Reader_* readers_; // by state
  std::string owned_text_;
  std::shared_ptr<const std::string> shared_text_;
  std::shared_ptr<std::istream> stream_;
  const char* text_ = nullptr; // in-memory text being read
  std::size_t text_size_ = 0;
  // The token's start and end stand apart, and its kind, escape flag and
  // digits together, which the compiler stores best.
  std::size_t token_start_ = no_position;
  JSON_token token_ = no_token;
  bool escape_ = false;
  // Of a number token without an exponent found by the fast path of
  // in-memory text: the integer digits, plus the fraction digits times 256.
  // 0 when not known.
  std::uint16_t number_digits_ = 0;
  std::size_t position_ = 0;
  // Of the fast path of in-memory text: the blanks last found before a
  // token at each depth (modulo blank_run_depths), then before and after a
  // colon.
  static constexpr std::size_t blank_run_depths = 16;
  std::uint8_t blank_runs_[blank_run_depths + 2] = {};
  std::uint8_t& blank_run_(std::size_t depth) { return blank_runs_[depth % blank_run_depths]; }
  std::string token_buffer_; // stream sources: characters of the token
  // Saved states, newest last; records past saved_count_ are kept for
  // their buffers.
  std::vector<Push_position> saved_;
  std::size_t saved_count_ = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
