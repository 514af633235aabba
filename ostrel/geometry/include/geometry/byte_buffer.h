// A fixed-size byte array for the binary geometry formats (shape records,
// WKB, curve data): owned or wrapping the caller's memory, with values read
// and written at byte offsets in either byte order. These buffers hold
// records from outside, so every access is checked against the size.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

class Byte_buffer {
public:
  // 1: the platform's own (little-endian) order; 0: the opposite.
  enum Byte_order { enum_big_endian = 0, enum_little_endian = 1 };

  // sz zero bytes, owned. A negative size raises "size out of range".
  explicit Byte_buffer(int sz);
  // Wraps data without owning it; null data with a positive size raises
  // "NULL argument".
  Byte_buffer(int sz, char* data);
  Byte_buffer(Byte_buffer&& other) noexcept;
  Byte_buffer& operator=(Byte_buffer&& other) noexcept;
  Byte_buffer(const Byte_buffer&) = delete;
  Byte_buffer& operator=(const Byte_buffer&) = delete;
  ~Byte_buffer();

  // Frees owned bytes and leaves an empty buffer; the order stays.
  void clear();

  int size() const { return m_sz; }
  char* data() { return m_data; }
  const char* data() const { return m_data; }
  bool owns_memory() const { return m_owns_memory; }

  bool is_native_byte_order() const { return m_native_order; }
  void set_native_byte_order() { m_native_order = true; }
  // A reader of a foreign stream switches with (order == enum_little_endian).
  void set_byte_order(bool native) { m_native_order = native; }

  // The value as stored: unchanged in native order, else reversed.
  double swap_bytes(double v) const;
  long long swap_bytes(long long v) const;
  int swap_bytes(int v) const;
  float swap_bytes(float v) const;
  short swap_bytes(short v) const;

  // Each raises Out_of_range_exception unless 0 <= offset and
  // offset + width <= size.
  unsigned char read_byte(int offset) const
  {
    check_(offset, 1);
    return static_cast<unsigned char>(m_data[offset]);
  }
  void write_byte(int offset, char v);
  std::int16_t read_int_16(int offset) const;
  void write_int_16(int offset, short v);
  std::int32_t read_int32(int offset) const;
  void write_int32(int offset, int v);
  std::int64_t read_int64(int offset) const;
  void write_int64(int offset, long long v);
  float read_float(int offset) const;
  void write_float(int offset, float v);
  double read_double(int offset) const;
  void write_double(int offset, double v);

private:
  // Inline: the readers check every value, and the failure path is cold.
  // Written so that a huge offset cannot overflow the sum.
  void check_(int offset, int width) const
  {
    if (offset < 0 || offset > m_sz - width)
      out_of_range_(offset, width);
  }
  [[noreturn]] void out_of_range_(int offset, int width) const;
  template <class T>
  T read_(int offset) const;
  template <class T>
  void write_(int offset, T v);

  char* m_data = nullptr;
  std::int32_t m_sz = 0;
  bool m_owns_memory = false;
  bool m_native_order = true;
};

} // namespace Geometry
} // namespace Wexo_ostrel
