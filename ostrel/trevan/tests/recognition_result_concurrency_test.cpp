// Results and their stores made on some threads and freed on others: the
// blocks of freed results are kept on the freeing thread's lists and
// handed out again there, and a thread that ends gives its lists back.
// No block may be handed out twice or to two threads at once.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in recognition_result_test.cpp.

#include <gtest/gtest.h>

#include "recognition_result.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using Extra = Recognition_result::Extra_data_type;
using Batch = std::vector<std::unique_ptr<Recognition_result>>;

constexpr int s_threads = 6;
constexpr int s_batch = 3000;

// A batch whose every result carries its own number, as an integer and as
// a text (the texts leave the store's own room).
Batch make_batch(int first)
{
  Batch batch;
  for (int k = 0; k < s_batch; ++k) {
    auto result = std::make_unique<Recognition_result>(static_cast<std::uint32_t>(first + k));
    result->set_extra(Extra::road_record, first + k);
    result->set_extra(Extra::restriction_name, std::to_string(first + k));
    batch.push_back(std::move(result));
  }
  return batch;
}

// The results whose values are not their own number.
int wrong_results(const Batch& batch)
{
  int wrong = 0;
  for (const auto& result : batch) {
    const int number = static_cast<int>(result->recognizer_id);
    int record = -1;
    std::string name;
    if (!result->get_extra(Extra::road_record, record) || record != number ||
        !result->get_extra(Extra::restriction_name, name) || name != std::to_string(number))
      ++wrong;
  }
  return wrong;
}

TEST(Recognition_result_concurrency, results_freed_on_other_threads_are_made_again_whole)
{
  std::vector<Batch> made(s_threads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < s_threads; ++t)
      threads.emplace_back([&made, t] { made[t] = make_batch(t * s_batch); });
    for (std::thread& thread : threads)
      thread.join();
  }
  // Each thread frees its neighbour's batch, so its lists fill with
  // blocks another thread took, then makes two batches from them.
  std::vector<Batch> remade(2 * s_threads);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < s_threads; ++t)
      threads.emplace_back([&made, &remade, t] {
        made[(t + 1) % s_threads].clear();
        const int first = (s_threads + 2 * t) * s_batch;
        remade[2 * t] = make_batch(first);
        remade[2 * t + 1] = make_batch(first + s_batch);
      });
    for (std::thread& thread : threads)
      thread.join();
  }
  // Every result lives in a block of its own and kept its values, also
  // after the threads that made them have ended.
  std::set<const void*> blocks;
  std::size_t results = 0;
  for (const Batch& batch : remade) {
    EXPECT_EQ(0, wrong_results(batch));
    for (const auto& result : batch) {
      blocks.insert(result.get());
      ++results;
    }
  }
  EXPECT_EQ(results, blocks.size());
  EXPECT_EQ(static_cast<std::size_t>(2 * s_threads * s_batch), results);
}

} // namespace
