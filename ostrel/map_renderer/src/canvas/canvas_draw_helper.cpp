// Canvas drawing of symbol fills, strokes, pattern fills and clips: the
// multipath-to-path conversion that drops vertices falling into the pixel
// of the previous one, the colour and highlight rules, the clip stack kept
// per drawing level, textured fills, whose tile is painted by a repeating
// shader rather than by placing one marker per tile, and stroke batches:
// the dashes of one dashed layer gathered into one path, which the kit
// strokes once, so they blend as one line and its stroker is set up once
// per line rather than once per dash; a layer that brings the pieces the
// layer before it brought starts from the path they made.
#include "map_renderer/canvas_draw_helper.h"

#include "cim_rasterizer/marker.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"

#include "platform/sk_shader.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

using Cim_rasterizer::Color_RGBA;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

SkColor to_sk(Color_RGBA c)
{
  return SkColorSetARGB(c.a, c.r, c.g, c.b);
}

} // namespace

Canvas_draw_helper::Canvas_draw_helper(bool anti_alias) : m_anti_alias(anti_alias) {}

Canvas_draw_helper::~Canvas_draw_helper() = default;

void Canvas_draw_helper::set_canvas(const std::shared_ptr<SkCanvas>& canvas)
{
  m_canvas = canvas;
  m_device_size = canvas ? canvas->getDeviceSize() : SkISize{};
}

void Canvas_draw_helper::set_use_display_list(bool use)
{
  m_display_list = use ? std::make_shared<Display_list>() : nullptr;
}

void Canvas_draw_helper::clear_display_list()
{
  if (m_display_list)
    m_display_list->clear();
}

int Canvas_draw_helper::halo_pixels() const
{
  return halo_pad(float(double(m_highlight_width) * device_scale_x()));
}

void Canvas_draw_helper::set_use_highlighter(bool use)
{
  if (!use) {
    m_highlighter.reset();
    return;
  }
  if (!m_canvas)
    return;
  m_highlighter =
      Display_list::Highlighter::create(m_device_size, m_highlight_color, float(halo_pixels()));
}

void Canvas_draw_helper::replay_display_list(const Cancelable& cancelable)
{
  if (m_display_list) {
    if (m_canvas)
      m_display_list->replay(*m_canvas, m_highlight_color, float(halo_pixels()), cancelable);
  } else if (m_highlighter && m_canvas) {
    m_highlighter->output(*m_canvas, m_highlight_bounds, cancelable);
  }
}

bool Canvas_draw_helper::highlighted_(bool fill) const
{
  return m_selected && !m_rasterizing && m_highlight_width > 0 && m_highlight_color.a != 0 &&
         (!fill || m_highlight_fills);
}

Color_RGBA Canvas_draw_helper::effective_(Color_RGBA color) const
{
  return !m_rasterizing && m_override_color.a != 0 ? m_override_color : color;
}

SkCanvas* Canvas_draw_helper::highlight_canvas_() const
{
  return m_highlighter ? m_highlighter->canvas() : nullptr;
}

void Canvas_draw_helper::add_(const std::shared_ptr<Display_list::Item>& item) const
{
  m_display_list->add_item(m_drawing_level, item);
}

bool Canvas_draw_helper::record_(const std::shared_ptr<Display_list::Style>& style,
                                 const std::shared_ptr<Display_list::Shape>& shape,
                                 bool highlight) const
{
  if (!m_display_list)
    return false;
  if (highlight)
    add_(std::make_shared<Display_list::Highlight>());
  add_(style);
  add_(shape);
  return true;
}

bool Canvas_draw_helper::geometry_to_path(SkPath& path, const Geometry::Multi_path& mp,
                                          const Transformation_2D& t)
{
  if (mp.is_empty())
    return false;
  path.rewind();
  return append_geometry_to_path(path, mp, t);
}

