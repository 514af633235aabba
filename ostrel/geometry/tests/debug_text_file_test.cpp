// Debug text files of multipaths: what is written, and what reads back.
#include "geometry/geometry_exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"
#include "path_vertices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Multipaths are written to debug text files and the text is checked line by line, then such files
// are loaded into other geometries and compared with their sources. Saving and loading are reached
// through the implementation object behind each multipath. The last test writes its input by hand,
// to feed the loader text that is overlong or lacks the data mark. Loading replaces what the
// target held, even when it fails.
Multi_path_impl& impl(Multi_path& mp)
{
  return static_cast<Multi_path_impl&>(*mp.get_impl_());
}

// A file name of this process's own, removed at the end of the test.
struct Temp_file {
  // Process id and test name together keep parallel runs from sharing a file; saves within one
  // test reuse the same name.
  std::string name = "/tmp/gavlin_debug_text_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  // Runs also when a failed ASSERT returns from the test early.
  ~Temp_file() { std::remove(name.c_str()); }
};

std::vector<std::string> lines_of(const std::string& name)
{
  // A file that cannot be opened yields an empty list, so the comparisons fail instead of
  // crashing.
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  return lines;
}

} // namespace

TEST(Debug_text_file, written_line_by_line)
{
  Temp_file file;
  Polyline p;
  p.add_attribute(Vertex_description::enum_id);
  const Point_2D a[] = {{0, 0}, {3, 4}};
  p.add_path(a, 2, true);
  // Only vertex 1 gets an id. Vertex 0 shows the default 0, hence the ID range 0 to 7 below.
  p.set_attribute(Vertex_description::enum_id, 1, 0, 7);
  impl(p).save_to_text_file_dbg(file.name.c_str());
  const std::string z22 = "0.0000000000000000000000";
  const std::vector<std::string> expected = {
      "*POLYLINE",
      "*Native Output",
      "*area: " + z22,
      "*length: 5.0000000000000000000000",
      "*Point count: 2",
      "*Path count: 1",
      "*query_envelope(Envelope): ",
      "*\tXminmax: " + z22 + " 3.0000000000000000000000",
      "*\tYminmax: " + z22 + " 4.0000000000000000000000",
      "*\tID: ",
      "\t" + z22 + "  7.0000000000000000000000",
      "",
      "***DATA***",
      "*Path Index: 0  Path Size: 2  Open",
      "*Path area: " + z22,
      "*Path length: 5.0000000000000000000000",
      z22 + "  " + z22 + "  0\t\t#0",
      "3.0000000000000000000000  4.0000000000000000000000  7\t\t#1",
  };
  EXPECT_EQ(lines_of(file.name), expected);

  Polygon empty;
  impl(empty).save_to_text_file_dbg(file.name.c_str());
  const auto lines = lines_of(file.name);
  // The first save left 18 lines under this name, so nine also shows that saving replaces the
  // file.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "*polygon");
  EXPECT_THROW(impl(empty).save_to_text_file_dbg(nullptr), Common::Invalid_argument_exception);
}

TEST(Debug_text_file, read_back_with_the_closed_marks)
{
  Temp_file file;
  // A polyline with a closed and an open path: the closed mark once got
  // lost at the measure lines after "Closed".
  Polyline p;
  const Point_2D a[] = {{0, 0}, {1, 0}, {1, 1}};
  const Point_2D b[] = {{5, 5}, {6, 6}};
  p.add_path(a, 3, true);
  p.add_path(b, 2, true);
  impl(p).close_path_with_line(0);
  impl(p).save_to_text_file_dbg(file.name.c_str());
  Polyline back;
  back.add_path(b, 2, true); // emptied first
  impl(back).load_from_text_file_dbg(file.name.c_str());
  // This compares coordinates only, so the path count and closed marks need their own checks.
  EXPECT_EQ(vertices(back), vertices(p));
  ASSERT_EQ(back.get_path_count(), 2);
  EXPECT_TRUE(back.is_closed_path(0));
  EXPECT_FALSE(back.is_closed_path(1));

  Polygon g;
  const Point_2D outer[] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  const Point_2D hole[] = {{1, 1}, {2, 1}, {2, 2}};
  g.add_path(outer, 4, true);
  g.add_path(hole, 3, true);
  impl(g).save_to_text_file_dbg(file.name.c_str());
  Polygon g2;
  impl(g2).load_from_text_file_dbg(file.name.c_str());
  EXPECT_TRUE(g2.equals(g));

  EXPECT_THROW(impl(g2).load_from_text_file_dbg(nullptr), Common::Invalid_argument_exception);
  // Unlike a null name, a missing file does not throw; g2 held two rings and ends up empty.
  impl(g2).load_from_text_file_dbg("/nonexistent/dir/file.txt");
  EXPECT_TRUE(g2.is_empty());
}

TEST(Debug_text_file, long_lines_are_one_line_and_data_is_required)
{
  Temp_file file;
  {
    // The inner scope closes the stream, so the text is on disk before loading.
    std::ofstream out(file.name);
    out << "*polygon\n***DATA***\n*Path Index: 0  Path Size: 3  Closed\n0  0\n";
    // A vertex line padded past 2048 characters, with a number after the
    // cut that must not be read as a line of its own.
    out << "0  5" << std::string(3000, ' ') << "99  99\n";
    out << "5  0\n";
  }
  Polyline p;
  impl(p).load_from_text_file_dbg(file.name.c_str());
  EXPECT_EQ(vertices(p), (std::vector<Point_2D>{{0, 0}, {0, 5}, {5, 0}}));
  EXPECT_TRUE(p.is_closed_path(0));
  {
    std::ofstream out(file.name);
    out << "*polygon\n0  0\n1  1\n";
  }
  // Without the ***DATA*** line the load throws, and the three vertices from the previous load are
  // gone too.
  EXPECT_THROW(impl(p).load_from_text_file_dbg(file.name.c_str()),
               Common::Invalid_argument_exception);
  EXPECT_TRUE(p.is_empty());
}
