// The keys of one locator index dictionary as a character tree in one flat
// array of 32-bit words. Key ids are positions in the sorted key list, so
// every node covers one contiguous id range, and a subtree holding a
// single key is stored as that key's remaining characters (its tail).
//
// A record at offset o: first id, last id, n, n characters, n child
// offsets. Inner records (first < last) lead to their children by
// character, ascending; a key ending inside the tree is the child reached
// by the end marker 0. Terminal records (first = last) hold the tail.
//
// The words come from the file or from a caller's word list; every read is
// checked against the array's size, so a damaged array is reported as
// std::runtime_error "Invalid tree" instead of read past.
//
// Threading: one thread at a time (reads through a compressed storage move
// its block cache).
#pragma once

#include "engine/index/const_array.h"
#include "engine/index/memory_manager.h"
#include "storage/bit_stream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Dictionary_tree final : public Memory_consumer_proxy {
public:
  // A place in the tree: a record, or a position inside a terminal
  // record's tail.
  struct Node_id {
    std::uint32_t offset = 0;
    // The character the place was reached by; 0 for the root and end
    // markers.
    wchar_t ch = 0;
    // -1 for a record; p for the place reached by tail character p.
    std::int32_t tail_pos = -1;
  };

  Dictionary_tree();

  // Reads word 0 (the root's offset) and the root's range. With preload the
  // words are copied into memory and the array is released.
  void initialize(std::shared_ptr<Const_array<std::uint32_t>> array, bool preload);
  // The words as a compressed storage at the stream's current position;
  // without preload the tree reads through it on demand.
  void initialize(std::shared_ptr<Bit_stream> stream, bool preload);
  void deinitialize();

  std::uint32_t key_count() const { return key_count_; }
  // The number of words; no path through a sound tree is longer.
  std::uint32_t word_count() const { return size_; }
  Node_id get_root_node() const { return {root_, 0, -1}; }

  std::uint32_t get_first(const Node_id& node) { return word_(node.offset); }
  std::uint32_t get_last(const Node_id& node) { return word_(std::uint64_t{node.offset} + 1); }
  bool has_id(const Node_id& node, std::uint32_t id)
  {
    return get_first(node) <= id && id <= get_last(node);
  }
  bool is_terminal(const Node_id& node) { return get_first(node) == get_last(node); }
  wchar_t get_char(const Node_id& node);
  // 1 for every place of a terminal record, also past its tail's end.
  std::uint32_t get_num_children(const Node_id& node);
  wchar_t get_child_char(const Node_id& node, std::uint32_t i);
  void get_child(const Node_id& node, std::uint32_t i, Node_id& out);
  // The child reached by c, by binary search over the children.
  bool find_child(const Node_id& node, wchar_t c, Node_id& out);
  // The children reached by the two case forms of one character, read as
  // find_child(upper) and then find_child(lower) would read them, the record
  // header once: bit 0 when upper leads on (into up), bit 1 when lower does
  // (into low). lower equal to upper is looked for once.
  unsigned find_case_children(const Node_id& node, wchar_t upper, wchar_t lower, Node_id& up,
                              Node_id& low);

protected:
  Memory_consumer* _mc_get_child_consumer() override { return child_consumer_; }
  std::uint32_t _mc_get_own_consumption() override { return own_consumption_; }

private:
  // Every read of the tree passes here: inline, with the failure out of line.
  std::uint32_t word_(std::uint64_t k)
  {
    if (k >= size_)
      invalid_tree_();
    return array_ ? array_->at(static_cast<std::uint32_t>(k)) : words_[static_cast<std::size_t>(k)];
  }
  [[noreturn]] static void invalid_tree_();
  // n of the record at offset, checked to fit in the array.
  std::uint32_t entry_count_(std::uint32_t offset)
  {
    const std::uint32_t n = word_(std::uint64_t{offset} + 2);
    if (std::uint64_t{offset} + 3 + 2 * std::uint64_t{n} > size_)
      invalid_tree_();
    return n;
  }

  // The child of the inner record at offset (n entries) reached by c.
  bool find_inner_child_(std::uint32_t offset, std::uint32_t n, wchar_t c, Node_id& out);

  std::uint32_t own_consumption_;
  // A preloaded tree's words (see allocate_words in the source).
  struct Free_words {
    void operator()(std::uint32_t* words) const { std::free(words); }
  };
  std::unique_ptr<std::uint32_t[], Free_words> words_;
  std::shared_ptr<Const_array<std::uint32_t>> array_;
  Memory_consumer* child_consumer_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t key_count_ = 0;
  std::uint32_t root_ = 0;
};

// The word array of a word list: key id k is words[k]. The words must be
// sorted by code unit (a prefix before its extensions), without repeats,
// and at least one; throws std::invalid_argument for an empty list.
std::shared_ptr<Const_array<std::uint32_t>>
build_word_array(const std::vector<std::wstring>& words);

} // namespace Geocoding
} // namespace Wexo_ostrel
