// Small recognition data, styles and languages for the text generator
// tests: evaluators that answer from per-record and per-stop tables the
// test fills, a data set that owns them, and helpers that run a generator
// for one result.
#pragma once

#include "directions_configuration.h"
#include "directions_junction_evaluators.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "text_generator.h"
#include "text_generator_factory.h"

#include "common/date_time.h"

#include <locale>
#include <stdexcept>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace text_generator_test {

using namespace Wexo_ostrel::Trevan;
using Attribute_units = Text_generator::Attribute_units;
using Value_type = Wexo_ostrel::Geodatabase::Value_type;
using Wexo_ostrel::Common::Date_time;

// Answers only what the test set; a record without a value leaves the
// output as preset, as the real evaluators do.
class Table_evaluator : public Recognition_data::Evaluator_base {
public:
  explicit Table_evaluator(std::string name) : Evaluator_base(std::move(name), Value_type::null) {}

  void get_table_info(std::int32_t& value) const override { value = count; }
  // Each output type has a map of its own and nothing converts between them: a test that fills
  // only ints leaves a caller asking for a double with its preset value.
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    read(ints, record, value);
  }
  void get_edge_info(std::int32_t record, double& value) const override
  {
    read(doubles, record, value);
  }
  void get_edge_info(std::int32_t record, std::string& value) const override
  {
    read(texts, record, value);
  }
  void get_edge_info(std::int32_t record, Date_time& value) const override
  {
    read(times, record, value);
  }
  void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const override
  {
    read(int_lists, record, value);
  }
  void get_edge_info(std::int32_t record, std::vector<std::string>& value) const override
  {
    read(text_lists, record, value);
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::string& value) const override
  {
    // The pair must have exactly the map's key type, because read deduces Key from both arguments.
    // Order counts: an entry for record 2 and adjacent 3 does not answer for record 3 and adjacent
    // 2.
    read(adjacent_texts, std::make_pair(record, adjacent), value);
  }
  void get_from_junction_info(std::int32_t record, std::string& value) const override
  {
    read(from_junction_texts, record, value);
  }
  // As any evaluator, the key does not say, unless the test draws one that
  // knows its junction texts: it then names junctions where it has some.
  bool may_name_junctions() const override
  {
    if (junction_question_throws)
      throw std::runtime_error("junctions unknown");
    // By default the texts are not known, and the answer is true even with both maps empty. Once
    // junction_texts_known is set, empty maps give false and one entry in either gives true.
    return !junction_texts_known || !from_junction_texts.empty() || !to_junction_texts.empty();
  }
  void get_to_junction_info(std::int32_t record, std::string& value) const override
  {
    read(to_junction_texts, record, value);
  }
  void get_stop_info(std::int32_t stop, double& value) const override
  {
    read(stop_doubles, stop, value);
  }
  void get_stop_info(std::int32_t stop, std::string& value) const override
  {
    read(stop_texts, stop, value);
  }
  void get_stop_info(std::int32_t stop, Date_time& value) const override
  {
    read(stop_times, stop, value);
  }

  std::int32_t count = 0;
  std::map<int, std::int32_t> ints;
  std::map<int, double> doubles;
  std::map<int, std::string> texts;
  std::map<int, Date_time> times;
  std::map<int, std::vector<std::int32_t>> int_lists;
  std::map<int, std::vector<std::string>> text_lists;
  std::map<std::pair<int, int>, std::string> adjacent_texts;
  std::map<int, std::string> from_junction_texts;
  std::map<int, std::string> to_junction_texts;
  bool junction_texts_known = false;
  bool junction_question_throws = false;
  std::map<int, double> stop_doubles;
  std::map<int, std::string> stop_texts;
  std::map<int, Date_time> stop_times;

private:
  template <class Key, class T>
  static void read(const std::map<Key, T>& values, const Key& key, T& value)
  {
    // A missing key stays apart from a stored empty value: an entry of "" for record 3 overwrites
    // the output, while no entry for 3 leaves what the caller put there.
    const auto found = values.find(key);
    if (found != values.end())
      value = found->second;
  }
};

