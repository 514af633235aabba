// Shape file sets come from users: truncated and mutated files of every
// kind in a set must either read or fail with an exception, never read
// outside what they hold (AddressSanitizer watches) and never hang.
#include "data_sources/shape_file.h"

#include "data_sources/bin_index.h"
#include "shape_set_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Constraint;
using Wexo_ostrel::Data_sources::Shape_file::Shape_file;
using Wexo_ostrel::Geodatabase::Row_value;
using Wexo_ostrel::Geometry::Envelope;

// Builds eight rows along the diagonal, so row 2 is the box from (10, 10) to (14, 16). Row 3 has a
// null shape, to put a record without coordinates among the others.
Set seed_set()
{
  Set set;
  set.shape_type = 5;
  set.extent[2] = set.extent[3] = 40;
  for (int i = 0; i < 8; ++i) {
    const double x = 5.0 * i;
    set.shapes.push_back(i == 3 ? null_shape() : box_polygon(x, x, x + 4, x + 6));
    // The date text runs from 20130410 to 20130417, a real day for every row.
    set.rows.push_back(
        {"n" + std::to_string(i), std::to_string(i), "2013041" + std::to_string(i), "1.5", "T"});
  }
  set.fields = {{"NAME", 'C', 5, 0},
                {"NUM", 'N', 4, 0},
                {"DAY", 'D', 8, 0},
                {"REAL", 'F', 14, 4},
                {"FLAG", 'L', 1, 0}};
  return set;
}

// Reads everything the set offers; false when it did not open.
bool read_everything(const std::string& shp)
{
  Shape_file file;
  if (!file.open(shp))
    return false;
  // Starts at -1 and ends at the row count itself, so one row number beyond each end is asked for
  // too. Fields and geometry have their own try blocks: a failure in one must not skip the other.
  for (int row = -1; row <= file.get_row_count(); ++row) {
    try {
      file.get_field_values_vector(row);
    } catch (const std::exception&) {
    }
    try {
      file.get_geometry(row);
    } catch (const std::exception&) {
    }
  }
  // Neither open nor describe is called inside a try block, so an exception from either leaves
  // this function and fails the test.
  file.describe();
  // The last query is a strip from y 18 to 19 that meets only box 3 (y 15 to 21), the row whose
  // shape is null.
  for (const Envelope& query :
       {Envelope(0, 0, 40, 40), Envelope(3, 3, 12, 12), Envelope(-5, 18, 50, 19)}) {
    try {
      const std::vector<std::pair<Row_value, Constraint>> constraints = {
          {Row_value(
               std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(std::make_shared<Envelope>(query))),
           Constraint::equal}};
      // Whatever a damaged index holds, the rows it names must exist in the set, since callers use
      // them to read records.
      for (const int row : file.search_index(1, constraints))
        EXPECT_TRUE(row >= 0 && row < file.get_row_count()) << row;
    } catch (const std::exception&) {
    }
  }
  return true;
}

TEST(Shape_file_fuzz, truncated_and_mutated_files_read_or_fail_cleanly)
{
  Temp_dir dir;
  const Set set = seed_set();
  write_set(dir.file("seed"), set);
  std::vector<std::array<double, 4>> boxes;
  for (int i = 0; i < 8; ++i)
    boxes.push_back({5.0 * i, 5.0 * i, 5.0 * i + 4, 5.0 * i + 6});
  write_spatial_index(dir.file("seed.sbn"), dir.file("seed.sbx"), set.extent, boxes,
                      Index_options{7, 3, true});
  // The undamaged set must open, or the cases below could pass merely because nothing ever opens.
  ASSERT_TRUE(read_everything(dir.file("seed.shp")));

  // A fixed seed gives the same mutations on every run, so a failure can be repeated.
  std::mt19937 random(2026);
  for (const char* extension : {"shp", "shx", "dbf", "sbn", "sbx"}) {
    const Bytes original = read_file(dir.file(std::string("seed.") + extension));
    // Restores all five files before each case, so that only the file under test is damaged and no
    // earlier damage remains.
    const auto reset = [&] {
      for (const char* e : {"shp", "shx", "dbf", "sbn", "sbx"})
        write_file(dir.file(std::string("case.") + e),
                   read_file(dir.file(std::string("seed.") + e)));
    };
    // The step grows with the length: every length up to 16 is tried, then 18, 20 and so on, which
    // keeps the cuts dense near the start of the file.
    for (std::size_t length = 0; length < original.size(); length += 1 + length / 16) {
      reset();
      write_file(dir.file(std::string("case.") + extension),
                 Bytes(original.begin(), original.begin() + length));
      read_everything(dir.file("case.shp"));
    }
    for (int round = 0; round < 150; ++round) {
      reset();
      Bytes mutated = original;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < changes; ++k) {
        // Positions may repeat, and a chosen value may equal the byte already there, so a round
        // can change fewer bytes than it counts.
        const std::size_t at = random() % mutated.size();
        // Header words and lengths matter most: set whole bytes to extremes.
        const unsigned char values[] = {0x00, 0xff, 0x7f, 0x80,
                                        static_cast<unsigned char>(random())};
        mutated[at] = values[random() % 5];
      }
      write_file(dir.file(std::string("case.") + extension), mutated);
      read_everything(dir.file("case.shp"));
    }
  }
}

} // namespace
