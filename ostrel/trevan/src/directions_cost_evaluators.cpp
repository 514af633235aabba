// Costs, shapes, height changes and cumulative lengths of a leg, each
// cached per leg and dropped by the next update.
#include "directions_cost_evaluators.h"

#include "attribute_units_converter.h"
#include "traversal_result.h"

#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

using Geodatabase::Value_type;
using Units = Geodatabase::Transportation_network_definition::Attribute_units;

// Serves the values of one leg, mostly on demand: the first edge read of a cost evaluator converts
// the whole leg into an array, and two linked evaluators can fill theirs in one walk, while shapes
// are cut one by one and kept. The height change is worked out from a shape on request. Cumulative
// lengths are instead summed inside update, through the length, stop and stop type evaluators, so
// those must already have been updated for the same leg. Reads are valid only after update, which
// drops what the former leg left.
Cost_evaluator_ex::Cost_evaluator_ex(const std::string& key, std::int32_t attribute_index,
                                     const Attribute& attribute)
    : Traversal_result_access_evaluator(key, Value_type::float64),
      m_attribute_index(attribute_index), m_attribute(attribute),
      seconds_per_unit_(attribute.units == Units::minutes || attribute.units == Units::hours
                            ? Attribute_units_converter(attribute.units, 1.0).get_base_value()
                            : 1.0)
{
}

// The position of the attribute among a leg's costs may differ from leg to leg, so cost_index_
// goes back to -1 and is looked up again at the first read. An empty edge_seconds_ is the mark for
// "not filled yet".
void Cost_evaluator_ex::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  m_stops = settings.get_route_settings().m_stops;
  cost_index_ = -1;
  edge_seconds_.clear();
}

// Only minutes and hours get a factor; every other unit, lengths included, has 1.0 and passes
// unchanged. With a factor of 60, a cost of 2.5 becomes 150.
double Cost_evaluator_ex::in_seconds_(double value) const
{
  return value * seconds_per_unit_;
}

// Uses cost_index_, the position within the leg's own cost lists, which is distinct from
// m_attribute_index, the index given to the network view. The checked at() raises when this
// record's list is too short.
double Cost_evaluator_ex::record_cost_(const std::vector<double>& costs) const
{
  if (cost_index_ < 0)
    cost_index_ = traversal_result_().get_attribute_index(m_attribute.name);
  return in_seconds_(costs.at(static_cast<std::size_t>(cost_index_)));
}

// Links both ways, so whichever of the two is read first fills the other too. The pointers do not
// own, so each evaluator must outlive the reads of its partner.
void Cost_evaluator_ex::fill_together_with(Cost_evaluator_ex& partner)
{
  partner_ = &partner;
  partner.partner_ = this;
}

// Null means the caller fills only itself. The partner must have a valid attribute, read this same
// traversal and still be empty: one not yet updated would belong to another leg, and one already
// filled would get its records appended twice.
const Cost_evaluator_ex*
Cost_evaluator_ex::partner_to_fill_(const Details::Traversal_result& traversal) const
{
  if (partner_ == nullptr || partner_->m_attribute_index == Recognition_data::s_invalid_key_index ||
      !partner_->reads_(traversal) || !partner_->edge_seconds_.empty())
    return nullptr;
  // Found without raising: a partner whose attribute the leg lacks raises
  // at its own first read, as it would alone.
  if (partner_->cost_index_ < 0)
    partner_->cost_index_ = traversal.find_attribute_index(partner_->m_attribute.name);
  return partner_->cost_index_ < 0 ? nullptr : partner_;
}

