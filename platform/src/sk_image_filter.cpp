// CPU image filters. Both are separable and run one direction at a time
// over whole rows; pixels outside the bitmap count as transparent black,
// so a halo fades out at the edge rather than smearing it.
#include "platform/sk_image_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Applies a dilate or blur to a 32-bit bitmap, or lets the proxy do the whole job when it accepts
// the filter. On the CPU path filterImage makes sure the result matches the source in size and
// format, then calls onFilterImage. That copies the source into Planes, runs each_line over rows
// and then over columns of the copy, and writes it to the result. The second pass therefore works
// on the output of the first.
bool SkImageFilter::filterImage(Proxy* proxy, const SkBitmap& src, const SkMatrix& ctm,
                                SkBitmap* result, SkIPoint* offset)
{
  if (!result)
    return false;
  if (proxy && proxy->canHandleImageFilter(this))
    return proxy->filterImage(this, src, ctm, result, offset);
  if (src.isNull() || src.empty() || src.config() != SkBitmap::kARGB_8888_Config)
    return false;
  // A result that already has the right size and format is reused and overwritten. Otherwise it is
  // replaced only once the new pixels are allocated, so a failed allocation leaves it alone.
  if (result->isNull() || result->config() != SkBitmap::kARGB_8888_Config ||
      result->width() != src.width() || result->height() != src.height()) {
    SkBitmap fresh;
    fresh.setConfig(SkBitmap::kARGB_8888_Config, src.width(), src.height());
    if (!fresh.allocPixels())
      return false;
    *result = fresh;
  }
  if (offset)
    *offset = {0, 0};
  return onFilterImage(src, *result);
}

namespace {

// Channel planes of a bitmap, one byte a channel, tight rows.
struct Planes {
  int w = 0, h = 0;
  std::vector<std::uint8_t> bytes; // w * h * 4, in the bitmap's byte order

  bool read(const SkBitmap& b)
  {
    w = b.width(), h = b.height();
    try {
      bytes.resize(std::size_t(w) * std::size_t(h) * 4);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Copied row by row because the bitmap's rows may be further apart than w * 4 bytes, while the
    // copy has no gaps.
    for (int y = 0; y < h; ++y)
      std::memcpy(&bytes[std::size_t(y) * std::size_t(w) * 4], b.getAddr32(0, y),
                  std::size_t(w) * 4);
    return true;
  }
  // Expects a bitmap of the size last read; filterImage sees to that before onFilterImage runs.
  void write(const SkBitmap& b) const
  {
    for (int y = 0; y < h; ++y)
      std::memcpy(b.getAddr32(0, y), &bytes[std::size_t(y) * std::size_t(w) * 4],
                  std::size_t(w) * 4);
  }
};

// One pass over lines of `count` pixels `step` bytes apart, `lines` of them
// `stride` bytes apart: `op` gets the line's channel values and writes the
// result line.
template <typename Op>
void each_line(std::vector<std::uint8_t>& data, int lines, int count, std::size_t stride,
               std::size_t step, Op op)
{
  std::vector<int> in(static_cast<std::size_t>(count));
  std::vector<int> out(static_cast<std::size_t>(count));
  for (int l = 0; l < lines; ++l)
    for (int c = 0; c < 4; ++c) {
      // Swapping stride and step turns a row pass into a column pass. With 10 pixels a row, a
      // column pass has stride 4 and step 40, so channel 2 of column 3 starts at byte 14 and goes
      // on at 54.
      std::uint8_t* base = &data[std::size_t(l) * stride + std::size_t(c)];
      for (int i = 0; i < count; ++i)
        in[std::size_t(i)] = base[std::size_t(i) * step];
      // op reads from a copy of the line, so results never feed into their neighbours. It must
      // fill out with values from 0 to 255, since the store below narrows them to a byte.
      op(in, out);
      for (int i = 0; i < count; ++i)
        base[std::size_t(i) * step] = std::uint8_t(out[std::size_t(i)]);
    }
}

void dilate_line(int r, const std::vector<int>& in, std::vector<int>& out)
{
  const int n = int(in.size());
  for (int i = 0; i < n; ++i) {
    int m = 0;
    for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j)
      m = std::max(m, in[std::size_t(j)]);
    out[std::size_t(i)] = m;
  }
}

// Needs sigma above zero, which the caller checks, because the exponent divides by its square. The
// weights reach three sigmas each way: 1.5 gives r = 5 and 11 weights, the middle one at index r.
std::vector<double> gaussian_kernel(float sigma)
{
  const int r = int(std::ceil(3.0 * sigma));
  std::vector<double> k(std::size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += k[std::size_t(i + r)] = std::exp(-0.5 * i * i / (double(sigma) * sigma));
  // Scaled to a sum of 1, so an evenly coloured area further than r from the edges keeps its
  // value.
  for (double& v : k)
    v /= sum;
  return k;
}

void blur_line(const std::vector<double>& k, const std::vector<int>& in, std::vector<int>& out)
{
  const int n = int(in.size()), r = int(k.size() / 2);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    // Weights that fall outside the line are dropped and the rest are not scaled up, which is what
    // makes edges fade. For sigma 1, the first pixel of an all-255 line keeps about 0.70 of the
    // weight and becomes 178.
    for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j)
      s += k[std::size_t(j - i + r)] * in[std::size_t(j)];
    out[std::size_t(i)] = std::clamp(int(std::lround(s)), 0, 255);
  }
}

} // namespace

bool SkDilateImageFilter::onFilterImage(const SkBitmap& src, SkBitmap& result) const
{
  Planes p;
  if (!p.read(src))
    return false;
  const std::size_t row = std::size_t(p.w) * 4;
  // A maximum along rows and then along columns is the maximum over the whole rectangle of 2 * rx_
  // + 1 by 2 * ry_ + 1 pixels. A radius of zero skips its pass.
  if (rx_ > 0)
    each_line(p.bytes, p.h, p.w, row, 4, [&](const std::vector<int>& in, std::vector<int>& out) {
      dilate_line(rx_, in, out);
    });
  if (ry_ > 0)
    each_line(p.bytes, p.w, p.h, 4, row, [&](const std::vector<int>& in, std::vector<int>& out) {
      dilate_line(ry_, in, out);
    });
  p.write(result);
  return true;
}

bool SkBlurImageFilter::onFilterImage(const SkBitmap& src, SkBitmap& result) const
{
  Planes p;
  if (!p.read(src))
    return false;
  const std::size_t row = std::size_t(p.w) * 4;
  if (sx_ > 0) {
    const auto k = gaussian_kernel(sx_);
    each_line(p.bytes, p.h, p.w, row, 4,
              [&](const std::vector<int>& in, std::vector<int>& out) { blur_line(k, in, out); });
  }
  if (sy_ > 0) {
    const auto k = gaussian_kernel(sy_);
    each_line(p.bytes, p.w, p.h, 4, row,
              [&](const std::vector<int>& in, std::vector<int>& out) { blur_line(k, in, out); });
  }
  p.write(result);
  return true;
}
