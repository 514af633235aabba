// The cumulative length's steps: which templates and units they cover,
// and their writing, which gives what the token words.
#include "text_cumulative_steps.h"

#include "attribute_units_converter.h"
#include "text_measure_numbers.h"
#include "text_measure_shape.h"
#include "text_tokens_measures.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Trevan {

std::unique_ptr<Cumulative_steps> Cumulative_steps::of(const Text_generator& item)
{
  // Only the class itself: one derived from it may word another text.
  if (typeid(item) != typeid(Cumulative_distance_token))
    return nullptr;
  const auto& token = static_cast<const Cumulative_distance_token&>(item);
  const Measure_shape* shape = token.text_shape();
  if (shape == nullptr)
    return nullptr;
  std::unique_ptr<Cumulative_steps> steps(new Cumulative_steps);
  // The token is borrowed, not owned: the item passed in must outlive these steps, since write
  // asks it for the value each time.
  steps->m_token = &token;
  bool any = false;
  for (std::size_t u = 0; u < steps->m_layouts.size(); ++u) {
    Measure_shape::Number_layout number;
    // Sizes are checked before the copies below, which have no bound of their own: 64 bytes still
    // fit, 65 leave this unit uncovered while the others can still be taken.
    if (!shape->number_layout(static_cast<Distance_units>(u), number) ||
        number.before.size() > s_constant || number.after.size() > s_constant)
      continue;
    Layout& layout = steps->m_layouts[u];
    layout.covered = true;
    layout.converted = number.converted;
    layout.before_size = number.before.size();
    layout.after_size = number.after.size();
    std::memcpy(layout.before.data(), number.before.data(), layout.before_size);
    std::memcpy(layout.after.data(), number.after.data(), layout.after_size);
    any = true;
  }
  // The move is needed because the conditional would otherwise copy the pointer, which a
  // unique_ptr forbids.
  return any ? std::move(steps) : nullptr;
}

std::size_t Cumulative_steps::write(const Text_generator::Context& context, char* room) const
{
  static_assert(s_room >= 2 * s_constant + s_number_room, "room for a whole text");
  static_assert(s_short <= s_constant, "a short constant is within its room");
  // Copies a whole block of 16 or 64 bytes whatever the size, so bytes past the constant are
  // written too. The pieces must therefore go in from left to right, each overwriting the padding
  // of the one before.
  const auto copy = [](const std::array<char, s_constant>& constant, std::size_t size, char* out) {
    if (size <= s_short)
      std::memcpy(out, constant.data(), s_short);
    else
      std::memcpy(out, constant.data(), s_constant);
  };
  const Distance_units units = context.get_distance_units();
  const auto u = static_cast<std::size_t>(units);
  if (u >= m_layouts.size() || !m_layouts[u].covered)
    return 0;
  const Layout& layout = m_layouts[u];
  const double value = m_token->value(context);
  // Converted only where the units differ: a number kept as it is
  // waits on no product and quotient.
  const Text_generator::Attribute_units from = context.get_length_units();
  // Writing changes these remembered units even though the method is const, so threads must not
  // share one object without a lock.
  if (from != m_as_is_from || units != m_as_is_into) {
    m_as_is_from = from;
    m_as_is_into = units;
    m_as_is = Attribute_units_converter::length_kept_as_is(from, units);
  }
  // A NaN goes through the converter even where the units agree.
  const double number = layout.converted && (!m_as_is || std::isnan(value))
                            ? Attribute_units_converter(from, value).to(units)
                            : value;
  copy(layout.before, layout.before_size, room);
  char* const at = room + layout.before_size;
  const std::size_t written =
      Measure_numbers::write_distance(number, context.global_locale_is_classic(), at);
  // The room already holds the leading constant here, so on 0 the caller must ignore its contents.
  if (written == 0)
    return 0;
  copy(layout.after, layout.after_size, at + written);
  // Counts only real characters: nothing before, "12.3" and " mi" give 0 + 4 + 3 = 7, though bytes
  // up to 20 were touched. No terminating null is added.
  return layout.before_size + written + layout.after_size;
}

} // namespace Trevan
} // namespace Wexo_ostrel
