// Building and querying the multi-level raster. Levels sit one after another
// in one word vector, finest first; each coarser cell ORs four finer ones, so
// a large window is answered from a level where it covers few cells.
#include "model/rasterized_geometry_2d.h"

#include "geometry/byte_buffer.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"
#include "model/multi_point_impl.h"
#include "model/scanline_rasterizer.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/transformation_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// The two paint values are separate bits, so a cell can be OR-ed with both and hold 3. The queries
// read any value with the boundary bit as border, so painting order between fill and stroke does
// not affect the answer.
constexpr std::uint32_t interior_value = 1;
constexpr std::uint32_t boundary_value = 2;

int words_per_row(int width)
{
  // Sixteen 2-bit cells fit in one 32-bit word, and a partly used word still counts: 64 cells take
  // 4 words, 8 cells take 1.
  return (width + 15) / 16;
}

Point_2D mapped(const Transformation_2D& t, const Point_2D& p)
{
  return t.transform(p);
}
} // namespace

// Serves both as the builder and as the finished raster. A non-null rasterizer means geometries
// may still be added; finish() drops it, and from then on only queries are allowed.
struct Rasterized_geometry_2D::Impl {
  // Receives horizontal spans from the rasterizer and ORs the current paint value into the finest
  // level. It keeps a plain pointer to its owner, which outlives it because the owner holds it and
  // releases it in finish().
  class Scan_callback_impl final : public Scanline_rasterizer::Scan_callback {
  public:
    Scan_callback_impl(Impl* owner, int stride, int width)
        : owner_(owner), stride_(stride), width_(width)
    {
    }
    void flush(const std::vector<int>& spans, int count) override
    {
      std::vector<std::uint32_t>& cells = owner_->cells;
      for (int i = 0; i < count; ++i) {
        // Spans are triples of begin column, end column and row. The end is exclusive and is
        // clipped to the raster width here, so a span running past the right edge cannot spill
        // into the next row's words.
        int b = spans[static_cast<std::size_t>(3 * i)];
        int e = std::min(spans[static_cast<std::size_t>(3 * i + 1)], width_);
        std::size_t row = static_cast<std::size_t>(spans[static_cast<std::size_t>(3 * i + 2)]) *
                          static_cast<std::size_t>(stride_);
        for (int x = b; x < e; ++x)
          cells[row + static_cast<std::size_t>(x / 16)] |= value << (2 * (x % 16));
      }
    }
    // Starts at a value that is neither paint value, so the first set_paint_value call takes
    // effect. It must be set before any span is flushed, since a value wider than two bits would
    // smear over neighbouring cells.
    std::uint32_t value = static_cast<std::uint32_t>(-1);

  private:
    Impl* owner_;
    int stride_;
    int width_;
  };

  std::vector<std::uint32_t> cells;
  int requested_size = 0;
  int stride = 0;
  int width = 0;
  int level_count = 0;
  // Copies of the diagonal and shift terms of to_cells, kept so that column_of and row_of need
  // only a multiplication and an addition per coordinate.
  double scale_x = 1.0, scale_y = 1.0, offset_x = 0.0, offset_y = 0.0;
  double tolerance = 0.0;
  double stroke_tolerance = 0.0;
  double cell_tolerance_x = 1.0, cell_tolerance_y = 1.0;
  // The requested envelope grown by the tolerance. Geometry, segments and query windows that miss
  // it are skipped without being mapped to cells.
  Envelope_2D world;
  Transformation_2D to_cells;
  std::shared_ptr<Scan_callback_impl> callback;
  std::shared_ptr<Scanline_rasterizer> rasterizer;

