// Reading a dictionary tree's words. In-memory words are one plain block,
// so a preloaded tree costs one bounds check per read.
#include "engine/index/dictionary_tree.h"

#include "engine/index/compressed_storage.h"

#include "common/huge_page_block.h"

#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

[[noreturn]] void invalid_tree()
{
  throw std::runtime_error("Invalid tree");
}

// Room for count words, released with std::free. A large tree is read at
// random, one record a level, so its words live on huge pages where the
// system gives them.
std::uint32_t* allocate_words(std::uint32_t count)
{
  return static_cast<std::uint32_t*>(
      Common::allocate_huge_page_block(std::size_t{count} * sizeof(std::uint32_t)));
}

} // namespace

Dictionary_tree::Dictionary_tree() : own_consumption_(sizeof(Dictionary_tree)) {}

void Dictionary_tree::deinitialize()
{
  words_.reset();
  array_.reset();
  child_consumer_ = nullptr;
  size_ = 0;
  key_count_ = 0;
  root_ = 0;
  own_consumption_ = sizeof(Dictionary_tree);
}

void Dictionary_tree::initialize(std::shared_ptr<Const_array<std::uint32_t>> array, bool preload)
{
  deinitialize();
  size_ = array->size();
  if (preload) {
    words_.reset(allocate_words(size_));
    for (std::uint32_t k = 0; k < size_; ++k)
      words_[k] = array->at(k);
    own_consumption_ += static_cast<std::uint32_t>(4 * std::uint64_t{size_});
  } else {
    array_ = std::move(array);
  }
  root_ = word_(0);
  entry_count_(root_);
  const std::uint32_t last = get_last(get_root_node());
  if (get_first(get_root_node()) != 0 || last == 0xFFFFFFFFu)
    invalid_tree();
  key_count_ = last + 1;
}

void Dictionary_tree::initialize(std::shared_ptr<Bit_stream> stream, bool preload)
{
  auto storage = std::make_shared<Compressed_storage_uint32>();
  storage->initialize(stream, stream->get_position(), 1000);
  Memory_consumer* consumer = storage.get();
  initialize(std::shared_ptr<Const_array<std::uint32_t>>(std::move(storage)), preload);
  if (!preload)
    child_consumer_ = consumer;
}

void Dictionary_tree::invalid_tree_()
{
  invalid_tree();
}

wchar_t Dictionary_tree::get_char(const Node_id& node)
{
  if (node.tail_pos < 0)
    return node.ch;
  const std::uint32_t n = entry_count_(node.offset);
  const auto p = static_cast<std::uint32_t>(node.tail_pos);
  return p < n ? static_cast<wchar_t>(word_(std::uint64_t{node.offset} + 3 + p)) : 0;
}

std::uint32_t Dictionary_tree::get_num_children(const Node_id& node)
{
  if (is_terminal(node))
    return 1;
  return entry_count_(node.offset);
}

wchar_t Dictionary_tree::get_child_char(const Node_id& node, std::uint32_t i)
{
  const std::uint32_t n = entry_count_(node.offset);
  std::uint64_t at;
  if (node.tail_pos >= 0) {
    at = std::uint64_t(static_cast<std::uint32_t>(node.tail_pos)) + 1;
    if (at >= n)
      return 0;
  } else if (is_terminal(node)) {
    if (i != 0 || n == 0)
      return 0;
    at = 0;
  } else {
    if (i >= n)
      invalid_tree();
    at = i;
  }
  return static_cast<wchar_t>(word_(std::uint64_t{node.offset} + 3 + at));
}

void Dictionary_tree::get_child(const Node_id& node, std::uint32_t i, Node_id& out)
{
  if (node.tail_pos >= 0) {
    out = {node.offset, node.ch, node.tail_pos + 1};
    return;
  }
  if (is_terminal(node)) {
    out = {node.offset, node.ch, 0};
    return;
  }
  const std::uint32_t n = entry_count_(node.offset);
  if (i >= n)
    invalid_tree();
  const std::uint32_t child = word_(std::uint64_t{node.offset} + 3 + n + i);
  const auto c = static_cast<wchar_t>(word_(std::uint64_t{node.offset} + 3 + i));
  // A child must be a record inside the array.
  entry_count_(child);
  out = {child, c, -1};
}

bool Dictionary_tree::find_inner_child_(std::uint32_t offset, std::uint32_t n, wchar_t c,
                                        Node_id& out)
{
  // The characters are searched in place; entry_count_ has checked that the
  // whole record lies inside the array.
  const auto wanted = static_cast<std::uint32_t>(c);
  const std::uint64_t characters = std::uint64_t{offset} + 3;
  const std::uint32_t* in_memory = array_ ? nullptr : words_.get() + characters;
  if (in_memory != nullptr && n > 0) {
    // The child offsets follow the characters, often on other cache lines:
    // asked for now, they arrive while the characters are searched.
    __builtin_prefetch(in_memory + n);
    __builtin_prefetch(in_memory + 2 * n - 1);
  }
  std::int64_t lo = 0;
  std::int64_t hi = std::int64_t{n} - 1;
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    const std::uint32_t d =
        in_memory ? in_memory[mid] : word_(characters + static_cast<std::uint64_t>(mid));
    if (d == wanted) {
      const std::uint32_t child = word_(characters + n + static_cast<std::uint64_t>(mid));
      // A child must be a record inside the array.
      entry_count_(child);
      out = {child, c, -1};
      return true;
    }
    if (d > wanted) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

bool Dictionary_tree::find_child(const Node_id& node, wchar_t c, Node_id& out)
{
  if (node.tail_pos < 0 && !is_terminal(node))
    return find_inner_child_(node.offset, entry_count_(node.offset), c, out);
  // A terminal record or a tail position: one child.
  if (get_child_char(node, 0) != c)
    return false;
  get_child(node, 0, out);
  return true;
}

unsigned Dictionary_tree::find_case_children(const Node_id& node, wchar_t upper, wchar_t lower,
                                             Node_id& up, Node_id& low)
{
  unsigned found = 0;
  if (node.tail_pos < 0 && !is_terminal(node)) {
    const std::uint32_t n = entry_count_(node.offset);
    if (find_inner_child_(node.offset, n, upper, up))
      found = 1;
    if (lower != upper && find_inner_child_(node.offset, n, lower, low))
      found |= 2;
    return found;
  }
  // One child, which at most one of the two forms can be.
  const wchar_t c = get_child_char(node, 0);
  if (c == upper) {
    get_child(node, 0, up);
    return 1;
  }
  if (lower != upper && c == lower) {
    get_child(node, 0, low);
    return 2;
  }
  return 0;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