void Cost_evaluator_ex::fill_edge_seconds_() const
{
  const Details::Traversal_result& traversal = traversal_result_();
  if (cost_index_ < 0)
    cost_index_ = traversal.get_attribute_index(m_attribute.name);
  const std::int32_t index = cost_index_;
  const std::int32_t count = traversal.get_record_count();
  // Appended into the kept storage: a resize would first zero what the
  // walk writes anyway.
  edge_seconds_.reserve(static_cast<std::size_t>(count));
  // A cost the record lacks reads as NaN and stays NaN times the factor.
  const Cost_evaluator_ex* const partner = partner_to_fill_(traversal);
  // The test is made once, outside the loops, so a lone evaluator walks the records without asking
  // for a partner at each.
  if (partner == nullptr) {
    for (std::int32_t r = 0; r < count; ++r)
      edge_seconds_.push_back(traversal.get_edge_cost_unchecked(r, index) * seconds_per_unit_);
    return;
  }
  // Each record's costs are reached once for both.
  const std::int32_t other = partner->cost_index_;
  partner->edge_seconds_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t r = 0; r < count; ++r) {
    edge_seconds_.push_back(traversal.get_edge_cost_unchecked(r, index) * seconds_per_unit_);
    partner->edge_seconds_.push_back(traversal.get_edge_cost_unchecked(r, other) *
                                     partner->seconds_per_unit_);
  }
}

// The array is indexed by record and stays valid until the next update. It may contain NaN for a
// cost the record lacks, which the reader has to resolve through get_edge_info. Null is returned
// for an invalid attribute, whose edge costs get_edge_info reports as 0.0. Despite the name, a
// length attribute yields lengths here.
const double* Cost_evaluator_ex::edge_seconds() const
{
  if (m_attribute_index == Recognition_data::s_invalid_key_index)
    return nullptr;
  if (edge_seconds_.empty())
    fill_edge_seconds_();
  return edge_seconds_.data();
}

void Cost_evaluator_ex::get_edge_info(std::int32_t record, double& value) const
{
  if (m_attribute_index == Recognition_data::s_invalid_key_index) {
    value = 0.0;
    return;
  }
  if (edge_seconds_.empty())
    fill_edge_seconds_();
  assert_record_(record);
  const double seconds = edge_seconds_[static_cast<std::size_t>(record)];
  // NaN sends the read to the checked path, so a cost missing from the record raises there instead
  // of spreading silently as NaN through later sums.
  value = std::isnan(seconds)
              ? record_cost_(traversal_result_().get_record_unchecked(record).edge_costs)
              : seconds;
}

// Junction costs share cost_index_ and the factor with the edge costs but are not kept in an
// array; each call reads the record again.
void Cost_evaluator_ex::get_to_junction_info(std::int32_t record, double& value) const
{
  value = m_attribute_index == Recognition_data::s_invalid_key_index
              ? 0.0
              : record_cost_(traversal_result_().get_record_unchecked(record).junction_costs);
}

void Cost_evaluator_ex::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                          double& value) const
{
  if (m_attribute_index == Recognition_data::s_invalid_key_index) {
    value = 0.0;
    return;
  }
  // Adjacent edges are not part of the travelled records, so their cost comes from the network
  // view, under m_attribute_index and not cost_index_.
  const Details::Traversal_result& traversal = traversal_result_();
  value = traversal.get_view().get_edge_cost(
      traversal.get_adjacent_edge_element_info(record, adjacent), m_attribute_index);
}

// The cost added at a stop is found by attribute name, not by index, and stop counts within the
// route's stop list.
void Cost_evaluator_ex::get_stop_info(std::int32_t stop, double& value) const
{
  if (m_attribute_index == Recognition_data::s_invalid_key_index) {
    value = 0.0;
    return;
  }
  assert(stop >= 0 && static_cast<std::size_t>(stop) < m_stops.size() && "stop out of range");
  value = in_seconds_(m_stops[static_cast<std::size_t>(stop)].get_added_cost(m_attribute.name));
}

// Raises on every call, even with an invalid attribute, for which the other reads give 0.0.
void Cost_evaluator_ex::get_turn_info(std::int32_t, double&) const
{
  throw std::runtime_error("Not supported.");
}

