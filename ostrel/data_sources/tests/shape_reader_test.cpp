// The set reader: which main files open, the fixed-length layout, record
// errors, companions in either letter case, the projection text and the
// header's geometry type. Sets are written by the test (shape_set_writer.h).
#include "data_sources/shape_file.h"
#include "data_sources/shape_v_file.h"

#include "shape_set_writer.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Shape_file;
using Wexo_ostrel::Geodatabase::Value_type;
namespace G = Wexo_ostrel::Geometry;

// The base set that most tests start from and then alter: rows 0, 1 and 2 are named a, b and c,
// and the extent is exactly the box around the points. A test that replaces the shapes or the rows
// must keep both lists the same length, because the reader refuses a set whose counts differ.
Set three_points()
{
  Set set;
  set.shape_type = 1;
  set.extent[0] = 0;
  set.extent[1] = 0;
  set.extent[2] = 20;
  set.extent[3] = 10;
  set.shapes = {point(0, 0), point(10, 5), point(20, 10)};
  set.fields = {{"NAME", 'C', 8, 0}};
  set.rows = {{"a"}, {"b"}, {"c"}};
  return set;
}

// Only std::runtime_error is turned into text; another exception type escapes and fails the test.
// A call that returns normally gives a sentence that matches none of the expected error texts.
std::string thrown_text(Shape_file& file, int row)
{
  try {
    file.get_geometry(row);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "nothing thrown";
}

TEST(Shape_file_reader, opens_only_main_files_with_codes_9991_to_9994)
{
  // The codes 9990 and 9995 lie just outside the accepted range, 9991 and 9994 at its two ends.
  const struct {
    int code;
    bool opens;
  } cases[] = {{9990, false}, {9991, true}, {9994, true}, {9995, false}};
  for (const auto& c : cases) {
    Temp_dir dir;
    write_set(dir.file("a"), three_points());
    // The file code is the first word of the main header, stored big-endian, so the patch at
    // offset 0 changes nothing else.
    patch(dir.file("a.shp"), 0, be32(c.code));
    Shape_file file;
    EXPECT_EQ(file.open(dir.file("a.shp")), c.opens) << c.code;
    EXPECT_EQ(file.is_open(), c.opens) << c.code;
  }
}

TEST(Shape_file_reader, reads_rows_geometry_extent_and_attributes)
{
  Temp_dir dir;
  write_set(dir.file("a"), three_points());
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("a.shp")));
  EXPECT_EQ(file.get_row_count(), 3);
  const auto extent = file.get_extent();
  EXPECT_EQ(extent->get_xmax(), 20);
  EXPECT_EQ(extent->get_ymax(), 10);
  const auto geometry = std::dynamic_pointer_cast<G::Point>(file.get_geometry(1));
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->get_x(), 10);
  EXPECT_EQ(geometry->get_y(), 5);

  // The field was written as NAME, yet the lookup in lower case has to find it.
  const auto values = file.get_field_values(2);
  EXPECT_EQ(values.at("name").get_text_(), "c");
  EXPECT_EQ(values.at("SHAPE").get_type(), Value_type::geometry);

  // The vector goes by position: row number counted from 0, geometry blob, then the attribute
  // fields, so one field gives three values. The blob is the record's content without its 8-byte
  // record header.
  const auto row = file.get_field_values_vector(2);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].get_type(), Value_type::int32);
  EXPECT_EQ(row[0].get_integer_(), 2);
  EXPECT_EQ(row[1].get_blob_(), point(20, 10));
  EXPECT_EQ(row[2].get_text_(), "c");
}

TEST(Shape_file_reader, closed_reader_answers_neutral_values)
{
  Shape_file file;
  // A count of -1 tells a closed reader from an open set with no rows. The extent is an empty
  // envelope and not a null pointer, so callers may dereference it.
  EXPECT_EQ(file.get_row_count(), -1);
  EXPECT_TRUE(file.get_extent()->is_empty());
  EXPECT_EQ(file.get_projection(), "");
  EXPECT_FALSE(file.get_geometry(0));
  EXPECT_TRUE(file.get_field_values(0).empty());
  EXPECT_TRUE(file.get_field_values_vector(0).empty());
  EXPECT_TRUE(file.describe().get_fields_().empty());
}

// A null shape still has a record, whose content is only the four-byte shape type 0. The blob
// therefore holds four zero bytes, while the geometry pointer is null.
TEST(Shape_file_reader, null_shape_reads_as_four_byte_blob_and_no_geometry)
{
  Temp_dir dir;
  Set set = three_points();
  set.shapes[1] = null_shape();
  write_set(dir.file("a"), set);
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("a.shp")));
  EXPECT_FALSE(file.get_geometry(1));
  EXPECT_EQ(file.get_field_values_vector(1)[1].get_blob_(), Bytes(4, 0));
}

