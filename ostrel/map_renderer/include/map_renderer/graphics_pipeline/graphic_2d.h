// The one concrete graphic: a Graphic that can also hold the GPU drawing
// sequences of its symbol on its geometry. The GPU graphics layer builds,
// refreshes, moves and deletes them through Access and keeps the graphic's
// display state and its sequences in step; the canvas layer uses the same
// objects as plain Graphics and never builds sequences.
//
// A sequence is shown when the graphic is visible and inside the current
// time extent; the text parts of a layered symbol also need text visible.
// The halo is on exactly while the graphic is selected and drawn with a
// halo. No lock: the owning layer serialises every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/point_2d.h"
#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/time_extent.h"

namespace Wexo_ostrel {
namespace Common {
struct Fixed_128;
}
namespace Map_renderer {

class Label_graphic;
class Multi_sequence;
class Sequence_alpha_batch;
class Sequence_factory;
class Sequence_fade_group;
class Symbol;
struct Transform_info;

class Graphic_2D : public Graphic, public std::enable_shared_from_this<Graphic_2D> {
  struct Private_key {};
  // The map core's own kind of graphic for a placed label.
  friend class Label_graphic;

public:
  class Access;

  static std::shared_ptr<Graphic_2D> create();
  // Either may be null; both are shared, not copied.
  static std::shared_ptr<Graphic_2D> create(const std::shared_ptr<Symbol>& symbol,
                                            std::shared_ptr<Geometry::Geometry> geometry);
  explicit Graphic_2D(Private_key) {}
  // No sequences: the copy builds its own when a layer takes it.
  Graphic_2D(Private_key, const Graphic_2D& other);
  ~Graphic_2D() override;

  // Deep, as Graphic's; the target must have no sequences.
  Graphic_2D& operator=(const Graphic_2D& other);
  // Invalid_argument_exception "Invalid assignment between different class
  // instances." unless the source is a Graphic_2D.
  virtual Graphic_2D& operator=(const Graphic& other);

  void set_symbol(const std::shared_ptr<Symbol>& symbol) override { symbol_ = symbol; }
  void set_alpha(std::uint8_t alpha) override;
  void set_visible(bool visible) override;
  void set_text_visible(bool visible) override;
  void set_draw_index(std::int32_t index) override;
  std::string to_JSON() const override;
  std::shared_ptr<Graphic> clone() const override;

  Selection_draw_mode selection_draw_mode() const { return selection_draw_mode_; }
  void set_selection_draw_mode(Selection_draw_mode mode);
  // Switches the halo of existing sequences; stores nothing.
  void select_with_halo(bool on);
  // Only a point geometry is near anything.
  bool is_near(const Geometry::Point_2D& p, double tolerance) const;
  bool in_time_extent() const { return in_time_extent_; }

  bool has_sequences() const { return multi_sequence_ != nullptr; }
  const std::shared_ptr<Multi_sequence>& multi_sequence() const { return multi_sequence_; }

private:
  std::shared_ptr<Multi_sequence>
  create_graphic_sequences_(const std::shared_ptr<Sequence_factory>& factory,
                            const std::shared_ptr<Symbol>& symbol, float extra_angle,
                            const Geometry::Point_2D& anchor);
  void create_or_update_sequences_(const std::shared_ptr<Sequence_factory>& factory,
                                   const std::shared_ptr<Symbol>& symbol, float extra_angle,
                                   const Geometry::Point_2D& anchor);
  void refresh_scale_dependent_sequences_(const std::shared_ptr<Sequence_factory>& factory,
                                          const std::shared_ptr<Symbol>& symbol, float extra_angle,
                                          const Geometry::Point_2D& anchor);
  void delete_sequences_();
  // Drops the reference only; the sequences stay in their buffer.
  void forget_sequences_()
  {
    multi_sequence_.reset();
    leave_fade_group_();
  }
  // Every way out of the fade group comes here: the group counts it, and
  // an alpha read from the group is the graphic's own again.
  void leave_fade_group_();
  // The alpha read from the group, if it is, back in alpha_.
  void settle_alpha_()
  {
    if (alpha_from_group_) {
      alpha_ = shared_alpha_();
      alpha_from_group_ = false;
    }
  }
  std::uint8_t shared_alpha_() const override;
  // While in a group, a change of the attributes is counted there too.
  void attributes_changed_while_watched_() const override;
  bool update_for_time_extent_(const Time_extent& extent, const std::string& start_field,
                               const std::string& end_field, std::int64_t time_offset);
  bool rotate_(float degrees, const Geometry::Point_2D& anchor);
  // Zero and non-finite factors are refused: false, nothing changes.
  bool scale_(float factor, const Geometry::Point_2D& anchor);
  bool set_graphic_alpha_(std::uint8_t alpha);
  // As set_alpha, the sequences' change left in `batch` for the caller to
  // apply before it lets go of the graphic and before the graphic's
  // sequences can be rebuilt or dropped: the batch holds them by pointer
  // alone (the fade step applies it under the layer's lock).
  void set_alpha_in_batch_(std::uint8_t alpha, Sequence_alpha_batch& batch);
  // The same through `group`, whose alpha the caller has set to `alpha`:
  // the sequences join it once (when every one can fade in the draw, else
  // they take the alpha into their vertices), and while they stay in it
  // an alpha change writes nothing. A null group, or any vertex alpha
  // given to the sequences, ends the membership.
  void fade_in_batch_(std::uint8_t alpha, Sequence_alpha_batch& batch,
                      const std::shared_ptr<Sequence_fade_group>& group);
  bool set_symbol_offset_(const Geometry::Point_2D& offset);
  bool move_to_(const Geometry::Point_2D& position);
  bool transform_(const Transform_info& info, const Geometry::Point_2D& anchor);
  bool get_relative_location_(const Geometry::Point_2D& position, Geometry::Point_2D& offset);
  bool need_sequence_refresh_for_halo_() const;
  bool has_placeholder_sequence_for_(const Common::Fixed_128& id) const;
  void convert_line_sequences_to_map_coordinates_(double resolution);
  void apply_visibility_();

