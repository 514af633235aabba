// The draw-order array: binary search over the sorted part, a scan of the
// short tail, and merges that move every entry at most once.
#include "graphics_pipeline/low_level_renderer/draw_order_list.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <iterator>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// The tail is scanned at every lookup and merged once it holds this many
// entries, or the square root of the list's size when that is more: the
// scans and the merges then both stay small against the list.
std::size_t tail_limit(std::size_t listed)
{
  return std::max<std::size_t>(64,
                               static_cast<std::size_t>(std::sqrt(static_cast<double>(listed))));
}

// A radix digit: `width` bits of one word of the key (its `part`) from bit `shift` up.
// Word 0 is the address; words 1 to 3 the tertiary, secondary and primary
// keys with their sign bits flipped, so that unsigned digits order them as
// signed numbers.
struct Digit {
  int part;
  int shift;
  int width;
};

inline std::uint64_t key_part(const Draw_order_list::Key& key, int part)
{
  switch (part) {
  case 0:
    return reinterpret_cast<std::uintptr_t>(key.sequence);
  case 1:
    return static_cast<std::uint16_t>(key.z.tertiary) ^ 0x8000u;
  case 2:
    return static_cast<std::uint32_t>(key.z.secondary) ^ 0x80000000u;
  default:
    return static_cast<std::uint32_t>(key.z.primary) ^ 0x80000000u;
  }
}

inline std::uint32_t digit_of(const Draw_order_list::Key& key, const Digit& d)
{
  return static_cast<std::uint32_t>(key_part(key, d.part) >> d.shift) & ((1u << d.width) - 1u);
}

// Digits of up to this many bits: their counts stay in the near caches,
// and the addresses of one buffer's sequences, which differ in some 20 to
// 30 bits, take two or three passes.
constexpr int widest_digit = 12;

// The digits covering the bits in which some key differs from the first,
// lowest first.
void add_digits(std::uint64_t differing, int part, std::vector<Digit>& digits)
{
  if (differing == 0)
    return;
  int low = 0;
  while (!((differing >> low) & 1))
    ++low;
  int high = 63;
  while (!((differing >> high) & 1))
    --high;
  const int bits = high - low + 1;
  const int passes = (bits + widest_digit - 1) / widest_digit;
  const int width = (bits + passes - 1) / passes;
  for (int shift = low; shift <= high; shift += width)
    digits.push_back(Digit{part, shift, std::min(width, high - shift + 1)});
}
} // namespace

void Draw_order_list::sort_keys(std::vector<Key>& keys)
{
  std::vector<Stretch> stretches;
  if (!order_stretches(keys, stretches) || stretches.size() == 1)
    return;
  std::vector<Key> merged;
  merged.reserve(keys.size());
  for (const Stretch& s : stretches)
    merged.insert(merged.end(), keys.begin() + static_cast<std::ptrdiff_t>(s.begin),
                  keys.begin() + static_cast<std::ptrdiff_t>(s.end));
  keys.swap(merged);
}

bool Draw_order_list::order_stretches(std::vector<Key>& keys, std::vector<Stretch>& stretches)
{
  stretches.clear();
  const auto key_less = [](const Key& a, const Key& b) {
    return less(a.z, a.sequence, b.z, b.sequence);
  };
  if (keys.size() < 256) {
    std::sort(keys.begin(), keys.end(), key_less);
    return false;
  }
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < keys.size() && starts.size() <= most_merged_runs; ++i)
    if (key_less(keys[i], keys[i - 1]))
      starts.push_back(i);
  if (starts.size() <= most_merged_runs &&
      plan_runs(
          keys.size(), starts,
          [&keys, &key_less](std::size_t a, std::size_t b) { return key_less(keys[a], keys[b]); },
          stretches))
    return true;
  stretches.clear();
  radix_sort_keys_(keys);
  return false;
}

void Draw_order_list::radix_sort_keys_(std::vector<Key>& keys)
{
  std::vector<Key> other;
  static_assert(sizeof(std::uintptr_t) == 8, "addresses of 64 bits");
  // Bits all keys share sort nothing: only the others get a pass.
  const Key& first = keys.front();
  std::uint64_t differing[4] = {0, 0, 0, 0};
  for (const Key& key : keys)
    for (int part = 0; part < 4; ++part)
      differing[part] |= key_part(key, part) ^ key_part(first, part);
  std::vector<Digit> digits;
  for (int part = 0; part < 4; ++part)
    add_digits(differing[part], part, digits);
  // Every pass's counts in one read of the keys.
  std::vector<std::vector<std::uint32_t>> counts(digits.size());
  for (std::size_t d = 0; d < digits.size(); ++d)
    counts[d].assign(std::size_t(1) << digits[d].width, 0);
  for (const Key& key : keys)
    for (std::size_t d = 0; d < digits.size(); ++d)
      ++counts[d][digit_of(key, digits[d])];
  other.resize(keys.size());
  for (std::size_t d = 0; d < digits.size(); ++d) {
    auto& c = counts[d];
    std::uint32_t sum = 0;
    for (auto& n : c) {
      const std::uint32_t here = n;
      n = sum;
      sum += here;
    }
    const Digit digit = digits[d];
    for (const Key& key : keys)
      other[c[digit_of(key, digit)]++] = key;
    keys.swap(other);
  }
}

