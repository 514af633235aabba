// How each kind of layer of a layered symbol reaches the back end's
// primitives: fills (solid, hatch lines, gradients, tiled pictures and
// textures), strokes, markers with and without placements, texts and
// groups; and the default renderers for markers, textured fills and
// textured strokes. Numbers read from symbol files decide how much work a
// layer makes, so steps and angles are checked and counts are bounded.
#include "cim_rasterizer/symbol_draw_helper.h"

#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"
#include "cim_rasterizer/text_placement.h"
#include "cim_rasterizer/transformation_cursor.h"

#include "anchor_shift.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "hal/image_argb_32.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

constexpr double pi = 3.14159265358979323846;
// Vertices of the largest circle a simple marker is drawn with.
constexpr int max_circle_vertices = 1024;

using Geometry_ptr = std::shared_ptr<Geometry::Geometry>;

// Polygons as they are, envelopes as their rectangle; null otherwise.
Geometry_ptr as_area(const Geometry_ptr& g, bool any_multi_path)
{
  const int type = g->get_geometry_type();
  if (type == Geometry::Geometry::enum_envelope) {
    Envelope_2D e;
    g->query_envelope(e);
    auto polygon = std::make_shared<Geometry::Polygon>();
    // An empty envelope gives a polygon without paths, which the callers turn away with is_empty.
    if (!e.is_empty())
      polygon->add_envelope(e, true);
    return polygon;
  }
  // Strokes pass true and so accept open lines as well; fills do so only inside a vector marker.
  if (type == Geometry::Geometry::enum_polygon ||
      (any_multi_path && Geometry::Geometry::is_multi_path(type)))
    return g;
  return {};
}

// The shift comes after the scaling and is not scaled itself: scale 2 and dx 5 take x = 3 to 11.
Transformation_2D scale_and_shift(double scale, double dx, double dy)
{
  Transformation_2D t;
  t.set_scale(scale, scale);
  t.shift(dx, dy);
  return t;
}

// Scales the translation along with the rest, as if a scaling were applied after t.
void scale_all(Transformation_2D& t, double k)
{
  t.xx *= k;
  t.xy *= k;
  t.xd *= k;
  t.yx *= k;
  t.yy *= k;
  t.yd *= k;
}

// Splits a matrix into the scale, angle and offset that back ends take. The scale is the length of
// the first row, so the matrix is taken to scale evenly in both directions. The angle has the
// opposite sign to the matrix's turn: a counter-clockwise quarter turn (xx = 0, yx = 1) gives
// -pi/2.
Symbol_draw_helper::Placement placement_of(const Transformation_2D& p, const Point_2D& at)
{
  Symbol_draw_helper::Placement placement;
  placement.x = at.x;
  placement.y = at.y;
  placement.scale = std::sqrt(p.xx * p.xx + p.xy * p.xy);
  placement.angle = std::atan2(-p.yx, p.xx);
  placement.offset_x = p.xd;
  placement.offset_y = p.yd;
  return placement;
}

void append_utf8(unsigned code, std::string& out)
{
  // Surrogates and values past the last code point have no UTF-8 form and become U+FFFD. A
  // negative character index, cast to unsigned by the caller, ends up here too.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // For example 0x20AC gives the bytes E2 82 AC: its top 4 bits, the next 6 and the last 6.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

} // namespace

Envelope_2D Symbol_draw_helper::get_text_box(const std::string& text, const Font_info& font,
                                             const Text_info& info)
{
  Flat::Font_info flat_font{font.family_name, font.size, font.style};
  const Flat::Text_info flat_info = to_flat_text_info(info);
  return get_text_box(text, flat_font, flat_info);
}

void Symbol_draw_helper::draw_text(const std::string& text, const Font_info& font,
                                   const Text_info& info, const Placement& placement)
{
  Flat::Font_info flat_font{font.family_name, font.size, font.style};
  const Flat::Text_info flat_info = to_flat_text_info(info);
  draw_text(text, flat_font, flat_info, placement);
}

