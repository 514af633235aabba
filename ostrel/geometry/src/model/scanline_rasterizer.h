// Scan conversion of polygons, convex quadrilaterals and rectangles into
// horizontal pixel spans, handed in batches to the owner's callback. Edge
// positions are 64-bit fixed point (31 fractional bits), so advancing an edge
// by one scan line is one addition.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "geometry/transformation_2d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;
class Multi_point_impl;

class Scanline_rasterizer {
public:
  class Scan_callback {
  public:
    virtual ~Scan_callback() = default;
    // spans holds (x_begin, x_end, y) triples; count of them are valid.
    virtual void flush(const std::vector<int>& spans, int count) = 0;
  };

  static constexpr int max_coordinate = 134217727;
  static constexpr int span_batch = 256;

  Scanline_rasterizer();

  void set_rendering_surface(int width, int height, const std::shared_ptr<Scan_callback>& callback);
  void fill_multi_path(const Multi_path_impl& multi_path, bool winding);
  // Closed from the last point back to the first; even-odd.
  void fill_convex_polygon(const Point_2D* points, int count);
  void fill_envelope(const Envelope_2D& envelope);
  [[noreturn]] void fill_points(const Multi_point_impl& multi_point, double tolerance);

  // Spans not yet handed to the callback; the owner flushes them.
  std::vector<int>& span_buffer() { return spans_; }
  int& pending_span_count() { return pending_; }

  // Applied to every input point unless the identity flag is set.
  Transformation_2D input_transform_;
  bool input_transform_is_identity_ = true;

private:
  void build_edge_list_prepare_();
  void build_edge_list_(const Point_2D* points, int count);
  void build_edge_list_(const Multi_path_impl& multi_path);
  void add_edge_(Point_2D p0, Point_2D p1);
  void init_edge_struct_();
  void add_edge_to_scanline_(int iy0, std::int64_t x, std::int64_t step, int lines, bool reversed);
  void draw_internal_(bool winding);
  bool next_scanline_();
  void sort_AET_();
  void add_new_edges_to_AET_(int y);
  void draw_AET_(int y, bool winding);
  void emit_(int b, int e, int y);

  static std::int64_t to_fixed_(double v);
  static int from_fixed_to_int_(std::int64_t f)
  {
    return static_cast<int>((f + (std::int64_t(1) << 30)) >> 31);
  }

  static constexpr std::uint32_t count_mask = (1u << 30) - 1;
  static constexpr std::uint32_t reversed_bit = 1u << 30;

  std::vector<std::int64_t> x_;
  std::vector<std::int64_t> step_;
  std::vector<int> prev_;
  std::vector<int> next_;
  std::vector<std::uint32_t> count_;
  int edge_count_ = 0;
  std::vector<int> buckets_;
  int aet_head_ = -1;
  int aet_size_ = 0;
  int first_line_ = 0;
  int last_line_ = -1;
  std::vector<int> spans_;
  int pending_ = 0;
  std::vector<int> scratch_;
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<Scan_callback> callback_;
  Envelope_2D surface_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