std::size_t Draw_order_list::sorted_index_(const Sequence* sequence,
                                           const Sequence_z_order& z) const
{
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), sequence,
      [&z](const Entry& e, const Sequence* s) { return less(e.z, e.sequence.get(), z, s); });
  if (it != entries_.end() && it->sequence.get() == sequence && it->z == z)
    return static_cast<std::size_t>(it - entries_.begin());
  return entries_.size();
}

std::size_t Draw_order_list::tail_index_(const Sequence* sequence, const Sequence_z_order& z) const
{
  std::size_t i = 0;
  while (i < tail_.size() && !(tail_[i].sequence.get() == sequence && tail_[i].z == z))
    ++i;
  return i;
}

const Draw_order_list::Entry* Draw_order_list::find(const Sequence* sequence,
                                                    const Sequence_z_order& z) const
{
  const std::size_t sorted = sorted_index_(sequence, z);
  if (sorted != entries_.size())
    return &entries_[sorted];
  const std::size_t tail = tail_index_(sequence, z);
  return tail != tail_.size() ? &tail_[tail] : nullptr;
}

Draw_order_list::Entry* Draw_order_list::find(const Sequence* sequence, const Sequence_z_order& z)
{
  return const_cast<Entry*>(static_cast<const Draw_order_list&>(*this).find(sequence, z));
}

bool Draw_order_list::insert(const std::shared_ptr<Sequence>& sequence, Buffer_block block)
{
  Entry entry{sequence->z_order(), sequence, block};
  if (tail_.empty() && (entries_.empty() || entry_less(entries_.back(), entry))) {
    entries_.push_back(std::move(entry));
    return true;
  }
  if (find(sequence.get(), entry.z))
    return false;
  tail_.push_back(std::move(entry));
  if (tail_.size() >= tail_limit(entries_.size()))
    settle();
  return true;
}

bool Draw_order_list::erase(const Sequence* sequence, const Sequence_z_order& z)
{
  const std::size_t sorted = sorted_index_(sequence, z);
  if (sorted != entries_.size()) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(sorted));
    return true;
  }
  const std::size_t tail = tail_index_(sequence, z);
  if (tail == tail_.size())
    return false;
  tail_.erase(tail_.begin() + static_cast<std::ptrdiff_t>(tail));
  return true;
}

void Draw_order_list::merge_sorted_(std::vector<Entry>& sorted)
{
  if (sorted.empty())
    return;
  if (entries_.empty() || entry_less(entries_.back(), sorted.front())) {
    // The common case of new sequences drawn after all others: appended.
    if (entries_.empty())
      entries_.swap(sorted);
    else
      entries_.insert(entries_.end(), std::make_move_iterator(sorted.begin()),
                      std::make_move_iterator(sorted.end()));
    sorted.clear();
    return;
  }
  std::vector<Entry> merged;
  merged.reserve(entries_.size() + sorted.size());
  std::merge(std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()),
             std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()),
             std::back_inserter(merged), entry_less);
  entries_.swap(merged);
  sorted.clear();
}

void Draw_order_list::merge(std::vector<Entry>& fresh)
{
  settle();
  if (!std::is_sorted(fresh.begin(), fresh.end(), entry_less))
    std::sort(fresh.begin(), fresh.end(), entry_less);
  merge_sorted_(fresh);
}

void Draw_order_list::merge_in_order(std::vector<Entry>& fresh)
{
  assert(std::is_sorted(fresh.begin(), fresh.end(), entry_less));
  settle();
  merge_sorted_(fresh);
}

void Draw_order_list::drop_leaving()
{
  const auto leaving = [](const Entry& e) { return e.block == leaving_block; };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), leaving), entries_.end());
  tail_.erase(std::remove_if(tail_.begin(), tail_.end(), leaving), tail_.end());
}

void Draw_order_list::settle()
{
  if (tail_.empty())
    return;
  std::vector<Entry> tail;
  tail.swap(tail_);
  std::sort(tail.begin(), tail.end(), entry_less);
  merge_sorted_(tail);
}

void Draw_order_list::clear()
{
  entries_.clear();
  tail_.clear();
}

Draw_order_list::iterator Draw_order_list::begin()
{
  assert(tail_.empty());
  return entries_.begin();
}

Draw_order_list::const_iterator Draw_order_list::begin() const
{
  assert(tail_.empty());
  return entries_.begin();
}

std::vector<std::shared_ptr<Sequence>> Draw_order_list::sequences() const
{
  std::vector<const Entry*> all;
  all.reserve(size());
  for (const Entry& e : entries_)
    all.push_back(&e);
  for (const Entry& e : tail_)
    all.push_back(&e);
  std::sort(all.begin(), all.end(),
            [](const Entry* a, const Entry* b) { return entry_less(*a, *b); });
  std::vector<std::shared_ptr<Sequence>> out;
  out.reserve(all.size());
  for (const Entry* e : all)
    out.push_back(e->sequence);
  return out;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