void Symbol_draw_helper::draw_fill_layer_(Fill_layer& layer, const Geometry_ptr& g)
{
  const Geometry_ptr area = as_area(g, vector_marker_depth_ > 0);
  if (!area || area->is_empty() || !layer.m_pattern)
    return;
  const auto& polygon = static_cast<const Geometry::Multi_path&>(*area);
  Pattern& pattern = *layer.m_pattern;
  switch (pattern.get_pattern_type()) {
  case Pattern::pattern_solid:
    // count_primitive_ charges one primitive to the layer's budget; false means that the budget is
    // spent and nothing more is drawn.
    if (count_primitive_())
      draw_solid_fill(polygon, static_cast<Solid_pattern&>(pattern).m_color);
    break;
  case Pattern::pattern_hatch: {
    const auto& hatch = static_cast<const Hatch_pattern&>(pattern);
    const std::shared_ptr<Symbol> line_symbol = hatch.line_symbol();
    if (!line_symbol)
      break;
    const std::shared_ptr<Geometry::Polyline> lines = build_hatch_polyline_(hatch, polygon);
    if (!lines)
      break;
    // The hatch lines cover the polygon's whole box, so the clip is what gives them its shape. It
    // is pushed after the early exits, and Pop takes it off even if drawing the line symbol
    // throws.
    push_clip_path(polygon);
    struct Pop {
      Symbol_draw_helper& h;
      ~Pop() { h.pop_clip_path(); }
    } const pop{*this};
    // The lines are drawn with a full symbol, so this re-enters the layer walk and a hatch line
    // can have effects and markers of its own.
    draw(line_symbol, lines);
    break;
  }
  case Pattern::pattern_gradient:
    if (count_primitive_())
      draw_solid_fill(polygon, Color_RGBA{0, 0, 0, 255});
    break;
  case Pattern::pattern_tiled: {
    const auto& tiled = static_cast<const Tiled_pattern&>(pattern);
    // A tiled picture is turned into a temporary picture marker, so that it shares the path of
    // textured fills. The marker's size is the tile's height; its width follows from the picture's
    // proportions and m_scale_x.
    auto marker = std::make_shared<Picture_marker>();
    marker->m_url = tiled.m_url;
    marker->m_color_substitutions = tiled.m_color_substitutions;
    marker->m_size = tiled.m_height;
    marker->m_scale_x = tiled.m_scale_x;
    draw_textured_fill(polygon, marker, tiled.m_rotation + symbol_angle_);
    break;
  }
  case Pattern::pattern_texture: {
    const auto& texture = static_cast<const Texture_pattern&>(pattern);
    if (texture.m_marker)
      draw_textured_fill(polygon, texture.m_marker, texture.m_angle + symbol_angle_);
    break;
  }
  default:
    break;
  }
}

// Works in axes turned by the hatch angle: b runs along the lines and a across them. The lines lie
// at whole multiples of the separation counted from the coordinate origin, not from the polygon,
// so neighbouring polygons with the same hatch line up. Null means that there is nothing to draw
// or that the numbers are out of bounds.
std::shared_ptr<Geometry::Polyline>
Symbol_draw_helper::build_hatch_polyline_(const Hatch_pattern& hatch,
                                          const Geometry::Multi_path& polygon) const
{
  const double units = units_top_();
  const double step = hatch.m_separation * units;
  const double s = std::abs(step);
  // A negative separation counts as its absolute value. Zero, NaN and infinity are refused because
  // the separation is divided by below.
  if (!std::isfinite(s) || s == 0)
    return {};
  Envelope_2D e;
  polygon.query_envelope(e);
  if (e.is_empty())
    return {};
  e.inflate(s / 2, s / 2);
  if (!std::isfinite(hatch.m_rotation))
    return {};
  // Lines at 190 and at 10 degrees are the same, so half a turn is enough. fmod keeps the sign of
  // its argument, hence the correction: -30 becomes 150.
  double rotation = std::fmod(hatch.m_rotation, 180.0);
  if (rotation < 0)
    rotation += 180.0;
  const double theta = rotation * pi / 180.0;
  const double c = std::cos(theta);
  const double n = std::sin(theta);
  double amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
  const Point_2D corners[4] = {
      {e.xmin, e.ymin}, {e.xmin, e.ymax}, {e.xmax, e.ymax}, {e.xmax, e.ymin}};
  for (const Point_2D& p : corners) {
    // At 0 degrees a is y and b is x, which gives horizontal lines; at 90 degrees a is -x and b is
    // y. The extremes over the four corners bound the box in the turned axes.
    const double a = c * p.y - n * p.x;
    const double b = n * p.y + c * p.x;
    amin = std::min(amin, a);
    amax = std::max(amax, a);
    bmin = std::min(bmin, b);
    bmax = std::max(bmax, b);
  }
  // Rounded down, not towards zero: a box on the negative side would
  // otherwise start its lines up to one and a half separations in.
  const double a0 = std::floor(amin / s) * s;
  // Only the part of the offset that lies across the lines can move them. At 0 degrees an offset_y
  // of 3 with one unit per point gives k = -3, and subtracting it raises each line by 3.
  const double k = units * (hatch.m_offset_x * n - hatch.m_offset_y * c);
  // A polygon from y = 2 to 28 with separation 10 is inflated to -3 to 33, so a0 is -10 and the
  // count is floor(4.8) + 1 = 5: lines at 0, 10, 20, 30 and 40.
  const double count = std::floor((amax - a0) / s + 0.5) + 1;
  // Tested while still a double: converting a NaN or a value too large for int is undefined, and a
  // tiny separation on a large polygon would otherwise ask for a huge number of lines.
  if (!std::isfinite(count) || !std::isfinite(k) ||
      count > static_cast<double>(max_primitives_per_layer))
    return {};
  auto lines = std::make_shared<Geometry::Polyline>();
  const int lines_count = static_cast<int>(count);
  for (int j = 1; j <= lines_count; ++j) {
    const double aj = a0 + j * s - k;
    // Turns (b, a) back to x and y, the inverse of the step over the corners.
    lines->start_path(c * bmin - n * aj, n * bmin + c * aj);
    lines->line_to(c * bmax - n * aj, n * bmax + c * aj);
  }
  return lines;
}

