// The evaluators manager: builds a style's evaluators over a network in a
// fixed order (evaluators built on others come after them), fills the
// required places of the recognition data, and refreshes everything per
// leg. Also the observer base and the evaluator that keeps a leg's
// traversal result.
#include "directions_evaluators.h"

#include "directions_angle_evaluators.h"
#include "directions_configuration.h"
#include "directions_cost_evaluators.h"
#include "directions_field_evaluators.h"
#include "directions_junction_evaluators.h"
#include "directions_name_generator.h"
#include "directions_plugins.h"
#include "directions_record_evaluators.h"
#include "directions_stop_evaluators.h"
#include "signposts.h"
#include "traversal_result.h"

#include "geodatabase/transportation_network.h"
#include "geometry/spatial_reference.h"
#include "trevan/route_settings.h"
#include "trevan/trevan_exception.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

using Definition = Geodatabase::Transportation_network_definition;
using Evaluator_base = Recognition_data::Evaluator_base;

// Lets an evaluator read stops and options without testing for null: a leg described without route
// settings reads as one with default settings. Either way a reference comes back, so the caller's
// settings must stay alive while it is used.
const Route_settings& Evaluators_manager::Evaluators_settings::get_route_settings() const
{
  // Static, so the reference returned below outlives the call, and const, so one default object
  // can serve all legs without settings.
  static const Route_settings none;
  return route_settings != nullptr ? *route_settings : none;
}

Evaluators_manager::Observer_base::~Observer_base() = default;

void Evaluators_manager::Observer_base::update(const Evaluators_settings&) {}

Evaluator_observer::Evaluator_observer(std::string name, Geodatabase::Value_type value_type)
    : Recognition_data::Evaluator_base(std::move(name), value_type)
{
}

Traversal_result_access_evaluator::Traversal_result_access_evaluator(
    std::string name, Geodatabase::Value_type value_type)
    : Evaluator_observer(std::move(name), value_type)
{
}

void Traversal_result_access_evaluator::update(
    const Evaluators_manager::Evaluators_settings& settings)
{
  // Keeps the address and copies nothing: the traversal result has to stay alive and in place
  // until the next update. reads_ compares this same address.
  traversal_result_pointer_ = &settings.traversal_result;
}

// With NDEBUG the assert disappears and leaves the parameter unused, hence the attribute. Valid
// records run from 0 to the count minus one, so a leg of 5 records accepts 0 to 4.
void Traversal_result_access_evaluator::check_record_([[maybe_unused]] std::int32_t record) const
{
  assert(record >= 0 && record < traversal_result_().get_record_count() && "record out of range");
}

namespace {

// Being noreturn, it ends create at the point of the check, so the code after a failed lookup may
// use the index without a further test. The exception carries one condition, made of the code and
// an empty second part.
[[noreturn]] void throw_invalid_network(const std::string& message, Solve_code code)
{
  throw Trevan_exception(Exception_value::invalid_network, message, {Solve_condition{code, {}}});
}

// Ties a key of the style to an attribute of the network. Both lookups must succeed: the key has
// to be declared in the style and the attribute has to exist in the network. If either is absent
// the error names the network attribute, even when it is the style that lacks the key.
std::unique_ptr<Evaluator_observer>
create_cost_evaluator(const std::string& key, const std::string& attribute_name,
                      const std::vector<Directions_configuration::Attribute>& style_attributes,
                      const std::vector<Definition::Attribute>& network_attributes)
{
  const auto in_style =
      std::find_if(style_attributes.begin(), style_attributes.end(),
                   [&](const Directions_configuration::Attribute& a) { return a.name == key; });
  const auto in_network =
      std::find_if(network_attributes.begin(), network_attributes.end(),
                   [&](const Definition::Attribute& a) { return a.name == attribute_name; });
  if (in_style == style_attributes.end() || in_network == network_attributes.end())
    throw std::runtime_error("Invalid cost specified: " + attribute_name);
  // The evaluator addresses its attribute by position, which is the iterator's distance from the
  // start: a match on the third attribute gives index 2. The attribute itself is passed along with
  // the index.
  return std::make_unique<Cost_evaluator_ex>(
      key, static_cast<std::int32_t>(in_network - network_attributes.begin()), *in_network);
}

std::unique_ptr<Fix_unnamed_plugin>
create_fix_unnamed_plugin(const std::vector<Directions_configuration::Plugin>& plugins,
                          Evaluator_observer& length_evaluator, Definition::Attribute_units units)
{
  // The first plugin with the matching id wins and later ones with the same id are ignored. A
  // style without one gives null, which create and update both accept.
  for (const Directions_configuration::Plugin& plugin : plugins)
    if (plugin.id == Directions_name_generator::s_fix_unnamed_plugin)
      return std::make_unique<Fix_unnamed_plugin>(plugin.sensitivity, length_evaluator, units);
  return nullptr;
}

// The concrete type of an evaluator attached just before, to wire it.
template <class T>
T& as(Evaluator_base* evaluator)
{
  // Unchecked cast: T must be the type the evaluator was really built as, or a base of it. Use it
  // where the construction is in plain sight, as in create.
  return static_cast<T&>(*evaluator);
}

} // namespace

