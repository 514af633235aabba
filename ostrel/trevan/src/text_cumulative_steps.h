// A maneuver's cumulative length ("12.3 mi") written straight into room
// of the caller's: the route's length where the result starts, between
// its unit's constants, with no run of the token, its shape or a buffer
// of text. Every maneuver states it.
//
// Only the token itself with a text of one number between constants is
// made steps, for each output unit where the text has that form; any
// other template, or a unit where it has another form, is left to the
// tree, as is a number that takes the general path (a global locale other
// than the classic one, a value too large for the quick arithmetic).
#pragma once

#include "text_generator.h"

#include <array>
#include <cstddef>
#include <memory>

namespace Wexo_ostrel {
namespace Trevan {

class Cumulative_distance_token;

class Cumulative_steps {
public:
  // The room write needs.
  static constexpr std::size_t s_room = 160;

  // The steps of a template's item, null where it is not the token or no
  // unit's text has the form they cover.
  static std::unique_ptr<Cumulative_steps> of(const Text_generator& item);

  // Writes what the token words for the context's result into room (of
  // s_room characters): the count written, 0 where the tree must word it
  // (the token's text is never empty).
  std::size_t write(const Text_generator::Context& context, char* room) const;

private:
  // Each constant at most this long, held in room of this length (a unit's
  // name in some scripts takes 40 bytes and more).
  static constexpr std::size_t s_constant = 64;
  // A constant at most this long (most are) is copied with its room's
  // first bytes whole, a few moves with no call.
  static constexpr std::size_t s_short = 16;
  // The text under one output unit.
  struct Layout {
    bool covered = false;
    bool converted = false;
    std::size_t before_size = 0;
    std::size_t after_size = 0;
    std::array<char, s_constant> before{};
    std::array<char, s_constant> after{};
  };

  Cumulative_steps() = default;

  const Cumulative_distance_token* m_token = nullptr;
  std::array<Layout, 4> m_layouts;
  // Whether a length of the last units written is its own number in the
  // output unit: the units are the same for every result of a route.
  mutable Text_generator::Attribute_units m_as_is_from = Text_generator::Attribute_units::unknown;
  mutable Distance_units m_as_is_into = Distance_units::miles;
  mutable bool m_as_is = false;
};

} // namespace Trevan
} // namespace Wexo_ostrel
