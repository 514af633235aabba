// Copying one symbol's settings over another object of a compatible kind,
// for callers that keep symbol objects and refresh them in place, and
// splitting an affine map into the uniform scale, turn and offset with which
// a marker glyph is placed on the GPU.
#pragma once

#include "geometry/point_2d.h"
#include "geometry/transformation_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol;
class Line_symbol;
class Fill_symbol;

// False, with the target untouched, for a null pointer, for a target whose
// kind bits the source lacks, or for a source kind that cannot be copied
// (simple and picture markers, simple lines and fills and layered symbols
// can).
bool copy_symbol(const Symbol* source, Symbol* target);
// Simple line sources only.
bool copy_line_symbol(const Line_symbol* source, Line_symbol* target);
// Simple fill sources only.
bool copy_fill_symbol(const Fill_symbol* source, Fill_symbol* target);

// For a map that is a uniform scale, a rotation and a translation: the scale,
// the angle in degrees (clockwise positive, as the point sequences turn) and
// the translation turned by that angle. False, with nothing written, for
// unequal column lengths (so also for a shear), columns that are not
// perpendicular or a reflection.
bool breakdown_transformation(const Geometry::Transformation_2D& transformation, double& scale,
                              double& angle, Geometry::Point_2D& offset);

// Always a placement: the breakdown when it succeeds, otherwise the mean
// scale (the root of the absolute determinant), the angle of the first axis
// and the map's own translation, so a marker placed by a stretched, sheared
// or mirrored map is still drawn at a sensible size.
void marker_placement(const Geometry::Transformation_2D& transformation, double& scale,
                      double& angle, Geometry::Point_2D& offset);

} // namespace Map_renderer
} // namespace Wexo_ostrel
