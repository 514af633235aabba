// Bit_set: queries answer the uniform states without touching memory;
// bit positions are widened to 64 bits wherever i + 1 is formed, so that the
// largest int is an ordinary position and not a wrap to a negative one.
#include "map_renderer/tiles/bit_set.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

int popcount(std::uint32_t w)
{
  return __builtin_popcount(w);
}

std::uint32_t bit_of(int i)
{
  return std::uint32_t{1} << (i & 31);
}

} // namespace

Bit_set::Bit_set(int size)
{
  set_size(size);
}

// The pointer handed out aims into this set's own vector, so a later change that reallocates or
// empties the vector leaves it dangling. A null pointer means a uniform set, where set_count tells
// on from off.
void Bit_set::move(const std::uint32_t*& words, int& capacity, int& size, int& set_count,
                   int& words_in_use) const
{
  words = words_.empty() ? nullptr : words_.data();
  capacity = static_cast<int>(words_.capacity());
  size = size_;
  set_count = set_count_;
  words_in_use = words_.empty() ? 0 : words_in_use_();
}

// The unnamed arguments are ignored, and set_count matters only without words: size 40 with
// set_count 39 then becomes all off, with 40 all on. Given words are copied and their bits counted
// afresh.
Bit_set::Bit_set(const std::uint32_t* words, int, int size, int set_count, int)
{
  size_ = std::max(size, 0);
  if (words != nullptr && size_ > 0) {
    words_.assign(words, words + words_in_use_());
    mask_last_word_();
    recount_();
    if (set_count_ == 0 || set_count_ == size_)
      words_.clear();
  } else {
    set_count_ = (size_ > 0 && set_count >= size_) ? size_ : 0;
  }
}

// Must run before set_count_ changes, because the old uniform state decides whether the words
// start as ones or zeros.
void Bit_set::make_words_()
{
  if (!words_.empty() || size_ == 0)
    return;
  words_.assign(static_cast<std::size_t>(words_in_use_()), all_on_() ? ~std::uint32_t{0} : 0);
  mask_last_word_();
}

// Keeps the bits past size_ at zero, which the popcounts, the word comparison and the forward
// search rely on. For size 40, rest is 8 and the last word keeps its low 8 bits.
void Bit_set::mask_last_word_()
{
  if (words_.empty())
    return;
  const int rest = size_ & 31;
  // With rest 0 the last word is fully used, and this mask would wipe it.
  if (rest != 0)
    words_.back() &= ~(~std::uint32_t{0} << rest);
}

void Bit_set::recount_()
{
  int n = 0;
  for (const std::uint32_t w : words_)
    n += popcount(w);
  set_count_ = n;
}

bool Bit_set::is_set(int i) const
{
  if (i < 0 || i >= size_ || set_count_ <= 0)
    return false;
  if (all_on_())
    return true;
  // A partly set set has words, so the index is valid once both uniform states are ruled out.
  return (words_[static_cast<std::size_t>(i) >> 5] & bit_of(i)) != 0;
}

// Counts the set bits from 0 up to and including i.
int Bit_set::count(int i) const
{
  if (i < 0 || set_count_ <= 0)
    return 0;
  const std::int64_t end = std::min<std::int64_t>(std::int64_t{i} + 1, size_);
  if (all_on_())
    return static_cast<int>(end);
  const std::size_t whole = static_cast<std::size_t>(end >> 5);
  int n = 0;
  for (std::size_t k = 0; k < whole; ++k)
    n += popcount(words_[k]);
  const int rest = static_cast<int>(end & 31);
  // Besides saving work, the test avoids reading past the last word when end is a multiple of 32.
  // For i = 39, end is 40: one whole word plus 8 bits.
  if (rest != 0)
    n += popcount(words_[whole] & ~(~std::uint32_t{0} << rest));
  return n;
}

int Bit_set::get_next_set(int i) const
{
  const std::int64_t from = std::max<std::int64_t>(std::int64_t{i} + 1, 0);
  if (from >= size_ || set_count_ <= 0)
    return -1;
  if (all_on_())
    return static_cast<int>(from);
  std::size_t k = static_cast<std::size_t>(from >> 5);
  // Drops the bits below from in its own word: from 35 looks in word 1 with the low 3 bits masked
  // off.
  std::uint32_t w = words_[k] & (~std::uint32_t{0} << (from & 31));
  while (w == 0) {
    if (++k == words_.size())
      return -1;
    w = words_[k];
  }
  return static_cast<int>(k * 32 + static_cast<std::size_t>(__builtin_ctz(w)));
}

int Bit_set::get_prev_set(int i) const
{
  if (set_count_ <= 0)
    return -1;
  // The search is strictly before i; an i beyond the set starts at the last bit.
  std::int64_t j = std::min<std::int64_t>(std::int64_t{i} - 1, std::int64_t{size_} - 1);
  if (all_on_())
    return j < 0 ? -1 : static_cast<int>(j);
  for (; j >= 0; --j)
    if ((words_[static_cast<std::size_t>(j) >> 5] & bit_of(static_cast<int>(j))) != 0)
      return static_cast<int>(j);
  return -1;
}

