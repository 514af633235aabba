// A growable array that keeps up to N elements inside the object and moves to
// heap storage beyond that. Plain element types are moved with memmove and
// their heap storage is managed with malloc/realloc/free; other element types
// (the block list of Block_array) are moved member-wise.
//
// An array of a plain type may also be given storage it does not own (room
// laid out after an object in one allocation with it): that storage is never
// freed or reallocated here, and growing past it moves the elements to heap
// storage of the array's own.
#pragma once

#include "geometry/geometry_exception.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

template <class T, int N>
class Dynamic_array {
  static_assert(N >= 0, "inline capacity must not be negative");
  static constexpr bool plain_ = std::is_trivially_copyable<T>::value;

public:
  Dynamic_array() noexcept : m_data(inline_ptr_()), m_capacity(N), m_size(0) {}

  // A copy starts inline and grows to (3k >> 1) + 1 when it needs the heap.
  Dynamic_array(const Dynamic_array& x) : Dynamic_array()
  {
    if (x.m_size > N)
      set_capacity(grown_capacity(x.m_size));
    copy_construct_(m_data, x.m_data, x.m_size);
    m_size = x.m_size;
  }

  Dynamic_array(Dynamic_array&& x) noexcept : Dynamic_array() { take_(x); }

  Dynamic_array& operator=(const Dynamic_array& x)
  {
    if (this != &x) {
      Dynamic_array copy(x);
      release_(); // frees storage of its own, which take_ would overwrite
      take_(copy);
    }
    return *this;
  }

  Dynamic_array& operator=(Dynamic_array&& x) noexcept
  {
    if (this != &x) {
      release_();
      take_(x);
    }
    return *this;
  }

  ~Dynamic_array() { release_(); }

  int size() const { return m_size; }
  int capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  bool is_inline() const { return m_data == inline_ptr_(); }
  // Storage is the room for capacity elements the array is to use from now
  // on without owning it; the caller keeps it alive as long as the array
  // (and any array this one is moved into) lives. Precondition: the array
  // is empty and inline, and capacity > N.
  void use_unowned_storage_(T* storage, int capacity) noexcept
  {
    static_assert(plain_, "unowned storage holds plain elements only");
    m_data = storage;
    m_capacity = capacity;
    m_inline_buffer[0] = unowned_mark_;
  }
  bool is_unowned_() const { return !is_inline() && m_inline_buffer[0] == unowned_mark_; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T& operator[](int i) { return m_data[i]; }
  const T& operator[](int i) const { return m_data[i]; }
  T& back() { return m_data[m_size - 1]; }
  const T& back() const { return m_data[m_size - 1]; }

  // The capacity that room for n elements grows to, (3n >> 1) + 1, held to
  // what the int counts hold: past some 715 million elements (a geodesic
  // figure at its point cap) the product overflowed.
  static constexpr int grown_capacity(long long n)
  {
    const long long target = (3 * n >> 1) + 1;
    return target > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(target);
  }

  // Changes the storage, never the elements or the size.
  void set_capacity(int n)
  {
    if (n <= N) {
      if (is_inline())
        return;
      // Back to the inline buffer; callers guarantee size ≤ N here.
      T* heap = m_data;
      const bool owned = !is_unowned_();
      move_construct_(inline_ptr_(), heap, m_size);
      if (owned)
        free_heap_(heap, m_size);
      m_data = inline_ptr_();
      m_capacity = N;
      return;
    }
    if constexpr (plain_) {
      if (owns_heap_()) {
        void* p = std::realloc(static_cast<void*>(m_data), static_cast<std::size_t>(n) * sizeof(T));
        if (p == nullptr)
          throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = n;
        return;
      }
    }
    T* p = static_cast<T*>(std::malloc(static_cast<std::size_t>(n) * sizeof(T)));
    if (p == nullptr)
      throw std::bad_alloc();
    // The moved-from elements are gone: move_construct_ ended them.
    move_construct_(p, m_data, m_size);
    if (owns_heap_())
      free_heap_(m_data, m_size);
    m_data = p;
    m_capacity = n;
    m_inline_buffer[0] = 0; // owned from here on, whatever the old bytes were
  }

  // New elements of a plain type are not initialised.
  void resize(int n)
  {
    if (n < 0)
      throw_invalid_argument_exception(message_text("negative array size ", n).c_str());
    if (m_capacity < n)
      set_capacity(grown_capacity(n));
    if (!plain_) {
      for (int i = m_size; i < n; ++i)
        new (m_data + i) T();
      for (int i = n; i < m_size; ++i)
        m_data[i].~T();
    }
    m_size = n;
  }

  void resize(int n, const T& value)
  {
    int old = m_size;
    if (n < 0)
      throw_invalid_argument_exception(message_text("negative array size ", n).c_str());
    if (m_capacity < n)
      set_capacity(grown_capacity(n));
    if (plain_) {
      for (int i = old; i < n; ++i)
        m_data[i] = value;
    } else {
      for (int i = old; i < n; ++i)
        new (m_data + i) T(value);
      for (int i = n; i < old; ++i)
        m_data[i].~T();
    }
    m_size = n;
  }

  // Keeps the array from growing past limit when it has to grow.
  void resize_limited(int n, const T& value, int limit)
  {
    if (m_capacity < n && n <= limit) {
      int target = grown_capacity(n);
      if (target > limit)
        target = limit;
      if (m_capacity < target)
        set_capacity(target);
    }
    resize(n, value);
  }

  void add(const T& x)
  {
    if (m_size < m_capacity) {
      new (m_data + m_size) T(x);
      ++m_size;
      return;
    }
    if (m_size == std::numeric_limits<int>::max())
      throw std::bad_alloc();
    T temp(x); // x may be an element of this very array
    set_capacity(grown_capacity(m_size + 1LL));
    new (m_data + m_size) T(std::move(temp));
    ++m_size;
  }

  void remove_last()
  {
    --m_size;
    if (!plain_)
      m_data[m_size].~T();
  }

  void clear()
  {
    if (!plain_)
      destroy_(m_data, m_size);
    m_size = 0;
  }

  // Gives back heap storage beyond the size.
  void trim_excess()
  {
    if (m_size < m_capacity && owns_heap_())
      set_capacity(m_size > N ? m_size : N);
  }

private:
  // Without inline elements (the block list) an array without heap storage
  // holds a null pointer.
  T* inline_ptr_()
  {
    if constexpr (N > 0)
      return reinterpret_cast<T*>(m_inline_buffer);
    else
      return nullptr;
  }
  const T* inline_ptr_() const
  {
    if constexpr (N > 0)
      return reinterpret_cast<const T*>(m_inline_buffer);
    else
      return nullptr;
  }

  static void copy_construct_(T* dst, const T* src, int n)
  {
    if constexpr (plain_) {
      if (n > 0)
        std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                    static_cast<std::size_t>(n) * sizeof(T));
    } else {
      for (int i = 0; i < n; ++i)
        new (dst + i) T(src[i]);
    }
  }

