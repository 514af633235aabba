// Tile requests end to end through a core map: the order tiles are asked
// for, the task limit, deferral while the map moves, clearing, and the
// failures a source can bring (no image, an unexpected state, an exception,
// pausing from inside its own task); with stand-ins one level coarser for
// tiles that have no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "common/pplx_extensions.h"
#include "common/thread.h"
#include "platform/system_log.h"
#include "tile_map_fixture.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using mr::Tile_key;
using tile_test::Answer;
using tile_test::Tile_map;
using Tile_layer_request = mr::Tile_layer::Tile_request;

std::vector<std::pair<int, int>> rows_columns(const std::vector<Tile_key>& keys, int row0, int col0)
{
  std::vector<std::pair<int, int>> v;
  for (const auto& k : keys)
    v.emplace_back(k.m_row - row0, k.m_column - col0);
  return v;
}

// A one-tile window at level 2 whose nine requests the source holds
// unanswered: they come back once every task has finished with them.
std::vector<std::shared_ptr<Tile_layer_request>> late_requests_of_a_tile_view(Tile_map& t)
{
  t.layer->policy = [](const Tile_key&) { return Answer::late; };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  EXPECT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_requests(9);
  while (t.layer->running_task_count() != 0)
    std::this_thread::yield();
  return t.layer->take_late();
}

// Level 2 (2 units per pixel, 32-unit tiles): a window of one tile, its
// frame grown by a tile on every side, spans 3 x 3 tiles; a window of
// 2 x 2 tiles spans 4 x 4 with a centre block of 2 x 2.
TEST(Tile_requests, CentreFirstInRings)
{
  const struct {
    int width, height, row, column;
    std::vector<std::pair<int, int>> order;
  } cases[] = {
      {16, 16, 8, 8, {{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {32,
       32,
       8,
       8,
       {{1, 1},
        {1, 2},
        {2, 1},
        {2, 2},
        {0, 0},
        {0, 1},
        {0, 2},
        {0, 3},
        {1, 0},
        {1, 3},
        {2, 0},
        {2, 3},
        {3, 0},
        {3, 1},
        {3, 2},
        {3, 3}}},
  };
  for (const auto& c : cases) {
    Tile_map t(c.width, c.height);
    t.layer->policy = [](const Tile_key&) { return Answer::never; };
    auto centre = Tile_map::tile_centre(c.row, c.column, 2.0);
    if (c.width % 32 == 0) // an even window sits on a tile corner
      centre = {centre.first + 16, centre.second - 16};
    ASSERT_TRUE(t.show(centre.first, centre.second, 2.0));
    t.layer->wait_for_requests(c.order.size());
    const auto keys = t.layer->requested_by_id();
    EXPECT_EQ(rows_columns(keys, keys.front().m_row - c.order.front().first,
                           keys.front().m_column - c.order.front().second),
              c.order);
  }
}

TEST(Tile_requests, AtMostTheTaskLimitThenKeyOrder)
{
  Tile_map t(16, 16);
  const int limit = Wexo_ostrel::Common::pplx_extensions::worker_count_for(
      Wexo_ostrel::Common::Thread::get_processor_count());
  t.layer->max_tasks = limit;
  std::mutex m;
  std::condition_variable cv;
  int open = 0;
  t.layer->on_request = [&](const Tile_key&) {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return open > 0; });
    --open;
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_requests(std::size_t(limit));
  EXPECT_EQ(t.layer->running_task_count(), std::size_t(limit));
  EXPECT_EQ(t.layer->fetch_count(), 9u);
  const auto first = t.layer->requested();
  std::set<Tile_key> waiting;
  for (int r = 7; r <= 9; ++r)
    for (int col = 7; col <= 9; ++col)
      waiting.insert(Tile_key(2, r, col, col));
  for (const auto& k : first)
    waiting.erase(k);
  {
    std::lock_guard<std::mutex> l(m);
    open = 1;
  }
  cv.notify_all();
  t.layer->wait_for_requests(std::size_t(limit) + 1);
  EXPECT_EQ(t.layer->requested().back(), *waiting.begin());
  {
    std::lock_guard<std::mutex> l(m);
    open = 1000;
  }
  cv.notify_all();
  t.layer->wait_for_answers(9);
}

// One task serves the whole view: the centre, then the waiting tiles in
// key order, each once, whether the source answers later on a thread of
// its own or at once on the task (where the answer itself hands the task
// its next request).
TEST(Tile_requests, OneTaskServesTheCentreThenKeyOrderHoweverTheSourceAnswers)
{
  for (const Answer answer : {Answer::image, Answer::image_now}) {
    SCOPED_TRACE(answer == Answer::image ? "answered later" : "answered on the task");
    Tile_map t(16, 16);
    t.layer->max_tasks = 1;
    t.layer->policy = [answer](const Tile_key&) { return answer; };
    const auto c = Tile_map::tile_centre(8, 8, 2.0);
    ASSERT_TRUE(t.show(c.first, c.second, 2.0));
    t.layer->wait_for_answers(9);
    std::vector<Tile_key> expected{Tile_key(2, 8, 8, 8)};
    for (int r = 7; r <= 9; ++r)
      for (int col = 7; col <= 9; ++col)
        if (r != 8 || col != 8)
          expected.push_back(Tile_key(2, r, col, col));
    EXPECT_EQ(t.layer->requested(), expected);
    EXPECT_EQ(t.layer->process_count(), 9u);
    while (t.layer->running_task_count() != 0)
      std::this_thread::yield();
  }
}

// While every task is busy the view leaves and comes back: the waiting
// requests of both views are cancelled, and the tiles asked again wait
// under the same keys as the cancelled ones. Each new request is served
// once, the cancelled ones never, and the tasks still end.
TEST(Tile_requests, RequestsCancelledWhileWaitingAreSkippedAndTheirKeysServedOnce)
{
  Tile_map t(16, 16);
  const int limit = Wexo_ostrel::Common::pplx_extensions::worker_count_for(
      Wexo_ostrel::Common::Thread::get_processor_count());
  t.layer->max_tasks = limit;
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  t.layer->on_request = [&](const Tile_key&) {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return open; });
  };
  const auto here = Tile_map::tile_centre(8, 8, 2.0), away = Tile_map::tile_centre(2, 2, 2.0);
  ASSERT_TRUE(t.show(here.first, here.second, 2.0));
  t.layer->wait_for_requests(std::size_t(limit));
  ASSERT_TRUE(t.show(away.first, away.second, 2.0));
  ASSERT_TRUE(t.show(here.first, here.second, 2.0));
  EXPECT_EQ(t.layer->fetch_count(), 9u);
  {
    std::lock_guard<std::mutex> l(m);
    open = true;
  }
  cv.notify_all();
  // The first requests, cancelled inside the source, still answer.
  t.layer->wait_for_answers(std::size_t(limit) + 9);

  EXPECT_EQ(t.layer->process_count(), 9u);
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  const auto ids = t.layer->request_ids();
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size())
      << "a request was served twice";
  EXPECT_EQ(ids.size(), std::size_t(limit) + 9);
  for (const Tile_key& k : t.layer->requested())
    EXPECT_TRUE(k.m_row >= 7 && k.m_row <= 9) << "a cancelled request was served: " << k;
}

