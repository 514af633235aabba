// The dictionary's search over its tree, its key texts and its copies.
// The search keeps two lists of states and moves the states of one input
// position from the first to the second; nothing of it stays in the
// dictionary. The exact strategy's searches, which allow no edit, walk a
// single path instead while the keys leave them only one.
#include "engine/index/dictionary.h"

#include "engine/result_browsers.h"
#include "geocoding/character_tables.h"
#include "geocoding/finally.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

using Node_id = Dictionary_tree::Node_id;

constexpr std::size_t merge_above = 100;
// A dictionary with no more keys than this gets one cache entry per key, so nothing is ever
// evicted from it; a larger one reuses its entries in a ring.
constexpr std::uint32_t max_key_cache = 16384;
// Marks a cache entry that was never filled. It cannot clash with a real id, because ids stay
// below num_keys_, itself a 32-bit count.
constexpr std::uint32_t no_key = 0xFFFFFFFFu;

bool contains(const std::wstring& characters, wchar_t c)
{
  return characters.find(c) != std::wstring::npos;
}

} // namespace

Dictionary_impl::Dictionary_impl() : exact_strategy_(std::make_shared<Exact_search_strategy>()) {}

// Relies on match_cache_, key_cache_, key_slots_ and key_path_ being empty, as they are in a new
// object: they are not reset here. The origin is only held, which keeps it alive as long as this
// dictionary.
void Dictionary_impl::initialize(std::shared_ptr<Dictionary_tree> tree, std::uint32_t field_id,
                                 std::shared_ptr<Dictionary> origin)
{
  origin_ = std::move(origin);
  tree_ = std::move(tree);
  field_id_ = field_id;
  num_keys_ = tree_->key_count();
  key_text_.clear();
  key_cache_pos_ = 0;
  match_cache_pos_ = 0;
  word_dictionary_.reset();
  word_relationship_.reset();
  stan_dictionary_.reset();
  stan_relationship_.reset();
  // An estimate fixed here; it does not follow the caches as they fill. With 20000 keys it is the
  // object plus 80000 bytes for the slots, at four bytes a key, plus 80000 for the part capped at
  // 10000 keys.
  own_consumption_ = static_cast<std::uint32_t>(sizeof(*this) + 4 * std::uint64_t{num_keys_} +
                                                8 * std::min<std::uint64_t>(num_keys_, 10000));
}

// The tree and the relationships are shared, while the helper dictionaries are cloned in turn. The
// object must already be owned by a shared_ptr, or shared_from_this() fails. Passing the splitters
// on cannot throw, since a words dictionary is only ever set together with splitters that are not
// empty.
std::shared_ptr<Dictionary> Dictionary_impl::clone()
{
  auto copy = std::make_shared<Dictionary_impl>();
  copy->initialize(tree_, field_id_, shared_from_this());
  copy->skip_leading_zeros = skip_leading_zeros;
  copy->digits_only = digits_only;
  if (word_dictionary_)
    copy->set_words_dictionary(word_dictionary_->clone(), word_splitters_, word_relationship_);
  if (stan_dictionary_)
    copy->set_stan_dictionary(stan_dictionary_->clone(), stan_relationship_);
  return copy;
}

void Dictionary_impl::preload_tree()
{
  tree_->get_root_node();
}

// The key members go together. Empty key_slots_ tell get_key_by_id() to size its cache again, and
// key_text_ must always fit key_path_, because the next walk continues from both.
void Dictionary_impl::clear_cache()
{
  match_cache_.clear();
  match_cache_pos_ = 0;
  key_cache_.clear();
  key_slots_.clear();
  key_text_.clear();
  key_path_.clear();
  key_cache_pos_ = 0;
}

void Dictionary_impl::set_words_dictionary(std::shared_ptr<Dictionary> words,
                                           const std::wstring& splitters,
                                           std::shared_ptr<Relationship> word_relationship)
{
  if (splitters.empty())
    throw std::invalid_argument("Word splitters cannot be empty");
  word_dictionary_ = std::move(words);
  word_splitters_ = splitters;
  word_relationship_ = std::move(word_relationship);
}

void Dictionary_impl::set_stan_dictionary(std::shared_ptr<Dictionary> stan,
                                          std::shared_ptr<Relationship> relationship)
{
  stan_dictionary_ = std::move(stan);
  stan_relationship_ = std::move(relationship);
}

