// The image drawable: its chunk containers, the map binding and the draw.
// Pixel copies happen before the mutex is taken where the container is not
// shared yet (set_image); GPU objects only ever leave through the map.
#include "map_renderer/image_drawable.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/exception.h"
#include "hal/device.h"
#include "hal/offscreen_buffer.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"
#include "hal/texture_ogl.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace GA = Graphics_abstraction;
using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

// Keeps an image as a grid of square chunks and draws them as textured quads. set_image swaps in a
// whole image at once; the other path is initialize_image_container_, which prepares a container
// and carries over chunks that still fit, followed by merge_image_ calls that fill it. A change of
// resolution moves the old container to previous_, which is drawn beneath current_. Bitmaps become
// textures in draw_, when a chunk first comes into view. mutex_ guards the containers, the shader
// program and the counted binding to the map.
constexpr int component = 11;
constexpr double epsilon = 2.220446049250313e-16; // 2^-52
// Start value of a container, so that one into which nothing was stored does not pass for
// complete, which is 0.
constexpr std::int32_t all_missing = std::numeric_limits<std::int32_t>::max();

// Values at 0 are equal to 0 too: a relative tolerance alone would make an
// envelope on an axis differ from itself.
bool equal(double stored, double value)
{
  // The tolerance is about one step of a double: with 1.5 stored, the next double, 2^-52 higher,
  // still counts as equal, while two steps do not. NaN equals nothing.
  return stored == value || std::fabs(stored - value) < std::fabs(stored * epsilon);
}

bool envelopes_equal(const Envelope_2D& a, const Envelope_2D& b)
{
  return equal(b.xmin, a.xmin) && equal(b.ymin, a.ymin) && equal(b.xmax, a.xmax) &&
         equal(b.ymax, a.ymax);
}

bool contains(const Envelope_2D& e, const Point_2D& p)
{
  // The edges belong to the envelope, so a centre on a border shared by two envelopes lies in
  // both.
  return !e.is_empty() && p.x >= e.xmin && p.x <= e.xmax && p.y >= e.ymin && p.y <= e.ymax;
}

// The 256 x 256 block of `source` at pixel (column, row), transparent where
// it reaches past the source; null when it cannot be allocated.
std::shared_ptr<SkBitmap> copy_block(const SkBitmap& source, int column, int row)
{
  constexpr int side = Image_drawable::chunk_pixels;
  auto block = std::make_shared<SkBitmap>();
  block->setConfig(SkBitmap::kARGB_8888_Config, side, side);
  if (!block->allocPixels())
    return nullptr;
  // Cleared first because a block at the right or bottom edge is filled only in part: in a source
  // 300 pixels wide, the block at column 256 receives 44 pixels a row and the rest stays
  // transparent.
  block->eraseARGB(0, 0, 0, 0);
  const int width = std::min(side, source.width() - column);
  const int height = std::min(side, source.height() - row);
  const auto* from = static_cast<const unsigned char*>(source.getPixels());
  auto* to = static_cast<unsigned char*>(block->getPixels());
  if (!from || width <= 0 || height <= 0)
    return block;
  // Copied row by row, since the two bitmaps may differ in row length. Four bytes a pixel go over
  // without conversion, so the source must hold 32-bit pixels in the block's channel order.
  for (int y = 0; y < height; ++y)
    std::memcpy(to + std::size_t(y) * block->rowBytes(),
                from + std::size_t(row + y) * source.rowBytes() + std::size_t(column) * 4,
                std::size_t(width) * 4);
  return block;
}

} // namespace

// --- chunks and containers ---

class Image_drawable::Image_container {
public:
  // One grid cell of the image. It holds its pixels as a bitmap until the first draw that needs
  // them and as a texture from then on.
  struct Chunk {
    Envelope_2D envelope;
    std::shared_ptr<SkBitmap> bitmap;
    std::shared_ptr<HAL::Texture> texture;
    Fader fade;
    // Parts the image still lacked when this chunk was cut from it; 0 means complete. merge_chunks
    // compares it to decide which of two chunks stays.
    std::int32_t missing_parts = 0;
    bool invalid = false;

