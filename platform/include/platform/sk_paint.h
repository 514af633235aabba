// The 2D-kit stand-in's paint: how a bitmap is sampled and combined when it
// is drawn. Without a paint a drawn bitmap is sampled at the nearest pixel
// and composited source-over. Filtering samples bilinearly; the source mode
// replaces the covered pixels, which equals source-over onto transparent
// black and lets a fresh bitmap skip its clear.
#pragma once

class SkPaint {
public:
  enum Xfermode_mode { kSrcOver_Mode, kSrc_Mode };

  void setFilterBitmap(bool filter) { filter_ = filter; }
  bool isFilterBitmap() const { return filter_; }
  void setXfermodeMode(Xfermode_mode mode) { mode_ = mode; }
  Xfermode_mode getXfermodeMode() const { return mode_; }

private:
  bool filter_ = false;
  Xfermode_mode mode_ = kSrcOver_Mode;
};
