// Named searches and their candidate lists: the registry's use counts and
// fixed ranking order, the recording context that replays its pushes into
// a real one, and the admission, order and duplicate rules of the list as
// tables of cases.
#include "engine/result_browsers.h"
#include "engine/search_context_array.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "search_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;
using namespace search_test;

namespace {

// Exercises named searches on the town data and candidate lists on hand-built candidates. Searches
// are registered first; the registry then passes start, pushes and pops on to each search's
// recording context, and prepare_context replays the recording into a real context, whose batches
// must equal those of a plain one. In the list tests the two flags of push_back decide what gets
// in, and remove_duplicates later sorts the list and drops repeats. The expected lists are written
// as labels, which are kept beside the candidates.
std::shared_ptr<Search_results> hit_list(std::vector<Search_result_item> items)
{
  return Search_browser_vector::create(std::move(items));
}

// A candidate at a place: a point, a short line, an empty point or none.
enum class Where { point, line, empty_point, none };

// x and y matter for point and line; the other two kinds ignore them.
struct Spec {
  const char* label;
  Where where;
  double x, y;
  const wchar_t* text;
  double score;
  double rank;
};

// Keyed by address and never emptied. A new candidate may get the address of a destroyed one; make
// then overwrites the old label, so the map stays right for living candidates that came from make.
std::map<const Candidate*, std::string> labels;

std::shared_ptr<Candidate> make(const Spec& s)
{
  auto c = std::make_shared<Candidate>();
  c->set_text(s.text);
  c->set_score(s.score);
  c->set_rank(s.rank);
  labels[c.get()] = s.label;
  switch (s.where) {
  case Where::point:
    c->set_geometry(std::make_shared<Geometry::Point>(s.x, s.y));
    break;
  case Where::line: {
    auto line = std::make_shared<Geometry::Polyline>();
    line->start_path(s.x, s.y);
    // The end follows from the start, so two specs with the same x and y give equal lines in
    // separate objects, and only a comparison by shape can find them equal.
    line->line_to(s.x + 10, s.y + 5);
    c->set_geometry(line);
    break;
  }
  case Where::empty_point:
    // A point without coordinates is not the same as no geometry, yet the duplicate rules are
    // expected to treat both as no place.
    c->set_geometry(std::make_shared<Geometry::Point>());
    break;
  case Where::none:
    break;
  }
  return c;
}

std::string labels_of(const Parser_results_array& list)
{
  std::string out;
  for (const auto& c : list.candidates) {
    if (!out.empty())
      out += ' ';
    // A candidate that did not come from make would get an empty label here, entered by
    // operator[], and show up as a stray blank in the text.
    out += labels[c.get()];
  }
  return out;
}

} // namespace

TEST(Search_context_array, NamedSearchesAreCountedAndKeepTheirFirstRankingOrder)
{
  Search_context_array searches(open_town());
  // The first request fixes the ranking order: the second one passes false, gets the same entry
  // back, and the list still answers true.
  Named_search* a = searches.add_or_find_named_search("Street", true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "Street");
  EXPECT_EQ(searches.add_or_find_named_search("Street", false), a);
  EXPECT_EQ(searches.use_count("Street"), 2);
  EXPECT_TRUE(a->results->get_ranking_order());
  EXPECT_EQ(searches.find_named_search("Street"), a);
  EXPECT_EQ(searches.find_named_search("City"), nullptr);

  // A holder of the list keeps it past the entry.
  const std::shared_ptr<Parser_results_array> kept = a->results;
  searches.discard_named_search("City");
  // Takes the use count from 2 to 1, so the entry stays; the next discard brings it to 0 and
  // removes it. Discarding the unknown "City" before this left Street alone.
  searches.discard_named_search("Street");
  EXPECT_EQ(searches.find_named_search("Street"), a);
  searches.discard_named_search("Street");
  EXPECT_EQ(searches.find_named_search("Street"), nullptr);
  EXPECT_EQ(searches.use_count("Street"), 0);
  // Goes through kept and not through a, since a points to the entry that was just removed.
  EXPECT_TRUE(kept->get_ranking_order());
}

