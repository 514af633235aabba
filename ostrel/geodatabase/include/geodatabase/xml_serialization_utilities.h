// The writer and reader of definition documents.
//
// The writer appends markup to one growing buffer: no declaration, no
// indentation, and no check that elements balance (each kind's document
// code writes its own elements in order). Content and attribute values are
// escaped; add_raw_content is for fragments that are markup already.
//
// The reader is a pull reader over the caller's bytes, which it never
// copies: the buffer must stay unchanged while the reader is used. It reads
// the subset of XML the documents use (elements, attributes, the five
// named entities, comments and processing instructions) and refuses the
// rest (CDATA, document types, UTF-16 and UTF-32) with Bad_xml_exception.
// Documents come from files and services, so every scan stops at the end
// of the document, whatever the bytes are. Each open level keeps seven
// positions; attributes and strings are only made when asked for.
#pragma once

#include "geodatabase/row_value.h"
#include "geodatabase/xml_types.h"

#include "common/date_time.h"

#include <boost/uuid/uuid.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Xml_writer {
public:
  // The output: a byte buffer grown by doubling from 512 bytes, with a
  // scratch area in which numbers are formatted before they are appended.
  class Vector_bytes {
  public:
    Vector_bytes();
    Vector_bytes(Vector_bytes&& other) noexcept;
    Vector_bytes(const Vector_bytes&) = delete;
    Vector_bytes& operator=(const Vector_bytes&) = delete;

    std::size_t get_len() const { return length_; }
    std::size_t get_capacity() const { return capacity_; }
    void reserve(std::size_t count)
    {
      if (count > capacity_ - length_)
        reserve_(count);
    }
    void insert(char c)
    {
      if (length_ == capacity_)
        reserve_(1);
      bytes_[length_++] = c;
    }
    void insert(const char* text);
    void insert(const char* text, std::size_t count);
    void insert(short value);
    void insert(int value);
    void insert(long long value);
    void insert(float value);
    void insert(double value);
    void insert(const boost::uuids::uuid& value);
    // The bytes written with a NUL after them, which is not counted.
    const char* as_string();

  private:
    // Doubles the capacity until count more bytes fit; std::length_error
    // when that would pass what a vector can hold.
    void reserve_(std::size_t count);
    void insert_scratch_(int written);

    char scratch_[128];
    // Grown without filling: only the written bytes are ever read.
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
  };

  Xml_writer() = default;

  void begin_start_element(const char* name);
  // The value is escaped: values read from one document are written into
  // another.
  void add_attribute(const char* name, const char* value);
  void end_start_element();
  // Closes the open start tag as an empty-element tag: " />".
  void end_empty_element();
  void add_end_element(const char* name);
  void add_content(const char* text);
  void add_content(const std::string& text);
  void add_content(short value);
  void add_content(int value);
  void add_content(long long value);
  void add_content(float value);
  void add_content(double value);
  void add_content(const boost::uuids::uuid& value);
  void add_content(bool value);
  void add_raw_content(const char* text);
  void add_raw_content(const std::string& text);

  // Room for count more bytes, so that a writer that knows its size grows
  // once.
  void reserve(std::size_t count) { bytes_.reserve(count); }
  // NUL-terminated; valid until the next append.
  const char* get_bytes() { return bytes_.as_string(); }
  std::size_t get_byte_len() const { return bytes_.get_len(); }

private:
  // Appends the text (to its first NUL, or count bytes) with the five
  // markup characters escaped.
  void adjust_string_(const char* text, std::size_t count);

  Vector_bytes bytes_;
};

class Xml_reader {
public:
  // Seven positions into the document for one open element.
  struct Parse_frame {
    const char* name_begin;
    const char* name_end;
    const char* attributes_begin;
    const char* attributes_end;
    const char* content_begin;
    const char* content_end;
    const char* after;
  };

  class Parse_stack {
  public:
    Parse_stack();
    // Reads the root element; Bad_xml_exception for anything else.
    bool load(const char* document, int length);
    bool is_empty() const { return frames_.empty(); }
    // The current element; Bad_xml_exception on an empty stack.
    const Parse_frame& current() const;
    bool move_next();
    bool move_to_inner();
    void move_out_of_inner();
    // Empty when the element has no such attribute.
    std::string get_attribute_value(const char* name) const;

  private:
    struct Tag;
    bool find_tag_(const char* from, const char* limit, bool document_mode, Tag& tag) const;
    // Reads one element from the position into the current frame; false
    // when no element follows before the limit.
    bool populate_frame_(const char* from, bool document_mode);

