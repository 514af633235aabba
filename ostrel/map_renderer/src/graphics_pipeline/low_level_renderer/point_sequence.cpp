// Quads of point and text sequences, and the nearest-optimizable bookkeeping:
// the bit is cleared as soon as a quad is added at an angle that is not a
// multiple of 90 degrees, and worked out again from the quads whenever they
// are turned or scaled.
#include "graphics_pipeline/low_level_renderer/point_sequence.h"

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "geometry/angle_utils.h"
#include "common/shared_block_pool.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {
bool is_right_angle(double degrees)
{
  return std::fabs(std::fmod(degrees, 90.0)) < 0.01;
}

// For directions measured from single-precision corners, which land on
// either side of a multiple of 90 degrees.
bool is_near_right_angle(double degrees)
{
  const double rest = std::fmod(std::fabs(degrees), 90.0);
  return rest < 0.01 || 90.0 - rest < 0.01;
}
} // namespace

std::shared_ptr<Point_sequence> Point_sequence::create(std::shared_ptr<Texture_mosaic> mosaic,
                                                       const Point_2D& local_origin,
                                                       double world_width,
                                                       const Sequence_z_order& z_order,
                                                       const Cim_rasterizer::Color_RGBA& color,
                                                       std::uint32_t id, unsigned glyph_count)
{
  return std::make_shared<Point_sequence>(Private_key{}, std::move(mosaic), local_origin,
                                          world_width, z_order, color, id, glyph_count);
}

Point_sequence::Point_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                               const Point_2D& local_origin, double world_width,
                               const Sequence_z_order& z_order,
                               const Cim_rasterizer::Color_RGBA& color, std::uint32_t id,
                               unsigned glyph_count, Shared_room* room)
    : Sequence(std::move(mosaic), local_origin, world_width, z_order, color, id, 4 * glyph_count,
               room)
{
  flags_.store(flags_.load(std::memory_order_relaxed) | flag_nearest_optimizable_,
               std::memory_order_relaxed);
}

Point_sequence::~Point_sequence() = default;

bool Point_sequence::nearest_optimizable() const
{
  const std::uint32_t flags = flags_.load();
  return (flags & flag_orientation_mode_) == 0 && (flags & flag_nearest_optimizable_) != 0;
}

void Point_sequence::begin_quad_(const Texture_glyph& glyph, bool first, double degrees, double& c,
                                 double& s)
{
  if (degrees != 0.0 && (flags_.load() & flag_nearest_optimizable_) != 0 &&
      !is_right_angle(degrees))
    flags_.fetch_and(~flag_nearest_optimizable_);
  if (first) {
    const Texture_glyph::Bounds& b = glyph.bounds();
    glyph_height_squared_ = (b.top - b.bottom) * (b.top - b.bottom);
  }
  if (degrees != 0.0) {
    double angle = Geometry::Angle_utils::convert_to_360_range(degrees);
    if (angle > 180.0)
      angle -= 360.0;
    const double radians = angle * 0.017453292519943295;
    c = std::cos(radians);
    s = std::sin(radians);
  }
}

void Point_sequence::glyph_corners_(const Texture_glyph& glyph, bool first, const Point_2D& at,
                                    const Point_2D& offset, double degrees,
                                    const Point_2D& rotation_center, float (&corners)[4][6])
{
  double c = 1.0, s = 0.0;
  begin_quad_(glyph, first, degrees, c, s);
  const Texture_glyph::Bounds& b = glyph.bounds();
  const double cx = rotation_center.x, cy = rotation_center.y;
  auto corner = [&](double x, double y) {
    x += offset.x;
    y += offset.y;
    return Point_2D(cx + c * (x - cx) + s * (y - cy), cy - s * (x - cx) + c * (y - cy));
  };
  const Texture_glyph::Tex_coords& t = glyph.tex_coords();
  // Each corner goes straight into its vertex floats (map position, screen
  // offset, texture point), narrowed from the same doubles as a quad of
  // relative vertices would be: a text writes several quads a label.
  const auto map_x = static_cast<float>(at.x), map_y = static_cast<float>(at.y);
  const auto put = [&](float* out, double x, double y, float u, float v) {
    const Point_2D p = corner(x, y);
    out[0] = map_x;
    out[1] = map_y;
    out[2] = static_cast<float>(p.x);
    out[3] = static_cast<float>(p.y);
    out[4] = u;
    out[5] = v;
  };
  put(corners[0], b.left, b.top, t.u_left, t.v_top);
  put(corners[1], b.left, b.bottom, t.u_left, t.v_bottom);
  put(corners[2], b.right, b.bottom, t.u_right, t.v_bottom);
  put(corners[3], b.right, b.top, t.u_right, t.v_top);
}

