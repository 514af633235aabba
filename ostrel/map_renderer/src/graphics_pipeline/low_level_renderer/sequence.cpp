// The sequence base: building, buffer membership, properties and in-place
// vertex changes. Every change a buffer must know of is made under the
// buffer's content lock held shared, so that no change lands while the
// buffer copies vertex words during a visit.
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "common/exception.h"
#include "map_renderer/support.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/multi_path.h"
#include "geometry/polygon.h"
#include "hal/gl_support.h"
#include "platform/system_log.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Carries a sequence from an empty vertex list through buffer membership to later changes.
// Builders add corners relative to the local origin, and once join_ has claimed in_buffer_ the
// relative add helpers throw. A later change finds the buffer through link_, holds the content
// lock, takes vertex_lock_ as well when it touches vertex values, and ends in
// sequence_properties_changed_ or sequence_content_changed_, which drop the report while
// in_buffer_ is clear. buffer_mutex_ guards link_ and the recorded membership. Memberships are
// numbered, so that a removal arriving late cannot end a newer one.
constexpr std::uint32_t component = Common::component_map_renderer;

} // namespace

std::uint32_t Sequence::color_word(const Cim_rasterizer::Color_RGBA& c)
{
  // Each channel is widened before its shift. For r=0x11, g=0x22, b=0x33 and a=0x44 the word is
  // 0x44332211 before the platform conversion.
  const std::uint32_t word =
      static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
      static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
  return HAL::color_to_platform_color(word);
}

// Keeps a strong reference from construction to unlock, so the buffer cannot be destroyed while
// its lock is held. With no buffer, or one already gone, both the constructor and the destructor
// do nothing, and callers need no separate path for a sequence outside a buffer.
Sequence::Content_shared_lock::Content_shared_lock(const std::weak_ptr<Graphic_buffer>& buffer)
    : buffer_(buffer.lock())
{
  if (!buffer_)
    return;
  // The visit holds the lock exclusively and it is not re-entrant: a change
  // from inside a visit would wait for itself.
  assert(!buffer_->visiting_on_this_thread() && "sequence changed from inside a buffer visit");
  buffer_->content_lock().lock_read();
}

Sequence::Content_shared_lock::~Content_shared_lock()
{
  if (buffer_)
    buffer_->content_lock().unlock();
}

// Only the alpha of `color` is kept here, as the base that later alpha changes work from; the red,
// green and blue reach the vertices through the add calls. The orientation mode bit starts set, so
// orientation_mode() gives 1 until set_orientation changes it.
Sequence::Sequence(std::shared_ptr<Texture_mosaic> mosaic, const Geometry::Point_2D& local_origin,
                   double world_width, const Sequence_z_order& z_order,
                   const Cim_rasterizer::Color_RGBA& color, std::uint32_t id, unsigned reserve,
                   Shared_room* room)
    : z_order_(z_order), vertices_(local_origin, room), texture_mosaic_(std::move(mosaic)),
      base_alpha_(color.a), id_(id), world_width_(world_width)
{
  vertices_.reserve_vertices(static_cast<int>(reserve));
  std::uint32_t flags = flag_visible_ | flag_orientation_mode_;
  // A width of zero or below means a world that does not wrap; the placeholder passes -1.0 for
  // this.
  if (world_width > 0)
    flags |= flag_wraps_;
  // No other thread sees the sequence before it is handed over.
  flags_.store(flags, std::memory_order_relaxed);
}

Sequence::~Sequence()
{
  // Gives back the one reference the sequence holds on its buffer's link.
  if (link_)
    link_->release();
}

std::weak_ptr<Graphic_buffer> Sequence::weak_buffer_() const
{
  // The mutex is needed because another thread may swap link_ out and release it; without the hold
  // the link could go between the test and the call. The result is weak, so asking does not keep
  // the buffer alive.
  std::lock_guard<Record_lock> lock(buffer_mutex_);
  return link_ ? link_->buffer() : std::weak_ptr<Graphic_buffer>();
}

std::shared_ptr<Graphic_buffer> Sequence::buffer() const
{
  return weak_buffer_().lock();
}

// Properties