void Symbol_draw_helper::draw_stroke_layer_(Stroke_layer& layer, const Geometry_ptr& g)
{
  const Geometry_ptr path = as_area(g, true);
  if (!path || path->is_empty() || !layer.m_stroke)
    return;
  const auto& mp = static_cast<const Geometry::Multi_path&>(*path);
  const Stroke& stroke = *layer.m_stroke;
  // A marker takes the place of the line altogether, so the stroke's colour, cap, join and pattern
  // are not looked at.
  if (stroke.m_marker) {
    draw_textured_stroke(mp, stroke.m_marker);
    return;
  }
  Color_RGBA color;
  if (stroke_color_(stroke, color) && count_primitive_())
    draw_stroke(mp, stroke.m_width * scale_top_(), stroke.m_cap, stroke.m_join, color);
}

bool Symbol_draw_helper::stroke_color_(const Stroke& stroke, Color_RGBA& color)
{
  // The explicit pattern, not pattern(): that one fills a cache inside the
  // stroke, and strokes are drawn by several threads at once.
  color = stroke.color();
  if (const std::shared_ptr<Pattern>& pattern = stroke.explicit_pattern())
    if (!pattern->get_color(color))
      color = Color_RGBA{0, 0, 0, 255};
  // Fully transparent strokes and those without a positive width, NaN included, are not drawn and
  // cost no primitive.
  return color.a != 0 && stroke.m_width > 0;
}

// Tells whether a layer can be drawn from bare points: the back end must take them, and the stroke
// must be a visible plain line without a marker. Width and colour may be used only when it returns
// true.
bool Symbol_draw_helper::stroke_points_style_(const Stroke_layer& layer, double& width,
                                              Color_RGBA& color) const
{
  const Stroke* stroke = layer.m_stroke.get();
  if (!takes_stroke_points() || !stroke || stroke->m_marker || !stroke_color_(*stroke, color))
    return false;
  // A width that the back end refuses is refused at the first piece, as
  // one by one.
  width = stroke->m_width * scale_top_();
  // Tested again after scaling, since a positive width can still become zero or NaN.
  return width > 0;
}

// Draws a run's results one after another as a layer: the kept pieces wait
// until a path passed on whole, or the end, draws them together, in their
// order. They are a stretch of the run's contours until the primitive cap
// drops one; from then on they are copied out.
struct Symbol_draw_helper::Stroke_play {
  Symbol_draw_helper& helper;
  Stroke_layer& layer;
  double width;
  Color_RGBA color;
  const Stroke_points_run& run;
  // The kept contours not yet drawn nor copied, as pieces.ends indices.
  std::size_t first = 0, last = 0;

  // Must be called for each result in order, because a result's first contour is found from the
  // end of the one before.
  void take(std::size_t r)
  {
    const Stroke_points_run::Result& result = run.results[r];
    if (result.whole) {
      // What was kept so far has to be drawn before the whole path, or the drawing order would
      // change. A whole path adds no contours, so the kept stretch restarts, empty, at its end
      // index.
      flush();
      first = last = result.ends;
      helper.draw_stroke_layer_(layer, result.whole);
      return;
    }
    if (!helper.count_primitive_())
      return;
    const std::size_t begin = r == 0 ? 0 : run.results[r - 1].ends;
    // A gap means that the cap dropped the result before. With ends at 2, 5 and 6 and the second
    // result dropped, contours 0 and 1 are copied out and a new stretch starts at 5.
    if (begin != last) {
      copy_out();
      first = begin;
    }
    last = result.ends;
  }
  void flush()
  {
    Stroke_points& copied = helper.stroke_points_;
    const Stroke& stroke = *layer.m_stroke;
    // When the kept stretch is the whole buffer, it is drawn in place without a copy. During a
    // redraw the buffer already holds the later pieces, so a flush in the middle takes the copying
    // branch.
    if (copied.ends.empty() && first == 0 && last == run.pieces.ends.size()) {
      if (last > 0)
        helper.draw_stroke_points(run.pieces, width, stroke.m_cap, stroke.m_join, color);
    } else {
      copy_out();
      if (!copied.ends.empty())
        helper.draw_stroke_points(copied, width, stroke.m_cap, stroke.m_join, color);
    }
    copied.clear();
    first = last;
  }
  void copy_out()
  {
    if (first == last)
      return;
    const Stroke_points& from = run.pieces;
    Stroke_points& to = helper.stroke_points_;
    const std::size_t start = first == 0 ? 0 : from.ends[first - 1];
    // The ends are absolute point indices and have to be moved to their new place. The difference
    // may wrap below zero, but unsigned arithmetic brings it back: with 4 points present and a
    // start of 10, an end of 15 becomes 9.
    const std::size_t shift = to.points.size() - start;
    to.points.insert(to.points.end(), from.points.begin() + std::ptrdiff_t(start),
                     from.points.begin() + std::ptrdiff_t(from.ends[last - 1]));
    for (std::size_t i = first; i < last; ++i)
      to.ends.push_back(from.ends[i] + shift);
    first = last;
  }
};

