// A sequence: the GPU form of one symbolised part of a graphic, a list of
// triangles held as 32-byte vertices. The sequence kinds fill it; a graphic
// buffer then copies it into its vertex buffer and draws it. Once in a
// buffer a sequence takes no new triangles, but its properties and vertex
// values may still change from any thread; each change is reported to the
// buffer, which queues the GPU update for its next visit.
//
// Threads: property setters, vertex-value changes and transfer_vertices may
// be called from any thread; they hold the buffer's content lock shared, so
// they never overlap a visit of the buffer (which holds it exclusively) and
// must never be called from inside one (asserted in debug builds). Vertex
// changes of one sequence are serialised among themselves. Appending is for
// the builder before the sequence goes into a buffer.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_vertex_list.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "cim_rasterizer/color_rgba.h"
#include "common/fixed_128.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Multi_path;
} // namespace Geometry

namespace Map_renderer {

class Buffer_link;
class Graphic_buffer;
class Sequence_fade_group;
class Texture_mosaic;

enum Sequence_type : int {
  sequence_type_point = 1,
  sequence_type_line = 2,
  sequence_type_area = 3,
  sequence_type_text = 4,
  sequence_type_placeholder = 5
};

enum Property_change_flags : std::uint32_t {
  pc_visible = 1,
  pc_halo = 2,
  pc_screen_scale = 4,
  pc_z_order = 8,
  pc_nearest_optimizable = 16,
  pc_scale_dependent = 64,
  pc_orientation = 128,
  pc_fade_group = 256
};

enum Vertex_data_change_flags : std::uint32_t {
  vf_vertex_count_changed = 1,
  vf_index_count_changed = 2,
  vf_transformed_in_place = 4,
  vf_indices_changed = 8
};

// Drawing order inside a buffer: the keys compare in turn.
struct Sequence_z_order {
  std::int32_t primary = 0;
  std::int32_t secondary = 0;
  std::int16_t tertiary = 0;

  friend bool operator==(const Sequence_z_order& a, const Sequence_z_order& b)
  {
    return a.primary == b.primary && a.secondary == b.secondary && a.tertiary == b.tertiary;
  }
  friend bool operator!=(const Sequence_z_order& a, const Sequence_z_order& b) { return !(a == b); }
  friend bool operator<(const Sequence_z_order& a, const Sequence_z_order& b)
  {
    if (a.primary != b.primary)
      return a.primary < b.primary;
    if (a.secondary != b.secondary)
      return a.secondary < b.secondary;
    return a.tertiary < b.tertiary;
  }
};

// A corner as the builders give it: map position relative to the local
// origin, screen offset in pixels and texture coordinate.
struct Relative_vertex {
  Geometry::Point_2D map;
  Geometry::Point_2D offset;
  double u = 0.0;
  double v = 0.0;
};

class Sequence : public std::enable_shared_from_this<Sequence> {
public:
  static constexpr std::int32_t not_set = -1;

  // Holds the buffer's content lock shared while it lives; nothing when the
  // buffer has gone.
  class Content_shared_lock {
  public:
    explicit Content_shared_lock(const std::weak_ptr<Graphic_buffer>& buffer);
    ~Content_shared_lock();
    Content_shared_lock(const Content_shared_lock&) = delete;
    Content_shared_lock& operator=(const Content_shared_lock&) = delete;

  private:
    std::shared_ptr<Graphic_buffer> buffer_;
  };

  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  virtual ~Sequence();

  virtual int type() const = 0;
  // Chooses the shader set: 1 points and text, 2 lines, 3 areas.
  virtual int vertex_attributes_format() const = 0;

