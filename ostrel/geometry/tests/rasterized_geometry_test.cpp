// The scan-line rasterizer's spans and the multi-level raster built on it:
// level layout, what is filled and stroked, queries, and calls out of order.
#include "model/rasterized_geometry_2d.h"
#include "model/multi_path_impl.h"
#include "model/scanline_rasterizer.h"

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Raster = Rasterized_geometry_2D;
using Span = std::array<int, 3>;

namespace {

// Receives the rasterizer's output and keeps it across fills: got gathers every span in arrival
// order, batches one count per flush, so a test can check both the spans and how they were
// grouped.
class Collector final : public Scanline_rasterizer::Scan_callback {
public:
  // count is a number of spans, not of ints: span i takes three ints from 3 * i, as start column,
  // end column (exclusive) and scan line. The loop stops at count because the vector may hold more
  // than that.
  void flush(const std::vector<int>& spans, int count) override
  {
    batches.push_back(count);
    for (int i = 0; i < count; ++i)
      got.push_back({spans[3 * i], spans[3 * i + 1], spans[3 * i + 2]});
  }
  std::vector<Span> got;
  std::vector<int> batches;
};

struct Surface {
  explicit Surface(int w = 16, int h = 16) { r.set_rendering_surface(w, h, sink); }
  // A full batch reaches the sink during a fill, while the remainder waits in the rasterizer. This
  // hands over that remainder and returns everything collected since construction, so one check
  // can cover several fills.
  std::vector<Span> spans()
  {
    if (r.pending_span_count() > 0)
      sink->flush(r.span_buffer(), r.pending_span_count());
    // The count is reset through the returned reference; otherwise a second call would deliver the
    // same spans again.
    r.pending_span_count() = 0;
    return sink->got;
  }
  std::shared_ptr<Collector> sink = std::make_shared<Collector>();
  Scanline_rasterizer r;
};

// Returns the message, so a test can tell which misuse was reported. Exceptions not derived from
// std::logic_error pass through and fail the test.
std::string logic_error_of(const std::function<void()>& call)
{
  try {
    call();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// With y pointing up the ring runs clockwise, whatever the position, so two overlapping squares
// add up to winding number 2 instead of cancelling out.
Polygon square(double x0, double y0, double x1, double y1)
{
  Polygon p;
  p.start_path(x0, y0);
  p.line_to(x0, y1);
  p.line_to(x1, y1);
  p.line_to(x1, y0);
  return p;
}

} // namespace

TEST(Scanline_rasterizer, spans_of_envelopes_and_polygons)
{
  {
    Surface s;
    s.r.fill_envelope(Envelope_2D(2.4, 3.6, 5.5, 6.4));
    EXPECT_EQ(s.spans(), (std::vector<Span>{{2, 6, 4}, {2, 6, 5}}));
  }
  {
    Surface s;
    s.r.fill_envelope(Envelope_2D(20, 2, 30, 5));
    EXPECT_TRUE(s.spans().empty());
  }
  {
    // Rows 0.6 to 3.4 are scan lines 1 and 2.
    Surface s;
    const Point_2D quad[] = {{2, 0.6}, {2, 3.4}, {8, 3.4}, {8, 0.6}};
    s.r.fill_convex_polygon(quad, 4);
    EXPECT_EQ(s.spans(), (std::vector<Span>{{2, 8, 1}, {2, 8, 2}}));
  }
  {
    Surface s;
    // Three shapes that must give no span: one too flat to reach a scan line, one with only two
    // points, and one wholly left of column 0.
    const Point_2D flat[] = {{2, 2.2}, {9, 2.4}, {4, 2.3}};
    s.r.fill_convex_polygon(flat, 3);
    const Point_2D two[] = {{2, 2}, {9, 9}};
    s.r.fill_convex_polygon(two, 2);
    const Point_2D left[] = {{-9, 2}, {-9, 9}, {-4, 9}, {-4, 2}};
    s.r.fill_convex_polygon(left, 4);
    EXPECT_TRUE(s.spans().empty());
  }
  {
    // Reaching past both borders: spans start at column 0 and end at width.
    Surface s;
    const Point_2D wide[] = {{-30, 2}, {-30, 4}, {40, 4}, {40, 2}};
    s.r.fill_convex_polygon(wide, 4);
    EXPECT_EQ(s.spans(), (std::vector<Span>{{0, 16, 2}, {0, 16, 3}}));
  }
  {
    // Far beyond the fixed-point range is clipped, not overflowed.
    Surface s;
    const Point_2D huge[] = {{-1e12, 2}, {-1e12, 4}, {5.6, 4}, {5.6, 2}};
    s.r.fill_convex_polygon(huge, 4);
    EXPECT_EQ(s.spans(), (std::vector<Span>{{0, 6, 2}, {0, 6, 3}}));
  }
}

TEST(Scanline_rasterizer, spans_come_in_batches_of_256)
{
  Surface s(4, 300);
  s.r.fill_envelope(Envelope_2D(0, -0.5, 3, 299.5));
  // Batches must be read before spans() is called, since that call flushes the remaining 300 - 256
  // = 44 spans as a second batch.
  EXPECT_EQ(s.sink->batches, std::vector<int>{256});
  EXPECT_EQ(s.r.pending_span_count(), 44);
  EXPECT_EQ(s.spans().size(), 300u);
}

TEST(Scanline_rasterizer, even_odd_and_winding)
{
  // Two rings running the same way overlap on columns 4 to 7.
  Polygon two = square(1.5, 1.5, 7.5, 4.5);
  Polygon other = square(3.5, 1.5, 10.5, 4.5);
  two.add(other, false);
  const Multi_path_impl& impl = *static_cast<const Multi_path_impl*>(two.get_impl_());
  Surface odd;
  odd.r.fill_multi_path(impl, false);
  Surface nonzero;
  nonzero.r.fill_multi_path(impl, true);
  std::vector<Span> row2_odd, row2_nonzero;
  for (const Span& sp : odd.spans())
    if (sp[2] == 2)
      row2_odd.push_back(sp);
  for (const Span& sp : nonzero.spans())
    if (sp[2] == 2)
      row2_nonzero.push_back(sp);
  EXPECT_EQ(row2_odd, (std::vector<Span>{{2, 4, 2}, {8, 11, 2}}));
  EXPECT_EQ(row2_nonzero, (std::vector<Span>{{2, 11, 2}}));
}

TEST(Rasterized_geometry, level_layout)
{
  struct Case {
    int size;
    int width;
    int levels;
  };
  // The widths fit the whole part of sqrt(4 * size), but at least 64: 5000 gives 141, while 100
  // would give 20 and is raised to 64. The level counts fit halving the width for as long as it
  // stays at 8 or more, so 64, 32, 16, 8 makes four.
  for (Case c : {Case{1024, 64, 4}, Case{100, 64, 4}, Case{5000, 141, 5}, Case{2500, 100, 4},
                 Case{16384, 256, 6}, Case{262144, 1024, 8}}) {
    Raster r(Envelope_2D(0, 0, 10, 10), 0.01, c.size);
    EXPECT_EQ(r.get_width(), c.width) << c.size;
    EXPECT_EQ(r.get_level_count(), c.levels) << c.size;
    // Two bits per cell, each row rounded up to whole 32-bit words: width 141 needs 282 bits, so 9
    // words a row. Only the finest level is counted.
    EXPECT_EQ(r.get_raster_size(), c.width * ((2 * c.width + 31) / 32)) << c.size;
  }
  EXPECT_EQ(Raster::raster_size_from_acceleration_degree(Acceleration_low), 1024);
  EXPECT_EQ(Raster::raster_size_from_acceleration_degree(Acceleration_medium), 16384);
  EXPECT_EQ(Raster::raster_size_from_acceleration_degree(Acceleration_high), 262144);
  EXPECT_THROW(
      Raster::raster_size_from_acceleration_degree(static_cast<Geometry_acceleration_degree>(3)),
      Wexo_ostrel::Common::Internal_error_exception);
}

TEST(Rasterized_geometry, point_and_window_queries)
{
  Polygon big = square(0, 0, 100, 100);
  Raster r(big, 0.01, 16384);
  EXPECT_EQ(r.query_point_in_geometry(50, 50), Raster::inside);
  // The point is inside the square but within the 0.01 tolerance of its left edge, so the raster
  // cannot settle it and answers border.
  EXPECT_EQ(r.query_point_in_geometry(0.005, 50), Raster::border);
  EXPECT_EQ(r.query_point_in_geometry(-50, 50), Raster::outside);
  EXPECT_EQ(r.query_envelope_in_geometry(Envelope_2D(20, 20, 80, 80)), Raster::inside);
  EXPECT_EQ(r.query_envelope_in_geometry(Envelope_2D(20, 20, 120, 80)), Raster::border);
  EXPECT_EQ(r.query_envelope_in_geometry(Envelope_2D(200, 200, 300, 300)), Raster::outside);

  // A polyline's raster knows only its boundary.
  Polyline zigzag;
  zigzag.start_path(0, 0);
  for (int i = 1; i <= 10; ++i)
    zigzag.line_to(10 * i, i % 2 ? 100 : 0);
  Raster line(zigzag, 0.01, 1024);
  bool seen_border = false;
  // The steps do not divide the zigzag's spacing of 10, so the samples fall at varied offsets from
  // its segments.
  for (double x = -5; x <= 105; x += 1.7)
    for (double y = -5; y <= 105; y += 1.3) {
      Raster::Hit_type h = line.query_point_in_geometry(x, y);
      EXPECT_NE(h, Raster::inside);
      seen_border = seen_border || h == Raster::border;
    }
  // Without this, a raster that answered outside everywhere would pass the loop.
  EXPECT_TRUE(seen_border);
  EXPECT_NE(line.query_envelope_in_geometry(Envelope_2D(-5, -5, 105, 105)), Raster::inside);
}

TEST(Rasterized_geometry, winding_polygons_fill_by_the_non_zero_rule)
{
  // Two clockwise rings overlapping in the middle: the overlap is covered
  // twice, inside under the winding rule and outside under parity.
  Polygon two = square(0, 0, 60, 100);
  Polygon other = square(40, 0, 100, 100);
  two.add(other, false);
  Raster odd(two, 0.01, 16384);
  EXPECT_EQ(odd.query_point_in_geometry(50, 50), Raster::outside);
  // The rule is set before the second raster is built from the polygon; the first was built under
  // the default rule.
  two.set_fill_rule(enum_fill_rule_winding);
  Raster winding(two, 0.01, 16384);
  EXPECT_EQ(winding.query_point_in_geometry(50, 50), Raster::inside);
  EXPECT_EQ(winding.query_point_in_geometry(20, 50), Raster::inside);
}

TEST(Rasterized_geometry, calls_out_of_order)
{
  Polygon p = square(0, 0, 10, 10);
  // Built from an envelope, the raster stays open for add_geometry and must be closed with finish
  // before a query. Built from a geometry, as in the tests above, it can be queried at once.
  Raster r(Envelope_2D(0, 0, 10, 10), 0.01, 1024);
  r.add_geometry(p);
  EXPECT_EQ(logic_error_of([&] { r.query_point_in_geometry(5, 5); }),
            "calling a query before finish");
  r.finish();
  EXPECT_EQ(r.query_point_in_geometry(5, 5), Raster::inside);
  EXPECT_EQ(logic_error_of([&] { r.add_geometry(p); }), "calling add_geometry after finish");
  EXPECT_EQ(logic_error_of([&] { r.finish(); }), "duplicate call");

  // With nothing drawn, even a window covering a huge area must come back outside, not border.
  Raster empty(Polygon(), 0.01, 1024);
  EXPECT_EQ(empty.query_envelope_in_geometry(Envelope_2D(-1e9, -1e9, 1e9, 1e9)), Raster::outside);
}
