// Edit shape: records, rows, filling from geometries and reading back.
#include "topology/edit_shape.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/envelope.h"
#include "geometry/segment_buffer.h"

#include "model/vertex_curves.h"

#include <algorithm>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The descriptor counts its references, so an owner that stores a raw pointer must add its own one
// here and give it back later through const_release_.
void hold_description(const Vertex_description* d)
{
  if (d != nullptr)
    d->add_ref_();
}

} // namespace

Edit_shape::Edit_shape() : m_description(Vertex_description_designer::get_default_description_2D())
{
}

Edit_shape::~Edit_shape()
{
  // The shape holds one reference at a time, on whichever description is current;
  // merge_description_ gives back the previous one when it swaps.
  Vertex_description::const_release_(m_description);
}

// ---- vertex iterator ----

Edit_shape::Vertex_iterator::Vertex_iterator(const Edit_shape* shape, bool only_multipaths)
    : m_shape(shape), m_b_only_multipaths(only_multipaths)
{
  // The walk starts before the first path of the first geometry; move_to_next_path_ then looks for
  // the first path that has a vertex. A shape without one leaves m_vertex at -1, and next()
  // returns -1 at once.
  m_geometry = shape->get_first_geometry();
  m_path = -1;
  if (!move_to_next_path_())
    m_vertex = -1;
}

// Resumes a walk at a known place. The constructor's own search is overwritten field by field, and
// as m_b_first is set, the first next() returns the given vertex itself rather than its successor.
Edit_shape::Vertex_iterator Edit_shape::Vertex_iterator::create(const Edit_shape* shape,
                                                                int geometry, int path, int vertex,
                                                                int first_vertex, int count,
                                                                bool only_multipaths)
{
  Vertex_iterator it(shape, only_multipaths);
  it.m_geometry = geometry;
  it.m_path = path;
  it.m_vertex = vertex;
  it.m_first_vertex = first_vertex;
  it.m_count = count;
  it.m_b_first = true;
  return it;
}

Edit_shape::Vertex_iterator::Vertex_iterator(const Vertex_iterator& other) : m_shape(other.m_shape)
{
  rearm_from_(other);
}

// Assignment rewinds like copying does, even from an iterator to itself: the vertex returned last
// comes again.
Edit_shape::Vertex_iterator& Edit_shape::Vertex_iterator::operator=(const Vertex_iterator& other)
{
  rearm_from_(other);
  return *this;
}

// Makes a re-armed walk, not an exact twin. If the original has returned three vertices and stands
// at m_count 3, the copy starts with 2, and its first next() returns that third vertex and brings
// the count back to 3.
void Edit_shape::Vertex_iterator::rearm_from_(const Vertex_iterator& other)
{
  m_shape = other.m_shape;
  m_geometry = other.m_geometry;
  m_path = other.m_path;
  m_vertex = other.m_vertex;
  m_first_vertex = other.m_first_vertex;
  m_b_only_multipaths = other.m_b_only_multipaths;
  // The walk of the copy starts where the original stands, so the vertex
  // the original returned last comes again, and is not counted twice.
  m_count = !other.m_b_first && other.m_count > 0 ? other.m_count - 1 : other.m_count;
  m_b_first = true;
}

// Moves to the next path that has vertices, crossing into later geometries when the current one is
// used up. Empty paths, and point geometries when only multipaths are wanted, are passed over. It
// returns false with m_vertex at -1 when nothing is left.
bool Edit_shape::Vertex_iterator::move_to_next_path_()
{
  for (; m_geometry != -1; m_geometry = m_shape->get_next_geometry(m_geometry), m_path = -1) {
    if (m_b_only_multipaths && !Geometry::is_multi_path(m_shape->get_geometry_type(m_geometry)))
      continue;
    // A path of -1 means this geometry has not been entered yet; the outer loop resets it on each
    // move to another geometry, or the walk would go on from a path of the old one.
    m_path = m_path == -1 ? m_shape->get_first_path(m_geometry) : m_shape->get_next_path(m_path);
    for (; m_path != -1; m_path = m_shape->get_next_path(m_path)) {
      m_first_vertex = m_shape->get_first_vertex(m_path);
      if (m_first_vertex != -1) {
        m_vertex = m_first_vertex;
        // The count is per path, so it restarts here; next() raises it as it hands out the vertex.
        m_count = 0;
        return true;
      }
    }
  }
  m_vertex = -1;
  return false;
}

