// Every current equation-based transformation of the built-in tables, asked
// for by its code, is that transformation: it carries the code asked for and
// converts five points of its area of use, both ways, as PROJ does with the
// registry's record (tests/data/builtin_transformations_reference.csv,
// tools/gen_transformation_fixtures.py).
#include "../database/db_test_support.h"
#include "../math/csv_fixture.h"
#include "internal/geographic_transformation.h"
#include "pe/pe_transform.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Point_case {
  int direction;
  double in[2], out[2];
};

std::map<int, std::vector<Point_case>> reference(const char *file = "builtin_transformations_reference.csv") {
  const pe_test::Csv_table t = pe_test::read_csv(file);
  std::map<int, std::vector<Point_case>> by_code;
  for (const auto &r : t.rows) {
    Point_case c{std::stoi(r[1]), {std::stod(r[2]), std::stod(r[3])}, {std::stod(r[4]), std::stod(r[5])}};
    by_code[std::stoi(r[0])].push_back(c);
  }
  return by_code;
}

class Builtin_transformations : public CleanStack {};

// Coordinates are in each system's angular unit (degrees, or grads for
// the Paris systems): 1e-9 of either is under 0.1 mm.
constexpr double kTolerance = 1e-9;

// The largest difference, in the systems' angular unit, between the code's
// object and the reference points; NaN when the code has no object, answers
// with another code or loses a point.
double worst_difference(int code, const std::vector<Point_case> &points) {
  pe_geogtran_t *t = pe_factory_geogtran(code);
  if (t == nullptr) return std::nan("");
  bool ok = pe_object_code(t) == code;
  double worst = 0.0;
  for (const Point_case &p : points) {
    double xy[1][2] = {{p.in[0], p.in[1]}};
    ok = pe_geog_to_geog(t, 1, xy, nullptr, p.direction) == 1 && ok;
    double dlon = std::remainder(xy[0][0] - p.out[0], 360.0);
    worst = std::fmax(worst, std::fmax(std::fabs(dlon), std::fabs(xy[0][1] - p.out[1])));
  }
  pe_geogtran_del(t);
  return ok ? worst : std::nan("");
}

TEST_F(Builtin_transformations, each_code_converts_as_its_registry_record) {
  const auto cases = reference();
  ASSERT_GT(cases.size(), 1000u);
  std::string failures;
  int agreeing = 0;
  for (const auto &[code, points] : cases) {
    const double worst = worst_difference(code, points);
    if (worst <= kTolerance) {
      ++agreeing;
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, " %d(%.1e)", code, worst);
      failures += buf;
    }
  }
  EXPECT_EQ(failures, "") << agreeing << " of " << cases.size() << " agree";
}

// The Molodensky-Badekas codes, coordinate-frame (9636) and position-vector
// (1063), rotate about their registry's evaluation point; a few of each,
// with PROJ's molobadekas as the reference (6889 is the position-vector one).
TEST_F(Builtin_transformations, molodensky_badekas_codes_rotate_about_their_evaluation_point) {
  const auto cases = reference();
  for (int code : {1066, 4068, 4829, 5189, 5483, 7697, 15730, 6889}) {
    ASSERT_EQ(cases.count(code), 1u) << code;
    EXPECT_LE(worst_difference(code, cases.at(code)), kTolerance) << code;
    pe_geogtran_t *t = pe_factory_geogtran(code);
    ASSERT_NE(t, nullptr) << code;
    char method[80] = "";
    pe_object_name(pe_geogtran_method(t), method);
    EXPECT_STREQ(method, "Molodensky_Badekas") << code;
    pe_geogtran_del(t);
  }
}

// The engine's Position_Vector (and its position-vector Molodensky-Badekas)
// is Coordinate_Frame with the three angles negated: R3(-rz) R2(-ry) R1(-rx).
// PROJ's own position-vector form is the transpose of the coordinate-frame
// matrix, R1(-rx) R2(-ry) R3(-rz) (tests/data/position_vector_reference.csv).
// The two differ only by products of the angles, which the engine keeps: up
// to kPositionVectorKept degrees on the codes with the largest rotations,
// nothing a degree's 1e-9 sees on most.
constexpr double kPositionVectorKept = 3.2e-6;

TEST_F(Builtin_transformations, position_vector_codes_keep_a_second_order_difference_from_proj_own_form) {
  const auto cases = reference("position_vector_reference.csv");
  ASSERT_GT(cases.size(), 100u);
  std::string failures;
  double largest = 0.0;
  int differing = 0;
  for (const auto &[code, points] : cases) {
    const double worst = worst_difference(code, points);
    if (!(worst <= kPositionVectorKept)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " %d(%.1e)", code, worst);
      failures += buf;
    }
    largest = std::fmax(largest, worst);
    differing += worst > kTolerance;
  }
  EXPECT_EQ(failures, "");
  // The difference is real: a reference written in the engine's own form
  // would show none.
  EXPECT_GT(largest, 1e-6);
  std::printf("position vector: %d of %zu codes differ by more than %.0e, at most %.2e\n", differing,
              cases.size(), kTolerance, largest);
}

// The registry's longitude rotations whose offset is not the difference of
// the two prime meridians, or whose systems lie on two datums: each adds
// the registry's offset (target longitude = source longitude + offset).
TEST_F(Builtin_transformations, longitude_rotations_add_the_registry_offset) {
  const auto cases = reference();
  struct Row {
    int code;
    double offset;  // degrees
    double unit;    // degrees per unit of the source system
  } rows[] = {
      {5133, 10.405 / 3600, 1.0},
      {5134, 10.405 / 3600, 1.0},
      {3913, -17.662783333333334, 1.0},
      {1764, 2.3372083333333333, 0.9},  // NTF (Paris) is in grads
  };
  for (const Row &r : rows) {
    ASSERT_EQ(cases.count(r.code), 1u) << r.code;
    pe_geogtran_t *t = pe_factory_geogtran(r.code);
    ASSERT_NE(t, nullptr) << r.code;
    for (const Point_case &p : cases.at(r.code)) {
      if (p.direction != 0) continue;
      double xy[1][2] = {{p.in[0], p.in[1]}};
      ASSERT_EQ(pe_geog_to_geog(t, 1, xy, nullptr, 0), 1) << r.code;
      EXPECT_NEAR(xy[0][0], p.in[0] * r.unit + r.offset, 1e-9) << r.code;
      EXPECT_NEAR(xy[0][1], p.in[1] * r.unit, 1e-9) << r.code;
    }
    pe_geogtran_del(t);
  }
}

// A supersession keeps the superseded current code on its own record; a
// deprecated code still answers with its replacement.
TEST_F(Builtin_transformations, code_changes_only_for_deprecated_codes) {
  struct Row {
    int asked, answered;
    const char *name;
  } rows[] = {
      {1108, 1108, "AGD_1966_To_WGS_1984"},
      {1646, 1646, ""},
      {1559, 1593, ""},
  };
  for (const Row &r : rows) {
    pe_geogtran_t *t = pe_factory_geogtran(r.asked);
    ASSERT_NE(t, nullptr) << r.asked;
    EXPECT_EQ(pe_object_code(t), r.answered) << r.asked;
    if (*r.name) {
      char name[80] = "";
      pe_object_name(t, name);
      EXPECT_STREQ(name, r.name);
    }
    pe_geogtran_del(t);
  }
}

}  // namespace