  virtual void set_visible(bool visible);
  virtual bool visible() const;
  // Style 1 turns the halo on, any other off.
  virtual void set_halo_style(int style);
  virtual void set_halo_active(bool active);
  virtual bool halo_active() const;
  virtual bool halo() const;
  virtual void set_scale_dependent(bool dependent);
  virtual bool scale_dependent() const;
  virtual void set_screen_scale(float scale);
  virtual float screen_scale() const;
  virtual void set_orientation(int mode, float angle);
  virtual int orientation_mode() const;
  virtual float orientation() const;
  virtual bool nearest_optimizable() const;
  // Line and area sequences whose look changes with the selection (a
  // connector or default outline appears): the graphic rebuilds them when
  // its selection changes. The same bit means nearest-optimizable on point
  // sequences, which set it themselves.
  void set_selection_dependent(bool on)
  {
    on ? flags_.fetch_or(flag_nearest_optimizable_) : flags_.fetch_and(~flag_nearest_optimizable_);
  }
  bool selection_dependent() const { return (flags_.load() & flag_nearest_optimizable_) != 0; }
  // Text of a layered symbol, shown and hidden with the graphic's texts.
  void set_symbol_text(bool on)
  {
    on ? flags_.fetch_or(flag_symbol_text_) : flags_.fetch_and(~flag_symbol_text_);
  }
  bool symbol_text() const { return (flags_.load() & flag_symbol_text_) != 0; }

