// The label layer's graphics: one point graphic per placed label, made and
// changed by the label engine through the label interface (made after the
// pass when the layer's own labelling task runs it), and the label
// rules of adding, removing and showing graphics (they fade), of offsets
// (they move) and of angles (they turn).
#include "map_renderer/label_layer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>
#include <utility>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "common/shared_block_pool.h"
#include "geometry/point.h"
#include "graphics_pipeline/label_graphic.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"
#include "labeling/render_position.h"
#include "map_renderer/label_layout.h"
#include "map_renderer/label_text_symbol.h"
#include "map_renderer/renderer_settings.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Opacity 0 ... 1 as an 8-bit alpha; out-of-range and NaN opacities are
// held to the ends instead of wrapping.
std::uint8_t alpha_of(double opacity)
{
  if (!(opacity > 0.0))
    return 0;
  return static_cast<std::uint8_t>(std::min(opacity * 255.0, 255.0));
}

Geometry::Point_2D pixels_to_points(const Geometry::Point_2D& p)
{
  const float factor = points_conversion_factor() / pixels_per_inch();
  return {static_cast<double>(static_cast<float>(p.x) * factor),
          static_cast<double>(static_cast<float>(p.y) * factor)};
}

std::uint32_t fade_word_of(const Graphic& g)
{
  return g.get_attribute("f").value_as_uint32();
}
void set_fade_word(Graphic& g, std::uint32_t word)
{
  g.set_attribute("f", Variant(word));
}

void log_labelling_failure(const std::exception& e)
{
  Platform::log_print(Platform::log_error, "Ostrel",
                      "Exception thrown in Label_layer labelling - \"%s\"", e.what());
}

// The label layer whose labelling pass this thread runs: the labels the
// engine adds then wait in the layer's requests.
thread_local const Label_layer* passing_layer = nullptr;

// Requests kept between passes (120 bytes each on x86-64).
constexpr std::size_t kept_requests = 1 << 14;

} // namespace

Label_layer::Label_requests::~Label_requests()
{
  release();
}

Label_layer::Label_request& Label_layer::Label_requests::push_back(Label_request&& request)
{
  static_assert(alignof(Label_request) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "blocks have the heap's alignment");
  const std::size_t block = count_ / per_block;
  if (block == blocks_.size()) {
    // Room for the pointer first, growing geometrically, so that a block
    // taken is never lost to a failed push.
    if (blocks_.size() == blocks_.capacity())
      blocks_.reserve(2 * blocks_.size() + 1);
    blocks_.push_back(static_cast<Label_request*>(Kept_arrays::take(block_bytes)));
  }
  Label_request* const at =
      new (blocks_[block] + count_ % per_block) Label_request(std::move(request));
  ++count_;
  return *at;
}

void Label_layer::Label_requests::clear() noexcept
{
  for_each([](Label_request& request) { request.~Label_request(); });
  count_ = 0;
}

void Label_layer::Label_requests::release() noexcept
{
  clear();
  for (Label_request* block : blocks_)
    Kept_arrays::give(block, block_bytes);
  blocks_.clear();
  blocks_.shrink_to_fit();
}

constexpr std::uint32_t Label_layer::fade_frames_mask;
constexpr std::uint32_t Label_layer::fade_explicit;
constexpr std::uint32_t Label_layer::fade_remove_pending;
constexpr std::uint32_t Label_layer::fade_target_visible;
constexpr std::uint32_t Label_layer::fade_running;
constexpr double Label_layer::frame_ms;
constexpr double Label_layer::min_step_interval_ms;

std::shared_ptr<Label_layer>
Label_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  return create(std::move(callback), &Labeling::create_label_engine_2d);
}

std::shared_ptr<Label_layer>
Label_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback,
                    const Engine_factory& make_engine)
{
  auto layer = std::make_shared<Label_layer>(Private_key{}, std::move(callback));
  layer->m_engine = make_engine(*layer);
  return layer;
}

Label_layer::Label_layer(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback)
    : Graphics_layer(std::move(callback), 1), m_animation_task(pplx::task_from_result()),
      m_labelling_task(pplx::task_from_result())
{
  m_animated_ids.reserve(10);
  // Labels are built by the thread that places them, at once.
  set_asynchronous_rebuild(0);
}

Label_layer::~Label_layer()
{
  // The labelling task holds the engine, which calls this layer: it must
  // not outlive the layer. The animation task holds the layer itself, so
  // it has finished (or is the caller) by now and is not waited for.
  if (m_engine)
    m_engine->cancel_update_labels();
  pplx::task<void> labelling;
  {
    Lock lock(m_task_mutex);
    labelling = m_labelling_task;
  }
  labelling.wait();
}

