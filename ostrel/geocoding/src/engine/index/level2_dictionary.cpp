// Level-2 lookups over the sparse array. Positions are read from the array
// itself, so every read is checked against its size in 64-bit arithmetic:
// a damaged array ends a lookup with the storage's out-of-range error
// instead of a read elsewhere.
#include "engine/index/level2_dictionary.h"

#include "engine/index/relationship.h"
#include "geocoding/geocode_exceptions.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// More components than this are no combination of locator fields.
constexpr std::uint32_t max_components = 32;

// Ascending, so the first entry not below n is the tightest fit: 20000 first values get 25013
// slots. Above 2500009 the size stays at largest_cache, which bounds the cache however large the
// count in the file is.
constexpr std::uint32_t cache_ladder[] = {12503,   25013,   48017,   96001,   325001, 625007,
                                          1000003, 1200007, 1500007, 1700021, 2500009};
constexpr std::uint32_t largest_cache = 3000017;

[[noreturn]] void malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

} // namespace

std::uint32_t Sparse_array::cache_size_for(std::uint32_t n)
{
  for (std::uint32_t size : cache_ladder)
    if (size >= n)
      return size;
  return largest_cache;
}

void Sparse_array::initialize(std::shared_ptr<Bit_stream> stream, bool use_cache)
{
  array_ = std::make_shared<Compressed_storage_uint32>();
  // The position must be taken before the stream is moved into stream_ below. The array begins
  // wherever the caller stopped reading.
  array_->initialize(stream, stream->get_position(), 1000);
  stream_ = std::move(stream);
  used_.clear();
  found_.clear();
  stored_keys_.clear();
  cache_size_ = 1;
  components_ = a_(0);
  first_values_ = a_(1);
  own_consumption_ = sizeof(Sparse_array);
  if (components_ > max_components)
    malformed();
  if (use_cache) {
    cache_size_ = cache_size_for(first_values_);
    used_.assign(cache_size_, false);
    found_.assign(cache_size_, false);
    stored_keys_.assign(components_, std::vector<std::uint32_t>(cache_size_, 0));
    // Two bit vectors take one bit a slot each, together cache_size_ / 4 bytes, and every
    // component adds 4 bytes a slot. With at most 32 components and 3000017 slots the sum stays
    // near 385 million, so the cast loses nothing.
    own_consumption_ = static_cast<std::uint32_t>(sizeof(Sparse_array) + cache_size_ / 4 +
                                                  std::uint64_t{components_} * cache_size_ * 4);
  }
}

std::uint32_t Sparse_array::a_(std::uint64_t k)
{
  // Compared before the cast: position 0x100000002 would otherwise be cut to 2 and read a wrong
  // word.
  if (k >= array_->size())
    throw std::out_of_range("Index is out of range");
  return array_->at(static_cast<std::uint32_t>(k));
}

