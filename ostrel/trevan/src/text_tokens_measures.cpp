// The measure tokens: sums over records, the threshold choice, number
// formatting and clock times.
#include "text_tokens_measures.h"

#include "attribute_units_converter.h"
#include "recognition_data.h"
#include "text_measure_numbers.h"
#include "text_token_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Trevan {

namespace Values = Text_token_values;
using Attribute_units = Text_generator::Attribute_units;
using Context = Text_generator::Context;
using Recognition_type = Recognition_result::Result_type;
using Extra = Recognition_result::Extra_data_type;

using namespace Measure_numbers;

// The buffers in this file are sized by s_number_room but filled by the writers of
// Measure_numbers, which have their own constant. Changing only one of the two stops the build
// here instead of letting a writer run past a buffer.
static_assert(s_number_room == Measure_numbers::s_room, "one room for the numbers");

namespace {

// Bridges the two unit enums so that distance units can go to Attribute_units_converter and be
// matched with the ids of configured units. A value outside the four cases falls through to
// unknown.
Attribute_units to_attribute_units(Distance_units units)
{
  switch (units) {
  case Distance_units::feet:
    return Attribute_units::feet;
  case Distance_units::miles:
    return Attribute_units::miles;
  case Distance_units::meters:
    return Attribute_units::meters;
  case Distance_units::kilometers:
    return Attribute_units::kilometers;
  }
  return Attribute_units::unknown;
}

// Reads the number a parent token put in with add_additional_data. False means the context carries
// none, and the parameter tokens below then write nothing.
bool number_0(const Context& context, double& value)
{
  return context.get_additional_data(0U, value);
}

// The result's stop, unless it is a departure from a stop.
bool stop_of(const Recognition_result& result, int& stop_index)
{
  // The type is tested first, so for a departure stop_index keeps the caller's preset. Callers use
  // the index only after a true return.
  return result.result_type != Recognition_type::stop_depart &&
         result.get_extra(Extra::stop_index, stop_index);
}

// A generator that fails appends nothing, so its success need not be read.
void run(const Text_generator_ptr& generator, const Context& context, std::string& result)
{
  // A null generator is allowed and writes nothing; a distance unit without a configured name
  // arrives here that way.
  if (generator)
    generator->generate(context, result);
}

// Formats the fields by a strftime-like pattern through the locale's time_put facet. The stream
// serves twice, as the sink and as the source of formatting state, so it is imbued with the same
// locale the facet comes from.
std::string time_put(const std::tm& fields, const std::locale& locale, const std::string& pattern)
{
  std::ostringstream out;
  out.imbue(locale);
  const auto& facet = std::use_facet<std::time_put<char>>(locale);
  facet.put(std::ostreambuf_iterator<char>(out), out, ' ', &fields, pattern.data(),
            pattern.data() + pattern.size());
  return out.str();
}

void append_whole(std::int64_t value, std::string& result)
{
  char digits[s_number_room];
  // By count: appending a pointer range goes through the general replace.
  result.append(digits, write_whole(value, digits));
}

} // namespace

std::string format_distance_number(double value)
{
  std::string text;
  append_distance_number(value, text);
  return text;
}

void append_distance_number(double value, std::string& result)
{
  // Comparing with the classic locale builds no name string when the
  // global locale is the classic one.
  append_distance_number(value, std::locale() == std::locale::classic(), result);
}

// Tries three writers in turn, from cheapest to most general, and returns at the first that
// succeeds. The caller passes global_classic, so a text with many numbers can compare the locales
// once. It must match the current global locale, or the number gets the wrong point and grouping.
void append_distance_number(double value, bool global_classic, std::string& result)
{
  const int decimals = distance_decimals(value);
  // Numbers follow the global locale. Under the classic one (the usual
  // case, and a hot path) whole-number arithmetic, or std::to_chars past
  // its range, writes the same correctly rounded text as a stream, with
  // the classic point, without building a stream or going through
  // printf's format parsing.
  if (global_classic) {
    char text[s_number_room];
    // A size of 0 means the value is outside the range of the whole-number writer, and nothing is
    // appended yet.
    const std::size_t size = write_small_fixed(value, decimals, text);
    if (size != 0) {
      result.append(text, size);
      return;
    }
    // The largest double has 309 digits before the point in fixed form; with a sign and the point
    // that is 311 characters, which leaves 89 for decimals.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec == std::errc()) {
      result.append(buffer, static_cast<std::size_t>(written.ptr - buffer));
      return;
    }
  }
  // Reached under a non-classic global locale, or when to_chars reports an error. The stream
  // applies that locale's decimal point and digit grouping, which neither writer above knows.
  std::ostringstream out;
  out.imbue(std::locale());
  out << std::fixed << std::setprecision(decimals) << value;
  result += out.str();
}