namespace {
#if defined(__SSE2__)
// A glyph quad's vertices from its corners' screen offsets (`left`: left
// top then left bottom, x and y each; `right` likewise), its map place
// twice in `map`, its texture edges in `uv` (left, right, bottom, top) and
// its colour and id words twice in `tail`: four vertices, or six without
// an index buffer (corners 0 1 3, then 3 and 1 again, then 2).
__attribute__((always_inline)) inline void store_quad_vertices(std::uint32_t* out, __m128 map,
                                                               __m128 left, __m128 right, __m128 uv,
                                                               __m128 tail, bool indexed)
{
  constexpr std::size_t n = Sequence_vertex_list::vertex_size_in_uints;
  const auto put = [](std::uint32_t* v, __m128 front, __m128 back) {
    _mm_storeu_ps(reinterpret_cast<float*>(v), front);
    _mm_storeu_ps(reinterpret_cast<float*>(v + 4), back);
  };
  const __m128 top_left = _mm_movelh_ps(map, left);
  const __m128 top_left_uv = _mm_shuffle_ps(uv, tail, _MM_SHUFFLE(1, 0, 3, 0));
  const __m128 bottom_left = _mm_shuffle_ps(map, left, _MM_SHUFFLE(3, 2, 1, 0));
  const __m128 bottom_left_uv = _mm_shuffle_ps(uv, tail, _MM_SHUFFLE(1, 0, 2, 0));
  const __m128 top_right = _mm_movelh_ps(map, right);
  const __m128 top_right_uv = _mm_shuffle_ps(uv, tail, _MM_SHUFFLE(1, 0, 3, 1));
  const __m128 bottom_right = _mm_shuffle_ps(map, right, _MM_SHUFFLE(3, 2, 1, 0));
  const __m128 bottom_right_uv = _mm_shuffle_ps(uv, tail, _MM_SHUFFLE(1, 0, 2, 1));
  put(out, top_left, top_left_uv);
  put(out + n, bottom_left, bottom_left_uv);
  put(out + 2 * n, top_right, top_right_uv);
  if (indexed) {
    put(out + 3 * n, bottom_right, bottom_right_uv);
    return;
  }
  put(out + 3 * n, top_right, top_right_uv);
  put(out + 4 * n, bottom_left, bottom_left_uv);
  put(out + 5 * n, bottom_right, bottom_right_uv);
}
#endif

// One glyph's quad of add_glyphs, its vertices written straight into the
// list's words at `out` (four, or six without an index buffer), each with
// its colour and id words; `c` and `s` are the cosine and sine of its turn
// about `offset` (1 and 0 unturned). The corners are glyph_corners_'s, sum
// for sum in the same order: a text writes several quads a label, and the
// arithmetic of its four corners takes two edges' worth of steps, not four
// corners' worth. Only for a finite turn, offset and bounds, whose corners
// are either numbers or the one NaN an invalid step makes, whichever order
// its operands come in (two NaNs met in one sum could come out either).
inline void write_glyph_quad(const Texture_glyph& glyph, float map_x, float map_y,
                             const Point_2D& offset, double c, double s, bool indexed,
                             std::uint32_t color, std::uint32_t id, std::uint32_t* out)
{
  const Texture_glyph::Bounds& b = glyph.bounds();
  const Texture_glyph::Tex_coords& t = glyph.tex_coords();
#if defined(__SSE2__)
  const __m128d cx = _mm_set1_pd(offset.x), cy = _mm_set1_pd(offset.y);
  const __m128d cc = _mm_set1_pd(c), ss = _mm_set1_pd(s);
  // The left and right edges' x, the top and bottom edges' y, less the
  // centre of the turn.
  const __m128d dx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(b.right, b.left), cx), cx);
  const __m128d dy = _mm_sub_pd(_mm_add_pd(_mm_set_pd(b.bottom, b.top), cy), cy);
  const __m128d x_part = _mm_add_pd(cx, _mm_mul_pd(cc, dx));
  const __m128d y_part = _mm_sub_pd(cy, _mm_mul_pd(ss, dx));
  const __m128d x_rest = _mm_mul_pd(ss, dy), y_rest = _mm_mul_pd(cc, dy);
  // Each edge's corners, top then bottom.
  const __m128 xs =
      _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(_mm_unpacklo_pd(x_part, x_part), x_rest)),
                    _mm_cvtpd_ps(_mm_add_pd(_mm_unpackhi_pd(x_part, x_part), x_rest)));
  const __m128 ys =
      _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(_mm_unpacklo_pd(y_part, y_part), y_rest)),
                    _mm_cvtpd_ps(_mm_add_pd(_mm_unpackhi_pd(y_part, y_part), y_rest)));
  const __m128 left = _mm_unpacklo_ps(xs, ys), right = _mm_unpackhi_ps(xs, ys);
  const __m128 map = _mm_setr_ps(map_x, map_y, map_x, map_y);
  const __m128 uv = _mm_setr_ps(t.u_left, t.u_right, t.v_bottom, t.v_top);
  const int color_bits = static_cast<int>(color), id_bits = static_cast<int>(id);
  const __m128 tail = _mm_castsi128_ps(_mm_setr_epi32(color_bits, id_bits, color_bits, id_bits));
  store_quad_vertices(out, map, left, right, uv, tail, indexed);
