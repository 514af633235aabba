// Compressed_storage: opening, the block cache and its accounting.
#include "engine/index/compressed_storage.h"

#include "geocoding/geocode_exceptions.h"
#include "storage/array_deserializer.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Serves single elements of a block-encoded array. initialize reads the header and the block
// index, at() turns an element number into a block and a place in it, load_ decodes a block that
// is not cached, and take_ copies the element out. A cached block sits both in slots_ and in a
// ring closed by sentinel_; the two change together, with cached_ and used_ following. limit_ and
// used_ both include the fixed bytes of the tables, so they can be compared directly.
constexpr std::uint32_t wide_header_marker = 0xFFFFFFFFu;
constexpr std::uint32_t block_bookkeeping = 32;
// Decoded counts are kept in 16 bits.
constexpr std::uint32_t max_block_size = 65534;

[[noreturn]] void refuse()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

// Byte counts are kept in 32 bits; stopping at the largest value keeps a huge total from wrapping
// to a small one that would look well under the limit.
std::uint32_t saturate(std::uint64_t amount)
{
  return amount > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(amount);
}

template <typename Unit>
std::uint32_t decode_block(Bit_stream& stream, std::unique_ptr<Unit[]>& data, std::uint32_t* size)
{
  return deserialize_array<Unit>(stream, data, size);
}

template <>
std::uint32_t decode_block<std::uint16_t>(Bit_stream& stream,
                                          std::unique_ptr<std::uint16_t[]>& data,
                                          std::uint32_t* size)
{
  return deserialize_string_array(stream, data, size);
}

} // namespace

template <typename T>
Compressed_storage<T>::Compressed_storage()
{
  sentinel_.more_recent = sentinel_.less_recent = &sentinel_;
  used_ = sizeof(*this);
}

template <typename T>
Compressed_storage<T>::~Compressed_storage()
{
  deinitialize();
}

template <typename T>
std::uint32_t Compressed_storage<T>::element_bytes_()
{
  return static_cast<std::uint32_t>(sizeof(T));
}

template <typename T>
void Compressed_storage<T>::deinitialize()
{
  while (cached_ != 0)
    _delete_lru_block();
  slots_.clear();
  offsets_32_.reset();
  offsets_64_.reset();
  stream_.reset();
  consumer_index_ = 0;
  // The registration is forgotten too, and initialize begins with this call, so
  // mc_set_memory_manager has to come after initialize.
  manager_ = nullptr;
  used_ = sizeof(*this);
}

