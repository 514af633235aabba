// Fuzz target: bytes opened as a dictionary's word array (a compressed
// storage after 12 bytes, as the committed tree starts), walked depth first
// over a bounded number of places, its keys listed by id and searched.
#include "engine/index/dictionary.h"

#include "../index_test_support.h"

#include <cwchar>
#include <exception>

using namespace Wexo_ostrel::Geocoding;

namespace {

void walk(Dictionary_tree& tree, const Dictionary_tree::Node_id& node, int depth, int& budget)
{
  if (depth > 64 || budget <= 0)
    return;
  const std::uint32_t children = tree.get_num_children(node);
  for (std::uint32_t i = 0; i < children && budget > 0; ++i, --budget) {
    Dictionary_tree::Node_id child;
    tree.get_child(node, i, child);
    if (tree.get_char(child) != 0)
      walk(tree, child, depth + 1, budget);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  try {
    bits->set_position(12);
    auto tree = std::make_shared<Dictionary_tree>();
    tree->initialize(bits, false);
    int budget = 20000;
    walk(*tree, tree->get_root_node(), 0, budget);
    Dictionary_tree::Node_id found;
    tree->find_child(tree->get_root_node(), L'M', found);

    auto dictionary = std::make_shared<Dictionary_impl>();
    dictionary->initialize(tree, 0, nullptr);
    for (std::uint32_t id = 0; id < dictionary->num_keys() && id < 500; ++id) {
      const wchar_t* text = nullptr;
      dictionary->get_key_by_id(id, &text);
    }
    Exact_search_strategy exact;
    for (const wchar_t* text : {L"MAIN", L"OAK ST", L"", L"0"})
      dictionary->find(text, static_cast<std::uint32_t>(std::wcslen(text)), &exact);
    std::shared_ptr<Match_results> matches;
    dictionary->match(L"MAIN ST", 7, nullptr, false, &exact, true, &matches);
  } catch (const std::exception&) {
    // Refusing a damaged item is the expected outcome.
  }
  return 0;
}
