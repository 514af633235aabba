// A growable array stored as a list of fixed-size blocks, so that growing a
// large array never moves the elements already stored and no block exceeds a
// fixed number of bytes. Element i lives in block i >> shift at slot
// i & mask. Every block but the last holds exactly B elements. An array
// sized once to a known size (resize_exact) is one block of that size.
//
// Index arguments of the element accessors, set_range, read and write are not
// checked here; the attribute streams check what they pass.
#pragma once

#include "geometry/dynamic_array.h"

#include <algorithm>
#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

template <class T>
class Block_array {
public:
  using Block = Dynamic_array<T, 4>;

  explicit Block_array(int requested_block_size) { set_block_size_(requested_block_size); }

  // An array made n elements long (0 <= n <= one block) for its maker to
  // write: the elements are not initialised. Its storage is what add(values,
  // n) leaves in an empty array, in room it is lent when room is not null
  // (n > 4 then; see use_unowned_storage_); n = 0 is an empty array. A
  // geometry read from storage makes its streams this way, each in one step.
  Block_array(int requested_block_size, int n, T* room)
  {
    set_block_size_(requested_block_size);
    if (n < 0 || n > block_size() || (room != nullptr && n <= 4))
      throw_invalid_argument_exception(message_text("an array of ", n, " elements in one block of ",
                                                    block_size(),
                                                    room != nullptr ? " in lent room" : "")
                                           .c_str());
    if (n == 0)
      return;
    m_blocks.resize(1);
    if (room != nullptr)
      m_blocks[0].use_unowned_storage_(room, n);
    size_only_block_(n);
  }

  // A copy uses a block size of at least 16.
  Block_array(const Block_array& src) : Block_array(src, src.m_size) {}

  // A copy of the first min(n, src size) elements.
  Block_array(const Block_array& src, int n)
  {
    set_block_size_(std::max(src.block_size(), 16));
    int m = std::min(n, src.m_size);
    if (m <= 0)
      return;
    if (block_size() != src.block_size()) {
      resize(m);
      for (int i = 0; i < m; ++i)
        (*this)[i] = src[i];
      return;
    }
    const int b = block_size();
    int full = m / b;
    int rem = m % b;
    m_blocks.set_capacity(full + (rem > 0 ? 1 : 0));
    for (int k = 0; k < full; ++k)
      m_blocks.add(src.m_blocks[k]);
    if (rem > 0) {
      m_blocks.resize(full + 1);
      Block& last = m_blocks[full];
      if (rem > 4) // a block never holds more than b
        last.set_capacity(std::min(Block::grown_capacity(rem), b));
      last.resize(rem);
      std::memcpy(last.data(), src.m_blocks[full].data(),
                  static_cast<std::size_t>(rem) * sizeof(T));
    }
    m_size = m;
  }

  Block_array(Block_array&& other) noexcept
      : m_blocks(std::move(other.m_blocks)), m_size(other.m_size), m_shift(other.m_shift),
        m_mask(other.m_mask)
  {
    other.m_size = 0;
  }

  Block_array& operator=(const Block_array&) = delete;
  Block_array& operator=(Block_array&&) = delete;

  int size() const { return m_size; }
  int block_size() const { return m_mask + 1; }
  int block_count() const { return m_blocks.size(); }
  int block_list_capacity() const { return m_blocks.capacity(); }
  const Block& block(int k) const { return m_blocks[k]; }

  T& operator[](int i) { return m_blocks[i >> m_shift][i & m_mask]; }
  const T& operator[](int i) const { return m_blocks[i >> m_shift][i & m_mask]; }
  // Pointer to element i; valid until the array is next resized or grown.
  T* address_of(int i) { return m_blocks[i >> m_shift].data() + (i & m_mask); }
  const T* address_of(int i) const { return m_blocks[i >> m_shift].data() + (i & m_mask); }
  // Number of elements from i to the end of its block.
  int contiguous_from(int i) const { return m_blocks[i >> m_shift].size() - (i & m_mask); }

  // Builds an empty array up to n elements with exact capacities: full
  // blocks of exactly B, a last block of the remainder (at least 4). New
  // elements get *value when value is given.
  void init_exact_(int n, const T* value)
  {
    if (n <= 0)
      return;
    const int b = block_size();
    int full = n / b;
    int rem = n % b;
    m_blocks.set_capacity(full + 1);
    for (int k = 0; k < full; ++k) {
      Block& blk = add_block_(b);
      if (blk.capacity() != b)
        blk.set_capacity(b);
      fill_block_(blk, b, value);
    }
    if (rem > 0)
      fill_block_(add_block_(rem), rem, value);
    m_size = n;
  }

