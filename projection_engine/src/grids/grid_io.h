/*
 * Byte-order, stream and text helpers shared by the grid file readers and
 * writers. Grid files come from machines of either byte order and from
 * outside, so every size and offset is 64-bit and every copy bounded.
 */
#ifndef PE_SRC_GRIDS_GRID_IO_H
#define PE_SRC_GRIDS_GRID_IO_H

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pe_grid_io {

inline uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}
inline uint64_t swap64(uint64_t v) {
  return (static_cast<uint64_t>(swap32(static_cast<uint32_t>(v))) << 32) |
         swap32(static_cast<uint32_t>(v >> 32));
}
inline float as_float(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline uint32_t float_bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
inline void swap_floats(float *a, size_t n) {
  for (size_t i = 0; i < n; ++i) a[i] = as_float(swap32(float_bits(a[i])));
}
// Swaps the 4-byte words of a buffer in place.
inline void swap_words(unsigned char *p, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    v = swap32(v);
    std::memcpy(p + 4 * i, &v, 4);
  }
}

inline bool machine_is_big_endian() {
  const uint32_t one = 1;
  unsigned char b;
  std::memcpy(&b, &one, 1);
  return b == 0;
}

inline bool seek_to(FILE *f, int64_t offset, int whence) {
  return fseeko(f, static_cast<off_t>(offset), whence) == 0;
}

// Size of the file behind a stream, the position kept; -1 when unknown.
inline int64_t file_size(FILE *f) {
  const off_t here = ftello(f);
  if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
  const off_t size = ftello(f);
  if (fseeko(f, here, SEEK_SET) != 0) return -1;
  return size;
}

// Bounded copy that always terminates; false when the text did not fit.
inline bool copy_text(char *dst, size_t size, const char *src) {
  const size_t n = std::strlen(src);
  if (n >= size) {
    std::memcpy(dst, src, size - 1);
    dst[size - 1] = '\0';
    return false;
  }
  std::memcpy(dst, src, n + 1);
  return true;
}

// Flushes and closes a written stream; false when any write, the flush or
// the close failed.
inline bool finish_write(FILE *f, bool ok) {
  ok = std::fflush(f) == 0 && ok && !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace pe_grid_io

#endif