bool Symbol_draw_helper::draw_stroke_points_(Stroke_layer& layer, Geometry::Geometry_cursor* cursor,
                                             double units)
{
  // Every piece of the cursor is a non-empty polyline, which
  // draw_stroke_layer_ would stroke with the layer's one colour and width.
  auto* source = dynamic_cast<Stroke_points_cursor*>(cursor);
  double width;
  Color_RGBA color;
  // Nothing has been taken from the cursor yet, so after false it can still be walked piece by
  // piece.
  if (!source || !stroke_points_style_(layer, width, color))
    return false;
  // The run stays in the helper after drawing, which lets redraw_stroke_points_ play it again; the
  // serial changes with each refill.
  Stroke_points_run& run = stroke_run_;
  run.pieces.clear();
  run.results.clear();
  run.units = units;
  ++run.serial;
  stroke_points_.clear();
  // Results are taken as they come: pieces before a path passed on whole
  // are drawn before it is, and before a later result can fail.
  Stroke_play play{*this, layer, width, color, run};
  std::shared_ptr<Geometry::Geometry> whole;
  while (source->next_points(run.pieces, whole)) {
    // The contour count is recorded right after the cursor has appended its points, so it marks
    // where this result ends. Moving whole out leaves it null for the next round.
    run.results.push_back({run.pieces.ends.size(), std::move(whole)});
    play.take(run.results.size() - 1);
  }
  play.flush();
  return true;
}

// Plays the results kept in stroke_run_ with another layer's style and without running the cursor
// again. The primitive budget is asked anew for each piece, so the cap may cut at a different
// place than before.
void Symbol_draw_helper::redraw_stroke_points_(Stroke_layer& layer, double width, Color_RGBA color)
{
  stroke_points_.clear();
  Stroke_play play{*this, layer, width, color, stroke_run_};
  for (std::size_t r = 0; r < stroke_run_.results.size(); ++r)
    play.take(r);
  play.flush();
}

// Turns the pieces back into one polyline for back ends that have just draw_stroke. Each end is
// one past a contour's last point: ends 3 and 7 give points 0 to 2 and 3 to 6.
void Symbol_draw_helper::draw_stroke_points(const Stroke_points& pieces, double width, Cap_type cap,
                                            Join_type join, Color_RGBA color)
{
  Geometry::Polyline line;
  std::size_t start = 0;
  for (const std::size_t end : pieces.ends) {
    line.add_path(pieces.points.data() + start, int(end - start), true);
    start = end;
  }
  draw_stroke(line, width, cap, join, color);
}

// Places the marker in one of three ways: by a text placement, directly on the points of the
// geometry, or along the results of a marker placement. Each of them asks the primitive budget
// before it draws a marker.
void Symbol_draw_helper::draw_marker_layer_(Marker_layer& layer, const Geometry_ptr& g)
{
  if (!layer.m_marker)
    return;
  const std::shared_ptr<Marker> marker = layer.m_marker;
  const double ratio = ref_scale_ratio_;
  // The reference scale ratio enlarges the marker at the top level alone; deeper down the
  // enclosing marker already carries it.
  const double e = graphic_stack_.size() == 1 ? ratio : 1.0;
  const double symbol_radians = symbol_angle_ * pi / 180.0;
  if (layer.m_text_placement) {
    const Envelope_2D extent = query_symbol_env_();
    const auto cursor = layer.m_text_placement->execute(g, extent, units_top_());
    Point_2D p;
    // -1 stands for no alignment given. A cursor may leave the values untouched, so they are set
    // back after each marker, or one placement's alignment would carry over to the next.
    int h = -1, v = -1;
    while (cursor) {
      const std::shared_ptr<Transformation_2D> t = cursor->next(p, h, v);
      if (!t || !count_primitive_())
        break;
      const Envelope_2D box = get_marker_layer_box_(layer);
      const Point_2D shift = anchor_shift(Anchored::marker, h, v, box);
      // The marker is first scaled, then moved so that the wanted point of its box lies on the
      // anchor, and then takes the placement's own transformation.
      Transformation_2D m = scale_and_shift(e, shift.x, shift.y);
      m.multiply(*t);
      draw_marker(marker, p, m);
      h = v = -1;
    }
    return;
  }
  const Point_2D o = get_align_offset_(layer.m_alignment.get());
  if (!layer.m_marker_placement) {
    Transformation_2D aligned;
    aligned.set_shift(o.x, o.y);
    multiply_with_internal_transfo_(aligned);
    scale_all(aligned, ratio);
    // Dividing by the ratio cancels the scaling that aligned brings in, so that it acts fully on
    // the offset but on the marker just once. With a ratio of 2 the alignment offset doubles in
    // any case, while the marker doubles at the top level and keeps its size when nested.
    Transformation_2D l = scale_and_shift(e / ratio, 0, 0);
    l.multiply(aligned);
    if (symbol_angle_ != 0)
      l.rotate(symbol_radians);
    const int type = g->get_geometry_type();
    if (type == Geometry::Geometry::enum_point) {
      if (count_primitive_())
        draw_marker(marker,
                    internal_stack_.empty() ? static_cast<const Geometry::Point&>(*g).get_xy()
                                            : origin_,
                    l);
    } else if (Geometry::Geometry::is_multi_vertex(type)) {
      const auto& points = static_cast<const Geometry::Multi_vertex_geometry&>(*g);
      for (int i = 0; i < points.get_point_count(); ++i) {
        if (!count_primitive_())
          break;
        draw_marker(marker, internal_stack_.empty() ? points.get_xy(i) : origin_, l);
      }
    }
    return;
  }
  const Marker_placement& placement = *layer.m_marker_placement;
  const auto placement_type = placement.get_type();
  // Markers that already turn with the line are not turned by the symbol's angle as well.
  const bool angle_to_line = placement_type == marker_placement_along_line &&
                             placement.get_as_boolean(Along_line_key::angle_to_line);
  const bool clip = (placement_type == marker_placement_inside_polygon ||
                     placement_type == marker_placement_109) &&
                    g->get_geometry_type() == Geometry::Geometry::enum_polygon;
  if (clip)
    push_clip_path(static_cast<const Geometry::Multi_path&>(*g));
  // Declared after the push, so that every way out below, a null cursor included, takes the clip
  // off again exactly when one was pushed.
  struct Pop {
    Symbol_draw_helper& h;
    bool clip;
    ~Pop()
    {
      if (clip)
        h.pop_clip_path();
    }
  } const pop{*this, clip};
  const auto cursor = placement.execute(g, units_top_());
  if (!cursor)
    return;
  const bool rotate = !angle_to_line && symbol_angle_ != 0;
  // Such a cursor hands out the position in p, in the geometry's units, and its matrix holds just
  // the local part in points. The loop further down has to take the position out of the matrix
  // itself.
  if (cursor->supports_world_anchor()) {
    Point_2D p;
    while (const std::shared_ptr<Transformation_2D> j = cursor->next(p)) {
      if (!count_primitive_())
        break;
      Transformation_2D aligned;
      aligned.set_shift(o.x, o.y);
      multiply_with_internal_transfo_(aligned);
      scale_all(aligned, ratio);
      Transformation_2D l = scale_and_shift(e / ratio, 0, 0);
      l.multiply(aligned);
      l.multiply(*j);
      if (rotate)
        l.rotate(symbol_radians);
      draw_marker(marker, internal_stack_.empty() ? p : origin_, l);
    }
    return;
  }
  while (const std::shared_ptr<Transformation_2D> j = cursor->next()) {
    if (!count_primitive_())
      break;
    Transformation_2D l = scale_and_shift(e, o.x, o.y);
    l.multiply(*j);
    multiply_with_internal_transfo_(l);
    if (rotate)
      l.rotate(symbol_radians);
    if (internal_stack_.empty()) {
      // The position is moved from the matrix into the anchor because draw_marker multiplies the
      // matrix by the units per point but adds the anchor as it is.
      const Point_2D q(l.xd, l.yd);
      l.xd = 0;
      l.yd = 0;
      draw_marker(marker, q, l);
    } else {
      draw_marker(marker, origin_, l);
    }
  }
}

