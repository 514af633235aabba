// The shaft's two sides are one-sided offsets of a piece of the path, so
// the outline follows curves and corners as the line does; the head's
// corners are marked as control points, so that dashes and markers applied
// afterwards restart there.
#include "operator_arrow.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "line_position.h"
#include "offset_path.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_type = 0, key_width = 1 };
// Only block and crossed are tested for, so every other value draws the open-ended arrow.
enum : int { open_ended = 0, block = 1, crossed = 2 };
using Geometry::Point_2D;
using Semantics = Geometry::Vertex_description::Semantics;

// The crossed head: its length h, the shaft's ends and the cross point.
constexpr double sqrt3 = 1.7320508075688772;

// One corner of the outline under construction; control becomes the value 1 of enum_id on the
// vertex with the same index.
struct Vertex {
  Point_2D at;
  bool control;
};

// Turns each path into one polyline tracing the arrow around the path, with the tip on the path's
// last vertex. One length h governs everything: the shaft is h wide, the head h long and 2h wide
// at its base. A builder either fills the outline and returns true, or returns false before adding
// a vertex, and the path then gives no output.
class Operator_arrow_cursor final : public Path_geometry_cursor {
public:
  Operator_arrow_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p,
                        double scale)
      : Path_geometry_cursor(std::move(input), false, true),
        width_(p.get_as_double(key_width) * scale),
        type_(get_as_enumeration(p, key_type, s_arrow_type))
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    const double s = marker_scale_of(*g);
    // A scale that is zero, negative or NaN fails the comparison and leaves the width as it is.
    const double h = s > 0 ? width_ * s : width_;
    if (!std::isfinite(h))
      return nullptr;
    std::vector<Vertex> outline;
    const bool built = type_ == crossed ? crossed_arrow_(*g, path, h, outline)
                                        : simple_arrow_(*g, path, h, type_ != block, outline);
    if (!built)
      return nullptr;
    auto result = std::make_shared<Geometry::Polyline>();
    result->add_attribute(Semantics::enum_id);
    result->start_path(outline[0].at);
    for (size_t i = 1; i < outline.size(); ++i)
      result->line_to(outline[i].at);
    // The outline is a single path, so an index in the vector is also the vertex index in the
    // polyline.
    for (size_t i = 0; i < outline.size(); ++i)
      if (outline[i].control)
        result->set_attribute(Semantics::enum_id, static_cast<int>(i), 0, 1);
    return result;
  }

