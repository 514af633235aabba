// Runs split where the program, the texture or the program's inputs would
// change: layout, mosaic, orientation (mode and angle), nearest sampling,
// halo style and fade group (its alpha is the program's). Invisible
// sequences are left out without splitting a run. Texture binds are
// skipped while consecutive runs share a texture and a sampling mode.
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_shaders.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "hal/texture.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace GA = Graphics_abstraction;

// Returns true only when the walk has to build the runs again; false means there is no run list,
// or the one the buffer gave can be used as it is. In both cases runs_ stays set to what was
// retrieved, so a derived visitor can still draw from it. A list with no runs counts as stale, so
// a buffer with nothing to include is walked again at each begin.
bool Sequence_run_visitor::begin(Graphic_buffer& buffer)
{
  building_ = false;
  runs_ = runs(buffer);
  if (!runs_)
    return false;
  // The runs name blocks of the buffer: a repack or full update since they
  // were built moves them, whatever the walk's own apply did.
  const bool stale = !runs_->is_valid() || runs_->run_count() == 0 ||
                     runs_->built_update_count() != buffer.update_count();
  if (!stale)
    return false;
  runs_->clear();
  // Stamped before the walk: if the buffer's count moves on during it, the next begin finds a
  // difference and builds again.
  runs_->set_built_update_count(buffer.update_count());
  building_ = true;
  return true;
}

// Compares with the open run's reference only and so keeps the visiting order: kinds A, A, B, A
// give three runs, not two.
bool Sequence_run_visitor::visit(const std::shared_ptr<Sequence>& sequence)
{
  if (sequence->vertex_buffer_size() <= 0 || !is_included_in_run_(*sequence))
    return true;
  const auto reference = runs_->current_reference_sequence();
  if (runs_->run_count() > 0 && reference && are_run_compatible_(*reference, *sequence)) {
    runs_->append_to_run(sequence);
  } else {
    runs_->close_run();
    runs_->start_run(sequence);
  }
  return true;
}

// After a begin that kept the old runs, building_ is false and this changes nothing. Otherwise the
// last run, still open from visit, is closed before finalize_runs, and the list is validated last.
void Sequence_run_visitor::end()
{
  if (!building_ || !runs_)
    return;
  runs_->close_run();
  finalize_runs(runs_);
  runs_->validate();
  building_ = false;
}

std::shared_ptr<Sequence_runs> Sequence_run_visitor::runs(Graphic_buffer& buffer)
{
  return buffer.retrieve_sequence_runs(name_);
}

std::shared_ptr<Sequence_draw_visitor>
Sequence_draw_visitor::create(std::shared_ptr<HAL::Device> device,
                              const std::shared_ptr<Display_properties>& display, float margin)
{
  // The visitor works on its own copy because draw_ moves the transform for each copy it draws. A
  // null display is accepted and makes draw_ return early.
  return std::make_shared<Sequence_draw_visitor>(Private_key{}, std::move(device),
                                                 display ? display->copy() : nullptr, margin);
}

Sequence_draw_visitor::Sequence_draw_visitor(Private_key, std::shared_ptr<HAL::Device> device,
                                             std::shared_ptr<Display_properties> display,
                                             float margin)
    : Sequence_run_visitor(draw_runs_name), device_(std::move(device)),
      display_(std::move(display)), margin_(margin)
{
}

Sequence_draw_visitor::~Sequence_draw_visitor() = default;

bool Sequence_draw_visitor::begin(Graphic_buffer& buffer)
{
  // Taken before the base decides whether to rebuild, since draw_ needs both for reused runs too.
  pipeline_ = buffer.pipeline();
  vertex_count_ = buffer.vertex_buffer()
                      ? buffer.vertex_buffer_size() / Sequence_vertex_list::vertex_size_in_bytes
                      : 0;
  return Sequence_run_visitor::begin(buffer);
}

void Sequence_draw_visitor::end()
{
  Sequence_run_visitor::end();
  draw_();
}

bool Sequence_draw_visitor::is_included_in_run_(const Sequence& sequence) const
{
  return sequence.visible();
}

bool Sequence_draw_visitor::are_run_compatible_(const Sequence& a, const Sequence& b) const
{
  // setup_run_ reads the format, mosaic, sampling and halo from the reference alone, so the
  // members of a run have to agree on them.
  return a.vertex_attributes_format() == b.vertex_attributes_format() &&
         a.texture_mosaic() == b.texture_mosaic() && a.orientation_mode() == b.orientation_mode() &&
         a.orientation() == b.orientation() && a.nearest_optimizable() == b.nearest_optimizable() &&
         a.halo() == b.halo() && a.fade_group() == b.fade_group();
}