// Graphics

int Label_layer::add_graphic(const std::shared_ptr<Graphic>& graphic)
{
  if (!graphic)
    return -1;
  set_fade_word(*graphic, fading_in_word_());
  return add_fading_in_(graphic);
}

std::uint32_t Label_layer::fading_in_word_() const
{
  return fade_running | fade_target_visible | m_fade_frames.load();
}

int Label_layer::add_fading_in_(const std::shared_ptr<Graphic>& graphic)
{
  graphic->set_alpha(0);
  const int id = Graphics_layer::add_graphic(graphic);
  add_to_animation_list_(id);
  return id;
}

void Label_layer::remove_graphic(int id)
{
  enum class Then { nothing, animate, remove } then = Then::nothing;
  {
    Lock lock(m_mutex);
    const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id);
    if (!g)
      return;
    const std::uint32_t f = fade_word_of(*g);
    if (f & fade_target_visible) {
      set_fade_word(*g, fade_running | fade_remove_pending | fade_explicit | m_fade_frames.load());
      then = Then::animate;
    } else if (f & fade_running) {
      set_fade_word(*g, f | fade_remove_pending);
    } else {
      then = Then::remove;
    }
  }
  if (then == Then::animate)
    add_to_animation_list_(id);
  else if (then == Then::remove)
    remove_graphic_if_present_(id); // another thread may have removed it since
}

void Label_layer::set_graphic_visibility(int id, bool visible)
{
  Lock lock(m_mutex);
  if (const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id))
    set_label_visibility_(g, visible, !visible);
}

bool Label_layer::is_graphic_visible(int id) const
{
  Lock lock(m_mutex);
  const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id);
  return g && (fade_word_of(*g) & fade_target_visible) != 0;
}

void Label_layer::set_label_visibility_(const std::shared_ptr<Graphic>& g, bool visible,
                                        bool is_explicit)
{
  const std::uint32_t f = fade_word_of(*g);
  if (((f & fade_target_visible) != 0) == visible) {
    if (!(f & fade_remove_pending) && ((f & fade_explicit) != 0) != is_explicit)
      set_fade_word(*g, is_explicit ? f | fade_explicit : f & ~fade_explicit);
    return;
  }
  if (f & fade_remove_pending)
    return;
  std::uint32_t word =
      (visible ? fade_running | fade_target_visible : fade_running) | m_fade_frames.load();
  if (is_explicit)
    word |= fade_explicit;
  set_fade_word(*g, word);
  add_to_animation_list_(g->id());
}

void Label_layer::add_to_animation_list_(int id)
{
  Lock lock(m_animation_mutex);
  // The labels this thread built join first, in the order they would
  // have joined one by one.
  if (passing_layer == this)
    join_built_labels_();
  if (m_animated_ids.insert(id).second)
    ++m_animated_version;
}

void Label_layer::join_built_labels_()
{
  for (const int id : m_built_ids)
    if (m_animated_ids.insert(id).second)
      ++m_animated_version;
  m_built_ids.clear();
}

void Label_layer::take_from_animation_list_(const Finished_ids& ids)
{
  // Only the step takes labels out, and it drops them from its own walk.
  if (ids.empty())
    return;
  Lock lock(m_animation_mutex);
  // The ids are distinct and all in the list (nothing else takes one
  // out): as many as the list holds are the whole list, as at the end of
  // a fade that every label began together.
  if (ids.size() == m_animated_ids.size()) {
    m_animated_ids.clear();
    return;
  }
  for (const int id : ids)
    m_animated_ids.erase(id);
}

// The label interface

