// Raster content of the canvas draw helper: images placed with offset,
// scale and rotation, point symbols rasterised into bitmaps through a
// temporary helper so that the base can cache and reuse them, and the
// tiles of textured fills, drawn to fit their bitmap exactly.
#include "map_renderer/canvas_draw_helper.h"

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/symbol.h"
#include "common/exception.h"
#include "geometry/point.h"
#include "hal/image_argb_32.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

// Scale by (sx, sy) about (px, py), after what the matrix already does to
// its input (applied first).
void pre_scale_about(SkMatrix& m, float sx, float sy, float px, float py)
{
  // Skia's post calls append to what is there, so the pivot is moved to the origin, scaled there
  // and moved back: scaling by 2 about (10, 10) sends the point (12, 10) to (14, 10).
  SkMatrix s;
  s.setTranslate(-px, -py);
  s.postScale(sx, sy);
  s.postTranslate(px, py);
  if (m.isIdentity())
    m = s;
  else
    m.preConcat(s);
}

} // namespace

void Canvas_draw_helper::draw_image(const std::shared_ptr<Cim_rasterizer::Flat::Image>& image,
                                    const Placement& placement)
{
  if (!image || !image->image)
    return;
  const std::shared_ptr<SkBitmap>& bitmap = image->image->sk_bitmap();
  // An empty bitmap must leave here, since the scales below divide by its width and height.
  if (!bitmap || bitmap->isNull() || bitmap->width() <= 0 || bitmap->height() <= 0)
    return;
  const Point_2D at = to_dev_transfo().transform(Point_2D(placement.x, placement.y));
  // The offset is scaled to pixels, and its y is negated because it grows upwards while device y
  // grows downwards. The shifted point (px, py) is the pivot of both the rotation and the scale.
  const double h = device_scale_x() * ref_scale_ratio();
  const double ox = h * placement.offset_x, oy = -(h * placement.offset_y);
  const float px = float(at.x + ox), py = float(at.y + oy);

  auto style = std::make_shared<Display_list::Style>();
  style->m_paint.setAntiAlias(true);
  style->m_paint.setFilterBitmap(true);
  SkMatrix matrix;
  if (placement.angle != 0) {
    matrix.setTranslate(-px, -py);
    // The placement's angle is in radians, while Skia rotates by degrees.
    matrix.postRotate(float(placement.angle * 57.29577951308232));
    matrix.postTranslate(px, py);
  }
  // While rasterising, the image is sized by its own width and height and placement.scale plays no
  // part: a 64 pixel wide bitmap that stands for a width of 32 gets the scale 2 * 32 / 64 = 1 when
  // h is 2. In the last case bitmap pixels go one to one to the device, times placement.scale.
  if (m_rasterizing)
    pre_scale_about(matrix, float(h * image->width / bitmap->width()),
                    float(h * image->height / bitmap->height()), px, py);
  else if (image->in_points)
    // A picture of a size in points, at the device's pixels a point.
    pre_scale_about(
        matrix,
        float(placement.scale * std::abs(device_scale_x()) * image->width / bitmap->width()),
        float(placement.scale * std::abs(device_scale_x()) * image->height / bitmap->height()), px,
        py);
  else if (placement.scale != 1)
    pre_scale_about(matrix, float(placement.scale), float(placement.scale), px, py);
  // The bitmap is centred on the placement and then moved by the anchor, the pixel centre that
  // create_image_ reports. For a symbol spanning 0 to 10 the bitmap is 12 wide with centre 5, so
  // left is at.x - 6 + 5 = at.x - 1, and the symbol's origin, one pixel into the bitmap, lands on
  // at.x.
  const float left = float(at.x - bitmap->width() * 0.5 + image->anchor_x + ox);
  const float top = float(at.y - bitmap->height() * 0.5 - image->anchor_y + oy);
  const bool transformed = !matrix.isIdentity();
  const bool highlight = highlighted_(false);

  // Transform, highlight and style are recorded ahead of the image they apply to, so the order of
  // these items matters.
  if (m_display_list) {
    if (transformed) {
      auto t = std::make_shared<Display_list::Transform>();
      t->m_matrix = matrix;
      add_(t);
    }
    if (highlight)
      add_(std::make_shared<Display_list::Highlight>());
    add_(style);
    auto item = std::make_shared<Display_list::Image>();
    item->m_x = left;
    item->m_y = top;
    item->m_bitmap = bitmap;
    add_(item);
    // A Transform with a default matrix closes the group, so that this image's matrix does not
    // carry over to items recorded later.
    if (transformed)
      add_(std::make_shared<Display_list::Transform>());
    return;
  }
  SkCanvas* mask = highlight ? highlight_canvas_() : nullptr;
  push_matrix_(matrix, mask);
  m_canvas->drawBitmap(*bitmap, left, top, &style->m_paint);
  if (mask) {
    // This has to follow push_matrix_, because the bounds are mapped through the mask's current
    // matrix.
    join_highlight_bounds_(
        *mask, SkRect::MakeXYWH(left, top, float(bitmap->width()), float(bitmap->height())));
    mask->drawBitmap(*bitmap, left, top, &style->m_paint);
  }
  pop_matrix_(matrix, mask);
}

