// Byte_buffer: checked, unaligned access through memcpy, with the bytes
// reversed for the foreign order.
#include "geometry/byte_buffer.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Reads and writes numbers at byte offsets in memory that the buffer either allocated or borrowed.
// The typed accessors pass through read_ and write_, which check the range, copy the bytes and
// reverse them when m_native_order is false. Ownership is a flag that clear() consults, and moving
// hands it over so that one buffer frees the block.
template <class T>
T reversed(T v)
{
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  // Reversal is its own inverse, so reading and writing share it: 0x0102 becomes 0x0201 and back.
  std::reverse(b, b + sizeof(T));
  std::memcpy(&v, b, sizeof(T));
  return v;
}

} // namespace

Byte_buffer::Byte_buffer(int sz)
{
  if (sz < 0)
    throw_out_of_range_exception("size out of range");
  // calloc may return null for zero bytes, which would look like a failed allocation.
  if (sz > 0) {
    m_data = static_cast<char*>(std::calloc(static_cast<std::size_t>(sz), 1));
    if (m_data == nullptr)
      throw std::bad_alloc();
    m_owns_memory = true;
  }
  m_sz = sz;
}

// Wraps the caller's memory without copying, so it must outlive its use here. Null is accepted
// only with size 0.
Byte_buffer::Byte_buffer(int sz, char* data)
{
  if (sz < 0)
    throw_out_of_range_exception("size out of range");
  if (data == nullptr && sz > 0)
    throw_invalid_argument_exception("NULL argument");
  m_data = data;
  m_sz = sz;
}

Byte_buffer::Byte_buffer(Byte_buffer&& other) noexcept
    : m_data(other.m_data), m_sz(other.m_sz), m_owns_memory(other.m_owns_memory),
      m_native_order(other.m_native_order)
{
  // Without this reset both destructors would free the same block.
  other.m_data = nullptr;
  other.m_sz = 0;
  other.m_owns_memory = false;
}

Byte_buffer& Byte_buffer::operator=(Byte_buffer&& other) noexcept
{
  // On self-assignment clear() would free the very block about to be taken over.
  if (this != &other) {
    clear();
    m_data = other.m_data;
    m_sz = other.m_sz;
    m_owns_memory = other.m_owns_memory;
    m_native_order = other.m_native_order;
    other.m_data = nullptr;
    other.m_sz = 0;
    other.m_owns_memory = false;
  }
  return *this;
}

Byte_buffer::~Byte_buffer()
{
  clear();
}

// Leaves an empty buffer that can be cleared again without harm; the byte order setting is kept.
void Byte_buffer::clear()
{
  if (m_owns_memory)
    std::free(m_data);
  m_data = nullptr;
  m_sz = 0;
  m_owns_memory = false;
}

// Converts a value without touching the buffer's bytes; applying it twice gives the value back.
double Byte_buffer::swap_bytes(double v) const
{
  return m_native_order ? v : reversed(v);
}
long long Byte_buffer::swap_bytes(long long v) const
{
  return m_native_order ? v : reversed(v);
}
int Byte_buffer::swap_bytes(int v) const
{
  return m_native_order ? v : reversed(v);
}
float Byte_buffer::swap_bytes(float v) const
{
  return m_native_order ? v : reversed(v);
}
short Byte_buffer::swap_bytes(short v) const
{
  return m_native_order ? v : reversed(v);
}

// Offset 6 with width 4 in a buffer of 8 bytes is such a case, as the value would need bytes 6 to
// 9.
void Byte_buffer::out_of_range_(int offset, int width) const
{
  throw_no_assert_out_of_range_exception(message_text("byte offset ", offset, " with width ", width,
                                                      " out of buffer of ", m_sz, " bytes")
                                             .c_str());
}

template <class T>
T Byte_buffer::read_(int offset) const
{
  // The check comes first because memcpy knows no bounds, and it covers the full width of T, not
  // just the first byte.
  check_(offset, static_cast<int>(sizeof(T)));
  T v;
  std::memcpy(&v, m_data + offset, sizeof(T));
  return m_native_order ? v : reversed(v);
}

template <class T>
void Byte_buffer::write_(int offset, T v)
{
  check_(offset, static_cast<int>(sizeof(T)));
  // v is a copy, so reversing it leaves the caller's value alone.
  if (!m_native_order)
    v = reversed(v);
  std::memcpy(m_data + offset, &v, sizeof(T));
}

// A single byte has no order, so nothing is reversed.
void Byte_buffer::write_byte(int offset, char v)
{
  check_(offset, 1);
  m_data[offset] = v;
}

std::int16_t Byte_buffer::read_int_16(int offset) const
{
  return read_<std::int16_t>(offset);
}
void Byte_buffer::write_int_16(int offset, short v)
{
  write_<std::int16_t>(offset, v);
}
std::int32_t Byte_buffer::read_int32(int offset) const
{
  return read_<std::int32_t>(offset);
}
void Byte_buffer::write_int32(int offset, int v)
{
  write_<std::int32_t>(offset, v);
}
std::int64_t Byte_buffer::read_int64(int offset) const
{
  return read_<std::int64_t>(offset);
}
void Byte_buffer::write_int64(int offset, long long v)
{
  // Naming the type fixes the stored width at 8 bytes, matching read_int64, whatever type the
  // argument has.
  write_<std::int64_t>(offset, v);
}
float Byte_buffer::read_float(int offset) const
{
  return read_<float>(offset);
}
void Byte_buffer::write_float(int offset, float v)
{
  write_<float>(offset, v);
}
double Byte_buffer::read_double(int offset) const
{
  return read_<double>(offset);
}
void Byte_buffer::write_double(int offset, double v)
{
  write_<double>(offset, v);
}

} // namespace Geometry
} // namespace Wexo_ostrel
