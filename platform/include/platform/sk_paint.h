// The 2D-kit stand-in's paint: how a bitmap is sampled when it is drawn.
// Without a paint, or with filtering off, a drawn bitmap is sampled at the
// nearest pixel; with filtering on, bilinearly.
#pragma once

class SkPaint {
public:
  void setFilterBitmap(bool filter) { filter_ = filter; }
  bool isFilterBitmap() const { return filter_; }

private:
  bool filter_ = false;
};