// Sets the matrix for one item on the canvas and, if there is one, on the highlight mask. On the
// canvas it replaces the current matrix, on the mask it is added to it. An identity matrix saves
// nothing, so pop_matrix_ must be given the same matrix and mask to keep saves and restores
// paired.
void Canvas_draw_helper::push_matrix_(const SkMatrix& matrix, SkCanvas* mask)
{
  if (matrix.isIdentity())
    return;
  m_canvas->save(SkCanvas::kMatrix_SaveFlag);
  m_canvas->setMatrix(matrix);
  // The mask keeps its own translation by the pad.
  if (mask) {
    mask->save(SkCanvas::kMatrix_SaveFlag);
    mask->concat(matrix);
  }
}

// Repeats the identity test of push_matrix_; restoring without a matching save would undo state
// that belongs to someone else.
void Canvas_draw_helper::pop_matrix_(const SkMatrix& matrix, SkCanvas* mask)
{
  if (matrix.isIdentity())
    return;
  m_canvas->restore();
  if (mask)
    mask->restore();
}

void Canvas_draw_helper::join_highlight_bounds_(const SkCanvas& mask, const SkRect& rect)
{
  // For a rotated item mapRect gives the upright box around the turned corners.
  SkRect r = mask.getTotalMatrix().mapRect(rect);
  const float p = float(halo_pixels());
  r = {r.fLeft - p, r.fTop - p, r.fRight - p, r.fBottom - p};
  m_highlight_bounds.join(r);
}

// Points a helper at a new bitmap that fits the scaled extent, runs draw synchronously and hands
// the bitmap back as an image. Width, height and centre are returned in pixels, without the
// padding. A null result means that there is nothing to show or that the bitmap would be too
// large; a failed allocation throws instead.
std::shared_ptr<HAL::Image_ARGB_32>
Canvas_draw_helper::create_image_(Envelope_2D extent, double& width, double& height,
                                  double& centre_x, double& centre_y, double scale,
                                  const std::function<void()>& draw)
{
  extent.scale(scale);
  // An empty extent, or one that is not a number, has nothing to show.
  if (extent.is_empty() || !std::isfinite(extent.xmin) || !std::isfinite(extent.xmax) ||
      !std::isfinite(extent.ymin) || !std::isfinite(extent.ymax))
    return {};
  // The centre is rounded to a whole pixel, 4.5 becoming 5. As the bitmap's sides are even, the
  // device anchor is then whole too, and the symbol's origin falls on a pixel boundary.
  centre_x = std::floor(0.5 + (extent.xmin + extent.xmax) * 0.5);
  centre_y = std::floor(0.5 + (extent.ymin + extent.ymax) * 0.5);
  width = extent.xmax - extent.xmin;
  // Drops rounding noise that would enlarge the bitmap: a width of 24.0000003 would otherwise give
  // 2 * 13 + 2 = 28 pixels instead of 26.
  if (width - std::floor(width) < 1e-6)
    width = std::floor(width);
  height = extent.ymax - extent.ymin;
  if (height - std::floor(height) < 1e-6)
    height = std::floor(height);

  std::shared_ptr<SkBitmap> bitmap;
  try {
    bitmap = std::make_shared<SkBitmap>();
  } catch (const std::bad_alloc&) {
    throw Common::Internal_error_exception("Failed to create SkBitmap.",
                                           Common::component_map_renderer);
  }
  // The side is even and leaves room around the content: a width of 25 gives 2 * 13 + 2 = 28. The
  // limit is tested before the conversion to int, so that a huge value cannot overflow it.
  const double bw = 2 * std::ceil(width * 0.5) + 2;
  const double bh = 2 * std::ceil(height * 0.5) + 2;
  // A symbol too large for an image is drawn as it is instead.
  if (!(bw <= max_image_side && bh <= max_image_side))
    return {};
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, int(bw), int(bh));
  if (!bitmap->allocPixels() || bitmap->isNull())
    throw Common::Internal_error_exception("Failed to allocate memory for SkBitmap.",
                                           Common::component_map_renderer);
  bitmap->eraseColor(SK_ColorTRANSPARENT);
  set_canvas(std::make_shared<SkCanvas>(*bitmap));
  set_device_scale(scale, -scale);
  // Puts the centre of the extent on the centre of the bitmap. An extent from 2 to 12 has centre 7
  // and a bitmap 12 wide, so the anchor is -1 and the content covers pixels 1 to 11. The negative
  // y scale turns the upward axis into the bitmap's downward one.
  set_device_anchor(bw * 0.5 - centre_x, centre_y + bh * 0.5);
  draw();
  set_canvas(nullptr);
  auto image = HAL::Image_ARGB_32::create(bitmap);
  if (!image)
    throw Common::Internal_error_exception("Failed to create Image_ARGB_32.",
                                           Common::component_map_renderer);
  return image;
}

