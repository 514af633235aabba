// What every graphics container shares: ids from one process-wide counter
// (checked in a fresh child process, where the counter is untouched), the
// 64-bit id forwarding and the content-changed callbacks.
#include "map_renderer/graphics_pipeline/graphics_container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/exception.h"
#include "map_renderer/graphics_layer.h"
#include "test_graphics_container.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Container = mr::Testing::Test_graphics_container;
using Callback = mr::Graphics_container::Content_changed_callback;

constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();

// Both arguments may be null here because the tests look only at ids, counts and notifications.
// Each call returns a separate graphic, so a batch never holds the same one twice.
std::shared_ptr<mr::Graphic> new_graphic()
{
  return mr::Graphic_2D::create(nullptr, nullptr);
}

// Records every notification: which one, the ids, and where the list lived.
struct Recorder : Callback {
  struct Call {
    char kind;
    std::vector<int> ids;
    // Kept only to compare addresses. The list belongs to the caller of the notification and may
    // be gone once the call returns, so read the copy in ids instead.
    const std::vector<int>* list;
  };
  std::vector<Call> calls;
  std::function<void()> during;

  void on_graphics_added(const std::vector<int>& ids) override { record('a', ids); }
  void on_graphics_updated(const std::vector<int>& ids) override { record('u', ids); }
  void on_graphics_removed(const std::vector<int>& ids) override { record('r', ids); }

private:
  void record(char kind, const std::vector<int>& ids)
  {
    // The call is stored before the hook runs, so a hook that throws or unregisters its own
    // recorder still leaves the call on record.
    calls.push_back({kind, ids, &ids});
    if (during)
      during();
  }
};

// Runs the body in a newly started copy of this test program, where no
// graphic has been added yet; the body exits with a non-zero code when one
// of its checks fails.
void in_fresh_process(const std::function<void()>& body)
{
  // The threadsafe style starts the test program again and runs this one test up to the death
  // check. The fast style would only fork, and the child would inherit a counter already moved by
  // earlier tests. Code placed before in_fresh_process also runs in the child, so it must add no
  // graphics.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [&] {
    body();
    // A body that simply returned would count as a failure to die, so success has to be an
    // explicit exit.
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The parent process sees only the child's exit status, so a failed EXPECT in the body would be
// lost behind the final exit(0). A distinct non-zero code for each check tells which one failed.
#define CHECK_OR_EXIT(cond, code)                                                                  \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      std::exit(code);                                                                             \
  } while (0)

TEST(Graphics_container, IdsStartAtOneAndAreSharedByEveryContainer)
{
  in_fresh_process([] {
    Container a;
    // The value is the next id to be handed out: 1 before any graphic exists, and 3 once ids 1 and
    // 2 are taken.
    CHECK_OR_EXIT(a.highest_graphic_id_in_use() == 1, 10);
    CHECK_OR_EXIT(a.add_graphic(new_graphic()) == 1, 11);
    // The map core's graphics layer draws from the same counter.
    auto layer = mr::Graphics_layer::create(nullptr);
    CHECK_OR_EXIT(layer->add_graphic(new_graphic()) == 2, 12);
    Container b;
    // b is still empty and a holds only id 1, yet both report 3, since the counter belongs to no
    // single container.
    CHECK_OR_EXIT(b.highest_graphic_id_in_use() == 3, 13);
    CHECK_OR_EXIT(a.highest_graphic_id_in_use() == 3, 14);
    // An empty batch consumes no id.
    int first = -5, last = -6;
    b.add_graphics({}, first, last);
    CHECK_OR_EXIT(first == -5 && last == -6, 15);
    b.add_graphics({new_graphic(), new_graphic()}, first, last);
    // The ids follow on directly at 3 and 4; the untouched -5 and -6 above show that an empty
    // batch doesn't write its outputs either.
    CHECK_OR_EXIT(first == 3 && last == 4, 16);
  });
}

TEST(Graphics_container, CounterStopsAtTheLargestIdInsteadOfWrapping)
{
  in_fresh_process([] {
    // Writing the shared counter directly is harmless to other tests only because this runs in the
    // child process.
    mr::Graphics_container::ms_graphic_id = max32 - 1;
    Container a;
    CHECK_OR_EXIT(a.add_graphic(new_graphic()) == max32 - 1, 20);
    // The second attempt shows that a refused add leaves the counter where it was, so the next one
    // is refused too. The largest id itself is never handed out.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        a.add_graphic(new_graphic());
        std::exit(21);
      } catch (const Wexo_ostrel::Common::Out_of_range_exception& e) {
        CHECK_OR_EXIT(e.component() == 11, 22);
      }
    }
    CHECK_OR_EXIT(a.graphics_count() == 1, 23);
    CHECK_OR_EXIT(a.highest_graphic_id_in_use() == max32, 24);
  });
}

TEST(Graphics_container, SixtyFourBitIdsOutsideTheRangeNameNoGraphic)
{
  struct Row {
    std::int64_t wide;
    bool valid;
  };
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1, a valid id. The range must
  // therefore be checked before narrowing.
  const Row rows[] = {{1, true},
                      {max32, true},
                      {0, false},
                      {-1, false},
                      {4294967297, false},
                      {std::int64_t{max32} + 1, false},
                      {std::numeric_limits<std::int64_t>::min(), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.wide);
    // The -7 must survive a refused id, as the output is written only on success.
    std::int32_t narrow = -7;
    EXPECT_EQ(mr::Graphics_container::narrow_graphic_id(r.wide, narrow), r.valid);
    EXPECT_EQ(narrow, r.valid ? static_cast<std::int32_t>(r.wide) : -7);
  }

  Container c;
  // No graphic was added, so the result shows which ids were forwarded: 5 and 7, in their given
  // order.
  c.select_graphics(std::vector<std::int64_t>{4294967297, 5, -1, 0, 7}, true);
  EXPECT_EQ(c.get_selected_graphic_ids(), (std::vector<int>{5, 7}));
  EXPECT_TRUE(c.append_);
  // Every id is dropped here, but append_ turning false shows that the call still goes through
  // with an empty list.
  c.select_graphics(std::vector<std::int64_t>{4294967297}, false);
  EXPECT_TRUE(c.get_selected_graphic_ids().empty());
  EXPECT_FALSE(c.append_);
}