int Edit_shape::Vertex_iterator::next()
{
  if (m_b_first) {
    m_b_first = false;
    if (m_vertex != -1)
      ++m_count;
    return m_vertex;
  }
  if (m_vertex == -1)
    return -1;
  // The step follows the link of the vertex returned last, so that vertex must still be linked
  // when next() is called again.
  int v = m_shape->get_next_vertex(m_vertex);
  // An open path ends with -1, while a closed one links its last vertex back to the first. Both
  // ends must be tested, or a ring would be walked for ever.
  if (v != -1 && v != m_first_vertex) {
    m_vertex = v;
    ++m_count;
    return v;
  }
  if (!move_to_next_path_())
    return -1;
  ++m_count;
  return m_vertex;
}

// ---- rows ----

void Edit_shape::merge_description_(const Vertex_description* d)
{
  if (d == nullptr || m_description->has_attributes_from(d))
    return;
  // The merged description is the union of both, so attributes the shape already has are kept. The
  // handle drops its own reference at the end of this function, which is why the shape takes a
  // separate one below.
  Vertex_description_ref merged(
      Vertex_description_designer::get_merged_vertex_description(m_description, d));
  // m_attributes stays null while the description holds positions alone. The first extra attribute
  // creates it with one point per existing row, because its rows must stay numbered like those of
  // m_xy.
  if (m_attributes == nullptr) {
    m_attributes = std::make_unique<Multi_point>(merged.get());
    m_attributes->reserve(static_cast<int>(m_xy.size()));
    for (const Point_2D& p : m_xy)
      m_attributes->add(p);
  } else {
    m_attributes->merge_vertex_description(merged.get());
  }
  // The new description is held before the old one is released, so the shape is never left
  // pointing at one it does not own.
  hold_description(merged.get());
  Vertex_description::const_release_(m_description);
  m_description = merged.get();
}

// Copies the source points [from, to) to new rows at the end and returns the first of them. Every
// row store in use grows by the same amount, since they share one row number; weights and curves
// that are not in use stay unallocated. Callers merge the source description first.
int Edit_shape::append_rows_(const Geometry& source, int from, int to)
{
  const auto& src = static_cast<const Multi_vertex_geometry&>(source);
  int first = static_cast<int>(m_xy.size());
  int n = to - from;
  m_xy.resize(m_xy.size() + static_cast<std::size_t>(n));
  src.query_coordinates(m_xy.data() + first, n, from, to);
  if (m_attributes != nullptr)
    m_attributes->add(src, from, to);
  if (!m_weights.empty())
    m_weights.resize(m_xy.size(), 1.0);
  if (m_curves != nullptr)
    m_curves->resize(m_xy.size());
  return first;
}

// Adds one row at (0, 0) with weight 1 and no curve, for the caller to fill. The growth may move
// the arrays, so row numbers stay valid but references into m_xy do not.
int Edit_shape::new_row_()
{
  int row = static_cast<int>(m_xy.size());
  m_xy.emplace_back(0.0, 0.0);
  if (m_attributes != nullptr)
    m_attributes->add(Point_2D(0.0, 0.0));
  if (!m_weights.empty())
    m_weights.push_back(1.0);
  if (m_curves != nullptr)
    m_curves->emplace_back();
  return row;
}