int Label_layer::add_graphic_label(const std::string& text, const Labeling::Label_class& cls,
                                   const Labeling::Render_position<2>& position)
{
  // Both classes are final: their type told by typeid is the cast's answer.
  // Read at once, while the class keeps it: no count of its own.
  const Labeling::Label_symbol_interface* const label_symbol = cls.label_symbol();
  if (!label_symbol || typeid(*label_symbol) != typeid(Label_text_symbol_impl))
    return -1;
  const auto& text_symbol = static_cast<const Label_text_symbol_impl&>(*label_symbol).text_symbol();
  if (!text_symbol)
    return -1;
  // Everything the label takes from the engine's state is read now: the
  // engine may change it before the label is built. The scale passes are
  // counted before the limits are tracked: a pass that clears them after
  // the tracking is one the build sees as begun since.
  Label_request request{text_symbol.get(),
                        text,
                        position.get_feature_anchor(),
                        pixels_to_points(position.get_offset()),
                        static_cast<float>(position.get_angle_deg()),
                        static_cast<float>(position.get_minscale()),
                        static_cast<float>(position.get_maxscale()),
                        0,
                        m_scale_checks.load(),
                        m_fade_frames.load(),
                        alpha_of(position.get_opacity()),
                        position.get_align_to_map(),
                        nullptr};
  // Text along a line follows its graphemes; metrics that the map core did
  // not make cannot place glyphs, and such a label is turned as a whole.
  if (position.uses_exact_positioning()) {
    try {
      request.layout =
          Label_layout::create(position.get_grapheme_metrics(), position.get_grapheme_positions());
    } catch (const std::bad_cast&) {
      // Metrics the map core did not make: the label is turned as a whole.
    }
  }
  track_label_limits_(request.min_scale, request.max_scale);
  request.id = take_graphic_id();
  if (passing_layer == this) {
    if (m_label_symbols.empty() || m_label_symbols.back().get() != request.text_symbol)
      m_label_symbols.push_back(text_symbol);
    return m_label_requests.push_back(std::move(request)).id;
  }
  // Held through the build: the class may be given another symbol meanwhile.
  const std::shared_ptr<const Texture_font_symbol> held = text_symbol;
  build_label_(request);
  return request.id;
}

std::uint64_t Label_layer::new_scale_epoch_()
{
  static std::atomic<std::uint64_t> epochs{0};
  return epochs.fetch_add(1) + 1;
}

void Label_layer::track_label_limits_(float min_scale, float max_scale)
{
  // A class's labels nearly all share their limits: the lock is taken
  // once for them, and again only when the scale or thresholds moved or
  // the limits differ. The count is read after the caller read the pass
  // count, so a pass that began since is seen; its values are no two
  // layers' alike, so it tells the layer too. Limits are compared as
  // bits: a NaN limit is the same one.
  struct Tracked {
    std::uint64_t epoch = 0; // no layer's
    float min_scale = 0.0f;
    float max_scale = 0.0f;
  };
  thread_local Tracked tracked;
  if (tracked.epoch == m_scale_epoch.load() &&
      float_bits_(tracked.min_scale) == float_bits_(min_scale) &&
      float_bits_(tracked.max_scale) == float_bits_(max_scale))
    return;
  Lock lock(m_scale_mutex);
  track_nearest_scale_thresholds_(m_current_scale, min_scale);
  track_nearest_scale_thresholds_(m_current_scale, max_scale);
  tracked = {m_scale_epoch.load(std::memory_order_relaxed), min_scale, max_scale};
}

void Label_layer::build_label_(Label_request& request)
{
  // The label's own copy of its class's symbol, made with the label's
  // settings in place of the class's (its text taken over from the
  // request, which is done with), and its anchor are made in the graphic's
  // own pool block; the graphic holds both.
  // The label's state is the graphic's own four values, not map nodes.
  // The table takes the label's own reference, told as a two-dimensional
  // graphic already; the rest take one plain graphic's reference, as a
  // converted copy for each would cost two counts more.
  std::shared_ptr<Label_graphic> label = Label_graphic::create_for_label(
      *request.text_symbol,
      {std::move(request.text), static_cast<float>(request.offset_points.x),
       static_cast<float>(request.offset_points.y),
       request.align_to_map ? Marker_symbol::Marker_angle_alignment::map
                            : Marker_symbol::Marker_angle_alignment::screen,
       request.layout},
      request.anchor.x, request.anchor.y,
      {Variant(fade_running | fade_target_visible | request.fade_frames),
       Variant(static_cast<int>(request.alpha)), Variant(request.min_scale),
       Variant(request.max_scale)});
  std::shared_ptr<Graphic> graphic = label;
  graphic->set_alpha(request.alpha);
  if (!request.layout)
    Graphic_2D::Access::rotate_(graphic, request.angle, {0.0, 0.0});
  graphic->set_alpha(0);
  // A pass's labels join the animation together, after their builds; a
  // label built outside a pass joins at once, and so does one whose layer
  // is listened to: a listener told of it finds the labels before it in
  // the animation, as they were when each joined on its own.
  const bool held_back = passing_layer == this && !has_content_listeners_();
  if (!held_back && passing_layer == this) {
    Lock lock(m_animation_mutex);
    join_built_labels_();
  }
  add_graphic_as_(graphic, std::move(label), request.id);
  if (held_back)
    m_built_ids.push_back(request.id);
  else
    add_to_animation_list_(request.id);
  // A scale pass that began after the label was placed walked the labels
  // before this one was among them: it gets that pass's work now, at the
  // scale of the latest view. A pass that begins after the store above
  // finds it, and the counter is read after the store.
  if (m_scale_checks.load() != request.scale_checks) {
    Lock lock(m_mutex);
    if (const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(request.id)) {
      float s;
      {
        Lock scale(m_scale_mutex);
        s = m_current_scale;
      }
      check_label_scale_(g, s);
    }
  }
}

