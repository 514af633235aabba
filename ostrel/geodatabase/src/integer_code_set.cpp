// Growing and deleting in the integer code set. The table stays at most
// half full; deletion shifts the following run back so lookups never need
// tombstones. The bitmap grows with headroom so that codes added in order
// rebuild it only a logarithmic number of times, and is dropped once its
// range would cost much more than the codes themselves.
#include "geodatabase/integer_code_set.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Bits a dense bitmap may span: a few bytes per code, or 8 KiB for few codes.
std::uint64_t dense_span_limit(std::size_t code_count)
{
  return std::max<std::uint64_t>(std::uint64_t{1} << 16, std::uint64_t{32} * code_count);
}

} // namespace

bool Integer_code_set::insert(long long code)
{
  if (!insert_slot_(code))
    return false;
  if (dense_)
    mark_dense_(code);
  return true;
}

void Integer_code_set::mark_dense_(long long code)
{
  const std::uint64_t offset = dense_offset_(code);
  if (offset < dense_span_)
    dense_bits_[offset >> 6] |= std::uint64_t{1} << (offset & 63);
  else
    rebuild_dense_();
}

void Integer_code_set::rebuild_dense_()
{
  long long low = std::numeric_limits<long long>::max();
  long long high = std::numeric_limits<long long>::min();
  bool any = false;
  auto widen = [&](long long code) {
    low = std::min(low, code);
    high = std::max(high, code);
    any = true;
  };
  if (has_empty_slot_code_)
    widen(empty_slot);
  for (long long code : slots_)
    if (code != empty_slot)
      widen(code);
  dense_bits_.assign(1, 0);
  dense_span_ = 0;
  dense_base_ = 0;
  if (!any)
    return;
  const std::uint64_t limit = dense_span_limit(size());
  const std::uint64_t needed =
      static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
  if (needed == 0 || needed > limit) {
    dense_ = false;
    return;
  }
  // Headroom of half the range on each side when it fits the limit.
  std::uint64_t pad = needed / 2;
  if (needed + 2 * pad > limit)
    pad = (limit - needed) / 2;
  dense_base_ = static_cast<long long>(static_cast<std::uint64_t>(low) - pad);
  dense_span_ = (needed + 2 * pad + 63) & ~std::uint64_t{63};
  dense_bits_.assign(dense_span_ / 64, 0);
  auto mark = [this](long long code) {
    const std::uint64_t offset = dense_offset_(code);
    dense_bits_[offset >> 6] |= std::uint64_t{1} << (offset & 63);
  };
  if (has_empty_slot_code_)
    mark(empty_slot);
  for (long long code : slots_)
    if (code != empty_slot)
      mark(code);
}

bool Integer_code_set::insert_slot_(long long code)
{
  if (code == empty_slot) {
    const bool added = !has_empty_slot_code_;
    has_empty_slot_code_ = true;
    return added;
  }
  if ((size_ + 1) * 2 > slots_.size())
    grow_();
  std::size_t i = home_(code);
  while (slots_[i] != empty_slot) {
    if (slots_[i] == code)
      return false;
    i = (i + 1) & mask_;
  }
  slots_[i] = code;
  ++size_;
  return true;
}

bool Integer_code_set::erase(long long code)
{
  if (dense_) {
    const std::uint64_t offset = dense_offset_(code);
    if (offset < dense_span_)
      dense_bits_[offset >> 6] &= ~(std::uint64_t{1} << (offset & 63));
  }
  if (code == empty_slot) {
    const bool removed = has_empty_slot_code_;
    has_empty_slot_code_ = false;
    return removed;
  }
  if (slots_.empty())
    return false;
  std::size_t hole = home_(code);
  while (slots_[hole] != code) {
    if (slots_[hole] == empty_slot)
      return false;
    hole = (hole + 1) & mask_;
  }
  // Move back every later entry of the run that may not sit past the hole
  // (its home is not cyclically within (hole, i]).
  for (std::size_t i = (hole + 1) & mask_; slots_[i] != empty_slot; i = (i + 1) & mask_) {
    const std::size_t home = home_(slots_[i]);
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (!stays) {
      slots_[hole] = slots_[i];
      hole = i;
    }
  }
  slots_[hole] = empty_slot;
  --size_;
  return true;
}

void Integer_code_set::clear()
{
  slots_.clear();
  mask_ = 0;
  shift_ = 64;
  size_ = 0;
  has_empty_slot_code_ = false;
  dense_ = true;
  dense_base_ = 0;
  dense_span_ = 0;
  dense_bits_.assign(1, 0);
}

void Integer_code_set::grow_()
{
  const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
  std::vector<long long> old(capacity, empty_slot);
  old.swap(slots_);
  mask_ = capacity - 1;
  shift_ = 64;
  for (std::size_t c = capacity; c > 1; c >>= 1)
    --shift_;
  size_ = 0;
  for (long long code : old)
    if (code != empty_slot)
      insert_slot_(code);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