void Edit_shape::write_point_to_row_(int row, const Point& p)
{
  m_xy[static_cast<std::size_t>(row)] = p.get_xy();
  if (m_attributes == nullptr)
    return;
  // Attribute 0 is the position, which has just gone to m_xy, so the loop starts at 1.
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    auto s = m_description->get_semantics(a);
    for (int c = 0, n = Vertex_description::get_component_count(s); c < n; ++c)
      m_attributes->set_attribute(s, row, c, p.get_attribute_as_dbl(s, c));
  }
}

// Writes to an existing row the point at fraction t from row_a to row_b. With t = 0.25, x values 0
// and 8 give 2, and a linear attribute of 10 and 20 gives 12.5. An attribute that is not linear
// takes the value of row_a, here 10, whatever t is.
void Edit_shape::interpolate_row_(int row, int row_a, int row_b, double t)
{
  const Point_2D& a = m_xy[static_cast<std::size_t>(row_a)];
  const Point_2D& b = m_xy[static_cast<std::size_t>(row_b)];
  m_xy[static_cast<std::size_t>(row)] = Point_2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
  if (m_attributes == nullptr)
    return;
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    auto s = m_description->get_semantics(i);
    bool linear = Vertex_description::get_interpolation(s) == Vertex_description::enum_linear;
    for (int c = 0, n = Vertex_description::get_component_count(s); c < n; ++c) {
      double va = m_attributes->get_attribute_as_dbl(s, row_a, c);
      double vb = m_attributes->get_attribute_as_dbl(s, row_b, c);
      m_attributes->set_attribute(s, row, c, linear ? va + (vb - va) * t : va);
    }
  }
}

void Edit_shape::query_point(int v, Point& out) const
{
  int row = get_vertex_index(v);
  if (m_attributes != nullptr) {
    m_attributes->get_point_by_val(row, out);
    // Moves write the position to m_xy only, so the one inside m_attributes may be out of date and
    // is replaced here.
    out.set_xy(m_xy[static_cast<std::size_t>(row)]);
  } else {
    out = Point(m_xy[static_cast<std::size_t>(row)]);
  }
}

double Edit_shape::get_attribute_as_dbl(Vertex_description::Semantics s, int v, int ordinate) const
{
  int row = get_vertex_index(v);
  if (s == Vertex_description::enum_xy)
    return ordinate == 0 ? m_xy[static_cast<std::size_t>(row)].x
                         : m_xy[static_cast<std::size_t>(row)].y;
  // An attribute the shape lacks reads as its default value, so callers need not ask first whether
  // it is there.
  if (m_attributes == nullptr || !m_description->has_attribute(s))
    return Vertex_description::get_default_value(s);
  return m_attributes->get_attribute_as_dbl(s, row, ordinate);
}

void Edit_shape::set_attribute(Vertex_description::Semantics s, int v, int ordinate, double value)
{
  int row = get_vertex_index(v);
  if (s == Vertex_description::enum_xy) {
    Point_2D p = get_xy(v);
    (ordinate == 0 ? p.x : p.y) = value;
    // Positions go through set_xy rather than straight into the row, like any other move of a
    // vertex.
    set_xy(v, p);
    return;
  }
  // Writing an attribute the shape lacks adds it to all rows. The merge also creates m_attributes
  // if need be, so the write below has a store to go to.
  if (!m_description->has_attribute(s)) {
    Vertex_description_ref d(
        Vertex_description_designer::get_merged_vertex_description(m_description, s));
    merge_description_(d.get());
  }
  m_attributes->set_attribute(s, row, ordinate, value);
}

void Edit_shape::set_segment_to_index_(int row, const std::shared_ptr<Segment>& segment)
{
  if (m_curves == nullptr) {
    // Clearing a curve when no row has one must not allocate the table.
    if (segment == nullptr)
      return;
    m_curves = std::make_unique<std::vector<std::shared_ptr<Segment>>>(m_xy.size());
  }
  (*m_curves)[static_cast<std::size_t>(row)] = segment;
}

