// The maneuver geometry builder and the maneuvers generator: where each
// result's geometry, numbers and texts come from.
#include "directions_maneuvers_generator.h"

#include "attribute_units_converter.h"
#include "directions_angle_evaluators.h"
#include "directions_cost_evaluators.h"
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include "geometry/point_2d.h"
#include "geometry/polyline.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Evaluator_base = Recognition_data::Evaluator_base;
using Maneuver_type = Route_result::Direction_maneuver_type;
using String_type = Route_result::Direction_string_type;
using Result_type = Recognition_result::Result_type;
using Extra = Recognition_result::Extra_data_type;

// A length at or below this, in the output unit, is no length worth a
// text (a millimetre in miles, as the styles' thresholds are given).
constexpr double s_length_epsilon = 6.215040397762585e-7;

// The places of the required keys read per result, looked up once: the
// required keys stand at fixed places of every evaluator list.
struct Required_places {
  int records_count, eid, shape, length, time;
};
// Out of line, so that the look-up below stays small enough to be inlined
// where every result and record reads it.
[[gnu::noinline]] Required_places read_required_places()
{
  const auto keys = Recognition_data::get_required_keys();
  return Required_places{
      keys.at(Recognition_data::s_records_count_evaluator),
      keys.at(Recognition_data::s_eid_evaluator), keys.at(Recognition_data::s_shape_evaluator),
      keys.at(Recognition_data::s_length_evaluator), keys.at(Recognition_data::s_time_evaluator)};
}
inline const Required_places& required_places()
{
  static const Required_places places = read_required_places();
  return places;
}

// The first record at or after record that is a traversed edge, or -1.
int find_first_edge_record(int record, const Recognition_data& data)
{
  const Evaluator_base& eid = data.get_evaluator(required_places().eid);
  std::int32_t count = 0;
  data.get_evaluator(required_places().records_count).get_table_info(count);
  for (; record >= 0 && record < count; ++record) {
    std::int64_t element = -1;
    eid.get_edge_info(record, element);
    if (element >= 0)
      return record;
  }
  return Evaluator_base::s_invalid_record_index;
}

// How many results ahead the passes over a route part fetch the one they
// come to later: a few results' work covers the wait for memory.
constexpr std::size_t s_fetch_ahead = 8;

// Asks for the lines of a result that the passes read (its positions,
// ids, types, angles and the extra values in its room), without waiting.
inline void prefetch_result(const Recognition_result* result)
{
  const auto* const bytes = reinterpret_cast<const char*>(result);
  for (std::size_t offset = 0; offset < sizeof(Recognition_result); offset += 64)
    __builtin_prefetch(bytes + offset);
  __builtin_prefetch(bytes + sizeof(Recognition_result) - 1);
}

// Asks for the text of a result's string id when it lies outside the
// result (a long id).
inline void prefetch_string_id(const Recognition_result& result)
{
  __builtin_prefetch(result.string_id.data());
}

// The records a result spans end before this index: one ending at a
// record's end counts that record, one ending at its start does not.
int end_record(const Recognition_result::Position& to)
{
  return static_cast<int>(static_cast<double>(to.record_index) + to.feature_position);
}

// The table of every record's edge value that the evaluator keeps, where
// it is the costs evaluator itself: each value as the evaluator answers
// it, but for a NaN, which marks a record the evaluator reads the long
// way. Null for any other evaluator, or one without its attribute. The
// class is final: no evaluator derived from it could answer otherwise than
// its table.
const double* edge_value_table(const Evaluator_base& evaluator)
{
  if (typeid(evaluator) != typeid(Cost_evaluator_ex))
    return nullptr;
  return static_cast<const Cost_evaluator_ex&>(evaluator).edge_seconds();
}

// The records a result spans, from first to before end; none (end at
// first) for a result that spans none.
struct Record_span {
  int first = 0;
  int end = 0;
};
Record_span records_spanned(const Recognition_result& result)
{
  if (!(result.from < result.to))
    return {};
  const int first = result.from.record_index;
  const int end = end_record(result.to);
  return end <= first ? Record_span{} : Record_span{first, end};
}

// The evaluator's values summed over the records of span; nothing for
// none. The texts' length and time tokens sum the same records the same
// way, starting from the first record's value where this starts from 0
// (so at most the sign of a zero differs): texts_sum is their sum, when
// they sum the same records. A value read from table (the evaluator's
// edge_value_table, when it has one) is no call.
inline double sum_record_values(const Evaluator_base& evaluator, const double* table,
                                Record_span span, std::optional<double>& texts_sum)
{
  texts_sum.reset();
  if (span.end == span.first)
    return 0.0;
  const auto value_of = [&](int record) {
    double value = 0.0;
    if (table != nullptr)
      value = table[static_cast<std::size_t>(record)];
    if (table == nullptr || std::isnan(value))
      evaluator.get_edge_info(record, value);
    return value;
  };
  double sum = value_of(span.first);
  for (int record = span.first + 1; record < span.end; ++record)
    sum += value_of(record);
  texts_sum = sum;
  // From 0, a sum of zeros is +0 whatever their signs.
  return sum + 0.0;
}

std::shared_ptr<Geometry::Polyline> record_shape(const Recognition_data& data, int record)
{
  std::shared_ptr<Geometry::Polyline> shape;
  data.get_evaluator(required_places().shape).get_edge_info(record, shape);
  return shape;
}

bool has_vertex(const Geometry::Polyline* shape)
{
  return shape != nullptr && shape->get_point_count() > 0;
}
bool has_vertex(const std::shared_ptr<Geometry::Polyline>& shape)
{
  return has_vertex(shape.get());
}

double bearing(const Geometry::Point_2D& from, const Geometry::Point_2D& to)
{
  return Azimuth_calculator::calculate_azimuth(from, to);
}

// Clockwise from north, from the geometry's first vertex to its last; 0
// for a point or a line with no vertex. The type code tells a line (only
// the multipath classes carry its bit) for less than a cast's search.
double geometry_azimuth(const Geometry::Geometry& geometry)
{
  if (!Geometry::Geometry::is_multi_path(geometry.get_geometry_type()))
    return 0.0;
  const auto& line = static_cast<const Geometry::Multi_path&>(geometry);
  const int count = line.get_point_count();
  if (count == 0)
    return 0.0;
  return bearing(line.get_xy(0), line.get_xy(count - 1));
}

