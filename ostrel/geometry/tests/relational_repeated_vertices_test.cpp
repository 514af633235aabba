// Lines and rings whose vertices repeat relate as they do without the
// repeats: data/repeated_vertex_cases.txt (made by
// tools/repeated_vertex_fixture_generator.cc out of
// data/repeated_vertex_pairs.txt) holds lines and polygons against lines,
// points and polygons, each with a vertex at the start, in the middle or at
// the end written 2 to 6 times, in both operand orders, with GEOS's matrix
// and predicates. A run of four or more at the start of a line once lost
// the line's first segment, or the whole line, before the graph was built.
#include "relate/relational_operations.h"
#include "relational_test_support.h"

#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using relational_test::answers;
using relational_test::parse;

TEST(Relational_repeated_vertices, relate_as_without_the_repeats)
{
  const auto rows = csv_fixture::read_rows("repeated_vertex_cases.txt", '\t', false);
  ASSERT_GT(rows.size(), 400u);
  const auto relate = Operator_relate::local();
  const auto op = Operator_intersects::local();
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    const std::string &matrix = row[2], &predicates = row[3];
    SCOPED_TRACE(row[0] + " | " + row[1] + " = " + matrix);
    const std::shared_ptr<Geometry> a = parse(row[0]), b = parse(row[1]);
    EXPECT_NO_THROW({
      char text[10] = "";
      Relational_operations::compute_matrix(*a, *b, nullptr, nullptr).to_text(text);
      EXPECT_EQ(std::string(text), matrix);
      EXPECT_TRUE(relate->execute(*a, *b, nullptr, matrix, nullptr));
      EXPECT_EQ(answers(*a, *b), predicates)
          << "equals disjoint intersects touches crosses within contains overlaps";
      op->accelerate_geometry(*a, nullptr, Acceleration_high);
      EXPECT_EQ(answers(*a, *b), predicates) << "accelerated";
    });
  }
}