bool Edit_shape::has_curves() const
{
  if (m_curves == nullptr)
    return false;
  // Rows of removed vertices may still hold curves: only linked vertices
  // count.
  auto it = query_vertex_iterator(true);
  for (int v = it.next(); v != -1; v = it.next())
    if (curve_(v) != nullptr)
      return true;
  return false;
}

// A guard for operations that handle straight segments only: it throws when a linked vertex starts
// a curve.
void Edit_shape::check_no_curves_() const
{
  if (has_curves())
    throw_not_implemented_exception("");
}

// Here from and to are point numbers of the source, and base + i is the row of source point i. A
// curve belongs to the row of its start vertex; straight segments store nothing, so null means a
// line.
void Edit_shape::copy_source_curves_(const Multi_path& source, int from, int to, int base)
{
  Segment_buffer buffer;
  for (int i = from; i < to; ++i) {
    if (!source.is_non_linear_segment(i))
      continue;
    const Segment* s = source.get_segment(i, buffer, false);
    // The shape takes over a clone, so its curve does not depend on the source or on the buffer,
    // which the next turn of the loop uses again.
    set_segment_to_index_(base + i,
                          std::shared_ptr<Segment>(static_cast<Segment*>(s->clone().release())));
  }
}

// k numbers the vertices through all paths in list order, so out must have been filled from the
// same geometry in that same order. The list holds plain pointers to curves that the shape still
// owns.
void Edit_shape::write_curves_(int geometry, Multi_path& out) const
{
  std::vector<Vertex_curve> curves;
  int k = 0;
  for (int path = get_first_path(geometry); path != -1; path = get_next_path(path)) {
    int v = get_first_vertex(path);
    for (int i = 0, n = get_path_size(path); i < n; ++i, ++k, v = get_next_vertex(v)) {
      const Segment* c = curve_(v);
      // The last vertex of an open path starts no segment.
      if (c != nullptr && get_next_vertex(v) != -1)
        curves.push_back({k, c});
    }
  }
  install_vertex_curves(out, curves);
}

// ---- records ----

int Edit_shape::new_vertex_(int row)
{
  // A negative row asks for a fresh one; otherwise the vertex takes over a row that is already
  // filled.
  if (row < 0)
    row = new_row_();
  int v = m_vertices.new_element();
  m_vertices.set_field(v, v_row, row);
  // A row passed in may still carry an earlier weight, so it is set back to 1.
  if (!m_weights.empty())
    m_weights[static_cast<std::size_t>(row)] = 1.0;
  return v;
}

int Edit_shape::new_path_(int geometry)
{
  int p = m_paths.new_element();
  int index = m_paths.element_to_index(p);
  m_paths.set_field(p, p_index, index);
  m_paths.set_field(p, p_count, 0);
  m_paths.set_field(p, p_flags, 0);
  m_paths.set_field(p, p_geometry, geometry);
  // The area table is indexed by path index and grows by half: indices up to 15 give 16 entries,
  // index 16 gives 24 and index 20 gives 30. The new size is thus above the index in each case.
  if (static_cast<std::size_t>(index) >= m_ring_areas.size())
    m_ring_areas.resize(index <= 15 ? 16 : static_cast<std::size_t>(index) * 3 / 2, 0.0);
  // A path index can have been in use before, so an area left there is cleared.
  m_ring_areas[static_cast<std::size_t>(index)] = 0.0;
  return p;
}

// Both arguments are differences, so negative values take paths or vertices away.
void Edit_shape::add_geometry_counts_(int g, int paths, int vertices)
{
  set_geometry_field_(g, g_path_count, get_path_count(g) + paths);
  set_geometry_field_(g, g_vertex_count, get_point_count(g) + vertices);
}

// Puts the path in front of before_path, or at the end when that is -1. The path and vertex counts
// of the geometry are not touched; the caller adjusts them.
void Edit_shape::link_path_(int geometry, int before_path, int path)
{
  int prev = before_path == -1 ? get_last_path(geometry) : get_prev_path(before_path);
  set_path_field_(path, p_prev, prev);
  set_path_field_(path, p_next, before_path);
  if (prev == -1)
    set_geometry_field_(geometry, g_first_path, path);
  else
    set_path_field_(prev, p_next, path);
  if (before_path == -1)
    set_geometry_field_(geometry, g_last_path, path);
  else
    set_path_field_(before_path, p_prev, path);
  set_path_field_(path, p_geometry, geometry);
}

