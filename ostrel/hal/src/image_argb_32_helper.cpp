// Dilation and box blur with wrap-around for the halo. Horizontal passes
// walk each row (the dilation a copy of it with the pixels it wraps to on
// either side, so that no window needs a remainder per pixel); vertical
// passes walk the rows in order with one running state per column, so
// both read memory front to back.
#include "hal/image_argb_32_helper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace HAL {

namespace {

bool usable_source(const SkBitmap& source)
{
  return source.config() == SkBitmap::kARGB_8888_Config && !source.isNull() && !source.empty();
}

// Steps 1 and 2 shared by every filter: a usable source and a target of its
// size with pixels.
bool prepare_target(const SkBitmap& source, SkBitmap& target)
{
  if (!usable_source(source))
    return false;
  target.setConfig(SkBitmap::kARGB_8888_Config, source.width(), source.height());
  return target.allocPixels();
}

const unsigned char* row_of(const SkBitmap& bitmap, int y)
{
  return static_cast<const unsigned char*>(bitmap.getPixels()) + std::size_t(y) * bitmap.rowBytes();
}

unsigned char* row_of(SkBitmap& bitmap, int y)
{
  return static_cast<unsigned char*>(bitmap.getPixels()) + std::size_t(y) * bitmap.rowBytes();
}

void copy_pixels(const SkBitmap& source, SkBitmap& target)
{
  const std::size_t bytes = std::size_t(source.width()) * 4;
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(row_of(target, y), row_of(source, y), bytes);
}

int wrap(long long index, int length)
{
  const long long m = index % length;
  return int(m < 0 ? m + length : m);
}

// A window of 2r + 1 positions on a ring of `length` covers it whole once
// it is at least as long.
bool window_covers_ring(int radius, int length)
{
  return 2LL * radius + 1 >= length;
}

// `ring` is the caller's scratch, kept across the rows of one image.
void dilate_row(const unsigned char* in, unsigned char* out, int width, int radius,
                std::vector<unsigned char>& ring)
{
  if (window_covers_ring(radius, width)) {
    unsigned char top[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        top[c] = std::max(top[c], in[x * 4 + c]);
    for (int x = 0; x < width; ++x)
      std::memcpy(out + x * 4, top, 4);
    return;
  }
  // The row with the r pixels it wraps to on either side (r < width here),
  // so that every window is read straight through: a maximum is the same
  // in any order, and taking each position's remainder round the ring
  // cost more than the maxima themselves.
  const std::size_t r = std::size_t(radius), n = std::size_t(width);
  ring.resize((n + 2 * r) * 4);
  unsigned char* const wrapped = ring.data();
  std::memcpy(wrapped, in + (n - r) * 4, r * 4);
  std::memcpy(wrapped + r * 4, in, n * 4);
  std::memcpy(wrapped + (n + r) * 4, in, r * 4);
  const std::size_t window = 2 * r + 1;
  std::size_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the last window read ends at the ring's end.
  for (; x + 4 <= n; x += 4) {
    const unsigned char* from = wrapped + x * 4;
    __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    for (std::size_t k = 1; k < window; ++k)
      top = _mm_max_epu8(top, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k * 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), top);
  }
#endif
  for (; x < n; ++x) {
    const unsigned char* from = wrapped + x * 4;
    unsigned char top[4] = {from[0], from[1], from[2], from[3]};
    for (std::size_t k = 1; k < window; ++k)
      for (int c = 0; c < 4; ++c)
        top[c] = std::max(top[c], from[k * 4 + c]);
    std::memcpy(out + x * 4, top, 4);
  }
}

// Truncated sum / count without a division per channel: the half added
// keeps the product at least half a step of 1 / count clear of whole
// numbers, so rounding cannot tip it. Windows of up to small_window pixels
// (every halo) keep 32-bit sums and take a single-precision product, whose
// error stays below that margin and which vectorises; larger windows keep
// 64-bit sums and double precision.
constexpr long long small_window = 4096;

struct Small_mean {
  using Sum = std::int32_t;
  explicit Small_mean(long long count) : inverse(float(1.0 / double(count))) {}
  unsigned char operator()(Sum sum) const
  {
    return static_cast<unsigned char>((float(sum) + 0.5f) * inverse);
  }
  float inverse;
};

struct Large_mean {
  using Sum = long long;
  explicit Large_mean(long long count) : inverse(1.0 / double(count)) {}
  unsigned char operator()(Sum sum) const
  {
    return static_cast<unsigned char>((double(sum) + 0.5) * inverse);
  }
  double inverse;
};

// The sum over `count` consecutive ring positions from `first`, each
// position's values given by value(i, c); O(length) whatever the count.
template <typename Value>
void window_sum(long long first, long long count, int length, const Value& value, long long sums[4])
{
  long long whole[4] = {0, 0, 0, 0};
  const long long rounds = count / length, rest = count % length;
  if (rounds > 0)
    for (int i = 0; i < length; ++i)
      for (int c = 0; c < 4; ++c)
        whole[c] += value(i, c);
  for (int c = 0; c < 4; ++c)
    sums[c] = whole[c] * rounds;
  for (long long k = 0; k < rest; ++k) {
    const int i = wrap(first + k, length);
    for (int c = 0; c < 4; ++c)
      sums[c] += value(i, c);
  }
}

template <typename Mean>
void blur_row(const unsigned char* in, unsigned char* out, int width, int radius)
{
  const long long count = 2LL * radius + 1;
  const Mean mean(count);
  long long start[4];
  // Columns -r - 1 ... r - 1: the loop below drops the first and adds r.
  window_sum(
      -1LL - radius, count, width, [in](int i, int c) { return in[i * 4 + c]; }, start);
  typename Mean::Sum sums[4];
  for (int c = 0; c < 4; ++c)
    sums[c] = typename Mean::Sum(start[c]);
  int leaving = wrap(-1LL - radius, width), entering = wrap(radius, width);
  for (int x = 0; x < width; ++x) {
    const unsigned char* a = in + leaving * 4;
    const unsigned char* b = in + entering * 4;
    for (int c = 0; c < 4; ++c) {
      sums[c] += int(b[c]) - int(a[c]);
      out[x * 4 + c] = mean(sums[c]);
    }
    if (++leaving == width)
      leaving = 0;
    if (++entering == width)
      entering = 0;
  }
}

} // namespace

