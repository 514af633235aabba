// The GPU vector pipeline shared by a map's graphics and labels, as the map
// drives it: made with the map, prepared at every frame, its GPU resources
// released on pause and made again on resume. It owns what the graphic
// buffers' visitors borrow on the render thread (the hit-test target and
// program, the screen image renderer). The selection colour and size
// (device pixels, even, at least 4) and the text rendering mode are
// process-wide, written by the map and the layers and read while drawing on
// the render thread, so they are atomics.
#pragma once

#include "cim_rasterizer/color_rgba.h"

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Frame_buffer;
class Image_ARGB_32;
class Screen_image_renderer;
} // namespace HAL
namespace Map_renderer {

class Pick_program;
class Resource_request_manager;
class Shaders_manager;
class Simple_line_symbol;
class Textures_manager;
class Symbol;
class Symbol_image;
class Symbol_resource_bind;

class Vector_pipeline : public std::enable_shared_from_this<Vector_pipeline> {
public:
  // Null on failure.
  static std::shared_ptr<Vector_pipeline> create();

  // Sets the GPU side up at the first call (render thread); a set-up that
  // failed is not tried again until release_renderer_resources. False when
  // the GPU side is not ready.
  bool prepare(const std::shared_ptr<HAL::Device>& device);
  void release_renderer_resources(const std::shared_ptr<HAL::Device>& device);
  void realloc_graphics_hardware_resources();
  // 0 not set up, 1 ready, 2 set-up failed.
  int gpu_state() const { return gpu_state_; }

  // The glyph, marker and pattern textures; made with the pipeline.
  const std::shared_ptr<Textures_manager>& textures_manager() const { return textures_manager_; }
  // One shader set per vertex layout; made with the pipeline.
  const std::shared_ptr<Shaders_manager>& shaders_manager() const { return shaders_manager_; }
  // Shown for a symbol picture that failed to download; present from a
  // reallocation until the next release.
  const std::shared_ptr<HAL::Image_ARGB_32>& download_error_icon() const
  {
    return download_error_icon_;
  }

  // In points; stored in device pixels only when that gives more than 3.
  static void set_selection_size(int points);
  static int selection_size();
  // Device pixels, as the shaders use it.
  static int selection_size_in_pixels();
  // Opaque cyan until set.
  static void set_selection_color(const Cim_rasterizer::Color_RGBA& color);
  static Cim_rasterizer::Color_RGBA selection_color();
  // 1 until set; the text sequences give the values their meaning.
  static void set_text_rendering_mode(int mode);
  // Numbers every rasterized layered-symbol marker glyph, process-wide.
  static int next_symbol_id();
  static int text_rendering_mode();

  void set_resource_request_manager(std::shared_ptr<Resource_request_manager> manager);
  std::shared_ptr<Resource_request_manager> resource_request_manager() const;
  // Asks for every picture of the symbol (and of a composite's members, all
  // of them even after one is pending) that still has to be downloaded;
  // the binder receives each picture, or the download-error icon, when its
  // request completes. A picture already cached is set on its symbol at
  // once. False while any picture is still being fetched (also when there
  // is no resource request manager to fetch it); true for symbols without
  // pictures.
  bool bind_symbol_resources(const std::shared_ptr<Symbol>& symbol,
                             const std::shared_ptr<Symbol_resource_bind>& binder);

  // The two outlines the pipeline keeps for fills: thin (black, 1 point,
  // null style: it shows only as a selection halo) and solid (black, 1.5
  // points), the one drawn round fills that have no visible outline of
  // their own when connectors are asked for (selected graphics, collapsed
  // polygons). Made on first use or by the GPU set-up, dropped with the GPU
  // resources and made again on the next use; never changed once made.
  enum class Default_outline { thin, solid };
  std::shared_ptr<const Simple_line_symbol>
  default_outline(Default_outline which = Default_outline::solid);
  // Whether both default outlines are held now (for tests).
  bool has_default_outlines() const;
  // Draws screen-space images (overlays); made on first use, render thread.
  std::shared_ptr<HAL::Screen_image_renderer> screen_image_renderer();
  // The offscreen target and the program of GPU hit tests; made on first
  // use and dropped with the other GPU resources, render thread. The
  // program is null when it cannot be built.
  std::shared_ptr<HAL::Frame_buffer> pick_frame_buffer();
  std::shared_ptr<Pick_program> pick_program(const std::shared_ptr<HAL::Device>& device);

private:
  bool init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device);
  bool bind_symbol_image_(const std::shared_ptr<Symbol_image>& image,
                          const std::shared_ptr<Symbol_resource_bind>& binder);
  // Makes the missing default outlines; true when both exist.
  bool init_default_outlines_();
  bool make_default_outlines_(); // outline mutex held

  std::shared_ptr<Textures_manager> textures_manager_;
  std::shared_ptr<Shaders_manager> shaders_manager_;
  int gpu_state_ = 0;
  std::shared_ptr<HAL::Image_ARGB_32> download_error_icon_;
  std::shared_ptr<Resource_request_manager> resource_request_manager_;
  std::shared_ptr<HAL::Screen_image_renderer> screen_image_renderer_;
  std::shared_ptr<HAL::Frame_buffer> pick_frame_buffer_;
  std::shared_ptr<Pick_program> pick_program_;
  // Builders on worker threads read the outlines while the render thread
  // drops or remakes them.
  mutable std::mutex outline_mutex_;
  std::shared_ptr<const Simple_line_symbol> thin_outline_;
  std::shared_ptr<const Simple_line_symbol> solid_outline_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