// The azimuth of a result the builder gave no geometry: from the first
// vertex of its first record to the last vertex of its last.
double records_azimuth(const Recognition_data& data, const Recognition_result& result)
{
  if (result.from == result.to || find_first_edge_record(result.from.record_index, data) ==
                                      Evaluator_base::s_invalid_record_index)
    return 0.0;
  const auto first = record_shape(data, result.from.record_index);
  if (!has_vertex(first))
    return 0.0;
  const int last_record = end_record(result.to) - 1;
  const auto last =
      last_record == result.from.record_index ? first : record_shape(data, last_record);
  if (!has_vertex(last))
    return 0.0;
  return bearing(first->get_xy(0), last->get_xy(last->get_point_count() - 1));
}

bool is_stop(Maneuver_type type)
{
  return type == Maneuver_type::depart || type == Maneuver_type::stop;
}

// The turn the angle (degrees, [0, 360), clockwise) makes; none for NaN.
Maneuver_type type_of_turn(double angle)
{
  if (angle <= 15.0 || angle >= 345.0)
    return Maneuver_type::straight;
  if (angle <= 45.0)
    return Maneuver_type::bear_right;
  if (angle <= 110.0)
    return Maneuver_type::turn_right;
  if (angle < 180.0)
    return Maneuver_type::sharp_right;
  if (angle == 180.0)
    return Maneuver_type::uturn;
  if (angle < 250.0)
    return Maneuver_type::sharp_left;
  if (angle < 315.0)
    return Maneuver_type::turn_left;
  if (angle < 345.0)
    return Maneuver_type::bear_left;
  return Maneuver_type::unknown;
}

} // namespace

Maneuver_geometry_builder::Maneuver_geometry_builder(
    const Recognition_data& data, Route_shape_type shape_type,
    const std::shared_ptr<Geometry::Spatial_reference>& network_reference,
    const std::shared_ptr<Geometry::Spatial_reference>& output_reference)
    : m_shape_type(shape_type), m_data(data), m_project(Geometry::Operator_project::local())
{
  if (network_reference != nullptr && output_reference != nullptr)
    m_transformation = Geometry::Projection_transformation::create_ex(
        network_reference, output_reference, nullptr, nullptr);
  // Between one reference and itself the projection hands every geometry
  // back as it is: no call for it per result.
  if (m_transformation != nullptr && m_transformation->is_identity())
    m_transformation.reset();
}

// Lets go of the shares of shapes a public call of the builder held, as
// it leaves, by return or exception.
class Maneuver_geometry_builder::Shapes_read {
public:
  explicit Shapes_read(const Maneuver_geometry_builder& builder) : m_builder(builder) {}
  ~Shapes_read()
  {
    m_builder.m_next_shapes.clear();
    m_builder.m_held_shapes.clear();
  }
  Shapes_read(const Shapes_read&) = delete;
  Shapes_read& operator=(const Shapes_read&) = delete;

private:
  const Maneuver_geometry_builder& m_builder;
};

const Geometry::Polyline* Maneuver_geometry_builder::shape_(int record) const
{
  // A share per record read costs two atomic updates of the shape's
  // count; the directions shape evaluator keeps its lines for the leg.
  const Evaluator_base& shapes = m_data.get_evaluator(required_places().shape);
  const Geometry::Polyline* lent = nullptr;
  if (shapes.lend_edge_info(record, lent))
    return lent;
  std::shared_ptr<Geometry::Polyline> shared;
  shapes.get_edge_info(record, shared);
  if (shared == nullptr)
    return nullptr;
  m_held_shapes.push_back(std::move(shared));
  return m_held_shapes.back().get();
}

std::shared_ptr<Geometry::Polyline>
Maneuver_geometry_builder::joined_shapes_(int first, const Geometry::Polyline& first_shape,
                                          double end, Geometry::Polyline::Ends* ends) const
{
  // Each next record starts where the one before ended: its first vertex
  // is not repeated. Records with fewer than two vertices add nothing.
  // The list is the builder's, kept from result to result with its room.
  auto& next_shapes = m_next_shapes;
  next_shapes.clear();
  for (int record = first + 1; static_cast<double>(record) < end; ++record) {
    const Geometry::Polyline* next = shape_(record);
    if (next != nullptr && next->get_point_count() >= 2)
      next_shapes.push_back(next);
  }
  // Plain xy shapes (the usual case) are read straight into the line's
  // block: the line, its storage and its vertices in one allocation, with
  // no run of points in between.
  auto joined = Geometry::Polyline::make_shared_joined_line(
      first_shape, next_shapes.data(), static_cast<int>(next_shapes.size()), ends);
  if (joined != nullptr)
    return joined;
  // Shapes with curves, several paths or attributes beyond xy keep all of
  // the first shape and insert the others' vertices after it.
  auto line = Geometry::Polyline::make_shared_line();
  *line = first_shape;
  for (const Geometry::Polyline* next : next_shapes)
    line->insert_points(0, -1, *next, 0, 1, next->get_point_count() - 1, true);
  return line;
}

std::shared_ptr<Geometry::Geometry>
Maneuver_geometry_builder::projected_(std::shared_ptr<Geometry::Geometry> geometry) const
{
  if (m_transformation == nullptr)
    return geometry;
  return m_project->execute(geometry, m_transformation, nullptr);
}

std::shared_ptr<Geometry::Geometry>
Maneuver_geometry_builder::get_maneuver_geometry(const std::unique_ptr<Recognition_result>& result,
                                                 Geometry::Polyline::Ends* ends) const
{
  if (m_shape_type == Route_shape_type::none)
    return nullptr;
  const Recognition_result::Position& from = result->from;
  const Recognition_result::Position& to = result->to;
  const int first = find_first_edge_record(from.record_index, m_data);
  if (first == Evaluator_base::s_invalid_record_index)
    return nullptr;
  const Shapes_read read(*this);
  const Geometry::Polyline* const first_shape = shape_(first);
  // A shape with no vertex gives no point nor line to start from.
  if (!has_vertex(first_shape))
    return nullptr;

  std::shared_ptr<Geometry::Geometry> geometry;
  const double end = static_cast<double>(to.record_index) + to.feature_position;
  if (from == to) {
    const int vertex = from.feature_position == Recognition_result::Position::s_feature_begin
                           ? 0
                           : first_shape->get_point_count() - 1;
    const Geometry::Point_2D xy = first_shape->get_xy(vertex);
    geometry = std::make_shared<Geometry::Point>(xy.x, xy.y);
  } else if (m_shape_type == Route_shape_type::straight_line) {
    if (static_cast<double>(first) < end) {
      const Geometry::Polyline* const last_shape = shape_(static_cast<int>(end - 1.0));
      if (!has_vertex(last_shape))
        return nullptr;
      const Geometry::Point_2D ends[] = {first_shape->get_xy(0),
                                         last_shape->get_xy(last_shape->get_point_count() - 1)};
      geometry = Geometry::Polyline::make_shared_line(ends, 2);
    } else {
      geometry = Geometry::Polyline::make_shared_line();
    }
  } else {
    // A projected line has other vertices than the join's.
    geometry =
        joined_shapes_(first, *first_shape, end, m_transformation == nullptr ? ends : nullptr);
  }
  return projected_(std::move(geometry));
}

