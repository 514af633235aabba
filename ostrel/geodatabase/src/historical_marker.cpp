// The historical marker item and its document.
#include "geodatabase/historical_marker.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Historical_marker::Historical_marker(const std::string& name, const Common::Date_time& timestamp)
    : Item_definition(name), timestamp_(timestamp)
{
}

// The base is built from the name alone, so other base state, such as a dataset id set when the
// item was read, is not taken from the source.
Historical_marker::Historical_marker(const Historical_marker& other)
    : Item_definition(other.get_name()), timestamp_(other.timestamp_)
{
}

Historical_marker& Historical_marker::operator=(const Historical_marker& other)
{
  if (this != &other) {
    assign_name_(other.get_name());
    timestamp_ = other.timestamp_;
  }
  return *this;
}

// Only the name and the timestamp count, the same two values that copying carries over.
bool Historical_marker::operator==(const Historical_marker& other) const
{
  return get_name() == other.get_name() && timestamp_ == other.timestamp_;
}

// Overwrites every output, so nothing left in the caller's variables reaches the catalog row. A
// marker has no path, subtypes or info texts of its own: the subtypes become -1, the strings empty
// and properties 1.
void Historical_marker::get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1,
                                                    int& dataset_subtype2,
                                                    std::string& dataset_info1,
                                                    std::string& dataset_info2, std::string& text1,
                                                    std::string& text2, int& properties) const
{
  path.clear();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 1;
}

void Historical_marker::write_(Xml_writer& writer, bool with_namespaces) const
{
  writer.begin_start_element(Xml_types::HISTORICAL_MARKER);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::HISTORICAL_MARKER_FULLNAME);
  // Namespaces are attributes of the root, so they must be added before its start tag is closed.
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  writer.begin_start_element("Name");
  writer.end_start_element();
  writer.add_content(get_name());
  writer.add_end_element("Name");
  // Written with its type, because read_ takes the value back through read_value_with_type.
  write_marker_timestamp_with_type(writer, "TimeStamp", timestamp_);
  writer.add_end_element(Xml_types::HISTORICAL_MARKER);
}

void Historical_marker::read_(Xml_reader& reader)
{
  // Either the short or the full element name is accepted; write_ uses the short one for the
  // element and the full one as its type.
  if (!reader.is_element_name_equals(Xml_types::HISTORICAL_MARKER) &&
      !reader.is_element_name_equals(Xml_types::HISTORICAL_MARKER_FULLNAME))
    throw Bad_xml_exception("", Common::component_geodatabase);
  if (!reader.move_to_inner())
    throw Bad_xml_exception("", Common::component_geodatabase);
  // The children are read in the order write_ puts them, Name and then TimeStamp.
  const std::string name = unqualify(reader.read_string("Name", true));
  const Common::Date_time timestamp = static_cast<Common::Date_time>(read_value_with_type(reader));
  reader.move_out_of_inner();
  // Both values are parsed into locals first, so an exception while reading leaves the marker's
  // name and timestamp as they were.
  set_name(name);
  timestamp_ = timestamp;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
