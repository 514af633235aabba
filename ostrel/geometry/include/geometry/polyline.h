// The one-dimensional multi-path geometry.
#pragma once

#include "geometry/multi_path.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polyline final : public Multi_path {
public:
  Polyline();
  explicit Polyline(const Vertex_description* d);
  Polyline(const Polyline& other);
  Polyline(Polyline&& other) noexcept;
  Polyline& operator=(const Polyline& other);
  Polyline& operator=(Polyline&& other) noexcept;
  ~Polyline() override;

  // A new empty line made in one allocation with its storage, for makers
  // of lines by the thousand. The block's memory lasts while the line or
  // its storage does: a line moved from or swapped with another hands its
  // storage on as any line does.
  static std::shared_ptr<Polyline> make_shared_line();
  // A line of one path through the points (as set_path makes it), made
  // in one allocation with its storage and the path's vertices, for the
  // same makers. Throws as set_path does.
  static std::shared_ptr<Polyline> make_shared_line(const Point_2D* points, int count);
  // The line of one path that joins lines end to end: all the vertices of
  // first, then those of each line of next from its second vertex on (none
  // for a line of one vertex), made as make_shared_line makes a line of
  // those vertices. Each line must be one path of straight segments with x
  // and y alone (see Multi_path::append_plain_path); for any other (an
  // empty line among them) nothing is made and null is answered; lines
  // that hold no vertex at all throw, as make_shared_line does. The
  // vertices are read straight into the line's block, where a run of them
  // gathered first and handed to make_shared_line would be copied twice
  // and read once more for the envelope. Where ends is given, a line of at
  // least one vertex answered also sets it to that line's first and last
  // vertices, which the join has at hand: a caller that reads them next
  // (a route's bearing from each line) is spared their reads through the
  // new line's storage.
  struct Ends {
    Point_2D first;
    Point_2D last;
    bool set = false;
  };
  static std::shared_ptr<Polyline> make_shared_joined_line(const Polyline& first,
                                                           const Polyline* const* next,
                                                           int next_count, Ends* ends = nullptr);

  Geometry_type get_geometry_type() const override { return enum_polyline; }
  int get_dimension() const override { return 1; }
  std::unique_ptr<Geometry> create_instance() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  int estimate_memory_size() const override;

  // Sets the attributes other than x and y of the vertices between vertex
  // from_vertex of from_path and vertex to_vertex of to_path by linear
  // interpolation along the 2D length, across the open paths between them.
  // Invalid_argument_exception for a closed path in between, a missing
  // attribute or an angular one (normals).
  void interpolate_attributes(int from_path, int from_vertex, int to_path, int to_vertex);
  void interpolate_attributes(Semantics s, int from_path, int from_vertex, int to_path,
                              int to_vertex);

private:
  // Only the makers of one-block geometries name it.
  class Block_tag {
    friend class Polyline;
    Block_tag() {}
  };

public:
  // The geometry of a block made by its maker: the storage is made in the
  // room after the head *home (a Home_block) and bound to it.
  Polyline(const Block_tag& tag, void* const* home);
};

} // namespace Geometry
} // namespace Wexo_ostrel
