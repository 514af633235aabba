// The name tables of the directions enumerations and the lookups over them.
//
// A table is a short list in a fixed order (32 entries at most): where two
// names share a value, the first is the value's name.
#include "enums_converter.h"

#include "directions_configuration.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

namespace Config = Directions_configuration;

// A name table in table order, with a small open-addressing index over
// its names: a name is found by a hash of its length and three of its
// letters and one comparison, which costs less than hashing the whole
// name. A name met twice is indexed at its first entry, so the first
// entry of a name wins as in a scan; values are looked up by a scan.
template <class E>
class Table {
public:
  using Entry = std::pair<std::string, E>;

  // Copies the list in its given order, then indexes each name by its position. slots_ is already
  // all zero when the body runs, because its member initializer runs before it. Nothing changes
  // the table after construction, so a pointer into entries_ stays valid as long as the table
  // does.
  Table(std::initializer_list<Entry> entries) : entries_(entries)
  {
    // With at most 32 names in 128 slots at least 96 slots stay zero, so every probe loop below
    // and in find() meets an empty slot and ends. The check compares two constants and does not
    // look at entries_.size(), so whoever adds a 33rd entry to a table has to raise the 32 here as
    // well.
    static_assert(slot_count > 2 * 32, "the index stays sparse for the largest table");
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t slot = hash_(entries_[i].first);
      // Linear probing: a slot taken by another name sends the search to the next one, and the
      // mask wraps 127 + 1 back to 0. The loop stops at an empty slot or at a slot that already
      // holds this same name.
      for (; slots_[slot] != 0; slot = (slot + 1) & (slot_count - 1))
        if (entries_[slots_[slot] - 1].first == entries_[i].first)
          break;
      // A slot that is still filled here belongs to an earlier entry of the same name and is left
      // alone. The stored number is the position plus one, since 0 marks an empty slot; a
      // std::uint8_t therefore has room for 255 entries. A repeated name stays in entries_, where
      // the scan by value still sees it.
      if (slots_[slot] == 0)
        slots_[slot] = static_cast<std::uint8_t>(i + 1);
    }
  }

  // Returns the entry with exactly this name, or null. The comparison is byte by byte, so case
  // counts and a prefix of a name is not a match. The pointer refers into the table itself and is
  // not to be freed.
  const Entry* find(const std::string& name) const
  {
    // Follows the same probe path as the constructor. Entries are not removed, so an indexed name
    // lies before the first empty slot on its path, and reaching a zero slot proves the name
    // absent.
    for (std::size_t slot = hash_(name); slots_[slot] != 0; slot = (slot + 1) & (slot_count - 1)) {
      const Entry& entry = entries_[slots_[slot] - 1];
      // Different names can share a hash or sit on one probe path, so the full text decides. The
      // sizes are compared first, which keeps memcmp within both strings.
      if (entry.first.size() == name.size() &&
          std::memcmp(entry.first.data(), name.data(), name.size()) == 0)
        return &entry;
    }
    return nullptr;
  }

  // The entries in table order, repeated values included. find_name() relies on that order to
  // choose among names that share a value.
  const std::vector<Entry>& entries() const { return entries_; }

private:
  // Must stay a power of two: slot_count - 1 serves as a bit mask in place of a modulo, both in
  // hash_() and when a probe wraps.
  static constexpr std::size_t slot_count = 128;

  // Many names share a prefix ("wexoDMT..."): the length, the last letter
  // and two inner letters tell them apart.
  static std::size_t hash_(const std::string& name)
  {
    // Worked example: "Stop" has size 4 and takes the letters at 3, 2 and 3 ('p', 'o', 'p'). h
    // goes 4, 636, 83427, 10929049; the last line combines its low seven bits, 25, with those of h
    // >> 7, which are 7, giving slot 30.
    const std::size_t size = name.size();
    std::size_t h = size;
    // For an empty name size - 1 would wrap round to a huge index, so no letter is read and the
    // hash is 0. For any other size the three indexes lie below size; a one-letter name reads its
    // letter three times.
    if (size != 0) {
      // Read as unsigned so that a byte above 127 adds the same positive amount whether or not
      // plain char is signed on the platform.
      const auto* text = reinterpret_cast<const unsigned char*>(name.data());
      h = h * 131 + text[size - 1];
      h = h * 131 + text[size / 2];
      h = h * 131 + text[(size * 3) / 4];
    }
    // Folds higher bits into the low seven before masking, so that the slot depends on more of h
    // than its last bits.
    return (h ^ (h >> 7)) & (slot_count - 1);
  }

  // Not to be reordered once the index is built: slots_ holds positions in this vector, and the
  // order also decides which name a shared value gets.
  std::vector<Entry> entries_;
  // 0 for an empty slot, otherwise the position in entries_ plus one. The braces matter: without
  // them the array would start with indeterminate values and the constructor would take them for
  // used slots.
  std::array<std::uint8_t, slot_count> slots_{};
};

