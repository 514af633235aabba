// The weighted edit distance, its substitution search and its cache. The
// distance keeps only two rows of its matrix, grown and never shrunk, and
// the cost table answers ASCII characters from flat arrays: the scoring
// plugins compare street names, where a hash lookup per cell would cost
// more than the arithmetic. Where those costs are whole numbers once scaled
// by a power of two the distance sums integers (the same sums, exactly),
// along anti-diagonals on processors with AVX2.
#include "engine/plugins/score_calculator.h"

#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geocoding {

// Records the cost of replacing ch by each character of the text. The rule has one direction: the
// cost of the reverse replacement needs an item of its own. Nothing is computed here; dirty_ marks
// the derived tables as out of date until initialize_ rebuilds them.
void Cost_table::add_item(wchar_t ch, const std::wstring& text, double cost)
{
  items_.push_back({ch, text, cost});
  dirty_ = true;
}

// Records the cost of inserting or deleting ch. If a character is added twice the later cost
// counts, because initialize_ goes through the list in order and overwrites.
void Cost_table::add_item(wchar_t ch, double cost)
{
  insignificant_.emplace_back(ch, cost);
  dirty_ = true;
}

void Cost_table::set_double_chars(const std::wstring& characters, double cost)
{
  // The new set is built completely before it replaces the old one, so a failure while building
  // leaves the table as it was.
  auto set = std::make_shared<Charset>();
  set->initialize(characters, true);
  double_char_set_ = std::move(set);
  double_char_cost_ = cost;
  dirty_ = true;
}

void Cost_table::reset()
{
  items_.clear();
  insignificant_.clear();
  pair_costs_.clear();
  character_costs_.clear();
  double_char_set_.reset();
  // The cleared lists only take effect in the flat arrays after a rebuild, so the table has to be
  // marked here too.
  dirty_ = true;
}

