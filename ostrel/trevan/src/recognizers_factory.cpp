// The creators of the recognizers a style configures, one per recognizer
// type, each reading only the parameters its recognizer takes.
#include "recognizers_factory.h"

#include "enums_converter.h"
#include "maneuver_recognizers.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Parameter = Directions_configuration::Recognizer_parameter;
using Result_type = Recognition_result::Result_type;

// The text of a parameter, or null when the entry does not give it.
const std::string* parameter_of(const Directions_configuration::Recognizer& entry,
                                Parameter parameter)
{
  // A lookup with find keeps an absent parameter apart from one given with empty text: the first
  // yields null, the second a pointer to an empty string. The pointer refers into the entry
  // itself, so it holds only while the entry lives unchanged.
  const auto found = entry.parameters.find(parameter);
  return found == entry.parameters.end() ? nullptr : &found->second;
}

// A style's distance, in miles, in the network's length unit.
double to_network_length(double miles, Attribute_units_converter::Attribute_units units)
{
  // The unit is checked by this conversion, so a non-length unit throws only for entries that
  // reach it. The double turn creator reaches it even when its distance is the default.
  return Attribute_units_converter(true, miles).to(units);
}

std::uint32_t id_of(const Directions_configuration::Recognizer& entry)
{
  return Recognition_result::make_id(entry.id);
}

} // namespace

// A recognizer type becomes available through its row here; create passes over a type that has
// none. A new creator must have the Creator signature, even if it ignores the data or the units.
// Some pairs can't be guessed from the type's name: eRTComplex makes the double turn recognizer
// and eRTAreaPassage the door transition one.
Recognizers_factory::Recognizers_factory()
{
  using Type = Directions_configuration::Recognizer_type;
  m_creators = {
      {Type::eRTStop, &Recognizers_factory::create_stop_recognizer_},
      {Type::eRTDepart, &Recognizers_factory::create_depart_recognizer_},
      {Type::eRTSimple, &Recognizers_factory::create_simple_recognizer_},
      {Type::eRTSequence, &Recognizers_factory::create_sequence_recognizer_},
      {Type::eRTFork, &Recognizers_factory::create_fork_recognizer_},
      {Type::eRTUTurn, &Recognizers_factory::create_uturn_recognizer_},
      {Type::eRTEvent, &Recognizers_factory::create_event_recognizer_},
      {Type::eRTRestrictionViolation, &Recognizers_factory::create_restriction_recognizer_},
      {Type::eRTComplex, &Recognizers_factory::create_double_turn_recognizer_},
      {Type::eRTAreaPassage, &Recognizers_factory::create_door_transition_recognizer_},
      {Type::eRTElevation, &Recognizers_factory::create_elevation_recognizer_},
      {Type::eRTTurningArc, &Recognizers_factory::create_turning_arc_recognizer_},
      {Type::eRTTimeZone, &Recognizers_factory::create_time_zone_recognizer_}};
}

// Skipped entries leave no gap, so positions in the result need not match positions in entries.
// With a stop, a fork lacking FactIntersection and a depart, the result holds two pairs and the
// depart sits at index 1, not 2. That is why each recognizer travels with its type.
Recognizers_factory::Recognizers Recognizers_factory::create(const std::vector<Config>& entries,
                                                             const Recognition_data& data,
                                                             Attribute_units units) const
{
  Recognizers recognizers;
  recognizers.reserve(entries.size());
  for (const Config& entry : entries) {
    const auto creator = m_creators.find(entry.type);
    if (creator == m_creators.end())
      continue;
    // The table holds pointers to member functions, so the call needs this object, and the
    // parentheses because a call binds tighter than ->*. An exception from a creator leaves
    // through here and destroys the recognizers made so far.
    std::shared_ptr<Maneuver_recognizer> recognizer =
        (this->*(creator->second))(entry, data, units);
    // Null is how a creator declines an incomplete entry; dropping it here means callers never
    // meet a null recognizer in the list.
    if (recognizer)
      recognizers.emplace_back(entry.type, std::move(recognizer));
  }
  return recognizers;
}

