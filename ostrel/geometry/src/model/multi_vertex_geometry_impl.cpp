// Multi_vertex_geometry_impl: the vertex storage and lazily cached facts
// (envelope, simplicity, accelerators) shared by multipoints, polylines and
// polygons, so that each kind only adds its own structure.
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "model/geometry_accelerators.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <type_traits>

namespace Wexo_ostrel {
namespace Geometry {

std::recursive_mutex Multi_vertex_geometry_impl::st_cri_sec;

Multi_vertex_geometry_impl::Multi_vertex_geometry_impl(const Vertex_description* d)
    : m_description(d)
{
  if (d == nullptr)
    throw_invalid_argument_exception("null vertex description");
  d->add_ref_();
}

Multi_vertex_geometry_impl::~Multi_vertex_geometry_impl()
{
  m_accelerators.reset();
  Vertex_description_designer::release_vertex_description(m_description);
}

void Multi_vertex_geometry_impl::check_index_(int i) const
{
  if (i < 0 || i >= m_point_count)
    throw_index_out_of_range("vertex index", i, m_point_count);
}

// Description and attributes.

void Multi_vertex_geometry_impl::assign_vertex_description(const Vertex_description* d)
{
  if (d == m_description)
    return;
  assign_vertex_description_impl_(d);
}

void Multi_vertex_geometry_impl::assign_vertex_description_impl_(const Vertex_description* d)
{
  touch_();
  if (!m_vertex_attributes.empty()) {
    std::array<int, 8> map;
    Vertex_description_designer::map_attributes(d, m_description, map);
    Vertex_streams fresh;
    fresh.resize(d->get_attribute_count());
    for (int i = 0; i < d->get_attribute_count(); ++i) {
      if (map[i] >= 0)
        fresh[i] = m_vertex_attributes[map[i]];
      else
        m_reserved_point_count = -1;
    }
    std::swap(m_vertex_attributes, fresh);
  }
  d->add_ref_();
  Vertex_description_designer::release_vertex_description(m_description);
  m_description = d;
  notify_modified(dirty_all_internal);
  if (has_dirty_flag_protected_(dirty_verified_streams))
    verify_all_streams_after_size_change_impl_();
}

// Vertices.

Point_3D Multi_vertex_geometry_impl::get_xyz(int i) const
{
  check_index_(i);
  Point_2D xy = get_xy(i);
  int zi = m_description->get_attribute_index(Vertex_description::enum_z);
  double z = Vertex_description::get_default_value(Vertex_description::enum_z);
  if (zi >= 0 && stream_(zi) != nullptr)
    z = stream_(zi)->read_as_dbl(i);
  return Point_3D(xy.x, xy.y, z);
}

double Multi_vertex_geometry_impl::get_attribute_as_dbl(Semantics s, int i, int ordinate) const
{
  check_index_(i);
  int c = Vertex_description::get_component_count(s);
  if (ordinate < 0 || ordinate >= c)
    throw_index_out_of_range("ordinate", ordinate, c);
  int index = m_description->get_attribute_index(s);
  if (index < 0 || stream_(index) == nullptr)
    return Vertex_description::get_default_value(s);
  return stream_(index)->read_as_dbl(i * c + ordinate);
}

int Multi_vertex_geometry_impl::get_attribute_as_int(Semantics s, int i, int ordinate) const
{
  double v = get_attribute_as_dbl(s, i, ordinate);
  if (!(v == v))
    return 0;
  return static_cast<int>(v);
}

void Multi_vertex_geometry_impl::set_xy(int i, const Point_2D& p)
{
  check_index_(i);
  position_stream_()->write(2 * i, p);
  notify_modified(dirty_coordinates);
}

void Multi_vertex_geometry_impl::set_xyz(int i, const Point_3D& p)
{
  check_index_(i);
  add_attribute(Vertex_description::enum_z);
  notify_modified(dirty_coordinates);
  position_stream_()->write(2 * i, Point_2D(p.x, p.y));
  stream_(m_description->get_attribute_index(Vertex_description::enum_z))->write_as_dbl(i, p.z);
}

void Multi_vertex_geometry_impl::set_attribute(Semantics s, int i, int ordinate, double value)
{
  check_index_(i);
  int c = Vertex_description::get_component_count(s);
  if (ordinate < 0 || ordinate >= c)
    throw_index_out_of_range("ordinate", ordinate, c);
  add_attribute(s);
  notify_modified(dirty_coordinates);
  stream_(m_description->get_attribute_index(s))->write_as_dbl(i * c + ordinate, value);
}

void Multi_vertex_geometry_impl::get_point_by_val(int i, Point& out) const
{
  check_index_(i);
  out.assign_vertex_description(m_description);
  out.set_xy(get_xy(i));
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    const Attribute_stream_base* st = stream_(a);
    for (int j = 0; j < c; ++j)
      out.set_attribute(s, j,
                        st != nullptr ? st->read_as_dbl(i * c + j)
                                      : Vertex_description::get_default_value(s));
  }
}

void Multi_vertex_geometry_impl::set_point_by_val(int i, const Point& p)
{
  check_index_(i);
  if (p.is_empty())
    throw_invalid_argument_exception("setting a vertex from an empty point");
  const Vertex_description* pd = p.get_description();
  if (pd != m_description)
    merge_vertex_description(pd);
  position_stream_()->write(2 * i, p.get_xy());
  for (int a = 1; a < pd->get_attribute_count(); ++a) {
    Semantics s = pd->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    Attribute_stream_base* st = stream_(m_description->get_attribute_index(s));
    for (int j = 0; j < c; ++j)
      st->write_as_dbl(i * c + j, p.get_attribute_as_dbl(s, j));
  }
  notify_modified(dirty_coordinates);
}

void Multi_vertex_geometry_impl::interpolate_two_vertices_(int i1, int i2, double t,
                                                           Point& out) const
{
  check_index_(i1);
  check_index_(i2);
  out.assign_vertex_description(m_description);
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    for (int j = 0; j < c; ++j) {
      double v1 = get_attribute_as_dbl(s, i1, j);
      double v2 = get_attribute_as_dbl(s, i2, j);
      out.set_attribute(s, j, v2 * t + v1 * (1.0 - t));
    }
  }
}

