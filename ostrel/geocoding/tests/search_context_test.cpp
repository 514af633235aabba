// The search context over the search town: 2000 random pushes against a
// join over the town's table (tests/data/search_town_cases.txt, written by
// tools/locator_index_writer.py search), batch by batch; the stack of
// pushes and pops, weights, limits, the choice of join and its failures;
// and the reverse search against a scan of every record.
#include "engine/result_browsers.h"
#include "engine/search_context.h"

#include "geometry/point.h"
#include "search_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;
using namespace search_test;

namespace {

// Wraps the items in a one-off Search_results and takes ownership of them. An empty list is
// allowed and gives a source without results, which ItemWithoutHitsYieldsNothing relies on.
std::shared_ptr<Search_results> hits(std::vector<Search_result_item> items)
{
  // Search_browser_vector would reorder the hits; the context must keep
  // them in the order they come.
  struct In_order final : Search_results {
    std::vector<Search_result_item> items;
    // Index of the next hit to hand out, and the only iteration state. A clone copies it, so a
    // clone taken halfway goes on from there until it is reset.
    std::size_t at = 0;
    void reset() override { at = 0; }
    bool next(Search_result_item* item) override
    {
      // At the end the caller's item is left untouched, and further calls keep returning false
      // until reset.
      if (at >= items.size())
        return false;
      *item = items[at++];
      return true;
    }
    // Tells whether there were hits at all, not whether some remain: it stays true after the last
    // one has been read.
    bool has_results() const override { return !items.empty(); }
    std::shared_ptr<Search_results> clone() const override
    {
      return std::make_shared<In_order>(*this);
    }
  };
  auto b = std::make_shared<In_order>();
  b->items = std::move(items);
  return b;
}

// Gives a context ready for pushes. The order is fixed: start throws on a context that has not
// been initialized, and pushes throw until start has run.
std::shared_ptr<Search_context_impl> started(const std::shared_ptr<Data_manager>& dm)
{
  auto context = std::make_shared<Search_context_impl>();
  context->initialize(dm);
  context->start();
  return context;
}

} // namespace

// Each line holds five parts split by " | ": the pushes and pops, the weights, the score limit,
// "1" if the join can be prepared, and the expected batches of record ids.
TEST(Search_context, RandomPushesGiveTheJoinOfTheTable)
{
  // One context serves all the cases, so anything that start or dispose_intermediate_result failed
  // to clear would show up as a wrong batch in a later line.
  auto context = started(open_town());
  std::ifstream in(index_test::data_path("search_town_cases.txt"));
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> parts = split(line, " | ");
    ASSERT_EQ(parts.size(), 5u) << line;
    context->start();
    for (const std::string& op : split(parts[0], " ; ")) {
      if (op == "pop") {
        context->pop_context();
        continue;
      }
      // Whatever is not "pop" counts as a push; its first word is read only to get past it. "push
      // 2 5/0.9 7/0.4" pushes hits 5 and 7, scored 0.9 and 0.4, on field 2.
      std::istringstream words(op);
      std::string push, hit;
      std::uint32_t field = 0;
      words >> push >> field;
      std::vector<Search_result_item> items;
      while (words >> hit) {
        const std::size_t slash = hit.find('/');
        items.push_back({static_cast<std::uint32_t>(std::stoul(hit.substr(0, slash))), false,
                         std::stod(hit.substr(slash + 1))});
      }
      context->push_context(hits(items), field);
    }
    std::vector<double> weights;
    std::istringstream w(parts[1]);
    for (double v; w >> v;)
      weights.push_back(v);
    // The result is compared, not required to be true: a case that cannot be prepared still goes
    // through the weights, the limit and the batches below, so those calls have to cope with it.
    ASSERT_EQ(context->prepare_context(), parts[3] == "1") << line;
    context->set_context_weights(weights.data(), static_cast<std::uint32_t>(weights.size()));
    context->set_score_limit(std::stod(parts[2]));
    std::vector<std::vector<std::uint32_t>> expected;
    // An empty last part means no batches at all, which differs from one batch without ids.
    // Otherwise " / " separates the batches and blanks separate the ids.
    if (!parts[4].empty())
      for (const std::string& batch : split(parts[4], " / ")) {
        expected.emplace_back();
        std::istringstream ids(batch);
        for (std::uint32_t id; ids >> id;)
          expected.back().push_back(id);
      }
    ASSERT_EQ(batches_of(*context), expected) << line;
    // Exhausted stays exhausted until disposed.
    EXPECT_FALSE(context->finilize_intermediate_result());
    context->dispose_intermediate_result();
    ++cases;
  }
  // A data file that is absent or cut short would just end the loop early, so the count is what
  // makes the test fail then.
  EXPECT_EQ(cases, 2000);
}

