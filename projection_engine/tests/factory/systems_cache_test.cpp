// Geographic and projected systems made again by code come from the
// factory's systems cache as copies of the first: they must be that system
// in every byte the caller can see, owe nothing to it or to each other, give
// the reports its making gave, and follow every change of the stack. The
// second suite's name ends in "_concurrency" so that the thread-sanitizer
// run picks it up.

#include "systems_cache_fixture.h"

namespace {

// Counts the reports of warning 516 (a projection this build lacks).
std::atomic<int> g_unsupported{0};
void count_report(void *, const pe_errext_t *report) {
  if (report->number == 516) ++g_unsupported;
}

using Systems_cache = CleanStack;

// A projected system whose projection this build lacks, or 0 once every
// candidate's projection is built.
int system_with_a_missing_projection() {
  for (int code : {3035, 5070, 2056, 54030}) {
    pe_projcs_t *p = pe_factory_projcs(code);
    if (p == nullptr) continue;
    pe_projection_t *projection = pe_projcs_projection(p);
    bool missing = projection != nullptr && pe_projection_forward(projection) == nullptr;
    pe_projcs_del(p);
    if (missing) return code;
  }
  return 0;
}

TEST_F(Systems_cache, a_system_made_again_is_the_first_and_shares_no_part_with_it) {
  for (const Case &c : kCases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    void *first = make(c.type, c.code);
    ASSERT_NE(first, nullptr);
    const std::string seen = describe(first);
    void *again = make(c.type, c.code);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(describe(again), seen);
    EXPECT_EQ(pe_object_eq(first, again), 1);

    // Changing one copy leaves the next untouched; deleting one leaves the
    // other whole (the sanitizers see any part freed twice or read after).
    const pe_uchar other[] = {'x', 0};
    pe_object_uname_set(again, other);
    if (pe_projcs_p(again))
      pe_parameter_value_set(pe_projcs_parameters_ptr(static_cast<pe_projcs_t *>(again))[0], 1.5);
    pe_object_del(first);
    void *third = make(c.type, c.code);
    EXPECT_EQ(describe(third), seen);
    EXPECT_NE(describe(again), seen);
    pe_object_del(again);
    pe_object_del(third);
  }
}

TEST_F(Systems_cache, every_making_gives_the_reports_of_the_first) {
  void *user = nullptr;
  int severities = 0, categories = 0;
  pe_msg_func previous = nullptr;
  pe_msg_getrtn(&user, &severities, &categories, &previous);
  const int missing = system_with_a_missing_projection();
  if (missing == 0) GTEST_SKIP() << "every candidate projection is built";
  pe_msg_setrtn(nullptr, 0x7fffffff, 0x7fffffff, count_report);
  g_unsupported = 0;
  for (int round = 1; round <= 3; ++round) {
    pe_errext_t err;
    std::memset(&err, 0, sizeof err);
    pe_projcs_t *p = pe_factory_projcs_errext(missing, &err);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(err.number, 516) << "round " << round;
    EXPECT_EQ(g_unsupported.load(), round);
    pe_projcs_del(p);
  }
  // A projection this build has gives no report, the first time or later.
  for (int round = 0; round < 2; ++round) {
    pe_errext_t err;
    std::memset(&err, 0, sizeof err);
    pe_projcs_t *p = pe_factory_projcs_errext(32633, &err);
    EXPECT_EQ(err.severity, 0);
    pe_projcs_del(p);
  }
  EXPECT_EQ(g_unsupported.load(), 3);
  pe_msg_setrtn(user, severities, categories, previous);
}

TEST_F(Systems_cache, changes_of_the_stack_reach_systems_made_before) {
  pe_factory_init(nullptr, 1);
  for (int i = 0; i < 2; ++i) pe_geogcs_del(pe_factory_geogcs(4326));
  for (int i = 0; i < 2; ++i) pe_projcs_del(pe_factory_projcs(32633));
  const int builtin = pe_database_id(0);

  pe_database_enable(builtin, 0);
  EXPECT_EQ(pe_factory_geogcs(4326), nullptr);
  EXPECT_EQ(pe_factory_projcs(32633), nullptr);
  pe_database_enable(builtin, 1);

  pe_db_t *db = pe_factory_database_find(builtin);
  ASSERT_NE(db, nullptr);
  db->objtypes &= ~static_cast<uint32_t>(PE_TYPE_PROJCS);
  EXPECT_EQ(pe_factory_projcs(32633), nullptr);
  db->objtypes |= PE_TYPE_PROJCS;
  pe_projcs_t *p = pe_factory_projcs(32633);
  EXPECT_NE(p, nullptr);
  pe_projcs_del(p);

  pe_factory_uninit();
  pe_factory_init("-", 1);
  EXPECT_EQ(pe_factory_geogcs(4326), nullptr);
  EXPECT_EQ(pe_factory_projcs(32633), nullptr);
}

}  // namespace
