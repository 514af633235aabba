// GPU hit tests on llvmpipe: squares of known ids drawn into the pick frame
// buffer and read back, with the draw order, masks, the reserved ids, the
// two passes of a wrapped world and full 24-bit ids.
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"

#include "graphics_pipeline/low_level_renderer/area_sequence.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "test_sequences.h"

#include "../../gl_host.h"

#include "common/exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/sk_bitmap.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

using Ids = std::vector<std::uint32_t>;

// Each test sets a display, builds a buffer, fills it with squares and picks. The order matters:
// make_buffer takes its world origin from display_ and pick looks through display_, so a test that
// changes the display calls use_display first and then makes a new buffer.
class Sequence_pick_visitor_test : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    pipeline_ = Vector_pipeline::create();
    use_display({0, 0}, false);
  }
  void TearDown() override
  {
    // GoogleTest runs TearDown even when SetUp skipped, and then pipeline_ is still null.
    if (pipeline_)
      pipeline_->release_renderer_resources(device_);
  }

  // One map unit per pixel, 64 x 48 pixels centred on `center`.
  void use_display(const Geometry::Point_2D& center, bool wrap)
  {
    display_ = Display_properties::create(1.0, center, 96.0, 0.0, 64, 48, 96);
    if (wrap) {
      display_->set_wrap_around(true);
      display_->set_wrap_around_boundary(360);
    }
  }

  std::shared_ptr<Graphic_buffer>
  make_buffer(Graphic_buffer::Buffer_type type = Graphic_buffer::buffer_no_index)
  {
    auto buffer = Graphic_buffer::create(pipeline_, type);
    // The origin is read once, here; a later use_display does not reach buffers already made.
    buffer->on_world_origin_changed(display_->world_origin());
    return buffer;
  }

  // A square [x0, x1] x [y0, y1] in map units with the id, at z-order z.
  std::shared_ptr<Test_sequence> square(Graphic_buffer& buffer, double x0, double y0, double x1,
                                        double y1, std::uint32_t id, int z = 0)
  {
    Test_sequence::Options o;
    o.type = sequence_type_area;
    o.format = 3;
    o.id = id;
    o.z_order = {z, 0, 0};
    o.origin = {x0, y0};
    // Follows the buffer's kind, so the same helper serves indexed and unindexed buffers.
    o.indices = buffer.use_index_buffer();
    auto s = Test_sequence::create(o);
    const double w = x1 - x0, h = y1 - y0;
    // Corners are offsets from the origin (x0, y0). The two triangles share the diagonal from (w,
    // 0) to (0, h) and wind the same way: for x from -10 to -4 and y from -10 to 10, w is 6 and h
    // is 20.
    s->add_map_triangle(0, 0, w, 0, 0, h);
    s->add_map_triangle(w, 0, w, h, 0, h);
    s->add_to_buffer(buffer.shared_from_this());
    return s;
  }

  // Picks a box of size x size pixels at `screen` and returns the ids in ascending order. A new
  // visitor for each call keeps results and pass counts of earlier picks out.
  Ids pick(Graphic_buffer& buffer, const Geometry::Point_2D& screen, int size,
           std::shared_ptr<SkBitmap> mask = nullptr, int* passes = nullptr)
  {
    auto visitor = Sequence_pick_visitor::create(device_, *display_);
    visitor->set_pick_parameters(screen, size, size, std::move(mask));
    buffer.visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
    if (passes)
      *passes = visitor->passes_drawn();
    Ids ids;
    for (const auto& r : visitor->take_results())
      ids.push_back(r.first);
    // Sorting frees the expectations from the order of the results. Duplicates stay, so an id
    // reported twice fails the comparison.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Display_properties> display_;
};

} // namespace

TEST_F(Sequence_pick_visitor_test, finds_what_covers_the_hit_area_and_nothing_over_empty_space)
{
  for (auto type : {Graphic_buffer::buffer_no_index, Graphic_buffer::buffer_index_32}) {
    auto buffer = make_buffer(type);
    square(*buffer, -10, -10, -4, 10, 1);
    square(*buffer, 4, -10, 10, 10, 2);
    // Screen (32, 24) is map (0, 0).
    EXPECT_EQ(Ids{}, pick(*buffer, {32, 24}, 5)) << type;
    // Screen x 25 is map x -7, the middle of the first square, and a box of 3 stays inside it.
    EXPECT_EQ(Ids{1}, pick(*buffer, {25, 24}, 3)) << type;
    // A box of 11 reaches about 5.5 units to each side, past the inner edges at -4 and 4; the box
    // of 5 above reaches only about 2.5.
    EXPECT_EQ((Ids{1, 2}), pick(*buffer, {32, 24}, 11)) << type;
  }
}

