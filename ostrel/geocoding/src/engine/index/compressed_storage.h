// A long array stored as blocks of a fixed number of elements, each block
// encoded on its own, plus an index of block positions. Element i is read
// by decoding its block on demand; decoded blocks stay in a cache ordered
// by last use, bounded in bytes by a limit the memory budget moves, and are
// found through a table of one slot per block (a lookup is one load, which
// the search context's joins make tens of thousands of times a search).
//
// The header, the block index and each block's element count are checked,
// since they come from the file: a malformed storage is refused with
// Unsupported_file_format_exception (empty message, geocoding component)
// when it is opened, or when a block that does not hold the elements its
// place promises is first decoded.
//
// Threading: at() changes the cache; one thread at a time per storage.
#pragma once

#include "engine/index/const_array.h"
#include "engine/index/memory_manager.h"
#include "storage/bit_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

template <typename T>
class Compressed_storage : public Const_array<T>, public Memory_consumer {
public:
  Compressed_storage();
  ~Compressed_storage() override;
  Compressed_storage(const Compressed_storage&) = delete;
  Compressed_storage& operator=(const Compressed_storage&) = delete;

  void initialize(std::shared_ptr<Bit_stream> stream, long long position,
                  std::uint32_t max_cached_blocks);
  void deinitialize();

  std::uint32_t size() override { return num_elements_; }
  // Raises std::out_of_range "Index is out of range" for index >= size().
  T at(std::uint32_t index) override;

  std::uint32_t mc_get_unajustable_mem() override;
  std::uint32_t mc_get_adjustable_mem_max() override;
  std::uint32_t mc_get_adjustable_mem_used() override { return used_; }
  std::uint32_t mc_get_adjustable_mem_limit() override { return limit_; }
  std::uint32_t mc_set_adjustable_mem_limit(std::uint32_t limit) override;
  void mc_set_memory_manager(std::uint32_t index, Memory_manager* manager) override;

  void _delete_lru_block();

  std::uint32_t block_size() const { return block_size_; }
  std::uint32_t block_count() const { return block_count_; }
  std::size_t cached_blocks() const { return cached_; }
  bool is_cached(std::uint32_t block) const
  {
    return block < slots_.size() && slots_[block] != nullptr;
  }

  // What one cached block holds: the decoded numbers, or the 16-bit string
  // array (positions first, then the strings).
  using Unit =
      typename std::conditional<std::is_same<T, std::wstring>::value, std::uint16_t, T>::type;

private:
  struct Cache_block {
    std::uint32_t size = 0;
    std::unique_ptr<Unit[]> data;
    int block_index = -1;
    std::uint16_t count = 0;
  };
  struct Element {
    Cache_block block;
    Element* more_recent = nullptr;
    Element* less_recent = nullptr;
  };

  static std::uint32_t element_bytes_();
  void unlink_(Element* element);
  void push_most_recent_(Element* element);
  Element* load_(std::uint32_t block);
  std::uint32_t expected_count_(std::uint32_t block) const;
  T take_(const Cache_block& block, std::uint32_t item) const;

  std::uint32_t block_size_ = 0;
  long long position_ = 0;
  std::uint32_t num_elements_ = 0;
  std::uint32_t block_count_ = 0;
  std::uint32_t limit_ = 0;
  std::uint32_t used_ = 0;
  std::uint32_t consumer_index_ = 0;
  Memory_manager* manager_ = nullptr;
  // The cached element of each block, null where the block is not cached.
  std::vector<Element*> slots_;
  std::size_t cached_ = 0;
  Element sentinel_; // more_recent: the least recently used; less_recent: the most
  std::shared_ptr<Bit_stream> stream_;
  std::unique_ptr<std::uint32_t[]> offsets_32_;
  std::unique_ptr<std::uint64_t[]> offsets_64_;
  bool offsets_are_64_ = false;
};

extern template class Compressed_storage<std::uint32_t>;
extern template class Compressed_storage<std::uint64_t>;
extern template class Compressed_storage<std::wstring>;

class Compressed_storage_uint32 : public Compressed_storage<std::uint32_t> {};
class Compressed_storage_uint64 : public Compressed_storage<std::uint64_t> {};
class Compressed_storage_string : public Compressed_storage<std::wstring> {};

} // namespace Geocoding
} // namespace Wexo_ostrel
