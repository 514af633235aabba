// The local clip operator: it fixes the tolerance once and streams each
// geometry through the clipper.
#pragma once

#include "geometry/operators/operator_clip.h"

namespace Wexo_ostrel {
namespace Geometry {

// Streams geometries through the clipper against one extent. The operator holds no clip state; its
// cursor keeps the input, the extent and a tolerance set at construction, and each next() updates
// the ID that get_geometry_ID reports.
class Operator_clip_local final : public Operator_clip {
public:
  explicit Operator_clip_local(Operator_factory* factory) : Operator_clip(factory) {}

  // Lazy: the input cursor is shared with the result and is read only while the result is being
  // pulled.
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                           const Envelope_2D& extent,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* tracker) const override;
  // Clips at once and returns the first result of a temporary cursor.
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    const Envelope_2D& extent,
                                    const std::shared_ptr<Spatial_reference>& sr,
                                    Progress_tracker* tracker) const override;
};

class OperatorClipCursor final : public Geometry_cursor {
public:
  // A null input: Invalid_argument_exception.
  OperatorClipCursor(const std::shared_ptr<Geometry_cursor>& inputs, const Envelope_2D& extent,
                     const std::shared_ptr<Spatial_reference>& sr);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_geometry_id; }
  double get_tolerance() const { return m_tolerance; }

private:
  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Spatial_reference> m_sr;
  // A copy, so the caller's extent may change or go away while the stream is read.
  Envelope_2D m_extent;
  double m_tolerance;
  // Stays -1 until the first geometry is read, and keeps the last ID once the input ends.
  int m_geometry_id = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
