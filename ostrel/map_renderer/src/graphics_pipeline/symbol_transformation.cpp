// The copy functions assign through the source's own class, so a copy is as
// deep as that class's assignment; kinds are matched by their type bits
// first and by the object's class second, so a mismatched object is refused
// rather than sliced. The breakdown measures both columns of the linear
// part: a map that stretches one axis more than the other, shears or
// mirrors cannot be drawn as a turned and scaled glyph.
#include "map_renderer/graphics_pipeline/symbol_transformation.h"

#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/symbol.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr double tolerance = 1e-6;
constexpr double degrees_per_radian = 57.29577951308232;

bool kinds_compatible(const Symbol& source, const Symbol& target)
{
  return (target.kind() & source.kind()) == target.kind();
}

template <typename Kind>
bool assign_as(const Symbol& source, Symbol& target)
{
  const auto* from = dynamic_cast<const Kind*>(&source);
  auto* to = dynamic_cast<Kind*>(&target);
  if (!from || !to)
    return false;
  *to = *from;
  return true;
}

} // namespace

bool copy_symbol(const Symbol* source, Symbol* target)
{
  if (!source || !target || !kinds_compatible(*source, *target))
    return false;
  switch (source->symbol_type()) {
  case Symbol_type::simple_marker:
    return assign_as<Simple_marker_symbol>(*source, *target);
  case Symbol_type::picture_marker:
    return assign_as<Picture_marker_symbol>(*source, *target);
  case Symbol_type::simple_line:
    return assign_as<Simple_line_symbol>(*source, *target);
  case Symbol_type::simple_fill:
    return assign_as<Simple_fill_symbol>(*source, *target);
  case Symbol_type::CIM:
    return assign_as<CIM_symbol>(*source, *target);
  default:
    return false;
  }
}

bool copy_line_symbol(const Line_symbol* source, Line_symbol* target)
{
  if (!source || !target || !kinds_compatible(*source, *target) ||
      source->symbol_type() != Symbol_type::simple_line)
    return false;
  return assign_as<Simple_line_symbol>(*source, *target);
}

bool copy_fill_symbol(const Fill_symbol* source, Fill_symbol* target)
{
  if (!source || !target || !kinds_compatible(*source, *target) ||
      source->symbol_type() != Symbol_type::simple_fill)
    return false;
  return assign_as<Simple_fill_symbol>(*source, *target);
}

bool breakdown_transformation(const Geometry::Transformation_2D& t, double& scale, double& angle,
                              Geometry::Point_2D& offset)
{
  const double s1 = std::sqrt(t.xx * t.xx + t.yx * t.yx);
  const double s2 = std::sqrt(t.xy * t.xy + t.yy * t.yy);
  if (!(std::fabs(s2 - s1) < tolerance))
    return false;
  if (!(std::fabs(t.yx * t.yy + t.xx * t.xy) < tolerance))
    return false;
  if (t.xx * t.yy - t.xy * t.yx < 0.0)
    return false;
  scale = std::sqrt(s1 * s2);
  const double a = std::atan2(-t.yx, t.xx);
  angle = a * degrees_per_radian;
  offset = Geometry::Point_2D(std::cos(a) * t.xd - std::sin(a) * t.yd,
                              std::sin(a) * t.xd + std::cos(a) * t.yd);
  return true;
}

void marker_placement(const Geometry::Transformation_2D& t, double& scale, double& angle,
                      Geometry::Point_2D& offset)
{
  if (breakdown_transformation(t, scale, angle, offset))
    return;
  scale = std::sqrt(std::fabs(t.xx * t.yy - t.xy * t.yx));
  angle = std::atan2(-t.yx, t.xx) * degrees_per_radian;
  offset = Geometry::Point_2D(t.xd, t.yd);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
