// The value tree: typed getters and their kind rules, changes, iterators,
// building from parsers, text and streams, writing, deep trees, and values
// that outlive the tree they were read with.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in json_value_test.cpp.

#include <gtest/gtest.h>

#include "json_value_fixture.h"

#include <future>

using namespace Wexo_ostrel::Common;

TEST(JSON_value_lifetime_concurrency, subtrees_handed_to_threads_are_released_there)
{
  // The last holders of one tree's containers and values release them on
  // several threads at once.
  std::string text = "[";
  for (int i = 0; i < 400; ++i)
    text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
            R"(,"ring":[[1.5,2.5],[3.5,4.5]],"name":"a name longer than fifteen bytes"})";
  text += "]";
  std::vector<std::thread> threads;
  {
    const JSON_array features(text);
    for (int t = 0; t < 4; ++t) {
      std::vector<JSON_value_ptr> share;
      for (std::size_t i = t; i < features.size(); i += 4)
        share.push_back(features[i]);
      threads.emplace_back([share = std::move(share)]() mutable {
        double sum = 0;
        for (const auto& feature : share)
          sum += static_cast<const JSON_object&>(*feature).get_double("id");
        EXPECT_GT(sum, 0.0);
        share.clear();
      });
    }
  }
  for (auto& thread : threads)
    thread.join();
}

TEST(JSON_value_lifetime_concurrency, parts_of_one_tree_changed_on_several_threads_go_together)
{
  // Threads change their shares of one tree at once, bringing in values of
  // the tree and from elsewhere, and the last to let go releases the
  // tree with everything its changed containers hold.
  std::string text = "[";
  for (int i = 0; i < 400; ++i)
    text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
            R"(,"ring":[[1.5,2.5],[3.5,4.5]],"a_name_longer_than_fifteen":"x"})";
  text += "]";
  const auto elsewhere = std::make_shared<JSON_string>("from elsewhere");
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::thread> threads;
  {
    const JSON_array features(text);
    for (std::size_t t = 0; t < 4; ++t) {
      std::vector<JSON_value_ptr> share;
      for (std::size_t i = t; i < features.size(); i += 4)
        share.push_back(features[i]);
      threads.emplace_back([share = std::move(share), started, elsewhere]() mutable {
        started.wait();
        double sum = 0;
        for (const auto& value : share) {
          auto& feature = static_cast<JSON_object&>(*value);
          const auto ring = feature.get_JSON_array("ring");
          sum += static_cast<const JSON_array&>(*ring->get_JSON_value(1)).get_double(0);
          feature.put_pair("first_row", ring->get_JSON_value(0));
          feature.put_pair("tag", elsewhere);
          ring->put_element(2, value);
          feature.remove_pair("a_name_longer_than_fifteen");
        }
        EXPECT_EQ(3.5 * static_cast<double>(share.size()), sum);
        share.clear();
      });
    }
  }
  start.set_value();
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(1, elsewhere.use_count());
}

