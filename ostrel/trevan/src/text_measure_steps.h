// A result's summary ("Drive 2 mi ~ 4 min") worded as a flat list of
// steps: its constants and the result's length and time, written by
// their tokens with no run of the template's tree. Every maneuver gets
// that summary, and its length and time texts state the same two measures
// again: the steps tell where each measure stands in the summary, so that
// those texts are cut from it rather than worded or looked up once more.
//
// Only a template of the one common form is made steps: constants, and
// groups that allow empty text holding constants around one length or
// time token, each measure at most once. Any other template gives no
// steps, and its caller runs the tree.
#pragma once

#include "text_generator.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Item_length_token;
class Item_time_token;

class Measure_steps {
public:
  // Where a measure's text stands in the summary worded last; size 0 when
  // the measure gave no text.
  struct Span {
    std::size_t start = 0;
    std::size_t size = 0;
  };
  struct Spans {
    Span length;
    Span time;
  };

  // The steps of the template, null where it holds anything they do not
  // cover.
  static std::unique_ptr<Measure_steps> of(const Text_generator& summary);

  // Appends what the template words for the context's result to text and
  // tells where its measures stand in it (from text's start); false where
  // the template fails, text then as it was.
  bool run(const Text_generator::Context& context, std::string& text, Spans& spans) const;
  // The same text laid out in room of s_room characters, for a caller that
  // makes a string of it: the count written (0 where the template fails or
  // words nothing), with the spans from room's start; or s_not_written
  // where it takes the appending way, which the caller then takes by
  // append_text. The measures run as run runs them: those laid out before
  // the one that turned the text away run again on the appending way.
  static constexpr std::size_t s_room = 512;
  static constexpr std::size_t s_not_written = static_cast<std::size_t>(-1);
  std::size_t write(const Text_generator::Context& context, char* room, Spans& spans) const
  {
    return m_fits_room ? write_in_room_(context, room, spans) : s_not_written;
  }
  // run's appending way, for a caller that write turned away.
  bool append_text(const Text_generator::Context& context, std::string& text, Spans& spans) const;

  // The tokens whose texts the spans give, null for a measure the
  // template does not state: a length or time text worded by the same
  // token under the same context is that span.
  const Text_generator* length_token() const { return m_length; }
  const Text_generator* time_token() const { return m_time; }

private:
  // Constants up to this size are copied as this many bytes from a copy
  // of their own: a move of fixed size, with no call into the library.
  static constexpr std::size_t s_short = 16;
  struct Step {
    // Constants alone, or the constants around a measure.
    std::string before;
    const Item_length_token* length = nullptr;
    const Item_time_token* time = nullptr;
    std::string after;
    std::array<char, s_short> before_room{};
    std::array<char, s_short> after_room{};
  };
  Measure_steps() = default;

  // Lays the text out in room, s_room characters of the caller's: the
  // count written, or s_not_written where a measure takes another way
  // than its flat one, spans then as they were.
  std::size_t write_in_room_(const Text_generator::Context& context, char* room,
                             Spans& spans) const;

  std::vector<Step> m_steps;
  // Whether the constants and measures' rooms fit in s_room together.
  bool m_fits_room = false;
  // Whether the template fails on empty text.
  bool m_restrict = false;
  const Text_generator* m_length = nullptr;
  const Text_generator* m_time = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