std::shared_ptr<Search_results> Dictionary_impl::find(const wchar_t* text, std::uint32_t length,
                                                      Search_strategy* strategy)
{
  // The exact strategy allows no edit, so most of its searches follow one
  // path down the tree: walked without state lists or strategy calls.
  if (strategy != nullptr && typeid(*strategy) == typeid(Exact_search_strategy))
    if (auto found = find_exact_(text, length))
      return found;
  // Reached for other strategies, for classes derived from the exact one (the typeid test wants
  // the very type), and when find_exact_() gave up with null.
  Search_state own;
  const bool reuse = !in_use_;
  Search_state& state = reuse ? scratch_ : own;
  in_use_ = true;
  // Runs on every way out, also when a strategy call throws. A nested search leaves in_use_ set,
  // because the outer one is still working in scratch_. The swap with an empty vector is what
  // gives the memory back; clear() alone keeps the capacity.
  Finally release([&] {
    if (!reuse)
      return;
    in_use_ = false;
    for (auto* list : {&scratch_.current, &scratch_.next}) {
      list->clear();
      if (list->capacity() > kept_states)
        std::vector<State_node>().swap(*list);
    }
  });
  state.current.reserve(reserved_states);
  state.next.reserve(reserved_states);
  state.next.clear();
  // The root goes into next because each round starts by swapping the lists. With length 0 no
  // round runs, and the root itself is tested below, so an empty text finds the empty key if the
  // tree has one.
  state.next.push_back({tree_->get_root_node(), 0, 0, 0, 0.0});
  Search_strategy::Vector vector;
  for (std::uint32_t i = 0; i < length; ++i) {
    std::swap(state.current, state.next);
    state.next.clear();
    strategy->get_search_vector(text, length, i, vector);
    make_search_step(vector, strategy, text[i], i, state);
  }
  const std::uint32_t max = strategy->get_max_penalty(length);
  std::vector<Id_range> ranges;
  // A key ends at a node whose first child carries the character 0; the ids are read from that
  // child. A text "ab" with only the key "abc" in the tree reaches a node but adds no range.
  for (const State_node& s : state.next) {
    if (s.penalty > max || tree_->get_child_char(s.node, 0) != 0)
      continue;
    Node_id end;
    tree_->get_child(s.node, 0, end);
    ranges.emplace_back(tree_->get_first(end), tree_->get_last(end));
  }
  return Search_browser_range::create(std::move(ranges));
}

// Follows one node per character. With the keys "Main" and "MAIN", the text "main" gets as far as
// "M", finds both "A" and "a" below it and returns null, so find() starts again from the root with
// state lists.
std::shared_ptr<Search_results> Dictionary_impl::find_exact_(const wchar_t* text,
                                                             std::uint32_t length)
{
  Node_id place = tree_->get_root_node();
  for (std::uint32_t i = 0; i < length; ++i) {
    // The forms the exact strategy offers for the character, and the same
    // finds in the same order as its search steps make.
    const auto c = static_cast<std::uint32_t>(text[i]);
    const auto upper = static_cast<wchar_t>(upper_case(c));
    const auto lower = static_cast<wchar_t>(lower_case(c));
    Node_id up;
    Node_id low;
    switch (tree_->find_case_children(place, upper, lower, up, low)) {
    // An empty result, not null: null would send find() into the general search.
    case 0:
      return Search_browser_range::create({});
    case 1:
      place = up;
      break;
    case 2:
      place = low;
      break;
    default:
      // Keys that differ only in case here: the paths multiply, which the
      // general search handles (and merges as it always does).
      return nullptr;
    }
  }
  std::vector<Id_range> ranges;
  if (tree_->get_child_char(place, 0) == 0) {
    Node_id end;
    tree_->get_child(place, 0, end);
    ranges.emplace_back(tree_->get_first(end), tree_->get_last(end));
  }
  return Search_browser_range::create(std::move(ranges));
}