  // Gives an empty array room for up to n elements that it does not own
  // (Dynamic_array::use_unowned_storage_) as its one block; false, changing
  // nothing, when the array is not empty and blockless, when n elements
  // exceed a block or when a block's inline room holds them.
  bool use_unowned_storage_(T* storage, int n)
  {
    if (m_size != 0 || m_blocks.size() != 0 || n > block_size() || n <= 4)
      return false;
    add_block_(1).use_unowned_storage_(storage, n);
    return true;
  }

  // Appends one empty block of capacity at least n.
  Block& add_block_(int n)
  {
    int count = m_blocks.size();
    if (count + 1 < 0)
      throw_invalid_argument_exception("too many blocks for one array");
    if (count == m_blocks.capacity())
      m_blocks.set_capacity((3 * (count + 1) >> 1) + 1);
    m_blocks.add(Block());
    Block& b = m_blocks.back();
    if (n > b.capacity())
      b.set_capacity(n);
    return b;
  }

  // Chooses the new block's capacity from the array's fill: a quarter of the
  // data per full block so far, at most 1.25 blocks, then one block.
  Block& add_block_()
  {
    if (m_blocks.size() == 0)
      return add_block_(4);
    const std::int64_t b = block_size();
    std::int64_t want = (5 * static_cast<std::int64_t>(m_size)) / 4 - m_blocks.size() * b;
    std::int64_t cap = want <= (5 * b) / 4 ? want : b;
    return add_block_(static_cast<int>(cap));
  }

  void set_range(int start, int count, const T& value)
  {
    for (int i = start, end = start + count; i < end;) {
      T* p = address_of(i);
      int n = std::min(contiguous_from(i), end - i);
      std::fill(p, p + n, value);
      i += n;
    }
  }

  // New elements are not initialised.
  void resize(int n)
  {
    if (n < 0)
      throw_invalid_argument_exception(message_text("negative array size ", n).c_str());
    if (m_blocks.size() == 0)
      add_block_();
    const int b = block_size();
    int needed = blocks_needed_(n);
    if (needed != m_blocks.size()) {
      resize_impl_(n, T(), false);
      return;
    }
    int k = n - (m_blocks.size() - 1) * b;
    Block& last = m_blocks.back();
    if (last.capacity() < k && k <= b) {
      int target = std::min(b, Block::grown_capacity(k));
      if (target > last.capacity())
        last.set_capacity(target);
    }
    if (last.capacity() < k)
      last.set_capacity(Block::grown_capacity(k));
    last.resize(k);
    m_size = n;
  }

  // Resizes to n like resize(n), for a size known up front: an array of at
  // most one block that grows past it takes the n elements in one block of
  // exactly n, its block size widening to the power of two that holds them
  // (at most 2^30). One large allocation is what the system allocator keeps
  // for the next array of that size; many blocks it hands back to the system
  // after each use, and they fault in anew.
  void resize_exact(int n)
  {
    if (n <= block_size() || m_blocks.size() > 1) {
      resize(n);
      return;
    }
    set_block_size_(n);
    if (n > block_size()) {
      resize(n); // beyond 2^30 elements the widened blocks split it
      return;
    }
    Block& only = m_blocks.size() == 0 ? add_block_(n) : m_blocks[0];
    if (only.capacity() < n)
      only.set_capacity(n);
    only.resize(n);
    m_size = n;
  }

  // Resizes, setting new elements to value.
  void resize(int n, const T& value)
  {
    if (n < 0)
      throw_invalid_argument_exception(message_text("negative array size ", n).c_str());
    if (m_blocks.size() == 0)
      add_block_();
    const int b = block_size();
    int needed = blocks_needed_(n);
    if (needed != m_blocks.size()) {
      resize_impl_(n, value, true);
      return;
    }
    int k = n - (m_blocks.size() - 1) * b;
    Block& last = m_blocks.back();
    if (last.capacity() < k && k <= b) {
      int grown = Block::grown_capacity(k);
      int target = b < grown ? b : grown;
      if (target > last.capacity())
        last.set_capacity(target);
    }
    last.resize(k, value);
    m_size = n;
  }

