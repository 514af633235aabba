// The catalog document of a network definition: the root's children in
// their stored order, the four source arrays, the attributes with their
// parameters, the assignments and the traffic data.
//
// Many elements carry constants that the reader only steps over; what it
// does read is walked in the stored order and the first element out of
// place fails the whole document with Bad_xml_exception. The writer checks
// the definition before it writes a byte, so a definition whose document
// could not be read back never reaches the catalog.
#include "geodatabase/transportation_network_definition.h"

#include "transportation_network_definition_elements.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/xml_serialization_utilities.h"
#include "geodatabase/xml_types.h"

#include "common/exception.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

using Definition = Transportation_network_definition;

namespace Network_document {

// Writes an empty element whose nil attribute is "true", with no content and no separate end call.
// Callers use it for children that have to keep their place in the stored order although the
// definition holds nothing for them.
void write_nil_element(Xml_writer& writer, const char* name)
{
  writer.begin_start_element(name);
  writer.add_attribute(Xml_types::XSI_IS_NIL, "true");
  writer.end_empty_element();
}

// Opens an element with a type attribute in the "typens:" namespace and leaves it open, so the
// caller has to add the end element under the same name. A null type means the element is named
// after its type: "PropertySetProperty" alone gives typens:PropertySetProperty, while
// "Connectivity" with "PropertySet" gives typens:PropertySet.
void begin_typed_element(Xml_writer& writer, const char* name, const char* type)
{
  writer.begin_start_element(name);
  writer.add_attribute(Xml_types::XSITYPE, (std::string("typens:") + (type ? type : name)).c_str());
  writer.end_start_element();
}

// Opens an array element and leaves it open for the items. The type is built from the item name,
// so the item "EdgeFeatureSource" gives typens:ArrayOfEdgeFeatureSource.
void begin_array_element(Xml_writer& writer, const char* name, const char* item)
{
  writer.begin_start_element(name);
  writer.add_attribute(Xml_types::XSITYPE, (std::string("typens:ArrayOf") + item).c_str());
  writer.end_start_element();
}

// Writes one key and value pair. The type comes without its prefix, as in "boolean", and is stored
// as xs:boolean; read_property strips the prefix again. The type is not checked here:
// check_writable_ has already compared the types of evaluator properties with the known list.
void write_property(Xml_writer& writer, const std::string& key, const std::string& type,
                    const std::string& value)
{
  begin_typed_element(writer, "PropertySetProperty");
  write_element(writer, "Key", key);
  writer.begin_start_element("Value");
  writer.add_attribute(Xml_types::XSITYPE, ("xs:" + type).c_str());
  writer.end_start_element();
  writer.add_content(value);
  writer.add_end_element("Value");
  writer.add_end_element("PropertySetProperty");
}

// Reads the text of the current element, which has to carry the given name. The length limit is
// applied before the reader moves. With advance set, a following sibling is required and its
// absence fails the document, so pass false for the last child of an element.
std::string read_text(Xml_reader& reader, const char* name, bool advance)
{
  std::string text = reader.read_string(name, false);
  if (text.size() > max_text_length)
    throw_bad_xml();
  if (advance)
    move_next_or_throw(reader);
  return text;
}

// Steps into an element that must have children, unlike move_to_inner, whose false result callers
// accept as an empty array. Each call needs a matching move_out_of_inner.
void enter_nonempty(Xml_reader& reader, const char* name)
{
  reader.move_to_nonempty_inner(name);
}

} // namespace Network_document

using namespace Network_document;

