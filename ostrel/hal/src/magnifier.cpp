// The magnifier's settings under its mutex, the lazy set-up of its GPU
// objects and the draw: which area is copied, where the glass goes.
#include "hal/magnifier.h"

#include "assign_if_changed.h"
#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/image_argb_32.h"
#include "hal/magnifier_ogl.h"
#include "hal/offscreen_buffer.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "quad_drawing.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// (x, y, u, v, p, q) per vertex, strip order upper-left, lower-left,
// upper-right, lower-right; (u, v) address the copy, (p, q) mask and frame.
constexpr std::array<float, 24> initial_vertices = {-1, 1, 0, 1, 0, 1, -1, -1, 0, 0, 0, 0,
                                                    1,  1, 1, 1, 1, 1, 1,  -1, 1, 0, 1, 0};

} // namespace

// Copies a small area of the frame buffer into a texture and draws it enlarged to the size of a
// frame image, together with mask and frame textures. Setters and draw share one mutex, so
// settings may change on another thread while drawing goes on. Changing the factor or the images
// only lowers the initialised flag; GPU objects are built in the next draw that needs them. Within
// a draw the frame buffer is read before the glass is drawn over it.
Texture_desc magnifier_texture_desc(int width, int height)
{
  return make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_static, true, false, width, height);
}

std::shared_ptr<Magnifier> Magnifier::create()
{
  return std::make_shared<Magnifier_ogl>();
}

Magnifier::Magnifier() : id_(Id_generator<Magnifier>::next_id()) {}

void Magnifier::print(std::ostream& out) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  out << "Magnifier " << id_ << '\n';
  print_held(out, copy_texture_);
  print_held(out, mask_texture_);
  print_held(out, frame_texture_);
  print_held(out, layout_);
  print_held(out, vertex_buffer_);
  print_held(out, program_);
  out << std::flush;
}

// Makes no GPU calls: it keeps the images and their size and leaves the building of textures to
// draw. When it refuses its arguments, the earlier settings stay in place.
bool Magnifier::initialize(float factor, const std::shared_ptr<Image_ARGB_32>& mask,
                           const std::shared_ptr<Image_ARGB_32>& frame)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // The mask cuts the frame's area: the two must cover the same pixels.
  if (factor == 0 || !mask || !frame || mask->width() != frame->width() ||
      mask->height() != frame->height())
    return false;
  factor_ = factor;
  mask_image_ = mask;
  frame_image_ = frame;
  frame_width_ = float(frame->width());
  frame_height_ = float(frame->height());
  initialized_ = false;
  return true;
}

void Magnifier::set_visible(bool visible)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(visible_, visible, changed_);
}

void Magnifier::set_factor(float factor)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (factor_ == factor)
    return;
  assign_if_changed(factor_, factor, changed_);
  // The factor decides how large the copied area is, and with it the size of the copy texture, so
  // the GPU objects have to be built anew.
  initialized_ = false;
}

void Magnifier::set_offset_x(float offset)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(offset_x_, offset, changed_);
}

void Magnifier::set_offset_y(float offset)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(offset_y_, offset, changed_);
}

void Magnifier::set_position(float x, float y)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (x == position_x_ && y == position_y_)
    return;
  position_x_ = x;
  position_y_ = y;
  changed_ = true;
}

bool Magnifier::changed() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return changed_;
}

std::shared_ptr<Texture> Magnifier::copy_texture() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return copy_texture_;
}

// The mask and frame images and all settings are kept, so a later draw can rebuild everything from
// them.
void Magnifier::release_graphics_hardware_resources()
{
  // The host thread's setters write the initialised flag too.
  std::lock_guard<std::mutex> lock(mutex_);
  copy_texture_.reset();
  mask_texture_.reset();
  frame_texture_.reset();
  layout_.reset();
  vertex_buffer_.reset();
  program_.reset();
  initialized_ = false;
}

void Magnifier::read_(const Device_ptr& device, int x, int y, int width, int height)
{
  copy_from_frame_buffer(device, x, y, width, height, copy_texture_);
}

// Called from draw with the mutex held. The copy texture's sides are rounded up to powers of two:
// a frame 200 pixels wide at factor 2 gives an area of 100 and a texture width of 128. On failure
// some members may already be set, but draw keeps initialized_ false and runs all of this again
// next time.
bool Magnifier::init_(const Device_ptr& device, float area_width, float area_height)
{
  if (!initialize_texture(device, int(power_of_two_at_least(int(area_width))),
                          int(power_of_two_at_least(int(area_height)))))
    return false;
  mask_texture_ =
      Texture::create(device, mask_image_->sk_bitmap(),
                      magnifier_texture_desc(mask_image_->width(), mask_image_->height()));
  frame_texture_ =
      Texture::create(device, frame_image_->sk_bitmap(),
                      magnifier_texture_desc(frame_image_->width(), frame_image_->height()));
  auto program = initialize_shader(device, "magnifier");
  if (!program)
    return false;
  // Four vertices of six floats make 96 bytes; each takes 24, with its three coordinate pairs at
  // offsets 0, 8 and 16.
  auto vertex_buffer = Vertex_buffer::create(device, 96, Vertex_buffer::dynamic_write_only);
  layout_ = Vertex_attributes::create(
      device,
      {{Vertex_attributes::position, 0, 2, "a_coord", 0},
       {Vertex_attributes::texture_coordinate_0, 0, 2, "a_texCoord", 8},
       {Vertex_attributes::texture_coordinate_1, 0, 2, "a_overley_texCoord", 16}},
      {{0, 24}});
  if (!layout_ || !layout_->initialize(device, program))
    return false;
  vertex_buffer->unbind(device);
  vertices_ = initial_vertices;
  if (!initialize_uniforms(program))
    return false;
  program_ = program;
  vertex_buffer_ = vertex_buffer;
  return true;
}

