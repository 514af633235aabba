// The implementation of the cut operator and the record in which the
// polyline cutter reports each piece of the cuttee.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/multi_path.h"
#include "geometry/operators/operator_cut.h"

#include <limits>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_cut_local final : public Operator_cut {
public:
  explicit Operator_cut_local(Operator_factory* factory) : Operator_cut(factory) {}

  std::shared_ptr<Geometry_cursor> execute(bool consider_touch, const Geometry& cuttee,
                                           const Polyline& cutter,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* progress) const override;

  // One piece of a cut polyline, with where along the cuttee and the cutter
  // it begins and ends (-1 and NaN where there is no such place).
  struct Cut_pair {
    std::shared_ptr<Multi_path> m_geometry;
    // 0 left of the cutter, 1 right, 2 along it, 3 undecided, 4 uncut.
    int m_side = 4;
    int m_ipath_to = -1;
    int m_ivertex_to = -1;
    double m_scalar_to = std::numeric_limits<double>::quiet_NaN();
    int m_side_from = 4;
    int m_ipath_from = -1;
    int m_ivertex_from = -1;
    double m_scalar_from = std::numeric_limits<double>::quiet_NaN();
    int m_ipath_cutter_to = -1;
    int m_ivertex_cutter_to = -1;
    double m_scalar_cutter_to = std::numeric_limits<double>::quiet_NaN();
    int m_ipath_cutter_from = -1;
    int m_ivertex_cutter_from = -1;
    double m_scalar_cutter_from = std::numeric_limits<double>::quiet_NaN();
  };
};

} // namespace Geometry
} // namespace Wexo_ostrel
