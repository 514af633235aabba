// Glyphs packed into mosaics by rows (shelves as high as their tallest
// glyph), which suits glyphs of similar size and never moves a glyph once
// placed. Glyphs sit 8 pixels apart and carry a 2-pixel border, so linear
// sampling at a quad's edge never reads a neighbour. The CPU image always
// holds every glyph ever packed: the first upload (and the one after a lost
// device) is the whole image, later ones only the rectangles added since.
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// The flag starts true, so mosaics made from one image keep their exact size until
// set_non_power_of_two_supported(false) is called; a mosaic already built is not rescaled by a
// later change.
std::atomic<bool> non_power_of_two{true};
// One count for all mosaics together. It only grows, so a cache of glyphs compares the value it
// last saw with the present one to learn that some glyph was removed somewhere.
std::atomic<std::uint64_t> removals{0};
} // namespace

// The acquire load pairs with the release increment in remove_glyph: a thread that sees the new
// count also sees the erase that came before it.
std::uint64_t Texture_mosaic::glyph_removals()
{
  return removals.load(std::memory_order_acquire);
}

void Texture_mosaic::set_non_power_of_two_supported(bool supported)
{
  non_power_of_two = supported;
}

bool Texture_mosaic::non_power_of_two_supported()
{
  return non_power_of_two.load();
}

// Rounds up through the base 2 logarithm: 100 gives 6.64, then 7, then 128. The divisor is ln 2
// rounded slightly up, which keeps exact powers where they are: 8 gives a hair under 3, which ceil
// brings back to 3, so 8 stays 8. A side below 1 is returned unchanged.
int Texture_mosaic::next_power_of_two(int side)
{
  if (side < 1)
    return side; // no logarithm of an empty side
  return static_cast<int>(
      std::pow(2.0, std::ceil(std::log(static_cast<double>(side)) / 0.69314718056)));
}

// Without a box of its own the glyph covers its whole image. Bounds are ordered left, bottom,
// right, top, with y growing downwards until the glyph is placed, hence bottom = height and top =
// 0.
std::shared_ptr<Texture_glyph> Texture_glyph::create(const Common::Fixed_128& id, float width,
                                                     float height)
{
  auto glyph = std::make_shared<Texture_glyph>(Private_key{}, id, width, height);
  glyph->bounds_ = {0.0f, height, width, 0.0f};
  return glyph;
}

// The box and the anchor are pixels of the glyph's own image, y downwards; placing the glyph later
// shifts them into the mosaic and then turns them over.
std::shared_ptr<Texture_glyph> Texture_glyph::create(const Common::Fixed_128& id,
                                                     const Geometry::Point_2D& top_left,
                                                     const Geometry::Point_2D& bottom_right,
                                                     const Geometry::Point_2D& anchor, float width,
                                                     float height)
{
  auto glyph = std::make_shared<Texture_glyph>(Private_key{}, id, width, height);
  glyph->bounds_ = {static_cast<float>(top_left.x), static_cast<float>(bottom_right.y),
                    static_cast<float>(bottom_right.x), static_cast<float>(top_left.y)};
  glyph->anchor_ = Geometry::Point_2D(static_cast<float>(anchor.x), static_cast<float>(anchor.y));
  return glyph;
}

Texture_glyph::Texture_glyph(Private_key, const Common::Fixed_128& id, float width, float height)
    : size_{width, height}, id_(id)
{
}

Texture_glyph::~Texture_glyph() = default;

// Null when the glyph was never placed, when its mosaic is gone, or when the mosaic has not been
// uploaded yet.
std::shared_ptr<HAL::Texture> Texture_glyph::texture() const
{
  auto mosaic = mosaic_.lock();
  return mosaic ? mosaic->texture() : nullptr;
}

// Hands the release to the mosaic's owner by glyph id. The locked pointer keeps the mosaic alive
// during the call; without a mosaic or an owner nothing happens.
void Texture_glyph::release() const
{
  auto mosaic = mosaic_.lock();
  if (!mosaic)
    return;
  if (auto owner = mosaic->owner())
    owner->release_symbol_glyph(id_);
}

std::shared_ptr<Texture_mosaic> Texture_mosaic::create(int width, int height, bool halo_area)
{
  auto mosaic = std::make_shared<Texture_mosaic>(Private_key{}, width, height, halo_area);
  return mosaic;
}

