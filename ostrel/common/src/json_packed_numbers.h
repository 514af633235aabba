// The elements of an array read from text that holds numbers only, kept as
// their bare values in the tree's storage: most of a feature service answer
// is coordinate pairs, and a value object and a shared pointer for each of
// their numbers took most of a tree's memory and of the time to read and
// release it. Typed reads and writing use the values as they are; the
// first read that needs the elements' shared pointers makes them, once.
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

  // Set once the array's element list holds the numbers; from then on the
  // list is what the array reads.
  std::atomic<bool> unpacked{false};
  std::uint32_t count = 0;

  // The bytes needed for count numbers, header included.
  static std::size_t size_for(std::size_t count)
  {
    return sizeof(JSON_packed_numbers) + count * (sizeof(std::uint64_t) + 1);
  }
  // Made in room of size_for(count) bytes.
  static JSON_packed_numbers* make(void* room, const Number* numbers, std::size_t count)
  {
    auto* packed = new (room) JSON_packed_numbers;
    packed->count = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      packed->bits_()[i] = numbers[i].bits;
      packed->kinds_()[i] = static_cast<std::uint8_t>(numbers[i].kind);
    }
    return packed;
  }

  JSON_number at(std::size_t index) const
  {
    return number_of(bits_()[index], static_cast<JSON_value::Value_type>(kinds_()[index]));
  }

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
  // The values follow the header, then one kind byte for each.
  std::uint64_t* bits_() { return reinterpret_cast<std::uint64_t*>(this + 1); }
  const std::uint64_t* bits_() const { return reinterpret_cast<const std::uint64_t*>(this + 1); }
  std::uint8_t* kinds_() { return reinterpret_cast<std::uint8_t*>(bits_() + count); }
  const std::uint8_t* kinds_() const { return reinterpret_cast<const std::uint8_t*>(bits_() + count); }
};

static_assert(sizeof(JSON_packed_numbers) % alignof(std::uint64_t) == 0,
              "the values after the header must be aligned");

}  // namespace Common
}  // namespace Wexo_ostrel