bool Image_ARGB_32_helper::dilate_x_wrap_repeat(const SkBitmap& source, SkBitmap& target,
                                                int radius)
{
  if (radius < 0 || !prepare_target(source, target))
    return false;
  std::vector<unsigned char> ring;
  for (int y = 0; y < source.height(); ++y)
    dilate_row(row_of(source, y), row_of(target, y), source.width(), radius, ring);
  return true;
}

bool Image_ARGB_32_helper::dilate_y_wrap_repeat(const SkBitmap& source, SkBitmap& target,
                                                int radius)
{
  if (radius < 0 || !prepare_target(source, target))
    return false;
  const int width = source.width(), height = source.height();
  const std::size_t bytes = std::size_t(width) * 4;
  const bool whole = window_covers_ring(radius, height);
  std::vector<unsigned char> top(bytes);
  for (int y = 0; y < height; ++y) {
    if (whole && y > 0) {
      std::memcpy(row_of(target, y), top.data(), bytes);
      continue;
    }
    const long long first = whole ? 0 : y - radius, last = whole ? height - 1 : y + radius;
    std::memcpy(top.data(), row_of(source, wrap(first, height)), bytes);
    for (long long k = first + 1; k <= last; ++k) {
      const unsigned char* row = row_of(source, wrap(k, height));
      for (std::size_t i = 0; i < bytes; ++i)
        top[i] = std::max(top[i], row[i]);
    }
    std::memcpy(row_of(target, y), top.data(), bytes);
  }
  return true;
}

