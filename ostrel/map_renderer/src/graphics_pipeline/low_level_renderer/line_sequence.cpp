// Line building: the walk over a multipath's parts (or over open lines
// handed in one point array, for callers with many short lines and no
// geometry for them), the split of segments at world edges, and one
// segment's body with the connectors at its ends.
// A part's repeated points are dropped first, so no segment has zero length
// and the directions at a joint always come from distinct points.
#include "graphics_pipeline/low_level_renderer/line_sequence.h"

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "geometry/multi_path.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

Point_2D operator*(double k, const Point_2D& a)
{
  return Point_2D(k * a.x, k * a.y);
}

double length(const Point_2D& a)
{
  return std::sqrt(a.x * a.x + a.y * a.y);
}

Point_2D normalised(const Point_2D& a)
{
  const double l = length(a);
  return l > 0 ? Point_2D(a.x / l, a.y / l) : Point_2D(0.0, 0.0);
}

// Consecutive repeats squeezed out in place (and, for a closed part, a last
// point repeating the first).
void squeeze_repeats(std::vector<Point_2D>& points, bool closed)
{
  if (points.empty())
    return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (!(points[i] == points[kept - 1]))
      points[kept++] = points[i];
  points.resize(kept);
  if (closed && points.size() > 1 && points.back() == points.front())
    points.pop_back();
}

// The part's points without consecutive repeats, into `points`.
void distinct_points(const Geometry::Multi_path& lines, int part, bool closed,
                     std::vector<Point_2D>& points)
{
  const int start = lines.get_path_start(part), end = lines.get_path_end(part);
  points.resize(static_cast<std::size_t>(end - start));
  if (points.empty())
    return;
  // One copy of the part's coordinates, then the repeats squeezed out in place.
  lines.query_coordinates(points.data(), end - start, start, end);
  squeeze_repeats(points, closed);
}

// How far the edges are pushed along the segment to meet the neighbour's
// (0 without a join), from the incoming direction `in` and outgoing `out`.
struct Join {
  bool present = false;
  bool turns_towards_hi = false;
  double extension = 0.0;
};

Join join_of(const Point_2D& in, const Point_2D& out, double lo, double hi)
{
  Join join;
  const double cross = in.x * out.y - in.y * out.x;
  const double dot = in.x * out.x + in.y * out.y;
  // Half the turn, atan2(cross, dot) / 2, is needed only for its sign and
  // for whether it is 0; both follow from the operands.
  if (cross == 0.0 && dot >= 0.0)
    return join;
  join.turns_towards_hi = cross > 0.0 || (cross == 0.0 && !std::signbit(cross));
  join.present = true;
  // A hairpin would divide by almost nothing; its extension is capped below.
  const double divisor = dot < -0.999 ? 1.0 - 0.999 : dot + 1.0;
  const double tan_half = cross / divisor;
  join.extension = std::abs((join.turns_towards_hi ? hi : lo) * tan_half);
  return join;
}

// One vertex as stored: positions and texture coordinate in single
// precision.
struct Stroke_vertex {
  float mx, my, ox, oy, u, v;
  Stroke_vertex(const Point_2D& at, const Point_2D& offset, double u_, double v_)
      : mx(static_cast<float>(at.x)), my(static_cast<float>(at.y)),
        ox(static_cast<float>(offset.x)), oy(static_cast<float>(offset.y)),
        u(static_cast<float>(u_)), v(static_cast<float>(v_))
  {
  }
};
static_assert(sizeof(Stroke_vertex) == 6 * sizeof(float), "the first six words of a vertex");