namespace {

// The numbers in these tables are the enum values themselves: number_of casts the enum to look up
// the text, and the reader casts the number found back to the enum. Renumbering an enum without
// its table would change the meaning of stored documents.
const Literal element_type_literals[] = {
    {0, "wexoNETJunction"}, {1, "wexoNETEdge"}, {2, "wexoNETTurn"}};
const Literal usage_literals[] = {{0, "wexoTNUTCost"},
                                  {1, "wexoTNUTRestriction"},
                                  {2, "wexoTNUTDescriptor"},
                                  {3, "wexoTNUTHierarchy"}};
// The number here is the value type; VarType is the stored variant code.
const Literal data_type_literals[] = {
    {1, "wexoTNDTBoolean"}, {2, "wexoTNDTInteger"}, {4, "wexoTNDTDouble"}};
// Keyed by the same value type numbers as data_type_literals. The codes are text because they go
// into the VarType element as they stand; the reader skips VarType and takes the type from the
// value element instead.
const Literal var_type_codes[] = {{1, "11"}, {2, "3"}, {4, "5"}};
const Literal units_literals[] = {{0, "Unknown"},        {1, "Feet"},       {2, "Miles"},
                                  {3, "Meters"},         {4, "Kilometers"}, {5, "NauticalMiles"},
                                  {6, "DecimalDegrees"}, {7, "Minutes"},    {8, "Hours"}};
// Holds just the two real directions. The text for "no direction" is kept apart in
// no_edge_direction, as it has no number of its own here.
const Literal edge_direction_literals[] = {{0, "wexoNEDAlongDigitized"},
                                           {1, "wexoNEDAgainstDigitized"}};
const Literal parameter_usage_literals[] = {{0, "wexoTNPUTGeneral"}, {1, "wexoTNPUTRestriction"}};

constexpr const char* no_edge_direction = "wexoNEDNone";
// Hour at characters 11 and 12, minute at 15 and 16.
constexpr const char time_literal[] = "1899-12-30T00::00::00";
// Leaves out the terminating null, so a buffer for the text needs one character more.
constexpr std::size_t time_literal_length = sizeof time_literal - 1;
constexpr std::int32_t minutes_per_day = 1440;

// The evaluator property types a document may hold.
const char* const property_types[] = {"boolean", "short", "int", "float", "double", "string"};

// Takes the name without its "xs:" prefix and compares it exactly, case included. The writer's
// check and read_property share this list, so a type added to it becomes both writable and
// readable.
bool is_property_type(const std::string& type)
{
  for (const char* known : property_types)
    if (type == known)
      return true;
  return false;
}

// Gives the enum's underlying value as the number used in the literal tables and in error
// messages.
template <typename Enum>
std::int32_t number_of(Enum value)
{
  return static_cast<std::int32_t>(value);
}

// True only for the types numbered 1, 2 and 4, the rows of data_type_literals. check_writable_
// asks this beforehand, so that looking up the DataType text cannot miss halfway through a
// document.
bool has_data_type_literal(Definition::Attribute_value_type type)
{
  for (const Literal& row : data_type_literals)
    if (row.number == number_of(type))
      return true;
  return false;
}

// Used while checking a definition for writing: the caller's definition cannot be stored, which is
// reported as an invalid argument and not as bad XML.
[[noreturn]] void refuse(const std::string& what)
{
  throw Common::Invalid_argument_exception(what, Common::component_geodatabase);
}

// Used on reading when the XML is well formed and in order but an assignment names an attribute or
// source that the document does not define. That is a different exception from the one for a
// misplaced element.
[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}

// ---------------------------------------------------------------- typed values

void write_attribute_value(Xml_writer& writer, const char* name,
                           const Definition::Attribute_value& value)
{
  using Type = Definition::Attribute_value_type;
  // The type attribute has to be added while the start tag is still open, so each case adds its
  // own attribute, closes the tag and then writes the union member that matches the type.
  writer.begin_start_element(name);
  switch (value.type) {
  case Type::boolean:
    writer.add_attribute(Xml_types::XSITYPE, "xs:boolean");
    writer.end_start_element();
    writer.add_content(value.value.boolean);
    break;
  case Type::integer:
    writer.add_attribute(Xml_types::XSITYPE, simple_xs_types::XS_INT);
    writer.end_start_element();
    writer.add_content(static_cast<int>(value.value.integer));
    break;
  case Type::float32:
    writer.add_attribute(Xml_types::XSITYPE, simple_xs_types::XS_FLOAT);
    writer.end_start_element();
    writer.add_content(value.value.float32);
    break;
  // Every type not named above is written from the float64 member as a double.
  default:
    writer.add_attribute(Xml_types::XSITYPE, simple_xs_types::XS_DOUBLE);
    writer.end_start_element();
    writer.add_content(value.value.float64);
    break;
  }
  writer.add_end_element(name);
}

// The current element, not moved.
Definition::Attribute_value read_attribute_value(Xml_reader& reader, const char* name)
{
  using Value = Definition::Attribute_value;
  if (!reader.is_element_name_equals(name))
    throw_bad_xml();
  // The type attribute alone decides which kind of value is built; the attribute's DataType and
  // the parameter's VarType are not consulted. An absent or unlisted type fails the document.
  const std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
  if (type == "xs:boolean")
    return Value::of_bool(reader.get_content_as_bool());
  // A stored short is widened to a 32-bit integer, so when it is written again it comes out as
  // xs:int.
  if (type == simple_xs_types::XS_SHORT || type == simple_xs_types::XS_INT)
    return Value::of_int32(reader.get_content_as_int32());
  if (type == simple_xs_types::XS_FLOAT)
    return Value::of_float(reader.get_content_as_float());
  if (type == simple_xs_types::XS_DOUBLE)
    return Value::of_double(reader.get_content_as_double());
  throw_bad_xml();
}

// Key, then Value; the reader stays on Value.
Definition::Evaluator_property read_property(Xml_reader& reader)
{
  Definition::Evaluator_property property;
  property.key = read_text(reader, "Key", true);
  if (!reader.is_element_name_equals("Value"))
    throw_bad_xml();
  const std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
  // The prefix is tested first, so substr(3) runs only on text of at least three characters.
  // "xs:double" gives "double" and passes; "double" without the prefix, or "xs:" alone, fails the
  // document.
  if (type.compare(0, 3, "xs:") != 0 || !is_property_type(type.substr(3)))
    throw_bad_xml();
  property.type = type.substr(3);
  // The value stays text whatever its type, and is not parsed or checked against that type. Value
  // is the last child, hence no advance.
  property.value = read_text(reader, "Value", false);
  return property;
}

// The PropertySetProperty items of the PropertyArray the reader stands on,
// which may have none; the reader stays on the array.
template <typename Take>
void read_property_array(Xml_reader& reader, Take take)
{
  // False means the array has no items. The reader has then not entered it, so there is no level
  // to leave.
  if (!reader.move_to_inner("PropertyArray"))
    return;
  // The common pattern for arrays here: after entering, the reader stands on the first item, each
  // round enters and leaves one item, and move_next returns false after the last. The final
  // move_out_of_inner undoes the entry into the array.
  do {
    enter_nonempty(reader, "PropertySetProperty");
    take(read_property(reader));
    reader.move_out_of_inner();
  } while (reader.move_next());
  reader.move_out_of_inner();
}

// Writes a property set whose array is present but has no items, which is how the Connectivity of
// edge and junction sources is stored.
void write_empty_property_set(Xml_writer& writer, const char* name)
{
  begin_typed_element(writer, name, "PropertySet");
  begin_array_element(writer, "PropertyArray", "PropertySetProperty");
  writer.add_end_element("PropertyArray");
  writer.add_end_element(name);
}

// ---------------------------------------------------------------- sources

// The four source arrays in their stored order.
enum class Source_kind { edge, junction, system_junction, turn };
// One stored array: which sources belong in it, the name of the array element and the name of each
// item in it.
struct Source_array {
  Source_kind kind;
  const char* array;
  const char* item;
};
// The writer and the reader both loop over this table, so its order is the order in the document.
// Moving a row would make documents already stored fail on reading.
const Source_array source_arrays[] = {
    {Source_kind::edge, "EdgeFeatureSources", "EdgeFeatureSource"},
    {Source_kind::junction, "JunctionFeatureSources", "JunctionFeatureSource"},
    {Source_kind::system_junction, "SystemJunctionSources", "SystemJunctionSource"},
    {Source_kind::turn, "TurnFeatureSources", "TurnFeatureSource"}};

// Chooses the array a source is stored in. System junctions have no element type of their own: a
// junction source counts as one when its name equals the system junction name. In a network named
// Streets, the junction source Streets_Junctions goes to SystemJunctionSources and any other
// junction source to JunctionFeatureSources.
Source_kind kind_of(const Definition::Source& source, const std::string& system_junction_name,
                    bool& written)
{
  using Element_type = Definition::Element_type;
  written = true;
  switch (source.element_type) {
  case Element_type::edge:
    return Source_kind::edge;
  case Element_type::junction:
    return source.name == system_junction_name ? Source_kind::system_junction
                                               : Source_kind::junction;
  case Element_type::turn:
    return Source_kind::turn;
  default:
    // The result needs some value, so edge is returned, but written is false and tells the caller
    // to ignore it. Callers have to test both, or such a source would land among the edge sources.
    written = false;
    return Source_kind::edge;
  }
}

} // namespace

