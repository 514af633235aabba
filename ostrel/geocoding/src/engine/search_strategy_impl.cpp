// How the fuzzy strategy turns its tables into search vectors: the rebuild
// for a spelling sensitivity, the per-position vector and the edit costs.
#include "engine/search_strategy_impl.h"

#include "geocoding/character_tables.h"
#include "engine/index/dictionary.h"
#include "engine/substitutions_strategy.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Look-alike letters, used when there is no search table: each character
// on the left may stand for any character on the right.
struct Built_in_group {
  // Zero-terminated, since apply_built_in_groups_ walks it up to the zero and appends the whole
  // equivalents text to the entry of each character it passes.
  const wchar_t* characters;
  const wchar_t* equivalents;
};
// The groups are one-directional: u accepts a and i, but neither the group of a nor that of i
// lists u. Each equivalents text repeats the characters on its left.
const Built_in_group built_in_groups[] = {
    {L"AOao", L"AOaoÀÁÄÅÓÔÕÖØàáâãäåðòóôõöøĀāăĄąŐő"},
    {L"EIei", L"EIeiÈÉÍèéêëìíîïĒēĖėęěĪīĮįİıЁё"},
    {L"Uu", L"AIUaiuÀÁÄÅÍÚÜàáâãäåìíîïùúûüĀāăĄąĪīĮįİıŪūůűų"},
    {L"Yy", L"IYiyÍìíîïýÿĪīĮįİı"},
    {L"BFPVbfpv", L"BFPVbfpvß"},
    {L"Cc", L"CGKScgksÇçĆćČčğĢģĶķŚśŞşŠš"},
    {L"Gg", L"CGJcgjÇçĆćČčğĢģ"},
    {L"Hh", L"Hhћ"},
    {L"Jj", L"GJgjğĢģ"},
    {L"Kk", L"CKckÇçĆćČčĶķ"},
    {L"Qq", L"Qq"},
    {L"Ss", L"CScsÇçĆćČčŚśŞşŠš"},
    {L"Xx", L"Xx"},
    {L"Zz", L"ZzŹźŻżŽž"},
    {L"DTdt", L"DTdtĎďĐđŢţŤť"},
    {L"Ll", L"1LlĻļĽľŁł"},
    {L"MNmn", L"MNmnÑñńŅņŇň"},
    {L"Rr", L"RrŕŘř"},
    {L"Ww", L"Ww"},
};
// Applied after the groups as a flag alone. The space belongs to no group, so its entry starts
// without characters and gets its case pair in finish_equivalents_.
const wchar_t built_in_skippable[] = L" AOEIUYaoeiuy";

// Penalty limits for a table whose penalty items all lie below the
// sensitivity: one more edit for about every four key characters.
const std::uint32_t built_in_penalties[] = {0, 1, 1, 1, 1, 2, 2, 2, 3, 3,
                                            3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Needs sorted to be ascending already; a character that is present is left alone, so the text
// stays free of repeats.
void insert_sorted(std::wstring& sorted, wchar_t c)
{
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), c);
  if (at == sorted.end() || *at != c)
    sorted.insert(at, c);
}

// An item's characters: as written when case-sensitive, else every
// character in both cases.
void expand_characters(const Character_list_item& item, std::wstring& out)
{
  // Appends in no particular order and may repeat characters, so callers pass the result through
  // remove_duplicates.
  if (item.case_sensitive) {
    out += item.characters;
    return;
  }
  for (wchar_t c : item.characters)
    out.push_back(static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(c))));
  for (wchar_t c : item.characters)
    out.push_back(static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c))));
}

// The characters of the items at or above level, ascending, each once.
std::wstring collect_characters(const std::vector<Character_list_item>& items, double level)
{
  std::wstring out;
  // A higher level admits fewer items: at 0.5 an item of level 0.5 still counts and one of 0.4
  // does not.
  for (const Character_list_item& item : items)
    if (item.level >= level)
      expand_characters(item, out);
  return remove_duplicates(std::move(out));
}

} // namespace