TEST_F(Sequence_pick_visitor_test, the_later_of_overlapping_graphics_wins)
{
  auto buffer = make_buffer();
  // The squares are added in the reverse of their z-order, so the result shows that z decides and
  // not the order of adding.
  square(*buffer, -5, -5, 5, 5, 3, 2); // drawn last, on top
  square(*buffer, -8, -8, 8, 8, 4, 1); // shows around the top one
  square(*buffer, -2, -2, 2, 2, 5, 0); // wholly hidden
  EXPECT_EQ(Ids{3}, pick(*buffer, {32, 24}, 5));
  // About 6.5 units to each side: beyond the top square's edge at 5, within the middle one's at 8.
  // Id 5 ends at 2 and stays covered.
  EXPECT_EQ((Ids{3, 4}), pick(*buffer, {32, 24}, 13));
}

TEST_F(Sequence_pick_visitor_test, a_mask_limits_the_pixels_that_count)
{
  auto buffer = make_buffer();
  square(*buffer, -20, -20, 0, 20, 6); // left half of the window
  square(*buffer, 0, -20, 20, 20, 7);  // right half
  auto mask = std::make_shared<SkBitmap>();
  mask->setConfig(SkBitmap::kA8_Config, 8, 8);
  ASSERT_TRUE(mask->allocPixels());
  // allocPixels does not promise cleared memory, and a stray nonzero byte would let another pixel
  // count.
  std::memset(mask->getPixels(), 0, mask->getSize());
  *mask->getAddr8(0, 0) = 255; // the top left corner only
  EXPECT_EQ(Ids{6}, pick(*buffer, {32, 24}, 8, mask));
  *mask->getAddr8(0, 0) = 0;
  *mask->getAddr8(7, 7) = 1;
  // The opposite corner lies in the right half. A mask value of 1 is enough for its pixel to
  // count.
  EXPECT_EQ(Ids{7}, pick(*buffer, {32, 24}, 8, mask));

  auto visitor = Sequence_pick_visitor::create(device_, *display_);
  // The mask is 8 x 8, so a hit area 9 wide does not match it and is refused.
  EXPECT_THROW(visitor->set_pick_parameters({32, 24}, 9, 8, mask),
               Common::Invalid_argument_exception);
}

TEST_F(Sequence_pick_visitor_test, ids_are_the_low_24_bits_and_0xffffff_is_never_reported)
{
  auto buffer = make_buffer();
  square(*buffer, -20, -20, -1, 20, 0x123456);
  square(*buffer, 1, -20, 20, 20, 0x7FABCDEF); // high byte ignored
  EXPECT_EQ((Ids{0x123456, 0xABCDEF}), pick(*buffer, {32, 24}, 9));

  auto reserved = make_buffer();
  // The square covers the whole hit area, so the empty result comes from the id and not from a
  // miss.
  square(*reserved, -20, -20, 20, 20, 0xFFFFFF);
  EXPECT_EQ(Ids{}, pick(*reserved, {32, 24}, 5));
}

TEST_F(Sequence_pick_visitor_test, a_wrapped_map_draws_both_sides_of_the_antimeridian)
{
  use_display({-179, 0}, true);
  auto buffer = make_buffer();
  // With the boundary of 360, the square also appears at -184 to -179, and the hit area around
  // -179 overlaps that copy.
  square(*buffer, 176, -5, 181, 5, 8); // east of the edge only
  int passes = 0;
  EXPECT_EQ(Ids{8}, pick(*buffer, {32, 24}, 5, nullptr, &passes));
  EXPECT_EQ(2, passes);

  use_display({-179, 0}, false);
  auto flat = make_buffer();
  square(*flat, 176, -5, 181, 5, 8);
  // Without wrapping, the square starts 355 units from the centre, far outside the window's 32 to
  // each side.
  EXPECT_EQ(Ids{}, pick(*flat, {32, 24}, 5, nullptr, &passes));
  EXPECT_EQ(1, passes);
}