TEST(Search_context, PushesAndPopsFormAStack)
{
  auto context = started(open_town());
  context->push_context(hits({{5, false, 0.9}, {6, false, 0.8}}), street);
  context->push_context(hits({{7, false, 0.7}}), city);
  context->push_context(hits({{8, false, 0.6}}), street);
  // Pushes on the same field share one item: the two street pushes give 2 + 1 = 3 hits in item 0,
  // and the city is item 1. Pops still undo one push at a time, last first.
  ASSERT_EQ(context->get_context_size(), 2u);
  ASSERT_EQ(context->context_items()[0].results.size(), 3u);

  int id = -1;
  double score = 0;
  ASSERT_TRUE(context->get_context(1, &id, &score));
  EXPECT_EQ(id, static_cast<int>(city)); // the field, not the hit's record
  EXPECT_EQ(score, 0.7);
  EXPECT_FALSE(context->get_context(2, &id, &score));

  context->pop_context(); // the second batch of the street item only
  ASSERT_EQ(context->get_context_size(), 2u);
  EXPECT_EQ(context->context_items()[0].results.size(), 2u);
  context->pop_context(); // the city item
  EXPECT_EQ(context->get_context_size(), 1u);
  context->pop_context();
  EXPECT_EQ(context->get_context_size(), 0u);
  context->pop_context(); // nothing left: nothing happens
  EXPECT_EQ(context->get_context_size(), 0u);
}

// There is one weight for each item, that is each pushed field, and a call with the wrong count
// must leave the earlier weights as they were.
TEST(Search_context, WeightsMustMatchTheItems)
{
  auto context = started(open_town());
  context->push_context(hits({{5, false, 0.9}}), street);
  context->push_context(hits({{1, false, 0.5}}), city);
  const double two[] = {0.25, 0.75};
  context->set_context_weights(two, 2);
  const double three[] = {1, 1, 1};
  for (std::uint32_t count : {1u, 3u}) {
    EXPECT_EQ(what_of([&] { context->set_context_weights(three, count); }),
              "Number of weights should match number of context elements");
    EXPECT_EQ(context->context_items()[0].weight, 0.25);
    EXPECT_EQ(context->context_items()[1].weight, 0.75);
  }
  // The loop above compares only the message; this pins down the exception type as well.
  EXPECT_THROW(context->set_context_weights(three, 3), std::invalid_argument);
}

TEST(Search_context, ScoreLimitOnOneFieldAndOnLevelTwo)
{
  const auto& rows = town_rows();
  // Looks up one street alone in a fresh context, with no weights or limit set, and joins its
  // batches into one list to compare with.
  auto records_of = [&](std::uint32_t street_id) {
    auto context = started(open_town());
    context->push_context(hits({{street_id, false, 1.0}}), street);
    EXPECT_TRUE(context->prepare_context());
    std::vector<std::uint32_t> all;
    for (auto& b : batches_of(*context))
      all.insert(all.end(), b.begin(), b.end());
    return all;
  };
  auto context = started(open_town());
  // One field: the second hit scores below the limit, so the batches end
  // there although the third would pass.
  context->push_context(hits({{10, false, 0.9}, {11, false, 0.3}, {12, false, 0.9}}), street);
  ASSERT_TRUE(context->prepare_context());
  const double one[] = {1.0};
  context->set_context_weights(one, 1);
  context->set_score_limit(0.5);
  const auto batches = batches_of(*context);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], records_of(10));

  // Level two: the first combination is looked up although it scores
  // below the limit; the later ones only when they pass.
  const std::uint32_t r = 0;
  // Restarting drops the street item of the first half, so the pushes below build a new two-item
  // context.
  context->start();
  auto dm = open_town();
  const std::uint32_t city_id = key_id(*dm, city, rows[r].city);
  const std::uint32_t street_id = key_id(*dm, street, rows[r].street);
  context->push_context(hits({{street_id, false, 0.1}}), street);
  // The second city only has to be another id; the modulo turns 29 + 1 into 0 and keeps it below
  // 30.
  context->push_context(hits({{city_id, false, 0.1}, {(city_id + 1) % 30, false, 0.1}}), city);
  ASSERT_TRUE(context->prepare_context());
  ASSERT_TRUE(context->l2_dictionary());
  // Two hits of 0.1 at half weight make a weighted sum of 0.1, far below the limit of 0.9. The
  // single batch expected can therefore only be the first combination, and the second city must
  // not add one.
  const double halves[] = {0.5, 0.5};
  context->set_context_weights(halves, 2);
  context->set_score_limit(0.9);
  const auto l2 = batches_of(*context);
  ASSERT_EQ(l2.size(), 1u);
  // Every id must match on both fields and record r must be among them, so a lookup by street or
  // by city alone would not pass.
  for (std::uint32_t id : l2[0]) {
    EXPECT_EQ(rows[id].street, rows[r].street);
    EXPECT_EQ(rows[id].city, rows[r].city);
  }
  EXPECT_NE(std::find(l2[0].begin(), l2[0].end(), r), l2[0].end());
}