namespace {

// The end of the copied range for query_coordinates, or −1 when there is
// nothing to copy. Inlined: a line's shape is gathered record by record,
// a few vertices a call, and the call cost as much as the checks.
__attribute__((always_inline)) inline int coordinate_range(int point_count, int dst_size, int start,
                                                           int& end)
{
  if (end < 0)
    end = point_count;
  if (start < 0 || end < start || dst_size < 0)
    throw_invalid_argument_exception(message_text("invalid coordinate range: start ", start,
                                                  ", end ", end, ", room for ", dst_size)
                                         .c_str());
  if (point_count == 0) {
    // Summed wide: a start and room near the largest int would wrap.
    end = static_cast<int>(
        std::min(static_cast<long long>(start) + dst_size, static_cast<long long>(end)));
    return -1;
  }
  if (start >= point_count)
    throw_invalid_argument_exception(
        message_text("coordinate range start ", start, " beyond the ", point_count, " vertices")
            .c_str());
  // A range past the last vertex would read beyond the streams.
  if (end > point_count)
    throw_invalid_argument_exception(
        message_text("coordinate range end ", end, " beyond the ", point_count, " vertices")
            .c_str());
  end = std::min(static_cast<long long>(start) + dst_size, static_cast<long long>(end));
  return end;
}

} // namespace

int Multi_vertex_geometry_impl::query_coordinates(Point_2D* dst, int dst_size, int start,
                                                  int end) const
{
  static_assert(std::is_trivially_copyable<Point_2D>::value &&
                    sizeof(Point_2D) == 2 * sizeof(double),
                "positions are copied as x, y pairs");
  if (coordinate_range(m_point_count, dst_size, start, end) < 0)
    return end;
  for (int i = start, n; i < end; i += n) {
    const double* run = xy_run(i, end - i, n);
    std::memcpy(static_cast<void*>(dst + (i - start)), run,
                sizeof(double) * 2 * static_cast<std::size_t>(n));
  }
  return end;
}