  // The block-changing part of resizing; called with at least one block.
  void resize_impl_(int n, const T& value, bool fill)
  {
    const int b = block_size();
    int needed = blocks_needed_(n);
    int count = m_blocks.size();
    if (count < needed) {
      Block& last = m_blocks.back();
      if (last.capacity() < b)
        last.set_capacity(b);
      resize_block_(last, b, value, fill);
      if (m_blocks.capacity() < needed)
        m_blocks.set_capacity((3 * needed >> 1) + 1);
      while (m_blocks.size() < needed - 1)
        resize_block_(add_block_(b), b, value, fill);
      int rem = n - (needed - 1) * b;
      resize_block_(add_block_(rem), rem, value, fill);
    } else {
      while (m_blocks.size() > needed)
        m_blocks.remove_last();
      if (needed > 0) {
        int k = n - (needed - 1) * b;
        Block& last = m_blocks.back();
        if (last.capacity() < k && k <= b)
          last.set_capacity(std::min(Block::grown_capacity(k), b));
        if (k < 0)
          throw_invalid_argument_exception(
              message_text("negative size ", k, " of the last block").c_str());
        resize_block_(last, k, value, fill);
      }
    }
    m_size = n;
  }

  // Opens a gap of count elements at start inside the live part, which is
  // followed by tail spare elements. The gap keeps stale values.
  void shift(int start, int count, int tail)
  {
    if (m_size < start)
      throw_out_of_range_exception(
          message_text("gap at ", start, " beyond the ", m_size, " elements of the array").c_str());
    int live = m_size - tail;
    if (tail < count)
      resize(live + count);
    if (start >= live || count == 0)
      return;
    move_within_(start + count, start, live - start);
  }

  // Moves count elements from src to dst within this array (memmove semantics).
  void move_within_(int dst, int src, int count)
  {
    if (count <= 0 || dst == src)
      return;
    if (dst > src) {
      int s_end = src + count;
      int d_end = dst + count;
      while (s_end > src) {
        int s_off = ((s_end - 1) & m_mask) + 1;
        int d_off = ((d_end - 1) & m_mask) + 1;
        int n = std::min(std::min(s_off, d_off), s_end - src);
        std::memmove(address_of(d_end - n), address_of(s_end - n),
                     static_cast<std::size_t>(n) * sizeof(T));
        s_end -= n;
        d_end -= n;
      }
    } else {
      for (int done = 0; done < count;) {
        int n = std::min(std::min(chunk_(src + done), chunk_(dst + done)), count - done);
        std::memmove(address_of(dst + done), address_of(src + done),
                     static_cast<std::size_t>(n) * sizeof(T));
        done += n;
      }
    }
  }

  // Reverses the order of stride-element tuples in [start, start + count),
  // clipped at the end of the array. Works for any stride, also across block
  // boundaries that do not fall between two tuples.
  void reverse(int start, int count, int stride)
  {
    if (start >= m_size || count < 0)
      throw_out_of_range_exception(
          message_text("reversing ", count, " elements at ", start, " of an array of ", m_size)
              .c_str());
    if (count % stride != 0)
      throw_invalid_argument_exception(message_text("reversing ", count, " elements in tuples of ",
                                                    stride, " that do not divide it")
                                           .c_str());
    int last = std::min(start + count - 1, m_size - 1);
    if (last - start < 1)
      return;
    int len = last - start + 1;
    if (len % stride != 0)
      throw_invalid_argument_exception(message_text("the clipped range of ", len,
                                                    " elements does not divide into tuples of ",
                                                    stride)
                                           .c_str());
    int tuples = len / stride;
    if (stride == 1) {
      for (int i = start, j = last; i < j; ++i, --j)
        std::swap((*this)[i], (*this)[j]);
      return;
    }
    for (int q = 0; q < tuples / 2; ++q) {
      int a = start + q * stride;
      int z = start + (tuples - 1 - q) * stride;
      for (int k = 0; k < stride; ++k)
        std::swap((*this)[a + k], (*this)[z + k]);
    }
  }

  // Copies count elements to dst. With forward false the range's
  // stride-tuples are copied in reverse order, each keeping its own order.
  void read(int start, T* dst, int count, bool forward, int stride) const
  {
    if (forward) {
      for (int done = 0; done < count;) {
        int n = std::min(chunk_(start + done), count - done);
        std::memmove(dst + done, address_of(start + done), static_cast<std::size_t>(n) * sizeof(T));
        done += n;
      }
      return;
    }
    int tuples = count / stride;
    for (int q = 0; q < tuples; ++q) {
      int from = start + (tuples - 1 - q) * stride;
      for (int k = 0; k < stride; ++k)
        dst[q * stride + k] = (*this)[from + k];
    }
  }

