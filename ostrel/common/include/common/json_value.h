// JSON value tree: objects, arrays, strings, numbers, booleans and null,
// held by shared pointers so that subtrees can be handed out without
// copying. Built from a JSON_parser or from text, read with typed getters,
// changed, and written back as compact JSON text.
//
// A tree read by the parser keeps its values, containers and entries in
// storage blocks of its own instead of one heap node per value. Every value
// of such a tree shares the blocks' one reference count, so that a value or
// subtree handed out stays valid as long as it is held, and the tree's own
// entries hold no count: letting go of a tree that nothing else holds part
// of returns its blocks without visiting its containers. A part of such a
// tree that is let go of, and what a changed container of it holds, is
// released with the rest of the tree; values of one tree may hold each
// other, even in a cycle.
//
// Since a value of such a tree holds all of its tree, a put into one of
// its containers never lets the tree hold itself. A value of the same tree
// is put as it is. Any other value is put shared, as it is, unless it is,
// or holds through containers made outside any tree, a part of this tree
// or of another tree read from text that holds this one (directly or
// through further trees): such a value is put as a copy made outside any
// tree, in which those parts and the containers on the way to them are
// copied and everything else is still shared. So a copy of a feature put
// back beside it, a new object wrapping its geometry, or a part of a tree
// put into a tree that holds a part of the first, reads the same but is a
// value of its own. A tree's root is its caller's, a container made
// outside any tree. Such a container, once put into a tree's container
// (directly or inside further such containers), remembers weakly the trees
// that hold it until it is taken out again, and a put into it is checked
// as a put into those trees is: a wrapper put in first and filled with
// parts of the tree afterwards holds copies of them. A copy of parts that
// held each other in a cycle within their tree holds itself, as any cycle
// of shared pointers does.
//
// An array of numbers only (a coordinate pair) or of such arrays (a ring)
// keeps bare numbers, and an object keeps plain pointers to its scalar
// members, until their shared pointers are first asked for. The blocks'
// memory is returned once nothing read from that text is held.
#pragma once

#include "common/json_node_list.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class JSON_parser;
class JSON_member_index;
struct JSON_packed_numbers;
struct JSON_bare_members;
class JSON_row_block;
class JSON_tree_storage;
class JSON_holder_notes;

class JSON_value {
public:
  enum Value_type : std::uint32_t {
    value_null = 0,
    value_object = 1,
    value_array = 2,
    value_string = 4,
    value_bool = 8,
    value_int32 = 16,
    value_int64 = 32,
    value_double = 64
  };
  static constexpr std::uint32_t integer_types = value_int32 | value_int64;
  static constexpr std::uint32_t number_types = value_int32 | value_int64 | value_double;

  // The base answers 128, a value no concrete class uses.
  virtual Value_type get_value_type() const;
  // Appends the value as compact JSON text.
  virtual void append_as_string(std::string& out) const = 0;
  virtual ~JSON_value();

protected:
  // Fills the empty root container from the parser, which stands on the
  // root's start token. The text size (0 when not known) sizes the tree's
  // first storage chunk.
  static void construct_dom_(JSON_parser& parser, JSON_value& root, std::size_t text_size);
  // Fills the empty root from the whole of an in-memory document with the
  // tree's own reader of text. False, with the root left empty, when the
  // text holds anything that reader leaves to the parser (comments, NaN,
  // any error), which then reads the document again.
  static bool construct_dom_from_text_(const std::string& text, JSON_value& root);
  // The builder behind both, over any source of tokens.
  template <class Tokens>
  static void build_(Tokens& tokens, JSON_value& root, std::size_t text_size);
  // Its state while it reads one document (json_tree_builder.cpp).
  template <class Tokens>
  class Tree_builder;
  // Builds the empty root from the parser's current token, reading the
  // first one if none was read yet; from text or a stream, read in place.
  static void read_from_parser_(JSON_parser& parser, JSON_value& root);
  template <class Source>
  static void read_document_(Source& source, JSON_value& root);
  // Appends a container as compact JSON text, one frame per open container
  // instead of one call per level.
  static void construct_string_(const JSON_value& root, std::string& out);
};