int Multi_vertex_geometry_impl::query_coordinates(Point_3D* dst, int dst_size, int start,
                                                  int end) const
{
  if (coordinate_range(m_point_count, dst_size, start, end) < 0)
    return end;
  int zi = m_description->get_attribute_index(Vertex_description::enum_z);
  const Attribute_stream_base* z = zi >= 0 ? stream_(zi) : nullptr;
  double zdef = Vertex_description::get_default_value(Vertex_description::enum_z);
  for (int i = start; i < end; ++i) {
    Point_2D xy = get_xy(i);
    dst[i - start] = Point_3D(xy.x, xy.y, z != nullptr ? z->read_as_dbl(i) : zdef);
  }
  return end;
}

// Streams.

std::shared_ptr<Attribute_stream_base>
Multi_vertex_geometry_impl::get_attribute_stream_ref(Semantics s)
{
  throw_if_empty();
  // The caller may resize or rewrite the stream it is handed.
  drop_append_cursor_();
  int index = m_description->get_attribute_index(s);
  if (index < 0)
    throw_invalid_argument_exception("AttributeStream : Geometry does not have the attribute");
  return stream_to_hand_out_(index);
}

std::shared_ptr<const Attribute_stream_base>
Multi_vertex_geometry_impl::get_attribute_stream_ref(Semantics s) const
{
  throw_if_empty();
  int index = m_description->get_attribute_index(s);
  if (index < 0)
    throw_invalid_argument_exception("AttributeStream : Geometry does not have the attribute");
  return stream_to_hand_out_(index);
}

void Multi_vertex_geometry_impl::set_attribute_stream_ref(
    Semantics s, const std::shared_ptr<Attribute_stream_base>& stream)
{
  int c = Vertex_description::get_component_count(s);
  if (stream && stream->get_persistence() != Vertex_description::get_persistence(s))
    throw_invalid_argument_exception(
        message_text("stream of persistence ", static_cast<int>(stream->get_persistence()),
                     " for semantics ", static_cast<int>(s), " of persistence ",
                     static_cast<int>(Vertex_description::get_persistence(s)))
            .c_str());
  // A stream shorter than the vertices would be read past its end.
  if (stream && stream->get_size() < static_cast<long long>(m_point_count) * c)
    throw_invalid_argument_exception(message_text("stream of ", stream->get_size(),
                                                  " elements for ", m_point_count, " vertices of ",
                                                  c, " components")
                                         .c_str());
  add_attribute(s);
  if (m_vertex_attributes.empty())
    m_vertex_attributes.resize(m_description->get_attribute_count());
  m_vertex_attributes[m_description->get_attribute_index(s)] = stream;
  if (!stream) {
    // A missing stream is recreated with default values.
    m_reserved_point_count = -1;
    notify_modified(dirty_all_internal);
    return;
  }
  if (m_reserved_point_count > stream->get_size() / c)
    m_reserved_point_count = stream->get_size() / c;
  notify_modified(dirty_coordinates);
}

bool Multi_vertex_geometry_impl::attribute_stream_is_allocated_(Semantics s) const
{
  throw_if_empty();
  int index = m_description->get_attribute_index(s);
  return index >= 0 && index < m_vertex_attributes.size() && m_vertex_attributes[index];
}

void Multi_vertex_geometry_impl::throw_if_empty() const
{
  if (m_point_count == 0)
    throw_Empty_geometry_exception("the geometry has no vertices");
}

// Size and capacity.

void Multi_vertex_geometry_impl::resize_impl_(int n)
{
  if (n == m_point_count)
    return;
  int reserved = m_reserved_point_count;
  m_point_count = n;
  notify_modified(n > reserved ? dirty_all_internal : dirty_coordinates);
}