TEST(Tile_requests, DeferredWhileTheMapMoves)
{
  Tile_map t(16, 16);
  t.layer->policy = [](const Tile_key&) { return Answer::never; };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_requests(9);
  t.map->set_animating(true);
  // Three tiles to the right: the old column span leaves the view.
  t.show(c.first + 96, c.second, 2.0);
  EXPECT_EQ(t.layer->requested().size(), 9u);
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  ASSERT_FALSE(t.layer->cancellations().empty());
  EXPECT_FALSE(t.layer->cancellations().back().second);
  t.map->set_animating(false);
  t.map->on_pulse_();
  t.layer->wait_for_requests(18);

  // A layer that does not defer asks at once.
  t.layer->set_defer_while_moving(false);
  t.map->set_animating(true);
  t.show(c.first + 192, c.second, 2.0);
  t.layer->wait_for_requests(27);
  t.map->set_animating(false);
}

TEST(Tile_requests, ClearCancelsOnceOutsideTheLockAndAsksAgain)
{
  Tile_map t(16, 16);
  t.layer->policy = [](const Tile_key&) { return Answer::never; };
  // The service layer's host is called back from here: the layer's lock
  // must not be held (the call would deadlock otherwise).
  std::size_t seen_in_hook = 99;
  t.layer->on_cancel = [&](const std::list<Tile_key>&, bool) {
    seen_in_hook = t.layer->fetch_count();
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_requests(9);
  t.layer->request_clear_tiles();
  EXPECT_TRUE(t.map->on_pulse_());
  const auto cancels = t.layer->cancellations();
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_TRUE(cancels.front().second);
  EXPECT_EQ(cancels.front().first.size(), 9u);
  EXPECT_EQ(seen_in_hook, 0u);
  t.layer->wait_for_requests(18); // the same pulse asked again
}

TEST(Tile_requests, FailuresOfTheSource)
{
  std::vector<std::pair<int, std::string>> logged;
  std::mutex log_mutex;
  Wexo_ostrel::Platform::set_log_hook(
      [&](int priority, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> l(log_mutex);
        logged.emplace_back(priority, tag + ": " + text);
      });
  {
    Tile_map t(16, 16);
    t.layer->max_tasks = 1;
    t.layer->policy = [](const Tile_key& k) {
      if (k.m_row == 7 && k.m_column == 7)
        return Answer::throw_now;
      if (k.m_row == 7 && k.m_column == 8)
        return Answer::unexpected_state;
      return Answer::image;
    };
    const auto c = Tile_map::tile_centre(8, 8, 2.0);
    ASSERT_TRUE(t.show(c.first, c.second, 2.0));
    // The throwing request frees its task slot: all nine are asked for.
    t.layer->wait_for_answers(9);
    t.layer->wait_for_requests(9);
    // Failed tiles stay fetched (not asked again); the others arrived.
    EXPECT_EQ(t.layer->fetch_count() + t.layer->process_count(), 9u);
    EXPECT_EQ(t.layer->process_count(), 7u);
    t.map->on_pulse_();
    EXPECT_EQ(t.layer->requested().size(), 9u);
  }
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  bool state_logged = false, throw_logged = false;
  for (const auto& l : logged) {
    state_logged |=
        l.first == 6 && l.second == "Ostrel: Tile_layer::process_tile_request_ - tile status = 1.";
    throw_logged |= l.first == 6 && l.second.find("source failed") != std::string::npos;
  }
  EXPECT_TRUE(state_logged);
  EXPECT_TRUE(throw_logged);
}

TEST(Tile_requests, PausingFromInsideARequestTask)
{
  Tile_map t(16, 16);
  std::atomic<bool> paused{false};
  t.layer->on_request = [&](const Tile_key& k) {
    if (k.m_row == 8 && k.m_column == 8 && !paused.exchange(true))
      t.layer->on_map_pause_(); // would wait for this very task
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_requests(1);
  while (t.layer->running_task_count() != 0)
    std::this_thread::yield();
  EXPECT_TRUE(paused);
  EXPECT_EQ(t.layer->fetch_count(), 0u);
}

// However the fetched tiles go, a late answer finds no tile to land on:
// the answer is dropped, and never reaches a tile map entry that is gone.
TEST(Tile_requests, AnswersToCancelledRequestsAreDropped)
{
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  const struct {
    const char* how;
    std::function<void(Tile_map&)> drop;
  } cases[] = {
      {"the view moved far away", [&](Tile_map& t) { t.show(c.first + 320, c.second, 2.0); }},
      {"the tiles were cleared",
       [](Tile_map& t) {
         t.layer->request_clear_tiles();
         t.layer->policy = [](const Tile_key&) { return Answer::never; };
         t.map->on_pulse_();
       }},
      {"the layer let go of its resources",
       [](Tile_map& t) { t.layer->release_graphics_hardware_resources(); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.how);
    Tile_map t(16, 16);
    t.layer->policy = [](const Tile_key& key) {
      return key.m_column <= 9 ? Answer::late : Answer::never;
    };
    ASSERT_TRUE(t.show(c.first, c.second, 2.0));
    t.layer->wait_for_requests(9);
    while (t.layer->running_task_count() != 0)
      std::this_thread::yield();
    k.drop(t);
    t.layer->release_late();
    t.layer->wait_for_answers(9);
    EXPECT_EQ(t.layer->process_count(), 0u);
  }
}

// The layer takes a delivered image from its request: a source or task
// that keeps the request keeps no image alive once the tile is uploaded.
TEST(Tile_requests, ADeliveredImageIsTheTilesAlone)
{
  Tile_map t(16, 16);
  const auto late = late_requests_of_a_tile_view(t);
  ASSERT_EQ(late.size(), 9u);
  for (const auto& r : late) {
    t.layer->deliver(r);
    EXPECT_EQ(r->m_state, Tile_layer_request::delivered);
    EXPECT_FALSE(r->m_bitmap) << r->m_key;
  }
  EXPECT_EQ(t.layer->process_count(), 9u);
}

// A clear keeps the dropped tiles for the view's new requests, which are
// made in their place; but a tile whose request a source still holds is
// never made over under it.
TEST(Tile_requests, ClearedTilesAreMadeAgainOnlyWhenNobodyHoldsThem)
{
  Tile_map t(16, 16);
  auto late = late_requests_of_a_tile_view(t);
  ASSERT_EQ(late.size(), 9u);
  for (const auto& r : late)
    t.layer->deliver(r);
  ASSERT_EQ(t.layer->process_count(), 9u);
  // A source that keeps four answered requests; the other five are the
  // layer's alone.
  const std::vector<std::shared_ptr<Tile_layer_request>> kept(late.begin(), late.begin() + 4);
  std::vector<std::pair<Tile_key, int>> kept_before;
  int last_id = 0;
  for (const auto& r : late)
    last_id = std::max(last_id, int(r->m_id));
  for (const auto& r : kept)
    kept_before.emplace_back(r->m_key, r->m_id);
  late.clear();

  t.layer->reset_answered();
  t.layer->policy = [](const Tile_key&) { return Answer::image_now; };
  t.layer->request_clear_tiles();
  t.map->on_pulse_();
  t.layer->wait_for_answers(9);
  EXPECT_EQ(t.layer->process_count(), 9u);
  EXPECT_EQ(t.layer->fetch_count(), 0u);
  auto again = t.layer->requested();
  std::sort(again.begin(), again.end());
  std::vector<Tile_key> view;
  for (int r = 7; r <= 9; ++r)
    for (int col = 7; col <= 9; ++col)
      view.push_back(Tile_key(2, r, col, col));
  EXPECT_EQ(again, view);
  for (int id : t.layer->request_ids())
    EXPECT_GT(id, last_id) << "an old request was served again";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i]->m_key, kept_before[i].first);
    EXPECT_EQ(kept[i]->m_id, kept_before[i].second);
    EXPECT_EQ(kept[i]->m_state, Tile_layer_request::delivered) << kept[i]->m_key;
  }
  while (t.layer->running_task_count() != 0)
    std::this_thread::yield();
}

