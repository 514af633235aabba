// Control points through the military engine: every line and area
// conversion type of both standards stamped with its ordinal both ways,
// points left unstamped, the spatial reference of the control points from
// "_wkid", "_wkt", the argument or 4326, and the failures that come from
// messages (bad ids, no reference, nothing to convert back).
#include "support/engine_fixture.h"

#include "common/exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace engine_test;
namespace geo = Wexo_ostrel::Geometry;
// The ordinal has this attribute to itself. The converter keeps sizes in texture_1d and
// texture_2d, so stamping does not overwrite them.
constexpr auto ordinal_semantics = geo::Vertex_description::enum_texture_3d;

// Points as degrees of longitude and latitude. With no reference named in the attributes the
// engine takes them as 4326, although the tests pass web mercator as the map's reference. The
// count may not exceed 4, the length of the array.
std::shared_ptr<geo::Multi_point> control_points(int count = 4)
{
  const geo::Point_2D all[] = {{10.0, 50.0}, {10.02, 50.01}, {10.04, 50.0}, {10.03, 50.03}};
  auto points = std::make_shared<geo::Multi_point>();
  for (int i = 0; i < count; ++i)
    points->add(all[i]);
  return points;
}

// The ordinal at semantics 7, vertex 0; -1 without the attribute.
int ordinal_of(const geo::Geometry& geometry)
{
  const auto* vertices = dynamic_cast<const geo::Multi_vertex_geometry*>(&geometry);
  // The checks run from left to right, so vertex 0 is read only when there is one. Ordinals run
  // from 0 to 25, so -1 cannot be mistaken for a conversion type.
  if (!vertices || !geometry.has_attribute(ordinal_semantics) || vertices->get_point_count() == 0)
    return -1;
  return static_cast<int>(vertices->get_attribute_as_dbl(ordinal_semantics, 0, 0));
}

std::shared_ptr<geo::Spatial_reference> web_mercator()
{
  return geo::Spatial_reference::create(3857);
}

TEST(Military_conversion, every_line_and_area_type_is_stamped_with_its_ordinal_both_ways)
{
  // "GFGPOLKA--" less its first two characters is the key "GPOLKA--", which leads to GCT_Arrow and
  // ordinal 4. The app6b rows have no 8 and no 20, GCT_Circular and GCT_Rectangular1Pt.
  const struct {
    const char* file;
    const char* icon; // positions 3 to 10 are the table's key
    const char* type;
    int ordinal;
  } cases[] = {
      {"mil2525c", "GFGPOLKA--", "GCT_Arrow", 4},
      {"mil2525c", "GFGPOLAA--", "GCT_ArrowWithOffset", 5},
      {"mil2525c", "GFGPOAF---", "GCT_ArrowWithTail", 6},
      {"mil2525c", "GFTPE-----", "GCT_Circle", 7},
      {"mil2525c", "GFFPACSC--", "GCT_Circular", 8},
      {"mil2525c", "GFTPZ-----", "GCT_FreehandArrow", 9},
      {"mil2525c", "GFGPSLB---", "GCT_FreehandLine", 10},
      {"mil2525c", "GFMPOET---", "GCT_FreehandReverseArrow", 11},
      {"mil2525c", "GFTPR-----", "GCT_FreehandU", 12},
      {"mil2525c", "GFTPL-----", "GCT_Hook", 13},
      {"mil2525c", "GFGPOAS---", "GCT_Horns", 14},
      {"mil2525c", "GFGPPD----", "GCT_OpenTriangle", 15},
      {"mil2525c", "GFMPBCD---", "GCT_ParallelLines", 16},
      {"mil2525c", "GFGPOLI---", "GCT_ParallelLinesMidline", 17},
      {"mil2525c", "GFMPBCA---", "GCT_ParallelLinesWithTicks", 18},
      {"mil2525c", "GFFPACSR--", "GCT_Rectangular", 19},
      {"mil2525c", "GFFPATR---", "GCT_Rectangular1Pt", 20},
      {"mil2525c", "GFMPOT----", "GCT_T", 21},
      {"mil2525c", "GFMPOED---", "GCT_TripleArrow", 22},
      {"mil2525c", "GFGPGAS---", "GCT_TwoLine", 23},
      {"mil2525c", "GFTPUC----", "GCT_TwoLine3Or4Pt", 24},
      {"mil2525c", "GFMPBDD---", "GCT_UOrTShape", 25},
      {"mil2525c", "GFGPGLB---", "GCT_Polyline", 1},
      {"mil2525c", "GFGPGAA---", "GCT_Polygon", 2},
      {"app6b", "GFCPMOLDF-", "GCT_Arrow", 4},
      {"app6b", "GFCPMOLAA-", "GCT_ArrowWithOffset", 5},
      {"app6b", "GFCPMOOP--", "GCT_ArrowWithTail", 6},
      {"app6b", "GFTPGE----", "GCT_Circle", 7},
      {"app6b", "GFTPGZ----", "GCT_FreehandArrow", 9},
      {"app6b", "GFCPMSLB--", "GCT_FreehandLine", 10},
      {"app6b", "GFCPMOAET-", "GCT_FreehandReverseArrow", 11},
      {"app6b", "GFTPGR----", "GCT_FreehandU", 12},
      {"app6b", "GFTPGL----", "GCT_Hook", 13},
      {"app6b", "GFCPMOOS--", "GCT_Horns", 14},
      {"app6b", "GFCPMDD---", "GCT_OpenTriangle", 15},
      {"app6b", "GFCPBYCD--", "GCT_ParallelLines", 16},
      {"app6b", "GFCPMOLI--", "GCT_ParallelLinesMidline", 17},
      {"app6b", "GFCPBYCA--", "GCT_ParallelLinesWithTicks", 18},
      {"app6b", "GFCPFAP---", "GCT_Rectangular", 19},
      {"app6b", "GFCPBOAP--", "GCT_T", 21},
      {"app6b", "GFCPBOAED-", "GCT_TripleArrow", 22},
      {"app6b", "GFCPMGASS-", "GCT_TwoLine", 23},
      {"app6b", "GFTPGSC---", "GCT_TwoLine3Or4Pt", 24},
      {"app6b", "GFCPBYOD--", "GCT_UOrTShape", 25},
  };
  Engine_over_file mil("mil2525c");
  Engine_over_file app("app6b", plugin::App6b_rule_engine::create);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.icon);
    // One engine per standard serves all its rows, so a row also shows that the conversions before
    // it left nothing behind.
    auto& over = std::string(c.file) == "app6b" ? app : mil;
    // The ten characters of the icon are filled up with five dashes to the 15 of a full
    // identifier.
    const auto attributes = sic(std::string(c.icon) + "-----");
    // Checked apart from the stamp, so a wrong ordinal can be told from a wrong type.
    EXPECT_EQ(over.military().get_geometry_conversion_type_(c.icon), c.type);
    // A freehand line of four points or more reads back only from its
    // full template.
    const int count = std::string(c.type) == "GCT_FreehandLine" ? 3 : 4;
    const auto geometry = over.engine().get_derived_geometry_from_control_points(
        attributes, control_points(count), web_mercator());
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->get_dimension(), 1);
    EXPECT_EQ(ordinal_of(*geometry), c.ordinal);
    const auto back =
        over.engine().get_control_points_from_geometry(attributes, geometry, web_mercator());
    ASSERT_TRUE(back);
    // A failed way back is an empty multipoint and not a null pointer, so the pointer check above
    // would let it through.
    ASSERT_GT(back->get_point_count(), 0);
    EXPECT_EQ(ordinal_of(*back), c.ordinal);
  }
}

