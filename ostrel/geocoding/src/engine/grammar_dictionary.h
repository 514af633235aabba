// Word trees over upper-cased texts that map each stored text to a list of
// items: the texts a grammar symbol can produce (terminal dictionaries) and
// the texts of synonym groups (synonym dictionaries). A lookup finds a text
// exactly, or, when the dictionary holds a search strategy, lets every key
// position match any character the strategy accepts there. Successive
// matches list every stored text that starts the input, shortest first.
// Once filled, compact() lays the tree out for reading and adds a hash
// index of the stored texts for exact finds (the owners call it when they
// have read the configuration).
//
// Threading: filled once, then read by any number of threads; a lookup
// keeps its state in the caller's handle (or on the stack). The strategy,
// when there is one, is consulted too, so it must answer without changing
// itself (a strategy without substitution keys does).
#pragma once

#include "geocoding/character_tables.h"
#include "engine/search_strategy.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Symbol;

template <typename T>
class Grammar_dictionary {
public:
  static constexpr std::uint32_t none = 0xFFFFFFFFu;

  // One item of a stored text; the list is newest first and owns its tail.
  struct Value {
    const T* item = nullptr;
    Value* next = nullptr;
    explicit Value(const T* i, Value* n) : item(i), next(n) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    // Iterative, so that a long list cannot exhaust the stack.
    ~Value()
    {
      Value* rest = next;
      while (rest != nullptr) {
        Value* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
      }
    }
  };

  // Siblings are sorted by character; character 0 ends a stored text and
  // carries its items.
  struct Node {
    std::uint32_t character = 0;
    Value* values = nullptr;
    std::uint32_t child = none;
    std::uint32_t next = none;
  };

  // One key position of a fuzzy walk: its candidates are the accepted
  // characters of the position, then, when there are none, the first
  // substitution text.
  struct Search_state {
    Search_strategy::Vector vector;
    const wchar_t* position = nullptr;
    std::uint32_t node = none;
    // Cursor: unplaced, or a character of text (0 = the accepted
    // characters, k = substitution k) at offset.
    bool placed = false;
    std::uint32_t text = 0;
    std::uint32_t offset = 0;
    std::uint32_t substitutions_visited = 0;

    wchar_t current() const
    {
      const std::wstring& s = text == 0 ? vector.characters : vector.substitutions[text - 1].first;
      return s.c_str()[offset];
    }
    // Moves to the next candidate; false when there is none here.
    bool next()
    {
      if (!placed) {
        placed = true;
        text = 0;
        offset = 0;
      } else if (current() != 0) {
        ++offset;
      } else if (substitutions_visited < vector.substitutions.size()) {
        text = ++substitutions_visited;
        offset = 0;
      } else {
        placed = false;
      }
      return placed && current() != 0;
    }
  };

  // The resumable state of one enumeration of matches; set position equal
  // to start before the first call. Copies continue independently.
  struct Match_handle {
    std::deque<Search_state> states;
    bool done = false;
    const wchar_t* start = nullptr;
    const wchar_t* position = nullptr;
    std::uint32_t node = none;
    const Node* match = nullptr;
    bool started = false;
  };

  Grammar_dictionary() = default;
  Grammar_dictionary(const Grammar_dictionary&) = delete;
  Grammar_dictionary& operator=(const Grammar_dictionary&) = delete;
  virtual ~Grammar_dictionary()
  {
    for (Node& n : nodes)
      delete n.values;
  }

  static std::uint32_t fold(wchar_t c) { return upper_case(static_cast<std::uint32_t>(c)); }