TEST(Search_context_array, BroadcastsToEveryNamedSearch)
{
  Search_context_array searches(open_town());
  Named_search* street_search = searches.add_or_find_named_search("Street", false);
  Named_search* both = searches.add_or_find_named_search("StreetCity", false);
  // Both searches are registered before the first push, so both receive the same sequence: two
  // pushes less one pop leave 1 in each.
  searches.start();
  searches.push_context(hit_list({{3, false, 0.9}}), street);
  searches.push_context(hit_list({{4, false, 0.8}}), city);
  searches.pop_context();
  EXPECT_EQ(street_search->context->get_context_size(), 1u);
  EXPECT_EQ(both->context->get_context_size(), 1u);

  // The registry itself yields nothing.
  int id = 0;
  double score = 0;
  std::shared_ptr<Record_cursor> cursor;
  // Answers true although every way of fetching something below fails, so it says nothing about
  // whether a result can be had from the registry.
  EXPECT_TRUE(searches.has_result());
  EXPECT_FALSE(searches.get_result(nullptr));
  EXPECT_FALSE(searches.get_context(0, &id, &score));
  EXPECT_FALSE(searches.prepare_context());
  EXPECT_FALSE(searches.find_reverse(Point_2D(505000, 4003000), 100, &cursor));
  EXPECT_EQ(searches.get_context_size(), 0u);

  // Disposing empties every candidate list, best score included.
  auto c = std::make_shared<Candidate>();
  c->set_score(0.8);
  // Raises best_score to 0.8, so that the reset can be seen afterwards.
  both->results->push_back(c, true, false);
  searches.dispose_intermediate_result();
  EXPECT_TRUE(both->results->candidates.empty());
  // For a double, min() is the smallest positive normal value, about 2.2e-308, and not the most
  // negative number.
  EXPECT_EQ(both->results->best_score, std::numeric_limits<double>::min());
}

TEST(Search_context_array, RecordedPushesReplayIntoTheRealContext)
{
  auto dm = open_town();
  Search_context_array searches(dm);
  Named_search* named = searches.add_or_find_named_search("StreetCity", false);
  Search_context& delayed = *named->context;

  const Town_row& row = town_rows()[0];
  const std::uint32_t s = key_id(*dm, street, row.street), c = key_id(*dm, city, row.city);
  const auto streets = hit_list({{s, false, 0.9}, {s + 1, false, 0.7}});
  // The remainder keeps the neighbouring city id below 30: after 29 comes 0.
  const auto cities = hit_list({{c, false, 0.6}, {(c + 1) % 30, false, 0.8}});
  delayed.push_context(streets, street);
  delayed.push_context(cities, city);
  delayed.push_context(hit_list({{12, false, 0.5}}), street);
  // Three pushes, two of one field: the recording counts pushes.
  EXPECT_EQ(delayed.get_context_size(), 3u);
  int id = -1;
  double score = 0;
  EXPECT_FALSE(delayed.get_context(0, &id, &score)); // nothing replayed yet
  // Takes back just the last push, id 12 on street; the earlier push to the same field stays
  // recorded.
  delayed.pop_context();

  // The same pushes into a plain context give the reference batches.
  Search_context_impl plain;
  plain.initialize(dm);
  plain.start();
  plain.push_context(streets, street);
  plain.push_context(cities, city);
  ASSERT_TRUE(plain.prepare_context());
  const double weights[] = {0.5, 0.5};
  plain.set_context_weights(weights, 2);
  plain.set_score_limit(0.7);
  const auto expected = batches_of(plain);
  // Two empty results would compare equal and prove nothing, so the reference must hold something.
  ASSERT_FALSE(expected.empty());

  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(delayed.prepare_context());
    // Contexts are numbered in the order of the pushes, so 1 is city. Number 2 must fail, because
    // the popped push is not replayed.
    ASSERT_TRUE(delayed.get_context(1, &id, &score));
    EXPECT_EQ(id, static_cast<int>(city));
    EXPECT_FALSE(delayed.get_context(2, &id, &score));
    // Set after prepare_context, as for the plain context, and again in each round, so both sides
    // are compared under the same weights and limit.
    delayed.set_context_weights(weights, 2);
    delayed.set_score_limit(0.7);
    EXPECT_EQ(batches_of(delayed), expected) << round;
    // Disposing pops the replayed pushes again, so a second replay starts
    // from an empty real context.
    delayed.dispose_intermediate_result();
    // Only the replay was undone; the two recorded pushes are still there for the next round,
    // until start drops them.
    EXPECT_EQ(delayed.get_context_size(), 2u);
  }
  delayed.start();
  EXPECT_EQ(delayed.get_context_size(), 0u);
}