// Gives the tile of a textured fill, cached by marker. A cached image is reused only when its size
// matches exactly; at any other size it is dropped and drawn again, so a marker has one tile at a
// time.
std::shared_ptr<Cim_rasterizer::Flat::Image>
Canvas_draw_helper::tile_image_(const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                                double pixels_per_point)
{
  const Envelope_2D tile = marker->get_envelope();
  const double width = tile.get_width() * pixels_per_point;
  const double height = tile.get_height() * pixels_per_point;
  // Written as negated comparisons so that a NaN size is turned away too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
    return {};
  if (std::shared_ptr<Cim_rasterizer::Flat::Image> image = m_tile_images.find(marker.get())) {
    if (image->width == width && image->height == height)
      return image;
    m_tile_images.erase(marker.get());
  }
  // Whole pixels that hold the tile exactly; a huge tile is drawn coarser
  // and stretched back by the shader.
  const int bw = int(std::min(max_image_side, std::max(1.0, std::round(width))));
  // A side of 10.4 becomes 10 pixels, and one of 0.3 still gets 1.
  const int bh = int(std::min(max_image_side, std::max(1.0, std::round(height))));
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, bw, bh);
  if (!bitmap->allocPixels() || bitmap->isNull())
    throw Common::Internal_error_exception("Failed to allocate memory for SkBitmap.",
                                           Common::component_map_renderer);
  bitmap->eraseColor(SK_ColorTRANSPARENT);
  {
    Canvas_draw_helper temporary(m_anti_alias);
    // With this flag draw_image sizes pictures by their own width and height, and draw_text leaves
    // the override colour out of the cached tile.
    temporary.m_rasterizing = true;
    temporary.m_images_disabled = true;
    temporary.set_canvas(std::make_shared<SkCanvas>(*bitmap));
    // Each axis has its own scale, so that the tile fills the rounded bitmap to the edge and
    // repeats without a gap. With y from 0 to 8 on 10 pixels sy is 1.25, and the anchor puts y = 8
    // on row 0 and y = 0 on the bottom edge.
    const double sx = bw / tile.get_width(), sy = bh / tile.get_height();
    temporary.set_device_scale(sx, -sy);
    temporary.set_device_anchor(-tile.xmin * sx, tile.ymax * sy);
    temporary.draw_marker(marker);
    temporary.set_canvas(nullptr);
  }
  auto image = std::make_shared<Cim_rasterizer::Flat::Image>();
  image->image = HAL::Image_ARGB_32::create(bitmap);
  if (!image->image)
    throw Common::Internal_error_exception("Failed to create Image_ARGB_32.",
                                           Common::component_map_renderer);
  // The unrounded size is kept, not that of the bitmap: the cache test above compares against it,
  // and a rounded value would miss for fractional sizes.
  image->width = width;
  image->height = height;
  m_tile_images.insert(marker, image);
  return image;
}

// Draws on a separate helper, so that this helper's canvas, scale and anchor stay untouched. Null
// from create_image_ is passed on.
std::shared_ptr<Cim_rasterizer::Flat::Image>
Canvas_draw_helper::rasterize_(Envelope_2D extent,
                               const std::function<void(Canvas_draw_helper&)>& draw)
{
  Canvas_draw_helper temporary(m_anti_alias);
  temporary.set_ref_scale_ratio(ref_scale_ratio());
  temporary.m_rasterizing = true;
  temporary.m_images_disabled = true;
  double width = 0, height = 0, cx = 0, cy = 0;
  auto bitmap = temporary.create_image_(extent, width, height, cx, cy, device_scale_x(),
                                        [&] { draw(temporary); });
  if (!bitmap)
    return {};
  auto image = std::make_shared<Cim_rasterizer::Flat::Image>();
  image->image = std::move(bitmap);
  image->width = width;
  image->height = height;
  image->anchor_x = float(cx);
  image->anchor_y = float(cy);
  return image;
}

std::shared_ptr<Cim_rasterizer::Flat::Image>
Canvas_draw_helper::rasterize_symbol(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol)
{
  if (!symbol || m_direct_layers)
    return {};
  // Drawing about (0, 0) makes the anchor relative to the symbol's own point, so the image does
  // not depend on where the symbol is placed.
  auto origin = std::make_shared<Geometry::Point>(0.0, 0.0);
  return rasterize_(symbol->get_graphic_envelope(origin),
                    [&](Canvas_draw_helper& h) { h.draw(symbol, origin); });
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
