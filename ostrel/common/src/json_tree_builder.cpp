// Reads a value tree from a parser in one pass. Values go to the tree's own
// storage as they are read; the entries of each open container wait on a
// scratch stack and move to the storage in one piece when the container
// closes, so that no container grows step by step. The numbers of an array
// wait apart as bare values while nothing else has come, and an array that
// holds numbers only keeps them packed; so do the rows of an array that
// holds arrays of numbers only, which are made as arrays only once the
// array turns out to hold something else. An object's scalar members keep
// plain pointers to their values. Iterative, so nesting depth is limited by
// memory only.
//
// The builder reads tokens from the parser, or, for a whole document held
// in memory, from a reader of its own (Text_tokens) that scans the text
// directly and reads a ring's coordinate rows whole; a document it does not
// take as plain JSON is read through the parser instead.
#include "common/json_parser.h"
#include "common/json_value.h"
#include "json_bare_members.h"
#include "json_member_index.h"
#include "json_packed_numbers.h"
#include "json_text_scan.h"
#include "json_tree_storage.h"
#include "common/string_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

namespace {

static_assert(alignof(JSON_number) <= JSON_tree_storage::alignment &&
                  alignof(JSON_string) <= JSON_tree_storage::alignment &&
                  alignof(JSON_object::Member) <= JSON_tree_storage::alignment &&
                  alignof(JSON_value_ptr) <= JSON_tree_storage::alignment,
              "tree values need more alignment than the storage gives");

// Made in place on the stack of open containers (copying one in just after
// writing it would stall on its narrow stores).
struct Open_container {
  Open_container(JSON_value* node_, bool is_object_, std::size_t first_, bool numbers_only_,
                 std::size_t first_number_, std::size_t first_row_end_)
      : node(node_), is_object(is_object_), numbers_only(numbers_only_), rows_only(numbers_only_),
        first(first_), first_number(first_number_), first_row_end(first_row_end_)
  {
  }

  // None for an array of numbers only so far that is a row of its parent:
  // it is made only once it turns out to hold something else.
  JSON_value* node;
  bool is_object;
  // Of an object: some member's name will be on the heap, so that the
  // object is destroyed with the tree.
  bool heap_names = false;
  // An array whose elements so far are all numbers, which wait on the
  // number stack instead of the entry stack.
  bool numbers_only;
  // An array whose elements so far are all arrays of numbers only, which
  // wait as their numbers and the end of each on the row stack.
  bool rows_only;
  // Of an object not indexed: a bit for each name among its members (see
  // name_bit), so that a name not met before is known new without
  // comparing it with each earlier one.
  std::uint64_t names_seen = 0;
  // Its first entry on the scratch stack of its kind.
  std::size_t first;
  std::size_t first_number;
  std::size_t first_row_end;
};

// Makes the value in the entry's slot, which must be empty, as an entry of
// the tree's own: uncounted (see json_tree_storage.h).
template <class T, class... Args>
void place_scalar(JSON_value_ptr& slot, JSON_tree_storage& storage, Args&&... args)
{
  storage.place_uncounted(slot,
                          new (storage.allocate_scalar(sizeof(T))) T(std::forward<Args>(args)...));
}

// A string whose text is inside it, as short strings are: destroying it
// frees nothing.
const std::size_t in_place_capacity = std::string().capacity();

bool is_held_in_place(const std::string& text)
{
  return text.capacity() <= in_place_capacity;
}

// One of 64 bits for a member name, from its size and its first and last
// bytes: the names of an object's few members seldom share one.
std::uint64_t name_bit(std::string_view name)
{
  const unsigned first = name.empty() ? 0u : static_cast<unsigned char>(name.front());
  const unsigned last = name.empty() ? 0u : static_cast<unsigned char>(name.back());
  return std::uint64_t(1) << ((name.size() * 7 + first * 3 + last) & 63);
}

// Whether the tokens' views of names stay valid until the tree is read.
bool views_outlive_tokens(const JSON_parser& parser)
{
  return parser.views_outlive_tokens();
}
template <class Tokens>
bool views_outlive_tokens(const Tokens&)
{
  return true; // the text reader's views are of the whole text
}

// A member of an object still being read: its name as a view of the text
// when that outlives the reading, or else (a name with escapes, or one
// read from a stream) by its position among the names the builder keeps.
// The member's name is made only once, in its place in the object's list,
// when the object is complete.
struct Pending_member {
  const char* name; // none for a kept name
  std::size_t size; // or the kept name's position
  JSON_value_ptr value;
};

// Moves the scratch entries from first on into the container's list: into
// the tree's storage, or into storage of the root's own, so that the root,
// which the caller owns, does not hold the tree's storage. The root's
// entries hold their values counted, being outside the tree.
template <class T>
void move_entries(std::vector<T>& scratch, std::size_t first, JSON_node_list<T>& list,
                  JSON_tree_storage* storage)
{
  const std::size_t count = scratch.size() - first;
  if (storage == nullptr) {
    list.reserve(count);
    for (std::size_t i = first; i < scratch.size(); ++i)
      list.push_back(JSON_tree_storage::take_uncounted(scratch[i]));
  } else if (count != 0) {
    T* room = static_cast<T*>(storage->allocate_entries(count * sizeof(T)));
    for (std::size_t i = 0; i < count; ++i)
      new (room + i) T(std::move(scratch[first + i]));
    list.adopt_borrowed(room, count);
  }
  scratch.erase(scratch.begin() + static_cast<std::ptrdiff_t>(first), scratch.end());
}

// The tree's own reader of an in-memory document: plain JSON, compact or
// with blanks, read in one pass straight from the text, with the same
// scanners and number readers as the parser's fast path, so that every
// value reads as the parser reads it. Whatever is not plainly well formed
// (comments, NaN, NULs, a lone surrogate, any error) is declined by
// throwing Declined, and the whole document goes to the parser instead,
// which reads it again and raises the error where it is. The text's
// terminating NUL stops every scan that could run past its end.
class Text_tokens {
public:
  using JSON_token = JSON_iterator::JSON_token;
  struct Declined {};

