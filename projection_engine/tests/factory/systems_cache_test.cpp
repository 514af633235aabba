// Geographic and projected systems made again by code come from the
// factory's systems cache as copies of the first: they must be that system
// in every byte the caller can see, owe nothing to it or to each other, give
// the reports its making gave, and follow every change of the stack. The
// second suite's name ends in "_concurrency" so that the thread-sanitizer
// run picks it up.
#include "../database/db_test_support.h"
#include "pe/pe_errors.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"
#include "pe/pe_projcs.h"
#include "pe/pe_projection.h"
#include "pe/pe_text.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything a caller sees of a system: its text with authorities, versions,
// display names and unit texts, its header, and each part's header.
std::string describe(void *obj) {
  if (!obj) return "";
  static thread_local char text[PE_BUFFER_MAX];
  pe_object_to_string_ext(obj, PE_STR_AUTH_ALL | PE_STR_AUTH_VERSION | PE_STR_DISP_ALL | PE_STR_UNIT_TEXTS,
                          text);
  std::string out = text;
  const auto header = [&out](const void *part) {
    if (!part) return;
    const auto *h = static_cast<const pe_header_t *>(part);
    out += " | " + std::string(h->name) + " " + std::to_string(h->type) + " " + std::to_string(h->status) +
           " " + std::to_string(h->code) + " " + h->orig_name + " " + h->auth_name + " " + h->auth_version;
  };
  header(obj);
  pe_geogcs_t *g =
      pe_projcs_p(obj) ? pe_projcs_geogcs(static_cast<pe_projcs_t *>(obj)) : static_cast<pe_geogcs_t *>(obj);
  header(g);
  header(pe_geogcs_datum(g));
  header(pe_datum_spheroid(pe_geogcs_datum(g)));
  header(pe_geogcs_primem(g));
  header(pe_geogcs_unit(g));
  if (auto *p = pe_projcs_p(obj) ? static_cast<pe_projcs_t *>(obj) : nullptr) {
    header(pe_projcs_projection(p));
    header(pe_projcs_unit(p));
    pe_parameter_t *parms[PE_PARM_MAX];
    pe_projcs_parameters(p, parms);
    for (pe_parameter_t *q : parms) header(q);
  }
  return out;
}

void *make(int type, int code, pe_errext_t *err = nullptr) {
  return type == PE_TYPE_GEOGCS ? static_cast<void *>(pe_factory_geogcs_errext(code, err))
                                : static_cast<void *>(pe_factory_projcs_errext(code, err));
}

// Counts the reports of warning 516 (a projection this build lacks).
std::atomic<int> g_unsupported{0};
void count_report(void *, const pe_errext_t *report) {
  if (report->number == 516) ++g_unsupported;
}

using Systems_cache = CleanStack;

const struct Case {
  int type, code;
} kCases[] = {
    {PE_TYPE_GEOGCS, 4326},  {PE_TYPE_GEOGCS, 4267}, {PE_TYPE_PROJCS, 32633},
    {PE_TYPE_PROJCS, 3857},  {PE_TYPE_PROJCS, 2063},  // code change
    {PE_TYPE_PROJCS, 28992},                          // double stereographic
    {PE_TYPE_PROJCS, 3035},                           // Lambert azimuthal equal area
};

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

class Systems_cache_concurrency : public CleanStack {};

// Threads making the same systems at once, first ones and copies mixed,
// each get the system a single thread makes.
TEST_F(Systems_cache_concurrency, threads_making_the_same_codes_get_the_same_systems) {
  std::vector<std::string> expected;
  for (const Case &c : kCases) {
    void *obj = make(c.type, c.code);
    expected.push_back(describe(obj));
    pe_object_del(obj);
  }
  pe_factory_uninit();  // the threads start from an empty cache

  constexpr int kThreads = 8, kRounds = 30;
  std::atomic<int> waiting{kThreads}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int r = 0; r < kRounds; ++r) {
        const size_t k = static_cast<size_t>(t + r) % (sizeof kCases / sizeof kCases[0]);
        void *obj = make(kCases[k].type, kCases[k].code);
        if (describe(obj) != expected[k]) ++wrong;
        pe_object_del(obj);
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
