// The spatial index file: header formats, cell geometry, search boxes and
// the searches themselves, checked to be supersets of a brute-force box
// test over generated sets. Index files are written by shape_set_writer.h
// from the layout the reader expects.
#include "data_sources/bin_index.h"

#include "shape_set_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Bin_index;
using Wexo_ostrel::Geometry::Envelope;
using Box = std::array<double, 4>;

// One index file in a directory of its own. Members are initialised in declaration order, so dir
// has to stay above sbn, whose path comes from it. A box's id in the answers is its place in boxes
// plus one. Nothing is on disk until write() runs, so tests fill extent and boxes first.
struct Index_fixture {
  Temp_dir dir;
  std::string sbn = dir.file("a.sbn");
  double extent[4] = {0, 0, 100, 100};
  std::vector<Box> boxes;

  void write(Index_options options = {})
  {
    write_spatial_index(sbn, dir.file("a.sbx"), extent, boxes, options);
  }
};

// The exact answer. Comparisons are closed, so a box ending at x = 50 meets a query starting
// there. Ids come out ascending, which is_superset needs of its second argument.
std::vector<std::int32_t> brute_force(const std::vector<Box>& boxes, const Envelope& q)
{
  std::vector<std::int32_t> ids;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i][0] <= q.get_xmax() && q.get_xmin() <= boxes[i][2] && boxes[i][1] <= q.get_ymax() &&
        q.get_ymin() <= boxes[i][3])
      ids.push_back(static_cast<std::int32_t>(i + 1));
  return ids;
}

// Extra ids are accepted, because an index search may return candidates the exact test rejects; a
// missing id is not. std::includes needs both ranges sorted: found is a copy sorted here, needed
// must arrive ascending.
bool is_superset(std::vector<std::int32_t> found, const std::vector<std::int32_t>& needed)
{
  std::sort(found.begin(), found.end());
  return std::includes(found.begin(), found.end(), needed.begin(), needed.end());
}

TEST(Bin_index, reads_double_and_float_extents)
{
  for (const bool doubles : {true, false}) {
    Index_fixture f;
    // Both values are exact in binary, in float as in double, so the equality checks below hold
    // for either header format.
    f.extent[0] = -10.5;
    f.extent[2] = 20.25;
    f.boxes = {{-10, 0, -5, 5}, {10, 10, 20, 20}};
    Index_options options;
    options.double_extent = doubles;
    f.write(options);
    Bin_index index(f.sbn);
    EXPECT_EQ(index.shape_count(), 2);
    EXPECT_EQ(index.extent().get_xmin(), -10.5) << doubles;
    EXPECT_EQ(index.extent().get_xmax(), 20.25) << doubles;
    EXPECT_EQ(index.cell_count(), 15);
  }
}