bool Sparse_array::search_(std::uint64_t p, std::uint32_t m, std::uint32_t value,
                           std::uint64_t* found)
{
  // Binary search, so the m values must ascend. With m of 0, high starts below low and nothing is
  // read.
  std::uint64_t low = p + 1;
  std::uint64_t high = p + m;
  while (low <= high) {
    const std::uint64_t mid = (low + high) / 2;
    const std::uint32_t v = a_(mid);
    if (v == value) {
      *found = mid;
      return true;
    }
    if (value < v) {
      if (mid == 0)
        return false;
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return false;
}

bool Sparse_array::at(const std::uint32_t* key, std::uint32_t* id)
{
  if (key[0] >= first_values_ || components_ <= 1)
    return false;
  // Word 2 + key[0] holds the position of that first value's node. A node is a count m, m values
  // and m child positions; a node of the last component has a base id before the count and no
  // child positions.
  std::uint64_t p = a_(std::uint64_t{2} + key[0]);
  std::uint32_t base = 0;
  for (std::uint32_t i = 1; i < components_; ++i) {
    const bool last = i == components_ - 1;
    if (last)
      base = a_(p++);
    const std::uint32_t m = a_(p);
    std::uint64_t position;
    if (!search_(p, m, key[i], &position))
      return false;
    if (last) {
      // Ids of one last node are consecutive. With base 100, the count at p = 21 and the value
      // found at 23, the id is 100 + (23 - 22) = 101.
      const std::uint64_t result = base + (position - (p + 1));
      if (result >= any_component)
        return false;
      *id = static_cast<std::uint32_t>(result);
      return true;
    }
    // Child positions follow the values in the same order, m words further on: with m = 4, a value
    // found at 12 has its child position in word 16.
    p = a_(position + m);
  }
  return false;
}

void Sparse_array::descend_(std::uint64_t p, std::uint32_t component, const std::uint32_t* key,
                            std::vector<std::uint32_t>& ids, std::uint64_t& budget)
{
  if (budget == 0)
    malformed();
  --budget;
  const bool last = component == components_ - 1;
  std::uint32_t base = 0;
  if (last)
    base = a_(p++);
  const std::uint32_t m = a_(p);
  if (key[component] == any_component) {
    if (last) {
      // The ids are computed from base without reading the values, so no array bound would stop a
      // huge m. The budget has to be checked before the loop appends.
      if (m > budget)
        malformed();
      budget -= m;
      for (std::uint32_t j = 0; j < m; ++j)
        ids.push_back(base + j);
    } else {
      for (std::uint32_t j = 0; j < m; ++j)
        descend_(a_(p + 1 + m + j), component + 1, key, ids, budget);
    }
    return;
  }
  std::uint64_t position;
  if (!search_(p, m, key[component], &position))
    return;
  if (last) {
    ids.push_back(static_cast<std::uint32_t>(base + (position - (p + 1))));
  } else {
    descend_(a_(position + m), component + 1, key, ids, budget);
  }
}

std::uint32_t Sparse_array::slot_(const std::uint32_t* key) const
{
  // A zero component counts as 1, or it would turn the whole product to 0. With 12503 slots, {5,
  // 0, 7} gives slot 35, and so do {5, 1, 7} and {7, 0, 5}; the stored key tells them apart.
  std::uint64_t s = 1;
  for (std::uint32_t k = 0; k < components_; ++k)
    s = (s * (key[k] == 0 ? 1 : key[k])) % cache_size_;
  return static_cast<std::uint32_t>(s);
}

bool Sparse_array::at(const std::uint32_t* key, std::vector<std::uint32_t>& ids)
{
  std::uint32_t first = key[0];
  std::uint32_t last = key[0];
  if (key[0] == any_component) {
    if (first_values_ == 0)
      return !ids.empty();
    first = 0;
    last = first_values_ - 1;
  } else if (key[0] >= first_values_) {
    return false;
  }
  // stored_keys_ is filled only when the cache is on, so its being empty means off.
  const bool cached = !stored_keys_.empty();
  std::uint32_t slot = 0;
  if (cached) {
    slot = slot_(key);
    if (used_[slot] && !found_[slot]) {
      bool same = true;
      for (std::uint32_t k = 0; k < components_ && same; ++k)
        same = stored_keys_[k][slot] == key[k];
      if (same)
        return false;
    }
  }
  if (components_ > 1) {
    std::uint64_t budget = array_->size();
    // One budget covers all first values, and the 64-bit v keeps 2 + v from wrapping at the
    // highest values.
    for (std::uint64_t v = first; v <= last; ++v)
      descend_(a_(2 + v), 1, key, ids, budget);
  }
  const bool found = !ids.empty();
  if (cached) {
    // A successful lookup takes the slot as well and so forgets an absence recorded there. Its key
    // is not stored, which is why the stored key is compared only while found_ is false.
    used_[slot] = true;
    found_[slot] = found;
    if (!found)
      for (std::uint32_t k = 0; k < components_; ++k)
        stored_keys_[k][slot] = key[k];
  }
  return found;
}

void Dictionary_l2_impl::get_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                                    std::vector<std::uint32_t>& fields)
{
  // Passes the 32 bits that initialize() skips and the 32-bit key count it reads, to reach the
  // same field list.
  stream.skip_bits(64);
  read_mapped_fields(stream, field_map, fields);
}

void Dictionary_l2_impl::initialize(std::shared_ptr<Bit_stream> stream,
                                    const std::vector<std::uint32_t>& field_map, bool use_cache)
{
  stream->skip_bits(32);
  num_keys_ = stream->read_uint32();
  read_mapped_fields(*stream, field_map, fields_);
  // Must come last: the array starts where the field list ends.
  array_.initialize(std::move(stream), use_cache);
}

std::uint32_t Dictionary_l2_impl::_mc_get_own_consumption()
{
  return static_cast<std::uint32_t>(sizeof(*this) + 4 * fields_.size());
}

} // namespace Geocoding
} // namespace Wexo_ostrel