#else
  constexpr std::size_t n = Sequence_vertex_list::vertex_size_in_uints;
  const double cx = offset.x, cy = offset.y;
  auto corner = [&](double x, double y) {
    x += offset.x;
    y += offset.y;
    return Point_2D(cx + c * (x - cx) + s * (y - cy), cy - s * (x - cx) + c * (y - cy));
  };
  const auto put = [&](std::uint32_t* v, double x, double y, float u, float w) {
    const Point_2D p = corner(x, y);
    const float words[6] = {map_x, map_y, static_cast<float>(p.x), static_cast<float>(p.y), u, w};
    std::memcpy(v, words, sizeof words);
    v[6] = color;
    v[7] = id;
  };
  put(out, b.left, b.top, t.u_left, t.v_top);
  put(out + n, b.left, b.bottom, t.u_left, t.v_bottom);
  put(out + 2 * n, b.right, b.top, t.u_right, t.v_top);
  if (indexed) {
    put(out + 3 * n, b.right, b.bottom, t.u_right, t.v_bottom);
    return;
  }
  std::memcpy(out + 3 * n, out + 2 * n, n * sizeof(std::uint32_t));
  std::memcpy(out + 4 * n, out + n, n * sizeof(std::uint32_t));
  put(out + 5 * n, b.right, b.bottom, t.u_right, t.v_bottom);
#endif
}

#if defined(__SSE2__)
// write_glyph_quad's words for an unturned quad (cosine 1, sine 0) whose
// offset and edges are numbers. Then each corner's x is offset.x + dx and
// its y offset.y + dy, bit for bit, where dx and dy are an edge added to
// the offset and the offset taken away again: an edge is a float, far
// below half a step of the largest double, so dx and dy are numbers and
// the terms the turn would add are zeros (the sine times them); neither
// dx nor offset.x + dx can be -0, so adding a zero of either sign changes
// nothing; in y, offset.y less a zero is offset.y unless offset.y is a
// zero, and then its sum with dy (never -0) is dy or +0 either way. So the
// left and right edges give every corner's x and the top and bottom ones
// every corner's y.
inline void write_unturned_glyph_quad(const Texture_glyph& glyph, __m128 map, __m128 tail,
                                      const Point_2D& offset, bool indexed, std::uint32_t* out)
{
  const Texture_glyph::Bounds& b = glyph.bounds();
  const Texture_glyph::Tex_coords& t = glyph.tex_coords();
  const __m128d cx = _mm_set1_pd(offset.x), cy = _mm_set1_pd(offset.y);
  const __m128d dx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(b.right, b.left), cx), cx);
  const __m128d dy = _mm_sub_pd(_mm_add_pd(_mm_set_pd(b.bottom, b.top), cy), cy);
  // x of the left and right edges, then y of the top and bottom ones.
  const __m128 xy =
      _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(cx, dx)), _mm_cvtpd_ps(_mm_add_pd(cy, dy)));
  // The corners' screen offsets: left top, left bottom, right top, right
  // bottom.
  const __m128 left = _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 0, 2, 0));
  const __m128 right = _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 1, 2, 1));
  const __m128 uv = _mm_setr_ps(t.u_left, t.u_right, t.v_bottom, t.v_top);
  store_quad_vertices(out, map, left, right, uv, tail, indexed);
}
#endif
} // namespace