  Impl(const Envelope_2D& envelope, double t, int size);
  void set_paint_value(std::uint32_t v);
  void use_cell_transformation();
  void use_identity();
  void add_multi_vertex(const Geometry& geometry);
  void stroke_paths(const Multi_path_impl& paths);
  void finish();
  void require_finished() const
  {
    // Before finish() some spans may still wait in the rasterizer and the coarser levels are still
    // zero, so an early query could wrongly answer outside.
    if (rasterizer)
      throw_logic_error_exception("calling a query before finish");
  }
  int column_of(double x) const
  {
    // Cell centres lie on whole numbers: adding 0.5 before the floor makes cell k cover k - 0.5 up
    // to, but not including, k + 0.5. The result may fall outside the raster, so callers check or
    // clamp it.
    return static_cast<int>(std::floor(x * scale_x + offset_x + 0.5));
  }
  int row_of(double y) const { return static_cast<int>(std::floor(y * scale_y + offset_y + 0.5)); }
  std::uint32_t cell(std::size_t level_offset, int level_stride, int x, int y) const
  {
    // Level offset and stride choose the level, and x and y must lie within it. For x = 37 the
    // cell is in word 2 of its row, at bit 10, because 37 % 16 is 5 and each cell takes two bits.
    std::uint32_t w =
        cells[level_offset + static_cast<std::size_t>(y) * static_cast<std::size_t>(level_stride) +
              static_cast<std::size_t>(x / 16)];
    return (w >> (2 * (x % 16))) & 3u;
  }
};

Rasterized_geometry_2D::Impl::Impl(const Envelope_2D& envelope, double t, int size)
    : requested_size(size), tolerance(t)
{
  // With two bits per cell, a square of this width fills about `size` bytes at the finest level:
  // 1024 gives width 64, 16384 gives 256 and 262144 gives 1024. Smaller requests are raised to 64.
  width = static_cast<int>(2.0 * std::sqrt(static_cast<double>(size)) + 0.5);
  if (width <= 63)
    width = 64;
  stride = (2 * width + 31) / 32;
  std::size_t words = 0;
  // Adds up the storage of all levels, halving the width until a level of at most 15 cells has
  // been counted. Width 64 gives levels of 64, 32, 16 and 8 cells, or 256 + 64 + 16 + 8 = 344
  // words. finish() must walk the levels with the same sizes.
  for (int w = width;; w /= 2) {
    words += static_cast<std::size_t>(w) * static_cast<std::size_t>(words_per_row(w));
    ++level_count;
    if (w <= 15)
      break;
  }
  cells.assign(words, 0u);

  rasterizer = std::make_shared<Scanline_rasterizer>();
  callback = std::make_shared<Scan_callback_impl>(this, stride, width);
  rasterizer->set_rendering_surface(width, width, callback);

  world = envelope;
  world.inflate(t, t);
  // Leaves a margin of cells around the mapped area, so strokes that reach beyond the geometry
  // still have room on the raster.
  Envelope_2D cell_rect(1, 1, width - 2, width - 2);
  Point_2D c((world.xmin + world.xmax) * 0.5, (world.ymin + world.ymax) * 0.5);
  // The mapped area is at least width - 3 tolerances across, so a cell never stands for less than
  // about one tolerance. With width 64 and tolerance 0.01, a tiny shape is mapped as if it were
  // 0.61 wide. The two axes are sized separately, so their scales may differ.
  double half_w = std::max(world.get_width(), t * (width - 3)) * 0.5;
  double half_h = std::max(world.get_height(), t * (width - 3)) * 0.5;
  Envelope_2D world_rect(c.x - half_w, c.y - half_h, c.x + half_w, c.y + half_h);
  to_cells.initialize_from_rect(world_rect, cell_rect);
  scale_x = to_cells.xx;
  scale_y = to_cells.yy;
  offset_x = to_cells.xd;
  offset_y = to_cells.yd;
  cell_tolerance_x = std::max(scale_x * t, 1.0);
  cell_tolerance_y = std::max(scale_y * t, 1.0);
  stroke_tolerance = t;
}

void Rasterized_geometry_2D::Impl::set_paint_value(std::uint32_t v)
{
  if (callback->value == v)
    return;
  // Spans are buffered and take the paint value only when flushed, so those collected under the
  // old value must be written before it changes. Otherwise interior spans would be painted as
  // boundary. The count is a reference into the rasterizer, and zeroing it keeps the spans from
  // being written again.
  int& pending = rasterizer->pending_span_count();
  if (pending > 0)
    callback->flush(rasterizer->span_buffer(), pending);
  pending = 0;
  callback->value = v;
}

