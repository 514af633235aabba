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
//
// What the measures' texts take from the units (which of their texts
// stands on either side of the threshold, the threshold in the length
// units, the length's conversion into the output unit) is found once for
// the units a route is worded under, not at every maneuver; the styles'
// own summary (constants, the length, the time) is then written straight
// through, with the length its caller already converted.
#pragma once

#include "text_generator.h"
#include "text_tokens_measures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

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
  // What a caller knows of the result's measures already (a maneuver's
  // own length and time, summed before its texts): the sums it kept in
  // the context's memo for the result (Context::keep_result_sum), under
  // their keys' places (Recognition_data::s_invalid_key_index for a sum
  // it kept not), and the length taken from the context's length units
  // into its output unit as the length token takes it. A token that sums
  // a key kept there reads that sum from the memo, where no other text
  // changes it: the text is the same with or without these.
  struct Known_sums {
    int length_key = Recognition_data::s_invalid_key_index;
    double length = 0.0;
    double length_in_output_unit = 0.0;
    int time_key = Recognition_data::s_invalid_key_index;
    double time = 0.0;
    // Where the maneuver's time is that sum in minutes: its magnitude
    // (|time| / 60), which the minutes stated are counted from; negative
    // for none.
    double minutes = -1.0;
  };
  std::size_t write(const Text_generator::Context& context, char* room, Spans& spans,
                    const Known_sums* known = nullptr) const
  {
    return m_fits_room ? write_in_room_(context, room, spans, known) : s_not_written;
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
    // The measure's forms under the units resolved last (see Resolution),
    // and whether it says nothing under them (a time without time units).
    mutable Threshold_token_base::Resolved resolved;
    mutable bool silent = false;
    // The place of the measure's key in the resolved pass's data.
    mutable int key = Recognition_data::s_invalid_key_index;
  };
  // The units the measures' forms were found for last: every maneuver of
  // a route is worded under the same units, and the forms, the
  // thresholds and the length's conversion follow from the units alone.
  // Kept on the same terms as the tokens' own totals: one template's steps
  // run on one thread at a time.
  struct Resolution {
    bool made = false;
    // The pass the keys' places were found for; 0 for none.
    std::uint64_t pass = 0;
    Distance_units distance = Distance_units::miles;
    Text_generator::Attribute_units length = Text_generator::Attribute_units::unknown;
    Text_generator::Attribute_units time = Text_generator::Attribute_units::unknown;
    // Whether every measure has its forms under them; else the tokens
    // word them, as they would without the forms.
    bool usable = false;
    // Whether the steps are the common summary (see m_common) and its
    // length and time take their usual forms under them: a length of one
    // number between constants, a time of hours then minutes.
    bool common = false;
    // The length's conversion into the output unit, times base and over
    // divisor, where it converts at all.
    bool converts = false;
    double base = 1.0;
    double divisor = 1.0;
  };
  Measure_steps() = default;

  // Lays the text out in room, s_room characters of the caller's: the
  // count written, or s_not_written where a measure takes another way
  // than its flat one, spans then as they were.
  std::size_t write_in_room_(const Text_generator::Context& context, char* room, Spans& spans,
                             const Known_sums* known) const
  {
    if (!resolved_for_(context))
      return write_by_tokens_(context, room, spans);
    if (m_resolution.common)
      return write_common_(context, room, spans, known);
    return write_resolved_(context, room, spans, known);
  }
  // Whether the measures' forms are known for the context's units, found
  // first where they were found for others.
  bool resolved_for_(const Text_generator::Context& context) const
  {
    const Resolution& kept = m_resolution;
    if (kept.made && kept.pass == context.get_pass() &&
        kept.distance == context.get_distance_units() &&
        kept.length == context.get_length_units() && kept.time == context.get_time_units())
      return kept.usable;
    return resolve_(context);
  }
  bool resolve_(const Text_generator::Context& context) const;
  // write_in_room_ through the forms resolved.
  std::size_t write_resolved_(const Text_generator::Context& context, char* room, Spans& spans,
                              const Known_sums* known) const;
  // The same for the common summary, its steps written one after the other.
  std::size_t write_common_(const Text_generator::Context& context, char* room, Spans& spans,
                            const Known_sums* known) const;
  // A measure's text for its value through the forms resolved: the count
  // written, or Measure_shape::s_not_written.
  std::size_t write_measure_(const Step& step, double value, bool global_classic,
                             const Known_sums* known, char* room) const;
  // write_in_room_ through the tokens' own writing.
  std::size_t write_by_tokens_(const Text_generator::Context& context, char* room,
                               Spans& spans) const;
  // Each step's constants laid out about the measure `write(step, out)`
  // writes (its count, 0 where the measure and its constants say nothing,
  // or s_not_written, which ends the text): the text's size.
  template <class Write>
  std::size_t write_steps_(char* room, Spans& spans, Write&& write) const;

  std::vector<Step> m_steps;
  // Whether the constants and measures' rooms fit in s_room together.
  bool m_fits_room = false;
  // Whether the template fails on empty text.
  bool m_restrict = false;
  // Whether the steps are those of the styles' summaries: constants, then
  // a group of the length, then one of the time, every constant short.
  bool m_common = false;
  const Text_generator* m_length = nullptr;
  const Text_generator* m_time = nullptr;
  mutable Resolution m_resolution;
};

} // namespace Trevan
} // namespace Wexo_ostrel
