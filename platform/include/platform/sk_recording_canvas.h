// A canvas that logs every call with its arguments before drawing it, for
// tests that check what was drawn, in which order, and that saves and
// restores pair up.
#pragma once

#include "platform/sk_canvas.h"

#include <string>
#include <vector>

class SkRecordingCanvas final : public SkCanvas {
public:
  struct Call {
    std::string op;          // "save", "restore", "clipPath", "drawPath", ...
    std::vector<float> args; // rectangles as left, top, right, bottom
    SkPaint paint;           // of drawing calls
    SkPath path;             // of clipPath and drawPath
    SkMatrix matrix;         // the total matrix when the call was made
  };

  using SkCanvas::SkCanvas;

  const std::vector<Call>& calls() const { return calls_; }
  // The ops alone, space-separated, for order checks.
  std::string ops() const;
  void clear_log() { calls_.clear(); }

  int save(SaveFlags flags = kMatrixClip_SaveFlag) override;
  void restore() override;
  bool clipPath(const SkPath& path, SkRegion::Op op = SkRegion::kIntersect_Op,
                bool antialias = false) override;
  void setMatrix(const SkMatrix& matrix) override;
  bool concat(const SkMatrix& matrix) override;
  bool translate(float dx, float dy) override;
  void clear(SkColor color) override;
  void drawPath(const SkPath& path, const SkPaint& paint) override;
  void drawRect(const SkRect& rect, const SkPaint& paint) override;
  void drawBitmap(const SkBitmap& bitmap, float left, float top,
                  const SkPaint* paint = nullptr) override;
  void drawText(const void* text, std::size_t byteLength, float x, float y,
                const SkPaint& paint) override;

private:
  Call& log_(const char* op);
  std::vector<Call> calls_;
};
