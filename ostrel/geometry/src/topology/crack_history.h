// What the last crack pass and the last clustering left settled in an edit
// shape, so that the next round of crack and cluster looks only at what
// changed since: the segments a crack pass found nothing to cut in, and the
// vertices a clustering neither moved nor merged.
//
// Entries are recognised by position, not by record alone: a vertex finds
// its entry through a column of the shape, and the entry counts only while
// the vertex and its coordinates still match. A record that was removed or
// reused, or whose columns close point filtering copied onto another
// vertex, therefore simply counts as changed.
//
// The entry arrays go to a per-thread slot when the history ends (up to
// 4 MB each) and the next history on the thread starts on them.
#pragma once

#include "topology/user_index_guard.h"

#include "geometry/point_2d.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Edit_shape;

class Crack_history {
public:
  explicit Crack_history(Edit_shape& shape);
  ~Crack_history();
  Crack_history(const Crack_history&) = delete;
  Crack_history& operator=(const Crack_history&) = delete;

  // The segments of a crack pass: start again, then add each segment (or
  // isolated point, with end equal to start) that the pass left uncut.
  void clear_segments();
  void add_cleared_segment(int vertex, const Point_2D& start, const Point_2D& end);
  // False until a pass recorded its segments.
  bool knows_segments() const { return segments_known_; }
  bool is_segment_cleared(int vertex, const Point_2D& start, const Point_2D& end) const;

  // The vertices of a clustering: start again, then add each vertex that
  // the clustering left alone (not merged with any other).
  void clear_vertices();
  void add_settled_vertex(int vertex);
  // Takes back an earlier entry of the vertex, where a clustering that
  // keeps the other entries merged it.
  void unsettle_vertex(int vertex);
  bool knows_vertices() const { return vertices_known_; }
  // The vertex is where the last clustering left it alone.
  bool is_vertex_settled(int vertex) const;

private:
  struct Segment_entry {
    int vertex;
    Point_2D start;
    Point_2D end;
  };
  struct Vertex_entry {
    int vertex;
    Point_2D xy;
  };

  static constexpr std::size_t max_kept_bytes_ = 4u << 20;

  Edit_shape& shape_;
  Vertex_user_index_guard segment_column_;
  Vertex_user_index_guard vertex_column_;
  std::vector<Segment_entry> segments_;
  std::vector<Vertex_entry> vertices_;
  bool segments_known_ = false;
  bool vertices_known_ = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
