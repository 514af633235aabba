// Combining the hits of two address components into reference records,
// beside the tool a user would reach for instead: a search context joins
// 1,000 street hits with 30 city hits through a level-2 dictionary and a
// relationship over 1,000,000 records, against SQLite joining the same hit
// lists with an indexed table of the same records.
//
// The index is encoded here, in memory: 100,000 streets, 30 cities, each
// record a random (street, city); the level-2 dictionary over the
// (street, city) pairs that occur, the relationship from each pair to its
// records, and a reverse relationship of street and city for the record
// cursor.
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/record_cursor.h"
#include "engine/result_browsers.h"
#include "engine/search_context.h"
#include "storage/bit_stream.h"

#include "index_encoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace Wexo_ostrel::Geocoding;
using namespace index_encoding;

namespace {

// With 30 cities there are 3,000,000 possible (street, city) pairs, so a million random records
// occupy roughly 850,000 of them, and a street holds about ten records on average.
constexpr std::uint32_t record_count = 1000000;
constexpr std::uint32_t street_count = 100000;
constexpr std::uint32_t city_count = 30;
constexpr std::uint32_t street_hits = 1000;

// street and city are parallel columns indexed by record id. hit_streets is kept sorted and free
// of duplicates, and feeds both the search context and the SQLite peer.
struct Town {
  std::vector<std::uint32_t> street, city;
  std::vector<std::uint32_t> hit_streets;
  // Encoded items; the streams read them in place, so they live here.
  std::vector<unsigned char> l2, links, reverse;
};

// Copies the value in the machine's own byte order.
void append_u32(std::vector<unsigned char>& out, std::uint32_t v)
{
  unsigned char b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

// Built once, on the first call, and kept for the life of the program, so the streams that read
// its byte vectors in place stay valid. Both benchmarks draw their data from this one instance.
const Town& town()
{
  static const Town t = [] {
    Town t;
    // The fixed seed gives each run the same records and hits, so timings can be compared between
    // runs.
    std::mt19937 rng(201);
    t.street.resize(record_count);
    t.city.resize(record_count);
    for (std::uint32_t r = 0; r < record_count; ++r) {
      t.street[r] = rng() % street_count;
      t.city[r] = rng() % city_count;
    }
    for (std::uint32_t k = 0; k < street_hits; ++k)
      t.hit_streets.push_back(rng() % street_count);
    // Random draws can repeat a street. A repeated row in street_hits would make the SQL join
    // return that street's records twice, so duplicates go, and the list may end slightly shorter
    // than street_hits.
    std::sort(t.hit_streets.begin(), t.hit_streets.end());
    t.hit_streets.erase(std::unique(t.hit_streets.begin(), t.hit_streets.end()),
                        t.hit_streets.end());

    // The pairs that occur, in key order; pair id = position.
    std::vector<std::vector<std::uint32_t>> cities_of(street_count);
    for (std::uint32_t r = 0; r < record_count; ++r)
      cities_of[t.street[r]].push_back(t.city[r]);
    // Running totals of distinct pairs, with one extra entry for the grand total. If street 0 has
    // cities {3, 7} and street 1 has {5}, the entries start 0, 2, 3: pair (0, 7) gets id 1 and
    // pair (1, 5) gets id 2.
    std::vector<std::uint32_t> first_pair(street_count + 1, 0);
    for (std::uint32_t s = 0; s < street_count; ++s) {
      auto& c = cities_of[s];
      // Sorting serves two purposes: unique drops only adjacent repeats, and the lower_bound
      // search further down needs ordered cities.
      std::sort(c.begin(), c.end());
      c.erase(std::unique(c.begin(), c.end()), c.end());
      first_pair[s + 1] = first_pair[s] + static_cast<std::uint32_t>(c.size());
    }
    const std::uint32_t pairs = first_pair[street_count];

    // The sparse array: components, first values, a node per street
    // (first pair id, count, its cities).
    std::vector<std::uint32_t> array = {2, street_count};
    // Reserves one slot per street for the position of its node, counted in words from the start
    // of the array. The first node therefore lands at 100,002.
    array.resize(2 + street_count);
    for (std::uint32_t s = 0; s < street_count; ++s) {
      // The slot must be filled before the node is appended, while size() still equals the node's
      // start. With cities {3, 7} street 0 takes four words (0, 2, 3, 7), so street 1's slot holds
      // 100,006.
      array[2 + s] = static_cast<std::uint32_t>(array.size());
      // A street without records still gets a node, with zero for both the first pair and the
      // count.
      array.push_back(cities_of[s].empty() ? 0 : first_pair[s]);
      array.push_back(static_cast<std::uint32_t>(cities_of[s].size()));
      array.insert(array.end(), cities_of[s].begin(), cities_of[s].end());
    }
    for (std::uint32_t v : {0u, pairs, 2u, 0u, 1u})
      append_u32(t.l2, v);
    const auto l2_storage = encode_storage(array, 50);
    t.l2.insert(t.l2.end(), l2_storage.begin(), l2_storage.end());

    // The link array: each pair's records.
    std::vector<std::vector<std::uint32_t>> records_of(pairs);
    // The search always finds the exact city, because cities_of was filled from these same
    // records. Walking r upwards leaves each pair's record ids in ascending order.
    for (std::uint32_t r = 0; r < record_count; ++r) {
      const auto& c = cities_of[t.street[r]];
      const auto at =
          static_cast<std::uint32_t>(std::lower_bound(c.begin(), c.end(), t.city[r]) - c.begin());
      records_of[first_pair[t.street[r]] + at].push_back(r);
    }
    // Laid out like the array above but with a single leading word: the pair count, one position
    // per pair, then each pair's record count and record ids. The first node starts at 1 + pairs.
    std::vector<std::uint32_t> link_array = {pairs};
    link_array.resize(1 + pairs);
    for (std::uint32_t p = 0; p < pairs; ++p) {
      link_array[1 + p] = static_cast<std::uint32_t>(link_array.size());
      link_array.push_back(static_cast<std::uint32_t>(records_of[p].size()));
      link_array.insert(link_array.end(), records_of[p].begin(), records_of[p].end());
    }
    for (std::uint32_t v : {0u, 2u, 0u, 1u})
      append_u32(t.links, v);
    const auto link_storage = encode_storage(link_array, 50);
    t.links.insert(t.links.end(), link_storage.begin(), link_storage.end());

    // The reverse relationship: street and city by record.
    const std::uint32_t header = 4 * (4 + 3 * 2);
    const auto streets = encode_storage(t.street, 16);
    const auto cities = encode_storage(t.city, 16);
    // Ten words are written here, which is the 40 bytes that header stands for. The last two words
    // are the byte offsets of the two storages, so a word added here must be counted in header,
    // and streets must be appended before cities.
    for (std::uint32_t v : {0u, 2u, 0u, 1u, record_count, 2u, 0u, 0u, header,
                            header + static_cast<std::uint32_t>(streets.size())})
      append_u32(t.reverse, v);
    t.reverse.insert(t.reverse.end(), streets.begin(), streets.end());
    t.reverse.insert(t.reverse.end(), cities.begin(), cities.end());
    return t;
  }();
  return t;
}

// The index objects of the town, and nothing else.
class Town_index final : public Data_manager {
public:
  // Each object is initialized through its concrete type and then kept through its interface. The
  // streams refer to town()'s vectors, and the budget is given all three objects as memory
  // consumers.
  Town_index()
  {
    const std::vector<std::uint32_t> fields = {0, 1};
    auto l2 = std::make_shared<Dictionary_l2_impl>();
    l2->initialize(std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(town().l2)), fields,
                   false);
    l2_ = l2;
    auto links = std::make_shared<Relationship_impl>();
    links->initialize(std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(town().links)),
                      fields);
    links_ = links;
    auto reverse = std::make_shared<Relationship_reverse_impl>();
    reverse->initialize(
        std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(town().reverse)), fields);
    reverse_ = reverse;
    budget_.add_memory_consumer("SC.L2D", l2);
    budget_.add_memory_consumer("SC.REL", links);
    budget_.add_memory_consumer("TOWN.REV", reverse);
  }
  void preload_dictionaries() override {}
  Value_type get_field_type(std::uint32_t) override { return Value_type::unknown; }
  std::uint32_t num_dictionaries() override { return 0; }
  std::shared_ptr<Dictionary> get_dictionary(std::uint32_t) override { return nullptr; }
  std::uint32_t num_relationships() override { return 1; }
  // The index argument is ignored here and in the two getters below that return an object, since
  // there is just one of each kind.
  std::shared_ptr<Relationship> get_relationship(std::uint32_t) override { return links_; }
  std::uint32_t num_dictionaries_l2() override { return 1; }
  std::shared_ptr<Dictionary_l2> get_dictionary_l2(std::uint32_t) override { return l2_; }
  std::uint32_t num_geometry_storages() override { return 0; }
  std::shared_ptr<Geometry_storage> get_geometry_storage(std::uint32_t) override { return nullptr; }
  std::uint32_t num_relationships_reverse() override { return 1; }
  std::shared_ptr<Relationship_reverse> get_relationship_reverse(std::uint32_t) override
  {
    return reverse_;
  }
  std::shared_ptr<Envelope> get_envelope() override { return nullptr; }