  // Vertex-value changes, each reported as an in-place transform. An
  // alpha given to the vertices (here or by transform) ends the
  // sequence's membership of a fade group.
  virtual void apply_alpha(std::uint8_t alpha);
  // Joins `group` (vertices back to the base alpha, the group's alpha
  // applied in the draw) when the sequence's programs can fade in the
  // draw and the group is given; else `alpha` goes into
  // the vertices as apply_alpha puts it. The caller gives the group
  // `alpha` first. A change of group is reported as a property change.
  void apply_fade(std::uint8_t alpha, const std::shared_ptr<Sequence_fade_group>& group);
  // The vertex rewrite and membership change of apply_fade alone, for a
  // buffer's batch of alphas (Graphic_buffer::apply_alphas), which holds
  // the content lock and reports the change itself. True when the group
  // changed.
  bool apply_fade_unreported_(std::uint8_t alpha, const std::shared_ptr<Sequence_fade_group>& group)
  {
    std::lock_guard<Record_lock> vertices(vertex_lock_);
    return apply_fade_locked_(alpha, group);
  }
  // Asks for the lines apply_fade_unreported_ rewrites, for a batch that
  // reaches this sequence a few changes later: its colour words otherwise
  // come from memory one sequence at a time, and the vertex mutex's
  // release waits on every store to them. The words are found through
  // the place they were last seen at (see note_fade_words_), which any
  // thread may read without the vertex mutex; a place since left is
  // asked for in vain, and nothing more.
  void prefetch_fade_words_() const
  {
    const std::uint64_t seen = fade_words_seen_.load(std::memory_order_relaxed);
    const std::uintptr_t first = static_cast<std::uintptr_t>(seen & ~std::uint64_t(63));
    const std::uintptr_t end = first + static_cast<std::uintptr_t>(seen & 63) * 64;
    for (std::uintptr_t line = first; line < end; line += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
  }
  // Every drawn kind: the point, line and area programs all take it.
  bool can_fade_in_draw() const { return vertex_attributes_format() != 0; }
  // Read inside a buffer visit (runs split where it changes) or by the
  // sequence's owner: the changes hold the content lock shared.
  const Sequence_fade_group* fade_group() const { return fade_group_.get(); }
  // The alpha the draw applies over the vertices' own: the group's, or
  // 255 outside any group.
  std::uint8_t draw_fade_alpha() const;
  // Point format only (screen offsets).
  virtual void scale(double ratio, const Geometry::Point_2D& center);
  virtual void rotate(double degrees, const Geometry::Point_2D& center);
  virtual void move_map_coordinates(const Geometry::Point_2D& offset);
  virtual void move_screen_coordinates(const Geometry::Point_2D& offset);
  virtual void transform(const Geometry::Point_2D& map_offset, double degrees, double ratio,
                         std::uint8_t alpha, bool move, bool rotate, bool scale, bool fade,
                         const Geometry::Point_2D& center);
  virtual void convert_to_map_coordinates(double factor);

  // Wraps x into the world around 0 when the sequence wraps.
  virtual Geometry::Point_2D normalize_(const Geometry::Point_2D& point) const;
  virtual Geometry::Point_2D normalize_relative_(const Geometry::Point_2D& point) const;

  // Hands the sequence to the visitor. Not virtual: every kind is visited
  // the same way, and a buffer's visit would otherwise read each
  // sequence's vtable pointer, one cold line per sequence, only to learn so.
  bool accept(Sequence_visitor& visitor);
  // The same, handed the caller's own reference to this sequence (a visit
  // holds one for every sequence it walks): no new reference is taken.
  bool accept(Sequence_visitor& visitor, const std::shared_ptr<Sequence>& self)
  {
    return visitor.visit(self);
  }

  // Takes over the vertices, world width and scale dependence of another
  // sequence of the same type, which is left empty; the vertices carry
  // their alpha, so the sequence leaves its fade group.
  void transfer_vertices(Sequence& other);
  void change_z_order(const Sequence_z_order& order);
  const Sequence_z_order& z_order() const { return z_order_; }
  // Called by the buffer, under its exclusive draw-list lock.
  void set_z_order_(const Sequence_z_order& order) { z_order_ = order; }

  // Building. Throws Internal_error_exception once vertices exist.
  void set_use_index_buffer(bool use);
  // Room for `count` more quads as add_quad_relative_ lays them (four
  // vertices and six indices, or six vertices without an index buffer);
  // after set_use_index_buffer.
  void reserve_quads(std::size_t count);
  bool use_index_buffer() const { return vertices_.use_index_buffer(); }
  std::uint32_t append_unique_vertex(float mx, float my, float vx, float vy, float u, float v,
                                     std::uint32_t color)
  {
    return vertices_.append(mx, my, vx, vy, u, v, color, id_);
  }
  std::uint32_t append_shared_vertex(std::uint32_t vertex)
  {
    vertices_.append_again(vertex);
    return vertex;
  }
  // Vertices built as this sequence's (its id in word 7) with their
  // indices, in one piece.
  void append_vertex_block(const std::uint32_t* words, std::size_t vertex_count,
                           const std::uint32_t* indices, std::size_t index_count)
  {
    vertices_.append_block(words, vertex_count, indices, index_count);
  }
  // These throw Internal_error_exception once the sequence is in a buffer.
  void add_vertex_relative_(const Relative_vertex& p, const Cim_rasterizer::Color_RGBA& color);
  void add_triangle_relative_(const Relative_vertex& p0, const Relative_vertex& p1,
                              const Relative_vertex& p2, const Cim_rasterizer::Color_RGBA& color);
  // The triangles (p0, p1, p3) and (p3, p1, p2).
  void add_quad_relative_(const Relative_vertex& p0, const Relative_vertex& p1,
                          const Relative_vertex& p2, const Relative_vertex& p3,
                          const Cim_rasterizer::Color_RGBA& color);

  // A colour as the vertex's colour word (red in the low byte, alpha in the
  // high one), in the platform's byte order.
  static std::uint32_t color_word(const Cim_rasterizer::Color_RGBA& color);

  // NaN for no geometry, else the centre of its loose envelope (x wrapped
  // into the world when the width is above 0).
  static Geometry::Point_2D calc_local_origin(const std::shared_ptr<Geometry::Geometry>& geometry,
                                              double world_width);
  // The same for an extent already known.
  static Geometry::Point_2D calc_local_origin(const Geometry::Envelope_2D& extent,
                                              double world_width);
  // Multipaths as they are, envelopes as four-point polygons, else empty.
  static std::shared_ptr<Geometry::Multi_path>
  to_multi_path_(const std::shared_ptr<Geometry::Geometry>& geometry);

  // Membership. The buffer's own add and remove are reached through these.
  void add_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer);
  // Each sequence in turn as add_to_buffer would, in one call into the
  // buffer: one already in a buffer is logged and left out, and the first
  // whose index use differs from the buffer's throws (those before it are
  // added).
  static void add_all_to_buffer(const std::vector<std::shared_ptr<Sequence>>& sequences,
                                const std::shared_ptr<Graphic_buffer>& buffer)
  {
    add_all_to_buffer(sequences.data(), sequences.size(), buffer);
  }
  static void add_all_to_buffer(const std::shared_ptr<Sequence>* sequences, std::size_t count,
                                const std::shared_ptr<Graphic_buffer>& buffer);
  // The sequence's own step of an addition, which the buffer takes: false
  // (logged "Already in buffer") when it is in a buffer already; throws,
  // still out of any buffer, when its index use differs from the buffer's.
  // Made under the sequence's mutex, which also guards its record of its
  // buffer: with `recorded` given, a sequence that has never been in a
  // buffer is recorded as the buffer's (no block yet) in the same hold and
  // *recorded set, so that an addition takes the mutex once and makes no
  // atomic step of its own on the flag. The record takes its reference to
  // the buffer's link through Graphic_buffer::claim_link_reference_, which
  // a batch has counted beforehand.
  bool join_(Graphic_buffer& buffer, bool* recorded);
  void remove_from_buffer();
  void on_added_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer, std::int32_t start_byte,
                          std::int32_t size);
  // The same from a buffer that passes its link (no shared reference to
  // the buffer taken per sequence) with one reference taken for the
  // sequence, which keeps it; null for none.
  void on_added_to_buffer(Buffer_link* link, const Graphic_buffer* owner, std::int32_t start_byte,
                          std::int32_t size);
  // From `from` only: a removal applied after the sequence has joined
  // another buffer (or joined this one again) leaves it there. The second
  // form acts only on the membership numbered `membership`.
  void on_removed_from_buffer(const Graphic_buffer& from);
  void on_removed_from_buffer(const Graphic_buffer& from, std::uint32_t membership);
  // Counts the buffers the sequence has been added to: a removal queued
  // for one membership must not end a later one.
  std::uint32_t membership() const { return membership_.load(); }
  // The buffer the sequence belongs to, for comparison only.
  const Graphic_buffer* owner() const { return owner_.load(); }
  // The buffer `in` placed or moved the sequence's vertices: only its block
  // changes, and only while it belongs to that buffer. Its membership stays
  // as it is, since a sequence still listed may be on its way out of this
  // buffer, or already in another.
  void on_moved_in_buffer(const Graphic_buffer& in, std::int32_t start_byte, std::int32_t size);
  bool in_buffer() const { return in_buffer_.load(); }
  // Asks for the lines a buffer's addition of the sequence reads and
  // writes, for a walk over many sequences to call some sequences ahead:
  // each is reached cold, and an atomic step on a line not yet there holds
  // up the whole walk until it comes.
  void prefetch_for_joining_(bool indexed) const
  {
    // From the reference count make_shared keeps just before the object
    // (a prefetch of any address is harmless) through the vertex list's
    // flag and vertex count, and its index count for an indexed buffer.
    const auto first = reinterpret_cast<std::uintptr_t>(this) - 16;
    const auto last =
        indexed ? reinterpret_cast<std::uintptr_t>(&vertices_ + 1)
                : reinterpret_cast<std::uintptr_t>(&vertices_.words() + 1) - sizeof(void*);
    for (std::uintptr_t p = first; p < last; p += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(p), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(last - 1), 1);
  }
  // The lines a placement reads and writes, the vertex list's header
  // among them; then, once that has come, the vertex words themselves
  // (their first few lines: the hardware follows a longer run itself).
  void prefetch_for_placing_() const
  {
    __builtin_prefetch(&owner_, 1);
    __builtin_prefetch(&vertices_.words());
    __builtin_prefetch(&vertices_.words() + 1);
  }
  void prefetch_words_() const
  {
    const auto* first = reinterpret_cast<const char*>(vertices_.words().data());
    const auto* last = first + std::min<std::size_t>(vertices_.words().size() * 4, 256);
    for (const char* p = first; p < last; p += 64)
      __builtin_prefetch(p);
  }
  std::shared_ptr<Graphic_buffer> buffer() const;
  std::int32_t vertex_buffer_start_byte() const { return m_vertex_buffer_start_byte.load(); }
  std::int32_t vertex_buffer_size() const { return m_vertex_buffer_size.load(); }