  Text_tokens(const std::string& text, bool object_root)
      : base_(text.data()), end_(text.data() + text.size()), at_(text.data())
  {
    open_.reserve(32);
    const int c = skip_blanks();
    if (c != (object_root ? '{' : '['))
      decline();
    ++at_;
    open_.push_back(object_root);
    state_ = State::first_entry;
  }

  OSTREL_TOKEN_PATH JSON_token next_token()
  {
    int c = skip_blanks();
    switch (state_) {
    case State::after_value:
      if (c == ',') {
        ++at_;
        return entry(skip_blanks());
      }
      return closing(c);
    case State::first_entry:
      if (c == (open_.back() ? '}' : ']'))
        return closing(c);
      return entry(c);
    case State::after_name:
      if (c != ':')
        decline();
      ++at_;
      return value(skip_blanks_after_colon());
    default:
      decline();
    }
  }

  // The current name or string as a view of the text, when it has no
  // escapes.
  bool current_string_view(std::string_view& out) const
  {
    if (escape_)
      return false;
    out = std::string_view(start_, static_cast<std::size_t>(stop_ - start_));
    return true;
  }
  std::string current_string() const
  {
    if (!escape_)
      return std::string(start_, static_cast<std::size_t>(stop_ - start_));
    std::string out;
    std::size_t bad_unit = 0;
    if (!JSON_scan::decode_string_body(start_, stop_, out, bad_unit))
      decline();
    return out;
  }

  OSTREL_TOKEN_PATH double current_double_value() const
  {
    return number_value(start_, stop_, digit_counts_);
  }
  std::int32_t current_int32_value() const
  {
    return static_cast<std::int32_t>(integer_value(start_, stop_, digit_counts_));
  }
  std::int64_t current_int64_value() const { return integer_value(start_, stop_, digit_counts_); }

  // The next elements of the open array as long as they are arrays of
  // numbers only, such as a ring's coordinate pairs, each read whole: their
  // numbers are appended, the end of each among them is appended to
  // row_ends, and the reader stands after the last. The count of rows read;
  // the first element that is none is left to the tokens, with nothing of
  // it read or appended. The position stays in a register from one row to
  // the next: stored in the reader after each row and loaded again before
  // the next, it made every row wait for that store.
  OSTREL_TOKEN_PATH std::size_t number_rows(std::vector<JSON_packed_numbers::Number>& numbers,
                                            std::vector<std::uint32_t>& row_ends)
  {
    const char* p = at_;
    bool after_value = state_ == State::after_value;
    std::uint32_t value_run = value_run_;
    std::uint32_t close_run = close_run_;
    std::uint32_t gap_run = row_gap_run_;
    // Whether the rows start sixteen bytes or more into the text (see
    // row_body): asked once for all of them.
    const bool room_behind = p - base_ >= 16;
    std::size_t rows = 0;
    for (;;) {
      const char* const from = p;
      const std::size_t count = numbers.size();
      p = significant(p);
      unsigned c = static_cast<unsigned char>(*p);
      if (after_value) {
        if (c != ',') {
          p = from;
          break;
        }
        p = guessed_run_end(p + 1, gap_run);
        c = static_cast<unsigned char>(*p);
      }
      if (c != '[') {
        p = from;
        break;
      }
      const char* const end = row_body(p + 1, numbers, value_run, close_run, room_behind);
      if (end == nullptr) {
        numbers.resize(count);
        p = from;
        break;
      }
      p = end;
      after_value = true;
      row_ends.push_back(static_cast<std::uint32_t>(numbers.size()));
      ++rows;
    }
    at_ = p;
    if (rows != 0) {
      state_ = State::after_value;
      value_run_ = value_run;
      close_run_ = close_run;
    }
    row_gap_run_ = gap_run;
    return rows;
  }

  // The same for an element whose start_array was the last token: its
  // numbers and its end are read, and the array is closed again.
  OSTREL_TOKEN_PATH bool rest_of_number_row(std::vector<JSON_packed_numbers::Number>& numbers)
  {
    const std::size_t count = numbers.size();
    std::uint32_t value_run = value_run_;
    std::uint32_t close_run = close_run_;
    const char* const end = row_body(at_, numbers, value_run, close_run, at_ - base_ >= 16);
    if (end == nullptr) {
      numbers.resize(count);
      return false;
    }
    value_run_ = value_run;
    close_run_ = close_run;
    at_ = end;
    state_ = State::after_value;
    open_.pop_back();
    return true;
  }

private:
  // From just after a row's '[': its numbers, appended, and its ']'. Just
  // after the ']', or none when the element is no row (some of its numbers
  // may have been appended). The runs of blanks in a row are those of the
  // rows before it in most indented text: guessed from them, and kept in
  // registers while the rows are read. Every number of a row that starts
  // sixteen bytes or more into the text (room_behind) ends as far in, so
  // that its last sixteen bytes can be loaded at once: asked once, not
  // once a number.
  OSTREL_TOKEN_PATH const char* row_body(const char* q,
                                         std::vector<JSON_packed_numbers::Number>& numbers,
                                         std::uint32_t& value_run, std::uint32_t& close_run,
                                         [[maybe_unused]] bool room_behind) const
  {
    q = guessed_run_end(q, value_run);
    unsigned c = static_cast<unsigned char>(*q);
    if (c != ']') {
      for (;;) {
        if (c != '-' && !JSON_scan::is_digit(static_cast<int>(c)))
          return nullptr;
        const char* const start = q;
        const bool negative = c == '-';
        const Short_number short_form =
            end_ - start >= 16 ? short_number(start, negative) : Short_number{0, 0, false};
        JSON_packed_numbers::Number& number = numbers.emplace_back();
#if defined(__SSE2__)
        // A short decimal, most often, is kept as the integer of its
        // digits, read from the sixteen bytes that end with it.
        if (short_form.fraction && room_behind) {
          q = start + short_form.length;
          number.bits = JSON_scan::read_short_significand(q, short_form.digit_counts);
          number.kind = JSON_packed_numbers::kept_kind(short_form.digit_counts, negative);
        } else
#endif
        {
          const Scanned_number scanned = scanned_from(start, negative, short_form);
          q = scanned.stop;
          if (scanned.token == JSON_iterator::value_double) {
            const double value = number_value(start, q, scanned.digit_counts);
            std::memcpy(&number.bits, &value, sizeof value);
            number.kind = JSON_value::value_double;
          } else {
            number.bits = static_cast<std::uint64_t>(integer_value(start, q, scanned.digit_counts));
            number.kind = scanned.token == JSON_iterator::value_int32 ? JSON_value::value_int32
                                                                      : JSON_value::value_int64;
          }
        }
        // A number but a row's last is followed straight by its ',' in
        // compact and indented text alike: that is asked first, and the
        // run of blanks before a ']' is looked for only when it fails.
        if (*q != ',') {
          q = guessed_run_end(q, close_run);
          c = static_cast<unsigned char>(*q);
          if (c == ']')
            break;
          if (c != ',')
            return nullptr;
        }
        q = guessed_run_end(q + 1, value_run);
        c = static_cast<unsigned char>(*q);
      }
    }
    return q + 1;
  }