void Point_sequence::add_glyph(const std::shared_ptr<Texture_glyph>& glyph,
                               const Point_2D& position, const Point_2D& offset,
                               const Cim_rasterizer::Color_RGBA& color, double degrees,
                               const Point_2D& rotation_center)
{
  if (!glyph)
    return;
  float corners[4][6];
  glyph_corners_(*glyph, vertices().empty(), normalize_relative_(position), offset, degrees,
                 rotation_center, corners);
  check_open_for_building_();
  vertices_for_building_().append_quad(corners, color_word(color), id());
}

void Point_sequence::add_glyphs(const Glyph_quad* quads, std::size_t count,
                                const Point_2D& position, const Cim_rasterizer::Color_RGBA& color)
{
  const Point_2D at = normalize_relative_(position);
  const std::uint32_t word = color_word(color);
  bool first = vertices().empty();
  if (__builtin_expect(!in_buffer(), 1)) {
    // One look over the quads: how many have a glyph, whether any is turned,
    // and whether every offset and glyph edge is a number. Nearly every text
    // is unturned and finite; its quads then take no check of their own.
    std::size_t quad_count = 0;
    bool turned = false;
    const Texture_glyph* lead = nullptr;
#if defined(__SSE2__)
    static_assert(sizeof(Texture_glyph::Bounds) == 4 * sizeof(float), "edges read as one");
    static_assert(sizeof(Point_2D) == 2 * sizeof(double), "an offset read as one");
    // x - x is 0 for a finite x and a NaN otherwise, which stays in a sum.
    __m128 edges = _mm_setzero_ps();
    __m128d offsets = _mm_setzero_pd();
    for (std::size_t q = 0; q < count; ++q) {
      const Texture_glyph* glyph = quads[q].glyph;
      if (!glyph)
        continue;
      lead = quad_count++ == 0 ? glyph : lead;
      const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(&glyph->bounds()));
      const __m128d o = _mm_loadu_pd(reinterpret_cast<const double*>(&quads[q].offset));
      edges = _mm_add_ps(edges, _mm_sub_ps(b, b));
      offsets = _mm_add_pd(offsets, _mm_sub_pd(o, o));
      turned |= quads[q].degrees != 0.0;
    }
    const bool finite = _mm_movemask_ps(_mm_cmpeq_ps(edges, _mm_setzero_ps())) == 0xF &&
                        _mm_movemask_pd(_mm_cmpeq_pd(offsets, _mm_setzero_pd())) == 0x3;
#else
    bool finite = true;
    for (std::size_t q = 0; q < count; ++q) {
      const Texture_glyph* glyph = quads[q].glyph;
      if (!glyph)
        continue;
      lead = quad_count++ == 0 ? glyph : lead;
      const Texture_glyph::Bounds& b = glyph->bounds();
      finite = finite && std::isfinite(quads[q].offset.x) && std::isfinite(quads[q].offset.y) &&
               std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) &&
               std::isfinite(b.bottom);
      turned |= quads[q].degrees != 0.0;
    }