void Multi_vertex_geometry_impl::reserve_impl_(int n, bool rounded)
{
  if (m_reserved_point_count >= n)
    return;
  drop_append_cursor_(); // the streams are regrown below
  // No vertex changes, so nothing is touched, but the position stream may
  // grow out of the room it was made in into storage its destructor frees.
  m_as_made = false;
  if (m_vertex_attributes.empty() && m_description->get_attribute_count() > 0)
    m_vertex_attributes.resize(m_description->get_attribute_count());
  if (!m_vertex_attributes[0])
    m_vertex_attributes[0] = Attribute_stream_base::create_attribute_stream(
        Vertex_description::enum_xy, std::min(n, 10));
  if (rounded) {
    position_stream_()->resize_rounded(2 * n);
    n = position_stream_()->size() / 2;
  } else {
    // A reserve is the size the caller expects: one allocation per stream.
    position_stream_()->resize_exact(2 * n);
  }
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    if (m_vertex_attributes[a]) {
      m_vertex_attributes[a]->resize_exact(n * c);
    } else if (n <= 9) {
      m_vertex_attributes[a] = Attribute_stream_base::create_attribute_stream(s, n);
    } else {
      m_vertex_attributes[a] = Attribute_stream_base::create_attribute_stream(s, 1);
      m_vertex_attributes[a]->resize_exact(n * c);
    }
  }
  m_reserved_point_count = n;
}

void Multi_vertex_geometry_impl::set_empty_impl_()
{
  m_point_count = 0;
  m_reserved_point_count = -1;
  m_vertex_attributes.clear();
  notify_modified(dirty_all_internal);
}

void Multi_vertex_geometry_impl::verify_all_streams_after_size_change_impl_()
{
  if (!has_dirty_flag_protected_(dirty_verified_streams))
    return;
  const int n = m_point_count;
  if (m_reserved_point_count < n) {
    if (m_vertex_attributes.empty() && m_description->get_attribute_count() > 0)
      m_vertex_attributes.resize(m_description->get_attribute_count());
    int c;
    if (n <= 3)
      c = 3;
    else if (n <= 128)
      c = 2 * n;
    else
      c = static_cast<int>((4LL * n + 2) / 3);
    int reserved = std::numeric_limits<int>::max();
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      Semantics s = m_description->get_semantics(a);
      int k = Vertex_description::get_component_count(s);
      std::shared_ptr<Attribute_stream_base>& st = m_vertex_attributes[a];
      int holds;
      if (st) {
        if (st->get_size() / k < n) {
          // Positions are always written when a vertex is added, so their
          // spare room is left unfilled; other attributes get defaults.
          if (a == 0)
            st->resize(c * k);
          else
            st->resize(c * k, Vertex_description::get_default_value(s));
          holds = c;
        } else {
          holds = st->get_size() / k;
        }
      } else {
        st = Attribute_stream_base::create_attribute_stream(s, c);
        holds = c;
      }
      reserved = std::min(reserved, holds);
    }
    m_reserved_point_count = reserved;
  }
  verify_streams_after_size_change_extra_impl_();
  set_dirty_flag_protected_(dirty_verified_streams, false);
}

// Modification and flags.

void Multi_vertex_geometry_impl::notify_modified(unsigned mask)
{
  if (mask == dirty_all) {
    m_reserved_point_count = -1;
    notify_modified_all_impl_();
  }
  // Changes need exclusive access, so a plain test first spares the atomic
  // read-modify-write when every bit is already set (the common case while
  // vertices are appended one by one).
  if ((m_flags.load(std::memory_order_relaxed) & mask) != mask)
    m_flags.fetch_or(mask);
  if (m_accelerators)
    m_accelerators.reset();
  if ((mask & dirty_verified_streams) != 0 && has_dirty_flag_protected_(dirty_verified_streams))
    verify_all_streams_after_size_change_impl_();
  touch_();
}