TEST(JSON_value_lifetime_concurrency, trees_exchanging_parts_on_two_threads_never_hold_each_other)
{
  // Two threads at once put rings of the other's tree into their own
  // features: the first to note that its tree holds the other makes every
  // later put the other way a copy, whichever thread gets there first, and
  // both trees go once let go of. The rings, which neither thread changes,
  // are taken before the threads start.
  std::string text = "[";
  for (int i = 0; i < 200; ++i)
    text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"ring":[[)" +
            std::to_string(i) + ",2.5]]}";
  text += "]";
  std::vector<std::weak_ptr<JSON_value>> watches;
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  {
    const auto a = std::make_shared<JSON_array>(text);
    const auto b = std::make_shared<JSON_array>(text);
    watches.emplace_back(a->get_JSON_value(0));
    watches.emplace_back(b->get_JSON_value(0));
    const auto rings_of = [](const JSON_array& tree) {
      std::vector<JSON_value_ptr> rings;
      for (std::size_t i = 0; i < tree.size(); ++i)
        rings.push_back(static_cast<const JSON_object&>(*tree[i]).get_JSON_value("ring"));
      return rings;
    };
    const auto exchange = [started](const std::shared_ptr<JSON_array>& into,
                                    const std::vector<JSON_value_ptr>& rings) {
      started.wait();
      for (std::size_t i = 0; i < rings.size(); ++i)
        static_cast<JSON_object&>(*into->get_JSON_value(i)).put_pair("other", rings[i]);
    };
    std::thread to_a(exchange, a, rings_of(*b));
    std::thread to_b(exchange, b, rings_of(*a));
    start.set_value();
    to_a.join();
    to_b.join();
    for (const auto& tree : {a, b}) {
      for (std::size_t i = 0; i < tree->size(); ++i) {
        const auto& feature = static_cast<const JSON_object&>(*tree->get_JSON_value(i));
        ASSERT_EQ(static_cast<double>(i), feature.get_JSON_array("other")->get_double(0, 0));
      }
    }
  }
  for (const auto& watch : watches)
    EXPECT_TRUE(watch.expired()) << "the trees hold each other";
}

TEST(JSON_value_lifetime_concurrency, large_trees_read_and_released_on_several_threads_stay_whole)
{
  // Trees of several megabytes take their storage in full-size chunks,
  // which released trees pass on to the next ones: trees read one after
  // another on several threads at once must each keep their own values.
  std::string text = "[";
  for (int i = 0; i < 6000; ++i)
    text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
            R"(,"ring":[[1.5,2.5],[3.5,4.5],[5.5,6.5]],"name":"a name longer than fifteen bytes"})";
  text += "]";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&text, t] {
      for (int round = 0; round < 3; ++round) {
        const JSON_array features(text);
        ASSERT_EQ(6000u, features.size());
        std::int64_t ids = 0;
        for (std::size_t i = 0; i < features.size(); ++i) {
          const auto& feature = static_cast<const JSON_object&>(*features[i]);
          ids += feature.get_int32("id");
          const auto ring = feature.get_JSON_array("ring");
          ASSERT_EQ(3u, ring->size());
          ASSERT_EQ(5.5, static_cast<const JSON_array&>(*(*ring)[2]).get_double(0)) << t;
        }
        EXPECT_EQ(std::int64_t(6000) * 5999 / 2, ids);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
}

TEST(JSON_value_scalar_members_concurrency, first_reads_on_several_threads_make_the_values_once)
{
  std::string text = "{\"features\":[";
  for (int i = 0; i < 200; ++i)
    text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"name":"n)" +
            std::to_string(i) + R"(","ok":true})";
  text += "]}";
  const JSON_object tree(text);
  const auto features = tree.get_JSON_array("features");
  constexpr int thread_count = 4;
  std::vector<std::vector<const JSON_value*>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < features->size(); ++i) {
        const auto& feature = static_cast<const JSON_object&>(*(*features)[i]);
        EXPECT_EQ(std::int32_t(i), feature.get_int32("id"));
        EXPECT_EQ(R"({"id":)" + std::to_string(i) + R"(,"name":"n)" + std::to_string(i) +
                      R"(","ok":true})",
                  text_of(feature));
        auto it = feature.get_iterator();
        ASSERT_TRUE(it.next());
        seen[t].push_back(it.get_current_value().get());
        seen[t].push_back(feature["name"].get());
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (int t = 1; t < thread_count; ++t)
    EXPECT_EQ(seen[0], seen[t]);
}

TEST(JSON_value_number_arrays_concurrency, first_reads_on_several_threads_make_the_values_once)
{
  std::string text = "{\"pairs\":[";
  for (int i = 0; i < 200; ++i)
    text += std::string(i ? "," : "") + "[" + std::to_string(i) + ".5," + std::to_string(i) + "]";
  text += "]}";
  const JSON_object tree(text);
  const auto pairs = tree.get_JSON_array("pairs");
  constexpr int thread_count = 4;
  std::vector<std::vector<const JSON_value*>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < pairs->size(); ++i) {
        // Row reads race with the threads that make the rows as values.
        EXPECT_EQ(std::int32_t(i), pairs->get_double(i, 1));
        const auto& pair = static_cast<const JSON_array&>(*(*pairs)[i]);
        std::string written;
        pair.to_JSON_string(written);
        EXPECT_EQ(double(i) + 0.5, pair.get_double(0));
        auto it = pair.get_iterator();
        ASSERT_TRUE(it.next());
        seen[t].push_back(it.get_current_value().get());
        seen[t].push_back(pair[1].get());
        EXPECT_EQ(std::int32_t(i), static_cast<const JSON_number&>(*pair[1]).get_int32());
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (int t = 1; t < thread_count; ++t)
    EXPECT_EQ(seen[0], seen[t]);
}