    static std::shared_ptr<Chunk> create(std::shared_ptr<SkBitmap> bitmap,
                                         const Envelope_2D& envelope, std::int32_t missing_parts,
                                         float start_alpha)
    {
      // The comparisons are negated so that a NaN edge is refused as well as an empty or reversed
      // envelope.
      if (!bitmap || !(envelope.xmax > envelope.xmin) || !(envelope.ymax > envelope.ymin))
        return nullptr;
      auto chunk = std::make_shared<Chunk>();
      chunk->envelope = envelope;
      chunk->bitmap = std::move(bitmap);
      chunk->missing_parts = missing_parts;
      chunk->fade.reset(Fader::Type::fade_in, start_alpha, fade_seconds);
      return chunk;
    }

    bool texturize(const std::shared_ptr<HAL::Device>& device)
    {
      if (texture)
        return true;
      if (!bitmap || bitmap->isNull())
        return false;
      // Uploaded as copied (top row first), as tiles are: the quad puts the
      // texture's first row at the north edge.
      HAL::Texture_desc desc =
          HAL::make_2d_texture_desc(GA::b8g8r8a8, HAL::Texture_desc::usage_default, false, false,
                                    bitmap->width(), bitmap->height());
      desc.sampling_mode = GA::Texture_sampling_mode::linear;
      auto made = HAL::Texture::create(device, bitmap, desc);
      // GL uses name 0 for no texture, so the wrapper can exist although its creation failed.
      // Dropping it leaves the bitmap in place, and the next draw tries again.
      if (auto gl = std::dynamic_pointer_cast<HAL::Texture_ogl>(made))
        if (gl->texture_gl() == 0)
          made.reset();
      if (!made)
        return false;
      texture = std::move(made);
      // Let go only after a successful upload; from here on the texture is the only copy of the
      // pixels this chunk has.
      bitmap.reset();
      // Started here and not in create, so the fade runs from the first draw and not from the time
      // the chunk waited to come into view.
      fade.start();
      return true;
    }
  };

  static std::shared_ptr<Image_container> create(const Envelope_2D& envelope, double resolution,
                                                 float start_alpha,
                                                 const std::shared_ptr<Image_container>& previous)
  {
    // Written as a negation to refuse NaN along with zero and negative values; cell() is later
    // used as a divisor and as a loop step.
    if (!(resolution > epsilon) || !std::isfinite(resolution))
      return nullptr;
    auto c = std::make_shared<Image_container>();
    c->envelope = envelope;
    c->resolution = resolution;
    c->start_alpha = start_alpha;
    // The envelope has to be set by now, because push_chunks_ selects the chunks by it.
    if (previous)
      c->push_chunks_(*previous);
    return c;
  }

  double cell() const { return chunk_pixels * resolution; }

  // The extent of the chunk at pixel (column, row) of a bitmap of height
  // `height` whose lower-left corner lies at `origin`.
  Envelope_2D chunk_extent(const Point_2D& origin, int height, int column, int row) const
  {
    const double x = origin.x + column * resolution;
    // Bitmap rows run down while y runs up. At height 512, rows 0 and 256 begin 256 and 0 pixels
    // above the origin; at height 300, row 256 begins 212 pixels below it, and that part of the
    // block is transparent.
    const double y = origin.y + (height - row - chunk_pixels) * resolution;
    return Envelope_2D(x, y, x + cell(), y + cell());
  }

  bool index_of(const Point_2D& centre, Chunk_index& out) const
  {
    // Chunks are keyed by the cell of their centre. Their edges may fall on a cell boundary, where
    // rounding could tip them into the neighbouring cell.
    return cell_index(centre.x, cell(), out.column) && cell_index(centre.y, cell(), out.row);
  }

  bool create_chunks(const SkBitmap& bitmap, const Point_2D& origin)
  {
    for (int t = 0; t < bitmap.height(); t += chunk_pixels)
      for (int c = 0; c < bitmap.width(); c += chunk_pixels) {
        auto pixels = copy_block(bitmap, c, t);
        if (!pixels)
          return false;
        const Envelope_2D extent = chunk_extent(origin, bitmap.height(), c, t);
        Chunk_index index;
        if (!index_of(extent.get_center(), index))
          continue;
        // No missing parts and a start alpha of 1: an image set as a whole appears at once,
        // without a fade.
        if (auto chunk = Chunk::create(std::move(pixels), extent, 0, 1.0f))
          chunks.emplace(index, std::move(chunk));
      }
    missing_parts = 0;
    return !chunks.empty();
  }