// Takes the path out of its list but leaves its geometry field and the counts of the geometry as
// they are. The neighbours are read before the links of the path are cleared.
void Edit_shape::unlink_path_(int path)
{
  int g = get_geometry_from_path(path);
  int prev = get_prev_path(path);
  int next = get_next_path(path);
  if (prev == -1)
    set_geometry_field_(g, g_first_path, next);
  else
    set_path_field_(prev, p_next, next);
  if (next == -1)
    set_geometry_field_(g, g_last_path, prev);
  else
    set_path_field_(next, p_prev, prev);
  set_path_field_(path, p_prev, -1);
  set_path_field_(path, p_next, -1);
}

int Edit_shape::create_geometry(Geometry::Geometry_type type, const Vertex_description* d)
{
  int g = m_geometries.new_element();
  m_geometries.set_field(g, g_type, type);
  m_geometries.set_field(g, g_vertex_count, 0);
  m_geometries.set_field(g, g_path_count, 0);
  m_geometries.set_field(g, g_index, m_geometries.element_to_index(g));
  merge_description_(d);
  // New geometries go to the end of the list, so walking it visits them in order of creation.
  m_geometries.set_field(g, g_prev, m_last_geometry);
  if (m_last_geometry == -1)
    m_first_geometry = g;
  else
    m_geometries.set_field(m_last_geometry, g_next, g);
  m_last_geometry = g;
  return g;
}

int Edit_shape::add_geometry(const Geometry& geometry)
{
  int type = geometry.get_geometry_type();
  if (type == Geometry::enum_envelope) {
    // An envelope is stored as a polygon with its corners as vertices, so the records only need to
    // know multipaths and multipoints.
    Polygon polygon(geometry.get_description());
    polygon.add_envelope(static_cast<const Envelope&>(geometry), false);
    return add_geometry(polygon);
  }
  // The type is checked before the record is created, so a refused geometry leaves no empty entry
  // in the shape.
  if (!Geometry::is_multi_path(type) && type != Geometry::enum_multi_point)
    throw_invalid_argument_exception("");
  int g = create_geometry(static_cast<Geometry::Geometry_type>(type), geometry.get_description());
  append_geometry(g, geometry);
  return g;
}

int Edit_shape::add_geometry(const Geometry& geometry, const Envelope_2D& envelope)
{
  // The envelope filters multipoints only; paths are added whole, since leaving out vertices would
  // change their segments.
  if (geometry.get_geometry_type() != Geometry::enum_multi_point)
    return add_geometry(geometry);
  int g = create_geometry(Geometry::enum_multi_point, geometry.get_description());
  append_multi_point_(g, static_cast<const Multi_point&>(geometry), envelope);
  return g;
}

void Edit_shape::append_geometry(int geometry, const Geometry& source)
{
  int type = source.get_geometry_type();
  if (Geometry::is_multi_path(type))
    append_multi_path_(geometry, static_cast<const Multi_path&>(source), -1);
  else if (type == Geometry::enum_multi_point)
    append_multi_point_(geometry, static_cast<const Multi_point&>(source));
  else
    throw_invalid_argument_exception("");
}

int Edit_shape::add_path_from_multi_path(const Multi_path& source, int path, bool as_polygon)
{
  // as_polygon decides the type of the new geometry, whatever the source is, so one path of a
  // polyline can become a ring.
  int g = create_geometry(as_polygon ? Geometry::enum_polygon : Geometry::enum_polyline,
                          source.get_description());
  append_multi_path_(g, source, path);
  if (as_polygon)
    set_closed_path(get_last_path(g), true);
  return g;
}