TEST(Search_context, ChoiceOfJoin)
{
  auto dm = open_town();
  // The chosen relationship may join more fields than were pushed, as street and zip do with 3,
  // but never fewer. The order of the pushes makes no difference.
  struct Case {
    std::vector<std::uint32_t> fields;
    bool prepared;
    std::uint32_t relationship_fields; // of the chosen relationship
    std::uint32_t l2_fields;           // 0: no level-2 dictionary
  } cases[] = {
      {{street}, true, 1, 0},
      {{city}, true, 1, 0},
      {{street, city}, true, 2, 2},
      {{city, street}, true, 2, 2},
      // Zip is only in the three-field join: the city is any value there.
      {{street, zip}, true, 3, 3},
      {{zip, city}, true, 3, 3},
      {{street, city, zip}, true, 3, 3},
      // The best relationship joins one field, but two were pushed.
      {{street, side}, false, 0, 0},
      // Nothing joins the side.
      {{side}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Only the choice of join is under test, so hit 0 with full score serves for each field and no
    // batches are read.
    auto context = started(dm);
    for (std::uint32_t f : c.fields)
      context->push_context(hits({{0, false, 1.0}}), f);
    ASSERT_EQ(context->prepare_context(), c.prepared) << c.fields.size() << ' ' << c.fields[0];
    if (!c.prepared)
      continue;
    EXPECT_EQ(context->relationship()->num_fields(), c.relationship_fields);
    // The conditional keeps an absent dictionary from being dereferenced; its absence is checked
    // just below.
    EXPECT_EQ(c.l2_fields == 0 ? 0u : context->l2_dictionary()->num_fields(), c.l2_fields);
    if (c.l2_fields == 0) {
      EXPECT_FALSE(context->l2_dictionary());
    }
  }
}

TEST(Search_context, NotInitializedAndNotStarted)
{
  Search_context_impl fresh;
  int id = 0;
  double score = 0;
  std::shared_ptr<Record_cursor> out;
  // The positions matter to the second loop: start is first, has_result has index 3 and
  // find_reverse is last. A new call belongs between these without shifting them.
  const std::vector<std::function<void()>> calls = {
      [&] { fresh.start(); },
      [&] { fresh.push_context(hits({}), 0); },
      [&] { fresh.pop_context(); },
      [&] { fresh.has_result(); },
      [&] { fresh.prepare_context(); },
      [&] { fresh.finilize_intermediate_result(); },
      [&] { fresh.get_result(nullptr); },
      [&] { fresh.dispose_intermediate_result(); },
      [&] { fresh.get_context(0, &id, &score); },
      [&] { fresh.set_context_weights(nullptr, 0); },
      [&] { fresh.find_reverse(Point_2D(0, 0), 1, &out); },
  };
  for (const auto& call : calls)
    EXPECT_EQ(what_of(call), "Search context is not initialized");
  // The limit and the size are the two members used here that work before initialize.
  fresh.set_score_limit(0.5);
  EXPECT_EQ(fresh.get_context_size(), 0u);

  fresh.initialize(open_town());
  EXPECT_FALSE(fresh.has_result());
  // Runs over indices 1 to 9 of the 11 calls, leaving out start and find_reverse, and skips
  // has_result, which answers false instead of throwing when not started.
  for (std::size_t k = 1; k < calls.size() - 1; ++k)
    if (k != 3) {
      EXPECT_EQ(what_of(calls[k]), "Search context is not started") << k;
    }
  // The reverse search needs no start.
  EXPECT_TRUE(fresh.find_reverse(Point_2D(505000, 4003000), 50, &out));
  fresh.start();
  EXPECT_FALSE(fresh.has_result());
}

// Each line holds "x y radius", the id of the nearest record in the whole table, and the ids
// expected within the radius.
TEST(Search_context, ReverseSearchFindsTheRecordsNearAPoint)
{
  const auto& rows = town_rows();
  auto context = started(open_town());
  std::ifstream in(index_test::data_path("search_town_reverse.txt"));
  std::string line;
  int queries = 0, with_nearest = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> parts = split(line, " | ");
    ASSERT_EQ(parts.size(), 3u);
    std::istringstream q(parts[0]);
    double x = 0, y = 0, radius = 0;
    q >> x >> y >> radius;
    std::vector<std::uint32_t> expected;
    std::istringstream e(parts[2]);
    for (std::uint32_t id; e >> id;)
      expected.push_back(id);
    std::shared_ptr<Record_cursor> cursor;
    ASSERT_TRUE(context->find_reverse(Point_2D(x, y), radius, &cursor));
    const std::vector<std::uint32_t> found = ids_of(*cursor);
    EXPECT_EQ(found, expected) << line;
    // The nearest record of all, when it lies within the distance, is
    // among them and nearest among them too.
    const std::uint32_t nearest = static_cast<std::uint32_t>(std::stoul(parts[1]));
    // The nearest record may lie outside the radius, and then only the id list is checked. The
    // counter makes sure at the end that this branch ran more than 20 times.
    if (std::hypot(rows[nearest].x - x, rows[nearest].y - y) <= radius) {
      ++with_nearest;
      std::uint32_t best = 0;
      double best_distance = INFINITY;
      for (std::uint32_t id : found) {
        const double d = std::hypot(rows[id].x - x, rows[id].y - y);
        if (d < best_distance)
          best_distance = d, best = id;
      }
      EXPECT_EQ(best, nearest) << line;
    }
    ++queries;
  }
  EXPECT_EQ(queries, 200);
  EXPECT_GT(with_nearest, 20);
  // The context's own items are left alone.
  EXPECT_EQ(context->get_context_size(), 0u);
}

