// The local densify, densify-by-length and sub-curve operators, and the
// densify cursor that does the work one input geometry per next().
#pragma once

#include "geometry/operators/operator_cursor.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/point.h"
#include "geometry/segment_buffer.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

// Splits the work between const operators with no fields of their own and one cursor that holds
// what a run needs: the three limits and some reusable working storage. Geometries reach the
// private helpers either through the process_geometry override or through the public densify. The
// helpers narrow from whole geometries to single segments, and several segment-level ones write
// into a Multi_path supplied by their caller.
class Envelope;
class Segment;

class Operator_densify_local final : public Operator_densify {
public:
  explicit Operator_densify_local(Operator_factory* factory) : Operator_densify(factory) {}
  using Operator_densify::execute;
  // Declaring this overload hides the base class's other execute overloads by name, so the using
  // line above must stay for them to remain callable on this type.
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           double max_length, double max_deviation,
                                           double max_angle,
                                           Progress_tracker* progress) const override;
};

class Operator_densify_by_length_local final : public Operator_densify_by_length {
public:
  explicit Operator_densify_by_length_local(Operator_factory* factory)
      : Operator_densify_by_length(factory)
  {
  }
  using Operator_densify_by_length::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           double max_length,
                                           Progress_tracker* progress) const override;
};

class Operator_sub_curve_local final : public Operator_sub_curve {
public:
  explicit Operator_sub_curve_local(Operator_factory* factory) : Operator_sub_curve(factory) {}
  // Unlike the two operators above, this takes one geometry directly, with no cursor and no
  // progress tracker.
  std::shared_ptr<Multi_path> get_sub_curve(std::shared_ptr<Multi_path> multi_path,
                                            double from_distance, double to_distance,
                                            bool relative) const override;
};

class Operator_densify_local_cursor final : public Operator_geometry_cursor {
public:
  Operator_densify_local_cursor(std::shared_ptr<Geometry_cursor> input, double max_length,
                                double max_deviation, double max_angle,
                                const Progress_tracker* progress);

  // The densified form of one geometry, for the single-geometry execute.
  std::shared_ptr<Geometry> densify(const std::shared_ptr<Geometry>& geometry);

protected:
  std::shared_ptr<Geometry> process_geometry(const std::shared_ptr<Geometry>& geometry) override;

private:
  std::shared_ptr<Geometry> densify_multi_path_(const std::shared_ptr<Multi_path>& mp);
  std::shared_ptr<Geometry> densify_multi_path_linear_(const std::shared_ptr<Multi_path>& mp);
  std::shared_ptr<Geometry> densify_envelope_(const Envelope& envelope);
  std::shared_ptr<Geometry> densify_segment_(const Segment& segment);
  // Appends to dst, where the overload above returns a geometry. count_segment_points_ takes the
  // same skip_end, so both need the same value to describe the same points.
  void densify_segment_(const Segment& segment, Multi_path& dst, bool start_path, bool skip_end);
  void densify_segment_by_step_(const Segment& segment, double step, Multi_path& dst,
                                bool start_path, bool skip_end);
  void densify_cubic_bezier_(const Segment& segment, Multi_path& dst, bool start_path,
                             bool skip_end);
  bool bezier_needs_split_(const Segment& bezier, double t0, double t1);
  // The points one segment adds (interior and end), for the size check.
  std::int64_t count_segment_points_(const Segment& segment, bool skip_end) const;
  double subdivision_step_(const Segment& segment) const;

  // The limits have no default initialisers, so a constructor has to set them before any helper
  // reads them.
  double m_max_length;
  double m_max_deviation;
  double m_max_angle;
  // As members, the buffers and the point keep their contents between calls, so a helper must not
  // assume they start out blank.
  Segment_buffer m_buffer;
  Segment_buffer m_piece;
  Point m_point;
};

} // namespace Geometry
} // namespace Wexo_ostrel
