// Sets written by another writer (GDAL's ogr2ogr) read as GDAL reads them:
// the attribute values, the geometry's paths, points and envelope, per
// feature. The sets and the expected table are made by
// tests/data/make_ogr_fixtures.sh.
#include "data_sources/shape_file.h"

#include "common/date_time.h"
#include "geometry/envelope.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <tuple>

namespace {

using Wexo_ostrel::Data_sources::Shape_file::Shape_file;
using Wexo_ostrel::Geodatabase::Row_value;
using Wexo_ostrel::Geodatabase::Value_type;
namespace G = Wexo_ostrel::Geometry;

// One line of the expected table: a single checked fact about one feature, so a feature takes as
// many rows as it has keys. The value stays text until the comparison converts it by the type that
// was read.
struct Expected {
  std::string set;
  int fid;
  // Either one of the six geometry names the test loop knows (paths, points, xmin, ymin, xmax,
  // ymax) or the name of an attribute field.
  std::string key;
  std::string value;
};

// A table that cannot be opened gives an empty vector, not an error; the caller checks the size.
std::vector<Expected> read_expected()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/ogr_expected.csv");
  std::vector<Expected> rows;
  std::string line;
  // The first line is dropped unread, so the table must start with a heading.
  std::getline(in, line);
  while (std::getline(in, line)) {
    // Only the first three commas split, so a value may hold commas itself. The value must stand
    // in quotes, the other columns must not: in a.shp,0,NAME,"x,y" the commas lie at 5, 7 and 12,
    // and the value is the 18 - 12 - 3 = 3 characters from 14, x,y.
    const auto a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
    rows.push_back({line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
                    line.substr(b + 1, c - b - 1), line.substr(c + 2, line.size() - c - 3)});
  }
  return rows;
}

// The value as GDAL prints it, for comparison with GDAL's text.
void expect_value(const Row_value& value, const Expected& e)
{
  const std::string where = e.set + " " + std::to_string(e.fid) + " " + e.key;
  if (e.value == "(null)") {
    // A blank number reads 0 here where GDAL says null; a date reads null.
    if (value.get_type() == Value_type::date || value.is_null())
      EXPECT_TRUE(value.is_null()) << where;
    else
      EXPECT_EQ(value.get_integer_(), 0) << where;
    // "(null)" must not go on to stoll or stod, which throw on text that is no number.
    return;
  }
  switch (value.get_type()) {
  case Value_type::text:
    EXPECT_EQ(value.get_text_(), e.value) << where;
    break;
  case Value_type::int16:
  case Value_type::int32:
    EXPECT_EQ(value.get_integer_(), std::stoll(e.value)) << where;
    break;
  case Value_type::float32:
  case Value_type::float64:
    EXPECT_DOUBLE_EQ(value.get_real_(), std::stod(e.value)) << where;
    break;
  case Value_type::date: {
    std::string day =
        Wexo_ostrel::Common::Date_time::from_unix_milliseconds(value.get_integer_()).to_string();
    // The first ten characters are the day, so 2013-04-15T00:00:00 is compared as 2013/04/15 and
    // the time of day goes unchecked.
    day = day.substr(0, 10);
    std::replace(day.begin(), day.end(), '-', '/');
    EXPECT_EQ(day, e.value) << where;
    break;
  }
  default:
    ADD_FAILURE() << where << " has value type " << static_cast<int>(value.get_type());
  }
}

