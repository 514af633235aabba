// A pool of fixed-width int records addressed by int handles. The spatial
// indexes and the topology code keep every node kind in one of these so that
// building and tearing down a structure allocates whole blocks, never single
// nodes, and freed records are reused at once.
//
// A handle is the record's index plus one: it fits an int on every target,
// stays the same for the record's whole life and is never -1 (no element), 0
// or one of the two marker values. Records live in blocks of 65536 ints that
// never move; a record never straddles two blocks.
//
// An overlay builds and drops a dozen of these per operation, several
// megabytes at a time: a block given back goes to a bounded cache of the
// thread and the next pool on that thread takes it from there, so its pages
// are already mapped instead of being faulted in afresh every operation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Strided_index_type_collection {
public:
  explicit Strided_index_type_collection(int stride);
  ~Strided_index_type_collection();

  Strided_index_type_collection(const Strided_index_type_collection&) = delete;
  Strided_index_type_collection& operator=(const Strided_index_type_collection&) = delete;

  // A record with every field -1: the record freed last, else a fresh one.
  int new_element();
  // The last record gives its index back; any other goes on the free list.
  void delete_element(int element);
  // Forgets every record; without release the same handles come back in the
  // same order.
  void delete_all(bool release_memory);
  // Room for at least n records; never shrinks.
  void set_capacity(int n);

  int capacity() const { return static_cast<int>(m_blocks.size()) * m_per_block; }
  int size() const { return m_count; }
  // Every live or freed record has an index below this: the size a table
  // indexed by element_to_index needs. Unlike capacity() it follows the
  // records made, not the blocks held, so small structures stay small.
  int index_bound() const { return m_last; }
  int stride() const { return m_stride; }
  int element_to_index(int element) const { return element - 1; }

  int get_field(int element, int field) const { return record_(element)[field]; }
  void set_field(int element, int field, int value) { record_(element)[field] = value; }
  // Direct access to a record's fields, valid while the record lives.
  int* record_(int element) const
  {
    const auto i = static_cast<std::uint32_t>(element - 1);
    const auto block =
        static_cast<std::uint32_t>((static_cast<unsigned __int128>(i) * m_magic) >> 64);
    return m_blocks[block].get() +
           (i - block * static_cast<std::uint32_t>(m_per_block)) * m_real_stride;
  }
  // True while element designates a live record of this pool. Cheap: used
  // by owners that accept handles from outside (hints, removal handles).
  bool is_live_element(int element) const;

  void swap(int element_1, int element_2);
  void swap_field(int element_1, int element_2, int field);

  static int impossible_index_2() { return -2; }
  static int impossible_index_3() { return -3; }
  // False for -1, 0 and the two markers; does not check that it is alive.
  static bool is_valid_element(int element) { return element > 0; }

  int estimate_memory_size() const;

private:
  static constexpr int block_ints_ = 65536;
  static constexpr int dead_mark_ = INT32_MIN; // index slot of a freed record

  void grow_to_(std::int64_t records);
  // Hands every block to the thread's cache (or frees it when that is full).
  void release_blocks_();

  std::vector<std::unique_ptr<int[]>> m_blocks;
  int m_stride;
  int m_real_stride;     // fields plus the index slot
  int m_per_block;       // records per block
  std::uint64_t m_magic; // division by m_per_block as a multiply
  int m_last = 0;        // next fresh index
  int m_free_head = -1;
  int m_count = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