bool Image_ARGB_32_helper::blur_x_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius)
{
  if (radius < 0 || !prepare_target(source, target))
    return false;
  const bool small = 2LL * radius + 1 <= small_window;
  for (int y = 0; y < source.height(); ++y) {
    if (small)
      blur_row<Small_mean>(row_of(source, y), row_of(target, y), source.width(), radius);
    else
      blur_row<Large_mean>(row_of(source, y), row_of(target, y), source.width(), radius);
  }
  return true;
}

namespace {

// The vertical pass row by row, with one running sum per column and
// channel, so that it reads memory front to back.
template <typename Mean>
void blur_columns(const SkBitmap& source, SkBitmap& target, int radius)
{
  const int width = source.width(), height = source.height();
  const std::size_t channels = std::size_t(width) * 4;
  const long long count = 2LL * radius + 1;
  const Mean mean(count);
  // Rows -r - 1 ... r - 1 to start with.
  std::vector<typename Mean::Sum> sums(channels);
  for (int x = 0; x < width; ++x) {
    long long start[4];
    window_sum(
        -1LL - radius, count, height,
        [&source, x](int i, int c) { return row_of(source, i)[x * 4 + c]; }, start);
    for (int c = 0; c < 4; ++c)
      sums[std::size_t(x) * 4 + std::size_t(c)] = typename Mean::Sum(start[c]);
  }
  int leaving = wrap(-1LL - radius, height), entering = wrap(radius, height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* a = row_of(source, leaving);
    const unsigned char* b = row_of(source, entering);
    unsigned char* out = row_of(target, y);
    for (std::size_t i = 0; i < channels; ++i) {
      sums[i] += int(b[i]) - int(a[i]);
      out[i] = mean(sums[i]);
    }
    if (++leaving == height)
      leaving = 0;
    if (++entering == height)
      entering = 0;
  }
}

} // namespace

bool Image_ARGB_32_helper::blur_y_wrap_repeat(const SkBitmap& source, SkBitmap& target, int radius)
{
  if (radius < 0 || !prepare_target(source, target))
    return false;
  if (2LL * radius + 1 <= small_window)
    blur_columns<Small_mean>(source, target, radius);
  else
    blur_columns<Large_mean>(source, target, radius);
  return true;
}

namespace {

using Pass = bool (*)(const SkBitmap&, SkBitmap&, int);

// Steps shared by the two-dimensional filters: copy for two zero radii,
// one pass when only one radius is set, else both through a temporary.
bool two_passes(const SkBitmap& source, SkBitmap& target, int rx, int ry, Pass x_pass, Pass y_pass)
{
  if (!prepare_target(source, target))
    return false;
  if (rx < 0 || ry < 0)
    return false;
  if (rx == 0 && ry == 0) {
    copy_pixels(source, target);
    return true;
  }
  if (rx == 0)
    return y_pass(source, target, ry);
  if (ry == 0)
    return x_pass(source, target, rx);
  SkBitmap temporary;
  return x_pass(source, temporary, rx) && y_pass(temporary, target, ry);
}

} // namespace

bool Image_ARGB_32_helper::dilate_wrap_repeat(const SkBitmap& source, SkBitmap& target,
                                              int x_radius, int y_radius)
{
  // One zero radius with the other positive is refused, unlike the blur.
  if ((x_radius == 0) != (y_radius == 0)) {
    prepare_target(source, target);
    return false;
  }
  return two_passes(source, target, x_radius, y_radius, dilate_x_wrap_repeat, dilate_y_wrap_repeat);
}

bool Image_ARGB_32_helper::blur_wrap_repeat(const SkBitmap& source, SkBitmap& target, int x_radius,
                                            int y_radius)
{
  return two_passes(source, target, x_radius, y_radius, blur_x_wrap_repeat, blur_y_wrap_repeat);
}

} // namespace HAL
} // namespace Wexo_ostrel