// Turns the recorded costs into the tables the distance reads. All costs are scaled so that the
// largest of the default, pair and character costs becomes 100: with a default of 1 and a dearest
// item of 2 the scale is 50, which makes them 50 and 100. The cost of doubled characters is scaled
// along but does not take part in the maximum.
void Cost_table::initialize_()
{
  double m = default_cost_;
  for (const Item& item : items_)
    m = std::max(m, item.cost);
  for (const auto& entry : insignificant_)
    m = std::max(m, entry.second);
  const double scale = 100.0 / m;

  normalized_default_cost_ = default_cost_ * scale;
  pair_costs_.clear();
  character_costs_.clear();
  for (const Item& item : items_) {
    const std::uint32_t a = static_cast<std::uint32_t>(item.ch);
    for (const wchar_t c : item.text) {
      const std::uint32_t b = static_cast<std::uint32_t>(c);
      // A character stays free against itself even when the item's text lists it. Where two items
      // name the same pair, the later one wins.
      pair_costs_[a][b] = b == a ? 0.0 : item.cost * scale;
    }
  }
  for (const auto& entry : insignificant_)
    character_costs_[static_cast<std::uint32_t>(entry.first)] = entry.second * scale;
  normalized_double_cost_ = double_char_cost_ * scale;

  // The flat table starts with the default cost everywhere and zero on its diagonal, and the pairs
  // that have their own cost are written over it. Pairs with a character outside the table stay in
  // the map, where sparse_pair_cost_ finds them.
  dense_pairs_.assign(dense_size * dense_size, normalized_default_cost_);
  for (std::uint32_t a = 0; a < dense_size; ++a)
    dense_pairs_[a * dense_size + a] = 0.0;
  for (const auto& row : pair_costs_) {
    if (row.first >= dense_size)
      continue;
    for (const auto& cell : row.second)
      if (cell.first < dense_size)
        dense_pairs_[row.first * dense_size + cell.first] = cell.second;
  }
  // A character without a cost of its own costs 100 to insert or delete, the top of the scale.
  dense_chars_.fill(100.0);
  for (const auto& entry : character_costs_)
    if (entry.first < dense_size)
      dense_chars_[entry.first] = entry.second;

  // Looks for the smallest power of two, from 1 to 65536, that makes every cost whole. A cost of
  // 12.5 needs the factor 2; a third of 100 fits none, so the scale stays 0 and the distance is
  // summed in doubles.
  integer_scale_ = 0.0;
  for (int exponent = 0; exponent <= 16 && integer_scale_ == 0.0; ++exponent) {
    const double scale = std::ldexp(1.0, exponent);
    const auto whole = [scale](double cost) {
      const double v = cost * scale;
      // The upper limit is 2^30, so a scaled cost fits a 32-bit integer. Negative costs and values
      // that are not numbers fail the test as well.
      return v >= 0.0 && v < 1073741824.0 && v == std::floor(v);
    };
    // Half the default cost must be whole too: a default of 25 therefore asks for a factor of at
    // least 2, since 12.5 is not whole.
    bool ok =
        whole(normalized_double_cost_) && whole(normalized_default_cost_ * 0.5) && whole(100.0);
    for (std::size_t i = 0; ok && i < dense_pairs_.size(); ++i)
      ok = whole(dense_pairs_[i]);
    for (std::size_t i = 0; ok && i < dense_size; ++i)
      ok = whole(dense_chars_[i]);
    if (ok)
      integer_scale_ = scale;
  }
  // Without a scale the integer tables keep whatever they held before, so a reader must check that
  // integer_scale() is not 0 before using them, as ascii_distance_ does.
  if (integer_scale_ != 0.0) {
    integer_pairs_.resize(dense_pairs_.size());
    for (std::size_t i = 0; i < dense_pairs_.size(); ++i)
      integer_pairs_[i] = static_cast<std::int32_t>(dense_pairs_[i] * integer_scale_);
    for (std::size_t i = 0; i < dense_size; ++i)
      integer_chars_[i] = static_cast<std::int32_t>(dense_chars_[i] * integer_scale_);
    // The largest cost a single step can have. Pair costs need no look of their own, since scaling
    // holds them to 100. ascii_distance_ uses this value to rule out overflow.
    double largest = std::max({100.0, normalized_double_cost_, normalized_default_cost_});
    for (const double cost : dense_chars_)
      largest = std::max(largest, cost);
    integer_max_cost_ = static_cast<std::int64_t>(largest * integer_scale_);
    integer_uniform_pair_cost_ =
        static_cast<std::int32_t>(normalized_default_cost_ * integer_scale_);
    // Any cell off the diagonal that differs from the default sets the uniform cost to -1, which
    // no real cost can be, since the costs were checked to be at least 0.
    for (std::size_t a = 0; a < dense_size; ++a)
      for (std::size_t b = 0; b < dense_size; ++b)
        if (a != b && integer_pairs_[a * dense_size + b] != integer_uniform_pair_cost_)
          integer_uniform_pair_cost_ = -1;
  }
  dirty_ = false;
}

// The lookup for pairs kept in the map. A pair without an entry has the default cost, and that
// includes a character against itself unless an item lists it; the distance loop settles equal
// characters before it asks for a pair cost.
double Cost_table::sparse_pair_cost_(std::uint32_t a, std::uint32_t b) const
{
  const auto row = pair_costs_.find(a);
  if (row != pair_costs_.end()) {
    const auto cell = row->second.find(b);
    if (cell != row->second.end())
      return cell->second;
  }
  return normalized_default_cost_;
}

double Cost_table::get_cost(std::uint32_t a, std::uint32_t b)
{
  // The tables may be out of date after a change, so the public getters prepare them first. The
  // distance code prepares once per call and then reads the costs directly.
  prepare();
  return pair_cost(a, b);
}

double Cost_table::get_cost(std::uint32_t ch)
{
  prepare();
  return char_cost(ch);
}

double Cost_table::get_double_char_cost(std::uint32_t ch)
{
  prepare();
  return double_char_cost(ch);
}

// Keeps one entry per pattern, found by gc_stricmp. A further replacement for a known pattern
// joins its list, and the entry keeps the spelling and weight it was first given. "ST" added with
// "STREET" and then with "SAINT" is one entry with two replacements.
void Substitutions::add(const std::wstring& pattern, const std::wstring& replacement, double weight)
{
  for (Substitution& s : items_) {
    if (gc_stricmp(s.pattern, pattern) == 0) {
      s.replacements.push_back(replacement);
      return;
    }
  }
  items_.push_back({pattern, {replacement}, weight, false});
}