void Sequence::change_flag_(std::uint32_t bit, bool on, std::uint32_t change)
{
  // A setter that changes nothing returns here, without the content lock and without a report, so
  // repeated calls with the same value stay cheap.
  if (((flags_.load() & bit) != 0) == on)
    return;
  // Held to the end of the method, so the report below is also made under the shared lock; the
  // buffer's handler must therefore not wait for that lock exclusively. The atomic or/and steps
  // keep changes that other threads make to other bits of flags_.
  Content_shared_lock lock(weak_buffer_());
  if (on)
    flags_.fetch_or(bit);
  else
    flags_.fetch_and(~bit);
  sequence_properties_changed_(change);
}

void Sequence::set_visible(bool visible)
{
  change_flag_(flag_visible_, visible, pc_visible);
}

bool Sequence::visible() const
{
  return (flags_.load() & flag_visible_) != 0;
}

void Sequence::set_halo_style(int style)
{
  change_flag_(flag_halo_, style == 1, pc_halo);
}

void Sequence::set_halo_active(bool active)
{
  change_flag_(flag_halo_, active, pc_halo);
}

bool Sequence::halo_active() const
{
  return (flags_.load() & flag_halo_) != 0;
}

bool Sequence::halo() const
{
  return halo_active();
}

void Sequence::set_scale_dependent(bool dependent)
{
  change_flag_(flag_scale_dependent_, dependent, pc_scale_dependent);
}

bool Sequence::scale_dependent() const
{
  return (flags_.load() & flag_scale_dependent_) != 0;
}

void Sequence::set_screen_scale(float scale)
{
  if (screen_scale_.load() == scale)
    return;
  Content_shared_lock lock(weak_buffer_());
  screen_scale_.store(scale);
  sequence_properties_changed_(pc_screen_scale);
}

float Sequence::screen_scale() const
{
  return screen_scale_.load();
}

void Sequence::set_orientation(int mode, float angle)
{
  // Any mode other than 1 counts as 0, because only one bit is stored.
  const bool mode_bit = mode == 1;
  const bool mode_changed = ((flags_.load() & flag_orientation_mode_) != 0) != mode_bit;
  // With the mode unchanged, an angle within 1e-6 of the stored one is taken as equal: going from
  // 0.5 to 0.5000005 is dropped. A change of mode gets through whatever the angle.
  if (!mode_changed && std::fabs(orientation_.load() - angle) <= 1e-6f)
    return;
  Content_shared_lock lock(weak_buffer_());
  if (mode_bit)
    flags_.fetch_or(flag_orientation_mode_);
  else
    flags_.fetch_and(~flag_orientation_mode_);
  orientation_.store(angle);
  sequence_properties_changed_(pc_orientation);
}

int Sequence::orientation_mode() const
{
  return (flags_.load() & flag_orientation_mode_) != 0 ? 1 : 0;
}

float Sequence::orientation() const
{
  return orientation_.load();
}

bool Sequence::nearest_optimizable() const
{
  return false;
}

void Sequence::change_z_order(const Sequence_z_order& order)
{
  if (order == z_order_)
    return;
  // A sequence that belongs to a buffer leaves the write to that buffer, since the order also
  // decides its place in the draw list; z_order_ is written directly only when there is none.
  if (auto buffer = this->buffer())
    buffer->change_sequence_z_order(shared_from_this(), order);
  else
    z_order_ = order;
  sequence_properties_changed_(pc_z_order);
}

// Vertex values

void Sequence::apply_alpha(std::uint8_t alpha)
{
  apply_fade(alpha, nullptr);
}