std::shared_ptr<Geometry::Point> Maneuver_geometry_builder::get_event_geometry(
    const std::unique_ptr<Recognition_result>& result) const
{
  if (m_shape_type == Route_shape_type::none)
    return nullptr;
  const Shapes_read read(*this);
  const Geometry::Polyline* const shape = shape_(result->from.record_index);
  if (!has_vertex(shape))
    return nullptr;
  const Geometry::Point_2D xy = shape->get_xy(0);
  auto projected = projected_(std::make_shared<Geometry::Point>(xy.x, xy.y));
  return std::dynamic_pointer_cast<Geometry::Point>(projected);
}

namespace {

// The guard of a runner's innermost item (see Text_runner::guard): the item
// when it is a restricted token, else the first item of its group after
// constants, when that is a restricted token. A restricted token that says
// nothing fails, and a failing item cuts its group to nothing, whether the
// group allows empty text or not; the runner's own rule then leaves it
// empty or failed. Only constants run before the guard, so a text known
// silent from it skips no token that would have set something on the
// result.
const Text_generator* guard_of(const Text_generator* item,
                               const Token_generator<Restrict_empty>* token)
{
  if (token != nullptr)
    return token;
  bool allow = false;
  const std::vector<Text_generator_ptr>* items = group_items_of(item, allow);
  if (items == nullptr)
    return nullptr;
  for (const Text_generator_ptr& inner : *items) {
    const Text_generator* generator = inner.get();
    if (generator == nullptr)
      return nullptr;
    if (typeid(*generator) == typeid(Constant_generator) || fixed_text_of(generator) != nullptr)
      continue;
    return dynamic_cast<const Token_generator<Restrict_empty>*>(generator);
  }
  return nullptr;
}

} // namespace

Directions_maneuvers_generator::Text_runner
Directions_maneuvers_generator::Text_runner::of(Text_generator_ptr generator)
{
  Text_runner runner;
  runner.generator = std::move(generator);
  runner.item = runner.generator.get();
  if (runner.item == nullptr)
    return runner;
  const Text_generator* item = single_item_of(*runner.item);
  if (item == nullptr) {
    runner.token = dynamic_cast<const Token_generator<Restrict_empty>*>(runner.item);
    runner.kept = words_its_kept_text(*runner.item) ? runner.item : nullptr;
    runner.guard = guard_of(runner.item, runner.token);
    if (runner.kept == nullptr)
      runner.field = dynamic_cast<const Attribute_token*>(runner.item);
    return runner;
  }
  runner.rule = single_item_of<Allow_empty>(*runner.item) != nullptr ? Rule::allow_empty
                                                                     : Rule::restrict_empty;
  // Sequences of one item within it add nothing to the outermost one's
  // rule: a failure or an empty text of the innermost item comes out of
  // each as a failure or an empty text.
  for (const Text_generator* inner = item; inner != nullptr; inner = single_item_of(*inner))
    item = inner;
  runner.item = item;
  runner.token = dynamic_cast<const Token_generator<Restrict_empty>*>(item);
  runner.kept = words_its_kept_text(*item) ? item : nullptr;
  runner.guard = guard_of(item, runner.token);
  if (runner.kept == nullptr)
    runner.field = dynamic_cast<const Attribute_token*>(item);
  return runner;
}

Directions_maneuvers_generator::Directions_maneuvers_generator() = default;
Directions_maneuvers_generator::~Directions_maneuvers_generator() = default;

void Directions_maneuvers_generator::set_style(const Directions_configuration::Style& style,
                                               const Directions_resources::Language& language)
{
  m_factory = std::make_unique<Text_generator_factory>(style, language);
  m_built_keys = Built_keys();
  m_next_silence_bit = 1;
  m_result_generators.clear();
  m_last_result_generator = nullptr;
  m_pass_places = Pass_places();
  // Generators of the factory before are not this style's.
  for (Texts* texts : {&m_maneuver_texts, &m_stop_texts})
    for (Text_slot& slot : texts->slots) {
      slot.built = false;
      slot.runner = Text_runner();
    }
  for (const auto& group : style.formatting.groups) {
    if (group->type == Directions_configuration::Output_group_type::Maneuver)
      initialize_maneuver_generators_(*group);
    else if (group->type == Directions_configuration::Output_group_type::Stop)
      initialize_stop_generators_(*group);
  }
}

bool Directions_maneuvers_generator::built_for_(const Recognition_data& data)
{
  // A place without an evaluator has no name; an empty one stands for it.
  const auto name_of =
      [](const Recognition_data::Evaluator_reference& evaluator) -> const std::string& {
    static const std::string none;
    return evaluator.empty() ? none : evaluator.get().get_name();
  };
  const Recognition_data::Evaluators& evaluators = data.get_evaluators();
  if (!m_built_keys.known) {
    m_built_keys.known = true;
    m_built_keys.names.clear();
    for (const auto& evaluator : evaluators)
      m_built_keys.names.push_back(name_of(evaluator));
    m_built_keys.road_names = data.get_road_name_indexes();
    m_built_keys.restrictions = data.get_restriction_indexes();
    return true;
  }
  if (evaluators.size() != m_built_keys.names.size() ||
      data.get_road_name_indexes() != m_built_keys.road_names ||
      data.get_restriction_indexes() != m_built_keys.restrictions)
    return false;
  for (std::size_t k = 0; k < evaluators.size(); ++k)
    if (name_of(evaluators[k]) != m_built_keys.names[k])
      return false;
  return true;
}

