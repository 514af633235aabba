// One dictionary of a locator index: the keys of one address field in a
// dictionary tree, searched exactly or fuzzily under a caller's cost model,
// with the texts of keys by id, and the links to the dictionaries that help
// match it (alternative spellings, single words) through relationships.
//
// Threading: one thread at a time. find() keeps its states on the caller's
// side, but get_key_by_id() changes the dictionary's key cache.
#pragma once

#include "engine/exact_search_strategy.h"
#include "engine/index/dictionary_tree.h"
#include "engine/index/memory_manager.h"
#include "engine/index/relationship.h"
#include "engine/results_browser.h"
#include "engine/search_strategy.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Dictionary {
public:
  virtual ~Dictionary() = default;
  // A dictionary over the same tree and relationships with caches of its
  // own; it keeps this one alive.
  virtual std::shared_ptr<Dictionary> clone() = 0;
  virtual void preload_tree() = 0;
  virtual void clear_cache() = 0;
  // The keys matching the first length characters of text within the
  // strategy's limits, by key id (a key reached twice is listed twice).
  virtual std::shared_ptr<Search_results> find(const wchar_t* text, std::uint32_t length,
                                               Search_strategy* strategy) = 0;
  // Matches the dictionary against the start of text (zero-terminated,
  // length at most its length): for every number of characters that can be
  // consumed, the keys matching that much, scored. mask (one entry per
  // character, or null) asks for exact matching where set; whole_value asks
  // for value matching only; prefix_at_end lets the last character end
  // inside a key. On true *out is a new browser; on false it is unchanged.
  // The last eight results are kept by the first length characters of
  // text, the character after them and whole_value.
  virtual bool match(const wchar_t* text, std::uint32_t length, const bool* mask, bool whole_value,
                     Search_strategy* strategy, bool prefix_at_end,
                     std::shared_ptr<Match_results>* out) = 0;
  virtual std::uint32_t num_keys() = 0;
  // The text of key id, valid until the next call or clear_cache(); false
  // when the tree has no path to it. Throws std::out_of_range "Key id is
  // out of range" for an id at or past num_keys(), std::runtime_error
  // "Invalid tree" for a path that does not end at the key.
  virtual bool get_key_by_id(std::uint32_t id, const wchar_t** out) = 0;
  virtual std::uint32_t get_field_id() = 0;
  // Throws std::invalid_argument "Word splitters cannot be empty" for empty
  // splitters, keeping the old links.
  virtual void set_words_dictionary(std::shared_ptr<Dictionary> words,
                                    const std::wstring& splitters,
                                    std::shared_ptr<Relationship> word_relationship) = 0;
  virtual void set_stan_dictionary(std::shared_ptr<Dictionary> stan,
                                   std::shared_ptr<Relationship> relationship) = 0;
  virtual void set_unmapped(bool unmapped) = 0;
};

