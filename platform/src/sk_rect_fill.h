// Solid fills of rectangles that fall on whole device pixels, written
// straight into the target's pixels. Such a rectangle covers each pixel
// wholly or not at all, so Cairo's path set-up, scan conversion and
// context bring nothing to it; legend swatches, backgrounds and frames are
// filled this way many times over, and a small one costs Cairo several
// times what its pixels do. The result is the bytes Cairo gives.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_matrix.h"
#include "platform/sk_paint.h"
#include "platform/sk_path.h"

#include "sk_thin_stroke.h"

namespace sk_rect_fill {

// The device x and y of the corners of the path when it is a single
// rectangle under a matrix that only scales and translates, mapped as Cairo
// maps them (in doubles), left and right, top and bottom as given; false
// for any other path or matrix.
bool device_rectangle(const SkMatrix& matrix, const SkPath& path, double (&x)[2], double (&y)[2]);

// Fills the path into the 32-bit premultiplied target when it is a single
// rectangle whose corners land on whole pixels under a matrix that only
// scales and translates, painted as a solid fill (no shader) source over or
// source; `dirty` receives the pixels written. Returns false, touching
// nothing, for anything else, which the caller then draws as usual.
bool draw(const SkBitmap& target, const SkMatrix& matrix, const SkPath& path, const SkPaint& paint,
          sk_thin_stroke::Dirty& dirty);

} // namespace sk_rect_fill
