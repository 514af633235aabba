// The definition of a network dataset as a plain value: which feature
// classes take part and as what, the network attributes with their units,
// value types and parameters, how each attribute is evaluated, the
// historical-traffic and time-zone settings, and what directions need.
//
// The catalog stores it as one XML document (write_ and read_). Route
// solving, directions and the network's index files read it through the
// const getters, so it holds no lock and no shared state: several threads
// may read one definition, none may change it meanwhile.
//
// Definitions built in memory are not checked as they grow; the writer
// refuses what its document could not carry back (a parameter without a
// value type, an attribute whose value type has no stored name, a first
// time slice outside the day), and the reader refuses documents whose
// assignments name attributes or sources that do not exist.
#pragma once

#include "geodatabase/catalog_types.h"

#include "geometry/spatial_reference.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Transportation_network_definition : public Item_definition {
public:
  enum class Element_type : std::int32_t { junction = 0, edge = 1, turn = 2 };
  enum class Edge_direction : std::int32_t { along = 0, against = 1 };
  enum class Attribute_type : std::int32_t {
    cost = 0,
    restriction = 1,
    descriptor = 2,
    hierarchy = 3
  };
  enum class Attribute_value_type : std::int32_t {
    none = 0,
    boolean = 1,
    integer = 2,
    float32 = 3,
    float64 = 4
  };
  // 1 to 6 are lengths, 7 and 8 times; directions number their output
  // length units the same way, 0 to 6.
  enum class Attribute_units : std::int32_t {
    unknown = 0,
    feet = 1,
    miles = 2,
    meters = 3,
    kilometers = 4,
    nautical_miles = 5,
    decimal_degrees = 6,
    minutes = 7,
    hours = 8
  };

  // A typed value in one 8-byte slot; type none holds nothing.
  struct Attribute_value {
    Attribute_value_type type = Attribute_value_type::none;
    union Slot {
      double float64;
      bool boolean;
      std::int32_t integer;
      float float32;
    } value{0.0};

    static Attribute_value of_bool(bool v);
    static Attribute_value of_int32(std::int32_t v);
    static Attribute_value of_float(float v);
    static Attribute_value of_double(double v);
    // Values of different types are never equal; none equals none.
    bool operator==(const Attribute_value& other) const;
    bool operator!=(const Attribute_value& other) const { return !(*this == other); }
  };

  struct Source {
    std::string name;
    Element_type element_type = Element_type::junction;
    bool default_locatable = true;

    bool operator==(const Source& other) const;
    bool operator!=(const Source& other) const { return !(*this == other); }
  };

  struct Attribute {
    struct Parameter {
      std::string name;
      // 0 general, 1 restriction.
      std::int32_t usage_type = 0;
      Attribute_value value;

      bool operator==(const Parameter& other) const;
      bool operator!=(const Parameter& other) const { return !(*this == other); }
    };

    std::string name;
    Attribute_type type = Attribute_type::cost;
    Attribute_value_type value_type = Attribute_value_type::none;
    Attribute_units units = Attribute_units::unknown;
    bool use_by_default = false;
    std::vector<Parameter> parameters;

    bool operator==(const Attribute& other) const;
    bool operator!=(const Attribute& other) const { return !(*this == other); }
  };

  // One setting of an evaluator: the value type is kept without its "xs:"
  // prefix (boolean, short, int, float, double, string), the value as text.
  struct Evaluator_property {
    std::string key;
    std::string type;
    std::string value;

    bool operator==(const Evaluator_property& other) const;
    bool operator!=(const Evaluator_property& other) const { return !(*this == other); }
  };

  // A default assignment has no source name and covers every element of its
  // type that no source assignment covers; a source assignment carries its
  // source's element type and, for edges, the direction it applies to.
  struct Assignment {
    std::string attribute_name;
    Element_type element_type = Element_type::junction;
    std::string source_name;
    Edge_direction edge_direction = Edge_direction::along;
    std::string evaluator_clsid;
    std::vector<Evaluator_property> evaluator_properties;

    bool operator==(const Assignment& other) const;
    bool operator!=(const Assignment& other) const { return !(*this == other); }
  };

  // An empty profiles table name means the network has no traffic data.
  struct Traffic_data {
    std::string profiles_table_name;
    std::int32_t time_slice_duration_minutes = -1;
    // Minutes after midnight, 0 to 1439.
    std::int32_t first_time_slice_start_minutes = -1;
    std::string first_time_slice_field_name;
    std::string last_time_slice_field_name;
    std::string join_table_base_travel_time_field_name;

    bool operator==(const Traffic_data& other) const;
    bool operator!=(const Traffic_data& other) const { return !(*this == other); }
  };

  // An empty length attribute name means the network has no directions
  // settings: none are written then.
  struct Directions {
    struct Street_name_fields {
      std::string prefix_direction_field_name;
      std::string prefix_type_field_name;
      std::string street_name_field_name;
      std::string suffix_direction_field_name;
      std::string suffix_type_field_name;
      std::int32_t priority = -1;
      std::string highway_direction_field_name;
      std::string language_field_name;
      std::string full_name_field_name;

      bool operator==(const Street_name_fields& other) const;
      bool operator!=(const Street_name_fields& other) const { return !(*this == other); }
    };

    // An empty field name is not set.
    struct Field_mapping {
      std::string key_name;
      std::string undirected_field_name;
      std::string along_field_name;
      std::string against_field_name;

      bool operator==(const Field_mapping& other) const;
      bool operator!=(const Field_mapping& other) const { return !(*this == other); }
    };

    // The tolerance has no unit of its own: documents label it meters.
    struct Landmark_source {
      std::string feature_class_name;
      std::string label_field_name;
      std::string level_field_name;
      double search_tolerance = -1.0;
      bool use_spatial_search = false;

      bool operator==(const Landmark_source& other) const;
      bool operator!=(const Landmark_source& other) const { return !(*this == other); }
    };

    struct Source_directions {
      std::string source_name;
      std::string admin_area_field_name;
      std::vector<Street_name_fields> street_name_fields;
      std::vector<Field_mapping> field_mappings;
      std::vector<Landmark_source> landmark_event_sources;
      std::vector<Landmark_source> landmark_maneuver_sources;

      bool operator==(const Source_directions& other) const;
      bool operator!=(const Source_directions& other) const { return !(*this == other); }
    };

    std::int32_t default_output_length_units = 0;
    std::string length_attribute_name;
    std::string time_attribute_name;
    std::string road_class_attribute_name;
    std::string signpost_feature_class_name;
    std::string signpost_streets_table_name;
    // (key name, attribute name); the attribute name may be empty.
    std::vector<std::pair<std::string, std::string>> attribute_mappings;
    // After reading, one entry per source in source order; the writer finds
    // a source's entry by name, the first one of that name.
    std::vector<Source_directions> source_directions;

    bool operator==(const Directions& other) const;
    bool operator!=(const Directions& other) const { return !(*this == other); }
  };

  Transportation_network_definition() = default;
  Transportation_network_definition(const Transportation_network_definition& other) = default;
  // The source keeps its name and dataset id but no sources, attributes or
  // assignments.
  Transportation_network_definition(Transportation_network_definition&& other) noexcept;
  Transportation_network_definition&
  operator=(const Transportation_network_definition& other) = default;
  Transportation_network_definition&
  operator=(Transportation_network_definition&& other) noexcept = default;
  ~Transportation_network_definition() override = default;

  // Name, dataset id and every member; a pending rename does not count.
  bool operator==(const Transportation_network_definition& other) const;
  bool operator!=(const Transportation_network_definition& other) const
  {
    return !(*this == other);
  }

  Item_type get_item_type() const override { return Item_type::network_dataset_item_type; }

  Geometry::Spatial_reference::Code get_spatial_reference_code() const
  {
    return spatial_reference_code_;
  }
  void set_spatial_reference_code(Geometry::Spatial_reference::Code code)
  {
    spatial_reference_code_ = code;
  }

  int get_source_count() const { return static_cast<int>(sources_.size()); }
  const std::vector<Source>& get_sources() const { return sources_; }
  // The first source whose name is exactly the name (same bytes), or -1.
  int find_source(const std::string& name) const;
  void add_source(const Source& source) { sources_.push_back(source); }

  int get_attribute_count() const { return static_cast<int>(attributes_.size()); }
  const std::vector<Attribute>& get_attributes() const { return attributes_; }
  // The first attribute whose name is exactly the name, or -1.
  int find_attribute(const std::string& name) const;
  void add_attribute(const Attribute& attribute) { attributes_.push_back(attribute); }

  const std::vector<Assignment>& get_assignments() const { return assignments_; }
  void add_assignment(const Assignment& assignment) { assignments_.push_back(assignment); }

  const Directions& get_directions() const { return directions_; }
  void set_directions(const Directions& directions) { directions_ = directions; }

  std::string get_time_zone_attribute_name() const { return time_zone_attribute_name_; }
  void set_time_zone_attribute_name(const std::string& name) { time_zone_attribute_name_ = name; }
  std::string get_time_zone_table_name() const { return time_zone_table_name_; }
  void set_time_zone_table_name(const std::string& name) { time_zone_table_name_ = name; }

  const Traffic_data& get_traffic_data() const { return traffic_data_; }
  void set_traffic_data(const Traffic_data& traffic_data) { traffic_data_ = traffic_data; }

  // The factor that turns one unit into meters, miles or seconds; -1.0 for
  // a unit that has none (decimal degrees count 111120 m, 60 nautical
  // miles, per degree).
  static double convert_units_to_meters(Attribute_units units);
  static double convert_units_to_miles(Attribute_units units);
  static double convert_units_to_seconds(Attribute_units units);
  // Everything after the first dot, quotes not interpreted ("a.b.c" gives
  // "b.c"); the whole name when it has none. Table and feature class names
  // read from the document go through it; the network's own name is
  // unqualified by the geodatabase's unqualify instead.
  static std::string unqualify_table_name(const std::string& name);

  // The document. The writer throws Common::Invalid_argument_exception,
  // with nothing written, for a definition its document cannot carry; the
  // reader starts from a reset definition and throws Bad_xml_exception for
  // every structural error (the definition is then partly filled).
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  void read_(Xml_reader& reader) override;
  // A network has no catalog dataset fields of its own.
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

