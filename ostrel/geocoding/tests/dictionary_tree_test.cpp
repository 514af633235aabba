// The dictionary tree: the builder's word array against the worked example
// and the test-data writer's own builder, walks down to every key, the
// places of terminal records and their tails, and damaged word arrays.
#include "engine/index/dictionary_tree.h"

#include "dictionary_test_support.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using Node_id = Dictionary_tree::Node_id;
using dictionary_test::find_key;
using dictionary_test::street_keys;
using dictionary_test::Vector_array;

std::vector<std::uint32_t> words_of(Const_array<std::uint32_t>& array)
{
  std::vector<std::uint32_t> out;
  for (std::uint32_t k = 0; k < array.size(); ++k)
    out.push_back(array.at(k));
  return out;
}

std::shared_ptr<Dictionary_tree> tree_of(const std::vector<std::wstring>& keys, bool preload = true)
{
  auto tree = std::make_shared<Dictionary_tree>();
  tree->initialize(build_word_array(keys), preload);
  return tree;
}

TEST(Dictionary_tree, builds_the_worked_example_word_for_word)
{
  const std::uint32_t A = 'A', B = 'B', D = 'D';
  const std::vector<std::uint32_t> expected = {32, 0, 0, 0, 1, 1,  0, 1, 1, 1, 0,  4,  0,
                                               1,  2, 0, D, 1, 7,  0, 1, 1, B, 12, 2,  2,
                                               0,  2, 2, 1, 0, 24, 0, 2, 2, A, B,  19, 27};
  auto array = build_word_array({L"AB", L"ABD", L"B"});
  EXPECT_EQ(expected, words_of(*array));
  EXPECT_EQ(39u, array->size());
}

TEST(Dictionary_tree, places_of_the_example)
{
  for (bool preload : {true, false}) {
    SCOPED_TRACE(preload);
    auto tree = tree_of({L"AB", L"ABD", L"B"}, preload);
    EXPECT_EQ(3u, tree->key_count());
    Node_id root = tree->get_root_node();
    EXPECT_EQ(32u, root.offset);
    EXPECT_TRUE(tree->has_id(root, 0));
    EXPECT_TRUE(tree->has_id(root, 2));
    EXPECT_FALSE(tree->has_id(root, 3));

    // AB is a prefix of ABD: found through the end-marker child 0, which is
    // child 0 of node AB.
    Node_id a, ab, end;
    ASSERT_TRUE(tree->find_child(root, L'A', a));
    ASSERT_TRUE(tree->find_child(a, L'B', ab));
    EXPECT_EQ(12u, ab.offset);
    EXPECT_EQ(2u, tree->get_num_children(ab));
    EXPECT_EQ(L'\0', tree->get_child_char(ab, 0));
    ASSERT_TRUE(tree->find_child(ab, L'\0', end));
    EXPECT_TRUE(tree->is_terminal(end));
    EXPECT_EQ(0u, tree->get_first(end));
    // An end marker (n = 0) leads on by 0 only.
    Node_id beyond;
    EXPECT_FALSE(tree->find_child(end, L'A', beyond));
    EXPECT_TRUE(tree->find_child(end, L'\0', beyond));

    // ABD: a terminal record whose tail is the one character 0.
    Node_id abd;
    ASSERT_TRUE(tree->find_child(ab, L'D', abd));
    EXPECT_EQ(7u, abd.offset);
    EXPECT_TRUE(tree->is_terminal(abd));
    EXPECT_EQ(1u, tree->get_num_children(abd));
    EXPECT_EQ(L'\0', tree->get_child_char(abd, 0));

    std::uint32_t id = 99;
    for (const auto& [key, want] :
         {std::pair<const wchar_t*, std::uint32_t>{L"AB", 0}, {L"ABD", 1}, {L"B", 2}}) {
      ASSERT_TRUE(find_key(*tree, key, &id)) << key;
      EXPECT_EQ(want, id);
    }
    EXPECT_FALSE(find_key(*tree, L"A", &id));
    EXPECT_FALSE(find_key(*tree, L"ABDE", &id));
  }
}