TEST(Military_conversion, points_stay_unstamped_and_no_identifier_gives_nothing)
{
  Engine_over_file over("mil2525c");
  auto one = std::make_shared<geo::Multi_point>();
  one->add(10.0, 50.0);
  const auto point = over.engine().get_derived_geometry_from_control_points(sic("SFGPUCI--------"),
                                                                            one, web_mercator());
  ASSERT_TRUE(point);
  // Dimension 0 is what sets this case apart: lines and areas, of dimension 1 and more, are
  // stamped on the way forward, and the point is not.
  EXPECT_EQ(point->get_dimension(), 0);
  EXPECT_FALSE(point->has_attribute(ordinal_semantics));
  // Without an identifier there is no conversion type to choose, and both directions return null.
  EXPECT_EQ(over.engine().get_derived_geometry_from_control_points({}, one, web_mercator()),
            nullptr);
  EXPECT_EQ(over.engine().get_control_points_from_geometry({}, point, web_mercator()), nullptr);
  // The way back of a point knows its conversion type: it is stamped.
  const auto back =
      over.engine().get_control_points_from_geometry(sic("SFGPUCI--------"), point, web_mercator());
  ASSERT_TRUE(back);
  // 0 is the ordinal of GCT_Point; an unstamped result would give -1.
  EXPECT_EQ(ordinal_of(*back), 0);
}

TEST(Military_conversion, a_failed_way_back_gives_an_empty_unstamped_multipoint)
{
  Engine_over_file over("mil2525c");
  const auto empty_line = std::make_shared<geo::Polyline>();
  const auto back = over.engine().get_control_points_from_geometry(sic("GFGPOLKA-------"),
                                                                   empty_line, web_mercator());
  // The result must be a real object even though the conversion failed. Null is the answer to a
  // missing identifier, so callers can tell the two apart by it.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get_point_count(), 0);
  EXPECT_FALSE(back->has_attribute(ordinal_semantics));
}