void Rasterized_geometry_2D::Impl::use_cell_transformation()
{
  // For input in world coordinates: polygon fills and points are mapped to cells by the rasterizer
  // itself.
  rasterizer->input_transform_ = to_cells;
  rasterizer->input_transform_is_identity_ = to_cells.is_identity(0.0);
}

void Rasterized_geometry_2D::Impl::use_identity()
{
  // For shapes already computed in cell coordinates, namely stroke quadrilaterals and small
  // envelopes. Leaving the cell transformation in place would map them twice.
  rasterizer->input_transform_.set_identity();
  rasterizer->input_transform_is_identity_ = true;
}

void Rasterized_geometry_2D::Impl::add_multi_vertex(const Geometry& geometry)
{
  if (!rasterizer)
    throw_logic_error_exception("calling add_geometry after finish");
  Envelope_2D env;
  geometry.query_envelope(env);
  if (!env.is_intersecting(world))
    return;
  const int type = geometry.get_geometry_type();
  // A polygon passes through both this branch and the next: its interior is filled first, then its
  // edges are stroked as boundary. A polyline gets only the stroke, so its cells never read as
  // inside.
  if (type == Geometry::enum_polygon) {
    // The polygon or its own storage (the accelerator builder has only the
    // latter); the fill rule is read from the storage either way.
    const Multi_path_impl& storage = *static_cast<const Multi_path_impl*>(geometry.get_impl_());
    set_paint_value(interior_value);
    use_cell_transformation();
    // A winding polygon covers what the non-zero rule says it covers.
    rasterizer->fill_multi_path(storage, storage.get_fill_rule() == enum_fill_rule_winding);
  }
  if (type == Geometry::enum_polygon || type == Geometry::enum_polyline) {
    set_paint_value(boundary_value);
    use_identity();
    stroke_paths(*static_cast<const Multi_path_impl*>(geometry.get_impl_()));
  } else if (type == Geometry::enum_multi_point) {
    set_paint_value(boundary_value);
    use_cell_transformation();
    rasterizer->fill_points(*static_cast<const Multi_point_impl*>(geometry.get_impl_()), tolerance);
  }
}

void Rasterized_geometry_2D::Impl::stroke_paths(const Multi_path_impl& paths)
{
  // Half the stroke width in cells: the mapped tolerance plus a cell and a half, which absorbs the
  // rounding of query points to cells and the merging of short segments below.
  const double h = to_cells.transform(stroke_tolerance) + 1.5;
  Segment_iterator_impl it(&paths);
  Point_2D quad[4];
  while (it.next_path()) {
    bool pending = false;
    bool holding = false;
    Point_2D start;
    while (it.has_next_segment()) {
      const Segment* segment = it.next_segment();
      Point_2D a = segment->get_start_xy();
      Point_2D b = segment->get_end_xy();
      Envelope_2D seg_env(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                          std::max(a.y, b.y));
      // A segment away from the raster breaks the chain. Any merged quadrilateral is drawn first,
      // and the held start is dropped because the next segment no longer begins there.
      if (!seg_env.is_intersecting(world)) {
        if (pending)
          rasterizer->fill_convex_polygon(quad, 4);
        pending = false;
        holding = false;
        continue;
      }
      Point_2D e = mapped(to_cells, b);
      Point_2D s = holding ? start : mapped(to_cells, a);
      double dx = e.x - s.x;
      double dy = e.y - s.y;
      double length = std::sqrt(dx * dx + dy * dy);
      // A zero-length segment gets an arbitrary direction, so it still yields a square of side 2h
      // around its point rather than a division by zero.
      Point_2D u = length > 0.0 ? Point_2D(dx / length, dy / length) : Point_2D(1.0, 0.0);
      Point_2D n(-u.y, u.x);
      // Both ends are pushed out by h along the segment, so consecutive quadrilaterals overlap at
      // their shared vertex and leave no gap at a corner.
      Point_2D s2(s.x - h * u.x, s.y - h * u.y);
      Point_2D e2(e.x + h * u.x, e.y + h * u.y);
      quad[0] = Point_2D(s2.x + h * n.x, s2.y + h * n.y);
      quad[1] = Point_2D(s2.x - h * n.x, s2.y - h * n.y);
      quad[2] = Point_2D(e2.x - h * n.x, e2.y - h * n.y);
      quad[3] = Point_2D(e2.x + h * n.x, e2.y + h * n.y);
      if (length >= 0.5) {
        rasterizer->fill_convex_polygon(quad, 4);
        start = e;
        holding = true;
      } else {
        // Short segments merge into one quadrilateral measured from s.
        pending = true;
        // The start stays put while the end is within half a cell of it, so skipped vertices
        // remain inside the stroke. Steps of 0.2, 0.2 and 0.3 along a line give lengths 0.2, 0.4
        // and 0.7, and only the last is drawn at once, covering all three. A chain that ends short
        // is drawn after the loop.
        start = s;
        holding = true;
      }
    }
    if (pending)
      rasterizer->fill_convex_polygon(quad, 4);
  }
}

