// One dictionary with the real engine shared by eight threads: symbols
// built, attributes read, control points converted and searches run at
// once, each answer compared with the one a single thread got first. The
// engine's id tables, the lazily made converter, the dictionary's caches
// and the reader's statements are all reached from every thread.
#include "cim_rule_engine/symbol_dictionary.h"

#include "support/engine_fixture.h"

#include "geometry/multi_vertex_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace engine_test;
namespace geo = Wexo_ostrel::Geometry;

struct Answers {
  std::vector<std::string> keys;
  std::size_t labels = 0;
  std::string key;
  std::vector<std::string> found;
  int vertices = 0;
};

Answers ask(rule::Symbol_dictionary& dictionary, const std::string& identifier, int round)
{
  Answers answers;
  const rule::Symbol_attributes attributes{{"sic", identifier}, {"uniqueDesignation", round}};
  for (const auto& piece : dictionary.construct_cim_symbol(attributes)) {
    answers.keys.push_back(piece.first);
    answers.labels += piece.second->labels().size();
  }
  dictionary.get_symbol_attribute("Icon " + identifier.substr(0, 10),
                                  rule::Symbol_dictionary::Class, answers.key);
  auto points = std::make_shared<geo::Multi_point>();
  points->add(10.0, 50.0);
  points->add(10.02, 50.01);
  points->add(10.04, 50.0);
  const auto geometry = dictionary.get_derived_geometry_from_control_points(
      attributes, points, geo::Spatial_reference::create(3857));
  if (const auto* vertices = dynamic_cast<const geo::Multi_vertex_geometry*>(geometry.get()))
    answers.vertices = vertices->get_point_count();
  const auto search = dictionary.create_search();
  search->add_filter("CATEGORY", "Icon");
  search->search(identifier.substr(0, 6), answers.found);
  return answers;
}

bool operator==(const Answers& a, const Answers& b)
{
  return a.keys == b.keys && a.labels == b.labels && a.key == b.key && a.found == b.found &&
         a.vertices == b.vertices;
}

TEST(Symbol_dictionary_concurrency, eight_threads_share_one_dictionary)
{
  const std::vector<std::string> identifiers = {
      "SHGPUCI---AF---", "SFGPUCI--------", "GHGPOLKA---F---", "GFFPACSR-------",
      "OHGPZZZ-----C--", "WOS-HDS---LA---", "GFGPGLB--------", "SKGDUCI---NL---"};
  rule::Symbol_dictionary::register_rule_engine("mil2525c", plugin::Mil2525c_rule_engine::create);
  // The expected answers come from a dictionary of their own, asked from
  // this thread alone and let go, so the shared one starts cold.
  std::vector<Answers> expected;
  {
    dictionary_test::Scratch_dictionaries alone_folder;
    alone_folder.copy("symbols", "mil2525c.dat");
    const auto alone =
        rule::Symbol_dictionary::get_instance_by_name("mil2525c", alone_folder.path(""));
    ASSERT_TRUE(alone);
    for (const auto& identifier : identifiers)
      expected.push_back(ask(*alone, identifier, 0));
  }
  dictionary_test::Scratch_dictionaries scratch;
  scratch.copy("symbols", "mil2525c.dat");
  const auto dictionary =
      rule::Symbol_dictionary::get_instance_by_name("mil2525c", scratch.path(""));
  ASSERT_TRUE(dictionary);
  ASSERT_EQ(dictionary->dictionary_database_path(), scratch.path("mil2525c.dat"));

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 12; ++round) {
        const std::size_t i = static_cast<std::size_t>(t + round) % identifiers.size();
        if (!(ask(*dictionary, identifiers[i], 0) == expected[i]))
          ++wrong;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(expected[0].keys.empty());
  EXPECT_GT(expected[2].vertices, 0);
}

} // namespace