  // Lays the nodes out again, once the dictionary is filled: every sibling
  // list side by side, each list right after its parent's in depth-first
  // order, so a walk reads along memory instead of jumping through the
  // whole array at every sibling; and indexes every stored text by hash,
  // so an exact find reads two places instead of one node per character.
  // The texts and items stay; node indexes change, so no lookup may run
  // meanwhile. Texts added later are linked in and indexed as before.
  void compact()
  {
    std::vector<Node> laid;
    laid.reserve(nodes.size());
    // (first node of a list in the old layout, its parent in the new one)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lists;
    if (valid(root))
      lists.emplace_back(root, none);
    std::uint32_t new_root = none;
    while (!lists.empty()) {
      const auto [first, parent] = lists.back();
      lists.pop_back();
      const auto start = static_cast<std::uint32_t>(laid.size());
      for (std::uint32_t at = first; valid(at); at = nodes[at].next) {
        Node moved = nodes[at];
        nodes[at].values = nullptr;
        moved.next = valid(moved.next) ? static_cast<std::uint32_t>(laid.size()) + 1 : none;
        laid.push_back(moved);
      }
      if (parent == none)
        new_root = start;
      else
        laid[parent].child = start;
      // Children lists go on the stack last sibling first, so the first
      // sibling's subtree follows its list.
      for (auto i = static_cast<std::uint32_t>(laid.size()); i-- > start;) {
        if (valid(laid[i].child))
          lists.emplace_back(laid[i].child, i);
        laid[i].child = none;
      }
    }
    nodes.swap(laid);
    root = new_root;
    build_exact_index_();
  }

  // Stores text (folded) and adds item to its list unless already there.
  void add_string(const wchar_t* text, const T* item)
  {
    std::uint32_t parent = none;
    std::wstring folded;
    for (const wchar_t* p = text;; ++p) {
      const std::uint32_t c = fold(*p);
      if (!exact_slots_.empty() && c != 0)
        folded.push_back(static_cast<wchar_t>(c));
      std::uint32_t at = parent == none ? root : nodes[parent].child;
      std::uint32_t prev = none;
      while (valid(at) && nodes[at].character < c) {
        prev = at;
        at = nodes[at].next;
      }
      if (valid(at) && nodes[at].character == c) {
        parent = at;
      } else {
        if (nodes.size() == nodes.capacity())
          nodes.reserve(nodes.size() + 2000);
        const auto index = static_cast<std::uint32_t>(nodes.size());
        Node node;
        node.character = c;
        node.next = valid(at) ? at : none;
        nodes.push_back(node);
        if (prev != none)
          nodes[prev].next = index;
        else if (parent != none)
          nodes[parent].child = index;
        else
          root = index;
        parent = index;
      }
      if (c == 0)
        break;
    }
    Node& end = nodes[parent];
    for (const Value* v = end.values; v != nullptr; v = v->next)
      if (v->item == item)
        return;
    end.values = new Value(item, end.values);
    if (!exact_slots_.empty())
      index_text_(folded, parent);
  }

  // The items of the stored text equal to text (fuzzy with a strategy).
  bool find(const wchar_t* text, Value** out) const
  {
    if (strategy != nullptr)
      return _find(text, strategy, out);
    if (!exact_slots_.empty())
      return find_indexed_(text, out);
    std::uint32_t at = root;
    for (const wchar_t* p = text;; ++p) {
      const std::uint32_t c = fold(*p);
      while (valid(at) && nodes[at].character < c)
        at = nodes[at].next;
      if (!valid(at) || nodes[at].character != c)
        return false;
      if (c == 0) {
        *out = nodes[at].values;
        return true;
      }
      at = nodes[at].child;
    }
  }

  // The items of the first stored text (never the empty one) reached by
  // walking text under the strategy's accepted characters; the first word
  // end reached wins, which may end a proper prefix of text.
  bool _find(const wchar_t* text, const std::shared_ptr<Search_strategy>& s, Value** out) const
  {
    std::deque<Search_state> states;
    push_first_(states, text, *s);
    std::uint32_t found = none;
    if (!walk_(states, *s, found))
      return false;
    *out = nodes[found].values;
    return true;
  }

  // The next stored text that starts at handle.start (fuzzy with a
  // strategy): its end in handle.position, its items in handle.match.
  bool match(Match_handle& handle) const
  {
    if (strategy != nullptr)
      return _match(handle, strategy);
    if (handle.done)
      return false;
    if (!handle.started) {
      handle.node = first_node_();
      handle.started = true;
    }
    for (;;) {
      if (!valid(handle.node))
        return empty_match(handle);
      const Node& n = nodes[handle.node];
      if (n.character == 0) {
        handle.match = &n;
        handle.node = n.next;
        return true;
      }
      const std::uint32_t k = fold(*handle.position);
      if (n.character < k) {
        handle.node = n.next;
      } else if (n.character > k) {
        return empty_match(handle);
      } else {
        ++handle.position;
        handle.node = n.child;
      }
    }
  }