std::shared_ptr<Texture_mosaic>
Texture_mosaic::create(int width, int height, bool halo_area,
                       const std::shared_ptr<Atlas_storage_pool>& pool)
{
  if (!pool)
    return create(width, height, halo_area);
  return std::make_shared<Texture_mosaic>(Private_key{}, pool->take(width, height), halo_area,
                                          pool);
}

std::shared_ptr<Texture_mosaic>
Texture_mosaic::create(const std::shared_ptr<Texture_glyph>& glyph,
                       const std::shared_ptr<HAL::Image_ARGB_32>& image,
                       Graphics_abstraction::Texture_wrap_mode wrap)
{
  return create(glyph, image, nullptr, wrap);
}

std::shared_ptr<Texture_mosaic> Texture_mosaic::create(
    const std::shared_ptr<Texture_glyph>& glyph, const std::shared_ptr<HAL::Image_ARGB_32>& image,
    const std::shared_ptr<HAL::Image_ARGB_32>& halo, Graphics_abstraction::Texture_wrap_mode wrap)
{
  if (!glyph || !image || image->width() < 1 || image->height() < 1)
    throw Common::Invalid_argument_exception("Mosaic image is smaller than resource image",
                                             Common::component_map_renderer);
  // With a halo the mosaic is two equal halves, each as high as the taller image: an image of 20
  // rows and a halo of 24 give 48, with the halo starting at row 24.
  const int height = halo ? 2 * std::max(image->height(), halo->height()) : image->height();
  auto mosaic = std::make_shared<Texture_mosaic>(Private_key{}, image->width(), height, false);
  mosaic->init_from_glyph_(glyph, image, halo, wrap);
  return mosaic;
}

Texture_mosaic::Texture_mosaic(Private_key, int width, int height, bool halo_area)
    : image_(HAL::Image_ARGB_32::create(width, height)), halo_area_(halo_area)
{
  // A new image is transparent already: transparent white, premultiplied,
  // is all zeros.
}

Texture_mosaic::Texture_mosaic(Private_key, std::shared_ptr<HAL::Image_ARGB_32> image,
                               bool halo_area, const std::shared_ptr<Atlas_storage_pool>& pool)
    : image_(std::move(image)), pool_(pool), pooled_(pool != nullptr), halo_area_(halo_area)
{
}

// A pooled image goes back with the list of rectangles drawn on it. When the pool has died first,
// or there never was one, the image is simply released with the mosaic.
Texture_mosaic::~Texture_mosaic()
{
  const auto pool = pool_.lock();
  if (!pool || !image_)
    return;
  pool->give_back(std::move(image_), drawn_);
}

int Texture_mosaic::mosaic_width() const
{
  return image_->width();
}

int Texture_mosaic::mosaic_height() const
{
  return image_->height();
}

// With a halo area only the upper half takes glyphs; each halo lies exactly half the height below
// its glyph.
float Texture_mosaic::usable_height_() const
{
  const float h = static_cast<float>(mosaic_height());
  return halo_area_ ? h / 2.0f : h;
}

std::shared_ptr<Texture_glyph> Texture_mosaic::glyph(const Common::Fixed_128& id) const
{
  const std::shared_ptr<Texture_glyph>* found = glyphs_.find(id);
  return found ? *found : nullptr;
}

std::vector<std::shared_ptr<Texture_glyph>> Texture_mosaic::glyphs() const
{
  std::vector<std::shared_ptr<Texture_glyph>> all;
  all.reserve(glyphs_.size());
  glyphs_.for_each([&](const std::shared_ptr<Texture_glyph>& glyph) { all.push_back(glyph); });
  return all;
}