Shape_evaluator::Shape_evaluator(bool measures, std::string measure_attribute)
    : Traversal_result_access_evaluator(Recognition_data::s_shape_evaluator, Value_type::geometry),
      m_measures(measures), m_measure_attribute(std::move(measure_attribute))
{
}

// The route settings replace the measure choices given to the constructor. m_values is reset only
// when measures are wanted; otherwise get_m_value_ returns before touching it, so old entries are
// never read.
void Shape_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  const std::size_t count = static_cast<std::size_t>(settings.traversal_result.get_record_count());
  shapes_.reset(count, nullptr);
  const Route_settings& route = settings.get_route_settings();
  m_measures = route.m_output_lines == Route_shape_type::true_shape;
  m_measure_attribute = route.m_impedance_attribute_name;
  if (m_measures)
    m_values.reset(count);
}

// The measure at the end of a record: the sum of the impedance costs from record 0 up to and
// including it, in the attribute's own unit. A negative record stands for the start of the leg and
// gives 0.0.
double Shape_evaluator::get_m_value_(std::int32_t record) const
{
  if (!m_measures || record < 0)
    return 0.0;
  assert_record_(record);
  if (m_values.has(static_cast<std::size_t>(record)))
    return m_values.get(static_cast<std::size_t>(record));
  // Iterative, so that a long leg asked at its end never recurses deep.
  std::int32_t first = record;
  // Steps back to just after the nearest known sum. With records 0 to 2 known and 5 asked for,
  // first stops at 3, the sum starts from that of record 2, and 3, 4 and 5 are added and stored.
  while (first > 0 && !m_values.has(static_cast<std::size_t>(first - 1)))
    --first;
  const Details::Traversal_result& traversal = traversal_result_();
  const std::int32_t index = traversal.get_attribute_index(m_measure_attribute);
  double m = first > 0 ? m_values.get(static_cast<std::size_t>(first - 1)) : 0.0;
  for (std::int32_t r = first; r <= record; ++r) {
    const auto i = static_cast<std::size_t>(r);
    m = m_values.has(i) ? m_values.get(i)
                        : m_values.set(i, m + traversal.get_record(r).edge_costs.at(
                                                  static_cast<std::size_t>(index)));
  }
  return m;
}

// Slot 0 is the record's own edge part and slot k + 1 its adjacent edge k. The returned reference
// points into the cache, so callers share one polyline and a change made through it would show up
// in later reads.
const std::shared_ptr<Geometry::Polyline>& Shape_evaluator::get_shape_(std::int32_t record,
                                                                       std::size_t slot) const
{
  assert_record_(record);
  std::shared_ptr<Geometry::Polyline>& entry = shapes_.at(record, slot);
  if (entry)
    return entry;
  auto line = std::make_shared<Geometry::Polyline>();
  const Details::Traversal_result& traversal = traversal_result_();
  if (slot == 0) {
    // Measures run on from one record to the next: with costs 2 and 3, record 0 spans 0 to 2 and
    // record 1 spans 2 to 5.
    const double m_from = record == 0 ? 0.0 : get_m_value_(record - 1);
    const double m_to = get_m_value_(record);
    traversal.get_partial_edge_geometry(record, line, m_measures, m_from, m_to);
  } else {
    traversal.get_partial_edge_geometry(record, static_cast<std::int32_t>(slot - 1), line, false,
                                        0.0, 0.0);
  }
  // Stored only once built: a failed cut is tried again, never served empty.
  entry = std::move(line);
  return entry;
}

void Shape_evaluator::get_edge_info(std::int32_t record,
                                    std::shared_ptr<Geometry::Polyline>& value) const
{
  value = get_shape_(record, 0);
}

// Hands out a bare pointer to spare the reference count; the cache keeps ownership, so the pointer
// must not be held past the next update.
bool Shape_evaluator::lend_edge_info(std::int32_t record, const Geometry::Polyline*& value) const
{
  value = get_shape_(record, 0).get();
  return true;
}