  // Read by the buffer inside a visit, and by builders before adding.
  const Sequence_vertex_list& vertices() const { return vertices_; }
  std::uint32_t id() const { return id_; }
  std::uint8_t base_alpha() const { return base_alpha_; }
  double world_width() const { return world_width_; }
  bool wraps() const { return (flags_.load() & flag_wraps_) != 0; }
  const std::shared_ptr<Texture_mosaic>& texture_mosaic() const { return texture_mosaic_; }

protected:
  // A flag spun on (yielding): held for a few stores or one walk of the
  // vertices at a time, where a mutex's lock and unlock would each cost a
  // call and an atomic step, paid by every sequence a buffer adds and every
  // alpha a fade step writes.
  class Record_lock {
  public:
    void lock() noexcept
    {
      while (held_.exchange(true, std::memory_order_acquire))
        while (held_.load(std::memory_order_relaxed))
          std::this_thread::yield();
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> held_{false};
  };
  // With a room, the vertex arrays are cut from it while it has space.
  Sequence(std::shared_ptr<Texture_mosaic> mosaic, const Geometry::Point_2D& local_origin,
           double world_width, const Sequence_z_order& z_order,
           const Cim_rasterizer::Color_RGBA& color, std::uint32_t id, unsigned reserve,
           Shared_room* room = nullptr);