std::size_t write_distance_number(double value, bool global_classic, char* room)
{
  return write_distance(value, global_classic, room);
}

// Writes the time in the locale's own layout but without seconds. No standard pattern gives that,
// so the layout is written with two other second values and compared to find where the seconds
// stand. For 14:05:37 the probes are "14:05:00" and "14:05:11"; they differ at positions 6 and 7,
// and removing these with the colon at 5 leaves "14:05".
std::string format_time_stamp(const Common::Date_time& time, const std::locale& locale,
                              bool with_date)
{
  const std::time_t seconds = time.to_time_t();
  // A time that converts to 0 counts as no time and gives an empty text.
  if (seconds == 0)
    return std::string();
  std::tm fields{};
  // gmtime_r applies no time zone, so the hours shown are those already in the value. It returns
  // null when the year does not fit the fields.
  if (gmtime_r(&seconds, &fields) == nullptr)
    return std::string();
  const std::string pattern = with_date ? "%x %X" : "%X";
  // Where the layout differs between second 0 and second 11 is where it
  // writes the seconds; they go, with the colon before them.
  std::tm zero = fields;
  zero.tm_sec = 0;
  std::tm eleven = fields;
  // Second 11 differs from 0 in both digits, "11" against "00". With 10 the last digit would
  // agree, and half of the seconds would stay in the text.
  eleven.tm_sec = 11;
  const std::string zero_text = time_put(zero, locale, pattern);
  const std::string eleven_text = time_put(eleven, locale, pattern);
  std::string text = time_put(fields, locale, pattern);
  std::size_t i = 0;
  while (i < zero_text.size() && i < eleven_text.size() && zero_text[i] == eleven_text[i])
    ++i;
  // The probes agree to the end, so this layout writes no seconds and the text stands as it is.
  if (i >= zero_text.size())
    return text;
  // The run stops where the probes agree again, so whatever follows the seconds survives:
  // "02:05:37 PM" becomes "02:05 PM".
  std::size_t run_end = i;
  while (run_end < zero_text.size() &&
         (run_end >= eleven_text.size() || zero_text[run_end] != eleven_text[run_end]))
    ++run_end;
  // The erased length is the run plus one for the colon, 8 - 6 + 1 = 3 in the first example. If
  // another character comes before the seconds, they stay in the text.
  if (i > 0 && i - 1 < text.size() && text[i - 1] == ':')
    text.erase(i - 1, run_end - i + 1);
  return text;
}

double Accumulated_token_data::get_value(const Context& context,
                                         const Recognition_result::Position& from,
                                         const Recognition_result::Position& to) const
{
  const Recognition_data& data = context.get_data();
  const int key = m_key.find(context);
  if (key == Recognition_data::s_invalid_key_index)
    return 0.0;
  double sum = 0.0;
  // Added outside the loop, so the starting record counts even when both positions lie on it and
  // the loop does not run.
  Values::edge(data, key, from.record_index, sum);
  const auto end = truncate_64(static_cast<double>(to.record_index) + to.feature_position);
  // The 64-bit counter keeps the + 1 from overflowing at the largest record index.
  for (std::int64_t r = static_cast<std::int64_t>(from.record_index) + 1; r < end; ++r) {
    // Starts at zero for each record: an evaluator that sets nothing leaves the preset, and a
    // variable kept across records would count the previous value again.
    double value = 0.0;
    Values::edge(data, key, static_cast<int>(r), value);
    sum += value;
  }
  return sum;
}