// On entry the four edges give only the glyph's size, on success its place. On failure neither
// they nor the row state change, so a smaller glyph can still be tried. A 10 by 12 glyph opening a
// row at y = 100 gets left 4 and right 14, the pen moves to 22 and the next row is set to 120.
bool Texture_mosaic::allocate_glyph_coords_(int& top, int& left, int& bottom, int& right)
{
  const int w = right - left, h = bottom - top;
  const int atlas_width = mosaic_width();
  const float usable = usable_height_();
  // Both values at -1 mean no row was opened yet. A glyph stays in the row only if at least 4
  // pixels remain to its right: in an atlas 256 wide, a width of 10 fits at pen 242 but not at
  // 243.
  bool open_row = (pen_x_ == -1 && row_y_ == -1) || pen_x_ + w + 3 >= atlas_width;
  // A glyph taller than what is left below the current row's top goes to
  // a new row rather than over the halo area or off the atlas.
  if (!open_row && static_cast<float>(row_y_ + h + 4) > usable)
    open_row = true;
  if (open_row) {
    if (usable < static_cast<float>(next_row_y_ + h + 4) || 4 + w > atlas_width)
      return false;
    row_y_ = next_row_y_;
    pen_x_ = 4;
    next_row_y_ = row_y_ + h + 8;
  }
  // A glyph taller than those before it pushes the next row down. In a row at 100 with the next at
  // 120, a height of 15 moves the next to 123, while a height of 10 leaves it.
  if (row_y_ + h + 7 >= next_row_y_)
    next_row_y_ = row_y_ + h + 8;
  left = pen_x_;
  top = row_y_;
  right = left + w;
  bottom = top + h;
  pen_x_ += w + 8;
  return true;
}

// Every refusal comes before anything is drawn or changed, so after false the glyph can be offered
// to another mosaic. After true it must not be added again, because its bounds and anchor are
// rewritten in place.
bool Texture_mosaic::try_add_glyph(const std::shared_ptr<Texture_glyph>& glyph,
                                   const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                   const std::shared_ptr<HAL::Image_ARGB_32>& halo)
{
  if (!accepts_glyphs_ || (halo && !halo_area_) || !glyph || !image)
    return false;
  // The image's size is read once: it is the first touch of an image that
  // is rarely still in cache.
  const int image_width = image->width(), image_height = image->height();
  if (image_width < 1 || image_height < 1)
    return false;
  int top = 0, left = 0, bottom = image_height, right = image_width;
  if (!allocate_glyph_coords_(top, left, bottom, right))
    return false;
  const int atlas_height = mosaic_height();
  // The packer never hands out a place twice, so the place is still
  // transparent and drawing over it is a copy.
  image_->copy_other_image_into_image(image, top, left);
  // Updates count y from the bottom edge: in an atlas 256 high, rows 4 to 16 become top 252 and
  // bottom 240. The pixels are read from the glyph's own image at upload, so that image must stay
  // unchanged until then.
  pending_updates_.push_back({image, atlas_height - top, left, atlas_height - bottom, right});
  if (pooled_)
    drawn_.push_back({top, left, bottom, right});
  if (halo) {
    const int half = atlas_height / 2;
    image_->copy_other_image_into_image(halo, top + half, left);
    if (pooled_)
      drawn_.push_back({top + half, left, top + half + halo->height(), left + halo->width()});
    pending_updates_.push_back(
        {halo, atlas_height - (top + half), left, atlas_height - (bottom + half), right});
  }
  // Moves the box to its place and widens it by the 2-pixel border on each side: a 10 by 12 box
  // placed at (4, 4) becomes 2 to 16 across and 2 to 18 down.
  Texture_glyph::Bounds& b = glyph->bounds_;
  b.left += static_cast<float>(left - 2);
  b.right += static_cast<float>(left + 2);
  b.top += static_cast<float>(top - 2);
  b.bottom += static_cast<float>(top + 2);
  glyph->anchor_ = Geometry::Point_2D(glyph->anchor_.x + left, glyph->anchor_.y + top);
  glyphs_.insert(glyph->id(), glyph);
  on_glyph_added_(glyph);
  return true;
}

