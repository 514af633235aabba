// A graphic's drawing sequences kept in step with its display state: built
// and replaced by the layer, then moved, turned, scaled and faded in place
// so that animation never waits for a rebuild.
#include "map_renderer/graphics_pipeline/graphic_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/exception.h"
#include "common/shared_block_pool.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "map_renderer/angle_deg.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"
#include "map_renderer/symbol.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::int32_t scalable_symbol_bit = 0x100; // markers, texts and layered symbols
constexpr std::int32_t line_or_fill_bits = 0x200 | 0x400;

// Anchors and offsets are kept in points; sequences move in pixels.
Geometry::Point_2D points_to_pixels(const Geometry::Point_2D& p)
{
  const double f = double(pixels_per_inch()) / double(points_conversion_factor());
  return {p.x * f, p.y * f};
}

bool is_symbol_text(const Multi_sequence::Member& s)
{
  return s->symbol_text();
}

void log_failure(const char* what, const std::exception* e)
{
  if (e)
    Platform::log_print(Platform::log_error, "Ostrel", "%s: %s", what, e->what());
  else
    Platform::log_print(Platform::log_error, "Ostrel", "%s", what);
}

} // namespace

std::shared_ptr<Graphic_2D> Graphic_2D::create()
{
  // A label's graphic is made on the labelling task and freed elsewhere,
  // ten thousand at a time: its block comes back from the shared pool.
  return std::allocate_shared<Graphic_2D>(Common::Shared_block_pool_allocator<Graphic_2D>(),
                                          Private_key{});
}

std::shared_ptr<Graphic_2D> Graphic_2D::create(const std::shared_ptr<Symbol>& symbol,
                                               std::shared_ptr<Geometry::Geometry> geometry)
{
  auto g = create();
  g->symbol_ = symbol;
  g->geometry_ = std::move(geometry);
  return g;
}

Graphic_2D::Graphic_2D(Private_key, const Graphic_2D& other)
    : Graphic(), std::enable_shared_from_this<Graphic_2D>(),
      selection_draw_mode_(other.selection_draw_mode_), in_time_extent_(other.in_time_extent_)
{
  *this = other;
}

// A member let go leaves its group's count.
Graphic_2D::~Graphic_2D()
{
  leave_fade_group_();
}

Graphic_2D& Graphic_2D::operator=(const Graphic_2D& other)
{
  if (this == &other)
    return *this;
  Graphic::operator=(other);
  selection_draw_mode_ = other.selection_draw_mode_;
  return *this;
}

Graphic_2D& Graphic_2D::operator=(const Graphic& other)
{
  const auto* g = dynamic_cast<const Graphic_2D*>(&other);
  if (!g)
    throw Common::Invalid_argument_exception(
        "Invalid assignment between different class instances.", Common::component_map_renderer);
  return *this = *g;
}

std::string Graphic_2D::to_JSON() const
{
  // A plain graphic's own map, not a copy of it.
  if (!values_held_apart_)
    return attributes_to_JSON(attributes_);
  return attributes_to_JSON(get_attributes());
}

std::shared_ptr<Graphic> Graphic_2D::clone() const
{
  return std::make_shared<Graphic_2D>(Private_key{}, *this);
}

void Graphic_2D::apply_visibility_()
{
  if (!multi_sequence_)
    return;
  const bool shown = visible_ && in_time_extent_;
  multi_sequence_->set_visible(shown);
  multi_sequence_->set_visible(shown && text_visible_, is_symbol_text);
}

void Graphic_2D::set_visible(bool visible)
{
  if (visible == visible_)
    return;
  visible_ = visible;
  apply_visibility_();
}

void Graphic_2D::set_text_visible(bool visible)
{
  if (visible == text_visible_)
    return;
  text_visible_ = visible;
  if (multi_sequence_)
    multi_sequence_->set_visible(visible_ && in_time_extent_ && text_visible_, is_symbol_text);
}

void Graphic_2D::leave_fade_group_()
{
  if (!fade_group_)
    return;
  settle_alpha_();
  fade_group_->count_member_out();
  fade_group_.reset();
  watched_ = false;
}

std::uint8_t Graphic_2D::shared_alpha_() const
{
  return fade_group_->members_alpha();
}

void Graphic_2D::attributes_changed_while_watched_() const
{
  if (fade_group_)
    fade_group_->count_member_change();
}

