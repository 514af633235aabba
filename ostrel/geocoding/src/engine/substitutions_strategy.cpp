// The search vector of a substitution-key search.
#include "engine/substitutions_strategy.h"

#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Substitutions_strategy::Substitutions_strategy(const Search_strategy_impl::Equivalents& equivalents,
                                               std::wstring last_skip_chars)
    : equivalents_(equivalents), last_skip_chars_(std::move(last_skip_chars))
{
}

void Substitutions_strategy::get_search_vector(const wchar_t* key, std::uint32_t key_length,
                                               std::uint32_t position, Vector& vector)
{
  if (position >= key_length)
    throw std::out_of_range("Position is out of range");
  vector.skip = false;
  vector.insert = false;
  const wchar_t c = key[position];
  if (position == 0) {
    vector.characters.clear();
  } else {
    const auto it = equivalents_.find(c);
    if (it != equivalents_.end())
      vector.characters = it->second.first;
    else
      vector.characters.clear();
  }
  // The key character itself in both cases, at every position: a key made
  // only of characters without equivalents must still match its own text.
  insert_case_pair(c, vector.characters);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
