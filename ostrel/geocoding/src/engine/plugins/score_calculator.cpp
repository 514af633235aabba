// The weighted edit distance, its substitution search and its cache. The
// distance keeps only two rows of its matrix, grown and never shrunk, and
// the cost table answers ASCII characters from flat arrays: the scoring
// plugins compare street names, where a hash lookup per cell would cost
// more than the arithmetic.
#include "engine/plugins/score_calculator.h"

#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"

#include <algorithm>
#include <functional>

namespace Wexo_ostrel {
namespace Geocoding {

void Cost_table::add_item(wchar_t ch, const std::wstring& text, double cost) {
  items_.push_back({ch, text, cost});
  dirty_ = true;
}

void Cost_table::add_item(wchar_t ch, double cost) {
  insignificant_.emplace_back(ch, cost);
  dirty_ = true;
}

void Cost_table::set_double_chars(const std::wstring& characters, double cost) {
  auto set = std::make_shared<Charset>();
  set->initialize(characters, true);
  double_char_set_ = std::move(set);
  double_char_cost_ = cost;
  dirty_ = true;
}

void Cost_table::reset() {
  items_.clear();
  insignificant_.clear();
  pair_costs_.clear();
  character_costs_.clear();
  double_char_set_.reset();
  dirty_ = true;
}

void Cost_table::initialize_() {
  double m = default_cost_;
  for (const Item& item : items_) m = std::max(m, item.cost);
  for (const auto& entry : insignificant_) m = std::max(m, entry.second);
  const double scale = 100.0 / m;

  normalized_default_cost_ = default_cost_ * scale;
  pair_costs_.clear();
  character_costs_.clear();
  for (const Item& item : items_) {
    const std::uint32_t a = static_cast<std::uint32_t>(item.ch);
    for (const wchar_t c : item.text) {
      const std::uint32_t b = static_cast<std::uint32_t>(c);
      pair_costs_[a][b] = b == a ? 0.0 : item.cost * scale;
    }
  }
  for (const auto& entry : insignificant_)
    character_costs_[static_cast<std::uint32_t>(entry.first)] = entry.second * scale;
  normalized_double_cost_ = double_char_cost_ * scale;

  dense_pairs_.assign(dense_size * dense_size, normalized_default_cost_);
  for (std::uint32_t a = 0; a < dense_size; ++a) dense_pairs_[a * dense_size + a] = 0.0;
  for (const auto& row : pair_costs_) {
    if (row.first >= dense_size) continue;
    for (const auto& cell : row.second)
      if (cell.first < dense_size) dense_pairs_[row.first * dense_size + cell.first] = cell.second;
  }
  dense_chars_.fill(100.0);
  for (const auto& entry : character_costs_)
    if (entry.first < dense_size) dense_chars_[entry.first] = entry.second;
  dirty_ = false;
}

double Cost_table::sparse_pair_cost_(std::uint32_t a, std::uint32_t b) const {
  const auto row = pair_costs_.find(a);
  if (row != pair_costs_.end()) {
    const auto cell = row->second.find(b);
    if (cell != row->second.end()) return cell->second;
  }
  return normalized_default_cost_;
}

double Cost_table::get_cost(std::uint32_t a, std::uint32_t b) {
  prepare();
  return pair_cost(a, b);
}

double Cost_table::get_cost(std::uint32_t ch) {
  prepare();
  return char_cost(ch);
}

double Cost_table::get_double_char_cost(std::uint32_t ch) {
  prepare();
  return double_char_cost(ch);
}

void Substitutions::add(const std::wstring& pattern, const std::wstring& replacement,
                        double weight) {
  for (Substitution& s : items_) {
    if (gc_stricmp(s.pattern, pattern) == 0) {
      s.replacements.push_back(replacement);
      return;
    }
  }
  items_.push_back({pattern, {replacement}, weight, false});
}

void Advanced_score_calculator::reset() {
  substitutions_.clear();
  cost_table_.reset();
  cache_.clear();
  cache_keys_.clear();
  try_integers_ = false;
}

void Advanced_score_calculator::set_scoring_mode(const std::wstring& mode) {
  try_integers_ = gc_stricmp(mode, L"TryIntegers") == 0;
}

void Advanced_score_calculator::set_insignificant_character(const std::wstring& characters,
                                                            double cost) {
  for (const wchar_t c : characters) cost_table_.add_item(c, cost);
}

void Advanced_score_calculator::set_double_characters(const std::wstring& characters,
                                                      double cost) {
  cost_table_.set_double_chars(characters, cost);
}

void Advanced_score_calculator::add_cost_item(wchar_t ch, const std::wstring& text,
                                              double cost) {
  cost_table_.add_item(ch, text, cost);
}

void Advanced_score_calculator::add_substitution(const std::wstring& pattern,
                                                 const std::wstring& replacement,
                                                 double weight) {
  substitutions_.add(pattern, replacement, weight);
}

namespace {

// The leading integer of a text, as the integer mode reads it.
bool leading_integer(const std::wstring& text, std::int64_t& value) {
  std::string narrow;
  Common::String_utils::wstring_to_string(text, narrow);
  value = 0;
  return Common::String_utils::str_to_int64(narrow.c_str(), narrow.size(), value) > 0;
}

} // namespace

double Advanced_score_calculator::calculate(const std::wstring& text, const std::wstring& target,
                                            const bool* flags, std::uint32_t flag_count) {
  if (text == target) return 1.0;
  double score = 0.0;
  if (find_score(text, target, score)) return score;
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (try_integers_ && leading_integer(text, a) && leading_integer(target, b)) {
    // All 64 bits take part: numbers equal only in their low 32 bits
    // (4294967308 and 12) are different house numbers.
    score = a == b ? 1.0 : 0.0;
  } else {
    score = calculate_max_score(text, target, 0, flags, flag_count, 0);
  }
  add_score(text, target, score);
  return score;
}

namespace {

std::size_t pair_key(const std::wstring& text, const std::wstring& target) {
  const std::size_t a = std::hash<std::wstring>()(text);
  const std::size_t b = std::hash<std::wstring>()(target);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

} // namespace

bool Advanced_score_calculator::find_score(const std::wstring& text, const std::wstring& target,
                                           double& score) {
  const std::size_t key = pair_key(text, target);
  for (std::size_t i = 0; i < cache_keys_.size(); ++i) {
    if (cache_keys_[i] != key) continue;
    Cached& entry = cache_[i];
    if (entry.text == text && entry.target == target) {
      score = entry.score;
      entry.used = ++clock_;
      return true;
    }
  }
  return false;
}

void Advanced_score_calculator::add_score(const std::wstring& text, const std::wstring& target,
                                          double score) {
  const std::size_t key = pair_key(text, target);
  if (cache_.size() >= cache_capacity) {
    // The least recently used entry takes the new pair, keeping its
    // buffers.
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < cache_.size(); ++i)
      if (cache_[i].used < cache_[oldest].used) oldest = i;
    Cached& entry = cache_[oldest];
    entry.text = text;
    entry.target = target;
    entry.score = score;
    entry.used = ++clock_;
    cache_keys_[oldest] = key;
    return;
  }
  cache_.push_back({text, target, score, ++clock_});
  cache_keys_.push_back(key);
}

double Advanced_score_calculator::calculate_levenshtein_score(const std::wstring& text,
                                                              const std::wstring& target) {
  const std::size_t n = text.size();
  const std::size_t m = target.size();
  if (n == 0 && m == 0) return 1.0;
  cost_table_.prepare();
  const Cost_table& costs = cost_table_;
  const std::size_t width = m + 1;
  if (previous_row_.size() < width) {
    previous_row_.resize(width);
    current_row_.resize(width);
  }
  double* prev = previous_row_.data();
  double* cur = current_row_.data();
  for (std::size_t j = 0; j <= m; ++j) prev[j] = static_cast<double>(j) * unit_cost_;

  // Whether each target character has an equal neighbour, worked out once
  // rather than per cell.
  const wchar_t* t = target.data();
  const wchar_t* s = text.data();
  for (std::size_t i = 1; i <= n; ++i) {
    const std::uint32_t a = static_cast<std::uint32_t>(s[i - 1]);
    const bool a_doubled = (i >= 2 && s[i - 2] == s[i - 1]) || (i < n && s[i] == s[i - 1]);
    const double delete_a = costs.char_cost(a);
    const double delete_double_a = a_doubled ? costs.double_char_cost(a) : delete_a;
    cur[0] = static_cast<double>(i) * unit_cost_;
    double left = cur[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const std::uint32_t b = static_cast<std::uint32_t>(t[j - 1]);
      double substitution;
      double deletion;
      double insertion;
      if (a == b) {
        substitution = 0.0;
        deletion = delete_double_a;
        const bool b_doubled = (j >= 2 && t[j - 2] == t[j - 1]) || (j < m && t[j] == t[j - 1]);
        insertion = b_doubled ? costs.double_char_cost(b) : costs.char_cost(b);
      } else {
        substitution = costs.pair_cost(a, b);
        deletion = delete_a;
        insertion = costs.char_cost(b);
      }
      double best = prev[j] + deletion;
      const double via_insert = left + insertion;
      if (via_insert < best) best = via_insert;
      const double via_substitute = prev[j - 1] + substitution;
      if (via_substitute < best) best = via_substitute;
      cur[j] = best;
      left = best;
    }
    std::swap(prev, cur);
  }
  const double longest = static_cast<double>(std::max(n, m) + 1);
  return 1.0 - prev[m] / (longest * unit_cost_);
}

double Advanced_score_calculator::calculate_max_score(const std::wstring& text,
                                                      const std::wstring& target,
                                                      std::size_t start, const bool* flags,
                                                      std::uint32_t flag_count,
                                                      std::size_t flag_offset) {
  double best = calculate_levenshtein_score(text, target);
  if (best == 1.0 || substitutions_.empty()) return best;
  std::vector<Substitution>& items = substitutions_.items();
  if (start == 0)
    for (Substitution& s : items) s.done = false;
  for (Substitution& s : items) {
    if (s.done) continue;
    const std::size_t p = s.pattern.empty() ? std::wstring::npos : text.find(s.pattern, start);
    if (p == std::wstring::npos) {
      if (start == 0) s.done = true;
      continue;
    }
    const std::size_t r = p - start;
    if (flags) {
      const std::size_t at = flag_offset + r;
      if (at < flag_count && flags[at]) continue;
    }
    for (const std::wstring& replacement : s.replacements) {
      std::wstring changed;
      changed.reserve(text.size() - s.pattern.size() + replacement.size());
      changed.append(text, 0, p);
      changed.append(replacement);
      changed.append(text, p + s.pattern.size(), std::wstring::npos);
      const std::size_t next_offset = flags ? flag_offset + r + s.pattern.size() : 0;
      const double longest = static_cast<double>(std::max(target.size(), changed.size()));
      const double h = calculate_max_score(changed, target, p + replacement.size(), flags,
                                           flag_count, next_offset) -
                       s.weight / longest;
      if (h > best) {
        best = h;
        if (h == 1.0) break;
      }
    }
  }
  return best;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