// Turns atlas pixels with y downwards into texture fractions and anchor-relative bounds with y
// upwards. In a 256 by 256 atlas, a box of 2 to 16 by 2 to 18 with its anchor at (9, 16) gets v
// from 238/256 to 254/256, bounds of left -7, bottom -2, right 7, top 14, and the anchor (9, 240).
void Texture_mosaic::on_glyph_added_(const std::shared_ptr<Texture_glyph>& glyph)
{
  const float W = static_cast<float>(mosaic_width()), H = static_cast<float>(mosaic_height());
  // A copy, since bounds_ is overwritten below while the sizes still need the old box.
  const Texture_glyph::Bounds b = glyph->bounds_;
  glyph->tex_coords_ = {b.left / W, b.right / W, (H - b.bottom) / H, (H - b.top) / H};
  const float ax = static_cast<float>(glyph->anchor_.x), ay = static_cast<float>(glyph->anchor_.y);
  glyph->anchor_ = Geometry::Point_2D(ax, H - ay);
  glyph->bounds_ = {b.left - ax, ay - b.bottom, b.right - ax, ay - b.top};
  glyph->placed_size_[0] = b.right - b.left;
  glyph->placed_size_[1] = b.bottom - b.top;
  // Only the width is replaced by the placed one; size_[1] keeps the height given at creation.
  glyph->size_[0] = b.right - b.left;
  // A weak link, because the mosaic already owns the glyph and a strong one would keep both alive
  // for ever. It needs a mosaic held by a shared_ptr, so this cannot run from the constructor.
  glyph->mosaic_ = weak_from_this();
}

void Texture_mosaic::init_from_glyph_(const std::shared_ptr<Texture_glyph>& glyph,
                                      const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                      const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                      Graphics_abstraction::Texture_wrap_mode wrap)
{
  if (image->width() != mosaic_width() || image->height() > mosaic_height())
    throw Common::Invalid_argument_exception("Mosaic image is smaller than resource image",
                                             Common::component_map_renderer);
  image_->draw_other_image_into_image(image, 0, 0);
  if (halo)
    image_->draw_other_image_into_image(halo, mosaic_height() / 2, 0);
  // The single glyph fills the mosaic, so try_add_glyph refuses any other from here on.
  accepts_glyphs_ = false;
  wrap_mode_ = wrap;
  glyphs_.insert(glyph->id(), glyph);
  on_glyph_added_(glyph);
  // Scaling comes after on_glyph_added_, which reads the image's size: texture coordinates are
  // fractions and stay right when 100 by 60 grows to 128 by 64, and the bounds keep the unscaled
  // pixels.
  if (!non_power_of_two_supported()) {
    const int w = next_power_of_two(mosaic_width()), h = next_power_of_two(mosaic_height());
    if (w != mosaic_width() || h != mosaic_height())
      image_->scale(w, h);
  }
}

// The erase must precede the count, or a reader could see the new count and still find the glyph.
// The place in the atlas is not handed out again, and an unknown id raises the count too.
void Texture_mosaic::remove_glyph(const Common::Fixed_128& id)
{
  glyphs_.erase(id);
  removals.fetch_add(1, std::memory_order_release);
}

void Texture_mosaic::remove_glyph(const std::shared_ptr<Texture_glyph>& glyph)
{
  if (glyph)
    remove_glyph(glyph->id());
}

void Texture_mosaic::prepare(const std::shared_ptr<HAL::Device>& device)
{
  apply_pending_updates_(device);
}

// Without a texture the whole image is uploaded and the queued rectangles are dropped; with one,
// only those rectangles are loaded. Clearing the queue also lets go of the glyph images it held.
void Texture_mosaic::apply_pending_updates_(const std::shared_ptr<HAL::Device>& device)
{
  if (!texture_) {
    if (!image_ || !image_->has_data())
      return;
    HAL::Texture_desc desc =
        HAL::make_2d_texture_desc(Graphics_abstraction::b8g8r8a8, HAL::Texture_desc::usage_default,
                                  true, false, mosaic_width(), mosaic_height());
    desc.wrap_mode = wrap_mode_;
    texture_ = HAL::Texture::create(device, image_->sk_bitmap(), desc);
    pending_updates_.clear(); // the whole image holds them
    return;
  }
  if (pending_updates_.empty())
    return;
  texture_->set_wrap_mode(wrap_mode_);
  texture_->bind(device, 0);
  for (const Texture_update_data& update : pending_updates_)
    texture_->load_sub_texture(device, update.image->sk_bitmap(), update.left, update.bottom,
                               update.image->width(), update.image->height());
  pending_updates_.clear();
}

// Dropping the texture is enough: the next prepare finds none and builds it again from the CPU
// image, which stays.
void Texture_mosaic::release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>&)
{
  texture_.reset();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