template <typename T>
void Compressed_storage<T>::initialize(std::shared_ptr<Bit_stream> stream, long long position,
                                       std::uint32_t max_cached_blocks)
{
  deinitialize();
  stream_ = std::move(stream);
  position_ = position;
  Bit_stream& bits = *stream_;
  bits.set_position(position);
  std::uint64_t index_offset = 0;
  std::uint64_t elements = 0;
  std::uint32_t first = bits.read_uint32();
  // The narrow header is three 32-bit numbers: index offset, element count, block size. The wide
  // one puts the marker first and has a 64-bit offset and count. Without the marker, the number
  // just read was already the index offset, hence the return to position below.
  offsets_are_64_ = first == wide_header_marker;
  if (offsets_are_64_) {
    index_offset = bits.read_uint64();
    elements = bits.read_uint64();
    block_size_ = bits.read_uint32();
  } else {
    bits.set_position(position);
    index_offset = bits.read_uint32();
    elements = bits.read_uint32();
    block_size_ = bits.read_uint32();
  }
  // Cleared before any refusal, so that a refused storage has size 0 and at() throws instead of
  // reaching into the emptied block table.
  num_elements_ = 0;
  block_count_ = 0;
  long long stream_size = bits.stream()->size();
  if (block_size_ == 0 || block_size_ > max_block_size || elements > 0xFFFFFFFFu) {
    deinitialize();
    refuse();
  }
  num_elements_ = static_cast<std::uint32_t>(elements);
  // Rounds up without a sum that could wrap: 1000 elements in blocks of 300 give 3 + 1 = 4 blocks.
  block_count_ = num_elements_ / block_size_ + (num_elements_ % block_size_ != 0 ? 1 : 0);
  if (num_elements_ != 0) {
    std::uint64_t index_at = static_cast<std::uint64_t>(position) + index_offset;
    if (stream_size >= 0 && index_at >= static_cast<std::uint64_t>(stream_size)) {
      num_elements_ = block_count_ = 0;
      deinitialize();
      refuse();
    }
    bits.set_position(static_cast<long long>(index_at));
    std::uint32_t count = 0;
    try {
      count = offsets_are_64_ ? deserialize_array<std::uint64_t>(bits, offsets_64_)
                              : deserialize_array<std::uint32_t>(bits, offsets_32_);
    } catch (const std::invalid_argument&) {
      count = ~block_count_; // an unreadable index is refused below
    }
    // Each offset counts from position, not from the start of the stream. A negative stream size
    // turns the range checks off and leaves only the count check.
    bool inside = count == block_count_;
    for (std::uint32_t b = 0; inside && b < block_count_ && stream_size >= 0; ++b) {
      std::uint64_t offset = offsets_are_64_ ? offsets_64_[b] : offsets_32_[b];
      inside =
          offset < static_cast<std::uint64_t>(stream_size) - static_cast<std::uint64_t>(position);
    }
    if (!inside) {
      num_elements_ = block_count_ = 0;
      deinitialize();
      refuse();
    }
  }
  slots_.assign(block_count_, nullptr);
  std::uint32_t unadjustable = mc_get_unajustable_mem();
  used_ = unadjustable;
  std::uint64_t per_block =
      static_cast<std::uint64_t>(block_size_) * element_bytes_() + block_bookkeeping;
  // With 256 numbers of 4 bytes, a block costs 256 * 4 + 32 = 1056 bytes; 10 allowed blocks over
  // an array of 4 give 4224 bytes above the fixed part. For strings this is an estimate from the
  // size of the string object, while load_ charges the decoded size.
  limit_ =
      saturate(unadjustable + std::min<std::uint64_t>(max_cached_blocks, block_count_) * per_block);
}

template <typename T>
std::uint32_t Compressed_storage<T>::mc_get_unajustable_mem()
{
  // Per block: its offset and its slot in the block table.
  return saturate(static_cast<std::uint64_t>(block_count_) *
                      ((offsets_are_64_ ? 8 : 4) + sizeof(Element*)) +
                  sizeof(*this));
}

template <typename T>
std::uint32_t Compressed_storage<T>::mc_get_adjustable_mem_max()
{
  return saturate(static_cast<std::uint64_t>(block_count_) *
                  (static_cast<std::uint64_t>(block_size_) * element_bytes_() + block_bookkeeping));
}

template <typename T>
std::uint32_t Compressed_storage<T>::mc_set_adjustable_mem_limit(std::uint32_t limit)
{
  if (limit == limit_)
    return limit_;
  limit_ = limit;
  // Evicts until the total fits or the cache is empty. A limit below the fixed bytes empties it,
  // and the next read still loads its block.
  while (cached_ != 0 && limit_ < used_)
    _delete_lru_block();
  return limit_;
}

template <typename T>
void Compressed_storage<T>::mc_set_memory_manager(std::uint32_t index, Memory_manager* manager)
{
  consumer_index_ = index;
  manager_ = manager;
}

template <typename T>
void Compressed_storage<T>::unlink_(Element* element)
{
  element->more_recent->less_recent = element->less_recent;
  element->less_recent->more_recent = element->more_recent;
}

template <typename T>
void Compressed_storage<T>::push_most_recent_(Element* element)
{
  // A new element goes on the sentinel's less_recent side. After blocks 4, 7 and 2 are read in
  // turn, sentinel_.more_recent is block 4 and sentinel_.less_recent is block 2.
  element->more_recent = &sentinel_;
  element->less_recent = sentinel_.less_recent;
  sentinel_.less_recent->more_recent = element;
  sentinel_.less_recent = element;
}

