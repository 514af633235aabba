// The freehand graphics are fixed drawings in their own plane, stretched,
// turned and moved so that three reference points of the drawing land on
// three control points. These are the drawings (control point text) and
// their reference points: the first, a middle and the last point of each.
#pragma once

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

// 26 points; the reference points are points 0, 12 and 25.
extern const char* const c_str_local_freehand_arrow_coords;
// 46 points; the reference points are points 0, 22 and 45.
extern const char* const c_str_local_freehand_line_coords;

extern const Geometry::Point_2D c_pnt_freehand_arrow_control1;
extern const Geometry::Point_2D c_pnt_freehand_arrow_control2;
extern const Geometry::Point_2D c_pnt_freehand_arrow_control3;
extern const Geometry::Point_2D c_pnt_freehand_line_control1;
extern const Geometry::Point_2D c_pnt_freehand_line_control2;
extern const Geometry::Point_2D c_pnt_freehand_line_control3;

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