#endif
    if (quad_count == 0)
      return;
    // Room for every quad at once, each written where it stays.
    Sequence_vertex_list& list = vertices_for_building_();
    const bool indexed = list.use_index_buffer();
    const std::size_t quad_words = (indexed ? 4 : 6) * Sequence_vertex_list::vertex_size_in_uints;
    std::uint32_t* out = list.extend_quads(quad_count);
    const auto map_x = static_cast<float>(at.x), map_y = static_cast<float>(at.y);
    const std::uint32_t sequence_id = id();
    if (__builtin_expect(finite && !turned, 1)) {
      // Unturned quads keep the nearest bit; the first of the sequence
      // gives its height.
      if (first) {
        const Texture_glyph::Bounds& b = lead->bounds();
        glyph_height_squared_ = (b.top - b.bottom) * (b.top - b.bottom);
      }
#if defined(__SSE2__)
      const __m128 map = _mm_setr_ps(map_x, map_y, map_x, map_y);
      const int color_bits = static_cast<int>(word), id_bits = static_cast<int>(sequence_id);
      const __m128 tail =
          _mm_castsi128_ps(_mm_setr_epi32(color_bits, id_bits, color_bits, id_bits));
      for (std::size_t q = 0; q < count; ++q) {
        if (!quads[q].glyph)
          continue;
        write_unturned_glyph_quad(*quads[q].glyph, map, tail, quads[q].offset, indexed, out);
        out += quad_words;
      }
#else
      for (std::size_t q = 0; q < count; ++q) {
        if (!quads[q].glyph)
          continue;
        write_glyph_quad(*quads[q].glyph, map_x, map_y, quads[q].offset, 1.0, 0.0, indexed, word,
                         sequence_id, out);
        out += quad_words;
      }
#endif
      note_fade_words_();
      return;
    }
    for (std::size_t q = 0; q < count; ++q) {
      if (!quads[q].glyph)
        continue;
      // A turn, offset or glyph edge that is not a number takes the staged
      // corners: the NaN they give has the sign and payload of add_glyph's
      // arithmetic, which the words written in place would not keep.
      const Texture_glyph::Bounds& bounds = quads[q].glyph->bounds();
      if (std::isfinite(quads[q].degrees) && std::isfinite(quads[q].offset.x) &&
          std::isfinite(quads[q].offset.y) && std::isfinite(bounds.left) &&
          std::isfinite(bounds.right) && std::isfinite(bounds.top) &&
          std::isfinite(bounds.bottom)) {
        double c = 1.0, s = 0.0;
        // An unturned quad after the first has no bookkeeping to make.
        if (first || quads[q].degrees != 0.0)
          begin_quad_(*quads[q].glyph, first, quads[q].degrees, c, s);
        write_glyph_quad(*quads[q].glyph, map_x, map_y, quads[q].offset, c, s, indexed, word,
                         sequence_id, out);
      } else {
        float corners[4][6];
        glyph_corners_(*quads[q].glyph, first, at, quads[q].offset, quads[q].degrees,
                       quads[q].offset, corners);
        Sequence_vertex_list::write_quad(out, corners, indexed, word, id());
      }
      first = false;
      out += quad_words;
    }
    note_fade_words_();
    return;
  }
  // A closed sequence: the first quads' bookkeeping as before, then the
  // refusal.
  constexpr std::size_t batch = 16;
  float corners[batch][4][6];
  std::size_t made = 0;
  const auto append = [&] {
    check_open_for_building_();
    vertices_for_building_().append_quads(corners, made, word, id());
    made = 0;
  };
  for (std::size_t q = 0; q < count; ++q) {
    if (!quads[q].glyph)
      continue;
    glyph_corners_(*quads[q].glyph, first, at, quads[q].offset, quads[q].degrees, quads[q].offset,
                   corners[made]);
    first = false;
    if (++made == batch)
      append();
  }
  if (made > 0)
    append();
}

void Point_sequence::add_quad(const std::shared_ptr<Texture_glyph>& glyph, const Point_2D& position,
                              const Point_2D& lower, const Point_2D& upper,
                              const Cim_rasterizer::Color_RGBA& color)
{
  if (!glyph)
    return;
  const Texture_glyph::Tex_coords& t = glyph->tex_coords();
  const double u0 = t.u_left, v0 = t.v_bottom;
  const double u1 = u0 + (t.u_right - t.u_left) * (upper.x - lower.x) / glyph->width();
  const double v1 = v0 + (t.v_top - t.v_bottom) * (upper.y - lower.y) / glyph->height();
  const Point_2D at = normalize_relative_(position);
  add_quad_relative_({at, lower, u0, v0}, {at, Point_2D(upper.x, lower.y), u1, v0},
                     {at, upper, u1, v1}, {at, Point_2D(lower.x, upper.y), u0, v1}, color);
}

void Point_sequence::check_nearest_optimizable_()
{
  flags_.fetch_or(flag_nearest_optimizable_);
  const Sequence_vertex_list& list = vertices();
  const int per_quad = list.use_index_buffer() ? 4 : 6;
  const int count = list.vertex_count();
  for (int first = 0; first + 1 < count; first += per_quad) {
    const Point_2D p0 = list.get_vertex_xy(first), p1 = list.get_vertex_xy(first + 1);
    if (!is_near_right_angle(90.0 - std::atan2(p0.y - p1.y, p0.x - p1.x) * 57.295776)) {
      flags_.fetch_and(~flag_nearest_optimizable_);
      return;
    }
  }
  if (count >= 2) {
    const Point_2D p0 = list.get_vertex_xy(0), p1 = list.get_vertex_xy(1);
    const double side_squared = (p0.x - p1.x) * (p0.x - p1.x) + (p0.y - p1.y) * (p0.y - p1.y);
    if (std::fabs(side_squared - glyph_height_squared_) >= 0.25)
      flags_.fetch_and(~flag_nearest_optimizable_);
  }
}