TEST_F(Sequence_pick_visitor_test, leaves_the_callers_display_and_the_viewport_as_they_were)
{
  auto buffer = make_buffer();
  square(*buffer, -5, -5, 5, 5, 9);
  const auto before = display_->map_anchor();
  // Sets a known viewport, so that the values read back after the pick can be compared with it.
  glViewport(0, 0, 64, 48);
  EXPECT_EQ(Ids{9}, pick(*buffer, {32, 24}, 3));
  EXPECT_EQ(before, display_->map_anchor());
  EXPECT_EQ(64, display_->width());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(64, viewport[2]);
  EXPECT_EQ(48, viewport[3]);

  // A buffer with nothing visible draws nothing and binds nothing.
  auto hidden = make_buffer();
  square(*hidden, -5, -5, 5, 5, 10)->set_visible(false);
  // Starts at -1 so that the 0 below must have come from the visitor.
  int passes = -1;
  EXPECT_EQ(Ids{}, pick(*hidden, {32, 24}, 3, nullptr, &passes));
  EXPECT_EQ(0, passes);
}

TEST_F(Sequence_pick_visitor_test, each_sequence_kind_picks_through_its_own_set)
{
  // Point, line and area sequences in three places, each with its own id;
  // the point's glyph is transparent, so only the other two are found
  // there, and an opaque glyph makes the point pick.
  auto buffer = make_buffer(Graphic_buffer::buffer_index_32);
  auto image = HAL::Image_ARGB_32::create(8, 8);
  image->fill(255, 255, 255, 255);
  auto clear = HAL::Image_ARGB_32::create(8, 8);
  clear->fill(0, 0, 0, 0);
  auto opaque_glyph = Texture_glyph::create(Common::Fixed_128(1, 0, 0, 0), 8, 8);
  auto clear_glyph = Texture_glyph::create(Common::Fixed_128(2, 0, 0, 0), 8, 8);
  auto opaque =
      Texture_mosaic::create(opaque_glyph, image, Graphics_abstraction::Texture_wrap_mode::repeat);
  auto transparent =
      Texture_mosaic::create(clear_glyph, clear, Graphics_abstraction::Texture_wrap_mode::repeat);
  // The pipeline is prepared before the textures; the asserts stop the test here if either texture
  // is missing, since the picks below depend on what the glyphs show.
  ASSERT_TRUE(pipeline_->prepare(device_));
  opaque->prepare(device_);
  transparent->prepare(device_);
  ASSERT_TRUE(opaque->texture());
  ASSERT_TRUE(transparent->texture());

  auto point = Point_sequence::create(transparent, {-20, 0}, 0.0, {}, {255, 255, 255, 255}, 11, 1);
  // The buffer is an indexed one, so each sequence added to it is switched to indices as well.
  point->set_use_index_buffer(true);
  point->add_glyph(clear_glyph, {-20, 0}, {-4, 4}, {255, 255, 255, 255}, 0.0, {0, 0});
  point->add_to_buffer(buffer);

  auto line = Line_sequence::create(opaque, {0, 0}, 0.0, {}, {255, 255, 255, 255}, 12, 0);
  line->set_use_index_buffer(true);
  Geometry::Polyline stroke;
  stroke.start_path(-3, -10);
  stroke.line_to(-3, 10);
  line->add_lines_without_connectors(opaque_glyph, stroke, {255, 255, 255, 255}, 1.0);
  line->add_to_buffer(buffer);

  // The area uses the transparent texture too, yet id 13 is expected: unlike the point, its pick
  // does not depend on the texture's alpha.
  auto area = Area_sequence::create(transparent, {20, 0}, 0.0, {}, {255, 255, 255, 255}, 13, 0);
  area->set_use_index_buffer(true);
  Geometry::Polygon square;
  square.start_path(15, -5);
  square.line_to(25, -5);
  square.line_to(25, 5);
  square.line_to(15, 5);
  area->add_fill(buffer->tessellator(), square, clear_glyph, {255, 255, 255, 255}, 1, 1);
  area->add_to_buffer(buffer);

  // A box of 64 centred in the 64 x 48 window takes in all three places.
  EXPECT_EQ((Ids{12, 13}), pick(*buffer, {32, 24}, 64));

  // Same place as the first point but with the opaque glyph. Id 11 is still in the buffer and
  // still must not be reported.
  auto seen = Point_sequence::create(opaque, {-20, 0}, 0.0, {}, {255, 255, 255, 255}, 14, 1);
  seen->set_use_index_buffer(true);
  seen->add_glyph(opaque_glyph, {-20, 0}, {-4, 4}, {255, 255, 255, 255}, 0.0, {0, 0});
  seen->add_to_buffer(buffer);
  EXPECT_EQ((Ids{12, 13, 14}), pick(*buffer, {32, 24}, 64));
}