namespace {

// One contour of the points at(start) .. at(end - 1), transformed, into the
// path: a vertex falling into the pixel of the last one kept is dropped, the
// contour ends at its last finite vertex, and one inside a single pixel
// becomes a zero-length line, so that a capped stroke still marks it.
template <class Point_at>
void append_contour(SkPath& path, const Point_at& at, std::size_t start, std::size_t end,
                    const Transformation_2D& t, bool closed)
{
  if (start >= end)
    return;
  Point_2D p = t.transform(at(start));
  float x = float(p.x), y = float(p.y);
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  path.moveTo(x, y);
  // Cells compared as floats: a huge coordinate has no integer cell.
  float cell_x = std::floor(x), cell_y = std::floor(y);
  float last_x = x, last_y = y;
  bool kept_line = false;
  for (std::size_t i = start + 1; i < end; ++i) {
    p = t.transform(at(i));
    x = float(p.x), y = float(p.y);
    if (!std::isfinite(x) || !std::isfinite(y))
      break;
    last_x = x, last_y = y;
    const float cx = std::floor(x), cy = std::floor(y);
    if (cx == cell_x && cy == cell_y)
      continue;
    path.lineTo(x, y);
    kept_line = true;
    cell_x = cx, cell_y = cy;
  }
  if (!kept_line)
    path.lineTo(last_x, last_y);
  if (closed)
    path.close();
}

} // namespace

bool Canvas_draw_helper::append_geometry_to_path(SkPath& path, const Geometry::Multi_path& mp,
                                                 const Transformation_2D& t)
{
  if (mp.is_empty())
    return false;
  const int points = mp.get_point_count();
  path.incReserve(unsigned(points));
  const int parts = mp.get_path_count();
  const auto at = [&mp](std::size_t i) { return mp.get_xy(int(i)); };
  for (int part = 0; part < parts; ++part) {
    // A lone part (a dash, most often) holds every vertex: its bounds need
    // no look-up.
    const int start = parts == 1 ? 0 : mp.get_path_start(part);
    const int end = parts == 1 ? points : mp.get_path_end(part);
    if (start < end)
      append_contour(path, at, std::size_t(start), std::size_t(end), t, mp.is_closed_path(part));
  }
  return true;
}

void Canvas_draw_helper::append_points_to_path(SkPath& path,
                                               const Cim_rasterizer::Stroke_points& pieces,
                                               const Transformation_2D& t)
{
  path.incReserve(unsigned(pieces.points.size()));
  const auto at = [&pieces](std::size_t i) { return pieces.points[i]; };
  std::size_t start = 0;
  for (const std::size_t end : pieces.ends) {
    append_contour(path, at, start, end, t, false);
    start = end;
  }
}

void Canvas_draw_helper::draw_solid_fill(const Geometry::Multi_path& mp, Color_RGBA color)
{
  SkPaint paint;
  paint.setAntiAlias(m_anti_alias);
  paint.setStyle(SkPaint::kFill_Style);
  paint.setColor(to_sk(effective_(color)));
  if (geometry_to_path(m_direct_path, mp, to_dev_transfo()))
    paint_device_path_(m_direct_path, paint, highlighted_(true));
}

bool Canvas_draw_helper::stroke_key_(double width, Cim_rasterizer::Cap_type cap,
                                     Cim_rasterizer::Join_type join, Color_RGBA color,
                                     Stroke_key& key) const
{
  if (!(width > 0))
    throw Common::Invalid_argument_exception("Invalid stroke width.",
                                             Common::component_map_renderer);
  if (width < 1)
    width = 1;
  if (m_null_symbol) {
    if (!m_selected)
      return false;
    color = m_highlight_color;
  }
  if (m_round_caps)
    cap = Cim_rasterizer::Cap_type::Round;
  // Hollow caps lie outside the kit's range and draw as its butt default:
  // keyed as butt, they join a batch of butt strokes.
  const int sk_cap = int(cap) < SkPaint::kCapCount ? int(cap) : int(SkPaint::kButt_Cap);
  key = Stroke_key{float(width), to_sk(effective_(color)), sk_cap, int(join), highlighted_(false)};
  return true;
}

SkPaint Canvas_draw_helper::stroke_paint_(const Stroke_key& key) const
{
  SkPaint paint;
  paint.setAntiAlias(m_anti_alias);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(key.width);
  paint.setColor(key.color);
  paint.setStrokeCap(key.cap);
  paint.setStrokeJoin(key.join);
  return paint;
}