// A view two worlds wide shows every source tile twice (and the ring
// around it a third time): each is fetched once, for whichever copy the
// request order reaches first, and every one of them is fetched.
TEST(Tile_requests, AWorldShownTwiceFetchesEachSourceTileOnce)
{
  Tile_map t(256, 32);
  t.map->enable_wrap_around();
  t.layer->policy = [](const Tile_key&) { return Answer::never; };
  // The world is 1,024 units wide; the view 2,048.
  ASSERT_TRUE(t.show(0, 0, 8.0));
  const std::size_t fetched = t.layer->fetch_count();
  t.layer->wait_for_requests(fetched);
  const std::vector<Tile_key> requested = t.layer->requested();
  ASSERT_FALSE(requested.empty());
  const int level = requested.front().m_level;
  std::set<std::tuple<int, int, int>> sources;
  std::set<int> rows;
  for (const Tile_key& k : requested) {
    EXPECT_EQ(k.m_level, level);
    EXPECT_TRUE(sources.emplace(k.m_level, k.m_row, k.m_wrap_column).second) << k;
    rows.insert(k.m_row);
  }
  EXPECT_EQ(sources.size(), fetched);
  // Every column of the world, in every row in view.
  EXPECT_EQ(fetched, std::size_t(8 << level) * rows.size());
}

