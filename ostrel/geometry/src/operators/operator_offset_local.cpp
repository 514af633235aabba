// The offset operator: one Construct_offset per geometry, with the
// spatial reference's tolerance as the flatten error when none is given.
#include "operator_offset_local.h"

#include "construct/construct_offset.h"
#include "geometry/geometry_exception.h"
#include "geometry/spatial_reference.h"
#include "model/internal_utils.h"

namespace Wexo_ostrel {
namespace Geometry {

// Offsets geometries by a distance, as a stream or one at a time. Both execute forms put their
// parameters into an OperatorOffsetCursor and end in its offset(), which settles the flatten error
// and calls Construct_offset. The stream form gets there through process_geometry, the single form
// calls offset() directly.
std::shared_ptr<Operator_offset> Operator_offset::local()
{
  return operator_from_factory<Operator_offset>(*Operator_factory_local::get_instance(),
                                                Type_offset);
}

std::shared_ptr<Operator_offset> Operator_offset::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_offset>(factory, Type_offset);
}

std::shared_ptr<Geometry_cursor>
Operator_offset_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                               const std::shared_ptr<Spatial_reference>& sr, double distance,
                               Join_type join, double bevel_ratio, double flatten_error,
                               Progress_tracker* progress) const
{
  return std::make_shared<OperatorOffsetCursor>(geometries, sr, distance, join, bevel_ratio,
                                                flatten_error, progress);
}

std::shared_ptr<Geometry>
Operator_offset_local::execute(const std::shared_ptr<Geometry>& geometry,
                               const std::shared_ptr<Spatial_reference>& sr, double distance,
                               Join_type join, double bevel_ratio, double flatten_error,
                               Progress_tracker* progress) const
{
  // The cursor serves here as a holder of the parameters and the progress tracker; its input
  // cursor is not read, because offset() is handed the geometry itself.
  OperatorOffsetCursor cursor(std::make_shared<Simple_geometry_cursor>(geometry), sr, distance,
                              join, bevel_ratio, flatten_error, progress);
  return cursor.offset(geometry);
}

// Values are stored as given. A flatten error of zero or less is resolved later, in offset(),
// because the replacement depends on the geometry.
OperatorOffsetCursor::OperatorOffsetCursor(std::shared_ptr<Geometry_cursor> input,
                                           std::shared_ptr<Spatial_reference> sr, double distance,
                                           Operator_offset::Join_type join, double bevel_ratio,
                                           double flatten_error, const Progress_tracker* progress)
    : Operator_geometry_cursor(std::move(input), progress), m_sr(std::move(sr)),
      m_distance(distance), m_bevel_ratio(bevel_ratio), m_join(join), m_flatten_error(flatten_error)
{
}

std::shared_ptr<Geometry>
OperatorOffsetCursor::process_geometry(const std::shared_ptr<Geometry>& geometry)
{
  // Happens on the stream path only; the single-geometry execute goes round this method.
  geometry_progress(progress());
  return offset(geometry);
}

std::shared_ptr<Geometry> OperatorOffsetCursor::offset(const std::shared_ptr<Geometry>& geometry)
{
  // The single form passes its argument on unchecked, and the tolerance below dereferences it.
  if (!geometry)
    throw_invalid_argument_exception("");
  // Worked out in a local so that m_flatten_error keeps its value: given 0, each geometry of a
  // stream gets a tolerance of its own, while given 0.5, all of them use 0.5.
  double f = m_flatten_error;
  if (f <= 0.0)
    f = Internal_utils::calculate_tolerance_from_geometry(m_sr, *geometry, true);
  return Construct_offset::execute(geometry, m_distance, m_join, m_bevel_ratio, f, progress());
}

} // namespace Geometry
} // namespace Wexo_ostrel