// Writes one segment into room made for it up front: its size is known
// before the first vertex, so the lists grow once a segment instead of
// checking their capacity at every word. A repeated vertex is written from
// its values (or, with an index buffer, as its number) rather than read back
// from the list, where the store would still be in flight.
template <bool indexed>
class Segment_writer {
public:
  Segment_writer(Sequence_vertex_list& list, std::size_t vertices, std::size_t indices,
                 std::uint32_t color, std::uint32_t id)
      : color_(color), id_(id)
  {
    constexpr std::size_t stride = Sequence_vertex_list::vertex_size_in_uints;
    Vertex_words& words = list.words();
    const std::size_t first = words.size();
    number_ = static_cast<std::uint32_t>(first / stride);
    words.resize(first + vertices * stride);
    words_ = words.data() + first;
#ifndef NDEBUG
    words_end_ = words.data() + words.size();
#endif
    if (indexed) {
      Vertex_words& list_indices = list.indices();
      const std::size_t first_index = list_indices.size();
      list_indices.resize(first_index + indices);
      indices_ = list_indices.data() + first_index;
#ifndef NDEBUG
      indices_end_ = list_indices.data() + list_indices.size();
#endif
    }
  }
  Segment_writer(const Segment_writer&) = delete;
  Segment_writer& operator=(const Segment_writer&) = delete;
  ~Segment_writer()
  {
    assert(words_ == words_end_ && "segment vertex count");
    assert(indices_ == indices_end_ && "segment index count");
  }

  std::uint32_t put(const Stroke_vertex& vertex)
  {
    write_(vertex);
    if (indexed)
      *indices_++ = number_;
    return number_++;
  }
  // Another use of a vertex already put.
  void again(std::uint32_t number, const Stroke_vertex& vertex)
  {
    if (indexed)
      *indices_++ = number;
    else
      write_(vertex);
  }

private:
  void write_(const Stroke_vertex& vertex)
  {
    std::memcpy(words_, &vertex, sizeof vertex);
    words_[6] = color_;
    words_[7] = id_;
    words_ += Sequence_vertex_list::vertex_size_in_uints;
  }

  std::uint32_t color_, id_;
  std::uint32_t number_ = 0;
  std::uint32_t* words_ = nullptr;
  std::uint32_t* indices_ = nullptr;
#ifndef NDEBUG
  std::uint32_t* words_end_ = nullptr;
  std::uint32_t* indices_end_ = nullptr;
#endif
};

std::uint64_t bits_of(double v)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Bit for bit: a zero's sign reaches the vertices.
bool same_point(const Point_2D& a, const Point_2D& b)
{
  return bits_of(a.x) == bits_of(b.x) && bits_of(a.y) == bits_of(b.y);
}

} // namespace

// Consecutive segments meet at a joint that both size: the direction out of
// it and the join there come out the same for the second as for the first,
// which already worked them out. Each value is kept with the relative points
// it was made from and taken over only when the next segment has exactly
// those points, so the vertices do not depend on whether it was.
struct Line_sequence::Joint_memo {
  bool valid = false;
  Point_2D start, end, next;
  Point_2D direction;      // of start to end
  Point_2D next_direction; // of end to next, (0, 0) for none
  double next_length = 0.0;
  bool join_known = false;
  Join join;         // of direction into next_direction
  Point_2D bisector; // of direction - next_direction, if join.present
};

Cim_rasterizer::Color_RGBA tweak_alpha(const Cim_rasterizer::Color_RGBA& color)
{
  Cim_rasterizer::Color_RGBA tweaked = color;
  if (tweaked.a == 1)
    tweaked.a = 2;
  return tweaked;
}

std::shared_ptr<Line_sequence>
Line_sequence::create(std::shared_ptr<Texture_mosaic> mosaic, const Point_2D& local_origin,
                      double world_width, const Sequence_z_order& z_order,
                      const Cim_rasterizer::Color_RGBA& color, std::uint32_t id, unsigned reserve)
{
  return std::make_shared<Line_sequence>(Private_key{}, std::move(mosaic), local_origin,
                                         world_width, z_order, color, id, reserve);
}

Line_sequence::Line_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                             const Point_2D& local_origin, double world_width,
                             const Sequence_z_order& z_order,
                             const Cim_rasterizer::Color_RGBA& color, std::uint32_t id,
                             unsigned reserve)
    : Sequence(std::move(mosaic), local_origin, world_width, z_order, tweak_alpha(color), id,
               reserve)
{
}

Line_sequence::~Line_sequence() = default;