// Empty tokens are dropped. With the delimiters space and comma, "ph, f" yields "ph" from 0 to 2,
// nothing at 3 where the space follows the comma, and "f" from 4.
std::vector<std::wstring> split(const std::wstring& text, const std::wstring& delimiters)
{
  std::vector<std::wstring> tokens;
  if (delimiters.empty()) {
    if (!text.empty())
      tokens.push_back(text);
    return tokens;
  }
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Without a further delimiter find_first_of returns npos, which min turns into the end of the
    // text; begin then passes the end and the loop stops.
    const std::size_t end = std::min(text.find_first_of(delimiters, begin), text.size());
    if (end > begin)
      tokens.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return tokens;
}

// Sorts as well as removing repeats. The merges into search vectors rely on that ascending order.
std::wstring remove_duplicates(std::wstring text)
{
  std::sort(text.begin(), text.end());
  text.erase(std::unique(text.begin(), text.end()), text.end());
  return text;
}

// The text must be ascending. A character whose two forms are the same is added once.
void insert_case_pair(wchar_t c, std::wstring& characters)
{
  const auto code = static_cast<std::uint32_t>(c);
  insert_sorted(characters, static_cast<wchar_t>(lower_case(code)));
  insert_sorted(characters, static_cast<wchar_t>(upper_case(code)));
}

// ---- Cost table

void Search_strategy_impl::Cost_table::initialize(const Equivalency_table& table, double level)
{
  // Pairs are formed character by character: from "ab" to "c" at cost 0.3 stores (a,c) and (b,c),
  // and with both_directions (c,a) and (c,b) too. When transitions give the same pair, the last
  // one sets the cost.
  substitution_costs_.clear();
  for (const Transition_item& t : table.transitions) {
    for (wchar_t f : t.from)
      for (wchar_t g : t.to) {
        // Equal characters need no entry, because get_cost answers 0.0 for them before it looks
        // anything up.
        if (f == g)
          continue;
        substitution_costs_[{f, g}] = t.cost;
        if (t.both_directions)
          substitution_costs_[{g, f}] = t.cost;
      }
  }
  // Clearing first drops costs kept from a lower level. A character listed by several admitted
  // items gets the cost of the last one.
  const auto fill = [level](const std::vector<Character_list_item>& items,
                            std::unordered_map<wchar_t, double>& costs) {
    costs.clear();
    for (const Character_list_item& item : items) {
      if (item.level < level)
        continue;
      std::wstring characters;
      expand_characters(item, characters);
      for (wchar_t c : remove_duplicates(std::move(characters)))
        costs[c] = item.cost;
    }
  };
  fill(table.insignificant_characters, character_costs_);
  fill(table.double_characters, duplication_costs_);
}

double Search_strategy_impl::Cost_table::get_cost(wchar_t from, wchar_t to) const
{
  // The comparison is exact, so two case forms of one letter count as different characters and
  // cost 1.0 unless a transition lists them.
  if (from == to)
    return 0.0;
  const auto it = substitution_costs_.find({from, to});
  return it == substitution_costs_.end() ? 1.0 : it->second;
}

// The character is looked up as it stands; items that ignore case were stored under both forms by
// expand_characters. Unlisted characters cost a full 1.0.
double Search_strategy_impl::Cost_table::get_cost(wchar_t c) const
{
  const auto it = character_costs_.find(c);
  return it == character_costs_.end() ? 1.0 : it->second;
}

double Search_strategy_impl::Cost_table::get_duplication_cost(wchar_t c) const
{
  const auto it = duplication_costs_.find(c);
  return it == duplication_costs_.end() ? 1.0 : it->second;
}

// ---- Strategy

Search_strategy_impl::Search_strategy_impl() = default;
Search_strategy_impl::~Search_strategy_impl() = default;

