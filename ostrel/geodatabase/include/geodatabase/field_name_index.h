// A table's look-up of its fields by name, for the duplicate checks of its
// edits. Every add asks whether the name is taken; reading each field for
// that costs a cache line per field, so a table of a thousand fields would
// read half a megabyte per add. The index keeps a small key of each name in
// column order and a hash table over the keys, so an add reads only the
// fields whose key matches. It holds no reference to the fields: the table
// tells it of its own edits and drops it when the fields are changed in
// place, and it is made again from the names at the next look-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Field_definition;

class Field_name_index {
public:
  // The fields may have changed in any way. The next look-up compares the
  // names one by one, as cheap as remaking the index once and cheaper than
  // remaking it before every add of a caller that changes fields in place
  // between adds; the one after it makes the index again.
  void invalidate()
  {
    current_ = false;
    scan_next_ = true;
  }

  // The position of the first field whose name matches as name_equals
  // says, fields.size() when none does. The fields must be the ones the
  // index was told of since it was last made.
  std::size_t find(const std::vector<Field_definition>& fields, const std::string& name);

  // Room for one more field, so that appended cannot fail; call before the
  // table changes anything.
  void reserve_one();
  // The field at fields.back() was just appended.
  void appended(const std::vector<Field_definition>& fields);
  // The field at that position was removed, or renamed in its place.
  void erased(std::size_t position);
  void renamed(std::size_t position, const std::string& name);

private:
  void make_slots_(std::size_t slot_count);
  void insert_slot_(std::size_t position);

  // One key per field, in column order.
  std::vector<std::uint32_t> keys_;
  // Open addressing over keys_: position + 1 of a field, 0 for a free slot.
  // Positions were entered in increasing order, so along a probe sequence
  // the first field of a name comes before any later one of the same name.
  std::vector<std::uint32_t> slots_;
  bool current_ = false;
  // False after a removal or rename: the keys are right, the slots are made
  // again from them.
  bool slots_current_ = false;
  bool scan_next_ = false;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