void Line_sequence::add_lines_with_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                              const Geometry::Multi_path& lines,
                                              const Cim_rasterizer::Color_RGBA& color,
                                              double resolution)
{
  if (!glyph)
    return;
  const std::uint32_t word = color_word(tweak_alpha(color));
  std::vector<Point_2D> points;
  for (int part = 0; part < lines.get_path_count(); ++part) {
    const bool closed = lines.is_closed_path(part);
    distinct_points(lines, part, closed, points);
    const std::size_t n = points.size();
    if (n < 2)
      continue;
    double distance = 0.0;
    Joint_memo memo;
    const std::size_t segments = closed ? n : n - 1;
    // At most a body and two connectors a segment.
    vertices_for_building_().reserve_more(segments * (use_index_buffer() ? 16 : 24), segments * 24);
    for (std::size_t i = 0; i < segments; ++i) {
      Segment_ends ends;
      ends.start = points[i];
      ends.end = points[(i + 1) % n];
      // A closed part of two points is one segment there and back: its
      // neighbours are each other's ends.
      ends.has_previous = closed || i > 0;
      ends.previous = ends.has_previous ? points[(i + n - 1) % n] : ends.start;
      ends.has_next = closed || i + 2 < n;
      ends.next = ends.has_next ? points[(i + 2) % n] : ends.end;
      add_relative_line_with_connectors_(ends, *glyph, distance, word, resolution, memo);
    }
  }
}

void Line_sequence::add_lines_without_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                                 const Geometry::Multi_path& lines,
                                                 const Cim_rasterizer::Color_RGBA& color,
                                                 double resolution)
{
  if (!glyph)
    return;
  const std::uint32_t word = color_word(tweak_alpha(color));
  std::vector<Point_2D> points;
  for (int part = 0; part < lines.get_path_count(); ++part) {
    const bool closed = lines.is_closed_path(part);
    distinct_points(lines, part, closed, points);
    add_part_without_connectors_(points, closed, *glyph, word, resolution);
  }
}

void Line_sequence::add_lines_without_connectors(const std::shared_ptr<Texture_glyph>& glyph,
                                                 const Point_2D* points, const int* starts,
                                                 int count, const Cim_rasterizer::Color_RGBA& color,
                                                 double resolution)
{
  if (!glyph || !points || !starts || count <= 0)
    return;
  const std::uint32_t word = color_word(tweak_alpha(color));
  // Room for every segment at once: a caller's lines are many and short.
  const std::size_t all = static_cast<std::size_t>(std::max(starts[count] - starts[0], 0));
  vertices_for_building_().reserve_more(all * (use_index_buffer() ? 4 : 6), all * 6);
  // Repeats are stepped over in place: a segment runs from the last
  // distinct point to the next one, as after squeezing them out.
  const Point_2D origin = vertices().origin();
  const double W = world_width();
  for (int k = 0; k < count; ++k) {
    const Point_2D* line = points + starts[k];
    const int n = starts[k + 1] - starts[k];
    double distance = 0.0;
    // Most such lines are one segment inside one world frame.
    if (n == 2 && !(line[1] == line[0])) {
      const double k0 = world_frame_(line[0].x), k1 = world_frame_(line[1].x);
      if (k0 == k1) {
        add_lone_segment_(Point_2D(line[0].x - origin.x - k0 * W, line[0].y - origin.y),
                          Point_2D(line[1].x - origin.x - k0 * W, line[1].y - origin.y), *glyph,
                          distance, word);
        continue;
      }
    }
    Joint_memo memo;
    const Point_2D* from = line;
    for (int i = 1; i < n; ++i) {
      if (line[i] == *from)
        continue;
      add_relative_line_(*from, line[i], *glyph, distance, word, resolution, memo);
      from = line + i;
    }
  }
}

void Line_sequence::add_part_without_connectors_(const std::vector<Point_2D>& points, bool closed,
                                                 const Texture_glyph& glyph, std::uint32_t word,
                                                 double resolution)
{
  const std::size_t n = points.size();
  if (n < 2)
    return;
  double distance = 0.0;
  Joint_memo memo;
  vertices_for_building_().reserve_more(n * (use_index_buffer() ? 4 : 6), n * 6);
  for (std::size_t i = 0; i < (closed ? n : n - 1); ++i)
    add_relative_line_(points[i], points[(i + 1) % n], glyph, distance, word, resolution, memo);
}