// The key map is declared before the two lists, so its size is known when they are made. Each list
// starts with one empty place per required key, which attach_ fills later by name.
Evaluators_manager::Evaluators_manager()
    : m_key_indexes(Recognition_data::get_required_keys()), m_evaluators(m_key_indexes.size()),
      m_references(m_key_indexes.size())
{
}

// Defined here rather than in the header, because destroying the owned generator and plugin needs
// their full types, which the header merely forward-declares.
Evaluators_manager::~Evaluators_manager() = default;

// Takes ownership and returns a plain pointer for wiring later evaluators. The name decides the
// place: a required key goes to its reserved slot, replacing what stood there, and another name is
// appended. Both lists change together, so one index means the same evaluator in each. With
// fourteen required places, the first appended evaluator gets index 14.
Evaluator_base* Evaluators_manager::attach_(std::unique_ptr<Evaluator_observer> evaluator)
{
  // Taken before the move, which leaves the unique pointer empty.
  Evaluator_observer* raw = evaluator.get();
  const auto found = m_key_indexes.find(raw->get_name());
  if (found != m_key_indexes.end()) {
    const auto slot = static_cast<std::size_t>(found->second);
    m_evaluators[slot] = std::move(evaluator);
    m_references[slot] = Recognition_data::Evaluator_reference(*raw);
  } else {
    m_evaluators.push_back(std::move(evaluator));
    m_references.emplace_back(*raw);
  }
  return raw;
}