// The adjacencies evaluator with the outgoing lists drawn by the test.
class Drawn_adjacencies : public Adjacencies_evaluator {
public:
  const std::vector<std::int32_t>& get_outgoing_adjacents(std::int32_t record, bool) const override
  {
    // A reference has to be returned even for a record without an entry, so the empty list is a
    // static that outlives the call.
    static const std::vector<std::int32_t> none;
    const auto found = outgoing.find(record);
    // Both branches are const lvalues of one type, so this yields a reference without a copy. If
    // either were a temporary, the caller would hold a dangling reference.
    return found == outgoing.end() ? none : found->second;
  }
  // Reads lists, which is separate from outgoing, so a test that needs both answers fills both
  // maps. This override hides the base's other overloads of the name; the using declaration below
  // brings them back for calls on this type.
  void get_edge_info(std::int32_t record, std::vector<std::int32_t>& value) const override
  {
    const auto found = lists.find(record);
    if (found != lists.end())
      value = found->second;
  }
  using Adjacencies_evaluator::get_edge_info;

  std::map<int, std::vector<std::int32_t>> outgoing;
  std::map<int, std::vector<std::int32_t>> lists;
};

// Evaluators by key, and the recognition data over them once made; add
// every key before the first data().
class Data_set {
public:
  // Each evaluator is a heap object, so the returned reference stays valid while owned_ grows and
  // moves its pointers. Both vectors get their entry at the same place, so the order of the calls
  // decides each key's place.
  Table_evaluator& add(const std::string& key)
  {
    owned_.push_back(std::make_unique<Table_evaluator>(key));
    references_.emplace_back(*owned_.back());
    return static_cast<Table_evaluator&>(*owned_.back());
  }
  Drawn_adjacencies& add_adjacencies()
  {
    owned_.push_back(std::make_unique<Drawn_adjacencies>());
    references_.emplace_back(*owned_.back());
    return static_cast<Drawn_adjacencies&>(*owned_.back());
  }
  // Road name keys are the evaluators named so, primary first.
  void set_road_names(std::vector<std::string> keys) { road_names_ = std::move(keys); }

  // The first call builds the data from the evaluators and road names gathered so far; later calls
  // return the same object. So set_road_names has to come before it too, while values can still be
  // filled in through the references that add returned.
  const Recognition_data& data()
  {
    if (!data_)
      data_ =
          std::make_unique<Recognition_data>(references_, road_names_, std::vector<std::string>());
    return *data_;
  }

private:
  // Place 0 holds the record count, so that a road name key is never at
  // place 0 (which the data reads as none).
  std::vector<std::unique_ptr<Recognition_data::Evaluator_base>> owned_;
  Recognition_data::Evaluators references_;
  std::vector<std::string> road_names_;
  // Declared last so that it is destroyed first, while the evaluators it was built over still
  // exist.
  std::unique_ptr<Recognition_data> data_;
};

// A data set with the keys the text tokens read, made before any test
// reads its data: a test changes values, never keys. Ten records, NAME and
// ALT_NAME the road names.
struct Route_data {
  // Members are initialised in the order of their declaration, and each add takes the next place:
  // records 0, stops 1, name 7, alt_name 8, adjacencies 18. Keep this list and the declarations
  // below in the same order when adding an evaluator.
  Route_data()
      : records(set.add("RECORDS_COUNT")), stops(set.add("STOPS")), stop_name(set.add("STOP_NAME")),
        length(set.add("LENGTH")), time(set.add("TIME")), cumulative(set.add("CUMULATIVE_LENGTH")),
        road_class(set.add("ROADGROUP")), name(set.add("NAME")), alt_name(set.add("ALT_NAME")),
        eta(set.add("ETA")), utc_shift(set.add("UTC_SHIFT")), stay(set.add("STOP_STAY_TIME")),
        wait(set.add("STOP_WAIT_TIME")), depart(set.add("STOP_DEPART_TIME")),
        window_start(set.add("STOP_TIME_WINDOW_START")), exit_name(set.add("EXIT_NAME")),
        branch(set.add("BRANCH")), destination(set.add("DESTINATION")),
        adjacencies(set.add_adjacencies())
  {
    set.set_road_names({"NAME", "ALT_NAME"});
    records.count = 10;
  }

  // Has to stay the first member: the references below are initialised by calling add on it, which
  // needs a constructed set.
  Data_set set;
  Table_evaluator& records;
  Table_evaluator& stops;
  Table_evaluator& stop_name;
  Table_evaluator& length;
  Table_evaluator& time;
  Table_evaluator& cumulative;
  Table_evaluator& road_class;
  Table_evaluator& name;
  Table_evaluator& alt_name;
  Table_evaluator& eta;
  Table_evaluator& utc_shift;
  Table_evaluator& stay;
  Table_evaluator& wait;
  Table_evaluator& depart;
  Table_evaluator& window_start;
  Table_evaluator& exit_name;
  Table_evaluator& branch;
  Table_evaluator& destination;
  Drawn_adjacencies& adjacencies;
};

