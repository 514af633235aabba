// The directions part of the network definition's document: the network's
// NetworkDirections element and each source's NetworkSourceDirections.
//
// Optional arrays are written only when they hold something, and read when
// they stand at their place; the reader keeps one directions entry per
// source (made by the source reader) so that entries and sources stay
// parallel whatever the document left out.
#include "geodatabase/transportation_network_definition.h"

#include "transportation_network_definition_elements.h"

#include "geodatabase/xml_serialization_utilities.h"

namespace Wexo_ostrel {
namespace Geodatabase {

using Definition = Transportation_network_definition;
using Directions = Definition::Directions;
using namespace Network_document;

namespace {

// Used in both directions, by literal_text when writing and literal_number when reading, so 4 is
// written as wexoTNUKilometers and comes back as 4. Changing a pair changes the meaning of
// documents already written.
const Literal length_units_literals[] = {{0, "wexoTNUUnknown"},       {1, "wexoTNUFeet"},
                                         {2, "wexoTNUMiles"},         {3, "wexoTNUMeters"},
                                         {4, "wexoTNUKilometers"},    {5, "wexoTNUNauticalMiles"},
                                         {6, "wexoTNUDecimalDegrees"}};

// Meant for elements whose reader copes with their absence by leaving the string empty. Elements
// that are read by position must go through write_element even when the value is empty, or the
// next read would meet the wrong element.
void write_if_set(Xml_writer& writer, const char* name, const std::string& value)
{
  if (!value.empty())
    write_element(writer, name, value);
}

// Leaving out an empty list loses nothing: read_source_directions_ tests for the array by name and
// otherwise leaves the vector as it is.
void write_landmark_sources(Xml_writer& writer, const char* name,
                            const std::vector<Directions::Landmark_source>& sources)
{
  if (sources.empty())
    return;
  begin_array_element(writer, name, "DirectionsLandmarkSource");
  for (const Directions::Landmark_source& source : sources) {
    begin_typed_element(writer, "DirectionsLandmarkSource");
    // The order of these elements is part of the format, because read_landmark_sources reads them
    // one after another and does not search for a name.
    write_element(writer, "FeatureClassName", source.feature_class_name);
    write_element(writer, "LabelFieldName", source.label_field_name);
    write_element(writer, "LevelFieldName", source.level_field_name);
    write_element(writer, "SearchTolerance", source.search_tolerance);
    // The unit is fixed text and the reader skips over it, so search_tolerance travels as a bare
    // number in both directions.
    write_element(writer, "SearchToleranceUnits", "wexoMeters");
    write_element(writer, "UseSpatialSearch", source.use_spatial_search);
    writer.add_end_element("DirectionsLandmarkSource");
  }
  writer.add_end_element(name);
}

// Calls read_item on each item of the array the reader stands on (each
// entered as an item that must have children); the reader stays on the
// array. An array without items is refused when items are required.
template <typename Read_item>
void read_items(Xml_reader& reader, const char* array, const char* item, Read_item read_item,
                bool items_required = false)
{
  // When there is no inner element the reader has not gone down a level, so this path must return
  // without the move_out_of_inner at the end.
  if (!reader.move_to_inner(array)) {
    if (items_required)
      throw_bad_xml();
    return;
  }
  // move_to_inner already stands on the first item, hence a loop that tests at its end. With two
  // items, the first is entered, read and left, move_next finds the second, and after that one
  // move_next fails and the loop stops.
  do {
    enter_nonempty(reader, item);
    read_item();
    // Undoes enter_nonempty, so that move_next steps to the next item and not to a field inside
    // this one. read_item therefore has to finish on the level where it started.
    reader.move_out_of_inner();
  } while (reader.move_next());
  // Balances move_to_inner and puts the reader back on the array itself, which lets callers use
  // move_next to reach whatever follows the array.
  reader.move_out_of_inner();
}

// Appends to sources and does not clear it first, so the caller supplies an empty vector if it
// wants only this array's entries.
void read_landmark_sources(Xml_reader& reader, const char* array,
                           std::vector<Directions::Landmark_source>& sources)
{
  read_items(reader, array, "DirectionsLandmarkSource", [&reader, &sources] {
    Directions::Landmark_source source;
    // The qualifier is dropped on reading, so a document holding "owner.Signs" yields "Signs".
    // Writing that definition again puts out the short name.
    source.feature_class_name =
        Definition::unqualify_table_name(read_text(reader, "FeatureClassName", true));
    source.label_field_name = read_text(reader, "LabelFieldName", true);
    source.level_field_name = read_text(reader, "LevelFieldName", true);
    source.search_tolerance = reader.read_double("SearchTolerance", true);
    reader.skip_element("SearchToleranceUnits", true);
    // The flag is false on the last field because nothing is expected after it. The earlier reads
    // pass true to step on to the next element once they are done.
    source.use_spatial_search = reader.read_bool("UseSpatialSearch", false);
    sources.push_back(std::move(source));
  });
}

} // namespace

void Definition::write_directions_(Xml_writer& writer) const
{
  begin_typed_element(writer, "NetworkDirections");
  write_element(writer, "DefaultOutputLengthUnits",
                literal_text(length_units_literals, directions_.default_output_length_units));
  // These five are written even when empty, since read_directions_ expects each of them at its
  // place.
  write_element(writer, "LengthAttributeName", directions_.length_attribute_name);
  write_element(writer, "TimeAttributeName", directions_.time_attribute_name);
  write_element(writer, "RoadClassAttributeName", directions_.road_class_attribute_name);
  write_element(writer, "SignpostFeatureClassName", directions_.signpost_feature_class_name);
  write_element(writer, "SignpostStreetsTableName", directions_.signpost_streets_table_name);
  // Here the element must be left out when the list is empty: read_directions_ requires at least
  // one item in AttributeMappings, so an empty array would make the document unreadable.
  if (!directions_.attribute_mappings.empty()) {
    begin_array_element(writer, "AttributeMappings", "DirectionsAttributeMapping");
    for (const auto& mapping : directions_.attribute_mappings) {
      begin_typed_element(writer, "DirectionsAttributeMapping");
      write_element(writer, "KeyName", mapping.first);
      // A key may stand without an attribute. With an empty second the element is missing, and the
      // reader then leaves the second empty, so the pair survives the round trip.
      write_if_set(writer, "AttributeName", mapping.second);
      writer.add_end_element("DirectionsAttributeMapping");
    }
    writer.add_end_element("AttributeMappings");
  }
  writer.add_end_element("NetworkDirections");
}

// source_name is not written here, and read_source_directions_ does not set it either, so the
// entry's link to its source has to come from the code that handles the source.
void Definition::write_source_directions_(Xml_writer& writer,
                                          const Directions::Source_directions& source_directions)
{
  begin_typed_element(writer, "NetworkSourceDirections");
  write_element(writer, "AdminAreaFieldName", source_directions.admin_area_field_name);
  // Holds the place between the admin area field and the street names. The reader skips one
  // element here, so dropping it would make that skip land on StreetNameFields.
  write_nil_element(writer, "Shields");
  // Unlike the other arrays this one is written even when empty, because the reader goes straight
  // into it after Shields without testing whether it is there. Array and item share the same
  // element name, so the two end tags differ only in depth.
  begin_array_element(writer, "StreetNameFields", "StreetNameFields");
  for (const Directions::Street_name_fields& fields : source_directions.street_name_fields) {
    begin_typed_element(writer, "StreetNameFields");
    write_element(writer, "PrefixDirectionFieldName", fields.prefix_direction_field_name);
    write_element(writer, "PrefixTypeFieldName", fields.prefix_type_field_name);
    write_element(writer, "StreetNameFieldName", fields.street_name_field_name);
    // The element name has a plural that the member's name lacks. The reader uses the same
    // spelling, and the two strings must stay identical.
    write_element(writer, "SuffixDirectionsFieldName", fields.suffix_direction_field_name);
    write_element(writer, "SuffixTypeFieldName", fields.suffix_type_field_name);
    write_element(writer, "Priority", static_cast<int>(fields.priority));
    write_element(writer, "HighwayDirectionFieldName", fields.highway_direction_field_name);
    write_element(writer, "LanguageFieldName", fields.language_field_name);
    write_element(writer, "FullNameFieldName", fields.full_name_field_name);
    writer.add_end_element("StreetNameFields");
  }
  writer.add_end_element("StreetNameFields");
  // From here on the arrays are optional but their order is fixed: field mappings, event
  // landmarks, maneuver landmarks. The reader tests for them once each in that order.
  if (!source_directions.field_mappings.empty()) {
    begin_array_element(writer, "FieldMappings", "DirectionsFieldMapping");
    for (const Directions::Field_mapping& mapping : source_directions.field_mappings) {
      begin_typed_element(writer, "DirectionsFieldMapping");
      write_element(writer, "KeyName", mapping.key_name);
      write_if_set(writer, "UndirectedFieldName", mapping.undirected_field_name);
      write_if_set(writer, "AlongFieldName", mapping.along_field_name);
      write_if_set(writer, "AgainstFieldName", mapping.against_field_name);
      writer.add_end_element("DirectionsFieldMapping");
    }
    writer.add_end_element("FieldMappings");
  }
  write_landmark_sources(writer, "LandmarkEventSources", source_directions.landmark_event_sources);
  write_landmark_sources(writer, "LandmarkManeuverSources",
                         source_directions.landmark_maneuver_sources);
  writer.add_end_element("NetworkSourceDirections");
}

// Plain fields are overwritten while attribute mappings are appended, so directions_ should be in
// its reset state on entry. The reader starts and ends on the NetworkDirections element.
void Definition::read_directions_(Xml_reader& reader)
{
  enter_nonempty(reader, "NetworkDirections");
  directions_.default_output_length_units =
      literal_number(length_units_literals, read_text(reader, "DefaultOutputLengthUnits", true));
  directions_.length_attribute_name = read_text(reader, "LengthAttributeName", true);
  directions_.time_attribute_name = read_text(reader, "TimeAttributeName", true);
  directions_.road_class_attribute_name = read_text(reader, "RoadClassAttributeName", true);
  directions_.signpost_feature_class_name =
      unqualify_table_name(read_text(reader, "SignpostFeatureClassName", true));
  // False keeps the reader on this element, so that the move_next below can report whether
  // anything follows. Stepping on here as well would jump over AttributeMappings.
  directions_.signpost_streets_table_name =
      unqualify_table_name(read_text(reader, "SignpostStreetsTableName", false));
  // The name is tested only after move_next succeeds. If it fails, or another element follows, the
  // mappings stay as they were and the rest of the element is left unread.
  if (reader.move_next() && reader.is_element_name_equals("AttributeMappings")) {
    read_items(
        reader, "AttributeMappings", "DirectionsAttributeMapping",
        [this, &reader] {
          std::pair<std::string, std::string> mapping;
          mapping.first = read_text(reader, "KeyName", false);
          // Inside an item the same pattern handles the optional second element: a missing
          // AttributeName leaves mapping.second as the empty string it was constructed with.
          if (reader.move_next() && reader.is_element_name_equals("AttributeName"))
            mapping.second = read_text(reader, "AttributeName", false);
          directions_.attribute_mappings.push_back(std::move(mapping));
        },
        true);
  }
  reader.move_out_of_inner();
}

// Fills an entry that the caller owns and appends to its lists, so the entry should arrive with
// those lists empty.
void Definition::read_source_directions_(Xml_reader& reader,
                                         Directions::Source_directions& source_directions)
{
  enter_nonempty(reader, "NetworkSourceDirections");
  source_directions.admin_area_field_name = read_text(reader, "AdminAreaFieldName", true);
  reader.skip_element("Shields", true);
  // Has no items_required argument, so an empty array is accepted and leaves no street names,
  // which matches what the writer produces for an empty list.
  read_items(reader, "StreetNameFields", "StreetNameFields", [&reader, &source_directions] {
    Directions::Street_name_fields fields;
    fields.prefix_direction_field_name = read_text(reader, "PrefixDirectionFieldName", true);
    fields.prefix_type_field_name = read_text(reader, "PrefixTypeFieldName", true);
    fields.street_name_field_name = read_text(reader, "StreetNameFieldName", true);
    fields.suffix_direction_field_name = read_text(reader, "SuffixDirectionsFieldName", true);
    fields.suffix_type_field_name = read_text(reader, "SuffixTypeFieldName", true);
    fields.priority = reader.read_int32("Priority", true);
    fields.highway_direction_field_name = read_text(reader, "HighwayDirectionFieldName", true);
    fields.language_field_name = read_text(reader, "LanguageFieldName", true);
    fields.full_name_field_name = read_text(reader, "FullNameFieldName", false);
    source_directions.street_name_fields.push_back(std::move(fields));
  });
  // more says whether the reader stands on an element not yet consumed. Only a block that read its
  // array steps on, so a skipped block leaves the element for the next test. With
  // LandmarkManeuverSources alone, the first two tests fail, more stays true and the third one
  // reads it.
  bool more = reader.move_next();
  if (more && reader.is_element_name_equals("FieldMappings")) {
    read_items(reader, "FieldMappings", "DirectionsFieldMapping", [&reader, &source_directions] {
      Directions::Field_mapping mapping;
      mapping.key_name = read_text(reader, "KeyName", false);
      // The field names in any order; a later one of a name wins.
      while (reader.move_next()) {
        // Null stands for a name that is not one of the three; such an element is stepped over by
        // the next move_next and does not stop the read.
        std::string* field =
            reader.is_element_name_equals("UndirectedFieldName") ? &mapping.undirected_field_name
            : reader.is_element_name_equals("AlongFieldName")    ? &mapping.along_field_name
            : reader.is_element_name_equals("AgainstFieldName")  ? &mapping.against_field_name
                                                                 : nullptr;
        if (field)
          *field = read_text(reader, reader.get_current_element_name().c_str(), false);
      }
      source_directions.field_mappings.push_back(std::move(mapping));
    });
    more = reader.move_next();
  }
  if (more && reader.is_element_name_equals("LandmarkEventSources")) {
    read_landmark_sources(reader, "LandmarkEventSources", source_directions.landmark_event_sources);
    more = reader.move_next();
  }
  // The last optional array, so more needs no update afterwards. Elements that matched none of the
  // tests are left behind when the reader moves out.
  if (more && reader.is_element_name_equals("LandmarkManeuverSources"))
    read_landmark_sources(reader, "LandmarkManeuverSources",
                          source_directions.landmark_maneuver_sources);
  reader.move_out_of_inner();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
