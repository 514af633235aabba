// The directions generator: the language and style are brought up to
// date first, then the leg runs through the evaluators, the maneuver and
// landmark recognizers and the maneuvers generator, in that order.
//
// A new language or style is built whole before it replaces the one in
// force, so that a language naming a style that is not built in, or a
// style whose evaluators fail, leaves the generator as it was; the two
// set_style calls are repeated until they succeed, so that no part is
// left reading a style or language that has gone.
#include "directions_generator.h"

#include "directions_evaluators.h"
#include "directions_landmarks.h"
#include "directions_maneuvers_generator.h"
#include "recognition_data.h"
#include "recognition_launcher.h"
#include "traversal_result.h"

#include "trevan/trevan_exception.h"

#include "geodatabase/transportation_network.h"

#include "geometry/spatial_reference.h"

#include <exception>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;

[[noreturn]] void throw_empty_content()
{
  throw Trevan_exception(Exception_value::invalid_route_settings, "JSON-content is empty.",
                         {{Solve_code::invalid_directions_language, {}}});
}

[[noreturn]] void throw_invalid_style()
{
  throw Trevan_exception(Exception_value::invalid_route_settings, "Invalid directions style.",
                         {{Solve_code::invalid_directions_style, {}}});
}

Attribute_units units_of(const Geodatabase::Transportation_network_definition& definition,
                         const std::string& name)
{
  const int index = definition.find_attribute(name);
  if (index < 0)
    return Attribute_units::unknown;
  return definition.get_attributes()[static_cast<std::size_t>(index)].units;
}

} // namespace

Directions_generator::Directions_generator(
    std::shared_ptr<Geodatabase::Transportation_network> network, const std::string& json_content)
    : m_recognition_launcher(std::make_unique<Recognition_launcher>()),
      m_network(std::move(network)),
      m_maneuvers_generator(std::make_unique<Directions_maneuvers_generator>()),
      m_pending_json_content(json_content)
{
}

Directions_generator::~Directions_generator() = default;

void Directions_generator::set_directions_json_content(const std::string& json_content)
{
  if (json_content.empty())
    throw_empty_content();
  m_pending_json_content = json_content;
}

std::string Directions_generator::get_directions_language() const
{
  return m_language ? m_language->id : std::string();
}

std::string Directions_generator::get_directions_style() const
{
  return m_style ? m_style->name : std::string();
}

void Directions_generator::set_external_tables(
    const std::vector<std::string>& /*names*/,
    const std::vector<std::shared_ptr<Geodatabase::Table>>& /*tables*/)
{
}

bool Directions_generator::is_time_attribute_changed_(const Route_settings& settings) const
{
  return settings.m_directions_time_attribute_name != m_time_attribute;
}

bool Directions_generator::change_language_()
{
  if (m_pending_json_content.empty()) {
    if (!m_language)
      throw_empty_content();
    return false;
  }
  // The pending text is used once, whether it loads or not: a text that
  // failed is not parsed again at every leg.
  const std::string text = std::move(m_pending_json_content);
  m_pending_json_content.clear();
  ++m_counts.languages_parsed;
  std::unique_ptr<Directions_resources::Language> language =
      Directions_resources::load_from_string(text);
  // A text with no language in it is reported as an empty one; a language
  // already loaded stays in force.
  if (!language)
    throw_empty_content();
  if (m_language && m_language->id == language->id && m_language->style_id == language->style_id)
    return false;
  // A language of a style that is not built in is refused before it
  // replaces anything.
  if (!m_style || m_style->name != language->style_id) {
    ++m_counts.styles_created;
    std::unique_ptr<Directions_configuration::Style> style =
        Directions_configuration::create_by_id(language->style_id);
    if (!style)
      throw_invalid_style();
    m_style.reset();
    m_next_style = std::move(style);
  }
  m_language = std::move(language);
  return true;
}

