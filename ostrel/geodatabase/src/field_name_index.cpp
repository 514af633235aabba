// The field name index: keys of the unquoted, case-folded names and a
// linear-probing hash table of positions over them. Names that compare
// equal have equal keys, so a key match is confirmed by the same comparison
// find_by_name makes, and a look-up finds exactly the field it finds.
#include "geodatabase/field_name_index.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/table_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// ASCII letters folded as names_equal folds them, after the quotes are
// removed as name_equals removes them. Cheap per byte: the index is made
// again from every name whenever the fields were handed out for change.
std::uint32_t name_key(const std::string& name)
{
  // Unquoted names, nearly all, are read where they stand.
  const bool quoted = is_quoted_name(name);
  const std::string unquoted = quoted ? unquote_name(name) : std::string();
  const std::string& plain = quoted ? unquoted : name;
  std::uint32_t key = static_cast<std::uint32_t>(plain.size());
  for (char c : plain) {
    const unsigned char folded =
        static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    key = ((key << 5) | (key >> 27)) ^ folded;
  }
  return key;
}

std::size_t slot_of(std::uint32_t key, std::size_t mask)
{
  // Spreads the key over the high bits; the rotations above leave the last
  // bytes in the low ones.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

void Field_name_index::make_slots_(std::size_t slot_count)
{
  slots_.assign(slot_count, 0);
  for (std::size_t position = 0; position < keys_.size(); ++position)
    insert_slot_(position);
  slots_current_ = true;
}

void Field_name_index::insert_slot_(std::size_t position)
{
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = slot_of(keys_[position], mask);
  while (slots_[slot] != 0)
    slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(position + 1);
}

std::size_t Field_name_index::find(const std::vector<Field_definition>& fields,
                                   const std::string& name)
{
  // A count out of step means the vector was changed in place, whatever the
  // table was told; no key is ever read past the fields.
  if (!current_ || keys_.size() != fields.size()) {
    if (scan_next_) {
      scan_next_ = false;
      return static_cast<std::size_t>(find_by_name(fields, name) - fields.begin());
    }
    keys_.clear();
    keys_.reserve(fields.size());
    for (const Field_definition& field : fields)
      keys_.push_back(name_key(field.get_name()));
    current_ = true;
    slots_current_ = false;
  }
  if (!slots_current_ || slots_.size() < 2 * keys_.size() + 2) {
    // At most a quarter full after a remake, so probe runs stay short.
    std::size_t count = 16;
    while (count < 4 * keys_.size())
      count *= 2;
    make_slots_(count);
  }
  const std::uint32_t key = name_key(name);
  const name_equals matches(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = slot_of(key, mask); slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t position = slots_[slot] - 1;
    if (keys_[position] == key && matches(fields[position]))
      return position;
  }
  return fields.size();
}

void Field_name_index::reserve_one()
{
  if (keys_.size() == keys_.capacity())
    keys_.reserve(2 * keys_.size() + 8);
}

void Field_name_index::appended(const std::vector<Field_definition>& fields)
{
  if (!current_ || keys_.size() + 1 != fields.size()) {
    current_ = false;
    return;
  }
  keys_.push_back(name_key(fields.back().get_name()));
  // The slots grow at the next look-up; until then they may stay full.
  if (slots_current_ && slots_.size() >= 2 * keys_.size() + 2)
    insert_slot_(keys_.size() - 1);
  else
    slots_current_ = false;
}

void Field_name_index::erased(std::size_t position)
{
  if (!current_ || position >= keys_.size()) {
    current_ = false;
    return;
  }
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(position));
  slots_current_ = false;
}

void Field_name_index::renamed(std::size_t position, const std::string& name)
{
  if (!current_ || position >= keys_.size()) {
    current_ = false;
    return;
  }
  keys_[position] = name_key(name);
  slots_current_ = false;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