void Magnifier::draw(const Device_ptr& device, int target_width, int target_height)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared ahead of the early returns, so a change counts as handled even if it leaves nothing to
  // draw, as when the magnifier has just been hidden.
  changed_ = false;
  if (factor_ <= 0 || !visible_ || !mask_image_ || !frame_image_)
    return;
  // The glass has the frame's size on screen, so the area it shows is smaller by the factor: 200
  // pixels of frame at factor 2 show 100 pixels of the target.
  const float area_width = frame_width_ / factor_;
  const float area_height = frame_height_ / factor_;
  // Below one pixel there is nothing to enlarge (and no texture to copy into).
  if (area_width < 1 || area_height < 1 || target_width <= 0 || target_height <= 0)
    return;
  if (!initialized_)
    initialized_ = init_(device, area_width, area_height);
  if (!initialized_ || !copy_texture_ || !mask_texture_ || !frame_texture_ || !program_)
    return;

  const float W = float(target_width), H = float(target_height);
  // Holds the centre far enough from both edges for the area to fit. With size 800 and half 50, a
  // centre of 10 becomes 50, and 750 or more becomes 749, one pixel short of the upper limit.
  auto keep_inside = [](float centre, float half, float size) {
    if (centre < half)
      centre = half;
    if (centre >= size - half)
      centre = size - half - 1;
    return centre;
  };
  const float cx = keep_inside(position_x_, area_width / 2, W);
  // The position counts y from the top, while the frame buffer counts from the bottom: y = 100 in
  // a target 600 high becomes 500.
  const float cy = keep_inside(H - position_y_, area_height / 2, H);

  // Start and length of the copy along one axis. An area larger than the
  // target would start below 0 (undefined pixels): the whole target is
  // copied instead, and a part reaching past the target is cut off.
  auto span = [](float centre, float area, int size) -> std::pair<int, int> {
    if (area >= float(size))
      return {0, size};
    // With centre 749, area 100 and size 800 the copy starts at 699 and ends at 799, a length of
    // 100. A fractional area is rounded up before the end is cut to the target.
    const int start = int(centre - area / 2);
    const int end = std::min(start + int(std::ceil(area)), size);
    return {std::max(start, 0), end - std::max(start, 0)};
  };
  const auto [x, width] = span(cx, area_width, target_width);
  const auto [y, height] = span(cy, area_height, target_height);
  if (width <= 0 || height <= 0)
    return;
  // Has to come before the strip is drawn, or the copy would contain the glass itself.
  read_(device, x, y, width, height);

  // The offset moves the glass away from the copied area, and its y counts downwards like the
  // position, hence the minus. The glass is not held inside the target; only the centre of the
  // copied area is.
  const float gx = cx + offset_x_, gy = cy - offset_y_;
  // Pixels become clip coordinates from -1 to 1: in a target 800 wide, a left edge at pixel 100
  // gives 100 / 800 * 2 - 1 = -0.75.
  const float left = (gx - frame_width_ / 2) / W * 2 - 1,
              right = (gx + frame_width_ / 2) / W * 2 - 1;
  const float bottom = (gy - frame_height_ / 2) / H * 2 - 1,
              top = (gy + frame_height_ / 2) / H * 2 - 1;
  // Starting from the constant table keeps the texture coordinates; only x and y of each six-float
  // vertex, at indices 0, 6, 12 and 18, are replaced, in the table's strip order.
  vertices_ = initial_vertices;
  vertices_[0] = left, vertices_[1] = top;
  vertices_[6] = left, vertices_[7] = bottom;
  vertices_[12] = right, vertices_[13] = top;
  vertices_[18] = right, vertices_[19] = bottom;

  device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  program_->activate(device);
  vertex_buffer_->bind(device, 24, 0);
  vertex_buffer_->set_data(device, vertices_.data(), 0, int(sizeof(float) * vertices_.size()), true,
                           false);
  layout_->enable_attributes(device, nullptr);
  // The unit numbers 0, 1 and 2 must agree with those given to set_texture below, or a sampler
  // would read another one's texture.
  copy_texture_->bind(device, 0);
  mask_texture_->bind(device, 1);
  frame_texture_->bind(device, 2);
  program_->set_texture(device, GA::fragment_shader, texture_location_, copy_texture_, 0);
  program_->set_texture(device, GA::fragment_shader, mask_location_, mask_texture_, 1);
  program_->set_texture(device, GA::fragment_shader, frame_location_, frame_texture_, 2);
  draw_strip_of_four(*device);
  layout_->disable_attributes(device);
  vertex_buffer_->unbind(device);
}

} // namespace HAL
} // namespace Wexo_ostrel