private:
  void reset_();
  void check_writable_() const;

  void write_sources_(Xml_writer& writer, bool with_directions) const;
  void write_source_(Xml_writer& writer, const Source& source, int number, bool with_directions,
                     const Directions::Source_directions* source_directions) const;
  void write_attributes_(Xml_writer& writer) const;
  void write_assignments_(Xml_writer& writer) const;
  void write_traffic_data_(Xml_writer& writer) const;
  void write_directions_(Xml_writer& writer) const;
  static void write_source_directions_(Xml_writer& writer,
                                       const Directions::Source_directions& source_directions);

  void read_sources_(Xml_reader& reader);
  // Leaves the reader on the element after Properties (or after the
  // source's directions); false when there is none.
  static bool read_source_(Xml_reader& reader, Source& source,
                           Directions::Source_directions& source_directions);
  void read_attributes_(Xml_reader& reader);
  void read_assignments_(Xml_reader& reader);
  void read_assignment_(Xml_reader& reader);
  void read_traffic_data_(Xml_reader& reader);
  void read_directions_(Xml_reader& reader);
  static void read_source_directions_(Xml_reader& reader,
                                      Directions::Source_directions& source_directions);

  Geometry::Spatial_reference::Code spatial_reference_code_ = 0;
  std::vector<Source> sources_;
  std::vector<Attribute> attributes_;
  std::string time_zone_attribute_name_;
  std::string time_zone_table_name_;
  Directions directions_;
  Traffic_data traffic_data_;
  std::vector<Assignment> assignments_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