void Symbol_draw_helper::draw_text_layer_(Text_layer& layer, const Geometry_ptr& g)
{
  if (!g || layer.m_text.empty())
    return;
  // Placement angles turn the opposite way to the layer's, hence the minus; the symbol's angle is
  // added in the same sense. Layer 30 and symbol 15 give -45 degrees in radians.
  double text_angle = -(layer.m_angle * pi / 180.0);
  if (symbol_angle_ != 0)
    text_angle -= symbol_angle_ * pi / 180.0;
  const double d = scale_top_();
  if (layer.m_text_placement) {
    Envelope_2D extent = query_symbol_env_();
    // A placement then gets a zero box at the origin instead of the bounds of an empty envelope.
    if (extent.is_empty())
      extent = Envelope_2D(0, 0, 0, 0);
    const auto cursor = layer.m_text_placement->execute(g, extent, units_top_());
    Point_2D p;
    int h = -1, v = -1;
    while (cursor) {
      const std::shared_ptr<Transformation_2D> t = cursor->next(p, h, v);
      if (!t || !count_primitive_())
        break;
      const Envelope_2D box = get_text_layer_box_(layer);
      Transformation_2D m;
      // The text is turned before it is shifted, so the layer's offsets keep their direction
      // whatever the text's angle. The scale comes last and thus also acts on the offsets and the
      // placement's shift.
      m.rotate(text_angle);
      const Point_2D shift = anchor_shift(Anchored::text, h, v, box);
      m.shift(layer.m_x_offset + shift.x, layer.m_y_offset + shift.y);
      m.multiply(*t);
      scale_all(m, d);
      draw_text(layer.m_text, layer.m_font, layer.m_text_info, placement_of(m, p));
      h = v = -1;
    }
    return;
  }
  Transformation_2D m;
  const Point_2D o = get_align_offset_(layer.m_alignment.get());
  m.set_shift(o.x, o.y);
  multiply_with_internal_transfo_(m);
  scale_all(m, d);
  // A text drawn straight on a point stands at that point; inside a
  // text-placed group it stands at the group's anchor.
  Point_2D at = origin_;
  if (internal_stack_.empty() && g->get_geometry_type() == Geometry::Geometry::enum_point)
    at = static_cast<const Geometry::Point&>(*g).get_xy();
  if (count_primitive_())
    draw_text(layer.m_text, layer.m_font, layer.m_text_info, placement_of(m, at));
}

