// The polygon tessellator: ear clipping of our own for the polygons maps
// draw (and a sweep of our own for their large rings), GLU's sweep for
// the rest. All work on single-precision points relative to the centre of
// the polygon's envelope (GLU works in single precision), moved back when
// the triangle corners are reported.
//
// The points are gathered until end_polygon, which picks the way: ear
// clipping when the owner enabled it up to a number of points, the
// winding rule is odd or non-zero (the two agree on rings that do not
// cross) and the rings are such that ear clipping covers what GLU would:
// outer rings apart from one another, each hole inside one of them, and
// the triangles' area equal to the rings' shoelace area. Any other polygon
// goes to GLU, which also cuts crossing rings at their crossings.
//
// A subclass receives the corners through three operations (ear-clipped
// triangles also in blocks, GLU's whole for a subclass that asks) and
// decides where they are written (GPU sequences, label centroids). Point storage grows in blocks
// that never move (GLU keeps the pointers until the polygon ends) and is reused by every later
// polygon, so steady use allocates nothing.
//
// Not thread-safe: each owner (a graphic buffer, the label engine) has its
// own tessellator and uses it from one thread at a time.
#pragma once

#include "graphics_pipeline/low_level_renderer/ear_clipper.h"
#include "graphics_pipeline/low_level_renderer/monotone_sweep.h"

#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"

#include <array>
#include <cstdint>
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

  // Polygons of at most this many points are ear clipped; 0 (the default)
  // leaves every polygon to GLU, for owners whose results depend on GLU's
  // layout of the triangles (the label engine's label points). A polygon
  // begun with 0 goes to GLU even if a limit is set before it ends (its
  // points were stored for GLU alone).
  void set_ear_clipping_limit(std::size_t max_points) { ear_clipping_limit_ = max_points; }
  std::size_t ear_clipping_limit() const { return ear_clipping_limit_; }
  // GLU's sweep was the slower at every size the benchmark measured (the
  // world's countries, rough rings of 1k to 100k points against GLU, 1M
  // alone), so the default stops only past the sizes measured.
  static constexpr std::size_t default_ear_clipping_limit = 2000000;
  // Whether the last end_polygon ear clipped its polygon (else GLU cut it).
  bool last_polygon_ear_clipped() const { return last_ear_clipped_; }
  // Of the polygons ear clipping takes, an outer ring with its holes of at
  // least this many points goes to the sweep (Monotone_sweep) instead,
  // which grows as n log n where ear clipping's slivers beside reflex
  // corners grow faster; on input the sweep gives up on, ear clipping
  // takes the ring after all. The default is where the two cost about the
  // same on rough rings (spiky ones gain from the sweep from about 1,000
  // points on).
  void set_sweep_from(std::size_t points) { sweep_from_ = points; }
  std::size_t sweep_from() const { return sweep_from_; }
  static constexpr std::size_t default_sweep_from = 2000;
  // Whether the sweep cut any ring of the last polygon ear clipping took.
  bool last_polygon_swept() const { return last_swept_; }

  // One polygon of every path with three points or more; the first error
  // ends the walk through the paths. 0 when every triangle was delivered.
  virtual int tesselate(const Geometry::Multi_path& multi_path);

  // The steps tesselate takes, for callers that feed rings of their own.
  // begin_polygon resets (reset_) and centres on the envelope, or on the
  // origin when it is empty. Each returns the error so far; the others
  // outside a polygon fail with error_tessellation. tesselate stores its
  // points itself, not through add_point; a point outside a contour opens
  // one.
  virtual int begin_polygon(const Geometry::Envelope_3D& envelope);
  virtual int begin_contour();
  virtual int end_contour();
  // Triangles are delivered during this call. An exception thrown by the
  // subclass's operations is held while GLU finishes and rethrown here.
  virtual int end_polygon();
  virtual int add_point(const Geometry::Point_3D& point);
  // A whole contour of 2D points at height z: what begin_contour, add_point
  // for each point and end_contour give, the points stored without a call
  // each (as tesselate stores them).
  int add_contour(const Geometry::Point_2D* points, std::size_t count, double z);

  int error() const { return error_; }
  // Point blocks allocated so far (each holds 1024 points).
  std::size_t point_block_count() const { return blocks_.size(); }