// Each end is a record with a feature position. make_result(2, 0.0, 2, 1.0) begins and ends on
// record 2, while make_result(1, 0.0, 3, 0.0) goes from record 1 to record 3.
inline std::unique_ptr<Recognition_result>
make_result(int from_record, double from_feature, int to_record, double to_feature,
            Recognition_result::Result_type type = Recognition_result::Result_type::maneuver)
{
  auto result = std::make_unique<Recognition_result>(0U, type);
  result->set_position(Recognition_result::Position(from_record, from_feature),
                       Recognition_result::Position(to_record, to_feature));
  return result;
}

// Output and network units of one generation.
struct Units {
  // The unit for printed distances; the two below say what the network's own values are measured
  // in. With miles for both, the defaults need no conversion of lengths.
  Distance_units distance = Distance_units::miles;
  Attribute_units time = Attribute_units::minutes;
  Attribute_units length = Attribute_units::miles;
};

struct Generated {
  bool ok = false;
  std::string text;
};

inline Generated generate(const Text_generator& generator,
                          std::unique_ptr<Recognition_result>& result, const Recognition_data& data,
                          Units units = Units(), const std::vector<double>& numbers = {},
                          const std::vector<std::string>& texts = {})
{
  // A context for each call, so additional data given to one generation does not reach the next.
  Text_generator::Context context(result, data, units.distance, units.time, units.length, false,
                                  false);
  // The order is kept, since templates pick additional data by index: with the texts a and b,
  // #String(1) prints b.
  for (double number : numbers)
    context.add_additional_data(number);
  for (const std::string& text : texts)
    context.add_additional_data(text);
  Generated out;
  out.ok = generator.generate(context, out.text);
  return out;
}

inline Directions_resources::Language
make_language(std::vector<std::pair<std::string, std::string>> strings,
              std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
                  lookups = {})
{
  Directions_resources::Language language;
  // The same for every test language; the style_id below matches the name that make_style sets.
  language.id = "en";
  language.style_id = "Test";
  language.strings = std::move(strings);
  for (auto& lookup : lookups) {
    // The language holds its lookups by unique_ptr, so it can be moved but not copied, and whoever
    // keeps one has to move it in.
    auto entry = std::make_unique<Directions_resources::Lookup>();
    entry->id = lookup.first;
    entry->values = std::move(lookup.second);
    language.lookups.push_back(std::move(entry));
  }
  return language;
}

inline Directions_configuration::System_token
system_token(std::string id, std::vector<Directions_configuration::Token_parameter> params,
             std::vector<Directions_configuration::Token_resource> resources)
{
  Directions_configuration::System_token token;
  token.id = std::move(id);
  token.params = std::move(params);
  token.resources = std::move(resources);
  return token;
}

// The classic locale with the numbers of a locale that writes a decimal
// comma, when the machine has one; and what sets the classic global locale
// back as it goes, for a test that changes the global one.
inline std::optional<std::locale> decimal_comma_locale()
{
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    try {
      // Throws std::runtime_error for a name the system does not have, and the empty handler lets
      // the loop try the next. Only the numeric category comes from the named locale, so 0.5 is
      // written 0,5 while the other categories stay classic.
      return std::locale(std::locale::classic(), name, std::locale::numeric);
    } catch (const std::runtime_error&) {
    }
  }
  return std::nullopt;
}
struct Classic_global_locale_again {
  // Has to be declared, because a user-declared copy constructor, even a deleted one, suppresses
  // the implicit default constructor.
  Classic_global_locale_again() = default;
  Classic_global_locale_again(const Classic_global_locale_again&) = delete;
  Classic_global_locale_again& operator=(const Classic_global_locale_again&) = delete;
  // Sets the classic locale, not the one in force when the object was made. As a destructor it
  // also runs when a failed ASSERT leaves the test early.
  ~Classic_global_locale_again() { std::locale::global(std::locale::classic()); }
};