// end_record is exclusive because its feature position is 0.0: 0 and 5 sum records 0 to 4, so a
// record count can be passed as the end.
double Accumulated_token_data::get_value(const Context& context, int first_record,
                                         int end_record) const
{
  return get_value(context, Recognition_result::Position(first_record, 0.0),
                   Recognition_result::Position(end_record, 0.0));
}

// Sums the span of the context's result and leaves the sum with the context under key. The
// argument only labels the kept sum, while get_value finds its own key through m_key, so the
// caller must pass the place of that same key.
double Accumulated_token_data::sum_result_(const Context& context, int key) const
{
  const Recognition_result& result = context.get_result();
  const double sum = get_value(context, result.from, result.to);
  context.keep_result_sum(key, sum);
  return sum;
}

// The shapes are compiled from the members, since below and standard are already moved from and
// empty by then. Members are initialized in the order of their declaration, so the class must
// declare the generators before the shapes.
Threshold_token_base::Threshold_token_base(double threshold, Text_generator_ptr below,
                                           Text_generator_ptr standard)
    : m_threshold(threshold), m_below_threshold_generator(std::move(below)),
      m_standard_generator(std::move(standard)),
      m_below_threshold_shape(Measure_shape::compile(m_below_threshold_generator)),
      m_standard_shape(Measure_shape::compile(m_standard_generator))
{
}

// Keeps the threshold in length units with the pair of units it was made for, so that a later
// change of units can be noticed. The units and the flag are set after the conversion; if that
// throws, an earlier kept set stays consistent.
void Threshold_token_base::convert_threshold_(const Context& context) const
{
  const Distance_units distance_units = context.get_distance_units();
  const Attribute_units length_units = context.get_length_units();
  // A conversion that throws keeps nothing.
  m_converted_threshold =
      Attribute_units_converter(to_attribute_units(distance_units), m_threshold).to(length_units);
  m_converted_distance_units = distance_units;
  m_converted_length_units = length_units;
  m_converted_kept = true;
}

// Tells whether the token's texts can be worded from plain shapes alone under the context's units,
// and if so fills in what a caller needs to choose between them. converts says whether the caller
// accepts a form that converts its number. On false, resolved is left untouched, because the
// answer is built in made and copied only at the end.
bool Threshold_token_base::resolve(const Context& context, bool distance, bool converts,
                                   Resolved& resolved) const
{
  const Distance_units units = context.get_distance_units();
  const auto form = [&](const std::unique_ptr<const Measure_shape>& shape) {
    const Measure_shape::Plain* plain = shape != nullptr ? shape->plain(units) : nullptr;
    return plain != nullptr && (converts || !plain->converts) ? plain : nullptr;
  };
  Resolved made;
  made.threshold = m_threshold;
  made.standard = form(m_standard_shape);
  if (made.standard == nullptr)
    return false;
  // Without a below generator there is nothing to choose: below and limit keep their initial
  // values and the standard form alone is enough.
  if (m_below_threshold_generator) {
    made.below = form(m_below_threshold_shape);
    if (made.below == nullptr)
      return false;
    // As get_threshold_condition_ compares.
    made.limit = m_threshold;
    // A distance threshold is stated in distance units but the total comes in length units, so it
    // is converted. A threshold of 1 kilometer with lengths in meters gives a limit of 1000 -
    // 0.00001 = 999.99999. A time threshold is compared as it stands.
    if (distance) {
      try {
        made.limit = Attribute_units_converter(to_attribute_units(units), m_threshold)
                         .to(context.get_length_units()) -
                     0.00001;
      } catch (const std::invalid_argument&) {
        // A pair of units the converter rejects makes the token unresolved instead of letting the
        // exception out to the caller.
        return false;
      }
    }
  }
  resolved = made;
  return true;
}

// Wraps the standard generator in a context of its own with the total as its number. It reads
// m_total_value, so the total has to be stored before the call.
void Threshold_token_base::generate_by_standard_text_generator_(const Context& context,
                                                                std::string& result) const
{
  Context standard(context, context.get_distance_units(), context.get_time_units(),
                   context.get_length_units(), context.get_first_flag(), false);
  standard.add_additional_data(m_total_value);
  run(m_standard_generator, standard, result);
}

