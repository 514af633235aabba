// Copy and move of an equivalency table: the five entry lists travel, the
// name never does.
#include "engine/equivalency_table.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Equivalency_table::Equivalency_table(const Equivalency_table& other)
{
  *this = other;
}

Equivalency_table::Equivalency_table(Equivalency_table&& other) noexcept
{
  take_entries(other);
}

Equivalency_table& Equivalency_table::operator=(const Equivalency_table& other)
{
  if (this != &other) {
    transitions = other.transitions;
    insignificant_characters = other.insignificant_characters;
    double_characters = other.double_characters;
    last_skip_characters = other.last_skip_characters;
    penalties = other.penalties;
  }
  return *this;
}

Equivalency_table& Equivalency_table::operator=(Equivalency_table&& other) noexcept
{
  if (this != &other)
    take_entries(other);
  return *this;
}

void Equivalency_table::take_entries(Equivalency_table& other) noexcept
{
  transitions = std::move(other.transitions);
  insignificant_characters = std::move(other.insignificant_characters);
  double_characters = std::move(other.double_characters);
  last_skip_characters = std::move(other.last_skip_characters);
  penalties = std::move(other.penalties);
  // A moved-from vector is only promised valid; the table promises empty.
  other.transitions.clear();
  other.insignificant_characters.clear();
  other.double_characters.clear();
  other.last_skip_characters.clear();
  other.penalties.clear();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