// In the first case 0.7 evicts 0.5, 0.6 is refused and a second 0.7 joins as an equal. In the
// second, 0.9 enters the full list and becomes the best but evicts nothing, as best_only is off;
// 0.85 is then refused although it beats the two 0.8s still in the list.
TEST(Parser_results_array, Admission)
{
  struct Push {
    double score;
    bool best_only, full;
    // What push_back must return for this push.
    bool appended;
  };
  struct Case {
    const char* name;
    std::vector<Push> pushes;
    std::vector<double> scores; // left in the list
    std::uint32_t perfect;
  } cases[] = {
      {"a better score evicts, a lower one is refused",
       {{0.5, true, false, true},
        {0.7, true, false, true},
        {0.6, true, false, false},
        {0.7, true, false, true}},
       {0.7, 0.7},
       0},
      {"a full list refuses below the best and takes its equal",
       {{0.8, false, false, true},
        {0.6, false, true, false},
        {0.8, false, true, true},
        {0.9, false, true, true},
        {0.85, false, true, false}},
       {0.8, 0.8, 0.9},
       0},
      {"neither flag takes everything",
       {{0.3, false, false, true}, {0.9, false, false, true}, {0.1, false, false, true}},
       {0.3, 0.9, 0.1},
       0},
      {"perfect scores are counted",
       {{1.0, false, false, true}, {0.5, false, false, true}, {1.0, false, false, true}},
       {1.0, 0.5, 1.0},
       2},
      {"a perfect best evicts the earlier perfect count too",
       {{1.0, true, false, true}, {0.9, true, false, false}, {1.0, true, false, true}},
       {1.0, 1.0},
       2},
  };
  for (const Case& c : cases) {
    // Each case needs a new list, because the best score and the perfect count carry over from one
    // push to the next.
    Parser_results_array list;
    for (const Push& p : c.pushes) {
      auto candidate = std::make_shared<Candidate>();
      candidate->set_score(p.score);
      EXPECT_EQ(list.push_back(candidate, p.best_only, p.full), p.appended)
          << c.name << ' ' << p.score;
    }
    std::vector<double> scores;
    for (const auto& candidate : list.candidates)
      scores.push_back(candidate->get_score());
    // The order counts as well: push_back does not sort, so 0.3, 0.9, 0.1 stay as they were
    // pushed.
    EXPECT_EQ(scores, c.scores) << c.name;
    EXPECT_EQ(list.perfect_count, c.perfect) << c.name;
  }
}

TEST(Parser_results_array, ClearKeepsOrResetsTheBestScore)
{
  Parser_results_array list;
  auto at = [](double s) {
    auto c = std::make_shared<Candidate>();
    c->set_score(s);
    return c;
  };
  ASSERT_TRUE(list.push_back(at(1.0), false, false));
  // Empties the list but keeps 1.0 as the best score, so 0.7 is refused as below the best even
  // though nothing is in the list. After clear(true) the same push gets in.
  list.clear(false);
  EXPECT_TRUE(list.candidates.empty());
  EXPECT_EQ(list.perfect_count, 0u);
  EXPECT_FALSE(list.push_back(at(0.7), false, true));
  list.clear(true);
  EXPECT_TRUE(list.push_back(at(0.7), false, true));
}

