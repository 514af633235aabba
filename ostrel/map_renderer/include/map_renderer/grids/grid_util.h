// Geometry the grid levels share: WGS 84 positions projected into the map
// with longitudes kept off the antimeridian, geographic segments turned
// into projected polylines dense enough to follow the projection's curves,
// labels placed on lines, and the screen-anchored label axes along which
// coordinate labels line up at the edges or the centre of the screen.
//
// Threads: as the projection cache passed in (the pulse thread).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {
class Polyline;
}
namespace Map_renderer {

class Display_properties;
class Projection_cache;

// Which label axes a latitude-longitude grid builds: 0x01 labels grid
// intersections; the other bits are screen lines (see construct_screen_axis_lines).
enum Grid_axes_label_style : int {
  axes_intersections = 0x01,
  axes_left_edge = 0x02,
  axes_vertical_centre = 0x04,
  axes_right_edge = 0x08,
  axes_bottom_edge = 0x10,
  axes_horizontal_centre = 0x20,
  axes_top_edge = 0x40
};

namespace Grid_util {

// Longitudes the grids keep off the antimeridian, where projections fold.
constexpr double max_lon_degrees = 179.9999;
constexpr double min_lon_degrees = -179.9999;
constexpr int wgs84_wkid = 4326;

// A screen line in map coordinates: one segment, or two when it crosses the
// antimeridian of a wrap-around map. Absent points are NaN.
struct Label_axis {
  Geometry::Point_2D first_start{NAN, NAN}, first_end{NAN, NAN};
  Geometry::Point_2D second_start{NAN, NAN}, second_end{NAN, NAN};

  // The screen points p0 and p1 (window pixels, y up) moved by (dx, dy).
  // Of a line longer than a wrap-around map's world, one world's width is
  // kept: where `world` is given, the width that runs between its south
  // and north edges, or comes nearest them.
  static Label_axis construct(const Geometry::Point_2D& p0, const Geometry::Point_2D& p1, double dx,
                              double dy, const Display_properties& d,
                              const Geometry::Envelope_2D* world = nullptr);
  // Where the segment a-b meets the axis: true when the point lies on the
  // axis and either on a-b or `beyond_segment` is set.
  bool intersect(const Geometry::Point_2D& a, const Geometry::Point_2D& b, Geometry::Point_2D& out,
                 bool beyond_segment) const;
  bool intersect(const Label_axis& other, Geometry::Point_2D& out) const;
};

// False and NaN when the position cannot be projected.
bool from_wgs84(double lon, double lat, Geometry::Point_2D& out, Projection_cache& cache);
// Many positions (longitude, latitude) projected in place in one call; NaN
// where one cannot be.
void from_wgs84(std::vector<Geometry::Point_2D>& points, Projection_cache& cache);
// The same with each position where it is, for a caller that settles which
// side of a fold a position on it belongs to.
void from_wgs84_as_given(std::vector<Geometry::Point_2D>& points, Projection_cache& cache);
// The longitude of a wrap-around map's own edge, opposite its central
// meridian, in (-180, 180]: 180 for a map centred on Greenwich; NaN when the
// map does not pan or cannot say.
double seam_longitude(Projection_cache& cache);
// A map centred off Greenwich projects nothing on its own edge (30° W on
// EPSG:3832): longitudes of a geographic range on it kept that edge's
// width off it, as a Greenwich map's are kept off the antimeridian; false
// where nothing of the range is left.
bool keep_off_map_edge(double& west, double& east, Projection_cache& cache);

// The projected segment a-b (geographic): its two ends on a wrap-around
// map, else densified until every chord's geographic midpoint lies within
// `tolerance` of the chord length from it. Empty when an end cannot be
// projected; a part whose midpoint cannot be projected is dropped.
void project_and_densify_line_from_wgs84(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                                         double tolerance, Projection_cache& cache,
                                         std::vector<Geometry::Point_2D>& out);
// Many lines at once, each from ends[2i] to ends[2i + 1], with the points
// of all lines projected in few calls; out[i] is line i's points.
void project_and_densify_lines_from_wgs84(const std::vector<Geometry::Point_2D>& ends,
                                          double tolerance, Projection_cache& cache,
                                          std::vector<std::vector<Geometry::Point_2D>>& out);
// The same as a one-path polyline; null below two points.
std::shared_ptr<Geometry::Polyline> project_and_densify_line_from_wgs84(const Geometry::Point_2D& a,
                                                                        const Geometry::Point_2D& b,
                                                                        double tolerance,
                                                                        Projection_cache& cache);

// The point `fraction` along a two-point line: on a wrap-around map the
// line's position under the screen point at that fraction of the window,
// otherwise along the part of the line inside `clip`. NaN when none.
Geometry::Point_2D position_cylindrical_label(const Display_properties& d,
                                              const std::vector<Geometry::Point_2D>& line,
                                              const Geometry::Envelope_2D& clip, double fraction);

// The label axes of `style` (Grid_axes_label_style bits) inset by `inset`
// pixels: the horizontal ones into `first`, the vertical ones into
// `second`, exchanged when the map is turned by about 90° (`swapped`);
// `world` as Label_axis::construct takes it.
void construct_screen_axis_lines(int style, const Display_properties& d, float inset,
                                 std::vector<Label_axis>& first, std::vector<Label_axis>& second,
                                 bool& swapped, const Geometry::Envelope_2D* world = nullptr);

} // namespace Grid_util
} // namespace Map_renderer
} // namespace Wexo_ostrel
