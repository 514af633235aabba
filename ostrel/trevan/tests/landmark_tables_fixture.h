// Landmark point classes for the landmark tests: the rows of
// tests/data/landmarks/landmarks.csv (made with GeographicLib and shapely
// by make_landmark_matches.py beside it) or rows a test writes, stored as
// a feature class with a label and a level field, either of which may be
// null, and the route segments and expected matches of the same script.
#pragma once

#include "landmark_browser.h"
#include "test_data_dir.h"

#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace landmark_tables {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace geometry = Wexo_ostrel::Geometry;
namespace trevan = Wexo_ostrel::Trevan;

struct Landmark_row {
  std::int64_t oid = 0;
  // No shape when absent.
  std::optional<geometry::Point_2D> point;
  std::optional<std::string> label;
  std::optional<std::int32_t> level;
};

inline std::vector<std::string> split(const std::string& line, char separator)
{
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator))
    fields.push_back(field);
  if (!line.empty() && line.back() == separator)
    fields.emplace_back();
  return fields;
}

// The rows of a csv file of tests/data/landmarks, header dropped, whose
// first field is the spatial reference code.
inline std::vector<std::vector<std::string>> csv_rows(const std::string& file, int srid)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/landmarks/" + file);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    auto fields = split(line, ',');
    if (!fields.empty() && std::stoi(fields[0]) == srid)
      rows.push_back(std::move(fields));
  }
  return rows;
}

inline std::vector<Landmark_row> committed_landmarks(int srid)
{
  std::vector<Landmark_row> rows;
  for (const auto& fields : csv_rows("landmarks.csv", srid)) {
    Landmark_row row;
    row.oid = std::stoll(fields[1]);
    if (!fields[2].empty())
      row.point = geometry::Point_2D(std::stod(fields[2]), std::stod(fields[3]));
    if (!fields[4].empty())
      row.label = fields[4];
    if (fields.size() > 5 && !fields[5].empty())
      row.level = std::stoi(fields[5]);
    rows.push_back(row);
  }
  return rows;
}

// The route segments of the script, in record order.
inline std::vector<trevan::Route_segment> committed_segments(int srid)
{
  std::vector<trevan::Route_segment> segments;
  for (const auto& fields : csv_rows("segments.csv", srid)) {
    auto line = std::make_shared<geometry::Polyline>();
    bool first = true;
    for (const std::string& vertex : split(fields[3], ' ')) {
      const auto xy = split(vertex, ':');
      const geometry::Point_2D p(std::stod(xy[0]), std::stod(xy[1]));
      if (std::exchange(first, false))
        line->start_path(p);
      else
        line->line_to(p);
    }
    segments.emplace_back(std::stoi(fields[1]), line, std::stoi(fields[2]), 0.0, 1.0);
  }
  return segments;
}

// A point feature class OBJECTID, LABEL, FLOOR, SHAPE in the reference;
// the rows' object ids must run 1, 2, ... as the table assigns them.
inline std::shared_ptr<gdb::Table> create_landmark_table(std::shared_ptr<gdb::Database> db,
                                                         const std::string& name, int srid,
                                                         const std::vector<Landmark_row>& rows)
{
  gdb::Table_definition definition;
  definition.set_name(name);
  definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                       gdb::Create_option::fail_existing);
  definition.add_field(
      gdb::Field_definition("LABEL", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
      gdb::Create_option::fail_existing);
  definition.add_field(
      gdb::Field_definition("FLOOR", gdb::Value_type::int32, gdb::Field_definition::nullable, 0),
      gdb::Create_option::fail_existing);
  definition.add_field(gdb::Field_definition("SHAPE", geometry::Geometry::enum_point, srid),
                       gdb::Create_option::fail_existing);
  const auto table =
      gdb::Details::Table_schema::create(db, definition, gdb::Create_option::fail_existing);
  for (const Landmark_row& row : rows) {
    gdb::Row_values values;
    if (row.point)
      values["SHAPE"] = std::static_pointer_cast<geometry::Geometry>(
          std::make_shared<geometry::Point>(row.point->x, row.point->y));
    if (row.label)
      values["LABEL"] = *row.label;
    if (row.level)
      values["FLOOR"] = *row.level;
    // Object ids are given in insert order; the rows list them so.
    EXPECT_EQ(row.oid, table->insert(values));
  }
  return table;
}

inline trevan::Landmarks_context context_of(const std::shared_ptr<gdb::Table>& table,
                                            const std::string& name, double tolerance, int srid,
                                            bool levels = true)
{
  trevan::Landmarks_context context;
  context.search_tolerance_in_meters = tolerance;
  context.landmarks_table = table;
  context.feature_class_name = name;
  context.label_field_name = "LABEL";
  context.level_field_name = levels ? "FLOOR" : "";
  context.oid_field_name = "OBJECTID";
  context.shape_field_name = "SHAPE";
  context.spatial_reference = geometry::Spatial_reference::create(srid);
  return context;
}

} // namespace landmark_tables