// ---------------------------------------------------------------- writing

void Definition::check_writable_() const
{
  // Throws on the first value found that cannot be stored, naming the attribute, parameter or
  // property concerned. It changes nothing and relies on the same tables that the writer and
  // reader use.
  for (const Attribute& attribute : attributes_) {
    if (!has_data_type_literal(attribute.value_type))
      refuse("network attribute " + attribute.name + ": value type " +
             std::to_string(number_of(attribute.value_type)) + " cannot be stored");
    for (const Attribute::Parameter& parameter : attribute.parameters) {
      const std::int32_t type = number_of(parameter.value.type);
      if (type < 1 || type > 4)
        refuse("parameter " + parameter.name + " of network attribute " + attribute.name +
               ": value type " + std::to_string(type) + " cannot be stored");
    }
  }
  for (const Assignment& assignment : assignments_)
    for (const Evaluator_property& property : assignment.evaluator_properties)
      if (!is_property_type(property.type))
        refuse("evaluator property " + property.key + " of network attribute " +
               assignment.attribute_name + ": type \"" + property.type + "\" cannot be stored");
  // An empty profiles table name means there is no traffic data. None is written then, so the
  // start time is not checked either.
  if (!traffic_data_.profiles_table_name.empty()) {
    const std::int32_t start = traffic_data_.first_time_slice_start_minutes;
    // The start is stored as a time of day with two digits each for hour and minute. 1439 is the
    // last value accepted and gives 23 and 59; 1440 would give hour 24, and a value such as 6000
    // would no longer yield a decimal digit for the tens of the hour.
    if (start < 0 || start >= minutes_per_day)
      refuse("first time slice start " + std::to_string(start) + " outside [0, 1440) minutes");
  }
}

void Definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  check_writable_();
  // Made first: a code the library does not know fails before anything is
  // written.
  const auto spatial_ref = Spatial_ref::create(spatial_reference_code_);
  const std::string& name = get_name();
  // From here on the order of calls is the order of the document, and read_ walks the same
  // sequence. A child added, removed or moved here needs the same change there.
  writer.begin_start_element(Xml_types::TRANSPORTATION_NETWORK);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::TRANSPORTATION_NETWORK_FULLNAME);
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "CatalogPath", "\\" + name);
  write_element(writer, "Name", name);
  write_element(writer, "ChildrenExpanded", false);
  write_element(writer, "DatasetType", "wexoDTNetworkDataset");
  write_element(writer, "DSID", get_dataset_id());
  write_element(writer, "Versioned", false);
  write_element(writer, "CanVersion", false);
  write_empty_element(writer, "ConfigurationKeyword");
  spatial_ref->write(writer);
  write_element(writer, "LogicalNetworkName", name);
  write_element(writer, "NetworkType", 1);
  write_element(writer, "Buildable", false);
  write_element(writer, "SupportsTurns", true);
  // Directions count as present only when they name a length attribute. The flag is also handed to
  // write_sources_, so without the network's directions no source writes its own.
  const bool with_directions = !directions_.length_attribute_name.empty();
  if (with_directions)
    write_directions_(writer);
  write_nil_element(writer, "Properties");
  write_nil_element(writer, "UserData");
  write_sources_(writer, with_directions);
  write_attributes_(writer);
  write_assignments_(writer);
  // The name is derived from the attributes and not stored in the definition: the first attribute
  // of hierarchy type wins, and with none the element is written with empty text. The reader skips
  // the element for the same reason.
  std::string hierarchy;
  for (const Attribute& attribute : attributes_)
    if (attribute.type == Attribute_type::hierarchy) {
      hierarchy = attribute.name;
      break;
    }
  write_element(writer, "HierarchyAttributeName", hierarchy);
  write_empty_element(writer, "HierarchyMaxValues");
  write_element(writer, "NetworkElevationModel", -1);
  write_element(writer, "LogicalNetworkID", -1);
  write_element(writer, "SchemaGeneration", -1);
  // The traffic data and both time zone elements are optional and left out altogether when empty.
  // read_ therefore tests the element name before reading each of them.
  if (!traffic_data_.profiles_table_name.empty())
    write_traffic_data_(writer);
  if (!time_zone_attribute_name_.empty())
    write_element(writer, "TimeZoneAttributeName", time_zone_attribute_name_);
  if (!time_zone_table_name_.empty())
    write_element(writer, "TimeZoneTableName", time_zone_table_name_);
  write_element(writer, "BuildTime", -1);
  writer.add_end_element(Xml_types::TRANSPORTATION_NETWORK);
}

// Goes through all sources once per array, so they are stored grouped by kind and keep their
// relative order only within a kind. A definition holding a turn, then an edge, reads back with
// the edge first.
void Definition::write_sources_(Xml_writer& writer, bool with_directions) const
{
  const std::string system_junction_name = get_name() + "_Junctions";
  // Counts through all four arrays without starting again. Two edge sources and one junction
  // source get the IDs 1, 2 and 3. The reader skips the IDs, so they are not kept.
  int number = 0;
  for (const Source_array& array : source_arrays) {
    begin_array_element(writer, array.array, array.item);
    for (const Source& source : sources_) {
      bool written = false;
      if (kind_of(source, system_junction_name, written) != array.kind || !written)
        continue;
      // Directions are matched to a source by name, not by position, and the first match wins. The
      // pointer stays null when there is none, which write_source_ accepts.
      const Directions::Source_directions* entry = nullptr;
      for (const Directions::Source_directions& candidate : directions_.source_directions)
        if (candidate.source_name == source.name) {
          entry = &candidate;
          break;
        }
      begin_typed_element(writer, array.item);
      write_source_(writer, source, ++number, with_directions, entry);
      // The children that follow the common part depend on the kind, and read_sources_ expects the
      // same set for each. A turn source has none, so its item ends after the common part.
      switch (array.kind) {
      case Source_kind::edge:
        write_empty_element(writer, "FromElevationFieldName");
        write_empty_element(writer, "ToElevationFieldName");
        write_empty_property_set(writer, "Connectivity");
        break;
      case Source_kind::junction:
        write_empty_element(writer, "ElevationFieldName");
        write_empty_property_set(writer, "Connectivity");
        break;
      case Source_kind::system_junction:
        write_empty_element(writer, "ElevationFieldName");
        break;
      case Source_kind::turn:
        break;
      }
      writer.add_end_element(array.item);
    }
    writer.add_end_element(array.array);
  }
}

