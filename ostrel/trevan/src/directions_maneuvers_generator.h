// The last step of directions: each evaluated recognition result of a
// route part becomes a maneuver of the route result, or an event of the
// maneuver before it, with its geometry, type, length, time, arrival time,
// angles and the texts of the style's language.
//
// The geometry builder is made per route and cuts each result's stretch
// out of the records' shapes (a point, a straight line or the true shape)
// in the output spatial reference. The maneuvers generator lives as long
// as the directions generator and is rebuilt for a new style or language
// through set_style. Both are used by one thread at a time.
#pragma once

#include "directions_configuration.h"
#include "directions_resources.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "text_generator.h"
#include "text_cumulative_steps.h"
#include "text_generator_factory.h"
#include "text_main_steps.h"
#include "text_measure_steps.h"

#include "trevan/route_settings.h"

#include "geometry/geometry.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Attribute_token;

class Maneuver_geometry_builder {
public:
  // Geometries are projected from the network's reference into the
  // output's only when both are given.
  Maneuver_geometry_builder(const Recognition_data& data, Route_shape_type shape_type,
                            const std::shared_ptr<Geometry::Spatial_reference>& network_reference,
                            const std::shared_ptr<Geometry::Spatial_reference>& output_reference);

  // A point where the result starts and ends at one place, else a
  // polyline over its records (two points for a straight line); empty
  // for no shape, a result with no edge record at or after its start, or
  // a record whose shape has no vertex.
  // Where ends is given, a line made by joining the records' shapes, and
  // not projected, also sets it to the line's first and last vertices.
  std::shared_ptr<Geometry::Geometry>
  get_maneuver_geometry(const std::unique_ptr<Recognition_result>& result,
                        Geometry::Polyline::Ends* ends = nullptr) const;
  // The first vertex of the record where the event starts; empty for no
  // shape or a record whose shape has no vertex.
  std::shared_ptr<Geometry::Point>
  get_event_geometry(const std::unique_ptr<Recognition_result>& result) const;

private:
  // The record's shape, null for none: lent by an evaluator that keeps its
  // shapes, else a share of it held in m_held_shapes until the builder's
  // call ends (Shapes_read), so the pointer serves that call either way.
  const Geometry::Polyline* shape_(int record) const;
  class Shapes_read;
  // The true shape from record first up to end (a record index plus a
  // fraction): first's shape, then each later record's without its first
  // vertex.
  std::shared_ptr<Geometry::Polyline> joined_shapes_(int first,
                                                     const Geometry::Polyline& first_shape,
                                                     double end,
                                                     Geometry::Polyline::Ends* ends) const;
  std::shared_ptr<Geometry::Geometry>
  projected_(std::shared_ptr<Geometry::Geometry> geometry) const;

  Route_shape_type m_shape_type;
  const Recognition_data& m_data;
  // Room the true shape is gathered in, reused from result to result.
  mutable std::vector<const Geometry::Polyline*> m_next_shapes;
  mutable std::vector<std::shared_ptr<Geometry::Polyline>> m_held_shapes;
  std::shared_ptr<Geometry::Projection_transformation> m_transformation;
  std::shared_ptr<Geometry::Operator_project> m_project;
};

class Directions_maneuvers_generator {
public:
  using Attribute_units = Text_generator::Attribute_units;
  using Maneuver = Route_result::Direction_maneuver;
  using Event = Route_result::Direction_event;
  using String_type = Route_result::Direction_string_type;

  Directions_maneuvers_generator();
  ~Directions_maneuvers_generator();
  Directions_maneuvers_generator(const Directions_maneuvers_generator&) = delete;
  Directions_maneuvers_generator& operator=(const Directions_maneuvers_generator&) = delete;

  // Both must outlive the generator (its text generators read them). A
  // style without a Maneuver or Stop group keeps the string ids the
  // previous style gave that kind of text.
  void set_style(const Directions_configuration::Style& style,
                 const Directions_resources::Language& language);