void Sequence_draw_visitor::finalize_runs(const std::shared_ptr<Sequence_runs>& runs)
{
  runs->finalize_run_construction(device_);
}

void Sequence_draw_visitor::draw_()
{
  const auto& runs = current_runs();
  current_shader_type_ = 0;
  if (!runs || runs->run_count() == 0 || !display_ || !pipeline_)
    return;
  Geometry::Point_2D anchor;
  double offset = 0.0;
  int copies = 1;
  display_->normalized_anchor_and_offset(margin_, anchor, offset, copies);
  const Geometry::Point_2D display_anchor = display_->display_anchor();
  runs->begin_draw(device_);
  // At least one pass is made, even for a count of 0. With anchor.x 0.5, offset 1.0 and 3 copies,
  // the passes lie at 0.5, -0.5 and -1.5.
  for (int copy = 0; copy < std::max(copies, 1); ++copy) {
    display_->update_transform(anchor, display_anchor, display_->scale(), display_->rotation(),
                               false);
    display_->set_view_changed(true);
    for (int j = 0, n = runs->run_count(); j < n; ++j) {
      const auto reference = runs->reference_sequence(j);
      if (!reference)
        continue;
      // The halo pass comes just before the run's normal pass, which is tried even if the halo's
      // setup fails.
      if (reference->halo() && reference->type() != sequence_type_area &&
          setup_run_(reference, shader_type_halo))
        runs->draw_run(device_, j, vertex_count_);
      if (setup_run_(reference, shader_type_normal))
        runs->draw_run(device_, j, vertex_count_);
    }
    // Without an offset the further copies would fall on the first.
    if (offset == 0.0)
      break;
    anchor.x -= offset;
  }
  // Each setup_run_ deactivates the program before it, which leaves the last one to be deactivated
  // here.
  if (current_shaders_ && current_shader_type_ != 0)
    current_shaders_->deactivate_program(device_, current_shader_type_);
  runs->end_draw(device_);
  current_shaders_.reset();
  current_texture_.reset();
  current_shader_type_ = 0;
  // Neither of the modes setup_run_ works out (0 or 1), so it matches no run of the next draw.
  last_sampling_mode_ = 2;
}

// On false the caller must skip the draw: no program is active then, though the texture may
// already have been changed.
bool Sequence_draw_visitor::setup_run_(const std::shared_ptr<Sequence>& sequence, int shader_type)
{
  // 0 needs both the sequence's flag and allow_nearest_sampling; any other case gives 1.
  const int sampling = !sequence->nearest_optimizable() ? 1 : allow_nearest_sampling ? 0 : 1;
  std::shared_ptr<HAL::Texture> texture =
      sequence->texture_mosaic() ? sequence->texture_mosaic()->texture() : nullptr;
  // A run without a texture leaves current_texture_ null, so the next run with one binds it even
  // if it was bound earlier.
  if (!current_texture_ || texture != current_texture_ || sampling != last_sampling_mode_) {
    current_texture_ = texture;
    if (texture) {
      texture->set_sampling_mode(static_cast<GA::Texture_sampling_mode>(sampling));
      texture->bind(device_, 0);
    }
    last_sampling_mode_ = sampling;
  }
  // Done before current_shaders_ is replaced, as the set that activated the program has to
  // deactivate it. The zero keeps a failed setup from leading to a second deactivation.
  if (current_shaders_ && current_shader_type_ != 0) {
    current_shaders_->deactivate_program(device_, current_shader_type_);
    current_shader_type_ = 0;
  }
  const auto& manager = pipeline_->shaders_manager();
  current_shaders_ =
      manager ? manager->get_shaders_for(sequence->vertex_attributes_format()) : nullptr;
  // A set that failed to build would draw with an empty program.
  if (!current_shaders_ || !current_shaders_->ready() || !current_shaders_->program(shader_type)) {
    if (current_shaders_ && current_shaders_->note_skipped_())
      Platform::log_print(Platform::log_error, "Ostrel",
                          "Sequence_draw_visitor: no program for vertex format %d",
                          sequence->vertex_attributes_format());
    return false;
  }
  if (shader_type == shader_type_halo)
    current_shaders_->halo_texture_offset = sequence->halo() ? 0.5f : 0.0f;
  current_shaders_->activate_program(device_, display_, current_texture_, sequence, shader_type);
  current_shader_type_ = shader_type;
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