// Writes the children shared by all source kinds; the caller opens and closes the item and adds
// what is specific to the kind. The pointer to the directions may be null.
void Definition::write_source_(Xml_writer& writer, const Source& source, int number,
                               bool with_directions,
                               const Directions::Source_directions* source_directions) const
{
  write_element(writer, "ID", number);
  write_element(writer, "ClassID", -1);
  write_element(writer, "Name", source.name);
  write_element(writer, "ElementType",
                literal_text(element_type_literals, number_of(source.element_type)));
  // Only the value false is stored. A locatable source gets a nil Properties element, and the
  // reader then leaves the member at its initial value.
  if (source.default_locatable) {
    write_nil_element(writer, "Properties");
  } else {
    begin_typed_element(writer, "Properties", "PropertySet");
    begin_array_element(writer, "PropertyArray", "PropertySetProperty");
    write_property(writer, "DefaultLocatable", "boolean", "false");
    writer.add_end_element("PropertyArray");
    writer.add_end_element("Properties");
  }
  // Written only when the network has directions and this source has at least one street name
  // field. An entry without such fields leaves no trace in the document.
  if (with_directions && source_directions && !source_directions->street_name_fields.empty())
    write_source_directions_(writer, *source_directions);
}

// Writes the attributes in their order in the definition, numbered from 1. An attribute without
// parameters still gets its AttributeParameters element, empty, because the reader expects one in
// that place.
void Definition::write_attributes_(Xml_writer& writer) const
{
  begin_array_element(writer, "EvaluatedNetworkAttributes", "EvaluatedNetworkAttribute");
  int id = 0;
  for (const Attribute& attribute : attributes_) {
    begin_typed_element(writer, "EvaluatedNetworkAttribute");
    write_element(writer, "ID", ++id);
    write_element(writer, "Name", attribute.name);
    write_element(writer, "Units", literal_text(units_literals, number_of(attribute.units)));
    write_element(writer, "DataType",
                  literal_text(data_type_literals, number_of(attribute.value_type)));
    write_element(writer, "UsageType", literal_text(usage_literals, number_of(attribute.type)));
    write_nil_element(writer, "UserData");
    write_element(writer, "UseByDefault", attribute.use_by_default);
    begin_array_element(writer, "AttributeParameters", "NetworkAttributeParameter");
    for (const Attribute::Parameter& parameter : attribute.parameters) {
      begin_typed_element(writer, "NetworkAttributeParameter");
      write_element(writer, "Name", parameter.name);
      writer.begin_start_element("VarType");
      writer.end_start_element();
      // The code is digits only, so it can go in as raw content without escaping.
      writer.add_raw_content(literal_text(var_type_codes, number_of(parameter.value.type)));
      writer.add_end_element("VarType");
      // The definition keeps a single value per parameter, so it is written twice, as the current
      // value and as the default.
      write_attribute_value(writer, "Value", parameter.value);
      write_attribute_value(writer, "DefaultValue", parameter.value);
      write_element(writer, "ParameterUsageType",
                    literal_text(parameter_usage_literals, parameter.usage_type));
      writer.add_end_element("NetworkAttributeParameter");
    }
    writer.add_end_element("AttributeParameters");
    write_element(writer, "TimeAware", false);
    writer.add_end_element("EvaluatedNetworkAttribute");
  }
  writer.add_end_element("EvaluatedNetworkAttributes");
}

// An assignment with an empty source name is a default for a whole element type. It stores
// NetworkElementType where the others store NetworkSourceName, and IsDefault, written first, tells
// the reader which of the two to expect.
void Definition::write_assignments_(Xml_writer& writer) const
{
  begin_array_element(writer, "NetworkAssignments", "NetworkAssignment");
  for (const Assignment& assignment : assignments_) {
    const bool is_default = assignment.source_name.empty();
    begin_typed_element(writer, "NetworkAssignment");
    write_element(writer, "IsDefault", is_default);
    write_element(writer, "ID", -1);
    write_element(writer, "NetworkAttributeName", assignment.attribute_name);
    if (is_default)
      write_element(writer, "NetworkElementType",
                    literal_text(element_type_literals, number_of(assignment.element_type)));
    else
      write_element(writer, "NetworkSourceName", assignment.source_name);
    write_element(writer, "NetworkEvaluatorCLSID", assignment.evaluator_clsid);
    write_element(writer, "NetworkEdgeDirection",
                  !is_default && assignment.element_type == Element_type::edge
                      ? literal_text(edge_direction_literals, number_of(assignment.edge_direction))
                      : no_edge_direction);
    begin_typed_element(writer, "NetworkEvaluatorData", "PropertySet");
    // Written even when there are no properties; the reader accepts the empty array.
    begin_array_element(writer, "PropertyArray", "PropertySetProperty");
    for (const Evaluator_property& property : assignment.evaluator_properties)
      write_property(writer, property.key, property.type, property.value);
    writer.add_end_element("PropertyArray");
    writer.add_end_element("NetworkEvaluatorData");
    writer.add_end_element("NetworkAssignment");
  }
  writer.add_end_element("NetworkAssignments");
}

