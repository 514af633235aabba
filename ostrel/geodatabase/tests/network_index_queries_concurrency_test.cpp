// Queries of a network index over a small network written byte for byte:
// adjacencies under each backtrack policy with hierarchy, restrictions and
// turns; weights of every storage kind; source objects both ways with
// dense and sparse lookups; edge chains with a hyperedge; historical
// profiles. The same answers come through mapped sections and streams.
//
// Junction 1 is an intersection of three entry groups (edges 1, 2 and 3
// with 4), junction 2 a dead end on edge 1, junction 3 has no record,
// junction 4 joins two groups (edges 3 and 5), junction 5 ends edges 4
// and 5. Edges 1 and 2 are hierarchy level 1, 3 and 4 level 2, edge 5
// lies beyond the ranges. Edge 4 is also the hyperedge over edges 1 and 2
// in the chain of edge source object 10.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in network_index_queries_test.cpp.

#include <gtest/gtest.h>

#include "network_index_queries_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;

using namespace network_index_test;

// Many indexes over the same sections from several threads: each answers
// as a lone index does, through the mapping and through the streams.
TEST(Network_index_queries_concurrency, indexes_on_shared_sections_answer_alike)
{
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{0}}) {
    Opened net(city(), cap);
    const int queries = cap < 0 ? 100000 : 10000;
    // The lone index's answers for every junction and edge.
    Network_index lone(net.schema, net.sections);
    std::vector<std::vector<Answer>> adjacencies;
    for (std::int32_t j = 1; j <= 5; ++j)
      adjacencies.push_back(ask(lone, {j}));
    std::vector<double> costs;
    for (std::int32_t e = 1; e <= 5; ++e)
      costs.push_back(lone.get_edge_double_weight_value(e, 1));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        Network_index index(net.schema, net.sections);
        std::mt19937 random(static_cast<unsigned>(t));
        std::vector<Network_index::Edge_info> infos;
        for (int q = 0; q < queries; ++q) {
          const auto j = static_cast<std::int32_t>(random() % 5 + 1);
          const auto e = static_cast<std::int32_t>(random() % 5 + 1);
          std::int32_t count = 0;
          const Network_index::Fast_adjacency* first = nullptr;
          bool restricted = false;
          index.query_adjacencies(j, 0, true, 0, true, true, 10, count, first, restricted);
          if (count !=
                  static_cast<std::int32_t>(adjacencies[static_cast<std::size_t>(j - 1)].size()) ||
              (count > 0 &&
               first[0].adjacent_edge_eid != adjacencies[static_cast<std::size_t>(j - 1)][0].edge))
            ++wrong;
          if (index.get_edge_double_weight_value(e, 1) != costs[static_cast<std::size_t>(e - 1)])
            ++wrong;
          if (q % 16 == 0) {
            index.get_edge_infos_for_source_oid(1, 10, true, infos);
            if (infos.size() != 4)
              ++wrong;
          }
        }
      });
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(0, wrong.load()) << cap;
  }
}

// Indexes over fresh sections whose first queries come at once from
// several threads: one of them decodes the network's adjacencies for all,
// and every thread gets the lone index's answers.
TEST(Network_index_queries_concurrency, first_queries_at_once_share_the_decoded_adjacencies)
{
  Opened reference(city(), -1);
  Network_index lone(reference.schema, reference.sections);
  std::vector<std::vector<Answer>> adjacencies;
  for (std::int32_t j = 1; j <= 5; ++j)
    adjacencies.push_back(ask(lone, {j}));
  for (int round = 0; round < 20; ++round) {
    Opened net(city(), -1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        Network_index index(net.schema, net.sections);
        for (int q = 0; q < 50; ++q) {
          const auto j = static_cast<std::int32_t>((q + t) % 5 + 1);
          if (ask(index, {j}) != adjacencies[static_cast<std::size_t>(j - 1)])
            ++wrong;
        }
      });
    for (std::thread& thread : threads)
      thread.join();
    ASSERT_EQ(0, wrong.load()) << round;
  }
}