  bool merge_chunks(Map& map, const SkBitmap& bitmap, const Point_2D& origin,
                    const std::vector<Envelope_2D>& parts, std::int32_t missing)
  {
    constexpr int half = chunk_pixels / 2;
    // Unlike create_chunks, this leaves out an edge block whose centre is not inside the bitmap: a
    // width of 384 gives one column, since 256 + 128 is not below 384, and 385 gives two.
    for (int t = 0; t + half < bitmap.height(); t += chunk_pixels)
      for (int c = 0; c + half < bitmap.width(); c += chunk_pixels) {
        const Envelope_2D extent = chunk_extent(origin, bitmap.height(), c, t);
        const Point_2D centre = extent.get_center();
        bool inside = false;
        for (const Envelope_2D& e : parts)
          if (contains(e, centre)) {
            inside = true;
            break;
          }
        Chunk_index index;
        if (!inside || !index_of(centre, index))
          continue;
        bool replaced = false;
        auto it = chunks.find(index);
        if (it != chunks.end()) {
          // A less complete image never replaces a more complete one.
          if (missing > it->second->missing_parts)
            continue;
          // The texture must go to the map before the erase, which drops the chunk's reference to
          // it.
          if (it->second->texture)
            map.dispose_gpresource(it->second->texture);
          chunks.erase(it);
          replaced = true;
        }
        auto pixels = copy_block(bitmap, c, t);
        if (!pixels)
          return false;
        // Only a complete chunk in an empty cell fades in. A replacement starts opaque, since
        // fading it from 0 would make the cell blink, and an incomplete one is shown at once.
        const float alpha = missing <= 0 && !replaced ? start_alpha : 1.0f;
        if (auto chunk = Chunk::create(std::move(pixels), extent, missing, alpha))
          chunks.emplace(index, std::move(chunk));
      }
    missing_parts = missing;
    return !chunks.empty();
  }

  void invalidate_chunks(const Envelope_2D& e)
  {
    const double step = cell();
    // Samples one point per cell, half a cell in from the lower-left corner, so an envelope on
    // cell boundaries meets each of its cells at the centre. With cells of 256 and a width of 300,
    // only x = 128 is visited, as 384 lies beyond the edge.
    for (double y = e.ymin + step / 2; y < e.ymax; y += step)
      for (double x = e.xmin + step / 2; x < e.xmax; x += step) {
        Chunk_index index;
        if (!index_of({x, y}, index))
          continue;
        auto it = chunks.find(index);
        if (it != chunks.end())
          it->second->invalid = true;
      }
  }

  // Chunks whose centre lies outside `keep` go (all for an empty one).
  void dispose_chunks(const std::shared_ptr<Map>& map, const Envelope_2D& keep)
  {
    if (!map)
      return;
    for (auto it = chunks.begin(); it != chunks.end();) {
      if (contains(keep, it->second->envelope.get_center())) {
        ++it;
        continue;
      }
      if (it->second->texture)
        map->dispose_gpresource(it->second->texture);
      it = chunks.erase(it);
    }
    if (keep.is_empty() || !envelope.intersect(keep))
      envelope.set_empty();
  }