void Multi_vertex_geometry_impl::set_dirty_flag_protected_(unsigned bits, bool value) const
{
  if (value) {
    m_flags.fetch_or(bits);
  } else {
    // The next vertex appended must set the bit again.
    drop_append_cursor_();
    m_flags.fetch_and(~bits);
  }
}

void Multi_vertex_geometry_impl::set_is_simple(int verdict, double tolerance, bool ogc_known) const
{
  if (verdict < -1 || verdict > 2)
    throw_internal_error_exception(
        message_text("simplicity verdict ", verdict, " outside [-1, 2]").c_str());
  drop_append_cursor_(); // a verdict clears dirty bits that appends must set again
  // Take the writer's turn: the version goes from even to odd.
  unsigned v = m_version.load();
  for (;;) {
    if ((v & 1u) != 0) {
      std::this_thread::yield();
      v = m_version.load();
      continue;
    }
    if (m_version.compare_exchange_weak(v, v + 1))
      break;
  }
  m_simple_tolerance.store(tolerance);
  unsigned f = m_flags.load();
  for (;;) {
    unsigned nf = f;
    switch (verdict) {
    case -1:
      nf |= dirty_simplicity | dirty_ogc_flags;
      break;
    case 0:
      nf &= ~(dirty_simplicity | simple_weak | simple_strong);
      break;
    case 1:
      nf &= ~(dirty_simplicity | simple_strong);
      nf |= simple_weak;
      break;
    default:
      nf &= ~dirty_simplicity;
      nf |= simple_weak | simple_strong;
      break;
    }
    if (!ogc_known)
      nf |= dirty_ogc_flags;
    if (m_flags.compare_exchange_weak(f, nf))
      break;
  }
  m_version.store(v + 2);
}

void Multi_vertex_geometry_impl::set_weak_simple_unshared_()
{
  drop_append_cursor_();
  // The version moves on by a whole turn, as set_is_simple leaves it.
  m_version.store(m_version.load(std::memory_order_relaxed) + 2);
  m_simple_tolerance.store(0.0);
  const unsigned f = m_flags.load(std::memory_order_relaxed);
  m_flags.store((f & ~(dirty_simplicity | simple_strong)) | simple_weak | dirty_ogc_flags);
}

int Multi_vertex_geometry_impl::get_is_simple(double tolerance, double& stored_tolerance) const
{
  stored_tolerance = 0.0;
  for (;;) {
    unsigned v = m_version.load();
    if ((v & 1u) != 0) {
      std::this_thread::yield();
      continue;
    }
    unsigned f = m_flags.load();
    double t = m_simple_tolerance.load();
    if (m_version.load() != v)
      continue;
    if ((f & dirty_simplicity) != 0 || (f & simple_weak) == 0)
      return -1;
    if (t >= tolerance) {
      stored_tolerance = t;
      return (f & simple_strong) != 0 ? 2 : 1;
    }
    return -1;
  }
}

// Envelope cache.

void Multi_vertex_geometry_impl::update_xy_impl_(bool, Envelope_2D& out) const
{
  out.set_empty();
  const Attribute_stream_of_dbl* xy = position_stream_();
  for (int i = 0; i < m_point_count; ++i)
    out.merge(xy->read_point_2D(2 * i));
}

void Multi_vertex_geometry_impl::clear_dirty_intervals_flag_(bool) const
{
  set_dirty_flag_protected_(dirty_exact_intervals | dirty_loose_intervals, false);
}

void Multi_vertex_geometry_impl::compute_envelope_(bool exact, Envelope& out) const
{
  Envelope_2D xy;
  update_xy_impl_(exact, xy);
  out.set_envelope(xy);
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    const Attribute_stream_base* st = stream_(a);
    for (int j = 0; j < c; ++j) {
      Envelope_1D interval;
      for (int i = 0; i < m_point_count; ++i)
        interval.merge(st != nullptr ? st->read_as_dbl(i * c + j)
                                     : Vertex_description::get_default_value(s));
      out.set_interval(s, j, interval);
    }
  }
}