SkPath* Canvas_draw_helper::batch_path_for_(const Stroke_key& key)
{
  if (!m_batching)
    return nullptr;
  // The dashes of a line come one after another with the same stroke:
  // they join the batch under the paint made for its first.
  if (!m_batch_path.isEmpty() && !(key == m_batch_key))
    flush_stroke_batch_();
  if (m_batch_path.isEmpty()) {
    m_batch_key = key;
    m_batch_paint = stroke_paint_(key);
  }
  return &m_batch_path;
}

void Canvas_draw_helper::draw_stroke(const Geometry::Multi_path& mp, double width,
                                     Cim_rasterizer::Cap_type cap, Cim_rasterizer::Join_type join,
                                     Color_RGBA color)
{
  Stroke_key key;
  if (!stroke_key_(width, cap, join, color, key))
    return;
  if (SkPath* batch = batch_path_for_(key)) {
    append_geometry_to_path(*batch, mp, m_batch_transform);
    return;
  }
  if (geometry_to_path(m_direct_path, mp, to_dev_transfo()))
    paint_device_path_(m_direct_path, stroke_paint_(key), key.highlight);
}

bool Canvas_draw_helper::repeats_last_pieces_(const Cim_rasterizer::Stroke_points& pieces,
                                              const Transformation_2D& t) const
{
  // Compared as the path was made from them: a minus zero is not the zero
  // it equals, and a NaN matches nothing (the path is then made again).
  static_assert(std::is_trivially_copyable<Point_2D>::value, "compared by their bytes");
  const auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
  const Transformation_2D& last = m_last_pieces_transform;
  const std::vector<Point_2D>& points = pieces.points;
  return m_has_last_pieces && pieces.ends == m_last_pieces.ends &&
         points.size() == m_last_pieces.points.size() && same(t.xx, last.xx) &&
         same(t.xy, last.xy) && same(t.xd, last.xd) && same(t.yx, last.yx) && same(t.yy, last.yy) &&
         same(t.yd, last.yd) &&
         (points.empty() || std::memcmp(points.data(), m_last_pieces.points.data(),
                                        points.size() * sizeof(Point_2D)) == 0);
}

void Canvas_draw_helper::draw_stroke_points(const Cim_rasterizer::Stroke_points& pieces,
                                            double width, Cim_rasterizer::Cap_type cap,
                                            Cim_rasterizer::Join_type join, Color_RGBA color)
{
  Stroke_key key;
  if (pieces.ends.empty() || !stroke_key_(width, cap, join, color, key))
    return;
  if (SkPath* batch = batch_path_for_(key)) {
    if (!batch->isEmpty()) {
      append_points_to_path(*batch, pieces, m_batch_transform);
    } else if (repeats_last_pieces_(pieces, m_batch_transform)) {
      *batch = m_last_pieces_path;
    } else {
      append_points_to_path(*batch, pieces, m_batch_transform);
      m_last_pieces = pieces;
      m_last_pieces_transform = m_batch_transform;
      m_last_pieces_path = *batch;
      m_has_last_pieces = true;
    }
    return;
  }
  m_direct_path.rewind();
  append_points_to_path(m_direct_path, pieces, to_dev_transfo());
  paint_device_path_(m_direct_path, stroke_paint_(key), key.highlight);
}

void Canvas_draw_helper::paint_device_path_(const SkPath& path, const SkPaint& paint,
                                            bool highlight)
{
  if (m_display_list) {
    auto shape = std::make_shared<Display_list::Shape>();
    shape->m_path = path;
    auto style = std::make_shared<Display_list::Style>();
    style->m_paint = paint;
    record_(style, shape, highlight);
    return;
  }
  m_canvas->drawPath(path, paint);
  if (SkCanvas* mask = highlight ? highlight_canvas_() : nullptr) {
    // A stroke reaches past its path by up to its width.
    SkRect b = path.getBounds();
    if (paint.getStyle() == SkPaint::kStroke_Style)
      b.outset(paint.getStrokeWidth(), paint.getStrokeWidth());
    m_highlight_bounds.join(b);
    SkPaint opaque = paint;
    opaque.setAlpha(255);
    mask->drawPath(path, opaque);
  }
}