using JSON_value_ptr = std::shared_ptr<JSON_value>;

class JSON_array;
class JSON_number;

// The start of the numbers a tree read from text keeps packed for an
// array (see json_packed_numbers.h in the library, which makes them): only
// what the inline reads of a ring's coordinates need to find a number. A
// reader walking a geometry reads every coordinate so, and a call for each
// cost more than the reading.
struct JSON_packed_header {
  // Set once the array's element list holds the elements; from then on
  // the list is what the array reads.
  std::atomic<bool> unpacked{false};
  // The elements are arrays of numbers (rows) rather than numbers.
  bool rows = false;
  // Of rows that all hold the same count of numbers, as a ring's
  // coordinate pairs do: that count, so that a number is found without
  // first reading its row's own count; 0 otherwise.
  std::uint16_t row_width = 0;
  // Elements: numbers, or rows.
  std::uint32_t count = 0;

  // A short double kept as the integer of its digits (at most 15, so
  // exact), its fraction digits in bits 11-14 of its kind and its sign in
  // bit 15: reading it is the last step the text's reader would have made,
  // the division by the power of ten, and gives the same value.
  static constexpr std::uint16_t kept_short = 1;
  static constexpr std::uint16_t kept_negative = 0x8000;
  static constexpr unsigned kept_divisor_shift = 11;
  static double kept_value(std::uint64_t bits, std::uint16_t kind)
  {
    // The sign goes with the power of ten: a quotient takes its divisor's
    // sign, that of zero too, so the value needs no step after the
    // division, which is what a reader of coordinates waits for. The
    // kind's top bits, fraction digits and sign, pick the divisor.
    static constexpr double divisors[32] = {1e0,  1e1,  1e2,   1e3,   1e4,   1e5,   1e6,   1e7,
                                            1e8,  1e9,  1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
                                            -1e0, -1e1, -1e2,  -1e3,  -1e4,  -1e5,  -1e6,  -1e7,
                                            -1e8, -1e9, -1e10, -1e11, -1e12, -1e13, -1e14, -1e15};
    // The digits are fewer than 16, so the signed conversion, one
    // instruction, is exact.
    return static_cast<double>(static_cast<std::int64_t>(bits)) /
           divisors[kind >> kept_divisor_shift];
  }

  // The numbers follow the header as their bits, then one kind each; rows
  // follow as a pointer to the storage that holds them and the bytes of
  // each row, then each row as numbers of its own. Only rows of rows have
  // a size to keep: each row, a ring's coordinate pair most often, is a
  // header of one word and its numbers, which makes a pair 32 bytes.
  const std::uint64_t* bits() const { return reinterpret_cast<const std::uint64_t*>(this + 1); }
  const std::uint16_t* kinds() const
  {
    return reinterpret_cast<const std::uint16_t*>(bits() + count);
  }
  // Of rows: the bytes of each row when all hold the same count of
  // numbers, as a ring's coordinate pairs do, so that a row is found by
  // its index; 0 when they differ.
  std::uint64_t row_size() const
  {
    return *reinterpret_cast<const std::uint64_t*>(reinterpret_cast<const char*>(this + 1) +
                                                   sizeof(void*));
  }
  const char* first_row() const
  {
    return reinterpret_cast<const char*>(this + 1) + sizeof(void*) + sizeof(std::uint64_t);
  }
  // Of rows of the same size (row_size() not 0): the row at index.
  const JSON_packed_header& row_at(std::size_t index) const
  {
    return *reinterpret_cast<const JSON_packed_header*>(first_row() + index * row_size());
  }
};

