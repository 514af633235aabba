// The network definition as a value: construction, comparison, lookups and
// the unit factors route solving and directions convert attribute values
// with. The document lives in transportation_network_definition_document.cpp
// and its directions part in transportation_network_definition_directions.cpp.
#include "geodatabase/transportation_network_definition.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Geodatabase {

using Definition = Transportation_network_definition;

// ---------------------------------------------------------------- values

Definition::Attribute_value Definition::Attribute_value::of_bool(bool v)
{
  // The tag and the value member are set together, because operator== reads the member the tag
  // names. The four factories keep that pairing, so code that fills an Attribute_value by hand has
  // to keep it too.
  Attribute_value made;
  made.type = Attribute_value_type::boolean;
  made.value.boolean = v;
  return made;
}

// The tag is part of the value: of_int32(1) and of_double(1.0) compare unequal although both hold
// one, since operator== never converts between types.
Definition::Attribute_value Definition::Attribute_value::of_int32(std::int32_t v)
{
  Attribute_value made;
  made.type = Attribute_value_type::integer;
  made.value.integer = v;
  return made;
}

Definition::Attribute_value Definition::Attribute_value::of_float(float v)
{
  Attribute_value made;
  made.type = Attribute_value_type::float32;
  made.value.float32 = v;
  return made;
}

Definition::Attribute_value Definition::Attribute_value::of_double(double v)
{
  Attribute_value made;
  made.type = Attribute_value_type::float64;
  made.value.float64 = v;
  return made;
}

bool Definition::Attribute_value::operator==(const Attribute_value& other) const
{
  // Has to come before the switch, which picks one member by this object's tag and reads the same
  // member from both sides.
  if (type != other.type)
    return false;
  switch (type) {
  case Attribute_value_type::boolean:
    return value.boolean == other.value.boolean;
  case Attribute_value_type::integer:
    return value.integer == other.value.integer;
  // Bit patterns, so that a NaN read back equals the NaN written.
  case Attribute_value_type::float32:
    // Comparing bits has a second effect: 0.0f and -0.0f have different sign bits, so they count
    // as different values here although == would call them equal.
    return std::memcmp(&value.float32, &other.value.float32, sizeof(float)) == 0;
  case Attribute_value_type::float64:
    return std::memcmp(&value.float64, &other.value.float64, sizeof(double)) == 0;
  // For any other tag no member is looked at, so two values with the same such tag are equal
  // whatever they hold.
  default:
    return true;
  }
}

// This and the comparisons below feed the whole definition's operator==. A field added to one of
// these structs needs a term in its comparison as well, or two definitions that differ only in
// that field will compare equal.
bool Definition::Source::operator==(const Source& other) const
{
  return name == other.name && element_type == other.element_type &&
         default_locatable == other.default_locatable;
}

bool Definition::Attribute::Parameter::operator==(const Parameter& other) const
{
  return name == other.name && usage_type == other.usage_type && value == other.value;
}

bool Definition::Attribute::operator==(const Attribute& other) const
{
  return name == other.name && type == other.type && value_type == other.value_type &&
         units == other.units && use_by_default == other.use_by_default &&
         parameters == other.parameters;
}

bool Definition::Evaluator_property::operator==(const Evaluator_property& other) const
{
  return key == other.key && type == other.type && value == other.value;
}

bool Definition::Assignment::operator==(const Assignment& other) const
{
  return attribute_name == other.attribute_name && element_type == other.element_type &&
         source_name == other.source_name && edge_direction == other.edge_direction &&
         evaluator_clsid == other.evaluator_clsid &&
         evaluator_properties == other.evaluator_properties;
}

bool Definition::Traffic_data::operator==(const Traffic_data& other) const
{
  return profiles_table_name == other.profiles_table_name &&
         time_slice_duration_minutes == other.time_slice_duration_minutes &&
         first_time_slice_start_minutes == other.first_time_slice_start_minutes &&
         first_time_slice_field_name == other.first_time_slice_field_name &&
         last_time_slice_field_name == other.last_time_slice_field_name &&
         join_table_base_travel_time_field_name == other.join_table_base_travel_time_field_name;
}

