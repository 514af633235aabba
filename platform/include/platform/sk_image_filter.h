// The 2D-kit stand-in's image filters, run on the CPU: a dilation (the
// largest value of each channel within a box) and a Gaussian blur, both on
// premultiplied 8888 bitmaps. A proxy may take a filter over (a device
// that filters on its own); when it declines, the filter's CPU code runs.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"

class SkImageFilter {
public:
  class Proxy {
  public:
    virtual ~Proxy() = default;
    // A device for intermediate results; the stand-in has none.
    virtual void* createDevice(int width, int height) = 0;
    virtual bool canHandleImageFilter(SkImageFilter* filter) = 0;
    virtual bool filterImage(SkImageFilter* filter, const SkBitmap& src, const SkMatrix& ctm,
                             SkBitmap* result, SkIPoint* offset) = 0;
  };

  virtual ~SkImageFilter() = default;
  // The result is the source's size; it is written into `result` when that
  // already has 8888 pixels of the size, otherwise into new pixels. False
  // for a source without 8888 pixels or when memory cannot be had.
  bool filterImage(Proxy* proxy, const SkBitmap& src, const SkMatrix& ctm, SkBitmap* result,
                   SkIPoint* offset);

protected:
  virtual bool onFilterImage(const SkBitmap& src, SkBitmap& result) const = 0;
};

class SkDilateImageFilter final : public SkImageFilter {
public:
  // Radii below 0 count as 0.
  SkDilateImageFilter(int radius_x, int radius_y) : rx_(radius_x), ry_(radius_y) {}

private:
  bool onFilterImage(const SkBitmap& src, SkBitmap& result) const override;
  int rx_;
  int ry_;
};

class SkBlurImageFilter final : public SkImageFilter {
public:
  // A sigma not above 0 (or not a number) leaves that direction as it is.
  SkBlurImageFilter(float sigma_x, float sigma_y) : sx_(sigma_x), sy_(sigma_y) {}

private:
  bool onFilterImage(const SkBitmap& src, SkBitmap& result) const override;
  float sx_;
  float sy_;
};