  static void move_construct_(T* dst, T* src, int n)
  {
    if constexpr (plain_) {
      if (n > 0)
        std::memmove(static_cast<void*>(dst), static_cast<const void*>(src),
                     static_cast<std::size_t>(n) * sizeof(T));
    } else {
      for (int i = 0; i < n; ++i) {
        new (dst + i) T(std::move(src[i]));
        src[i].~T();
      }
    }
  }

  static void destroy_(T* p, int n)
  {
    if (!plain_)
      for (int i = 0; i < n; ++i)
        p[i].~T();
  }

  // Frees a heap block whose first n elements have been moved out (plain) or
  // still need destroying (others: move_construct_ destroyed them already).
  static void free_heap_(T* p, int) { std::free(p); }

  // Marks, in the inline buffer (unused while the elements are elsewhere),
  // storage the array does not own.
  static constexpr unsigned char unowned_mark_ = 0xA5;
  bool owns_heap_() const { return !is_inline() && m_inline_buffer[0] != unowned_mark_; }

  void release_()
  {
    destroy_(m_data, m_size);
    if (owns_heap_())
      std::free(m_data);
    m_data = inline_ptr_();
    m_capacity = N;
    m_size = 0;
  }

  // Takes x's contents; x is left empty and inline. Precondition: this empty.
  void take_(Dynamic_array& x) noexcept
  {
    if (x.is_inline()) {
      move_construct_(inline_ptr_(), x.m_data, x.m_size);
      m_data = inline_ptr_();
      m_capacity = N;
    } else {
      m_data = x.m_data;
      m_capacity = x.m_capacity;
      m_inline_buffer[0] = x.m_inline_buffer[0]; // owned or not, as it was there
      x.m_data = x.inline_ptr_();
      x.m_capacity = N;
    }
    m_size = x.m_size;
    x.m_size = 0;
  }

  T* m_data;
  int m_capacity;
  int m_size;
  alignas(T) unsigned char m_inline_buffer[N > 0 ? N * sizeof(T) : 1];
};

} // namespace Geometry
} // namespace Wexo_ostrel