void Directions_maneuvers_generator::initialize_maneuver_generators_(
    const Directions_configuration::Group& group)
{
  for (const String_type type :
       {String_type::street_name, String_type::alternative_name, String_type::cross_street,
        String_type::exit, String_type::branch, String_type::toward, String_type::cumulative_length,
        String_type::estimated_arrival_time, String_type::length, String_type::time,
        String_type::summary})
    word_(m_maneuver_texts, type);
  fill_text_generators_(group, m_maneuver_texts);
}

void Directions_maneuvers_generator::initialize_stop_generators_(
    const Directions_configuration::Group& group)
{
  for (const String_type type :
       {String_type::time, String_type::service_time, String_type::wait_time,
        String_type::violation_time, String_type::time_window, String_type::length,
        String_type::summary})
    word_(m_stop_texts, type);
  fill_text_generators_(group, m_stop_texts);
}

void Directions_maneuvers_generator::fill_text_generators_(
    const Directions_configuration::Group& group, Texts& texts)
{
  for (const auto& [type, string_id] : group.resources) {
    Text_slot* slot = texts.find(type);
    if (slot != nullptr && slot->worded)
      slot->string_id = string_id;
  }
}

void Directions_maneuvers_generator::word_(Texts& texts, String_type type)
{
  Text_slot& slot = *texts.find(type);
  slot.worded = true;
  slot.string_id.clear();
}

std::vector<Directions_maneuvers_generator::Maneuver> Directions_maneuvers_generator::generate(
    const Recognition_data& data, Distance_units distance_units, Attribute_units time_units,
    Attribute_units length_units, bool arrival, bool time_windows,
    const Maneuver_geometry_builder& builder, Recognition_results& results)
{
  if (m_factory == nullptr)
    throw std::logic_error("Maneuvers generator has no style.");
  // Tokens keep the places of the evaluators they read as found in the
  // data they were built on: data of other evaluators, or of the same in
  // other places, has the texts built again, as a new generator would.
  if (!built_for_(data)) {
    const Directions_configuration::Style& style = m_factory->style();
    const Directions_resources::Language& language = m_factory->language();
    set_style(style, language);
    built_for_(data);
  }
  // The texts' tokens keep their keys' places for this route only.
  m_pass = Text_generator::Context::new_pass();
  // Asked once for the whole route part rather than for each result.
  m_global_locale_is_classic = std::locale() == std::locale::classic();
  m_length_key = data.find_key(Recognition_data::s_length_evaluator);
  m_time_key = data.find_key(Recognition_data::s_time_evaluator);
  m_length_kept_as_is = Attribute_units_converter::length_kept_as_is(length_units, distance_units);
  m_times_in_minutes = time_units == Attribute_units::minutes &&
                       Attribute_units_converter::seconds_in(Attribute_units::minutes) == 60.0;
  std::vector<Maneuver> maneuvers;
  // Room for every result at once: most become maneuvers, and a list
  // grown step by step moves each maneuver made so far again.
  std::size_t result_count = 0;
  for (const auto& list : results)
    result_count += list.size();
  maneuvers.reserve(result_count);
  // Every result in order, gathered once: both passes below walk this
  // list, which also lets them fetch a result some steps ahead. The
  // results were made one by one elsewhere and mostly lie outside the
  // cache when a pass comes to them; the first loads of each stalled the
  // pass, where a prefetch lets them arrive while the results before are
  // worked on.
  // Each with the result itself, so that fetching it ahead waits for no
  // load of its list's entry. Only a result's own texts could replace it
  // (through their context), so a result not yet worded is still the one
  // gathered here.
  struct Slot {
    std::unique_ptr<Recognition_result>* slot;
    const Recognition_result* result;
  };
  std::vector<Slot> slots;
  slots.reserve(result_count);
  for (auto& list : results)
    for (auto& slot : list)
      if (slot != nullptr)
        slots.push_back({&slot, slot.get()});
  const std::size_t slot_count = slots.size();
  // The geometries first, all of them, and then the texts: each kind of
  // work runs over the whole route part with its code at hand, rather
  // than both kinds taking turns for each result. The builder reads only
  // the results' positions and the records' shapes, which wording leaves
  // as they are.
  // Each maneuver starts as a move of this default one, which a move
  // leaves as it was: a moved vector and shared pointer are empty, and the
  // numbers are copied. A maneuver made empty in the list itself was first
  // cleared whole (a value-initialised aggregate, which the compiler
  // clears with a string store slow to start) and then written again
  // field by field.
  Maneuver blank;
  for (std::size_t s = 0; s < slot_count; ++s) {
    if (s + s_fetch_ahead < slot_count)
      prefetch_result(slots[s + s_fetch_ahead].result);
    std::unique_ptr<Recognition_result>& slot = *slots[s].slot;
    if (slot->instruction_type == Directions_configuration::Instruction_type::eITEvent)
      continue;
    // The builder makes a new geometry for each result: it is the
    // maneuver's own.
    // NOLINTNEXTLINE(bugprone-use-after-move): still a default maneuver, above.
    Maneuver& maneuver = maneuvers.emplace_back(std::move(blank));
    // The joined line's ends as the join wrote them: read back, they would
    // wait on a chain of loads through the new line's storage.
    Geometry::Polyline::Ends ends;
    std::shared_ptr<Geometry::Geometry> geometry = builder.get_maneuver_geometry(slot, &ends);
    // Swapped in, the maneuver's being empty: a move would load the two
    // words the builder has just stored apart as one, which waits until
    // both reach the cache.
    maneuver.m_geometry.swap(geometry);
    const bool stop = is_stop(slot->maneuver_type);
    if (!stop) {
      // Read from the line while it is at hand, not when the texts come
      // to it after the whole route's lines.
      if (ends.set)
        maneuver.m_azimuth = bearing(ends.first, ends.last);
      else
        maneuver.m_azimuth = maneuver.m_geometry != nullptr ? geometry_azimuth(*maneuver.m_geometry)
                                                            : records_azimuth(data, *slot);
      // The azimuth token of the texts reads it from the result.
      slot->set_extra(Extra::azimuth, maneuver.m_azimuth);
    }
  }
  // Events met before any maneuver wait for the first one.
  std::vector<Event> early_events;
  std::size_t made = 0;
  // The batch being planned: each maneuver's context, over a room of its
  // own, its plan, and the maneuver.
  std::array<std::optional<Text_generator::Context>, s_batch> contexts;
  std::array<Plan, s_batch> plans;
  std::array<Maneuver*, s_batch> batch{};
  std::size_t planned = 0;
  for (std::size_t s = 0; s < slot_count; ++s) {
    if (s + s_fetch_ahead < slot_count)
      prefetch_result(slots[s + s_fetch_ahead].result);
    // The id's own text, where it has one, is read at the next result:
    // its place is known once the result has arrived.
    if (s + 2 < slot_count)
      prefetch_string_id(*slots[s + 2].result);
    std::unique_ptr<Recognition_result>& slot = *slots[s].slot;
    if (slot->instruction_type == Directions_configuration::Instruction_type::eITEvent) {
      Event event =
          create_event_(data, builder, slot, distance_units, time_units, length_units, arrival);
      if (made == 0)
        early_events.push_back(std::move(event));
      else
        maneuvers[made - 1].m_events.push_back(std::move(event));
      continue;
    }
    Maneuver& maneuver = maneuvers[made++];
    // A batch's context serves the same place of the next batch: the
    // route's data, units and room are the same, and only the result
    // changes.
    std::optional<Text_generator::Context>& made_context = contexts[planned];
    if (made_context.has_value()) {
      made_context->start_result(slot);
    } else {
      made_context.emplace(slot, data, distance_units, time_units, length_units, arrival,
                           time_windows, m_batch_rooms[planned], m_global_locale_is_classic);
      made_context->set_pass(m_pass);
    }
    Text_generator::Context& context = *made_context;
    prepare_maneuver_(context, maneuver, plans[planned]);
    batch[planned++] = &maneuver;
    if (!early_events.empty()) {
      maneuver.m_events = std::move(early_events);
      early_events.clear();
    }
    if (planned == s_batch) {
      word_batch_(planned, plans.data(), contexts.data(), batch.data());
      planned = 0;
    }
  }
  word_batch_(planned, plans.data(), contexts.data(), batch.data());
  return maneuvers;
}