// Forgets the configuration and the cached scores together, since the scores depend on the costs
// and substitutions. The setters below do not empty the cache, so the configuration belongs before
// the first score. The work buffers are kept, as they hold nothing between calls.
void Advanced_score_calculator::reset()
{
  substitutions_.clear();
  cost_table_.reset();
  cache_.clear();
  cache_keys_.clear();
  // The ends of the recency list are indexes into the cache and would point at nothing once it is
  // empty.
  most_recent_ = none;
  least_recent_ = none;
  try_integers_ = false;
}

void Advanced_score_calculator::set_scoring_mode(const std::wstring& mode)
{
  // Any other mode text switches the integer comparison off.
  try_integers_ = gc_stricmp(mode, L"TryIntegers") == 0;
}

void Advanced_score_calculator::set_insignificant_character(const std::wstring& characters,
                                                            double cost)
{
  for (const wchar_t c : characters)
    cost_table_.add_item(c, cost);
}

void Advanced_score_calculator::set_double_characters(const std::wstring& characters, double cost)
{
  cost_table_.set_double_chars(characters, cost);
}

void Advanced_score_calculator::add_cost_item(wchar_t ch, const std::wstring& text, double cost)
{
  cost_table_.add_item(ch, text, cost);
}

void Advanced_score_calculator::add_substitution(const std::wstring& pattern,
                                                 const std::wstring& replacement, double weight)
{
  substitutions_.add(pattern, replacement, weight);
}

