// The word tokens: sectors and cases, the structural tokens, stops,
// signposts, junction names and attributes.
#include "text_tokens_words.h"

#include "directions_junction_evaluators.h"
#include "recognition_data.h"
#include "text_token_values.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <locale>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Trevan {

namespace Values = Text_token_values;
namespace Config = Directions_configuration;
using Context = Text_generator::Context;
using Extra = Recognition_result::Extra_data_type;
using Maneuver = Direction_maneuver_type;
using Attribute_units = Text_generator::Attribute_units;

namespace {

// The context the name tokens hand their names down with.
Context names_context(const Context& context)
{
  return Context(context, Distance_units::miles, Attribute_units::minutes, Attribute_units::miles,
                 context.get_first_flag(), false);
}

std::string run(const Text_generator_ptr& generator, const Context& context)
{
  std::string text;
  if (generator)
    generator->generate(context, text);
  return text;
}

// A generator that fails appends nothing, so its success need not be read.
void run(const Text_generator_ptr& generator, const Context& context, std::string& result)
{
  if (generator)
    generator->generate(context, result);
}

// A generator's text for a room: worded in a string of its own and copied
// on. No generator reads the text before its own, so it words the same
// there.
bool generate_into(const Text_generator& generator, const Context& context, Text_room& result)
{
  std::string text;
  const bool worded = generator.generate(context, text);
  result.append(text);
  return worded;
}
bool generate_into(const Text_generator& generator, const Context& context, std::string& result)
{
  return generator.generate(context, result);
}
void run(const Text_generator_ptr& generator, const Context& context, Text_room& result)
{
  if (generator)
    generate_into(*generator, context, result);
}

// Visible ASCII is no white space in any locale.
bool visible_ascii(char c)
{
  return c > ' ' && c < '\x7f';
}

std::string trimmed(std::string text)
{
  // Most names need no trimming: skip the locale's classification then.
  if (text.empty() || (visible_ascii(text.front()) && visible_ascii(text.back())))
    return text;
  boost::algorithm::trim(text);
  return text;
}

// Out of line, so that the common case below stays small enough to fold
// into its callers.
[[gnu::noinline]] void append_trimmed_by_locale(const std::string& text, std::string& result)
{
  result += trimmed(text);
}
[[gnu::noinline]] void append_trimmed_by_locale(const std::string& text, Text_room& result)
{
  result.append(trimmed(text));
}

// Inline up to the append, most names needing no trim.
template <class Text>
inline void append_trimmed(const std::string& text, Text& result)
{
  // Many names asked for are none (no other name, no name at the
  // junction): nothing to append.
  if (text.empty())
    return;
  if (visible_ascii(text.front()) && visible_ascii(text.back()))
    append_text(result, text);
  else
    append_trimmed_by_locale(text, result);
}

} // namespace

Sector_token::Sector_token(const std::vector<Sector_description>& descriptions)
{
  for (const Sector_description& description : descriptions) {
    if (description.span_type == Config::Sector_type::eSSTRange)
      m_sectors.push_back(description);
    else if (description.span_type == Config::Sector_type::eSSTOther)
      m_other_sector_generator = description.sector_text_generator;
  }
  std::sort(
      m_sectors.begin(), m_sectors.end(),
      [](const Sector_description& a, const Sector_description& b) { return a.from < b.from; });
  for (const Sector_description& sector : m_sectors) {
    m_ranges.push_back({sector.from, sector.to});
    m_words.push_back({fixed_text_of(sector.sector_text_generator.get()),
                       sector.sector_text_generator.get(), sector.maneuver_type});
  }
}

bool Sector_token::get_direction_(Maneuver type, bool& left) const
{
  switch (type) {
  case Maneuver::bear_left:
  case Maneuver::turn_left:
  case Maneuver::sharp_left:
    left = true;
    return true;
  case Maneuver::bear_right:
  case Maneuver::turn_right:
  case Maneuver::sharp_right:
    left = false;
    return true;
  default:
    return false;
  }
}