void Edit_shape::append_multi_path_(int geometry, const Multi_path& source, int only_path)
{
  merge_description_(source.get_description());
  // An only_path of -1 takes all paths, otherwise just that one. The rows from the first to the
  // last of them are contiguous in the source and are copied in one go.
  int first_path = only_path == -1 ? 0 : only_path;
  int end_path = only_path == -1 ? source.get_path_count() : only_path + 1;
  int from = source.get_path_start(first_path);
  int to = first_path < end_path ? source.get_path_end(end_path - 1) : from;
  // base is an offset, not a row. With source points 10 to 13 going into a shape of 4 rows,
  // append_rows_ returns 4 and base is -6, so source point 12 lies in row 6.
  int base = append_rows_(source, from, to) - from;
  m_vertices.set_capacity(m_vertices.size() + (to - from));
  m_paths.set_capacity(m_paths.size() + (end_path - first_path));
  bool polygon = get_geometry_type(geometry) == Geometry::enum_polygon;
  for (int ip = first_path; ip < end_path; ++ip) {
    int start = source.get_path_start(ip);
    int end = source.get_path_end(ip);
    // A path with fewer than two points has no segment to offer. Its rows are already copied but
    // get no vertex, which is why rows can outnumber linked vertices.
    if (end - start < 2)
      continue;
    int path = insert_path(geometry, -1);
    for (int i = start; i < end; ++i)
      insert_vertex_row_(path, -1, base + i);
    const bool closed = polygon || source.is_closed_path(ip);
    if (closed)
      set_closed_path(path, true);
    // After the links: inserting after a vertex clears its curve.
    if (source.has_non_linear_segments(ip))
      copy_source_curves_(source, start, closed ? end : end - 1, base);
  }
}

void Edit_shape::append_multi_point_(int geometry, const Multi_point& source)
{
  merge_description_(source.get_description());
  int n = source.get_point_count();
  // An empty source adds no path at all, so the geometry stays without one.
  if (n == 0)
    return;
  int base = append_rows_(source, 0, n);
  m_vertices.set_capacity(m_vertices.size() + n);
  int path = insert_path(geometry, -1);
  for (int i = 0; i < n; ++i)
    insert_vertex_row_(path, -1, base + i);
}

void Edit_shape::append_multi_point_(int geometry, const Multi_point& source,
                                     const Envelope_2D& envelope)
{
  merge_description_(source.get_description());
  const int n = source.get_point_count();
  int path = -1;
  for (int i = 0; i < n;) {
    // Each run of inside points is appended as one block of rows.
    auto inside = [&](int k) {
      // The borders count as inside. A point with a NaN coordinate fails the comparisons and is
      // left out.
      Point_2D p = source.get_xy(k);
      return envelope.xmin <= p.x && p.x <= envelope.xmax && envelope.ymin <= p.y &&
             p.y <= envelope.ymax;
    };
    if (!inside(i)) {
      ++i;
      continue;
    }
    // With points 0 to 6, of which 1, 2 and 5 lie outside, the runs are [0, 1), [3, 5) and [6, 7).
    int end = i + 1;
    while (end < n && inside(end))
      ++end;
    // The path is made at the first inside point, so a multipoint wholly outside gets none; later
    // runs go on in the same path.
    if (path == -1)
      path = insert_path(geometry, -1);
    int base = append_rows_(source, i, end);
    for (int k = 0; k < end - i; ++k)
      insert_vertex_row_(path, -1, base + k);
    i = end;
  }
}

int Edit_shape::add_point(int path, const Point& point)
{
  return insert_vertex_(path, -1, &point);
}

int Edit_shape::add_vertex(int path, int vertex)
{
  if (m_attributes == nullptr) {
    // The overlays copy every result vertex this way: with xy alone the
    // row is copied as it stands, without a Point in between.
    const int row = new_row_();
    // The row is added first and both places are then looked up by number, because the growth may
    // have moved m_xy. The copy keeps the weight 1 and the empty curve of a new row.
    m_xy[static_cast<std::size_t>(row)] = m_xy[static_cast<std::size_t>(get_vertex_index(vertex))];
    return insert_vertex_row_(path, -1, row);
  }
  Point p;
  query_point(vertex, p);
  return insert_vertex_(path, -1, &p);
}