// Either table may be null: without a search table rebuild_ falls back to the built-in groups, and
// without a scoring table the flag makes the cost methods answer 1.0.
void Search_strategy_impl::initialize(const Equivalency_table* search_table,
                                      const Equivalency_table* scoring_table)
{
  has_search_table_ = false;
  if (search_table != nullptr) {
    search_table_ = *search_table;
    has_search_table_ = true;
  }
  has_scoring_table_ = false;
  if (scoring_table != nullptr) {
    scoring_table_ = *scoring_table;
    has_scoring_table_ = true;
    cost_table_.initialize(scoring_table_, 0.0);
  }
  // New tables: rebuild even when sensitivity 0 was applied before.
  sensitivity_ = -1.0;
  set_spelling_sensitivity(0.0, nullptr);
}

// Starts from the character's prepared entry, adjusts skip and adds characters according to the
// neighbours, then attaches substitutions and finally applies skip_stay_. The accepted characters
// come out ascending and without repeats, whichever merge builds them.
void Search_strategy_impl::get_search_vector(const wchar_t* key, std::uint32_t key_length,
                                             std::uint32_t position, Vector& vector)
{
  // Checked before key[position] is read. Passing it also makes key[position + 1] readable, as
  // that is at most the character just after the key.
  if (position >= key_length)
    throw std::out_of_range("Key position is out of range");
  // The caller may hand in a vector filled for another position, so flags and substitutions are
  // reset here; the characters are overwritten on each path below.
  vector.skip = false;
  vector.insert = false;
  vector.substitutions.clear();
  const wchar_t c = key[position];
  // Inside the exact prefix the character must match in one of its case forms, and skip and insert
  // stay false.
  if (position < exact_prefix_length_) {
    vector.characters.clear();
    insert_case_pair(c, vector.characters);
  } else {
    // Nothing may be inserted before the first character of the key or of a word after a space.
    if (position > 0 && key[position - 1] != L' ')
      vector.insert = true;
    const bool ascii = static_cast<std::uint32_t>(c) < ascii_entries_.size();
    const std::wstring* characters = nullptr;
    if (ascii) {
      const Ascii_entry& entry = ascii_entries_[static_cast<std::uint32_t>(c)];
      characters = &entry.characters;
      vector.skip = entry.skip;
    } else {
      // A character without an entry keeps a null pointer and no skip; it is then accepted through
      // its own case pair added below.
      const auto it = equivalents_.find(c);
      if (it != equivalents_.end()) {
        characters = &it->second.first;
        vector.skip = it->second.second;
      }
    }
    // The case forms of doubled neighbours join the characters (and, above
    // ASCII, the character's own).
    wchar_t extra[6];
    // The array holds two forms each for the previous character, the next one and, above ASCII,
    // the character itself, so six is the most that can be written.
    std::size_t extras = 0;
    // Neighbour rules begin one position after the first inexact one. With an exact prefix of 2,
    // position 2 takes its entry unchanged and position 3 is the first to look at its neighbours.
    if (position > 0 && position > exact_prefix_length_) {
      const wchar_t previous = key[position - 1];
      const wchar_t next = key[position + 1];
      // The next three rules run in rising priority: a word's first character may not be skipped,
      // at a word's end the last-skip list decides instead, and the second of a doubled pair may
      // be skipped regardless.
      if (previous == L' ')
        vector.skip = false;
      // This replaces the flag in both directions, so a character skippable elsewhere is kept at a
      // word's end unless it is a last-skip character. The end is read from the text, not from
      // key_length.
      if (next == 0 || next == L' ')
        vector.skip = is_last_skip_(c);
      if (is_double_(previous)) {
        extra[extras++] = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(previous)));
        extra[extras++] = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(previous)));
        // Lets a double be written once: in "hello" the second l at position 3 may be skipped if
        // is_double_ accepts l, which matches "helo". Comparing upper-case forms makes "Ll" a
        // double too.
        if (upper_case(static_cast<std::uint32_t>(previous)) ==
            upper_case(static_cast<std::uint32_t>(c)))
          vector.skip = true;
      }
      // The terminator is excluded first, so that zero is not offered as a dictionary character.
      if (next != 0 && is_double_(next)) {
        extra[extras++] = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(next)));
        extra[extras++] = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(next)));
      }
    }
    if (ascii) {
      // ASCII neighbours have ASCII case forms.
      const bool ascii_extras =
          extras == 0 || (static_cast<std::uint32_t>(extra[0]) < 128 &&
                          static_cast<std::uint32_t>(extra[1]) < 128 &&
                          (extras == 2 || (static_cast<std::uint32_t>(extra[2]) < 128 &&
                                           static_cast<std::uint32_t>(extra[3]) < 128)));
      // Without extras the prepared text is copied as it is, since it already holds the
      // character's case pair.
      if (extras == 0)
        vector.characters = *characters;
      else if (ascii_extras)
        merge_ascii_(ascii_entries_[static_cast<std::uint32_t>(c)], extra, extras,
                     vector.characters);
      else
        merge_characters_(*characters, extra, extras, vector.characters);
    } else {
      // Characters above ASCII add their own case pair, which the ASCII
      // entries already hold.
      extra[extras++] = static_cast<wchar_t>(lower_case(static_cast<std::uint32_t>(c)));
      extra[extras++] = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c)));
      static const std::wstring none;
      merge_characters_(characters != nullptr ? *characters : none, extra, extras,
                        vector.characters);
    }
  }
  // This also runs inside the exact prefix, so substitutions can start there. The quick test
  // avoids the lock and the dictionary match where no key can begin.
  if (substitution_dictionary_ != nullptr && may_substitute_(key, key_length, position))
    add_substitutions_(key, key_length, position, vector);
  // Done last, because the rules above may have set either flag. Substitutions are not affected.
  if (!skip_stay_) {
    vector.skip = false;
    vector.insert = false;
  }
  // The dictionary search cannot walk a vector that accepts nothing, nor
  // take a substitution that consumes no key character.
  assert(!(vector.insert && vector.characters.empty()));
  assert(std::none_of(vector.substitutions.begin(), vector.substitutions.end(),
                      [](const auto& s) { return s.second == 0; }));
}