// Looks a name up through the index. On a miss it returns false and leaves value as the caller set
// it, so a default assigned beforehand survives an unknown name.
template <class E>
bool find_value(const Table<E>& table, const std::string& name, E& value)
{
  const auto* entry = table.find(name);
  if (entry == nullptr)
    return false;
  value = entry->second;
  return true;
}

// Scans from the front and takes the first entry with the value, so moving a row in a table with
// shared values can change the name written out. A value without an entry gives false and leaves
// name untouched.
template <class E>
bool find_name(const Table<E>& table, E value, std::string& name)
{
  for (const auto& entry : table.entries()) {
    if (entry.second == value) {
      name = entry.first;
      return true;
    }
  }
  return false;
}

// One name table per enumeration, and the value-to-name table where it
// differs from it.
template <class E>
const Table<E>& names();
// Unless specialized, writing uses the same table as reading. The specializations for String_type
// and Feed further down replace it; they have to be declared before convert() is instantiated for
// those types.
template <class E>
const Table<E>& value_names()
{
  // names() has no general definition, so an enumeration needs its own specialization before it
  // can be converted in either direction.
  return names<E>();
}

using Road_class = Recognition_data::Road_class;
template <>
const Table<Road_class>& names<Road_class>()
{
  // Built on the first call and kept until the program ends, so later calls only return the
  // reference. The language runs this initialization once even when several threads make the first
  // call together. The other tables here are built the same way.
  static const Table<Road_class> table{{"wexoRCUnknown", Road_class::unknown},
                                       {"wexoRCStreet", Road_class::street},
                                       {"wexoRCHighway", Road_class::highway},
                                       {"wexoRCRamp", Road_class::ramp},
                                       {"wexoRCFerry", Road_class::ferry},
                                       {"wexoRCRoundabout", Road_class::roundabout},
                                       {"wexoRCMajorRoad", Road_class::major_road},
                                       {"wexoRCWalkway", Road_class::walkway},
                                       {"wexoRCTurningArc", Road_class::turning_arc},
                                       {"wexoRCStairs", Road_class::stairs},
                                       {"wexoRCEscalator", Road_class::escalator},
                                       {"wexoRCElevator", Road_class::elevator},
                                       {"wexoRCPedestrianRamp", Road_class::pedestrian_ramp}};
  return table;
}

using Source_type = Recognition_data::Source_type;
template <>
const Table<Source_type>& names<Source_type>()
{
  // Reading only: the end of the file instantiates no value-to-name conversion for Source_type,
  // and none for Road_class above.
  static const Table<Source_type> table{{"eSTUnknown", Source_type::unknown},
                                        {"eSTStreets", Source_type::streets},
                                        {"eSTWalkways", Source_type::walkways},
                                        {"eSTElevations", Source_type::elevations}};
  return table;
}