// Text after the number is ignored: " +2.5 mi" loses its space and plus, and from_chars stops
// behind 2.5. A result of 0.0 can mean a written zero or unreadable text, and callers can't tell
// which.
double Recognizers_factory::read_number(const std::string& text)
{
  const char* begin = text.data();
  const char* const end = begin + text.size();
  // The cast matters because isspace is undefined for negative values other than EOF, which a
  // plain char may hold for bytes above 127.
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin)) != 0)
    ++begin;
  // from_chars reads no sign of its own but a minus; a plus is a sign too.
  if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
    ++begin;
  // Digits or a point must follow: from_chars would also read "inf" and
  // "nan", which are no decimal numbers.
  const char* digits = begin != end && *begin == '-' ? begin + 1 : begin;
  // The end test comes first so that an empty text or a lone "-" is not read past its end. "+-3"
  // fails here, since its plus was not skipped, and so does "-inf", whose character after the
  // minus is a letter; ".5" passes.
  if (digits == end || (std::isdigit(static_cast<unsigned char>(*digits)) == 0 && *digits != '.'))
    return 0.0;
  // Fixed or scientific, "." whatever the global locale says.
  double value = 0.0;
  // An error here is a point without digits, or a number too large or too small for a double, such
  // as "1e400"; both give 0.0. An exponent within range is read, so "4e-2" gives 0.04.
  if (std::from_chars(begin, end, value, std::chars_format::general).ec != std::errc())
    return 0.0;
  return value;
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_stop_recognizer_(const Config& entry, const Recognition_data&,
                                             Attribute_units) const
{
  return std::make_shared<Stop_recognizer>(id_of(entry));
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_depart_recognizer_(const Config& entry, const Recognition_data&,
                                               Attribute_units units) const
{
  // Nothing is required here, so a depart entry always yields a recognizer. The toward threshold
  // counts only along with the connection road fact; given alone it is ignored and stays 0.0.
  // Without a threshold no conversion takes place, so any unit is accepted.
  std::string fact_name;
  double threshold = 0.0;
  if (const std::string* fact = parameter_of(entry, Parameter::FactConnectionRoad)) {
    fact_name = *fact;
    if (const std::string* toward = parameter_of(entry, Parameter::DepartTowardThreshold))
      threshold = to_network_length(read_number(*toward), units);
  }
  return std::make_shared<Depart_recognizer>(id_of(entry), fact_name, threshold);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_simple_recognizer_(const Config& entry, const Recognition_data& data,
                                               Attribute_units) const
{
  // An empty rule declines the entry, where the double turn creator throws for the same lack.
  if (entry.rule.empty())
    return nullptr;
  // Simple and event entries share this class and the same evaluators; just the result type passed
  // last tells their results apart.
  return std::make_shared<Rule_based_recognizer>(id_of(entry), entry.rule, data.get_evaluators(),
                                                 Result_type::maneuver);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_event_recognizer_(const Config& entry, const Recognition_data& data,
                                              Attribute_units) const
{
  if (entry.rule.empty())
    return nullptr;
  return std::make_shared<Rule_based_recognizer>(id_of(entry), entry.rule, data.get_evaluators(),
                                                 Result_type::event);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_sequence_recognizer_(const Config& entry, const Recognition_data&,
                                                 Attribute_units) const
{
  const std::string* name = parameter_of(entry, Parameter::ClassValue);
  Recognition_data::Road_class road_class{};
  // The null test must come first, as the name is dereferenced next. A class name the converter
  // does not know is treated like a missing one: the entry is dropped without a message.
  if (name == nullptr || !Enums_converter::convert(*name, road_class))
    return nullptr;
  return std::make_shared<Sequence_recognizer>(id_of(entry), road_class);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_fork_recognizer_(const Config& entry, const Recognition_data&,
                                             Attribute_units) const
{
  const std::string* fact = parameter_of(entry, Parameter::FactIntersection);
  // Only absence declines the entry; a fact given with empty text is passed on as it is.
  if (fact == nullptr)
    return nullptr;
  return std::make_shared<Fork_recognizer>(id_of(entry), *fact);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_uturn_recognizer_(const Config& entry, const Recognition_data&,
                                              Attribute_units units) const
{
  const std::string* fact = parameter_of(entry, Parameter::FactClassChange);
  const std::string* connection = parameter_of(entry, Parameter::ConnectionThreshold);
  const std::string* roundabout = parameter_of(entry, Parameter::RoundaboutThreshold);
  // All three parameters are checked before any distance is converted, so an incomplete entry is
  // dropped quietly even when the unit would make the conversion throw. A threshold that is
  // present but unreadable does not decline the entry; it counts as 0.0.
  if (fact == nullptr || connection == nullptr || roundabout == nullptr)
    return nullptr;
  const double connection_threshold = to_network_length(read_number(*connection), units);
  const double roundabout_threshold = to_network_length(read_number(*roundabout), units);
  return std::make_shared<UTurn_recognizer>(id_of(entry), connection_threshold,
                                            roundabout_threshold, *fact);
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_restriction_recognizer_(const Config& entry, const Recognition_data&,
                                                    Attribute_units) const
{
  return std::make_shared<Restriction_recognizer>(id_of(entry));
}

std::shared_ptr<Maneuver_recognizer> Recognizers_factory::create_double_turn_recognizer_(
    const Config& entry, const Recognition_data& data, Attribute_units units) const
{
  // Two turns within a few hundred feet read as one maneuver by default.
  constexpr double default_threshold_miles = 0.04;
  const std::string* distance = parameter_of(entry, Parameter::DistanceThreshold);
  // The default, about 211 feet, applies only when the parameter is absent. Text that can't be
  // read gives 0.0 miles instead.
  const double miles = distance != nullptr ? read_number(*distance) : default_threshold_miles;
  const std::string* origin = parameter_of(entry, Parameter::Origin);
  // Unlike the other creators' null, this exception ends the whole create call. Origin is tested
  // before the rule, so an entry lacking both reports Origin, and both tests precede the
  // conversion, so they win over an unsupported unit.
  if (origin == nullptr)
    throw std::runtime_error("Origin parameter was not found");
  if (entry.rule.empty())
    throw std::runtime_error("Recognizer rule is empty");
  const double threshold = to_network_length(miles, units);
  return std::make_shared<Double_turn_recognizer>(id_of(entry), threshold, *origin, entry.rule,
                                                  data.get_evaluators());
}

std::shared_ptr<Maneuver_recognizer> Recognizers_factory::create_door_transition_recognizer_(
    const Config& entry, const Recognition_data&, Attribute_units) const
{
  // The attribute is optional: without it the recognizer is still made, with an empty name.
  const std::string* attribute = parameter_of(entry, Parameter::BuildingNameAttribute);
  return std::make_shared<Door_transition_recognizer>(id_of(entry),
                                                      attribute != nullptr ? *attribute : "");
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_elevation_recognizer_(const Config& entry, const Recognition_data&,
                                                  Attribute_units) const
{
  return std::make_shared<Elevation_recognizer>(id_of(entry));
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_turning_arc_recognizer_(const Config& entry, const Recognition_data&,
                                                    Attribute_units) const
{
  return std::make_shared<Turning_arc_recognizer>(id_of(entry));
}

std::shared_ptr<Maneuver_recognizer>
Recognizers_factory::create_time_zone_recognizer_(const Config& entry, const Recognition_data&,
                                                  Attribute_units) const
{
  return std::make_shared<Time_zone_recognizer>(id_of(entry));
}

} // namespace Trevan
} // namespace Wexo_ostrel