void Canvas_draw_helper::begin_stroke_batch()
{
  flush_stroke_batch_();
  // Only strokes come before the batch ends: the transformation holds.
  m_batch_transform = to_dev_transfo();
  m_batching = true;
}

void Canvas_draw_helper::end_stroke_batch()
{
  m_batching = false;
  flush_stroke_batch_();
}

void Canvas_draw_helper::flush_stroke_batch_()
{
  if (m_batch_path.isEmpty())
    return;
  // Emptied even when recording fails, so nothing is drawn twice.
  struct Rewind {
    SkPath& path;
    ~Rewind() { path.rewind(); }
  } rewind{m_batch_path};
  paint_device_path_(m_batch_path, m_batch_paint, m_batch_key.highlight);
}

void Canvas_draw_helper::fill_with_shader_(const std::shared_ptr<Display_list::Shape>& shape,
                                           const std::shared_ptr<Display_list::Style>& style)
{
  const bool highlight = highlighted_(true);
  if (record_(style, shape, highlight))
    return;
  m_canvas->save(SkCanvas::kClip_SaveFlag);
  m_canvas->clipPath(shape->m_path, SkRegion::kIntersect_Op, false);
  m_canvas->drawRect(shape->m_path.getBounds(), style->m_paint);
  m_canvas->restore();
  if (SkCanvas* mask = highlight ? highlight_canvas_() : nullptr) {
    m_highlight_bounds.join(shape->m_path.getBounds());
    SkPaint white;
    white.setColor(0xFFFFFFFF);
    mask->drawPath(shape->m_path, white);
  }
}

