// Reading tables through Table::query: edit views of tracked tables, tables
// without object id, spatial filters of every relation with and without a
// spatial index, search geometries and results in another reference, a
// GeoPackage written by GDAL's driver, row counts and the extent that is
// scanned once and stored.
#include "catalog_fixture.h"

#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;
using Geometry::Spatial_reference;

namespace {

struct Grid_point {
  long long oid;
  double x, y;     // EPSG:3857
  double lat, lon; // taken back to EPSG:4326 by cs2cs
};

std::vector<Grid_point> grid_points()
{
  std::vector<Grid_point> points;
  for (const std::string& line :
       storage_test::lines_of(storage_test::read_data_file("table_query_points.csv"))) {
    if (line.empty() || line[0] == '#')
      continue;
    Grid_point p{};
    char comma;
    std::istringstream in(line);
    in >> p.oid >> comma >> p.x >> comma >> p.y >> comma >> p.lat >> comma >> p.lon;
    points.push_back(p);
  }
  return points;
}

std::shared_ptr<Geometry::Polygon> rectangle(double x0, double y0, double x1, double y1)
{
  auto polygon = std::make_shared<Geometry::Polygon>();
  polygon->start_path(x0, y0);
  polygon->line_to(x0, y1);
  polygon->line_to(x1, y1);
  polygon->line_to(x1, y0);
  polygon->close_path_with_line();
  return polygon;
}

class Table_query : public catalog_test::Catalog_test {
protected:
  // A point feature class in Web Mercator, with or without its R-tree.
  static Table_definition points_definition(const std::string& name, bool indexed)
  {
    return feature_definition(name, Geometry::Geometry::enum_point, indexed);
  }
  static Table_definition feature_definition(const std::string& name,
                                             Geometry::Geometry::Geometry_type type, bool indexed)
  {
    Table_definition definition;
    definition.set_name(name);
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("SHAPE", type, 3857), Create_option::fail_existing);
    if (indexed)
      definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                           Create_option::fail_existing);
    return definition;
  }
  // Binds an object id and a point shape, in that order.
  std::unique_ptr<Database_command> point_insert(Table& table)
  {
    const Field_definition shape = table.describe().get_field("SHAPE");
    auto insert = db_->create_database_command_();
    insert->set_sql("insert into " + quote_name(table.describe().get_name()) +
                    " (OBJECTID, SHAPE) values (?, ?)");
    insert->set_spatial_ref(shape.get_spatial_ref());
    insert->set_geometry_storage(shape.get_geometry_storage());
    insert->prepare(Database_command::Type::plain, nullptr);
    return insert;
  }
  // The grid rows, then three rows without a shape.
  std::shared_ptr<Table> grid_table(const std::string& name, bool indexed)
  {
    Table_definition definition = points_definition(name, indexed);
    std::shared_ptr<Table> table =
        Table_schema::create(db_, definition, Create_option::fail_existing);
    auto insert = point_insert(*table);
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    for (const Grid_point& p : grid_points()) {
      insert->bind(1, p.oid);
      insert->bind_geometry(2, std::make_shared<Geometry::Point>(p.x, p.y), true);
      insert->execute();
      insert->reset();
    }
    db_->execute_sql_("insert into " + quote_name(name) + " (OBJECTID) values (901), (902), (903)");
    transaction->commit();
    return table;
  }
  static std::string ids(Cursor& cursor)
  {
    std::string out;
    while (cursor.next())
      out += (out.empty() ? "" : ",") + std::to_string(cursor.get_id());
    return out;
  }
  void run_rows_script()
  {
    Table_definition roads = storage_test::feature_class("Roads", true);
    Table_schema::create(db_, roads, Create_option::fail_existing);
    db_->execute_sql_(storage_test::read_data_file("table_query_rows.sql"));
  }
};