class JSON_object : public JSON_value {
public:
  using Member = std::pair<std::string, JSON_value_ptr>;
  // Names are unique. The order is not specified and changes as members
  // are removed: callers must not depend on it.
  using Map = JSON_node_list<Member>;

  // Walks the members in the map's order.
  class Iterator {
  public:
    // Moves to the first member, then one on; false once past the last.
    // Inline, as are the reads: walks over large trees call them for every
    // entry.
    bool next()
    {
      if (!started_) {
        started_ = true;
        current_ = 0;
      } else if (current_ < map_->size()) {
        ++current_;
      }
      return current_ < map_->size();
    }
    const std::string& get_current_key() const
    {
      if (!started_ || current_ >= map_->size())
        check_on_entry_();
      return (*map_)[current_].first;
    }
    const JSON_value_ptr& get_current_value() const
    {
      if (!started_ || current_ >= map_->size())
        check_on_entry_();
      return (*map_)[current_].second;
    }
    bool is_first() const;
    // True once the iterator has passed the last member.
    bool is_last() const;

  private:
    friend class JSON_object;
    explicit Iterator(const Map& map) : map_(&map) {}
    // Raises the error of a read off the members.
    [[noreturn]] void check_on_entry_() const;

    const Map* map_;
    std::size_t current_ = 0;
    bool started_ = false;
  };

  JSON_object();
  // From the parser's current start_object (reading the first token if none
  // was read yet); leaves the parser on the matching end_object.
  explicit JSON_object(JSON_parser& parser);
  // From a document whose first token must be an object's start.
  explicit JSON_object(const std::string& text);
  explicit JSON_object(std::istream& stream);
  // A copy has members of its own that share the values.
  JSON_object(const JSON_object& other);
  JSON_object& operator=(const JSON_object& other);
  ~JSON_object() override;

  Value_type get_value_type() const override { return value_object; }
  void append_as_string(std::string& out) const override;
  // Replaces out with the object's JSON text.
  void to_JSON_string(std::string& out) const;

  std::size_t size() const { return members_.size(); }
  bool has_pair(const std::string& name) const;
  const JSON_value_ptr& get_JSON_value(const std::string& name) const;
  const JSON_value_ptr& operator[](const std::string& name) const { return get_JSON_value(name); }
  const std::string& get_string(const std::string& name) const;
  std::int32_t get_int32(const std::string& name) const;
  std::int64_t get_int64(const std::string& name) const;
  // Null reads as a quiet NaN.
  double get_double(const std::string& name) const;
  bool get_bool(const std::string& name) const;
  // Null gives a new empty object (not stored in the tree).
  std::shared_ptr<JSON_object> get_JSON_object(const std::string& name) const;
  // Null gives a new empty array (not stored in the tree).
  std::shared_ptr<JSON_array> get_JSON_array(const std::string& name) const;
  Iterator get_iterator() const { return Iterator(unpacked_()); }

  // A null pointer removes the member. Into a tree read from text, a value
  // that would make the tree hold itself is put as a copy (see above).
  void put_pair(const std::string& name, JSON_value_ptr value);
  void put_pair_int32(const std::string& name, std::int32_t value);
  void put_pair_int64(const std::string& name, std::int64_t value);
  void put_pair_double(const std::string& name, double value);
  void put_pair_string(const std::string& name, const std::string& value);
  void put_pair_bool(const std::string& name, bool value);
  // The removed value, or an empty pointer when there was none.
  JSON_value_ptr remove_pair(const std::string& name);

  const Map& members() const { return unpacked_(); }

private:
  friend class JSON_value;
  friend class JSON_holder_notes;