void Definition::write_traffic_data_(Xml_writer& writer) const
{
  // Relies on check_writable_ having kept the start within one day, so that each division below
  // yields a single decimal digit.
  const std::int32_t start = traffic_data_.first_time_slice_start_minutes;
  char time[time_literal_length + 1];
  // The length is taken with sizeof, so the terminating null is copied too. Only the four digits
  // at 11, 12, 15 and 16 are replaced afterwards.
  std::copy(time_literal, time_literal + sizeof time_literal, time);
  // For a start of 485 minutes: 485 / 600 is 0, 485 / 60 % 10 is 8, 485 % 60 / 10 is 0 and 485 %
  // 60 % 10 is 5, which gives hour 08 and minute 05.
  time[11] = static_cast<char>('0' + start / 600);
  time[12] = static_cast<char>('0' + start / 60 % 10);
  time[15] = static_cast<char>('0' + start % 60 / 10);
  time[16] = static_cast<char>('0' + start % 60 % 10);

  begin_typed_element(writer, "TrafficData");
  write_element(writer, "ProfilesTableName", traffic_data_.profiles_table_name);
  write_element(writer, "TimeSliceDurationInMinutes", traffic_data_.time_slice_duration_minutes);
  write_element(writer, "FirstTimeSliceStartTime", static_cast<const char*>(time));
  write_element(writer, "FirstTimeSliceFieldName", traffic_data_.first_time_slice_field_name);
  write_element(writer, "LastTimeSliceFieldName", traffic_data_.last_time_slice_field_name);
  // From here to the end, everything except the base travel time field name is constant: the
  // definition has no values for these elements and the reader skips them.
  write_empty_element(writer, "JoinTableName");
  write_element(writer, "JoinTableBaseTravelTimeFieldName",
                traffic_data_.join_table_base_travel_time_field_name);
  write_element(writer, "JoinTableBaseTravelTimeUnits", "Unknown");
  writer.begin_start_element("JoinTableProfileIDFieldNames");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfString");
  writer.end_empty_element();
  write_empty_element(writer, "TrafficLengthAttributeName");
  write_empty_element(writer, "JoinTableBaseSpeedFieldName");
  write_element(writer, "JoinTableBaseSpeedUnits", "Unknown");
  write_empty_element(writer, "DynamicTrafficTableName");
  write_empty_element(writer, "DynamicTrafficTMCFieldName");
  write_empty_element(writer, "TrafficFeedLocation");
  writer.add_end_element("TrafficData");
}

// ---------------------------------------------------------------- reading

void Definition::read_(Xml_reader& reader)
{
  // Clears what the definition held, since the arrays below are filled by appending. The members
  // are then set directly as the document is walked, so an exception partway leaves this object
  // with the part read so far.
  reset_();
  if (!reader.is_element_name_equals(Xml_types::TRANSPORTATION_NETWORK) &&
      !reader.is_element_name_equals(Xml_types::TRANSPORTATION_NETWORK_FULLNAME))
    throw_bad_xml();
  if (!reader.move_to_inner())
    throw_bad_xml();
  reader.skip_element("CatalogPath", true);
  set_name(unqualify(read_text(reader, "Name", true)));
  reader.skip_element("ChildrenExpanded", true);
  reader.skip_element("DatasetType", true);
  set_dataset_id_(reader.read_int64("DSID", true));
  reader.skip_element("Versioned", true);
  reader.skip_element("CanVersion", true);
  reader.skip_element("ConfigurationKeyword", true);
  // Optional on reading and not written by write_, so a document that carries it loses it when
  // stored again.
  if (reader.is_element_name_equals("RequiredGeodatabaseClientVersion"))
    reader.skip_element("RequiredGeodatabaseClientVersion", true);
  auto spatial_ref = Spatial_ref::init();
  spatial_ref->read(reader);
  // Only the numeric code is kept. write_ creates the whole spatial reference from it again.
  spatial_reference_code_ = spatial_ref->get_wkid();
  move_next_or_throw(reader);
  for (const char* skipped : {"LogicalNetworkName", "NetworkType", "Buildable", "SupportsTurns"})
    reader.skip_element(skipped, true);
  if (reader.is_element_name_equals("NetworkDirections")) {
    read_directions_(reader);
    move_next_or_throw(reader);
  }
  reader.skip_element("Properties", true);
  reader.skip_element("UserData", true);
  // Sources and attributes have to be read before the assignments, which look up both by name.
  read_sources_(reader);
  read_attributes_(reader);
  read_assignments_(reader);
  if (reader.is_element_name_equals("HierarchyAttributeName"))
    reader.skip_element("HierarchyAttributeName", true);
  for (const char* skipped :
       {"HierarchyMaxValues", "NetworkElevationModel", "LogicalNetworkID", "SchemaGeneration"})
    reader.skip_element(skipped, true);
  if (reader.is_element_name_equals("TrafficData")) {
    read_traffic_data_(reader);
    move_next_or_throw(reader);
  }
  if (reader.is_element_name_equals("TimeZoneAttributeName"))
    time_zone_attribute_name_ = read_text(reader, "TimeZoneAttributeName", true);
  if (reader.is_element_name_equals("TimeZoneTableName"))
    time_zone_table_name_ = unqualify_table_name(read_text(reader, "TimeZoneTableName", true));
  // The last child, so the reader must not be asked to advance to a sibling.
  reader.skip_element("BuildTime", false);
  reader.move_out_of_inner();
}