// Draws the child layers on a dummy point at zero. Where they really land comes from the state set
// up here: origin_ and the internal transformation for a text-placed group, the alignment offset
// stack otherwise.
void Symbol_draw_helper::draw_group_layer_(Group_layer& layer, const Geometry_ptr& g)
{
  const auto centre = std::make_shared<Geometry::Point>(0.0, 0.0);
  if (layer.m_text_placement) {
    const Envelope_2D extent = query_symbol_env_();
    const auto cursor = layer.m_text_placement->execute(g, extent, units_top_());
    Point_2D p;
    int h = -1, v = -1;
    while (cursor) {
      const std::shared_ptr<Transformation_2D> t = cursor->next(p, h, v);
      if (!t || !count_primitive_())
        break;
      const Envelope_2D box = get_group_layer_box_(layer);
      const Point_2D shift = anchor_shift(Anchored::group, h, v, box);
      Transformation_2D m = scale_and_shift(1.0, shift.x, shift.y);
      m.multiply(*t);
      // Has to be set before the children are drawn: with the internal stack filled, marker and
      // text layers read their position from origin_.
      origin_ = p;
      push_internal_transfo_(m);
      for (std::size_t i = 0; i < layer.get_layer_count(); ++i)
        draw_layer_(layer.get_layer(i), centre);
      pop_internal_transfo_();
      h = v = -1;
    }
    return;
  }
  // The children find their group's offset on this stack, so it is pushed once round the whole
  // loop.
  align_offset_stack_.push_back(get_align_offset_(layer.m_alignment.get()));
  for (std::size_t i = 0; i < layer.get_layer_count(); ++i)
    draw_layer_(layer.get_layer(i), centre);
  align_offset_stack_.pop_back();
}

// Sets up the scale and transformation stacks for one marker, then draws it as a ready picture or
// as a shape. The anchor is used at the top level alone, where it becomes part of the world
// transformation; a nested marker is placed by its matrix.
void Symbol_draw_helper::draw_marker(const std::shared_ptr<Marker>& marker, const Point_2D& at,
                                     const Transformation_2D& transform)
{
  if (!marker)
    return;
  const bool top_level = graphic_stack_.size() == 1;
  // Puts the world transformation back to identity on every way out, the early return after a
  // picture included, so the next top-level marker does not build on this one's.
  struct World_reset {
    Symbol_draw_helper& h;
    bool top_level;
    ~World_reset()
    {
      if (top_level)
        h.world_transfo_.set_identity();
    }
  } const world_reset{*this, top_level};
  if (top_level) {
    const double units = geom_units_per_point_;
    Transformation_2D& w = world_transfo_;
    w.xx *= units;
    w.xy *= units;
    w.yx *= units;
    w.yy *= units;
    // Points become geometry units and are then moved to the anchor: with 10 units per point, an
    // anchor at 500 and a shift of 2 the result is 520.
    w.xd = at.x + units * w.xd;
    w.yd = at.y + units * w.yd;
  }
  // A ready picture is tried only at a ratio of 1. When the back end has none, the marker is drawn
  // as shapes below.
  if (ref_scale_ratio_ == 1.0 && !m_images_disabled) {
    if (const std::shared_ptr<Flat::Image> image = get_marker_image(marker)) {
      Placement placement = placement_of(transform, Point_2D(0, 0));
      placement.angle += device_rotation_radians();
      draw_image(image, placement);
      return;
    }
  }
  // The depths are noted before anything is pushed. Cutting the stacks back to them undoes
  // whatever a nested draw left, also when it returns early or throws.
  const std::size_t units_depth = units_stack_.size();
  const std::size_t scale_depth = scale_stack_.size();
  const std::size_t transform_depth = transforms_.size();
  struct Pop {
    Symbol_draw_helper& h;
    std::size_t units, scales, transforms;
    ~Pop()
    {
      h.units_stack_.resize(units);
      h.scale_stack_.resize(scales);
      h.transforms_.resize(transforms);
    }
  } const pop{*this, units_depth, scale_depth, transform_depth};
  // Coordinates inside a marker are in points already, so one unit is one point.
  units_stack_.push_back(1.0);
  push_transfo_(transform);
  // The length of the first row is the matrix's scale. At the top level it includes the reference
  // scale ratio, which is divided out so that it does not enter the stroke scale from here.
  double t = std::sqrt(transform.xx * transform.xx + transform.xy * transform.xy);
  if (top_level)
    t /= ref_scale_ratio_;
  double scale = scale_top_();
  // Line widths follow the marker's size only when the marker asks for it: an outer scale of 1, a
  // matrix scale of 2 and a resize factor of 1.5 give 3. Otherwise the outer scale is passed on.
  if (marker->m_scale_strokes_and_fills)
    scale *= t * marker->get_resize_factor();
  scale_stack_.push_back(scale);
  draw_marker_shape_(*marker, transform);
}

