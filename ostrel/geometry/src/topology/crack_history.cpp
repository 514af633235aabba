// The memory of crack and cluster between its rounds.
#include "topology/crack_history.h"

#include "topology/edit_shape.h"
#include "index/thread_scratch.h"

namespace Wexo_ostrel {
namespace Geometry {

Crack_history::Crack_history(Edit_shape& shape)
    : shape_(shape), segment_column_(shape), vertex_column_(shape)
{
  // Both arrays come from the thread's slot to reuse their capacity; the destructor empties them
  // before handing them back.
  Thread_scratch<std::vector<Segment_entry>>::take(segments_);
  Thread_scratch<std::vector<Vertex_entry>>::take(vertices_);
}

Crack_history::~Crack_history()
{
  segments_.clear();
  vertices_.clear();
  if (capacity_bytes(segments_) <= max_kept_bytes_)
    Thread_scratch<std::vector<Segment_entry>>::give(std::move(segments_));
  if (capacity_bytes(vertices_) <= max_kept_bytes_)
    Thread_scratch<std::vector<Vertex_entry>>::give(std::move(vertices_));
}

void Crack_history::clear_segments()
{
  // Old column values may stay: an entry only counts when its vertex
  // matches, and every entry of the new round is written afresh.
  segments_.clear();
  segments_.reserve(static_cast<std::size_t>(shape_.get_total_point_count()));
  // Set even if the pass then adds nothing: an empty record means every segment counts as changed.
  segments_known_ = true;
}

void Crack_history::add_cleared_segment(int vertex, const Point_2D& start, const Point_2D& end)
{
  // The size before the push is the index the entry will get (the third entry gets 2), so this
  // must come first.
  shape_.set_user_index(vertex, segment_column_.get(), static_cast<int>(segments_.size()));
  segments_.push_back({vertex, start, end});
}

bool Crack_history::is_segment_cleared(int vertex, const Point_2D& start, const Point_2D& end) const
{
  const int id = shape_.get_user_index(vertex, segment_column_.get());
  // A stale index can lie past the end: 7 left by a longer round, when this one recorded five
  // entries.
  if (id < 0 || id >= static_cast<int>(segments_.size()))
    return false;
  const Segment_entry& e = segments_[static_cast<std::size_t>(id)];
  // Coordinates are compared exactly, so a shift smaller than the tolerance still makes the
  // segment count as changed.
  return e.vertex == vertex && e.start == start && e.end == end;
}

void Crack_history::clear_vertices()
{
  vertices_.clear();
  vertices_.reserve(static_cast<std::size_t>(shape_.get_total_point_count()));
  vertices_known_ = true;
}

void Crack_history::add_settled_vertex(int vertex)
{
  shape_.set_user_index(vertex, vertex_column_.get(), static_cast<int>(vertices_.size()));
  // Stores the position at the time of the call, so a vertex must be added after any move.
  vertices_.push_back({vertex, shape_.get_xy(vertex)});
}

void Crack_history::unsettle_vertex(int vertex)
{
  // The entry itself stays in the array, since erasing it would shift the indices other vertices
  // hold.
  shape_.set_user_index(vertex, vertex_column_.get(), -1);
}

bool Crack_history::is_vertex_settled(int vertex) const
{
  const int id = shape_.get_user_index(vertex, vertex_column_.get());
  if (id < 0 || id >= static_cast<int>(vertices_.size()))
    return false;
  const Vertex_entry& e = vertices_[static_cast<std::size_t>(id)];
  return e.vertex == vertex && e.xy == shape_.get_xy(vertex);
}

} // namespace Geometry
} // namespace Wexo_ostrel
