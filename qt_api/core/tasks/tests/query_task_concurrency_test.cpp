// The query task against the local test service: the exact request items,
// results by signal and by return, service errors, feature caps, the
// results' thread, and destruction while a worker waits for its reply.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in query_task_test.cpp.

#include <gtest/gtest.h>

#include "query_task_fixture.h"

using namespace Gavlin;

using Gavlin_test::Http_request;

using Gavlin_test::Http_response;

using Gavlin_test::Local_service;

TEST(Query_task_concurrency, destroying_the_task_waits_for_a_worker_on_its_reply)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  std::atomic<bool> answered{false};
  service.route("/slow/query", [&answered](const Http_request&) {
    Http_response r = Http_response::json(features_reply(2));
    r.delay_ms = 300;
    answered = true;
    return r;
  });
  QElapsedTimer timer;
  {
    auto task = std::make_unique<QueryTask>(service.url("/slow"));
    task->execute(Query());
    ASSERT_TRUE(gavlin_test::wait_until("the service to take the query", [&] { return answered.load(); }));
    timer.start();
  }
  EXPECT_GE(timer.elapsed(), 200) << "the destructor did not wait for the worker";
  EXPECT_EQ(service.count("/slow/query"), 1);
}
