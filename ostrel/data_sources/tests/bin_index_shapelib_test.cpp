// The spatial index files our tests write, read by a second, independent
// reader: shapelib's index search must return the same ids as Bin_index for
// the same search box in cell units, and both answers, shapelib's from the
// query in coordinates too, must hold every feature an exact box test finds.
// This checks the written layout and our tree walk at once: a writer fault
// the two readers shared would still show as a miss against the exact answer.
// shapelib takes only what index writers produce: double extents, and a full
// tree no deeper than its shape count calls for (about 4 shapes per leaf),
// so the sets here keep to that. Skips where shapelib is not installed
// (tools/install-deps.sh installs it).
#include "data_sources/bin_index.h"

#include "shape_set_writer.h"

#include <gtest/gtest.h>

#ifdef GAVLIN_TEST_HAVE_SHAPELIB
#include <shapefil.h>
#endif

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Bin_index;
using Wexo_ostrel::Geometry::Envelope;
using Box = std::array<double, 4>;
using Ids = std::set<std::int32_t>;

#ifdef GAVLIN_TEST_HAVE_SHAPELIB
Ids brute_force(const std::vector<Box>& boxes, const Box& q)
{
  Ids ids;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i][0] <= q[2] && q[0] <= boxes[i][2] && boxes[i][1] <= q[3] && q[1] <= boxes[i][3])
      ids.insert(static_cast<std::int32_t>(i + 1));
  return ids;
}

std::string show(const Ids& ids)
{
  std::ostringstream out;
  for (const auto id : ids)
    out << id << ' ';
  return out.str();
}

// shapelib's search over one index file; ids as record numbers from 1, as
// Bin_index gives them (shapelib counts shapes from 0).
class Shapelib_index {
public:
  explicit Shapelib_index(const std::string& sbn)
  {
    SASetupDefaultHooks(&hooks_);
    handle_ = SBNOpenDiskTree(sbn.c_str(), &hooks_);
  }
  ~Shapelib_index()
  {
    if (handle_)
      SBNCloseDiskTree(handle_);
  }
  Shapelib_index(const Shapelib_index&) = delete;
  Shapelib_index& operator=(const Shapelib_index&) = delete;

  bool is_open() const { return handle_ != nullptr; }
  Ids search(const Box& q) const
  {
    double min[4] = {q[0], q[1], 0, 0};
    double max[4] = {q[2], q[3], 0, 0};
    int count = 0;
    int* found = SBNSearchDiskTree(handle_, min, max, &count);
    return ids_(found, count);
  }
  // shapelib counts a box that only touches the search box as a miss, where
  // Bin_index reports it; on whole cell units, overlapping the box grown by
  // one unit each way is the same as touching the box itself.
  Ids search_touching(const Bin_index::Search_box& b) const
  {
    int count = 0;
    int* found =
        SBNSearchDiskTreeInteger(handle_, b.xmin - 1, b.ymin - 1, b.xmax + 1, b.ymax + 1, &count);
    return ids_(found, count);
  }

private:
  static Ids ids_(int* found, int count)
  {
    Ids ids;
    for (int i = 0; i < count; ++i)
      ids.insert(found[i] + 1);
    SBNSearchFreeIds(found);
    return ids;
  }

  SAHooks hooks_;
  SBNSearchHandle handle_ = nullptr;
};

