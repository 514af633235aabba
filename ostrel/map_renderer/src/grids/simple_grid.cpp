// The background grid's levels, cell texture and quad. A level keeps the
// power of two its resolution falls in; a zoom across one adds a level that
// fades in by an eighth a frame while older ones fade out, and a level more
// than a power of two away from the view goes at once. The texture holds
// premultiplied colour, which the fragment stage turns back into straight
// colour for source-alpha blending.
#include "map_renderer/grids/simple_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/bits.h"
#include "hal/device.h"
#include "hal/gl_support.h"
#include "hal/graphics_abstraction.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "map_renderer/display_properties.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_paint.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace GA = Graphics_abstraction;
using Geometry::Point_2D;

namespace {

// Draws a background grid as one textured quad per level. A setter redraws the cell bitmap and
// marks the grid dirty, prepare puts a new level at the front of levels_ when the resolution
// reaches another level value, and draw uploads the bitmap, steps the alphas, drops finished
// levels and draws the others. prepare comes before draw, which shows nothing while levels_ is
// empty. Public methods that touch this state take mutex_; the functions ending in locked_ expect
// it held already.
constexpr double min_level = 9.313225746154785e-10; // 2^-30
constexpr double max_level = 1073741824.0;          // 2^30
constexpr double same_resolution = 2.220446049250313e-16;
// An eighth is exact in binary, so eight steps land on 1 or 0 without a remainder.
constexpr float fade_step = 0.125f;

const char* const grid_vertex_source = R"(precision highp float;
attribute highp vec2 a_mapCoord;
attribute highp vec2 a_texCoord;
uniform highp mat4 u_matrix;
varying highp vec2 v_texCoord;
void main() {
  gl_Position = u_matrix * vec4(a_mapCoord, 0.0, 1.0);
  v_texCoord = a_texCoord;
}
)";

// Dividing by alpha undoes the premultiplication: red 0.5 at alpha 0.5 becomes 1.0 at 0.5, and
// u_alpha then scales the alpha alone. The lower clamp of 1/256 keeps the division finite for
// clear texels and lies below the smallest non-zero 8-bit alpha, 1/255.
const char* const grid_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D u_texture;
uniform lowp float u_alpha;
varying highp vec2 v_texCoord;
void main() {
  vec4 color = texture2D(u_texture, v_texCoord);
  float k = 1.0 / clamp(color.a, 0.00390625, 1.0);
  color = vec4(color.rgb * k, color.a);
  gl_FragColor = color * vec4(1.0, 1.0, 1.0, u_alpha);
}
)";

// The smallest power of two not below v (v >= 1).
double power_of_two_at_least(double v)
{
  // The clamp comes before the cast, which would be undefined beyond the int range.
  const auto n = static_cast<std::int32_t>(std::min(v, max_level));
  if (n <= 1)
    return 1.0;
  // For n = 5 the highest bit is 2, so p is 4 and 8 is returned; for n = 4, p equals n and stays.
  const std::int32_t p = std::int32_t(1) << Common::highest_bit(n);
  return p < n ? 2.0 * p : double(p);
}

} // namespace

double Simple_grid::Level::calc_level_value(double x)
{
  // Written as a negation so that NaN ends here too.
  if (!(x > min_level))
    return min_level;
  if (x >= max_level)
    return max_level;
  if (x >= 1.0)
    return power_of_two_at_least(std::ceil(x));
  // Works on the reciprocal: 0.3 gives 3.33, rounded up to 4 and halved to 2, so the level is 1/2.
  const double n = std::ceil(1.0 / x);
  return 1.0 / power_of_two_at_least(std::floor(n / 2));
}