void Graphic_2D::set_alpha(std::uint8_t alpha)
{
  if (alpha == alpha_ && !fade_group_)
    return;
  leave_fade_group_();
  alpha_ = alpha;
  if (multi_sequence_)
    multi_sequence_->apply_alpha(alpha);
}

void Graphic_2D::set_alpha_in_batch_(std::uint8_t alpha, Sequence_alpha_batch& batch)
{
  fade_in_batch_(alpha, batch, nullptr);
}

void Graphic_2D::fade_in_batch_(std::uint8_t alpha, Sequence_alpha_batch& batch,
                                const std::shared_ptr<Sequence_fade_group>& group)
{
  settle_alpha_();
  if (group && group == fade_group_) {
    alpha_ = alpha;
    return;
  }
  // Only a group every sequence can fade through: one left out would
  // keep its old alpha while the group's changes.
  const bool joins =
      group && multi_sequence_ &&
      std::all_of(multi_sequence_->members().begin(), multi_sequence_->members().end(),
                  [](const Multi_sequence::Member& m) { return m->can_fade_in_draw(); });
  if (!joins && !fade_group_ && alpha == alpha_)
    return;
  leave_fade_group_();
  if (joins) {
    fade_group_ = group;
    group->count_member_in();
    watched_ = true;
  }
  alpha_ = alpha;
  if (multi_sequence_)
    batch.add(*multi_sequence_, alpha, fade_group_);
}

void Graphic_2D::set_draw_index(std::int32_t index)
{
  if (index == draw_index_)
    return;
  draw_index_ = index;
  if (multi_sequence_)
    multi_sequence_->set_z_order(index, std::numeric_limits<std::int32_t>::min(), -32768);
}

void Graphic_2D::set_selection_draw_mode(Selection_draw_mode mode)
{
  if (mode == selection_draw_mode_)
    return;
  selection_draw_mode_ = mode;
  if (multi_sequence_)
    multi_sequence_->set_halo_active(selected_ && mode == sdm_halo);
}

void Graphic_2D::select_with_halo(bool on)
{
  if (multi_sequence_)
    multi_sequence_->set_halo_active(on);
}

bool Graphic_2D::is_near(const Geometry::Point_2D& p, double tolerance) const
{
  const auto* point = dynamic_cast<const Geometry::Point*>(geometry_.get());
  if (!point)
    return false;
  return std::hypot(point->get_x() - p.x, point->get_y() - p.y) <= tolerance;
}

std::shared_ptr<Multi_sequence>
Graphic_2D::create_graphic_sequences_(const std::shared_ptr<Sequence_factory>& factory,
                                      const std::shared_ptr<Symbol>& symbol, float extra_angle,
                                      const Geometry::Point_2D& anchor)
{
  const bool halo = selected_ && selection_draw_mode_ == sdm_halo;
  const auto connectors = halo ? Line_connector_mode::always : Line_connector_mode::as_symbol;
  float angle = float(normalize_angle_deg(double(orientation_angle_) + double(extra_angle)));
  if (angle < 0.0f)
    angle += 360.0f;
  const Sequence_z_order z_order{draw_index_, id_, 0};
  // Built at the graphic's alpha: a fading label's glyphs are written once.
  auto group = factory->create(symbol, geometry_, z_order, angle, id_, anchor, connectors, alpha());
  if (!group)
    return group;
  // Fresh sequences are shown and without halo: only what differs is set.
  if (!(visible_ && in_time_extent_))
    group->set_visible(false);
  else if (!text_visible_)
    group->set_visible(false, is_symbol_text);
  if (halo)
    group->set_halo_active(true);
  // A fresh group gets the anchor as the layer passed it, in points.
  if ((symbol->kind() & scalable_symbol_bit) && scale_factor_ != 1.0f)
    group->scale(scale_factor_, anchor);
  return group;
}

void Graphic_2D::create_or_update_sequences_(const std::shared_ptr<Sequence_factory>& factory,
                                             const std::shared_ptr<Symbol>& symbol,
                                             float extra_angle, const Geometry::Point_2D& anchor)
{
  try {
    scale_dependent_sequences_ = false;
    if (is_null_or_empty(geometry_) || !symbol) {
      delete_sequences_();
      return;
    }
    // Made before the old group is let go: a build that throws keeps it.
    auto fresh = create_graphic_sequences_(factory, symbol, extra_angle, anchor);
    auto previous = std::exchange(multi_sequence_, std::move(fresh));
    leave_fade_group_();
    if (multi_sequence_ && !multi_sequence_->empty()) {
      multi_sequence_->add_to_buffer(factory->graphic_buffer());
      scale_dependent_sequences_ = multi_sequence_->scale_dependent();
    }
    if (previous)
      previous->remove_from_buffer();
  } catch (const Common::Exception& e) {
    log_failure("Failed to generate sequences for graphic", &e);
  } catch (...) {
    log_failure("Failed to generate sequences for graphic", nullptr);
  }
}