TEST_F(Table_query, a_tracked_table_reads_its_current_versions_in_object_id_order)
{
  run_rows_script();
  const std::shared_ptr<Table> roads = Table_schema::open(db_, "Roads");
  ASSERT_TRUE(roads->describe().get_change_tracked());
  Cursor cursor = roads->query(Query_filter("NAME", "", ""));
  std::vector<std::string> read;
  while (cursor.next())
    read.push_back(std::to_string(cursor.get_id()) + " " +
                   static_cast<std::string>(cursor["NAME"]));
  EXPECT_EQ((std::vector<std::string>{"1 First", "3 Third"}), read);
  EXPECT_EQ(2, roads->get_row_count());
  EXPECT_EQ("4", value("select count(*) from Roads"));
}

TEST_F(Table_query, a_table_without_object_id_is_read_by_row_id)
{
  run_rows_script();
  const std::shared_ptr<Table> notes = Table_schema::open(db_, "Notes");
  EXPECT_EQ("", notes->describe().get_field_name(Value_type::OID));
  Cursor cursor = notes->query(Query_filter("body", "rank > 1", "rank desc"));
  std::vector<std::string> read;
  while (cursor.next())
    read.push_back(std::to_string(cursor.get_id()) + " " +
                   static_cast<std::string>(cursor["body"]));
  EXPECT_EQ((std::vector<std::string>{"3 c", "1 b"}), read);
  EXPECT_EQ(3, notes->get_row_count());
  // A plain view reads like a table.
  const std::shared_ptr<Table> ranked = Table_schema::open(db_, "ranked");
  EXPECT_EQ(2, ranked->get_row_count());
}

// Every relation over two areas, the table with and without its R-tree;
// the expected ids are a brute-force test of the same points.
TEST_F(Table_query, spatial_filters_find_what_a_brute_force_test_finds)
{
  const std::shared_ptr<Table> indexed = grid_table("Grid", true);
  const std::shared_ptr<Table> plain = grid_table("Grid_plain", false);
  EXPECT_TRUE(indexed->has_spindex());
  EXPECT_FALSE(plain->has_spindex());

  const std::vector<Grid_point> points = grid_points();
  const auto at = [&points](int lon, int lat) {
    return points[static_cast<std::size_t>((lat - 30) * 30 + (lon + 10))];
  };
  const Grid_point low = at(2, 40);
  const Grid_point high = at(6, 45);
  const auto wgs84 = Spatial_reference::create(4326);

  int cases = 0;
  for (const std::string& line :
       storage_test::lines_of(storage_test::read_data_file("table_query_cases.tsv"))) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream in(line);
    std::string area, code, name, expected;
    std::getline(in, area, '\t');
    std::getline(in, code, '\t');
    std::getline(in, name, '\t');
    std::getline(in, expected);
    const auto relation = static_cast<Spatial_operator>(std::stoi(code));
    for (const std::shared_ptr<Table>& table : {indexed, plain}) {
      // The index relation asks the index alone: a table without one
      // filters nothing.
      if (relation == Spatial_operator::index_intersects && table == plain)
        continue;
      SCOPED_TRACE(area + " " + name + " on " + table->describe().get_name());
      Query_filter filter;
      if (area == "grid")
        filter.set_search_geometry(relation, rectangle(low.x, low.y, high.x, high.y));
      else
        filter.set_search_geometry(relation, rectangle(4.5, 44.5, 12.5, 52.5), wgs84);
      if (relation == Spatial_operator::relate)
        filter.set_spatial_relation_string("T********");
      filter.set_order_by("OBJECTID");
      Cursor cursor = table->query(filter);
      EXPECT_EQ(expected, ids(cursor));
      ++cases;
    }
  }
  EXPECT_EQ(42, cases);
}