// Chooses the text and the number it states. Below the threshold the number is the threshold, not
// the total: with a threshold of 50 and a total of 20, the below text gets 50. A token without a
// below generator takes the standard text for any total.
void Threshold_token_base::append_text_(const Context& context, std::string& result) const
{
  // The text runs under the same units as context: a shape words it
  // without the nested context.
  const bool below = m_below_threshold_generator && get_threshold_condition_(context);
  const Measure_shape* shape = below ? m_below_threshold_shape.get() : m_standard_shape.get();
  if (shape != nullptr) {
    shape->append(below ? m_threshold : m_total_value, context, result);
    return;
  }
  // The general path, for a generator that has no compiled shape. The condition is asked again
  // under the nested context, which the chosen generator then runs in.
  Context nested(context, context.get_distance_units(), context.get_time_units(),
                 context.get_length_units(), context.get_first_flag(), false);
  if (m_below_threshold_generator) {
    const bool below = get_threshold_condition_(nested);
    nested.add_additional_data(below ? m_threshold : m_total_value);
    run(below ? m_below_threshold_generator : m_standard_generator, nested, result);
    return;
  }
  nested.add_additional_data(m_total_value);
  generate_by_standard_text_generator_(nested, result);
}

Threshold_token::Threshold_token(double threshold, Text_generator_ptr below,
                                 Text_generator_ptr standard)
    : m_threshold_token(
          std::make_shared<Threshold_token_base>(threshold, std::move(below), std::move(standard)))
{
}

// Derived tokens work out a total and pass it here with its units. Lengths come with
// Distance_units and times with Attribute_units, and that type goes on to append_total. As the
// template is defined in this source, only code here can instantiate it.
template <class Units>
void Threshold_token::print_(const Context& context, double total, Units units,
                             std::string& result) const
{
  m_threshold_token->append_total(total, units, context, result);
}

void Total_length_token::append_text_(const Context& context, std::string& result) const
{
  const Recognition_data& data = context.get_data();
  // The record count serves as the exclusive end, so the sum covers the whole route and not just
  // the result's span.
  const int count = Values::table_count(data, Recognition_data::s_records_count_evaluator);
  print_(context, m_accumulated_data.get_value(context, 0, count), context.get_distance_units(),
         result);
}

void Item_length_token::append_text_(const Context& context, std::string& result) const
{
  // The result's summary and its length text both state it.
  if (context.append_kept_text(*this, result))
    return;
  // result may already hold text from other tokens. The start marks where this token's own text
  // begins, so that only this part is kept.
  const std::size_t start = result.size();
  append_measure(context, result);
  context.keep_text(*this, result, start);
}

// Words the length anew without looking at the kept text or adding to it.
void Item_length_token::append_measure(const Context& context, std::string& result) const
{
  print_(context, m_accumulated_data.get_result_value(context), context.get_distance_units(),
         result);
}

void Travel_time_token::append_text_(const Context& context, std::string& result) const
{
  const Recognition_data& data = context.get_data();
  const int count = Values::table_count(data, Recognition_data::s_records_count_evaluator);
  print_(context, m_accumulated_data.get_value(context, 0, count), context.get_time_units(),
         result);
}

void Item_time_token::append_text_(const Context& context, std::string& result) const
{
  // Tested before the kept text is asked for, so that without time units nothing is written and
  // nothing is kept.
  if (context.get_time_units() == Attribute_units::unknown)
    return;
  // The result's summary and its time text both state it.
  if (context.append_kept_text(*this, result))
    return;
  const std::size_t start = result.size();
  append_measure(context, result);
  context.keep_text(*this, result, start);
}

void Item_time_token::append_measure(const Context& context, std::string& result) const
{
  // Repeated from append_text_, so that a direct call also writes nothing without time units.
  if (context.get_time_units() == Attribute_units::unknown)
    return;
  print_(context, m_accumulated_data.get_result_value(context), context.get_time_units(), result);
}