using Maneuver = Route_result::Direction_maneuver_type;
template <>
const Table<Maneuver>& names<Maneuver>()
{
  // The largest table, with exactly 32 entries, the limit the index check is written for. Each
  // value occurs once, so a maneuver that is read and written back keeps its name.
  static const Table<Maneuver> table{{"", Maneuver::unknown},
                                     {"wexoDMTStop", Maneuver::stop},
                                     {"wexoDMTStraight", Maneuver::straight},
                                     {"wexoDMTBearLeft", Maneuver::bear_left},
                                     {"wexoDMTBearRight", Maneuver::bear_right},
                                     {"wexoDMTTurnLeft", Maneuver::turn_left},
                                     {"wexoDMTTurnRight", Maneuver::turn_right},
                                     {"wexoDMTSharpLeft", Maneuver::sharp_left},
                                     {"wexoDMTSharpRight", Maneuver::sharp_right},
                                     {"wexoDMTUTurn", Maneuver::uturn},
                                     {"wexoDMTFerry", Maneuver::ferry},
                                     {"wexoDMTRoundabout", Maneuver::roundabout},
                                     {"wexoDMTHighwayMerge", Maneuver::highway_merge},
                                     {"wexoDMTHighwayExit", Maneuver::highway_exit},
                                     {"wexoDMTHighwayChange", Maneuver::highway_change},
                                     {"wexoDMTForkCenter", Maneuver::fork_center},
                                     {"wexoDMTForkLeft", Maneuver::fork_left},
                                     {"wexoDMTForkRight", Maneuver::fork_right},
                                     {"wexoDMTDepart", Maneuver::depart},
                                     {"wexoDMTTripItem", Maneuver::trip_item},
                                     {"wexoDMTEndOfFerry", Maneuver::end_of_ferry},
                                     {"wexoDMTRampRight", Maneuver::ramp_right},
                                     {"wexoDMTRampLeft", Maneuver::ramp_left},
                                     {"wexoDMTTurnLeftRight", Maneuver::turn_left_right},
                                     {"wexoDMTTurnRightLeft", Maneuver::turn_right_left},
                                     {"wexoDMTTurnLeftLeft", Maneuver::turn_left_left},
                                     {"wexoDMTTurnRightRight", Maneuver::turn_right_right},
                                     {"wexoDMTPedestrianRamp", Maneuver::pedestrian_ramp},
                                     {"wexoDMTElevator", Maneuver::elevator},
                                     {"wexoDMTEscalator", Maneuver::escalator},
                                     {"wexoDMTStairs", Maneuver::stairs},
                                     {"wexoDMTPassage", Maneuver::passage}};
  return table;
}

using String_type = Route_result::Direction_string_type;
// Reading loses detail here: 19 names lead to 15 values. "FullTime" reads as String_type::time and
// is written back as "Time", while "RestBreak" reads as String_type::general and cannot be written
// back at all.
template <>
const Table<String_type>& names<String_type>()
{
  // Several names read into one kind of text: the break and day texts are
  // general texts, "General" is the summary's drive text, "FullTime" a time.
  static const Table<String_type> table{{"Drive", String_type::summary},
                                        {"Length", String_type::length},
                                        {"Time", String_type::time},
                                        {"ETA", String_type::estimated_arrival_time},
                                        {"CumulLength", String_type::cumulative_length},
                                        {"Branch", String_type::branch},
                                        {"Toward", String_type::toward},
                                        {"CrossStreet", String_type::cross_street},
                                        {"Exit", String_type::exit},
                                        {"Street", String_type::street_name},
                                        {"AltNames", String_type::alternative_name},
                                        {"DayEnd", String_type::general},
                                        {"RestBreak", String_type::general},
                                        {"AfterBreak", String_type::general},
                                        {"General", String_type::summary},
                                        {"StayTime", String_type::service_time},
                                        {"FullTime", String_type::time},
                                        {"WaitTime", String_type::wait_time},
                                        {"ViolationTime", String_type::violation_time}};
  return table;
}
// Needed because a scan of the reading table would answer "DayEnd" for every general text; with
// this table convert() returns false instead. A new name that is to be written back must be
// entered in both tables.
template <>
const Table<String_type>& value_names<String_type>()
{
  // Without the names that share a value with another kind's name, so that
  // general texts, depart, arrive and time windows have no name.
  static const Table<String_type> table{{"Drive", String_type::summary},
                                        {"Length", String_type::length},
                                        {"Time", String_type::time},
                                        {"ETA", String_type::estimated_arrival_time},
                                        {"CumulLength", String_type::cumulative_length},
                                        {"Branch", String_type::branch},
                                        {"Toward", String_type::toward},
                                        {"CrossStreet", String_type::cross_street},
                                        {"Exit", String_type::exit},
                                        {"Street", String_type::street_name},
                                        {"AltNames", String_type::alternative_name},
                                        {"StayTime", String_type::service_time},
                                        {"WaitTime", String_type::wait_time},
                                        {"ViolationTime", String_type::violation_time}};
  return table;
}