// A style with the system tokens, units and style tokens the English
// templates name, its thresholds those of the built-in styles (0.1 mi,
// 60 s).
inline Directions_configuration::Style make_style()
{
  namespace Config = Directions_configuration;
  using Key = Config::Token_resource_key;
  using Param = Config::Token_parameter_type;
  using Maneuver = Config::Direction_maneuver_type;
  Config::Style style;
  style.name = "Test";
  // The length tokens differ in id alone. A length of 0.05 mi is below the threshold and takes
  // DistanceShort; 2 mi takes DistanceLong.
  const auto length = [&](const char* id) {
    style.system_tokens.push_back(
        system_token(id, {{Param::Threshold, "0.1"}},
                     {{Key::BelowThreshold, "DistanceShort"}, {Key::Standard, "DistanceLong"}}));
  };
  // The threshold counts seconds: 45 takes TimeShort, {< 1 min}, and 90 the standard text. That
  // one is a parameter because TravelTime has a text with days.
  const auto time = [&](const char* id, const char* standard) {
    style.system_tokens.push_back(
        system_token(id, {{Param::Threshold, "60"}},
                     {{Key::BelowThreshold, "TimeShort"}, {Key::Standard, standard}}));
  };
  length("ItemLength");
  length("TotalLength");
  length("StopLength");
  time("ItemTime", "TimeLong");
  time("TravelTime", "TravelTimeLong");
  time("StopWaitTime", "TimeLong");
  time("StopViolationTime", "TimeLong");
  time("StopFullTime", "TimeLong");
  // As in the navigation style: no threshold, no below text.
  style.system_tokens.push_back(system_token("StopStayTime", {}, {{Key::Standard, "TimeLong"}}));
  style.system_tokens.push_back(system_token("CrossNames", {}, {{Key::Empty, "CrossNames"}}));
  style.system_tokens.push_back(system_token("Branch", {}, {{Key::Empty, "SignpostDestination"}}));
  style.system_tokens.push_back(system_token("TZChange", {}, {{Key::Empty, "TimeZoneChange"}}));
  style.system_tokens.push_back(system_token(
      "StopSide", {}, {{Key::SideLeft, "StopSideLeft"}, {Key::SideRight, "StopSideRight"}}));
  style.system_tokens.push_back(
      system_token("CumulativeDistance", {}, {{Key::Empty, "CumulativeDistanceLong"}}));

  // Each unit is its own base with ratio 1. String ids are put together from the name: Mile gives
  // UnitMileSingular, UnitMilePlural and UnitMileNeutral, and english_strings has to contain all
  // three for the unit's texts to build.
  const auto unit = [&](Attribute_units id, const char* name) {
    Config::Unit u;
    u.id = id;
    u.base_unit = id;
    u.ratio = 1.0;
    const std::string base = std::string("Unit") + name;
    u.resources = {{Config::Unit_style_type::Singular, base + "Singular"},
                   {Config::Unit_style_type::Plural, base + "Plural"},
                   {Config::Unit_style_type::Neutral, base + "Neutral"}};
    style.formatting.units.push_back(u);
  };
  // The order counts, since a factory test changes the kilometer as units[1].
  unit(Attribute_units::miles, "Mile");
  unit(Attribute_units::kilometers, "Kilometer");
  unit(Attribute_units::meters, "Meter");
  unit(Attribute_units::feet, "Foot");

  Config::Sector_token turn;
  turn.id = "TurnAction";
  turn.feed_type = Config::Token_feed_type::eTFTTurnAngle;
  // The ranges are not sorted by angle, but together they cover -180 to 180 and meet at -15, 15
  // and 45. An angle of 30 bears right, 90 turns right and -90 turns left.
  turn.sectors = {
      {Config::Sector_type::eSSTRange, -180.0, -15.0, Maneuver::turn_left, "ActionTurnLeft"},
      {Config::Sector_type::eSSTRange, 15.0, 45.0, Maneuver::bear_right, "ActionBearRight"},
      {Config::Sector_type::eSSTRange, -15.0, 15.0, Maneuver::straight, "ActionContinue"},
      {Config::Sector_type::eSSTRange, 45.0, 180.0, Maneuver::turn_right, "ActionTurnRight"}};
  turn.other_sector.string_id = "ActionOther";
  style.sector_tokens.push_back(turn);
  Config::Sector_token azimuth;
  azimuth.id = "Azimuth";
  azimuth.feed_type = Config::Token_feed_type::eTFTAzimuth;
  // The two sectors split the circle unevenly: 45 gives north, while 200 and 300 both give south.
  azimuth.sectors = {{Config::Sector_type::eSSTRange, 0.0, 90.0, Maneuver::unknown, "AzimuthN"},
                     {Config::Sector_type::eSSTRange, 90.0, 360.0, Maneuver::unknown, "AzimuthS"}};
  style.sector_tokens.push_back(azimuth);

  Config::Select_token fork;
  fork.id = "ForkSide";
  fork.feed_type = Config::Token_feed_type::eTFTForkSide;
  fork.cases = {{"eCVTForkSideLeft", Maneuver::fork_left, "ForkSideLeft"},
                {"eCVTForkSideRight", Maneuver::fork_right, "ForkSideRight"}};
  style.select_tokens.push_back(fork);
  Config::Select_token road_class;
  road_class.id = "RoadClass";
  road_class.feed_type = Config::Token_feed_type::eTFTClassValue;
  // The misspelt case names no road class and is passed over.
  road_class.cases = {{"wexoRCRampp", Maneuver::unknown, "Ferry"},
                      {"wexoRCRamp", Maneuver::ramp_right, "Ramp"}};
  style.select_tokens.push_back(road_class);

  Config::Position_token_definition first;
  first.id = "FirstTurn";
  // FirstTurn lists the origin before the position and SecondTurn the other way round, so
  // parameters have to be read by their type and not by their place.
  first.params = {{Param::Origin, "eOTBegin"}, {Param::Position, "ePTCurrent"}};
  style.position_tokens.push_back(first);
  Config::Position_token_definition second;
  second.id = "SecondTurn";
  second.params = {{Param::Position, "ePTCurrent"}, {Param::Origin, "SecondSimpleTurn"}};
  style.position_tokens.push_back(second);
  Config::Position_token_definition to;
  to.id = "To";
  // A system key takes the place of origin and position. For a result from record 1 to record 3,
  // #To(NAME) prints the name of record 3.
  to.params = {{Param::SystemKey, "eSKTDestination"}};
  style.position_tokens.push_back(to);
  Config::Position_token_definition from;
  from.id = "From";
  from.params = {{Param::SystemKey, "eSKTDepartment"}};
  style.position_tokens.push_back(from);
  return style;
}

