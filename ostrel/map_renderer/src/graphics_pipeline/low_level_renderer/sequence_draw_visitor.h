// Drawing a graphic buffer: the run visitor rebuilds a named run list while
// it walks the buffer, joining consecutive sequences that one program
// activation, one texture and one draw call can take; the draw visitor
// decides which sequences may share a run and then draws every run, halo
// pass first, once per visible world copy. A buffer whose runs are still
// good is drawn from them without visiting its sequences.
//
// Render thread, inside Graphic_buffer::visit_sequences; one visitor per
// frame.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "hal/graphics_abstraction.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Texture;
} // namespace HAL

namespace Map_renderer {

class Display_properties;
class Sequence_shaders;
class Vector_pipeline;

class Sequence_run_visitor : public Sequence_visitor {
public:
  explicit Sequence_run_visitor(std::string name) : name_(std::move(name)) {}

  // Rebuilds the runs when they are invalid, empty or older than the
  // buffer's last full update; otherwise no sequence is visited.
  bool begin(Graphic_buffer& buffer) override;
  bool visit(const std::shared_ptr<Sequence>& sequence) override;
  void end() override;
  std::shared_ptr<Sequence_runs> runs(Graphic_buffer& buffer) override;

  bool building() const { return building_; }

protected:
  virtual bool is_included_in_run_(const Sequence& sequence) const = 0;
  virtual bool are_run_compatible_(const Sequence& reference, const Sequence& sequence) const = 0;
  virtual void finalize_runs(const std::shared_ptr<Sequence_runs>& runs) = 0;

  const std::shared_ptr<Sequence_runs>& current_runs() const { return runs_; }

private:
  std::string name_;
  std::shared_ptr<Sequence_runs> runs_;
  bool building_ = false;
};

class Sequence_draw_visitor : public Sequence_run_visitor {
protected:
  struct Private_key {};

public:
  static constexpr const char* draw_runs_name = "draw";

  // Draws with a copy of `display`; `margin` widens the visible extent, in
  // pixels, when the world copies to draw are counted.
  static std::shared_ptr<Sequence_draw_visitor>
  create(std::shared_ptr<HAL::Device> device, const std::shared_ptr<Display_properties>& display,
         float margin);
  Sequence_draw_visitor(Private_key, std::shared_ptr<HAL::Device> device,
                        std::shared_ptr<Display_properties> display, float margin);
  ~Sequence_draw_visitor() override;

  bool begin(Graphic_buffer& buffer) override;
  void end() override;

  // Nearest sampling for nearest-optimizable sequences.
  int allow_nearest_sampling = 0;

protected:
  bool is_included_in_run_(const Sequence& sequence) const override;
  bool are_run_compatible_(const Sequence& reference, const Sequence& sequence) const override;
  void finalize_runs(const std::shared_ptr<Sequence_runs>& runs) override;
  virtual void draw_();

private:
  // False when the run has no usable program (it is then not drawn).
  bool setup_run_(const std::shared_ptr<Sequence>& sequence, int shader_type);

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Display_properties> display_;
  float margin_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Sequence_shaders> current_shaders_;
  int current_shader_type_ = 0;
  std::shared_ptr<HAL::Texture> current_texture_;
  int vertex_count_ = 0;
  int last_sampling_mode_ = 2;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
