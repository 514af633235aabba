// The markers of a path are worked out when the path is entered and handed
// out one per call. At an inner vertex the marker turns to the circular
// mean of the two segment directions, so a vertex between 170° and -170°
// points at 180° rather than backwards at 0°.
#include "operator_on_vertices.h"

#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_transformation_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/segment.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Emits one transformation per chosen vertex, path by path. On entering a path, prepare_path_
// fills tags_ with positions and angles; process_path then hands out one tag per call.
// repeat_path_ stays true while tags may remain, and the closing nullptr resets the state, so the
// next call starts on a fresh path.
enum : int {
  key_end_points = 0,
  key_control_points = 1,
  key_regular_vertices = 2,
  key_angle_to_line = 3
};

// Adds the two unit vectors and takes the angle of the sum, so 0° and 90° give 45°. Two zero
// angles give 0.
double mean_direction(double a, double b)
{
  return std::atan2(std::sin(a) + std::sin(b), std::cos(a) + std::cos(b));
}

class Operator_on_vertices_cursor final : public Path_transformation_cursor {
public:
  Operator_on_vertices_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                              const Property_set& p)
      : Path_transformation_cursor(std::move(input), true, true),
        end_points_(p.get_as_boolean(key_end_points)),
        control_points_(p.get_as_boolean(key_control_points)),
        regular_vertices_(p.get_as_boolean(key_regular_vertices)),
        angle_to_line_(p.get_as_boolean(key_angle_to_line))
  {
  }

protected:
  std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    // The flag tells the first call for a path from the later ones; without it each call would
    // rebuild the list and return the first tag again.
    if (!repeat_path_) {
      prepare_path_(*g, path);
      next_tag_ = 0;
      repeat_path_ = true;
    }
    if (next_tag_ < tags_.size()) {
      const Tag& tag = tags_[next_tag_++];
      auto& t = *transformation_;
      // A pure rotation with no scaling; an angle of 0 leaves the marker upright.
      t.xx = t.yy = std::cos(tag.angle);
      t.xy = -std::sin(tag.angle);
      t.yx = std::sin(tag.angle);
      t.xd = tag.position.x;
      t.yd = tag.position.y;
      return transformation_;
    }
    tags_.clear();
    next_tag_ = 0;
    repeat_path_ = false;
    return nullptr;
  }

private:
  struct Tag {
    Geometry::Point_2D position;
    double angle;
  };

  // The end argument is 0 for the segment's start vertex and 1 for its end. Only an id of 1 marks
  // a control point, so without ids each vertex counts as regular.
  bool selected_(const Geometry::Segment& segment, int end, bool has_ids) const
  {
    const bool control =
        has_ids && segment.get_attribute_as_int_(
                       end, Geometry::Vertex_description::Semantics::enum_id, 0) == 1;
    return control ? control_points_ : regular_vertices_;
  }

  void prepare_path_(const Geometry::Multi_path& g, std::int32_t path)
  {
    tags_.clear();
    const bool has_ids = g.has_attribute(Geometry::Vertex_description::Semantics::enum_id);
    const bool closed = g.is_closed_path(path);
    auto it = g.query_segment_iterator();
    it.reset_to_path(path);
    if (!it.next_path())
      return;
    // These stay 0 when markers are not to follow the line, which makes all the tag angles 0.
    double first = 0, in = 0, out = 0;
    for (bool initial = true; it.has_next_segment(); initial = false) {
      const Geometry::Segment* segment = it.next_segment();
      if (angle_to_line_)
        out = get_angle(*segment, 0);
      if (!initial) {
        if (selected_(*segment, 0, has_ids))
          tags_.push_back({segment->get_start_xy(), mean_direction(in, out)});
      } else if (closed) {
        // The start of a closed path is also its last end point. It is not tagged here but after
        // the last segment, when both directions are known, so it gets one marker at most.
        first = out;
      } else if (end_points_) {
        tags_.push_back({segment->get_start_xy(), out});
      }
      if (angle_to_line_)
        in = out;
      // A path of one segment is first and last in the same pass, so an open one gets both its end
      // markers here.
      if (!it.has_next_segment()) {
        if (closed) {
          // A square with sides heading 0°, 90°, 180° and -90° gets -45° at this vertex, the mean
          // of 0° and -90°. The end point option plays no part on closed paths.
          if (selected_(*segment, 1, has_ids))
            tags_.push_back({segment->get_end_xy(), mean_direction(first, in)});
        } else if (end_points_) {
          tags_.push_back({segment->get_end_xy(), in});
        }
      }
    }
  }

  bool end_points_, control_points_, regular_vertices_, angle_to_line_;
  std::vector<Tag> tags_;
  std::size_t next_tag_ = 0;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_on_vertices::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                              const Property_set* properties, double /*scale*/) const
{
  static const Property_set none;
  return std::make_shared<Operator_on_vertices_cursor>(input, properties ? *properties : none);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