std::shared_ptr<Geometry> Edit_shape::get_geometry(int geometry) const
{
  auto type = static_cast<Geometry::Geometry_type>(get_geometry_type(geometry));
  // The result has the description of the whole shape, so it can carry attributes that another
  // geometry brought in.
  std::shared_ptr<Geometry> result(Geometry::create(type, m_description));
  if (get_point_count(geometry) == 0)
    return result;
  Point point;
  if (Geometry::is_multi_path(type)) {
    auto& mp = static_cast<Multi_path&>(*result);
    mp.reserve(get_point_count(geometry));
    for (int path = get_first_path(geometry); path != -1; path = get_next_path(path)) {
      int v = get_first_vertex(path);
      for (int i = 0, n = get_path_size(path); i < n; ++i, v = get_next_vertex(v)) {
        if (m_attributes != nullptr) {
          query_point(v, point);
          i == 0 ? mp.start_path(point) : mp.line_to(point);
        } else {
          i == 0 ? mp.start_path(get_xy(v)) : mp.line_to(get_xy(v));
        }
      }
      // A closed polyline does not repeat its first vertex, so the closing segment has to be
      // added; a polygon closes its rings by itself.
      if (is_closed_path(path) && type == Geometry::enum_polyline && get_path_size(path) > 0)
        mp.close_path_with_line();
    }
    // Curves come last because they replace lines that must already be there, found by the number
    // of their start vertex.
    if (m_curves != nullptr)
      write_curves_(geometry, mp);
  } else if (type == Geometry::enum_multi_point) {
    auto& mp = static_cast<Multi_point&>(*result);
    int path = get_first_path(geometry);
    int v = get_first_vertex(path);
    for (int i = 0, n = get_path_size(path); i < n; ++i, v = get_next_vertex(v)) {
      query_point(v, point);
      mp.add(point);
    }
  }
  return result;
}

Envelope_2D Edit_shape::get_envelope_2D() const
{
  Envelope_2D env;
  // With no linked vertex the envelope stays empty.
  env.set_empty();
  auto it = query_vertex_iterator();
  for (int v = it.next(); v != -1; v = it.next())
    env.merge(get_xy(v));
  return env;
}

bool Edit_shape::has_point_features() const
{
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g))
    if (!Geometry::is_multi_path(get_geometry_type(g)))
      return true;
  return false;
}

void Edit_shape::set_exterior_path(int p, bool exterior)
{
  // Only the exterior bit changes; the other flags of the path are kept.
  int f = m_paths.get_field(p, p_flags);
  m_paths.set_field(p, p_flags, exterior ? (f | path_exterior) : (f & ~path_exterior));
}

// ---- user indices and weights ----

int Edit_shape::create_user_index()
{
  return m_vertex_indices.create();
}
void Edit_shape::remove_user_index(int index)
{
  m_vertex_indices.remove(index);
}
int Edit_shape::get_user_index(int v, int index) const
{
  // Values are kept by row, not by vertex number, so the columns line up with m_xy.
  return m_vertex_indices.get(index, get_vertex_index(v));
}
void Edit_shape::set_user_index(int v, int index, int value)
{
  m_vertex_indices.set(index, get_vertex_index(v), value, static_cast<int>(m_xy.size()));
}
int Edit_shape::create_path_user_index()
{
  return m_path_indices.create();
}
void Edit_shape::remove_path_user_index(int index)
{
  m_path_indices.remove(index);
}
int Edit_shape::get_path_user_index(int p, int index) const
{
  return m_path_indices.get(index, get_path_index(p));
}
void Edit_shape::set_path_user_index(int p, int index, int value)
{
  // m_ring_areas has an entry for each path index in use, so its size covers this one too.
  m_path_indices.set(index, get_path_index(p), value, static_cast<int>(m_ring_areas.size()));
}
int Edit_shape::create_geometry_user_index()
{
  return m_geometry_indices.create();
}
void Edit_shape::remove_geometry_user_index(int index)
{
  m_geometry_indices.remove(index);
}
int Edit_shape::get_geometry_user_index(int g, int index) const
{
  return m_geometry_indices.get(index, get_geometry_index(g));
}
void Edit_shape::set_geometry_user_index(int g, int index, int value)
{
  int i = get_geometry_index(g);
  // Geometries have no table whose size could be used, so one is worked out from the index: 10
  // gives 16 and 100 gives 125, both above the index itself.
  m_geometry_indices.set(index, i, value, std::max(16, static_cast<int>(i * 1.25)));
}