void Shape_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                        std::shared_ptr<Geometry::Polyline>& value) const
{
  value = get_shape_(record, static_cast<std::size_t>(adjacent) + 1);
}

Delta_Z_evaluator::Delta_Z_evaluator(Recognition_data::Evaluator_base& eid,
                                     Recognition_data::Evaluator_base& shape)
    : Traversal_result_access_evaluator(Recognition_data::s_delta_z_evaluator, Value_type::float64),
      eid_(eid), shape_(shape)
{
}

// The height of the last vertex minus that of the first, so climbing is positive and a hill that
// returns to its starting height gives 0. The result is also 0 without a valid edge id, a line, a
// point or z values.
void Delta_Z_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  std::int64_t id = -1;
  eid_.get_edge_info(record, id);
  value = 0.0;
  if (id < 0)
    return;
  std::shared_ptr<Geometry::Polyline> line;
  shape_.get_edge_info(record, line);
  if (!line)
    return;
  const int n = line->get_point_count();
  if (n >= 1 && line->has_attribute(Geometry::Vertex_description::enum_z))
    value = line->get_attribute_as_dbl(Geometry::Vertex_description::enum_z, n - 1, 0) -
            line->get_attribute_as_dbl(Geometry::Vertex_description::enum_z, 0, 0);
}

Cumulative_length_evaluator::Cumulative_length_evaluator(
    Recognition_data::Evaluator_base& length, Recognition_data::Evaluator_base& stops,
    Recognition_data::Evaluator_base& stop_type)
    : Evaluator_observer(Recognition_data::s_cumulative_length, Value_type::float64),
      length_(length), length_costs_(dynamic_cast<const Cost_evaluator_ex*>(&length)),
      stops_(stops), stop_type_(stop_type)
{
}

void Cumulative_length_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  // Entry r is the length before record r, and one extra entry at the end holds the total.
  // Starting at 0 with a stop extra of 0.5 and lengths 1 and 2, the entries are 0.5, 1.5 and 3.5.
  cumulative_lengths_.clear();
  leg_start_length_ = settings.leg_start_length;
  const std::int32_t count = settings.traversal_result.get_record_count();
  double value = leg_start_length_;
  if (count > 0) {
    std::vector<std::int32_t> first_stops;
    stops_.get_edge_info(0, first_stops);
    if (!first_stops.empty()) {
      std::int32_t type = -1;
      stop_type_.get_stop_info(first_stops.front(), type);
      // The extra of the first stop is added only where nothing has been travelled yet; a later
      // leg starts from a length carried over in leg_start_length.
      if (type == 0 && leg_start_length_ == 0.0) {
        double extra = 0.0;
        length_.get_stop_info(first_stops.front(), extra);
        value += extra;
      }
    }
  }
  cumulative_lengths_.reserve(static_cast<std::size_t>(count) + 1);
  cumulative_lengths_.push_back(value);
  // The array saves a virtual call per record. It is skipped when the length evaluator is of
  // another type, and a null array or a NaN entry falls back to get_edge_info.
  const double* const seconds =
      length_costs_ != nullptr && count > 0 ? length_costs_->edge_seconds() : nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    double length = seconds != nullptr ? seconds[static_cast<std::size_t>(i)]
                                       : std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(length))
      length_.get_edge_info(i, length);
    value += length;
    cumulative_lengths_.push_back(value);
  }
}

// The record itself is not included in the value. The record count is a valid argument too and
// gives the length at the end of the leg.
void Cumulative_length_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  assert(record >= 0 && static_cast<std::size_t>(record) < cumulative_lengths_.size() &&
         "record out of range");
  value = cumulative_lengths_[static_cast<std::size_t>(record)];
}

} // namespace Trevan
} // namespace Wexo_ostrel