void Sequence::apply_fade(std::uint8_t alpha, const std::shared_ptr<Sequence_fade_group>& group)
{
  bool regrouped;
  {
    // The content lock comes first and the vertex lock second, as in the other vertex changes
    // here; keep that order. Both are let go at the end of the block, before the reports, so the
    // buffer is called with neither held.
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    regrouped = apply_fade_locked_(alpha, group);
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
  // Sent on top of the content change, because joining or leaving a group alters the alpha applied
  // in the draw as well as the vertex words.
  if (regrouped)
    sequence_properties_changed_(pc_fade_group);
}

std::uint8_t Sequence::draw_fade_alpha() const
{
  return fade_group_ ? fade_group_->alpha() : 255;
}

void Sequence::scale_locked_(double ratio, const Geometry::Point_2D& center)
{
  vertices_.scale_by_ratio(ratio, center.x, center.y);
}

void Sequence::rotate_locked_(double degrees, const Geometry::Point_2D& center)
{
  vertices_.rotate_delta(degrees, center.x, center.y);
}

void Sequence::scale(double ratio, const Geometry::Point_2D& center)
{
  // Formats other than 1 return before any lock is taken and report nothing.
  if (vertex_attributes_format() != 1)
    return;
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    scale_locked_(ratio, center);
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
}

void Sequence::rotate(double degrees, const Geometry::Point_2D& center)
{
  if (vertex_attributes_format() != 1)
    return;
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    rotate_locked_(degrees, center);
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
}

void Sequence::move_map_coordinates(const Geometry::Point_2D& offset)
{
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    const Geometry::Point_2D origin = vertices_.origin();
    // Only the list's origin moves. Vertex map positions are relative to it, so the whole sequence
    // shifts by the offset.
    vertices_.set_origin(Geometry::Point_2D(origin.x + offset.x, origin.y + offset.y));
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
}

void Sequence::move_screen_coordinates(const Geometry::Point_2D& offset)
{
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    vertices_.move_screen(static_cast<float>(offset.x), static_cast<float>(offset.y));
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
}

// Does several changes under one hold of the locks and with one content report, so a visit sees
// all of them or none. For formats other than 1, `rotate` and `scale` are ignored while `move` and
// `fade` still act. The content report goes out even when no switch is set.
void Sequence::transform(const Geometry::Point_2D& map_offset, double degrees, double ratio,
                         std::uint8_t alpha, bool move, bool rotate, bool scale, bool fade,
                         const Geometry::Point_2D& center)
{
  bool regrouped = false;
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    if (move) {
      const Geometry::Point_2D origin = vertices_.origin();
      vertices_.set_origin(Geometry::Point_2D(origin.x + map_offset.x, origin.y + map_offset.y));
    }
    // The null group makes the alpha go into the vertices and ends any fade group membership.
    if (fade)
      regrouped = apply_fade_locked_(alpha, nullptr);
    if (vertex_attributes_format() == 1) {
      if (rotate)
        rotate_locked_(degrees, center);
      if (scale)
        scale_locked_(ratio, center);
    }
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
  if (regrouped)
    sequence_properties_changed_(pc_fade_group);
}

void Sequence::convert_to_map_coordinates(double factor)
{
  {
    Content_shared_lock lock(weak_buffer_());
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    vertices_.convert_to_map_coordinates(factor);
  }
  sequence_content_changed_(vf_transformed_in_place, nullptr);
}

void Sequence::transfer_vertices(Sequence& other)
{
  // Without this test a self-transfer would take the same vertex lock twice, and Record_lock is
  // not re-entrant, so the thread would spin forever.
  if (&other == this)
    return;
  if (other.type() != type())
    throw Common::Invalid_argument_exception(
        "Vertices can only be taken from a sequence of the same type", component);
  Content_shared_lock lock(weak_buffer_());
  Sequence_vertex_list previous;
  bool regrouped;
  {
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    std::lock_guard<Record_lock> other_vertices(other.vertex_lock_);
    // The old list is kept rather than dropped: its sizes and indices decide the flags below, and
    // the buffer is handed it with the report.
    previous = std::move(vertices_);
    vertices_ = std::move(other.vertices_);
    world_width_ = other.world_width_;
    // The vertices come with the other's alpha in them, which no group
    // may fade again.
    regrouped = fade_group_ != nullptr;
    fade_group_.reset();
    if (other.scale_dependent())
      flags_.fetch_or(flag_scale_dependent_);
    else
      flags_.fetch_and(~flag_scale_dependent_);
  }
  std::uint32_t flags;
  // The tests go from the widest change to the narrowest. Going from 4 vertices to 8 (128 bytes to
  // 256) sets all four flags; the same vertex bytes with 6 indices become 12 reports the index
  // count; equal sizes with different index values report the indices; otherwise only the vertex
  // values count as changed.
  if (previous.vertex_bytes() != vertices_.vertex_bytes())
    flags = vf_vertex_count_changed | vf_index_count_changed | vf_transformed_in_place |
            vf_indices_changed;
  else if (previous.index_bytes() != vertices_.index_bytes())
    flags = vf_index_count_changed | vf_transformed_in_place;
  else if (previous.indices() != vertices_.indices())
    flags = vf_transformed_in_place | vf_indices_changed;
  else
    flags = vf_transformed_in_place;
  // `previous` is a local, so the pointer is good only during this call.
  sequence_content_changed_(flags, &previous);
  if (regrouped)
    sequence_properties_changed_(pc_fade_group);
}

Geometry::Point_2D Sequence::normalize_(const Geometry::Point_2D& point) const
{
  // The width is tested as well as the flag because transfer_vertices can replace world_width_
  // while the wrap bit stays as the constructor set it. Written as !(width > 0), the test also
  // leaves the point alone for a NaN width.
  if (!wraps() || !(world_width_ > 0))
    return point;
  return Geometry::Point_2D(to_central_world(point.x, world_width_), point.y);
}

Geometry::Point_2D Sequence::normalize_relative_(const Geometry::Point_2D& point) const
{
  // Wrapping comes before the subtraction, so a point just over the world's edge stays near the
  // origin. With width 360 and origin x -175, x 190 wraps to -170 and gives 5; unwrapped it would
  // give 365.
  const Geometry::Point_2D p = normalize_(point);
  const Geometry::Point_2D& origin = vertices_.origin();
  return Geometry::Point_2D(p.x - origin.x, p.y - origin.y);
}

bool Sequence::accept(Sequence_visitor& visitor)
{
  return accept(visitor, shared_from_this());
}

// Building

void Sequence::set_use_index_buffer(bool use)
{
  // Vertices already laid down follow one layout, with or without indices, so the choice has to be
  // made while the list is empty.
  if (!vertices_.empty())
    throw Common::Internal_error_exception(
        "Index buffer usage cannot be changed on non-empty sequence", component);
  vertices_.set_use_index_buffer(use);
}

void Sequence::reserve_quads(std::size_t count)
{
  // For 3 quads this asks for 12 vertices and 18 indices, or for 18 vertices when each triangle
  // corner is stored in full.
  if (vertices_.use_index_buffer())
    vertices_.reserve_more(4 * count, 6 * count);
  else
    vertices_.reserve_more(6 * count, 0);
}

void Sequence::check_open_for_building_() const
{
  if (in_buffer_.load())
    throw Common::Internal_error_exception("Sequence is closed for incremental update", component);
}

void Sequence::add_vertex_relative_(const Relative_vertex& p,
                                    const Cim_rasterizer::Color_RGBA& color)
{
  // The narrowing to float that follows relies on positions being relative to the local origin.
  // Near 13,000,000 a float can only step by 1, while an offset such as 12.25 is held exactly.
  check_open_for_building_();
  append_unique_vertex(static_cast<float>(p.map.x), static_cast<float>(p.map.y),
                       static_cast<float>(p.offset.x), static_cast<float>(p.offset.y),
                       static_cast<float>(p.u), static_cast<float>(p.v), color_word(color));
}

void Sequence::add_triangle_relative_(const Relative_vertex& p0, const Relative_vertex& p1,
                                      const Relative_vertex& p2,
                                      const Cim_rasterizer::Color_RGBA& color)
{
  check_open_for_building_();
  // Each corner is appended as a vertex of its own, so two triangles with a common edge take six
  // vertices; add_quad_relative_ is the way to share corners in an indexed list.
  for (const Relative_vertex* p : {&p0, &p1, &p2})
    add_vertex_relative_(*p, color);
}

void Sequence::add_quad_relative_(const Relative_vertex& p0, const Relative_vertex& p1,
                                  const Relative_vertex& p2, const Relative_vertex& p3,
                                  const Cim_rasterizer::Color_RGBA& color)
{
  check_open_for_building_();
  // One row per corner in the order p0 to p3, each holding map x and y, offset x and y, then u and
  // v. append_quad takes the rows in this layout, so row and column order must both stay.
  float corners[4][6];
  std::size_t k = 0;
  for (const Relative_vertex* p : {&p0, &p1, &p2, &p3}) {
    float* c = corners[k++];
    c[0] = static_cast<float>(p->map.x);
    c[1] = static_cast<float>(p->map.y);
    c[2] = static_cast<float>(p->offset.x);
    c[3] = static_cast<float>(p->offset.y);
    c[4] = static_cast<float>(p->u);
    c[5] = static_cast<float>(p->v);
  }
  vertices_.append_quad(corners, color_word(color), id_);
}

Geometry::Point_2D Sequence::calc_local_origin(const std::shared_ptr<Geometry::Geometry>& geometry,
                                               double world_width)
{
  // NaN marks "no origin" for callers, as 0,0 would be a valid position.
  if (!geometry)
    return Geometry::Point_2D(std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::quiet_NaN());
  Geometry::Envelope_2D envelope;
  geometry->query_loose_envelope(envelope);
  return calc_local_origin(envelope, world_width);
}

Geometry::Point_2D Sequence::calc_local_origin(const Geometry::Envelope_2D& extent,
                                               double world_width)
{
  Geometry::Point_2D center = extent.get_center();
  // Only the centre's x is wrapped, not the extent: an extent from 180 to 200 in a world 360 wide
  // has its centre at 190, which becomes -170.
  if (world_width > 0)
    center.x = to_central_world(center.x, world_width);
  return center;
}

std::shared_ptr<Geometry::Multi_path>
Sequence::to_multi_path_(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  if (!geometry)
    return nullptr;
  const int type = geometry->get_geometry_type();
  // Returns the caller's own geometry under shared ownership, not a copy, so changing the result
  // changes the source. An envelope gets a new polygon instead, and other kinds such as points
  // give null.
  if (Geometry::Geometry::is_multi_path(type))
    return std::static_pointer_cast<Geometry::Multi_path>(geometry);
  if (type != Geometry::Geometry::enum_envelope)
    return nullptr;
  Geometry::Envelope_2D e;
  geometry->query_envelope(e);
  auto polygon = std::make_shared<Geometry::Polygon>();
  // Four corners are enough, since a polygon's path closes back to its start by itself. They run
  // from the lower left along the bottom edge first.
  polygon->start_path(e.xmin, e.ymin);
  polygon->line_to(e.xmax, e.ymin);
  polygon->line_to(e.xmax, e.ymax);
  polygon->line_to(e.xmin, e.ymax);
  return polygon;
}

// Membership

void Sequence::add_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer)
{
  // The buffer takes the sequence's own step (join_) under its own lock.
  buffer->add_to_buffer(shared_from_this());
}