using Units = Config::Attribute_units;
// "Yard" and "Second" are found like the other names, so convert() returns true for them while the
// target becomes Units::unknown. A true result therefore does not tell the caller that the unit is
// a known one.
template <>
const Table<Units>& names<Units>()
{
  // Yard and Second have no unit of the network of their own: both are
  // the unknown unit, which writes back as "Yard".
  static const Table<Units> table{
      {"Mile", Units::miles},    {"Kilometer", Units::kilometers},
      {"Meter", Units::meters},  {"Foot", Units::feet},
      {"Yard", Units::unknown},  {"NauticalMile", Units::nautical_miles},
      {"Second", Units::unknown}};
  return table;
}

using Fork_side = Recognition_result::Fork_side;
template <>
const Table<Fork_side>& names<Fork_side>()
{
  // From here through System_key the tables serve reading only. A caller that wants one of these
  // values as text needs the two-way macro for that type at the end of the file.
  static const Table<Fork_side> table{{"eCVTForkSideCenter", Fork_side::center},
                                      {"eCVTForkSideLeft", Fork_side::left},
                                      {"eCVTForkSideRight", Fork_side::right}};
  return table;
}

using Course = Recognition_result::Elevation_course;
template <>
const Table<Course>& names<Course>()
{
  static const Table<Course> table{{"eECUp", Course::up}, {"eECDown", Course::down}};
  return table;
}

using Door = Recognition_result::Door_transition_type;
template <>
const Table<Door>& names<Door>()
{
  static const Table<Door> table{
      {"eDTTEnter", Door::enter}, {"eDTTExit", Door::exit}, {"eDTTPass", Door::pass}};
  return table;
}

using Landmark_position = Recognition_result::Landmark_position;
template <>
const Table<Landmark_position>& names<Landmark_position>()
{
  // The names must match in full, prefix included: "SideLeft" alone is not found here, though it
  // is a name in the Resource_key table.
  static const Table<Landmark_position> table{
      {"eCVTLandmarkSideLeft", Landmark_position::side_left},
      {"eCVTLandmarkSideRight", Landmark_position::side_right},
      {"eCVTLandmarkFarCornerLeft", Landmark_position::far_corner_left},
      {"eCVTLandmarkFarCornerRight", Landmark_position::far_corner_right},
      {"eCVTLandmarkNearCornerLeft", Landmark_position::near_corner_left},
      {"eCVTLandmarkNearCornerRight", Landmark_position::near_corner_right}};
  return table;
}

using Stop_type = Recognition_result::Stop_type;
template <>
const Table<Stop_type>& names<Stop_type>()
{
  // Names need to be unique only within one table, since the target type selects the table. These
  // short words can therefore recur elsewhere without a clash.
  static const Table<Stop_type> table{{"Depart", Stop_type::depart},
                                      {"Arrive", Stop_type::arrive},
                                      {"Header", Stop_type::header},
                                      {"Footer", Stop_type::footer}};
  return table;
}

using Department = Recognition_result::Department_type;
template <>
const Table<Department>& names<Department>()
{
  // The text and the enumerator differ for the second entry: continue is a C++ keyword and cannot
  // name an enumerator. The text is what documents are matched against, so it is not to be changed
  // to follow the enumerator.
  static const Table<Department> table{{"Start", Department::start},
                                       {"Continue", Department::continuation}};
  return table;
}

using Origin = Config::Origin_type;
template <>
const Table<Origin>& names<Origin>()
{
  // Origin::eOTNamed has no row, because convert() assigns it when a text misses this table. A new
  // fixed origin must be added here, or its name would be taken for that of a recognition result.
  static const Table<Origin> table{{"eOTBegin", Origin::eOTBegin}, {"eOTEnd", Origin::eOTEnd}};
  return table;
}

using Position = Config::Position_type;
template <>
const Table<Position>& names<Position>()
{
  static const Table<Position> table{{"ePTCurrent", Position::ePTCurrent},
                                     {"ePTPrevious", Position::ePTPrevious}};
  return table;
}

using System_key = Config::System_key;
template <>
const Table<System_key>& names<System_key>()
{
  static const Table<System_key> table{{"eSKTDepartment", System_key::eSKTDepartment},
                                       {"eSKTDestination", System_key::eSKTDestination},
                                       {"eSKTDoorPosition", System_key::eSKTDoorPosition}};
  return table;
}

using Token_type = Config::Token_type;
template <>
const Table<Token_type>& names<Token_type>()
{
  // From here to the last table each type is converted both ways. Apart from Feed, which has a
  // table of its own for writing, they use one table for both directions, and as no value occurs
  // twice in any of them, a name that is read comes back unchanged.
  static const Table<Token_type> table{{"eTTPosition", Token_type::eTTPosition},
                                       {"eTTSector", Token_type::eTTSector},
                                       {"eTTSelect", Token_type::eTTSelect},
                                       {"eTTSystem", Token_type::eTTSystem}};
  return table;
}