  // Steps every fade; true when some chunk is still fading in.
  bool draw(const std::shared_ptr<HAL::Device>& device, HAL::Tex_quad_shader_program& program,
            const Display_properties& view, double x_offset, GA::Texture_sampling_mode sampling)
  {
    if (chunks.empty())
      return false;
    Point_2D low, high;
    view.query_north_aligned_visible_bounds(low, high);
    // The view is moved back into the image's own coordinates, while the quads below are moved
    // forward. With an offset of 360, a view from 350 to 370 selects chunks between -10 and 10 and
    // draws them at 350 to 370.
    const Envelope_2D visible(low.x - x_offset, low.y, high.x - x_offset, high.y);
    const Point_2D& origin = view.world_origin();
    bool fading = false;
    for (auto& entry : chunks) {
      Chunk& chunk = *entry.second;
      chunk.fade.step();
      // The order matters: a chunk out of view is never uploaded. One whose upload fails is left
      // out of this draw and tried again in the next.
      if (chunk.envelope.is_intersecting(visible) && chunk.texturize(device)) {
        const Envelope_2D& e = chunk.envelope;
        // Subtracted in double, before the values meet the float matrix: near 15,000,000 a float
        // can only step by 1, which would make the image jitter when zoomed in.
        const double x0 = e.xmin + x_offset - origin.x, x1 = e.xmax + x_offset - origin.x;
        const double y0 = e.ymin - origin.y, y1 = e.ymax - origin.y;
        const double corners[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
        program.draw_quad(device, chunk.texture, chunk.fade.value(), sampling, corners);
      }
      if (!(chunk.fade.value() >= 1.0f))
        fading = true;
    }
    return fading;
  }

  bool faded_in() const
  {
    for (const auto& entry : chunks)
      if (!(entry.second->fade.value() >= 1.0f))
        return false;
    return true;
  }

  std::map<Chunk_index, std::shared_ptr<Chunk>> chunks;
  Envelope_2D envelope;
  double resolution = 0.0;
  float start_alpha = 0.0f;
  std::int32_t missing_parts = all_missing;

private:
  void push_chunks_(Image_container& from)
  {
    // Keys are kept as they are, which holds only when both containers have the same resolution
    // and so the same cells. Textures and fades move along, so nothing is uploaded or faded again;
    // what lies outside stays in `from` for the caller to dispose of.
    for (auto it = from.chunks.begin(); it != from.chunks.end();) {
      if (contains(envelope, it->second->envelope.get_center())) {
        chunks.emplace(it->first, std::move(it->second));
        it = from.chunks.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// --- static helpers ---

bool Image_drawable::cell_index(double v, double cell, std::int32_t& out)
{
  // Rounded down, not towards zero: with cells of 256, -10 falls in cell -1, while truncation
  // would put it in cell 0 together with +10.
  const double q = std::floor(v / cell);
  if (std::isnan(q) || !std::isfinite(v) || !std::isfinite(cell))
    return false;
  constexpr double low = double(std::numeric_limits<std::int32_t>::min());
  constexpr double high = double(std::numeric_limits<std::int32_t>::max());
  // Limited before the cast, because converting a double outside the integer's range is undefined
  // in C++. Far values therefore share the outermost cell.
  out = q <= low    ? std::numeric_limits<std::int32_t>::min()
        : q >= high ? std::numeric_limits<std::int32_t>::max()
                    : std::int32_t(q);
  return true;
}

// --- modifiers ---

void Image_drawable::set_brightness(float value)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // A redraw is asked for only when store_ reports true.
  if (store_(brightness_, value))
    set_drawable_dirty_();
}

void Image_drawable::set_contrast(float value)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (store_(contrast_, value))
    set_drawable_dirty_();
}

void Image_drawable::set_gamma(float value)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (store_(gamma_, value))
    set_drawable_dirty_();
}

// --- binding ---

Image_drawable::~Image_drawable() = default;

void Image_drawable::on_remove_from_map_(const std::shared_ptr<Map>&) {}

void Image_drawable::bind_drawable_to_map_(const std::shared_ptr<Map>& map)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto bound = map_.lock()) {
    // Binding again to the same map is allowed and raises the count, so each bind needs its own
    // unbind.
    if (bound != map)
      throw Common::Internal_error_exception("Drawable is bound to another map.", component);
  } else {
    map_ = map;
  }
  ++binding_count_;
}

void Image_drawable::unbind_drawable_from_map_()
{
  unlock_drawable_to_map_binding_();
}

void Image_drawable::lock_drawable_to_map_binding_()
{
  std::lock_guard<std::mutex> lock(mutex_);
  ++binding_count_;
}

void Image_drawable::unlock_drawable_to_map_binding_()
{
  std::shared_ptr<Map> map;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unlock without its lock must not drive the count below 0: the
    // binding would never be released again.
    if (binding_count_ <= 0)
      return;
    // The last holder releases the binding. Bind gives 1 and a lock 2; an unbind then leaves 1 and
    // the map stays, until the unlock reaches 0.
    if (--binding_count_ > 0)
      return;
    map = map_.lock();
    // The program goes to the map while the map is still known; when the map is gone, the
    // reference is simply dropped.
    if (map && program_)
      map->dispose_gpresource(program_);
    program_.reset();
    map_.reset();
  }
  // Called after the mutex is released, so an override may lock or call the map without holding
  // it. The map is null when it no longer exists.
  on_remove_from_map_(map);
}