void Search_strategy_impl::merge_ascii_(const Ascii_entry& entry, const wchar_t* extra,
                                        std::size_t extras, std::wstring& out)
{
  // Works on a copy, as the entry serves later positions. The extras must be below 128, or the
  // index would leave the two words. Example: a is 97, which sets bit 33 of word 1, and setting a
  // bit twice changes nothing.
  std::array<std::uint64_t, 2> bits = entry.ascii_bits;
  for (std::size_t i = 0; i < extras; ++i) {
    const auto code = static_cast<std::uint32_t>(extra[i]);
    bits[code >> 6] |= std::uint64_t{1} << (code & 63);
  }
  // ASCII characters come first in ascending order, then the others.
  wchar_t buffer[128];
  std::size_t n = 0;
  // Reads the set bits from the lowest up, clearing one per step; bit 33 of word 1 gives 64 + 33 =
  // 97 back. Two words hold at most 128 bits, so the buffer cannot overflow.
  for (std::uint32_t word = 0; word < 2; ++word)
    for (std::uint64_t b = bits[word]; b != 0; b &= b - 1)
      buffer[n++] =
          static_cast<wchar_t>(word * 64 + static_cast<std::uint32_t>(__builtin_ctzll(b)));
  out.assign(buffer, n);
  out += entry.wide;
}

// Sorted must be ascending and without repeats; extra may be in any order and is sorted in the
// caller's array.
void Search_strategy_impl::merge_characters_(const std::wstring& sorted, wchar_t* extra,
                                             std::size_t extras, std::wstring& out)
{
  if (extras == 0) {
    out = sorted;
    return;
  }
  std::sort(extra, extra + extras);
  // One pass into a buffer and one copy out, instead of an insertion into
  // the string for every character.
  wchar_t buffer[128];
  // Tested against the size before repeats are dropped, so the buffer below is large enough in the
  // worst case. Longer lists take the slower insertions with the same result.
  if (sorted.size() + extras > sizeof buffer / sizeof buffer[0]) {
    out = sorted;
    for (std::size_t i = 0; i < extras; ++i)
      insert_sorted(out, extra[i]);
    return;
  }
  std::size_t n = 0;
  const wchar_t* a = sorted.data();
  const wchar_t* const a_end = a + sorted.size();
  const wchar_t* b = extra;
  const wchar_t* const b_end = extra + extras;
  while (a != a_end || b != b_end) {
    // On a tie the extra goes first and the equal character from sorted is dropped by the next
    // line. "ce" with the extras "cd" gives c, c (dropped), d, e, so "cde".
    const wchar_t next = b == b_end || (a != a_end && *a < *b) ? *a++ : *b++;
    if (n == 0 || buffer[n - 1] != next)
      buffer[n++] = next;
  }
  out.assign(buffer, n);
}