double Edit_shape::get_weight(int v) const
{
  return m_weights.empty() ? 1.0 : m_weights[static_cast<std::size_t>(get_vertex_index(v))];
}

void Edit_shape::set_weight(int v, double w)
{
  // Weights below 1 are raised to 1, the weight of an ordinary vertex.
  if (w < 1.0)
    w = 1.0;
  if (m_weights.empty()) {
    // An empty table means that all weights are 1, so it is allocated only for the first one above
    // that.
    if (w == 1.0)
      return;
    m_weights.assign(m_xy.size(), 1.0);
  }
  m_weights[static_cast<std::size_t>(get_vertex_index(v))] = w;
}

// An estimate by capacity; the sizes are added as int. Each curve adds its own size to that of its
// pointer.
int Edit_shape::estimate_memory_size() const
{
  std::size_t bytes = sizeof(*this) + m_xy.capacity() * sizeof(Point_2D) +
                      m_weights.capacity() * sizeof(double) +
                      m_ring_areas.capacity() * sizeof(double);
  int total = static_cast<int>(bytes) + m_vertex_indices.estimate_memory_size() +
              m_path_indices.estimate_memory_size() + m_geometry_indices.estimate_memory_size() +
              m_vertices.estimate_memory_size() + m_paths.estimate_memory_size() +
              m_geometries.estimate_memory_size();
  if (m_attributes != nullptr)
    total += m_attributes->estimate_memory_size();
  if (m_curves != nullptr) {
    total += static_cast<int>(m_curves->capacity() * sizeof(std::shared_ptr<Segment>));
    for (const auto& c : *m_curves)
      if (c != nullptr)
        total += c->estimate_memory_size();
  }
  return total;
}

// Checks the links against the stored counts and throws at the first mismatch. It walks each path
// by its count, so a broken list that loops cannot keep it running.
void Edit_shape::dbg_verify_integrity() const
{
  int total = 0;
  for (int g = m_first_geometry; g != -1; g = get_next_geometry(g)) {
    int paths = 0, vertices = 0;
    for (int p = get_first_path(g); p != -1; p = get_next_path(p), ++paths) {
      int n = get_path_size(p);
      int v = get_first_vertex(p);
      for (int i = 0; i < n; ++i) {
        if (v == -1 || get_path_from_vertex(v) != p)
          throw_internal_error_exception("edit shape: broken vertex list");
        v = get_next_vertex(v);
      }
      // After n steps a ring must be back at its first vertex and an open path at -1. A ring of 4
      // vertices with a count of 3 would stop at the fourth and fail here.
      if (v != (is_closed_path(p) ? get_first_vertex(p) : -1))
        throw_internal_error_exception("edit shape: broken vertex list end");
      vertices += n;
    }
    if (paths != get_path_count(g) || vertices != get_point_count(g))
      throw_internal_error_exception("edit shape: broken counts");
    total += vertices;
  }
  // The total is kept apart from the counts of the geometries, so it is compared as well.
  if (total != get_total_point_count())
    throw_internal_error_exception("edit shape: broken total count");
}

} // namespace Geometry
} // namespace Wexo_ostrel
