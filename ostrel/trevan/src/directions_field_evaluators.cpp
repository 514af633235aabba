// The lookups of source fields for a route's records and the factory that
// turns a style's source attributes into evaluators.
#include "directions_field_evaluators.h"

#include "recognition_data.h"
#include "traversal_result.h"

#include "common/string_utils.h"

#include <utility>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

using Row_value = Geodatabase::Row_value;
using Value_type = Geodatabase::Value_type;
using Traversal_result = Details::Traversal_result;

// The field of a source, empty for a source outside the list (a source
// added to the network after its directions settings were written).
const std::string& field_of(const std::vector<std::string>& fields, std::int32_t source)
{
  // Static because field_of returns a reference: the empty name has to outlive the call, where a
  // local string would leave callers with a dangling reference.
  static const std::string none;
  // With three names, sources 0 to 2 give their own entry, while -1 and 3 give the empty name that
  // the lookups below turn into the default.
  if (source < 0 || static_cast<std::size_t>(source) >= fields.size())
    return none;
  return fields[static_cast<std::size_t>(source)];
}

// Whether the route has the record. A text may ask for one it has not
// (the record past the last, for a maneuver that ends the route): that
// record has no source, so its value is the field's default.
bool has_record(const Traversal_result& traversal, std::int32_t record)
{
  return record >= 0 && record < traversal.get_record_count();
}

// Travel along the digitized direction goes from a lower position to a
// higher one.
bool runs_along(double from_position, double to_position)
{
  // Equal positions count as travel against the digitized direction: 0.2 to 0.7 is along, 0.7 to
  // 0.2 is against, and so is 0.5 to 0.5.
  return from_position < to_position;
}

} // namespace

Simple_field::Simple_field(std::vector<std::string> fields, Row_value default_value)
    : m_fields(std::move(fields)), m_default_value(std::move(default_value))
{
}

Simple_field::~Simple_field() = default;

// The result refers either to m_default_value or to the value the traversal result hands out, so a
// caller must not keep it beyond the life of this field.
const Row_value& Simple_field::get_edge_info(const Traversal_result& traversal,
                                             std::int32_t record) const
{
  // Tested before get_record is called, so that an index outside the route never reaches it.
  if (!has_record(traversal, record))
    return m_default_value;
  return get_source_info(traversal, traversal.get_record(record).edge_source.source_object);
}

// Edge and junction lookups both end here. The value goes out as read, without the null and type
// check that Directed_field makes, so the default stands in only for a missing field name.
const Row_value& Simple_field::get_source_info(const Traversal_result& traversal,
                                               const Source_object& source) const
{
  const std::string& field = field_of(m_fields, source.source_index);
  if (field.empty())
    return m_default_value;
  return traversal.get_field_value(source, field);
}

const std::string& Simple_field::get_field_name(std::int32_t source_index) const
{
  return field_of(m_fields, source_index);
}

// Only the record is range-checked here; adjacent is passed on as given.
const Row_value& Simple_field::get_adjacent_edge_info(const Traversal_result& traversal,
                                                      std::int32_t record,
                                                      std::int32_t adjacent) const
{
  if (!has_record(traversal, record))
    return m_default_value;
  // The source is needed just to pick the field name; the value itself is then read by the record
  // and adjacent pair.
  const auto source = traversal.get_adjacent_edge_source_info(record, adjacent);
  const std::string& field = field_of(m_fields, source.source_index);
  if (field.empty())
    return m_default_value;
  return traversal.get_adjacent_edge_field_value(record, adjacent, field);
}

const Row_value& Simple_field::get_junction_info(const Traversal_result& traversal,
                                                 std::int32_t record) const
{
  if (!has_record(traversal, record))
    return m_default_value;
  return get_source_info(traversal, traversal.get_record(record).junction_source);
}

// The three lists are parallel, each indexed by source index, so a source must hold the same
// position in all of them.
Directed_field::Directed_field(std::vector<std::string> along_fields,
                               std::vector<std::string> against_fields,
                               std::vector<std::string> undirected_fields, Row_value default_value)
    : m_along_fields(std::move(along_fields)), m_against_fields(std::move(against_fields)),
      m_undirected_fields(std::move(undirected_fields)), m_default_value(std::move(default_value))
{
}

Directed_field::~Directed_field() = default;

// Passes its argument through by reference, so it must be given a value that lives on after the
// call, not a temporary.
const Row_value& Directed_field::accepted_(const Row_value& value) const
{
  // Types are compared, not converted: under a float64 default, an int32 value of 5 is answered as
  // the default. This keeps answers in the one value type that Field_value_evaluator takes from
  // the default.
  if (value.is_null() || value.get_type() != m_default_value.get_type())
    return m_default_value;
  return value;
}

const Row_value& Directed_field::get_edge_info(const Traversal_result& traversal,
                                               std::int32_t record) const
{
  if (!has_record(traversal, record))
    return m_default_value;
  const auto& edge = traversal.get_record(record).edge_source;
  // Direction picks the list, then the source picks the name. There is no fallback between lists:
  // a source with only an along name answers the default when travelled against.
  const auto& fields =
      runs_along(edge.from_position, edge.to_position) ? m_along_fields : m_against_fields;
  const std::string& field = field_of(fields, edge.source_object.source_index);
  if (field.empty())
    return m_default_value;
  return accepted_(traversal.get_field_value(edge.source_object, field));
}