  bool _match(Match_handle& handle, const std::shared_ptr<Search_strategy>& s) const
  {
    if (handle.done)
      return false;
    if (!handle.started) {
      push_first_(handle.states, handle.position, *s);
      handle.started = true;
    }
    std::uint32_t found = none;
    if (!walk_(handle.states, *s, found))
      return empty_match(handle);
    Search_state& top = handle.states.back();
    handle.match = &nodes[found];
    handle.node = top.node;
    handle.position = top.position;
    return true;
  }

  // The empty text, once, after every other match, when it is stored.
  bool empty_match(Match_handle& handle) const
  {
    if (!valid(root) || handle.done || nodes[root].character != 0)
      return false;
    handle.match = &nodes[root];
    handle.done = true;
    handle.position = handle.start;
    return true;
  }

  std::shared_ptr<Search_strategy> strategy;
  std::vector<Node> nodes;
  std::uint32_t root = none;

private:
  bool valid(std::uint32_t index) const { return index < nodes.size(); }

  // One stored text in the exact index: its folded characters in
  // exact_texts_, its word-end node and that node's items (kept current
  // by add_string). Empty slots have no node.
  struct Exact_slot {
    std::uint32_t hash = 0;
    std::uint32_t text = 0;
    std::uint32_t length = 0;
    std::uint32_t node = none;
    Value* values = nullptr;
  };

  static std::uint64_t hash_step_(std::uint64_t h, std::uint32_t c)
  {
    return (h ^ c) * 0x100000001B3ull;
  }
  static std::uint64_t hash_end_(std::uint64_t h)
  {
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  static constexpr std::uint64_t hash_start_ = 0xCBF29CE484222325ull;

  bool find_indexed_(const wchar_t* text, Value** out) const
  {
    std::uint64_t h = hash_start_;
    std::size_t length = 0;
    for (const wchar_t* p = text; *p != 0; ++p, ++length)
      h = hash_step_(h, fold(*p));
    h = hash_end_(h);
    const std::size_t mask = exact_slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Exact_slot& slot = exact_slots_[i];
      if (slot.node == none)
        return false;
      if (slot.hash != static_cast<std::uint32_t>(h >> 32) || slot.length != length)
        continue;
      const wchar_t* stored = exact_texts_.data() + slot.text;
      std::size_t k = 0;
      while (k < length && stored[k] == static_cast<wchar_t>(fold(text[k])))
        ++k;
      if (k == length) {
        *out = slot.values;
        return true;
      }
    }
  }

  // Puts the folded text with its word-end node into the index, or brings
  // its items up to date when it is there.
  void index_text_(const std::wstring& folded, std::uint32_t node)
  {
    std::uint64_t h = hash_start_;
    for (wchar_t c : folded)
      h = hash_step_(h, static_cast<std::uint32_t>(c));
    h = hash_end_(h);
    const std::size_t mask = exact_slots_.size() - 1;
    std::size_t i = h & mask;
    for (; exact_slots_[i].node != none; i = (i + 1) & mask) {
      if (exact_slots_[i].node == node) {
        exact_slots_[i].values = nodes[node].values;
        return;
      }
    }
    // Half full at most, so that probes stay short.
    if (2 * (exact_count_ + 1) > exact_slots_.size()) {
      build_exact_index_();
      return;
    }
    Exact_slot& slot = exact_slots_[i];
    slot.hash = static_cast<std::uint32_t>(h >> 32);
    slot.text = static_cast<std::uint32_t>(exact_texts_.size());
    slot.length = static_cast<std::uint32_t>(folded.size());
    slot.node = node;
    slot.values = nodes[node].values;
    exact_texts_.insert(exact_texts_.end(), folded.begin(), folded.end());
    ++exact_count_;
  }

