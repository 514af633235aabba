// The relation matrix: GEOS's matrix for a committed list of pairs (hand
// cases and random grid pairs of every dimension pairing) must hold, and
// every one-cell change of it must not; the string checks; the cases that
// turn on the tolerance, on segment and envelope inputs, and on which
// strings are handed to the named predicates.
#include "relate/relational_operations_matrix.h"
#include "relate/relational_operations.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geos_handles.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Matrix = Relational_operations_matrix;

namespace {

std::shared_ptr<Geom> wkt(const std::string& text)
{
  return Operator_import_from_WKT::local()->execute(0, Geom::enum_unknown, text, nullptr);
}

struct Reference_row {
  std::string a, b, matrix;
};

std::vector<Reference_row> reference_rows()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/relate_reference.tsv");
  std::vector<Reference_row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    rows.push_back({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  return rows;
}

// Whether a pattern holds for a computed matrix string (the rule GEOS's
// pattern test applies).
bool pattern_matches(const std::string& matrix, const std::string& pattern)
{
  for (std::size_t i = 0; i < 9; ++i) {
    const char p = pattern[i], m = matrix[i];
    if (p == '*')
      continue;
    if (p == 'T' ? m == 'F' : p != m)
      return false;
  }
  return true;
}

const std::shared_ptr<Spatial_reference> no_sr;

bool relate(const Geom& a, const Geom& b, const std::string& scl)
{
  return Matrix::relate(a, b, no_sr, scl, nullptr);
}

} // namespace

// Every GEOS matrix holds exactly: the matrix itself is true and each
// single cell changed to any other value is false. The strings the named
// predicates use agree with the matrix too.
TEST(Relational_operations_matrix, agrees_with_geos_matrices)
{
  const auto rows = reference_rows();
  ASSERT_GT(rows.size(), 200u);
  const char* patterns[] = {"T*F**FFF*", "FF*FF****", "F***T****", "F**T*****",
                            "FT*******", "T*****T**", "0********", "T*****FF*",
                            "1*T***T**", "T*T***T**", "T*****F**", "F********"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a + " / " + row.b + " = " + row.matrix);
    const auto a = wkt(row.a), b = wkt(row.b);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(relate(*a, *b, row.matrix));
    for (std::size_t cell = 0; cell < 9; ++cell)
      for (char v : std::string("F012")) {
        if (v == row.matrix[cell])
          continue;
        std::string changed = row.matrix;
        changed[cell] = v;
        EXPECT_FALSE(relate(*a, *b, changed)) << changed;
      }
    for (const char* p : patterns)
      EXPECT_EQ(relate(*a, *b, p), pattern_matches(row.matrix, p)) << p;
  }
}

TEST(Relational_operations_matrix, rejects_malformed_strings)
{
  const Point p(0, 0);
  for (const char* bad : {"********", "**********", "T*F**FX**", "", "t********"})
    EXPECT_THROW(relate(p, p, bad), Common::Invalid_call_exception) << bad;
}

// Nine asterisks hold for every pairing, and for segments and envelopes,
// which are related as the polyline, point or polygon they stand for.
TEST(Relational_operations_matrix, every_pairing_accepts_nine_asterisks)
{
  const std::vector<std::shared_ptr<Geom>> all = {wkt("POINT (1 1)"),
                                                  wkt("MULTIPOINT ((1 1), (3 3))"),
                                                  wkt("LINESTRING (0 0, 4 4)"),
                                                  wkt("POLYGON ((0 0, 0 4, 4 4, 4 0, 0 0))"),
                                                  std::make_shared<Line>(0, 0, 4, 4),
                                                  std::make_shared<Envelope>(0, 0, 4, 4)};
  for (const auto& a : all)
    for (const auto& b : all)
      EXPECT_TRUE(relate(*a, *b, "*********"))
          << a->get_geometry_type() << " " << b->get_geometry_type();
}

TEST(Relational_operations_matrix, segments_and_thin_envelopes_relate_as_lines)
{
  const auto crossing = wkt("LINESTRING (5 -5, 5 5)");
  // A segment is its one-path polyline; an envelope of no height is its
  // diagonal, of no size its centre, otherwise its rectangle.
  EXPECT_TRUE(relate(Line(0, 0, 10, 0), *crossing, "0F1FF0102"));
  EXPECT_TRUE(relate(Envelope(0, 0, 10, 0), *crossing, "0F1FF0102"));
  EXPECT_TRUE(relate(Envelope(5, 2, 5, 2), *crossing, "0FFFFF102"));
  EXPECT_TRUE(relate(Envelope(0, -1, 10, 1), *crossing, "1F20F1102"));
}

