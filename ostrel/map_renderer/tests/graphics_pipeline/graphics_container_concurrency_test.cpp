// Graphics added from many threads through two containers while other
// threads register and remove observers: every id is given out once, the
// ids form one run, and every add is reported to the observer that stays.
#include "map_renderer/graphics_pipeline/graphics_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "map_renderer/graphics_layer.h"
#include "test_graphics_container.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Callback = mr::Graphics_container::Content_changed_callback;

// Eight adder threads are split by parity over two containers while two churner threads keep
// changing the callback lists of both. One Counter is registered with both containers, so its
// mutex guards a list that reports from different threads may reach at once. Once every thread is
// joined, the ids returned to the adders are sorted and compared with the ids that Counter
// collected.
struct Counter : Callback {
  std::mutex mutex;
  std::vector<int> added;
  void on_graphics_added(const std::vector<int>& ids) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    added.insert(added.end(), ids.begin(), ids.end());
  }
  void on_graphics_updated(const std::vector<int>&) override {}
  void on_graphics_removed(const std::vector<int>&) override {}
};

TEST(Graphics_container_concurrency, IdsStayUniqueAndDenseUnderParallelAdds)
{
  constexpr int adders = 8;
  constexpr int per_thread = 500;
  mr::Testing::Test_graphics_container containers[2];
  auto steady = std::make_shared<Counter>();
  containers[0].add_content_changed_callback(steady);
  containers[1].add_content_changed_callback(steady);

  std::atomic<bool> stop{false};
  std::vector<std::thread> churners;
  for (int t = 0; t < 2; ++t) {
    // The first pass removes a callback that containers[1 - t] was never given, so removal must
    // tolerate an unknown one.
    churners.emplace_back([&, t] {
      auto passing = std::make_shared<Counter>();
      while (!stop.load()) {
        containers[t].add_content_changed_callback(passing);
        containers[1 - t].remove_content_changed_callback(passing);
        containers[t].remove_content_changed_callback(passing);
        containers[1 - t].add_content_changed_callback(passing);
      }
    });
  }

  std::vector<std::vector<int>> ids(adders);
  std::vector<std::thread> threads;
  for (int t = 0; t < adders; ++t) {
    // ids is sized beforehand and each thread appends only to its own ids[t], so no lock is
    // needed.
    threads.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i)
        ids[t].push_back(containers[t % 2].add_graphic(mr::Graphic_2D::create(nullptr, nullptr)));
    });
  }
  for (auto& t : threads)
    t.join();
  // Stopping only after the adders are joined keeps the churn going through every add.
  stop = true;
  for (auto& t : churners)
    t.join();

  std::vector<int> all;
  for (const auto& v : ids)
    all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(adders * per_thread));
  EXPECT_GE(all.front(), 1);
  // A step of 0 would be a duplicate, a step of 2 a gap.
  for (std::size_t i = 1; i < all.size(); ++i)
    ASSERT_EQ(all[i], all[i - 1] + 1) << "ids " << all[i - 1] << " and " << all[i];

  // Reports arrive in no fixed order across threads, hence the sort; a repeated report would still
  // fail the comparison.
  std::sort(steady->added.begin(), steady->added.end());
  EXPECT_EQ(steady->added, all);
}

} // namespace