void Multi_vertex_geometry_impl::update_all_dirty_intervals_(bool exact) const
{
  auto valid = [this, exact]() {
    unsigned f = m_flags.load();
    return exact ? (f & (dirty_exact_intervals | dirty_loose_intervals)) == 0
                 : (f & dirty_loose_intervals) == 0;
  };
  if (valid())
    return;
  // A geometry of x and y alone keeps its box plain: its envelope object
  // would hold nothing more.
  const bool xy_only = m_description->get_attribute_count() == 1;
  if (m_point_count == 0) {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    // Another thread may have made it meanwhile, and readers without the
    // lock read it from then on: it is not made again under them.
    if (valid())
      return;
    if (xy_only)
      m_envelope.emplace<Envelope_2D>();
    else
      m_envelope.emplace<Envelope>(m_description);
    set_dirty_flag_protected_(dirty_exact_intervals | dirty_loose_intervals, false);
    return;
  }
  // Computed outside the lock, then copied in under it: a reader without
  // the lock reads the cache only once both bits are clear, and then
  // nobody writes it.
  Envelope_cache fresh;
  compute_envelope_cache_(exact, fresh);
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  if (valid())
    return; // another thread installed a valid cache meanwhile
  m_envelope = std::move(fresh);
  clear_dirty_intervals_flag_(exact);
}

void Multi_vertex_geometry_impl::compute_envelope_cache_(bool exact, Envelope_cache& out) const
{
  // A geometry of x and y alone keeps its box plain: its envelope object
  // would hold nothing more.
  if (m_description->get_attribute_count() == 1) {
    Envelope_2D box;
    update_xy_impl_(exact, box);
    box.normalize();
    out.emplace<Envelope_2D>(box);
    return;
  }
  Envelope whole(m_description);
  compute_envelope_(exact, whole);
  out.emplace<Envelope>(std::move(whole));
}