using Feed = Config::Token_feed_type;
template <>
const Table<Feed>& names<Feed>()
{
  // A new feed type belongs in this table and in the writing table below. Entered only here, it
  // could be read, but converting it back to text would return false.
  static const Table<Feed> table{{"eTFTAzimuth", Feed::eTFTAzimuth},
                                 {"eTFTClassValue", Feed::eTFTClassValue},
                                 {"eTFTDoorTransition", Feed::eTFTDoorTransition},
                                 {"eTFTElevationCourse", Feed::eTFTElevationCourse},
                                 {"eTFTForkSide", Feed::eTFTForkSide},
                                 {"eTFTLandmarkPosition", Feed::eTFTLandmarkPosition},
                                 {"eTFTTurnAngle", Feed::eTFTTurnAngle}};
  return table;
}
template <>
const Table<Feed>& value_names<Feed>()
{
  // The same seven pairs as in the reading table, in another order. Each value occurs once, so the
  // order does not affect the result, only how many entries the scan passes: eTFTTurnAngle is
  // found second here and would be seventh there.
  static const Table<Feed> table{{"eTFTAzimuth", Feed::eTFTAzimuth},
                                 {"eTFTTurnAngle", Feed::eTFTTurnAngle},
                                 {"eTFTForkSide", Feed::eTFTForkSide},
                                 {"eTFTLandmarkPosition", Feed::eTFTLandmarkPosition},
                                 {"eTFTClassValue", Feed::eTFTClassValue},
                                 {"eTFTDoorTransition", Feed::eTFTDoorTransition},
                                 {"eTFTElevationCourse", Feed::eTFTElevationCourse}};
  return table;
}

using Sector_type = Config::Sector_type;
template <>
const Table<Sector_type>& names<Sector_type>()
{
  static const Table<Sector_type> table{{"eSSTRange", Sector_type::eSSTRange},
                                        {"eSSTNone", Sector_type::eSSTNone},
                                        {"eSSTOther", Sector_type::eSSTOther}};
  return table;
}

using Parameter = Config::Token_parameter_type;
template <>
const Table<Parameter>& names<Parameter>()
{
  // "Origin" is also a name in the Recognizer_parameter table. The two do not interfere, because
  // the type of the caller's target decides which table is searched.
  static const Table<Parameter> table{{"SignIDAttribute", Parameter::SignIDAttribute},
                                      {"ElementType", Parameter::ElementType},
                                      {"Origin", Parameter::Origin},
                                      {"Position", Parameter::Position},
                                      {"SignID", Parameter::SignID},
                                      {"SystemKey", Parameter::SystemKey},
                                      {"Threshold", Parameter::Threshold}};
  return table;
}

using Resource_key = Config::Token_resource_key;
template <>
const Table<Resource_key>& names<Resource_key>()
{
  static const Table<Resource_key> table{{"", Resource_key::Empty},
                                         {"BelowThreshold", Resource_key::BelowThreshold},
                                         {"SideLeft", Resource_key::SideLeft},
                                         {"SideRight", Resource_key::SideRight},
                                         {"Standard", Resource_key::Standard}};
  return table;
}

using Action = Config::Conflict_resolve_action;
template <>
const Table<Action>& names<Action>()
{
  // Several names begin with another whole name, as eCATMergeBeginning does with eCATMerge.
  // Neither is found in place of the other, since find() compares the length before the text.
  static const Table<Action> table{{"eCATAbsorb", Action::eCATAbsorb},
                                   {"eCATExtend", Action::eCATExtend},
                                   {"eCATMerge", Action::eCATMerge},
                                   {"eCATMergeBeginning", Action::eCATMergeBeginning},
                                   {"eCATMergeEnding", Action::eCATMergeEnding},
                                   {"eCATReplacePrimary", Action::eCATReplacePrimary},
                                   {"eCATReplaceSecondary", Action::eCATReplaceSecondary},
                                   {"eCATRestrict", Action::eCATRestrict},
                                   {"eCATRestrictBeginning", Action::eCATRestrictBeginning},
                                   {"eCATRestrictContinuation", Action::eCATRestrictContinuation}};
  return table;
}

