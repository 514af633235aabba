// The directions of one solved leg: the evaluators read the traversal
// result, the maneuver and landmark recognizers turn it into result
// lists, and the maneuvers generator words them in the style's language.
//
// The generator owns the style and language in force and everything
// built from them (evaluators manager, recognition launcher, landmarks
// recognizer, maneuvers generator), and rebuilds them only when the
// language resources or the directions time attribute change, since
// building a style's evaluators and recognizers costs far more than one
// leg's directions.
//
// Not thread-safe: the route task calls it under its mutex, from its
// solves and from set_directions_json_content alike.
#pragma once

#include "directions_configuration.h"
#include "directions_resources.h"

#include "trevan/route_settings.h"

#include "geodatabase/table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
class Evaluators_manager;
class Landmarks_recognizer;
class Recognition_launcher;
class Directions_maneuvers_generator;
namespace Details {
class Traversal_result;
} // namespace Details

class Directions_generator {
public:
  // How often the parts built from the style were made, for the tests of
  // what a change of settings or language rebuilds.
  struct Build_counts {
    int languages_parsed = 0;
    int styles_created = 0;
    int maneuvers_set_style = 0;
    int launcher_set_style = 0;
  };

  // json_content: language resources to load at the first execute (may
  // be empty, as the route task gives it).
  Directions_generator(std::shared_ptr<Geodatabase::Transportation_network> network,
                       const std::string& json_content);
  ~Directions_generator();
  Directions_generator(const Directions_generator&) = delete;
  Directions_generator& operator=(const Directions_generator&) = delete;

  // Keeps the text for the next execute. Trevan_exception (value 0,
  // condition 26, "JSON-content is empty.") for an empty text.
  void set_directions_json_content(const std::string& json_content);
  // Only with a loaded language, or style.
  std::string get_directions_language() const;
  std::string get_directions_style() const;
  // Accepted and ignored: landmarks come from the network's own sources.
  void set_external_tables(const std::vector<std::string>& names,
                           const std::vector<std::shared_ptr<Geodatabase::Table>>& tables);

  // The cumulative directions length at the leg's first stop, set by the
  // route task around each execute.
  void set_leg_start_length(double length) { m_leg_start_length = length; }

  // The maneuvers of the leg between two of the settings' stops; empty
  // when the settings ask for no directions. Any failure comes out as a
  // Trevan_exception: a Trevan_exception as it was raised, anything else
  // as value 4 with its message.
  std::vector<Route_result::Direction_maneuver>
  execute(Details::Traversal_result& traversal, std::uint32_t from_stop, std::uint32_t to_stop,
          const std::vector<std::int32_t>& stop_sequence, const Route_settings& settings);

  const Build_counts& get_build_counts() const { return m_counts; }
  // Degrees: the to-azimuth of the last edge of the last leg, which a
  // continuing leg turns from.
  double get_last_heading() const { return m_last_heading; }

private:
  bool change_language_();
  bool change_style_(const Route_settings& settings);
  bool is_time_attribute_changed_(const Route_settings& settings) const;
  std::vector<Route_result::Direction_maneuver>
  generate_(Details::Traversal_result& traversal, std::uint32_t from_stop, std::uint32_t to_stop,
            const std::vector<std::int32_t>& stop_sequence, const Route_settings& settings);

  // Members in the reverse of the order they are released in.
  std::unique_ptr<Directions_configuration::Style> m_style;
  // The style of a new language, made when the language was checked and
  // taken over by the next rebuild.
  std::unique_ptr<Directions_configuration::Style> m_next_style;
  std::unique_ptr<Directions_resources::Language> m_language;
  std::unique_ptr<Recognition_launcher> m_recognition_launcher;
  std::unique_ptr<Evaluators_manager> m_evaluators_manager;
  std::shared_ptr<Geodatabase::Transportation_network> m_network;
  std::unique_ptr<Directions_maneuvers_generator> m_maneuvers_generator;
  std::unique_ptr<Landmarks_recognizer> m_landmarks_recognizer;
  double m_leg_start_length = 0.0;
  double m_last_heading = 0.0;
  std::string m_time_attribute;
  std::string m_pending_json_content;
  // A set_style still to make over the style or language in force (a
  // failed one is made again at the next leg).
  bool m_maneuvers_stale = false;
  bool m_launcher_stale = false;
  Build_counts m_counts;
};

} // namespace Trevan
} // namespace Wexo_ostrel