// One cell of the grid with its border, as a bitmap until uploaded.
class Simple_grid::Grid_texture {
public:
  // Null for a cell of one pixel or less, or when the bitmap cannot be had.
  static std::shared_ptr<Grid_texture> create(float cell, float line,
                                              const Cim_rasterizer::Color_RGBA& color)
  {
    if (!(cell > 1.0f))
      return nullptr;
    // A cell of 20 pixels gets a side of 32; OpenGL ES 2 needs power-of-two sides for repeat
    // wrapping.
    const int side = int(power_of_two_at_least(std::ceil(double(cell))));
    auto bitmap = std::make_shared<SkBitmap>();
    bitmap->setConfig(SkBitmap::kARGB_8888_Config, side, side);
    if (!bitmap->allocPixels())
      return nullptr;
    bitmap->eraseColor(0);
    if (color.a != 0 && line > 0) {
      SkCanvas canvas(*bitmap);
      SkPaint paint;
      paint.setAntiAlias(true);
      paint.setStyle(SkPaint::kStroke_Style);
      // The width is scaled with the cell: 2 pixels in a cell of 20 become 3.2 texels of 32, and
      // shrink back to 2 when drawn.
      paint.setStrokeWidth(float(side) * line / cell);
      paint.setColor(SkColor(std::uint32_t(color.a) << 24 | std::uint32_t(color.r) << 16 |
                             std::uint32_t(color.g) << 8 | std::uint32_t(color.b)));
      // The stroke is centred on the bitmap's edge, so half of it is cut off; the neighbouring
      // repeat supplies the other half.
      canvas.drawRect(SkRect::MakeLTRB(0, 0, float(side), float(side)), paint);
    }
    auto texture = std::make_shared<Grid_texture>();
    texture->bitmap_ = std::move(bitmap);
    return texture;
  }

  // Uploaded on the first call; the bitmap goes once the texture is made.
  const std::shared_ptr<HAL::Texture>& get_texture(const std::shared_ptr<HAL::Device>& device)
  {
    // bitmap_ survives a failed creation, so the next call tries again.
    if (!texture_ && bitmap_) {
      HAL::Texture_desc desc;
      desc.texture_type = HAL::Texture_desc::texture_2d;
      desc.pixel_format = GA::b8g8r8a8;
      desc.usage = HAL::Texture_desc::usage_static;
      desc.wrap_mode = GA::Texture_wrap_mode::repeat;
      desc.mipmap_mode = GA::Texture_mipmap_mode::none;
      desc.sampling_mode = GA::Texture_sampling_mode::linear;
      desc.flip_vertically = false;
      desc.render_target = false;
      desc.width = bitmap_->width();
      desc.height = bitmap_->height();
      desc.mip_levels = 0;
      desc.count = 1;
      texture_ = HAL::Texture::create(device, bitmap_, desc);
      if (texture_)
        bitmap_.reset();
    }
    return texture_;
  }

  const std::shared_ptr<SkBitmap>& bitmap() const { return bitmap_; }

private:
  std::shared_ptr<SkBitmap> bitmap_;
  std::shared_ptr<HAL::Texture> texture_;
};

// The program that draws a level's quad, with its vertex buffer.
class Simple_grid::Grid_shader_program {
public:
  static std::shared_ptr<Grid_shader_program> create(const std::shared_ptr<HAL::Device>& device)
  {
    // Without GLSL only assembly programs would do, which this build's
    // contexts do not run; the Direct3D back ends bring their own.
    if (!HAL::is_glsl_supported())
      return nullptr;
    auto made = std::make_shared<Grid_shader_program>();
    if (!made->init_(device))
      return nullptr;
    return made;
  }

