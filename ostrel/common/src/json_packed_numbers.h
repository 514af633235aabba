// The elements of an array read from text that holds numbers only, or
// arrays of numbers only (a ring of coordinate pairs), kept as their bare
// values in the tree's storage: most of a feature service answer is
// coordinate pairs, and a value object and a shared pointer for each of
// their numbers, and a container for each pair, took most of a tree's
// memory and of the time to read and release it. Typed reads and writing
// use the values as they are; the first read that needs the elements'
// shared pointers makes them, once.
#pragma once

#include "common/json_value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Common {

struct JSON_packed_numbers {
  // One number as the tree builder collects it.
  struct Number {
    std::uint64_t bits;  // the integer, or the double's bits
    JSON_value::Value_type kind;
  };

  // Set once the array's element list holds the elements; from then on
  // the list is what the array reads.
  std::atomic<bool> unpacked{false};
  // The elements are arrays of numbers (rows) rather than numbers.
  bool rows = false;
  // Elements: numbers, or rows.
  std::uint32_t count = 0;
  // Numbers in all, over every row.
  std::uint32_t numbers = 0;
  std::uint32_t unused_ = 0;

  // The bytes needed for the numbers, header included, and for a row end
  // for each of row_count rows.
  static std::size_t size_for(std::size_t number_count, std::size_t row_count)
  {
    return sizeof(JSON_packed_numbers) + number_count * (sizeof(std::uint64_t) + 1) +
           row_count * sizeof(std::uint32_t);
  }
  // Made in room of size_for(count, 0) bytes: count numbers.
  static JSON_packed_numbers* make(void* room, const Number* numbers, std::size_t count)
  {
    return make_(room, numbers, count, nullptr, 0, 0);
  }
  // Made in room of size_for(count, row_count) bytes: rows of numbers, the
  // end of each row given as a position among the given numbers, each
  // less by first_end.
  static JSON_packed_numbers* make_rows(void* room, const Number* numbers, std::size_t count,
                                        const std::uint32_t* row_ends, std::size_t row_count,
                                        std::uint32_t first_end)
  {
    return make_(room, numbers, count, row_ends, row_count, first_end);
  }

  // Makes each row's numbers, one after another from room, as a copy of
  // its own (none for an empty row), and hands it to row_made with the
  // row's index; room must hold size_for(n, 0) rounded up to eight bytes
  // for each row of n numbers.
  template <class Row_made>
  void split_rows(char* room, Row_made&& row_made) const
  {
    const std::uint32_t* const ends = row_ends_();
    const std::uint64_t* const from_bits = bits_();
    const std::uint8_t* const from_kinds = kinds_();
    std::uint32_t begin = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::uint32_t end = ends[r];
      const std::uint32_t size = end - begin;
      JSON_packed_numbers* row = nullptr;
      if (size != 0) {
        row = new (room) JSON_packed_numbers;
        row->count = row->numbers = size;
        // Rows are short (a coordinate pair): copied in a loop, not a call.
        std::uint64_t* const bits = row->bits_();
        std::uint8_t* const kinds = reinterpret_cast<std::uint8_t*>(bits + size);
        for (std::uint32_t i = 0; i < size; ++i)
          bits[i] = from_bits[begin + i];
        for (std::uint32_t i = 0; i < size; ++i)
          kinds[i] = from_kinds[begin + i];
        room += (size_for(size, 0) + alignof(std::uint64_t) - 1) & ~(alignof(std::uint64_t) - 1);
      }
      row_made(r, row);
      begin = end;
    }
  }

  // The number at index among all numbers.
  JSON_number at(std::size_t index) const
  {
    return number_of(bits_()[index], static_cast<JSON_value::Value_type>(kinds_()[index]));
  }
  // The number at index read as a double, as a coordinate is read,
  // without making a value of it.
  double double_at(std::size_t index) const
  {
    const std::uint64_t bits = bits_()[index];
    switch (static_cast<JSON_value::Value_type>(kinds_()[index])) {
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
  // Where row index begins and ends among all numbers.
  std::size_t row_begin(std::size_t index) const { return index == 0 ? 0 : row_ends_()[index - 1]; }
  std::size_t row_end(std::size_t index) const { return row_ends_()[index]; }

  static JSON_number number_of(std::uint64_t bits, JSON_value::Value_type kind)
  {
    switch (kind) {
    case JSON_value::value_int32:
      return JSON_number(static_cast<std::int32_t>(static_cast<std::int64_t>(bits)));
    case JSON_value::value_int64:
      return JSON_number(static_cast<std::int64_t>(bits));
    default: {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return JSON_number(value);
    }
    }
  }

private:
  static JSON_packed_numbers* make_(void* room, const Number* numbers, std::size_t count,
                                    const std::uint32_t* row_ends, std::size_t row_count,
                                    std::uint32_t first_end)
  {
    auto* packed = new (room) JSON_packed_numbers;
    packed->rows = row_ends != nullptr;
    packed->count = static_cast<std::uint32_t>(packed->rows ? row_count : count);
    packed->numbers = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      packed->bits_()[i] = numbers[i].bits;
      packed->kinds_()[i] = static_cast<std::uint8_t>(numbers[i].kind);
    }
    for (std::size_t i = 0; i < row_count; ++i)
      packed->row_ends_()[i] = row_ends[i] - first_end;
    return packed;
  }

  // The values follow the header, then the row ends if there are rows,
  // then one kind byte for each value.
  std::uint64_t* bits_() { return reinterpret_cast<std::uint64_t*>(this + 1); }
  const std::uint64_t* bits_() const { return reinterpret_cast<const std::uint64_t*>(this + 1); }
  std::uint32_t* row_ends_() { return reinterpret_cast<std::uint32_t*>(bits_() + numbers); }
  const std::uint32_t* row_ends_() const
  {
    return reinterpret_cast<const std::uint32_t*>(bits_() + numbers);
  }
  std::size_t row_end_count_() const { return rows ? count : 0; }
  std::uint8_t* kinds_() { return reinterpret_cast<std::uint8_t*>(row_ends_() + row_end_count_()); }
  const std::uint8_t* kinds_() const
  {
    return reinterpret_cast<const std::uint8_t*>(row_ends_() + row_end_count_());
  }
};

static_assert(sizeof(JSON_packed_numbers) % alignof(std::uint64_t) == 0,
              "the values after the header must be aligned");

}  // namespace Common
}  // namespace Wexo_ostrel