// True only for the two classes whose append_text_ above keeps its text under the token itself.
// typeid compares the dynamic type exactly, so another class that keeps its text has to be added
// here to count.
bool words_its_kept_text(const Text_generator& token)
{
  // Only the classes themselves: one derived from them may word another
  // text. A time token without time units keeps nothing, so a text kept
  // for it was kept under time units.
  return typeid(token) == typeid(Item_length_token) || typeid(token) == typeid(Item_time_token);
}

void Stop_length_token::append_text_(const Context& context, std::string& result) const
{
  // The total stays 0 for a departure, a result without a stop or data without the length key, and
  // that zero still goes through the threshold choice.
  double total = 0.0;
  int stop_index = 0;
  if (stop_of(context.get_result(), stop_index))
    Values::stop(context.get_data(), Recognition_data::s_length_evaluator, stop_index, total);
  print_(context, total, context.get_distance_units(), result);
}

void Stop_full_time_token::append_text_(const Context& context, std::string& result) const
{
  double total = 0.0;
  int stop_index = 0;
  if (stop_of(context.get_result(), stop_index)) {
    // Stay and wait are preset separately, so a missing key counts as 0 without losing the other:
    // a stay of 600 with no wait key gives 600.
    double stay = 0.0;
    double wait = 0.0;
    Values::stop(context.get_data(), Recognition_data::s_stop_stay_time_evaluator, stop_index,
                 stay);
    Values::stop(context.get_data(), Recognition_data::s_stop_wait_time_evaluator, stop_index,
                 wait);
    total = stay + wait;
  }
  print_(context, total, context.get_time_units(), result);
}

Stop_time_span_token::Stop_time_span_token(std::string key_name, double threshold,
                                           Text_generator_ptr below, Text_generator_ptr standard)
    : Threshold_token(threshold, std::move(below), std::move(standard)),
      m_key_name(std::move(key_name))
{
}

// Like the stop's length, but the value is read under the key given at construction and worded in
// time units.
void Stop_time_span_token::append_text_(const Context& context, std::string& result) const
{
  double total = 0.0;
  int stop_index = 0;
  if (stop_of(context.get_result(), stop_index))
    Values::stop(context.get_data(), m_key_name, stop_index, total);
  print_(context, total, context.get_time_units(), result);
}

Stop_total_time_span_token::Stop_total_time_span_token(std::string key_name, double threshold,
                                                       Text_generator_ptr below,
                                                       Text_generator_ptr standard)
    : Threshold_token(threshold, std::move(below), std::move(standard)),
      m_key_name(std::move(key_name))
{
}

void Stop_total_time_span_token::append_text_(const Context& context, std::string& result) const
{
  // The total is set only when all three conditions hold, so one stop's time is never shown as the
  // sum of two. Values of 300 and 120 give 420.
  double total = 0.0;
  int stop_index = 0;
  double first = 0.0;
  double second = 0.0;
  // The first two stops of the route, whatever the result's own stop.
  if (stop_of(context.get_result(), stop_index) &&
      Values::stop(context.get_data(), m_key_name, 0, first) &&
      Values::stop(context.get_data(), m_key_name, 1, second))
    total = first + second;
  print_(context, total, context.get_time_units(), result);
}

// The number arrives in length units and is shown in distance units: 1500 in meters is converted
// to 1.5 for kilometers.
void Distance_paramater::append_text_(const Context& context, std::string& result) const
{
  double value = 0.0;
  if (!number_0(context, value))
    return;
  append_distance_number(
      Attribute_units_converter(context.get_length_units(), value).to(context.get_distance_units()),
      context.global_locale_is_classic(), result);
}

// Writes the number unconverted. This suits a below text, whose number is the threshold and is
// already in distance units: a threshold of 50 feet is stated as 50.
void Min_distance_parameter::append_text_(const Context& context, std::string& result) const
{
  double value = 0.0;
  if (!number_0(context, value))
    return;
  append_distance_number(value, context.global_locale_is_classic(), result);
}