void Graphic_2D::refresh_scale_dependent_sequences_(
    const std::shared_ptr<Sequence_factory>& factory, const std::shared_ptr<Symbol>& symbol,
    float extra_angle, const Geometry::Point_2D& anchor)
{
  if (is_null_or_empty(geometry_) || !symbol)
    return;
  if (!multi_sequence_) {
    create_or_update_sequences_(factory, symbol, extra_angle, anchor);
    return;
  }
  if (!scale_dependent_sequences_)
    return;
  try {
    auto fresh = create_graphic_sequences_(factory, symbol, extra_angle, anchor);
    if (!fresh)
      fresh = Multi_sequence::create();
    const bool transfer = (symbol->kind() & line_or_fill_bits) != 0;
    // The fresh sequences carry the alpha in their vertices.
    leave_fade_group_();
    auto dropped = multi_sequence_->replace_scale_dependent(fresh, transfer);
    if (dropped)
      dropped->remove_from_buffer();
    fresh->add_to_buffer(factory->graphic_buffer());
    scale_dependent_sequences_ = multi_sequence_->scale_dependent();
  } catch (const Common::Exception& e) {
    log_failure("Failed to refresh scale dependent sequences for graphic", &e);
  } catch (...) {
    log_failure("Failed to refresh scale dependent sequences for graphic", nullptr);
  }
}

void Graphic_2D::delete_sequences_()
{
  if (!multi_sequence_)
    return;
  multi_sequence_->remove_from_buffer();
  multi_sequence_.reset();
  leave_fade_group_();
}

bool Graphic_2D::update_for_time_extent_(const Time_extent& extent, const std::string& start_field,
                                         const std::string& end_field, std::int64_t time_offset)
{
  in_time_extent_ = intersects_time_extent(extent, start_field, end_field, time_offset);
  apply_visibility_();
  return in_time_extent_;
}

bool Graphic_2D::rotate_(float degrees, const Geometry::Point_2D& anchor)
{
  const double old_angle = normalize_angle_deg(orientation_angle_);
  const double new_angle = normalize_angle_deg(degrees);
  orientation_angle_ = float(new_angle);
  if (is_null_or_empty(geometry_) || !multi_sequence_)
    return false;
  multi_sequence_->rotate(float(normalize_angle_deg(new_angle - old_angle)),
                          points_to_pixels(anchor));
  return true;
}

bool Graphic_2D::scale_(float factor, const Geometry::Point_2D& anchor)
{
  // A factor of 0 would make every later ratio a division by zero.
  if (!std::isfinite(factor) || factor == 0.0f)
    return false;
  const float old_factor = scale_factor_;
  scale_factor_ = factor;
  if (is_null_or_empty(geometry_) || !multi_sequence_)
    return false;
  multi_sequence_->scale(factor / old_factor, points_to_pixels(anchor));
  return true;
}

bool Graphic_2D::set_graphic_alpha_(std::uint8_t alpha)
{
  leave_fade_group_();
  alpha_ = alpha;
  if (is_null_or_empty(geometry_) || !multi_sequence_)
    return false;
  multi_sequence_->apply_alpha(alpha);
  return true;
}

bool Graphic_2D::set_symbol_offset_(const Geometry::Point_2D& offset)
{
  auto* marker = dynamic_cast<Marker_symbol*>(symbol_.get());
  if (!marker)
    return false;
  const Geometry::Point_2D old_offset(marker->offset_x(), marker->offset_y());
  if (std::fabs(offset.x - old_offset.x) <= 1e-6 && std::fabs(offset.y - old_offset.y) <= 1e-6)
    return false;
  marker->set_offset(float(offset.x), float(offset.y));
  if (multi_sequence_)
    multi_sequence_->move_screen_coordinates(
        points_to_pixels({offset.x - old_offset.x, offset.y - old_offset.y}));
  return true;
}

