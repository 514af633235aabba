// The exact strategy's answers: the case pair and no edits.
#include "engine/exact_search_strategy.h"

#include "geocoding/character_tables.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

// Answers for one key position with the characters accepted there, and resets the substitutions
// and both edit flags so that nothing from an earlier use of the vector survives. The allowed
// penalty is zero for any index and the sensitivity setter changes nothing. These methods store
// nothing in the object, so they may be called in any order.
void Exact_search_strategy::get_search_vector(const wchar_t* key, std::uint32_t key_length,
                                              std::uint32_t position, Vector& vector)
{
  if (position >= key_length)
    throw std::out_of_range("Index is out of range");
  vector.substitutions.clear();
  vector.skip = false;
  vector.insert = false;
  const auto c = static_cast<std::uint32_t>(key[position]);
  const auto upper = static_cast<wchar_t>(upper_case(c));
  const auto lower = static_cast<wchar_t>(lower_case(c));
  vector.characters.assign(1, upper);
  // 'a' gives "A" then "a", while '7' gives a single entry, so no character is listed twice.
  if (lower != upper)
    vector.characters.push_back(lower);
}

std::uint32_t Exact_search_strategy::get_max_penalty(std::uint32_t)
{
  return 0;
}

const wchar_t* Exact_search_strategy::get_last_skip_chars()
{
  return L"";
}

double Exact_search_strategy::get_cost(wchar_t)
{
  return 1.0;
}

double Exact_search_strategy::get_cost(wchar_t, wchar_t)
{
  return 1.0;
}

double Exact_search_strategy::get_double_cost(wchar_t)
{
  return 1.0;
}

void Exact_search_strategy::set_skip_stay(bool) {}

void Exact_search_strategy::set_spelling_sensitivity(double, bool* changed)
{
  if (changed != nullptr)
    *changed = false;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