namespace {

// A quick filter of the cache, not a full hash: the lengths and a few
// characters of each text. Entries whose key matches are compared whole.
std::size_t text_key(const std::wstring& s)
{
  const std::size_t n = s.size();
  std::size_t h = n * 0x9e3779b97f4a7c15ull;
  // The early return also protects n - 1 below, which would wrap around for an empty text.
  if (n == 0)
    return h;
  // Ten characters give the positions 0, 3, 6 and 9; a single character is picked four times.
  // Texts that differ only elsewhere share a key, which the full comparison in find_score_ sorts
  // out.
  const std::size_t picks[4] = {0, n / 3, (2 * n) / 3, n - 1};
  for (const std::size_t i : picks)
    h = (h ^ static_cast<std::uint32_t>(s[i])) * 0x100000001b3ull;
  return h;
}

std::size_t pair_key(const std::wstring& text, const std::wstring& target)
{
  const std::size_t a = text_key(text);
  const std::size_t b = text_key(target);
  // The two keys are mixed unevenly, so that a pair and its reverse normally differ. The order
  // matters because pair costs and substitutions have a direction.
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

} // namespace

namespace {

// The leading integer of a text, as the integer mode reads it.
bool leading_integer(const std::wstring& text, std::int64_t& value)
{
  std::string narrow;
  Common::String_utils::wstring_to_string(text, narrow);
  value = 0;
  // A return of zero or less means that no number was read, and calculate then falls back to the
  // edit distance.
  return Common::String_utils::str_to_int64(narrow.c_str(), narrow.size(), value) > 0;
}

} // namespace

// Gives 1.0 for equal texts without touching the cache, then tries the cache, and only then
// computes and stores. In integer mode two texts that both begin with a number score 1 or 0 by
// those numbers alone; if either has none, the weighted distance with substitutions decides.
double Advanced_score_calculator::calculate(const std::wstring& text, const std::wstring& target,
                                            const bool* flags, std::uint32_t flag_count)
{
  if (text == target)
    return 1.0;
  double score = 0.0;
  const std::size_t key = pair_key(text, target);
  if (find_score_(text, target, key, score))
    return score;
  std::int64_t a = 0;
  std::int64_t b = 0;
  if (try_integers_ && leading_integer(text, a) && leading_integer(target, b)) {
    // All 64 bits take part: numbers equal only in their low 32 bits
    // (4294967308 and 12) are different house numbers.
    score = a == b ? 1.0 : 0.0;
  } else {
    score = calculate_max_score(text, target, 0, flags, flag_count, 0);
  }
  add_score_(text, target, key, score);
  return score;
}

// Takes an entry out of the recency list, whose links are indexes so that they survive the growth
// of the vector. A missing neighbour means that the entry was an end of the list, and that end
// moves on. The entry's own links stay stale until push_front_ sets them.
void Advanced_score_calculator::unlink_(std::uint32_t i)
{
  Cached& e = cache_[i];
  if (e.newer != none)
    cache_[e.newer].older = e.older;
  else
    most_recent_ = e.older;
  if (e.older != none)
    cache_[e.older].newer = e.newer;
  else
    least_recent_ = e.newer;
}

// Makes the entry the most recent one. It must not be in the list at this point: it is either new
// or has just been through unlink_.
void Advanced_score_calculator::push_front_(std::uint32_t i)
{
  Cached& e = cache_[i];
  e.newer = none;
  e.older = most_recent_;
  if (most_recent_ != none)
    cache_[most_recent_].newer = i;
  most_recent_ = i;
  // In an empty list the first entry is both ends at once.
  if (least_recent_ == none)
    least_recent_ = i;
}

bool Advanced_score_calculator::find_score(const std::wstring& text, const std::wstring& target,
                                           double& score)
{
  return find_score_(text, target, pair_key(text, target), score);
}

// Stores without looking whether the pair is already there, so it belongs after a lookup that
// found nothing, which is the order calculate follows.
void Advanced_score_calculator::add_score(const std::wstring& text, const std::wstring& target,
                                          double score)
{
  add_score_(text, target, pair_key(text, target), score);
}

bool Advanced_score_calculator::find_score_(const std::wstring& text, const std::wstring& target,
                                            std::size_t key, double& score)
{
  // The scan reads only the compact array of keys and touches an entry when its key matches.
  // Position i must therefore describe the same pair in cache_keys_ and cache_.
  for (std::size_t i = 0; i < cache_keys_.size(); ++i) {
    if (cache_keys_[i] != key)
      continue;
    Cached& entry = cache_[i];
    if (entry.text == text && entry.target == target) {
      score = entry.score;
      const auto index = static_cast<std::uint32_t>(i);
      // A hit becomes the most recent entry, which keeps pairs in use from being replaced. The
      // newest entry is already in place.
      if (index != most_recent_) {
        unlink_(index);
        push_front_(index);
      }
      return true;
    }
  }
  return false;
}

void Advanced_score_calculator::add_score_(const std::wstring& text, const std::wstring& target,
                                           std::size_t key, double score)
{
  if (cache_.size() >= cache_capacity) {
    // The least recently used entry takes the new pair, keeping its
    // buffers.
    const std::uint32_t oldest = least_recent_;
    unlink_(oldest);
    Cached& entry = cache_[oldest];
    entry.text = text;
    entry.target = target;
    entry.score = score;
    cache_keys_[oldest] = key;
    push_front_(oldest);
    return;
  }
  // The entry is appended with no links, and its key along with it, before push_front_ connects it
  // by its index.
  cache_.push_back({text, target, score, none, none});
  cache_keys_.push_back(key);
  push_front_(static_cast<std::uint32_t>(cache_.size() - 1));
}

// Scores 1 minus the weighted distance divided by the cost of (longer length + 1) units. An empty
// text against three characters has a distance of three units, and 1 - 3/4 gives 0.25. Two empty
// texts score 1.
double Advanced_score_calculator::calculate_levenshtein_score(const std::wstring& text,
                                                              const std::wstring& target)
{
  const std::size_t n = text.size();
  const std::size_t m = target.size();
  if (n == 0 && m == 0)
    return 1.0;
  // This must come before any cost is read: the loops below and ascii_distance_ work through a
  // const reference and do not rebuild the tables.
  cost_table_.prepare();
  const Cost_table& costs = cost_table_;
  const std::size_t width = m + 1;
  if (previous_row_.size() < width) {
    previous_row_.resize(width);
    current_row_.resize(width);
  }
  const auto is_ascii = [](const std::wstring& s) {
    for (const wchar_t c : s)
      if (static_cast<std::uint32_t>(c) >= Cost_table::dense_size)
        return false;
    return true;
  };
  // Both texts must pass, because the flat arrays are indexed by character without a further
  // check.
  if (is_ascii(text) && is_ascii(target))
    return ascii_distance_(text, target);
  // The pointers are taken after the rows have grown, since growing may move them.
  double* prev = previous_row_.data();
  double* cur = current_row_.data();
  // The first row turns an empty text into the first j characters of the target at one unit each,
  // whatever the characters' own costs are.
  for (std::size_t j = 0; j <= m; ++j)
    prev[j] = static_cast<double>(j) * unit_cost_;

  // Whether each target character has an equal neighbour, worked out once
  // rather than per cell.
  const wchar_t* t = target.data();
  const wchar_t* s = text.data();
  for (std::size_t i = 1; i <= n; ++i) {
    const std::uint32_t a = static_cast<std::uint32_t>(s[i - 1]);
    // A neighbour on either side counts, so both letters L of "HALL" are doubled.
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
      // The doubled costs apply only where the two characters are equal. With "HALL" against
      // "HAL", the second L is deleted at the doubled cost after "HAL" has matched, so a repeated
      // letter can be cheaper than an unrelated one.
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
      // The cell above means deleting a, the cell to the left inserting b, and the diagonal one
      // replacing a by b or keeping it for free.
      double best = prev[j] + deletion;
      const double via_insert = left + insertion;
      if (via_insert < best)
        best = via_insert;
      const double via_substitute = prev[j - 1] + substitution;
      if (via_substitute < best)
        best = via_substitute;
      cur[j] = best;
      left = best;
    }
    // After the swap prev is the row just finished, which is why the answer is read from prev[m].
    // With an empty text no swap happens and prev still holds the first row.
    std::swap(prev, cur);
  }
  const double longest = static_cast<double>(std::max(n, m) + 1);
  return 1.0 - prev[m] / (longest * unit_cost_);
}