std::shared_ptr<Map> Image_drawable::bound_map() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return map_.lock();
}

int Image_drawable::binding_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return binding_count_;
}

// --- GPU resources ---

bool Image_drawable::ensure_program_(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (program_)
    return true;
  // Stored only after init succeeds, so a failure leaves program_ empty and the next draw tries
  // again.
  auto program = HAL::Tex_quad_shader_program::create();
  if (!program || !device || !program->init(device))
    return false;
  program_ = std::move(program);
  return true;
}

void Image_drawable::init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device)
{
  ensure_program_(device);
}

void Image_drawable::release_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // The whole image goes, not just its textures: uploaded chunks have given up their bitmaps and
  // could not be uploaded again. The binding and its count stay.
  current_.reset();
  previous_.reset();
  program_.reset();
}

// --- images ---

bool Image_drawable::set_image(const std::shared_ptr<SkBitmap>& bitmap, const Envelope_2D& envelope,
                               double resolution)
{
  // Built before anything is released, so a resolution that create refuses leaves the present
  // image as it was.
  auto container = Image_container::create(envelope, resolution, 1.0f, nullptr);
  if (!container)
    return false;
  if (bitmap)
    container->create_chunks(*bitmap, {envelope.xmin, envelope.ymin});
  std::lock_guard<std::mutex> lock(mutex_);
  release_image_container_(map_.lock());
  current_ = std::move(container);
  set_drawable_dirty_();
  return true;
}

void Image_drawable::clear_image()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (release_image_container_(map_.lock()))
    set_drawable_dirty_();
}

// The caller must hold mutex_. The result tells whether there was an image to release.
bool Image_drawable::release_image_container_(const std::shared_ptr<Map>& map)
{
  if (!map)
    return false;
  const bool any = previous_ || current_;
  for (auto* c : {&previous_, &current_})
    if (*c) {
      (*c)->dispose_chunks(map, Envelope_2D());
      c->reset();
    }
  return any;
}

void Image_drawable::initialize_image_container_(const Envelope_2D& envelope, double resolution)
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto map = map_.lock();
  // Chunks fade in from 0 for a first image or an unchanged resolution. After a change of
  // resolution they start opaque, as the former image lies beneath them.
  float start_alpha = 0.0f;
  std::shared_ptr<Image_container> current = current_;
  if (current && !equal(current->resolution, resolution)) {
    start_alpha = 1.0f;
    if (!current->chunks.empty()) {
      // The former image stays underneath until the new one covers it.
      if (previous_ && map)
        previous_->dispose_chunks(map, Envelope_2D());
      previous_ = current;
      // Cleared so that the container now kept as previous_ is neither robbed of its chunks by
      // create nor disposed of below.
      current.reset();
    }
  }
  auto made = Image_container::create(envelope, resolution, start_alpha, current);
  // Chunks inside the new envelope have moved to the new container by now, so this reaches only
  // those left outside it.
  if (current)
    current->dispose_chunks(map, Envelope_2D());
  current_ = std::move(made);
}

bool Image_drawable::merge_image_(const std::shared_ptr<SkBitmap>& bitmap,
                                  const Envelope_2D& envelope, double resolution,
                                  const std::vector<Envelope_2D>& envelopes,
                                  std::int32_t missing_parts)
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto map = map_.lock();
  // An image that arrives after the resolution has changed is refused here; its chunks would be
  // cut for cells of another size.
  if (!map || !current_ || !equal(current_->resolution, resolution) || !bitmap)
    return false;
  current_->merge_chunks(*map, *bitmap, {envelope.xmin, envelope.ymin}, envelopes, missing_parts);
  set_drawable_dirty_();
  return true;
}

int Image_drawable::get_image_status_(double resolution, const Envelope_2D& envelope) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!current_)
    return -1;
  // The answers are added as bits: 0 when the container fits, 1 for another resolution, 2 for
  // another envelope, 3 for both. -1 above means there is no container at all.
  int status = 0;
  if (!equal(current_->resolution, resolution))
    status |= 1;
  if (!envelopes_equal(current_->envelope, envelope))
    status |= 2;
  return status;
}

Envelope_2D Image_drawable::image_envelope_() const
{
  return current_ ? current_->envelope : Envelope_2D();
}

