// A directions style: which maneuvers are recognized and how, how
// overlapping recognitions are reconciled, which instruction and text each
// yields, which network attributes and plugins the directions read, and
// how lengths and times are written. Plain values, read from a style
// document by JSON_directions_parser and only read afterwards.
//
// The enumerators carry the names the style documents use for them; their
// numbers are fixed, and Enums_converter converts between the two.
#pragma once

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Directions_configuration {

using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;
using Direction_maneuver_type = Route_result::Direction_maneuver_type;
using Direction_string_type = Route_result::Direction_string_type;

// Where a position token starts: the route's first or last element, or
// (every other text) the recognition result named by the text.
enum class Origin_type : std::int32_t { eOTBegin = 0, eOTEnd = 1, eOTNamed = 2 };
enum class Position_type : std::int32_t { ePTPrevious = 0, ePTCurrent = 1 };
enum class System_key : std::int32_t {
  eSKTDepartment = 0,
  eSKTDestination = 1,
  eSKTDoorPosition = 2
};
enum class Token_type : std::int32_t {
  eTTSystem = 0,
  eTTSector = 1,
  eTTSelect = 2,
  eTTPosition = 3
};
enum class Token_feed_type : std::int32_t {
  eTFTAzimuth = 0,
  eTFTTurnAngle = 1,
  eTFTForkSide = 2,
  eTFTLandmarkPosition = 3,
  eTFTClassValue = 4,
  eTFTDoorTransition = 5,
  eTFTElevationCourse = 6
};
enum class Sector_type : std::int32_t { eSSTRange = 0, eSSTNone = 1, eSSTOther = 2 };
// Unnamed: a param whose name is absent or names no parameter (the campus
// landmarks' "distanceThreshold"); only its value is ever read.
enum class Token_parameter_type : std::int32_t {
  Unnamed = -1,
  SignID = 0,
  Threshold = 1,
  SignIDAttribute = 2,
  Origin = 3,
  Position = 4,
  ElementType = 5,
  SystemKey = 6
};
// Empty: the empty key, also taken by a resource written without a key.
enum class Token_resource_key : std::int32_t {
  Empty = 0,
  BelowThreshold = 1,
  Standard = 2,
  SideLeft = 3,
  SideRight = 4
};
enum class Conflict_resolve_action : std::int32_t {
  eCATRestrict = 0,
  eCATRestrictBeginning = 1,
  eCATRestrictContinuation = 2,
  eCATExtend = 3,
  eCATMerge = 4,
  eCATAbsorb = 5,
  eCATReplacePrimary = 6,
  eCATReplaceSecondary = 7,
  eCATMergeBeginning = 8,
  eCATMergeEnding = 9
};
enum class Evaluator_type : std::int32_t { eETSingle = 0, eETMultiple = 1 };
enum class Instruction_type : std::int32_t {
  eITTurn = 0,
  eITUTurn = 1,
  eITFerry = 2,
  eITHeader = 3,
  eITFooter = 4,
  eITDepart = 5,
  eITArrive = 6,
  eITFork = 7,
  eITRamp = 8,
  eITEvent = 9,
  eITRoundabout = 10,
  eITComplex = 11,
  eITElevation = 12,
  eITPassage = 13
};
enum class Recognizer_type : std::int32_t {
  eRTStop = 0,
  eRTDepart = 1,
  eRTSimple = 2,
  eRTSequence = 3,
  eRTFork = 4,
  eRTUTurn = 5,
  eRTEvent = 6,
  eRTRestrictionViolation = 7,
  eRTComplex = 8,
  eRTAreaPassage = 9,
  eRTElevation = 10,
  eRTTurningArc = 11,
  eRTTimeZone = 12
};
enum class Recognizer_parameter : std::int32_t {
  FactClassChange = 0,
  ClassValue = 1,
  FactConnectionRoad = 2,
  FactIntersection = 3,
  DistanceThreshold = 4,
  DepartTowardThreshold = 5,
  ConnectionThreshold = 6,
  RoundaboutThreshold = 7,
  Origin = 8,
  BuildingNameAttribute = 9,
  ClosePointsThreshold = 10
};
enum class Unit_style_type : std::int32_t { Singular = 0, Plural = 1, Neutral = 2 };
enum class Output_group_type : std::int32_t { Summary = 0, Maneuver = 1, Stop = 2 };
enum class Landmark_recognizer_type : std::int32_t { eLRTGuidance = 0, eLRTPassage = 1 };
// None: an attribute read from no origin (the empty name).
enum class Attribute_origin_type : std::int32_t { None = 0, network = 1, source = 2 };

// A network attribute the directions read, with the text of its default
// value and, when it comes from a source field, that field.
struct Attribute {
  Attribute(std::string name, std::string default_value);
  Attribute(std::string name, std::string default_value, std::string origin_field,
            Attribute_origin_type origin_type);

  std::string name;
  std::string default_value;
  std::string origin_field;
  Attribute_origin_type origin_type = Attribute_origin_type::None;
};

struct Plugin {
  static constexpr double s_default_sensitivity = 0.5;

  std::string id;
  double sensitivity = s_default_sensitivity;
};

struct Network {
  std::vector<Attribute> attributes;
  std::vector<Plugin> plugins;
};

// A named rule; rules refer to it as "@" and its id.
struct Fact {
  Fact(std::string id, std::string rule);

  std::string id;
  std::string rule;
};

struct Recognizer {
  Recognizer(std::string id, Recognizer_type type, std::string rule,
             std::map<Recognizer_parameter, std::string> parameters);

  std::string id;
  Recognizer_type type = Recognizer_type::eRTStop;
  std::string rule;
  // As written in the document: numbers stay text.
  std::map<Recognizer_parameter, std::string> parameters;
};

struct Landmark_recognizer {
  Landmark_recognizer(Landmark_recognizer_type type, double distance_threshold,
                      std::string string_id);

  Landmark_recognizer_type type = Landmark_recognizer_type::eLRTGuidance;
  double distance_threshold = 0.0;
  std::string string_id;
};

struct Instruction {
  Instruction(Instruction_type type, std::string string_id, std::string rule,
              std::string keyed_string_id);

  Instruction_type type = Instruction_type::eITTurn;
  std::string string_id;
  std::string rule;
  // The resource entry that carries a key (a second text of the same
  // instruction).
  std::string keyed_string_id;
};

struct Evaluator {
  Evaluator(std::string recognizer_id, Evaluator_type type, std::vector<Instruction> instructions);

  std::string recognizer_id;
  Evaluator_type type = Evaluator_type::eETSingle;
  std::vector<Instruction> instructions;
};

struct Conflict {
  // No distance limit; the document has no key for one.
  static constexpr double s_invalid_distance_threshold = -1.0;

  Conflict(std::string primary, std::string secondary, Conflict_resolve_action action, int priority,
           std::string result, std::string origin, double distance_threshold);

  std::string primary;
  std::string secondary;
  Conflict_resolve_action action = Conflict_resolve_action::eCATRestrict;
  int priority = 0;
  std::string result;
  std::string origin;
  double distance_threshold = s_invalid_distance_threshold; // miles
};

using Token_parameter = std::pair<Token_parameter_type, std::string>;
using Token_resource = std::pair<Token_resource_key, std::string>;

// A range of a sector token's feed, in degrees; or, by its span type, the
// token's none or other sector, whose range means nothing.
struct Sector {
  Sector_type span_type = Sector_type::eSSTRange;
  double from = 0.0;
  double to = 0.0;
  Direction_maneuver_type maneuver_type = Direction_maneuver_type::unknown;
  std::string string_id;
};

// One value of a select token's feed, by its name as text.
struct Case {
  std::string value;
  Direction_maneuver_type maneuver_type = Direction_maneuver_type::unknown;
  std::string string_id;
};

struct System_token {
  std::string id;
  Token_type type = Token_type::eTTSystem;
  std::vector<Token_parameter> params;
  std::vector<Token_resource> resources;
};

struct Sector_token {
  std::string id;
  Token_type type = Token_type::eTTSector;
  Token_feed_type feed_type = Token_feed_type::eTFTAzimuth;
  Sector none_sector;
  Sector other_sector;
  std::vector<Sector> sectors;
};

struct Select_token {
  std::string id;
  Token_type type = Token_type::eTTSelect;
  Token_feed_type feed_type = Token_feed_type::eTFTAzimuth;
  std::vector<Case> cases;
};

struct Position_token_definition {
  std::string id;
  Token_type type = Token_type::eTTPosition;
  std::vector<Token_parameter> params;
};

// A distance unit: ratio of this unit to one base unit, and the string ids
// of its singular, plural and neutral names.
struct Unit {
  Attribute_units id = Attribute_units::unknown;
  Attribute_units base_unit = Attribute_units::unknown;
  double ratio = 0.0;
  std::vector<std::pair<Unit_style_type, std::string>> resources;
};

// Which string id yields which additional text of a stop or a maneuver.
struct Group {
  Output_group_type type = Output_group_type::Summary;
  std::vector<std::pair<Direction_string_type, std::string>> resources;
};

struct Formatting {
  std::vector<Unit> units;
  std::vector<std::unique_ptr<Group>> groups;
};

struct Style {
  std::string name;
  bool is_default = false;
  std::vector<Fact> facts;
  std::vector<Recognizer> recognizers;
  std::vector<Conflict> conflicts;
  std::vector<Evaluator> evaluators;
  std::vector<Sector_token> sector_tokens;
  std::vector<Select_token> select_tokens;
  std::vector<System_token> system_tokens;
  std::vector<Position_token_definition> position_tokens;
  Formatting formatting;
  Network network;
  std::vector<Landmark_recognizer> landmarks;
};

// The ids of the built-in styles, in their fixed order.
std::vector<std::string> get_styles();
// The built-in style used when none is named.
std::string get_default_style();
// A new copy of the built-in style with the id (exact, case-sensitive),
// parsed from its document on every call; null for an id that is not
// built in, which the directions generator reports as an invalid style.
std::unique_ptr<Style> create_by_id(const std::string& id);

} // namespace Directions_configuration
} // namespace Trevan
} // namespace Wexo_ostrel