// False must be certain, since it suppresses the lookup; true means merely that add_substitutions_
// should look and may still find nothing.
bool Search_strategy_impl::may_substitute_(const wchar_t* key, std::uint32_t key_length,
                                           std::uint32_t position) const
{
  // The key search allows no penalised edit, so every character of a key
  // must be a case form of the text's character: its first one or two
  // characters decide whether a search can find anything.
  const auto code = static_cast<std::uint32_t>(key[position]);
  // ASCII characters are answered from the arrays filled by initialize_substitutions. An ASCII
  // character followed by one above ASCII leaves this block and takes the general search below.
  if (code < 128) {
    if (!ascii_may_start_[code])
      return false;
    if (ascii_single_[code])
      return true;
    // A substitution key of two or more characters has to fit in what is left of the key, so the
    // text beyond key_length does not count.
    if (key_length - position < 2)
      return false;
    const auto next = static_cast<std::uint32_t>(key[position + 1]);
    if (next < 128)
      return (ascii_starts_[code][next >> 6] >> (next & 63) & 1) != 0;
  }
  const wchar_t forms[] = {static_cast<wchar_t>(lower_case(code)),
                           static_cast<wchar_t>(upper_case(code))};
  for (wchar_t a : forms)
    if (std::binary_search(substitution_singles_.begin(), substitution_singles_.end(), a))
      return true;
  if (key_length - position < 2 || substitution_starts_.empty())
    return false;
  const auto next = static_cast<std::uint32_t>(key[position + 1]);
  const wchar_t next_forms[] = {static_cast<wchar_t>(lower_case(next)),
                                static_cast<wchar_t>(upper_case(next))};
  for (wchar_t a : forms)
    for (wchar_t b : next_forms) {
      // The first character fills the high 32 bits, so comparing the numbers compares the pairs in
      // order, which the binary search over the sorted list needs.
      const std::uint64_t start =
          std::uint64_t{static_cast<std::uint32_t>(a)} << 32 | static_cast<std::uint32_t>(b);
      if (std::binary_search(substitution_starts_.begin(), substitution_starts_.end(), start))
        return true;
    }
  return false;
}

void Search_strategy_impl::add_substitutions_(const wchar_t* key, std::uint32_t key_length,
                                              std::uint32_t position, Vector& vector)
{
  // No substitution key is longer than longest_substitution_, so more text could not change the
  // result. With 10 characters left and a longest key of 3, the length is 3 and the window holds 4
  // characters.
  const std::uint32_t length = std::min(key_length - position, longest_substitution_);
  // Held to the end of the method, because window_ and found_ are members that this call both
  // reads and changes.
  const std::lock_guard<std::mutex> lock(substitutions_mutex_);
  // The key search reads the characters asked for and the one after them,
  // so the same window always gives the same substitutions: a window seen
  // before takes them from the memo instead of a dictionary match.
  window_.assign(key + position, length + 1);
  const auto known = found_.find(window_);
  if (known != found_.end()) {
    vector.substitutions = known->second;
    return;
  }
  std::vector<std::pair<std::wstring, std::uint32_t>> found;
  std::shared_ptr<Match_results> matches;
  if (substitution_dictionary_->match(key + position, length, nullptr, true,
                                      substitutions_strategy_.get(), false, &matches)) {
    matches->reset();
    Match_result_item match;
    while (matches->next(&match)) {
      if (match.records == nullptr)
        continue;
      match.records->reset();
      Search_result_item record;
      while (match.records->next(&record)) {
        // A record id is taken as a position in the sorted key list given to build_dictionary, and
        // substitution_order_ leads back to the entry. If "ph" was added before "ae", the order is
        // 1, 0, and id 0 finds "ae" at index 1.
        if (record.id >= substitution_order_.size())
          continue;
        for (const std::wstring& text : substitutions_[substitution_order_[record.id]].second)
          found.emplace_back(text, match.end_position);
      }
    }
  }
  vector.substitutions = found;
  // Kept only once complete, so that a failed search leaves no entry.
  if (found_.size() >= max_found_windows_)
    found_.clear();
  // Windows without a substitution are stored too, as empty lists, so they are not matched again.
  // A full memo is emptied as a whole before this.
  found_.emplace(window_, std::move(found));
}

