// The cost model under which the fuzzy strategy finds the substitution keys
// that start at a key position: no edits at all, the first character by
// letter case only and every later one through the owner's equivalences.
#pragma once

#include "engine/search_strategy_impl.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Substitutions_strategy final : public Search_strategy {
public:
  // Reads the owner's equivalences, which must outlive it.
  Substitutions_strategy(const Search_strategy_impl::Equivalents& equivalents,
                         std::wstring last_skip_chars);

  // Throws std::out_of_range "Position is out of range" at or past the
  // key's end, leaving the vector alone.
  void get_search_vector(const wchar_t* key, std::uint32_t key_length, std::uint32_t position,
                         Vector& vector) override;
  std::uint32_t get_max_penalty(std::uint32_t) override { return 0; }
  const wchar_t* get_last_skip_chars() override { return last_skip_chars_.c_str(); }
  double get_cost(wchar_t) override { return 1.0; }
  double get_cost(wchar_t, wchar_t) override { return 1.0; }
  double get_double_cost(wchar_t) override { return 1.0; }
  void set_skip_stay(bool) override {}
  void set_spelling_sensitivity(double, bool*) override {}

private:
  const Search_strategy_impl::Equivalents& equivalents_;
  std::wstring last_skip_chars_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
