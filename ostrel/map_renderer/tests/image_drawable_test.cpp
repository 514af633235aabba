// The image drawable: how images are cut into chunks and filed, merges of
// partial images, carrying chunks over to a new view, the image status, the
// map binding, and drawing at full and half opacity on the software
// rasteriser.
#include "map_renderer/image_drawable.h"

#include <gtest/gtest.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/exception.h"
#include "fake_clock.h"
#include "gl_host.h"
#include "map_test_support.h"
#include "platform/sk_bitmap.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using mr::Image_drawable;
using Wexo_ostrel::Geometry::Envelope_2D;
using Index = Image_drawable::Chunk_index;

class Test_image_drawable : public Image_drawable {
public:
  bool check_spatial_reference(const std::shared_ptr<mr::Spatial_reference>&) override
  {
    return true;
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    return true;
  }
  void draw(const std::shared_ptr<hal::Device>& device, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>& view) override
  {
    draw_(device, view, opacity);
  }
  void set_drawable_dirty_() override { ++dirty; }
  void on_remove_from_map_(const std::shared_ptr<mr::Map>& map) override { removed.push_back(map); }

  using Image_drawable::get_image_status_;
  using Image_drawable::initialize_image_container_;
  using Image_drawable::merge_image_;

  float opacity = 1.0f;
  int dirty = 0;
  std::vector<std::shared_ptr<mr::Map>> removed;
};

// A bitmap whose pixel (x, y) holds x in red, y in green and 255 in blue,
// so that a chunk's pixels tell where they came from.
std::shared_ptr<SkBitmap> gradient(int width, int height)
{
  auto b = std::make_shared<SkBitmap>();
  b->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  b->allocPixels();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = reinterpret_cast<unsigned char*>(b->getAddr32(x, y));
      p[0] = static_cast<unsigned char>(x % 256);
      p[1] = static_cast<unsigned char>(y % 256);
      p[2] = 255;
      p[3] = 255;
    }
  return b;
}

std::shared_ptr<SkBitmap> solid(int width, int height, unsigned r, unsigned g, unsigned b)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  bitmap->allocPixels();
  bitmap->eraseARGB(255, r, g, b);
  return bitmap;
}

const unsigned char* pixel(const SkBitmap& b, int x, int y)
{
  return reinterpret_cast<const unsigned char*>(b.getAddr32(x, y));
}

std::vector<Index> indices(const std::vector<Image_drawable::Chunk_state>& chunks)
{
  std::vector<Index> v;
  for (const auto& c : chunks)
    v.push_back(c.index);
  return v;
}

TEST(Image_drawable, CellIndicesAreFlooredAndStayInRange)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double v, cell;
    bool made;
    std::int32_t index;
  } cases[] = {
      {-10, 2560, true, -1},
      {0, 256, true, 0},
      {255.9, 256, true, 0},
      {256, 256, true, 1},
      {-256, 256, true, -1},
      {-256.5, 256, true, -2},
      {1e300, 1, true, std::numeric_limits<std::int32_t>::max()},
      {-1e300, 1, true, std::numeric_limits<std::int32_t>::min()},
      {nan, 256, false, 0},
      {inf, 256, false, 0},
      {-inf, 256, false, 0},
      {10, nan, false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t index = 12345;
    EXPECT_EQ(Image_drawable::cell_index(c.v, c.cell, index), c.made) << c.v << " / " << c.cell;
    if (c.made) {
      EXPECT_EQ(index, c.index) << c.v << " / " << c.cell;
    }
  }
}

