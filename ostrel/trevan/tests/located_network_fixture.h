// Shared by the locator and barrier tests: the generated town with its
// source features stored as real geometry in the geodatabase, so that
// points, lines and polygons can be placed on it.
//
// The grid: junction j (row r, column c, j = 20 r + c + 1) lies at
// (1000 + 100 c, 5000 + 100 r) metres; street feature 19 r + c + 1 runs
// west to east from junction (r, c) to (r, c + 1) and is one-way along
// its digitized direction in every third row; avenue feature 20 k + c + 1
// runs south to north from row 2 k over rows 2 k + 1 and 2 k + 2 (row 18
// alone). The features are in Web Mercator metres.
#pragma once

#include "route_network_fixture.h"

#include "geodatabase/database_command.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace route_test {

// Draws the town's avenues, streets and junctions from one coordinate formula, writes them to
// three feature tables during set-up, and supplies a network definition whose sources are those
// tables. Object ids follow from the position of a feature in the vectors built by SetUp, so the
// loop order there, street_oid and the numbering in the header must change together. The table
// names likewise appear both in SetUp and in located_town and have to match.
constexpr int grid_size = 20;
constexpr int network_code = 3857;

// Row moves y and column moves x: junction (2, 3) lies at (1300, 5200).
inline std::pair<double, double> junction_xy(int row, int column)
{
  return {1000.0 + 100.0 * column, 5000.0 + 100.0 * row};
}

// A row has 19 streets, so column runs from 0 to 18. Street (1, 0) is 19 + 0 + 1 = 20; column 19
// of row 0 would give that same id.
inline std::int64_t street_oid(int row, int column)
{
  return row * (grid_size - 1) + column + 1;
}

// Needs at least one point, because the first is read without a check.
inline std::shared_ptr<Wexo_ostrel::Geometry::Polyline>
line_through(const std::vector<std::pair<double, double>>& points)
{
  auto line = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
  line->start_path(points.front().first, points.front().second);
  for (std::size_t i = 1; i < points.size(); ++i)
    line->line_to(points[i].first, points[i].second);
  return line;
}

// With x0 < x1 and y0 < y1 the ring runs clockwise, up the left side first; swapping just one pair
// of coordinates reverses it.
inline std::shared_ptr<Wexo_ostrel::Geometry::Polygon> rectangle(double x0, double y0, double x1,
                                                                 double y1)
{
  auto polygon = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  polygon->start_path(x0, y0);
  polygon->line_to(x0, y1);
  polygon->line_to(x1, y1);
  polygon->line_to(x1, y0);
  polygon->close_path_with_line();
  return polygon;
}

inline std::shared_ptr<Wexo_ostrel::Geometry::Point> point_at(double x, double y)
{
  return std::make_shared<Wexo_ostrel::Geometry::Point>(x, y);
}

