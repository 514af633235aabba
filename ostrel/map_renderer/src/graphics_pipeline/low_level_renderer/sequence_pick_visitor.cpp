// The GPU hit test. Everything it changes on the device (frame buffer,
// viewport, program, index buffer binding) is put back by one guard on every
// way out, a failed bind or read included, and the caller's display
// properties are never touched: the visitor re-centres a copy of its own.
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_shaders.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "common/exception.h"
#include "map_renderer/support.h"
#include "hal/device.h"
#include "hal/frame_buffer.h"
#include "hal/texture.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Draws one hit-test window off screen with ids as colours and turns the pixels read back into a
// list of distinct ids. set_pick_parameters shrinks and re-centres the visitor's own display copy;
// then begin decides whether the shared runs can be reused, visit groups sequences into runs while
// they are rebuilt, and end closes them and draws. The drawing happens in end even when nothing
// was visited, so begin must have succeeded first. draw_ and pick_ids_ leave the ids in the result
// list, which take_results then hands over.
constexpr std::uint32_t component = Common::component_map_renderer;
namespace GA = Graphics_abstraction;
} // namespace

std::shared_ptr<Sequence_pick_visitor>
Sequence_pick_visitor::create(const std::shared_ptr<HAL::Device>& device,
                              const Display_properties& display)
{
  return std::make_shared<Sequence_pick_visitor>(Private_key{}, device, display);
}

Sequence_pick_visitor::Sequence_pick_visitor(Private_key,
                                             const std::shared_ptr<HAL::Device>& device,
                                             const Display_properties& display)
    : device_(device), display_(display.copy()), seen_(10)
{
  // Taken from the caller's display, since the visitor's copy is soon resized to the pick window.
  // draw_ sets the device's viewport back to these four values.
  saved_viewport_[0] = display.window_x();
  saved_viewport_[1] = display.window_y();
  saved_viewport_[2] = display.width();
  saved_viewport_[3] = display.height();
}

Sequence_pick_visitor::~Sequence_pick_visitor() = default;