  void write(int start, const T* src, int count, bool forward, int stride)
  {
    if (forward) {
      for (int done = 0; done < count;) {
        int n = std::min(chunk_(start + done), count - done);
        std::memmove(address_of(start + done), src + done, static_cast<std::size_t>(n) * sizeof(T));
        done += n;
      }
      return;
    }
    int tuples = count / stride;
    for (int q = 0; q < tuples; ++q) {
      int to = start + (tuples - 1 - q) * stride;
      for (int k = 0; k < stride; ++k)
        (*this)[to + k] = src[q * stride + k];
    }
  }

  // Copies count elements of src from src_start to start. src may be this
  // array; a reversed copy between overlapping ranges of one array throws.
  void write(int start, const Block_array& src, int src_start, int count, bool forward, int stride)
  {
    if (count <= 0)
      return;
    if (&src == this) {
      if (forward) {
        move_within_(start, src_start, count);
        return;
      }
      if (start < src_start + count && src_start < start + count)
        throw_out_of_range_exception(message_text("reversed copy between overlapping ranges at ",
                                                  src_start, " and ", start, " of one array")
                                         .c_str());
    }
    if (forward) {
      for (int done = 0; done < count;) {
        int n =
            std::min(std::min(chunk_(start + done), src.chunk_(src_start + done)), count - done);
        std::memcpy(address_of(start + done), src.address_of(src_start + done),
                    static_cast<std::size_t>(n) * sizeof(T));
        done += n;
      }
      return;
    }
    int tuples = count / stride;
    for (int q = 0; q < tuples; ++q) {
      int to = start + (tuples - 1 - q) * stride;
      int from = src_start + q * stride;
      for (int k = 0; k < stride; ++k)
        (*this)[to + k] = src[from + k];
    }
  }

  void add(const T& value)
  {
    if (m_blocks.size() == 0 || m_blocks.back().size() == block_size())
      add_block_();
    Block& last = m_blocks.back();
    int k = last.size();
    if (k == last.capacity())
      last.set_capacity(Block::grown_capacity(k + 1LL));
    last.resize(k + 1);
    last[k] = value;
    ++m_size;
  }

  void add(const T* values, int count)
  {
    while (count > 0) {
      if (m_blocks.size() == 0 || m_blocks.back().size() == block_size())
        add_block_();
      Block& last = m_blocks.back();
      int k = last.size();
      int c = std::min(count, block_size() - k);
      if (last.capacity() < k + c)
        last.set_capacity(Block::grown_capacity(k + c));
      last.resize(k + c);
      std::memmove(last.data() + k, values, static_cast<std::size_t>(c) * sizeof(T));
      values += c;
      count -= c;
      m_size += c;
    }
  }

private:
  // Sizes the one block of an empty array to n elements, as add would.
  T* size_only_block_(int n)
  {
    Block& b = m_blocks[0];
    if (b.capacity() < n)
      b.set_capacity(Block::grown_capacity(n));
    b.resize(n);
    m_size = n;
    return b.data();
  }

  // The smallest power of two from 4 to 2^30 that holds requested: every
  // stream is made with one, so it is counted from the highest bit rather
  // than by doubling up to it.
  void set_block_size_(int requested)
  {
    int k = 2;
    if (requested > 4) {
      k = 32 - __builtin_clz(static_cast<unsigned>(requested - 1));
      if (k > 30)
        k = 30;
    }
    m_shift = k;
    m_mask = (1 << k) - 1;
  }

  int blocks_needed_(int n) const
  {
    return static_cast<int>((static_cast<std::int64_t>(n) + m_mask) >> m_shift);
  }

  // Elements from i to the end of its block's slots (bounded by the block size).
  int chunk_(int i) const { return block_size() - (i & m_mask); }

  static void fill_block_(Block& block, int n, const T* value)
  {
    if (value != nullptr)
      block.resize(n, *value);
    else
      block.resize(n);
  }

  static void resize_block_(Block& block, int n, const T& value, bool fill)
  {
    if (fill)
      block.resize(n, value);
    else
      block.resize(n);
  }

  // Most arrays are one block: its record is kept in place.
  Dynamic_array<Block, 1> m_blocks;
  int m_size = 0;
  int m_shift = 2;
  int m_mask = 3;
};

} // namespace Geometry
} // namespace Wexo_ostrel