TEST(Shape_file_reader, polygon_with_hole_keeps_both_rings)
{
  Temp_dir dir;
  Set set;
  set.shape_type = 5;
  // Ten points in two parts that start at points 0 and 5: a clockwise outer ring and a
  // counterclockwise hole. Each ring repeats its first point at the end, and the reader drops that
  // closing point, so 10 stored points become 8.
  set.shapes = {
      multipath(5, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 8, 8, 2, 8, 2, 2}, {0, 5})};
  set.fields = {{"ID", 'N', 4, 0}};
  set.rows = {{"1"}};
  write_set(dir.file("p"), set);
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("p.shp")));
  const auto polygon = std::dynamic_pointer_cast<G::Multi_path>(file.get_geometry(0));
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->get_path_count(), 2);
  EXPECT_EQ(polygon->get_point_count(), 8);
}

TEST(Shape_file_reader, record_errors_carry_the_reader_texts)
{
  // Record numbers in the file start at 1, so row 3 should carry 4 and the written 5 is a
  // mismatch. The content length is the second word of the record header, hence the further 4
  // bytes. The last two cases damage nothing and test the row argument on either side of the valid
  // 0 to 4.
  const struct {
    const char* name;
    std::size_t offset; // into the main file
    std::int32_t word;
    int row;
    const char* text;
  } cases[] = {
      // Row 3's record header starts at 100 + 3 * 28.
      {"record number 5 at row 3", 100 + 3 * 28, 5, 3,
       "Shape_file::V_file record numbers do not match."},
      {"content length 0", 100 + 3 * 28 + 4, 0, 3, "Record deleted"},
      {"row -1", 0, 9994, -1, "Shape_file::V_file invalid record number in get binary geometry."},
      {"row equal to the count", 0, 9994, 5,
       "Shape_file::V_file invalid record number in get binary geometry."},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    Set set = three_points();
    set.shapes = {point(0, 0), point(1, 1), point(2, 2), point(3, 3), point(4, 4)};
    set.rows = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
    write_set(dir.file("a"), set);
    patch(dir.file("a.shp"), c.offset, be32(c.word));
    Shape_file file;
    ASSERT_TRUE(file.open(dir.file("a.shp"))) << c.name;
    EXPECT_EQ(thrown_text(file, c.row), c.text) << c.name;
  }
}

TEST(Shape_file_reader, index_entries_outside_the_main_file_fail_without_reading)
{
  // Index entries are 8 bytes each after a 100-byte header, so row 1 has its offset at 108 and its
  // content length at 112. Both count 16-bit words, so doubling 0x7fffffff to get bytes no longer
  // fits a signed 32-bit integer.
  const struct {
    const char* name;
    std::size_t offset; // into the index file, row 1's entry
    std::int32_t word;
  } cases[] = {
      {"offset past the end", 108, 0x7fffffff},
      {"negative offset", 108, -4},
      {"huge content length", 112, 0x7ffffff0},
      {"negative content length", 112, -8},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    write_set(dir.file("a"), three_points());
    patch(dir.file("a.shx"), c.offset, be32(c.word));
    Shape_file file;
    // Opening succeeds because a bad entry is reported only when its row is read; row 2 must stay
    // readable.
    ASSERT_TRUE(file.open(dir.file("a.shp"))) << c.name;
    EXPECT_THROW(file.get_field_values_vector(1), std::runtime_error) << c.name;
    EXPECT_EQ(file.get_field_values_vector(2)[2].get_text_(), "c") << c.name;
  }
}

TEST(Shape_file_reader, impossible_record_counts_do_not_open)
{
  const struct {
    const char* name;
    const char* file;
    std::int32_t length_words;
  } cases[] = {
      {"index longer than its file", "a.shx", 1000},
      {"index length wrapping 32 bits", "a.shx", 0x7fffffff},
      {"negative index length", "a.shx", -100},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    write_set(dir.file("a"), three_points());
    // Byte 24 of the header holds the file length in 16-bit words. Three entries make 100 + 3 * 8
    // = 124 bytes, or 62 words, whereas 1000 words would promise 237 entries.
    patch(dir.file(c.file), 24, be32(c.length_words));
    Shape_file file;
    EXPECT_FALSE(file.open(dir.file("a.shp"))) << c.name;
  }
}

