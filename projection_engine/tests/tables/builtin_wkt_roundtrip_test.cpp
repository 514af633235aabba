// The WKT of every built-in geographic and projected system must read back
// into an equal object that writes the same text again. The reader snaps
// spheroid numbers to the spheroid validation list, so a built-in table and
// that list holding different numbers for one spheroid shows up here as a
// changed inverse flattening.
#include "../database/db_test_support.h"
#include "../support/pe_owner.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"
#include "pe/pe_text.h"
#include "tables/builtin_tables.h"

#include <string>
#include <vector>

namespace {

struct Round_trip_failure {
  int code;
  std::string first;
  std::string second;
};

class BuiltinWktRoundTrip : public CleanStack, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltinWktRoundTrip, EverySystemWritesBackTheSameText) {
  const int type = GetParam();
  pe_database_init(nullptr, 0);
  const int id = pe_database_id(0);
  const int n = pe_database_count(id, nullptr, type, 1);
  ASSERT_GT(n, 0);
  std::vector<Round_trip_failure> failures;
  int checked = 0;
  for (int i = 0; i < n; ++i) {
    pe_test::Owner own;  // frees this record's objects before the next
    pe_db_rec_t rec;
    ASSERT_EQ(pe_database_index(id, type, 1, i, &rec), 0);
    void *made = own(pe_factory_by_type(type, rec.data.words[0]));
    ASSERT_NE(made, nullptr) << rec.data.words[0];
    char first[PE_BUFFER_MAX * 2] = "";
    ASSERT_EQ(pe_object_to_string_len(made, 0, sizeof first, first), 0) << rec.data.words[0];
    ASSERT_NE(first[0], '\0') << rec.data.words[0];
    void *read = own(pe_object_from_string_by_type(type, first));
    char second[PE_BUFFER_MAX * 2] = "";
    if (read) pe_object_to_string_len(read, 0, sizeof second, second);
    if (!read || !pe_object_eq(made, read) || std::string(first) != second)
      failures.push_back({rec.data.words[0], first, second});
    ++checked;
  }
  EXPECT_EQ(checked, n);
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << n << " differ; first " << failures[0].code
                                << ":\n  " << failures[0].first << "\n  " << failures[0].second;
}

// A spheroid of the built-in table that has a row of the validation list
// holds that row's numbers exactly: otherwise the reader would snap it to
// other numbers than the ones it was written with.
TEST(BuiltinSpheroids, HoldTheNumbersOfTheirValidationRow) {
  const auto *rows = static_cast<const pe_db_builtin_spheroid_row_t *>(pe_obj_spheroid_data_tbl.rows);
  int shared = 0;
  for (int i = 0; i < pe_obj_spheroid_data_tbl.count; ++i) {
    for (int j = 0; j < pe_spheroid_tbl_cnt; ++j) {
      if (pe_strcmp_ci(rows[i].name, pe_spheroid_tbl[j].name) != 0) continue;
      ++shared;
      EXPECT_EQ(rows[i].axis, pe_spheroid_tbl[j].axis) << rows[i].name;
      EXPECT_EQ(rows[i].flattening, pe_spheroid_tbl[j].flattening) << rows[i].name;
    }
  }
  EXPECT_GT(shared, 40);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuiltinWktRoundTrip, ::testing::Values(PE_TYPE_GEOGCS, PE_TYPE_PROJCS),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return pe_type_to_name(info.param);
                         });

}  // namespace