std::string Days_token::get_text_(const Context& context) const
{
  double seconds = 0.0;
  if (!number_0(context, seconds))
    return std::string();
  // A day is 86400 seconds, so 172800 gives "2". Unlike the hours and minutes below, a count of
  // zero is written, as "0".
  return std::to_string(truncate_64(seconds / 86400.0));
}

// Every time text states its hours and minutes: written in place, as
// std::to_string writes them.
void append_total_hours(double seconds, std::string& result)
{
  const std::int64_t hours = total_hours(seconds);
  // Zero hours write nothing, so a text under one hour shows no leading "0".
  if (hours != 0)
    append_whole(hours, result);
}

std::size_t write_total_hours(double seconds, char* room)
{
  return write_hours(seconds, room);
}

void append_rounded_minutes_of_hour(double seconds, std::string& result)
{
  const std::int64_t minutes = rounded_minutes_of_hour(seconds);
  // Zero minutes write nothing, so a full hour shows only its hours.
  if (minutes != 0)
    append_whole(minutes, result);
}

std::size_t write_rounded_minutes_of_hour(double seconds, char* room)
{
  return write_minutes(seconds, room);
}

void Total_hours::append_text_(const Context& context, std::string& result) const
{
  double seconds = 0.0;
  if (number_0(context, seconds))
    append_total_hours(seconds, result);
}

void Rounded_minutes_of_hour::append_text_(const Context& context, std::string& result) const
{
  double seconds = 0.0;
  if (number_0(context, seconds))
    append_rounded_minutes_of_hour(seconds, result);
}

// Only the sign is written, and the size of the number is left to other tokens: -3600 gives "-".
// Zero counts as positive and gives "+".
std::string Sign_token::get_text_(const Context& context) const
{
  double value = 0.0;
  if (!number_0(context, value))
    return std::string();
  return value < 0.0 ? "-" : "+";
}

// Returns the first entry with the unit's id, or null if the list has none. The pointer refers
// into list, so it holds only while the list lives and is not changed.
const Directions_configuration::Unit*
find_unit(Distance_units units, const std::vector<Directions_configuration::Unit>& list)
{
  const Attribute_units id = to_attribute_units(units);
  for (const Directions_configuration::Unit& unit : list) {
    if (unit.id == id)
      return &unit;
  }
  return nullptr;
}

// Looks up each unit's name generator once, so that writing a text takes only an index. The path
// runs from the distance unit to its configuration entry, then to its neutral resource name and to
// the generator under that name. Where a step finds nothing, the slot stays null and the token
// writes nothing for that unit.
Distance_units_token::Distance_units_token(const std::vector<Directions_configuration::Unit>& units,
                                           std::map<std::string, Text_generator_ptr> generators)
    : m_units(units), m_unit_generators(std::move(generators))
{
  // Relies on the distance units having the values 0 to 3. A new unit needs this bound, the array
  // of generators and to_attribute_units extended together.
  for (int units_value = 0; units_value < 4; ++units_value) {
    const Directions_configuration::Unit* unit =
        find_unit(static_cast<Distance_units>(units_value), m_units);
    if (unit == nullptr)
      continue;
    // The first neutral form names the unit.
    const auto neutral =
        std::find_if(unit->resources.begin(), unit->resources.end(), [](const auto& resource) {
          return resource.first == Directions_configuration::Unit_style_type::Neutral;
        });
    if (neutral == unit->resources.end())
      continue;
    const auto found = m_unit_generators.find(neutral->second);
    if (found != m_unit_generators.end())
      m_neutral_generators[static_cast<std::size_t>(units_value)] = found->second;
  }
}

const Text_generator_ptr& Distance_units_token::get_neutral_generator(Distance_units units) const
{
  // The method returns a reference, so the null generator for units out of range must outlive the
  // call.
  static const Text_generator_ptr none;
  // The unsigned cast turns a negative value into a huge one, so the one comparison below covers
  // both ends.
  const auto place = static_cast<std::size_t>(units);
  return place < m_neutral_generators.size() ? m_neutral_generators[place] : none;
}

void Distance_units_token::append_text_(const Context& context, std::string& result) const
{
  const auto units = static_cast<std::size_t>(context.get_distance_units());
  if (units < m_neutral_generators.size())
    run(m_neutral_generators[units], context, result);
}

