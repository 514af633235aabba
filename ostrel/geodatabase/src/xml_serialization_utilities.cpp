// The definition document writer and reader, and the typed values and
// field type texts that documents share.
//
// The reader walks the caller's bytes with seven positions per open level.
// Every scan is bounded by the end of what it may look at (the document,
// or the content of the parent element), so truncated or hostile input
// fails with Bad_xml_exception instead of reading past the buffer. Numbers
// are written and read without the C locale's help: a decimal comma in the
// process locale must not change a stored document.
#include "geodatabase/xml_serialization_utilities.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/string_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

[[noreturn]] void bad_xml()
{
  throw Bad_xml_exception("", Common::component_geodatabase);
}

// Compares plain characters, so the answer does not depend on the locale and a byte of a
// multi-byte UTF-8 character is never taken for a space.
bool is_space(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first position in [from, limit) holding c, or limit.
const char* find_char(const char* from, const char* limit, char c)
{
  // Callers may pass a start at or past the limit, as find_pair does after a match on the last
  // character; without this test the difference below could become a huge unsigned length.
  if (from >= limit)
    return limit;
  const void* found = std::memchr(from, c, static_cast<std::size_t>(limit - from));
  return found ? static_cast<const char*>(found) : limit;
}

// The first position of the two-character sequence in [from, limit), or
// limit.
const char* find_pair(const char* from, const char* limit, char first, char second)
{
  for (const char* p = find_char(from, limit, first); p < limit; p = find_char(p + 1, limit, first))
    if (p + 1 < limit && p[1] == second)
      return p;
  return limit;
}

// The numbers of the content are read from at most this many characters.
constexpr std::size_t number_length = 99;

[[noreturn]] void invalid_uuid()
{
  throw std::runtime_error("invalid uuid string");
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

// ---------------------------------------------------------------- writer

Xml_writer::Vector_bytes::Vector_bytes() : bytes_(new char[512]), capacity_(512) {}

// The source is left with no buffer and zero sizes. It can be used again, because the next insert
// finds no room and reserve_ starts from at least 512 bytes.
Xml_writer::Vector_bytes::Vector_bytes(Vector_bytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), capacity_(other.capacity_), length_(other.length_)
{
  other.capacity_ = 0;
  other.length_ = 0;
}

// Makes room for count more bytes by doubling. With 500 of 512 bytes used and 600 to add, 1024
// leaves 524 and is too small, so the capacity becomes 2048.
void Xml_writer::Vector_bytes::reserve_(std::size_t count)
{
  std::size_t capacity = std::max<std::size_t>(capacity_, 512);
  const std::size_t limit = std::vector<char>().max_size();
  // Written as a subtraction because length_ + count could wrap around. It also guarantees that
  // the loop below ends, since the limit itself is then large enough.
  if (count > limit - length_)
    throw std::length_error("document larger than a buffer can hold");
  while (capacity - length_ < count) {
    // Doubling past half the limit would exceed it or overflow, so the last step goes straight to
    // the limit.
    if (capacity > limit / 2) {
      capacity = limit;
      break;
    }
    capacity *= 2;
  }
  // The new block is allocated before the old one is let go: if the allocation throws, the
  // document written so far is still intact.
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (length_ != 0)
    std::memcpy(grown.get(), bytes_.get(), length_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

// The text must not point into this buffer, as growing frees the old block before the copy. The
// sizes keep length_ <= capacity_, so the subtraction cannot wrap.
void Xml_writer::Vector_bytes::insert(const char* text, std::size_t count)
{
  if (count > capacity_ - length_)
    reserve_(count);
  // memcpy must not be given a null pointer even for zero bytes, and an empty insert may come with
  // one.
  if (count != 0)
    std::memcpy(bytes_.get() + length_, text, count);
  length_ += count;
}

void Xml_writer::Vector_bytes::insert(const char* text)
{
  insert(text, std::strlen(text));
}

// std::to_chars writes no terminating NUL, so the number's length has to come from the caller.
void Xml_writer::Vector_bytes::insert_scratch_(int written)
{
  insert(scratch_, static_cast<std::size_t>(written));
}

void Xml_writer::Vector_bytes::insert(short value)
{
  insert(static_cast<long long>(value));
}

void Xml_writer::Vector_bytes::insert(int value)
{
  insert(static_cast<long long>(value));
}

void Xml_writer::Vector_bytes::insert(long long value)
{
  const auto result = std::to_chars(scratch_, scratch_ + sizeof scratch_, value);
  insert_scratch_(static_cast<int>(result.ptr - scratch_));
}

void Xml_writer::Vector_bytes::insert(float value)
{
  // Nine significant digits read back to the same float.
  const auto result = std::to_chars(scratch_, scratch_ + sizeof scratch_,
                                    static_cast<double>(value), std::chars_format::general, 9);
  insert_scratch_(static_cast<int>(result.ptr - scratch_));
}

void Xml_writer::Vector_bytes::insert(double value)
{
  // Seventeen significant digits are enough to tell any two doubles apart; 0.1 is written as
  // 0.10000000000000001.
  const auto result =
      std::to_chars(scratch_, scratch_ + sizeof scratch_, value, std::chars_format::general, 17);
  insert_scratch_(static_cast<int>(result.ptr - scratch_));
}

void Xml_writer::Vector_bytes::insert(const boost::uuids::uuid& value)
{
  std::string text;
  // Two braces, 32 hex digits and four hyphens make 38 characters.
  text.reserve(38);
  append_guid_text(value, Guid_option::braced, text);
  insert(text.data(), text.size());
}

// The NUL is put behind the text but not counted in length_, so the next insert overwrites it and
// writing can go on. The pointer holds only until an insert makes the buffer grow.
const char* Xml_writer::Vector_bytes::as_string()
{
  if (length_ == capacity_)
    reserve_(1);
  bytes_[length_] = '\0';
  return bytes_.get();
}

// Copies the text in runs and puts an entity between them. For "a<b" it inserts "a" at the '<',
// then "&lt;", and the closing insert adds "b". Both quote characters are replaced as well, so the
// same code serves attribute values and content.
void Xml_writer::adjust_string_(const char* text, std::size_t count)
{
  const char* run = text;
  const char* end = text + count;
  for (const char* p = text; p < end; ++p) {
    const char* entity;
    switch (*p) {
    case '"':
      entity = "&quot;";
      break;
    case '&':
      entity = "&amp;";
      break;
    case '\'':
      entity = "&apos;";
      break;
    case '<':
      entity = "&lt;";
      break;
    case '>':
      entity = "&gt;";
      break;
    default:
      continue;
    }
    bytes_.insert(run, static_cast<std::size_t>(p - run));
    bytes_.insert(entity);
    run = p + 1;
  }
  bytes_.insert(run, static_cast<std::size_t>(end - run));
}

void Xml_writer::begin_start_element(const char* name)
{
  bytes_.insert('<');
  bytes_.insert(name);
}

// Belongs between begin_start_element and end_start_element or end_empty_element, while the tag is
// still open. The name is written as it is; only the value is escaped.
void Xml_writer::add_attribute(const char* name, const char* value)
{
  bytes_.insert(' ');
  bytes_.insert(name);
  bytes_.insert("=\"", 2);
  adjust_string_(value, std::strlen(value));
  bytes_.insert('"');
}

void Xml_writer::end_start_element()
{
  bytes_.insert('>');
}

// The blank before the slash is harmless to the reader: in "<Realm />" the name stops at the blank
// and no attributes are left.
void Xml_writer::end_empty_element()
{
  bytes_.insert(" />", 3);
}

void Xml_writer::add_end_element(const char* name)
{
  bytes_.insert("</", 2);
  bytes_.insert(name);
  bytes_.insert('>');
}

void Xml_writer::add_content(const char* text)
{
  adjust_string_(text, std::strlen(text));
}

void Xml_writer::add_content(const std::string& text)
{
  // The text ends at its first NUL, as a C string would.
  adjust_string_(text.c_str(), std::strlen(text.c_str()));
}

void Xml_writer::add_content(short value)
{
  bytes_.insert(value);
}

void Xml_writer::add_content(int value)
{
  bytes_.insert(value);
}

void Xml_writer::add_content(long long value)
{
  bytes_.insert(value);
}

void Xml_writer::add_content(float value)
{
  bytes_.insert(value);
}

void Xml_writer::add_content(double value)
{
  bytes_.insert(value);
}

void Xml_writer::add_content(const boost::uuids::uuid& value)
{
  bytes_.insert(value);
}

// get_content_as_bool accepts exactly this "true", so the spelling must stay the same on both
// sides.
void Xml_writer::add_content(bool value)
{
  bytes_.insert(value ? "true" : "false");
}

// Nothing is escaped here: the text has to be finished markup, such as get_content_raw returns.
void Xml_writer::add_raw_content(const char* text)
{
  bytes_.insert(text);
}

// Takes the whole string by its size, so a NUL does not end it as it does in add_content.
void Xml_writer::add_raw_content(const std::string& text)
{
  bytes_.insert(text.data(), text.size());
}

// ---------------------------------------------------------------- reader

// One tag found by find_tag_: its "<" and its ">".
struct Xml_reader::Parse_stack::Tag {
  const char* open;
  const char* close;
  bool is_end;
  bool is_empty_element;
};

Xml_reader::Parse_stack::Parse_stack()
{
  // Room for eight levels without a reallocation; deeper documents still work.
  frames_.reserve(8);
}

// Finds the next start, end or empty-element tag, passing over comments and processing
// instructions. In document mode only white space may stand before a tag; otherwise text is
// skipped up to the next '<'. False means that the limit was reached without a tag, while a broken
// tag throws.
bool Xml_reader::Parse_stack::find_tag_(const char* from, const char* limit, bool document_mode,
                                        Tag& tag) const
{
  const char* p = from;
  for (;;) {
    if (document_mode) {
      while (p < limit && is_space(*p))
        ++p;
      if (p == limit)
        return false;
      if (*p != '<')
        bad_xml();
    } else {
      p = find_char(p, limit, '<');
      if (p == limit)
        return false;
    }
    // The shortest tag, "<a>", has three characters, so p[1] and p[2] can be read after this test.
    if (limit - p < 3 || is_space(p[1]))
      bad_xml();
    if (p[1] == '!') {
      // Only comments; document types and CDATA sections are refused.
      if (limit - p < 4 || p[2] != '-' || p[3] != '-')
        bad_xml();
      // The search starts behind the opening "<!--", so its own dashes cannot close the comment.
      // The first "--" inside must be the one of "-->", as XML allows no other.
      const char* dashes = find_pair(p + 4, limit, '-', '-');
      if (dashes == limit || dashes + 2 >= limit || dashes[2] != '>')
        bad_xml();
      p = dashes + 3;
      continue;
    }
    if (p[1] == '?') {
      const char* end = find_pair(p + 2, limit, '?', '>');
      if (end == limit)
        bad_xml();
      p = end + 2;
      continue;
    }
    // Quotes are not looked at: the first '>' ends the tag. The writer puts "&gt;" into attribute
    // values, which keeps its own tags in one piece.
    const char* q = p + 1;
    while (q < limit && *q != '>' && *q != '<')
      ++q;
    // Refuses a tag without an end, a '<' inside a tag and the nameless "<>".
    if (q == limit || *q == '<' || q == p + 1)
      bad_xml();
    tag.open = p;
    tag.close = q;
    tag.is_end = p[1] == '/';
    tag.is_empty_element = !tag.is_end && q[-1] == '/';
    if (tag.is_end && (q == p + 2 || is_space(p[2])))
      bad_xml();
    return true;
  }
}

// Fills the top frame with the next element at or after from. The limit is the end of the parent's
// content, so the parent's own end tag is out of reach. False means that the level has no further
// element.
bool Xml_reader::Parse_stack::populate_frame_(const char* from, bool document_mode)
{
  const char* limit = end_;
  if (frames_.size() > 1) {
    const Parse_frame& parent = frames_[frames_.size() - 2];
    if (parent.content_begin == parent.content_end)
      bad_xml();
    limit = parent.content_end;
  }
  if (from > limit)
    bad_xml();
  Parse_frame& frame = frames_.back();
  // With each position at the limit the name, attributes and content are empty, and a further
  // move_next starts at the limit and returns false again.
  frame = Parse_frame{limit, limit, limit, limit, limit, limit, limit};

  Tag tag;
  if (!find_tag_(from, limit, document_mode, tag))
    return false;
  // The end tags of earlier siblings lie before from and the parent's lies behind the limit, so an
  // end tag met here closes nothing.
  if (tag.is_end)
    bad_xml();

  const char* name_begin = tag.open + 1;
  // For an empty element the slash is cut off: "<a b='1'/>" gives the name "a" and the attributes
  // "b='1'".
  const char* inner_end = tag.is_empty_element ? tag.close - 1 : tag.close;
  const char* name_end = name_begin;
  while (name_end < inner_end && !is_space(*name_end))
    ++name_end;
  const char* attributes = name_end;
  while (attributes < inner_end && is_space(*attributes))
    ++attributes;
  frame.name_begin = name_begin;
  frame.name_end = name_end;
  if (attributes < inner_end) {
    frame.attributes_begin = attributes;
    frame.attributes_end = inner_end;
  }
  // The content positions stay at the limit and equal each other, so this element has no content,
  // just like "<a></a>".
  if (tag.is_empty_element) {
    frame.after = tag.close + 1;
    return true;
  }

  const char* content = tag.close + 1;
  const std::size_t name_length = static_cast<std::size_t>(name_end - name_begin);
  // Counts open elements to find the matching end tag. In "<a><b/><b></b></a>" the first b changes
  // nothing, the second raises the depth to 2 and back to 1, and "</a>" brings it to 0. Inner
  // names are not compared here; that happens when their own frames are filled.
  int depth = 1;
  const char* p = content;
  Tag inner;
  while (find_tag_(p, limit, false, inner)) {
    p = inner.close + 1;
    if (!inner.is_end) {
      if (!inner.is_empty_element)
        ++depth;
      continue;
    }
    if (--depth > 0)
      continue;
    // The end tag must begin with the element's name.
    const char* end_name = inner.open + 2;
    if (static_cast<std::size_t>(inner.close - end_name) < name_length ||
        std::memcmp(end_name, name_begin, name_length) != 0)
      bad_xml();
    frame.content_begin = content;
    frame.content_end = inner.open;
    frame.after = inner.close + 1;
    return true;
  }
  // The limit was reached with the element still open.
  bad_xml();
}

// The frames point into the caller's bytes, which must therefore stay alive and unchanged while
// the reader is in use. Only the first element is located here; what follows it is not examined.
bool Xml_reader::Parse_stack::load(const char* document, int length)
{
  // The tests for byte order marks read four bytes, so shorter input is refused first, a negative
  // length included.
  if (document == nullptr || length < 4)
    bad_xml();
  const auto* bytes = reinterpret_cast<const unsigned char*>(document);
  // These are the marks of UTF-16 and UTF-32 text, which this byte-wise reader cannot walk. A
  // UTF-8 mark is skipped below.
  if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE) ||
      (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) ||
      (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFE))
    bad_xml();
  const char* start = document;
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    start += 3;
  frames_.clear();
  frames_.push_back(Parse_frame{});
  end_ = document + length;
  try {
    if (!populate_frame_(start, true))
      bad_xml();
  } catch (...) {
    // With no frame left, current() throws, so a failed load cannot be read from by mistake.
    frames_.clear();
    throw;
  }
  return true;
}

const Xml_reader::Parse_frame& Xml_reader::Parse_stack::current() const
{
  if (frames_.empty())
    bad_xml();
  return frames_.back();
}

bool Xml_reader::Parse_stack::move_next()
{
  // The position is taken out first because populate_frame_ overwrites this same frame.
  const char* from = current().after;
  return populate_frame_(from, false);
}

// Opens a level for the first child. If there is none, as in "<a>text</a>", or if the child is
// malformed, the new frame is removed again and the reader still stands on the parent.
bool Xml_reader::Parse_stack::move_to_inner()
{
  const Parse_frame& parent = current();
  if (parent.content_begin == parent.content_end)
    return false;
  // Must be read before push_back, which may move the frames and leave the parent reference
  // dangling.
  const char* from = parent.content_begin;
  frames_.push_back(Parse_frame{});
  try {
    if (populate_frame_(from, false))
      return true;
  } catch (...) {
    frames_.pop_back();
    throw;
  }
  frames_.pop_back();
  return false;
}

// The parent's frame was not touched while its children were walked, so the next move_next goes on
// behind the parent, however far the inner level was read.
void Xml_reader::Parse_stack::move_out_of_inner()
{
  if (frames_.empty())
    bad_xml();
  frames_.pop_back();
}

// Walks the attributes up to the first one with this name and returns its decoded value. Names are
// compared as written, prefix included. A missing attribute and an empty value both give an empty
// string, and a malformed attribute on the way throws.
std::string Xml_reader::Parse_stack::get_attribute_value(const char* name) const
{
  const Parse_frame& frame = current();
  const std::size_t name_length = std::strlen(name);
  const char* p = frame.attributes_begin;
  const char* end = frame.attributes_end;
  while (p < end) {
    while (p < end && is_space(*p))
      ++p;
    // White space may follow the last value, as before the slash of an empty element; that is the
    // regular end and no error.
    if (p == end)
      break;
    const char* key = p;
    while (p < end && *p != '=' && !is_space(*p))
      ++p;
    const char* key_end = p;
    while (p < end && is_space(*p))
      ++p;
    if (p == end || *p != '=')
      bad_xml();
    ++p;
    while (p < end && is_space(*p))
      ++p;
    if (p == end || (*p != '"' && *p != '\''))
      bad_xml();
    const char quote = *p++;
    const char* value = p;
    // The value ends at the same kind of quote that opened it, so "it's" in double quotes is read
    // whole.
    p = find_char(p, end, quote);
    if (p == end)
      bad_xml();
    const char* value_end = p++;
    if (static_cast<std::size_t>(key_end - key) == name_length &&
        std::memcmp(key, name, name_length) == 0) {
      std::string out;
      Xml_reader::adjust_string_(value, value_end, out);
      return out;
    }
  }
  return std::string();
}

// Decodes the five named entities in a single pass. Decoded characters are not looked at again, so
// "&amp;lt;" becomes "&lt;" and not "<".
void Xml_reader::adjust_string_(const char* begin, const char* end, std::string& out)
{
  struct Entity {
    const char* text;
    std::size_t length;
    char c;
  };
  static const Entity entities[] = {{"&lt;", 4, '<'},
                                    {"&gt;", 4, '>'},
                                    {"&amp;", 5, '&'},
                                    {"&apos;", 6, '\''},
                                    {"&quot;", 6, '"'}};
  out.reserve(out.size() + static_cast<std::size_t>(end - begin));
  const char* p = begin;
  while (p < end) {
    const char* amp = find_char(p, end, '&');
    out.append(p, amp);
    if (amp == end)
      break;
    p = amp + 1;
    // The bytes left are compared with the entity's length first, so memcmp does not run past the
    // end when the text stops after "&am".
    const std::size_t left = static_cast<std::size_t>(end - amp);
    // If no entity matches, the ampersand itself is kept and reading goes on right behind it:
    // "&#65;" stays as it is.
    char decoded = '&';
    for (const Entity& entity : entities)
      if (entity.length <= left && std::memcmp(amp, entity.text, entity.length) == 0) {
        decoded = entity.c;
        p = amp + entity.length;
        break;
      }
    out.push_back(decoded);
  }
}

std::string Xml_reader::get_current_element_name() const
{
  const Parse_frame& frame = stack_.current();
  return std::string(frame.name_begin, frame.name_end);
}

bool Xml_reader::is_element_name_equals(const char* name) const
{
  const Parse_frame& frame = stack_.current();
  const std::size_t length = std::strlen(name);
  return static_cast<std::size_t>(frame.name_end - frame.name_begin) == length &&
         std::memcmp(frame.name_begin, name, length) == 0;
}

bool Xml_reader::has_content() const
{
  const Parse_frame& frame = stack_.current();
  return frame.content_begin != frame.content_end;
}

std::string Xml_reader::get_content_as_string() const
{
  const Parse_frame& frame = stack_.current();
  // XML has no NUL character: text holding one is refused, since the writer
  // takes text up to its first NUL and would write another value back.
  if (std::memchr(frame.content_begin, '\0',
                  static_cast<std::size_t>(frame.content_end - frame.content_begin)))
    bad_xml();
  std::string out;
  adjust_string_(frame.content_begin, frame.content_end, out);
  return out;
}

// Entities and inner tags are returned undecoded, so the text can be written back with
// add_raw_content.
std::string Xml_reader::get_content_raw() const
{
  const Parse_frame& frame = stack_.current();
  return std::string(frame.content_begin, frame.content_end);
}

namespace {

// The content is followed by the end tag, not by a NUL, so the number readers need its length. An
// element without content gives 0.
std::size_t number_span(const Xml_reader::Parse_frame& frame)
{
  return std::min(static_cast<std::size_t>(frame.content_end - frame.content_begin), number_length);
}

} // namespace

short Xml_reader::get_content_as_int16() const
{
  // Reads the wider type first so that 40000 is refused here instead of wrapping to a negative
  // short.
  const long long value = get_content_as_int64();
  if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
    bad_xml();
  return static_cast<short>(value);
}

int Xml_reader::get_content_as_int32() const
{
  const Parse_frame& frame = stack_.current();
  std::int32_t value = 0;
  Common::String_utils::str_to_int32(frame.content_begin, number_span(frame), value);
  return value;
}

long long Xml_reader::get_content_as_int64() const
{
  const Parse_frame& frame = stack_.current();
  std::int64_t value = 0;
  Common::String_utils::str_to_int64(frame.content_begin, number_span(frame), value);
  return value;
}

double Xml_reader::get_content_as_double() const
{
  const Parse_frame& frame = stack_.current();
  double value = 0;
  Common::String_utils::str_to_double(frame.content_begin, number_span(frame), value);
  return value;
}

float Xml_reader::get_content_as_float() const
{
  const double value = get_content_as_double();
  // Beyond the float range the value is an infinity, never an undefined
  // conversion.
  if (value > std::numeric_limits<float>::max())
    return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max())
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Only the exact text "true" counts; "1", "True" or a blank around the word read as false.
bool Xml_reader::get_content_as_bool() const
{
  const Parse_frame& frame = stack_.current();
  return frame.content_end - frame.content_begin == 4 &&
         std::memcmp(frame.content_begin, "true", 4) == 0;
}

boost::uuids::uuid Xml_reader::get_content_as_guid() const
{
  std::string text = get_content_as_string();
  std::size_t p = 0;
  std::size_t end = text.size();
  if (end > 0 && text[0] == '{') {
    p = 1;
    // An opening brace takes the last character off as well. For a lone "{" the range becomes
    // empty and the first byte is refused.
    end = end >= 2 ? end - 1 : 1;
  }
  boost::uuids::uuid guid{};
  bool hyphens = false;
  for (int byte = 0; byte < 16; ++byte) {
    // The position after the first eight digits decides the form: with a hyphen there, hyphens are
    // also required before bytes 6, 8 and 10; without one, a later hyphen fails as a hex digit.
    if (byte == 4)
      hyphens = p < end && text[p] == '-';
    if (hyphens && (byte == 4 || byte == 6 || byte == 8 || byte == 10)) {
      if (p >= end || text[p] != '-')
        invalid_uuid();
      ++p;
    }
    // p never passes end, since a hyphen is skipped only after checking that p lies before it; the
    // unsigned difference cannot wrap.
    if (end - p < 2)
      invalid_uuid();
    const int high = hex_digit(text[p]);
    const int low = hex_digit(text[p + 1]);
    if (high < 0 || low < 0)
      invalid_uuid();
    guid.data[byte] = static_cast<std::uint8_t>(high << 4 | low);
    p += 2;
  }
  return guid;
}

void Xml_reader::expect_name_(const char* name) const
{
  if (!is_element_name_equals(name))
    bad_xml();
}

// Advancing promises that a sibling follows, and throws if none does. The last element of a level
// must therefore be read with advance set to false.
void Xml_reader::advance_(bool advance)
{
  if (advance && !move_next())
    bad_xml();
}

// Skips siblings with other names. After false the reader stands at the end of the level, and the
// skipped elements can be reached only by leaving and entering it again.
bool Xml_reader::move_next(const char* name)
{
  while (move_next())
    if (is_element_name_equals(name))
      return true;
  return false;
}

// A wrong name throws, while a right name without child elements returns false;
// move_to_nonempty_inner turns that second case into an exception too.
bool Xml_reader::move_to_inner(const char* name)
{
  expect_name_(name);
  return move_to_inner();
}

void Xml_reader::move_to_nonempty_inner(const char* name)
{
  if (!move_to_inner(name))
    bad_xml();
}

bool Xml_reader::skip_element(const char* name, bool advance)
{
  expect_name_(name);
  advance_(advance);
  return true;
}

std::string Xml_reader::read_string(const char* name, bool advance)
{
  expect_name_(name);
  std::string value = get_content_as_string();
  // The value has to be taken before this step, because advancing replaces the frame it is read
  // from. The other typed reads keep the same order.
  advance_(advance);
  return value;
}

int Xml_reader::read_int32(const char* name, bool advance)
{
  expect_name_(name);
  const int value = get_content_as_int32();
  advance_(advance);
  return value;
}

long long Xml_reader::read_int64(const char* name, bool advance)
{
  expect_name_(name);
  const long long value = get_content_as_int64();
  advance_(advance);
  return value;
}

double Xml_reader::read_double(const char* name, bool advance)
{
  expect_name_(name);
  const double value = get_content_as_double();
  advance_(advance);
  return value;
}

bool Xml_reader::read_bool(const char* name, bool advance)
{
  expect_name_(name);
  const bool value = get_content_as_bool();
  advance_(advance);
  return value;
}

boost::uuids::uuid Xml_reader::read_guid(const char* name, bool advance)
{
  expect_name_(name);
  const boost::uuids::uuid value = get_content_as_guid();
  advance_(advance);
  return value;
}

// ---------------------------------------------------------------- shared values

void throw_bad_xml()
{
  bad_xml();
}

void move_next_or_throw(Xml_reader& reader)
{
  if (!reader.move_next())
    bad_xml();
}

// Writes a start and an end tag, "<Name></Name>", rather than "<Name />". The reader finds no
// content in either form.
void write_empty_element(Xml_writer& writer, const char* name, const char* type)
{
  writer.begin_start_element(name);
  if (type)
    writer.add_attribute(Xml_types::XSITYPE, type);
  writer.end_start_element();
  writer.add_end_element(name);
}

// Adds attributes, so it must be called while the start tag is still open. It declares the
// prefixes that values such as "typens:ArrayOfDomain" use.
void add_namespaces(Xml_writer& writer)
{
  writer.add_attribute("xmlns:xsi", Xml_namespaces::XSI);
  writer.add_attribute("xmlns:xs", Xml_namespaces::XS);
  writer.add_attribute("xmlns:typens", Xml_namespaces::TYPENS);
}

Value_type read_fieldtype_from_text(const std::string& text)
{
  // The range is the one write_fieldtype_text accepts, so both directions use the same entries of
  // the table. The text must match exactly.
  for (int type = 1; type <= 14; ++type)
    if (text == Field_type_name::by_type[type])
      return static_cast<Value_type>(type);
  bad_xml();
}

void write_fieldtype_text(Xml_writer& writer, const Value_type& type)
{
  const int value = static_cast<int>(type);
  if (value < 1 || value > 14)
    bad_xml();
  writer.add_content(Field_type_name::by_type[value]);
}

namespace {

// The date part (yyyy-mm-dd, the year with a sign before 1), optionally the time (Thh:mm:ss with an
// optional fraction) and a zone (Z or +hh:mm / -hh:mm); anything else, or
// a field out of its range, is not a date of a document.
bool is_document_date(const std::string& text)
{
  // Years before 1 carry a sign, as dates write them.
  if (!text.empty() && text[0] == '-')
    return is_document_date(text.substr(1));
  const std::size_t n = text.size();
  // True if count digits stand at this position and their value lies in the range. Text that ends
  // too early gives false, so callers need no length test for the digits themselves.
  auto digits = [&](std::size_t at, std::size_t count, int low, int high) {
    if (at + count > n)
      return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return false;
      value = value * 10 + (text[i] - '0');
    }
    return value >= low && value <= high;
  };
  // The length test has to come before text[4] and text[7] are read.
  if (!digits(0, 4, 0, 9999) || n < 10 || text[4] != '-' || !digits(5, 2, 1, 12) ||
      text[7] != '-' || !digits(8, 2, 1, 31))
    return false;
  std::size_t p = 10;
  if (p < n && text[p] == 'T') {
    // "Thh:mm:ss" ends at position 19, so this length makes the colons at 13 and 16 readable. A
    // time without seconds is refused.
    if (n < 19 || !digits(11, 2, 0, 23) || text[13] != ':' || !digits(14, 2, 0, 59) ||
        text[16] != ':' || !digits(17, 2, 0, 59))
      return false;
    p = 19;
    if (p < n && text[p] == '.') {
      ++p;
      const std::size_t first = p;
      while (p < n && text[p] >= '0' && text[p] <= '9')
        ++p;
      // A point needs at least one digit behind it; the number of digits is not limited.
      if (p == first)
        return false;
    }
  }
  if (p == n)
    return true;
  if (text[p] == 'Z')
    return p + 1 == n;
  // An offset such as "+02:00" is exactly six characters and must end the text. That test comes
  // first and keeps the later positions in range. A zone may also follow a date that has no time.
  if (text[p] == '+' || text[p] == '-')
    return p + 6 == n && digits(p + 1, 2, 0, 23) && text[p + 3] == ':' && digits(p + 4, 2, 0, 59);
  return false;
}

} // namespace

// The type attribute chooses how the content is read. Only an element without one may be nil, and
// gives a null value; an unknown type throws. The reader stays on the element, so the caller has
// to move on.
Row_value read_value_with_type(Xml_reader& reader)
{
  const std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
  if (type.empty()) {
    if (reader.get_attribute_value(Xml_types::XSI_IS_NIL) == "true")
      return Row_value();
    bad_xml();
  }
  using namespace simple_xs_types;
  if (type == XS_SHORT)
    return Row_value(reader.get_content_as_int16());
  if (type == XS_INT)
    return Row_value(reader.get_content_as_int32());
  if (type == XS_LONG)
    return Row_value(reader.get_content_as_int64());
  if (type == XS_FLOAT)
    return Row_value(reader.get_content_as_float());
  if (type == XS_DOUBLE)
    return Row_value(reader.get_content_as_double());
  if (type == XS_STRING)
    return Row_value(reader.get_content_as_string());
  if (type == XS_DATETIME) {
    const std::string text = reader.get_content_as_string();
    // The form is checked before the text is handed to from_string, so text that does not pass
    // fails as bad XML.
    if (!is_document_date(text))
      bad_xml();
    return Row_value(Common::Date_time::from_string(text));
  }
  bad_xml();
}

namespace {

void begin_typed_element(Xml_writer& writer, const char* element, const char* type)
{
  writer.begin_start_element(element);
  writer.add_attribute(Xml_types::XSITYPE, type);
  writer.end_start_element();
}

} // namespace

void write_value_with_type(Xml_writer& writer, const char* element, const Row_value& value)
{
  using namespace simple_xs_types;
  // The type is chosen before anything is written: a value without a typed form throws here and
  // leaves no half-written element in the document.
  const char* type = nullptr;
  switch (value.get_type()) {
  case Value_type::int16:
    type = XS_SHORT;
    break;
  case Value_type::int32:
    type = XS_INT;
    break;
  case Value_type::int64:
    type = XS_LONG;
    break;
  case Value_type::float32:
    type = XS_FLOAT;
    break;
  case Value_type::float64:
    type = XS_DOUBLE;
    break;
  case Value_type::date:
    type = XS_DATETIME;
    break;
  case Value_type::text:
    type = XS_STRING;
    break;
  default:
    throw Common::Invalid_argument_exception("no typed form for value type " +
                                                 std::to_string(static_cast<int>(value.get_type())),
                                             Common::component_geodatabase);
  }
  begin_typed_element(writer, element, type);
  switch (value.get_type()) {
  case Value_type::int16:
    writer.add_content(static_cast<short>(value));
    break;
  case Value_type::int32:
    writer.add_content(static_cast<int>(value));
    break;
  case Value_type::int64:
    writer.add_content(static_cast<long long>(value));
    break;
  case Value_type::float32:
    writer.add_content(static_cast<float>(value));
    break;
  case Value_type::float64:
    writer.add_content(static_cast<double>(value));
    break;
  case Value_type::date:
    writer.add_content(static_cast<Common::Date_time>(value).to_string(false));
    break;
  // Only text can get here, since the first switch has thrown for the types not named above.
  default:
    writer.add_content(value.get_text_());
    break;
  }
  writer.add_end_element(element);
}

// Uses the same type name as a date in write_value_with_type, so read_value_with_type takes the
// element down its date branch. Only the flag passed to to_string differs.
void write_marker_timestamp_with_type(Xml_writer& writer, const char* element,
                                      const Common::Date_time& time)
{
  begin_typed_element(writer, element, simple_xs_types::XS_DATETIME);
  writer.add_content(time.to_string(true));
  writer.add_end_element(element);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