void Symbol_draw_helper::draw_marker_shape_(const Marker& marker,
                                            const Transformation_2D& transform)
{
  double r = marker.m_rotation * pi / 180.0;
  if (marker.m_rotate_clockwise)
    r = -r;
  if (!std::isfinite(r))
    r = 0;
  switch (marker.get_marker_type()) {
  case Marker::marker_simple: {
    const auto& simple = static_cast<const Simple_marker&>(marker);
    // A simple marker becomes a temporary symbol, fill first and outline on top, and goes through
    // the ordinary layer walk.
    auto symbol = std::make_shared<Symbol>();
    if (simple.m_fill_color.a != 0)
      symbol->add_layer(
          std::make_shared<Fill_layer>(std::make_shared<Solid_pattern>(simple.m_fill_color)));
    if (simple.m_outline_width > 0 && simple.m_outline_color.a != 0) {
      auto stroke = std::make_shared<Stroke_layer>();
      stroke->m_stroke = std::make_shared<Stroke>(simple.m_outline_width, simple.m_outline_color,
                                                  Cap_type::Butt, Join_type::Miter);
      symbol->add_layer(stroke);
    }
    const double size = simple.m_size;
    if (!std::isfinite(size))
      return;
    const double h = size / 2;
    auto polygon = std::make_shared<Geometry::Polygon>();
    if (simple.m_type == Simple_marker::square) {
      polygon->start_path(-h, -h);
      polygon->line_to(-h, h);
      polygon->line_to(h, h);
      polygon->line_to(h, -h);
    } else {
      int n = 4;
      double phi = pi / 2;
      if (size > 0.4) {
        // Chosen so that no chord strays more than 0.1 from the circle: radius * (1 - cos(phi /
        // 2)) = 0.1. Size 10 gives acos(0.98) = 0.2003, phi = 0.4007 and 16 vertices. Sizes up to
        // 0.4 keep the four-cornered form, where acos would leave its range as the size nears
        // zero.
        phi = 2 * std::acos(1 - 0.2 / size);
        const double count = std::floor(2 * pi / phi + 0.5);
        // For a huge size phi tends to zero and the count to infinity, so the cap is tested before
        // the conversion to int.
        n = count > max_circle_vertices || !std::isfinite(count) ? max_circle_vertices
                                                                 : static_cast<int>(count);
        // Worked out again from the rounded count, so that the steps are equal and the last side
        // closes like the others.
        phi = 2 * pi / n;
      }
      polygon->start_path(h, 0);
      for (int i = 1; i < n; ++i)
        polygon->line_to(h * std::cos(i * phi), -h * std::sin(i * phi));
    }
    if (r != 0) {
      Transformation_2D rotation;
      rotation.rotate(r);
      push_transfo_(rotation);
    }
    draw(symbol, polygon);
    if (r != 0)
      pop_transfo_();
    return;
  }
  case Marker::marker_vector: {
    const auto& vector = static_cast<const Vector_marker&>(marker);
    // Ends the recursion for markers whose graphics hold further vector markers. The same counter,
    // raised below, makes draw_fill_layer_ accept open paths.
    if (vector_marker_depth_ >= max_symbol_depth)
      return;
    const double f = vector.get_resize_factor();
    Transformation_2D m;
    m.set_scale(f, f);
    if (!vector.m_frame.is_empty()) {
      Envelope_2D frame = vector.m_frame;
      frame.scale(f);
      Point_2D anchor = vector.anchor_point();
      if (std::isnan(anchor.x) || std::isnan(anchor.y))
        anchor = Point_2D(0, 0);
      // Brings the anchor to the origin. A frame from 0 to 10 with a resize factor of 2 runs from
      // 0 to 20, so with a zero anchor the shift is -10. The rotation that follows therefore turns
      // the marker about its anchor, and the offset added last is not turned.
      m.shift(-((frame.xmin + frame.xmax) / 2 + anchor.x),
              -((frame.ymin + frame.ymax) / 2 + anchor.y));
    }
    if (r != 0)
      m.rotate(r);
    m.shift(vector.m_offset_x, vector.m_offset_y);
    push_transfo_(m);
    ++vector_marker_depth_;
    for (std::size_t i = 0; i < vector.get_graphic_count(); ++i)
      draw(vector.get_graphic_symbol(i), vector.get_graphic_geometry(i));
    --vector_marker_depth_;
    pop_transfo_();
    return;
  }
  case Marker::marker_character: {
    const auto& character = static_cast<const Character_marker&>(marker);
    std::string text;
    append_utf8(static_cast<unsigned>(character.m_character_index), text);
    Font_info font;
    font.family_name = character.m_font_family_name;
    font.size = static_cast<float>(character.m_size);
    font.style = Font_info::default_style;
    Text_info info;
    info.horizontal_alignment = Text_info::left;
    info.vertical_alignment = Text_info::top;
    info.color = color_from_fill_symbol(character.m_symbol);
    Color_RGBA outline{};
    double outline_width = 0;
    if (outline_info_from_fill_symbol(character.m_symbol, outline, outline_width)) {
      info.outline_color = outline;
      info.outline_width = static_cast<float>(outline_width);
    }
    // The stack cannot be empty here, since draw_marker pushes a transformation first. The angle
    // is negated below because placements count it the other way, as in placement_of.
    const Transformation_2D& top = transforms_.back();
    const double a = std::atan2(top.yx, top.xx);
    const Envelope_2D box = get_text_box(text, font, info);
    Transformation_2D shift;
    if (!box.is_empty())
      shift.set_shift(box.ymin / 2, -box.ymin / 2);
    push_transfo_(shift);
    Placement placement;
    placement.angle = -a;
    placement.offset_x = character.m_offset_x;
    placement.offset_y = character.m_offset_y;
    if (count_primitive_())
      draw_text(text, font, info, placement);
    pop_transfo_();
    return;
  }
  case Marker::marker_picture: {
    const auto& picture = static_cast<const Picture_marker&>(marker);
    const std::shared_ptr<HAL::Image_ARGB_32>& data = picture.get_image_data();
    double aspect = 1.0;
    // Without data, or with a height of zero, the picture counts as square. A 200 by 100 picture
    // of size 10 with m_scale_x 1 comes out 20 wide and 10 high.
    if (data && data->height() > 0)
      aspect = static_cast<double>(data->width()) / data->height();
    auto image = std::make_shared<Flat::Image>();
    image->image = data;
    image->height = picture.m_size;
    image->width = picture.m_size * aspect * picture.m_scale_x;
    image->in_points = true;
    Transformation_2D p;
    if (r != 0)
      p.rotate(r);
    p.shift(picture.m_offset_x, picture.m_offset_y);
    // The marker's own rotation and offset come before the transformation it is drawn with, so an
    // outer scale or turn acts on the offset as well.
    p.multiply(transform);
    Placement placement = placement_of(p, Point_2D(0, 0));
    placement.angle += device_rotation_radians();
    if (count_primitive_())
      draw_image(image, placement);
    return;
  }
  default:
    return;
  }
}