// Reads current and only appends to next, so the caller must swap the lists and empty next
// beforehand. Substitutions come first and work on the unmerged list.
void Dictionary_impl::make_search_step(const Search_strategy::Vector& vector,
                                       Search_strategy* strategy, wchar_t w, std::uint32_t position,
                                       Search_state& state)
{
  if (!vector.substitutions.empty())
    make_substitutions_(strategy, vector, state);
  const auto lower = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(w)));
  const auto upper = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(w)));
  // The other case of the input character is accepted free of charge. Any other accepted character
  // counts as a replacement, with one penalty and the strategy's cost for the pair.
  const auto is_case_of_w = [&](wchar_t c) { return c == lower || c == upper; };
  // The limit is asked anew for each position, so a state that was within it one step earlier is
  // checked again below.
  const std::uint32_t max = strategy->get_max_penalty(position);
  if (state.current.size() > merge_above)
    merge_states_(state.current);
  std::vector<State_node>& next = state.next;
  for (const State_node& s : state.current) {
    // A replacement standing for three input characters leaves a wait of 2. The next two steps
    // only count it down to 0, and the step after them walks on from the node.
    if (s.wait > 0) {
      State_node waiting = s;
      --waiting.wait;
      next.push_back(waiting);
      continue;
    }
    if (s.penalty > max)
      continue;
    // The input character is dropped: the state stays at its node with the same depth and pays one
    // penalty.
    if (vector.skip && s.penalty + 1 <= max)
      next.push_back({s.node, s.depth, 0, s.penalty + 1, s.cost + strategy->get_cost(w)});
    // Any tree character may be the inserted one, so every child has to be visited. For the input
    // "cat" and the key "cart", the state at "ca" meets the child "r" on reading "t", finds "t"
    // below it and moves from depth 2 to 4 for one penalty.
    if (vector.insert) {
      const std::uint32_t children = tree_->get_num_children(s.node);
      for (std::uint32_t i = 0; i < children; ++i) {
        Node_id k;
        tree_->get_child(s.node, i, k);
        const wchar_t t = tree_->get_char(k);
        std::uint32_t p = s.penalty;
        double q = s.cost;
        if (!is_case_of_w(t)) {
          ++p;
          q += strategy->get_cost(w, t);
        }
        if (p <= max && contains(vector.characters, t))
          next.push_back({k, s.depth + 1, 0, p, q});
        // t inserted before the input character.
        for (const wchar_t v : vector.characters) {
          double cost = s.cost + strategy->get_cost(t);
          std::uint32_t penalty = s.penalty + 1;
          // Here the input character is replaced as well, so the move costs two edits: the
          // inserted t and v in place of w.
          if (!is_case_of_w(v)) {
            penalty = s.penalty + 2;
            cost += strategy->get_cost(t, v);
          }
          Node_id g;
          if (penalty <= max && tree_->find_child(k, v, g))
            next.push_back({g, s.depth + 2, 0, penalty, cost});
        }
      }
    } else {
      // Without insertions the accepted characters can be looked up directly, with no pass over
      // the children.
      for (const wchar_t v : vector.characters) {
        std::uint32_t p = s.penalty;
        double q = s.cost;
        if (!is_case_of_w(v)) {
          ++p;
          q += strategy->get_cost(w, v);
        }
        Node_id k;
        if (p <= max && tree_->find_child(s.node, v, k))
          next.push_back({k, s.depth + 1, 0, p, q});
      }
    }
  }
}

// The first key id alone does not identify a place: if "main" is the only key under "m", the nodes
// for "m" and "ma" share it, and only the depth tells them apart. Sorting puts the states of one
// place side by side with the lowest penalty in front. The cost has no say in which one stays.
void Dictionary_impl::merge_states_(std::vector<State_node>& states)
{
  struct Keyed {
    std::uint32_t first;
    State_node state;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(states.size());
  for (const State_node& s : states)
    keyed.push_back({tree_->get_first(s.node), s});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.first != b.first)
      return a.first < b.first;
    if (a.state.depth != b.state.depth)
      return a.state.depth < b.state.depth;
    if (a.state.wait != b.state.wait)
      return a.state.wait < b.state.wait;
    return a.state.penalty < b.state.penalty;
  });
  states.clear();
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // Comparing with the direct neighbour is enough, even if that one was itself dropped:
    // penalties 0, 1 and 2 at one place leave just the 0.
    if (i > 0) {
      const Keyed& a = keyed[i - 1];
      const Keyed& b = keyed[i];
      // Waiting states are never merged.
      if (a.first == b.first && a.state.depth == b.state.depth && a.state.wait == b.state.wait &&
          b.state.wait == 0)
        continue;
    }
    states.push_back(keyed[i].state);
  }
}

void Dictionary_impl::make_substitutions_(Search_strategy* strategy,
                                          const Search_strategy::Vector& vector,
                                          Search_state& state)
{
  for (const auto& [replacement, input_count] : vector.substitutions) {
    // An empty replacement, or one standing for no input, leads nowhere.
    if (replacement.empty() || input_count == 0)
      continue;
    const auto length = static_cast<std::uint32_t>(replacement.size());
    // The accepted characters for each position of the replacement are worked out once and shared
    // by all states. There is at least one, which set_substitution_nodes_() needs to read index 0.
    std::vector<Search_strategy::Vector> vectors(length);
    for (std::uint32_t j = 0; j < length; ++j)
      strategy->get_search_vector(replacement.c_str(), length, j, vectors[j]);
    for (const State_node& s : state.current)
      if (s.wait == 0)
        set_substitution_nodes_(s.node, vectors, input_count, 0, s.depth, state);
  }
}

