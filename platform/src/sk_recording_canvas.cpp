// The call log of the recording canvas: each call is logged, then drawn by
// the plain canvas, so tests can check both the calls and the pixels.
#include "platform/sk_recording_canvas.h"

// Each call appends a Call, holding the operation's name and the canvas matrix, through log_,
// which hands the entry back so the caller can fill in arguments, paint or path. The call is then
// passed on to SkCanvas, which does the real work. Saves, restores, clips and draws are logged
// before they run, but matrix changes are logged after, so their entry holds the resulting matrix.
// ops() joins the names in call order, giving for example "save translate drawRect restore".
std::string SkRecordingCanvas::ops() const
{
  std::string out;
  for (const Call& c : calls_) {
    if (!out.empty())
      out += ' ';
    out += c.op;
  }
  return out;
}

SkRecordingCanvas::Call& SkRecordingCanvas::log_(const char* op)
{
  // The matrix is read at this moment, so where a caller places log_ decides which matrix is kept.
  // Callers fill in the returned entry before anything else is logged, as a further push_back may
  // move it.
  calls_.push_back({op, {}, {}, {}, getTotalMatrix()});
  return calls_.back();
}

int SkRecordingCanvas::save(SaveFlags flags)
{
  log_("save").args = {float(flags)};
  return SkCanvas::save(flags);
}

void SkRecordingCanvas::restore()
{
  // Logged first, so the entry holds the matrix being left, not the one restored.
  log_("restore");
  SkCanvas::restore();
}

bool SkRecordingCanvas::clipPath(const SkPath& path, SkRegion::Op op, bool antialias)
{
  Call& c = log_("clipPath");
  const SkRect b = path.getBounds();
  c.args = {b.fLeft, b.fTop, b.fRight, b.fBottom, float(op), float(antialias)};
  c.path = path;
  return SkCanvas::clipPath(path, op, antialias);
}

void SkRecordingCanvas::setMatrix(const SkMatrix& matrix)
{
  SkCanvas::setMatrix(matrix);
  log_("setMatrix");
}

bool SkRecordingCanvas::concat(const SkMatrix& matrix)
{
  const bool r = SkCanvas::concat(matrix);
  log_("concat");
  return r;
}

bool SkRecordingCanvas::translate(float dx, float dy)
{
  const bool r = SkCanvas::translate(dx, dy);
  log_("translate").args = {dx, dy};
  return r;
}

void SkRecordingCanvas::clear(SkColor color)
{
  log_("clear").args = {float(color)};
  SkCanvas::clear(color);
}

void SkRecordingCanvas::drawPath(const SkPath& path, const SkPaint& paint)
{
  Call& c = log_("drawPath");
  const SkRect b = path.getBounds();
  c.args = {b.fLeft, b.fTop, b.fRight, b.fBottom};
  c.paint = paint;
  c.path = path;
  SkCanvas::drawPath(path, paint);
}

void SkRecordingCanvas::drawRect(const SkRect& rect, const SkPaint& paint)
{
  Call& c = log_("drawRect");
  c.args = {rect.fLeft, rect.fTop, rect.fRight, rect.fBottom};
  c.paint = paint;
  // Drawn without going through drawPath's log entry.
  SkPath path;
  path.addRect(rect);
  SkCanvas::drawPath(path, paint);
}

void SkRecordingCanvas::drawBitmap(const SkBitmap& bitmap, float left, float top,
                                   const SkPaint* paint)
{
  Call& c = log_("drawBitmap");
  c.args = {left, top, float(bitmap.width()), float(bitmap.height())};
  // Without a paint the entry keeps its default one.
  if (paint)
    c.paint = *paint;
  SkCanvas::drawBitmap(bitmap, left, top, paint);
}

void SkRecordingCanvas::drawText(const void* text, std::size_t byteLength, float x, float y,
                                 const SkPaint& paint)
{
  Call& c = log_("drawText");
  c.args = {x, y, float(byteLength)};
  c.paint = paint;
  SkCanvas::drawText(text, byteLength, x, y, paint);
}