bool Directions_generator::change_style_(const Route_settings& settings)
{
  if (!is_time_attribute_changed_(settings) && m_style)
    return false;
  std::unique_ptr<Directions_configuration::Style> style = std::move(m_next_style);
  if (!style) {
    ++m_counts.styles_created;
    style = Directions_configuration::create_by_id(m_language->style_id);
  }
  if (!style)
    throw_invalid_style();
  std::unique_ptr<Evaluators_manager> manager =
      Evaluators_manager::create(*style, m_network, settings);
  std::unique_ptr<Landmarks_recognizer> landmarks =
      Landmarks_recognizer_factory::create(*style, m_network, settings);
  // The old parts go before the style they were built over.
  m_landmarks_recognizer = std::move(landmarks);
  m_evaluators_manager = std::move(manager);
  m_style = std::move(style);
  return true;
}

std::vector<Route_result::Direction_maneuver>
Directions_generator::execute(Details::Traversal_result& traversal, std::uint32_t from_stop,
                              std::uint32_t to_stop, const std::vector<std::int32_t>& stop_sequence,
                              const Route_settings& settings)
{
  if (!settings.m_return_directions)
    return {};
  try {
    return generate_(traversal, from_stop, to_stop, stop_sequence, settings);
  } catch (const Trevan_exception&) {
    throw;
  } catch (const std::exception& error) {
    throw Trevan_exception(Exception_value::directions_error, error.what(), {});
  }
}

std::vector<Route_result::Direction_maneuver> Directions_generator::generate_(
    Details::Traversal_result& traversal, std::uint32_t from_stop, std::uint32_t to_stop,
    const std::vector<std::int32_t>& stop_sequence, const Route_settings& settings)
{
  const bool language_changed = change_language_();
  const bool style_rebuilt = change_style_(settings);
  if (style_rebuilt) {
    m_evaluators_manager->set_language(m_language->id);
    m_time_attribute = settings.m_directions_time_attribute_name;
    m_launcher_stale = true;
  }
  if (language_changed || style_rebuilt)
    m_maneuvers_stale = true;

  const bool continuing =
      !stop_sequence.empty() && from_stop != static_cast<std::uint32_t>(stop_sequence.front());
  m_evaluators_manager->update(traversal, settings, from_stop, to_stop, stop_sequence,
                               m_leg_start_length, m_last_heading, continuing);
  const Recognition_data data(m_evaluators_manager->get_evaluators(),
                              m_evaluators_manager->get_road_names(),
                              m_evaluators_manager->get_restriction_names());

  const auto& definition = m_network->get_definition();
  const Attribute_units length_units =
      units_of(definition, definition.get_directions().length_attribute_name);
  if (m_maneuvers_stale) {
    ++m_counts.maneuvers_set_style;
    m_maneuvers_generator->set_style(*m_style, *m_language);
    m_maneuvers_stale = false;
  }
  if (m_launcher_stale) {
    ++m_counts.launcher_set_style;
    m_recognition_launcher->set_style(*m_style, data, length_units);
    m_launcher_stale = false;
  }

  Recognition_results results;
  m_recognition_launcher->execute(data, results);
  if (m_landmarks_recognizer)
    m_landmarks_recognizer->recognize(data, results);

  const bool use_time =
      settings.m_start_time.has_value() && !settings.m_directions_time_attribute_name.empty();
  const Maneuver_geometry_builder builder(
      data, settings.m_output_lines,
      Geometry::Spatial_reference::create(definition.get_spatial_reference_code()),
      settings.m_output_spatial_reference);
  const Attribute_units time_units =
      units_of(definition, settings.m_directions_time_attribute_name);
  std::vector<Route_result::Direction_maneuver> maneuvers =
      m_maneuvers_generator->generate(data, settings.m_directions_length_units, time_units,
                                      length_units, use_time, false, builder, results);
  results.clear();

  const std::int32_t count = traversal.get_record_count();
  if (count > 0) {
    const auto& last = traversal.get_record(count - 1).edge;
    if (last.eid >= 0 && !(continuing && last.from_position == last.to_position))
      m_last_heading = traversal.get_view().get_from_to_azimuths(last.eid).second;
  }
  return maneuvers;
}

} // namespace Trevan
} // namespace Wexo_ostrel
