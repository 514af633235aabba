// A GPU hit test over one graphic buffer: the buffer's runs are drawn into
// the pipeline's pick frame buffer, each vertex coloured with its graphic's
// id, in a window of the hit area's size centred on the hit point; the
// pixels read back (optionally through a coverage mask of the hit area)
// give the distinct ids, in the order first met. Ids run from 1 to
// 0xFFFFFE: 0 is the cleared background and 0xFFFFFF is never reported.
//
// It shares the runs the drawing builds (stored under "draw"), so a hit
// test usually builds nothing. One visitor serves one hit test on the
// render thread; it works on its own copy of the display properties.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "geometry/point_2d.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Frame_buffer;
} // namespace HAL

namespace Map_renderer {

class Display_properties;
class Sequence_runs;
class Vector_pipeline;

class Sequence_pick_visitor : public Sequence_visitor {
  struct Private_key {};

public:
  static constexpr const char* draw_runs_name = "draw";

  static std::shared_ptr<Sequence_pick_visitor> create(const std::shared_ptr<HAL::Device>& device,
                                                       const Display_properties& display);
  Sequence_pick_visitor(Private_key, const std::shared_ptr<HAL::Device>& device,
                        const Display_properties& display);
  ~Sequence_pick_visitor() override;

  // `point` in screen pixels from the top left; width and height at least
  // 1. A mask (one byte per pixel, 0 = not part of the hit area) must be
  // width by height: another size throws Invalid_argument_exception.
  void set_pick_parameters(const Geometry::Point_2D& point, int width, int height,
                           std::shared_ptr<SkBitmap> mask);
  const Geometry::Point_2D& pick_point() const { return pick_point_; }

  // (id, 0) per graphic found; swapped out, so a second call is empty.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> take_results();
  // Passes drawn by the last visit (two near the edge of a wrapped world).
  int passes_drawn() const { return passes_drawn_; }

  bool begin(Graphic_buffer& buffer) override;
  bool visit(const std::shared_ptr<Sequence>& sequence) override;
  void end() override;
  std::shared_ptr<Sequence_runs> runs(Graphic_buffer& buffer) override;

private:
  void draw_();
  void pick_ids_();
  static bool run_compatible_(const Sequence& a, const Sequence& b);

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Display_properties> display_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Sequence_runs> runs_;
  std::shared_ptr<HAL::Frame_buffer> frame_buffer_;
  int vertex_count_ = 0;
  bool rebuilding_ = false;
  Geometry::Point_2D pick_point_{0.0, 0.0};
  std::shared_ptr<SkBitmap> mask_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> results_;
  std::unordered_set<std::uint32_t> seen_;
  int saved_viewport_[4] = {0, 0, 0, 0};
  int passes_drawn_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