const Row_value& Directed_field::get_adjacent_edge_info(const Traversal_result& traversal,
                                                        std::int32_t record,
                                                        std::int32_t adjacent) const
{
  if (!has_record(traversal, record))
    return m_default_value;
  // Unlike Simple_field, this lookup needs the adjacent edge's positions as well as its source,
  // since they decide the direction.
  const auto edge = traversal.get_adjacent_edge_source_range_info(record, adjacent);
  const auto& fields =
      runs_along(edge.from_position, edge.to_position) ? m_along_fields : m_against_fields;
  const std::string& field = field_of(fields, edge.source_object.source_index);
  if (field.empty())
    return m_default_value;
  return accepted_(traversal.get_adjacent_edge_field_value(record, adjacent, field));
}

const Row_value& Directed_field::get_junction_info(const Traversal_result& traversal,
                                                   std::int32_t record) const
{
  if (!has_record(traversal, record))
    return m_default_value;
  // A junction has no direction of travel, so its name comes from the undirected list and no
  // positions are compared.
  const auto& junction = traversal.get_record(record).junction_source;
  const std::string& field = field_of(m_undirected_fields, junction.source_index);
  if (field.empty())
    return m_default_value;
  return accepted_(traversal.get_field_value(junction, field));
}

Row_value Int32_field::operator()(const std::string& text) const
{
  // Starts at 0, so a text from which the call stores nothing yields 0 and not an indeterminate
  // number.
  std::int32_t value = 0;
  Common::String_utils::str_to_int32(text, 0, text.size(), value);
  return Row_value(value);
}

Row_value String_field::operator()(const std::string& text) const
{
  return Row_value(text);
}

Field_evaluator_factory::Evaluators
Field_evaluator_factory::create_mapping_fields(const Attributes& attributes,
                                               const std::vector<Source_directions>& sources)
{
  Evaluators evaluators;
  for (const auto& attribute : attributes) {
    // Attributes of another origin are skipped, so the result can be shorter than the attribute
    // list and positions in the two need not match.
    if (attribute.origin_type != Directions_configuration::Attribute_origin_type::source)
      continue;
    // These lists get one entry per source, in source order, because lookups index them by source
    // index. If only sources 0 and 2 map the key, along becomes {"A", "", "B"}; dropping the empty
    // entry would give source 1 the name "B".
    std::vector<std::string> along;
    std::vector<std::string> against;
    std::vector<std::string> undirected;
    for (const Source_directions& source : sources) {
      // Points into the source's own mappings, which stay unchanged while the names are copied out
      // below.
      const Geodatabase::Transportation_network_definition::Directions::Field_mapping* found =
          nullptr;
      for (const auto& mapping : source.field_mappings)
        if (mapping.key_name == attribute.origin_field) {
          // The first mapping with the key wins; later duplicates are ignored.
          found = &mapping;
          break;
        }
      along.push_back(found ? found->along_field_name : std::string());
      against.push_back(found ? found->against_field_name : std::string());
      undirected.push_back(found ? found->undirected_field_name : std::string());
    }
    Row_value default_value;
    get_default_value_(attribute, default_value);
    // An evaluator is made even when no source maps the key, and it then answers its default
    // everywhere. The create template differs, returning null in that case.
    evaluators.push_back(std::make_unique<Field_value_evaluator<Directed_field>>(
        attribute.name, Directed_field(std::move(along), std::move(against), std::move(undirected),
                                       std::move(default_value))));
  }
  return evaluators;
}

// The pointer leads into the caller's vector and holds only while that vector is unchanged. Names
// must match exactly, and the first match is taken.
const Directions_configuration::Attribute*
Field_evaluator_factory::find_attribute_(const std::string& name, const Attributes& attributes)
{
  for (const auto& attribute : attributes)
    if (attribute.name == name)
      return &attribute;
  return nullptr;
}

void Field_evaluator_factory::get_default_value_(
    const Directions_configuration::Attribute& attribute, Row_value& value)
{
  // The keys whose values the recognizers and rules read as numbers.
  static const std::vector<std::pair<std::string, Value_type>> types{
      {Recognition_data::s_level_evaluator, Value_type::int32},
      {Recognition_data::s_from_valency_evaluator, Value_type::int32},
      {Recognition_data::s_to_valency_evaluator, Value_type::int32},
      {Recognition_data::s_turn_angle_evaluator, Value_type::float64},
      {Recognition_data::s_from_azimuth_evaluator, Value_type::float64},
      {Recognition_data::s_to_azimuth_evaluator, Value_type::float64},
      {Recognition_data::s_curve_angle_evaluator, Value_type::float64},
      {Recognition_data::s_length_evaluator, Value_type::float64},
      {Recognition_data::s_time_evaluator, Value_type::float64}};
  // The attribute's name decides the type, not its origin field. A default of "2" becomes the
  // integer 2 under the level key but stays the text "2" under a name outside the table, and
  // accepted_ then lets through only field values of that same type.
  for (const auto& entry : types)
    if (entry.first == attribute.name) {
      convert_(entry.second, attribute.default_value, value);
      return;
    }
  value = attribute.default_value;
}

void Field_evaluator_factory::convert_(Value_type type, const std::string& text, Row_value& value)
{
  switch (type) {
  case Value_type::int32:
    value = Int32_field()(text);
    break;
  case Value_type::float64: {
    // Starts at 0.0 for the same reason as the integer in Int32_field.
    double number = 0.0;
    Common::String_utils::str_to_double(text, 0, text.size(), number);
    value = number;
    break;
  }
  // Types other than int32 and float64 keep the text unparsed.
  default:
    value = text;
  }
}

} // namespace Trevan
} // namespace Wexo_ostrel