protected:
  // Corner `slot` (0 to 2) of the triangle being assembled, in the
  // coordinates the polygon was given in.
  virtual void construct_triangle_vertex_(unsigned slot, const Geometry::Point_3D& point) = 0;
  // Strips and fans reuse corners of the last triangle for the next one.
  virtual void move_triangle_vertex_(unsigned to, unsigned from) = 0;
  // Corner `slot` that is the polygon's point number `vertex` (in the order
  // given, from 0): ear clipping hands each point over once per triangle
  // it is a corner of, so a subclass may share what it built for it. By
  // default the same as construct_triangle_vertex_.
  virtual void construct_polygon_vertex_(unsigned slot, std::uint32_t vertex,
                                         const Geometry::Point_3D& point);
  // One corner of an ear-clipped triangle: the polygon's point number and
  // where it is, in the coordinates the polygon was given in.
  struct Polygon_corner {
    std::uint32_t vertex;
    Geometry::Point_3D point;
  };
  // Ear clipping hands its triangles over in blocks: `triangle_count`
  // triangles, three corners each in turn, valid during the call. By
  // default each triangle goes through construct_polygon_vertex_ and
  // triangle_ready_; a subclass that stores triangles in bulk overrides
  // this to pay one call per block instead of four per triangle.
  virtual void polygon_triangles_ready_(const Polygon_corner* corners, std::size_t triangle_count);
  // Slots 0 to 2 hold a complete triangle.
  virtual void triangle_ready_() = 0;
  // An owner that takes GLU's triangles whole calls this with true (from
  // its constructor, say): each triangle GLU gives then comes to
  // glu_triangle_ready_ in one call, in the same order and with the same
  // corners, instead of corner by corner through the three operations
  // above. Ear-clipped triangles come as before.
  void take_glu_triangles_whole_(bool whole) { whole_glu_triangles_ = whole; }
  // A triangle of GLU's: its corners as stored, x, y and z floats relative
  // to center(). By default through the corner-by-corner operations.
  virtual void glu_triangle_ready_(const float* a, const float* b, const float* c);
  // Called by begin_polygon after the tessellator's own state was cleared;
  // an override need not call this one.
  virtual void reset_();

  // The GL primitive GLU is delivering (4 triangles, 5 strip, 6 fan), 0
  // between primitives.
  int primitive() const { return primitive_; }
  const Geometry::Point_3D& center() const { return center_; }
  // Points in the polygon being delivered.
  std::size_t polygon_point_count() const { return polygon_slots_.size(); }

private:
  struct Glu_tess_deleter {
    void operator()(GLUtesselator* tess) const;
  };
  static constexpr int floats_per_block_ = 3072;

  void make_glu_();
  // The box of plain_points_ (z left empty); false when a coordinate is
  // NaN.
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
  // `count` points of the open contour, point_at(k) giving the k-th.
  template <typename Point_at>
  void feed_run_(std::size_t count, Point_at point_at);
  void store_point_(const Geometry::Point_3D& point);
  void set_error_(int error);
  // False when a vertex GLU would be handed is not finite.
  bool slots_are_finite_() const;
  void run_glu_();
  // Delivers the polygon by ear clipping and returns true, or returns
  // false having delivered nothing when GLU must take it.
  bool clip_ears_();
  // Sorts the contours into outer rings and their holes; false when the
  // rings are not apart and nested as ear clipping needs.
  bool group_rings_();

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
  bool whole_glu_triangles_ = false;
  // The corners of the GLU triangle being assembled, in whole mode.
  const float* glu_corners_[3] = {nullptr, nullptr, nullptr};
  std::size_t ear_clipping_limit_ = 0;
  bool last_ear_clipped_ = false;
  std::size_t sweep_from_ = default_sweep_from;
  bool last_swept_ = false;
  std::vector<std::unique_ptr<float[]>> blocks_;
  // The polygon's points in the order given, and where each contour starts.
  std::vector<float*> polygon_slots_;
  std::vector<std::uint32_t> contour_starts_;
  // Ear clipping's scratch, kept for the next polygon: the points (x, y
  // pairs, written as they are stored, only when the polygon began with
  // ear clipping enabled), the rings sorted into outer rings and holes,
  // the triangles.
  bool keep_xy_ = false;
  std::vector<double> xy_;
  struct Ring_group {
    Ear_clipper::Ring outer;
    std::vector<Ear_clipper::Ring> holes;
    double box[4];   // xmin, ymin, xmax, ymax of the outer ring
    double cover[4]; // the same of the outer ring and its holes
    // Boxes of runs of the outer ring's edges, made when the ring is first
    // searched.
    std::vector<std::array<double, 4>> runs;
    bool runs_made = false;
  };
  std::vector<Ring_group> groups_;
  std::size_t group_count_ = 0;
  std::vector<Ear_clipper::Ring> loose_holes_;
  std::vector<std::array<double, 4>> loose_boxes_; // the box of each loose hole
  double points_box_[4] = {0.0, 0.0, 0.0, 0.0};    // of every point and the centre
  std::vector<std::uint32_t> order_, edges_a_, edges_b_;
  double ring_area_ = 0.0;     // the odd-rule area of the grouped rings
  double ring_area_abs_ = 0.0; // the rings' areas added without sign
  bool outer_counter_clockwise_ = true;
  std::vector<std::uint32_t> triangles_;
  // The block of corners being handed over.
  std::vector<Polygon_corner> corner_block_;
  Ear_clipper ear_clipper_;
  Monotone_sweep sweep_;
  // The coordinates of the multipath being tessellated.
  std::vector<Geometry::Point_3D> points_;
  std::vector<Geometry::Point_2D> plain_points_; // when it has no heights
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