void Label_layer::build_requested_labels_()
{
  if (passing_layer != this || m_label_requests.empty())
    return;
  // Taken out first: what a build tells its listeners may call back in
  // (and a label added meanwhile waits for the next round).
  while (!m_label_requests.empty()) {
    Label_requests requests;
    requests.swap(m_label_requests);
    std::vector<std::shared_ptr<const Texture_font_symbol>> symbols;
    symbols.swap(m_label_symbols);
    {
      Lock lock(m_mutex);
      expect_sequence_builds_(requests.size());
    }
    // The ids are the engine's already: a label whose build fails costs
    // that label only, as a failed pass costs that round of labels.
    requests.for_each([this](Label_request& request) {
      try {
        build_label_(request);
      } catch (const std::exception& e) {
        log_labelling_failure(e);
      } catch (...) {
        // Built after the pass, from a destructor among others: nothing
        // may leave this loop.
        Platform::log_print(Platform::log_error, "Ostrel",
                            "Exception thrown in Label_layer labelling");
      }
    });
    // Before the engine's next call, and before the pass counts as done.
    try {
      Lock lock(m_animation_mutex);
      join_built_labels_();
    } catch (const std::exception& e) {
      log_labelling_failure(e);
    }
    // The room stays for the next labels.
    requests.clear();
    symbols.clear();
    if (m_label_requests.empty()) {
      m_label_requests.swap(requests);
      m_label_symbols.swap(symbols);
    }
  }
}

void Label_layer::run_labelling_pass_(Labeling::Label_engine<2>& engine)
{
  // The labels the pass placed are built before the task ends, so the
  // pass is done only when its labels are in the layer.
  struct Pass {
    explicit Pass(Label_layer& l) : layer(l), outer(passing_layer) { passing_layer = &layer; }
    ~Pass()
    {
      layer.build_requested_labels_();
      passing_layer = outer;
      // The room stays for the next pass, unless a pass was large.
      if (layer.m_label_requests.capacity() > kept_requests)
        layer.m_label_requests.release();
      if (layer.m_built_ids.capacity() > kept_requests)
        std::vector<int>().swap(layer.m_built_ids);
    }
    Label_layer& layer;
    // The pass this one runs inside of, on this thread, if any.
    const Label_layer* const outer;
  };
  // Placement never throws into the task: a failure costs this round of
  // labels only.
  try {
    Pass pass(*this);
    engine.update_labels();
  } catch (const std::exception& e) {
    log_labelling_failure(e);
  }
}

void Label_layer::set_graphic_label_position(int id, const Geometry::Point_2D& p)
{
  build_requested_labels_();
  if (has_graphic(id))
    move_graphic(id, p.x, p.y);
}

void Label_layer::set_graphic_label_offset(int id, const Geometry::Point_2D& offset)
{
  build_requested_labels_();
  if (has_graphic(id))
    set_label_offset_(id, pixels_to_points(offset));
}

void Label_layer::set_graphic_label_text(int id, const std::string& text)
{
  build_requested_labels_();
  if (has_graphic(id))
    set_graphic_symbol_text(id, text);
}

void Label_layer::set_graphic_label_angle(int id, double angle)
{
  build_requested_labels_();
  if (has_graphic(id))
    set_label_angle_(id, angle);
}

void Label_layer::set_graphic_label_graphemes(int id,
                                              const std::vector<Labeling::Grapheme_position<2>>& g)
{
  build_requested_labels_();
  if (has_graphic(id))
    set_label_grapheme_layout_(id, g);
}

void Label_layer::set_graphic_label_visibility(int id, bool visible)
{
  build_requested_labels_();
  if (has_graphic(id))
    set_graphic_visibility(id, visible);
}

void Label_layer::set_graphic_label_opacity(int id, double opacity)
{
  build_requested_labels_();
  if (!has_graphic(id))
    return;
  const std::uint8_t alpha = alpha_of(opacity);
  set_attribute(id, "o", Variant(static_cast<int>(alpha)), symbology_unchanged);
  set_graphic_alpha(id, alpha);
}