  enum class State : std::uint8_t { first_entry, after_value, after_name, done };

  [[noreturn]] __attribute__((noinline, cold)) static void decline()
  {
    throw Declined{};
  }

  // The next byte that is not a blank, the pointer left on it.
  OSTREL_TOKEN_PATH int skip_blanks()
  {
    at_ = significant(at_);
    return static_cast<unsigned char>(*at_);
  }

  // After a name's colon, which indented text follows with one space: a
  // single space before the value is stepped over on a check of the two
  // bytes, so that reading the value waits neither for the measuring of a
  // run of blanks nor, once the branch is learnt, for the bytes. The space
  // is not the text's terminating NUL, so the byte after it is there.
  OSTREL_TOKEN_PATH int skip_blanks_after_colon()
  {
    if (*at_ == ' ' && static_cast<unsigned char>(at_[1]) > ' ')
      ++at_;
    else
      at_ = significant(at_);
    return static_cast<unsigned char>(*at_);
  }

  // The first byte from p on that is not a blank.
  OSTREL_TOKEN_PATH const char* significant(const char* p) const
  {
    return static_cast<unsigned char>(*p) > ' ' ? p : past_blanks(p);
  }

  // The first byte from p on that is not a blank, where a run of blanks of
  // the guessed length is expected. Finding a run's end one step after
  // another makes every token wait for the one before it; a run of the
  // guessed length is taken at once, the check that it is one proceeding
  // beside it, so that the regular indentation of a ring's rows costs
  // little beyond reading its bytes. A guess that fails is replaced by the
  // length found.
  OSTREL_TOKEN_PATH const char* guessed_run_end(const char* p, std::uint32_t& guess) const
  {
    if (static_cast<unsigned char>(*p) > ' ')
      return p;
    if (end_ - p >= 32) {
      // The run's length, measured on sixteen bytes when it ends within
      // them, as the indentation of a ring's rows at the depth of a
      // feature's geometry does. The position returned for a run of the
      // guessed length is the guess, which does not wait for the
      // measuring.
      const unsigned first_other = JSON_scan::blank_mask16(p) ^ 0xFFFFu;
      if (first_other != 0) {
        const auto length = static_cast<std::uint32_t>(__builtin_ctz(first_other));
        if (length == guess)
          return p + guess;
        guess = length;
        return p + length;
      }
      const unsigned other = JSON_scan::blank_mask16(p + 16) ^ 0xFFFFu;
      if (other != 0) {
        const auto length = 16 + static_cast<std::uint32_t>(__builtin_ctz(other));
        guess = length;
        return p + length;
      }
    }
    return past_blanks(p);
  }

  // Indented text has a line break and the indentation before most
  // tokens: measured thirty-two bytes at a time, which covers the
  // indentation of all but very deep levels in one step. The position goes
  // in and out by value, so that a ring's row reader keeps its own in a
  // register instead of storing it in the reader and loading it back
  // around every run of blanks.
  OSTREL_TOKEN_PATH const char* past_blanks(const char* p) const
  {
    while (end_ - p >= 32) {
      const unsigned blank = JSON_scan::blank_mask16(p) | JSON_scan::blank_mask16(p + 16) << 16;
      if (blank != 0xFFFFFFFFu)
        return p + __builtin_ctz(~blank);
      p += 32;
    }
    while (JSON_scan::is_blank(static_cast<unsigned char>(*p)))
      ++p;
    return p;
  }

  OSTREL_TOKEN_PATH JSON_token closing(int c)
  {
    if (c != (open_.back() ? '}' : ']'))
      decline();
    ++at_;
    const bool object = open_.back();
    open_.pop_back();
    state_ = open_.empty() ? State::done : State::after_value;
    return object ? JSON_iterator::end_object : JSON_iterator::end_array;
  }

  // An array's element or an object's name.
  OSTREL_TOKEN_PATH JSON_token entry(int c)
  {
    if (!open_.back())
      return value(c);
    if (c != '"')
      decline();
    string();
    state_ = State::after_name;
    return JSON_iterator::field_name;
  }

  OSTREL_TOKEN_PATH JSON_token value(int c)
  {
    state_ = State::after_value;
    switch (c) {
    case '"':
      string();
      return JSON_iterator::value_string;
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
      return number();
    case '{':
    case '[':
      ++at_;
      open_.push_back(c == '{');
      state_ = State::first_entry;
      return c == '{' ? JSON_iterator::start_object : JSON_iterator::start_array;
    case 't':
      return literal("true", 4, JSON_iterator::value_true);
    case 'f':
      return literal("false", 5, JSON_iterator::value_false);
    case 'n':
      return literal("null", 4, JSON_iterator::value_null);
    default:
      decline();
    }
  }

