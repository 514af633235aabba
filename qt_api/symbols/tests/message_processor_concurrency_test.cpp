// The message processor over the engine's military processor, with the
// engine tests' rule engine and dictionary folder: a message group layer
// whose core group is bound to a running map, graphics read back from the
// group's graphics layers.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in message_processor_test.cpp.

#include <gtest/gtest.h>

#include "message_processor_fixture.h"

namespace {

using namespace Gavlin;

// Messages sent from two threads at once: one of them writes into the set
// the processor keeps, the other builds its own, and every graphic ends
// with its own message's values.
class Message_processor_concurrency : public Message_processor_test {};

TEST_F(Message_processor_concurrency, messages_from_two_threads_each_arrive_with_their_own_values)
{
  auto processor = make();
  // The layer is made first, on this thread.
  ASSERT_TRUE(processor->processMessage(update("first")));
  constexpr int per_thread = 150;
  std::atomic<int> refused{0};
  auto send = [&](const QString& prefix) {
    for (int i = 0; i < per_thread; ++i) {
      const QString id = prefix + QString::number(i);
      if (!processor->processMessage(update(id, {{"uniquedesignation", id + QStringLiteral(" designation")}})))
        ++refused;
    }
  };
  std::thread a(send, QStringLiteral("a"));
  std::thread b(send, QStringLiteral("b"));
  a.join();
  b.join();
  EXPECT_EQ(refused.load(), 0);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < per_thread; ++i) {
      const QString id = prefix + QString::number(i);
      const Message read = processor->createMessageFrom(id);
      ASSERT_EQ(read.messageId(), id);
      EXPECT_EQ(read.property("uniquedesignation").toString(), id + QStringLiteral(" designation"));
    }
}

} // namespace
