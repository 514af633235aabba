// The cost model of a fuzzy dictionary search, consulted once per key
// position: which dictionary characters may stand there, whether the key
// character may be skipped or a dictionary character inserted before it,
// which multi-character substitutions start there, what each edit costs
// and how many penalised edits are allowed.
//
// Characters are 32-bit wide characters; a key points into a zero-terminated
// text and may end before it, so the character after the key's last
// position is readable. A strategy may cache while it answers, so one
// strategy serves one search at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Search_strategy {
public:
  // What the strategy allows at one key position.
  struct Vector {
    // The dictionary characters accepted here, the key character's case
    // forms among them.
    std::wstring characters;
    // The key character may be consumed without a dictionary character.
    bool skip = false;
    // A dictionary character may be taken before the key character.
    bool insert = false;
    // Replacement texts that start here, with the number of key characters
    // each stands for.
    std::vector<std::pair<std::wstring, std::uint32_t>> substitutions;
  };

  virtual ~Search_strategy() = default;

  virtual void get_search_vector(const wchar_t* key, std::uint32_t key_length,
                                 std::uint32_t position, Vector& vector) = 0;
  // The penalised edits allowed once the key character at index is consumed.
  virtual std::uint32_t get_max_penalty(std::uint32_t index) = 0;
  // Characters that may be missing at the end of a word, zero-terminated.
  virtual const wchar_t* get_last_skip_chars() = 0;
  // The cost of skipping or inserting the character.
  virtual double get_cost(wchar_t c) = 0;
  // The cost of taking to for from.
  virtual double get_cost(wchar_t from, wchar_t to) = 0;
  // The cost of doubling the character, or of writing a double once.
  virtual double get_double_cost(wchar_t c) = 0;
  // With false, no position allows a skip or an insert.
  virtual void set_skip_stay(bool flag) = 0;
  // Reconfigures for a spelling sensitivity; *changed (when given) tells
  // whether anything was rebuilt.
  virtual void set_spelling_sensitivity(double sensitivity, bool* changed) = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