namespace {

// when_on or when_off, without a branch. Doubles are chosen, never formed
// as a sum of a cost and a correction, so that every cell adds what the
// hashed form adds and rounds the same.
inline std::int64_t choose(bool on, std::int64_t when_on, std::int64_t when_off)
{
  // The mask has all bits set when on is true and none otherwise, so exactly one of the two values
  // gets through.
  const std::int64_t mask = -static_cast<std::int64_t>(on);
  return (when_on & mask) | (when_off & ~mask);
}
inline double choose(bool on, double when_on, double when_off)
{
  return on ? when_on : when_off;
}

} // namespace

// The same distance for texts of ASCII characters only: every cost comes
// from the flat arrays and the target's insertion costs are worked out
// once. Sum is double, or a 64-bit integer over costs scaled to whole
// numbers.
template <typename Sum, typename Cost>
Sum Advanced_score_calculator::ascii_distance_sum_(const std::wstring& text,
                                                   const std::wstring& target,
                                                   const Cost* char_costs, const Cost* pair_table,
                                                   double scale, Sum* rows)
{
  const Cost_table& costs = cost_table_;
  const std::size_t n = text.size();
  const std::size_t m = target.size();
  const wchar_t* t = target.data();
  const wchar_t* s = text.data();
  // The caller's one buffer is cut into two rows of m + 1 cells and two lists of m insertion
  // costs, 4m + 2 in all, which fits the 4(m + 1) that ascii_distance_ provides.
  Sum* prev = rows;
  Sum* cur = rows + (m + 1);
  Sum* insert = cur + (m + 1);
  Sum* insert_equal = insert + m;
  for (std::size_t j = 0; j < m; ++j) {
    const std::uint32_t b = static_cast<std::uint32_t>(t[j]);
    const bool doubled = (j >= 1 && t[j - 1] == t[j]) || (j + 1 < m && t[j + 1] == t[j]);
    insert[j] = static_cast<Sum>(char_costs[b]);
    insert_equal[j] = doubled ? static_cast<Sum>(costs.double_char_cost(b) * scale) : insert[j];
  }
  const Sum unit = static_cast<Sum>(unit_cost_ * scale);
  for (std::size_t j = 0; j <= m; ++j)
    prev[j] = static_cast<Sum>(j) * unit;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::uint32_t a = static_cast<std::uint32_t>(s[i - 1]);
    const bool a_doubled = (i >= 2 && s[i - 2] == s[i - 1]) || (i < n && s[i] == s[i - 1]);
    const Sum delete_a = static_cast<Sum>(char_costs[a]);
    const Sum delete_equal =
        a_doubled ? static_cast<Sum>(costs.double_char_cost(a) * scale) : delete_a;
    // The row of costs for replacing a, looked up once per text character and then indexed by the
    // target character.
    const Cost* pairs = pair_table + a * Cost_table::dense_size;
    Sum left = static_cast<Sum>(i) * unit;
    cur[0] = left;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::uint32_t b = static_cast<std::uint32_t>(t[j - 1]);
      // The pair row holds 0 for a against itself; equal characters may
      // insert and delete at their doubled cost, chosen without a branch.
      const bool same = a == b;
      Sum best = prev[j - 1] + static_cast<Sum>(pairs[b]);
      const Sum via_delete = prev[j] + choose(same, delete_equal, delete_a);
      const Sum via_insert = left + choose(same, insert_equal[j - 1], insert[j - 1]);
      best = via_delete < best ? via_delete : best;
      best = via_insert < best ? via_insert : best;
      cur[j] = best;
      left = best;
    }
    // Only the local pointers change places; the insertion costs behind the rows are not moved.
    std::swap(prev, cur);
  }
  return prev[m];
}

