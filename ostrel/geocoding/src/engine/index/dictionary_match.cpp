// Matching a dictionary against the start of an input: value matching over
// the tree (key ends, prefixes at the end of the input, a missing last
// character, leading zeros, digit-only fields, standardised spellings),
// word matching through the words dictionary, and the cache of the last
// eight results.
#include "engine/index/dictionary.h"

#include "engine/result_browsers.h"
#include "geocoding/finally.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

using Node_id = Dictionary_tree::Node_id;

constexpr std::size_t match_cache_size = 8;
// A word whose keys are linked to more keys than this is left out of the
// intersection while other words can narrow it.
constexpr std::uint32_t common_word_links = 10000;

// The cost is spread over the longer of the two lengths: cost 1 with 4 key and 5 input characters
// gives 1 - 1/6, about 0.83. The added 1 keeps the divisor above zero for empty texts. A cost
// greater than the divisor gives a negative score.
double score(std::uint32_t key_characters, std::uint32_t input_characters, double cost)
{
  if (cost == 0.0)
    return 1.0;
  return 1.0 - cost / (static_cast<double>(std::max(key_characters, input_characters)) + 1.0);
}

// Beyond ASCII the answer depends on the C library's current locale.
bool is_digit(wchar_t c)
{
  return (c >= L'0' && c <= L'9') || (c > 127 && std::iswdigit(static_cast<wint_t>(c)));
}

// Reads from the browser's present position and leaves it at its end.
std::vector<std::uint32_t> ids_of(Search_results& browser)
{
  std::vector<std::uint32_t> ids;
  Search_result_item item;
  while (browser.next(&item))
    ids.push_back(item.id);
  return ids;
}

} // namespace

bool Dictionary_impl::match(const wchar_t* text, std::uint32_t length, const bool* mask,
                            bool whole_value, Search_strategy* strategy, bool prefix_at_end,
                            std::shared_ptr<Match_results>* out)
{
  // Kept by the characters matched and the one after them, which the
  // strategy's word-end rules read: the same text asked with a shorter
  // length must not take the longer matches of an earlier call.
  std::wstring key(text, length);
  // At the full length this reads the terminating zero, so the text must have one. For "main st"
  // asked with length 4 the key is "main" and the space.
  key.push_back(text[length]);
  for (const Match_cache_entry& entry : match_cache_) {
    // A clone, so that a caller moving its cursor does not disturb the cached result.
    if (entry.whole_value == whole_value && entry.text == key) {
      *out = entry.result->clone();
      return true;
    }
  }
  std::shared_ptr<Match_results> result;
  const bool by_value = !word_dictionary_ || !word_relationship_ || whole_value;
  const bool matched =
      by_value ? match_value(text, length, mask, whole_value, strategy, prefix_at_end, &result)
               : match_words(text, length, mask, whole_value, strategy, &result);
  // Failures are not cached; a text without a match is searched again on each call.
  if (!matched)
    return false;
  // The new browser goes to the caller as it is: the cache only ever hands
  // out clones of it, and a clone copies its items whatever its cursors.
  Match_cache_entry entry{std::move(key), whole_value, result};
  if (match_cache_.size() < match_cache_size) {
    match_cache_.push_back(std::move(entry));
  } else {
    // Once the cache is full the oldest entry is replaced, as the position starts at the first one
    // pushed and goes round.
    match_cache_[match_cache_pos_] = std::move(entry);
    match_cache_pos_ = (match_cache_pos_ + 1) % match_cache_size;
  }
  *out = std::move(result);
  return true;
}