using Evaluator_type = Config::Evaluator_type;
template <>
const Table<Evaluator_type>& names<Evaluator_type>()
{
  static const Table<Evaluator_type> table{{"eETMultiple", Evaluator_type::eETMultiple},
                                           {"eETSingle", Evaluator_type::eETSingle}};
  return table;
}

using Instruction = Config::Instruction_type;
template <>
const Table<Instruction>& names<Instruction>()
{
  // The quoted text is what is read and written, the enumerator only its value in the program.
  // Renaming an enumerator leaves documents readable; changing the text does not.
  static const Table<Instruction> table{
      {"eITArrive", Instruction::eITArrive}, {"eITComplex", Instruction::eITComplex},
      {"eITDepart", Instruction::eITDepart}, {"eITElevation", Instruction::eITElevation},
      {"eITEvent", Instruction::eITEvent},   {"eITFerry", Instruction::eITFerry},
      {"eITFooter", Instruction::eITFooter}, {"eITFork", Instruction::eITFork},
      {"eITHeader", Instruction::eITHeader}, {"eITPassage", Instruction::eITPassage},
      {"eITRamp", Instruction::eITRamp},     {"eITRoundabout", Instruction::eITRoundabout},
      {"eITTurn", Instruction::eITTurn},     {"eITUTurn", Instruction::eITUTurn}};
  return table;
}

using Recognizer = Config::Recognizer_type;
template <>
const Table<Recognizer>& names<Recognizer>()
{
  static const Table<Recognizer> table{
      {"eRTAreaPassage", Recognizer::eRTAreaPassage},
      {"eRTComplex", Recognizer::eRTComplex},
      {"eRTDepart", Recognizer::eRTDepart},
      {"eRTElevation", Recognizer::eRTElevation},
      {"eRTEvent", Recognizer::eRTEvent},
      {"eRTFork", Recognizer::eRTFork},
      {"eRTRestrictionViolation", Recognizer::eRTRestrictionViolation},
      {"eRTSequence", Recognizer::eRTSequence},
      {"eRTSimple", Recognizer::eRTSimple},
      {"eRTStop", Recognizer::eRTStop},
      {"eRTTimeZone", Recognizer::eRTTimeZone},
      {"eRTTurningArc", Recognizer::eRTTurningArc},
      {"eRTUTurn", Recognizer::eRTUTurn}};
  return table;
}

using Recognizer_parameter = Config::Recognizer_parameter;
template <>
const Table<Recognizer_parameter>& names<Recognizer_parameter>()
{
  // A parameter name without a row here makes convert() return false and leaves the target
  // unchanged, so a new parameter needs its row before it can be read from text.
  static const Table<Recognizer_parameter> table{
      {"BuildingNameAttribute", Recognizer_parameter::BuildingNameAttribute},
      {"FactClassChange", Recognizer_parameter::FactClassChange},
      {"ClassValue", Recognizer_parameter::ClassValue},
      {"ClosePointsThreshold", Recognizer_parameter::ClosePointsThreshold},
      {"FactConnectionRoad", Recognizer_parameter::FactConnectionRoad},
      {"ConnectionThreshold", Recognizer_parameter::ConnectionThreshold},
      {"DepartTowardThreshold", Recognizer_parameter::DepartTowardThreshold},
      {"DistanceThreshold", Recognizer_parameter::DistanceThreshold},
      {"FactIntersection", Recognizer_parameter::FactIntersection},
      {"Origin", Recognizer_parameter::Origin},
      {"RoundaboutThreshold", Recognizer_parameter::RoundaboutThreshold}};
  return table;
}

using Unit_style = Config::Unit_style_type;
template <>
const Table<Unit_style>& names<Unit_style>()
{
  static const Table<Unit_style> table{{"Neutral", Unit_style::Neutral},
                                       {"Plural", Unit_style::Plural},
                                       {"Singular", Unit_style::Singular}};
  return table;
}

using Group_type = Config::Output_group_type;
template <>
const Table<Group_type>& names<Group_type>()
{
  static const Table<Group_type> table{{"Summary", Group_type::Summary},
                                       {"Maneuver", Group_type::Maneuver},
                                       {"Stop", Group_type::Stop}};
  return table;
}