private:
  // The two sides of the path's piece up to distance to, h/2 to its right
  // and to its left.
  static bool sides_(const Geometry::Multi_path& g, std::int32_t path, double to, double h,
                     std::shared_ptr<Geometry::Multi_path>& right,
                     std::shared_ptr<Geometry::Multi_path>& left)
  {
    const std::shared_ptr<Geometry::Multi_path> shaft = get_sub_curve(g, path, 0, to);
    // If the piece is empty or either offset collapses, the whole arrow is given up, as the
    // outline needs both sides.
    if (shaft->is_empty())
      return false;
    right = offset_path(shaft, h / 2, Geometry::Operator_offset::Round);
    left = offset_path(shaft, -h / 2, Geometry::Operator_offset::Round);
    return right && left;
  }

  // The end of the last segment moved x along its right-hand normal.
  static bool base_point_(const Geometry::Multi_path& side, double x, Point_2D& point)
  {
    const int n = side.get_path_count();
    if (n == 0 || side.get_path_end(n - 1) - side.get_path_start(n - 1) < 2)
      return false;
    const Point_2D e = side.get_xy(side.get_path_end(n - 1) - 1);
    const Point_2D d = e - side.get_xy(side.get_path_end(n - 1) - 2);
    const double l = std::hypot(d.x, d.y);
    if (!(l > 0))
      return false;
    // (d.y, -d.x) / l is the unit normal to the right: travelling along (1, 0) it is (0, -1). A
    // negative x therefore moves the point to the left.
    point = {e.x + x * d.y / l, e.y - x * d.x / l};
    return true;
  }

  static void append_(const Geometry::Multi_path& side, bool reversed, std::vector<Vertex>& out)
  {
    const int from = side.get_path_start(0), to = side.get_path_end(0);
    for (int i = 0; i < to - from; ++i)
      out.push_back({side.get_xy(reversed ? to - 1 - i : from + i), false});
  }

  static Point_2D last_vertex_(const Geometry::Multi_path& g, std::int32_t path)
  {
    return g.get_xy(g.get_path_end(path) - 1);
  }

  bool simple_arrow_(const Geometry::Multi_path& g, std::int32_t path, double h, bool open_tail,
                     std::vector<Vertex>& out) const
  {
    const double length = g.calculate_path_length_2D(path);
    // On a short path the arrow shrinks until head and shaft share the length equally: length 6
    // with h = 4 gives h = 3, a shaft from 0 to 3 and a head from 3 to 6.
    if (length < 2 * h)
      h = length / 2;
    std::shared_ptr<Geometry::Multi_path> right, left;
    Point_2D wing_right, wing_left;
    // The sides already lie h/2 off the path, so another h/2 outwards puts each wing h away from
    // it.
    if (!sides_(g, path, length - h, h, right, left) || !base_point_(*right, h / 2, wing_right) ||
        !base_point_(*left, -h / 2, wing_left))
      return false;
    append_(*left, false, out);
    if (!open_tail)
      out.front().control = true;
    out.push_back({wing_left, true});
    out.push_back({last_vertex_(g, path), true});
    out.push_back({wing_right, true});
    // The left side ran from tail to head, so the right one is added backwards to bring the
    // outline back to the tail.
    append_(*right, true, out);
    if (!open_tail) {
      out.back().control = true;
      // The result is a polyline, which closes only by repeating its first vertex; the copy is
      // taken after the front was marked, so it is a control point too.
      out.push_back(out.front());
    }
    return true;
  }

  bool crossed_arrow_(const Geometry::Multi_path& g, std::int32_t path, double h,
                      std::vector<Vertex>& out) const
  {
    const double length = g.calculate_path_length_2D(path);
    // The three parts take h for the shaft, √3·h for the crossing and h for the head, so this is
    // the largest h that still leaves a shaft of length h.
    if (length < (2 + sqrt3) * h)
      h = length / (2 + sqrt3);
    std::shared_ptr<Geometry::Multi_path> right_1, left_1, right_2, left_2;
    Point_2D wing_right, wing_left, cross;
    // With length 20 and h = 2 the shaft ends at about 14.54, the sides cross at 16.27 and the
    // head starts at 18. Each crossing line covers h/2 sideways over √3/2·h along a straight path,
    // an angle of 30°.
    if (!sides_(g, path, length - (1 + sqrt3) * h, h, right_1, left_1) ||
        !sides_(g, path, length - h, h, right_2, left_2) ||
        !base_point_(*right_2, h / 2, wing_right) || !base_point_(*left_2, -h / 2, wing_left) ||
        !get_point_along(g, path, length - (1 + sqrt3 / 2) * h, cross))
      return false;
    // The outline starts on the right side and passes to the left at the cross point; the second
    // visit to that point takes it from the right back to the left shaft.
    append_(*right_1, false, out);
    out.back().control = true;
    out.push_back({cross, true});
    out.push_back({left_2->get_xy(left_2->get_path_end(0) - 1), false});
    out.push_back({wing_left, true});
    out.push_back({last_vertex_(g, path), true});
    out.push_back({wing_right, true});
    out.push_back({right_2->get_xy(right_2->get_path_end(0) - 1), false});
    out.push_back({cross, true});
    // Reversed, the left shaft begins at its head end; its index is kept because the number of
    // vertices that follow varies with the path.
    const size_t left_start = out.size();
    append_(*left_1, true, out);
    out[left_start].control = true;
    return true;
  }

  double width_;
  int type_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_arrow::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                        const Property_set* properties, double scale) const
{
  // Without properties, the values come from an empty set. The cursor reads type and width in its
  // constructor and keeps no reference to the set.
  static const Property_set none;
  return std::make_shared<Operator_arrow_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
