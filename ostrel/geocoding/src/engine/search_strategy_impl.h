// The configurable cost model of the parser's fuzzy matching. It reads two
// equivalency tables: the search table says which characters may stand for
// one another, which may be skipped, doubled or dropped at a word end, which
// texts may replace one another and how many penalised edits a key may
// hold; the scoring table says what each edit costs. A spelling sensitivity
// picks the entries that take part: an entry counts while the sensitivity
// does not exceed its level. Without a search table built-in groups of
// look-alike letters apply.
//
// Threading: searches may ask one strategy for vectors at the same time;
// it is reconfigured only between searches. With substitution keys a
// search vector also remembers the keys it found (and the key dictionary
// keeps its own match cache), so that part of a vector is made under a
// lock of the strategy.
#pragma once

#include "engine/equivalency_table.h"
#include "engine/search_strategy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Dictionary;
class Substitutions_strategy;

// The tokens of text between any of the delimiters, empty ones dropped; no
// delimiters give the whole text as one token.
std::vector<std::wstring> split(const std::wstring& text, const std::wstring& delimiters);
// The characters of text ascending, each once.
std::wstring remove_duplicates(std::wstring text);
// Puts the lower and the upper case form of c (one character when they are
// equal) into the sorted text characters, each only when missing.
void insert_case_pair(wchar_t c, std::wstring& characters);

class Search_strategy_impl final : public Search_strategy {
public:
  // Per key character: the dictionary characters it may stand for, and
  // whether it may be skipped.
  using Equivalents = std::unordered_map<wchar_t, std::pair<std::wstring, bool>>;
  // Multi-character keys with their replacement texts, keys unique, in the
  // order they were first met.
  using Substitutions = std::vector<std::pair<std::wstring, std::vector<std::wstring>>>;

  // Edit costs read from the scoring table.
  class Cost_table {
  public:
    // Pair costs from every transition; character and duplication costs
    // from the items at or above level.
    void initialize(const Equivalency_table& table, double level);
    // The cost of taking to for from (1.0 when not listed).
    double get_cost(wchar_t from, wchar_t to) const;
    // The cost of dropping or inserting c (1.0 when not listed).
    double get_cost(wchar_t c) const;
    double get_duplication_cost(wchar_t c) const;

  private:
    struct Pair_hash {
      std::size_t operator()(const std::pair<wchar_t, wchar_t>& p) const
      {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(p.first) ^
                                        static_cast<std::uint32_t>(p.second));
      }
    };
    std::unordered_map<std::pair<wchar_t, wchar_t>, double, Pair_hash> substitution_costs_;
    std::unordered_map<wchar_t, double> character_costs_;
    std::unordered_map<wchar_t, double> duplication_costs_;
  };

  Search_strategy_impl();
  ~Search_strategy_impl() override;

  // Copies the tables (either may be null) and configures for sensitivity 0.
  void initialize(const Equivalency_table* search_table, const Equivalency_table* scoring_table);

  // Throws std::out_of_range "Key position is out of range" at or past the
  // key's end, leaving the vector alone.
  void get_search_vector(const wchar_t* key, std::uint32_t key_length, std::uint32_t position,
                         Vector& vector) override;
  std::uint32_t get_max_penalty(std::uint32_t index) override;
  const wchar_t* get_last_skip_chars() override;
  double get_cost(wchar_t c) override;
  double get_cost(wchar_t from, wchar_t to) override;
  double get_double_cost(wchar_t c) override;
  void set_skip_stay(bool flag) override;
  // Rebuilds everything the tables give at the sensitivity when it differs
  // from the last one. Throws std::invalid_argument "Unsupported transition
  // type" for a transition of an unknown type; the sensitivity then stays
  // the old one, so the next call rebuilds again.
  void set_spelling_sensitivity(double sensitivity, bool* changed) override;

  // Rebuilds the dictionary of substitution keys from substitutions().
  void initialize_substitutions();

  double sensitivity() const { return sensitivity_; }
  std::uint32_t exact_prefix_length() const { return exact_prefix_length_; }
  const Equivalents& equivalents() const { return equivalents_; }
  const std::vector<std::uint32_t>& max_penalties() const { return max_penalties_; }
  const std::wstring& double_chars() const { return double_chars_; }
  const std::wstring& last_skip_chars() const { return last_skip_chars_; }
  const Substitutions& substitutions() const { return substitutions_; }
  bool has_substitution_dictionary() const { return substitution_dictionary_ != nullptr; }