TEST(Bin_index, a_query_covering_the_extent_gives_every_id_in_order)
{
  Index_fixture f;
  f.boxes = {{50, 50, 60, 60}, {0, 0, 1, 1}, {90, 0, 100, 10}};
  f.write();
  Bin_index index(f.sbn);
  // Exact equality, order included, unlike the superset checks elsewhere.
  EXPECT_EQ(index.search(Envelope(0, 0, 100, 100)), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(index.search(Envelope(-5, -5, 200, 200)), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(index.search(Envelope(101, 0, 120, 100)).empty());
}

// Cell n has children 2n and 2n + 1, the even one taking the upper half. Cell 1 splits x at (0 +
// 255) / 2 = 127 into 2 and 3; cell 2 then splits y into 4 and 5. Both halves keep 127 itself.
TEST(Bin_index, cells_halve_x_then_y_keeping_the_midpoint)
{
  const struct {
    int cell;
    unsigned char xmin, ymin, xmax, ymax;
  } cases[] = {
      {1, 0, 0, 255, 255},     {2, 127, 0, 255, 255}, {3, 0, 0, 127, 255},
      {4, 127, 127, 255, 255}, {5, 127, 0, 255, 127}, {7, 0, 0, 127, 127},
  };
  for (const auto& c : cases) {
    const auto box = Bin_index::cell_box(c.cell);
    EXPECT_EQ(box.xmin, c.xmin) << c.cell;
    EXPECT_EQ(box.ymin, c.ymin) << c.cell;
    EXPECT_EQ(box.xmax, c.xmax) << c.cell;
    EXPECT_EQ(box.ymax, c.ymax) << c.cell;
  }
}

TEST(Bin_index, search_boxes_clamp_to_the_cell_range)
{
  Index_fixture f;
  f.boxes = {{0, 0, 1, 1}};
  f.write();
  Bin_index index(f.sbn);
  const auto left = index.search_box(Envelope(-50, 10, 20, 30));
  EXPECT_EQ(left.xmin, 0);
  EXPECT_EQ(left.xmax, 52); // 1 + 2.55 * 20, truncated
  const auto right = index.search_box(Envelope(90, 10, 500, 30));
  // 2.55 * 90 is 229.5, truncated to 229. The lower side gets no added 1, so rounding only ever
  // widens the box.
  EXPECT_EQ(right.xmin, 229);
  EXPECT_EQ(right.xmax, 255);
}

TEST(Bin_index, edge_touches_and_bands_across_the_extent_are_found)
{
  Index_fixture f;
  f.boxes = {{40, 0, 50, 100}, {0, 45, 100, 55}, {10, 10, 20, 20}};
  f.write();
  Bin_index index(f.sbn);
  // Touches box 1 on its right edge only.
  EXPECT_TRUE(is_superset(index.search(Envelope(50, 60, 70, 70)), {1}));
  // A band crossing the extent: neither box holds a corner of the other.
  EXPECT_TRUE(is_superset(index.search(Envelope(-10, 48, 110, 52)), {1, 2}));
  // The same crossing turned upright: the strip x 45 to 46 runs through box 2 from below to above.
  EXPECT_TRUE(is_superset(index.search(Envelope(45, -10, 46, 110)), {1, 2}));
}

// With xmin equal to xmax there is no width to scale x by, yet searches must still find the
// shapes.
TEST(Bin_index, a_zero_width_extent_is_one_cell)
{
  Index_fixture f;
  f.extent[0] = f.extent[2] = 5; // every shape on the line x = 5
  f.boxes = {{5, 0, 5, 10}, {5, 50, 5, 60}, {5, 90, 5, 100}};
  f.write();
  Bin_index index(f.sbn);
  EXPECT_TRUE(is_superset(index.search(Envelope(4, 55, 6, 56)), {2}));
  EXPECT_TRUE(is_superset(index.search(Envelope(5, 0, 5, 100)), {1, 2, 3}));
}

TEST(Bin_index, searches_are_supersets_of_the_brute_force_answer)
{
  std::mt19937 random(118);
  std::uniform_real_distribution<double> position(-20, 120);
  std::uniform_real_distribution<double> size(0, 15);
  // Each count is one less than a power of two, a full tree of 1, 2, 4 or 8 levels.
  for (const int cells : {1, 3, 15, 255}) {
    for (const int per_record : {1, 7, 100}) {
      Index_fixture f;
      for (int i = 0; i < 300; ++i) {
        // Clamping piles corners up on the edges of the extent: a drawn -7 becomes 0, and 113
        // becomes 99. With the upper corner held to 100, every box stays inside the extent.
        const double x = std::min(99.0, std::max(0.0, position(random)));
        const double y = std::min(99.0, std::max(0.0, position(random)));
        f.boxes.push_back(
            {x, y, std::min(100.0, x + size(random)), std::min(100.0, y + size(random))});
      }
      Index_options options;
      options.cell_count = cells;
      options.per_record = per_record;
      f.write(options);
      Bin_index index(f.sbn);
      ASSERT_EQ(index.cell_count(), cells);
      for (int q = 0; q < 60; ++q) {
        // Queries are not clamped, so some reach past the extent or miss it altogether.
        const double x = position(random), y = position(random);
        const Envelope query(x, y, x + 3 * size(random), y + 3 * size(random));
        const auto found = index.search(query);
        EXPECT_TRUE(is_superset(found, brute_force(f.boxes, query)))
            << cells << " cells, query " << q;
        // No id may be listed twice, which is_superset would let through.
        EXPECT_EQ(std::set<std::int32_t>(found.begin(), found.end()).size(), found.size());
      }
    }
  }
}

TEST(Bin_index, missing_files_give_an_index_that_is_never_chosen)
{
  Temp_dir dir;
  EXPECT_FALSE(Bin_index::index_exists(dir.file("none.sbn")));
  EXPECT_FALSE(Bin_index::delete_index(dir.file("none.sbn")));
  Bin_index index(dir.file("none.sbn"));
  EXPECT_EQ(index.shape_count(), 0);
  // The highest possible cost loses to any other plan when costs are compared.
  EXPECT_EQ(index.estimate_cost(), std::numeric_limits<double>::max());
  EXPECT_TRUE(index.search(Envelope(0, 0, 1, 1)).empty());

  Index_fixture f;
  f.boxes = {{0, 0, 1, 1}};
  f.write();
  EXPECT_TRUE(Bin_index::delete_index(f.sbn));
  EXPECT_FALSE(Bin_index::index_exists(f.sbn));
}

TEST(Bin_index, a_cell_pointing_past_the_records_fails_with_the_reader_error)
{
  Index_fixture f;
  f.boxes = {{10, 10, 20, 20}};
  f.write(Index_options{1, 100, true});
  // Cell 1's first record: record 9 of 2.
  patch(f.sbn, 108, be32(9));
  Bin_index index(f.sbn);
  // Only the search is expected to throw; the constructor has to accept this file.
  EXPECT_THROW(index.search(Envelope(12, 12, 13, 13)), std::runtime_error);
}

} // namespace

namespace {

TEST(Bin_index, a_stated_shape_count_beyond_the_main_file_is_capped)
{
  Index_fixture f;
  f.boxes = {{10, 10, 20, 20}, {30, 30, 40, 40}};
  f.write();
  // The count stated in the header becomes 2147483632. The second constructor argument, 2, must
  // bound it, or an answer listing every id would follow the stated number.
  patch(f.sbn, 28, be32(0x7ffffff0));
  Bin_index index(f.sbn, 2);
  EXPECT_EQ(index.shape_count(), 2);
  EXPECT_EQ(index.search(Envelope(0, 0, 100, 100)), (std::vector<std::int32_t>{1, 2}));
}

} // namespace

namespace {

// Here the damage must already show while the set is opened: open() succeeds, the rows stay
// readable in number, and the index is dropped instead of failing a later search.
TEST(Bin_index, a_damaged_index_file_costs_the_set_only_its_index)
{
  using Wexo_ostrel::Data_sources::Shape_file::Shape_file;
  Temp_dir dir;
  Set set;
  set.extent[2] = set.extent[3] = 10;
  set.shapes = {point(1, 1), point(9, 9)};
  set.fields = {{"A", 'C', 2, 0}};
  set.rows = {{"a"}, {"b"}};
  write_set(dir.file("s"), set);
  write_spatial_index(dir.file("s.sbn"), dir.file("s.sbx"), set.extent,
                      {{1, 1, 1, 1}, {9, 9, 9, 9}});
  // The cell map's record header names record 7.
  patch(dir.file("s.sbn"), 100, be32(7));
  Shape_file file;
  ASSERT_TRUE(file.open(dir.file("s.shp")));
  EXPECT_FALSE(file.has_spatial_index());
  // The description still lists one index although has_spatial_index() is false.
  EXPECT_EQ(file.describe().get_indexes_().size(), 1u);
  EXPECT_EQ(file.get_row_count(), 2);
}

} // namespace