  void begin(const std::shared_ptr<HAL::Device>& device, const float matrix[16],
             const std::shared_ptr<HAL::Texture>& texture)
  {
    program_->activate(device);
    program_->set_uniform_matrix4f(device, GA::vertex_shader, matrix_location_,
                                   *reinterpret_cast<const float(*)[16]>(matrix));
    texture->bind(device, 0);
    program_->set_texture(device, GA::fragment_shader, texture_location_, texture, 0);
    vertex_buffer_->bind(device, 16, 0);
    attributes_->enable_attributes(device, nullptr);
  }
  void draw_quad(const std::shared_ptr<HAL::Device>& device, const float vertices[16], float alpha)
  {
    // 64 bytes are four vertices of four floats. Each quad overwrites the last, so the draw call
    // has to follow before the next set_data.
    vertex_buffer_->set_data(device, vertices, 0, 64, true, false);
    program_->set_uniform_vector1f(device, GA::fragment_shader, alpha_location_, 1, &alpha);
    int first = 0, count = 4;
    device->multi_draw_arrays(GA::triangle_strip, &first, &count, 1);
  }
  void end(const std::shared_ptr<HAL::Device>& device) { attributes_->disable_attributes(device); }

private:
  bool init_(const std::shared_ptr<HAL::Device>& device)
  {
    program_ = HAL::Shader_program::create(device, grid_vertex_source, grid_fragment_source,
                                           "simple_grid");
    if (!program_)
      return false;
    vertex_buffer_ = HAL::Vertex_buffer::create(device, 64, HAL::Vertex_buffer::dynamic_write_only);
    if (!vertex_buffer_)
      return false;
    // Two floats of position at byte 0 and two of texture coordinate at byte 8, 16 bytes a vertex;
    // draw fills its array in this order.
    attributes_ = HAL::Vertex_attributes::create(
        device,
        {{HAL::Vertex_attributes::position, 0, 2, "a_mapCoord", 0},
         {HAL::Vertex_attributes::texture_coordinate_0, 0, 2, "a_texCoord", 8}},
        {{0, 16}});
    if (!attributes_ || !attributes_->initialize(device, program_))
      return false;
    matrix_location_ = program_->get_uniform_parameter_location(GA::vertex_shader, "u_matrix");
    texture_location_ = program_->get_uniform_parameter_location(GA::fragment_shader, "u_texture");
    alpha_location_ = program_->get_uniform_parameter_location(GA::fragment_shader, "u_alpha");
    // -1 marks a uniform not found, so renaming one in the GLSL text without the string here makes
    // creation fail.
    return matrix_location_ != -1 && texture_location_ != -1 && alpha_location_ != -1;
  }

  std::shared_ptr<HAL::Shader_program> program_;
  std::shared_ptr<HAL::Vertex_buffer> vertex_buffer_;
  std::shared_ptr<HAL::Vertex_attributes> attributes_;
  int matrix_location_ = -1, texture_location_ = -1, alpha_location_ = -1;
};

Simple_grid::Simple_grid() = default;
Simple_grid::~Simple_grid() = default;

void Simple_grid::rebuild_texture_locked_()
{
  // The setters have no device at hand, so the old texture is parked until draw or
  // release_graphics_hardware_resources clears the list.
  if (texture_)
    retired_.push_back(std::move(texture_));
  dirty_ = true;
  texture_ = Grid_texture::create(grid_size_, line_size_, color_);
}

void Simple_grid::set_color(const Cim_rasterizer::Color_RGBA& color)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (color == color_)
    return;
  color_ = color;
  rebuild_texture_locked_();
}

void Simple_grid::set_grid_size(float size)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (size == grid_size_)
    return;
  grid_size_ = size;
  rebuild_texture_locked_();
}

void Simple_grid::set_line_size(float size)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (size == line_size_)
    return;
  line_size_ = size;
  rebuild_texture_locked_();
}

Cim_rasterizer::Color_RGBA Simple_grid::color() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return color_;
}

float Simple_grid::grid_size() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return grid_size_;
}

float Simple_grid::line_size() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return line_size_;
}

bool Simple_grid::fading() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return fading_;
}

std::vector<Simple_grid::Level> Simple_grid::levels() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Level> out;
  for (const auto& level : levels_)
    out.push_back(*level);
  return out;
}

bool Simple_grid::prepare(const std::shared_ptr<Display_properties>& d)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!levels_.empty() && !dirty_ && !fading_ && !d->view_changed())
    return false;
  const double upp = d->units_per_pixel();
  // Leaves before dirty_ is cleared, so the next call looks again; NaN is refused too.
  if (!(upp > 0))
    return false;
  dirty_ = false;
  // A grid without visible lines (transparent, or no line width) would
  // only fade an empty texture in and out, asking for frames that show
  // nothing new.
  if (!(grid_size_ > 1.0f) || color_.a == 0 || !(line_size_ > 0.0f)) {
    levels_.clear();
    return false;
  }
  const double value = Level::calc_level_value(upp);
  if (!levels_.empty()) {
    Level& newest = *levels_.front();
    if (std::fabs(newest.units_per_pixel - upp) <= same_resolution)
      return false;
    // Still the same power of two: the level takes the new resolution and keeps its alpha, so no
    // fade starts.
    if (newest.level_value == value) {
      newest.units_per_pixel = upp;
      return false;
    }
  }
  // draw takes the front entry as the newest. Going from 3 to 5 units per pixel moves the value
  // from 4 to 8, and the new level starts invisible.
  levels_.insert(levels_.begin(), std::make_shared<Level>(Level{upp, value, 0.0f}));
  return true;
}