bool Graphic_2D::get_relative_location_(const Geometry::Point_2D& position,
                                        Geometry::Point_2D& offset)
{
  if (!geometry_)
    return false;
  Geometry::Point_2D anchor;
  const int type = geometry_->get_geometry_type();
  if (type == Geometry::Geometry::enum_point) {
    const auto& p = static_cast<const Geometry::Point&>(*geometry_);
    anchor = Geometry::Point_2D(p.get_x(), p.get_y());
  } else if (type == Geometry::Geometry::enum_multi_point ||
             type == Geometry::Geometry::enum_polyline ||
             type == Geometry::Geometry::enum_polygon) {
    Geometry::Envelope_2D e;
    geometry_->query_loose_envelope(e);
    anchor = Geometry::Point_2D((e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2);
  } else {
    return false;
  }
  offset = Geometry::Point_2D(position.x - anchor.x, position.y - anchor.y);
  Geometry::Transformation_2D shift;
  shift.set_shift(offset.x, offset.y);
  // A geometry someone else also holds (the caller who made it, a label
  // source or hit test reading it on its own thread) is never changed in
  // place: the graphic moves a copy of its own and the others keep what
  // they read. Held by the graphic alone, it is moved where it is. The
  // count is read through a copy of the pointer (2 when the graphic alone
  // holds it): the copy's step on the count is an acquire, which orders the
  // move after the reads of a holder that let its pointer go on its own
  // thread; a bare use_count() is a relaxed read and orders nothing.
  if (std::shared_ptr<Geometry::Geometry>(geometry_).use_count() > 2)
    geometry_ = std::shared_ptr<Geometry::Geometry>(geometry_->clone());
  geometry_->apply_transformation(shift);
  return true;
}

bool Graphic_2D::move_to_(const Geometry::Point_2D& position)
{
  if (is_null_or_empty(geometry_))
    return false;
  Geometry::Point_2D offset;
  if (!get_relative_location_(position, offset))
    return false;
  constexpr double epsilon = std::numeric_limits<double>::epsilon();
  if (std::fabs(offset.x) <= epsilon && std::fabs(offset.y) <= epsilon)
    return false;
  if (multi_sequence_)
    multi_sequence_->move_map_coordinates(offset);
  return true;
}

bool Graphic_2D::transform_(const Transform_info& info, const Geometry::Point_2D& anchor)
{
  if (is_null_or_empty(geometry_))
    return false;
  const bool move = info.flags & Transform_info::location_flag;
  const bool rotate = info.flags & Transform_info::angle_flag;
  const bool scale = (info.flags & Transform_info::scale_flag) &&
                     std::isfinite(info.scale_factor) && info.scale_factor != 0.0f;
  const bool fade = info.flags & Transform_info::alpha_flag;
  Geometry::Point_2D offset(0, 0);
  if (move && !get_relative_location_(info.location, offset))
    return false;
  float degrees = 0.0f;
  if (rotate) {
    const double old_angle = normalize_angle_deg(orientation_angle_);
    const double new_angle = normalize_angle_deg(info.rotation_angle);
    orientation_angle_ = float(new_angle);
    degrees = float(normalize_angle_deg(new_angle - old_angle));
  }
  float ratio = 1.0f;
  if (scale) {
    ratio = info.scale_factor / scale_factor_;
    scale_factor_ = info.scale_factor;
  }
  std::uint8_t alpha = 255;
  if (fade) {
    alpha = info.alpha;
    leave_fade_group_();
    alpha_ = alpha;
  }
  // Without sequences the state is kept for the build that comes: an
  // animation step is never lost while the graphic waits for it.
  if (!multi_sequence_)
    return false;
  multi_sequence_->transform(offset, degrees, ratio, alpha, move, rotate, scale, fade,
                             points_to_pixels(anchor));
  return true;
}

bool Graphic_2D::need_sequence_refresh_for_halo_() const
{
  if (!multi_sequence_)
    return false;
  bool found = false;
  multi_sequence_->for_each([&](const Multi_sequence::Member& s) {
    const int type = s->type();
    if ((type == sequence_type_line || type == sequence_type_area) && s->selection_dependent())
      found = true;
  });
  return found;
}

bool Graphic_2D::has_placeholder_sequence_for_(const Common::Fixed_128& id) const
{
  return multi_sequence_ && multi_sequence_->has_placeholder_for(id);
}

void Graphic_2D::convert_line_sequences_to_map_coordinates_(double resolution)
{
  if (multi_sequence_)
    multi_sequence_->convert_line_sequences_to_map_coordinates(resolution);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