// Lays out the texts and costs for the diagonal kernel and runs it. The result is still multiplied
// by scale. The caller must have checked that an integer scale exists, that the kernel is
// available and that the sums fit.
std::int64_t Advanced_score_calculator::vector_distance_(const std::wstring& text,
                                                         const std::wstring& target, double scale)
{
  const Cost_table& costs = cost_table_;
  const std::size_t n = text.size();
  const std::size_t m = target.size();
  const std::int32_t* char_costs = costs.integer_char_costs();
  Diagonal_distance_input& in = diagonal_input_;
  in.n = n;
  in.m = m;
  const std::size_t pad = Diagonal_distance::padding;
  // Only the cells and the padding after them are written; the padding
  // holds character 0 and zero costs.
  auto prepare = [pad](std::vector<std::int32_t>& v, std::size_t cells) {
    if (v.size() < cells + pad)
      v.resize(cells + pad);
    // The buffers are reused, so the cells behind a short text can still hold data of a longer
    // one; they are cleared on every call.
    std::fill(v.begin() + static_cast<std::ptrdiff_t>(cells),
              v.begin() + static_cast<std::ptrdiff_t>(cells + pad), 0);
  };
  prepare(in.text, n + 1);
  prepare(in.delete_plain, n + 1);
  prepare(in.delete_equal, n + 1);
  prepare(in.target_reversed, m);
  prepare(in.insert_plain, m);
  prepare(in.insert_equal, m);
  in.text[0] = 0;
  // The text arrays are numbered like the rows of the matrix, with row 0 for the empty text, so
  // character i goes to slot i + 1.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = static_cast<std::uint32_t>(text[i]);
    const bool doubled =
        (i >= 1 && text[i - 1] == text[i]) || (i + 1 < n && text[i + 1] == text[i]);
    in.text[i + 1] = static_cast<std::int32_t>(a);
    in.delete_plain[i + 1] = char_costs[a];
    in.delete_equal[i + 1] =
        doubled ? static_cast<std::int32_t>(costs.double_char_cost(a) * scale) : char_costs[a];
  }
  // The target is stored backwards, "ABC" as C, B, A. Along an anti-diagonal the text position
  // rises while the target position falls, so with the target reversed both can be read forwards
  // in memory.
  for (std::size_t k = 0; k < m; ++k) {
    const std::size_t j = m - 1 - k;
    const std::uint32_t b = static_cast<std::uint32_t>(target[j]);
    const bool doubled =
        (j >= 1 && target[j - 1] == target[j]) || (j + 1 < m && target[j + 1] == target[j]);
    in.target_reversed[k] = static_cast<std::int32_t>(b);
    in.insert_plain[k] = char_costs[b];
    in.insert_equal[k] =
        doubled ? static_cast<std::int32_t>(costs.double_char_cost(b) * scale) : char_costs[b];
  }
  in.pair_table = costs.integer_pair_row(0);
  // A value of -1 tells the kernel that pair costs differ and that it needs the table.
  in.uniform_pair_cost = costs.integer_uniform_pair_cost();
  in.unit = static_cast<std::int32_t>(unit_cost_ * scale);
  return diagonal_.run(in);
}