TEST_F(Table_query, rows_come_back_in_the_output_reference)
{
  const std::shared_ptr<Table> grid = grid_table("Grid", true);
  const std::vector<Grid_point> points = grid_points();
  Query_filter filter;
  filter.set_search_geometry(Spatial_operator::intersects, rectangle(4.5, 44.5, 6.5, 45.5),
                             Spatial_reference::create(4326));
  filter.set_output_spatial_reference(Spatial_reference::create(4326));
  filter.set_order_by("OBJECTID");
  Cursor cursor = grid->query(filter);
  Bound_row_value& shape = cursor["SHAPE"];
  int read = 0;
  while (cursor.next()) {
    const Grid_point& expected = points[static_cast<std::size_t>(cursor.get_id() - 1)];
    const std::shared_ptr<Geometry::Geometry> geometry = shape;
    const auto* point = dynamic_cast<const Geometry::Point*>(geometry.get());
    ASSERT_NE(nullptr, point);
    EXPECT_NEAR(expected.lon, point->get_x(), 1e-7) << cursor.get_id();
    EXPECT_NEAR(expected.lat, point->get_y(), 1e-7) << cursor.get_id();
    ++read;
  }
  // Longitudes 5 and 6 at latitude 45.
  EXPECT_EQ(2, read);
  EXPECT_EQ(4326, cursor.get_output_spatial_reference()->get_latest_ID());
}

// A row's point read alone is its geometry's point (a line's first
// vertex), whether the envelope test of a table without an index read the
// point first, no filter read anything, a predicate decoded the geometry,
// or the rows come back in another reference; a row without a shape has
// none. The geometry read after the point is still the stored one.
TEST_F(Table_query, a_rows_point_read_alone_is_its_geometrys_point)
{
  const std::shared_ptr<Table> grid = grid_table("Grid_plain", false);
  Table_definition lines_definition =
      feature_definition("Lines", Geometry::Geometry::enum_polyline, false);
  const std::shared_ptr<Table> lines =
      Table_schema::create(db_, lines_definition, Create_option::fail_existing);
  const Grid_point first = grid_points().front();
  for (int k = 0; k < 3; ++k) {
    auto line = std::make_shared<Geometry::Polyline>();
    line->start_path(first.x + k * 1000.0, first.y);
    line->line_to(first.x + k * 1000.0 + 500.0, first.y + 500.0);
    lines->insert({{"SHAPE", std::static_pointer_cast<Geometry::Geometry>(line)}});
  }

  const Grid_point low = grid_points()[40];
  const Grid_point high = grid_points()[75];
  const auto box = std::make_shared<Geometry::Envelope>(low.x, low.y, high.x, high.y);
  struct Case {
    const char* name;
    std::shared_ptr<Table> table;
    Query_filter filter;
    int rows;
  } cases[] = {{"envelope test", grid, {}, 0},
               {"no filter", grid, {}, 903},
               {"predicate", grid, {}, 0},
               {"output reference", grid, {}, 0},
               {"lines", lines, {}, 3}};
  cases[0].filter.set_search_envelope(box);
  cases[2].filter.set_search_geometry(Spatial_operator::intersects,
                                      rectangle(low.x, low.y, high.x, high.y));
  cases[3].filter.set_search_envelope(box);
  cases[3].filter.set_output_spatial_reference(Spatial_reference::create(4326));
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cursor cursor = c.table->query(c.filter);
    Bound_row_value& shape = cursor["SHAPE"];
    int rows = 0;
    int without = 0;
    while (cursor.next()) {
      ++rows;
      Geometry::Point_2D alone(-1.0, -1.0);
      const bool read = shape.read_first_point_if_set(alone);
      const std::shared_ptr<Geometry::Geometry> geometry = shape;
      if (!geometry) {
        EXPECT_FALSE(read) << cursor.get_id();
        ++without;
        continue;
      }
      ASSERT_TRUE(read) << cursor.get_id();
      const Geometry::Point_2D expected =
          c.table == lines ? static_cast<const Geometry::Polyline&>(*geometry).get_xy(0)
                           : static_cast<const Geometry::Point&>(*geometry).get_xy();
      EXPECT_EQ(expected, alone) << cursor.get_id();
      Geometry::Point_2D again;
      ASSERT_TRUE(shape.read_first_point_if_set(again));
      EXPECT_EQ(expected, again) << cursor.get_id();
    }
    // The filtered cases find the same rows, none without a shape.
    if (c.rows > 0)
      EXPECT_EQ(c.rows, rows);
    else
      EXPECT_EQ(12, rows);
    EXPECT_EQ(c.rows == 903 ? 3 : 0, without);
  }
}

