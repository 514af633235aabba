// Splits one or two segments at their intersections within a tolerance and
// hands out the pieces, so that two crossing edges become four edges meeting
// in one agreed vertex, or an edge is split at a vertex lying on it. Where an
// intersection lies at an end or in the interior of both inputs, the ranks
// decide whose position the agreed vertex takes (the higher rank wins; equal
// ranks average the positions by their weights).
//
// A reusable work object: push one or two inputs, intersect, read the pieces,
// clear. Pieces live in pooled segment buffers and stay valid until clear;
// the inputs are referenced, not copied, and must live until clear.
#pragma once

#include "geometry/point.h"
#include "geometry/point_2d.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Segment_intersector {
public:
  // One input or one piece, with the rank and weight of its ends and the
  // rank of its interior (whose weight is 1).
  struct Intersection_part {
    explicit Intersection_part(Segment* segment) : m_segment(segment) {}
    Segment* m_segment;
    double m_weight_start = 1.0;
    double m_weight_end = 1.0;
    int m_rank_start = 0;
    int m_rank_end = 0;
    int m_rank_interior = 0;
  };

  Segment_intersector();
  ~Segment_intersector();
  Segment_intersector(const Segment_intersector&) = delete;
  Segment_intersector& operator=(const Segment_intersector&) = delete;

  // Returns the input's index, 0 or 1; a third input is an internal error.
  int push_segment(const Segment& segment);
  // Weights must be finite and not negative.
  void set_rank_and_weight(int input, double weight_start, int rank_start, double weight_end,
                           int rank_end, int rank_interior);

  // Two inputs. True when an agreed point lies more than 1% of the tolerance
  // away from where an input had it. Without skip_quick_test, inputs that
  // only share exact end points, or do not meet, give false and no pieces.
  bool intersect(double tolerance, bool skip_quick_test);
  // One input and a point; the agreed position is read back through
  // get_result_point and the pieces through input 0.
  void intersect(double tolerance, const Point& point, int point_rank, double point_weight,
                 bool skip_quick_test);

  // Pieces of input 0, or of input 1 for any other value.
  int get_result_segment_count(int input) const;
  const std::shared_ptr<Intersection_part>& get_result_part_(int input, int index) const;
  Segment* get_result_segment(int input, int index) const
  {
    return get_result_part_(input, index)->m_segment;
  }
  const Point& get_result_point() const { return m_point; }
  double get_tolerance() const { return m_tolerance; }

  // Recycles inputs and pieces; pieces handed out before must not be used.
  void clear();

private:
  using Part_list = std::vector<std::shared_ptr<Intersection_part>>;

  std::shared_ptr<Intersection_part> new_intersection_part_(Segment* segment);
  void recycle_(Part_list& list);
  Segment_buffer& new_segment_buffer_();
  static void rank_and_weight_at_(const Intersection_part& part, double t, int& rank,
                                  double& weight);
  // Cuts the line at the ordered parameters, snapping inner piece ends to
  // the agreed points, without zero-length pieces.
  void cut_(const Segment& line, const double* params, const int* order, int n,
            const Point_2D* agreed, Part_list& out);

  Part_list m_input_segments;
  Part_list m_result_parts_0;
  Part_list m_result_parts_1;
  Part_list m_recycled_parts;
  std::vector<std::shared_ptr<Segment_buffer>> m_segment_buffers;
  std::vector<Point_2D> m_points;
  std::vector<double> m_params_0;
  std::vector<double> m_params_1;
  Point m_point;
  int m_buffers_in_use = 0;
  double m_tolerance = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