// Builds in dependency order: an evaluator that takes another by reference comes after it. The
// result has seen no leg yet, so update must run before answers are read.
std::unique_ptr<Evaluators_manager>
Evaluators_manager::create(const Directions_configuration::Style& style,
                           const std::shared_ptr<Geodatabase::Transportation_network>& network,
                           const Route_settings& settings)
{
  // Owned from the start, so that a failure anywhere below releases
  // everything attached so far.
  std::unique_ptr<Evaluators_manager> manager(new Evaluators_manager());
  const auto& style_attributes = style.network.attributes;

  Evaluator_base* sid = manager->attach_(std::make_unique<Sid_evaluator>());
  Evaluator_base* eid = manager->attach_(std::make_unique<Eid_evaluator>());
  manager->attach_(std::make_unique<Oid_evaluator>());
  // Measures are switched on for true shapes alone, and they follow the solve's impedance
  // attribute, not the directions length attribute.
  Evaluator_base* shape = manager->attach_(
      std::make_unique<Shape_evaluator>(settings.m_output_lines == Route_shape_type::true_shape,
                                        settings.m_impedance_attribute_name));

  const Definition& definition = network->get_definition();
  const Definition::Directions& directions = definition.get_directions();
  const std::vector<Definition::Attribute>& network_attributes = definition.get_attributes();

  // The units of the length attribute are read below: an unknown name
  // stops here, before anything reads them.
  if (directions.length_attribute_name.empty())
    throw_invalid_network("Directions length attribute cannot be empty.",
                          Solve_code::invalid_directions_distance_attribute);
  // A negative result means not found. The check has to come before the index is cast to an
  // unsigned type for the units lookup below, where -1 would become a huge position.
  const int length_index = definition.find_attribute(directions.length_attribute_name);
  if (length_index < 0)
    throw_invalid_network("Specified directions length attribute cannot be found.",
                          Solve_code::invalid_directions_distance_attribute);

  // The attribute is known to the network by now, so a failure here means that the style does not
  // declare the length key, reported as a runtime_error and not as an invalid network.
  Evaluator_base* length = manager->attach_(
      create_cost_evaluator(Recognition_data::s_length_evaluator, directions.length_attribute_name,
                            style_attributes, network_attributes));
  // Made before the name generator, which receives a plain pointer to it, null when the style has
  // no such plugin. It stands outside the evaluator list, so update has to refresh it separately.
  manager->m_fix_unnamed_plugin =
      create_fix_unnamed_plugin(style.network.plugins, as<Evaluator_observer>(length),
                                network_attributes[static_cast<std::size_t>(length_index)].units);
  manager->m_name_generator = Directions_name_generator::create(
      style_attributes, directions.source_directions, manager->m_fix_unnamed_plugin.get());

  // The time key is filled even when no time attribute is set, because the arrival and stay time
  // evaluators below take a reference to it. The stand-alone evaluator with the invalid index then
  // answers in its place.
  Evaluator_base* time =
      settings.m_directions_time_attribute_name.empty()
          ? manager->attach_(std::make_unique<Cost_evaluator_ex>(
                Recognition_data::s_time_evaluator, Recognition_data::s_invalid_key_index,
                Definition::Attribute()))
          : manager->attach_(create_cost_evaluator(Recognition_data::s_time_evaluator,
                                                   settings.m_directions_time_attribute_name,
                                                   style_attributes, network_attributes));

  // A road class is optional: an empty name keeps the invalid index and the evaluator is still
  // attached, since the azimuth calculator needs one to refer to. A name that is given but unknown
  // is an error.
  std::int32_t road_class_index = Recognition_data::s_invalid_key_index;
  if (!directions.road_class_attribute_name.empty()) {
    road_class_index = definition.find_attribute(directions.road_class_attribute_name);
    if (road_class_index < 0)
      throw_invalid_network("Specified directions road class attribute cannot be found.",
                            Solve_code::invalid_directions_road_class_attribute);
  }
  Evaluator_base* road_class =
      manager->attach_(std::make_unique<Road_class_evaluator>(road_class_index));

  // The factory may return null, in which case the key is simply not attached.
  if (auto border = Field_evaluator_factory::create(Recognition_data::s_cross_border_evaluator,
                                                    Cross_admin_border_field(), String_field(),
                                                    style_attributes, directions.source_directions))
    manager->attach_(std::move(border));
  for (auto& field : Field_evaluator_factory::create_mapping_fields(style_attributes,
                                                                    directions.source_directions))
    manager->attach_(std::move(field));

  using Component = Directions_name_generator::Name::Component_type;
  // The position of a key in this list is also the name index its evaluator asks the generator
  // for, so two keys give evaluators for names 0 and 1.
  const std::vector<std::string>& road_names = manager->m_name_generator->get_names_keys();
  for (std::size_t i = 0; i < road_names.size(); ++i)
    manager->attach_(std::make_unique<Road_name_evaluator>(
        road_names[i], *manager->m_name_generator, static_cast<std::int32_t>(i), *sid, *eid,
        Component::eCTFullName));
  if (!road_names.empty()) {
    // The base name and the direction are further components of name 0, which is why they need at
    // least one road name key.
    manager->attach_(std::make_unique<Road_name_evaluator>(Recognition_data::s_base_name_evaluator,
                                                           *manager->m_name_generator, 0, *sid,
                                                           *eid, Component::eCTStreetName));
    manager->attach_(std::make_unique<Road_name_evaluator>(
        Recognition_data::s_direction_component_evaluator, *manager->m_name_generator, 0, *sid,
        *eid, Component::eCTHighwayDirection));
  }

  Evaluator_base* records_count = manager->attach_(std::make_unique<Records_count_evaluator>());
  // Cast back to the concrete type because the stop evaluators below take a Stops_evaluator, not
  // the common base.
  auto& stops =
      as<Stops_evaluator>(manager->attach_(std::make_unique<Stops_evaluator>(*records_count)));
  Evaluator_base* begin_stops = manager->attach_(std::make_unique<Stops_position_evaluator>(
      stops, Stops_evaluator::Stop_position_type::begin));
  manager->attach_(
      std::make_unique<Stops_position_evaluator>(stops, Stops_evaluator::Stop_position_type::end));
  manager->attach_(std::make_unique<Stop_name_evaluator>(stops));
  manager->attach_(std::make_unique<Stops_side_evaluator>(stops));
  Evaluator_base* arrive = manager->attach_(std::make_unique<Stop_arrive_time_evaluator>(stops));
  Evaluator_base* depart = manager->attach_(std::make_unique<Stop_depart_time_evaluator>(stops));
  manager->attach_(std::make_unique<Stop_time_window_start_evaluator>(stops));
  manager->attach_(std::make_unique<Stop_time_window_end_evaluator>(stops));
  Evaluator_base* stop_type = manager->attach_(std::make_unique<Stop_type_evaluator>(stops));

  manager->attach_(std::make_unique<Position_difference_evaluator>());
  manager->attach_(std::make_unique<From_position_evaluator>());
  manager->attach_(std::make_unique<To_position_evaluator>());

  // Start of a chain: UTC arrival is built on the stop and time evaluators, local arrival on UTC
  // arrival, and the shift on both.
  Evaluator_base* utc_eta = manager->attach_(std::make_unique<UTC_arrival_time_evaluator>(
      *records_count, *begin_stops, *arrive, *depart, *time));
  Evaluator_base* eta = manager->attach_(std::make_unique<Local_arrival_time_evaluator>(*utc_eta));
  manager->attach_(std::make_unique<UTC_shift_evaluator>(*utc_eta, *eta));

  const Geometry::Spatial_reference::Code code = definition.get_spatial_reference_code();
  // One calculator is shared by the two azimuth evaluators. A spatial reference code below 1, such
  // as 0, passes a null reference instead of creating one.
  manager->m_azimuth_calculator = std::make_shared<Azimuth_calculator>(
      *shape, *road_class, code >= 1 ? Geometry::Spatial_reference::create(code) : nullptr);
  Evaluator_base* from_azimuth =
      manager->attach_(std::make_unique<Azimuth_evaluator>(true, manager->m_azimuth_calculator));
  Evaluator_base* to_azimuth =
      manager->attach_(std::make_unique<Azimuth_evaluator>(false, manager->m_azimuth_calculator));
  Evaluator_base* turn_angle =
      manager->attach_(std::make_unique<Turn_angle_evaluator>(*from_azimuth, *to_azimuth));
  manager->attach_(std::make_unique<Curve_angle_evaluator>(*from_azimuth, *to_azimuth));

  auto& adjacencies =
      as<Adjacencies_evaluator>(manager->attach_(std::make_unique<Adjacencies_evaluator>()));
  Evaluator_base* from_valency =
      manager->attach_(std::make_unique<Valency_evaluator>(adjacencies, true));
  manager->attach_(std::make_unique<Valency_evaluator>(adjacencies, false));
  manager->attach_(std::make_unique<Violated_restrictions_evaluator>());
  Evaluator_base* oneway = manager->attach_(std::make_unique<Oneway_fact_evaluator>());

  manager->m_signpost_cache = std::make_shared<Signpost_cache>();
  // Without signposts the four keys are left out altogether rather than attached with empty
  // answers. The cache object is kept regardless, because update calls it without a null test.
  if (manager->m_signpost_cache->initialize(network)) {
    manager->attach_(std::make_unique<Signpost_evaluator>(manager->m_signpost_cache));
    manager->attach_(std::make_unique<Signpost_exit_evaluator>(manager->m_signpost_cache));
    manager->attach_(std::make_unique<Branch_evaluator>(manager->m_signpost_cache));
    manager->attach_(std::make_unique<Destination_evaluator>(manager->m_signpost_cache));
  }

  manager->attach_(std::make_unique<Fork_side_evaluator>(*turn_angle, adjacencies, *oneway));
  manager->attach_(std::make_unique<Cumulative_length_evaluator>(*length, stops, *stop_type));
  manager->attach_(std::make_unique<Stop_stay_time_evaluator>(*time));
  manager->attach_(std::make_unique<Stop_wait_time>(stops));
  manager->attach_(std::make_unique<Delta_Z_evaluator>(*eid, *shape));

  // A fact may use every key attached before it, earlier facts included.
  for (const Directions_configuration::Fact& fact : style.facts) {
    // A rule takes precedence over the id, so an intersection fact with its own rule becomes a
    // rule evaluator. Without a rule, the intersection is the one fact built here; other ids are
    // passed over.
    if (!fact.rule.empty()) {
      auto rule = std::make_unique<Rule_based_evaluator>(fact.id, fact.rule, manager->m_references);
      // A rule that did not initialize is dropped without an error, and its key stays unknown to
      // the facts after it.
      if (rule->is_initialized())
        manager->attach_(std::move(rule));
    } else if (fact.id == Recognition_data::s_intersection_evaluator) {
      manager->attach_(std::make_unique<Intersection_evaluator>(*from_valency));
    }
  }
  // Length and time are read for every record, so one walk over the leg
  // fills both; not where a later evaluator took either key's place.
  const auto attached = [&](const Evaluator_base* evaluator) {
    // Compares addresses without reading through the pointer, so it can be asked about an
    // evaluator that was replaced, and thereby destroyed, by a later one with the same key.
    return std::any_of(
        manager->m_evaluators.begin(), manager->m_evaluators.end(),
        [evaluator](const std::unique_ptr<Evaluator_observer>& e) { return e.get() == evaluator; });
  };
  // The casts hold because both branches that make the time evaluator, and the one that makes
  // length, build a Cost_evaluator_ex. One call covers both directions of the pairing.
  if (length != time && attached(length) && attached(time))
    as<Cost_evaluator_ex>(length).fill_together_with(as<Cost_evaluator_ex>(time));
  return manager;
}