  JSON_token literal(const char* word, std::size_t size, JSON_token token)
  {
    if (static_cast<std::size_t>(end_ - at_) < size || std::memcmp(at_, word, size) != 0)
      decline();
    at_ += size;
    return token;
  }

  // From the opening quote: the body between the quotes, sixteen bytes at
  // a time while that many remain.
  OSTREL_TOKEN_PATH void string()
  {
    const char* q = at_ + 1;
    start_ = q;
    bool escaped = false;
    for (;;) {
      if (end_ - q >= 16) {
        const std::size_t count = JSON_scan::first_quote_or_backslash16(q);
        q += count;
        if (count == 16)
          continue;
      } else {
        while (q != end_ && *q != '"' && *q != '\\')
          ++q;
        if (q == end_)
          decline();
      }
      if (*q == '"')
        break;
      escaped = true;
      const std::size_t length = JSON_scan::escape_length(q, end_);
      if (length == 0)
        decline();
      q += length;
    }
    stop_ = q;
    escape_ = escaped;
    at_ = q + 1;
  }

  // A run of digits from p: its length.
  OSTREL_TOKEN_PATH std::size_t digit_run(const char* p) const
  {
    const char* q = p;
    while (end_ - q >= 16) {
      const std::size_t count = JSON_scan::first_non_digit16(q);
      q += count;
      if (count < 16)
        return static_cast<std::size_t>(q - p);
    }
    while (JSON_scan::is_digit(static_cast<unsigned char>(*q)))
      ++q;
    return static_cast<std::size_t>(q - p);
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, classified as the parser
  // classifies it. A leading zero stands alone: a digit after it is
  // declined by the next token.
  OSTREL_TOKEN_PATH JSON_token number()
  {
    start_ = at_;
    const Scanned_number scanned = scan_number(at_);
    stop_ = scanned.stop;
    at_ = scanned.stop;
    digit_counts_ = scanned.digit_counts;
    return scanned.token;
  }

  struct Scanned_number {
    const char* stop;
    std::uint16_t digit_counts; // as the parser's fast path records them
    JSON_token token;
  };

  // A number of the common short forms, -?[1-9][0-9]*(.[0-9]+)? and
  // -?0.[0-9]+, of fewer than sixteen bytes with no exponent, as most
  // numbers, coordinates among them, are: measured from one load of the
  // sixteen bytes at at, which must be there. Its end is the first byte
  // that is neither a digit nor a point; what is checked is that there is
  // one point at most, a digit on either side of it, no leading zero but
  // one right before the point, and no exponent.
  struct Short_number {
    std::size_t length; // 0 for a number of any other form
    std::uint16_t digit_counts;
    bool fraction;
  };
  OSTREL_TOKEN_PATH static Short_number short_number(const char* const at, bool negative)
  {
    unsigned digit_mask = 0;
    unsigned dot_mask = 0;
    JSON_scan::digit_and_dot_masks16(at, digit_mask, dot_mask);
    const auto length = static_cast<std::size_t>(
        __builtin_ctz(~(digit_mask | dot_mask | static_cast<unsigned>(negative))));
    const unsigned dots = dot_mask & ((1u << length) - 1);
    if (length < 16 && (dots & (dots - 1)) == 0 &&
        (at[negative] != '0' || at[negative + 1] == '.') && (at[length] | 0x20) != 'e') {
      if (dots != 0) {
        const auto point = static_cast<std::size_t>(__builtin_ctz(dots));
        const std::size_t integer_digits = point - negative;
        const std::size_t fraction_digits = length - point - 1;
        if (integer_digits != 0 && fraction_digits != 0)
          return {length, static_cast<std::uint16_t>(integer_digits | fraction_digits << 8), true};
      } else if (length != static_cast<std::size_t>(negative)) {
        return {length, static_cast<std::uint16_t>(length - negative), false};
      }
    }
    return {0, 0, false};
  }

  OSTREL_TOKEN_PATH Scanned_number scan_number(const char* const at) const
  {
    const bool negative = *at == '-';
    if (end_ - at >= 16)
      return scanned_from(at, negative, short_number(at, negative));
    return scan_any_number(at, negative);
  }

  // The number at at, its short form measured.
  OSTREL_TOKEN_PATH Scanned_number scanned_from(const char* const at, bool negative,
                                                const Short_number& number) const
  {
    if (number.length == 0)
      return scan_any_number(at, negative);
    const char* const stop = at + number.length;
    if (number.fraction)
      return {stop, number.digit_counts, JSON_iterator::value_double};
    return {stop, number.digit_counts,
            JSON_scan::classify_integer(at + negative, number.digit_counts, negative)};
  }

  // Any other number: long, with a leading zero or an exponent, or near
  // the end of the text.
  Scanned_number scan_any_number(const char* const at, bool negative) const
  {
    const char* p = at + negative;
    const char* const digits = p;
    if (!JSON_scan::is_digit(static_cast<unsigned char>(*p)))
      decline();
    const std::size_t integer_digits = *p == '0' ? 1 : digit_run(p);
    p += integer_digits;
    std::size_t fraction_digits = 0;
    bool fraction_or_exponent = false;
    if (*p == '.') {
      fraction_digits = digit_run(p + 1);
      if (fraction_digits == 0)
        decline();
      p += 1 + fraction_digits;
      fraction_or_exponent = true;
    }
    bool exponent = false;
    if ((*p | 0x20) == 'e') {
      ++p;
      p += (*p == '+' || *p == '-');
      if (!JSON_scan::is_digit(static_cast<unsigned char>(*p)))
        decline();
      do
        ++p;
      while (JSON_scan::is_digit(static_cast<unsigned char>(*p)));
      fraction_or_exponent = true;
      exponent = true;
    }
    const auto digit_counts =
        !exponent && integer_digits <= 15 && fraction_digits <= 15
            ? static_cast<std::uint16_t>(integer_digits | fraction_digits << 8)
            : std::uint16_t(0);
    if (fraction_or_exponent)
      return {p, digit_counts, JSON_iterator::value_double};
    return {p, digit_counts, JSON_scan::classify_integer(digits, integer_digits, negative)};
  }

  // An integer token's value. Its digits, when the scan counted them (at
  // most fifteen), are combined eight at a time where the text has room
  // for the wider loads, instead of one after another: a time stamp's
  // thirteen digits made a chain of thirteen multiplications.
  OSTREL_TOKEN_PATH std::int64_t integer_value(const char* start, const char* stop,
                                               std::uint16_t digit_counts) const
  {
    if (digit_counts != 0 && end_ - start >= 17) {
      const bool negative = *start == '-';
      const auto magnitude =
          static_cast<std::int64_t>(JSON_scan::run_value(start + negative, digit_counts & 0xFFu));
      return negative ? -magnitude : magnitude;
    }
    return JSON_scan::integer_token_value(start, stop);
  }

  // A double read as the parser reads it: the number from start to stop,
  // its digit counts as scan_number measured them.
  OSTREL_TOKEN_PATH double number_value(const char* start, const char* stop,
                                        std::uint16_t digit_counts) const
  {
    const auto size = static_cast<std::size_t>(end_ - base_);
    const auto position = static_cast<std::size_t>(stop - base_);
    if (digit_counts != 0) {
#if defined(__SSE2__)
      if (position >= 16 && stop - start <= 16)
        return JSON_scan::read_short_recorded_number(stop, *start == '-', digit_counts);
#endif
      double value;
      if (size - position >= JSON_scan::recorded_number_read_ahead &&
          JSON_scan::read_recorded_number(start, digit_counts, value))
        return value;
    }
    return general_number_value(start, stop);
  }

  __attribute__((noinline)) double general_number_value(const char* start, const char* stop) const
  {
    const auto size = static_cast<std::size_t>(stop - start);
    double value;
    if (end_ - stop >= static_cast<std::ptrdiff_t>(JSON_scan::number_read_ahead)) {
      if (JSON_scan::read_decimal_token(start, value))
        return value;
    } else if (size <= 64) {
      // Near the end of the text: a copy with room after it.
      char padded[64 + JSON_scan::number_read_ahead + 1] = {};
      std::memcpy(padded, start, size);
      if (JSON_scan::read_decimal_token(padded, value))
        return value;
    }
    value = 0.0;
    if (String_utils::str_to_double(start, size, value) == 0)
      return std::numeric_limits<double>::quiet_NaN();
    return value;
  }

  const char* const base_;
  const char* const end_;
  const char* at_;
  // The current token's characters: a string's body, or a number.
  const char* start_ = nullptr;
  const char* stop_ = nullptr;
  bool escape_ = false;
  std::uint16_t digit_counts_ = 0; // of a number: as the parser's fast path records them
  // The lengths of the last runs of blanks before a number of a ring's row,
  // before a row's end, and between rows, each less than 32: the guesses
  // of guessed_run_end.
  std::uint32_t value_run_ = 0;
  std::uint32_t close_run_ = 0;
  std::uint32_t row_gap_run_ = 0;
  State state_ = State::done;
  // The open containers, innermost last: true for an object.
  std::vector<unsigned char> open_;
};

} // namespace

// The builder's state while it reads one document: the tree's storage, the
// containers still open and the scratch stacks their entries wait on; one
// member function for each kind of step a token asks for.
template <class Tokens>
class JSON_value::Tree_builder {
public:
  Tree_builder(Tokens& parser, JSON_value& root, std::size_t text_size);
  ~Tree_builder();
  Tree_builder(const Tree_builder&) = delete;
  Tree_builder& operator=(const Tree_builder&) = delete;
  // Reads tokens until the root closes.
  void run();

private:
  using Member = JSON_object::Member;

