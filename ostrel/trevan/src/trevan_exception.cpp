// Codes and texts of route solving failures: two fixed tables, the
// outcomes (5001 to 5005) and the condition kinds (5002 and 5006 to
// 5033), so the texts the user sees are the same wherever they are raised.
#include "trevan/trevan_exception.h"

#include <array>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// By condition kind; the warning kinds and the unlocated point barrier
// share "No solution.".
constexpr std::array<std::int32_t, 34> condition_codes = {
    5006, 5007, 5008, 5002, 5002, 5009, 5010, 5002, 5011, 5002, 5012, 5013,
    5014, 5015, 5016, 5017, 5018, 5019, 5020, 5002, 5002, 5021, 5022, 5023,
    5024, 5025, 5026, 5027, 5028, 5029, 5030, 5031, 5032, 5033};

// By code - 5001.
constexpr std::array<const char*, 33> code_messages = {
    "Invalid route settings.",
    "No solution.",
    "Task canceled.",
    "Invalid network.",
    "Directions error.",
    "Insufficient number of stops.",
    "Stop unlocated.",
    "Stop located on non-traversable element.",
    "Point barrier with invalid added cost attribute name.",
    "Line barrier with invalid scaled cost attribute name.",
    "Polygon barrier with invalid scaled cost attribute name.",
    "Invalid impedance attribute.",
    "Invalid restriction attribute.",
    "Invalid accumulate attribute.",
    "Invalid directions time attribute.",
    "Invalid directions distance attribute.",
    "Invalid attribute parameter attribute name.",
    "Invalid attribute parameter parameter name.",
    "Invalid attribute parameter parameter value type.",
    "Invalid attribute parameter restriction usage value.",
    "Network has no hierarchy attribute.",
    "No path found between stops.",
    "Undefined input spatial reference.",
    "Undefined output spatial reference.",
    "Invalid directions style.",
    "Invalid directions language.",
    "Directions time and impedance attribute mismatch.",
    "Invalid directions road class attribute.",
    "Route local start time before 1970-01-01T00:00:00Z.",
    "Route UTC start time at stop before 1970-01-01T00:00:00Z.",
    "Stop local time window before 1970-01-01T00:00:00Z.",
    "Stop UTC time window before 1970-01-01T00:00:00Z.",
    "Stop time window inverted."};

} // namespace

// The number of the enumerator is the index into condition_codes, so kind 5 gives 5009. The
// enumeration and the table have to keep the same order, and a new kind needs its entry at the
// matching place.
std::int32_t solve_code_number(Solve_code code) noexcept
{
  const auto value = static_cast<std::int32_t>(code);
  // A number outside 0 to 33 gets the code of "No solution." instead of reading past the table.
  // Negative values have to be caught here, before the cast to an unsigned index.
  if (value < 0 || value >= static_cast<std::int32_t>(condition_codes.size()))
    return 5002;
  return condition_codes[static_cast<std::size_t>(value)];
}

const char* solve_code_message(std::int32_t code) noexcept
{
  // Codes 5001 to 5033 map to indexes 0 to 32, so 5009 reads entry 8. Other codes give an empty
  // text, not a null pointer. The texts are literals, so the pointer returned stays valid for the
  // whole run.
  if (code < 5001 || code > 5033)
    return "";
  return code_messages[static_cast<std::size_t>(code - 5001)];
}

// Passes an empty message on, which makes what() take its text from the table.
Trevan_exception::Trevan_exception(Exception_value value,
                                   const std::vector<Solve_condition>& conditions)
    : Trevan_exception(value, std::string(), conditions)
{
}

// The base gets an empty text; the message is kept in m_message, where what() looks for it.
Trevan_exception::Trevan_exception(Exception_value value, const std::string& message,
                                   const std::vector<Solve_condition>& conditions)
    : Common::Exception(std::string(), component_network_analysis), m_value(value),
      m_message(message), m_conditions(conditions)
{
}

Trevan_exception::~Trevan_exception() = default;

std::int32_t Trevan_exception::code() const noexcept
{
  // Outcomes 0 to 4 become 5001 to 5005, and other values become 5002.
  const auto value = static_cast<std::int32_t>(m_value);
  std::int32_t c = value >= 0 && value <= 4 ? 5001 + value : 5002;
  // The first condition overrides the outcome, later ones have no influence: outcome 1 with a
  // first condition of kind 6 reports 5010, not 5002.
  if (!m_conditions.empty())
    c = solve_code_number(m_conditions.front().m_code);
  return c;
}

// A message of its own replaces the text but leaves code() as it is. In that case the pointer
// leads into m_message and is valid only as long as this exception object lives.
const char* Trevan_exception::what() const noexcept
{
  if (!m_message.empty())
    return m_message.c_str();
  return solve_code_message(code());
}

} // namespace Trevan
} // namespace Wexo_ostrel