void Evaluators_manager::update(const Details::Traversal_result& traversal,
                                const Route_settings& settings, std::uint32_t from_stop,
                                std::uint32_t to_stop,
                                const std::vector<std::int32_t>& stop_sequence,
                                double leg_start_length, double last_heading, bool continuing)
{
  // Stop indexes are positions in the settings' stops: with 3 stops, 0 to 2 are valid, and an
  // empty list fails for any index.
  assert(from_stop < settings.m_stops.size() && to_stop < settings.m_stops.size() &&
         "leg stops out of range");
  // Lives for this call alone. An observer that needs a value later must copy it, while the
  // traversal result and settings it refers to belong to the caller and may be kept by address.
  Evaluators_settings leg(traversal);
  leg.route_settings = &settings;
  leg.m_start_stop_index = from_stop;
  leg.m_finish_stop_index = to_stop;
  leg.stop_sequence = stop_sequence;
  leg.leg_start_length = leg_start_length;
  leg.last_heading = last_heading;
  leg.continuing = continuing;
  // The helpers are refreshed before the evaluators that use them, and the plugin before the name
  // generator that points to it. Otherwise an evaluator reading during its own update could meet
  // data of the previous leg.
  if (m_fix_unnamed_plugin)
    m_fix_unnamed_plugin->update(leg);
  m_name_generator->update(leg);
  m_signpost_cache->update(traversal);
  m_azimuth_calculator->reset(traversal);
  // Runs in list order, required places first. There is no null test, so create must have filled
  // every required place.
  for (const std::unique_ptr<Evaluator_observer>& evaluator : m_evaluators)
    evaluator->update(leg);
  // Copied, so the names handed out by get_restriction_names do not depend on the caller's
  // settings staying alive.
  m_restriction_names = settings.m_restriction_attribute_names;
}

void Evaluators_manager::set_language(const std::string& language)
{
  // Switched before the facts forget, so that a rule evaluated afresh compares names in the new
  // language.
  m_name_generator->set_language(language);
  // A rule may compare names, which the language changes.
  for (const std::unique_ptr<Evaluator_observer>& evaluator : m_evaluators)
    if (auto* fact = dynamic_cast<Rule_based_evaluator*>(evaluator.get()))
      fact->forget();
}

const std::vector<std::string>& Evaluators_manager::get_road_names() const
{
  // The same list create used to number the road name evaluators, so a position here is the name
  // index. The generator owns it, and the reference ends with the manager.
  return m_name_generator->get_names_keys();
}

} // namespace Trevan
} // namespace Wexo_ostrel
