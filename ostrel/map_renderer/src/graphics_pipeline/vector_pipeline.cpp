// The vector pipeline's GPU resources and its process-wide drawing settings.
// The settings are read on the render thread while the map and the layers
// write them on theirs: each is one atomic word (the colour packed into
// 32 bits), so a reader sees either the old or the new value, never a mix.
#include "map_renderer/vector_pipeline.h"

#include "graphics_pipeline/download_error_icon.h"
#include "graphics_pipeline/symbol_image_received_handler.h"
#include "graphics_pipeline/low_level_renderer/pick_program.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"
#include "graphics_pipeline/low_level_renderer/vertex_storage.h"

#include "hal/frame_buffer.h"
#include "hal/gl_support.h"
#include "hal/image_argb_32.h"
#include "hal/screen_image_renderer.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/resource_request_manager.h"
#include "map_renderer/symbol.h"
#include "platform/system_log.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Held in pixels, not points. set_selection_size stores only even values of 4 or more, so the
// initial 4 is also the smallest size a reader can see.
std::atomic<int> selection_size_pixels{4};
// r in the low byte, a in the high one.
std::atomic<std::uint32_t> selection_color_word{0xFFFFFF00u};
// Stored and returned as given: neither the setter nor the getter checks the range.
std::atomic<int> text_mode{1};
// Serialises the GPU set-up, preparation and release of every pipeline.
std::mutex gpu_mutex;

void log_error(const char* message)
{
  Platform::log_print(Platform::log_error, "Ostrel", "%s", message);
}
} // namespace

// A failed initialize of the textures manager is only logged, and the caller still gets a
// pipeline. No device is touched here; the GPU work waits for the first prepare.
std::shared_ptr<Vector_pipeline> Vector_pipeline::create()
{
  auto pipeline = std::make_shared<Vector_pipeline>();
  pipeline->textures_manager_ = Textures_manager::create();
  if (!pipeline->textures_manager_->initialize())
    log_error("m_sp_textures_manager->init FAILED");
  pipeline->shaders_manager_ = Shaders_manager::create();
  pipeline->shaders_manager_->initialize();
  return pipeline;
}

// Runs with gpu_mutex already held by prepare and does its work once. gpu_state_ is 0 before the
// first try, 1 after success and 2 after a failure. A failure sticks, so later calls return false
// at once without logging again on every frame, until release_renderer_resources sets the state
// back to 0.
bool Vector_pipeline::init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device)
{
  if (gpu_state_ != 0)
    return gpu_state_ == 1;
  if (!device || !textures_manager_->init_graphics_hardware_resources(device)) {
    log_error("m_sp_textures_manager->init_graphics_hardware_resources FAILED");
    gpu_state_ = 2;
    return false;
  }
  if (!shaders_manager_->init_graphics_hardware_resources(device)) {
    log_error("Shaders_manager::init_graphics_hardware_resources FAILED");
    gpu_state_ = 2;
    return false;
  }
  if (!init_default_outlines_()) {
    log_error("init_default_outlines FAILED");
    gpu_state_ = 2;
    return false;
  }
  // Called for its side effect: the lazy getter creates the frame buffer now, during set-up,
  // rather than on the first pick. The screen image renderer below is created the same way.
  pick_frame_buffer();
  Texture_mosaic::set_non_power_of_two_supported(
      HAL::non_power_of_two_textures_are_supported(device));
  screen_image_renderer();
  gpu_state_ = 1;
  return true;
}

// Must succeed before drawing. The set-up runs on the first call and again after a release; on the
// other calls only the two managers' own prepare steps run. gpu_mutex is process-wide, so two
// pipelines never prepare at the same time.
bool Vector_pipeline::prepare(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(gpu_mutex);
  if (!init_graphics_hardware_resources_(device))
    return false;
  shaders_manager_->prepare(device);
  return textures_manager_->prepare(device);
}