void Definition::read_sources_(Xml_reader& reader)
{
  // All four array elements have to be present, in table order. An empty one is not entered but
  // still has to be stepped over, which the move after the block does for both cases.
  for (const Source_array& array : source_arrays) {
    if (reader.move_to_inner(array.array)) {
      do {
        enter_nonempty(reader, array.item);
        Source source;
        Directions::Source_directions entry;
        // True when the reader already stands on a further child of this item. Edge and junction
        // sources, system junctions included, must have one, so false fails the document for them.
        const bool more = read_source_(reader, source, entry);
        sources_.push_back(std::move(source));
        // One entry is added per source, even when the source has no directions of its own, so
        // both vectors grow together while reading.
        directions_.source_directions.push_back(std::move(entry));
        switch (array.kind) {
        case Source_kind::edge:
          if (!more)
            throw_bad_xml();
          reader.skip_element("FromElevationFieldName", true);
          reader.skip_element("ToElevationFieldName", true);
          reader.skip_element("Connectivity", false);
          break;
        case Source_kind::junction:
          if (!more)
            throw_bad_xml();
          reader.skip_element("ElevationFieldName", true);
          reader.skip_element("Connectivity", false);
          break;
        case Source_kind::system_junction:
          if (!more)
            throw_bad_xml();
          reader.skip_element("ElevationFieldName", false);
          break;
        case Source_kind::turn:
          // Nothing is expected after the common part of a turn source.
          break;
        }
        reader.move_out_of_inner();
      } while (reader.move_next());
      reader.move_out_of_inner();
    }
    move_next_or_throw(reader);
  }
}

// Reads the children shared by all source kinds and returns whether another child follows. It
// leaves the reader on that child, so the caller continues without moving first.
bool Definition::read_source_(Xml_reader& reader, Source& source,
                              Directions::Source_directions& source_directions)
{
  reader.skip_element("ID", true);
  reader.skip_element("ClassID", true);
  // The name is stored unqualified. The directions entry below and the lookup in read_assignment_
  // both use this form.
  source.name = unqualify_table_name(read_text(reader, "Name", true));
  source.element_type = static_cast<Element_type>(
      literal_number(element_type_literals, read_text(reader, "ElementType", true)));
  // A nil or empty Properties element is not entered. Otherwise its first child must be the
  // property array, and keys other than DefaultLocatable are ignored.
  if (reader.move_to_inner("Properties")) {
    if (reader.is_element_name_equals("PropertyArray"))
      read_property_array(reader, [&source](const Evaluator_property& property) {
        if (property.key == "DefaultLocatable")
          source.default_locatable = property.value == "true";
      });
    else
      throw_bad_xml();
    reader.move_out_of_inner();
  }
  source_directions.source_name = source.name;
  // Leaves the Properties element. Having no sibling after it is not an error here; whether one is
  // needed depends on the kind, which the caller knows.
  if (!reader.move_next())
    return false;
  if (!reader.is_element_name_equals("NetworkSourceDirections"))
    return true;
  read_source_directions_(reader, source_directions);
  // Moves past the directions, so that the caller again finds the reader on the first child
  // specific to the kind.
  return reader.move_next();
}