  // The maneuvers of one route part, in the order of the results; each
  // event joins the maneuver before it (events ahead of the first
  // maneuver join it; with no maneuver at all they are dropped). Only the
  // results' azimuth extra is written. std::logic_error "Maneuvers
  // generator has no style." before any set_style; std::invalid_argument
  // "Unsupported conversion" for a time unit that is no time or a length
  // unit that is no length; the text generators' and builder's exceptions
  // pass through and nothing is answered.
  std::vector<Maneuver> generate(const Recognition_data& data, Distance_units distance_units,
                                 Attribute_units time_units, Attribute_units length_units,
                                 bool arrival, bool time_windows,
                                 const Maneuver_geometry_builder& builder,
                                 Recognition_results& results);

private:
  // A text's generator and what is run for it. A template is a sequence,
  // and most hold one item (a token or a group): such a sequence words
  // exactly what its item does, cut to nothing where the item fails (and,
  // for a restricted one, fails on empty text), so the item runs in its
  // place, one call and a pass of the sequence's loop fewer per text.
  struct Text_runner {
    Text_generator_ptr generator;
    // Null for no generator.
    const Text_generator* item = nullptr;
    // The item when it is a restricted token (most texts are one), run
    // through its inline generate.
    const Token_generator<Restrict_empty>* token = nullptr;
    // The template's own rule once its one item has run: none (the item
    // is the template), cut a failure and succeed, or also fail on empty.
    enum class Rule : unsigned char { none, allow_empty, restrict_empty } rule = Rule::none;
    // The item when it words the text it kept for the result (a length or
    // time the summary stated first): the text, when there is one, or
    // nothing; copied on as it is, with no run of the template.
    const Text_generator* kept = nullptr;
    // A restricted token whose silence leaves the text empty or failed: the
    // item itself, or the first token of its group, whose failure wipes the
    // group. Where the token noted that it gave the result no text (its
    // silence bit, given when a kind's runner is built), the kind's text
    // is known to be none.
    const Text_generator* guard = nullptr;
    std::uint32_t guard_bit = 0;
    // Of a summary kind: its template as steps, where they cover it, which
    // also tell the length and time texts that state its measures again.
    std::shared_ptr<const Measure_steps> steps;
    // Of a result's own template (a main text): the template as steps,
    // where they cover it.
    std::shared_ptr<const Main_steps> main_steps;
    // Of a cumulative length kind: its token as steps, where they cover
    // it.
    std::shared_ptr<const Cumulative_steps> cumulative;
    // The item when it is a field token alone (the street's name): the
    // record's text joins the list as it is read, with no copy through
    // the generator's buffer, where the token words it whole.
    const Attribute_token* field = nullptr;
    // The pass last asked whether the guard can speak on its data at all
    // (Text_generator::silent_on_data), and the answer: one question per
    // route, as every result of a pass reads the same data.
    mutable std::uint64_t asked_pass = 0;
    mutable bool silent_on_pass = false;

    // Whether the text is none for every result of the context's pass.
    bool silent_for_pass(const Text_generator::Context& context) const
    {
      if (asked_pass != context.get_pass()) {
        asked_pass = context.get_pass();
        silent_on_pass = guard != nullptr && guard->silent_on_data(context);
      }
      return silent_on_pass && asked_pass != 0;
    }

    static Text_runner of(Text_generator_ptr generator);
    // Inline: it runs for every text of every result.
    bool run(const Text_generator::Context& context, std::string& text) const
    {
      if (item == nullptr)
        return false;
      const std::size_t start = text.size();
      const bool worded =
          token != nullptr ? token->generate(context, text) : item->generate(context, text);
      if (rule == Rule::none)
        return worded;
      if (rule == Rule::allow_empty) {
        if (!worded)
          cut_text(text, start);
        return true;
      }
      if (worded && text.size() > start)
        return true;
      cut_text(text, start);
      return false;
    }
  };
  // The string id a kind of text is worded from, and its generator once
  // the factory has built it (the factory's generators hold no route
  // data, so one serves every result until the next style).
  struct Text_slot {
    // Whether the group words this kind of text at all.
    bool worded = false;
    // Whether the factory was asked for the generator yet.
    bool built = false;
    std::string string_id;
    Text_runner runner;
  };
  // Every kind of text has its slot, found by its number: a text is
  // looked up several times a maneuver.
  struct Texts {
    std::array<Text_slot, static_cast<std::size_t>(String_type::exit) + 1> slots;