  // The member's position, or the size when there is none.
  std::size_t find_(const std::string& name) const;
  std::size_t find_indexed_(const std::string& name) const;
  // The position of the member, which must be there.
  std::size_t position_of_(const std::string& name) const;
  void erase_member_(std::size_t position);
  // Indexes the members by name once there are too many to search in order.
  void reindex_();
  // An object read from text keeps its scalar members' values bare until
  // something asks for their shared pointers; any thread may be the first
  // to ask, so making them is locked.
  bool is_bare_() const;
  const Map& unpacked_() const;
  void unpack_() const;
  // Before a change: the members hold every value from then on. The tree
  // the object is part of, if it was read from text, whose values its
  // entries hold uncounted.
  JSON_tree_storage* members_for_change_tree_();
  // The value of the member at position, bare or not, for a typed read.
  const JSON_value& value_at_(std::size_t position) const;

  mutable Map members_;
  std::unique_ptr<JSON_member_index> index_;
  JSON_bare_members* bare_ = nullptr;
  // Of an object read from text, other than the root: the storage that
  // holds it (see JSON_tree_link in the library).
  std::uintptr_t tree_ = 0;
};

class JSON_array : public JSON_value {
public:
  using Elements = JSON_node_list<JSON_value_ptr>;

  class Iterator {
  public:
    bool next()
    {
      if (!started_) {
        started_ = true;
        current_ = 0;
      } else if (current_ < elements_->size()) {
        ++current_;
      }
      return current_ < elements_->size();
    }
    const JSON_value_ptr& get_current_value() const
    {
      if (!started_ || current_ >= elements_->size())
        check_on_entry_();
      return (*elements_)[current_];
    }
    bool is_first() const;
    bool is_last() const;

  private:
    friend class JSON_array;
    explicit Iterator(const Elements& elements) : elements_(&elements) {}
    // Raises the error of a read off the elements.
    [[noreturn]] void check_on_entry_() const;

    const Elements* elements_;
    std::size_t current_ = 0;
    bool started_ = false;
  };

  JSON_array() = default;
  explicit JSON_array(JSON_parser& parser);
  explicit JSON_array(const std::string& text);
  explicit JSON_array(std::istream& stream);
  // A copy has elements of its own that share the values.
  JSON_array(const JSON_array& other);
  JSON_array& operator=(const JSON_array& other);
  ~JSON_array() override;

  Value_type get_value_type() const override { return value_array; }
  void append_as_string(std::string& out) const override;
  void to_JSON_string(std::string& out) const;

  // Inline, as are the checks of get_iterator and elements: a walk asks
  // for them once a container.
  std::size_t size() const { return is_packed_() ? packed_header_()->count : elements_.size(); }
  const JSON_value_ptr& get_JSON_value(std::size_t index) const;
  const JSON_value_ptr& operator[](std::size_t index) const { return get_JSON_value(index); }
  const std::string& get_string(std::size_t index) const;
  std::int32_t get_int32(std::size_t index) const;
  std::int64_t get_int64(std::size_t index) const;
  double get_double(std::size_t index) const;
  // Of an array of arrays, such as a ring of coordinate pairs: the number
  // at index of the array at row, read as get_JSON_value(row)'s
  // get_double(index) reads it, a null row as an empty array. Rows read
  // from text are read where they are, without making a value for each,
  // so that reading a ring's coordinates costs no shared pointer a row.
  double get_double(std::size_t row, std::size_t index) const
  {
    // A ring's kept coordinate, in rows of one size not made as values yet,
    // is read here; anything else, and every error, by the library. The
    // row's place and its numbers' follow from the ring's header alone, so
    // that reading a coordinate waits for one load fewer.
    const JSON_packed_header* const packed = packed_header_();
    if (packed != nullptr && row < packed->count && index < packed->row_width &&
        !packed->unpacked.load(std::memory_order_acquire)) {
      const auto* const bits = packed->row_at(row).bits();
      const std::uint16_t kind =
          reinterpret_cast<const std::uint16_t*>(bits + packed->row_width)[index];
      if ((kind & JSON_packed_header::kept_short) != 0)
        return JSON_packed_header::kept_value(bits[index], kind);
    }
    return get_double_of_row_(row, index);
  }
  bool get_bool(std::size_t index) const;
  Iterator get_iterator() const { return Iterator(unpacked_()); }