TEST(Shape_file_reader, fixed_length_layout_needs_no_index)
{
  Temp_dir dir;
  // Header word 10: records of 20 bytes from offset 100, no record headers.
  Bytes shp = main_header(9994, 100 + 3 * 20, 1, three_points().extent);
  // Ten 16-bit words are the 20 bytes of a point: a 4-byte type and two 8-byte coordinates. Row 2
  // then starts at 100 + 2 * 20 = 140.
  put_be32(shp, 8, 10);
  for (int i = 0; i < 3; ++i) {
    const Bytes p = point(i, 2 * i);
    shp.insert(shp.end(), p.begin(), p.end());
  }
  write_file(dir.file("f.shp"), shp);
  Set set = three_points();
  set.shapes.clear();
  write_set(dir.file("attributes"), set);
  // Only the attribute file moves to the new stem, so the main file has no index beside it.
  std::rename(dir.file("attributes.dbf").c_str(), dir.file("f.dbf").c_str());

  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("f.shp")));
  EXPECT_EQ(file.get_row_count(), 3);
  const auto p = std::dynamic_pointer_cast<G::Point>(file.get_geometry(2));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->get_y(), 4);
  EXPECT_EQ(file.get_field_values_vector(2)[1].get_blob_(), point(2, 4));
}

TEST(Shape_file_reader, row_counts_of_main_and_attribute_files_must_agree)
{
  Temp_dir dir;
  Set set = three_points();
  // Four attribute rows now face three shapes.
  set.rows.push_back({"d"});
  write_set(dir.file("a"), set);
  Shape_file file;
  EXPECT_FALSE(file.open(dir.file("a.shp")));
  EXPECT_FALSE(file.is_open());
}

TEST(Shape_file_reader, companions_are_found_in_either_letter_case)
{
  const struct {
    const char* shp;
    const char* shx;
    const char* dbf;
  } cases[] = {
      {"SHP", "SHX", "DBF"}, // all upper case
      {"SHP", "shx", "dbf"}, // main upper, companions lower
      {"shp", "SHX", "DBF"},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    Set set = three_points();
    set.shp_extension = c.shp;
    set.shx_extension = c.shx;
    set.dbf_extension = c.dbf;
    write_set(dir.file("ROADS"), set);
    Shape_file file;
    EXPECT_TRUE(file.open(dir.file(std::string("ROADS.") + c.shp))) << c.shp << c.shx << c.dbf;
  }
}

TEST(Shape_file_reader, reopening_the_same_set_in_other_case_keeps_it_open)
{
  Temp_dir dir;
  write_set(dir.file("a"), three_points());
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("a.shp")));
  // The path is compared without regard to case, so the set stays open under its first spelling,
  // even where the file system has no A.SHP.
  EXPECT_TRUE(file.open(dir.file("A.SHP")));
  EXPECT_EQ(file.get_path(), dir.file("a.shp"));

  // A failed open also closes the set that was open before, hence the count of -1.
  EXPECT_FALSE(file.open(dir.file("missing.shp")));
  EXPECT_EQ(file.get_row_count(), -1);
}

TEST(Shape_file_reader, projection_text_is_the_whole_file)
{
  Temp_dir dir;
  write_set(dir.file("a"), three_points());
  const std::string wkt = "GEOGCS[\"GCS WGS 1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS "
                          "1984\",6378137.0,298.257223563]],"
                          "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  {
    // The inner scope closes the stream, so the text is on disk before the reader looks for it.
    // The line end written after the text is not part of the result.
    std::ofstream prj(dir.file("a.prj"));
    prj << wkt << "\r\n";
  }
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("a.shp")));
  EXPECT_EQ(file.get_projection(), wkt);
}

TEST(Shape_file_reader, header_shape_types_give_geometry_type_and_flags)
{
  // Z and M are independent: 9 has only Z, 21 only M, 11 both. Types 0 and 31 still open and
  // report success, with an unknown type and both flags false.
  const struct {
    int shape_type;
    G::Geometry::Geometry_type type;
    bool m, z;
  } cases[] = {
      {1, G::Geometry::enum_point, false, false},
      {3, G::Geometry::enum_polyline, false, false},
      {5, G::Geometry::enum_polygon, false, false},
      {8, G::Geometry::enum_multi_point, false, false},
      {9, G::Geometry::enum_point, false, true},
      {11, G::Geometry::enum_point, true, true},
      {15, G::Geometry::enum_polygon, true, true},
      {20, G::Geometry::enum_multi_point, false, true},
      {21, G::Geometry::enum_point, true, false},
      {28, G::Geometry::enum_multi_point, true, false},
      {0, G::Geometry::enum_unknown, false, false},
      {31, G::Geometry::enum_unknown, false, false},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    Set set = three_points();
    set.shape_type = c.shape_type;
    write_set(dir.file("a"), set);
    Shape_file file;
    ASSERT_TRUE(file.open(dir.file("a.shp")));
    G::Geometry::Geometry_type type;
    // Both flags start as true, so a false result shows that the call really wrote them.
    bool m = true, z = true;
    EXPECT_TRUE(file.get_geometry_type_(type, m, z));
    EXPECT_EQ(type, c.type) << c.shape_type;
    EXPECT_EQ(m, c.m) << c.shape_type;
    EXPECT_EQ(z, c.z) << c.shape_type;
  }
}

} // namespace