bool Sector_token::calculate_maneuver_type_(Maneuver first, Maneuver second, Maneuver& output) const
{
  bool first_left = false;
  bool second_left = false;
  if (get_direction_(first, first_left) && get_direction_(second, second_left)) {
    if (first_left)
      output = second_left ? Maneuver::turn_left_left : Maneuver::turn_left_right;
    else
      output = second_left ? Maneuver::turn_right_left : Maneuver::turn_right_right;
    return true;
  }
  if (first == Maneuver::ramp_right || first == Maneuver::ramp_left)
    output = first;
  return false;
}

template <class Text>
inline void Sector_token::append_sector_(double feed, const Context& context, Text& result) const
{
  const Range* const ranges = m_ranges.data();
  const std::size_t count = m_ranges.size();
  std::size_t at = 0;
  while (at < count && !(ranges[at].from <= feed && feed < ranges[at].to))
    ++at;
  if (at == count) {
    run(m_other_sector_generator, context, result);
    return;
  }
  const Sector_words& sector = m_words[at];
  if (sector.fixed != nullptr)
    append_text(result, *sector.fixed);
  else if (!generate_into(*sector.generator, context, result))
    return;
  if (sector.maneuver_type != Maneuver::unknown) {
    Recognition_result& recognition = context.get_result();
    if (recognition.maneuver_type == Maneuver::unknown) {
      recognition.maneuver_type = sector.maneuver_type;
    } else {
      Maneuver combined = sector.maneuver_type;
      calculate_maneuver_type_(recognition.maneuver_type, sector.maneuver_type, combined);
      recognition.maneuver_type = combined;
    }
  }
}

inline double Turn_angle_token::feed_(const Context& context) const
{
  const Recognition_result& result = context.get_result();
  const int record = result.from.record_index;
  std::int32_t road_class = 0;
  // Leaving an elevator is going straight on, whatever the angle says.
  if (record > 0 &&
      Values::edge(context.get_data(), m_road_class.find(context), record - 1, road_class) &&
      road_class == static_cast<std::int32_t>(Recognition_data::Road_class::elevator))
    return 0.0;
  return result.turn_angle;
}

void Turn_angle_token::append_text_(const Context& context, std::string& result) const
{
  append_sector_(feed_(context), context, result);
}

void Turn_angle_token::append_to_room(const Context& context, Text_room& room) const
{
  append_sector_(feed_(context), context, room);
}

inline double Azimuth_token::feed_(const Context& context) const
{
  const Recognition_result& result = context.get_result();
  const Recognition_data& data = context.get_data();
  double feed = -1.0;
  const int key = m_direction.find(context);
  if (key == Recognition_data::s_invalid_key_index) {
    result.get_extra(Extra::azimuth, feed);
    return feed;
  }
  int record = result.from.record_index;
  result.get_extra(Extra::road_record, record);
  std::string direction;
  Values::edge(data, key, record, direction);
  // A road with a direction of its own ("North") says it; the bearing
  // word gives way.
  if (direction.empty())
    result.get_extra(Extra::azimuth, feed);
  return feed;
}

void Azimuth_token::append_text_(const Context& context, std::string& result) const
{
  append_sector_(feed_(context), context, result);
}

void Switch_token::append_text_(const Context& context, std::string& result) const
{
  const int feed = get_feed_value_(context);
  const auto found = std::find_if(m_cases.begin(), m_cases.end(),
                                  [feed](const Case_description& c) { return c.value == feed; });
  if (found == m_cases.end() || !found->case_text_generator->generate(context, result))
    return;
  if (found->maneuver_type != Maneuver::unknown)
    context.get_result().maneuver_type = found->maneuver_type;
}

int Fork_side_token::get_feed_value_(const Context& context) const
{
  const Recognition_result& result = context.get_result();
  // 4 matches no fork side.
  std::int32_t side = 4;
  if (!result.get_extra(Extra::fork_side, side))
    Values::edge(context.get_data(), Recognition_data::s_fork_side_evaluator,
                 result.from.record_index, side);
  return side;
}