TEST(Search_context, ReverseSearchNeedsAOneFieldJoinOnTheGeometryField)
{
  auto dm = std::make_shared<Partial_data_manager>(open_town());
  dm->relationships_ = {0, 1, 2, 3, 4}; // all but the geometry field's
  auto context = started(dm);
  std::shared_ptr<Record_cursor> cursor;
  // Without a usable join the search reports false instead of throwing, and leaves the cursor
  // empty.
  EXPECT_FALSE(context->find_reverse(Point_2D(505000, 4003000), 500, &cursor));
  EXPECT_FALSE(cursor);

  dm->hide_storages = true;
  // A new context is made after the flag is set, so that its initialization already sees the
  // storages hidden.
  auto without = started(dm);
  EXPECT_FALSE(without->find_reverse(Point_2D(505000, 4003000), 500, &cursor));
}

TEST(Search_context, ItemWithoutHitsYieldsNothing)
{
  auto context = started(open_town());
  context->push_context(hits({{5, false, 0.9}}), street);
  context->push_context(hits({}), city);
  // Preparing depends on which fields were pushed, not on their hits, so it succeeds even here.
  // The empty city item shows only when the first batch is asked for, as no combination can be
  // formed.
  ASSERT_TRUE(context->prepare_context());
  const double w[] = {1, 1};
  context->set_context_weights(w, 2);
  EXPECT_FALSE(context->finilize_intermediate_result());
}

TEST(Search_context, PositionsFollowTheHitsThatRemain)
{
  auto context = started(open_town());
  context->push_context(hits({{5, false, 0.9}}), street);
  context->push_context(hits({{6, false, 0.8}, {7, false, 0.7}}), street);
  ASSERT_TRUE(context->prepare_context());
  const double one[] = {1.0};
  context->set_context_weights(one, 1);
  // Both pushes land in one street item, and each of its 1 + 2 hits gives a batch of its own.
  EXPECT_EQ(batches_of(*context).size(), 3u);
  // Every hit was used: the item has no current hit.
  int id = -1;
  double score = 0;
  EXPECT_FALSE(context->get_context(0, &id, &score));
  // Popping the second batch leaves one hit, which is current again.
  context->pop_context();
  // The pop removed hits 6 and 7 together, so the current hit is 5 again with its score of 0.9.
  ASSERT_TRUE(context->get_context(0, &id, &score));
  EXPECT_EQ(score, 0.9);
  // The run above ended exhausted, and a context stays so until disposed; without this call no
  // batch would come. Afterwards the one remaining hit gives one batch.
  context->dispose_intermediate_result();
  EXPECT_EQ(batches_of(*context).size(), 1u);
}
