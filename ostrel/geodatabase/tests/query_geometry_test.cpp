// Query geometries: the geometry kinds read from their fragments, the
// spatial reference after them, projection for a caller, and the fragment
// written back exactly as read, so that escaped text never becomes markup.
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_geometry.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "geometry/envelope.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

std::string wgs84_reference()
{
  Xml_writer writer;
  Spatial_ref::create(4326)->write_spatial_ref_(writer);
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// Reads the first child of a wrapper, which must have a sibling after it.
Query_geometry read_query(const std::string& inner)
{
  const std::string document = "<r>" + inner + "<After/></r>";
  Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  EXPECT_TRUE(reader.move_to_inner());
  Query_geometry query;
  query.read(reader);
  EXPECT_EQ("After", reader.get_current_element_name());
  return query;
}

std::string written(const Query_geometry& query)
{
  Xml_writer writer;
  query.write(writer);
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

const char* const ring =
    "<Ring><PointArray><Point><X>0</X><Y>0</Y></Point><Point><X>10</X><Y>0</Y></Point>"
    "<Point><X>10</X><Y>5</Y></Point></PointArray></Ring>";

} // namespace

TEST(Query_geometry, kinds_are_read_with_their_reference)
{
  const Query_geometry point = read_query("<QueryGeometry xsi:type=\"typens:PointN\"><X>10</X><Y>20"
                                          "</Y>" +
                                          wgs84_reference() + "</QueryGeometry>");
  ASSERT_TRUE(point.get_geometry_());
  const auto* p = static_cast<const Geometry::Point*>(point.get_geometry_().get());
  EXPECT_EQ(10, p->get_x());
  EXPECT_EQ(20, p->get_y());
  ASSERT_TRUE(point.get_spatial_ref());
  EXPECT_EQ(4326, point.get_spatial_ref()->get_ID());

  const Query_geometry polygon = read_query(
      std::string(
          "<QueryGeometry xsi:type=\"typens:PolygonN\"><HasID>false</HasID><HasZ>true</HasZ>"
          "<HasM>false</HasM><Extent xsi:type=\"typens:EnvelopeN\"><XMin>0</XMin><YMin>0"
          "</YMin><XMax>10</XMax><YMax>5</YMax></Extent><RingArray>") +
      ring + ring + "</RingArray>" + wgs84_reference() + "</QueryGeometry>");
  ASSERT_TRUE(polygon.get_geometry_());
  EXPECT_EQ(Geometry::Geometry::Geometry_type::enum_polygon,
            polygon.get_geometry_()->get_geometry_type());
  EXPECT_EQ(
      2, static_cast<const Geometry::Multi_path*>(polygon.get_geometry_().get())->get_path_count());
  EXPECT_TRUE(polygon.get_has_z());
  EXPECT_EQ(10, polygon.get_extent().xmax);

  const Query_geometry envelope = read_query(
      "<QueryGeometry xsi:type=\"typens:EnvelopeN\"><XMin>1</XMin><YMin>2</YMin><XMax>3</XMax>"
      "<YMax>4</YMax>" +
      wgs84_reference() + "</QueryGeometry>");
  EXPECT_EQ(3, envelope.get_extent().xmax);

  // The point and envelope need the reference after their last value.
  const std::string lone = "<r><QueryGeometry xsi:type=\"typens:PointN\"><X>1</X><Y>2</Y>"
                           "</QueryGeometry><After/></r>";
  Xml_reader reader;
  reader.load(lone.data(), static_cast<int>(lone.size()));
  reader.move_to_inner();
  Query_geometry query;
  EXPECT_THROW(query.read(reader), Bad_xml_exception);
  const std::string last = "<r><QueryGeometry/></r>";
  Xml_reader at_end;
  at_end.load(last.data(), static_cast<int>(last.size()));
  at_end.move_to_inner();
  EXPECT_THROW(query.read(at_end), Bad_xml_exception);
}

TEST(Query_geometry, fragments_are_written_back_as_read)
{
  const Query_geometry empty = read_query("<QueryGeometry/>");
  EXPECT_EQ("<QueryGeometry />", written(empty));
  EXPECT_EQ(empty, read_query(written(empty)));

  // Escaped text from a service stays text: no element appears from it.
  const std::string fragment = "<X>1</X><Y>2</Y>" + wgs84_reference() +
                               "<Note>a &lt;Injected/&gt; &amp; &quot;q&quot;</Note>";
  const Query_geometry read =
      read_query("<QueryGeometry xsi:type=\"typens:PointN\">" + fragment + "</QueryGeometry>");
  const std::string out = written(read);
  EXPECT_EQ("<QueryGeometry xsi:type=\"typens:PointN\">" + fragment + "</QueryGeometry>", out);
  EXPECT_EQ(std::string::npos, out.find("<Injected"));
  const Query_geometry again = read_query(out);
  EXPECT_EQ(read, again);
  EXPECT_EQ(read.get_text(), again.get_text());

  // Texts compare without letter case.
  const Query_geometry lower = read_query("<QueryGeometry><x>1</x></QueryGeometry>");
  const Query_geometry upper = read_query("<QueryGeometry><X>1</X></QueryGeometry>");
  EXPECT_EQ(lower, upper);
}

TEST(Query_geometry, geometries_are_projected_for_another_reference)
{
  const Query_geometry point = read_query("<QueryGeometry xsi:type=\"typens:PointN\"><X>10</X><Y>0"
                                          "</Y>" +
                                          wgs84_reference() + "</QueryGeometry>");
  EXPECT_EQ(point.get_geometry_(), point.get_geometry(nullptr));
  EXPECT_EQ(point.get_geometry_(), point.get_geometry(Geometry::Spatial_reference::create(4326)));
  const auto projected = point.get_geometry(Geometry::Spatial_reference::create(3857));
  ASSERT_TRUE(projected);
  const auto* p = static_cast<const Geometry::Point*>(projected.get());
  // Web Mercator on the equator: x = a * longitude in radians.
  EXPECT_NEAR(6378137.0 * 10 * M_PI / 180, p->get_x(), 1e-6);
  EXPECT_NEAR(0, p->get_y(), 1e-6);
}

// Points projected by PROJ's cs2cs (data/make_projinfo_references.py): Web
// Mercator anywhere to a nanometre in a million metres; UTM zone 33 N near
// its meridian to a tenth of a millimetre, since the engine's transverse
// Mercator series and PROJ's exact form part by 0.12 mm five degrees from
// the meridian.
TEST(Query_geometry, projected_points_match_cs2cs)
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/projected_query_points.tsv");
  std::string line;
  int count = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    int code = 0;
    std::string lon, lat;
    double x = 0, y = 0;
    fields >> code >> lon >> lat >> x >> y;
    const Query_geometry point =
        read_query("<QueryGeometry xsi:type=\"typens:PointN\"><X>" + lon + "</X><Y>" + lat +
                   "</Y>" + wgs84_reference() + "</QueryGeometry>");
    const auto projected = point.get_geometry(Geometry::Spatial_reference::create(code));
    ASSERT_TRUE(projected) << line;
    const auto* p = static_cast<const Geometry::Point*>(projected.get());
    const auto tolerance = [code](double value) {
      return code == 3857 ? 1e-9 * std::max(1.0, std::fabs(value)) : 2e-4;
    };
    EXPECT_NEAR(x, p->get_x(), tolerance(x)) << line;
    EXPECT_NEAR(y, p->get_y(), tolerance(y)) << line;
    ++count;
  }
  EXPECT_EQ(10, count);
}