TEST(Dictionary_tree, tails_go_on_with_the_character_zero)
{
  auto tree = tree_of({L"AB", L"HELLO"});
  Node_id h;
  ASSERT_TRUE(tree->find_child(tree->get_root_node(), L'H', h));
  ASSERT_TRUE(tree->is_terminal(h));
  EXPECT_EQ(L'H', tree->get_char(h));
  std::wstring tail;
  Node_id place = h;
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(1u, tree->get_num_children(place));
    Node_id next;
    tree->get_child(place, 0, next);
    EXPECT_EQ(k, next.tail_pos);
    tail.push_back(tree->get_char(next));
    place = next;
  }
  // The tail holds the characters after the path H.
  EXPECT_EQ(std::wstring(L"ELLO\0\0\0\0", 8), tail);
  EXPECT_EQ(L'\0', tree->get_child_char(place, 0));

  // The empty key alone: a terminal root whose one child is 0.
  auto empty = tree_of({L""});
  Node_id root = empty->get_root_node();
  EXPECT_EQ(1u, empty->key_count());
  EXPECT_TRUE(empty->is_terminal(root));
  EXPECT_EQ(1u, empty->get_num_children(root));
  EXPECT_EQ(L'\0', empty->get_child_char(root, 0));
  std::uint32_t id = 9;
  EXPECT_TRUE(find_key(*empty, L"", &id));
  EXPECT_EQ(0u, id);
}

TEST(Dictionary_tree, the_writers_tree_read_from_a_stream_equals_the_builders)
{
  const std::vector<std::wstring> keys = street_keys();
  ASSERT_EQ(3000u, keys.size());
  auto built = build_word_array(keys);
  for (bool preload : {true, false}) {
    SCOPED_TRACE(preload);
    auto stream = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(
        index_test::read_file(index_test::data_path("dictionary_streets.dic"))));
    stream->set_position(12);
    Dictionary_tree tree;
    tree.initialize(stream, preload);
    EXPECT_EQ(3000u, tree.key_count());
    // Read on demand, the words' storage is the tree's cache; preloaded,
    // the tree has none.
    if (preload) {
      EXPECT_EQ(0u, tree.mc_get_adjustable_mem_max());
    } else {
      EXPECT_GT(tree.mc_get_adjustable_mem_max(), 0u);
    }
    for (std::uint32_t k = 0; k < keys.size(); ++k) {
      std::uint32_t id = 0xFFFFFFFFu;
      ASSERT_TRUE(find_key(tree, keys[k], &id)) << k;
      ASSERT_EQ(k, id);
    }
  }
  Dictionary_tree from_builder;
  from_builder.initialize(built, true);
  std::uint32_t id = 0;
  EXPECT_FALSE(find_key(from_builder, L"MAINE STREET NOWHERE", &id));
}

TEST(Dictionary_tree, damaged_word_arrays_are_an_invalid_tree)
{
  const struct {
    const char* what;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {"root offset past the end", {7, 0, 0, 0}},
      {"entry count past the end", {1, 0, 1, 1000, 65}},
      {"root range not starting at 0", {1, 3, 3, 0}},
      {"root range of every id", {1, 0, 0xFFFFFFFFu, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dictionary_tree tree;
    try {
      tree.initialize(std::make_shared<Vector_array>(c.words), false);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Invalid tree", e.what());
    }
  }
  // A child offset past the end is refused when the walk takes it.
  Dictionary_tree tree;
  tree.initialize(std::make_shared<Vector_array>(std::vector<std::uint32_t>{1, 0, 1, 1, 'A', 500}),
                  true);
  Node_id child;
  EXPECT_THROW(tree.find_child(tree.get_root_node(), L'A', child), std::runtime_error);
  EXPECT_FALSE(tree.find_child(tree.get_root_node(), L'B', child));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