TEST(Image_drawable, AnImageIsCutIntoChunksFiledUnderTheirMapCell)
{
  Test_image_drawable d;
  // 600 x 300 pixels at 1 unit a pixel, lower-left corner at (512, 1024):
  // cells are 256 units, the chunks' lower row starts 212 units below.
  ASSERT_TRUE(d.set_image(gradient(600, 300), Envelope_2D(512, 1024, 1112, 1324), 1.0));
  EXPECT_EQ(d.dirty, 1);
  const auto chunks = d.chunks();
  ASSERT_EQ(chunks.size(), 6u);
  // Ordered by row, then column; rows from the bottom.
  const std::vector<Index> expected = {{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(indices(chunks), expected);

  const auto& lower_right = chunks[2];
  EXPECT_EQ(lower_right.envelope.xmin, 512 + 512);
  EXPECT_EQ(lower_right.envelope.ymin, 1024 - 212);
  EXPECT_EQ(lower_right.envelope.xmax, 512 + 768);
  ASSERT_TRUE(lower_right.bitmap);
  const SkBitmap& b = *lower_right.bitmap;
  ASSERT_EQ(b.width(), 256);
  ASSERT_EQ(b.height(), 256);
  // Image column 599 and row 299 are its last, then transparent black.
  EXPECT_EQ(pixel(b, 87, 43)[0], 599 % 256);
  EXPECT_EQ(pixel(b, 87, 43)[1], 299 % 256);
  EXPECT_EQ(pixel(b, 87, 43)[3], 255);
  for (const auto& at : {std::pair<int, int>{88, 0}, {255, 43}, {0, 44}, {87, 255}})
    EXPECT_EQ(*b.getAddr32(at.first, at.second), 0u) << at.first << "," << at.second;
  // The upper-left chunk starts at the image's first pixel.
  EXPECT_EQ(pixel(*chunks[3].bitmap, 0, 0)[0], 0);
  EXPECT_EQ(pixel(*chunks[3].bitmap, 0, 0)[1], 0);
  for (const auto& c : chunks)
    EXPECT_EQ(c.missing_parts, 0);

  // A resolution that is too small leaves the image as it was.
  EXPECT_FALSE(d.set_image(gradient(10, 10), Envelope_2D(0, 0, 1e-17, 1e-17), 1e-17));
  EXPECT_EQ(d.chunks().size(), 6u);
}

TEST(Image_drawable, TheImageStatusComparesResolutionAndEnvelope)
{
  Test_image_drawable d;
  const Envelope_2D e(0, -512, 1024, 0);
  EXPECT_EQ(d.get_image_status_(2.0, e), -1);
  ASSERT_TRUE(d.set_image(gradient(512, 256), e, 2.0));
  const struct {
    double resolution;
    Envelope_2D envelope;
    int status;
  } cases[] = {{2.0, e, 0},
               {2.0 * (1 + 1e-17), e, 0},
               {4.0, e, 1},
               {2.0, Envelope_2D(0, -512, 1024, 1), 2},
               {4.0, Envelope_2D(1, -512, 1024, 0), 3}};
  for (const auto& c : cases)
    EXPECT_EQ(d.get_image_status_(c.resolution, c.envelope), c.status) << c.resolution;
}

// Merges need a map: replaced chunks hand their textures to it.
class Image_drawable_on_map : public testing::Test {
protected:
  void SetUp() override { d.bind_drawable_to_map_(map); }
  void TearDown() override { d.unbind_drawable_from_map_(); }

  std::shared_ptr<mr::Map> map = map_renderer_test::make_map();
  Test_image_drawable d;
  map_renderer_test::Installed_fake_clock clock;
};

TEST_F(Image_drawable_on_map, MergesUseOnlyChunksWhoseCentreLiesInTheImageAndInAPart)
{
  const Envelope_2D view(0, 0, 768, 512);
  d.initialize_image_container_(view, 1.0);
  // 300 pixels wide: the second column's centre (pixel 384) lies outside.
  EXPECT_TRUE(d.merge_image_(gradient(300, 512), Envelope_2D(0, 0, 300, 512), 1.0, {view}, 0));
  EXPECT_EQ(indices(d.chunks()), (std::vector<Index>{{0, 0}, {0, 1}}));
  // Only the parts listed are merged.
  EXPECT_TRUE(d.merge_image_(gradient(768, 512), view, 1.0, {Envelope_2D(512, 256, 768, 512)}, 0));
  EXPECT_EQ(indices(d.chunks()), (std::vector<Index>{{0, 0}, {0, 1}, {2, 1}}));
  // At another resolution, nothing.
  EXPECT_FALSE(d.merge_image_(gradient(768, 512), view, 2.0, {view}, 0));
  EXPECT_EQ(d.chunks().size(), 3u);
}

TEST_F(Image_drawable_on_map, ALessCompleteImageNeverReplacesAMoreCompleteOne)
{
  const Envelope_2D cell(0, 0, 256, 256);
  d.initialize_image_container_(cell, 1.0);
  ASSERT_TRUE(d.merge_image_(solid(256, 256, 10, 0, 0), cell, 1.0, {cell}, 0));
  ASSERT_TRUE(d.merge_image_(solid(256, 256, 20, 0, 0), cell, 1.0, {cell}, 2));
  auto chunks = d.chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(pixel(*chunks[0].bitmap, 5, 5)[0], 10);
  EXPECT_EQ(chunks[0].missing_parts, 0);

  d.initialize_image_container_(Envelope_2D(256, 0, 512, 256), 1.0);
  const Envelope_2D next(256, 0, 512, 256);
  ASSERT_TRUE(d.merge_image_(solid(256, 256, 30, 0, 0), next, 1.0, {next}, 2));
  ASSERT_TRUE(d.merge_image_(solid(256, 256, 40, 0, 0), next, 1.0, {next}, 0));
  chunks = d.chunks();
  ASSERT_EQ(chunks.size(), 1u); // the first cell left with the old view
  EXPECT_EQ(pixel(*chunks[0].bitmap, 5, 5)[0], 40);
  EXPECT_EQ(chunks[0].missing_parts, 0);
}

TEST_F(Image_drawable_on_map, AMergeIntoASetImageReplacesItsChunkInsteadOfAddingOne)
{
  // An image whose corner is not at the origin: both ways of making chunks
  // must file the same cell under the same index.
  const Envelope_2D e(1000, 600, 1256, 856);
  ASSERT_TRUE(d.set_image(solid(256, 256, 10, 0, 0), e, 1.0));
  ASSERT_EQ(d.chunks().size(), 1u);
  ASSERT_TRUE(d.merge_image_(solid(256, 256, 50, 0, 0), e, 1.0, {e}, 0));
  const auto chunks = d.chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(pixel(*chunks[0].bitmap, 5, 5)[0], 50);
}

TEST_F(Image_drawable_on_map,
       ANewViewKeepsTheChunksInsideItAndAResolutionChangeKeepsTheOldImageUnder)
{
  const Envelope_2D view(0, 0, 512, 256);
  d.initialize_image_container_(view, 1.0);
  ASSERT_TRUE(d.merge_image_(gradient(512, 256), view, 1.0, {view}, 0));
  // Moved right by a cell at the same resolution: the right chunk stays.
  d.initialize_image_container_(Envelope_2D(256, 0, 768, 256), 1.0);
  EXPECT_EQ(indices(d.chunks()), (std::vector<Index>{{1, 0}}));
  EXPECT_TRUE(d.previous_chunks().empty());

  // Another resolution: the image so far goes underneath.
  d.initialize_image_container_(Envelope_2D(0, 0, 1024, 512), 2.0);
  EXPECT_TRUE(d.chunks().empty());
  EXPECT_EQ(indices(d.previous_chunks()), (std::vector<Index>{{1, 0}}));
  EXPECT_EQ(d.get_image_status_(2.0, Envelope_2D(0, 0, 1024, 512)), 0);

  d.clear_image();
  EXPECT_FALSE(d.has_image());
  EXPECT_TRUE(d.previous_chunks().empty());
}

TEST(Image_drawable, BindingBelongsToOneMapAndEndsAtTheLastUnlock)
{
  auto first = map_renderer_test::make_map();
  auto second = map_renderer_test::make_map();
  Test_image_drawable d;
  d.bind_drawable_to_map_(first);
  d.bind_drawable_to_map_(first);
  EXPECT_EQ(d.binding_count(), 2);
  try {
    d.bind_drawable_to_map_(second);
    FAIL() << "bound to a second map";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Drawable is bound to another map.");
    EXPECT_EQ(e.component(), 11u);
  }
  EXPECT_EQ(d.bound_map(), first);
  d.unlock_drawable_to_map_binding_();
  EXPECT_TRUE(d.removed.empty());
  d.unbind_drawable_from_map_();
  ASSERT_EQ(d.removed.size(), 1u);
  EXPECT_EQ(d.removed[0], first);
  EXPECT_EQ(d.bound_map(), nullptr);

  // An unlock too many is ignored: the next binding still ends.
  d.unlock_drawable_to_map_binding_();
  EXPECT_EQ(d.binding_count(), 0);
  d.bind_drawable_to_map_(second);
  d.unbind_drawable_from_map_();
  ASSERT_EQ(d.removed.size(), 2u);
  EXPECT_EQ(d.removed[1], second);
}

TEST(Image_drawable, ModifiersMarkTheDrawableDirtyOnlyWhenTheyChange)
{
  Test_image_drawable d;
  d.set_brightness(0.5f);
  d.set_brightness(0.5f);
  d.set_contrast(0.0f);
  d.set_gamma(1.5f);
  EXPECT_EQ(d.dirty, 2);
  EXPECT_EQ(d.brightness(), 0.5f);
  EXPECT_EQ(d.gamma(), 1.5f);
}

// Drawn into the host's frame buffer: a 64 x 48 view at 10 units a pixel
// over (0, 0, 640, 480).
class Image_drawable_draw : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why_not;
    device_ = map_renderer_test::bind_gl_host(why_not);
    if (!device_)
      GTEST_SKIP() << "no OpenGL ES context: " << why_not;
    r_ = std::make_unique<map_renderer_test::Running_map>();
    d_.bind_drawable_to_map_(r_->map);
  }
  void TearDown() override
  {
    if (!device_)
      return;
    d_.release_graphics_hardware_resources();
    d_.unbind_drawable_from_map_();
    device_->unbind_objects();
  }
  std::array<int, 4> draw_and_read(float opacity)
  {
    glViewport(0, 0, 64, 48);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // As the map's draw leaves it for its drawables.
    device_->set_enable_blending(true);
    d_.opacity = opacity;
    d_.draw(device_, nullptr, r_->map->display_properties());
    unsigned char p[4];
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }

  map_renderer_test::Installed_fake_clock clock_;
  std::shared_ptr<hal::Device> device_;
  std::unique_ptr<map_renderer_test::Running_map> r_;
  Test_image_drawable d_;
};

TEST_F(Image_drawable_draw, HalfOpacityCompositesTheImageOnceOverWhatLiesBelow)
{
  ASSERT_TRUE(d_.set_image(solid(64, 48, 0, 200, 0), Envelope_2D(0, 0, 640, 480), 10.0));
  const auto full = draw_and_read(1.0f);
  EXPECT_EQ(full, (std::array<int, 4>{0, 200, 0, 255}));
  const auto chunks = d_.chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_TRUE(chunks[0].has_texture);
  EXPECT_FALSE(chunks[0].bitmap);
  EXPECT_EQ(chunks[0].fade, 1.0f);
  EXPECT_FALSE(d_.needs_redraw());

  const auto half = draw_and_read(0.5f);
  EXPECT_NEAR(half[0], 128, 3);
  EXPECT_NEAR(half[1], 228, 3);
  EXPECT_NEAR(half[2], 128, 3);
}

} // namespace
