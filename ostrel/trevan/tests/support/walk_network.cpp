// Walks_ND's definition and the source features of a network of its
// attributes, from the writer's description of it.
#include "walk_network.h"

#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "common/json_value.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include <fstream>
#include <sstream>

namespace generated_networks {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace geometry = Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::JSON_array;
using Wexo_ostrel::Common::JSON_object;

namespace {

// The shape fields and the network definition both take this code, so the features and the network
// agree on their coordinates.
constexpr int mercator = 3857;

// Reads the whole file before parsing. A path that cannot be opened leaves the text empty, and
// JSON_object is then built from an empty string.
std::shared_ptr<JSON_object> read_description(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return std::make_shared<JSON_object>(text.str());
}

// The cast is unchecked: the element must be an object, and the caller keeps i below the list's
// size.
std::shared_ptr<JSON_object> item(const JSON_array& list, std::size_t i)
{
  return std::static_pointer_cast<JSON_object>(list[i]);
}

// Builds the schema both source tables share, with three more fields for lines. The field names
// must match those walks_definition gives to the directions and those store_walk_sources fills in.
gdb::Table_definition source_table(const std::string& name, int shape_type, bool lines)
{
  gdb::Table_definition definition;
  definition.set_name(name);
  definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                       gdb::Create_option::fail_existing);
  definition.add_field(
      gdb::Field_definition("NAME", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
      gdb::Create_option::fail_existing);
  if (lines) {
    definition.add_field(
        gdb::Field_definition("STREET", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
        gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("BUILDING", gdb::Value_type::text,
                                               gdb::Field_definition::nullable, 50),
                         gdb::Create_option::fail_existing);
    definition.add_field(
        gdb::Field_definition("Level", gdb::Value_type::int32, gdb::Field_definition::nullable, 0),
        gdb::Create_option::fail_existing);
  }
  gdb::Field_definition shape("SHAPE", shape_type, mercator);
  // The points stored in this field carry heights, so it has to be declared with z.
  shape.set_has_z(true);
  definition.add_field(shape, gdb::Create_option::fail_existing);
  return definition;
}

// Indoor edges past the door are inside the building.
constexpr std::int64_t first_building_edge = 26;
// Both ends of the range count: edge 25 is outside, 26 and 32 are inside.
constexpr std::int64_t last_building_edge = 32;
// An edge's Level is the storey it ends on.
constexpr double storey_height = 3.0;

} // namespace

Definition walks_definition(const std::string& name)
{
  using Type = Definition::Attribute_type;
  using Value_type = Definition::Attribute_value_type;
  using Units = Definition::Attribute_units;
  Definition definition;
  definition.set_name(name);
  // The order of the two sources matters: lines first and points second agree with the source
  // indexes walk_lines = 0 and walk_points = 1 that the tests build stops with.
  definition.add_source({"Walk_lines", Definition::Element_type::edge, true});
  definition.add_source({"Walk_points", Definition::Element_type::junction, true});
  // Adds one attribute to the definition; a restriction also gets its usage parameter, which of
  // the five below concerns Oneway alone.
  const auto attribute = [&](const char* attribute_name, Type type, Value_type value_type,
                             Units units) {
    Definition::Attribute a;
    a.name = attribute_name;
    a.type = type;
    a.value_type = value_type;
    a.units = units;
    if (type == Type::restriction)
      a.parameters = {{"Restriction Usage", 1, Definition::Attribute_value::of_double(-1.0)}};
    definition.add_attribute(a);
  };
  attribute("Minutes", Type::cost, Value_type::float64, Units::minutes);
  attribute("Oneway", Type::restriction, Value_type::boolean, Units::unknown);
  attribute("RoadClass", Type::descriptor, Value_type::integer, Units::unknown);
  attribute("TimeZoneID", Type::descriptor, Value_type::integer, Units::unknown);
  attribute("Meters", Type::cost, Value_type::float64, Units::meters);
  // Names the TimeZoneID attribute added above; its values are looked up in the TimeZones table,
  // which store_walk_sources does not create.
  definition.set_time_zone_attribute_name("TimeZoneID");
  definition.set_time_zone_table_name("TimeZones");
  definition.set_spatial_reference_code(mercator);

  Definition::Directions directions;
  directions.length_attribute_name = "Meters";
  directions.road_class_attribute_name = "RoadClass";
  for (const char* source : {"Walk_lines", "Walk_points"}) {
    Definition::Directions::Source_directions names;
    names.source_name = source;
    Definition::Directions::Street_name_fields fields;
    fields.full_name_field_name = "NAME";
    // Walk_points has no STREET or BUILDING column, so these two names are given for the lines
    // alone.
    if (std::string(source) == "Walk_lines") {
      fields.street_name_field_name = "STREET";
      names.admin_area_field_name = "BUILDING";
    }
    names.street_name_fields.push_back(fields);
    directions.source_directions.push_back(names);
  }
  definition.set_directions(directions);
  return definition;
}

// Stores the lines, then the points, each as create table, then one insert per item of the
// description.
void store_walk_sources(std::shared_ptr<gdb::Database> db, const std::string& description_path)
{
  const std::unique_ptr<gdb::Transaction> transaction = db->create_transaction();
  // Started before the first table is created, so that both tables and all their rows belong to
  // one commit.
  transaction->start();
  const auto description = read_description(description_path);
  gdb::Table_definition line_table =
      source_table("Walk_lines", geometry::Geometry::enum_polyline, true);
  const auto lines =
      gdb::Details::Table_schema::create(db, line_table, gdb::Create_option::fail_existing);
  const auto edges = description->get_JSON_array("edges");
  for (std::size_t i = 0; i < edges->size(); ++i) {
    const auto edge = item(*edges, i);
    const auto points = edge->get_JSON_array("points");
    // Ends up as the height of the edge's last point, since each pass of the loop below overwrites
    // it; the Level is worked out from it.
    double end_z = 0.0;
    auto line = std::make_shared<geometry::Polyline>();
    for (std::size_t k = 0; k < points->size(); ++k) {
      const auto& xyz = static_cast<const JSON_array&>(*(*points)[k]);
      const geometry::Point_3D p{xyz.get_double(0), xyz.get_double(1), xyz.get_double(2)};
      end_z = p.z;
      // The first point opens the path and the others extend it, so the points' order in the
      // description is the line's digitized direction, which positions along the edge and Oneway
      // depend on.
      if (k == 0)
        line->start_path(p);
      else
        line->line_to(p);
    }
    const auto object_id = static_cast<std::int64_t>(edge->get_double("oid"));
    gdb::Row_values values{{"SHAPE", std::static_pointer_cast<geometry::Geometry>(line)}};
    // An unnamed edge, such as the connector of the U-turn loop, leaves both NAME and STREET
    // unset, which the nullable fields allow. STREET hangs on the name being there, not on
    // base_name.
    if (!edge->get_string("name").empty()) {
      values["NAME"] = edge->get_string("name");
      values["STREET"] = edge->get_string("base_name");
    }
    // Decided by the oid alone, so in any description stored here edges 26 to 32 get this
    // building.
    if (object_id >= first_building_edge && object_id <= last_building_edge)
      values["BUILDING"] = std::string("Main Hall");
    // The cast drops the fraction: a line ending at 1.5 m gives 0.5 and Level 0, one ending at 3 m
    // Level 1, and one at 12 m Level 4. Outdoor edges get a Level as well, 0 at ground height.
    values["Level"] = static_cast<std::int32_t>(end_z / storey_height);
    // The row carries no object id, as the oid read above only picks the building. Feature k is
    // edge k only while the description lists its edges in oid order.
    lines->insert(values);
  }
  gdb::Table_definition point_table =
      source_table("Walk_points", geometry::Geometry::enum_point, false);
  const auto points =
      gdb::Details::Table_schema::create(db, point_table, gdb::Create_option::fail_existing);
  const auto junctions = description->get_JSON_array("junction_weights");
  for (std::size_t i = 0; i < junctions->size(); ++i) {
    const auto junction = item(*junctions, i);
    auto point =
        std::make_shared<geometry::Point>(junction->get_double("x"), junction->get_double("y"));
    point->set_z(junction->get_double("z"));
    gdb::Row_values values{{"SHAPE", std::static_pointer_cast<geometry::Geometry>(point)}};
    if (!junction->get_string("name").empty())
      values["NAME"] = junction->get_string("name");
    // As with the lines, no id is passed, so the order of junction_weights ties each row to its
    // junction number.
    points->insert(values);
  }
  // Reached only when every insert has returned; an exception before it leaves the transaction
  // uncommitted.
  transaction->commit();
}

} // namespace generated_networks