void Sequence::add_all_to_buffer(const std::shared_ptr<Sequence>* sequences, std::size_t count,
                                 const std::shared_ptr<Graphic_buffer>& buffer)
{
  buffer->add_all_to_buffer(sequences, count);
}

bool Sequence::join_(Graphic_buffer& buffer, bool* recorded)
{
  {
    // Every claim of the flag is made under the mutex, so that two
    // additions cannot both take it; a removal's clearing needs no mutex.
    std::lock_guard<Record_lock> lock(buffer_mutex_);
    if (!in_buffer_.load(std::memory_order_relaxed)) {
      // Checked before the flag is claimed, so a sequence that throws here is still outside any
      // buffer and can be added elsewhere.
      if (vertices_.use_index_buffer() != buffer.use_index_buffer())
        throw Common::Invalid_argument_exception(
            "Sequence index buffer usage does not match Graphic buffer usage", component);
      in_buffer_.store(true, std::memory_order_release);
      if (recorded) {
        // One never in a buffer has no block and no removal on its way
        // anywhere: it is the buffer's at once.
        *recorded = membership_.load(std::memory_order_relaxed) == 0;
        if (*recorded) {
          // Never in a buffer: no link held yet.
          assert(!link_);
          link_ = buffer.claim_link_reference_();
          owner_.store(&buffer, std::memory_order_release);
          membership_.store(1, std::memory_order_release);
        }
      }
      return true;
    }
  }
  // Adding again would count its sizes twice in the buffer.
  Platform::log_print(Platform::log_error, "Ostrel", "Already in buffer");
  return false;
}