TEST(Graphics_container, CallbacksAreKeptOnceAndRemovedOnce)
{
  Container c;
  auto r = std::make_shared<Recorder>();
  auto stranger = std::make_shared<Recorder>();
  c.add_content_changed_callback(r);
  c.add_content_changed_callback(r);
  const int id = c.add_graphic(new_graphic());
  ASSERT_EQ(r->calls.size(), 1u);
  EXPECT_EQ(r->calls[0].kind, 'a');
  EXPECT_EQ(r->calls[0].ids, std::vector<int>{id});

  c.remove_content_changed_callback(stranger); // never registered
  c.set_graphic_visibility(id, false);
  ASSERT_EQ(r->calls.size(), 2u);
  EXPECT_EQ(r->calls[1].kind, 'u');

  c.remove_content_changed_callback(r);
  // One removal is enough after the double registration; a leftover second entry would raise the
  // count to 3.
  c.remove_graphic(id);
  EXPECT_EQ(r->calls.size(), 2u);
  EXPECT_TRUE(stranger->calls.empty());
}

// An edit of one graphic tells exactly the callbacks registered after any
// run of registrations and removals, doubled or of strangers among them.
TEST(Graphics_container, OneGraphicsEditTellsWhoeverIsRegisteredThen)
{
  struct Row {
    const char* steps; // +r / -r: register / remove r; +s / -s the same of s
    bool r_told;
    bool s_told;
  };
  const Row rows[] = {
      {"", false, false},      {"+r", true, false},         {"+r-s", true, false},
      {"+r-s-s", true, false}, {"+r+r-r", false, false},    {"+r+s-s", true, false},
      {"+r-r+r", true, false}, {"+s+r-s-r+s", false, true}, {"-r-s+r+r", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps);
    Container c;
    auto r = std::make_shared<Recorder>();
    auto s = std::make_shared<Recorder>();
    // Each step is a sign and a letter, so the strings must have an even length.
    for (const char* p = row.steps; *p; p += 2) {
      const auto& who = p[1] == 'r' ? r : s;
      if (p[0] == '+')
        c.add_content_changed_callback(who);
      else
        c.remove_content_changed_callback(who);
    }
    const int id = c.add_graphic(new_graphic());
    c.set_graphic_visibility(id, false);
    // A registered callback hears the add and the visibility change, hence 2; a doubled entry
    // would give 4.
    EXPECT_EQ(r->calls.size(), row.r_told ? 2u : 0u);
    EXPECT_EQ(s->calls.size(), row.s_told ? 2u : 0u);
  }
}

TEST(Graphics_container, EachNotificationHandsItsOwnList)
{
  Container c;
  auto r = std::make_shared<Recorder>();
  c.add_content_changed_callback(r);
  int first = 0, last = 0;
  c.add_graphics({new_graphic(), new_graphic(), new_graphic()}, first, last);
  const std::vector<int> ids{first, first + 1, last};
  c.remove_graphics(ids);
  ASSERT_EQ(r->calls.size(), 2u);
  EXPECT_EQ(r->calls[0].ids, ids);
  EXPECT_EQ(r->calls[1].kind, 'r');
  EXPECT_EQ(r->calls[1].ids, ids);
  // ids is still alive, so a different address proves that the callback got another list than the
  // caller's own vector.
  EXPECT_NE(r->calls[1].list, &ids);
}

TEST(Graphics_container, CallbacksMayComeAndGoDuringANotification)
{
  Container c;
  auto first = std::make_shared<Recorder>();
  auto late = std::make_shared<Recorder>();
  // Capturing by reference keeps the recorder from owning itself through its own hook.
  first->during = [&] {
    c.add_content_changed_callback(late);
    c.remove_content_changed_callback(first);
  };
  c.add_content_changed_callback(first);
  const int id = c.add_graphic(new_graphic());
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_TRUE(late->calls.empty()); // counts from the next notification
  c.set_graphic_visibility(id, true);
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_EQ(late->calls.size(), 1u);
}

TEST(Graphics_container, ThrowingCallbackReachesTheCaller)
{
  Container c;
  auto r = std::make_shared<Recorder>();
  r->during = [] { throw std::runtime_error("observer failed"); };
  c.add_content_changed_callback(r);
  EXPECT_THROW(c.add_graphic(new_graphic()), std::runtime_error);
  EXPECT_EQ(c.graphics_count(), 1u); // the change stays made
}

TEST(Graphics_container, DestroyingTheContainerCallsNoOne)
{
  auto r = std::make_shared<Recorder>();
  {
    Container c;
    c.add_content_changed_callback(r);
    c.add_graphic(new_graphic());
    // The test and the container own one reference each.
    EXPECT_EQ(r.use_count(), 2);
  }
  EXPECT_EQ(r.use_count(), 1); // released by the container
  // The single call is the add; the graphic still held at destruction is not reported as removed.
  EXPECT_EQ(r->calls.size(), 1u);
}

TEST(Graphics_container, SymbologyHintValues)
{
  EXPECT_EQ(mr::Graphics_container::symbology_may_change, 0);
  EXPECT_EQ(mr::Graphics_container::symbology_unchanged, 2);
}

} // namespace
