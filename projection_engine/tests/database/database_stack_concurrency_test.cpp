// First use of the database stack and the factory from several threads at
// once: each thread's first call may be the one that initialises the stack,
// and none may see it half built. The suite name ends in "_concurrency" so
// that the thread-sanitizer run picks it up.
#include "db_test_support.h"
#include "pe/pe_object.h"
#include "pe/pe_projcs.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20;

// What one thread saw on its first call.
struct First_use {
  std::string projcs_name;  // from the factory
  int search = -2;          // pe_database_search result
  int count = -2;           // pe_database_count result
};

// What an object shows of itself: its text, code and status (database ids
// count on over re-initialisations).
std::string describe(void *obj) {
  if (!obj) return "";
  char text[PE_BUFFER_MAX] = "";
  pe_object_to_string(obj, text);
  return std::string(text) + " code " + std::to_string(pe_factory_code(obj)) + " status " +
         std::to_string(pe_object_status(obj));
}

// Runs `body` on kThreads threads released together, so that their first
// calls overlap as much as the scheduler allows.
template <typename F>
void race(F body) {
  std::atomic<int> waiting{kThreads};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  while (waiting.load() > 0) std::this_thread::yield();
  go.store(true);
  for (std::thread &th : threads) th.join();
}

class Database_stack_concurrency : public CleanStack {};

TEST_F(Database_stack_concurrency, racing_first_queries_initialise_the_stack_once) {
  // The stack as one thread's first call leaves it.
  const int expected_count = pe_database_count(0, nullptr, PE_TYPE_PROJCS, PE_DB_REC_OBJ);
  const int expected_loaded = pe_database_num_loaded();
  ASSERT_GT(expected_count, 0);
  ASSERT_EQ(expected_loaded, 1);

  for (int round = 0; round < kRounds; ++round) {
    pe_factory_uninit();
    ASSERT_EQ(pe_database_is_init(), 0);
    std::vector<First_use> seen(kThreads);
    race([&](int t) {
      First_use &s = seen[t];
      // Threads start through different entries: the factory, a search and
      // a count each initialise the stack lazily.
      switch (t % 3) {
        case 0: {
          pe_projcs_t *p = pe_factory_projcs(32633);
          char name[PE_NAME_LEN] = "";
          if (p) pe_object_name(p, name);
          s.projcs_name = name;
          pe_projcs_del(p);
          break;
        }
        case 1: {
          pe_db_rec_t rec;
          const int32_t code = 32633;
          s.search =
              pe_database_search(0, nullptr, PE_TYPE_PROJCS, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec);
          if (s.search == 0) s.projcs_name = rec.name;
          break;
        }
        default:
          s.count = pe_database_count(0, nullptr, PE_TYPE_PROJCS, PE_DB_REC_OBJ);
          break;
      }
    });
    for (int t = 0; t < kThreads; ++t) {
      SCOPED_TRACE("round " + std::to_string(round) + ", thread " + std::to_string(t));
      if (t % 3 == 2) {
        EXPECT_EQ(seen[t].count, expected_count);
      } else {
        if (t % 3 == 1) {
          EXPECT_EQ(seen[t].search, 0);
        }
        EXPECT_EQ(seen[t].projcs_name, "WGS_1984_UTM_Zone_33N");
      }
    }
    EXPECT_EQ(pe_database_num_loaded(), expected_loaded);
  }
}

TEST_F(Database_stack_concurrency, objects_made_on_many_threads_match_those_of_one_thread) {
  // Geographic, projected and composite kinds, a unit and a code unknown to
  // the tables, each compared with what a single thread makes.
  const struct {
    int type, code;
  } cases[] = {{PE_TYPE_GEOGCS, 4326}, {PE_TYPE_GEOGCS, 4267},    {PE_TYPE_PROJCS, 32633},
               {PE_TYPE_PROJCS, 3857}, {PE_TYPE_COORDSYS, 27700}, {PE_TYPE_LINUNIT, 9001},
               {PE_TYPE_GEOGCS, 4325}};
  constexpr int n = sizeof cases / sizeof cases[0];
  std::string expected[n];
  for (int i = 0; i < n; ++i) {
    void *obj = pe_factory_by_type(cases[i].type, cases[i].code);
    expected[i] = describe(obj);
    pe_object_del(obj);
  }
  pe_factory_uninit();

  std::vector<std::vector<std::string>> made(kThreads, std::vector<std::string>(n));
  race([&](int t) {
    for (int repeat = 0; repeat < 50; ++repeat)
      for (int k = 0; k < n; ++k) {
        const int i = (k + t) % n;
        void *obj = pe_factory_by_type(cases[i].type, cases[i].code);
        const std::string text = describe(obj);
        pe_object_del(obj);
        if (repeat == 0) {
          made[t][i] = text;
        } else if (made[t][i] != text) {
          made[t][i] = "changed on repeat: " + text;
        }
      }
  });
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(made[t][i], expected[i]) << "thread " << t << ", code " << cases[i].code;
  EXPECT_FALSE(expected[0].empty());
  EXPECT_TRUE(expected[n - 1].empty());
}

}  // namespace