  std::shared_ptr<Multi_sequence> multi_sequence_;
  // The fade group all of multi_sequence_ belongs to, or null: reset
  // whenever the sequences change or take an alpha of their own.
  std::shared_ptr<Sequence_fade_group> fade_group_;
  Selection_draw_mode selection_draw_mode_ = sdm_halo;
  bool in_time_extent_ = true;
};

// The layer's door to the private operations above.
class Graphic_2D::Access {
public:
  using G = std::shared_ptr<Graphic>;
  static Graphic_2D& of(const G& g) { return static_cast<Graphic_2D&>(*g); }

  static void create_or_update_sequences(const G& g, const std::shared_ptr<Sequence_factory>& f,
                                         const std::shared_ptr<Symbol>& s, float angle,
                                         const Geometry::Point_2D& anchor)
  {
    of(g).create_or_update_sequences_(f, s, angle, anchor);
  }
  static void refresh_scale_dependent_sequences(const G& g,
                                                const std::shared_ptr<Sequence_factory>& f,
                                                const std::shared_ptr<Symbol>& s, float angle,
                                                const Geometry::Point_2D& anchor)
  {
    of(g).refresh_scale_dependent_sequences_(f, s, angle, anchor);
  }
  static void delete_sequences(const G& g) { of(g).delete_sequences_(); }
  static void forget_sequences(const G& g) { of(g).forget_sequences_(); }
  static bool update_for_time_extent(const G& g, const Time_extent& e, const std::string& start,
                                     const std::string& end, std::int64_t offset)
  {
    return of(g).update_for_time_extent_(e, start, end, offset);
  }
  static bool rotate_(const G& g, float degrees, const Geometry::Point_2D& anchor)
  {
    return of(g).rotate_(degrees, anchor);
  }
  static bool scale_(const G& g, float factor, const Geometry::Point_2D& anchor)
  {
    return of(g).scale_(factor, anchor);
  }
  static bool transform_(const G& g, const Transform_info& info, const Geometry::Point_2D& anchor)
  {
    return of(g).transform_(info, anchor);
  }
  static bool move_to_(const G& g, const Geometry::Point_2D& p) { return of(g).move_to_(p); }
  static bool set_symbol_offset_(const G& g, const Geometry::Point_2D& o)
  {
    return of(g).set_symbol_offset_(o);
  }
  static bool set_graphic_alpha_(const G& g, std::uint8_t a) { return of(g).set_graphic_alpha_(a); }
  static void set_alpha_in_batch_(const G& g, std::uint8_t a, Sequence_alpha_batch& batch)
  {
    of(g).set_alpha_in_batch_(a, batch);
  }
  static void fade_in_batch_(const G& g, std::uint8_t a, Sequence_alpha_batch& batch,
                             const std::shared_ptr<Sequence_fade_group>& group)
  {
    of(g).fade_in_batch_(a, batch, group);
  }
  static const std::shared_ptr<Sequence_fade_group>& fade_group(const G& g)
  {
    return of(g).fade_group_;
  }
  // The same four on the graphic itself: the label layer's animation steps
  // every animated label a frame, holding the layer's lock, and takes no
  // reference to each.
  static bool rotate_(Graphic_2D& g, float degrees, const Geometry::Point_2D& anchor)
  {
    return g.rotate_(degrees, anchor);
  }
  static bool set_symbol_offset_(Graphic_2D& g, const Geometry::Point_2D& o)
  {
    return g.set_symbol_offset_(o);
  }
  static void fade_in_batch_(Graphic_2D& g, std::uint8_t a, Sequence_alpha_batch& batch,
                             const std::shared_ptr<Sequence_fade_group>& group)
  {
    g.fade_in_batch_(a, batch, group);
  }
  static const std::shared_ptr<Sequence_fade_group>& fade_group(const Graphic_2D& g)
  {
    return g.fade_group_;
  }
  // What fade_in_batch_ does given the graphic's own group, inline: the
  // step gives most fading labels nothing else.
  static void take_group_alpha_(Graphic_2D& g, std::uint8_t a)
  {
    g.alpha_ = a;
    g.alpha_from_group_ = false;
  }
  // From now on the graphic reads its alpha from its group's members_alpha
  // (which the caller has made its alpha) until it leaves the group or is
  // given an alpha of its own.
  static void take_alpha_from_group_(Graphic_2D& g) { g.alpha_from_group_ = true; }
  // Asks for the three lines a fade step reads of a graphic it is about
  // to step (its attributes' count, on the renderer memo's line, its alpha
  // and its group): the step visits thousands of graphics a frame, each
  // far from the one before.
  static void prefetch_fade_state(const Graphic_2D& g)
  {
    __builtin_prefetch(&g.renderer_choice());
    __builtin_prefetch(&g.alpha_);
    __builtin_prefetch(&g.fade_group_);
  }
  static bool need_sequence_refresh_for_halo(const G& g)
  {
    return of(g).need_sequence_refresh_for_halo_();
  }
  static bool has_placeholder_sequence_for(const G& g, const Common::Fixed_128& id)
  {
    return of(g).has_placeholder_sequence_for_(id);
  }
  static void convert_line_sequences_to_map_coordinates(const G& g, double resolution)
  {
    of(g).convert_line_sequences_to_map_coordinates_(resolution);
  }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
