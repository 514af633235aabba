// The search strategy that allows no edit: a key character matches only
// itself in either case. The locator index uses it at input positions that
// must match exactly.
#pragma once

#include "engine/search_strategy.h"

namespace Wexo_ostrel {
namespace Geocoding {

class Exact_search_strategy final : public Search_strategy {
public:
  // The key character's upper-case form, then its lower-case form when that
  // differs. Throws std::out_of_range at or past the key's end.
  void get_search_vector(const wchar_t* key, std::uint32_t key_length, std::uint32_t position,
                         Vector& vector) override;
  std::uint32_t get_max_penalty(std::uint32_t index) override;
  const wchar_t* get_last_skip_chars() override;
  double get_cost(wchar_t c) override;
  double get_cost(wchar_t from, wchar_t to) override;
  double get_double_cost(wchar_t c) override;
  void set_skip_stay(bool flag) override;
  // Nothing to reconfigure: *changed becomes false.
  void set_spelling_sensitivity(double sensitivity, bool* changed) override;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
