// How well one text matches another, from 0 to 1: a weighted edit distance
// whose per-character costs come from a locator's character table, improved
// by trying multi-character substitutions ('ST' for 'STREET'), with an
// optional comparison of leading integers and a cache of the last 100
// pairs. The scoring plugins feed it upper-cased texts once per candidate,
// so the same pair comes back often and the cache pays.
//
// Not thread-safe: a calculation writes the distance rows, the
// substitutions' scratch flags and the cache. One caller at a time.
#pragma once

#include "engine/charset.h"
#include "engine/plugins/diagonal_distance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// Raw costs as the table gives them, normalised lazily so that the most
// expensive configured edit costs 100.
class Cost_table {
public:
  // Pair costs: ch against every character of text.
  void add_item(wchar_t ch, const std::wstring& text, double cost);
  // Insertion and deletion cost of one character.
  void add_item(wchar_t ch, double cost);
  void set_double_chars(const std::wstring& characters, double cost);
  // Drops every item; the two scalar costs keep their values.
  void reset();

  double get_cost(std::uint32_t a, std::uint32_t b);
  double get_cost(std::uint32_t ch);
  double get_double_char_cost(std::uint32_t ch);
  static double get_normalized_max_cost() { return 100.0; }

  // Normalises now when anything changed since the last query.
  void prepare()
  {
    if (dirty_)
      initialize_();
  }

  // Queries of a prepared table; the calculator's inner loop calls these.
  double pair_cost(std::uint32_t a, std::uint32_t b) const
  {
    if (a == b)
      return 0.0;
    if (a < dense_size && b < dense_size)
      return dense_pairs_[a * dense_size + b];
    return sparse_pair_cost_(a, b);
  }
  double char_cost(std::uint32_t ch) const
  {
    if (ch < dense_size)
      return dense_chars_[ch];
    const auto found = character_costs_.find(ch);
    return found == character_costs_.end() ? 100.0 : found->second;
  }
  double double_char_cost(std::uint32_t ch) const
  {
    if (double_char_set_ && double_char_set_->contains(ch))
      return normalized_double_cost_;
    return normalized_default_cost_ * 0.5;
  }

  // ASCII characters (below dense_size) read their costs from flat arrays:
  // the row of pair costs of a, and the insertion and deletion costs.
  static constexpr std::uint32_t dense_size = 128;
  const double* dense_pair_row(std::uint32_t a) const
  {
    return dense_pairs_.data() + a * dense_size;
  }
  const double* dense_char_costs() const { return dense_chars_.data(); }
  // When every ASCII cost is a whole multiple of 1 / integer_scale(), the
  // same costs times that scale as integers, so that a distance sums them
  // exactly (as the doubles would) on a shorter dependency chain; 0 when
  // they are not.
  double integer_scale() const { return integer_scale_; }
  // The largest whole-number cost, the step of the first row among them.
  std::int64_t integer_max_cost() const { return integer_max_cost_; }
  // The whole-number cost of any two different ASCII characters when the
  // table gives no pair a cost of its own, else -1.
  std::int32_t integer_uniform_pair_cost() const { return integer_uniform_pair_cost_; }
  const std::int32_t* integer_pair_row(std::uint32_t a) const
  {
    return integer_pairs_.data() + a * dense_size;
  }
  const std::int32_t* integer_char_costs() const { return integer_chars_.data(); }

private:
  struct Item {
    wchar_t ch;
    std::wstring text;
    double cost;
  };
  void initialize_();
  double sparse_pair_cost_(std::uint32_t a, std::uint32_t b) const;

  double default_cost_ = 1.0;
  double double_char_cost_ = 0.0;
  std::vector<Item> items_;
  std::vector<std::pair<wchar_t, double>> insignificant_;
  std::shared_ptr<Charset> double_char_set_;
  std::unordered_map<std::uint32_t, std::unordered_map<std::uint32_t, double>> pair_costs_;
  std::unordered_map<std::uint32_t, double> character_costs_;
  std::vector<double> dense_pairs_;
  std::array<double, dense_size> dense_chars_{};
  double integer_scale_ = 0.0;
  std::int64_t integer_max_cost_ = 0;
  std::int32_t integer_uniform_pair_cost_ = -1;
  std::vector<std::int32_t> integer_pairs_;
  std::array<std::int32_t, dense_size> integer_chars_{};
  double normalized_default_cost_ = 100.0;
  double normalized_double_cost_ = 0.0;
  bool dirty_ = true;
};