  virtual void sequence_properties_changed_(std::uint32_t flags);
  virtual void sequence_content_changed_(std::uint32_t flags, const Sequence_vertex_list* previous);

  // Sets or clears a flag bit under the content lock and reports `change`
  // when it moved.
  void change_flag_(std::uint32_t bit, bool on, std::uint32_t change);
  Sequence_vertex_list& vertices_for_building_() { return vertices_; }

  static constexpr std::uint32_t flag_visible_ = 1;
  static constexpr std::uint32_t flag_halo_ = 2;
  static constexpr std::uint32_t flag_scale_dependent_ = 4;
  static constexpr std::uint32_t flag_wraps_ = 8;
  static constexpr std::uint32_t flag_orientation_mode_ = 16;
  // Every quad axis-aligned and unscaled: the texture may be sampled
  // without filtering.
  static constexpr std::uint32_t flag_nearest_optimizable_ = 0x40;
  // Text of a CIM symbol.
  static constexpr std::uint32_t flag_symbol_text_ = 0x80;

  // Throws Internal_error_exception once the sequence is in a buffer.
  void check_open_for_building_() const;

private:
  void rotate_locked_(double degrees, const Geometry::Point_2D& center);
  void scale_locked_(double ratio, const Geometry::Point_2D& center);
  // Under the vertex mutex; true when the group changed. Inline: a
  // buffer's batch of alphas makes one for each sequence of a fade step.
  bool apply_fade_locked_(std::uint8_t alpha, const std::shared_ptr<Sequence_fade_group>& group)
  {
    const bool joins = group && can_fade_in_draw();
    vertices_.apply_alpha(joins ? 255 : alpha, base_alpha_);
    note_fade_words_();
    if (joins ? fade_group_ == group : !fade_group_)
      return false;
    fade_group_ = joins ? group : nullptr;
    return true;
  }
  std::weak_ptr<Graphic_buffer> weak_buffer_() const;

