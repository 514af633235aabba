// The 2D-kit stand-in's canvas: draws into the pixels of a bitmap (shared
// with it, not copied), through a matrix and a clip that save and restore
// keep on a stack. Paths, rectangles and shaded fills are rasterised with
// Cairo, except solid rectangles on whole pixels and thin round strokes
// outside any clip, which the canvas writes itself as Cairo would; bitmaps
// drawn without a clip are composited with pixman as the paint says
// (source-over by default), through a 3 x 3 matrix without perspective: a
// drawn bitmap covers the pixels whose centres fall inside
// its transformed bounds, and samples at its own edge are clamped so that
// scaled bitmaps keep solid borders. Text is drawn as the outlines of the
// paint's typeface (nothing without one), filled or stroked as paths are.
//
// Every drawing call is virtual so that a recording canvas can log it.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"
#include "platform/sk_paint.h"
#include "platform/sk_path.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class SkRegion {
public:
  enum Op { kDifference_Op, kIntersect_Op, kUnion_Op, kXOR_Op, kReverseDifference_Op, kReplace_Op };
};

class SkCanvas {
public:
  enum SaveFlags { kMatrix_SaveFlag = 1, kClip_SaveFlag = 2, kMatrixClip_SaveFlag = 3 };

  explicit SkCanvas(const SkBitmap& bitmap);
  virtual ~SkCanvas();
  SkCanvas(const SkCanvas&) = delete;
  SkCanvas& operator=(const SkCanvas&) = delete;

  // The target bitmap's size.
  SkISize getDeviceSize() const { return {target_.width(), target_.height()}; }

  // Pushes the matrix and the clip; returns the save count before the push.
  virtual int save(SaveFlags flags = kMatrixClip_SaveFlag);
  // Pops what the last save pushed; nothing when nothing was saved.
  virtual void restore();
  int getSaveCount() const { return int(stack_.size()) + 1; }

  // Only intersection narrows the clip here; other operations are ignored.
  // False when the clip is now empty.
  virtual bool clipPath(const SkPath& path, SkRegion::Op op = SkRegion::kIntersect_Op,
                        bool antialias = false);
  virtual void setMatrix(const SkMatrix& matrix);
  virtual bool concat(const SkMatrix& matrix);
  virtual bool translate(float dx, float dy);
  const SkMatrix& getTotalMatrix() const { return matrix_; }

  // Every pixel replaced by the colour, premultiplied, ignoring the clip.
  virtual void clear(SkColor color);
  virtual void drawPath(const SkPath& path, const SkPaint& paint);
  virtual void drawRect(const SkRect& rect, const SkPaint& paint);
  virtual void drawBitmap(const SkBitmap& bitmap, float left, float top,
                          const SkPaint* paint = nullptr);
  // Nothing for a matrix with perspective or without inverse.
  virtual void drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& matrix,
                                const SkPaint* paint = nullptr);
  virtual void drawText(const void* text, std::size_t byteLength, float x, float y,
                        const SkPaint& paint);

private:
  struct Cairo;
  struct State {
    SkMatrix matrix;
    int clips = 0;
    std::size_t outlines = 0;
  };
  // A clip's path on the device, when it is made of lines only: x, y pairs,
  // the first pair of each contour, and their bounds. Exact when Cairo
  // took the clip as this outline (not cut to the target) without
  // antialiasing, so that a pixel deep inside it is wholly inside Cairo's;
  // slanted when an edge runs clearly neither across nor down, so that
  // Cairo keeps the clip as a path rather than as pixel boxes.
  struct Clip_outline {
    std::vector<double> xy;
    std::vector<std::size_t> starts;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool exact = false;
    bool slanted = false;
  };
  // Where a device box lies against a clip outline.
  enum class Box_place { outside, inside, across };

  Cairo* cairo_();
  void composite_(const SkBitmap& bitmap, const SkMatrix& matrix, const SkPaint* paint);
  void record_outline_(const SkPath& path);
  static Box_place place_of_(const Clip_outline& o, double x0, double y0, double x1, double y1);
  // Whether Cairo, clipping an antialiased straight stroke of round caps
  // that runs across the device to the only clip in force (one without
  // antialiasing), would leave every pixel of it unpainted.
  bool flat_stroke_paints_nothing_(const SkPath& path, const SkPaint& paint) const;
  // Whether the device box, inside the innermost clip, lies inside the
  // target and inside every other clip in force, each with an exact
  // outline and one of them slanted.
  bool inside_every_clip_(double x0, double y0, double x1, double y1) const;
  // Strokes the path, whose reach the device box holds, through a coverage
  // mask of its own; false, drawing nothing, when the paint is not a solid
  // antialiased source-over stroke of round caps and joins.
  bool stroke_inside_clip_(const SkPath& path, const SkPaint& paint, double x0, double y0,
                           double x1, double y1);

  SkBitmap target_;
  SkMatrix matrix_;
  // Clips taken since the canvas was made: pixman's bitmap path ignores
  // clips, so bitmaps go through Cairo while any is in force.
  int clips_ = 0;
  std::vector<State> stack_;
  // Outlines of the clips in force, innermost last (the first
  // outline_count_ entries; the rest keep their storage for later clips).
  // A drawing that reaches no point of one paints nothing, so it never
  // goes to Cairo: tiles of a pattern laid over a polygon's bounds often
  // fall wholly outside the polygon.
  std::vector<Clip_outline> outlines_;
  std::size_t outline_count_ = 0;
  // Where a clip's edges cross a row, kept for the next stroke's test.
  mutable std::vector<std::pair<double, int>> crossings_;
  std::unique_ptr<Cairo> cairo_state_;
};