// Advances the states by one input character at a time and, after each, collects the keys that end
// there into one item. The items therefore come in ascending order of end position.
bool Dictionary_impl::match_value(const wchar_t* text, std::uint32_t n, const bool* mask,
                                  bool whole_value, Search_strategy* strategy, bool prefix_at_end,
                                  std::shared_ptr<Match_results>* out)
{
  // Standardised spellings, by the input length they consume.
  // (Left empty without a standardisation dictionary.)
  std::vector<std::shared_ptr<Search_results>> standard;
  // The standardisation dictionary is asked for value matching only, so it does not turn to a
  // standardisation dictionary of its own.
  if (stan_dictionary_ && stan_relationship_ && !whole_value) {
    // End positions run from 0 to n, hence one entry more than there are characters.
    standard.resize(std::size_t{n} + 1);
    std::shared_ptr<Match_results> spellings;
    if (stan_dictionary_->match(text, n, mask, true, strategy, prefix_at_end, &spellings)) {
      Match_result_item m;
      while (spellings->next(&m))
        if (m.end_position <= n)
          standard[m.end_position] = m.records;
    }
  }

  Search_state state;
  state.current.reserve(reserved_states);
  state.next.reserve(reserved_states);
  const Node_id root = tree_->get_root_node();
  state.next.push_back({root, 0, 0, 0, 0.0});
  // Each zero at the start of the tree gives another starting state. For the key "007" they are
  // the root, "0" and "00", and the input "7" reaches the key from the last one. Their depth stays
  // 0, so the zeros do not count in the score.
  if (skip_leading_zeros) {
    // Keys with leading zeros match without them.
    Node_id place = root;
    Node_id zero;
    for (std::uint64_t steps = 0; tree_->find_child(place, L'0', zero); place = zero) {
      if (++steps > tree_->word_count())
        throw std::runtime_error("Invalid tree");
      state.next.push_back({zero, 0, 0, 0, 0.0});
    }
  }
  std::vector<Match_result_item> items;

  // Empty input matches only in an unmapped dictionary whose sole key is the empty one, which then
  // has id 0.
  if (n == 0) {
    if (unmapped_ && tree_->get_num_children(root) == 1 && tree_->get_child_char(root, 0) == 0)
      items.push_back(
          {0, Search_browser_vector::create(std::vector<Search_result_item>{{0, true, 1.0}})});
  } else {
    const std::wstring skips(strategy->get_last_skip_chars());
    std::uint32_t start = 0;
    if (skip_leading_zeros)
      while (start < n && text[start] == L'0')
        ++start;
    std::uint32_t end = n;
    // From here on, end replaces n as the length of the input: "12b" is matched as "12", and a
    // prefix may end after the 2.
    if (digits_only) {
      end = start;
      while (end < n && is_digit(text[end]))
        ++end;
    }
    Search_strategy::Vector vector;
    for (std::uint32_t i = start; i < end; ++i) {
      const bool exact_here = mask != nullptr && mask[i];
      Search_strategy* here = exact_here ? exact_strategy_.get() : strategy;
      // With no states left none can appear again, but the loop goes on for the standardised
      // spellings that end further along.
      if (!state.next.empty()) {
        std::swap(state.current, state.next);
        state.next.clear();
        here->get_search_vector(text, end, i, vector);
        make_search_step(vector, here, text[i], i, state);
      }
      std::vector<Search_result_item> found;
      const bool last = prefix_at_end && i + 1 == end;
      // No key is reported as ending on a space, yet the states still move across it, so keys of
      // several words can match.
      if (!state.next.empty() && text[i] != L' ') {
        const std::uint32_t max = strategy->get_max_penalty(i - start);
        const bool word_end = i + 1 == end || text[i + 1] == L' ';
        for (const State_node& s : state.next) {
          if (s.penalty > max)
            continue;
          Node_id e;
          // Skipped for the last character in prefix mode, because the id range below already
          // includes the key that ends here.
          if (!last && tree_->get_char(s.node) != 0 && tree_->get_child_char(s.node, 0) == 0) {
            tree_->get_child(s.node, 0, e);
            found.push_back({tree_->get_first(e), s.penalty == 0, score(s.depth, end, s.cost)});
          }
          // Every key below the node begins with the path walked, so the whole id range is listed
          // and each is scored by its own length: cost 1 with 3 input characters and a key of 9
          // gives 0.9. A prefix reached without penalty counts as exact.
          if (last) {
            const std::uint32_t first = tree_->get_first(s.node);
            const std::uint32_t final_id = tree_->get_last(s.node);
            // The counter is 64 bits wide so that the loop also ends when the last id is the
            // largest 32-bit number.
            for (std::uint64_t k = first; k <= final_id; ++k) {
              const wchar_t* key = nullptr;
              const auto id = static_cast<std::uint32_t>(k);
              const double value =
                  get_key_by_id(id, &key)
                      ? score(static_cast<std::uint32_t>(std::wcslen(key)), end, s.cost)
                      : 0.0;
              found.push_back({id, s.penalty == 0, value});
            }
          }
          // The missing character is one more edit, so the state must be below the limit, not at
          // it. If "s" is among the skips, "main" finds "mains" with cost 1 over 5 characters and
          // scores 1 - 1/6.
          if (word_end && !exact_here && s.penalty < max) {
            // The last character of a word may be missing.
            for (const wchar_t x : skips) {
              Node_id k;
              if (tree_->find_child(s.node, x, k) && tree_->get_child_char(k, 0) == 0) {
                tree_->get_child(k, 0, e);
                found.push_back(
                    {tree_->get_first(e), false, score(s.depth + 1, i + 1, s.cost + 1.0)});
              }
            }
          }
        }
      }
      const std::shared_ptr<Search_results> none;
      const auto& spellings = standard.empty() ? none : standard[i + 1];
      if (spellings) {
        spellings->reset();
        Search_result_item spelling;
        while (spellings->next(&spelling)) {
          // The spelling's id belongs to the standardisation dictionary; the links turn it into
          // keys of this one, which take over its score and exactness.
          auto links = stan_relationship_->get_links(spelling.id);
          Search_result_item linked;
          while (links->next(&linked))
            found.push_back({linked.id, spelling.exact, spelling.score});
        }
      }
      // A position with spellings gets an item even if they are linked to no key.
      if (!found.empty() || spellings)
        items.push_back({i + 1, Search_browser_vector::create(std::move(found))});
    }
  }
  if (items.empty())
    return false;
  *out = Match_browser_vector::create(std::move(items));
  return true;
}

