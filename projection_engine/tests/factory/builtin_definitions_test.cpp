// Every definition of the built-in database builds into an object whose code
// and name are those of its record: the tables agree with the object layer,
// the projection list and the parameter checks of the projection modules.
#include "../database/db_test_support.h"
#include "../support/pe_owner.h"
#include "pe/pe_object.h"

#include <string>

namespace {

class BuiltinDefinitions : public CleanStack, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltinDefinitions, EveryRecordBuilds) {
  const int type = GetParam();
  pe_database_init(nullptr, 0);
  const int id = pe_database_id(0);
  const int n = pe_database_count(id, nullptr, type, 1);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) {
    pe_test::Owner own;  // frees this record's objects before the next
    pe_db_rec_t rec;
    ASSERT_EQ(pe_database_index(id, type, 1, i, &rec), 0);
    pe_errext_t err;
    void *obj = own(pe_factory_by_type_errext(type, rec.data.words[0], &err));
    ASSERT_NE(obj, nullptr) << rec.name << " " << rec.data.words[0] << ": " << err.message;
    char name[80];
    pe_object_name(obj, name);
    EXPECT_EQ(pe_object_type(obj), type);
    // Followed code changes lead to another record.
    if (pe_object_status(obj) != 16) {
      EXPECT_EQ(pe_object_code(obj), rec.data.words[0]);
      EXPECT_STREQ(name, rec.name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuiltinDefinitions,
                         ::testing::Values(0x1, 0x2, 0x8, 0x10, 0x20, 0x40, 0x80, 0x80000, 0x100, 0x200,
                                           0x400, 0x800, 0x4000000),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return pe_type_to_name(info.param);
                         });

}  // namespace