// Positions past the list repeat its last value: with the 20 built-in limits, index 7 gives 2,
// index 8 gives 3 and index 30 gives 5. An empty list allows no penalised edit.
std::uint32_t Search_strategy_impl::get_max_penalty(std::uint32_t index)
{
  if (max_penalties_.empty())
    return 0;
  return index < max_penalties_.size() ? max_penalties_[index] : max_penalties_.back();
}

// The pointer belongs to last_skip_chars_ and must be fetched again after a rebuild, which clears
// and refills that text.
const wchar_t* Search_strategy_impl::get_last_skip_chars()
{
  return last_skip_chars_.c_str();
}

double Search_strategy_impl::get_cost(wchar_t c)
{
  return has_scoring_table_ ? cost_table_.get_cost(c) : 1.0;
}

double Search_strategy_impl::get_cost(wchar_t from, wchar_t to)
{
  return has_scoring_table_ ? cost_table_.get_cost(from, to) : 1.0;
}

double Search_strategy_impl::get_double_cost(wchar_t c)
{
  return has_scoring_table_ ? cost_table_.get_duplication_cost(c) : 1.0;
}

// Needs no rebuild, because get_search_vector reads the flag at each call.
void Search_strategy_impl::set_skip_stay(bool flag)
{
  skip_stay_ = flag;
}

void Search_strategy_impl::set_spelling_sensitivity(double sensitivity, bool* changed)
{
  const bool differs = sensitivity != sensitivity_;
  // Written before the rebuild, so the caller has the answer even if rebuild_ throws.
  if (changed != nullptr)
    *changed = differs;
  if (!differs)
    return;
  rebuild_(sensitivity);
}

// The order of steps matters: the raw lists are filled first, finish_equivalents_ sorts them and
// derives the ASCII entries, and the substitutions come last because their strategy is built from
// the finished lists.
void Search_strategy_impl::rebuild_(double sensitivity)
{
  equivalents_.clear();
  max_penalties_.clear();
  double_chars_.clear();
  last_skip_chars_.clear();
  substitutions_.clear();
  if (has_search_table_) {
    try {
      apply_search_table_(sensitivity);
    } catch (...) {
      // The half-built state stays, but what is derived from it must match
      // it: the substitution dictionary must index the substitutions that
      // are left, not the ones cleared above.
      finish_equivalents_();
      initialize_substitutions();
      throw;
    }
  } else {
    apply_built_in_groups_();
  }
  finish_equivalents_();
  // Replaces the costs that initialize set up at level 0.0, so skip and doubling costs follow the
  // same sensitivity as the search lists.
  cost_table_.initialize(scoring_table_, sensitivity);
  // Set after the table was applied: if that throws, the new value is not recorded and a second
  // call with it tries again.
  sensitivity_ = sensitivity;
  initialize_substitutions();
}