void Label_layer::set_graphic_label_minscale(int id, double scale)
{
  build_requested_labels_();
  if (!has_graphic(id))
    return;
  set_attribute(id, "smn", Variant(static_cast<float>(scale)), symbology_unchanged);
  Lock lock(m_scale_mutex);
  track_nearest_scale_thresholds_(m_current_scale, static_cast<float>(scale));
}

void Label_layer::set_graphic_label_maxscale(int id, double scale)
{
  build_requested_labels_();
  if (!has_graphic(id))
    return;
  set_attribute(id, "smx", Variant(static_cast<float>(scale)), symbology_unchanged);
  Lock lock(m_scale_mutex);
  track_nearest_scale_thresholds_(m_current_scale, static_cast<float>(scale));
}

void Label_layer::remove_graphic_label(int id)
{
  build_requested_labels_();
  remove_graphic(id);
}

std::uint8_t Label_layer::animation_fade_frames() const
{
  return m_fade_frames.load();
}
void Label_layer::set_animation_fade_frames(std::uint8_t frames)
{
  m_fade_frames = frames;
}
std::uint8_t Label_layer::animation_move_frames() const
{
  return m_move_frames.load();
}
void Label_layer::set_animation_move_frames(std::uint8_t frames)
{
  m_move_frames = frames;
}
std::uint8_t Label_layer::animation_rotate_frames() const
{
  return m_rotate_frames.load();
}
void Label_layer::set_animation_rotate_frames(std::uint8_t frames)
{
  m_rotate_frames = frames;
}

// A move or turn starts at an elapsed time just above zero (positive marks
// it running) and keeps the frame count it started with, whatever later
// changes to the layer's counts.
constexpr double animation_start_ms = 1.1920928955078125e-7;

void Label_layer::set_label_offset_(int id, const Geometry::Point_2D& offset_points)
{
  const std::uint8_t frames = m_move_frames.load();
  if (frames == 0) {
    set_graphic_symbol_offset(id, offset_points);
    return;
  }
  const Geometry::Point_2D current = get_graphic_symbol_offset(id);
  if (std::fabs(current.x - offset_points.x) <= 0.001 &&
      std::fabs(current.y - offset_points.y) <= 0.001)
    return;
  Graphic_attributes move;
  move["mf"] = Variant(static_cast<float>(animation_start_ms));
  move["ml"] = Variant(static_cast<int>(frames));
  move["nx"] = Variant(offset_points.x);
  move["ny"] = Variant(offset_points.y);
  move["ox"] = Variant(current.x);
  move["oy"] = Variant(current.y);
  set_attributes(id, move, symbology_unchanged, false);
  add_to_animation_list_(id);
}

void Label_layer::set_label_angle_(int id, double angle)
{
  const std::uint8_t frames = m_rotate_frames.load();
  if (frames == 0) {
    rotate_graphic(id, static_cast<float>(angle));
    return;
  }
  const float current = get_graphic_rotation(id);
  if (std::fabs(static_cast<double>(current) - angle) <= static_cast<double>(0.01f))
    return;
  Graphic_attributes turn;
  turn["rf"] = Variant(static_cast<float>(animation_start_ms));
  turn["rl"] = Variant(static_cast<int>(frames));
  turn["na"] = Variant(angle);
  turn["oa"] = Variant(static_cast<double>(current));
  set_attributes(id, turn, symbology_unchanged, false);
  add_to_animation_list_(id);
}

void Label_layer::set_label_grapheme_layout_(
    int id, const std::vector<Labeling::Grapheme_position<2>>& positions)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  const std::shared_ptr<Graphic> g = get_graphic_by_id_(id);
  auto* symbol = dynamic_cast<Texture_font_symbol*>(g->symbol().get());
  if (!symbol)
    return;
  const auto layout = std::dynamic_pointer_cast<const Label_layout>(symbol->layout_object());
  if (!layout)
    return;
  symbol->set_layout_object(layout->with_positions(positions));
  graphic_updated_(id);
  create_or_update_sequences_for_graphic_(g, create_or_replace);
  redraw_();
}

// Observation

std::vector<int> Label_layer::animated_ids() const
{
  Lock lock(m_animation_mutex);
  std::vector<int> ids(m_animated_ids.begin(), m_animated_ids.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool Label_layer::animating() const
{
  Lock lock(m_animation_mutex);
  return !m_animated_ids.empty();
}

std::uint32_t Label_layer::fade_word(int id) const
{
  Lock lock(m_mutex);
  const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id);
  return g ? fade_word_of(*g) : 0;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
