// The progress hook: reports reach the callback with the caller's data, and
// copies keep the data alive.
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Wexo_ostrel::Geometry;

namespace {

void count_report(const std::shared_ptr<void>& data)
{
  ++*static_cast<int*>(data.get());
}

} // namespace

TEST(Progress_tracker, reports_reach_the_callback_with_the_data)
{
  auto count = std::make_shared<int>(0);
  Progress_tracker tracker(count, &count_report);
  geometry_progress(&tracker);
  geometry_progress(tracker);
  EXPECT_EQ(*count, 2);

  // No tracker, or no callback: nothing happens.
  geometry_progress(static_cast<Progress_tracker*>(nullptr));
  Progress_tracker silent(count, nullptr);
  geometry_progress(silent);
  EXPECT_EQ(*count, 2);
}

TEST(Progress_tracker, copies_share_and_release_the_data)
{
  std::weak_ptr<int> watch;
  std::unique_ptr<Progress_tracker> copy;
  {
    auto data = std::make_shared<int>(0);
    watch = data;
    Progress_tracker original(data, &count_report);
    copy.reset(new Progress_tracker(&original));
  }
  // The copy outlives the original and keeps its data.
  ASSERT_FALSE(watch.expired());
  geometry_progress(copy.get());
  EXPECT_EQ(*watch.lock(), 1);

  copy->assign(copy.get()); // itself: no change
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(copy->get_callback(), &count_report);

  copy->assign(nullptr); // the last share goes with it
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(copy->get_callback(), nullptr);
  EXPECT_EQ(copy->get_user_data(), nullptr);

  Progress_tracker empty(nullptr);
  EXPECT_EQ(empty.get_callback(), nullptr);
}