bool Bit_set::equals(const Bit_set& other) const
{
  if (this == &other)
    return true;
  if (size_ != other.size_ || set_count_ != other.set_count_)
    return false;
  // Settled before the words are compared, since of two equal uniform sets one may hold words and
  // the other none.
  if (size_ == 0 || set_count_ == 0 || all_on_())
    return true;
  return words_ == other.words_;
}

void Bit_set::set(int i)
{
  if (i < 0 || i >= size_ || all_on_())
    return;
  make_words_();
  std::uint32_t& w = words_[static_cast<std::size_t>(i) >> 5];
  if ((w & bit_of(i)) == 0) {
    w |= bit_of(i);
    ++set_count_;
  }
}

void Bit_set::clear(int i)
{
  if (i < 0 || i >= size_ || set_count_ == 0)
    return;
  make_words_();
  std::uint32_t& w = words_[static_cast<std::size_t>(i) >> 5];
  if ((w & bit_of(i)) != 0) {
    w &= ~bit_of(i);
    --set_count_;
  }
}

void Bit_set::set_all()
{
  set_count_ = size_;
  std::fill(words_.begin(), words_.end(), ~std::uint32_t{0});
  mask_last_word_();
}

void Bit_set::clear_all()
{
  set_count_ = 0;
  std::fill(words_.begin(), words_.end(), 0);
}

void Bit_set::change_range_(int first, int last, bool value)
{
  last = std::min(last, size_ - 1);
  first = std::max(first, 0);
  if (size_ == 0 || last < first)
    return;
  if (first == 0 && last == size_ - 1) {
    value ? set_all() : clear_all();
    return;
  }
  // Bits 30 to 33 take two rounds: mask 0xC0000000 in word 0, then 0x3 in word 1.
  make_words_();
  for (int i = first; i <= last;) {
    const std::size_t k = static_cast<std::size_t>(i) >> 5;
    const int lo = i & 31;
    const int hi = std::min(31, lo + (last - i));
    const std::uint32_t mask = (~std::uint32_t{0} << lo) & (~std::uint32_t{0} >> (31 - hi));
    words_[k] = value ? (words_[k] | mask) : (words_[k] & ~mask);
    i += hi - lo + 1;
  }
  // Some bits of the range may already have had the value, so the count can't be adjusted by its
  // length.
  recount_();
}

void Bit_set::set_range(int first, int last)
{
  change_range_(first, last, true);
}

void Bit_set::clear_range(int first, int last)
{
  change_range_(first, last, false);
}

void Bit_set::not_()
{
  set_count_ = size_ - set_count_;
  for (std::uint32_t& w : words_)
    w = ~w;
  // Inverting also turned on the unused tail bits.
  mask_last_word_();
}

void Bit_set::set_size(int n)
{
  n = std::max(n, 0);
  if (words_.empty()) {
    // Without words, an all-off set can take any size and an all-on set can shrink, by changing
    // the numbers alone.
    if (set_count_ == 0 || n <= size_) {
      set_count_ = std::min(set_count_, n);
      size_ = n;
      return;
    }
    make_words_(); // a growing all-on set: the new bits are off
  }
  if (n < size_)
    clear_range(n, size_ - 1);
  size_ = n;
  // Growth needs no clearing: added words are zero, and the old last word's tail was already
  // masked.
  words_.resize(static_cast<std::size_t>(words_in_use_()), 0);
  mask_last_word_();
  recount_();
  if (size_ == 0)
    words_.clear();
}

void Bit_set::extend(int n, bool value)
{
  if (n <= 0)
    return;
  const int old = size_;
  if (value && words_.empty() && (all_on_() || size_ == 0)) {
    size_ += n;
    set_count_ = size_;
    return;
  }
  // New bits come in off, even after an all-on set, so only a true value needs the second step.
  set_size(old + n);
  if (value)
    set_range(old, size_ - 1);
}

// Leaves size_ alone, so callers first check that the sizes match; they also call it only when
// other is partly set and thus has words.
void Bit_set::take_words_(const Bit_set& other)
{
  words_ = other.words_;
  set_count_ = other.set_count_;
}

void Bit_set::and_(const Bit_set& other)
{
  if (size_ != other.size_ || size_ == 0 || set_count_ == 0 || other.all_on_())
    return;
  if (other.set_count_ == 0) {
    clear_all();
    return;
  }
  if (all_on_()) {
    take_words_(other);
    return;
  }
  // Both sets are partly set here, so both have words, equally many.
  for (std::size_t k = 0; k < words_.size(); ++k)
    words_[k] &= other.words_[k];
  recount_();
}

void Bit_set::or_(const Bit_set& other)
{
  if (size_ != other.size_ || size_ == 0 || all_on_() || other.set_count_ == 0)
    return;
  if (other.all_on_()) {
    set_all();
    return;
  }
  if (set_count_ == 0) {
    take_words_(other);
    return;
  }
  for (std::size_t k = 0; k < words_.size(); ++k)
    words_[k] |= other.words_[k];
  recount_();
}

void Bit_set::xor_(const Bit_set& other)
{
  if (size_ != other.size_ || size_ == 0 || other.set_count_ == 0)
    return;
  if (other.all_on_()) {
    not_();
    return;
  }
  if (set_count_ == 0) {
    take_words_(other);
    return;
  }
  // This set may still be all on without words, which the loop would skip.
  make_words_();
  for (std::size_t k = 0; k < words_.size(); ++k)
    words_[k] ^= other.words_[k];
  recount_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