// Goes one tree level deeper per character of the replacement and branches on each accepted form.
// Only a path that covers the whole replacement adds a state: "ss" standing for one input
// character moves the depth on by 2 and leaves a wait of 0.
void Dictionary_impl::set_substitution_nodes_(const Node_id& place,
                                              const std::vector<Search_strategy::Vector>& vectors,
                                              std::uint32_t input_count, std::size_t index,
                                              std::uint32_t depth, Search_state& state)
{
  for (const wchar_t x : vectors[index].characters) {
    Node_id k;
    if (!tree_->find_child(place, x, k))
      continue;
    if (index + 1 < vectors.size()) {
      set_substitution_nodes_(k, vectors, input_count, index + 1, depth + 1, state);
    } else {
      // The edits before the substitution are not carried over.
      state.next.push_back({k, depth + 1, input_count - 1, 0, 0.0});
    }
  }
}

bool Dictionary_impl::get_key_by_id(std::uint32_t id, const wchar_t** out)
{
  if (id >= num_keys_)
    throw std::out_of_range("Key id is out of range");
  // Sized at the first request after construction or clear_cache(). A slot holds the key's place
  // in key_cache_, or -1. The range check above ensures at least one key, so the cache is not
  // empty and the modulo below is valid.
  if (key_slots_.empty()) {
    key_cache_.assign(std::min(num_keys_, max_key_cache), {no_key, std::wstring()});
    key_slots_.assign(num_keys_, -1);
  }
  if (key_slots_[id] >= 0) {
    *out = key_cache_[static_cast<std::size_t>(key_slots_[id])].second.c_str();
    return true;
  }
  // Walk on from the deepest place of the previous key's path that covers
  // this one.
  while (key_path_.size() >= 2 && !tree_->has_id(key_path_.back(), id))
    key_path_.pop_back();
  if (key_path_.empty())
    key_path_.push_back(tree_->get_root_node());
  // The root has no character, so the text is always one shorter than the path. A path of root,
  // "m", "a" keeps two characters, and the walk appends to both.
  key_text_.resize(key_path_.size() - 1);
  Node_id end;
  if (!find_node_by_id_(key_path_.back(), id, end))
    return false;
  if (!tree_->has_id(end, id) || !tree_->is_terminal(end))
    throw std::runtime_error("Invalid tree");

  // The slot of the key being overwritten is released first; otherwise that key would later be
  // answered with another key's text.
  auto& entry = key_cache_[key_cache_pos_];
  if (entry.first != no_key)
    key_slots_[entry.first] = -1;
  entry = {id, key_text_};
  key_slots_[id] = static_cast<std::int32_t>(key_cache_pos_);
  key_cache_pos_ = (key_cache_pos_ + 1) % static_cast<std::uint32_t>(key_cache_.size());
  *out = entry.second.c_str();
  return true;
}

// Each level is a binary search, which needs the children's id ranges in ascending order without
// overlap. The place is taken by value because the caller passes key_path_.back(), which the
// assignment at the end of the loop must not overwrite.
bool Dictionary_impl::find_node_by_id_(Node_id place, std::uint32_t id, Node_id& out)
{
  // No path of a sound tree is longer than its word array; a longer one
  // goes round in circles.
  const std::uint64_t max_steps = tree_->word_count();
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > max_steps)
      throw std::runtime_error("Invalid tree");
    if (!tree_->has_id(place, id))
      return false;
    std::int64_t lo = 0;
    // Signed, since it becomes -1 for a node without children and when the search moves left of
    // the first child.
    std::int64_t hi = std::int64_t{tree_->get_num_children(place)} - 1;
    bool found = false;
    Node_id k;
    while (lo <= hi) {
      const std::int64_t mid = (lo + hi) / 2;
      tree_->get_child(place, static_cast<std::uint32_t>(mid), k);
      if (id < tree_->get_first(k)) {
        hi = mid - 1;
      } else if (id > tree_->get_last(k)) {
        lo = mid + 1;
      } else {
        found = true;
        break;
      }
    }
    if (!found)
      return false;
    const wchar_t c = tree_->get_char(k);
    // The end mark goes into neither the text nor the path, which keeps their lengths one apart.
    if (c == 0) {
      out = k;
      return true;
    }
    key_text_.push_back(c);
    key_path_.push_back(k);
    place = k;
  }
}

std::shared_ptr<Dictionary> build_dictionary(const std::vector<std::wstring>& words)
{
  auto tree = std::make_shared<Dictionary_tree>();
  tree->initialize(build_word_array(words), true);
  auto dictionary = std::make_shared<Dictionary_impl>();
  dictionary->initialize(std::move(tree), 0, nullptr);
  return dictionary;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