struct Substitution {
  std::wstring pattern;
  std::vector<std::wstring> replacements;
  double weight = 0.0;
  // Scratch of one calculation: the text holds no occurrence at all.
  bool done = false;
};

class Substitutions {
public:
  // A pattern already present (ignoring case) takes the replacement as one
  // more; its first weight stays.
  void add(const std::wstring& pattern, const std::wstring& replacement, double weight);
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }
  std::vector<Substitution>& items() { return items_; }
  const std::vector<Substitution>& items() const { return items_; }

private:
  std::vector<Substitution> items_;
};

class Advanced_score_calculator {
public:
  static constexpr std::size_t cache_capacity = 100;

  void reset();
  // "TryIntegers" (any case) compares leading integers where both texts
  // start with one.
  void set_scoring_mode(const std::wstring& mode);
  void set_insignificant_character(const std::wstring& characters, double cost);
  void set_double_characters(const std::wstring& characters, double cost);
  void add_cost_item(wchar_t ch, const std::wstring& text, double cost);
  void add_substitution(const std::wstring& pattern, const std::wstring& replacement,
                        double weight);

  // flags may be null; otherwise flag i (i < flag_count) set means that no
  // substitution starts at character i of text.
  double calculate(const std::wstring& text, const std::wstring& target, const bool* flags,
                   std::uint32_t flag_count);

  bool find_score(const std::wstring& text, const std::wstring& target, double& score);
  void add_score(const std::wstring& text, const std::wstring& target, double score);

  double calculate_levenshtein_score(const std::wstring& text, const std::wstring& target);
  double calculate_max_score(const std::wstring& text, const std::wstring& target,
                             std::size_t start, const bool* flags, std::uint32_t flag_count,
                             std::size_t flag_offset);

  std::size_t cache_size() const { return cache_.size(); }

private:
  struct Cached {
    std::wstring text;
    std::wstring target;
    double score;
    // Neighbours in the order of use, most recent first.
    std::uint32_t newer;
    std::uint32_t older;
  };
  static constexpr std::uint32_t none = 0xFFFFFFFFu;

  bool find_score_(const std::wstring& text, const std::wstring& target, std::size_t key,
                   double& score);
  void add_score_(const std::wstring& text, const std::wstring& target, std::size_t key,
                  double score);
  void unlink_(std::uint32_t i);
  void push_front_(std::uint32_t i);
  double ascii_distance_(const std::wstring& text, const std::wstring& target);
  std::int64_t vector_distance_(const std::wstring& text, const std::wstring& target, double scale);
  template <typename Sum, typename Cost>
  Sum ascii_distance_sum_(const std::wstring& text, const std::wstring& target,
                          const Cost* char_costs, const Cost* pair_table, double scale, Sum* rows);

  Cost_table cost_table_;
  Substitutions substitutions_;
  double unit_cost_ = 100.0;
  bool try_integers_ = false;
  // Two rows of the distance matrix, kept and grown between calls.
  std::vector<double> previous_row_;
  std::vector<double> current_row_;
  // The cache: entries and, at the same index, the hash of their pair, so
  // that a miss scans one small array of numbers.
  std::vector<Cached> cache_;
  std::vector<std::size_t> cache_keys_;
  std::uint32_t most_recent_ = none;
  std::uint32_t least_recent_ = none;
  // Scratch of the ASCII distance: two rows and the target's insertion
  // costs (as written, and where the text's character equals them, since
  // a doubled character may cost less), in doubles or in whole numbers.
  std::vector<double> insert_costs_;
  std::vector<std::int64_t> integer_rows_;
  // The vector distance and its input arrays, kept between calls.
  Diagonal_distance diagonal_;
  Diagonal_distance_input diagonal_input_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