// Splitting "12 main st" at spaces gives ends of 2, 7 and 10. Runs of splitters produce no empty
// words.
void Dictionary_impl::split_string_by_words(const wchar_t* text, std::vector<std::wstring>& words,
                                            std::vector<std::uint32_t>& ends) const
{
  words.clear();
  ends.clear();
  std::wstring word;
  std::uint32_t i = 0;
  for (; text[i] != 0; ++i) {
    if (word_splitters_.find(text[i]) == std::wstring::npos) {
      word.push_back(text[i]);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      ends.push_back(i);
      // A moved-from string has no specified content, so it is emptied before the next word is
      // gathered.
      word.clear();
    }
  }
  if (!word.empty()) {
    words.push_back(std::move(word));
    ends.push_back(i);
  }
}

bool Dictionary_impl::match_words(const wchar_t* text, std::uint32_t n, const bool* mask,
                                  bool whole_value, Search_strategy* strategy,
                                  std::shared_ptr<Match_results>* out)
{
  std::vector<std::wstring> words;
  std::vector<std::uint32_t> ends;
  split_string_by_words(text, words, ends);
  const std::size_t w = words.size();
  std::vector<std::vector<std::uint32_t>> lists(w);
  std::vector<bool> done(w, false);
  std::size_t stopped = w;
  {
    strategy->set_skip_stay(false);
    // Ends with this block, so the value matching further down runs with the setting on again.
    Finally restore([strategy] { strategy->set_skip_stay(true); });
    // Returns the index of the first word that no key contains, or w when there is none; later
    // words cannot match together with it and are not looked up.
    const auto pass = [&](bool limited) {
      for (std::size_t j = 0; j < w; ++j) {
        // The exact mask is read at the word's first character, as value
        // matching reads it.
        const std::uint32_t first = ends[j] - static_cast<std::uint32_t>(words[j].size());
        Search_strategy* here = mask != nullptr && mask[first] ? exact_strategy_.get() : strategy;
        auto found = word_dictionary_->find(words[j].c_str(),
                                            static_cast<std::uint32_t>(words[j].size()), here);
        const std::vector<std::uint32_t> word_keys = ids_of(*found);
        if (limited) {
          bool common = false;
          // Each word key is counted on its own: two keys with 6000 links each do not make the
          // word common. Counting stops as soon as the limit is passed.
          for (std::size_t k = 0; k < word_keys.size() && !common; ++k) {
            auto links = word_relationship_->get_links(word_keys[k]);
            Search_result_item item;
            std::uint32_t count = 0;
            while (!common && links->next(&item))
              common = ++count > common_word_links;
          }
          if (common)
            continue;
        }
        std::vector<std::uint32_t>& list = lists[j];
        for (std::uint32_t word_key : word_keys) {
          const std::vector<std::uint32_t> keys = ids_of(*word_relationship_->get_links(word_key));
          list.insert(list.end(), keys.begin(), keys.end());
        }
        // The intersection needs sorted lists, and two forms of a word may lead to the same key.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        done[j] = true;
        if (list.empty())
          return j;
      }
      return w;
    };
    stopped = pass(true);
    // Only when each word was too common is the pass repeated without the limit. A word that found
    // nothing is marked done, so it does not cause a second pass.
    if (std::find(done.begin(), done.end(), true) == done.end()) {
      for (auto& list : lists)
        list.clear();
      stopped = pass(false);
    }
  }

  std::vector<Match_result_item> word_matches;
  std::vector<std::uint32_t> running;
  bool first_marked = true;
  // Keeps the keys that contain all words counted so far. For "main st" with the lists {3, 5, 9}
  // and {5, 9, 12}, the match ending at 4 holds the first list and the one ending at 7 holds {5,
  // 9}. A word left out as common neither narrows the keys nor ends a match.
  for (std::size_t j = 0; j < stopped; ++j) {
    if (!done[j])
      continue;
    if (first_marked) {
      running = lists[j];
      first_marked = false;
    } else {
      std::vector<std::uint32_t> both;
      std::set_intersection(running.begin(), running.end(), lists[j].begin(), lists[j].end(),
                            std::back_inserter(both));
      running = std::move(both);
    }
    if (!running.empty())
      word_matches.push_back({ends[j], Search_browser_vector::create(running)});
  }

  std::shared_ptr<Match_results> values;
  const bool by_value = match_value(text, n, mask, whole_value, strategy, false, &values);
  if (word_matches.empty()) {
    if (by_value)
      *out = values;
    return by_value;
  }
  Match_result_item longest;
  // Also true when there is no value match, so that nothing is inserted below.
  bool placed = !by_value || !values->next(&longest);
  std::vector<Match_result_item> merged;
  // The word matches ascend by end position and the value match goes in at its place: one ending
  // at 5 lands between 4 and 7. At an equal end the two are joined, value records first, and a key
  // found both ways stays listed twice.
  for (Match_result_item& word_match : word_matches) {
    if (!placed && word_match.end_position > longest.end_position) {
      merged.push_back(longest);
      placed = true;
    } else if (!placed && word_match.end_position == longest.end_position) {
      std::vector<Search_result_item> items;
      for (auto* browser : {longest.records.get(), word_match.records.get()}) {
        browser->reset();
        Search_result_item batch[256];
        for (std::size_t count; (count = browser->next_batch(batch, 256)) != 0;)
          items.insert(items.end(), batch, batch + count);
      }
      word_match.records = Search_browser_vector::create(std::move(items));
      placed = true;
    }
    merged.push_back(std::move(word_match));
  }
  // The value match reaches further than all word matches and goes last.
  if (!placed)
    merged.push_back(longest);
  *out = Match_browser_vector::create(std::move(merged));
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
