// The text tokens that state measures: lengths ("2.3 mi", or "< 0.1 mi"
// below a threshold), durations, clock times, day counts, the name of the
// output distance unit and the shift of a time-zone change.
//
// A token that computes a value runs a nested generator (a language string
// such as "#Distance(1) ({ } #DistanceUnits)") with a context of its own
// holding the value as additional number 0, which the number tokens of the
// nested text read back. Lengths travel in the context's length units,
// durations in seconds. Every token fails on empty text.
//
// The threshold tokens keep the total they print in their threshold part
// while they generate: one threshold token never generates on two threads
// at once.
#pragma once

#include "directions_configuration.h"
#include "text_generator.h"
#include "text_measure_numbers.h"
#include "text_measure_shape.h"
#include "text_token_values.h"

#include "common/date_time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// A number with one decimal, or none when the decimal rounds away.
std::string format_distance_number(double value);
// The same text appended to result.
void append_distance_number(double value, std::string& result);
// The same, told whether the global locale is the classic one (see
// Text_generator::Context::global_locale_is_classic).
void append_distance_number(double value, bool global_classic, std::string& result);
// The whole hours of the absolute seconds, the minutes rounding into the
// hour, appended to result; nothing for 0.
void append_total_hours(double seconds, std::string& result);
// The rounded minutes past the hour appended to result; nothing for 0 (or
// 60).
void append_rounded_minutes_of_hour(double seconds, std::string& result);
// The characters of those texts written into room of at least
// s_number_room characters, for a caller laying out a whole text before it
// appends it (a measure's number with the unit after it): the count
// written. A distance writes nothing when it takes the general path (a
// global locale other than the classic one, or a value too large for the
// quick arithmetic), which append_distance_number takes; hours and
// minutes write nothing for 0, as their append functions do.
constexpr std::size_t s_number_room = 32;
std::size_t write_distance_number(double value, bool global_classic, char* room);
std::size_t write_total_hours(double seconds, char* room);
std::size_t write_rounded_minutes_of_hour(double seconds, char* room);
// A wall-clock time (already shifted) by the locale's "%X" (with "%x %X"
// with_date) without its seconds; the epoch gives the empty text.
std::string format_time_stamp(const Common::Date_time& time, const std::locale& locale,
                              bool with_date);

// The sum of one key's edge values over a stretch of records.
class Accumulated_token_data {
public:
  explicit Accumulated_token_data(std::string key_name) : m_key(std::move(key_name)) {}

  double get_value(const Text_generator::Context& context, const Recognition_result::Position& from,
                   const Recognition_result::Position& to) const;
  double get_value(const Text_generator::Context& context, int first_record, int end_record) const;
  // Over the context's result, summed once for all of the result's texts.
  // Inline: the result's length and time texts each ask, and find the sum
  // kept.
  double get_result_value(const Text_generator::Context& context) const
  {
    const int key = m_key.find(context);
    double sum = 0.0;
    if (key == Recognition_data::s_invalid_key_index || context.find_result_sum(key, sum))
      return sum;
    return sum_result_(context, key);
  }
  // The place of the key summed, for the context's pass.
  int key(const Text_generator::Context& context) const { return m_key.find(context); }

private:
  // The sum over the result, kept under the key's place.
  double sum_result_(const Text_generator::Context& context, int key) const;

  Text_token_values::Key_place m_key;
};

// The text below the threshold (given the threshold itself) or the
// standard text (given the total).
class Threshold_token_base : public Token_generator<Restrict_empty> {
public:
  Threshold_token_base(double threshold, Text_generator_ptr below, Text_generator_ptr standard);