// Drops the GPU objects but keeps both managers, so the same pipeline can be prepared again later.
// The getters recreate what was reset here on their next call.
void Vector_pipeline::release_renderer_resources(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(gpu_mutex);
  {
    // Taken inside gpu_mutex, the same order as in prepare and
    // realloc_graphics_hardware_resources. Code that already holds outline_mutex_ must not go on
    // to take gpu_mutex, or the two orders could deadlock.
    std::lock_guard<std::mutex> outlines(outline_mutex_);
    thin_outline_.reset();
    solid_outline_.reset();
  }
  download_error_icon_.reset();
  pick_frame_buffer_.reset();
  textures_manager_->release_graphics_hardware_resources(device);
  shaders_manager_->release_graphics_hardware_resources(device);
  screen_image_renderer_.reset();
  pick_program_.reset();
  // Lets the next prepare run the whole set-up again, also after an earlier failure.
  gpu_state_ = 0;
  // A paused map gives back the large vertex arrays kept for reuse.
  Vertex_storage::release_kept();
}

// gpu_state_ is left as it was, so this does not make prepare repeat the set-up. Outlines that
// still exist are kept and only missing ones are made, while the error icon is replaced each time.
void Vector_pipeline::realloc_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(gpu_mutex);
  textures_manager_->realloc_graphics_hardware_resources(nullptr);
  init_default_outlines_();
  download_error_icon_ = HAL::Image_ARGB_32::create(std::string(c_image_download_error_icon));
}

// True means that no image in the symbol still waits for a download; a null symbol or one without
// images counts as ready. Composites are walked recursively, so nested ones are covered too.
bool Vector_pipeline::bind_symbol_resources(const std::shared_ptr<Symbol>& symbol,
                                            const std::shared_ptr<Symbol_resource_bind>& binder)
{
  if (!symbol)
    return true;
  if (auto composite = std::dynamic_pointer_cast<Composite_symbol>(symbol)) {
    bool all = true;
    // The recursive call stands to the left of && so that it runs for each member even after one
    // has returned false. With the operands swapped, the first pending image would keep the later
    // ones from being requested.
    for (const auto& member : composite->get_symbols())
      all = bind_symbol_resources(member, binder) && all;
    return all;
  }
  if (auto image = std::dynamic_pointer_cast<Symbol_image>(symbol))
    return bind_symbol_image_(image, binder);
  return true;
}

// Asks the manager for the image and passes a handler for the answer. A resource that is already
// there is set on the image at once, and then the result is true in the same call.
bool Vector_pipeline::bind_symbol_image_(const std::shared_ptr<Symbol_image>& image,
                                         const std::shared_ptr<Symbol_resource_bind>& binder)
{
  if (!image || !image->image_download_required())
    return true;
  const auto manager = resource_request_manager();
  if (!manager) {
    log_error("Vector_pipeline::bind_symbol_image_ no resource request manager");
    return false;
  }
  // shared_from_this needs a pipeline owned by a shared_ptr, which create provides; on a pipeline
  // built on the stack it would throw, and outside the try block below.
  auto handler = Symbol_image_received_handler::create(shared_from_this(), image, binder);
  try {
    const Resource& cached = manager->get_or_request_resource(image->url(), handler);
    if (!cached.m_null)
      image->set_image(handler->convert_to_image(cached), false);
  } catch (const std::exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel", "Vector_pipeline::bind_symbol_image_ %s",
                        e.what());
  }
  // Asked of the image again rather than tracked here, so a cached hit, a pending request and a
  // caught exception all report the image's actual state.
  return !image->image_download_required();
}

bool Vector_pipeline::init_default_outlines_()
{
  std::lock_guard<std::mutex> lock(outline_mutex_);
  return make_default_outlines_();
}

// Expects outline_mutex_ to be held and does not take it: default_outline calls this under its own
// lock, and locking a std::mutex twice on one thread is undefined.
bool Vector_pipeline::make_default_outlines_()
{
  if (!thin_outline_)
    thin_outline_ =
        Simple_line_symbol::create({0, 0, 0, 255}, 1.0f, Simple_line_symbol::Style::null);
  if (!solid_outline_)
    solid_outline_ =
        Simple_line_symbol::create({0, 0, 0, 255}, 1.5f, Simple_line_symbol::Style::solid);
  return thin_outline_ && solid_outline_;
}