// Chooses between three ways to the same distance: the vector kernel, a cell-by-cell integer sum,
// and a sum in doubles when no integer scale exists. Expects prepared cost tables and texts whose
// characters all lie inside the flat arrays.
double Advanced_score_calculator::ascii_distance_(const std::wstring& text,
                                                  const std::wstring& target)
{
  const Cost_table& costs = cost_table_;
  const std::size_t need = 4 * (target.size() + 1);
  double distance;
  const double scale = costs.integer_scale();
  // No path through the matrix has more steps than the two lengths together, so this count times
  // the largest cost bounds every sum.
  const std::int64_t cells = static_cast<std::int64_t>(text.size() + target.size() + 2);
  // The limit keeps the sums within 32 bits. Two texts of 20 characters with a largest cost of 100
  // give 42 * 100 = 4200, far below it. Texts shorter than four characters go to the plain loop.
  if (scale != 0.0 && Diagonal_distance::available() && text.size() >= 4 && target.size() >= 4 &&
      cells * costs.integer_max_cost() < 2000000000) {
    // Dividing by the scale returns to the units of the normalized costs, which the formula at the
    // end expects.
    distance = static_cast<double>(vector_distance_(text, target, scale)) / scale;
  } else if (scale != 0.0) {
    if (integer_rows_.size() < need)
      integer_rows_.resize(need);
    // Whole numbers below 2^53 are exact in both forms, so this is the
    // double sum to the last bit.
    distance = static_cast<double>(ascii_distance_sum_<std::int64_t, std::int32_t>(
                   text, target, costs.integer_char_costs(), costs.integer_pair_row(0), scale,
                   integer_rows_.data())) /
               scale;
  } else {
    if (insert_costs_.size() < need)
      insert_costs_.resize(need);
    distance = ascii_distance_sum_<double, double>(
        text, target, costs.dense_char_costs(), costs.dense_pair_row(0), 1.0, insert_costs_.data());
  }
  // The same formula as in calculate_levenshtein_score, so scores of ASCII and other texts can be
  // compared.
  const double longest = static_cast<double>(std::max(text.size(), target.size()) + 1);
  return 1.0 - distance / (longest * unit_cost_);
}

// Finds the best score over the text as it stands and the texts that substitutions make of it.
// Each call replaces one occurrence and calls itself for the part after the replacement, so
// replaced text is not rewritten again and several patterns can combine. Each substitution used
// lowers the score by its weight divided by the longer length.
double Advanced_score_calculator::calculate_max_score(const std::wstring& text,
                                                      const std::wstring& target, std::size_t start,
                                                      const bool* flags, std::uint32_t flag_count,
                                                      std::size_t flag_offset)
{
  double best = calculate_levenshtein_score(text, target);
  if (best == 1.0 || substitutions_.empty())
    return best;
  std::vector<Substitution>& items = substitutions_.items();
  // A start of 0 means a new search, so the marks left by the previous one are cleared.
  if (start == 0)
    for (Substitution& s : items)
      s.done = false;
  for (Substitution& s : items) {
    if (s.done)
      continue;
    // Only the first occurrence at or after start is considered, compared exactly. An empty
    // pattern is treated as not found.
    const std::size_t p = s.pattern.empty() ? std::wstring::npos : text.find(s.pattern, start);
    if (p == std::wstring::npos) {
      // A pattern missing from the whole text cannot turn up in the remainder that nested calls
      // search, so it is skipped from here on. Missing after a later start proves less, because
      // the pattern may still occur earlier in the text.
      if (start == 0)
        s.done = true;
      continue;
    }
    const std::size_t r = p - start;
    if (flags) {
      // Flags count positions in the text as first given, while p counts in the changed one;
      // flag_offset carries the difference. A set flag rules out a substitution that begins there,
      // and positions beyond flag_count are free.
      const std::size_t at = flag_offset + r;
      if (at < flag_count && flags[at])
        continue;
    }
    for (const std::wstring& replacement : s.replacements) {
      // "MAIN ST" with "ST" replaced by "STREET" has p = 5 and becomes "MAIN STREET"; the nested
      // call starts at 11. Against the target "MAIN STREET" it returns 1.0, and a weight of 1
      // leaves 1 - 1/11, about 0.91.
      std::wstring changed;
      changed.reserve(text.size() - s.pattern.size() + replacement.size());
      changed.append(text, 0, p);
      changed.append(replacement);
      changed.append(text, p + s.pattern.size(), std::wstring::npos);
      // The offset moves on by the length of the pattern, not of the replacement: in "MAIN ST" it
      // becomes 7, the end of the first text, while the search itself continues at 11.
      const std::size_t next_offset = flags ? flag_offset + r + s.pattern.size() : 0;
      const double longest = static_cast<double>(std::max(target.size(), changed.size()));
      const double h = calculate_max_score(changed, target, p + replacement.size(), flags,
                                           flag_count, next_offset) -
                       s.weight / longest;
      if (h > best) {
        best = h;
        // Ends the replacements of this pattern only; the loop over the other patterns goes on.
        if (h == 1.0)
          break;
      }
    }
  }
  return best;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