  // A duration, compared in seconds.
  void set_total_value(double value, Attribute_units)
  {
    m_total_value = value;
    m_total_value_inited = true;
    m_total_is_distance = false;
  }
  // A length, compared with the threshold taken from the output unit into
  // the length units.
  void set_total_value(double value, Distance_units)
  {
    m_total_value = value;
    m_total_value_inited = true;
    m_total_is_distance = true;
  }
  // The text of the total, as generate words it after set_total_value,
  // for the tokens that hold this one: called straight, not through the
  // virtual append every text of theirs would pass.
  template <class Units>
  void append_total(double value, Units units, const Context& context, std::string& result)
  {
    set_total_value(value, units);
    Threshold_token_base::append_text_(context, result);
  }
  // The same text written into room of Measure_shape::s_room characters:
  // the count written, or Measure_shape::s_not_written where the text has
  // no flat shape under the context's unit, a number takes the general path
  // or the room is too small (append_total words it then).
  template <class Units>
  std::size_t write_total(double value, Units units, const Context& context, char* room)
  {
    set_total_value(value, units);
    return write_text_(context, room);
  }

  // What the token's text needs under one set of units, found once for
  // the many results worded under them: the form of each of its texts,
  // and the value below which the text below the threshold is taken.
  struct Resolved {
    const Measure_shape::Plain* standard = nullptr;
    // Null where the token has no text below the threshold.
    const Measure_shape::Plain* below = nullptr;
    double limit = 0.0;
    double threshold = 0.0;
  };
  // The forms under the context's units, for a length (distance) or a
  // duration. False where a text has no plain form under them, where one
  // takes the length into the output unit and converts says that
  // conversion throws, or where the threshold's own conversion throws: the
  // caller then words through write_total, which throws where it would.
  bool resolve(const Context& context, bool distance, bool converts, Resolved& resolved) const;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // Inline, as the shape's write: a result's length and time texts are
  // written through here, and each call between them costs what the
  // choice itself does.
  std::size_t write_text_(const Context& context, char* room) const
  {
    const bool below = m_below_threshold_generator && get_threshold_condition_(context);
    const Measure_shape* shape = below ? m_below_threshold_shape.get() : m_standard_shape.get();
    if (shape == nullptr)
      return Measure_shape::s_not_written;
    return shape->write(below ? m_threshold : m_total_value, context, room);
  }
  bool get_threshold_condition_(const Context& context) const
  {
    if (!m_total_is_distance)
      return m_total_value < m_threshold;
    // The threshold in the length units depends on the two units alone:
    // taken into them once, not with a division at every length worded.
    if (!m_converted_kept || m_converted_distance_units != context.get_distance_units() ||
        m_converted_length_units != context.get_length_units())
      convert_threshold_(context);
    return m_total_value < m_converted_threshold - 0.00001;
  }
  // Takes the threshold into the context's length units and keeps it for
  // its two units.
  void convert_threshold_(const Context& context) const;
  void generate_by_standard_text_generator_(const Context& context, std::string& result) const;

  double m_threshold;
  Text_generator_ptr m_below_threshold_generator;
  Text_generator_ptr m_standard_generator;
  // The two texts' shapes, where they have one.
  std::unique_ptr<const Measure_shape> m_below_threshold_shape;
  std::unique_ptr<const Measure_shape> m_standard_shape;
  double m_total_value = 0.0;
  bool m_total_value_inited = false;
  bool m_total_is_distance = false;
  // The threshold taken into the length units for the output unit, kept
  // for the last pair of units it was asked under (kept while generating,
  // as the total is).
  mutable bool m_converted_kept = false;
  mutable Distance_units m_converted_distance_units = Distance_units::miles;
  mutable Attribute_units m_converted_length_units = Attribute_units::unknown;
  mutable double m_converted_threshold = 0.0;
};

// The threshold tokens: each computes its total and prints it through its
// threshold part.
class Threshold_token : public Token_generator<Restrict_empty> {
public:
  Threshold_token(double threshold, Text_generator_ptr below, Text_generator_ptr standard);
  // A measure is stated whenever it can be.
  bool seldom_silent() const override { return true; }

protected:
  // Units: Distance_units for a length, Attribute_units for a duration.
  template <class Units>
  void print_(const Context& context, double total, Units units, std::string& result) const;
  // As the threshold part's write_total.
  template <class Units>
  std::size_t write_(const Context& context, double total, Units units, char* room) const
  {
    return m_threshold_token->write_total(total, units, context, room);
  }
  // As the threshold part's resolve.
  bool resolve_(const Context& context, bool distance, bool converts,
                Threshold_token_base::Resolved& resolved) const
  {
    return m_threshold_token->resolve(context, distance, converts, resolved);
  }

private:
  std::shared_ptr<Threshold_token_base> m_threshold_token;
};