class Dictionary_impl final : public Dictionary,
                              public Memory_consumer_proxy,
                              public std::enable_shared_from_this<Dictionary_impl> {
public:
  // One search state: a place in the tree with the edits made to reach it.
  struct State_node {
    Dictionary_tree::Node_id node;
    // Tree characters consumed along the path.
    std::uint32_t depth = 0;
    // Input characters still to pass over after a substitution.
    std::uint32_t wait = 0;
    std::uint32_t penalty = 0;
    double cost = 0.0;
  };

  // Room each state list of a search starts with. Small: an exact search
  // holds a state or two per step, and room for thousands (1.5 MB) would
  // cost more to map and unmap than the search itself; fuzzy searches grow
  // their lists as they need.
  static constexpr std::size_t reserved_states = 64;

  // The states of one step: a step reads current and appends to next.
  struct Search_state {
    std::vector<State_node> current;
    std::vector<State_node> next;
  };

  Dictionary_impl();

  // Once, on a new object.
  void initialize(std::shared_ptr<Dictionary_tree> tree, std::uint32_t field_id,
                  std::shared_ptr<Dictionary> origin);

  std::shared_ptr<Dictionary> clone() override;
  void preload_tree() override;
  void clear_cache() override;
  std::shared_ptr<Search_results> find(const wchar_t* text, std::uint32_t length,
                                       Search_strategy* strategy) override;
  bool match(const wchar_t* text, std::uint32_t length, const bool* mask, bool whole_value,
             Search_strategy* strategy, bool prefix_at_end,
             std::shared_ptr<Match_results>* out) override;
  std::uint32_t num_keys() override { return num_keys_; }
  bool get_key_by_id(std::uint32_t id, const wchar_t** out) override;
  std::uint32_t get_field_id() override { return field_id_; }
  void set_words_dictionary(std::shared_ptr<Dictionary> words, const std::wstring& splitters,
                            std::shared_ptr<Relationship> word_relationship) override;
  void set_stan_dictionary(std::shared_ptr<Dictionary> stan,
                           std::shared_ptr<Relationship> relationship) override;
  void set_unmapped(bool unmapped) override { unmapped_ = unmapped; }

  bool unmapped() const { return unmapped_; }
  const std::shared_ptr<Dictionary_tree>& tree() const { return tree_; }
  const std::shared_ptr<Dictionary>& words_dictionary() const { return word_dictionary_; }
  const std::wstring& word_splitters() const { return word_splitters_; }
  // Set by the data manager from the field's type.
  bool skip_leading_zeros = false;
  bool digits_only = false;

  // One step of the search over the input character w at position: the
  // substitutions that start there, then skips, walks and the accepted
  // characters of every current state. More than 100 current states are
  // first merged to one per place (the lowest penalty).
  void make_search_step(const Search_strategy::Vector& vector, Search_strategy* strategy, wchar_t w,
                        std::uint32_t position, Search_state& state);

  // The whole value against the tree, with the standardisation dictionary.
  bool match_value(const wchar_t* text, std::uint32_t length, const bool* mask, bool whole_value,
                   Search_strategy* strategy, bool prefix_at_end,
                   std::shared_ptr<Match_results>* out);
  // The words of the input through the words dictionary, merged with the
  // longest value match.
  bool match_words(const wchar_t* text, std::uint32_t length, const bool* mask, bool whole_value,
                   Search_strategy* strategy, std::shared_ptr<Match_results>* out);
  // The words between the splitters, each with the offset just after it.
  void split_string_by_words(const wchar_t* text, std::vector<std::wstring>& words,
                             std::vector<std::uint32_t>& ends) const;

protected:
  Memory_consumer* _mc_get_child_consumer() override { return tree_.get(); }
  std::uint32_t _mc_get_own_consumption() override { return own_consumption_; }

private:
  void make_substitutions_(Search_strategy* strategy, const Search_strategy::Vector& vector,
                           Search_state& state);
  void set_substitution_nodes_(const Dictionary_tree::Node_id& place,
                               const std::vector<Search_strategy::Vector>& vectors,
                               std::uint32_t input_count, std::size_t index, std::uint32_t depth,
                               Search_state& state);
  void merge_states_(std::vector<State_node>& states);
  // find() under the exact strategy along the single path its case forms
  // lead; null where two forms of one character both lead on and the
  // general search must take over.
  std::shared_ptr<Search_results> find_exact_(const wchar_t* text, std::uint32_t length);
  bool find_node_by_id_(Dictionary_tree::Node_id place, std::uint32_t id,
                        Dictionary_tree::Node_id& out);

  // The state lists of the last find(), kept for the next one while they
  // are small (kept_states each at most): a look-up then allocates nothing
  // for its states. in_use_ keeps a find() reached again from inside one
  // (through a strategy) on lists of its own.
  static constexpr std::size_t kept_states = 1024;
  Search_state scratch_;
  bool in_use_ = false;

  std::uint32_t own_consumption_ = 0;
  std::shared_ptr<Dictionary> origin_;
  std::shared_ptr<Dictionary_tree> tree_;
  std::wstring word_splitters_;
  std::shared_ptr<Dictionary> word_dictionary_;
  std::shared_ptr<Relationship> word_relationship_;
  std::shared_ptr<Dictionary> stan_dictionary_;
  std::shared_ptr<Relationship> stan_relationship_;
  std::shared_ptr<Exact_search_strategy> exact_strategy_;
  std::uint32_t field_id_ = 0;
  std::uint32_t num_keys_ = 0;
  bool unmapped_ = false;
  struct Match_cache_entry {
    std::wstring text;
    bool whole_value;
    std::shared_ptr<Match_results> result;
  };
  std::vector<Match_cache_entry> match_cache_;
  std::uint32_t match_cache_pos_ = 0;
  // The texts of recently asked keys, and the tree path of the last one.
  std::wstring key_text_;
  std::vector<std::pair<std::uint32_t, std::wstring>> key_cache_;
  std::vector<std::int32_t> key_slots_;
  std::uint32_t key_cache_pos_ = 0;
  std::deque<Dictionary_tree::Node_id> key_path_;
};

// A dictionary in memory over a sorted word list without repeats (at least
// one word): key id k is words[k].
std::shared_ptr<Dictionary> build_dictionary(const std::vector<std::wstring>& words);

} // namespace Geocoding
} // namespace Wexo_ostrel