void expect_geometry(const std::shared_ptr<G::Geometry>& geometry, const Expected& e)
{
  const std::string where = e.set + " " + std::to_string(e.fid) + " " + e.key;
  // Zero paths stands for a feature without geometry, which reads as a null pointer. Any other key
  // for such a feature fails at the assertion below.
  if (e.key == "paths" && e.value == "0") {
    EXPECT_FALSE(geometry) << where;
    return;
  }
  // A failed ASSERT leaves only this helper; the test goes on with the next row.
  ASSERT_TRUE(geometry) << where;
  if (e.key == "paths") {
    const auto path = std::dynamic_pointer_cast<G::Multi_path>(geometry);
    ASSERT_TRUE(path) << where;
    EXPECT_EQ(path->get_path_count(), std::stoi(e.value)) << where;
  } else if (e.key == "points") {
    const auto vertices = std::dynamic_pointer_cast<G::Multi_vertex_geometry>(geometry);
    ASSERT_TRUE(vertices) << where;
    EXPECT_EQ(vertices->get_point_count(), std::stoi(e.value)) << where;
  } else {
    G::Envelope envelope;
    geometry->query_envelope(envelope);
    // The last branch takes every remaining key as ymax, which relies on the caller passing only
    // the six geometry names.
    const double got = e.key == "xmin"   ? envelope.get_xmin()
                       : e.key == "ymin" ? envelope.get_ymin()
                       : e.key == "xmax" ? envelope.get_xmax()
                                         : envelope.get_ymax();
    // Compared exactly, unlike real attributes, which may differ by a few units in the last place.
    EXPECT_EQ(got, std::stod(e.value)) << where;
  }
}

TEST(Ogr_fixtures, sets_written_by_gdal_read_as_gdal_reads_them)
{
  const auto expected = read_expected();
  ASSERT_GT(expected.size(), 40u);
  std::map<std::string, std::unique_ptr<Shape_file>> sets;
  for (const Expected& e : expected) {
    // The first row of a set creates a null entry here, which is then opened; later rows of that
    // set reuse the open file.
    auto& file = sets[e.set];
    if (!file) {
      file.reset(new Shape_file);
      ASSERT_TRUE(file->open(std::string(GAVLIN_TEST_DATA_DIR) + "/ogr/" + e.set)) << e.set;
    }
    const bool geometry_key = e.key == "paths" || e.key == "points" || e.key == "xmin" ||
                              e.key == "ymin" || e.key == "xmax" || e.key == "ymax";
    SCOPED_TRACE(e.set + " " + std::to_string(e.fid) + " " + e.key);
    if (geometry_key) {
      std::shared_ptr<G::Geometry> geometry;
      try {
        geometry = file->get_geometry(e.fid);
      } catch (const std::exception& error) {
        // A throwing read counts as a failure of this row alone, and the remaining rows are still
        // checked.
        ADD_FAILURE() << error.what();
        continue;
      }
      expect_geometry(geometry, e);
    } else {
      const auto values = file->get_field_values(e.fid);
      const auto value = values.find(e.key);
      ASSERT_NE(value, values.end()) << e.set << " " << e.key;
      expect_value(value->second, e);
    }
  }
  EXPECT_EQ(sets.size(), 3u);
  // Names must be spelled as in the table, case included, since operator[] makes a null entry for
  // any other.
  EXPECT_EQ(sets["polygons.shp"]->get_row_count(), 3);
  EXPECT_EQ(sets["MPTS.SHP"]->get_row_count(), 2);
}

TEST(Ogr_fixtures, a_projection_file_gives_its_spatial_reference_id)
{
  Shape_file file;
  ASSERT_TRUE(file.open(std::string(GAVLIN_TEST_DATA_DIR) + "/ogr/polygons.shp"));
  EXPECT_EQ(file.describe().get_fields_().at(1).get_spatial_reference_code(), 4326);
  G::Geometry::Geometry_type type;
  bool m, z;
  Shape_file lines;
  ASSERT_TRUE(lines.open(std::string(GAVLIN_TEST_DATA_DIR) + "/ogr/linesz.shp"));
  // type, m and z hold no value until this call fills them.
  lines.get_geometry_type_(type, m, z);
  EXPECT_EQ(type, G::Geometry::enum_polyline);
  // GDAL writes 3D lines as shape type 13, which carries m values too.
  EXPECT_TRUE(z);
  EXPECT_TRUE(m);
}

} // namespace