inline const double* Directions_maneuvers_generator::record_table_(Record_values& values,
                                                                   const Evaluator_base& evaluator)
{
  // Looked for once in the pass: the data stays as it is through it.
  if (values.pass != m_pass || values.evaluator != &evaluator)
    values = {m_pass, &evaluator, edge_value_table(evaluator)};
  return values.table;
}

void Directions_maneuvers_generator::prepare_maneuver_(const Text_generator::Context& context,
                                                       Maneuver& maneuver, Plan& plan)
{
  Recognition_result& result = context.get_result();
  const Recognition_data& data = context.get_data();

  const bool stop = is_stop(result.maneuver_type);
  double time = 0.0;
  double length = 0.0;
  Measure_steps::Known_sums sums;
  const Required_places& required = required_places();
  const Evaluator_base& time_evaluator = data.get_evaluator(required.time);
  const Evaluator_base& length_evaluator = data.get_evaluator(required.length);
  if (stop) {
    if (result.result_type != Result_type::stop_depart) {
      int stop_index = 0;
      result.get_extra(Extra::stop_index, stop_index);
      time_evaluator.get_stop_info(stop_index, time);
      length_evaluator.get_stop_info(stop_index, length);
    }
  } else {
    // The texts of the result read the same sums: they are kept for them.
    std::optional<double> texts_sum;
    // A key's table is asked for only once a sum reads a record, as the
    // evaluator's first read makes it; each time before its own sum.
    const Record_span span = records_spanned(result);
    const bool reads = span.end != span.first;
    time = sum_record_values(time_evaluator,
                             reads ? record_table_(m_time_values, time_evaluator) : nullptr, span,
                             texts_sum);
    if (texts_sum && m_time_key == required.time) {
      context.keep_result_sum(m_time_key, *texts_sum);
      sums.time_key = m_time_key;
      sums.time = *texts_sum;
    }
    length = sum_record_values(length_evaluator,
                               reads ? record_table_(m_length_values, length_evaluator) : nullptr,
                               span, texts_sum);
    if (texts_sum && m_length_key == required.length) {
      context.keep_result_sum(m_length_key, *texts_sum);
      sums.length_key = m_length_key;
      sums.length = *texts_sum;
    }
  }
  const Attribute_units time_units = context.get_time_units();
  if (time_units != Attribute_units::unknown)
    time = Attribute_units_converter(false, time).to(time_units);
  // A number is its own length where the units agree (see
  // Attribute_units_converter::length_kept_as_is), found once a route.
  if (!m_length_kept_as_is || std::isnan(length))
    length = Attribute_units_converter(context.get_length_units(), length)
                 .to(context.get_distance_units());
  maneuver.m_time = time;
  maneuver.m_length = length;
  // In minutes the maneuver's time is the texts' sum over 60, and its
  // magnitude the sum's magnitude over 60: the summary counts its minutes
  // from it rather than dividing again.
  if (m_times_in_minutes && sums.time_key != Recognition_data::s_invalid_key_index)
    sums.minutes = std::fabs(time);

  // The places worded, in the order their texts join the list.
  plan = Plan();
  plan.stop = stop;
  sums.length_in_output_unit = length;
  plan.sums = sums;
  plan.main = &result_runner_(result.string_id, data);
  // The main text and the cumulative length always; the arrival time
  // when asked.
  std::uint16_t places = 1u << 0 | 1u << 1;
  if (context.get_first_flag())
    places |= 1u << 2;
  const bool has_length = length > s_length_epsilon;
  const bool has_time = time > 0.0;
  if (has_length || has_time) {
    std::string keyed;
    if (!stop && result.get_extra(Extra::keyed_string_id, keyed))
      plan.keyed_summary = &result_runner_(keyed, data);
    places |= 1u << 3;
    if (has_length)
      places |= 1u << 4;
  }
  if (has_time)
    places |= 1u << 5;
  if (!stop) {
    // The road names and signs, each worded where the group has it.
    places |= 0x3fu << 6;
  } else {
    if (is_start_stop_with_stay_time_(context))
      places |= 1u << 6;
    if (context.get_second_flag())
      places |= 1u << 7;
  }
  plan.places = places;
}