void Rasterized_geometry_2D::Impl::finish()
{
  if (!rasterizer)
    throw_logic_error_exception("duplicate call");
  // The last spans must reach the finest level before the coarser ones are derived from it.
  int& pending = rasterizer->pending_span_count();
  if (pending > 0)
    callback->flush(rasterizer->span_buffer(), pending);
  pending = 0;

  std::size_t source = 0;
  int w = width;
  for (int level = 1; level < level_count; ++level) {
    const int ws = words_per_row(w);
    const std::size_t target = source + static_cast<std::size_t>(w) * static_cast<std::size_t>(ws);
    const int w2 = w / 2;
    const int ws2 = words_per_row(w2);
    for (int i = 0; i < w2; ++i) {
      for (int j = 0; j < w2; ++j) {
        // ORs a 2 by 2 block, so a coarse cell keeps the boundary bit if any of its four cells has
        // it, and is zero only if all four are empty. Each level reads the one just built, so they
        // must be made from fine to coarse.
        std::uint32_t v = cell(source, ws, 2 * j, 2 * i) | cell(source, ws, 2 * j + 1, 2 * i) |
                          cell(source, ws, 2 * j, 2 * i + 1) |
                          cell(source, ws, 2 * j + 1, 2 * i + 1);
        cells[target + static_cast<std::size_t>(i) * static_cast<std::size_t>(ws2) +
              static_cast<std::size_t>(j / 16)] |= v << (2 * (j % 16));
      }
    }
    source = target;
    w = w2;
  }
  callback.reset();
  // Releasing the rasterizer also marks the raster as finished: later additions and a second
  // finish() throw, and queries stop throwing.
  rasterizer.reset();
}

Rasterized_geometry_2D::Rasterized_geometry_2D(const Envelope_2D& envelope, double tolerance,
                                               int raster_size)
    : m_impl(std::make_shared<Impl>(envelope, tolerance, raster_size))
{
}

Rasterized_geometry_2D::Rasterized_geometry_2D(const Geometry& geometry, double tolerance,
                                               int raster_size)
{
  Envelope_2D env;
  geometry.query_envelope(env);
  m_impl = std::make_shared<Impl>(env, tolerance, raster_size);
  // This form is complete on return; the caller must neither add to it nor finish it again.
  add_geometry(geometry);
  finish();
}

Rasterized_geometry_2D::~Rasterized_geometry_2D() = default;

int Rasterized_geometry_2D::raster_size_from_acceleration_degree(
    Geometry_acceleration_degree degree)
{
  switch (degree) {
  case Acceleration_low:
    return 1024;
  case Acceleration_medium:
    return 16384;
  case Acceleration_high:
    return 262144;
  }
  throw_internal_error_exception("");
}

bool Rasterized_geometry_2D::can_rasterize(const Geometry& geometry)
{
  const int type = geometry.get_geometry_type();
  if (type != Geometry::enum_polyline && type != Geometry::enum_polygon)
    return false;
  // The geometry or its own storage.
  return !static_cast<const Multi_path_impl*>(geometry.get_impl_())->has_non_linear_segments();
}

