// Waiting tile keys: packing a signed key so that unsigned comparison of the
// packed numbers keeps the key order, and folding a burst of new keys into
// the ones still waiting.
#include "map_renderer/tiles/waiting_keys.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Flipping the sign bit maps the int32 order onto the uint32 order.
std::uint64_t biased(std::int32_t v) { return std::uint32_t(v) ^ 0x80000000u; }
std::int32_t unbiased(std::uint64_t v) { return std::int32_t(std::uint32_t(v) ^ 0x80000000u); }

} // namespace

Waiting_keys::Packed Waiting_keys::pack_(const Tile_key& key)
{
  return {biased(key.m_level) << 32 | biased(key.m_row),
          biased(key.m_column) << 32 | biased(key.m_wrap_column)};
}

Tile_key Waiting_keys::unpack_(const Packed& p)
{
  return Tile_key(unbiased(p.high >> 32), unbiased(p.high), unbiased(p.low >> 32), unbiased(p.low));
}

void Waiting_keys::settle_()
{
  std::sort(fresh_.begin(), fresh_.end(), std::greater<Packed>());
  if (sorted_.empty()) {
    sorted_.swap(fresh_);
    return;
  }
  merged_.clear();
  merged_.reserve(sorted_.size() + fresh_.size());
  std::merge(sorted_.begin(), sorted_.end(), fresh_.begin(), fresh_.end(),
             std::back_inserter(merged_), std::greater<Packed>());
  sorted_.swap(merged_);
  fresh_.clear();
}

bool Waiting_keys::pop(Tile_key& key)
{
  if (!fresh_.empty())
    settle_();
  if (sorted_.empty())
    return false;
  key = unpack_(sorted_.back());
  sorted_.pop_back();
  return true;
}

void Waiting_keys::clear()
{
  sorted_.clear();
  fresh_.clear();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
