// The landmark recognizers, the landmarks recognizer that runs them over
// a leg's result lists, and the factory that builds them from the style
// and the network's landmark sources.
//
// A recognizer reads the leg only through the recognition data: the
// element id and the edge shape at their fixed places, the level and the
// from-azimuth by key when the style has them. Records without an edge
// (junctions, turns) and edges without vertices give nothing.
#include "directions_landmarks.h"

#include "attribute_units_converter.h"
#include "landmark_conflicts.h"

#include "trevan/route_settings.h"

#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/transportation_network.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <climits>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Position = Recognition_result::Position;
using Extra = Recognition_result::Extra_data_type;
using Landmark_position = Recognition_result::Landmark_position;
using Recognizer_type = Recognition_result::Recognizer_type;
using Instruction_type = Directions_configuration::Instruction_type;
using Geometry::Point_2D;

// The fixed places of the recognition data's element id and edge shape.
constexpr int eid_place = 9;
// Both places are used without a lookup, unlike the level and azimuth evaluators, so the
// recognition data handed in must hold the two evaluators at exactly these indexes.
constexpr int shape_place = 12;

std::int64_t element_id(const Recognition_data& data, int record)
{
  // Starting from -1 makes a record for which the evaluator writes nothing read as one without an
  // edge; callers test for a negative id.
  std::int64_t eid = -1;
  data.get_evaluator(eid_place).get_edge_info(record, eid);
  return eid;
}

// The record's edge shape as a polyline of its own (the evaluator's may be
// shared with other readers).
std::shared_ptr<Geometry::Polyline> edge_shape(const Recognition_data& data, int record)
{
  std::shared_ptr<Geometry::Polyline> shape;
  data.get_evaluator(shape_place).get_edge_info(record, shape);
  // A missing shape becomes an empty polyline, so callers test is_empty() and need no null check.
  if (!shape)
    return std::make_shared<Geometry::Polyline>();
  return std::make_shared<Geometry::Polyline>(*shape);
}

int recognizer_type_of(const Recognition_result& result)
{
  int type = 0;
  result.get_extra(Extra::recognizer_type, type);
  return type;
}