// Readers replace the cache only while an interval bit they need is dirty,
// and re-check under the lock before they do. Once both bits are clear none
// will until the next change, which has the object alone, so the cache is
// read without the lock; the bits are cleared after the cache is installed,
// and seeing them clear sees the cache. A loose query of a geometry with
// curves leaves the exact bit dirty: an exact query on another thread may
// still replace the cache, so that read holds the lock.
template <class Read>
void Multi_vertex_geometry_impl::read_envelope_(bool exact, Read read) const
{
  update_all_dirty_intervals_(exact);
  // Once an exact query has filled the cache of a geometry with curves, it
  // holds the exact box. A loose query still answers the loose box: what it
  // answers must not depend on which query ran first, since callers derive
  // tolerances from it (a buffer of the same curves would change from one
  // call to the next). The exact bit stays clean until the next change,
  // which has the object alone.
  if (!exact && (m_flags.load() & dirty_exact_intervals) == 0 && loose_box_differs_()) {
    Envelope_cache loose;
    compute_envelope_cache_(false, loose);
    read(loose);
    return;
  }
  if ((m_flags.load() & (dirty_exact_intervals | dirty_loose_intervals)) == 0) {
    read(m_envelope);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  read(m_envelope);
}

const Envelope&
Multi_vertex_geometry_impl::cached_envelope_object_(const Envelope_cache& cache,
                                                    std::optional<Envelope>& scratch) const
{
  if (const auto* box = std::get_if<Envelope_2D>(&cache))
    return scratch.emplace(m_description, *box);
  return std::get<Envelope>(cache);
}

namespace {

void xy_box_of(const Multi_vertex_geometry_impl::Envelope_cache& cache, Envelope_2D& out)
{
  if (const auto* box = std::get_if<Envelope_2D>(&cache))
    out = *box;
  else
    std::get<Envelope>(cache).query_envelope(out);
}

void envelope_3D_of(const Envelope& cached, Envelope_3D& out)
{
  if (cached.is_empty())
    out.set_empty();
  else
    cached.query_envelope(out);
}

} // namespace

void Multi_vertex_geometry_impl::query_envelope(Envelope& out) const
{
  read_envelope_(true, [&](const Envelope_cache& cache) {
    std::optional<Envelope> scratch;
    cached_envelope_object_(cache, scratch).copy_to(out);
  });
}

void Multi_vertex_geometry_impl::query_envelope(Envelope_2D& out) const
{
  read_envelope_(true, [&out](const Envelope_cache& cache) { xy_box_of(cache, out); });
}

void Multi_vertex_geometry_impl::query_envelope(Envelope_3D& out) const
{
  read_envelope_(true, [&](const Envelope_cache& cache) {
    std::optional<Envelope> scratch;
    envelope_3D_of(cached_envelope_object_(cache, scratch), out);
  });
}

void Multi_vertex_geometry_impl::query_loose_envelope(Envelope_2D& out) const
{
  read_envelope_(false, [&out](const Envelope_cache& cache) { xy_box_of(cache, out); });
}

void Multi_vertex_geometry_impl::query_loose_envelope(Envelope_3D& out) const
{
  read_envelope_(false, [&](const Envelope_cache& cache) {
    std::optional<Envelope> scratch;
    envelope_3D_of(cached_envelope_object_(cache, scratch), out);
  });
}

Envelope_1D Multi_vertex_geometry_impl::query_interval(Semantics s, int ordinate) const
{
  if (m_point_count == 0)
    return Envelope_1D();
  Envelope_1D interval;
  read_envelope_(true, [&](const Envelope_cache& cache) {
    std::optional<Envelope> scratch;
    interval = cached_envelope_object_(cache, scratch).query_interval(s, ordinate);
  });
  return interval;
}

void Multi_vertex_geometry_impl::SetEnvelopeForImport(const Envelope& e)
{
  if (e.get_description() != m_description)
    throw_invalid_argument_exception("envelope of another vertex description");
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  // Kept as given, whatever the attributes: the box is not normalised here.
  if (!std::holds_alternative<Envelope>(m_envelope))
    m_envelope.emplace<Envelope>(m_description);
  e.copy_to(std::get<Envelope>(m_envelope));
  set_dirty_flag_protected_(dirty_exact_intervals | dirty_loose_intervals, false);
}

void Multi_vertex_geometry_impl::set_xy_envelope_unshared_(const Envelope_2D& box, unsigned stale)
{
  if (m_description->get_attribute_count() != 1)
    throw_invalid_call_exception("an x, y envelope for a geometry with more than x and y");
  // Normalised as the computed cache is, so both hold the same numbers.
  Envelope_2D& cached = m_envelope.emplace<Envelope_2D>(box);
  // A builder's box is in order, which is all normalize would look at.
  if (!(box.xmin <= box.xmax && box.ymin <= box.ymax))
    cached.normalize();
  // The builder holds the geometry alone, so nobody sets a cached bit
  // between this load and store: one plain write replaces the two locked
  // read-modify-writes that setting and clearing would take.
  drop_append_cursor_();
  const unsigned clean = dirty_exact_intervals | dirty_loose_intervals;
  m_flags.store((m_flags.load(std::memory_order_relaxed) | stale) & ~clean,
                std::memory_order_release);
}

// Copy, equality, hash, memory.

void Multi_vertex_geometry_impl::copy_to(Geometry& dst) const
{
  if (dst.get_geometry_type() != get_geometry_type())
    throw_invalid_argument_exception(message_text("copying geometry type ", get_geometry_type(),
                                                  " into geometry type ", dst.get_geometry_type())
                                         .c_str());
  copy_to_unsafe(dst);
}

void Multi_vertex_geometry_impl::copy_to_unsafe(Geometry& dst_geometry) const
{
  auto& dst = static_cast<Multi_vertex_geometry_impl&>(*dst_geometry.get_impl_());
  if (&dst == this)
    return;
  dst.m_accelerators.reset();
  m_description->add_ref_();
  Vertex_description_designer::release_vertex_description(dst.m_description);
  dst.m_description = m_description;
  dst.m_vertex_attributes.clear();

  Vertex_streams streams;
  if (!m_vertex_attributes.empty()) {
    streams.resize(m_vertex_attributes.size());
    for (int a = 0; a < m_vertex_attributes.size(); ++a) {
      if (!m_vertex_attributes[a])
        continue;
      int c = Vertex_description::get_component_count(m_description->get_semantics(a));
      streams[a] = m_vertex_attributes[a]->restricted_clone(m_point_count * c);
    }
  }
  dst.m_point_count = m_point_count;
  dst.m_reserved_point_count = m_point_count;

  double stored_tolerance;
  int verdict = get_is_simple(0.0, stored_tolerance);
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    dst.m_flags.store(m_flags.load());
    dst.m_envelope = m_envelope;
  }
  dst.set_is_simple(verdict, stored_tolerance, false);
  std::swap(dst.m_vertex_attributes, streams);
  if (m_accelerators)
    dst.m_accelerators = m_accelerators;
  dst.touch_();
  try {
    copy_to_impl_(dst);
  } catch (...) {
    dst.set_empty();
    throw;
  }
}