void Rasterized_geometry_2D::add_geometry(const Geometry& geometry)
{
  // Checked before the empty test, so adding even an empty geometry after finish() is an error
  // rather than a silent no-op.
  if (!m_impl->rasterizer)
    throw_logic_error_exception("calling add_geometry after finish");
  if (geometry.is_empty())
    return;
  const int type = geometry.get_geometry_type();
  if (Geometry::is_multi_vertex(type)) {
    m_impl->add_multi_vertex(geometry);
  } else if (Geometry::is_segment(type)) {
    const Segment& segment = static_cast<const Segment&>(geometry);
    Polyline polyline(segment.get_description());
    polyline.add_segment(segment, true);
    m_impl->add_multi_vertex(polyline);
  } else if (type == Geometry::enum_point) {
    Multi_point mp(geometry.get_description());
    mp.add(static_cast<const Point&>(geometry));
    m_impl->add_multi_vertex(mp);
  } else if (type == Geometry::enum_envelope) {
    Envelope_2D env;
    geometry.query_envelope(env);
    // An envelope becomes a four-corner polygon, so its inside is filled and its sides are stroked
    // like those of any other polygon.
    Polygon polygon;
    polygon.start_path(env.xmin, env.ymin);
    polygon.line_to(env.xmin, env.ymax);
    polygon.line_to(env.xmax, env.ymax);
    polygon.line_to(env.xmax, env.ymin);
    m_impl->add_multi_vertex(polygon);
  } else {
    throw_internal_error_exception("");
  }
}

bool Rasterized_geometry_2D::try_render_as_small_envelope(const Envelope_2D& envelope)
{
  Impl& r = *m_impl;
  if (!r.rasterizer)
    throw_logic_error_exception("calling add_geometry after finish");
  // True means that nothing more needs drawing, which includes an envelope that misses the raster.
  // False leaves the raster unchanged, and the caller has to add the shape some other way.
  if (!envelope.is_intersecting(r.world))
    return true;
  Envelope_2D cells;
  r.to_cells.transform(envelope, cells);
  // Small means at most two cell tolerances plus one cell on each axis, so 3 cells when the cell
  // tolerance is 1. The whole box is then painted as boundary, with no interior, which makes
  // queries there answer border.
  if (cells.get_width() > 2 * r.cell_tolerance_x + 1 ||
      cells.get_height() > 2 * r.cell_tolerance_y + 1)
    return false;
  cells.inflate(r.cell_tolerance_x, r.cell_tolerance_y);
  cells.xmax += 1;
  cells.ymax += 1;
  r.set_paint_value(boundary_value);
  r.use_identity();
  r.rasterizer->fill_envelope(cells);
  return true;
}

void Rasterized_geometry_2D::finish()
{
  m_impl->finish();
}

Rasterized_geometry_2D::Hit_type Rasterized_geometry_2D::query_point_in_geometry(double x,
                                                                                 double y) const
{
  const Impl& r = *m_impl;
  r.require_finished();
  int column = r.column_of(x);
  int row = r.row_of(y);
  if (column < 0 || column >= r.width || row < 0 || row >= r.width)
    return outside;
  std::uint32_t v = r.cell(0, r.stride, column, row);
  // A value of 2 or 3 gives border: a cell that is both filled and stroked cannot be settled by
  // the raster alone.
  return v == 0 ? outside : (v == 1 ? inside : border);
}