double planar_length(const Point_2D& a, const Point_2D& b)
{
  // Measured in the shape's own coordinates. get_pos_on_route uses these lengths only as a ratio,
  // so the unit does not matter there.
  return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

// ---------------------------------------------------------------------------

Landmarks_item_recognizer::Landmarks_item_recognizer(std::uint32_t type_id,
                                                     Landmarks_context context,
                                                     std::string resource_id)
    : m_type_id(type_id), m_context(std::move(context)), m_resource_id(std::move(resource_id))
{
}

Landmarks_item_recognizer::~Landmarks_item_recognizer() = default;

void Landmarks_item_recognizer::start_recognition(const Recognition_data& data)
{
  // Just the address is kept: the data must outlive the recognition, up to the matching
  // stop_recognition. The level evaluator is looked up at each start because another style may
  // lack it or hold it elsewhere.
  m_recognition_data = &data;
  m_level_evaluator_index = data.find_key(Recognition_data::s_level_evaluator);
}

void Landmarks_item_recognizer::stop_recognition()
{
  m_recognition_data = nullptr;
  m_level_evaluator_index = Recognition_data::s_invalid_key_index;
}

std::unique_ptr<Recognition_result>
Landmarks_item_recognizer::make_result_(const Position& position, int feature_id,
                                        Landmark_position side, const std::string& label,
                                        Recognizer_type type) const
{
  auto result =
      std::make_unique<Recognition_result>(m_type_id, Recognition_result::Result_type::event);
  // A landmark is a point event, so from and to are the same position. Its event type also keeps
  // it out of both recognizers' selection of results, which pass over events.
  result->set_position(position, position);
  result->instruction_type = Instruction_type::eITEvent;
  result->string_id = m_resource_id;
  result->set_extra(Extra::landmark_text, m_context.feature_class_name);
  result->set_extra(Extra::landmark_id, feature_id);
  result->set_extra(Extra::landmark_position, static_cast<int>(side));
  result->set_extra(Extra::landmark_name, label);
  result->set_extra(Extra::recognizer_type, static_cast<int>(type));
  return result;
}

int Landmarks_item_recognizer::record_level_(int record) const
{
  // Without a level evaluator the level stays at -1, the same value the segment builder starts its
  // segments with.
  std::int32_t level = -1;
  if (m_level_evaluator_index != Recognition_data::s_invalid_key_index)
    m_recognition_data->get_evaluator(m_level_evaluator_index).get_edge_info(record, level);
  return level;
}

bool Landmarks_item_recognizer::use_level_() const
{
  // Levels can be compared only when both sides have one: the route through the evaluator and the
  // landmarks through a field of their table. If either is missing, the search runs without
  // levels.
  return m_level_evaluator_index != Recognition_data::s_invalid_key_index &&
         !m_context.level_field_name.empty();
}

// ---------------------------------------------------------------------------

void Guidance_landmarks_recognizer::start_recognition(const Recognition_data& data)
{
  // The base class sets the data pointer and the level index; the azimuth index is added here and
  // is looked up anew at each start.
  Landmarks_item_recognizer::start_recognition(data);
  m_from_azimuth_evaluator_index = data.find_key(Recognition_data::s_from_azimuth_evaluator);
}

bool Guidance_landmarks_recognizer::recognize(const Landmark_results& results,
                                              Landmark_results& landmarks)
{
  // Gives at most one landmark per maneuver. Finds go to a list apart from the one being walked,
  // so results must not be the same list as landmarks.
  bool found = false;
  for (const auto& result : results) {
    if (!result || result->instruction_type == Instruction_type::eITEvent)
      continue;
    // Only maneuvers from these four kinds of recognizer get a landmark. Mind the two exits: break
    // leaves the switch and goes on to the search, while continue moves to the next result of the
    // loop.
    switch (static_cast<Recognizer_type>(recognizer_type_of(*result))) {
    case Recognizer_type::rule_based:
    case Recognizer_type::sequence:
    case Recognizer_type::uturn:
    case Recognizer_type::turning_arc:
      break;
    default:
      continue;
    }
    if (auto landmark = recognize_landmark_(result->from)) {
      landmarks.push_back(std::move(landmark));
      found = true;
    }
  }
  return found;
}

std::unique_ptr<Recognition_result>
Guidance_landmarks_recognizer::recognize_landmark_(const Position& at)
{
  Landmark_location location;
  if (!search_landmark_(at, location))
    return nullptr;
  // Without an azimuth evaluator the heading stays 0 and the corner follows from the landmark's
  // azimuth alone. Otherwise a heading of 90 and an azimuth of 45 give 45, near_corner_left; 30
  // and 120 give -90, which folds to 270, near_corner_right.
  double heading = 0.0;
  if (m_from_azimuth_evaluator_index != Recognition_data::s_invalid_key_index)
    m_recognition_data->get_evaluator(m_from_azimuth_evaluator_index)
        .get_edge_info(at.record_index, heading);
  return make_result_(at, location.feature_id, get_position(heading - location.azimuth),
                      location.label, Recognizer_type::landmarks_guidance);
}

Landmark_position Guidance_landmarks_recognizer::get_position(double angle)
{
  // An infinite angle would keep the loops below running forever, as adding or subtracting 360
  // does not change it.
  if (!std::isfinite(angle))
    return Landmark_position::none;
  while (angle < 0.0)
    angle += 360.0;
  // Must come after the loop above: a tiny negative angle such as -1e-20 rounds to exactly 360
  // when 360 is added, and this step takes it to 0. Each quarter then includes its lower bound and
  // excludes its upper one, so 90 is far_corner_left.
  while (angle >= 360.0)
    angle -= 360.0;
  if (angle < 90.0)
    return Landmark_position::near_corner_left;
  if (angle < 180.0)
    return Landmark_position::far_corner_left;
  if (angle < 270.0)
    return Landmark_position::far_corner_right;
  if (angle < 360.0)
    return Landmark_position::near_corner_right;
  return Landmark_position::none;
}

bool Guidance_landmarks_recognizer::search_landmark_(const Position& at,
                                                     Landmark_location& location)
{
  const Recognition_data& data = *m_recognition_data;
  const int record = at.record_index;
  // Junctions and turns have no edge id and so no maneuver point to search around.
  if (element_id(data, record) < 0)
    return false;
  // The maneuver point is the first vertex of the record's edge: an edge
  // without vertices has no maneuver point and so no landmark.
  const std::shared_ptr<Geometry::Polyline> shape = edge_shape(data, record);
  if (shape->is_empty() || shape->get_point_count() == 0)
    return false;
  // The search runs around a single point, so the segment's shape is a Point and its stretch of
  // the record has no length.
  Route_segment segment;
  segment.record_index = record;
  segment.shape = std::make_shared<Geometry::Point>(shape->get_xy(0));
  segment.from_position = 0.0;
  segment.to_position = 0.0;
  segment.level = record_level_(record);

  Landmark_browser browser(m_context);
  browser.search({segment}, use_level_());
  bool found = false;
  Landmark_location candidate;
  while (browser.go_next(candidate)) {
    // The nearest landmark wins, and on equal distances the one the browser gave first. The found
    // flag makes the first candidate win without reading a distance from a location not yet
    // filled.
    if (!found || candidate.distance < location.distance) {
      location = candidate;
      found = true;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------

Passage_landmarks_recognizer::Route_segments_builder::Route_segments_builder()
    : m_sub_curve(Geometry::Operator_sub_curve::local())
{
}

std::vector<Route_segment> Passage_landmarks_recognizer::Route_segments_builder::get_route_segments(
    const Recognition_data& data, int level_evaluator_index, const Position& start,
    const Position& end)
{
  // The last call moved the vector out, which leaves its content unspecified; clearing it gives a
  // known empty state before segments are added.
  m_segments.clear();
  convert_route_item_(data, start, end);
  if (level_evaluator_index != Recognition_data::s_invalid_key_index) {
    for (Route_segment& segment : m_segments) {
      // The segment's present level, -1 from convert_single_road_, is kept if the evaluator writes
      // nothing.
      std::int32_t level = segment.level;
      data.get_evaluator(level_evaluator_index).get_edge_info(segment.record_index, level);
      segment.level = level;
    }
  }
  return std::move(m_segments);
}

void Passage_landmarks_recognizer::Route_segments_builder::convert_route_item_(
    const Recognition_data& data, const Position& start, const Position& end)
{
  // For example, from the middle of record 2 to the very start of record 5, the end becomes the
  // end of record 4: the second half of 2, then 3 and 4 whole, and nothing of 5.
  Position last = end;
  // A stretch ending at the very start of a record ends with the record
  // before it.
  if (last.record_index >= 1 && last.feature_position == Position::s_feature_begin) {
    // Stepping back here would put the end before the start, so the stretch stays within its one
    // record.
    if (last.record_index == start.record_index) {
      convert_single_road_(data, start.record_index, start.feature_position,
                           Position::s_feature_begin);
      return;
    }
    last = Position(last.record_index - 1, Position::s_feature_end);
  }
  // One record needs a single cut with both bounds. Handled as first and last below, it would be
  // added twice.
  if (start.record_index == last.record_index) {
    convert_single_road_(data, start.record_index, start.feature_position, last.feature_position);
    return;
  }
  convert_single_road_(data, start.record_index, start.feature_position, Position::s_feature_end);
  for (int record = start.record_index + 1; record < last.record_index; ++record)
    convert_single_road_(data, record, Position::s_feature_begin, Position::s_feature_end);
  convert_single_road_(data, last.record_index, Position::s_feature_begin, last.feature_position);
}

void Passage_landmarks_recognizer::Route_segments_builder::convert_single_road_(
    const Recognition_data& data, int record, double from, double to)
{
  // Records without an edge leave a gap in the list, so neighbouring segments need not have
  // neighbouring record indexes.
  if (element_id(data, record) < 0)
    return;
  std::shared_ptr<Geometry::Polyline> shape = edge_shape(data, record);
  if (shape->is_empty())
    return;
  // A whole edge is used as it is; the cut is needed only for a partial first or last record.
  if (from != Position::s_feature_begin || to != Position::s_feature_end) {
    const auto cut = m_sub_curve->get_sub_curve(shape, from, to, true);
    shape = std::dynamic_pointer_cast<Geometry::Polyline>(cut);
    if (!shape && cut)
      shape = std::make_shared<Geometry::Polyline>(dynamic_cast<const Geometry::Polyline&>(*cut));
  }
  // A segment is stored only with a shape that has something in it, which
  // search_nearest_landmarks_ relies on when it reads the first and last vertices. The bounds go
  // along so that get_pos_on_route can turn a place on the cut piece back into one on the record.
  if (shape && !shape->is_empty())
    m_segments.emplace_back(record, shape, -1, from, to);
}

bool Passage_landmarks_recognizer::recognize(const Landmark_results& results,
                                             Landmark_results& landmarks)
{
  if (results.empty())
    return false;
  // Start and end begin at opposite extremes, so the first result that counts replaces both. The
  // stretch then runs from the smallest from to the largest to, including gaps between the
  // results.
  Position start(INT_MAX, Position::s_feature_begin);
  Position end(INT_MIN, Position::s_feature_begin);
  bool any = false;
  for (const auto& result : results) {
    if (!result)
      continue;
    // Events, the header and the footer do not describe driving and must not widen the stretch.
    const Instruction_type type = result->instruction_type;
    if (type == Instruction_type::eITEvent || type == Instruction_type::eITHeader ||
        type == Instruction_type::eITFooter)
      continue;
    any = true;
    if (result->from < start)
      start = result->from;
    if (result->to > end)
      end = result->to;
  }
  // Nothing to cover, or a stretch that runs backwards: no segment could
  // be cut from it.
  if (!any || start > end || start.record_index > end.record_index)
    return false;
  const std::vector<Route_segment> segments =
      m_builder.get_route_segments(*m_recognition_data, m_level_evaluator_index, start, end);
  // The search reads segments.front() and back(), so an empty list has to stop here.
  if (segments.empty())
    return false;
  // The list may already hold landmarks from recognizers that ran before on the same results, so
  // success is judged by growth and not by the list being non-empty.
  const std::size_t before = landmarks.size();
  search_nearest_landmarks_(segments, landmarks);
  return landmarks.size() > before;
}

void Passage_landmarks_recognizer::search_nearest_landmarks_(
    const std::vector<Route_segment>& segments, Landmark_results& landmarks) const
{
  Landmark_browser browser(m_context);
  browser.search(segments, use_level_());
  // The cast needs no check: the builder stores polylines and nothing else.
  const auto& first_shape = static_cast<const Geometry::Polyline&>(*segments.front().shape);
  const auto& last_shape = static_cast<const Geometry::Polyline&>(*segments.back().shape);
  const Point_2D first = first_shape.get_xy(0);
  const Point_2D last = last_shape.get_xy(last_shape.get_point_count() - 1);
  Landmark_location location;
  while (browser.go_next(location)) {
    // A landmark at either end of the stretch belongs to the maneuver
    // there, not to the passage.
    if (location.nearest_point == first || location.nearest_point == last)
      continue;
    const Landmark_position side = recognize_landmark_side(
        location.route_segment, location.section_index, location.landmark_point);
    // A landmark on the line of its section has no side to announce and is dropped.
    if (side == Landmark_position::none)
      continue;
    landmarks.push_back(make_result_(
        get_pos_on_route(location.route_segment, location.section_index, location.nearest_point),
        location.feature_id, side, location.label, Recognizer_type::landmarks_passage));
  }
}

Landmark_position
Passage_landmarks_recognizer::recognize_landmark_side(const Route_segment& segment, int section,
                                                      const Point_2D& point)
{
  const auto* line = dynamic_cast<const Geometry::Polyline*>(segment.shape.get());
  // Section i runs from vertex i to vertex i + 1, so the last valid section is the vertex count
  // less two.
  if (!line || section < 0 || section + 1 >= line->get_point_count())
    return Landmark_position::none;
  const Point_2D a = line->get_xy(section);
  const Point_2D b = line->get_xy(section + 1);
  // The sign of the cross product of the section's direction and the way to the point tells the
  // side. From (0,0) to (10,0), a point at (5,3) gives 30 and lies left, one at (5,-3) gives -30
  // and lies right. A section of no length gives 0 and thus none.
  const double cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
  if (cross > 0.0)
    return Landmark_position::side_left;
  if (cross < 0.0)
    return Landmark_position::side_right;
  return Landmark_position::none;
}

Position Passage_landmarks_recognizer::get_pos_on_route(const Route_segment& segment, int section,
                                                        const Point_2D& nearest)
{
  const auto* line = dynamic_cast<const Geometry::Polyline*>(segment.shape.get());
  const int count = line ? line->get_point_count() : 0;
  if (count < 2)
    return Position(segment.record_index, 0.0);
  // The share of the cut shape's length up to the nearest point is scaled to the part of the
  // record the shape covers. For (0,0), (10,0), (10,10) covering 0.5 to 1.0, section 1 and nearest
  // point (10,5): partial is 10 + 5, total 20, the share 0.75 and the position 0.5 + 0.75 * 0.5 =
  // 0.875.
  double total = 0.0;
  double partial = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    const double length = planar_length(line->get_xy(i), line->get_xy(i + 1));
    total += length;
    if (i < section)
      partial += length;
  }
  if (section >= 0 && section < count)
    partial += planar_length(line->get_xy(section), nearest);
  // Vertices that all coincide give no length, and the share would be a division by zero.
  if (total == 0.0)
    return Position(segment.record_index, 0.0);
  return Position(segment.record_index,
                  segment.from_position +
                      (partial / total) * (segment.to_position - segment.from_position));
}

// ---------------------------------------------------------------------------

Landmarks_recognizer::Landmarks_recognizer(Item_recognizers recognizers)
    : m_recognizers(std::move(recognizers))
{
}

bool Landmarks_recognizer::recognize(const Recognition_data& data, Recognition_results& results)
{
  for (const auto& recognizer : m_recognizers)
    recognizer->start_recognition(data);
  // One list per result list, matched by index. Landmarks are gathered apart so that the
  // recognizers see only the leg's own results and the resolver can weigh the two against each
  // other.
  Recognition_results landmarks(results.size());
  bool found = false;
  // The item recognizers are stopped however the pass ends, so that none
  // keeps the data of a generation that failed.
  struct Stopper {
    Item_recognizers& recognizers;
    ~Stopper()
    {
      for (const auto& recognizer : recognizers)
        recognizer->stop_recognition();
    }
  } stopper{m_recognizers};
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The recognizers of one pass add to the same landmarks list in the order the factory made
    // them.
    for (const auto& recognizer : m_recognizers)
      if (recognizer->recognize(results[i], landmarks[i]))
        found = true;
    results[i].reserve(results[i].size() + landmarks[i].size());
  }
  // Conflicts are settled once the lists of the whole leg are complete, and before the landmarks
  // are mixed in with the results. The return value was fixed earlier: it says that a recognizer
  // found something, not that it outlasted this step.
  Landmarks_conflicts_resolver().resolve(landmarks, results);
  for (std::size_t i = 0; i < results.size(); ++i)
    for (auto& landmark : landmarks[i])
      results[i].push_back(std::move(landmark));
  return found;
}

// ---------------------------------------------------------------------------

std::unique_ptr<Landmarks_recognizer> Landmarks_recognizer_factory::create(
    const Directions_configuration::Style& style,
    const std::shared_ptr<Geodatabase::Transportation_network>& network,
    const Route_settings& settings)
{
  // A style without landmark recognizers still gives an object, one with an empty list whose
  // recognize returns false.
  return std::make_unique<Landmarks_recognizer>(create_item_recognizers_(style, network, settings));
}

const Directions_configuration::Landmark_recognizer*
Landmarks_recognizer_factory::get_config_(const Directions_configuration::Style& style,
                                          Directions_configuration::Landmark_recognizer_type type)
{
  // The first entry of a type wins and later ones are ignored. The pointer leads into the style,
  // so it holds only as long as the style is neither changed nor destroyed.
  for (const auto& landmark : style.landmarks)
    if (landmark.type == type)
      return &landmark;
  return nullptr;
}

Landmarks_recognizer::Item_recognizers Landmarks_recognizer_factory::create_item_recognizers_(
    const Directions_configuration::Style& style,
    const std::shared_ptr<Geodatabase::Transportation_network>& network,
    const Route_settings& settings)
{
  using Type = Directions_configuration::Landmark_recognizer_type;
  Landmarks_recognizer::Item_recognizers out;
  const auto* guidance = get_config_(style, Type::eLRTGuidance);
  const auto* passage = get_config_(style, Type::eLRTPassage);
  // Leaves before the network is touched, so a style without landmarks opens no table.
  if (!guidance && !passage)
    return out;
  std::shared_ptr<Geometry::Spatial_reference> reference = settings.m_output_spatial_reference;
  // Without an output reference the route and the landmarks stay in the
  // network's own.
  if (!reference)
    reference =
        Geometry::Spatial_reference::create(network->get_definition().get_spatial_reference_code());
  Geodatabase::Database& database = *network->get_database();
  // Maneuver sources feed the guidance recognizer and event sources the passage one. Within a
  // source guidance comes first, and this order is the one in which the recognizers later run.
  for (const auto& source : network->get_definition().get_directions().source_directions) {
    if (guidance)
      append_recognizers_<Guidance_landmarks_recognizer>(source.landmark_maneuver_sources,
                                                         reference, database, *guidance, out);
    if (passage)
      append_recognizers_<Passage_landmarks_recognizer>(source.landmark_event_sources, reference,
                                                        database, *passage, out);
  }
  return out;
}

template <class T>
void Landmarks_recognizer_factory::append_recognizers_(
    const Landmark_sources& sources, const std::shared_ptr<Geometry::Spatial_reference>& reference,
    Geodatabase::Database& database, const Directions_configuration::Landmark_recognizer& config,
    Landmarks_recognizer::Item_recognizers& out)
{
  using Units = Attribute_units_converter::Attribute_units;
  // The id is the same for all recognizers of one class during a run. The standard lets hash_code
  // differ between runs of the program, so the id must not be stored or compared across them.
  const auto type_id = static_cast<std::uint32_t>(typeid(T).hash_code());
  // The style's threshold is taken as miles and the search works in meters: 0.05 miles become
  // about 80.5 meters.
  const double default_tolerance =
      Attribute_units_converter(Units::miles, config.distance_threshold).to(Units::meters);
  for (const auto& source : sources) {
    if (!source.use_spatial_search)
      continue;
    Landmarks_context context;
    // A source's own tolerance goes before the style's; zero or a negative number counts as not
    // set.
    context.search_tolerance_in_meters =
        source.search_tolerance > 0.0 ? source.search_tolerance : default_tolerance;
    context.landmarks_table = database.open<Geodatabase::Table>(source.feature_class_name);
    context.feature_class_name = source.feature_class_name;
    context.label_field_name = source.label_field_name;
    // An empty name is allowed and makes use_level_ switch the level comparison off for this
    // source.
    context.level_field_name = source.level_field_name;
    // The id and shape fields are found by their type in the table itself, while the label and
    // level fields are named by the source.
    const Geodatabase::Table_definition definition = context.landmarks_table->describe();
    context.oid_field_name = definition.get_field_name(Geodatabase::Value_type::OID);
    context.shape_field_name = definition.get_field_name(Geodatabase::Value_type::geometry);
    context.spatial_reference = reference;
    // Each source gets a recognizer with a context of its own, moved in once its fields are
    // filled. The style's string_id becomes the string_id of the results it makes.
    out.push_back(std::make_shared<T>(type_id, std::move(context), config.string_id));
  }
}

} // namespace Trevan
} // namespace Wexo_ostrel