    // Null for a number past the kinds (a style read from outside).
    Text_slot* find(String_type type)
    {
      const auto index = static_cast<std::size_t>(type);
      return index < slots.size() ? &slots[index] : nullptr;
    }
  };

  // Maneuvers are worded a batch at a time, text place by text place: the
  // same template runs for every maneuver of the batch before the next
  // one does (the summary, length and time, worded together, for each
  // maneuver in turn), so its code and its branches stay at hand, while
  // each maneuver keeps its own context (and what it read) through the
  // batch.
  static constexpr std::size_t s_batch = 16;
  // The room a main text is laid out in before it joins the list: more
  // than the longest of the styles' texts, which go on in the buffer past
  // it.
  static constexpr std::size_t s_main_room = 256;
  // The places of a maneuver's texts, in the order they join its list: the
  // main text, the cumulative length and arrival time, then the summary,
  // length and time, then the road names and signs (or, for a stop, its
  // service time and time window).
  static constexpr std::size_t s_places = 12;
  // Which places a maneuver words, and its own templates: most maneuvers
  // word the same kinds, whose runners are found once a pass.
  struct Plan {
    const Text_runner* main = nullptr;
    // A summary template of the result's own, in place of the group's.
    const Text_runner* keyed_summary = nullptr;
    std::uint16_t places = 0;
    bool stop = false;
    // The sums kept for the result's texts, and the maneuver's length
    // made of its length's sum: the summary states them again.
    Measure_steps::Known_sums sums;
  };

  // A place of the pass's list: the runners of its kind for maneuvers and
  // for stops, null where the style leaves the kind out or its guard
  // cannot speak on the pass's data.
  struct Place_step {
    std::size_t place = 0;
    std::uint16_t bit = 0;
    String_type maneuver_type = String_type::general;
    String_type stop_type = String_type::general;
    const Text_runner* for_maneuvers = nullptr;
    const Text_runner* for_stops = nullptr;
  };
  // The places a pass words after the main text, in their order, with the
  // places that say nothing in the whole pass left out: a kind's runner is
  // found, and asked whether it can speak on the pass's data, the first
  // time a maneuver of the pass words the kind, rather than at every
  // batch. The summary's place always stands, for the results' own
  // summaries, and words the length and time after it: where the
  // summary's steps stated them, they are cut from it while it is at
  // hand.
  struct Pass_places {
    std::uint64_t pass = 0;
    // The places looked at for maneuvers and for stops so far.
    std::uint16_t asked_maneuvers = 0;
    std::uint16_t asked_stops = 0;
    std::array<const Text_runner*, s_places> maneuver_runners{};
    std::array<const Text_runner*, s_places> stop_runners{};
    std::array<Place_step, s_places> steps{};
    std::size_t count = 0;
    // The places whose texts may join a maneuver's or a stop's list: the
    // most strings a plan of these places can give.
    std::uint16_t maneuvers_speak = 0;
    std::uint16_t stops_speak = 0;
    // Of those, the places that are the arrival time alone, which say
    // nothing for a result at the epoch.
    std::uint16_t maneuvers_arrive = 0;
    std::uint16_t stops_arrive = 0;
  };
  // Brings the pass's places up to the places a batch words.
  void update_pass_places_(std::uint16_t maneuver_places, std::uint16_t stop_places,
                           const Text_generator::Context& first);

  // The maneuver's numbers (its azimuth is read with its geometry), and
  // the plan of its texts.
  void prepare_maneuver_(const Text_generator::Context& context, Maneuver& maneuver, Plan& plan);
  // Words the batch's plans into its maneuvers and ends them.
  void word_batch_(std::size_t count, const Plan* plans,
                   std::optional<Text_generator::Context>* contexts, Maneuver* const* maneuvers);
  Event create_event_(const Recognition_data& data, const Maneuver_geometry_builder& builder,
                      std::unique_ptr<Recognition_result>& slot, Distance_units distance_units,
                      Attribute_units time_units, Attribute_units length_units, bool arrival);