// Tolerance decides whether points coincide.
// A line all of whose paths have zero length is only its points: no
// one-dimensional part (the point's exterior used to meet it in a line) and
// no boundary. GEOS answers the pairs with points (relate_reference.tsv)
// but calls such a line disjoint from lines and areas it lies on, and
// leaves such paths of a multi-line out against lines and areas, so these
// are written out here.
TEST(Relational_operations_matrix, zero_length_lines_are_their_points)
{
  const struct {
    const char *a, *b, *matrix;
  } cases[] = {
      {"LINESTRING (110 200, 110 200)", "LINESTRING (100 200, 120 200)", "0FFFFF102"},
      {"LINESTRING (100 200, 100 200)", "LINESTRING (100 200, 120 200)", "F0FFFF102"},
      {"LINESTRING (110 200, 110 200)", "LINESTRING (110 200, 110 200, 110 200)", "0FFFFFFF2"},
      {"LINESTRING (5 5, 5 5)", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))", "0FFFFF212"},
      {"LINESTRING (0 5, 0 5)", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))", "F0FFFF212"},
      {"MULTILINESTRING ((50 5, 50 5), (60 5, 60 5))", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))",
       "FF0FFF212"},
      // Beside paths of some length, such a path is a point of the line's
      // interior, where the rest of the line does not cover it.
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "POLYGON ((15 15, 15 25, 25 25, 25 15, 15 15))", "0F1FF0212"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "POLYGON ((20 15, 20 25, 25 25, 25 15, 20 15))", "F01FF0212"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "POLYGON ((-5 -5, -5 5, 15 5, 15 -5, -5 -5))", "1F00FF212"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "POLYGON ((-5 -5, -5 25, 25 25, 25 -5, -5 -5))", "1FF0FF212"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "LINESTRING (15 15, 25 25)", "0F1FF0102"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "LINESTRING (20 20, 30 30)", "F01FF0102"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "LINESTRING (0 0, 10 0)", "1F0F0FFF2"},
      {"MULTILINESTRING ((0 0, 10 0), (5 0, 5 0))", "LINESTRING (0 0, 10 0)", "1FFF0FFF2"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))", "1FFF0FFF2"},
      {"MULTILINESTRING ((0 0, 10 0), (20 20, 20 20))",
       "MULTILINESTRING ((0 0, 10 0), (30 30, 30 30))", "1F0F0F0F2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const auto a = wkt(c.a), b = wkt(c.b);
    EXPECT_TRUE(relate(*a, *b, c.matrix));
    EXPECT_TRUE(relate(*b, *a, Matrix::get_transpose_matrix_(c.matrix)));
    // Named patterns go to the predicates, which must read the line alike.
    EXPECT_EQ(relate(*a, *b, "T*****FF*"),
              c.matrix[0] != 'F' && c.matrix[6] == 'F' && c.matrix[7] == 'F');
  }
}

TEST(Relational_operations_matrix, points_coincide_within_the_tolerance)
{
  const Point a(0, 0), half(0.05, 0), twice(0.2, 0);
  EXPECT_TRUE(Matrix::point_relate_point_(a, half, 0.1, "0FFFFFFF2", nullptr));
  EXPECT_TRUE(Matrix::point_relate_point_(a, twice, 0.1, "FF0FFF0F2", nullptr));
  const Multi_point both = [] {
    Multi_point m;
    m.add(0.05, 0);
    m.add(5, 5);
    return m;
  }();
  EXPECT_TRUE(Matrix::multi_point_relate_point_(both, a, 0.1, "0F0FFFFF2", nullptr));
}

// Strings are handed to the named predicates only where they mean exactly
// that predicate for the two dimensions.
TEST(Relational_operations_matrix, named_strings_for_the_dimensions)
{
  struct Case {
    const char* scl;
    int dim_a, dim_b, relation;
  } cases[] = {
      {"T*F**FFF*", 0, 2, Matrix::relation_equals},
      {"T*F**FFF*", 1, 1, Matrix::relation_equals},
      {"FF*FF****", 1, 0, Matrix::relation_disjoint},
      {"F***T****", 2, 2, Matrix::relation_touches},
      {"F***T****", 1, 1, Matrix::relation_none},
      {"F***T****", 2, 1, Matrix::relation_none},
      {"F**T*****", 1, 0, Matrix::relation_touches},
      {"F**T*****", 2, 0, Matrix::relation_touches},
      {"F**T*****", 0, 1, Matrix::relation_none},
      {"F**T*****", 0, 0, Matrix::relation_none},
      {"FT*******", 2, 2, Matrix::relation_none},
      {"T*****T**", 2, 1, Matrix::relation_crosses},
      {"T*****T**", 1, 1, Matrix::relation_none},
      {"0********", 1, 1, Matrix::relation_crosses},
      {"T*****FF*", 0, 0, Matrix::relation_contains},
      {"1*T***T**", 1, 1, Matrix::relation_overlaps},
      {"T*T***T**", 2, 2, Matrix::relation_overlaps},
      {"T*T***T**", 1, 1, Matrix::relation_none},
      {"T*T***T**", 2, 1, Matrix::relation_none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Matrix::get_predefined_relation_(c.scl, c.dim_a, c.dim_b), c.relation)
        << c.scl << " " << c.dim_a << c.dim_b;

  // A line ending in another's interior: touches holds, but its boundaries
  // do not meet, so "F***T****" is false and must not reach the predicate.
  static int calls;
  static int last_relation;
  calls = 0;
  const Matrix::Predefined_relation_fn spy = [](const Geom&, const Geom&,
                                                const std::shared_ptr<Spatial_reference>&,
                                                int relation, Progress_tracker*) {
    ++calls;
    last_relation = relation;
    return true;
  };
  const auto a = wkt("LINESTRING (5 0, 5 5)"), b = wkt("LINESTRING (0 0, 10 0)");
  EXPECT_FALSE(Matrix::relate(*a, *b, no_sr, "F***T****", nullptr, spy));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Matrix::relate(*a, *b, no_sr, "T*F**FFF*", nullptr, spy));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last_relation, Matrix::relation_equals);
  EXPECT_TRUE(Matrix::get_transpose_matrix_("012TF*012") == "0T01F12*2");
}

