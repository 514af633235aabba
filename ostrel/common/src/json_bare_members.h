// The scalar members of an object read from text (numbers, strings,
// booleans, null), kept as plain pointers to their values in the tree's
// storage rather than as shared pointers: an attribute object of a feature
// service answer is all scalars, and making a shared pointer for each
// member, and letting go of it again, was most of the cost of reading and
// releasing such an object. Typed reads and writing use the values as they
// are; the first read that needs the members' shared pointers makes them,
// once, as entries of the object's tree.
#pragma once

#include "common/json_value.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace Wexo_ostrel {
namespace Common {

struct alignas(JSON_value*) JSON_bare_members {
  // Set once every member holds its value's shared pointer; from then on
  // the members are what the object reads.
  std::atomic<bool> unpacked{false};
  // Every member is bare and its name is held in place: while bare, the
  // members own nothing, and releasing the object need not visit them.
  bool owns_nothing = false;

  // The bytes needed for count members: a plain pointer each.
  static std::size_t size_for(std::size_t count)
  {
    return sizeof(JSON_bare_members) + count * sizeof(void*);
  }
  // Made in room of size_for(count) bytes: the value of each member, none
  // for those that hold their shared pointer already.
  static JSON_bare_members* make(void* room, JSON_value* const* values, std::size_t count,
                                 bool owns_nothing)
  {
    auto* bare = new (room) JSON_bare_members;
    bare->owns_nothing = owns_nothing;
    for (std::size_t i = 0; i < count; ++i)
      bare->values_()[i] = values[i];
    return bare;
  }

  // The bare value of the member at position, or none.
  JSON_value* at(std::size_t position) const { return values_()[position]; }

private:
  JSON_value** values_() { return reinterpret_cast<JSON_value**>(this + 1); }
  JSON_value* const* values_() const { return reinterpret_cast<JSON_value* const*>(this + 1); }
};

static_assert(sizeof(JSON_bare_members) % alignof(JSON_value*) == 0,
              "the values after the header must be aligned");

} // namespace Common
} // namespace Wexo_ostrel
