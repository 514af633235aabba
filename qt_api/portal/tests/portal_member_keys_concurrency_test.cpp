// Answers parsed on several threads at once share their member keys
// through one table for the process: each thread reads back exactly the
// members it parsed while the others enter keys of their own.
#include "qt_api/portal_rest_value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace {

using Gavlin::PortalRestValue;

// Answers with the keys every thread uses and keys only this thread uses,
// each read back; the count of members that read wrong.
int parse_and_read(int thread)
{
  int wrong = 0;
  for (int answer = 0; answer < 200; ++answer) {
    QVariantMap map;
    map.insert(QStringLiteral("id"), answer);
    map.insert(QStringLiteral("title"), QStringLiteral("t%1").arg(thread));
    map.insert(QStringLiteral("own %1 %2").arg(thread).arg(answer % 50), thread * 1000 + answer);
    const PortalRestValue value(map);
    wrong += value[QStringLiteral("id")].toInt(-1) != answer ? 1 : 0;
    wrong += value[QStringLiteral("title")].toString() != QStringLiteral("t%1").arg(thread) ? 1 : 0;
    wrong += value[QStringLiteral("own %1 %2").arg(thread).arg(answer % 50)].toInt(-1) != thread * 1000 + answer;
    wrong += value.toVariantMap() != map ? 1 : 0;
  }
  return wrong;
}

TEST(Portal_member_keys_concurrency, threads_parsing_at_once_read_their_own_members)
{
  std::vector<std::future<int>> threads;
  for (int thread = 0; thread < 8; ++thread)
    threads.push_back(std::async(std::launch::async, parse_and_read, thread));
  for (std::future<int>& thread : threads) {
    ASSERT_EQ(thread.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(thread.get(), 0);
  }
}

} // namespace