void Image_drawable::invalidate_image_chunks_(const Envelope_2D& envelope)
{
  if (current_)
    current_->invalidate_chunks(envelope);
}

std::vector<Image_drawable::Chunk_state>
Image_drawable::chunk_states_(const std::shared_ptr<Image_container>& container) const
{
  // The caller must hold mutex_. The bitmap in an entry is null once the chunk has been uploaded.
  std::vector<Chunk_state> v;
  if (!container)
    return v;
  for (const auto& [index, chunk] : container->chunks)
    v.push_back({index, chunk->envelope, chunk->bitmap, chunk->texture != nullptr,
                 chunk->fade.value(), chunk->missing_parts, chunk->invalid});
  return v;
}

std::vector<Image_drawable::Chunk_state> Image_drawable::chunks() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return chunk_states_(current_);
}

std::vector<Image_drawable::Chunk_state> Image_drawable::previous_chunks() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return chunk_states_(previous_);
}

bool Image_drawable::has_image() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return current_ != nullptr;
}

// --- drawing ---

void Image_drawable::draw_(const std::shared_ptr<HAL::Device>& device,
                           std::shared_ptr<Display_properties> view, float opacity)
{
  // ensure_program_ takes mutex_ itself and a std::mutex cannot be locked twice by one thread, so
  // it has to run before the lock below.
  if (!device || !view || !ensure_program_(device))
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (previous_ && current_ && current_->missing_parts == 0 && current_->faded_in())
    previous_.reset();
  if (!previous_ && !current_)
    return;

  // With wrap-around the image is drawn in the world copy the view is in.
  double x_offset = 0.0;
  const double w = view->wrap_around_boundary();
  if (view->is_wrap_around() && w > 0.0) {
    Point_2D low, high;
    view->query_north_aligned_visible_bounds(low, high);
    // Finds the world copy that holds the middle of the view. With w = 360 and the middle at 200,
    // floor((180 + 200) / 360) is 1 and the offset 360; at 100 it is 0.
    x_offset = std::floor((w / 2 + (low.x + high.x) / 2) / w) * w;
  }
  float matrix[16];
  view->query_model_view_proj_mat(matrix);

  std::shared_ptr<HAL::Offscreen_buffer> buffer;
  auto alpha_destination = GA::inv_src_alpha;
  // The two images overlap, so blending each at the layer's opacity would let them add up: at 0.5
  // the overlap would cover 0.75. The buffer avoids this. Without a map there is no buffer, and
  // the opacity goes to the program instead.
  if (opacity < 1.0f) {
    if (auto map = map_.lock()) {
      buffer = map->offscreen_buffer();
      if (!buffer || !buffer->bind(device, view->width(), view->height(), true))
        return;
      // Into the buffer opaque; the buffer is composited once at the
      // opacity.
      alpha_destination = GA::one;
    }
  }
  device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, alpha_destination);
  program_->set_brightness(brightness());
  program_->set_contrast(contrast());
  program_->set_gamma(gamma());
  program_->begin_draw(device, matrix, buffer ? 1.0f : opacity);

  bool fading = false;
  if (previous_)
    fading =
        previous_->draw(device, *program_, *view, x_offset, GA::Texture_sampling_mode::linear) ||
        fading;
  if (current_) {
    // Point sampling keeps pixels sharp when one image pixel covers one screen pixel and the
    // rotation is a multiple of 90°: 270 passes, 45 does not.
    const bool exact = equal(current_->resolution, view->units_per_pixel()) &&
                       std::fmod(view->rotation(), 90.0) == 0.0;
    // The draw call stands before the || so that it runs even when the previous image is still
    // fading; the other way round it would be skipped.
    fading = current_->draw(device, *program_, *view, x_offset,
                            exact ? GA::Texture_sampling_mode::point
                                  : GA::Texture_sampling_mode::linear) ||
             fading;
  }
  program_->finish_draw(device);
  if (buffer) {
    // Unbound first, so that the buffer is drawn to the former target and not into itself. The
    // usual blend function is set again for that step, as the one above was chosen for filling the
    // buffer.
    buffer->un_bind(device);
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    buffer->draw(device, GA::Texture_sampling_mode::point, opacity);
  }
  // Lets a running fade ask for another frame.
  redraw_needed_ = fading;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