namespace {

// The kind of text at each place of a maneuver and of a stop (whose
// places past the arrival time are worded from the stop texts).
constexpr std::array<String_type, 12> s_maneuver_kinds = {String_type::general,
                                                          String_type::cumulative_length,
                                                          String_type::estimated_arrival_time,
                                                          String_type::summary,
                                                          String_type::length,
                                                          String_type::time,
                                                          String_type::street_name,
                                                          String_type::alternative_name,
                                                          String_type::cross_street,
                                                          String_type::exit,
                                                          String_type::branch,
                                                          String_type::toward};
constexpr std::array<String_type, 8> s_stop_kinds = {String_type::general,
                                                     String_type::cumulative_length,
                                                     String_type::estimated_arrival_time,
                                                     String_type::summary,
                                                     String_type::length,
                                                     String_type::time,
                                                     String_type::service_time,
                                                     String_type::time_window};

} // namespace

void Directions_maneuvers_generator::update_pass_places_(std::uint16_t maneuver_places,
                                                         std::uint16_t stop_places,
                                                         const Text_generator::Context& first)
{
  Pass_places& pass = m_pass_places;
  if (pass.pass != m_pass || m_pass == 0) {
    pass = Pass_places();
    pass.pass = m_pass;
  }
  // The cumulative length and arrival time of a stop are the maneuver
  // texts' too.
  constexpr auto shared = static_cast<std::uint16_t>(1u << 1 | 1u << 2);
  const auto maneuvers_new = static_cast<std::uint16_t>((maneuver_places | (stop_places & shared)) &
                                                        ~pass.asked_maneuvers & ~1u);
  const auto stops_new =
      static_cast<std::uint16_t>(stop_places & ~shared & ~pass.asked_stops & ~1u);
  if (maneuvers_new == 0 && stops_new == 0)
    return;
  const Recognition_data& data = first.get_data();
  // A kind whose guard cannot speak on this data (the route's data has no
  // signposts, say, or no field the kind names) is none for every result
  // of the route: it is left out for the whole pass.
  const auto speaking = [&](const Text_runner* runner) {
    return runner != nullptr && !runner->silent_for_pass(first) ? runner : nullptr;
  };
  // A kind that is the arrival time alone, which says nothing at the epoch.
  const auto arrival_alone = [](const Text_runner* runner) {
    return runner != nullptr && runner->token != nullptr &&
           typeid(*runner->token) == typeid(Arrive_time_token);
  };
  for (std::size_t place = 1; place < s_places; ++place) {
    const auto bit = static_cast<std::uint16_t>(1u << place);
    if ((maneuvers_new & bit) != 0) {
      pass.maneuver_runners[place] =
          speaking(kind_runner_(m_maneuver_texts, s_maneuver_kinds[place], data));
      if ((shared & bit) != 0)
        pass.stop_runners[place] = pass.maneuver_runners[place];
    }
    // No stop words a place past its kinds.
    if ((stops_new & bit) != 0 && place < s_stop_kinds.size())
      pass.stop_runners[place] = speaking(kind_runner_(m_stop_texts, s_stop_kinds[place], data));
  }
  pass.asked_maneuvers |= maneuvers_new;
  pass.asked_stops |= static_cast<std::uint16_t>(stops_new | (maneuvers_new & shared));
  pass.count = 0;
  pass.maneuvers_speak = 1u << 0 | 1u << 3;
  pass.stops_speak = 1u << 0 | 1u << 3;
  pass.maneuvers_arrive = 0;
  pass.stops_arrive = 0;
  for (std::size_t place = 1; place < s_places; ++place) {
    const auto bit = static_cast<std::uint16_t>(1u << place);
    const Text_runner* const for_maneuvers = pass.maneuver_runners[place];
    const Text_runner* const for_stops = pass.stop_runners[place];
    if (for_maneuvers != nullptr)
      pass.maneuvers_speak |= bit;
    if (for_stops != nullptr)
      pass.stops_speak |= bit;
    // The places where the arrival time alone is left out at the epoch:
    // all but the cumulative length's and the summary's, which word their
    // own kinds.
    if (place != 1 && place != 3 && place != 4 && place != 5) {
      if (arrival_alone(for_maneuvers))
        pass.maneuvers_arrive |= bit;
      if (arrival_alone(for_stops))
        pass.stops_arrive |= bit;
    }
    // The summary's place stands for the length and time too.
    if ((for_maneuvers == nullptr && for_stops == nullptr && place != 3) || place == 4 ||
        place == 5)
      continue;
    Place_step& step = pass.steps[pass.count++];
    step.place = place;
    step.bit = bit;
    step.maneuver_type = s_maneuver_kinds[place];
    step.stop_type =
        place > 2 && place < s_stop_kinds.size() ? s_stop_kinds[place] : step.maneuver_type;
    step.for_maneuvers = for_maneuvers;
    step.for_stops = for_stops;
  }
}

