// The elements of an array read from text that holds numbers only, or
// arrays of numbers only (a ring of coordinate pairs), kept as their bare
// values in the tree's storage: most of a feature service answer is
// coordinate pairs, and a value object and a shared pointer for each of
// their numbers, and a container for each pair, took most of a tree's
// memory and of the time to read and release it. Typed reads and writing
// use the values as they are; the first read that needs the elements'
// shared pointers makes them, once. A ring's short coordinates read from
// text are kept as the integer of their digits and the count of their
// fraction digits, and divided each time they are read: the digits are
// combined while the text's bytes are at hand, which costs the reading of
// the text less than taking kept digits apart again cost a reader of the
// coordinates, and the division is left to the reader.
#pragma once

#include "common/json_value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Wexo_ostrel {
namespace Common {

class JSON_tree_storage;

// The header's fields and readers are in the public header, so that a
// ring's coordinates are read inline; nothing is added here but functions.
struct JSON_packed_numbers : JSON_packed_header {
  // One number as the tree builder collects it.
  struct Number {
    // Left unset (a defaulted constructor would zero them): whoever
    // appends a number writes both its fields, and zeroing them first cost
    // each number of a ring two more stores.
    Number() {}
    std::uint64_t bits; // the integer, the double's bits, or a kept short number
    // The value's type; or, for a short double kept to be read when asked
    // for, kept_short (with kept_negative) and its fraction digits above.
    std::uint16_t kind;
  };
  // The kind of a short double kept as the integer of its digits.
  static std::uint16_t kept_kind(std::uint16_t digit_counts, bool negative)
  {
    return static_cast<std::uint16_t>(kept_short | (negative ? kept_negative : 0) |
                                      (digit_counts >> 8) << kept_divisor_shift);
  }

  // The numbers follow the header, then one kind byte for each. Rows
  // follow as the storage that holds them, then each row as packed
  // numbers of its own, one after another: the arrays made for the rows
  // when they are first asked for read their numbers where they are.

  // The bytes needed for count numbers, header included, rounded up so
  // that whatever follows is aligned.
  static std::size_t size_for(std::size_t count)
  {
    return round_up_(sizeof(JSON_packed_numbers) +
                     count * (sizeof(std::uint64_t) + sizeof(std::uint16_t)));
  }
  // Whether rows, the end of each given as a position among their
  // numbers, each less by first_end, all hold as many numbers as the
  // first, as the coordinate pairs of a ring most often do. Asked once
  // for the sizing and the making of the same rows.
  static bool of_one_width(const std::uint32_t* row_ends, std::size_t row_count,
                           std::uint32_t first_end)
  {
    if (row_count == 0)
      return false;
    const std::uint32_t width = row_ends[0] - first_end;
    for (std::size_t r = 1; r < row_count; ++r) {
      if (row_ends[r] - row_ends[r - 1] != width)
        return false;
    }
    return true;
  }
  // The bytes needed for such rows.
  static std::size_t size_for_rows(const std::uint32_t* row_ends, std::size_t row_count,
                                   std::uint32_t first_end, bool one_width)
  {
    std::size_t size = sizeof(JSON_packed_numbers) + sizeof(void*) + sizeof(std::uint64_t);
    if (row_count == 0)
      return size;
    // Rows of one width without a rounding each.
    if (one_width)
      return size + row_count * size_for(row_ends[0] - first_end);
    std::uint32_t begin = first_end;
    for (std::size_t r = 0; r < row_count; ++r) {
      size += size_for(row_ends[r] - begin);
      begin = row_ends[r];
    }
    return size;
  }
  // Made in room of size_for(count) bytes: count numbers.
  static JSON_packed_numbers* make(void* room, const Number* numbers, std::size_t count)
  {
    auto* packed = new (room) JSON_packed_numbers;
    packed->count = static_cast<std::uint32_t>(count);
    std::uint64_t* const bits = packed->bits_();
    std::uint16_t* const kinds = packed->kinds_();
    for (std::size_t i = 0; i < count; ++i) {
      bits[i] = numbers[i].bits;
      kinds[i] = numbers[i].kind;
    }
    return packed;
  }
  // Made in room of size_for_rows() bytes: rows of the numbers from first_end
  // on, held by storage.
  static JSON_packed_numbers* make_rows(void* room, JSON_tree_storage& storage,
                                        const Number* numbers, const std::uint32_t* row_ends,
                                        std::size_t row_count, std::uint32_t first_end,
                                        bool one_width)
  {
    auto* packed = new (room) JSON_packed_numbers;
    packed->rows = true;
    packed->count = static_cast<std::uint32_t>(row_count);
    // Kept as the plain pointer the inline readers step over; the rows'
    // size is 0 until they turn out to be of one width.
    *reinterpret_cast<void**>(packed + 1) = &storage;
    packed->set_row_size_(0);
    char* row = packed->first_row_();
    if (row_count == 0)
      return packed;
    // Rows of one width, coordinate pairs most often, are written at a
    // fixed stride, and a pair's numbers without a loop.
    if (one_width) {
      const std::uint32_t width = row_ends[0] - first_end;
      const std::size_t stride = size_for(width);
      if (width == 2) {
        for (std::size_t r = 0; r < row_count; ++r, row += stride)
          make(row, numbers + 2 * r, 2);
      } else {
        for (std::size_t r = 0; r < row_count; ++r, row += stride)
          make(row, numbers + r * width, width);
      }
      packed->set_row_size_(stride);
      if (width <= UINT16_MAX)
        packed->row_width = static_cast<std::uint16_t>(width);
      return packed;
    }
    std::uint32_t begin = first_end;
    for (std::size_t r = 0; r < row_count; ++r) {
      const std::uint32_t size = row_ends[r] - begin;
      make(row, numbers + (begin - first_end), size);
      row += size_for(size);
      begin = row_ends[r];
    }
    return packed;
  }