  std::string_view name_of_(const Pending_member& member) const
  {
    return member.name != nullptr ? std::string_view(member.name, member.size)
                                  : std::string_view(kept_names_[member.size]);
  }
  // A new empty container of the tree, in its storage.
  template <class Container>
  Container* new_container_();
  void spill_numbers_(Open_container& array);
  JSON_array* number_array_(std::size_t first, std::size_t end);
  void spill_rows_(Open_container& array);
  void make_row_array_(Open_container& row, Open_container& parent);
  JSON_string* new_string_();
  void make_value_(JSON_iterator::JSON_token token, JSON_value_ptr& slot);
  JSON_value* new_scalar_(JSON_iterator::JSON_token token);
  // Inlined into the reading loop, as its other steps are: called out of
  // line once an object, it cost a few percent of a read.
  inline __attribute__((always_inline)) void close_object_(Open_container& top,
                                                           JSON_tree_storage* entry_storage);
  void read_member_(Open_container& top, JSON_tree_storage* entry_storage);
  bool take_number_(JSON_iterator::JSON_token token, Open_container& top);
  bool take_row_(JSON_iterator::JSON_token token, Open_container& top, JSON_array& array);
  void read_element_(JSON_iterator::JSON_token token, Open_container& top,
                     JSON_tree_storage* entry_storage);