    std::vector<Parse_frame> frames_;
    const char* end_ = nullptr;
  };

  Xml_reader() = default;

  // The bytes must outlive the reader's use and stay unchanged.
  bool load(const char* document, int length) { return stack_.load(document, length); }

  std::string get_current_element_name() const;
  bool is_element_name_equals(const char* name) const;
  bool has_content() const;
  // Entities decoded, whitespace kept; an element with children gives their
  // markup as text. Content holding a NUL byte, which no XML text may hold,
  // raises Bad_xml_exception.
  std::string get_content_as_string() const;
  std::string get_current_xml() const { return get_content_as_string(); }
  // The content exactly as it stands in the document, entities and markup
  // undecoded: the form in which a fragment can be written back as markup.
  std::string get_content_raw() const;
  // Numbers from the first 99 characters: leading whitespace, a sign and
  // digits; no digits gives 0 and trailing text is ignored. 32 and 64 bit
  // values saturate; a 16-bit value out of range is Bad_xml_exception.
  short get_content_as_int16() const;
  int get_content_as_int32() const;
  long long get_content_as_int64() const;
  float get_content_as_float() const;
  double get_content_as_double() const;
  // True exactly for "true".
  bool get_content_as_bool() const;
  // Braced or bare, with all four hyphens or none; std::runtime_error
  // ("invalid uuid string") for anything else, whitespace included.
  boost::uuids::uuid get_content_as_guid() const;
  std::string get_attribute_value(const char* name) const
  {
    return stack_.get_attribute_value(name);
  }

  bool move_next() { return stack_.move_next(); }
  // Passes over the current element first.
  bool move_next(const char* name);
  bool move_to_inner() { return stack_.move_to_inner(); }
  // Bad_xml_exception when the current element has another name.
  bool move_to_inner(const char* name);
  // As above, and a missing child element is Bad_xml_exception too.
  void move_to_nonempty_inner(const char* name);
  void move_out_of_inner() { stack_.move_out_of_inner(); }

  // Each checks the current element's name (Bad_xml_exception when it
  // differs), reads it, and with advance set moves to the next sibling,
  // which must exist.
  bool skip_element(const char* name, bool advance);
  std::string read_string(const char* name, bool advance);
  int read_int32(const char* name, bool advance);
  long long read_int64(const char* name, bool advance);
  double read_double(const char* name, bool advance);
  bool read_bool(const char* name, bool advance);
  boost::uuids::uuid read_guid(const char* name, bool advance);

  // Appends the text with the five named entities decoded.
  static void adjust_string_(const char* begin, const char* end, std::string& out);

private:
  void expect_name_(const char* name) const;
  void advance_(bool advance);

  Parse_stack stack_;
};

// Bad_xml_exception with an empty message, the one failure of a document
// that does not fit.
[[noreturn]] void throw_bad_xml();
// Moves to the next sibling, which a document must have there.
void move_next_or_throw(Xml_reader& reader);

// One element holding the value as content.
template <typename Value>
void write_element(Xml_writer& writer, const char* name, const Value& value)
{
  writer.begin_start_element(name);
  writer.end_start_element();
  writer.add_content(value);
  writer.add_end_element(name);
}
// A start and an end tag with nothing between, with an xsi:type when given.
void write_empty_element(Xml_writer& writer, const char* name, const char* type = nullptr);

// The xsi, xs and typens declarations, on the open start tag.
void add_namespaces(Xml_writer& writer);
// Bad_xml_exception for a text or type outside the fourteen field types.
Value_type read_fieldtype_from_text(const std::string& text);
void write_fieldtype_text(Xml_writer& writer, const Value_type& type);
// One typed value from the current element (not moved): xsi:type names
// the type; no type and xsi:nil="true" is a null value. Bad_xml_exception
// for anything else, a malformed date included.
Row_value read_value_with_type(Xml_reader& reader);
// One element of that name with the value's xsi:type. Only integer,
// floating, date and text values have a typed form; any other kind is
// Common::Invalid_argument_exception, with nothing written.
void write_value_with_type(Xml_writer& writer, const char* element, const Row_value& value);
// A typed date whose time is rounded up to the whole second.
void write_marker_timestamp_with_type(Xml_writer& writer, const char* element,
                                      const Common::Date_time& time);

} // namespace Geodatabase
} // namespace Wexo_ostrel