  void initialize_maneuver_generators_(const Directions_configuration::Group& group);
  void initialize_stop_generators_(const Directions_configuration::Group& group);
  static void fill_text_generators_(const Directions_configuration::Group& group, Texts& texts);
  // The group words this kind of text, from no string id until one is
  // given.
  static void word_(Texts& texts, String_type type);

  // The runner of a kind of text from the maneuver or stop texts, built the
  // first time; null for a kind the style leaves out.
  const Text_runner* kind_runner_(Texts& texts, String_type type, const Recognition_data& data);
  // The runner of a result's own template, by its string id.
  const Text_runner& result_runner_(const std::string& string_id, const Recognition_data& data);
  static bool is_start_stop_with_stay_time_(const Text_generator::Context& context);

  // Whether the texts were built on data of these evaluators, in these
  // places; the first data after a style is taken as such.
  bool built_for_(const Recognition_data& data);

  std::unique_ptr<Text_generator_factory> m_factory;
  // What the texts' tokens found their evaluators' places in: the data's
  // evaluators' names in order, its road-name and restriction places.
  struct Built_keys {
    bool known = false;
    std::vector<std::string> names;
    std::vector<int> road_names, restrictions;
  } m_built_keys;
  // The factory's generators of the results' own texts by string id, as
  // it made them: each result names its text, and a lookup by the id
  // itself costs less than the factory's hash of it. Emptied with a new
  // factory.
  std::unordered_map<std::string, Text_runner> m_result_generators;
  // The entry found last: results in a row mostly name the same text
  // ("continue on"), and comparing the id with that entry's costs less
  // than hashing it. The map's entries stay where they are until it is
  // emptied, which forgets this too.
  const std::pair<const std::string, Text_runner>* m_last_result_generator = nullptr;
  // The silence bit the next guard of a kind's runner takes; the bits
  // start again with each style's factory, whose tokens have none.
  std::uint32_t m_next_silence_bit = 1;
  // The pass of the route being worded (see Text_generator::Context).
  std::uint64_t m_pass = 0;
  // Whether the global locale was the classic one when the pass began.
  bool m_global_locale_is_classic = true;
  // The places of LENGTH and TIME in the route's data, for the sums its
  // texts are handed.
  int m_length_key = Recognition_data::s_invalid_key_index;
  int m_time_key = Recognition_data::s_invalid_key_index;
  // Whether the route's lengths are stated in the unit they are kept in.
  bool m_length_kept_as_is = false;
  // Whether the route's times are stated in minutes of 60 seconds.
  bool m_times_in_minutes = false;
  // Where the pass reads a key's edge values from for its maneuvers'
  // sums: the evaluator, and its table of every record's value when it
  // keeps one (null where it does not, or not yet looked at in the pass).
  struct Record_values {
    std::uint64_t pass = 0;
    const Recognition_data::Evaluator_base* evaluator = nullptr;
    const double* table = nullptr;
  };
  Record_values m_length_values;
  Record_values m_time_values;
  // The evaluator's table for the pass, through what values kept of it.
  const double* record_table_(Record_values& values,
                              const Recognition_data::Evaluator_base& evaluator);
  Texts m_maneuver_texts;
  Texts m_stop_texts;
  // Of the pass being worded; its runners are those of the texts above.
  Pass_places m_pass_places;
  // Room each text is worded in before it joins its maneuver.
  std::string m_text;
  // What the texts of a result read more than once, kept in storage that
  // serves result after result: for the events, and for each maneuver of
  // a batch.
  Text_generator::Context::Result_room m_result_room;
  std::array<Text_generator::Context::Result_room, s_batch> m_batch_rooms;
};

} // namespace Trevan
} // namespace Wexo_ostrel