void Search_strategy_impl::finish_equivalents_()
{
  // The lists were appended to piece by piece; both merges need them ascending and without
  // repeats.
  for (auto& entry : equivalents_)
    entry.second.first = remove_duplicates(std::move(entry.second.first));
  ascii_double_.fill(false);
  ascii_last_skip_.fill(false);
  for (wchar_t c : double_chars_)
    if (static_cast<std::uint32_t>(c) < 128)
      ascii_double_[static_cast<std::uint32_t>(c)] = true;
  for (wchar_t c : last_skip_chars_)
    if (static_cast<std::uint32_t>(c) < 128)
      ascii_last_skip_[static_cast<std::uint32_t>(c)] = true;
  // Fresh entries drop the bits and wide characters of the previous build, which the loop below
  // would otherwise add to.
  ascii_entries_.assign(128, Ascii_entry());
  for (std::uint32_t c = 0; c < 128; ++c) {
    Ascii_entry& entry = ascii_entries_[c];
    const auto it = equivalents_.find(static_cast<wchar_t>(c));
    if (it != equivalents_.end()) {
      entry.characters = it->second.first;
      entry.skip = it->second.second;
    }
    // Added even where equivalents_ has no entry, so an ASCII character accepts at least its own
    // case forms.
    insert_case_pair(static_cast<wchar_t>(c), entry.characters);
    // Splits the sorted text into bits for ASCII and a rest that stays ascending, which is what
    // merge_ascii_ puts together again.
    for (wchar_t e : entry.characters) {
      const auto code = static_cast<std::uint32_t>(e);
      if (code < 128)
        entry.ascii_bits[code >> 6] |= std::uint64_t{1} << (code & 63);
      else
        entry.wide.push_back(e);
    }
  }
}

void Search_strategy_impl::apply_search_table_(double sensitivity)
{
  const Equivalency_table& table = search_table_;
  double_chars_ = collect_characters(table.double_characters, sensitivity);
  last_skip_chars_ = collect_characters(table.last_skip_characters, sensitivity);

  const Penalties_list_item* chosen = nullptr;
  // Picks the lowest level that still reaches the sensitivity: of 0.2, 0.5 and 0.9 at sensitivity
  // 0.4 it takes 0.5. The first of several equal levels wins.
  for (const Penalties_list_item& item : table.penalties)
    if (item.level >= sensitivity && (chosen == nullptr || item.level < chosen->level))
      chosen = &item;
  if (chosen != nullptr)
    max_penalties_ = chosen->max_penalties;
  else if (!table.penalties.empty())
    max_penalties_.assign(std::begin(built_in_penalties), std::end(built_in_penalties));
  if (table.penalties.empty()) {
    exact_prefix_length_ = 0;
  } else {
    // The exact prefix is the run of zeros at the start of the limits: 0, 0, 1, 2 gives 2, and the
    // built-in limits give 1. A list of zeros gives its full length.
    const auto first = std::find_if(max_penalties_.begin(), max_penalties_.end(),
                                    [](std::uint32_t p) { return p != 0; });
    exact_prefix_length_ = static_cast<std::uint32_t>(first - max_penalties_.begin());
  }

  // Sets the flag alone, creating an entry without characters where there was none.
  for (wchar_t c : collect_characters(table.insignificant_characters, sensitivity))
    equivalents_[c].second = true;

  for (const Transition_item& t : table.transitions) {
    if (t.level < sensitivity)
      continue;
    // A string transition between two single characters is handled as a character transition and
    // needs no dictionary lookup.
    const bool one_to_one = t.from.size() == 1 && t.to.size() == 1;
    if (t.type == Transition_item::character_transition ||
        (t.type == Transition_item::string_transition && one_to_one)) {
      const std::wstring from = remove_duplicates(t.from);
      const std::wstring to = remove_duplicates(t.to);
      for (wchar_t f : from)
        equivalents_[f].first += to;
      // The reverse direction gives every character of to the whole from set, not just one
      // partner.
      if (t.both_directions)
        for (wchar_t g : to)
          equivalents_[g].first += from;
    } else if (t.type == Transition_item::string_transition) {
      add_substitution_group_(t.from, t.to);
      if (t.both_directions)
        add_substitution_group_(t.to, t.from);
    } else {
      // Reached just for transitions at or above the sensitivity. rebuild_ catches it, brings the
      // derived state into line and throws it on.
      throw std::invalid_argument("Unsupported transition type");
    }
  }
}

void Search_strategy_impl::apply_built_in_groups_()
{
  for (const Built_in_group& group : built_in_groups)
    for (const wchar_t* c = group.characters; *c != 0; ++c)
      equivalents_[*c].first += group.equivalents;
  for (const wchar_t* c = built_in_skippable; *c != 0; ++c)
    equivalents_[*c].second = true;
}