bool Definition::Directions::Street_name_fields::operator==(const Street_name_fields& other) const
{
  return prefix_direction_field_name == other.prefix_direction_field_name &&
         prefix_type_field_name == other.prefix_type_field_name &&
         street_name_field_name == other.street_name_field_name &&
         suffix_direction_field_name == other.suffix_direction_field_name &&
         suffix_type_field_name == other.suffix_type_field_name && priority == other.priority &&
         highway_direction_field_name == other.highway_direction_field_name &&
         language_field_name == other.language_field_name &&
         full_name_field_name == other.full_name_field_name;
}

bool Definition::Directions::Field_mapping::operator==(const Field_mapping& other) const
{
  return key_name == other.key_name && undirected_field_name == other.undirected_field_name &&
         along_field_name == other.along_field_name &&
         against_field_name == other.against_field_name;
}

// The tolerance is compared by its bytes, as floating attribute values are, so an entry whose
// tolerance is NaN still equals its own copy.
bool Definition::Directions::Landmark_source::operator==(const Landmark_source& other) const
{
  return feature_class_name == other.feature_class_name &&
         label_field_name == other.label_field_name && level_field_name == other.level_field_name &&
         std::memcmp(&search_tolerance, &other.search_tolerance, sizeof(double)) == 0 &&
         use_spatial_search == other.use_spatial_search;
}

bool Definition::Directions::Source_directions::operator==(const Source_directions& other) const
{
  return source_name == other.source_name && admin_area_field_name == other.admin_area_field_name &&
         street_name_fields == other.street_name_fields && field_mappings == other.field_mappings &&
         landmark_event_sources == other.landmark_event_sources &&
         landmark_maneuver_sources == other.landmark_maneuver_sources;
}

bool Definition::Directions::operator==(const Directions& other) const
{
  return default_output_length_units == other.default_output_length_units &&
         length_attribute_name == other.length_attribute_name &&
         time_attribute_name == other.time_attribute_name &&
         road_class_attribute_name == other.road_class_attribute_name &&
         signpost_feature_class_name == other.signpost_feature_class_name &&
         signpost_streets_table_name == other.signpost_streets_table_name &&
         attribute_mappings == other.attribute_mappings &&
         source_directions == other.source_directions;
}

// ---------------------------------------------------------------- definition

Definition::Transportation_network_definition(Transportation_network_definition&& other) noexcept
    : Item_definition(std::move(other)), spatial_reference_code_(other.spatial_reference_code_),
      sources_(std::move(other.sources_)), attributes_(std::move(other.attributes_)),
      time_zone_attribute_name_(std::move(other.time_zone_attribute_name_)),
      time_zone_table_name_(std::move(other.time_zone_table_name_)),
      directions_(std::move(other.directions_)), traffic_data_(std::move(other.traffic_data_)),
      assignments_(std::move(other.assignments_))
{
  // A moved string is only promised to be valid; the source is promised
  // empty names as well as empty lists.
  other.sources_.clear();
  // Reading and clearing other's members here is valid although other was already passed to
  // std::move for the base: that initializer moves only the Item_definition part. The spatial
  // reference code is a plain copy, and the source keeps its own.
  other.attributes_.clear();
  other.assignments_.clear();
  other.time_zone_attribute_name_.clear();
  other.time_zone_table_name_.clear();
  // Assigning a fresh Directions empties its strings and its nested lists in one step, so a field
  // added to the struct later is covered without a change here.
  other.directions_ = Directions();
  other.traffic_data_ = Traffic_data();
}

// Name and dataset id count too, so two definitions with the same content but different ids are
// unequal. Lists are compared element by element in order: the same sources in another order make
// a different definition, which fits find_source handing out positions as identities.
bool Definition::operator==(const Transportation_network_definition& other) const
{
  return get_name() == other.get_name() && get_dataset_id() == other.get_dataset_id() &&
         spatial_reference_code_ == other.spatial_reference_code_ && sources_ == other.sources_ &&
         attributes_ == other.attributes_ &&
         time_zone_attribute_name_ == other.time_zone_attribute_name_ &&
         time_zone_table_name_ == other.time_zone_table_name_ && directions_ == other.directions_ &&
         traffic_data_ == other.traffic_data_ && assignments_ == other.assignments_;
}

// Gives the position in sources_, or -1 when no name matches. The match is exact, including case,
// and with duplicate names the first one wins. A position holds only as long as sources_ is not
// reordered or shortened.
int Definition::find_source(const std::string& name) const
{
  for (std::size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i].name == name)
      return static_cast<int>(i);
  return -1;
}