class Total_length_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  Accumulated_token_data m_accumulated_data{"LENGTH"};
};

class Item_length_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;
  // The text the token words for the result, neither read from nor kept
  // in the result's memo: for a caller that hands the text on itself.
  void append_measure(const Context& context, std::string& result) const;
  // The same text written into room of Measure_shape::s_room characters:
  // the count written, or Measure_shape::s_not_written where append_measure
  // must word it. Inline, with the writing of its text up to its number,
  // in the summary's steps, which write it at every maneuver.
  std::size_t write_measure(const Context& context, char* room) const
  {
    return write_(context, m_accumulated_data.get_result_value(context),
                  context.get_distance_units(), room);
  }
  // The length it states and the forms it states it in, for a caller that
  // writes the text itself under units it resolved once (see
  // Threshold_token_base::resolve).
  double value(const Context& context) const
  {
    return m_accumulated_data.get_result_value(context);
  }
  // The place of the key whose sum value states, for the context's pass.
  int key(const Context& context) const { return m_accumulated_data.key(context); }
  bool resolve(const Context& context, bool converts,
               Threshold_token_base::Resolved& resolved) const
  {
    return resolve_(context, true, converts, resolved);
  }

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  Accumulated_token_data m_accumulated_data{"LENGTH"};
};

class Travel_time_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  Accumulated_token_data m_accumulated_data{"TIME"};
};

// Nothing without a time attribute (time units 0).
class Item_time_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;
  // As Item_length_token's.
  void append_measure(const Context& context, std::string& result) const;
  std::size_t write_measure(const Context& context, char* room) const
  {
    if (context.get_time_units() == Attribute_units::unknown)
      return 0;
    return write_(context, m_accumulated_data.get_result_value(context), context.get_time_units(),
                  room);
  }
  // As Item_length_token's, for a context with time units.
  double value(const Context& context) const
  {
    return m_accumulated_data.get_result_value(context);
  }
  int key(const Context& context) const { return m_accumulated_data.key(context); }
  bool resolve(const Context& context, bool converts,
               Threshold_token_base::Resolved& resolved) const
  {
    return resolve_(context, false, converts, resolved);
  }

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  Accumulated_token_data m_accumulated_data{"TIME"};
};

// Whether the token is exactly an Item_length_token or an Item_time_token,
// which word what they kept under the context when they kept a text (what
// the result's summary stated), so that a caller may take that text in
// their place.
bool words_its_kept_text(const Text_generator& token);

// The added length of the result's stop; 0 for a departure from a stop.
class Stop_length_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// The stop's service plus wait time.
class Stop_full_time_token : public Threshold_token {
public:
  using Threshold_token::Threshold_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// One stop duration (STOP_STAY_TIME, STOP_WAIT_TIME, STOP_VIOLATION_TIME)
// of the result's stop.
class Stop_time_span_token : public Threshold_token {
public:
  Stop_time_span_token(std::string key_name, double threshold, Text_generator_ptr below,
                       Text_generator_ptr standard);

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  std::string m_key_name;
};

// One stop duration of the route's first two stops together.
class Stop_total_time_span_token : public Threshold_token {
public:
  Stop_total_time_span_token(std::string key_name, double threshold, Text_generator_ptr below,
                             Text_generator_ptr standard);

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  std::string m_key_name;
};

// The number tokens read additional number 0; without it they print
// nothing. The integer of the call is kept and not used.
class Number_token : public Token_generator<Restrict_empty> {
public:
  explicit Number_token(int index) : m_index(index) {}

private:
  int m_index;
};

// Converted from the length units into the output distance units.
class Distance_paramater : public Number_token {
public:
  using Number_token::Number_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// Already in the output units (the threshold).
class Min_distance_parameter : public Number_token {
public:
  using Number_token::Number_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// Whole days of seconds, 0 included.
class Days_token : public Number_token {
public:
  using Number_token::Number_token;

protected:
  std::string get_text_(const Context& context) const override;
};

// Whole hours of the absolute seconds, the minutes rounding into the hour;
// nothing for 0.
class Total_hours : public Number_token {
public:
  using Number_token::Number_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// The rounded minutes past the hour; nothing for 0 (or 60).
class Rounded_minutes_of_hour : public Token_generator<Restrict_empty> {
protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// "-" below 0, else "+".
class Sign_token : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

// The name of the output distance unit: the neutral form of its unit.
class Distance_units_token : public Token_generator<Restrict_empty> {
public:
  // units is the style's, which outlives the token.
  Distance_units_token(const std::vector<Directions_configuration::Unit>& units,
                       std::map<std::string, Text_generator_ptr> unit_generators);