// The list is sorted and the first of several equals is kept. Text is compared before score: with
// texts ignored as a difference, "A ST" at 0.5 wins over "B ST" at 0.9. Where the texts are equal
// the score decides, and 0.9 wins over 0.8.
TEST(Parser_results_array, OrderAndDuplicates)
{
  struct Case {
    const char* name;
    std::vector<Spec> candidates;
    bool compare_text;
    // Of ranks 1 and 3 at one place, false keeps 3 and true keeps 1.
    bool ranking_order;
    const char* kept; // labels in order
    // Counted after the removal: p and q both score 1.0, but only p is left, so the last case
    // expects 1.
    std::uint32_t perfect;
  } cases[] = {
      {"equal points and texts keep the best score",
       {{"low", Where::point, 1, 1, L"MAIN ST", 0.8, 0},
        {"high", Where::point, 1, 1, L"MAIN ST", 0.9, 0}},
       true,
       false,
       "high",
       0},
      {"different texts stay when texts count",
       {{"b", Where::point, 1, 1, L"B ST", 0.9, 0}, {"a", Where::point, 1, 1, L"A ST", 0.5, 0}},
       true,
       false,
       "a b",
       0},
      {"otherwise the first text wins whatever its score",
       {{"b", Where::point, 1, 1, L"B ST", 0.9, 0}, {"a", Where::point, 1, 1, L"A ST", 0.5, 0}},
       false,
       false,
       "a",
       0},
      {"no text sorts after every text",
       {{"none", Where::point, 1, 1, L"", 1.0, 0},
        {"z", Where::point, 1, 1, L"Z", 0.1, 0},
        {"a", Where::point, 1, 1, L"A", 0.1, 0}},
       true,
       false,
       "a z none",
       1},
      {"a proper prefix sorts first",
       {{"long", Where::point, 1, 1, L"MAIN ST", 0.5, 0},
        {"short", Where::point, 1, 1, L"MAIN", 0.5, 0}},
       true,
       false,
       "short long",
       0},
      {"points by x, then y",
       {{"c", Where::point, 2, 0, L"A", 0.5, 0},
        {"b", Where::point, 1, 5, L"A", 0.5, 0},
        {"a", Where::point, 1, 2, L"A", 0.5, 0}},
       true,
       false,
       "a b c",
       0},
      {"higher rank first",
       {{"r1", Where::point, 1, 1, L"A", 0.5, 1}, {"r3", Where::point, 1, 1, L"A", 0.5, 3}},
       true,
       false,
       "r3",
       0},
      {"lower rank first",
       {{"r3", Where::point, 1, 1, L"A", 0.5, 3}, {"r1", Where::point, 1, 1, L"A", 0.5, 1}},
       true,
       true,
       "r1",
       0},
      {"equal lines are one place",
       {{"l1", Where::line, 0, 0, L"A", 0.6, 0},
        {"l2", Where::line, 0, 0, L"A", 0.9, 0},
        {"l3", Where::line, 50, 0, L"A", 0.7, 0}},
       true,
       false,
       "l2 l3",
       0},
      {"candidates at no place repeat nothing and come last",
       {{"none", Where::none, 0, 0, L"A", 0.9, 0},
        {"empty", Where::empty_point, 0, 0, L"A", 0.9, 0},
        {"p", Where::point, 1, 1, L"A", 1.0, 0},
        {"q", Where::point, 1, 1, L"A", 1.0, 0}},
       false,
       false,
       "p none empty",
       1},
  };
  for (const Case& c : cases) {
    Parser_results_array list;
    list.set_ranking_order(c.ranking_order);
    // With both flags false every candidate gets in, so whatever is missing later was dropped by
    // remove_duplicates.
    for (const Spec& s : c.candidates)
      list.push_back(make(s), false, false);
    list.remove_duplicates(c.compare_text);
    EXPECT_EQ(labels_of(list), c.kept) << c.name;
    EXPECT_EQ(list.perfect_count, c.perfect) << c.name;
  }
}

TEST(Parser_results_array, CandidatesTakeTheirPlaceFromTheirRecord)
{
  // Two candidates of one town record and one of another, without
  // geometries of their own: the record's point is their place.
  auto cursor = std::make_shared<Record_cursor_impl>();
  cursor->initialize(open_town());
  // The vector type is spelled out because create also takes a vector of scored items; these are
  // bare record ids.
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{40, 41}));
  std::shared_ptr<Database_record> a, b;
  ASSERT_TRUE(cursor->next(a));
  ASSERT_TRUE(cursor->next(b));
  Parser_results_array list;
  // Record a is used twice, so three candidates stand at two places. Text and score are the same
  // for all, which leaves the record's point as the only difference.
  for (const auto& record : {a, b, a}) {
    auto c = std::make_shared<Candidate>();
    c->set_record(record);
    c->set_text(L"SAME");
    c->set_score(0.5);
    list.push_back(c, false, false);
  }
  list.remove_duplicates(true);
  // Stops the test before candidates[0] is read from an empty list. The count of 2 relies on
  // records 40 and 41 lying at different points.
  ASSERT_EQ(list.candidates.size(), 2u);
  const auto& rows = town_rows();
  // A pair compares x first and y only on a tie, which is the order the list gives to points.
  // Working it out from the rows avoids fixing which of the two records comes first.
  const bool forty_first =
      std::make_pair(rows[40].x, rows[40].y) < std::make_pair(rows[41].x, rows[41].y);
  EXPECT_EQ(list.candidates[0]->get_record()->get_id(), forty_first ? 40u : 41u);
}