#if GAVLIN_HAVE_GEOS
// Pairs that the matrix answers from one sweep over the boundaries, without
// the topology graph: boundaries apart (each ring or path inside or outside
// the other, holes included) and boundaries crossing cleanly, alone or with
// a shared stretch that still needs the graph for BB. The full matrix, the
// relate string and every predicate must agree with GEOS, both ways round.
TEST(Relational_operations_matrix, graph_free_answers_agree_with_geos)
{
  const char* square = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))";
  const char* holed = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (3 3, 7 3, 7 7, 3 7, 3 3))";
  const std::pair<const char*, const char*> pairs[] = {
      {square, "POLYGON ((4 4, 6 4, 6 6, 4 6, 4 4))"},
      {holed, "POLYGON ((4 4, 6 4, 6 6, 4 6, 4 4))"},
      {holed, "POLYGON ((2 2, 8 2, 8 8, 2 8, 2 2))"},
      {holed, "POLYGON ((-1 -1, 11 -1, 11 11, -1 11, -1 -1), (4 4, 6 4, 6 6, 4 6, 4 4))"},
      {"POLYGON ((0 0, 10 0, 10 2, 2 2, 2 10, 0 10, 0 0))", "POLYGON ((4 4, 8 4, 8 8, 4 8, 4 4))"},
      {square, "MULTIPOLYGON (((1 1, 2 1, 2 2, 1 2, 1 1)), ((20 20, 21 20, 21 21, 20 21, 20 20)))"},
      {holed, "LINESTRING (4 4, 6 6)"},
      {holed, "LINESTRING (1 1, 2 2)"},
      {holed, "MULTILINESTRING ((1 1, 2 2), (4 4, 6 5), (12 12, 13 13))"},
      {square, "LINESTRING (1 1, 2 1, 2 2, 1 1)"},
      {square, "MULTILINESTRING ((1 1, 2 2), (2 2, 3 1))"},
      {"LINESTRING (0 0, 10 0, 10 10)", "LINESTRING (2 2, 8 2)"},
      {square, "POLYGON ((5 5, 15 5, 15 15, 5 15, 5 5))"},
      {square, "POLYGON ((3 10, 6 10, 6 12, 15 12, 15 5, 8 5, 3 10))"},
      {square, "POLYGON ((12 -1, 13 -1, 13 11, 12 11, 12 -1))"},
  };
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  const std::vector<std::shared_ptr<Operator_simple_relation>> predicates = {
      Operator_equals::local(),  Operator_disjoint::local(), Operator_touches::local(),
      Operator_crosses::local(), Operator_within::local(),   Operator_contains::local(),
      Operator_overlaps::local()};
  using Geos_predicate = char (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
  const Geos_predicate geos_predicates[] = {GEOSEquals_r,  GEOSDisjoint_r, GEOSTouches_r,
                                            GEOSCrosses_r, GEOSWithin_r,   GEOSContains_r,
                                            GEOSOverlaps_r};
  for (const auto& [first, second] : pairs)
    for (bool swapped : {false, true}) {
      const char* ta = swapped ? second : first;
      const char* tb = swapped ? first : second;
      SCOPED_TRACE(std::string(ta) + " / " + tb);
      Geos_geometry ga{geos.h, GEOSWKTReader_read_r(geos.h, reader, ta)};
      Geos_geometry gb{geos.h, GEOSWKTReader_read_r(geos.h, reader, tb)};
      char* expected = GEOSRelate_r(geos.h, ga.g, gb.g);
      const std::string matrix = expected;
      GEOSFree_r(geos.h, expected);
      const auto a = wkt(ta), b = wkt(tb);
      char text[10];
      Relational_operations::compute_matrix(*a, *b, no_sr, nullptr).to_text(text);
      EXPECT_EQ(text, matrix);
      EXPECT_TRUE(relate(*a, *b, matrix));
      for (std::size_t i = 0; i < predicates.size(); ++i)
        EXPECT_EQ(predicates[i]->execute(*a, *b, no_sr, nullptr),
                  geos_predicates[i](geos.h, ga.g, gb.g) == 1)
            << "predicate " << i;
    }
  GEOSWKTReader_destroy_r(geos.h, reader);
}
#endif