// The English templates the tests' strings are built from.
inline std::vector<std::pair<std::string, std::string>> english_strings()
{
  // Blanks between items print nothing, so each separator stands inside braces with the item it
  // belongs to: { hr } brings the space before the minutes. Numbers in parentheses after functions
  // such as Distance and String are indexes into the additional data. The tokens, sectors and
  // units of make_style refer to these ids, so a string renamed here has to be renamed there too.
  return {
      {"DistanceLong", "#Distance(1) ({ } #DistanceUnits)"},
      {"DistanceShort", "{< } #MinDistance(1) ({ } #DistanceUnits)"},
      {"CumulativeDistanceLong", "#Select(#Distance(1), {0}) ({ } #DistanceUnits)"},
      {"TimeLong", "(#TotalHours(0) { hr }) (#RoundedMinutesOfHour(0) { min})"},
      {"TimeShort", "{< 1 min}"},
      {"TravelTimeLong",
       "(#Days(0) { d }) (#HoursOfDay(0) { hr }) (#RoundedMinutesOfHour(0) { min})"},
      {"TimeZoneChange", "#Sign (#TotalHours(0) { hr }) (#RoundedMinutesOfHour(0) { min})"},
      {"CrossNames", "#String(0) ({ / } #String(1))"},
      {"SignpostDestination",
       "#String(0) ({ / } #String(1)) ({ / } #String(2)) ({ / } #String(3)) ({ / } #String(4))"},
      {"StopSideLeft", "{, on the left}"},
      {"StopSideRight", "{, on the right}"},
      {"UnitMileSingular", "{mi}"},
      {"UnitMilePlural", "{mi}"},
      {"UnitMileNeutral", "{mi}"},
      {"UnitKilometerSingular", "{km}"},
      {"UnitKilometerPlural", "{km}"},
      {"UnitKilometerNeutral", "{km}"},
      {"UnitMeterSingular", "{m}"},
      {"UnitMeterPlural", "{m}"},
      {"UnitMeterNeutral", "{m}"},
      {"UnitFootSingular", "{ft}"},
      {"UnitFootPlural", "{ft}"},
      {"UnitFootNeutral", "{ft}"},
      {"ActionTurnLeft", "{turn left}"},
      {"ActionTurnRight", "{turn right}"},
      {"ActionBearRight", "{bear right}"},
      {"ActionContinue", "{continue}"},
      {"ActionOther", "{go}"},
      {"AzimuthN", "{north}"},
      {"AzimuthS", "{south}"},
      {"ForkSideLeft", "{left}"},
      {"ForkSideRight", "{right}"},
      {"Ramp", "{ramp}"},
      {"Ferry", "{ferry}"},
      {"Names", "NAME ({ (} ALT_NAME {)})"},
      {"AtIntersectionNames", "{ at } #Intersection(NAME) ({ (} #Intersection(ALT_NAME) {)})"},
      {"ManeuverHeader", "{Start} ({ at } #StopName)"},
      {"ManeuverAnyRoad",
       "#FirstUpper(({go} ({ } #Azimuth) ({ on } @@Names) ({ toward } #CrossNames)))"},
      {"ManeuverDoubleTurn",
       "#FirstUpper( (#FirstTurn(#TurnAction) { and } #SecondTurn(#TurnAction)) )"},
      {"ManeuverFerry", "{Take} ({ } @@Names) { ferry}"},
      {"RoundaboutHeader", "#Select(({At roundabout, take the } @@ExitNumberString(#ExitNumber) { "
                           "exit}), {Take roundabout})"},
  };
}