  // The text naming that output unit; null when the style has none.
  const Text_generator_ptr& get_neutral_generator(Distance_units units) const;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  const std::vector<Directions_configuration::Unit>& m_units;
  std::map<std::string, Text_generator_ptr> m_unit_generators;
  // The neutral text of each output unit, found once: the style's units
  // never change.
  std::array<Text_generator_ptr, 4> m_neutral_generators;
};

// The configured unit named by an output distance unit; null when the
// style has none.
const Directions_configuration::Unit*
find_unit(Distance_units units, const std::vector<Directions_configuration::Unit>& list);

// The route's cumulative length where the result starts; at the route's
// start, less the first stop's added length.
class Cumulative_distance_token : public Token_generator<Restrict_empty> {
public:
  explicit Cumulative_distance_token(Text_generator_ptr text);

  // The length the token states for the context's result. Inline: every
  // maneuver states it.
  double value(const Context& context) const
  {
    const Recognition_result& recognition = context.get_result();
    const auto record = static_cast<int>(Measure_numbers::truncate_64(
        static_cast<double>(recognition.from.record_index) + recognition.from.feature_position));
    double value = 0.0;
    Text_token_values::edge(context.get_data(), m_cumulative_length.find(context), record, value);
    if (recognition.result_type == Recognition_result::Result_type::route_start)
      return less_first_stop_(context, value);
    return value;
  }
  // Its text's shape, null where the text has none.
  const Measure_shape* text_shape() const { return m_text_shape.get(); }

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // value less the first stop's added length, at the route's start.
  double less_first_stop_(const Context& context, double value) const;

  Text_generator_ptr m_text_generator;
  std::unique_ptr<const Measure_shape> m_text_shape;
  Text_token_values::Key_place m_cumulative_length{Recognition_data::s_cumulative_length};
};

// The change of the UTC shift where the result starts, in seconds.
class Time_zone_change_token : public Token_generator<Restrict_empty> {
public:
  Time_zone_change_token(int utc_shift_key, Text_generator_ptr text)
      : m_utc_shift_key(utc_shift_key), m_text_generator(std::move(text))
  {
  }

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  int m_utc_shift_key;
  Text_generator_ptr m_text_generator;
};

// A time window's start or end of the result's stop, with the date.
class Stop_time_stamp_token : public Token_generator<Restrict_empty> {
public:
  explicit Stop_time_stamp_token(std::string key_name) : m_key_name(std::move(key_name)) {}

protected:
  std::string get_text_(const Context& context) const override;

private:
  std::string m_key_name;
};

// The departure time of the route's second stop, with the date.
class Total_ETA_end_token : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

// The result's arrival time, without the date.
class Arrive_time_token : public Token_generator<Restrict_empty> {
public:
  // Whether the token says nothing for the context's result: the epoch,
  // which a route without times leaves on every result, states nothing
  // (its whole seconds are 0). A caller that runs the token alone as a
  // text may leave the run out then.
  static bool silent_for(const Context& context)
  {
    const std::int64_t ms = context.get_result().local_arrive_time.to_unix_milliseconds();
    return ms > -1000 && ms < 1000;
  }

protected:
  void append_text_(const Context& context, std::string& result) const override;
};

// The arrival time at the record after the result's road, with the date.
class Depart_time_token : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

} // namespace Trevan
} // namespace Wexo_ostrel