  // Replaces the element at index, or pads with nulls up to index and
  // appends. A null pointer removes the element at index. Into a tree
  // read from text, a value that would make the tree hold itself is put as
  // a copy (see above).
  void put_element(std::size_t index, JSON_value_ptr value);
  void put_element_int32(std::size_t index, std::int32_t value);
  void put_element_int64(std::size_t index, std::int64_t value);
  void put_element_double(std::size_t index, double value);
  void put_element_string(std::size_t index, const std::string& value);
  void put_element_bool(std::size_t index, bool value);
  JSON_value_ptr remove_element(std::size_t index);

  const Elements& elements() const { return unpacked_(); }

private:
  friend class JSON_value;
  friend class JSON_holder_notes;
  friend class JSON_row_block;

  // An array read from text that holds numbers only keeps them packed
  // until something asks for their shared pointers; any thread may be the
  // first to ask, so making them is locked.
  bool is_packed_() const
  {
    return packed_ != nullptr && !packed_header_()->unpacked.load(std::memory_order_acquire);
  }
  const Elements& unpacked_() const
  {
    if (is_packed_())
      unpack_();
    return elements_;
  }
  // The packed numbers seen through the header that the inline reads use.
  const JSON_packed_header* packed_header_() const
  {
    return reinterpret_cast<const JSON_packed_header*>(packed_);
  }
  void unpack_() const;
  // Before a change: the list holds every element from then on. The tree
  // the array is part of, as for an object.
  JSON_tree_storage* elements_for_change_tree_();
  // get_double(row, index) for any array of rows.
  double get_double_of_row_(std::size_t row, std::size_t index) const;
  // The element at index for a typed read: a packed number is made in
  // scratch, without unpacking the array.
  const JSON_value& element_(std::size_t index, JSON_number& scratch) const;

  mutable Elements elements_;
  JSON_packed_numbers* packed_ = nullptr;
  // Of an array read from text, other than the root: the storage that
  // holds it (see JSON_tree_link in the library).
  std::uintptr_t tree_ = 0;
};

class JSON_string : public JSON_value {
public:
  explicit JSON_string(const std::string& value) : value_(value) {}
  explicit JSON_string(std::string&& value) : value_(std::move(value)) {}

  Value_type get_value_type() const override { return value_string; }
  void append_as_string(std::string& out) const override;
  const std::string& get_string() const { return value_; }

private:
  friend class JSON_tree_storage;
  // A string read from text without escapes: its characters are copied
  // once, into the value, rather than into a string that is then moved in.
  JSON_string(const char* text, std::size_t size) : value_(text, size) {}

  std::string value_;
};

class JSON_number : public JSON_value {
public:
  explicit JSON_number(std::int32_t value) : kind_(value_int32), integer_(value) {}
  explicit JSON_number(std::int64_t value) : kind_(value_int64), integer_(value) {}
  explicit JSON_number(double value) : kind_(value_double), double_(value) {}

  Value_type get_value_type() const override { return kind_; }
  // NaN and infinities are written as null, a negative zero as -0.0.
  void append_as_string(std::string& out) const override;
  std::int32_t get_int32() const;
  std::int64_t get_int64() const;
  double get_double() const;

private:
  Value_type kind_;
  union {
    std::int64_t integer_;
    double double_;
  };
};

class JSON_bool : public JSON_value {
public:
  explicit JSON_bool(bool value) : value_(value) {}

  Value_type get_value_type() const override { return value_bool; }
  void append_as_string(std::string& out) const override;
  bool get_bool() const { return value_; }

private:
  bool value_;
};

class JSON_null : public JSON_value {
public:
  Value_type get_value_type() const override { return value_null; }
  void append_as_string(std::string& out) const override;
};

} // namespace Common
} // namespace Wexo_ostrel
