// The eight predicates and the intersection matrix against GEOS, from
// data/predicate_cases.txt (made by tools/predicate_fixture_generator.cc out of
// data/predicate_pairs.txt and seeded random pairs): every predicate must give
// GEOS's answer, with plain and with accelerated operands.
#include "relate/relational_operations.h"
#include "relational_test_support.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wkt.h"

#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using relational_test::answers;
using relational_test::parse;

namespace {

struct Relate_case {
  std::string a, b, matrix, predicates;
};

std::vector<Relate_case> read_cases()
{
  std::vector<Relate_case> cases;
  for (const auto& cells : csv_fixture::read_rows("predicate_cases.txt", '\t', false))
    if (cells.size() == 4)
      cases.push_back({cells[0], cells[1], cells[2], cells[3]});
  return cases;
}

} // namespace

TEST(Relational_predicates, match_geos_plain_and_accelerated)
{
  const std::vector<Relate_case> cases = read_cases();
  ASSERT_GT(cases.size(), 300u);
  const auto op = Operator_intersects::local();
  for (const Relate_case& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    const std::shared_ptr<Geometry> a = parse(c.a), b = parse(c.b);
    // A throw names its pair instead of ending the whole table.
    EXPECT_NO_THROW({
      EXPECT_EQ(answers(*a, *b), c.predicates)
          << "equals disjoint intersects touches crosses within contains overlaps";
      op->accelerate_geometry(*a, nullptr, Acceleration_medium);
      op->accelerate_geometry(*b, nullptr, Acceleration_high);
      EXPECT_EQ(answers(*a, *b), c.predicates) << "accelerated";
    });
  }
}

TEST(Relational_predicates, relate_accepts_geos_matrix_and_refuses_a_changed_cell)
{
  const auto relate = Operator_relate::local();
  for (const Relate_case& c : read_cases()) {
    SCOPED_TRACE(c.a + " | " + c.b);
    const std::shared_ptr<Geometry> a = parse(c.a), b = parse(c.b);
    EXPECT_NO_THROW({
      EXPECT_TRUE(relate->execute(*a, *b, nullptr, c.matrix, nullptr)) << c.matrix;
      // The interior-interior cell said the other way round.
      std::string changed = c.matrix;
      changed[0] = changed[0] == 'F' ? 'T' : 'F';
      EXPECT_FALSE(relate->execute(*a, *b, nullptr, changed, nullptr)) << changed;
      // Named relations' patterns go through the predicates.
      EXPECT_EQ(relate->execute(*a, *b, nullptr, "T*F**FFF*", nullptr), c.predicates[0] == '1')
          << "equals";
    });
  }
}

TEST(Relational_predicates, intersection_matrix_matches_geos)
{
  for (const Relate_case& c : read_cases()) {
    SCOPED_TRACE(c.a + " | " + c.b);
    char text[10] = "";
    EXPECT_NO_THROW(
        Relational_operations::compute_matrix(*parse(c.a), *parse(c.b), nullptr, nullptr)
            .to_text(text));
    EXPECT_EQ(std::string(text), c.matrix);
  }
}