int Road_class_token::get_feed_value_(const Context& context) const
{
  const Recognition_result& result = context.get_result();
  std::int32_t road_class = 0;
  if (!result.get_extra(Extra::road_class, road_class))
    Values::edge(context.get_data(), m_road_class_key, result.from.record_index, road_class);
  return road_class;
}

int Elevation_course_token::get_feed_value_(const Context& context) const
{
  return Values::extra_or(context.get_result(), Extra::elevation_course, 0);
}

int Door_transition_token::get_feed_value_(const Context& context) const
{
  return Values::extra_or(context.get_result(), Extra::door_transition, 0);
}

int Landmark_position_token::get_feed_value_(const Context& context) const
{
  return Values::extra_or(context.get_result(), Extra::landmark_position, 0);
}

bool Select_token::generate(const Context& context, std::string& result) const
{
  const std::size_t start = result.size();
  if (m_first_generator->generate(context, result) && result.size() > start)
    return true;
  cut_text(result, start);
  return m_second_generator->generate(context, result);
}

void First_upper_token::append_text_(const Context& context, std::string& result) const
{
  const std::size_t start = result.size();
  if (!m_text_generator->generate(context, result) || result.size() == start)
    return;
  capitalise(context, result, start);
}

void First_upper_token::capitalise_by_global_locale_(char& first)
{
  const std::locale global;
  first = std::use_facet<std::ctype<char>>(global).toupper(first);
}

Position_token::Position_token(Config::Origin_type origin, Config::Position_type position,
                               Text_generator_ptr text)
    : m_origin(origin), m_position(position), m_text_generator(std::move(text)),
      m_is_system_key(false), m_system_key(Config::System_key::eSKTDepartment)
{
}

Position_token::Position_token(Config::System_key system_key, Text_generator_ptr text)
    : m_origin(Config::Origin_type::eOTBegin), m_position(Config::Position_type::ePTCurrent),
      m_text_generator(std::move(text)), m_is_system_key(true), m_system_key(system_key)
{
}

std::string Position_token::get_text_(const Context& context) const
{
  Recognition_result& current = context.get_result();
  Recognition_result::Position from = current.from;
  Recognition_result::Position to = current.to;
  double angle = current.turn_angle;
  int record = Recognition_data::Evaluator_base::s_invalid_record_index;
  current.get_extra(Extra::road_record, record);
  int second = current.to.record_index;
  const bool has_second = current.get_extra(Extra::second_turn_record, second);

  if (m_is_system_key) {
    if (m_system_key != Config::System_key::eSKTDestination)
      return run(m_text_generator, context);
    current.get_extra(Extra::destination_record, record);
  } else {
    switch (m_origin) {
    case Config::Origin_type::eOTBegin:
      to = Recognition_result::Position(second, 0.0);
      record = second - 1;
      break;
    case Config::Origin_type::eOTEnd:
      from = current.to;
      break;
    default:
      if (has_second) {
        from = Recognition_result::Position(second, 0.0);
        current.get_extra(Extra::second_turn_angle, angle);
      }
    }
    if (m_position == Config::Position_type::ePTPrevious && from.record_index > 0)
      --from.record_index;
  }

  auto moved = std::make_unique<Recognition_result>(current.recognizer_id, current.result_type);
  moved->set_position(from, to);
  moved->turn_angle = angle;
  moved->maneuver_type = current.maneuver_type;
  if (record == Recognition_data::Evaluator_base::s_invalid_record_index)
    record =
        static_cast<int>(std::trunc(static_cast<double>(to.record_index) + to.feature_position));
  moved->set_extra(Extra::road_record, record);
  Context nested(moved, context.get_data(), Distance_units::miles, Attribute_units::minutes,
                 context.get_length_units(), context.get_first_flag(), false);
  std::string text = run(m_text_generator, nested);
  current.maneuver_type = moved->maneuver_type;
  return text;
}