// Queries keep their compiled statement between runs: every run must still
// start from the first row with its own search box, two open cursors of one
// text must not share a statement, rows and columns added in between must
// be seen, and one-off texts must not pile up on the connection.
TEST_F(Table_query, a_repeated_query_reads_afresh_each_time)
{
  const std::shared_ptr<Table> grid = grid_table("Grid", true);
  const auto filter_over = [](double x0, double y0, double x1, double y1) {
    Query_filter filter;
    filter.set_search_geometry(Spatial_operator::envelope_intersects, rectangle(x0, y0, x1, y1),
                               Spatial_reference::create(4326));
    filter.set_order_by("OBJECTID");
    return filter;
  };
  const Query_filter west = filter_over(4.5, 44.5, 6.5, 45.5);
  const Query_filter east = filter_over(7.5, 44.5, 8.5, 45.5);
  std::string west_ids, east_ids;
  {
    Cursor first = grid->query(west);
    west_ids = ids(first);
  }
  {
    Cursor first = grid->query(east);
    east_ids = ids(first);
  }
  ASSERT_FALSE(west_ids.empty());
  ASSERT_FALSE(east_ids.empty());
  ASSERT_NE(west_ids, east_ids);

  {
    // Left after its first row: the next run must not go on from there.
    Cursor partial = grid->query(west);
    ASSERT_TRUE(partial.next());
  }
  for (int run = 0; run < 3; ++run) {
    Cursor again = grid->query(run % 2 == 0 ? east : west);
    EXPECT_EQ(run % 2 == 0 ? east_ids : west_ids, ids(again)) << run;
  }

  {
    // Stepped in turn, each cursor sees all of its own rows.
    Cursor a = grid->query(west), b = grid->query(west);
    std::string read_a, read_b;
    bool more_a = true, more_b = true;
    while (more_a || more_b) {
      if (more_a && (more_a = a.next()))
        read_a += (read_a.empty() ? "" : ",") + std::to_string(a.get_id());
      if (more_b && (more_b = b.next()))
        read_b += (read_b.empty() ? "" : ",") + std::to_string(b.get_id());
    }
    EXPECT_EQ(west_ids, read_a);
    EXPECT_EQ(west_ids, read_b);
  }

  // A row and a column added after the text was first compiled.
  auto insert = point_insert(*grid);
  insert->bind(1, 5000LL);
  // Longitude 5.5, latitude 45: inside the western box.
  insert->bind_geometry(2, std::make_shared<Geometry::Point>(612257.2, 5621521.5), true);
  insert->execute();
  {
    Cursor grown = grid->query(west);
    EXPECT_EQ(west_ids + ",5000", ids(grown));
  }
  db_->execute_sql_("alter table Grid add column NOTE text default 'n'");
  Query_filter with_note("OBJECTID, NOTE", "", "OBJECTID");
  for (int run = 0; run < 2; ++run) {
    Cursor noted = grid->query(with_note);
    ASSERT_TRUE(noted.next());
    EXPECT_EQ("n", static_cast<std::string>(noted["NOTE"]));
  }

  // Texts run once each do not pile up: forty more leave as many compiled
  // statements on the connection as the first forty did.
  const auto run_once = [this, &grid](int from) {
    for (int k = from; k < from + 40; ++k) {
      Cursor once = grid->query(Query_filter("OBJECTID", "OBJECTID > " + std::to_string(k), ""));
      once.next();
    }
    sqlite3* handle = storage_test::connection_of(db_).handle();
    int statements = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr;
         s = sqlite3_next_stmt(handle, s))
      ++statements;
    return statements;
  };
  const int after_forty = run_once(0);
  EXPECT_EQ(after_forty, run_once(40));
}

