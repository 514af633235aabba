// Checked streaming JSON writer. JSON_writer is the event interface;
// JSON_string_writer appends compact JSON text (no blanks, no line breaks)
// to a string it owns. A state machine checks every call, so that the text
// is always well formed; a rejected call raises and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_value;

class JSON_writer {
public:
  virtual ~JSON_writer() = default;

  virtual void reset() = 0;
  virtual void start_object() = 0;
  virtual void start_array() = 0;
  virtual void end_object() = 0;
  virtual void end_array() = 0;
  virtual void add_field_name(const std::string& name) = 0;
  virtual void add_string(const std::string& value) = 0;
  virtual void add_double(double value) = 0;
  virtual void add_double(double value, int precision) = 0;
  virtual void add_int64(std::int64_t value) = 0;
  virtual void add_int32(std::int32_t value) = 0;
  virtual void add_bool(bool value) = 0;
  virtual void add_null() = 0;
  virtual void add_pair(const std::string& name, std::int32_t value) = 0;
  virtual void add_pair(const std::string& name, std::int64_t value) = 0;
  virtual void add_pair(const std::string& name, double value) = 0;
  virtual void add_pair(const std::string& name, float value) = 0;
  virtual void add_pair(const std::string& name, bool value) = 0;
  virtual void add_pair(const std::string& name, const std::string& value) = 0;
  virtual void add_pair(const std::string& name, const char* value) = 0;
  virtual void add_pair_null(const std::string& name) = 0;
};

class JSON_string_writer : public JSON_writer {
public:
  // What each call tells the current state.
  enum Action : std::uint32_t {
    action_finish = 0,
    action_start_object = 1,
    action_start_array = 2,
    action_end_object = 4,
    action_end_array = 8,
    action_field_name = 16,
    action_value = 32,
    action_raw_JSON = action_start_object | action_start_array,
    action_JSON_value = action_value | action_start_object | action_start_array
  };

  JSON_string_writer();
  // Takes the string's buffer (and its capacity) over.
  explicit JSON_string_writer(std::string&& buffer);

  // Empties the text (keeping its capacity) and starts a new document.
  void reset() override;
  // Swaps the text with the string, then starts a new document in the
  // buffer taken from it.
  void reset(std::string&& buffer);
  void reserve(std::size_t capacity);
  std::size_t size() const { return text_.size(); }

  void start_object() override;
  void start_array() override;
  void end_object() override;
  void end_array() override;
  void add_field_name(const std::string& name) override;
  void add_string(const std::string& value) override;
  // NaN and infinities are written as null.
  void add_double(double value) override;
  // Precision clamped to 0..17 significant digits.
  void add_double(double value, int precision) override;
  void add_int64(std::int64_t value) override;
  void add_int32(std::int32_t value) override;
  void add_bool(bool value) override;
  void add_null() override;
  void add_pair(const std::string& name, std::int32_t value) override;
  void add_pair(const std::string& name, std::int64_t value) override;
  void add_pair(const std::string& name, double value) override;
  void add_pair(const std::string& name, float value) override;
  void add_pair(const std::string& name, bool value) override;
  void add_pair(const std::string& name, const std::string& value) override;
  // A null pointer is written as null.
  void add_pair(const std::string& name, const char* value) override;
  void add_pair_null(const std::string& name) override;

  // Inserts ready-made JSON text as one value. By default the text is read
  // first: malformed text raises the parser's exceptions, and anything but
  // blanks after the document raises
  // JSON_string_writer_invalid_json_input_exception. Passing false inserts
  // the text unexamined, for callers that produced it themselves.
  void add_JSON(const std::string& text, bool validate = true);
  // Writes a whole value tree; a single value may form the whole document.
  void add_JSON_value(const JSON_value& value);

  // The finished text; raises while the document is incomplete.
  std::string get_JSON_string();
  // Swaps the finished text into the argument; reset before writing again.
  void move_JSON_to_string(std::string& out);

  // Appends the string in double quotes with JSON escapes. Control
  // characters get their short escapes or \u00XX; "</" becomes "<\/".
  static void append_quote(const std::string& value, std::string& out);
  static void append_quote(const char* value, std::size_t length, std::string& out);
  // The same quoted text written from out on, which must have room for
  // 6 * length + 2 characters; returns its end.
  static char* write_quote(const char* value, std::size_t length, char* out);
  // A finite number with at most the given significant digits (1 to 17),
  // as add_double writes it, for callers that write a fixed shape of
  // document straight into a string.
  static void append_number(double value, int precision, std::string& out);
  // The same number written from out on, which must have room for 32
  // characters; returns its end.
  static char* write_number(double value, int precision, char* out);

private:
  enum class State_ : std::uint8_t {
    accept,
    start,
    object_start,
    field_name_end,
    pair_end,
    array_start,
    element_end
  };

  void next_(Action action);
  void append_number_(double value, int precision);

  std::string text_;
  std::vector<State_> states_;
};

} // namespace Common
} // namespace Wexo_ostrel