class Located_network_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    std::vector<std::vector<std::pair<double, double>>> avenues, streets;
    // k runs from 0 to 9, and the min cuts the last group to rows 18 and 19, so those avenues have
    // two vertices instead of three. With columns in the inner loop, avenue (k, c) lands at index
    // 20 k + c, one less than its object id.
    for (int k = 0; 2 * k < grid_size - 1; ++k)
      for (int c = 0; c < grid_size; ++c) {
        std::vector<std::pair<double, double>> feature;
        for (int r = 2 * k; r <= std::min(2 * k + 2, grid_size - 1); ++r)
          feature.push_back(junction_xy(r, c));
        avenues.push_back(feature);
      }
    // Gives 20 * 19 = 380 streets, with street (r, c) at index 19 r + c, one less than
    // street_oid(r, c).
    for (int r = 0; r < grid_size; ++r)
      for (int c = 0; c + 1 < grid_size; ++c)
        streets.push_back({junction_xy(r, c), junction_xy(r, c + 1)});
    store_lines("Avenue_lines", avenues);
    store_lines("Street_lines", streets);
    store_junctions("Junction_points");
  }

  // The town under source tables that hold its geometry; which sources are
  // searched, and the attributes, may be changed.
  static Definition located_town(
      bool edges_locatable = true,
      const std::function<void(std::vector<Definition::Attribute>&)>& change =
          [](std::vector<Definition::Attribute>&) {},
      bool junctions_locatable = true)
  {
    Definition definition = town_variant(change, {}, network_code);
    // Built up from empty, so a part of the base definition reaches the tests only if it is copied
    // below.
    Definition renamed;
    renamed.set_name(definition.get_name());
    // Matched to the sources by position: the base definition must list avenues, streets and
    // junctions in this order, and no further source.
    const char* names[] = {"Avenue_lines", "Street_lines", "Junction_points"};
    // Finds the new name by the position of the old one; a name that belongs to no source comes
    // back unchanged.
    const auto renamed_source = [&](const std::string& name) {
      for (std::size_t s = 0; s < definition.get_sources().size(); ++s)
        if (definition.get_sources()[s].name == name)
          return std::string(names[s]);
      return name;
    };
    for (std::size_t s = 0; s < definition.get_sources().size(); ++s) {
      Definition::Source source = definition.get_sources()[s];
      source.name = names[s];
      if (source.element_type == Definition::Element_type::edge)
        source.default_locatable = edges_locatable;
      else if (source.element_type == Definition::Element_type::junction)
        source.default_locatable = junctions_locatable;
      renamed.add_source(source);
    }
    for (const auto& attribute : definition.get_attributes())
      renamed.add_attribute(attribute);
    // Assignments refer to their source by name, so they must be renamed along with it or they
    // would point at a source the new definition does not have.
    for (Definition::Assignment assignment : definition.get_assignments()) {
      assignment.source_name = renamed_source(assignment.source_name);
      renamed.add_assignment(assignment);
    }
    renamed.set_traffic_data(definition.get_traffic_data());
    renamed.set_directions(definition.get_directions());
    renamed.set_spatial_reference_code(network_code);
    return renamed;
  }

  static std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> mercator()
  {
    return Wexo_ostrel::Geometry::Spatial_reference::create(network_code);
  }

private:
  gdb::Table_definition feature_table(const std::string& name, int shape_type)
  {
    gdb::Table_definition definition;
    definition.set_name(name);
    definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("SHAPE", shape_type, network_code),
                         gdb::Create_option::fail_existing);
    definition.add_index(
        gdb::Index_definition("", gdb::Index_definition::Index_type::spatial, "SHAPE"),
        gdb::Create_option::fail_existing);
    return definition;
  }
  // Stores make(i) under object id i + 1 for i from 0 to count - 1. The table is created here and
  // must not exist yet.
  template <typename Make>
  void store(const std::string& name, int shape_type, std::size_t count, const Make& make)
  {
    gdb::Table_definition definition = feature_table(name, shape_type);
    const auto table =
        gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
    // Read back from the created table, so that the insert uses the spatial reference and geometry
    // storage the table really has.
    const gdb::Field_definition shape = table->describe().get_field("SHAPE");
    auto insert = db_->create_database_command_();
    insert->set_sql("insert into " + gdb::quote_name(name) + " (OBJECTID, SHAPE) values (?, ?)");
    insert->set_spatial_ref(shape.get_spatial_ref());
    insert->set_geometry_storage(shape.get_geometry_storage());
    insert->prepare(gdb::Database_command::Type::plain, nullptr);
    // One transaction spans the loop, so the rows are committed together and not one by one.
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    for (std::size_t i = 0; i < count; ++i) {
      insert->bind(1, static_cast<long long>(i + 1));
      insert->bind_geometry(2, make(i), true);
      insert->execute();
      // The statement is prepared once and run for every row; the reset makes it ready for the
      // next values.
      insert->reset();
    }
    transaction->commit();
  }
  void store_lines(const std::string& name,
                   const std::vector<std::vector<std::pair<double, double>>>& lines)
  {
    store(name, Wexo_ostrel::Geometry::Geometry::enum_polyline, lines.size(),
          [&](std::size_t i) -> std::shared_ptr<Wexo_ostrel::Geometry::Geometry> {
            return line_through(lines[i]);
          });
  }
  void store_junctions(const std::string& name)
  {
    store(name, Wexo_ostrel::Geometry::Geometry::enum_point, grid_size * grid_size,
          [&](std::size_t i) -> std::shared_ptr<Wexo_ostrel::Geometry::Geometry> {
            // Undoes the row by row numbering: i = 45 is row 2, column 5, at (1500, 5200), and is
            // stored as junction 46.
            const auto xy =
                junction_xy(static_cast<int>(i) / grid_size, static_cast<int>(i) % grid_size);
            return point_at(xy.first, xy.second);
          });
  }
};

} // namespace route_test