  Tokens& parser_;
  JSON_value& root_;
  const std::shared_ptr<JSON_tree_storage> storage_;
  std::vector<Open_container> open_;
  std::vector<Pending_member> members_;
  const bool views_last_;
  // The names of pending members that are not views of the text.
  std::vector<std::string> kept_names_;
  // The bare value of each member on the stack, if its value is a scalar
  // in an object other than the root.
  std::vector<JSON_value*> bare_;
  std::vector<JSON_value_ptr> elements_;
  std::vector<JSON_packed_numbers::Number> numbers_;
  // The root's entries go to storage of its own (see move_entries), so its
  // numbers are never packed.
  std::vector<std::uint32_t> row_ends_;
};

template <class Tokens>
JSON_value::Tree_builder<Tokens>::Tree_builder(Tokens& parser, JSON_value& root,
                                               std::size_t text_size)
    : parser_(parser), root_(root), storage_(JSON_tree_storage::make(text_size)),
      views_last_(views_outlive_tokens(parser))
{
  storage_->set_owner(storage_);
  open_.reserve(20);
  elements_.reserve(64);
  numbers_.reserve(64);
  open_.emplace_back(&root, root.get_value_type() == value_object, 0, false, 0, 0);
}

template <class Tokens>
JSON_value::Tree_builder<Tokens>::~Tree_builder()
{
  // Entries left on the scratch stacks by a read that failed are the
  // tree's own, uncounted: they are let go of without touching the count.
  for (JSON_value_ptr& element : elements_)
    JSON_tree_storage::forget(element);
  for (Pending_member& member : members_)
    JSON_tree_storage::forget(member.value);
}

template <class Tokens>
template <class Container>
Container* JSON_value::Tree_builder<Tokens>::new_container_()
{
  auto* const container = new (storage_->allocate_container(sizeof(Container))) Container;
  container->tree_ = reinterpret_cast<std::uintptr_t>(storage_.get());
  return container;
}

// The array's waiting numbers become values of their own, once it turns
// out to hold something else too.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::spill_numbers_(Open_container& array)
{
  for (std::size_t i = array.first_number; i < numbers_.size(); ++i) {
    elements_.emplace_back();
    place_scalar<JSON_number>(elements_.back(), *storage_,
                              JSON_packed_numbers::number_of(numbers_[i].bits, numbers_[i].kind));
  }
  numbers_.resize(array.first_number);
  array.numbers_only = false;
}

// Numbers from first on, up to end, as a new array.
template <class Tokens>
JSON_array* JSON_value::Tree_builder<Tokens>::number_array_(std::size_t first, std::size_t end)
{
  auto* const array = new_container_<JSON_array>();
  if (end != first)
    array->packed_ = JSON_packed_numbers::make(
        storage_->allocate_entries(JSON_packed_numbers::size_for(end - first)),
        numbers_.data() + first, end - first);
  return array;
}

// The array's waiting rows become arrays of their own, once it turns out
// to hold something else too. The numbers after its rows, those of a row
// still open, are left for the caller.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::spill_rows_(Open_container& array)
{
  std::size_t begin = array.first_number;
  for (std::size_t r = array.first_row_end; r < row_ends_.size(); ++r) {
    elements_.emplace_back();
    storage_->place_uncounted(elements_.back(), number_array_(begin, row_ends_[r]));
    begin = row_ends_[r];
  }
  row_ends_.resize(array.first_row_end);
  array.rows_only = false;
}

// An array waiting as a row of its parent is made, with its numbers so
// far as values, since it holds something else too.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::make_row_array_(Open_container& row, Open_container& parent)
{
  spill_rows_(parent);
  auto* const array = new_container_<JSON_array>();
  row.node = array;
  elements_.emplace_back();
  storage_->place_uncounted(elements_.back(), array);
  row.first = elements_.size();
  spill_numbers_(row);
  numbers_.resize(parent.first_number);
  row.first_number = numbers_.size();
  row.first_row_end = row_ends_.size();
}

// The current string token as a value: one without escapes is copied
// straight from the text.
template <class Tokens>
JSON_string* JSON_value::Tree_builder<Tokens>::new_string_()
{
  std::string_view plain;
  if (parser_.current_string_view(plain))
    return storage_->add_string(plain.data(), plain.size());
  return storage_->add_string(parser_.current_string());
}

// Makes the value of the current token in an empty slot. A container
// comes out empty and is opened, so that its content is read next; its
// entries will follow the entries of its parent that are already on the
// scratch stacks, the slot's own among them.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::make_value_(JSON_iterator::JSON_token token,
                                                   JSON_value_ptr& slot)
{
  switch (token) {
  case JSON_parser::start_object: {
    auto* const object = new_container_<JSON_object>();
    open_.emplace_back(object, true, members_.size(), false, numbers_.size(), row_ends_.size());
    storage_->place_uncounted(slot, object);
    break;
  }
  case JSON_parser::start_array: {
    auto* const array = new_container_<JSON_array>();
    open_.emplace_back(array, false, elements_.size(), true, numbers_.size(), row_ends_.size());
    storage_->place_uncounted(slot, array);
    break;
  }
  case JSON_parser::value_string:
    storage_->place_uncounted(slot, new_string_());
    break;
  case JSON_parser::value_double:
    place_scalar<JSON_number>(slot, *storage_, parser_.current_double_value());
    break;
  case JSON_parser::value_int32:
    place_scalar<JSON_number>(slot, *storage_, parser_.current_int32_value());
    break;
  case JSON_parser::value_int64:
    place_scalar<JSON_number>(slot, *storage_, parser_.current_int64_value());
    break;
  case JSON_parser::value_true:
    place_scalar<JSON_bool>(slot, *storage_, true);
    break;
  case JSON_parser::value_false:
    place_scalar<JSON_bool>(slot, *storage_, false);
    break;
  default:
    place_scalar<JSON_null>(slot, *storage_);
    break;
  }
}

// The scalar value of the current token, in the storage.
template <class Tokens>
JSON_value* JSON_value::Tree_builder<Tokens>::new_scalar_(JSON_iterator::JSON_token token)
{
  switch (token) {
  case JSON_parser::value_string:
    return new_string_();
  case JSON_parser::value_double:
    return new (storage_->allocate_scalar(sizeof(JSON_number)))
        JSON_number(parser_.current_double_value());
  case JSON_parser::value_int32:
    return new (storage_->allocate_scalar(sizeof(JSON_number)))
        JSON_number(parser_.current_int32_value());
  case JSON_parser::value_int64:
    return new (storage_->allocate_scalar(sizeof(JSON_number)))
        JSON_number(parser_.current_int64_value());
  case JSON_parser::value_true:
    return new (storage_->allocate_scalar(sizeof(JSON_bool))) JSON_bool(true);
  case JSON_parser::value_false:
    return new (storage_->allocate_scalar(sizeof(JSON_bool))) JSON_bool(false);
  default:
    return new (storage_->allocate_scalar(sizeof(JSON_null))) JSON_null;
  }
}