std::string Stop_name::get_text_(const Context& context) const
{
  int stop_index = 0;
  std::string name;
  if (context.get_result().get_extra(Extra::stop_index, stop_index))
    Values::stop(context.get_data(), Recognition_data::s_stop_name_evaluator, stop_index, name);
  return name;
}

std::string Stop_side::get_text_(const Context& context) const
{
  switch (Values::extra_or(context.get_result(), Extra::stop_side, 0)) {
  case 1:
    return run(m_left_generator, context);
  case 3:
    return run(m_right_generator, context);
  default:
    return std::string();
  }
}

std::string Stop_arrival::get_text_(const Context&) const
{
  return std::string();
}

std::string Exit_number::get_text_(const Context& context) const
{
  if (m_adjacencies_key == Recognition_data::s_invalid_key_index)
    return std::string();
  const auto* adjacencies = dynamic_cast<const Adjacencies_evaluator*>(
      &context.get_data().get_evaluator(m_adjacencies_key));
  if (adjacencies == nullptr)
    return std::string();
  const Recognition_result& result = context.get_result();
  int end = result.to.record_index;
  result.get_extra(Extra::sequence_end_record, end);
  int exit = 1;
  for (int record = result.from.record_index + 1; record <= end; ++record) {
    if (adjacencies->get_outgoing_adjacents(std::max(record - 1, 0), true).size() >= 2)
      ++exit;
  }
  return std::to_string(exit);
}

void Signpost_exit_token::append_text_(const Context& context, std::string& result) const
{
  std::string name;
  Values::edge(context.get_data(), m_exit_name_key, context.get_result().from.record_index, name);
  const std::size_t start = result.size();
  append_trimmed(name, result);
  if (result.size() == start)
    note_silent(context);
}

// With no exit evaluator in the data (its key was looked up when the token
// was made) no result has an exit name.
bool Signpost_exit_token::silent_on_data(const Context&) const
{
  return m_exit_name_key == Recognition_data::s_invalid_key_index;
}

// With no evaluator for its kind (the data has no signposts) no result has
// texts, and without texts the token says nothing.
bool Signpost_texts_token::silent_on_data(const Context&) const
{
  return m_key == Recognition_data::s_invalid_key_index;
}

void Signpost_texts_token::append_text_(const Context& context, std::string& result) const
{
  std::vector<std::string> texts;
  Values::edge(context.get_data(), m_key, context.get_result().from.record_index, texts);
  // Without texts the text is none whatever the units and flags; with
  // some, the joining text may depend on them.
  if (texts.empty()) {
    note_silent(context);
    return;
  }
  Context nested = names_context(context);
  for (std::string& text : texts)
    nested.add_additional_data(trimmed(std::move(text)));
  run(m_text_generator, nested, result);
}

namespace {

// What a generator does when it is run with no additional text, where
// that follows from its tree alone, whatever the result: it says nothing
// (silent) or fails, having run nothing but constants and text
// parameters. A sequence runs its items in order and is cut at the first
// that fails: to nothing, and it then fails in turn unless it allows
// empty text. A sequence with no failing item says what its constants
// say (the parameters say nothing and the silent items nothing), and
// with nothing said it fails unless it allows empty text.
enum class Without_texts : unsigned char { unknown, silent, fails };

Without_texts run_without_texts(const Text_generator* generator, std::size_t depth)
{
  if (generator == nullptr || depth > 16)
    return Without_texts::unknown;
  // Only the classes themselves: one derived from them may word another
  // text.
  if (typeid(*generator) == typeid(String_paramater))
    return Without_texts::fails;
  if (typeid(*generator) == typeid(Constant_generator))
    return static_cast<const Constant_generator*>(generator)->get_text().empty()
               ? Without_texts::silent
               : Without_texts::unknown;
  bool allow = false;
  const std::vector<Text_generator_ptr>* items = group_items_of(generator, allow);
  if (items == nullptr)
    return Without_texts::unknown;
  const Without_texts cut = allow ? Without_texts::silent : Without_texts::fails;
  bool said = false;
  for (const Text_generator_ptr& item : *items) {
    const Text_generator* inner = item.get();
    if (inner != nullptr && typeid(*inner) == typeid(Constant_generator)) {
      said = said || !static_cast<const Constant_generator*>(inner)->get_text().empty();
      continue;
    }
    switch (run_without_texts(inner, depth + 1)) {
    case Without_texts::unknown:
      return Without_texts::unknown;
    case Without_texts::fails:
      return cut;
    case Without_texts::silent:
      break;
    }
  }
  return said ? Without_texts::unknown : cut;
}

} // namespace