using Landmark_type = Config::Landmark_recognizer_type;
template <>
const Table<Landmark_type>& names<Landmark_type>()
{
  static const Table<Landmark_type> table{{"eLRTGuidance", Landmark_type::eLRTGuidance},
                                          {"eLRTPassage", Landmark_type::eLRTPassage}};
  return table;
}

using Attribute_origin = Config::Attribute_origin_type;
template <>
const Table<Attribute_origin>& names<Attribute_origin>()
{
  // These names are in lower case, unlike those of the other tables, and the match is
  // case-sensitive: "network" is found, "Network" is not.
  static const Table<Attribute_origin> table{{"", Attribute_origin::None},
                                             {"network", Attribute_origin::network},
                                             {"source", Attribute_origin::source}};
  return table;
}

} // namespace

// One template for both directions: a std::string source is looked up as a name, any other source
// is taken as an enumeration value to be named. Apart from Origin, a failed lookup returns false
// and leaves target as it was, so callers have to check the result or set a default first.
template <class Source, class Target>
bool Enums_converter::convert(const Source& source, Target& target)
{
  // The choice has to be made at compile time. With a plain if, both branches would be compiled
  // for every pair of types, and the lookup by name would not compile with an enumeration as its
  // source.
  if constexpr (std::is_same_v<Source, std::string>) {
    // Origin is the one target for which reading cannot fail. "eOTBegin" and "eOTEnd" give their
    // own values; a text such as "eOTbegin", with one letter in the wrong case, becomes eOTNamed
    // without an error. The enumeration does not hold the text, so the caller must keep it to know
    // which result is named.
    if constexpr (std::is_same_v<Target, Origin>) {
      // Any other text names a recognition result to start from.
      if (!find_value(names<Origin>(), source, target))
        target = Origin::eOTNamed;
      return true;
    } else {
      return find_value(names<Target>(), source, target);
    }
  } else {
    // Goes through value_names() rather than names(), so that String_type::general yields false
    // here although three names read into it.
    return find_name(value_names<Source>(), source, target);
  }
}

// Name to value, for every enumeration.
#define GAVLIN_NAME_TO_VALUE(E) template bool Enums_converter::convert(const std::string&, E&);
// Value to name, for those written back.
#define GAVLIN_BOTH_WAYS(E)                                                                        \
  GAVLIN_NAME_TO_VALUE(E)                                                                          \
  template bool Enums_converter::convert(const E&, std::string&);

// The body of convert() stands in this source file, so other source files can link only to the
// conversions instantiated here. A new enumeration needs a names() table above and a line in this
// list; a type missing from the list compiles at the caller and fails at link time.
GAVLIN_NAME_TO_VALUE(Road_class)
GAVLIN_NAME_TO_VALUE(Source_type)
GAVLIN_BOTH_WAYS(Maneuver)
GAVLIN_BOTH_WAYS(String_type)
GAVLIN_BOTH_WAYS(Units)
GAVLIN_NAME_TO_VALUE(Fork_side)
GAVLIN_NAME_TO_VALUE(Course)
GAVLIN_NAME_TO_VALUE(Door)
GAVLIN_NAME_TO_VALUE(Landmark_position)
GAVLIN_NAME_TO_VALUE(Stop_type)
GAVLIN_NAME_TO_VALUE(Department)
GAVLIN_NAME_TO_VALUE(Origin)
GAVLIN_NAME_TO_VALUE(Position)
GAVLIN_NAME_TO_VALUE(System_key)
GAVLIN_BOTH_WAYS(Token_type)
GAVLIN_BOTH_WAYS(Feed)
GAVLIN_BOTH_WAYS(Sector_type)
GAVLIN_BOTH_WAYS(Parameter)
GAVLIN_BOTH_WAYS(Resource_key)
GAVLIN_BOTH_WAYS(Action)
GAVLIN_BOTH_WAYS(Evaluator_type)
GAVLIN_BOTH_WAYS(Instruction)
GAVLIN_BOTH_WAYS(Recognizer)
GAVLIN_BOTH_WAYS(Recognizer_parameter)
GAVLIN_BOTH_WAYS(Unit_style)
GAVLIN_BOTH_WAYS(Group_type)
GAVLIN_BOTH_WAYS(Landmark_type)
GAVLIN_BOTH_WAYS(Attribute_origin)

#undef GAVLIN_BOTH_WAYS
#undef GAVLIN_NAME_TO_VALUE

} // namespace Trevan
} // namespace Wexo_ostrel
