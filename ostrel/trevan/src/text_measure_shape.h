// A measure's text template ("#Distance(1) ({ } #DistanceUnits)",
// "(#TotalHours(0) { hr }) (#RoundedMinutesOfHour(0) { min})") read once
// into plain steps over the one number it states. Every maneuver words its
// length, time and cumulative length through such a template; run as a
// tree, each text costs a nested context, a virtual call per item and the
// unit's own template again. Here the unit's name is resolved once per
// output unit and the steps run without a context of their own.
//
// Only templates of constants, groups, selections, the length and duration
// number tokens and the unit name have a shape; any other generator in the
// tree leaves it to the tree. A shape words exactly what its tree words.
#pragma once

#include "attribute_units_converter.h"
#include "text_generator.h"
#include "text_measure_numbers.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Measure_shape {
public:
  // The shape of generator's tree; null when the tree holds a generator
  // it cannot follow (or generator is null).
  static std::unique_ptr<const Measure_shape> compile(const Text_generator_ptr& generator);
  ~Measure_shape();
  Measure_shape(const Measure_shape&) = delete;
  Measure_shape& operator=(const Measure_shape&) = delete;

  // What the tree appends, and its success, when it generates under a
  // context with the same units as context and value as number 0.
  bool append(double value, const Text_generator::Context& context, std::string& result) const;
  // The same text written into room of s_room characters, for a caller
  // laying out a longer text before it appends it: the count written, or
  // s_not_written where the text takes another way than a flat one under
  // the context's unit, there is no shape, a number takes the general path
  // or the room is too small (the caller then appends it).
  static constexpr std::size_t s_room = 128;
  static constexpr std::size_t s_not_written = static_cast<std::size_t>(-1);
  // Inline up to the pieces' writing, for the measures written at every
  // maneuver.
  std::size_t write(double value, const Text_generator::Context& context, char* room) const
  {
    const auto u = static_cast<std::size_t>(context.get_distance_units());
    if (u >= m_plain.size() || !m_plain[u].flat)
      return s_not_written;
    const Plain& plain = m_plain[u];
    if (plain.one_number)
      return write_one_number_(plain, value, context, room);
    return write_plain_(plain, value, context, room);
  }

  // A text that is one length between two constants under an output unit
  // ("12.3 mi"), whatever the value: the constants, and whether the number
  // is the value taken from the length units into the output unit (else
  // the value as it is).
  struct Number_layout {
    std::string before;
    std::string after;
    bool converted = false;
  };
  // The layout of the text under the output unit; false where the text
  // has another form there.
  bool number_layout(Distance_units units, Number_layout& layout) const;

  // One step: a constant, a group or a token. Defined beside the code
  // that runs the steps.
  struct Node;
  // One piece of a text with nothing left to decide: a constant or a
  // number.
  struct Piece;
  // The text under one output unit when nothing in it is left to decide
  // (see plain), defined below.
  struct Plain;

  // The text under the output unit as it is written whatever the value,
  // null where it has no such form: for a caller that words many values
  // under the same units and finds the form once.
  const Plain* plain(Distance_units units) const
  {
    const auto u = static_cast<std::size_t>(units);
    return u < m_plain.size() && m_plain[u].flat ? &m_plain[u] : nullptr;
  }
  // The units a plain text is written under.
  struct Units {
    Distance_units distance;
    Attribute_units_converter::Attribute_units length;
    // Text_generator::Context::global_locale_is_classic.
    bool global_classic;
  };
  // What write writes for value through the plain form, for a form that
  // is not one number between constants.
  static std::size_t write_pieces(const Plain& plain, double value, const Units& units, char* room);
  // What write writes through a plain form of one number between
  // constants (Plain::one_number) whose number is number: the value itself,
  // or where the form converts it, the value taken from the length units
  // into the output unit.
  static std::size_t write_one_number(const Plain& plain, double number, bool global_classic,
                                      char* room)
  {
    std::memcpy(room, plain.before.data(), sizeof plain.before);
    char* const at = room + plain.before_size;
    const std::size_t written = Measure_numbers::write_distance(number, global_classic, at);
    if (written == 0)
      return s_not_written;
    std::memcpy(at + written, plain.after.data(), sizeof plain.after);
    return plain.before_size + written + plain.after_size;
  }

  // For each output unit, the text as pieces when nothing in it is left
  // to decide (a length with its unit's name): run without the nodes.
  struct Plain {
    bool flat = false;
    std::vector<Piece> pieces;
    // Whether every piece has its room, whatever the numbers: no piece's
    // room is then looked at on the way.
    bool always_fits = false;
    // A length between two short constants (or none), the most common
    // text ("12.3 mi", "< 0.1 mi"): the constants' rooms and sizes,
    // written with no walk over the pieces.
    bool one_number = false;
    // Whether the number is the value taken from the length units into
    // the output unit, else the value as it is.
    bool converted = false;
    std::uint8_t before_size = 0;
    std::uint8_t after_size = 0;
    std::array<char, 16> before{};
    std::array<char, 16> after{};
    // Whether a piece takes the value from the length units into the
    // output unit (a conversion that may throw for some units).
    bool converts = false;
    // A time of whole hours then minutes, each count between the
    // constants of its group, which fit their rooms whatever the counts
    // ("2 hr 5 min", the styles' times): the four constants' rooms and
    // sizes, hours' first.
    bool hours_minutes = false;
    std::array<std::uint8_t, 4> count_sizes{};
    std::array<std::array<char, 16>, 4> count_rooms{};
  };
  // What write writes through a plain form of hours then minutes
  // (Plain::hours_minutes) for the seconds; minutes, where not negative,
  // are their magnitude's count of minutes (|seconds| / 60) found already.
  static std::size_t write_hours_minutes(const Plain& plain, double seconds, char* room,
                                         double minutes = -1.0)
  {
    std::size_t size = 0;
    std::memcpy(room, plain.count_rooms[0].data(), sizeof plain.count_rooms[0]);
    char* count = room + plain.count_sizes[0];
    std::size_t written = Measure_numbers::write_hours(seconds, count);
    if (written != 0) {
      std::memcpy(count + written, plain.count_rooms[1].data(), sizeof plain.count_rooms[1]);
      size = plain.count_sizes[0] + written + plain.count_sizes[1];
    }
    char* const text = room + size;
    std::memcpy(text, plain.count_rooms[2].data(), sizeof plain.count_rooms[2]);
    count = text + plain.count_sizes[2];
    written = Measure_numbers::write_minutes(seconds, count, minutes);
    if (written != 0) {
      std::memcpy(count + written, plain.count_rooms[3].data(), sizeof plain.count_rooms[3]);
      size += plain.count_sizes[2] + written + plain.count_sizes[3];
    }
    return size;
  }

private:
  Measure_shape();
  // The node made of generator, or false when it has none.
  bool add_(const Text_generator* generator, std::uint32_t& node);
  // A plain text written as write writes it.
  static std::size_t write_plain_(const Plain& plain, double value,
                                  const Text_generator::Context& context, char* room);
  // The same for a plain text of one number between constants: the
  // constant before, the number, the constant after, each constant moved
  // whole from its room.
  static std::size_t write_one_number_(const Plain& plain, double value,
                                       const Text_generator::Context& context, char* room)
  {
    const double number = plain.converted
                              ? Attribute_units_converter(context.get_length_units(), value)
                                    .to(context.get_distance_units())
                              : value;
    return write_one_number(plain, number, context.global_locale_is_classic(), room);
  }

  std::vector<Node> m_nodes;
  std::vector<std::uint32_t> m_items;
  std::uint32_t m_root = 0;
  std::array<Plain, 4> m_plain;
};

} // namespace Trevan
} // namespace Wexo_ostrel