TEST(Tile_requests, CoarserStandInsForTilesWithoutImage)
{
  Tile_map t(16, 16);
  t.layer->set_keep_render_properties(true);
  // (8, 8) and (9, 9) have no image; both lie under level-1 tile (4, 4).
  t.layer->policy = [](const Tile_key& k) {
    return k.m_level == 2 && k.m_row == k.m_column && k.m_row >= 8 ? Answer::no_image
                                                                   : Answer::image;
  };
  const auto c = Tile_map::tile_centre(8, 8, 2.0);
  ASSERT_TRUE(t.show(c.first, c.second, 2.0));
  t.layer->wait_for_answers(9);
  EXPECT_EQ(t.layer->requested().size(), 9u);
  t.map->on_pulse_(); // the queued stand-in goes out at the next pulse
  t.layer->wait_for_requests(10);
  const Tile_key alt = t.layer->requested().back();
  EXPECT_EQ(alt, Tile_key(1, 4, 4, 4));
  std::set<Tile_key> subs(alt.sub_keys().begin(), alt.sub_keys().end());
  EXPECT_EQ(subs, (std::set<Tile_key>{Tile_key(2, 8, 8, 8), Tile_key(2, 9, 9, 9)}));
  t.layer->wait_for_answers(10);
  t.map->on_pulse_();
  EXPECT_EQ(t.layer->requested().size(), 10u); // failed tiles are not asked again
}

} // namespace