  // Indexes every stored text, walking the tree depth first.
  void build_exact_index_()
  {
    std::size_t count = 0;
    for (const Node& n : nodes)
      count += n.character == 0 ? 1 : 0;
    std::size_t size = 8;
    while (size < 2 * count + 2)
      size *= 2;
    exact_slots_.assign(size, Exact_slot());
    exact_texts_.clear();
    exact_count_ = 0;
    // (first node of a list, its depth, the character that leads to it)
    struct Pending {
      std::uint32_t first;
      std::uint32_t depth;
      wchar_t character;
    };
    std::vector<Pending> lists;
    if (valid(root))
      lists.push_back({root, 0, 0});
    std::wstring path;
    while (!lists.empty()) {
      const Pending list = lists.back();
      lists.pop_back();
      // Lists popped since this one was pushed lie deeper, so the path
      // above it is still its own.
      path.resize(list.depth);
      if (list.depth > 0)
        path[list.depth - 1] = list.character;
      for (std::uint32_t at = list.first; valid(at); at = nodes[at].next) {
        const Node& n = nodes[at];
        if (n.character == 0)
          index_text_(path, at);
        else if (valid(n.child))
          lists.push_back({n.child, list.depth + 1, static_cast<wchar_t>(n.character)});
      }
    }
  }

  std::vector<Exact_slot> exact_slots_;
  std::vector<wchar_t> exact_texts_;
  std::size_t exact_count_ = 0;

  // The top level without the empty text.
  std::uint32_t first_node_() const
  {
    return valid(root) && nodes[root].character == 0 ? nodes[root].next : root;
  }

  // A state for the key position at position, its accepted characters in
  // folded order, its cursor on the first candidate.
  static void prepare_(Search_state& state, const wchar_t* position, std::uint32_t node,
                       Search_strategy& s)
  {
    state.position = position;
    state.node = node;
    s.get_search_vector(position, 1, 0, state.vector);
    std::stable_sort(state.vector.characters.begin(), state.vector.characters.end(),
                     [](wchar_t a, wchar_t b) { return fold(a) < fold(b); });
    state.next();
  }

  void push_first_(std::deque<Search_state>& states, const wchar_t* text, Search_strategy& s) const
  {
    states.emplace_back();
    prepare_(states.back(), text, first_node_(), s);
  }

  // Depth first from the top state until a word end: found is its node and
  // the top state has moved past it. False when the walk is exhausted.
  bool walk_(std::deque<Search_state>& states, Search_strategy& s, std::uint32_t& found) const
  {
    while (!states.empty()) {
      Search_state& state = states.back();
      bool descended = false;
      while (valid(state.node)) {
        const Node& n = nodes[state.node];
        if (n.character == 0) {
          found = state.node;
          state.node = n.next;
          return true;
        }
        const std::uint32_t k = fold(state.current());
        if (n.character < k) {
          state.node = n.next;
          continue;
        }
        if (n.character > k)
          break;
        const wchar_t* position = state.position + 1;
        states.emplace_back();
        prepare_(states.back(), position, n.child, s);
        descended = true;
        break;
      }
      if (descended)
        continue;
      while (!states.empty() && !states.back().next())
        states.pop_back();
    }
    return false;
  }
};

// Every text an optimized symbol can produce, with the value symbol that
// produced it.
class Terminal_dictionary final : public Grammar_dictionary<Symbol> {
public:
  // Throws what listing the symbol's texts throws.
  void initialize(const Symbol& symbol);
};

// One text of a synonym group; the group is the list from its head.
struct Synonym {
  std::wstring text;
  Synonym* next = nullptr;
};

// Every text of the synonym groups of one alias list, each mapped to the
// head of its group.
class Synonym_dictionary final : public Grammar_dictionary<Synonym> {
public:
  Synonym_dictionary() = default;
  ~Synonym_dictionary() override;

  // Ends the current group: the next synonym heads a new one.
  void start_group() { current_group = nullptr; }
  Synonym* new_synonym(const std::wstring& text);
  // Adds text to the current group (or starts one with it): the head
  // first, later texts right after the head, newest first.
  void add_synonym(const std::wstring& text);

  bool whole_words = false;
  Synonym* current_group = nullptr;
  const std::vector<Synonym*>& synonyms() const { return synonyms_; }

private:
  std::vector<Synonym*> synonyms_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