// Same contract as find_source, on attributes_. The network's constructor relies on the negative
// result to refuse a time zone attribute name that the definition does not have.
int Definition::find_attribute(const std::string& name) const
{
  for (std::size_t i = 0; i < attributes_.size(); ++i)
    if (attributes_[i].name == name)
      return static_cast<int>(i);
  return -1;
}

namespace {

// Meters and miles per unit, for the length units only.
struct Length_factor {
  Definition::Attribute_units units;
  // Both columns describe one unit, so they must agree: miles is meters divided by 1609.344. For
  // feet that is 0.3048 / 1609.344 = 0.000189394, which is 1 / 5280.
  double meters;
  double miles;
};
// Units that do not measure length, such as minutes and hours, have no row, and that absence is
// what makes the two length conversions answer -1.0. For decimal degrees the row holds 60 * 1852 =
// 111120 meters.
constexpr Length_factor length_factors[] = {
    {Definition::Attribute_units::feet, 0.3048, 0.0001893939393939394},
    {Definition::Attribute_units::miles, 1609.344, 1.0},
    {Definition::Attribute_units::meters, 1.0, 0.0006213711922373339},
    {Definition::Attribute_units::kilometers, 1000.0, 0.621371192237334},
    {Definition::Attribute_units::nautical_miles, 1852.0, 1.1507794480235425},
    // 60 nautical miles per degree.
    {Definition::Attribute_units::decimal_degrees, 111120.0, 69.04676688141255}};

// The result points into the constant table above, so it stays valid for the whole run and nobody
// has to free it. Null means the unit has no row.
const Length_factor* length_factor(Definition::Attribute_units units)
{
  for (const Length_factor& row : length_factors)
    if (row.units == units)
      return &row;
  return nullptr;
}

} // namespace

// Returns a factor to multiply by, not a converted value: 5 kilometers become 5 * 1000.0 = 5000
// meters. The -1.0 for a unit without a length has to be tested before multiplying, since it would
// otherwise turn a cost into a negative one without any error.
double Definition::convert_units_to_meters(Attribute_units units)
{
  const Length_factor* factor = length_factor(units);
  return factor ? factor->meters : -1.0;
}

// Works as convert_units_to_meters does, from the other column: 10 kilometers are 10 * 0.621371 =
// 6.21 miles, and -1.0 again marks a unit that is not a length.
double Definition::convert_units_to_miles(Attribute_units units)
{
  const Length_factor* factor = length_factor(units);
  return factor ? factor->miles : -1.0;
}

// The time counterpart of the length factors: 2.5 hours are 2.5 * 3600.0 = 9000 seconds. Every
// unit other than minutes and hours, lengths included, gives -1.0, so a caller can use the sign to
// tell whether an attribute is a time in one of these units.
double Definition::convert_units_to_seconds(Attribute_units units)
{
  switch (units) {
  case Attribute_units::minutes:
    return 60.0;
  case Attribute_units::hours:
    return 3600.0;
  default:
    return -1.0;
  }
}

// Cuts after the first dot only: "owner.Streets" gives "Streets", while "a.b.Streets" gives
// "b.Streets". A name without a dot comes back unchanged, and one that ends in its only dot gives
// an empty string, because substr accepts a start equal to the length.
std::string Definition::unqualify_table_name(const std::string& name)
{
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

void Definition::get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1,
                                             int& dataset_subtype2, std::string& dataset_info1,
                                             std::string& dataset_info2, std::string& text1,
                                             std::string& text2, int& properties) const
{
  // Every output is assigned, so nothing a caller left in its variables from an earlier item
  // survives. The values are the same for every network definition and depend on no member.
  path.clear();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 0;
}

// Clearing the lists matters because the directions reader appends: read_directions_ pushes onto
// attribute_mappings without emptying it, so reading a second document into the same object would
// otherwise keep the first one's mappings. Unlike the move constructor's cleanup, this also resets
// the name, the dataset id and the spatial reference code.
void Definition::reset_()
{
  assign_name_(std::string());
  set_dataset_id_(-1);
  spatial_reference_code_ = 0;
  sources_.clear();
  attributes_.clear();
  time_zone_attribute_name_.clear();
  time_zone_table_name_.clear();
  directions_ = Directions();
  traffic_data_ = Traffic_data();
  assignments_.clear();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