bool Vector_pipeline::has_default_outlines() const
{
  std::lock_guard<std::mutex> lock(outline_mutex_);
  return thin_outline_ && solid_outline_;
}

std::shared_ptr<const Simple_line_symbol> Vector_pipeline::default_outline(Default_outline which)
{
  std::lock_guard<std::mutex> lock(outline_mutex_);
  // Makes the outlines on demand, so the call also works before the first prepare and after a
  // release.
  make_default_outlines_();
  return which == Default_outline::thin ? thin_outline_ : solid_outline_;
}

std::shared_ptr<HAL::Screen_image_renderer> Vector_pipeline::screen_image_renderer()
{
  if (!screen_image_renderer_)
    screen_image_renderer_ = HAL::Screen_image_renderer::create();
  return screen_image_renderer_;
}

std::shared_ptr<HAL::Frame_buffer> Vector_pipeline::pick_frame_buffer()
{
  if (!pick_frame_buffer_)
    pick_frame_buffer_ =
        HAL::Frame_buffer::create(HAL::Frame_buffer::native, HAL::Frame_buffer::read_pixel_data,
                                  HAL::Frame_buffer::without_depth_stencil);
  return pick_frame_buffer_;
}

// The device is used only by the call that creates the program; later calls return the kept one
// whatever device they pass, until a release resets it.
std::shared_ptr<Pick_program>
Vector_pipeline::pick_program(const std::shared_ptr<HAL::Device>& device)
{
  if (!pick_program_)
    pick_program_ = Pick_program::create(device);
  return pick_program_;
}

// Converts points to whole pixels and rounds odd counts up to even. Results of 3 pixels or less,
// negative ones included, are ignored and the old size stays. At 2 pixels per point, 1 point gives
// 2 and changes nothing, while 3 points give 6; at 1 pixel per point, 5 points give 5, stored as
// 6.
void Vector_pipeline::set_selection_size(int points)
{
  const float pixels =
      std::trunc(static_cast<float>(points) * (pixels_per_inch() / points_conversion_factor()));
  if (pixels > 3.0f) {
    const int n = static_cast<int>(pixels);
    selection_size_pixels = n + (n & 1);
  }
}

// Converted back from the stored pixels, so it can differ from the points that were set: at 1
// pixel per point, 5 is stored as 6 and read back as 6.
int Vector_pipeline::selection_size()
{
  return static_cast<int>(std::trunc(static_cast<float>(selection_size_pixels.load()) *
                                     (points_conversion_factor() / pixels_per_inch())));
}

int Vector_pipeline::selection_size_in_pixels()
{
  return selection_size_pixels.load();
}

// Each channel is widened to 32 bits before its shift, so an alpha of 128 or more does not reach
// the sign bit of an int. For example {1, 2, 3, 4} packs to 0x04030201.
void Vector_pipeline::set_selection_color(const Cim_rasterizer::Color_RGBA& c)
{
  selection_color_word = static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
                         static_cast<std::uint32_t>(c.b) << 16 |
                         static_cast<std::uint32_t>(c.a) << 24;
}

Cim_rasterizer::Color_RGBA Vector_pipeline::selection_color()
{
  // Loaded once into a local so that all four channels come from the same write; each cast then
  // keeps the low 8 bits.
  const std::uint32_t w = selection_color_word.load();
  return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
}

void Vector_pipeline::set_text_rendering_mode(int mode)
{
  text_mode = mode;
}

// fetch_add returns the value before the addition, so the first id is 1. Threads calling at once
// get different ids.
int Vector_pipeline::next_symbol_id()
{
  static std::atomic<int> next{0};
  return next.fetch_add(1) + 1;
}

int Vector_pipeline::text_rendering_mode()
{
  return text_mode.load();
}

void Vector_pipeline::set_resource_request_manager(
    std::shared_ptr<Resource_request_manager> manager)
{
  resource_request_manager_ = std::move(manager);
}

std::shared_ptr<Resource_request_manager> Vector_pipeline::resource_request_manager() const
{
  return resource_request_manager_;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