Cross_names::Cross_names(Text_generator_ptr text)
    : m_text_generator(std::move(text)),
      m_silent_without_names(!Sequence_tree_form::active() &&
                             run_without_texts(m_text_generator.get(), 0) != Without_texts::unknown)
{
}

// Without an adjacencies evaluator or a road name key in the data, every
// junction returns before any way is read or any text run. With both, a
// names evaluator that names no adjacent edge on this data leaves every
// way's name as append_text_ emptied it: no junction reaches
// append_named_, and a template that says nothing without names
// (m_silent_without_names) is not run either. What is left out then is
// only the read of the junction's ways into the room's list, which its
// every reader empties first, at the record before a junction the
// result's recognizer found on the route.
bool Cross_names::silent_on_data(const Context& context) const
{
  const std::vector<int>& name_indexes = context.get_data().get_road_name_indexes();
  if (m_adjacencies.find(context) == Recognition_data::s_invalid_key_index || name_indexes.empty())
    return true;
  return m_silent_without_names &&
         !context.get_data().get_evaluator(name_indexes.front()).may_name_adjacent_edges();
}

void Cross_names::append_text_(const Context& context, std::string& result) const
{
  int junction = 0;
  // The road arrived on is the record before the junction's, so a
  // junction at the route's first record has none.
  if (!context.get_result().get_extra(Extra::junction_record, junction) || junction < 1)
    return;
  const Recognition_data& data = context.get_data();
  const int adjacencies_key = m_adjacencies.find(context);
  const std::vector<int>& name_indexes = data.get_road_name_indexes();
  if (adjacencies_key == Recognition_data::s_invalid_key_index || name_indexes.empty())
    return;
  const int name_key = name_indexes.front();
  // Read into the result room's list, whose storage serves every junction
  // of the route: a list of its own would be made and freed at each.
  // Emptied first: an evaluator that answers nothing here leaves it as it is.
  std::vector<std::int32_t>& ways = context.lend_ways_room();
  ways.clear();
  Values::edge(data, adjacencies_key, junction - 1, ways);
  // Most ways have no name, and most junctions none with a name: the ways
  // are asked for one, into one string, and only a junction with a named
  // way reads the roads arrived and left on.
  if (!ways.empty()) {
    const Recognition_data::Evaluator_base& names = data.get_evaluator(name_key);
    std::string name;
    for (std::size_t way = 0; way < ways.size(); ++way) {
      name.clear();
      names.get_adjacent_info(junction - 1, ways[way], name);
      if (!name.empty()) {
        append_named_(context, junction, name_key, way, name, result);
        return;
      }
    }
  }
  if (!m_silent_without_names)
    m_text_generator->generate(names_context(context), result);
}