bool Multi_vertex_geometry_impl::equals(const Geometry& other_geometry) const
{
  return equals_(other_geometry, nullptr);
}

bool Multi_vertex_geometry_impl::equals(const Geometry& other_geometry, double tolerance) const
{
  return equals_(other_geometry, &tolerance);
}

bool Multi_vertex_geometry_impl::equals_(const Geometry& other_geometry,
                                         const double* tolerance) const
{
  if (!is_multi_vertex(other_geometry.get_geometry_type()))
    return false;
  const Geometry* impl = other_geometry.get_impl_();
  if (impl == nullptr)
    return false;
  const auto& other = static_cast<const Multi_vertex_geometry_impl&>(*impl);
  if (&other == this)
    return true;
  if (other.m_description != m_description)
    return false;
  if (m_point_count == 0 && other.m_point_count == 0)
    return true;
  if (m_point_count != other.m_point_count)
    return false;
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    int c = Vertex_description::get_component_count(m_description->get_semantics(a));
    const Attribute_stream_base* s1 = stream_(a);
    const Attribute_stream_base* s2 = other.stream_(a);
    if (s1 == nullptr || s2 == nullptr) {
      if (s1 != s2)
        return false;
      continue;
    }
    bool same = tolerance != nullptr ? s1->equals(*s2, 0, m_point_count * c, *tolerance)
                                     : s1->equals(*s2, 0, m_point_count * c);
    if (!same)
      return false;
  }
  return tolerance != nullptr ? equals_impl_tol_(other, *tolerance) : equals_impl_(other);
}

int Multi_vertex_geometry_impl::get_hash_code() const
{
  int h = m_description->get_semantics_mask();
  if (m_point_count > 0) {
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      int c = Vertex_description::get_component_count(m_description->get_semantics(a));
      if (stream_(a) != nullptr)
        h = stream_(a)->calculate_hash_impl(h, 0, m_point_count * c);
    }
  }
  return h ^ get_hash_code_impl_();
}

int Multi_vertex_geometry_impl::estimate_memory_size() const
{
  long long size = sizeof(Multi_vertex_geometry_impl);
  // Streams held inside the object are counted by its size already.
  if (!m_vertex_attributes.is_inline())
    size += static_cast<long long>(m_vertex_attributes.capacity()) *
            sizeof(std::shared_ptr<Attribute_stream_base>);
  for (int a = 0; a < m_vertex_attributes.size(); ++a)
    if (m_vertex_attributes[a])
      size += m_vertex_attributes[a]->estimate_memory_size();
  if (m_accelerators)
    size += m_accelerators->estimate_memory_size();
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    // A plain box is counted with the object.
    if (const auto* whole = std::get_if<Envelope>(&m_envelope))
      size += whole->estimate_memory_size();
  }
  return size > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(size);
}

} // namespace Geometry
} // namespace Wexo_ostrel