void Line_sequence::add_relative_line_(const Point_2D& start, const Point_2D& end,
                                       const Texture_glyph& glyph, double& distance,
                                       std::uint32_t color, double resolution, Joint_memo& memo)
{
  Segment_ends ends;
  ends.previous = ends.start = start;
  ends.end = ends.next = end;
  add_relative_line_with_connectors_(ends, glyph, distance, color, resolution, memo);
}

void Line_sequence::add_relative_line_with_connectors_(const Segment_ends& ends,
                                                       const Texture_glyph& glyph, double& distance,
                                                       std::uint32_t color, double resolution,
                                                       Joint_memo& memo)
{
  const Point_2D origin = vertices().origin();
  const double W = world_width();
  const double k0 = world_frame_(ends.start.x), k1 = world_frame_(ends.end.x);
  auto in_frame = [&](const Point_2D& p, double k) {
    return Point_2D(p.x - origin.x - k * W, p.y - origin.y);
  };

  if (k0 == k1) {
    Segment_ends relative = ends;
    relative.previous = in_frame(ends.previous, k0);
    relative.start = in_frame(ends.start, k0);
    relative.end = in_frame(ends.end, k0);
    relative.next = in_frame(ends.next, k0);
    add_ib_line_and_fixed_connectors_(relative, glyph, distance, color, resolution, memo);
    return;
  }
  // Cut at every world edge the segment crosses; each piece is drawn in its
  // own frame, with the joins asked for only at the segment's own ends.
  const double step = k1 > k0 ? 1.0 : -1.0;
  const int pieces = static_cast<int>(std::abs(k1 - k0)) + 1;
  const double dx = ends.end.x - ends.start.x;
  Point_2D piece_start = in_frame(ends.start, k0);
  for (int i = 0; i < pieces; ++i) {
    const double k = k0 + step * i;
    Segment_ends piece;
    piece.start = piece_start;
    piece.has_previous = i == 0 && ends.has_previous;
    piece.previous = i == 0 ? in_frame(ends.previous, k0) : piece.start;
    if (i + 1 == pieces) {
      piece.end = in_frame(ends.end, k1);
      piece.has_next = ends.has_next;
      piece.next = in_frame(ends.next, k1);
    } else {
      const double edge_x = k * W + step * W / 2; // absolute
      const double y = ends.start.y + (ends.end.y - ends.start.y) * (edge_x - ends.start.x) / dx;
      piece.end = Point_2D(-origin.x + step * W / 2, y - origin.y);
      piece.next = piece.end;
      piece_start = Point_2D(-origin.x - step * W / 2, y - origin.y);
    }
    add_ib_line_and_fixed_connectors_(piece, glyph, distance, color, resolution, memo);
  }
}

void Line_sequence::add_lone_segment_(const Point_2D& a, const Point_2D& b,
                                      const Texture_glyph& glyph, double& distance,
                                      std::uint32_t color)
{
  const Point_2D ab = b - a;
  const double G = length(ab);
  if (!(G > 0))
    return;
  const Point_2D d(ab.x / G, ab.y / G);
  const double lo = glyph.bounds().bottom, hi = glyph.bounds().top;
  const double v_lo = glyph.tex_coords().v_bottom, v_hi = glyph.tex_coords().v_top;
  const double len = glyph.width();
  const Point_2D n(-d.y, d.x);
  const Point_2D E_lo = lo * n, E_hi = hi * n;
  const double R = distance;
  distance = R + G;
  const double u0 = R / len, u1 = (R + G) / len;
  const Stroke_vertex upper_start(a, E_hi, u0, v_hi), lower_start(a, E_lo, u0, v_lo);
  const Stroke_vertex upper_end(b, E_hi, u1, v_hi), lower_end(b, E_lo, u1, v_lo);
  // The two triangles of a joined segment's body, in the same order.
  auto stroke = [&](auto& out) {
    out.put(upper_start);
    const std::uint32_t lower_start_number = out.put(lower_start);
    const std::uint32_t upper_end_number = out.put(upper_end);
    out.again(upper_end_number, upper_end);
    out.again(lower_start_number, lower_start);
    out.put(lower_end);
  };
  Sequence_vertex_list& list = vertices_for_building_();
  if (list.use_index_buffer()) {
    Segment_writer<true> out(list, 4, 6, color, id());
    stroke(out);
  } else {
    Segment_writer<false> out(list, 6, 0, color, id());
    stroke(out);
  }
}