void Cross_names::append_named_(const Context& context, int junction, int name_key,
                                std::size_t first, std::string& name, std::string& result) const
{
  const Recognition_result& recognition = context.get_result();
  const Recognition_data::Evaluator_base& names = context.get_data().get_evaluator(name_key);
  // Taken out while the names run (a text run may take it again).
  std::vector<std::int32_t> ways = context.take_ways_room();
  // The names of the roads arrived and left on. The result's other texts
  // read them too (its street names): the context reads each once. The
  // name arrived on is copied, as reading the other may reuse its place.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy by design, see above.
  const std::string arrived = context.get_edge_text(name_key, junction - 1);
  int left_on = junction;
  recognition.get_extra(Extra::road_record, left_on);
  const std::string& left = context.get_edge_text(name_key, left_on);
  std::vector<std::string> added;
  for (std::size_t way = first;;) {
    if (!name.empty() && name != arrived && name != left &&
        std::find(added.begin(), added.end(), name) == added.end())
      added.push_back(std::move(name));
    if (++way == ways.size())
      break;
    name.clear();
    names.get_adjacent_info(junction - 1, ways[way], name);
  }
  context.give_back_ways_room(std::move(ways));
  if (added.empty() && m_silent_without_names)
    return;
  Context nested = names_context(context);
  for (std::string& text : added)
    nested.add_additional_data(std::move(text));
  m_text_generator->generate(nested, result);
}

void String_paramater::append_text_(const Context& context, std::string& result) const
{
  if (m_index >= 0)
    context.append_additional_data(static_cast<unsigned>(m_index), result);
}

// The field's key is missing from the data, or the field is a junction's
// and its evaluator knows every junction of the route unnamed: every
// result is silent (and only notes it).
bool Attribute_token::silent_on_data(const Context& context) const
{
  const int key = m_key.find(context);
  if (key == Recognition_data::s_invalid_key_index)
    return true;
  return m_element_type == Element_type::junction &&
         !context.get_data().get_evaluator(key).may_name_junctions();
}

const std::string* Attribute_token::whole_edge_text(const Context& context) const
{
  if (m_element_type != Element_type::edge)
    return nullptr;
  const int key = m_key.find(context);
  if (key == Recognition_data::s_invalid_key_index)
    return nullptr;
  const Recognition_result& recognition = context.get_result();
  int record = recognition.from.record_index;
  recognition.get_extra(Extra::road_record, record);
  const std::string& text = context.get_edge_text(key, record);
  if (text.empty()) {
    note_silent(context);
    return &text;
  }
  return visible_ascii(text.front()) && visible_ascii(text.back()) ? &text : nullptr;
}

template <class Text>
void Attribute_token::word_(const Context& context, Text& result) const
{
  const Recognition_result& recognition = context.get_result();
  const Recognition_data& data = context.get_data();
  const int key = m_key.find(context);
  if (key == Recognition_data::s_invalid_key_index) {
    note_silent(context);
    return;
  }
  const std::size_t start = result.size();
  int record = recognition.from.record_index;
  recognition.get_extra(Extra::road_record, record);
  if (m_element_type == Element_type::edge) {
    // Read once for all of the result's texts that name the road, and
    // appended from there.
    append_trimmed(context.get_edge_text(key, record), result);
  } else if (m_element_type == Element_type::junction && record > 0 &&
             data.get_evaluator(key).may_name_junctions()) {
    // An evaluator that knows every junction of the route unnamed answers
    // the empty text, which is not asked for.
    std::string text;
    // At the route's last road the door or intersection is where it ends.
    if (recognition.get_extra(Extra::last_road_record, record))
      data.get_evaluator(key).get_to_junction_info(record, text);
    else
      data.get_evaluator(key).get_from_junction_info(record, text);
    append_trimmed(text, result);
  }
  if (result.size() == start)
    note_silent(context);
}

void Attribute_token::append_text_(const Context& context, std::string& result) const
{
  word_(context, result);
}

void Attribute_token::append_to_room(const Context& context, Text_room& room) const
{
  word_(context, room);
}

std::string Restriction_token::get_text_(const Context& context) const
{
  return Values::extra_or(context.get_result(), Extra::restriction_name, std::string());
}

std::string Landmark_name::get_text_(const Context& context) const
{
  return Values::extra_or(context.get_result(), Extra::landmark_name, std::string());
}

} // namespace Trevan
} // namespace Wexo_ostrel