TEST_F(Table_query, the_extent_is_scanned_once_and_stored)
{
  const std::shared_ptr<Table> grid = grid_table("Grid", true);
  const std::vector<Grid_point> points = grid_points();
  const std::string stored_sql =
      "select minx, miny, maxx, maxy from GDB_Layers where table_name = 'Grid'";
  const std::string before = value(stored_sql);

  const std::shared_ptr<Geometry::Envelope> extent = grid->get_extent();
  ASSERT_FALSE(extent->is_empty());
  EXPECT_NEAR(points.front().x, extent->get_xmin(), 1e-6);
  EXPECT_NEAR(points.front().y, extent->get_ymin(), 1e-6);
  EXPECT_NEAR(points.back().x, extent->get_xmax(), 1e-6);
  EXPECT_NEAR(points.back().y, extent->get_ymax(), 1e-6);
  EXPECT_NE(before, value(stored_sql));
  EXPECT_NEAR(points.front().x,
              std::stod(value("select minx from GDB_Layers where table_name = 'Grid'")), 1e-6);
  EXPECT_NEAR(points.back().y,
              std::stod(value("select maxy from GDB_Layers where table_name = 'Grid'")), 1e-6);

  // The second call reads nothing, and the next open finds the stored one.
  {
    storage_test::Sql_log log(handle());
    EXPECT_DOUBLE_EQ(extent->get_xmax(), grid->get_extent()->get_xmax());
    EXPECT_EQ(std::vector<std::string>{}, log.statements());
  }
  EXPECT_DOUBLE_EQ(extent->get_xmax(), Table_schema::describe(db_, "Grid").get_extent().get_xmax());
}

TEST_F(Table_query, an_extent_without_geometries_is_empty_and_stores_nothing)
{
  run_rows_script();
  const std::string layers = "select * from GDB_Layers order by table_name";
  const std::vector<std::string> before = rows(layers);
  const std::shared_ptr<Table> roads = Table_schema::open(db_, "Roads");
  EXPECT_TRUE(roads->get_extent()->is_empty());
  EXPECT_EQ(before, rows(layers));

  const std::shared_ptr<Table> notes = Table_schema::open(db_, "Notes");
  storage_test::Sql_log log(handle());
  EXPECT_TRUE(notes->get_extent()->is_empty());
  EXPECT_EQ(std::vector<std::string>{}, log.statements());
}

TEST_F(Table_query, an_empty_table_counts_no_rows)
{
  Table_definition empty = points_definition("Empty", false);
  EXPECT_EQ(0, Table_schema::create(db_, empty, Create_option::fail_existing)->get_row_count());
}