// The object on top closes: its pending members move into its list, its
// scalar members' bare values into its table of them.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::close_object_(Open_container& top,
                                                     JSON_tree_storage* entry_storage)
{
  auto& object = static_cast<JSON_object&>(*top.node);
  // The index, built while the members arrived, holds positions, which
  // stay the same in the object's list.
  const std::size_t count = members_.size() - top.first;
  JSON_value* const* const values = bare_.data() + top.first;
  Pending_member* const pending = members_.data() + top.first;
  if (std::any_of(values, values + count,
                  [](const JSON_value* value) { return value != nullptr; })) {
    const bool owns_nothing =
        !top.heap_names && std::all_of(values, values + count,
                                       [](const JSON_value* value) { return value != nullptr; });
    object.bare_ =
        JSON_bare_members::make(storage_->allocate_entries(JSON_bare_members::size_for(count)),
                                values, count, owns_nothing);
  }
  bare_.resize(top.first);
  // The object's kept names are the last ones kept: nested objects have
  // let go of theirs already.
  std::size_t first_kept = kept_names_.size();
  auto make_member = [&](void* room, Pending_member& member) {
    if (member.name != nullptr)
      return new (room)
          Member(std::piecewise_construct, std::forward_as_tuple(member.name, member.size),
                 std::forward_as_tuple(std::move(member.value)));
    first_kept = std::min(first_kept, member.size);
    return new (room) Member(std::move(kept_names_[member.size]), std::move(member.value));
  };
  if (entry_storage == nullptr) {
    // The root's members, in storage of their own (see move_entries).
    object.members_.reserve(count);
    alignas(Member) unsigned char room[sizeof(Member)];
    for (std::size_t i = 0; i < count; ++i) {
      Member* const member = make_member(room, pending[i]);
      object.members_.push_back(std::move(*member));
      member->~Member();
      JSON_value_ptr& value = object.members_.back().second;
      value = JSON_tree_storage::take_uncounted(value);
    }
  } else if (count != 0) {
    auto* const room =
        static_cast<Member*>(entry_storage->allocate_entries(count * sizeof(Member)));
    for (std::size_t i = 0; i < count; ++i)
      make_member(room + i, pending[i]);
    object.members_.adopt_borrowed(room, count);
    // Names on the heap: the object is destroyed with the tree, which
    // lets go of every other object without a visit.
    if (top.heap_names)
      JSON_tree_link(object.tree_).arrange_destruction(object);
  }
  kept_names_.resize(first_kept);
  members_.resize(top.first);
  open_.pop_back();
}

// A member of the object on top: its name is the current token, its value
// the next.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::read_member_(Open_container& top,
                                                    JSON_tree_storage* entry_storage)
{
  auto& object = static_cast<JSON_object&>(*top.node);
  // A name without escapes is compared and placed straight from the text,
  // before the next token replaces it: its characters are copied once, into
  // the member.
  std::string decoded;
  std::string_view name;
  const bool plain = parser_.current_string_view(name);
  if (!plain) {
    decoded = parser_.current_string();
    name = decoded;
  }
  // A later duplicate replaces an earlier member. The member is placed
  // before its value is made, so that a container's own members follow it
  // on the scratch stack.
  const std::size_t count = members_.size() - top.first;
  const auto name_at = [this, first = top.first](std::size_t i) {
    return name_of_(members_[first + i]);
  };
  std::size_t position = JSON_member_index::none;
  if (object.index_ != nullptr) {
    position = object.index_->find_by(name_at, name);
  } else {
    const std::uint64_t bit = name_bit(name);
    if ((top.names_seen & bit) != 0) {
      for (std::size_t i = 0; i < count; ++i) {
        if (JSON_member_index::same_name(name_at(i), name)) {
          position = i;
          break;
        }
      }
    }
    top.names_seen |= bit;
  }
  if (position == JSON_member_index::none) {
    position = count;
    if (plain && views_last_) {
      top.heap_names |= name.size() > in_place_capacity;
      members_.push_back(Pending_member{name.data(), name.size(), nullptr});
    } else {
      if (plain)
        decoded.assign(name.data(), name.size());
      top.heap_names |= !is_held_in_place(decoded);
      members_.push_back(Pending_member{nullptr, kept_names_.size(), nullptr});
      kept_names_.push_back(std::move(decoded));
    }
    bare_.push_back(nullptr);
    if (object.index_ != nullptr)
      object.index_->insert_by(name_at, position);
    else if (count + 1 > JSON_member_index::threshold) {
      object.index_ = std::make_unique<JSON_member_index>(count + 1, name_at);
      // Destroyed with the tree even if the read fails before the object
      // closes.
      JSON_tree_link(object.tree_).arrange_destruction(object);
    }
  }
  const JSON_iterator::JSON_token value_token = parser_.next_token();
  JSON_value_ptr& slot = members_[top.first + position].value;
  JSON_tree_storage::forget(slot); // a duplicate's earlier value
  JSON_value*& bare_value = bare_[top.first + position];
  bare_value = nullptr;
  // The root's members, in storage of the root's own, hold the tree's
  // storage, and so hold their shared pointers.
  if (entry_storage != nullptr && value_token != JSON_parser::start_object &&
      value_token != JSON_parser::start_array)
    bare_value = new_scalar_(value_token);
  else
    make_value_(value_token, slot); // may open a container: top is not used after
}