  // Of rows: the storage that holds them.
  JSON_tree_storage& storage() const
  {
    return *static_cast<JSON_tree_storage*>(*reinterpret_cast<void* const*>(this + 1));
  }
  // Of rows: hands each row's numbers to row_made with the row's index, in
  // order.
  template <class Row_made>
  void for_each_row(Row_made&& row_made) const
  {
    const char* row = first_row_();
    for (std::uint32_t r = 0; r < count; ++r) {
      const auto& numbers = *reinterpret_cast<const JSON_packed_numbers*>(row);
      row_made(r, numbers);
      row += size_for(numbers.count);
    }
  }

  // Of rows of the same size (row_size() not 0): the row at index.
  const JSON_packed_numbers& row_at(std::size_t index) const
  {
    return static_cast<const JSON_packed_numbers&>(JSON_packed_header::row_at(index));
  }

  // The number at index.
  JSON_number at(std::size_t index) const { return number_of(bits_()[index], kinds_()[index]); }
  // The number at index read as a double, as a coordinate is read,
  // without making a value of it.
  double double_at(std::size_t index) const { return double_of(bits_()[index], kinds_()[index]); }

  static double double_of(std::uint64_t bits, std::uint16_t kind)
  {
    // Most numbers of a ring are kept: asked first.
    if ((kind & kept_short) != 0)
      return kept_value(bits, kind);
    switch (kind & 0xFF) {
    case JSON_value::value_int32:
      return static_cast<std::int32_t>(static_cast<std::int64_t>(bits));
    case JSON_value::value_int64:
      return static_cast<double>(static_cast<std::int64_t>(bits));
    default: {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    }
  }

  static JSON_number number_of(std::uint64_t bits, std::uint16_t kind)
  {
    switch (kind & 0xFF) {
    case JSON_value::value_int32:
      return JSON_number(static_cast<std::int32_t>(static_cast<std::int64_t>(bits)));
    case JSON_value::value_int64:
      return JSON_number(static_cast<std::int64_t>(bits));
    default:
      return JSON_number(double_of(bits, kind));
    }
  }

private:
  static std::size_t round_up_(std::size_t size)
  {
    return (size + alignof(std::uint64_t) - 1) & ~(alignof(std::uint64_t) - 1);
  }

  std::uint64_t* bits_() { return reinterpret_cast<std::uint64_t*>(this + 1); }
  const std::uint64_t* bits_() const { return bits(); }
  std::uint16_t* kinds_() { return reinterpret_cast<std::uint16_t*>(bits_() + count); }
  const std::uint16_t* kinds_() const { return kinds(); }
  char* first_row_() { return const_cast<char*>(first_row()); }
  void set_row_size_(std::uint64_t size)
  {
    *reinterpret_cast<std::uint64_t*>(reinterpret_cast<char*>(this + 1) + sizeof(void*)) = size;
  }
  const char* first_row_() const { return first_row(); }
};

static_assert(sizeof(JSON_packed_numbers) == sizeof(std::uint64_t),
              "a row's header is one word, so that the values after it are aligned and a "
              "coordinate pair takes 32 bytes");
static_assert(sizeof(JSON_packed_numbers) == sizeof(JSON_packed_header) &&
                  std::is_standard_layout_v<JSON_packed_numbers>,
              "the inline reads see the packed numbers through their header");

} // namespace Common
} // namespace Wexo_ostrel