void Directions_maneuvers_generator::word_batch_(std::size_t count, const Plan* plans,
                                                 std::optional<Text_generator::Context>* contexts,
                                                 Maneuver* const* maneuvers)
{
  static_assert(s_maneuver_kinds.size() == s_places, "a kind for every place");
  if (count == 0)
    return;
  // Worded in the generator's own buffer, which keeps its room from text
  // to text: a text joins the list only when there is one (many kinds say
  // nothing for most maneuvers), in a string of its exact size. The main
  // text and a result's own summary stand when their template succeeds;
  // the group's kinds also need some text.
  const auto word = [&](std::size_t i, const Text_runner& runner, bool keep_empty,
                        String_type type) {
    // A text the result's summary stated already joins as it was kept:
    // what the template would word around it is that text or nothing.
    if (!keep_empty && runner.kept != nullptr) {
      if (const std::string* kept = contexts[i]->find_kept_text(*runner.kept)) {
        if (!kept->empty())
          maneuvers[i]->m_strings.emplace_back(*kept, type);
        return;
      }
    }
    m_text.clear();
    if (runner.run(*contexts[i], m_text) && (keep_empty || !m_text.empty()))
      maneuvers[i]->m_strings.emplace_back(m_text, type);
  };
  // The places any maneuver and any stop of the batch word.
  std::uint16_t maneuver_places = 0;
  std::uint16_t stop_places = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Plan& plan = plans[i];
    // A summary of the maneuver's own stands in for the group's: the
    // group's template is built only when some maneuver words it.
    std::uint16_t group_places = plan.places;
    if (plan.keyed_summary != nullptr)
      group_places &= static_cast<std::uint16_t>(~(1u << 3));
    (plan.stop ? stop_places : maneuver_places) |= group_places;
  }
  update_pass_places_(maneuver_places, stop_places, *contexts[0]);
  const Pass_places& pass = m_pass_places;
  // The main texts, of the type their tokens leave on the result. Each
  // maneuver's list has room for the places that can speak in the pass,
  // made as its first text joins it: its texts follow it in the heap.
  // Most maneuvers word the same places: their count is kept, as the
  // processor's own count is no instruction the build may use (every
  // plan holds the main text, so the first count is always made).
  unsigned counted = 0;
  std::size_t speaking = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Plan& plan = plans[i];
    unsigned speak = plan.places & (plan.stop ? pass.stops_speak : pass.maneuvers_speak);
    // The places that are the arrival time alone say nothing at the epoch
    // (see below): no room is kept for them then.
    const unsigned arrive = plan.stop ? pass.stops_arrive : pass.maneuvers_arrive;
    if ((speak & arrive) != 0 && Arrive_time_token::silent_for(*contexts[i]))
      speak &= ~arrive;
    if (speak != counted) {
      counted = speak;
      speaking = static_cast<std::size_t>(__builtin_popcount(speak));
    }
    maneuvers[i]->m_strings.reserve(speaking);
    // Laid out on the stack by the steps, where the template has them,
    // and made the list's string from there at its exact size; past the
    // room, or from the tree, in the generator's buffer.
    const Text_runner& main = *plan.main;
    char room[s_main_room];
    const char* text = nullptr;
    std::size_t size = 0;
    if (main.main_steps != nullptr) {
      Text_room laid_out(room, sizeof room, m_text);
      if (!main.main_steps->write(*contexts[i], laid_out))
        continue;
      text = laid_out.data();
      size = laid_out.size();
    } else {
      m_text.clear();
      if (!main.run(*contexts[i], m_text))
        continue;
      text = m_text.data();
      size = m_text.size();
    }
    const Maneuver_type worded = contexts[i]->get_result().maneuver_type;
    const String_type type = worded == Maneuver_type::depart ? String_type::depart
                             : worded == Maneuver_type::stop ? String_type::arrive
                                                             : String_type::general;
    maneuvers[i]->m_strings.emplace_back(std::string_view(text, size), type);
  }
  // The runner of a place for the maneuver, null where it says nothing:
  // a kind needs some text, which its guard wipes where it gave the result
  // none already (mostly in the main text: the exit, the toward and the
  // other names are silent for most maneuvers).
  const auto runner_of = [&](std::size_t i, const Text_runner* for_maneuvers,
                             const Text_runner* for_stops) -> const Text_runner* {
    const Text_runner* runner = plans[i].stop ? for_stops : for_maneuvers;
    if (runner == nullptr || (runner->guard_bit & contexts[i]->silent_bits()) != 0)
      return nullptr;
    return runner;
  };
  // The summary, length and time of a maneuver, one after the other: the
  // length and time texts that its summary's steps stated are cut from
  // the summary while it is at hand, where the place's runner words the
  // same token's text.
  constexpr std::size_t summary_place = 3;
  constexpr std::size_t length_place = 4;
  constexpr std::size_t time_place = 5;
  const auto word_measures = [&](std::size_t i) {
    const Plan& plan = plans[i];
    // Where the summary worded by its steps stands in the list (none when
    // the steps gave no text), the steps and where its measures stand.
    const Measure_steps* measured_by = nullptr;
    bool summary_worded = false;
    std::size_t summary_at = 0;
    Measure_steps::Spans spans;
    if ((plan.places & 1u << summary_place) != 0) {
      if (plan.keyed_summary != nullptr) {
        word(i, *plan.keyed_summary, true, String_type::summary);
      } else if (const Text_runner* runner = runner_of(i, pass.maneuver_runners[summary_place],
                                                       pass.stop_runners[summary_place])) {
        const String_type type =
            plan.stop ? s_stop_kinds[summary_place] : s_maneuver_kinds[summary_place];
        if (runner->steps != nullptr) {
          // Laid out on the stack and made the list's string from there,
          // with no copy through the generator's buffer, where the steps
          // can.
          measured_by = runner->steps.get();
          char room[Measure_steps::s_room];
          const char* text = room;
          std::size_t size = measured_by->write(*contexts[i], room, spans, &plan.sums);
          if (size == Measure_steps::s_not_written) {
            m_text.clear();
            size = measured_by->append_text(*contexts[i], m_text, spans) ? m_text.size() : 0;
            text = m_text.data();
          }
          if (size != 0) {
            summary_worded = true;
            summary_at = maneuvers[i]->m_strings.size();
            maneuvers[i]->m_strings.emplace_back(std::string_view(text, size), type);
          }
        } else {
          word(i, *runner, false, type);
        }
      }
    }
    for (const std::size_t place : {length_place, time_place}) {
      if ((plan.places & 1u << place) == 0)
        continue;
      const Text_runner* runner =
          runner_of(i, pass.maneuver_runners[place], pass.stop_runners[place]);
      if (runner == nullptr)
        continue;
      const String_type type = plan.stop ? s_stop_kinds[place] : s_maneuver_kinds[place];
      const bool length = place == length_place;
      if (measured_by == nullptr || runner->kept == nullptr ||
          runner->kept != (length ? measured_by->length_token() : measured_by->time_token())) {
        word(i, *runner, false, type);
        continue;
      }
      const Measure_steps::Span& span = length ? spans.length : spans.time;
      if (!summary_worded || span.size == 0)
        continue;
      // The list has room for every place that can speak (made with the
      // main text): the summary stays where it is while its part joins
      // the list.
      auto& strings = maneuvers[i]->m_strings;
      if (strings.size() == strings.capacity())
        strings.reserve(strings.size() + 1);
      const char* const text = strings[summary_at].first.data() + span.start;
      strings.emplace_back(std::piecewise_construct, std::forward_as_tuple(text, span.size),
                           std::forward_as_tuple(type));
    }
  };
  // The cumulative length, where its steps cover it, is written into
  // room here and joins the list from there.
  constexpr std::size_t cumulative_place = 1;
  const auto write_cumulative = [&](std::size_t i, const Text_runner& runner, String_type type) {
    char room[Cumulative_steps::s_room];
    const std::size_t size = runner.cumulative->write(*contexts[i], room);
    if (size == 0) {
      word(i, runner, false, type);
      return;
    }
    maneuvers[i]->m_strings.emplace_back(
        std::piecewise_construct, std::forward_as_tuple(room, size), std::forward_as_tuple(type));
  };
  for (std::size_t k = 0; k < pass.count; ++k) {
    const Place_step& step = pass.steps[k];
    if (step.place == summary_place) {
      for (std::size_t i = 0; i < count; ++i)
        word_measures(i);
      continue;
    }
    if (step.place == cumulative_place) {
      for (std::size_t i = 0; i < count; ++i) {
        if ((plans[i].places & step.bit) == 0)
          continue;
        const Text_runner* runner = runner_of(i, step.for_maneuvers, step.for_stops);
        if (runner == nullptr)
          continue;
        const String_type type = plans[i].stop ? step.stop_type : step.maneuver_type;
        if (runner->cumulative != nullptr)
          write_cumulative(i, *runner, type);
        else
          word(i, *runner, false, type);
      }
      continue;
    }
    // A kind that is the arrival time alone says nothing for a result
    // that arrives at the epoch, as every result of a route without times
    // does: it is not run for it.
    const bool maneuvers_arrive = (pass.maneuvers_arrive & step.bit) != 0;
    const bool stops_arrive = (pass.stops_arrive & step.bit) != 0;
    for (std::size_t i = 0; i < count; ++i) {
      if ((plans[i].places & step.bit) == 0)
        continue;
      const Text_runner* runner = runner_of(i, step.for_maneuvers, step.for_stops);
      if (runner == nullptr)
        continue;
      if ((plans[i].stop ? stops_arrive : maneuvers_arrive) &&
          Arrive_time_token::silent_for(*contexts[i]))
        continue;
      const String_type type = plans[i].stop ? step.stop_type : step.maneuver_type;
      if (runner->field != nullptr) {
        if (const std::string* text = runner->field->whole_edge_text(*contexts[i])) {
          if (!text->empty())
            maneuvers[i]->m_strings.emplace_back(*text, type);
          continue;
        }
      }
      word(i, *runner, false, type);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The texts' tokens may have set the result's type.
    const Recognition_result& result = contexts[i]->get_result();
    Maneuver& maneuver = *maneuvers[i];
    maneuver.m_maneuver_type = result.maneuver_type == Maneuver_type::unknown
                                   ? type_of_turn(result.turn_angle)
                                   : result.maneuver_type;
    maneuver.m_eta = result.local_arrive_time;
    maneuver.m_turn_angle =
        result.maneuver_type == Maneuver_type::uturn ? 180.0 : result.turn_angle;
    maneuver.m_bearing = result.depart_bearing_angle;
  }
}