TEST(Table_select_lists, fields_are_listed_with_one_comma_between_and_a_blank_after)
{
  Table_definition definition;
  definition.set_name("T");
  definition.add_field(Field_definition("a", Value_type::int32, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(
      Field_definition("\"b c\"", Value_type::text, Field_definition::nullable, 10),
      Create_option::fail_existing);
  EXPECT_EQ("t.\"a\" AS \"x_a\",t.\"b c\" AS \"x_b c\" ", select_fields(definition, "t.", "x_"));
  EXPECT_EQ("\"x_a\",\"x_b c\" ", select_join_fields(definition, "x_"));
  Table_definition none;
  EXPECT_EQ("", select_fields(none, "t.", "x_"));
  EXPECT_EQ("", select_join_fields(none, "x_"));
}

// A point layer written by GDAL's GeoPackage driver reads through the
// same query: what ogrinfo reports of it, and the rows its maker wrote.
class Table_query_geopackage : public storage_test::Temp_folder_test {};

TEST_F(Table_query_geopackage, a_layer_written_by_gdal_reads_as_ogrinfo_reports_it)
{
  const std::string file = path("wells.gpkg");
  std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/table_query.gpkg", file);
  std::shared_ptr<Database> db = open_database(file);
  const std::string report = storage_test::read_data_file("table_query_ogrinfo.txt");
  const auto reported = [&report](const std::string& label) {
    const std::size_t at = report.find(label);
    return at == std::string::npos
               ? std::string()
               : report.substr(at + label.size(), report.find('\n', at) - at - label.size());
  };

  const std::shared_ptr<Table> wells = Table_schema::open(db, "Wells");
  EXPECT_EQ(reported("Feature Count: "), std::to_string(wells->get_row_count()));
  EXPECT_EQ(reported("FID Column = "), wells->describe().get_field_name(Value_type::OID));
  EXPECT_EQ(reported("Geometry Column = "), wells->describe().get_field_name(Value_type::geometry));
  const std::shared_ptr<Geometry::Envelope> extent = wells->get_extent();
  char text[128];
  std::snprintf(text, sizeof text, "(%f, %f) - (%f, %f)", extent->get_xmin(), extent->get_ymin(),
                extent->get_xmax(), extent->get_ymax());
  EXPECT_EQ(reported("Extent: "), text);

  Cursor cursor = wells->query(Query_filter("name, depth, year, geom", "", "fid"));
  Bound_row_value& shape = cursor["geom"];
  int i = 0;
  while (cursor.next()) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i + 1, cursor.get_id());
    EXPECT_EQ("well " + std::to_string(i), static_cast<std::string>(cursor["name"]));
    EXPECT_DOUBLE_EQ(i * 7 % 50 + 0.5, static_cast<double>(cursor["depth"]));
    EXPECT_EQ(1990 + i, static_cast<int>(cursor["year"]));
    const std::shared_ptr<Geometry::Geometry> geometry = shape;
    const auto* point = dynamic_cast<const Geometry::Point*>(geometry.get());
    ASSERT_NE(nullptr, point);
    EXPECT_DOUBLE_EQ(i % 6 * 1000 + 500000, point->get_x());
    EXPECT_DOUBLE_EQ(i / 6 * 1500 + 6000000, point->get_y());
    ++i;
  }
  EXPECT_EQ(24, i);

  // A 1000 m square around the third well of the second row, through the
  // layer's R-tree.
  Query_filter near;
  near.set_search_envelope(std::make_shared<Geometry::Envelope>(501500, 6001000, 502500, 6002000));
  Cursor found = wells->query(near);
  std::string read;
  while (found.next())
    read += std::to_string(found.get_id()) + " ";
  EXPECT_EQ("9 ", read);
}

// A contents row whose minimum x is missing holds no extent: the scanned
// one is stored, the missing bound taking the scanned value.
TEST_F(Table_query_geopackage, a_missing_bound_of_the_contents_row_is_filled_by_the_scan)
{
  const std::string file = path("catalog.gpkg");
  std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/geopackage_catalog.gpkg", file);
  std::shared_ptr<Database> db = open_database(file);
  const std::shared_ptr<Table> unbounded = Table_schema::open(db, "Unbounded");
  const std::shared_ptr<Geometry::Envelope> extent = unbounded->get_extent();
  EXPECT_EQ(10.25, extent->get_xmin());
  EXPECT_EQ(49.25, extent->get_ymin());
  EXPECT_EQ(10.5, extent->get_xmax());
  EXPECT_EQ(49.5, extent->get_ymax());
  EXPECT_EQ("10.25|49.25|10.5|49.5",
            storage_test::query_text(storage_test::connection_of(db).handle(),
                                     "select min_x || '|' || min_y || '|' || max_x || '|' || "
                                     "max_y from gpkg_contents where table_name = 'Unbounded'"));
}

} // namespace