// Lays the tiles out in device space, where the grid is parallel to the axes, and takes each
// position back to the geometry's units for draw_marker. The clip cuts the grid to the polygon.
void Symbol_draw_helper::draw_textured_fill(const Geometry::Multi_path& polygon,
                                            const std::shared_ptr<Marker>& marker, double /*angle*/)
{
  if (!marker)
    return;
  const Transformation_2D to_dev = to_dev_transfo();
  Envelope_2D area;
  polygon.query_envelope(area);
  to_dev.transform(area);
  Envelope_2D tile = marker->get_envelope();
  if (area.is_empty() || tile.is_empty())
    return;
  const double k = std::abs(device_scale_x_);
  const double width = (tile.xmax - tile.xmin) * k;
  const double height = (tile.ymax - tile.ymin) * k;
  // Written as a negated test so that a NaN size is refused too, before it is used as a divisor.
  if (!(width > 0) || !(height > 0))
    return;
  const double nx = std::floor((area.xmax - area.xmin) / width);
  const double ny = std::floor((area.ymax - area.ymin) / height);
  // The whole grid is checked before the first tile: an area 95 wide with tiles 20 wide has nx = 4
  // and five columns, since both loops include their upper bound.
  if (!std::isfinite(nx) || !std::isfinite(ny) ||
      (nx + 1) * (ny + 1) > static_cast<double>(max_primitives_per_layer))
    return;
  Transformation_2D back = to_dev;
  back.invert();
  push_clip_path(polygon);
  struct Pop {
    Symbol_draw_helper& h;
    ~Pop() { h.pop_clip_path(); }
  } const pop{*this};
  for (int i = 0; i <= static_cast<int>(ny); ++i)
    for (int j = 0; j <= static_cast<int>(nx); ++j) {
      if (!count_primitive_())
        return;
      // Taking off the tile's own lower corner puts its edge, not its anchor, on the edge of the
      // area: a tile from -5 to 5 at k = 2 is anchored 10 inside it.
      const Point_2D at = back.transform(
          Point_2D(area.xmin - tile.xmin * k + j * width, area.ymin - tile.ymin * k + i * height));
      draw_marker(marker, at, Transformation_2D());
    }
}

// Repeats the marker along the path by building a temporary marker layer with a placement along
// the line, so the stroke shares draw_marker_layer_ and its primitive budget.
void Symbol_draw_helper::draw_textured_stroke(const Geometry::Multi_path& path,
                                              const std::shared_ptr<Marker>& marker)
{
  if (!marker)
    return;
  const Envelope_2D tile = marker->get_envelope();
  if (tile.is_empty())
    return;
  auto placement = std::make_shared<Marker_placement>();
  placement->set_type(marker_placement_along_line);
  // The step equals the tile's width, so that neighbouring tiles meet end to end.
  placement->set_as_double_array(Along_line_key::placement_template, {tile.xmax - tile.xmin});
  placement->set_as_integer(Along_line_key::endings, 0);
  placement->set_as_boolean(Along_line_key::angle_to_line, true);
  placement->set_as_double(Along_line_key::offset_along_line, 0);
  placement->set_as_double(Along_line_key::custom_ending_offset, 0);
  Marker_layer layer;
  layer.m_marker = marker;
  layer.m_marker_placement = placement;
  // draw_marker_layer_ needs a shared geometry, while the path is a plain reference that may
  // belong to anyone, so it is copied as its concrete class. Other types draw nothing.
  Geometry_ptr copy;
  if (path.get_geometry_type() == Geometry::Geometry::enum_polygon)
    copy = std::make_shared<Geometry::Polygon>(static_cast<const Geometry::Polygon&>(path));
  else if (path.get_geometry_type() == Geometry::Geometry::enum_polyline)
    copy = std::make_shared<Geometry::Polyline>(static_cast<const Geometry::Polyline&>(path));
  else
    return;
  draw_marker_layer_(layer, copy);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
