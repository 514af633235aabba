// The local factory's debug files: geometries saved as JSON, WKT and shape
// records come back equal; BGL text files read into the paths they draw;
// and every path that cannot be opened, read or written fails loudly.
#include "common/exception.h"
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/map_geometry.h"
#include "geometry/multi_point.h"
#include "geometry/operator.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "geometry/spatial_reference.h"

#include "../geos_handles.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using G = Wexo_ostrel::Geometry::Geometry;
using F = Operator_factory_local;
namespace fs = std::filesystem;

namespace {

// A directory of this test's own, removed with everything in it.
struct Temp_dir {
  fs::path path;
  Temp_dir()
  {
    // mkdtemp overwrites the six X characters in place, so the name has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/gavlin_debug_files_XXXXXX";
    path = ::mkdtemp(name);
  }
  // Runs on each way out of a test, including the early return of a failed ASSERT. Helpers take a
  // Temp_dir by reference, because a copy would delete the directory at the end of its own scope.
  ~Temp_dir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

// The stream is a temporary that is flushed and closed at the end of the statement, so a reader
// can open the file as soon as this returns. An existing file is truncated, and binary mode leaves
// line ends as given.
void write_bytes(const std::string& name, const std::string& bytes)
{
  std::ofstream(name, std::ios::binary) << bytes;
}

// Reads until the stream ends and does not ask for the file's size, which lets the short-read test
// compare real content with the claimed size. A file that cannot be opened gives an empty string.
std::string read_bytes(const std::string& name)
{
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string fixture(const char* name)
{
  return std::string(GAVLIN_TEST_DATA_DIR) + "/bgl/" + name;
}

// The exception class and message a call ends with, "ok" when it returns.
std::string outcome(const std::function<void()>& call)
{
  // Handlers are tried from top to bottom, so the general Exception stands last and only takes
  // what the specific classes above it leave. Any other exception type passes through to the test
  // framework.
  try {
    call();
  } catch (const Common::IO_exception& e) {
    return std::string("io(") + e.message() + ")";
  } catch (const Common::Invalid_argument_exception& e) {
    return std::string("invalid argument(") + e.message() + ")";
  } catch (const Common::Out_of_range_exception& e) {
    return std::string("out of range(") + e.message() + ")";
  } catch (const Common::Exception& e) {
    return std::string("other(") + e.message() + ")";
  }
  return "ok";
}

// The paths of the read geometries, e.g. "polyline{0,0 1,0 closed | 5,5}".
std::string describe(const std::vector<std::shared_ptr<G>>& geometries)
{
  // Each element must be a non-null multi-path, as the cast below is unchecked and whatever is not
  // a polygon is labelled a polyline. Geometries follow one another without a separator, and one
  // without paths prints as "polyline{}". Numbers use the stream's default six digits, enough for
  // the small values in these tables.
  std::ostringstream out;
  for (const auto& g : geometries) {
    out << (g->get_geometry_type() == G::enum_polygon ? "polygon{" : "polyline{");
    const auto& mp = static_cast<const Multi_path&>(*g);
    for (int p = 0; p < mp.get_path_count(); ++p) {
      out << (p > 0 ? " | " : "");
      // Vertex indices run through the whole geometry and do not restart per path; get_path_end is
      // one past the path's last vertex.
      for (int i = mp.get_path_start(p); i < mp.get_path_end(p); ++i)
        out << (i > mp.get_path_start(p) ? " " : "") << mp.get_xy(i).x << ',' << mp.get_xy(i).y;
      if (mp.is_closed_path(p))
        out << " closed";
    }
    out << '}';
  }
  return out.str();
}

// Each call overwrites the same lines.bgl, so the table loops can share one directory. Exceptions
// from the reader pass straight through, which the bad-line test relies on.
std::vector<std::shared_ptr<G>> read_bgl_text(const Temp_dir& dir, const std::string& text,
                                              bool polygons)
{
  const std::string name = dir.file("lines.bgl");
  write_bytes(name, text);
  return F::LoadGeometryFromBGLFileDbg(name.c_str(), polygons);
}

// Counts the entries of /proc/self/fd. The iterator's own descriptor is open during the count and
// is included, so the result is meaningful only when compared with another call of this function.
int open_descriptor_count()
{
  const fs::path fds("/proc/self/fd");
  return static_cast<int>(std::distance(fs::directory_iterator(fds), fs::directory_iterator()));
}

// The geometries the round trips carry: empty, point-like, several paths,
// a hole, and z and m values.
std::vector<std::pair<const char*, std::shared_ptr<G>>> round_trip_geometries()
{
  auto point = std::make_shared<Point>(1.5, -2.25);
  auto point_z = std::make_shared<Point>(3, 4, 5);
  auto multi_point = std::make_shared<Multi_point>();
  // The coordinates mix magnitudes from 1e-9 to 1e7, so the text formats have to cope with both
  // tiny and large numbers.
  multi_point->add(0, 0);
  multi_point->add(-7.125, 1e-9);
  multi_point->add(1e7, 3);
  // Long enough that the JSON and WKT texts span many read blocks.
  auto polyline = std::make_shared<Polyline>();
  // Three paths of 60 vertices, 180 in all. Values such as 0.1 and multiples of 0.37 have no exact
  // binary form, so they also exercise the digits the text formats write.
  for (int p = 0; p < 3; ++p) {
    polyline->start_path(p * 100.0, 0.1);
    for (int i = 1; i < 60; ++i)
      polyline->line_to(p * 100.0 + i, i * 0.37);
  }
  // The outer ring runs clockwise and the hole counter-clockwise. Neither repeats its first
  // vertex, since polygon rings close implicitly.
  auto holed = std::make_shared<Polygon>();
  holed->start_path(0, 0);
  holed->line_to(0, 10);
  holed->line_to(10, 10);
  holed->line_to(10, 0);
  holed->start_path(2, 2);
  holed->line_to(4, 2);
  holed->line_to(4, 4);
  holed->line_to(2, 4);
  auto zm = std::make_shared<Polygon>();
  zm->start_path(0, 0);
  zm->line_to(0, 1);
  zm->line_to(1, 1);
  // The attributes are added after the vertices exist, and the loop then fills them per vertex: z
  // becomes 10, 11, 12 and m becomes 0, 0.5, 1.
  zm->add_attribute(Vertex_description::enum_z);
  zm->add_attribute(Vertex_description::enum_m);
  for (int i = 0; i < 3; ++i) {
    zm->set_attribute(Vertex_description::enum_z, i, 0, 10.0 + i);
    zm->set_attribute(Vertex_description::enum_m, i, 0, 0.5 * i);
  }
  return {{"empty polyline", std::make_shared<Polyline>()},
          {"empty polygon", std::make_shared<Polygon>()},
          {"point", point},
          {"point with z", point_z},
          {"multipoint", multi_point},
          {"polyline of three paths", polyline},
          {"polygon with a hole", holed},
          {"polygon with z and m", zm}};
}

} // namespace

TEST(Debug_files, geometries_come_back_equal_through_every_format)
{
  Temp_dir dir;
  // One file per format for the whole table: each save must replace the
  // longer text of the geometry before it.
  const std::string json = dir.file("g.json"), wkt = dir.file("g.wkt"), shape = dir.file("g.shp");
  // Only the JSON calls receive the spatial reference; the WKT and shape calls below are given the
  // geometry alone.
  const auto sr = Spatial_reference::create(4326);
  for (const auto& [name, g] : round_trip_geometries()) {
    SCOPED_TRACE(name);

    const std::string text = F::SaveGeometryToJSONStringDbg(*g, sr.get());
    const auto from_string = F::LoadGeometryFromJSONStringDbg(text.c_str());
    // Pointers are checked with ASSERT because the next lines dereference them; the value checks
    // use EXPECT so that one bad format does not hide the others.
    ASSERT_TRUE(from_string && from_string->get_geometry());
    EXPECT_TRUE(from_string->get_geometry()->equals(*g));
    ASSERT_TRUE(from_string->get_spatial_reference());
    EXPECT_EQ(from_string->get_spatial_reference()->get_ID(), 4326);
    // Saving the loaded map geometry must reproduce the text exactly, which covers the spatial
    // reference and number formatting as well as the shape.
    EXPECT_EQ(F::SaveGeometryToJSONStringDbg(*from_string), text);

    F::SaveJSONToTextFileDbg(json.c_str(), *g, sr.get());
    // Comparing whole files also catches a save that leaves the tail of an earlier, longer text
    // behind.
    EXPECT_EQ(read_bytes(json), text);
    const auto from_file = F::LoadGeometryFromJSONFileDbg(json.c_str());
    ASSERT_TRUE(from_file && from_file->get_geometry());
    EXPECT_TRUE(from_file->get_geometry()->equals(*g));

    F::SaveToWKTFileDbg(wkt.c_str(), *g);
    const auto from_wkt = F::LoadGeometryFromWKTFileDbg(wkt.c_str());
    ASSERT_TRUE(from_wkt);
    EXPECT_TRUE(from_wkt->equals(*g)) << read_bytes(wkt);
#if GAVLIN_HAVE_GEOS
    // Another reader takes the file too: it is WKT, not only our own dialect.
    Geos_context geos;
    GEOSWKTReader* geos_reader = GEOSWKTReader_create_r(geos.h);
    Geos_geometry parsed{geos.h,
                         GEOSWKTReader_read_r(geos.h, geos_reader, read_bytes(wkt).c_str())};
    // Destroyed before the ASSERT, since a failed ASSERT returns from the test and would skip this
    // call.
    GEOSWKTReader_destroy_r(geos.h, geos_reader);
    ASSERT_NE(parsed.g, nullptr) << read_bytes(wkt);
    // GEOSisEmpty_r answers 1 for empty, 0 for not empty and 2 on an error, hence the explicit
    // comparison with 1.
    EXPECT_EQ(GEOSisEmpty_r(geos.h, parsed.g) == 1, g->is_empty());
#endif

    F::SaveShapeToBinaryFileDbg(shape.c_str(), *g);
    const auto from_shape = F::LoadShapeFromBinaryFileDbg(shape.c_str());
    ASSERT_TRUE(from_shape);
    EXPECT_TRUE(from_shape->equals(*g));
  }
}

TEST(Debug_files, a_map_geometry_without_spatial_reference_saves_as_the_geometry_alone)
{
  auto point = std::make_shared<Point>(1, 2);
  // A null spatial reference must leave no trace in the text, so both overloads have to produce
  // the same string.
  EXPECT_EQ(F::SaveGeometryToJSONStringDbg(Map_geometry(point, nullptr)),
            F::SaveGeometryToJSONStringDbg(*point, nullptr));
  const auto back =
      F::LoadGeometryFromJSONStringDbg(F::SaveGeometryToJSONStringDbg(*point, nullptr).c_str());
  ASSERT_TRUE(back && back->get_geometry());
  EXPECT_FALSE(back->get_spatial_reference());
  EXPECT_TRUE(back->get_geometry()->equals(*point));
}

TEST(Debug_files, failures_to_open_read_or_write_are_reported)
{
  Temp_dir dir;
  const Point point(1, 2);
  const std::string missing = dir.file("missing.txt");
  const std::string no_dir = dir.file("no/such/dir/out.txt");
  // The lambdas capture the locals above by reference and run only in the loop below, while those
  // locals are still alive. Empty parentheses in an expected text mean that the exception carries
  // an empty message. Nothing creates the missing file, and the parent directories of no_dir do
  // not exist either.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* expected;
  } cases[] = {
      {"JSON text null", [] { F::LoadGeometryFromJSONStringDbg(nullptr); }, "invalid argument()"},
      {"save JSON null path", [&] { F::SaveJSONToTextFileDbg(nullptr, point, nullptr); },
       "invalid argument()"},
      {"load JSON null path", [] { F::LoadGeometryFromJSONFileDbg(nullptr); },
       "invalid argument()"},
      {"save WKT null path", [&] { F::SaveToWKTFileDbg(nullptr, point); }, "invalid argument()"},
      {"load WKT null path", [] { F::LoadGeometryFromWKTFileDbg(nullptr); }, "invalid argument()"},
      {"save shape null path", [&] { F::SaveShapeToBinaryFileDbg(nullptr, point); },
       "invalid argument()"},
      {"load shape null path", [] { F::LoadShapeFromBinaryFileDbg(nullptr); },
       "invalid argument()"},
      {"load BGL null path", [] { F::LoadGeometryFromBGLFileDbg(nullptr, true); },
       "invalid argument()"},
      {"load JSON missing", [&] { F::LoadGeometryFromJSONFileDbg(missing.c_str()); }, "io()"},
      {"load WKT missing", [&] { F::LoadGeometryFromWKTFileDbg(missing.c_str()); }, "io()"},
      {"load shape missing", [&] { F::LoadShapeFromBinaryFileDbg(missing.c_str()); }, "io()"},
      {"load BGL missing", [&] { F::LoadGeometryFromBGLFileDbg(missing.c_str(), false); }, "io()"},
      {"save JSON no directory", [&] { F::SaveJSONToTextFileDbg(no_dir.c_str(), point, nullptr); },
       "io()"},
      {"save WKT no directory", [&] { F::SaveToWKTFileDbg(no_dir.c_str(), point); }, "io()"},
      {"save shape no directory", [&] { F::SaveShapeToBinaryFileDbg(no_dir.c_str(), point); },
       "io()"},
      {"save WKT onto a directory", [&] { F::SaveToWKTFileDbg(dir.path.c_str(), point); }, "io()"},
      // A file that cannot be sized reaches the buffer as size -1.
      {"load shape unsizable", [] { F::LoadShapeFromBinaryFileDbg("/proc/self/status"); },
       "out of range(size out of range)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(c.call), c.expected) << c.name;
  // A failed save must not create the missing parent directories as a side effect.
  EXPECT_FALSE(fs::exists(dir.path / "no"));
}

TEST(Debug_files, writes_that_do_not_land_and_short_reads_are_io_errors)
{
  const Point point(1, 2);
  // On Linux, /dev/full opens normally but fails writes with "no space left". Output this short
  // can sit in a buffer until it is flushed, so a save must also notice an error that appears only
  // at that point.
  if (fs::exists("/dev/full")) {
    // Opening succeeds; the bytes cannot be stored.
    EXPECT_EQ(outcome([&] { F::SaveToWKTFileDbg("/dev/full", point); }), "io()");
    EXPECT_EQ(outcome([&] { F::SaveJSONToTextFileDbg("/dev/full", point, nullptr); }), "io()");
    EXPECT_EQ(outcome([&] { F::SaveShapeToBinaryFileDbg("/dev/full", point); }), "io()");
  }
  // sysfs entries claim a size of a page and hold a few bytes.
  const char* const sized_larger = "/sys/devices/system/cpu/online";
  // The precondition is measured, not assumed, because sysfs differs between machines. The skip
  // leaves the test here, so the /dev/full checks have to come first.
  if (!fs::exists(sized_larger) || fs::file_size(sized_larger) <= read_bytes(sized_larger).size())
    GTEST_SKIP() << "no file here whose content is shorter than its size";
  EXPECT_EQ(outcome([&] { F::LoadShapeFromBinaryFileDbg(sized_larger); }), "io()");
}

TEST(Debug_files, bgl_files_read_into_the_paths_they_draw)
{
  // LF, CRLF and CR files must all give this same result, so a CRLF pair may not count as two line
  // ends: the extra blank line would repeat the previous command and add a point.
  const std::string two_shapes_lines = "polyline{0,0 10,0 10,10 closed}polyline{5,5 6,6}";
  // The polygon flag decides closing: the second shape, 5,5 6,6, stays open as a polyline but
  // prints as closed when read as a polygon. A star before any command ends a geometry that has no
  // paths, so an empty one comes first.
  const struct {
    const char* file;
    bool polygons;
    std::string expected;
  } cases[] = {
      {"two_shapes_lf.bgl", false, two_shapes_lines},
      {"two_shapes_crlf.bgl", false, two_shapes_lines},
      {"two_shapes_cr.bgl", false, two_shapes_lines},
      {"two_shapes_lf.bgl", true, "polygon{0,0 10,0 10,10 closed}polygon{5,5 6,6 closed}"},
      {"leading_star.bgl", false, "polyline{}polyline{0,0 1,1}"},
      {"empty_line_in_middle.bgl", false, "polyline{0,0 1,0}"},
      {"long_lines.bgl", false, "polyline{0,0 1,0 2,0 3,0 4,0}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(F::LoadGeometryFromBGLFileDbg(fixture(c.file).c_str(), c.polygons)),
              c.expected)
        << c.file;
}

TEST(Debug_files, bgl_lines_keep_the_point_and_command_they_leave_out)
{
  Temp_dir dir;
  // The reader carries the last command and point from line to line. After "m 3 4", a bare "l"
  // adds 3,4 again, and "l 7" replaces only x, giving 7,4. A blank line reruns "l" at the held
  // point, so 1,0 appears twice. Only the first letter of the thousand-character word matters, and
  // it adds one point.
  const struct {
    const char* name;
    std::string text;
    bool polygons;
    std::string expected;
  } cases[] = {
      {"square as polygon", "m 0 0\nl 10 0\nl 10 10\nh\n", true, "polygon{0,0 10,0 10,10 closed}"},
      {"two stars give an empty geometry", "m 0 0\nl 1 1\n*\n*\nm 2 2\nl 3 3\n", false,
       "polyline{0,0 1,1}polyline{}polyline{2,2 3,3}"},
      {"missing numbers keep the point", "m 3 4\nl\nl 7\n", false, "polyline{3,4 3,4 7,4}"},
      {"a line of blanks repeats the one before", "m 0 0\nl 1 0\n  \t \nl 2 0\n", false,
       "polyline{0,0 1,0 1,0 2,0}"},
      {"number forms", "m 1.5e1 -2.25\nl +0x10 .5\n", false, "polyline{15,-2.25 16,0.5}"},
      {"word of a whole line", "m 2 3\n" + std::string(1000, 'l') + "\n", false,
       "polyline{2,3 2,3}"},
      {"end of file ends the last line", "m 0 0\nl 5 5", false, "polyline{0,0 5,5}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(read_bgl_text(dir, c.text, c.polygons)), c.expected) << c.name;
}

TEST(Debug_files, bgl_arcs_and_beziers_become_curve_segments)
{
  Temp_dir dir;
  // The numbers after "a" are the end point, two radii, the centre, the rotation and a direction
  // flag. In "a 10 0 2.5 5 5 0 0 0" the radii are 2.5 and 5, giving a semi-major axis of 5 and a
  // ratio of 0.5. Any non-zero flag, such as 7, means clockwise. Without a preceding "m", the path
  // starts at 0,0.
  const struct {
    const char* name;
    const char* text;
    double semi_major, ratio;
    bool clockwise;
  } arcs[] = {
      {"counter-clockwise", "m 0 0\na 10 0 5 5 5 0 0 0\n", 5, 1, false},
      {"clockwise", "m 0 0\na 10 0 5 5 5 0 0 1\n", 5, 1, true},
      {"radii in either order", "m 0 0\na 10 0 2.5 5 5 0 0 0\n", 5, 0.5, false},
      {"arc starts the path", "a 10 0 5 5 5 0 0 7\n", 5, 1, true},
  };
  for (const auto& c : arcs) {
    SCOPED_TRACE(c.name);
    const auto read = read_bgl_text(dir, c.text, false);
    ASSERT_EQ(read.size(), 1u);
    const auto& mp = static_cast<const Multi_path&>(*read[0]);
    ASSERT_EQ(mp.get_path_count(), 1);
    ASSERT_EQ(mp.get_segment_count(), 1);
    Segment_buffer buffer;
    // The cast yields null if the reader stored a straight line between the same end points, which
    // the end point checks alone would not reveal.
    const auto* arc = dynamic_cast<const Elliptic_arc*>(mp.get_segment(0, buffer, true));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->get_start_xy(), Point_2D(0, 0));
    EXPECT_EQ(arc->get_end_xy(), Point_2D(10, 0));
    EXPECT_DOUBLE_EQ(arc->get_semi_major_axis(), c.semi_major);
    EXPECT_DOUBLE_EQ(arc->get_minor_major_ratio(), c.ratio);
    EXPECT_DOUBLE_EQ(arc->get_axis_rotation(), 0);
    EXPECT_EQ(arc->get_center(), Point_2D(5, 0));
    EXPECT_EQ(arc->is_clockwise(), c.clockwise);
  }

  // The collected points wait across other commands; the curve starts
  // where the first "b" line found the pen.
  const auto read = read_bgl_text(dir, "m 0 0\nl 1 0\nb 1 1\nb 2 1\nb 3 0\nl 4 0\n", false);
  ASSERT_EQ(read.size(), 1u);
  const auto& mp = static_cast<const Multi_path&>(*read[0]);
  // Line, curve, line: three "b" lines make a single segment, from two control points and an end
  // point, so the curve is at index 1.
  ASSERT_EQ(mp.get_segment_count(), 3);
  Segment_buffer buffer;
  const auto* bezier = dynamic_cast<const Cubic_bezier*>(mp.get_segment(1, buffer, true));
  ASSERT_NE(bezier, nullptr);
  EXPECT_EQ(bezier->get_start_xy(), Point_2D(1, 0));
  EXPECT_EQ(bezier->get_control_point_1(), Point_2D(1, 1));
  EXPECT_EQ(bezier->get_control_point_2(), Point_2D(2, 1));
  EXPECT_EQ(bezier->get_end_xy(), Point_2D(3, 0));
  EXPECT_EQ(mp.get_xy(mp.get_point_count() - 1), Point_2D(4, 0));
}

TEST(Debug_files, bad_bgl_lines_throw_and_close_the_file)
{
  Temp_dir dir;
  // "l 1 0" has five characters, and 995 blanks bring it to 1000. The x is therefore the 1001st
  // character and lands in the rest of the line, which is read as a line of its own with an
  // unknown command.
  const std::string cut_into_unknown = "m 0 0\n" + std::string("l 1 0").append(995, ' ') + "x\n";
  // In the last row, the first "b" fixes the curve's start at 0,0, then "l 5 5" moves the path's
  // end. When the third "b" completes the curve, its start no longer meets that end, and the error
  // comes from adding the segment, not from parsing. The blank first line fails because there is
  // no earlier command to repeat.
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"unknown letter", "m 0 0\nl 1 0\nx 3 3\n", "io()"},
      {"circle command", "m 0 0\nc 1 1 1\n", "io()"},
      {"quadratic Bezier", "m 0 0\nb2 1 1\nb2 2 0\n", "io()"},
      {"blank first line", " \nm 0 0\n", "io()"},
      {"rest of an over-long line", cut_into_unknown, "io()"},
      {"curve start away from the path end", "m 0 0\nb 1 1\nl 5 5\nb 2 2\nb 3 3\n",
       "invalid argument(add_segment: start point mismatch)"},
  };
  // Taken before the first read, so a file left open by a throwing read shows up as one descriptor
  // more than this baseline.
  const int descriptors = open_descriptor_count();
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { read_bgl_text(dir, c.text, false); }), c.expected) << c.name;
    EXPECT_EQ(open_descriptor_count(), descriptors) << c.name;
  }
  EXPECT_EQ(
      outcome([] { F::LoadGeometryFromBGLFileDbg(fixture("unknown_command.bgl").c_str(), true); }),
      "io()");
}