inline Directions_resources::Language
make_english(std::vector<std::pair<std::string, std::string>> extra = {})
{
  auto strings = english_strings();
  // Extra strings come first, so that they win over an English one.
  strings.insert(strings.begin(), extra.begin(), extra.end());
  // The keys are exit numbers as text and end at 4, so a test that needs a fifth has to bring its
  // own language.
  return make_language(
      std::move(strings),
      {{"ExitNumberString",
        {{"1", "{first}"}, {"2", "{second}"}, {"3", "{third}"}, {"4", "{fourth}"}}}});
}

// Factories over languages kept where they stand while the test runs (a
// factory reads its language in place): English with some strings
// overridden, or a language given whole, in the test style or another.
struct Kept_factories {
  Text_generator_factory& factory(std::vector<std::pair<std::string, std::string>> extra)
  {
    return factory(make_english(std::move(extra)), style);
  }
  Text_generator_factory& factory(Directions_resources::Language language,
                                  const Directions_configuration::Style& of_style)
  {
    // Kept on the heap, so its address does not change when the vector grows. It has to be stored
    // before the factory is built over it.
    languages.push_back(std::make_unique<Directions_resources::Language>(std::move(language)));
    factories.push_back(std::make_unique<Text_generator_factory>(of_style, *languages.back()));
    return *factories.back();
  }

  Directions_configuration::Style style = make_style();
  // Declared before factories, so the languages are destroyed after the factories that read them.
  std::vector<std::unique_ptr<Directions_resources::Language>> languages;
  std::vector<std::unique_ptr<Text_generator_factory>> factories;
};

// The built-in styles, each with the folder of its languages' texts.
inline const std::pair<const char*, const char*> built_in_styles[] = {
    {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};

// The id of the string of this kind in a style's maneuver group; empty
// when the group has none.
inline std::string maneuver_string_id(const Directions_configuration::Style& style,
                                      Route_result::Direction_string_type kind)
{
  std::string found;
  // The loops do not stop at a match, so when several maneuver groups or entries have this kind,
  // the last one wins.
  for (const auto& group : style.formatting.groups)
    if (group->type == Directions_configuration::Output_group_type::Maneuver)
      for (const auto& [type, id] : group->resources)
        if (type == kind)
          found = id;
  return found;
}

// Calls visit(path, words) for each language's texts of a style folder,
// and answers how many languages there were.
template <typename Visit>
int for_each_language_of(const char* folder, Visit&& visit)
{
  // The closing slash keeps folders that merely begin alike apart: desktop/ does not match
  // desktop2/.
  const std::string prefix = ":/routing/res/tn/" + std::string(folder) + '/';
  int seen = 0;
  for (const auto& resource : embedded_resources()) {
    const std::string path(resource.path);
    // Compares no more than the prefix's length; a path shorter than the prefix comes out unequal
    // and is skipped.
    if (path.compare(0, prefix.size(), prefix) != 0)
      continue;
    ++seen;
    // The path was just taken from the resource list, so the search by path is expected to find it
    // and its result is dereferenced directly.
    visit(path, std::string(*find_embedded_resource(path)));
  }
  // Gives 0 when nothing lies under the folder, so a caller can notice that visit was not called.
  return seen;
}

} // namespace text_generator_test