void Line_sequence::add_ib_line_and_fixed_connectors_(const Segment_ends& ends,
                                                      const Texture_glyph& glyph, double& distance,
                                                      std::uint32_t color, double resolution,
                                                      Joint_memo& memo)
{
  const Point_2D& a = ends.start;
  const Point_2D& b = ends.end;
  if (!ends.has_previous && !ends.has_next) {
    // Nothing joins it: the body alone, and nothing the next segment could
    // take over.
    memo.valid = false;
    add_lone_segment_(a, b, glyph, distance, color);
    return;
  }
  const bool from_joint = memo.valid && same_point(memo.end, a);
  const bool direction_known = from_joint && same_point(memo.next, b);
  const bool previous_known = from_joint && same_point(memo.start, ends.previous);
  Point_2D d;
  double G;
  if (direction_known) {
    d = memo.next_direction;
    G = memo.next_length;
  } else {
    const Point_2D ab = b - a;
    G = length(ab);
    if (G > 0)
      d = Point_2D(ab.x / G, ab.y / G);
  }
  if (!(G > 0))
    return; // nothing to stroke, and no direction to stroke it in
  const double lo = glyph.bounds().bottom, hi = glyph.bounds().top;
  const double v_lo = glyph.tex_coords().v_bottom, v_hi = glyph.tex_coords().v_top;
  const double len = glyph.width(), wid = glyph.height();
  const double f = -lo / (hi - lo);
  const double v_c = f * v_hi + (1 - f) * v_lo;

  const Point_2D n(-d.y, d.x);
  const Point_2D E_lo = lo * n, E_hi = hi * n;

  const Point_2D p = previous_known ? memo.direction : normalised(a - ends.previous);
  const Point_2D next_offset = ends.next - b;
  const double next_length = length(next_offset);
  const Point_2D q = next_length > 0
                         ? Point_2D(next_offset.x / next_length, next_offset.y / next_length)
                         : Point_2D(0.0, 0.0);
  // A normalised direction is (0, 0) exactly when there is none.
  const bool start_join_possible = ends.has_previous && (p.x != 0.0 || p.y != 0.0);
  const bool end_join_possible = ends.has_next && (q.x != 0.0 || q.y != 0.0);
  // The memo's join is of its direction into its next one: here of p into d.
  const bool start_join_known = previous_known && direction_known && memo.join_known;
  const Join start_join =
      start_join_possible ? (start_join_known ? memo.join : join_of(p, d, lo, hi)) : Join{};
  const Join end_join = end_join_possible ? join_of(d, q, lo, hi) : Join{};
  const bool has_start_join = start_join.present;
  const bool has_end_join = end_join.present;
  double e_s = start_join.extension, e_e = end_join.extension;
  const Point_2D start_bisector = !has_start_join    ? Point_2D()
                                  : start_join_known ? memo.bisector
                                                     : normalised(p - d);
  const Point_2D end_bisector = has_end_join ? normalised(d - q) : Point_2D();

  memo.valid = true;
  memo.start = a;
  memo.end = b;
  memo.next = ends.next;
  memo.direction = d;
  memo.next_direction = q;
  memo.next_length = next_length;
  memo.join_known = end_join_possible;
  memo.join = end_join;
  memo.bisector = end_bisector;

  const double R = distance;
  distance = R + G;
  const double u0 = R / len, u1 = (R + G) / len;

  if (e_s / wid > 0.5)
    e_s = wid / 2;
  if (e_e / wid > 0.5)
    e_e = wid / 2;
  const double S = G / resolution;
  if (S < e_s + e_e) {
    const double k = S / (e_s + e_e);
    e_s *= k;
    e_e *= k;
  }

  // A connector at `at` fills the wedge on the outer side of a join, `m`
  // along the bisector and `along` the direction the edges were moved. It
  // writes the body's outer corner at its end, and gives its number (-1 for
  // the corner the body writes itself) as {upper, lower}.
  struct Corners {
    std::int64_t upper = -1, lower = -1;
  };
  auto stroke = [&](auto& out) {
    auto connector = [&](const Point_2D& at, const Point_2D& m, bool outer_lo,
                         const Point_2D& moved_hi, const Point_2D& moved_lo, double u_line,
                         double u_moved) {
      Corners corners;
      const double g = outer_lo ? -lo / (hi - lo) : hi / (hi - lo);
      const double z = g * u_moved + (1 - g) * u_line;
      const Point_2D tip = outer_lo ? -lo * m : hi * m;
      const Point_2D& outer_edge = outer_lo ? E_lo : E_hi;
      const double v_outer = outer_lo ? v_lo : v_hi, v_inner = outer_lo ? v_hi : v_lo;
      const Point_2D& moved_outer = outer_lo ? moved_lo : moved_hi;
      const Point_2D& moved_inner = outer_lo ? moved_hi : moved_lo;
      out.put(Stroke_vertex(at, tip, u_line, v_outer));
      const Stroke_vertex edge(at, outer_edge, z, v_outer);
      const std::uint32_t edge_number = out.put(edge);
      const Stroke_vertex centre(at, Point_2D(0.0, 0.0), u_line, v_c);
      const std::uint32_t centre_number = out.put(centre);
      out.again(edge_number, edge);
      out.again(centre_number, centre);
      out.put(Stroke_vertex(at, moved_inner, (u_line + z) / 2, v_inner));
      out.again(edge_number, edge);
      const std::uint32_t body_corner = out.put(Stroke_vertex(at, moved_outer, u_moved, v_outer));
      out.put(Stroke_vertex(at, moved_inner, (u_moved + z) / 2, v_inner));
      (outer_lo ? corners.lower : corners.upper) = body_corner;
      return corners;
    };

    Corners start_corners, end_corners;
    double u_start = u0, u_end = u1;
    Point_2D start_hi = E_hi, start_lo = E_lo, end_hi = E_hi, end_lo = E_lo;
    if (has_start_join) {
      u_start = u0 + e_s * resolution / len;
      start_hi = E_hi + e_s * d;
      start_lo = E_lo + e_s * d;
      start_corners = connector(a, start_bisector, start_join.turns_towards_hi, start_hi, start_lo,
                                u0, u_start);
    }
    if (has_end_join) {
      u_end = u1 - e_e * resolution / len;
      end_hi = E_hi - e_e * d;
      end_lo = E_lo - e_e * d;
      end_corners =
          connector(b, end_bisector, end_join.turns_towards_hi, end_hi, end_lo, u1, u_end);
    }
    // A connector's body corner is the very vertex the body would write.
    auto corner = [&](std::int64_t written, const Stroke_vertex& vertex) {
      if (written >= 0) {
        out.again(static_cast<std::uint32_t>(written), vertex);
        return static_cast<std::uint32_t>(written);
      }
      return out.put(vertex);
    };
    const Stroke_vertex upper_start(a, start_hi, u_start, v_hi);
    const Stroke_vertex lower_start(a, start_lo, u_start, v_lo);
    const Stroke_vertex upper_end(b, end_hi, u_end, v_hi);
    corner(start_corners.upper, upper_start);
    const std::uint32_t lower_start_number = corner(start_corners.lower, lower_start);
    const std::uint32_t upper_end_number = corner(end_corners.upper, upper_end);
    out.again(upper_end_number, upper_end);
    out.again(lower_start_number, lower_start);
    corner(end_corners.lower, Stroke_vertex(b, end_lo, u_end, v_lo));
  };

  // A body of two triangles, and per join three more of which six corners
  // are new vertices (one of them a body corner).
  const std::size_t joins = std::size_t(has_start_join) + std::size_t(has_end_join);
  Sequence_vertex_list& list = vertices_for_building_();
  if (list.use_index_buffer()) {
    Segment_writer<true> out(list, 4 + 5 * joins, 6 + 9 * joins, color, id());
    stroke(out);
  } else {
    Segment_writer<false> out(list, 6 + 9 * joins, 0, color, id());
    stroke(out);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
