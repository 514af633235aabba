// Installs per-vertex curves into a multipath as its segment streams.
#include "model/vertex_curves.h"

#include "curves/curve_segment_helper.h"
#include "model/multi_path_impl.h"

#include "geometry/multi_path.h"

namespace Wexo_ostrel {
namespace Geometry {

void install_vertex_curves(Multi_path& target, const std::vector<Vertex_curve>& curves)
{
  if (curves.empty())
    return;
  auto& impl = *static_cast<Multi_path_impl*>(target.get_impl_());
  const int count = target.get_point_count();
  // A first pass adds up the parameter sizes, so the stream is created at its full length before
  // any curve is written.
  int parameters = 0;
  for (const Vertex_curve& c : curves)
    parameters += Curve_segment_helper::size_in_buffer(*c.curve);
  // Every vertex starts as a straight segment with index -1; only the vertices listed in curves
  // are changed below. Each listed vertex must lie between 0 and count - 1.
  auto flags = Attribute_stream_base::create_byte_stream(count, Multi_path_impl::enum_line_seg);
  auto index = Attribute_stream_base::create_index_stream(count, -1);
  auto params = Attribute_stream_base::create_double_stream(parameters);
  int write_point = 0;
  for (const Vertex_curve& c : curves) {
    const int kind = c.curve->get_geometry_type() == Geometry::enum_bezier
                         ? Multi_path_impl::enum_bezier_seg
                         : Multi_path_impl::enum_arc_seg;
    flags->write(c.vertex, static_cast<signed char>(kind));
    // Stores the position before the curve is written, so the index points to its first parameter.
    // If the first curve takes 6 doubles, the second gets index 6.
    index->write(c.vertex, write_point);
    write_point = Curve_segment_helper::write_in_buffer(*params, write_point, *c.curve);
    impl.inc_curve_type_(kind, 1);
  }
  // The streams go in once they are complete, and the change notice comes last, after the curve
  // counters are updated.
  impl.set_segment_data(index, params, flags, write_point);
  impl.update_curve_counter_(static_cast<int>(curves.size()));
  impl.notify_modified(0xFFFFFF);
}

} // namespace Geometry
} // namespace Wexo_ostrel