void Canvas_draw_helper::draw_textured_fill(const Geometry::Multi_path& mp,
                                            const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                                            double angle)
{
  if (!marker || !std::isfinite(angle))
    return;
  if (m_direct_layers) {
    Symbol_draw_helper::draw_textured_fill(mp, marker, angle);
    return;
  }
  const Geometry::Envelope_2D tile = marker->get_envelope();
  // Points to geometry units and to pixels: the walk's, or outside a walk
  // the helper's own at the reference scale.
  const bool walking = !scale_stack_.empty();
  const double units = walking ? units_top_() : geom_units_per_point() * ref_scale_ratio();
  const double pixels = std::abs(walking ? scale_top_() : device_scale_x() * ref_scale_ratio());
  if (tile.is_empty() || !(std::isfinite(units) && units != 0) ||
      !(std::isfinite(pixels) && pixels > 0))
    return;
  std::shared_ptr<Cim_rasterizer::Flat::Image> image = tile_image_(marker, pixels);
  if (!image || !image->image)
    return;
  const std::shared_ptr<SkBitmap>& bitmap = image->image->sk_bitmap();
  if (!bitmap || bitmap->isNull() || bitmap->width() <= 0 || bitmap->height() <= 0)
    return;
  const Transformation_2D t = to_dev_transfo();
  auto shape = std::make_shared<Display_list::Shape>();
  if (!geometry_to_path(shape->m_path, mp, t))
    return;

  // Bitmap pixels to the tile's points (y up), the tile turned about the
  // geometry's origin and sized in geometry units, then to the device.
  const int bw = bitmap->width(), bh = bitmap->height();
  Transformation_2D m;
  m.xx = tile.get_width() / bw;
  m.xd = tile.xmin;
  m.yy = -tile.get_height() / bh;
  m.yd = tile.ymax;
  const double radians = angle * M_PI / 180.0;
  Transformation_2D turn;
  turn.xx = units * std::cos(radians);
  turn.xy = -units * std::sin(radians);
  turn.yx = units * std::sin(radians);
  turn.yy = units * std::cos(radians);
  m.multiply(turn);
  m.multiply(t);

  // The geometry's origin may lie millions of pixels away; the lattice
  // corner nearest the device's origin is found in double precision, so
  // the matrix the shader takes in floats holds small numbers only.
  const double ax = m.xx * bw, ay = m.yx * bw, bx = m.xy * bh, by = m.yy * bh;
  const double det = ax * by - bx * ay;
  if (!std::isfinite(det) || det == 0)
    return;
  const double p = std::floor((-m.xd * by + m.yd * bx) / det);
  const double q = std::floor((-ax * m.yd + ay * m.xd) / det);
  if (!std::isfinite(p) || !std::isfinite(q))
    return;
  const double dx = m.xd + p * ax + q * bx, dy = m.yd + p * ay + q * by;
  SkMatrix local;
  local.set(SkMatrix::kMScaleX, float(m.xx));
  local.set(SkMatrix::kMSkewX, float(m.xy));
  local.set(SkMatrix::kMTransX, float(dx));
  local.set(SkMatrix::kMSkewY, float(m.yx));
  local.set(SkMatrix::kMScaleY, float(m.yy));
  local.set(SkMatrix::kMTransY, float(dy));

  auto shader =
      SkShader::CreateBitmapShader(*bitmap, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
  if (!shader)
    return;
  shader->setLocalMatrix(local);
  auto style = std::make_shared<Display_list::Style>();
  // Pixels that land on pixels are copied; anything else is resampled.
  const bool whole = m.xy == 0 && m.yx == 0 && std::abs(m.xx - 1) < 1e-9 &&
                     std::abs(m.yy - 1) < 1e-9 && dx == std::floor(dx) && dy == std::floor(dy);
  style->m_paint.setFilterBitmap(!whole);
  style->m_paint.setShader(shader);
  fill_with_shader_(shape, style);
}

void Canvas_draw_helper::push_clip_path(const Geometry::Envelope_2D& envelope, double wrap_width)
{
  double xmin = envelope.xmin, xmax = envelope.xmax;
  if (wrap_width > 0) {
    const double h = wrap_width * 0.5;
    if (xmin < -h)
      xmin = -h;
    else if (xmax > h)
      xmax = h;
  }
  const int key = m_display_list ? m_drawing_level : 0;
  if (!(xmax > xmin && envelope.ymax > envelope.ymin)) {
    m_clip_stack[key].push_back(false);
    return;
  }
  const Transformation_2D t = to_dev_transfo();
  auto clip = std::make_shared<Display_list::Clip>();
  const Point_2D corners[4] = {
      {xmin, envelope.ymin}, {xmin, envelope.ymax}, {xmax, envelope.ymax}, {xmax, envelope.ymin}};
  for (int i = 0; i < 4; ++i) {
    const Point_2D p = t.transform(corners[i]);
    if (i == 0)
      clip->m_path.moveTo(float(p.x), float(p.y));
    else
      clip->m_path.lineTo(float(p.x), float(p.y));
  }
  clip->m_path.close();
  push_clip_(clip);
}

void Canvas_draw_helper::push_clip_path(const Geometry::Multi_path& mp)
{
  auto clip = std::make_shared<Display_list::Clip>();
  if (geometry_to_path(clip->m_path, mp, to_dev_transfo()))
    push_clip_(clip);
  else
    m_clip_stack[m_display_list ? m_drawing_level : 0].push_back(false);
}

void Canvas_draw_helper::push_clip_(const std::shared_ptr<Display_list::Clip>& clip)
{
  if (m_display_list) {
    m_clip_stack[m_drawing_level].push_back(true);
    add_(clip);
    return;
  }
  m_clip_stack[0].push_back(true);
  m_canvas->save(SkCanvas::kClip_SaveFlag);
  m_canvas->clipPath(clip->m_path, SkRegion::kIntersect_Op, false);
  if (SkCanvas* mask = highlight_canvas_()) {
    mask->save(SkCanvas::kClip_SaveFlag);
    mask->clipPath(clip->m_path, SkRegion::kIntersect_Op, false);
  }
}

void Canvas_draw_helper::pop_clip_path()
{
  const int key = m_display_list ? m_drawing_level : 0;
  auto it = m_clip_stack.find(key);
  if (it == m_clip_stack.end() || it->second.empty())
    return;
  const bool pushed = it->second.back();
  it->second.pop_back();
  if (!pushed)
    return;
  if (m_display_list) {
    add_(std::make_shared<Display_list::Clip>());
    return;
  }
  m_canvas->restore();
  if (SkCanvas* mask = highlight_canvas_())
    mask->restore();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
