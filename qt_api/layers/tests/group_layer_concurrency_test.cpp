// Group layers: one report for the whole group whatever order the children
// complete or fail in, the parallel child lists under add, insert and
// remove, children the application deletes, and the graphics layers a
// message group makes on request.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in group_layer_test.cpp.
#include "qt_api/internal/group_layer_impl.h"
#include "qt_api/group_layer.h"
#include "test_layers.h"

#include <gtest/gtest.h>

namespace {

using layers_test::Test_layer;

using layers_test::Test_layer_impl;

TEST(Group_layer_concurrency, a_request_from_the_processors_thread_returns_once_the_layer_exists)
{
  Gavlin::MessageGroupLayer group;
  const auto callback = group.messageProcessor()->graphicsLayerRequestCallback();
  ASSERT_TRUE(callback);
  std::atomic<int> size_on_return{-1};
  std::thread processor([&] {
    callback->request_graphics_layer("tracks", 0);
    size_on_return = group.size();
  });
  // The group's thread serves the request while the processor waits.
  const testing::AssertionResult served = gavlin_test::wait_until(
      "the processor's request to be served", [&] { return size_on_return >= 0; },
      [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        gavlin_test::nap();
      });
  ASSERT_TRUE(served) << "the request was never served";
  processor.join();
  EXPECT_EQ(size_on_return, 1);
  ASSERT_EQ(group.size(), 1);
  EXPECT_EQ(group.get(0)->name(), "tracks");
}

} // namespace