private:
  void rebuild_(double sensitivity);
  void apply_search_table_(double sensitivity);
  void apply_built_in_groups_();
  // Sorts every equivalents text and remakes the ASCII entries from them.
  void finish_equivalents_();
  void add_substitution_group_(const std::wstring& from, const std::wstring& to);
  void add_substitutions_(const wchar_t* key, std::uint32_t key_length, std::uint32_t position,
                          Vector& vector);
  // Whether a substitution key can start at the position (see
  // substitution_starts_).
  bool may_substitute_(const wchar_t* key, std::uint32_t key_length, std::uint32_t position) const;
  // out = the sorted characters with the extra ones (unsorted, may repeat
  // them) merged in, each once.
  static void merge_characters_(const std::wstring& sorted, wchar_t* extra, std::size_t extras,
                                std::wstring& out);
  bool is_double_(wchar_t c) const
  {
    const auto code = static_cast<std::uint32_t>(c);
    return code < 128 ? ascii_double_[code]
                      : std::binary_search(double_chars_.begin(), double_chars_.end(), c);
  }
  bool is_last_skip_(wchar_t c) const
  {
    const auto code = static_cast<std::uint32_t>(c);
    return code < 128 ? ascii_last_skip_[code]
                      : std::binary_search(last_skip_chars_.begin(), last_skip_chars_.end(), c);
  }

  double sensitivity_ = -1.0;
  Equivalency_table search_table_;
  bool has_search_table_ = false;
  Equivalency_table scoring_table_;
  bool has_scoring_table_ = false;
  Cost_table cost_table_;
  bool skip_stay_ = true;
  std::uint32_t exact_prefix_length_ = 0;
  Equivalents equivalents_;
  std::vector<std::uint32_t> max_penalties_;
  std::wstring double_chars_;
  std::wstring last_skip_chars_;
  Substitutions substitutions_;
  std::shared_ptr<Dictionary> substitution_dictionary_;
  // For each substitution dictionary value (a position in sorted key
  // order), the index into substitutions_.
  std::vector<std::uint32_t> substitution_order_;
  std::shared_ptr<Substitutions_strategy> substitutions_strategy_;
  // The first character of every one-character substitution key, and the
  // first two characters of every longer one (as first << 32 | second),
  // sorted: a key can match at a position only when one of these is a
  // pair of case forms of the characters there, so most positions skip
  // the dictionary match.
  std::vector<wchar_t> substitution_singles_;
  std::vector<std::uint64_t> substitution_starts_;
  // For ASCII characters, whether some key starts with one of their case
  // forms, whether such a key is one character long, and for each ASCII
  // character after it (a bit each) whether some key starts with a case
  // form of both: most positions are decided by one or two look-ups.
  std::array<bool, 128> ascii_may_start_{};
  std::array<bool, 128> ascii_single_{};
  std::array<std::array<std::uint64_t, 2>, 128> ascii_starts_{};
  // The length of the longest key: the key search never reads further.
  std::uint32_t longest_substitution_ = 0;
  // The substitutions found for each window of key characters the key
  // search read (see add_substitutions_), emptied at each rebuild and when
  // it holds max_found_windows_; window_ is the look-up's buffer.
  static constexpr std::size_t max_found_windows_ = 4096;
  std::unordered_map<std::wstring, std::vector<std::pair<std::wstring, std::uint32_t>>> found_;
  std::wstring window_;
  // Held by add_substitutions_ around the memo, its buffer and the key
  // dictionary's match.
  std::mutex substitutions_mutex_;
  // Whether an ASCII character is a double or a last-skip character.
  std::array<bool, 128> ascii_double_{};
  std::array<bool, 128> ascii_last_skip_{};
  // For key characters below 128, the accepted characters past the exact
  // prefix (equivalents and case pair, merged) and the skip flag, made at
  // each rebuild: the common case of a search vector is then one copy.
  struct Ascii_entry {
    std::wstring characters;
    bool skip = false;
    // The same characters split: the ASCII ones as bits, the others as
    // they stand, so ASCII neighbours join them by a bitwise or.
    std::array<std::uint64_t, 2> ascii_bits{};
    std::wstring wide;
  };
  // out = the entry's characters with the ASCII characters extra[0, extras)
  // among them, ascending, each once.
  static void merge_ascii_(const Ascii_entry& entry, const wchar_t* extra, std::size_t extras,
                           std::wstring& out);
  std::vector<Ascii_entry> ascii_entries_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
