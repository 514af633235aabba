// The polygon tessellator over GLU's. GLU works in single precision, so
// every polygon is handed over relative to the centre of its envelope and
// moved back when GLU reports the triangle corners. A subclass receives the
// corners through three operations and decides where they are written (GPU
// sequences, label centroids). Point storage grows in blocks that never move
// (GLU keeps the pointers until the polygon ends) and is reused by every
// later polygon, so steady use allocates nothing.
//
// Not thread-safe: each owner (a graphic buffer, the label engine) has its
// own tessellator and uses it from one thread at a time.
#pragma once

#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"

#include <exception>
#include <memory>
#include <vector>

struct GLUtesselator;

namespace Wexo_ostrel {
namespace Geometry {
class Multi_path;
}

namespace Map_renderer {

class Tessellator {
public:
  // GLU's winding-rule constants.
  enum Winding_rule : int {
    winding_odd = 100130,
    winding_nonzero = 100131,
    winding_positive = 100132,
    winding_negative = 100133,
    winding_abs_geq_two = 100134
  };

  // Errors returned by the public operations (GLU's own error codes other
  // than its tessellation errors are returned as they are, for example out
  // of memory).
  static constexpr int error_none = 0;
  static constexpr int error_tessellation = -2;
  static constexpr int error_primitive = -3;

  // Raises Internal_error_exception "Failed to create tessellator" when GLU
  // gives no tessellator.
  explicit Tessellator(Winding_rule rule);
  Tessellator(const Tessellator&) = delete;
  Tessellator& operator=(const Tessellator&) = delete;
  virtual ~Tessellator();

  void set_winding_rule(Winding_rule rule);
  Winding_rule winding_rule() const { return winding_rule_; }

  // One polygon of every path with three points or more; the first error
  // ends the walk through the paths. 0 when every triangle was delivered.
  virtual int tesselate(const Geometry::Multi_path& multi_path);

  // The steps tesselate takes, for callers that feed rings of their own.
  // begin_polygon resets (reset_) and centres on the envelope, or on the
  // origin when it is empty. Each returns the error so far; the others
  // outside a polygon fail with error_tessellation. tesselate hands its
  // points to GLU itself, not through add_point.
  virtual int begin_polygon(const Geometry::Envelope_3D& envelope);
  virtual int begin_contour();
  virtual int end_contour();
  // Triangles are delivered during this call. An exception thrown by the
  // subclass's operations is held while GLU finishes and rethrown here.
  virtual int end_polygon();
  virtual int add_point(const Geometry::Point_3D& point);

  int error() const { return error_; }
  // Point blocks allocated so far (each holds 1024 points).
  std::size_t point_block_count() const { return blocks_.size(); }

protected:
  // Corner `slot` (0 to 2) of the triangle being assembled, in the
  // coordinates the polygon was given in.
  virtual void construct_triangle_vertex_(unsigned slot, const Geometry::Point_3D& point) = 0;
  // Strips and fans reuse corners of the last triangle for the next one.
  virtual void move_triangle_vertex_(unsigned to, unsigned from) = 0;
  // Slots 0 to 2 hold a complete triangle.
  virtual void triangle_ready_() = 0;
  // Called by begin_polygon after the tessellator's own state was cleared;
  // an override need not call this one.
  virtual void reset_();

  // The GL primitive GLU is delivering (4 triangles, 5 strip, 6 fan), 0
  // between primitives.
  int primitive() const { return primitive_; }
  const Geometry::Point_3D& center() const { return center_; }

private:
  struct Glu_tess_deleter {
    void operator()(GLUtesselator* tess) const;
  };
  static constexpr int floats_per_block_ = 3072;

  void make_glu_();
  // The box of points_ in x and y (z left empty); false when a coordinate
  // is NaN.
  bool vertex_envelope_(Geometry::Envelope_3D& out) const;
  bool check_in_polygon_();
  void reset_state_();
  // The next three floats of point storage, in the polygon's blocks.
  float* take_slot_()
  {
    if (next_slot_ == block_end_)
      next_block_();
    float* slot = next_slot_;
    next_slot_ += 3;
    return slot;
  }
  void next_block_();
  void feed_point_(const Geometry::Point_3D& point);
  void set_error_(int error);

  void deliver_vertex_(const float* slot);
  static void begin_callback_(unsigned type, void* self);
  static void vertex_callback_(void* vertex, void* self);
  static void end_callback_(void* self);
  static void combine_callback_(const double coords[3], void* neighbours[4], const float weights[4],
                                void** out, void* self);
  static void error_callback_(unsigned code, void* self);

  std::unique_ptr<GLUtesselator, Glu_tess_deleter> tess_;
  Winding_rule winding_rule_;
  int error_ = error_none;
  bool in_polygon_ = false;
  bool in_contour_ = false;
  int primitive_ = 0;
  Geometry::Point_3D center_{0.0, 0.0, 0.0};
  int triangle_count_ = 0;
  std::vector<std::unique_ptr<float[]>> blocks_;
  // The coordinates of the multipath being tessellated.
  std::vector<Geometry::Point_3D> points_;
  // Point storage of this polygon: blocks_[0, blocks_used_) are taken,
  // the last one up to next_slot_.
  std::size_t blocks_used_ = 0;
  float* next_slot_ = nullptr;
  float* block_end_ = nullptr;
  // The first exception met inside a GLU callback (it must not unwind
  // through GLU, whose state would be left half-updated).
  std::exception_ptr callback_exception_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