bool Simple_grid::init_locked_(const std::shared_ptr<HAL::Device>& device)
{
  if (!program_) {
    program_ = Grid_shader_program::create(device);
    if (!program_)
      return false;
  }
  if (!texture_)
    texture_ = Grid_texture::create(grid_size_, line_size_, color_);
  return texture_ != nullptr;
}

bool Simple_grid::init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(mutex_);
  return init_locked_(device);
}

void Simple_grid::release_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // levels_ stays, so a later draw can rebuild program and texture and go on.
  retired_.clear();
  texture_.reset();
  program_.reset();
}

void Simple_grid::draw(const std::shared_ptr<HAL::Device>& device,
                       const std::shared_ptr<Display_properties>& d)
{
  std::lock_guard<std::mutex> lock(mutex_);
  retired_.clear();
  if (!(grid_size_ > 1.0f) || levels_.empty()) {
    // Without this, a grid emptied during a fade would go on reporting one.
    fading_ = false;
    return;
  }
  if (!init_locked_(device))
    return;
  const auto& texture = texture_->get_texture(device);
  if (!texture)
    return;
  float matrix[16];
  d->query_model_view_proj_mat(matrix);
  Point_2D min, max;
  d->query_north_aligned_visible_bounds(min, max);
  program_->begin(device, matrix, texture);
  // The colour is weighted by source alpha, but alpha itself enters with factor one; weighting it
  // too would square it.
  device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  const double current = Level::calc_level_value(d->units_per_pixel());
  const Point_2D origin = d->world_origin();
  const double f = grid_size_;
  bool fading = false;
  for (auto it = levels_.begin(); it != levels_.end();) {
    Level& level = **it;
    if (it == levels_.begin()) {
      level.alpha = std::min(1.0f, level.alpha + fade_step);
      fading = fading || level.alpha < 1.0f;
    } else {
      if (level.alpha > 0.0f)
        level.alpha = std::max(0.0f, level.alpha - fade_step);
      // At a current value of 8, levels 4 to 16 may finish fading; 2 or 32 goes at once.
      const bool near = level.level_value >= 0.5 * current && level.level_value <= 2 * current;
      if (!(level.alpha > 0.0f) || !near) {
        // The erased entry may be gone with its last pointer, so level is not used after this.
        it = levels_.erase(it);
        continue;
      }
      fading = true;
    }
    const double e = level.level_value;
    // Cell side in map units: 20 pixels at level value 4 make 80.
    const double h = f * e;
    // Whole cells over the view, clamped so that far views stay finite.
    const auto cells = [](double v) { return std::min(std::max(v, -1e9), 1e9); };
    // With min.x 100, max.x 1000 and h 80 this gives cells 1 to 13, map 80 to 1040. Taking one
    // pixel off the maximum avoids a further column for a sliver no wider than that.
    const double g = cells(std::floor(min.x / h)), i = cells(std::ceil((max.x / e - 1) / f));
    const double m = cells(std::floor((min.y / e - 1) / f)), k = cells(std::ceil(max.y / h));
    // The origin is subtracted in double: a float near 20 million steps by 2, so narrowing first
    // would shift the lines.
    const float x0 = float(g * h - origin.x), x1 = float(i * h - origin.x);
    const float y0 = float(m * h - origin.y), y1 = float(k * h - origin.y);
    // One texture repeat per cell; quad corners lie on multiples of h, so the lines stay put on
    // the map as the view pans.
    const float rows = float(k - m), columns = float(i - g);
    const float vertices[16] = {x0, y0, 0,       rows, x0, y1, 0,       0,
                                x1, y0, columns, rows, x1, y1, columns, 0};
    program_->draw_quad(device, vertices, level.alpha);
    ++it;
  }
  program_->end(device);
  fading_ = fading;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
