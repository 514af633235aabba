// The name builders of the other spatial type's tables, against a database
// that type made itself (data/spatialite_names.sqlite): each built name,
// qualified by an attached schema whose name needs quoting, must open the
// very table that type wrote, with the rows its own shell counted
// (data/spatialite_names.csv; see data/README.md).
#include "spatial_sql/table_names.h"

#include "test_db.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

std::map<std::string, std::string> counted_rows()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/spatialite_names.csv");
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line == "table,rows")
      continue;
    const auto comma = line.rfind(',');
    out[line.substr(0, comma)] = line.substr(comma + 1);
  }
  return out;
}

std::string utf8_of(const db_wide_buffer& b)
{
  std::string out;
  for (const wchar16* p = db_wide_buffer_text(&b); *p != 0; ++p)
    out += static_cast<char>(*p); // the names here are ASCII
  return out;
}

struct Buffer : db_wide_buffer {
  ~Buffer() { db_wide_buffer_free(this); }
};

} // namespace

TEST(Spatialite_names, built_names_open_the_tables_that_type_made)
{
  const auto rows = counted_rows();
  ASSERT_EQ(rows.size(), 4u);
  Data_copy file("spatialite_names.sqlite", "spatialite_names.sqlite");
  Db db;
  ASSERT_EQ(db.exec("ATTACH '" + file.path() + "' AS \"its \"\"own\"\" db\""), "");

  const struct {
    std::string table; // as the fixture names it
    std::function<int(const wchar16*, db_wide_buffer*)> build;
  } cases[] = {
      {"geometry_columns", db_make_spatialite_geocol_table_name},
      {"spatial_ref_sys", db_make_spatialite_spatref_table_name},
      {"idx_roads_geom",
       [](const wchar16* d, db_wide_buffer* out) {
         return db_make_spatialite_spindex_table_name(d, u"roads", u"geom", 2, out);
       }},
      {"idx_Road Edge_geo m",
       [](const wchar16* d, db_wide_buffer* out) {
         return db_make_spatialite_spindex_table_name(d, u"Road Edge", u"geo m", 2, out);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_EQ(rows.count(c.table), 1u);
    Buffer name;
    ASSERT_EQ(c.build(u"its \"own\" db", &name), 0);
    EXPECT_EQ(db.text("SELECT count(*) FROM " + utf8_of(name)), rows.at(c.table)) << utf8_of(name);
  }
  // Unqualified, a name finds the table through SQLite's search of the
  // attached schemas.
  Buffer plain;
  ASSERT_EQ(db_make_spatialite_spindex_table_name(nullptr, u"Road Edge", u"geo m", 2, &plain), 0);
  EXPECT_EQ(db.text("SELECT count(*) FROM " + utf8_of(plain)), rows.at("idx_Road Edge_geo m"));
}