void Search_strategy_impl::add_substitution_group_(const std::wstring& from, const std::wstring& to)
{
  static const std::wstring delimiters = L" ,";
  const std::vector<std::wstring> replacements = split(to, delimiters);
  // Both texts are lists: from "ph,f" to "v w" gives ph and f the replacements v and w. Split
  // returns no empty key, so initialize_substitutions can read the first character unchecked.
  for (const std::wstring& key : split(from, delimiters)) {
    const auto entry = std::find_if(substitutions_.begin(), substitutions_.end(),
                                    [&key](const auto& s) { return s.first == key; });
    if (entry == substitutions_.end()) {
      substitutions_.emplace_back(key, replacements);
      continue;
    }
    // Merging keeps one entry per key, on which the sorted key list relies. A key with "f" that
    // later gets "v" and "f" ends with "f" and "v".
    std::vector<std::wstring>& list = entry->second;
    list.insert(list.end(), replacements.begin(), replacements.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

void Search_strategy_impl::initialize_substitutions()
{
  // Remembered windows belong to the old substitutions and would give outdated replacements.
  found_.clear();
  substitution_dictionary_.reset();
  substitutions_strategy_.reset();
  substitution_singles_.clear();
  substitution_starts_.clear();
  ascii_may_start_.fill(false);
  ascii_single_.fill(false);
  for (auto& bits : ascii_starts_)
    bits.fill(0);
  longest_substitution_ = 0;
  substitution_order_.assign(substitutions_.size(), 0);
  // Sorts indices instead of entries, so substitutions_ keeps its order and add_substitutions_ can
  // translate record ids through this list.
  std::iota(substitution_order_.begin(), substitution_order_.end(), 0u);
  std::sort(substitution_order_.begin(), substitution_order_.end(),
            [this](std::uint32_t a, std::uint32_t b) {
              return substitutions_[a].first < substitutions_[b].first;
            });
  // Leaves the dictionary null, which makes get_search_vector pass over substitutions altogether.
  if (substitutions_.empty())
    return;
  std::vector<std::wstring> keys;
  keys.reserve(substitution_order_.size());
  for (std::uint32_t index : substitution_order_) {
    const std::wstring& k = substitutions_[index].first;
    keys.push_back(k);
    longest_substitution_ = std::max(longest_substitution_, static_cast<std::uint32_t>(k.size()));
    if (k.size() == 1)
      substitution_singles_.push_back(k[0]);
    else if (k.size() > 1)
      substitution_starts_.push_back(std::uint64_t{static_cast<std::uint32_t>(k[0])} << 32 |
                                     static_cast<std::uint32_t>(k[1]));
  }
  const auto is_form = [](wchar_t k, std::uint32_t c) {
    return k == static_cast<wchar_t>(lower_case(c)) || k == static_cast<wchar_t>(upper_case(c));
  };
  // Marks each ASCII character that has the key's first character as a case form. The key "ph"
  // marks p and P, and for both sets the bits of h (word 1, bit 40) and H (word 1, bit 8).
  for (const std::wstring& k : keys)
    for (std::uint32_t c = 0; c < 128; ++c) {
      if (!is_form(k[0], c))
        continue;
      ascii_may_start_[c] = true;
      if (k.size() == 1) {
        ascii_single_[c] = true;
        continue;
      }
      for (std::uint32_t n = 0; n < 128; ++n)
        if (is_form(k[1], n))
          ascii_starts_[c][n >> 6] |= std::uint64_t{1} << (n & 63);
    }
  // The keys are sorted and unique, so both lists come out sorted; keys
  // that share their first two characters share a start.
  substitution_starts_.erase(std::unique(substitution_starts_.begin(), substitution_starts_.end()),
                             substitution_starts_.end());
  // The keys must go in exactly in the order of substitution_order_, since add_substitutions_ uses
  // record ids as positions in it.
  substitution_dictionary_ = build_dictionary(keys);
  substitutions_strategy_ =
      std::make_shared<Substitutions_strategy>(equivalents_, last_skip_chars_);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