template <typename T>
void Compressed_storage<T>::_delete_lru_block()
{
  Element* victim = sentinel_.more_recent;
  if (victim == &sentinel_)
    return;
  slots_[static_cast<std::uint32_t>(victim->block.block_index)] = nullptr;
  --cached_;
  unlink_(victim);
  used_ -= victim->block.size + block_bookkeeping;
  delete victim;
}

template <typename T>
std::uint32_t Compressed_storage<T>::expected_count_(std::uint32_t block) const
{
  // With 1000 elements in blocks of 300, block 3 starts at 900 and must hold 100. The block must
  // be below block_count_, or the subtraction wraps.
  std::uint64_t first = static_cast<std::uint64_t>(block) * block_size_;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(block_size_, num_elements_ - first));
}

template <typename T>
typename Compressed_storage<T>::Element* Compressed_storage<T>::load_(std::uint32_t block)
{
  // At most one block makes room per load, and the new block is added without a second check, so
  // used_ may stand above limit_ when this returns.
  if (cached_ != 0 && limit_ < used_)
    _delete_lru_block();
  std::unique_ptr<Unit[]> data;
  std::uint32_t size = 0;
  std::uint64_t offset = offsets_are_64_ ? offsets_64_[block] : offsets_32_[block];
  stream_->set_position(static_cast<long long>(static_cast<std::uint64_t>(position_) + offset));
  std::uint32_t count = decode_block<Unit>(*stream_, data, &size);
  // A block must hold exactly the elements its place in the array says.
  if (count != expected_count_(block))
    refuse();
  // Nothing is linked until the block has passed its check, so a refused block leaves no slot or
  // ring entry behind.
  auto* element = new Element;
  element->block.size = size;
  element->block.data = std::move(data);
  element->block.count = static_cast<std::uint16_t>(count);
  element->block.block_index = static_cast<int>(block);
  push_most_recent_(element);
  used_ = saturate(static_cast<std::uint64_t>(used_) + size + block_bookkeeping);
  slots_[block] = element;
  ++cached_;
  return element;
}

template <typename T>
T Compressed_storage<T>::take_(const Cache_block& block, std::uint32_t item) const
{
  if constexpr (std::is_same<T, std::wstring>::value) {
    // Positions count 16-bit units from the start of the array. In {2, 5, 'A', 'b', 0, 'C', 0},
    // item 0 is "Ab", and item 1 starts at unit 5 and is "C".
    const std::uint16_t* units = block.data.get();
    const std::uint16_t* start = units + units[item];
    std::wstring text;
    for (const std::uint16_t* u = start; *u != 0; ++u)
      text.push_back(static_cast<wchar_t>(*u));
    return text;
  } else {
    return block.data[item];
  }
}

template <typename T>
T Compressed_storage<T>::at(std::uint32_t index)
{
  if (index >= num_elements_)
    throw std::out_of_range("Index is out of range");
  std::uint32_t block = index / block_size_;
  std::uint32_t item = index % block_size_;
  // Readers walk their arrays mostly within one block (a tree node, a
  // link list), so the block used last is tried before the block table.
  Element* element = sentinel_.less_recent;
  // This block is already the most recent, so the ring needs no change. With an empty cache
  // less_recent is the sentinel itself, which holds no data.
  if (element != nullptr && element != &sentinel_ &&
      element->block.block_index == static_cast<int>(block)) {
    T result = take_(element->block, item);
    if (manager_)
      manager_->cache_hit(consumer_index_, true);
    return result;
  }
  element = slots_[block];
  bool hit = element != nullptr;
  if (hit) {
    if (sentinel_.less_recent != element) {
      unlink_(element);
      push_most_recent_(element);
    }
  } else {
    element = load_(block);
  }
  // Taken before the manager hears of the lookup: it may lower the limit
  // from inside cache_hit, and the eviction may take this very block.
  T result = take_(element->block, item);
  if (manager_)
    manager_->cache_hit(consumer_index_, hit);
  return result;
}

// The members are defined here and the header declares these instantiations extern, so another
// element type needs its own line here to link.
template class Compressed_storage<std::uint32_t>;
template class Compressed_storage<std::uint64_t>;
template class Compressed_storage<std::wstring>;

} // namespace Geocoding
} // namespace Wexo_ostrel