private:
  // Declared first, so it is destroyed after the three pointers below it.
  Memory_manager_impl budget_;
  std::shared_ptr<Dictionary_l2> l2_;
  std::shared_ptr<Relationship> links_;
  std::shared_ptr<Relationship_reverse> reverse_;
};

// Each hit carries 1.0, the same value the SQLite peer stores as its score.
std::shared_ptr<Search_results> street_browser()
{
  std::vector<Search_result_item> items;
  for (std::uint32_t s : town().hit_streets)
    items.push_back({s, false, 1.0});
  return Search_browser_vector::create(std::move(items));
}

// Lists all 30 cities, so the city side filters nothing: the join yields every record of the hit
// streets, about 10,000 in total.
std::shared_ptr<Search_results> city_browser()
{
  std::vector<Search_result_item> items;
  for (std::uint32_t c = 0; c < city_count; ++c)
    items.push_back({c, false, 1.0});
  return Search_browser_vector::create(std::move(items));
}

// Pushes, prepares and drains every batch through the record cursor.
void BM_search_context_street_by_city(benchmark::State& state)
{
  // The index, context and hit lists are made before the loop, so only the join itself is timed.
  auto index = std::make_shared<Town_index>();
  Search_context_impl context;
  context.initialize(index);
  const auto streets = street_browser();
  const auto cities = city_browser();
  const double weights[] = {0.5, 0.5};
  std::size_t records = 0;
  for (auto _ : state) {
    context.start();
    // Streets go in as component 0 and cities as component 1, matching the field order used to
    // encode the pairs.
    context.push_context(streets, 0);
    context.push_context(cities, 1);
    if (!context.prepare_context())
      state.SkipWithError("no join");
    // These weights and this limit mirror the WHERE clause of the SQLite query.
    context.set_context_weights(weights, 2);
    context.set_score_limit(0.5);
    // Reset in each iteration, so the reported counter is the size of one join and can be compared
    // with the peer's.
    records = 0;
    std::shared_ptr<Database_record> record;
    // Results come in batches: each successful call is followed by a fresh cursor, which is read
    // to its end before the next batch is requested.
    while (context.finilize_intermediate_result()) {
      auto cursor = context.get_result(nullptr);
      while (cursor->next(record))
        ++records;
    }
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_search_context_street_by_city)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_SQLITE
// Holds the same records and hits in an in-memory database, along with the prepared join that the
// benchmark steps through.
struct Sqlite_town {
  sqlite3* db = nullptr;
  sqlite3_stmt* join = nullptr;
  Sqlite_town()
  {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE records(id INTEGER PRIMARY KEY, street INTEGER, city INTEGER);"
                 "CREATE TABLE street_hits(street INTEGER, score REAL);"
                 "CREATE TABLE city_hits(city INTEGER, score REAL);",
                 nullptr, nullptr, nullptr);
    // One transaction spans the whole load; otherwise each of the million inserts would commit
    // separately.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (std::uint32_t r = 0; r < record_count; ++r) {
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      sqlite3_bind_int(insert, 2, static_cast<int>(town().street[r]));
      sqlite3_bind_int(insert, 3, static_cast<int>(town().city[r]));
      sqlite3_step(insert);
      // A stepped statement has to be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    for (std::uint32_t s : town().hit_streets)
      sqlite3_exec(db, ("INSERT INTO street_hits VALUES(" + std::to_string(s) + ", 1.0)").c_str(),
                   nullptr, nullptr, nullptr);
    for (std::uint32_t c = 0; c < city_count; ++c)
      sqlite3_exec(db, ("INSERT INTO city_hits VALUES(" + std::to_string(c) + ", 1.0)").c_str(),
                   nullptr, nullptr, nullptr);
    // Building the index after the load avoids maintaining it row by row, and ANALYZE then gives
    // the planner statistics on it. As id is the rowid, which index entries already carry, the
    // query can be answered without reading the table.
    sqlite3_exec(db, "COMMIT; CREATE INDEX records_street_city ON records(street, city); ANALYZE;",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(
        db,
        "SELECT r.id FROM street_hits s, city_hits c, records r "
        "WHERE r.street = s.street AND r.city = c.city AND 0.5 * s.score + 0.5 * c.score >= 0.5",
        -1, &join, nullptr);
  }
  ~Sqlite_town()
  {
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(join);
    sqlite3_close(db);
  }
};

void BM_peer_sqlite_street_by_city(benchmark::State& state)
{
  // The library may call this function several times while choosing an iteration count; being
  // static, the database is loaded only once, outside the timed loop.
  static Sqlite_town db;
  std::size_t records = 0;
  for (auto _ : state) {
    records = 0;
    while (sqlite3_step(db.join) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(db.join, 0));
      ++records;
    }
    // Rewinds the join so that the next iteration runs it again from the first row.
    sqlite3_reset(db.join);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_peer_sqlite_street_by_city)->Unit(benchmark::kMillisecond);
#endif

} // namespace