void Sequence::remove_from_buffer()
{
  // The exchange lets just one of several simultaneous callers go on to the buffer. link_ is still
  // held at this point, which is how buffer() finds the buffer to tell; on_removed_from_buffer
  // drops it later.
  if (!in_buffer_.exchange(false))
    return;
  if (auto buffer = this->buffer())
    buffer->remove_from_buffer(shared_from_this());
}

void Sequence::on_added_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer,
                                  std::int32_t start_byte, std::int32_t size)
{
  // A null buffer gives a null link and a null owner. Otherwise the reference taken here passes to
  // the sequence, which releases it when the link is replaced, on removal or in the destructor.
  on_added_to_buffer(buffer ? buffer->new_link_reference_() : nullptr, buffer.get(), start_byte,
                     size);
}

void Sequence::on_added_to_buffer(Buffer_link* link, const Graphic_buffer* owner,
                                  std::int32_t start_byte, std::int32_t size)
{
  // Starts as the new link, so that after the swap link_ holds the new one and `previous` the old
  // one to release.
  Buffer_link* previous = link;
  {
    std::lock_guard<Record_lock> lock(buffer_mutex_);
    std::swap(previous, link_);
    // Each store publishes one value of its own, so release order is
    // enough; a full fence per store is a cost paid for every sequence.
    owner_.store(owner, std::memory_order_release);
    // Written only under the mutex.
    membership_.store(membership_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  m_vertex_buffer_start_byte.store(start_byte, std::memory_order_release);
  m_vertex_buffer_size.store(size, std::memory_order_release);
  in_buffer_.store(true, std::memory_order_release);
  // Outside the hold: the last reference takes the link with it.
  if (previous)
    previous->release();
}

void Sequence::on_moved_in_buffer(const Graphic_buffer& in, std::int32_t start_byte,
                                  std::int32_t size)
{
  // A buffer may still list a sequence that has since joined another; its late placement must not
  // overwrite the block recorded by the new owner.
  if (owner_.load(std::memory_order_acquire) != &in)
    return;
  m_vertex_buffer_start_byte.store(start_byte, std::memory_order_release);
  m_vertex_buffer_size.store(size, std::memory_order_release);
}

void Sequence::on_removed_from_buffer(const Graphic_buffer& from)
{
  // Ends whichever membership is current when called. The number is read before the mutex is
  // taken, so an addition that slips in between makes the other form return without acting.
  on_removed_from_buffer(from, membership_.load());
}

void Sequence::on_removed_from_buffer(const Graphic_buffer& from, std::uint32_t membership)
{
  Buffer_link* previous = nullptr;
  {
    std::lock_guard<Record_lock> lock(buffer_mutex_);
    // The owner alone is not enough. If a sequence is removed from a buffer and added to the same
    // one again, its membership goes from 1 to 2; a removal still queued for 1 finds the right
    // owner but the wrong number and leaves the sequence in place.
    if (owner_.load() != &from || membership_.load() != membership)
      return;
    std::swap(previous, link_);
    owner_.store(nullptr);
    // Under the mutex, so that an add to another buffer cannot fall
    // between the check and the clearing.
    m_vertex_buffer_start_byte.store(not_set);
    m_vertex_buffer_size.store(not_set);
    in_buffer_.store(false);
  }
  // Released after the mutex, since the last reference destroys the link and that work should not
  // run while other threads spin on the lock.
  if (previous)
    previous->release();
}

void Sequence::sequence_properties_changed_(std::uint32_t flags)
{
  // The flag is tested although buffer() would give null without a link: after remove_from_buffer
  // the link can outlast the flag, and a sequence on its way out should no longer report.
  if (!in_buffer_.load())
    return;
  if (auto buffer = this->buffer())
    buffer->on_sequence_properties_changed(shared_from_this(), flags);
}

// `previous` is the replaced list when vertices were transferred and null for in-place changes.
void Sequence::sequence_content_changed_(std::uint32_t flags, const Sequence_vertex_list* previous)
{
  if (!in_buffer_.load())
    return;
  if (auto buffer = this->buffer())
    buffer->on_sequence_content_changed(shared_from_this(), flags, previous);
}

// Placeholder

std::shared_ptr<Placeholder_sequence>
Placeholder_sequence::create(const Common::Fixed_128& identifier, int represented_type)
{
  // Made through make_shared because the base hands out shared_from_this(), which needs a shared
  // owner. The constructor must be public for that, and the private key type keeps outside code
  // from calling it.
  return std::make_shared<Placeholder_sequence>(Private_key{}, identifier, represented_type);
}

// Has no mosaic and reserves no vertices. Its attributes format of 0 makes scale and rotate return
// at once and keeps it out of fade groups.
Placeholder_sequence::Placeholder_sequence(Private_key, const Common::Fixed_128& identifier,
                                           int represented_type)
    : Sequence(nullptr, Geometry::Point_2D(0.0, 0.0), -1.0, Sequence_z_order{},
               Cim_rasterizer::Color_RGBA{}, 0, 0),
      identifier_(identifier), represented_type_(represented_type)
{
}

Placeholder_sequence::~Placeholder_sequence() = default;

} // namespace Map_renderer
} // namespace Wexo_ostrel