Rasterized_geometry_2D::Hit_type
Rasterized_geometry_2D::query_envelope_in_geometry(const Envelope_2D& envelope) const
{
  const Impl& r = *m_impl;
  r.require_finished();
  Envelope_2D e = envelope;
  if (!e.intersect(r.world))
    return outside;
  // Clamping keeps the cell indices valid even when rounding places a clipped edge just off the
  // raster.
  int x0 = std::max(r.column_of(e.xmin), 0);
  int x1 = std::min(r.column_of(e.xmax), r.width - 1);
  int y0 = std::max(r.row_of(e.ymin), 0);
  int y1 = std::min(r.row_of(e.ymax), r.width - 1);
  if (x1 < x0 || y1 < y0)
    return outside;
  // Captures the bounds by reference, so each loop test sees the halved values. A window thinner
  // than one cell still counts as one.
  auto area = [&] { return std::max(x1 - x0, 1) * std::max(y1 - y0, 1); };
  std::size_t offset = 0;
  int w = r.width;
  int stride = r.stride;
  // Climbs to coarser levels until the window spans fewer than 32 cells or the levels run out. A
  // span of 100 by 50 at width 256 shrinks to 50 by 25, 25 by 12, 12 by 6 and 6 by 3, where it
  // stops. Coarse cells can reach past the window, so border may be reported for a boundary that
  // is only nearby.
  for (int level = 1; area() >= 32 && w >= 16 && level < r.level_count; ++level) {
    offset += static_cast<std::size_t>(w) * static_cast<std::size_t>(stride);
    w /= 2;
    stride = words_per_row(w);
    x0 >>= 1;
    y0 >>= 1;
    x1 >>= 1;
    y1 >>= 1;
  }
  std::uint32_t last = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      last = r.cell(offset, stride, x, y);
      if (last & 2u)
        return border;
    }
  }
  // With no border cell in the window, it cannot cross from filled to empty, because polygon edges
  // are stroked. The last cell therefore speaks for all of them.
  return last == 0 ? outside : inside;
}

void Rasterized_geometry_2D::query_region_in_geometry(const Envelope_2D& envelope, double step_x,
                                                      double step_y, Byte_buffer& buffer) const
{
  const Impl& r = *m_impl;
  r.require_finished();
  const int columns = static_cast<int>(std::floor((envelope.xmax - envelope.xmin) / step_x + 0.5));
  const int rows = static_cast<int>(std::floor((envelope.ymax - envelope.ymin) / step_y + 0.5));
  // Rows are packed without padding: 3 rows of 10 columns take 30 bits, or 4 bytes, and the second
  // row starts at bit 10. Bytes of the buffer beyond this count are left as they were.
  const int bytes = (rows * columns + 7) / 8;
  if (buffer.size() < bytes)
    throw_Buffer_is_too_small_exception("query_region_in_geometry");
  unsigned char* out = reinterpret_cast<unsigned char*>(buffer.data());
  std::memset(out, 0, static_cast<std::size_t>(bytes));
  for (int row = 0; row < rows; ++row) {
    for (int c = 0; c < columns; ++c) {
      if (query_point_in_geometry(envelope.xmin + c * step_x, envelope.ymax - row * step_y) ==
          outside)
        continue;
      const int k = row * columns + c;
      // Sample 10 sets bit 128 >> 2 = 32 in byte 1. Border samples are set as well as inside ones.
      out[k / 8] = static_cast<unsigned char>(out[k / 8] | (128 >> (k % 8)));
    }
  }
}

double Rasterized_geometry_2D::get_tolerance_xy() const
{
  return m_impl->tolerance;
}
int Rasterized_geometry_2D::get_requested_raster_size() const
{
  return m_impl->requested_size;
}
int Rasterized_geometry_2D::get_raster_size() const
{
  return m_impl->stride * m_impl->width;
}
int Rasterized_geometry_2D::get_width() const
{
  return m_impl->width;
}
int Rasterized_geometry_2D::get_level_count() const
{
  return m_impl->level_count;
}

int Rasterized_geometry_2D::estimate_memory_size() const
{
  // Counts the cells of all levels plus the two objects. The rasterizer and its buffers are not
  // included, so the figure suits a finished raster.
  return static_cast<int>(m_impl->cells.capacity() * sizeof(std::uint32_t) / 4 * 4 + sizeof(*this) +
                          sizeof(Impl));
}

double Rasterized_geometry_2D::get_pixel_size() const
{
  // Inverts a copy, so the mapping used by the raster stays intact, then carries a length of one
  // cell back to world units.
  Transformation_2D back = m_impl->to_cells;
  back.invert();
  return back.transform(1.0);
}

} // namespace Geometry
} // namespace Wexo_ostrel