// The shape is compiled from the member because text has been moved from; m_text_generator must be
// declared before m_text_shape.
Cumulative_distance_token::Cumulative_distance_token(Text_generator_ptr text)
    : m_text_generator(std::move(text)), m_text_shape(Measure_shape::compile(m_text_generator))
{
}

// Takes the length of the first stop listed at record 0 off the value: 120 with a first stop of 20
// gives 100. If the stops key, a stop or the length key is lacking, the value comes back
// unchanged. The order of the tests matters, as front() needs a list that is not empty.
double Cumulative_distance_token::less_first_stop_(const Context& context, double value) const
{
  const Recognition_data& data = context.get_data();
  std::vector<std::int32_t> stops;
  double first_stop_length = 0.0;
  if (Values::edge(data, Recognition_data::s_stops_evaluator, 0, stops) && !stops.empty() &&
      Values::stop(data, Recognition_data::s_length_evaluator, stops.front(), first_stop_length))
    value -= first_stop_length;
  return value;
}

void Cumulative_distance_token::append_text_(const Context& context, std::string& result) const
{
  // The local variable hides the method of the same name, so the call needs this->.
  const double value = this->value(context);
  if (m_text_shape != nullptr) {
    m_text_shape->append(value, context, result);
    return;
  }
  Context nested(context, context.get_distance_units(), context.get_time_units(),
                 context.get_length_units(), context.get_first_flag(), false);
  nested.add_additional_data(value);
  run(m_text_generator, nested, result);
}

void Time_zone_change_token::append_text_(const Context& context, std::string& result) const
{
  // Without shifts there is no change to state.
  std::int32_t shift = 0;
  // Only a missing key silences the token. A shift of 0 is still passed to the generator.
  if (!Values::edge(context.get_data(), m_utc_shift_key, context.get_result().from.record_index,
                    shift))
    return;
  // The text runs under fixed units, miles and minutes, whatever units the context has; only the
  // length units and the first flag are carried over.
  Context nested(context, Distance_units::miles, Attribute_units::minutes,
                 context.get_length_units(), context.get_first_flag(), false);
  nested.add_additional_data(static_cast<double>(shift));
  run(m_text_generator, nested, result);
}

std::string Stop_time_stamp_token::get_text_(const Context& context) const
{
  Common::Date_time time;
  int stop_index = 0;
  // Without a stop, time stays as default-constructed and goes to format_time_stamp like any
  // other.
  if (stop_of(context.get_result(), stop_index))
    Values::stop(context.get_data(), m_key_name, stop_index, time);
  return format_time_stamp(time, context.get_locale(), true);
}

std::string Total_ETA_end_token::get_text_(const Context& context) const
{
  Common::Date_time time;
  // Reads the departure time of the stop at index 1, not that of the result's own stop. A
  // departure result leaves the time at its default.
  if (context.get_result().result_type != Recognition_type::stop_depart)
    Values::stop(context.get_data(), Recognition_data::s_stop_depart_time_evaluator, 1, time);
  return format_time_stamp(time, context.get_locale(), true);
}

void Arrive_time_token::append_text_(const Context& context, std::string& result) const
{
  if (silent_for(context))
    return;
  // Only the clock time is written here, while the other time stamp tokens include the date.
  result += format_time_stamp(context.get_result().local_arrive_time, context.get_locale(), false);
}

std::string Depart_time_token::get_text_(const Context& context) const
{
  const Recognition_data& data = context.get_data();
  int record = 0;
  if (!context.get_result().get_extra(Extra::road_record, record))
    return std::string();
  // The time is read at the record after the road record, except at the last one, which has no
  // successor. With 5 records, record 2 reads 3 and record 4 stays at 4.
  if (record < Values::table_count(data, Recognition_data::s_records_count_evaluator) - 1)
    ++record;
  Common::Date_time time;
  Values::edge(data, Recognition_data::s_ETA_evaluator, record, time);
  return format_time_stamp(time, context.get_locale(), true);
}

} // namespace Trevan
} // namespace Wexo_ostrel