bool meets(const Box& a, const Box& b)
{
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

bool holds(const Ids& found, const Ids& needed)
{
  return std::includes(found.begin(), found.end(), needed.begin(), needed.end());
}
#endif

struct Index_case {
  const char* name;
  Box extent;
  std::vector<Box> boxes;
  std::vector<Box> queries;
  Index_options options;
};

// Both readers agree on the file, and every answer holds the exact one.
void expect_readers_agree(const Index_case& c)
{
#ifdef GAVLIN_TEST_HAVE_SHAPELIB
  Temp_dir dir;
  const std::string sbn = dir.file("a.sbn");
  write_spatial_index(sbn, dir.file("a.sbx"), c.extent.data(), c.boxes, c.options);
  Bin_index ours(sbn);
  Shapelib_index theirs(sbn);
  ASSERT_TRUE(theirs.is_open()) << c.name << ": shapelib does not read the written index";
  ASSERT_EQ(ours.shape_count(), static_cast<int>(c.boxes.size())) << c.name;
  ASSERT_EQ(ours.cell_count(), c.options.cell_count) << c.name;
  for (std::size_t q = 0; q < c.queries.size(); ++q) {
    const Box& box = c.queries[q];
    const Envelope query(box[0], box[1], box[2], box[3]);
    const auto found = ours.search(query);
    const Ids ours_ids(found.begin(), found.end());
    const Ids exact = brute_force(c.boxes, box);
    EXPECT_EQ(ours_ids.size(), found.size()) << c.name << ", query " << q << ": an id listed twice";
    EXPECT_TRUE(holds(ours_ids, exact))
        << c.name << ", query " << q << ": ours " << show(ours_ids) << "/ exact " << show(exact);
    const Ids theirs_coordinates = theirs.search(box);
    EXPECT_TRUE(holds(theirs_coordinates, exact))
        << c.name << ", query " << q << ": shapelib " << show(theirs_coordinates) << "/ exact "
        << show(exact);
    if (!meets(box, c.extent)) {
      EXPECT_TRUE(ours_ids.empty()) << c.name << ", query " << q;
      continue;
    }
    const Ids theirs_cells = theirs.search_touching(ours.search_box(query));
    EXPECT_EQ(ours_ids, theirs_cells) << c.name << ", query " << q << ": ours " << show(ours_ids)
                                      << "/ shapelib " << show(theirs_cells);
  }
#else
  (void)c;
  GTEST_SKIP() << "shapelib is not installed";
#endif
}

Index_options cells(int count, int per_record = 100)
{
  Index_options options;
  options.cell_count = count;
  options.per_record = per_record;
  return options;
}

TEST(Bin_index_shapelib, hand_made_sets_give_the_same_ids)
{
  const std::vector<Index_case> cases = {
      {"whole extent and outside",
       {0, 0, 100, 100},
       {{50, 50, 60, 60}, {0, 0, 1, 1}, {90, 0, 100, 10}},
       {{0, 0, 100, 100},
        {-5, -5, 200, 200},
        {101, 0, 120, 100},
        {-20, -20, -1, -1},
        {99, 9, 99, 9}},
       cells(3)},
      {"edge touches and bands across the extent",
       {0, 0, 100, 100},
       {{40, 0, 50, 100}, {0, 45, 100, 55}, {10, 10, 20, 20}},
       {{50, 60, 70, 70}, {-10, 48, 110, 52}, {45, -10, 46, 110}, {20, 20, 20, 20}},
       cells(3)},
      {"three cells split x at the middle",
       {0, 0, 255, 255},
       {{10, 10, 20, 20}, {200, 10, 250, 20}, {100, 100, 150, 150}},
       {{0, 0, 50, 255}, {130, 0, 255, 255}, {127, 0, 128, 255}},
       cells(3)},
      {"negative origin, one cell",
       {-10.5, -3, 20.25, 7},
       {{-10, 0, -5, 5}, {10, -2, 20, 6}, {0, 0, 0, 0}},
       {{-11, -4, -9, 1}, {-1, -1, 1, 1}, {19, 5, 30, 30}},
       cells(1)},
      {"one feature per record",
       {0, 0, 100, 100},
       {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}, {7, 7, 8, 8}, {90, 90, 99, 99}},
       {{0, 0, 5, 5}, {50, 50, 100, 100}, {2, 2, 3, 3}},
       cells(3, 1)},
  };
  for (const auto& c : cases)
    expect_readers_agree(c);
}

TEST(Bin_index_shapelib, generated_sets_give_the_same_ids)
{
  std::mt19937 random(1180);
  std::uniform_real_distribution<double> position(-20, 120);
  std::uniform_real_distribution<double> size(0, 15);
  // Shape counts with the deepest tree shapelib takes for them, and shallower.
  const std::vector<std::pair<int, int>> sets = {
      {400, 1}, {400, 3}, {400, 15}, {400, 63}, {5000, 1023}};
  for (const auto& set : sets) {
    for (const int per_record : {7, 100}) {
      Index_case c{"generated", {0, 0, 100, 100}, {}, {}, cells(set.second, per_record)};
      for (int i = 0; i < set.first; ++i) {
        const double x = std::min(99.0, std::max(0.0, position(random)));
        const double y = std::min(99.0, std::max(0.0, position(random)));
        c.boxes.push_back(
            {x, y, std::min(100.0, x + size(random)), std::min(100.0, y + size(random))});
      }
      for (int q = 0; q < 40; ++q) {
        const double x = position(random), y = position(random);
        c.queries.push_back({x, y, x + 3 * size(random), y + 3 * size(random)});
      }
      SCOPED_TRACE(testing::Message() << set.first << " shapes, " << set.second << " cells, "
                                      << per_record << " per record");
      expect_readers_agree(c);
    }
  }
}

} // namespace