Directions_maneuvers_generator::Event Directions_maneuvers_generator::create_event_(
    const Recognition_data& data, const Maneuver_geometry_builder& builder,
    std::unique_ptr<Recognition_result>& slot, Distance_units distance_units,
    Attribute_units time_units, Attribute_units length_units, bool arrival)
{
  Event event;
  Text_generator::Context context(slot, data, distance_units, time_units, length_units, arrival,
                                  false, m_result_room, m_global_locale_is_classic);
  context.set_pass(m_pass);
  m_text.clear();
  if (result_runner_(slot->string_id, data).run(context, m_text))
    event.m_strings.emplace_back(m_text, String_type::general);
  if (arrival) {
    const String_type type = String_type::estimated_arrival_time;
    const Text_runner* runner = kind_runner_(m_maneuver_texts, type, data);
    m_text.clear();
    if (runner != nullptr && runner->run(context, m_text) && !m_text.empty())
      event.m_strings.emplace_back(m_text, type);
  }
  event.m_eta = slot->local_arrive_time;
  event.m_geometry = builder.get_event_geometry(slot);
  return event;
}

const Directions_maneuvers_generator::Text_runner*
Directions_maneuvers_generator::kind_runner_(Texts& texts, String_type type,
                                             const Recognition_data& data)
{
  Text_slot* found = texts.find(type);
  // The empty id is a text the style leaves out: no template to build.
  if (found == nullptr || found->string_id.empty())
    return nullptr;
  Text_slot& slot = *found;
  if (!slot.built) {
    slot.runner = Text_runner::of(m_factory->create(slot.string_id, data));
    slot.built = slot.runner.generator != nullptr;
    // A guard shared by two kinds keeps the bit it has.
    if (const Text_generator* guard = slot.runner.guard) {
      if (guard->get_silence_bit() == 0 && m_next_silence_bit != 0) {
        guard->set_silence_bit(m_next_silence_bit);
        m_next_silence_bit <<= 1;
      }
      slot.runner.guard_bit = guard->get_silence_bit();
    }
    if (type == String_type::summary && slot.runner.generator != nullptr)
      slot.runner.steps = Measure_steps::of(*slot.runner.generator);
    if (type == String_type::cumulative_length && slot.runner.item != nullptr)
      slot.runner.cumulative = Cumulative_steps::of(*slot.runner.item);
  }
  return slot.runner.item != nullptr ? &slot.runner : nullptr;
}

const Directions_maneuvers_generator::Text_runner&
Directions_maneuvers_generator::result_runner_(const std::string& string_id,
                                               const Recognition_data& data)
{
  if (m_last_result_generator != nullptr && m_last_result_generator->first == string_id)
    return m_last_result_generator->second;
  auto found = m_result_generators.find(string_id);
  if (found == m_result_generators.end()) {
    found =
        m_result_generators.emplace(string_id, Text_runner::of(m_factory->create(string_id, data)))
            .first;
    if (found->second.generator != nullptr)
      found->second.main_steps = Main_steps::of(*found->second.generator);
  }
  m_last_result_generator = &*found;
  return found->second;
}

bool Directions_maneuvers_generator::is_start_stop_with_stay_time_(
    const Text_generator::Context& context)
{
  const Recognition_result& result = context.get_result();
  if (result.result_type == Result_type::stop_depart)
    return false;
  const int place = context.get_data().find_key(Recognition_data::s_stop_stay_time_evaluator);
  if (place == Recognition_data::s_invalid_key_index)
    return false;
  int stop_index = 0;
  result.get_extra(Extra::stop_index, stop_index);
  double stay = 0.0;
  context.get_data().get_evaluator(place).get_stop_info(stop_index, stay);
  return stay > 0.0;
}

} // namespace Trevan
} // namespace Wexo_ostrel