// Captures the error log while it lives.
class Log_capture {
public:
  Log_capture()
  {
    // The hook holds the address of this object, so the object must stay where it is until the
    // destructor takes the hook away. Without that, a later message would write into a list that
    // is gone.
    Wexo_ostrel::Platform::set_log_hook(
        [this](int, const std::string&, const std::string& message) { lines.push_back(message); });
  }
  ~Log_capture() { Wexo_ostrel::Platform::set_log_hook({}); }
  // One entry per message, in the order they arrive; the other two arguments of the hook are
  // dropped.
  std::vector<std::string> lines;
};

TEST(Military_conversion, spatial_reference_ids_in_any_numeric_form_give_the_same_reference)
{
  Engine_over_file over("mil2525c");
  // Gives the first vertex of the line derived with this id, which shows the reference used: x is
  // 10 if the degrees were left as they are and about 1113194.9 if they were projected.
  const auto derived = [&](const boost::any& wkid) {
    auto attributes = sic("GFGPGLB--------"); // a plain line keeps the points' order
    // Capitals here and "_wkid" in the next test: the engine finds the key in either case.
    attributes["_WKID"] = wkid;
    const auto geometry = over.engine().get_derived_geometry_from_control_points(
        attributes, control_points(), web_mercator());
    return geometry ? dynamic_cast<geo::Multi_vertex_geometry&>(*geometry).get_xy(0)
                    : geo::Point_2D();
  };
  const auto reference = derived(4326);
  EXPECT_NEAR(reference.x, 1113194.9, 1.0); // 10 degrees east in web mercator
  for (const boost::any& same :
       {boost::any(std::string("4326")), boost::any(4326.0),
        boost::any(static_cast<std::int64_t>(4326)), boost::any(4326.0f)}) {
    // Compared exactly, since each form must lead to the same reference and so to the same
    // arithmetic. 4326 is small enough for a float to hold without rounding.
    const auto xy = derived(same);
    EXPECT_EQ(xy.x, reference.x);
    EXPECT_EQ(xy.y, reference.y);
  }
  // An id of 0 or less says nothing: the map's reference is the points'.
  for (const boost::any& map : {boost::any(3857), boost::any(0), boost::any(-5)})
    EXPECT_NEAR(derived(map).x, 10.0, 1e-9);
}

TEST(Military_conversion, bad_spatial_references_of_messages_are_logged_and_refused)
{
  Engine_over_file over("mil2525c");
  // In turn: a fraction, a text that is no number, an empty text, a number beyond the 2147483647
  // of a 32-bit integer, and a type that is no number. Unlike an id of 0, none of these falls back
  // to another reference.
  const boost::any bad[] = {4326.5, std::string("abc"), std::string(""),
                            static_cast<std::int64_t>(5000000000), std::vector<int>{4326}};
  for (const auto& value : bad) {
    // A new capture for each value, so the count of one message below belongs to this value alone.
    Log_capture log;
    auto attributes = sic("GFGPOLKA-------");
    attributes["_wkid"] = value;
    try {
      over.engine().get_derived_geometry_from_control_points(attributes, control_points(),
                                                             web_mercator());
      ADD_FAILURE() << "no failure";
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid spatial reference");
      EXPECT_EQ(e.component(), 11u);
    }
    ASSERT_EQ(log.lines.size(), 1u);
    // Finding the text at position 0 makes this a test of how the message begins; what follows the
    // prefix is left open.
    EXPECT_EQ(log.lines[0].rfind("Geometry Exception constructing spatial reference from ", 0), 0u);
  }
  Log_capture log;
  auto attributes = sic("GFGPOLKA-------");
  // A bad definition text is refused like a bad id, and here on the way back, so both directions
  // read the reference from the attributes.
  attributes["_wkt"] = std::string("not a coordinate system");
  EXPECT_THROW(
      over.engine().get_control_points_from_geometry(attributes, control_points(), web_mercator()),
      Wexo_ostrel::Common::Invalid_argument_exception);
}

TEST(Military_conversion, without_a_map_reference_no_converter_is_made_and_the_call_fails)
{
  Engine_over_file over("mil2525c");
  // Two rounds, because the first failure must leave nothing half made: the second call has to
  // fail in the same way.
  for (int round = 0; round < 2; ++round)
    EXPECT_THROW(over.engine().get_derived_geometry_from_control_points(sic("GFGPOLKA-------"),
                                                                        control_points(), nullptr),
                 Wexo_ostrel::Common::Invalid_argument_exception);
  // The first reference that comes makes it, for good.
  EXPECT_TRUE(over.engine().get_derived_geometry_from_control_points(
      sic("GFGPOLKA-------"), control_points(), web_mercator()));
  const auto later = over.engine().get_derived_geometry_from_control_points(
      sic("GFGPGLB--------"), control_points(), nullptr);
  ASSERT_TRUE(later);
  // No reference was passed this time, yet x is in metres: 10 degrees are 1113194.9 in web
  // mercator. The converter made by the call before is still in use.
  EXPECT_NEAR(dynamic_cast<geo::Multi_vertex_geometry&>(*later).get_xy(0).x, 1113194.9, 1.0);
}

} // namespace