void Definition::read_attributes_(Xml_reader& reader)
{
  if (reader.move_to_inner("EvaluatedNetworkAttributes")) {
    do {
      enter_nonempty(reader, "EvaluatedNetworkAttribute");
      Attribute attribute;
      reader.skip_element("ID", true);
      attribute.name = read_text(reader, "Name", true);
      attribute.units = static_cast<Attribute_units>(
          literal_number(units_literals, read_text(reader, "Units", true)));
      attribute.value_type = static_cast<Attribute_value_type>(
          literal_number(data_type_literals, read_text(reader, "DataType", true)));
      attribute.type = static_cast<Attribute_type>(
          literal_number(usage_literals, read_text(reader, "UsageType", true)));
      reader.skip_element("UserData", true);
      attribute.use_by_default = reader.read_bool("UseByDefault", true);
      // When there are parameters, the reader enters and leaves the array and ends up on the array
      // element again. Without any it never left it, so the single move below serves both cases.
      if (reader.move_to_inner("AttributeParameters")) {
        do {
          enter_nonempty(reader, "NetworkAttributeParameter");
          Attribute::Parameter parameter;
          parameter.name = read_text(reader, "Name", true);
          reader.skip_element("VarType", true);
          // The value is parsed and dropped: a malformed one still fails the document, but the
          // parameter keeps DefaultValue. If the two differ in a document, writing it again stores
          // the default in both places.
          read_attribute_value(reader, "Value");
          // read_attribute_value leaves the reader where it was, so the step to the next element
          // has to be made here.
          move_next_or_throw(reader);
          parameter.value = read_attribute_value(reader, "DefaultValue");
          move_next_or_throw(reader);
          parameter.usage_type = literal_number(parameter_usage_literals,
                                                read_text(reader, "ParameterUsageType", false));
          attribute.parameters.push_back(std::move(parameter));
          reader.move_out_of_inner();
        } while (reader.move_next());
        reader.move_out_of_inner();
      }
      move_next_or_throw(reader);
      reader.skip_element("TimeAware", false);
      attributes_.push_back(std::move(attribute));
      reader.move_out_of_inner();
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  move_next_or_throw(reader);
}

void Definition::read_assignments_(Xml_reader& reader)
{
  if (reader.move_to_inner("NetworkAssignments")) {
    do {
      enter_nonempty(reader, "NetworkAssignment");
      read_assignment_(reader);
      reader.move_out_of_inner();
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  move_next_or_throw(reader);
}

void Definition::read_assignment_(Xml_reader& reader)
{
  Assignment assignment;
  // Has to be read first, as it decides which element follows the attribute name.
  const bool is_default = reader.read_bool("IsDefault", true);
  reader.skip_element("ID", true);
  assignment.attribute_name = read_text(reader, "NetworkAttributeName", true);
  // An assignment to an attribute the document does not define cannot be used, so the whole read
  // fails instead of dropping the assignment.
  if (find_attribute(assignment.attribute_name) < 0)
    corrupt("Transportation_network_definition::read_assignment");
  if (is_default) {
    assignment.element_type = static_cast<Element_type>(
        literal_number(element_type_literals, read_text(reader, "NetworkElementType", true)));
  } else {
    // Unqualified before the lookup, because read_source_ stored the source names in that form.
    assignment.source_name = unqualify_table_name(read_text(reader, "NetworkSourceName", true));
    const int source = find_source(assignment.source_name);
    if (source < 0)
      corrupt("Transportation_network_definition::read_network_assignments_");
    // The document gives no element type for an assignment to a source, so it is taken from the
    // source itself.
    assignment.element_type = sources_[static_cast<std::size_t>(source)].element_type;
  }
  assignment.evaluator_clsid = read_text(reader, "NetworkEvaluatorCLSID", true);
  // The element is present for default assignments too and has to be passed, but its text is then
  // not looked up and the direction keeps its initial value.
  const std::string direction = read_text(reader, "NetworkEdgeDirection", true);
  if (!is_default)
    assignment.edge_direction =
        static_cast<Edge_direction>(literal_number(edge_direction_literals, direction));
  enter_nonempty(reader, "NetworkEvaluatorData");
  // An assignment without settings is written with an empty array, so an
  // empty one is read as well.
  read_property_array(reader, [&assignment](Evaluator_property property) {
    assignment.evaluator_properties.push_back(std::move(property));
  });
  // Leaves NetworkEvaluatorData, which is the last child. The caller leaves the assignment itself.
  reader.move_out_of_inner();
  assignments_.push_back(std::move(assignment));
}

void Definition::read_traffic_data_(Xml_reader& reader)
{
  enter_nonempty(reader, "TrafficData");
  traffic_data_.profiles_table_name =
      unqualify_table_name(read_text(reader, "ProfilesTableName", true));
  traffic_data_.time_slice_duration_minutes = reader.read_int32("TimeSliceDurationInMinutes", true);
  const std::string time = read_text(reader, "FirstTimeSliceStartTime", true);
  // Turns one character into its digit and fails the document on anything else. It indexes without
  // a bounds check, so it may be called only after the length test below.
  const auto digit = [&time](std::size_t at) {
    const char c = time[at];
    if (c < '0' || c > '9')
      throw_bad_xml();
    return c - '0';
  };
  // The last digit used is at index 16, so 17 characters are enough; what follows them is ignored.
  if (time.size() < 17)
    throw_bad_xml();
  // Reverses the writer's split. Hour 08 and minute 05 give 0 * 600 + 8 * 60 + 0 * 10 + 5 = 485
  // minutes.
  traffic_data_.first_time_slice_start_minutes =
      digit(11) * 600 + digit(12) * 60 + digit(15) * 10 + digit(16);
  traffic_data_.first_time_slice_field_name = read_text(reader, "FirstTimeSliceFieldName", true);
  traffic_data_.last_time_slice_field_name = read_text(reader, "LastTimeSliceFieldName", true);
  reader.skip_element("JoinTableName", true);
  traffic_data_.join_table_base_travel_time_field_name =
      read_text(reader, "JoinTableBaseTravelTimeFieldName", true);
  reader.skip_element("JoinTableBaseTravelTimeUnits", true);
  reader.skip_element("JoinTableProfileIDFieldNames", false);
  // The elements after the profile field names may be missing as a group. Once the first is there,
  // all of them have to follow in this order.
  if (reader.move_next()) {
    for (const char* skipped :
         {"TrafficLengthAttributeName", "JoinTableBaseSpeedFieldName", "JoinTableBaseSpeedUnits",
          "DynamicTrafficTableName", "DynamicTrafficTMCFieldName"})
      reader.skip_element(skipped, true);
    reader.skip_element("TrafficFeedLocation", false);
  }
  reader.move_out_of_inner();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