// A token of an array whose elements so far are all numbers: true when it
// was taken as one more of them or closed the array; false when the array
// turns out to hold something else, and the token is read as an element.
template <class Tokens>
bool JSON_value::Tree_builder<Tokens>::take_number_(JSON_iterator::JSON_token token,
                                                    Open_container& top)
{
  // Written field by field in place: a number made aside and copied in
  // whole would stall on its narrower stores.
  switch (token) {
  case JSON_parser::value_int32: {
    JSON_packed_numbers::Number& number = numbers_.emplace_back();
    number.bits = static_cast<std::uint64_t>(std::int64_t(parser_.current_int32_value()));
    number.kind = value_int32;
    top.rows_only = false;
    return true;
  }
  case JSON_parser::value_int64: {
    JSON_packed_numbers::Number& number = numbers_.emplace_back();
    number.bits = static_cast<std::uint64_t>(parser_.current_int64_value());
    number.kind = value_int64;
    top.rows_only = false;
    return true;
  }
  case JSON_parser::value_double: {
    const double value = parser_.current_double_value();
    JSON_packed_numbers::Number& number = numbers_.emplace_back();
    std::memcpy(&number.bits, &value, sizeof value);
    number.kind = value_double;
    top.rows_only = false;
    return true;
  }
  case JSON_parser::end_array:
    if (top.node == nullptr) {
      // A row of its parent: its numbers stay where they are.
      row_ends_.push_back(static_cast<std::uint32_t>(numbers_.size()));
    } else if (numbers_.size() != top.first_number) {
      const std::size_t count = numbers_.size() - top.first_number;
      static_cast<JSON_array&>(*top.node).packed_ = JSON_packed_numbers::make(
          storage_->allocate_entries(JSON_packed_numbers::size_for(count)),
          numbers_.data() + top.first_number, count);
      numbers_.resize(top.first_number);
    }
    open_.pop_back();
    return true;
  default:
    if (top.node == nullptr)
      make_row_array_(top, open_[open_.size() - 2]);
    else
      spill_numbers_(top);
    return false;
  }
}

// A token of an array whose elements so far are all rows of numbers: true
// when it was taken as a row (or the start of one) or closed the array;
// false when the array turns out to hold something else, whose rows are
// then made arrays of their own.
template <class Tokens>
bool JSON_value::Tree_builder<Tokens>::take_row_(JSON_iterator::JSON_token token,
                                                 Open_container& top, JSON_array& array)
{
  if (token == JSON_parser::start_array) {
    if constexpr (std::is_same_v<Tokens, Text_tokens>) {
      if (parser_.rest_of_number_row(numbers_)) {
        row_ends_.push_back(static_cast<std::uint32_t>(numbers_.size()));
        return true;
      }
    }
    open_.emplace_back(nullptr, false, 0, true, numbers_.size(), row_ends_.size());
    return true;
  }
  if (token == JSON_parser::end_array && row_ends_.size() != top.first_row_end) {
    const std::size_t row_count = row_ends_.size() - top.first_row_end;
    const std::uint32_t* const ends = row_ends_.data() + top.first_row_end;
    const auto first_end = static_cast<std::uint32_t>(top.first_number);
    const bool one_width = JSON_packed_numbers::of_one_width(ends, row_count, first_end);
    array.packed_ = JSON_packed_numbers::make_rows(
        storage_->allocate_entries(
            JSON_packed_numbers::size_for_rows(ends, row_count, first_end, one_width)),
        *storage_, numbers_.data() + top.first_number, ends, row_count, first_end, one_width);
    numbers_.resize(top.first_number);
    row_ends_.resize(top.first_row_end);
    open_.pop_back();
    return true;
  }
  spill_rows_(top);
  numbers_.resize(top.first_number);
  return false;
}

// A token of the array on top, which is made by now: an element, or its end.
template <class Tokens>
void JSON_value::Tree_builder<Tokens>::read_element_(JSON_iterator::JSON_token token,
                                                     Open_container& top,
                                                     JSON_tree_storage* entry_storage)
{
  auto& array = static_cast<JSON_array&>(*top.node);
  if (top.rows_only && take_row_(token, top, array))
    return;
  if (token == JSON_parser::end_array) {
    move_entries(elements_, top.first, array.elements_, entry_storage);
    open_.pop_back();
    return;
  }
  elements_.emplace_back();
  make_value_(token, elements_.back());
}

template <class Tokens>
void JSON_value::Tree_builder<Tokens>::run()
{
  while (!open_.empty()) {
    if constexpr (std::is_same_v<Tokens, Text_tokens>) {
      // The rows of a ring, read whole by a reader that can.
      Open_container& top = open_.back();
      if (!top.is_object && top.rows_only && top.node != nullptr &&
          (!top.numbers_only || numbers_.size() == top.first_number) &&
          parser_.number_rows(numbers_, row_ends_) != 0)
        top.numbers_only = false;
    }
    const JSON_iterator::JSON_token token = parser_.next_token();
    Open_container& top = open_.back();
    JSON_tree_storage* const entry_storage = top.node == &root_ ? nullptr : storage_.get();
    if (top.is_object) {
      if (token == JSON_parser::end_object)
        close_object_(top, entry_storage);
      else
        read_member_(top, entry_storage);
    } else if (!top.numbers_only || !take_number_(token, top)) {
      read_element_(token, top, entry_storage);
    }
  }
}

template <class Tokens>
void JSON_value::build_(Tokens& parser, JSON_value& root, std::size_t text_size)
{
  Tree_builder<Tokens>(parser, root, text_size).run();
}

void JSON_value::construct_dom_(JSON_parser& parser, JSON_value& root, std::size_t text_size)
{
  build_(parser, root, text_size);
}

bool JSON_value::construct_dom_from_text_(const std::string& text, JSON_value& root)
{
  const bool is_object = root.get_value_type() == value_object;
  try {
    Text_tokens tokens(text, is_object);
    build_(tokens, root, text.size());
    return true;
  } catch (const Text_tokens::Declined&) {
    // Only the root's own index can be left from the attempt: its entries
    // move to it when it closes, the document's last token.
    if (is_object) {
      auto& object = static_cast<JSON_object&>(root);
      object.index_.reset();
      object.members_.clear();
      object.bare_ = nullptr;
    } else {
      auto& array = static_cast<JSON_array&>(root);
      array.elements_.clear();
      array.packed_ = nullptr;
    }
    return false;
  }
}

} // namespace Common
} // namespace Wexo_ostrel