void Sequence_pick_visitor::set_pick_parameters(const Geometry::Point_2D& point, int width,
                                                int height, std::shared_ptr<SkBitmap> mask)
{
  // Both checks come before any member changes, so a call that throws leaves the visitor as it
  // was.
  if (width < 1 || height < 1)
    throw Common::Invalid_argument_exception("Pick window must be at least one pixel", component);
  if (mask && (mask->width() != width || mask->height() != height ||
               mask->config() != SkBitmap::kA8_Config || mask->isNull()))
    throw Common::Invalid_argument_exception(
        "Pick mask must be one byte per pixel of the pick window", component);
  mask_ = std::move(mask);
  // The y axis is flipped here: in a window 800 high, a point 100 from the top becomes 700. This
  // must run before update_window_size below, because it needs the height and transform of the
  // full window, so call this method once per visitor.
  Geometry::Point_2D p =
      display_->display_to_map(Geometry::Point_2D(point.x, display_->height() - point.y));
  const double w = display_->wrap_around_boundary();
  if (display_->is_wrap_around() && w > 0)
    p.x = to_central_world(p.x, w);
  pick_point_ = p;
  display_->update_window_size(display_->window_x(), display_->window_y(), width, height);
  // Puts the hit point in the middle of the small window at the unchanged scale and rotation; a 9
  // by 9 window has it at (4.5, 4.5).
  display_->update_transform(p, Geometry::Point_2D(width / 2.0, height / 2.0), display_->scale(),
                             display_->rotation(), false);
  display_->set_view_changed(true);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Sequence_pick_visitor::take_results()
{
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  out.swap(results_);
  return out;
}

std::shared_ptr<Sequence_runs> Sequence_pick_visitor::runs(Graphic_buffer& buffer)
{
  return buffer.retrieve_sequence_runs(draw_runs_name);
}

bool Sequence_pick_visitor::begin(Graphic_buffer& buffer)
{
  // Kept for draw_, which takes the frame buffer and the shaders from it.
  pipeline_ = buffer.pipeline();
  if (!pipeline_)
    throw Common::Null_ptr_exception("Graphic buffer has no vector pipeline", component);
  runs_ = runs(buffer);
  vertex_count_ = buffer.vertex_buffer()
                      ? buffer.vertex_buffer_size() / Sequence_vertex_list::vertex_size_in_bytes
                      : 0;
  // An apply with nothing to do also reports an update; the runs stay good
  // unless they were invalidated or a repack or full update came since.
  rebuilding_ = !runs_->is_valid() || runs_->run_count() == 0 ||
                runs_->built_update_count() != buffer.update_count();
  // clear also marks the runs valid, and the stored update count lets the next hit test or draw
  // see that they match this state of the buffer.
  if (rebuilding_) {
    runs_->clear();
    runs_->set_built_update_count(buffer.update_count());
  }
  // Nothing to read when the runs are current: no sequence need be visited.
  return rebuilding_;
}

// A run is drawn with one program activation and one texture bind, both taken from its reference
// sequence. Sequences differing in format, mosaic or fade group would be drawn with the wrong
// state if they were merged.
bool Sequence_pick_visitor::run_compatible_(const Sequence& a, const Sequence& b)
{
  return a.vertex_attributes_format() == b.vertex_attributes_format() &&
         a.texture_mosaic() == b.texture_mosaic() && a.fade_group() == b.fade_group();
}

bool Sequence_pick_visitor::visit(const std::shared_ptr<Sequence>& sequence)
{
  if (!sequence->visible() || sequence->vertex_buffer_size() <= 0 ||
      sequence->vertex_attributes_format() == 0)
    return true;
  // Only the latest run is compared, which keeps the drawing order: formats A, A, B, A give three
  // runs, not two. Joining the last A to the first run would draw it beneath B.
  const auto reference = runs_->current_reference_sequence();
  if (reference && run_compatible_(*reference, *sequence)) {
    runs_->append_to_run(sequence);
  } else {
    runs_->close_run();
    runs_->start_run(sequence);
  }
  return true;
}

void Sequence_pick_visitor::end()
{
  if (!runs_)
    return;
  // The runs must be closed and finalized before they are marked valid, because finalizing uploads
  // the indices that draw_ needs.
  if (rebuilding_) {
    runs_->close_run();
    runs_->finalize_run_construction(device_);
    runs_->validate();
  }
  draw_();
}

void Sequence_pick_visitor::draw_()
{
  // Reset before the early return, so a buffer without runs reports no ids and no passes.
  results_.clear();
  passes_drawn_ = 0;
  if (runs_->run_count() == 0)
    return;

  Geometry::Point_2D anchor = pick_point_;
  double offset = 0.0;
  {
    Geometry::Point_2D ignored;
    display_->normalized_anchor_and_offset(ignored, offset);
  }
  // A non-zero offset means a second pass one offset away. With offset 360 and x = 170, the passes
  // are centred on -190 and then 170; with x = -170, on -170 and then 190. Negating the offset
  // lets the loop step by the same subtraction in both cases.
  if (offset != 0.0) {
    if (anchor.x > 0) {
      anchor.x -= offset;
      offset = -offset;
    } else if (pick_point_.x < 0) {
      offset = -offset;
    }
  }

  if (!frame_buffer_)
    frame_buffer_ = pipeline_->pick_frame_buffer();
  // The pick programs are the shader sets' own, built with the device.
  pipeline_->prepare(device_);
  const std::shared_ptr<Shaders_manager> manager = pipeline_->shaders_manager();
  if (!frame_buffer_ || !manager)
    throw Common::Internal_error_exception("Pick resources are not available", component);

  const unsigned width = static_cast<unsigned>(display_->width());
  const unsigned height = static_cast<unsigned>(display_->height());
  struct Restore {
    Sequence_pick_visitor& v;
    bool bound = false;
    bool drawing = false;
    // Undoes the steps in reverse: the index buffer, then the frame buffer, then the viewport.
    // Each flag is set only after its step has succeeded, so a failed bind restores just the
    // viewport.
    ~Restore()
    {
      if (drawing)
        v.runs_->end_draw(v.device_);
      if (bound)
        v.frame_buffer_->un_bind(v.device_);
      v.device_->set_viewport(v.saved_viewport_[0], v.saved_viewport_[1],
                              static_cast<unsigned>(v.saved_viewport_[2]),
                              static_cast<unsigned>(v.saved_viewport_[3]));
    }
  } restore{*this};

  if (!frame_buffer_->bind(device_, width, height))
    throw Common::Internal_error_exception("Failed to bind pick frame buffer", component);
  restore.bound = true;
  device_->set_viewport(0, 0, frame_buffer_->width(), frame_buffer_->height());
  device_->clear(GA::clear_color, 0, 0, 0, 1, 1, 0);
  device_->set_enable_blending(true);
  // Source plus destination times (1 - source alpha): an opaque fragment replaces the id beneath
  // it, and one that is zero in colour and alpha leaves it readable.
  device_->set_blend_function(GA::one, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);

  runs_->begin_draw(device_);
  restore.drawing = true;
  for (int pass = 0; pass < 2; ++pass) {
    display_->update_transform(anchor, Geometry::Point_2D(width / 2.0, height / 2.0),
                               display_->scale(), display_->rotation(), false);
    // Later runs paint over earlier ones, so where graphics overlap opaquely only the topmost id
    // remains in a pixel.
    for (int i = 0, n = runs_->run_count(); i < n; ++i) {
      const auto reference = runs_->reference_sequence(i);
      const auto set = manager->get_shaders_for(reference->vertex_attributes_format());
      if (!set || !set->ready() || !set->program(shader_type_pick)) {
        if (set && set->note_skipped_())
          Platform::log_print(Platform::log_error, "Ostrel",
                              "Sequence_pick_visitor: no pick program for vertex format %d",
                              reference->vertex_attributes_format());
        // Only this run is left out, so its graphics cannot be hit in this test; the other runs
        // are still drawn.
        continue;
      }
      // The programs only point their sampler at unit 0; the texture must
      // be bound there, or the symbol's transparent parts would pick.
      const auto& mosaic = reference->texture_mosaic();
      const auto texture = mosaic ? mosaic->texture() : nullptr;
      if (texture)
        texture->bind(device_, 0);
      set->activate_program(device_, display_, texture, reference, shader_type_pick);
      runs_->draw_run(device_, i, vertex_count_);
      set->deactivate_program(device_, shader_type_pick);
    }
    ++passes_drawn_;
    if (offset == 0.0)
      break;
    anchor.x -= offset;
  }
  // Reads while the frame buffer is still bound; the guard unbinds it when this function returns.
  pick_ids_();
}

void Sequence_pick_visitor::pick_ids_()
{
  if (!frame_buffer_->read_pixels(device_) || !frame_buffer_->bits())
    throw Common::Internal_error_exception("Failed to read from pick frame buffer", component);
  const unsigned char* pixels = frame_buffer_->bits();
  const int width = static_cast<int>(frame_buffer_->width());
  const int height = static_cast<int>(frame_buffer_->height());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (mask_) {
        // Checked before the pixel is decoded, so an id seen only outside the hit area is not
        // reported.
        const std::uint8_t* m = mask_->getAddr8(x, y);
        if (!m || *m == 0)
          continue;
      }
      const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
      // The lowest byte comes first: 0x34, 0x12, 0x00 gives id 0x1234. The fourth byte of the
      // pixel is ignored.
      const std::uint32_t id = static_cast<std::uint32_t>(p[0]) |
                               static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16;
      // One unsigned comparison rejects both reserved values: 0 wraps round to 0xFFFFFFFF, and
      // 0xFFFFFF becomes 0xFFFFFE, both above the limit. The set lets an id through only the first
      // time it is met.
      if (id - 1u <= 0xFFFFFDu && seen_.insert(id).second)
        results_.emplace_back(id, 0u);
    }
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
