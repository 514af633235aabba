// A locator's character equivalency table: which characters and texts may
// stand for one another, which may be skipped, doubled or dropped at a word
// end, what each edit costs and how many penalised edits a key may hold.
// Every entry has a level, so one table serves every spelling sensitivity.
//
// The configuration keeps the named tables; consumers keep copies, which
// are never looked up by name, so a copy carries no name. Immutable once
// read: any number of readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

struct Transition_item {
  enum Type : std::uint8_t { string_transition = 1, character_transition = 2 };

  // Source and target characters, or source and target text.
  std::wstring from;
  std::wstring to;
  // The item takes part while the sensitivity does not exceed it.
  double level = 0.0;
  double cost = 0.0;
  bool both_directions = false;
  // Type 1 with two one-character texts counts as a character transition.
  std::uint8_t type = 0;
  // Kept as the locator file gives it; nothing reads it.
  bool reserved_flag = false;
};

struct Character_list_item {
  std::wstring characters;
  double level = 0.0;
  double cost = 0.0;
  // Otherwise both case forms of each character count.
  bool case_sensitive = false;
};

struct Penalties_list_item {
  // Allowed penalised edits by the number of key characters consumed; the
  // last entry serves longer keys.
  std::vector<std::uint32_t> max_penalties;
  double level = 0.0;
};

class Equivalency_table {
public:
  Equivalency_table() = default;
  // Copies and moves take the entries only: the name belongs to the
  // configuration's list, so a new table starts without one and a table
  // assigned to keeps its own.
  Equivalency_table(const Equivalency_table& other);
  Equivalency_table(Equivalency_table&& other) noexcept;
  Equivalency_table& operator=(const Equivalency_table& other);
  Equivalency_table& operator=(Equivalency_table&& other) noexcept;
  ~Equivalency_table() = default;

  std::vector<Transition_item> transitions;
  // Characters that may be skipped or inserted.
  std::vector<Character_list_item> insignificant_characters;
  // Characters whose doubling, or single writing of a double, is tolerated.
  std::vector<Character_list_item> double_characters;
  // Characters that may be dropped at the end of a word.
  std::vector<Character_list_item> last_skip_characters;
  std::vector<Penalties_list_item> penalties;
  std::string name;

private:
  // Takes over the entry lists of other, which are left empty.
  void take_entries(Equivalency_table& other) noexcept;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