  // What a buffer's addition and placement read and write comes first,
  // beside the control block make_shared puts before the object: a batch
  // reaches every sequence cold, and the fewer lines each costs, the
  // sooner the walk is done.
  // The buffer of link_, compared without locking.
  std::atomic<const Graphic_buffer*> owner_{nullptr};
  std::atomic<std::uint32_t> membership_{0};
  std::atomic<std::int32_t> m_vertex_buffer_start_byte{not_set};
  std::atomic<std::int32_t> m_vertex_buffer_size{not_set};
  std::atomic<bool> in_buffer_{false};
  // Guards link_ and the membership changes.
  mutable Record_lock buffer_mutex_;
  // The link of the buffer the sequence belongs to (one reference held),
  // or null.
  Buffer_link* link_ = nullptr;
  Sequence_z_order z_order_;
  Sequence_vertex_list vertices_;

  std::shared_ptr<Texture_mosaic> texture_mosaic_;
  // Written under the content lock (shared) and the vertex mutex.
  std::shared_ptr<Sequence_fade_group> fade_group_;
  std::uint8_t base_alpha_ = 255;
  std::uint32_t id_ = 0;
  std::atomic<float> orientation_{0.0f};
  std::atomic<float> screen_scale_{1.0f};
  double world_width_ = 0.0;

protected:
  std::atomic<std::uint32_t> flags_{0};
  // Notes where the vertex words lie, for prefetch_fade_words_: by their
  // writer, or under the vertex mutex. At most the first 2 KiB (a longer
  // walk streams on its own).
  void note_fade_words_() noexcept
  {
    const auto at = reinterpret_cast<std::uintptr_t>(vertices_.words().data());
    const std::size_t bytes =
        std::min<std::size_t>(vertices_.words().size() * sizeof(std::uint32_t), 2048);
    const std::uintptr_t first = at & ~std::uintptr_t(63);
    const std::uintptr_t lines = bytes == 0 ? 0 : (at + bytes - first + 63) / 64;
    fade_words_seen_.store(static_cast<std::uint64_t>(first) | lines, std::memory_order_relaxed);
  }
  // Serialises the vertex-value changes of this sequence (and the kinds'
  // reads of vertices that such a change may be writing).
  Record_lock vertex_lock_;

public:
  // The mark of the buffer queue that last took an entry for this
  // sequence, as it was then (Pending_queue::holds): while the queue's
  // mark is still that one, no entry has left it since, so the entry is
  // there. Written under that buffer's pending mutex and read under
  // another's.
  std::uint64_t pending_mark() const { return pending_mark_.load(std::memory_order_relaxed); }
  void set_pending_mark(std::uint64_t mark)
  {
    pending_mark_.store(mark, std::memory_order_relaxed);
  }

private:
  // The first line of the vertex words and, in its low six bits, how many
  // lines (up to 33) follow from it.
  std::atomic<std::uint64_t> fade_words_seen_{0};
  // On the line a batch of alphas reads with the words' place.
  std::atomic<std::uint64_t> pending_mark_{0};
};

// Stands for a sequence that cannot be built yet (a picture still on its
// way); it has no vertices.
class Placeholder_sequence final : public Sequence {
  struct Private_key {};

public:
  static std::shared_ptr<Placeholder_sequence> create(const Common::Fixed_128& identifier,
                                                      int represented_type);
  Placeholder_sequence(Private_key, const Common::Fixed_128& identifier, int represented_type);
  ~Placeholder_sequence() override;

  int type() const override { return sequence_type_placeholder; }
  int vertex_attributes_format() const override { return 0; }
  const Common::Fixed_128& identifier() const { return identifier_; }
  // The kind of sequence this one stands for.
  int represented_type() const { return represented_type_; }

private:
  Common::Fixed_128 identifier_;
  int represented_type_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