void Point_sequence::recheck_and_report_(bool was_nearest)
{
  {
    std::lock_guard<Record_lock> lock(vertex_lock_);
    check_nearest_optimizable_();
  }
  if (nearest_optimizable() != was_nearest)
    sequence_properties_changed_(pc_nearest_optimizable);
}

void Point_sequence::scale(double ratio, const Point_2D& center)
{
  const bool was = nearest_optimizable();
  Sequence::scale(ratio, center);
  recheck_and_report_(was);
}

void Point_sequence::rotate(double degrees, const Point_2D& center)
{
  const bool was = nearest_optimizable();
  Sequence::rotate(degrees, center);
  recheck_and_report_(was);
}

void Point_sequence::transform(const Point_2D& map_offset, double degrees, double ratio,
                               std::uint8_t alpha, bool move, bool rotate, bool scale, bool fade,
                               const Point_2D& center)
{
  const bool was = nearest_optimizable();
  Sequence::transform(map_offset, degrees, ratio, alpha, move, rotate, scale, fade, center);
  if (rotate || scale)
    recheck_and_report_(was);
}

std::shared_ptr<Text_sequence> Text_sequence::create(std::shared_ptr<Texture_mosaic> mosaic,
                                                     const Point_2D& local_origin,
                                                     double world_width,
                                                     const Sequence_z_order& z_order,
                                                     const Cim_rasterizer::Color_RGBA& color,
                                                     std::uint32_t id, unsigned glyph_count)
{
  // Every label has one, made and freed as its graphic is (shared pool).
  return std::allocate_shared<Text_sequence>(Common::Shared_block_pool_allocator<Text_sequence>(),
                                             Private_key{}, std::move(mosaic), local_origin,
                                             world_width, z_order, color, id, glyph_count);
}

std::shared_ptr<Text_sequence>
Text_sequence::create(Shared_room& room, std::shared_ptr<Texture_mosaic> mosaic,
                      const Point_2D& local_origin, double world_width,
                      const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                      std::uint32_t id)
{
  return std::allocate_shared<Text_sequence>(Shared_room_allocator<Text_sequence>(room),
                                             Private_key{}, std::move(mosaic), local_origin,
                                             world_width, z_order, color, id, 0u, &room);
}

std::shared_ptr<Text_sequence>
Text_sequence::create(Shared_room& room, std::shared_ptr<Texture_mosaic> mosaic,
                      const Point_2D& local_origin, double world_width,
                      const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                      std::uint32_t id, const Build& build)
{
  auto sequence = std::allocate_shared<Text_sequence>(
      Shared_room_allocator<Text_sequence>(room), Private_key{}, std::move(mosaic), local_origin,
      world_width, z_order, color, id, 0u, &room);
  // Nothing has seen the sequence yet: no lock to take, nothing to report.
  if (build.orientation_mode != 1)
    sequence->flags_.store(sequence->flags_.load(std::memory_order_relaxed) &
                               ~flag_orientation_mode_,
                           std::memory_order_relaxed);
  Sequence_vertex_list& list = sequence->vertices_for_building_();
  list.set_use_index_buffer(build.indexed);
  // As reserve_quads would size it.
  if (build.quads > 0)
    list.reserve_first((build.indexed ? 4 : 6) * build.quads, build.indexed ? 6 * build.quads : 0);
  return sequence;
}

Text_sequence::Text_sequence(Private_key key, std::shared_ptr<Texture_mosaic> mosaic,
                             const Point_2D& local_origin, double world_width,
                             const Sequence_z_order& z_order,
                             const Cim_rasterizer::Color_RGBA& color, std::uint32_t id,
                             unsigned glyph_count, Shared_room* room)
    : Point_sequence(key, std::move(mosaic), local_origin, world_width, z_order, color, id,
                     glyph_count, room)
{
  flags_.store(flags_.load(std::memory_order_relaxed) & ~flag_symbol_text_,
               std::memory_order_relaxed);
}

Text_sequence::~Text_sequence()
{
  if (!glyph_ || !texture_mosaic())
    return;
  // Counted under the manager's lock: a plain use count read here would
  // race with another holder leaving at the same time.
  if (auto manager = texture_mosaic()->owner())
    manager->release_unshared_glyph(glyph_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
