// The pipeline's GPU set-up states on llvmpipe, its drawing settings and
// the download-error icon.
#include "map_renderer/vector_pipeline.h"

#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "../gl_host.h"

#include "hal/image_argb_32.h"
#include "map_renderer/renderer_settings.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

TEST(Vector_pipeline, a_failed_set_up_waits_for_a_release_before_it_is_tried_again)
{
  std::string why;
  // A null device means no GL context could be bound here, so the test is skipped with the reason
  // in `why` instead of failing.
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto pipeline = Vector_pipeline::create();
  ASSERT_TRUE(pipeline->textures_manager());
  // The null device drives the state to 2. The next call passes a valid device and still gets
  // false, so the refusal comes from the remembered failure and not from the argument. Only a
  // release puts the state back to 0, from which prepare can reach 1.
  EXPECT_FALSE(pipeline->prepare(nullptr)); // no device: the set-up fails
  EXPECT_EQ(2, pipeline->gpu_state());
  EXPECT_FALSE(pipeline->prepare(device)); // not retried
  EXPECT_FALSE(pipeline->pick_frame_buffer() == nullptr);
  pipeline->release_renderer_resources(device);
  EXPECT_EQ(0, pipeline->gpu_state());
  EXPECT_TRUE(pipeline->prepare(device));
  EXPECT_EQ(1, pipeline->gpu_state());
  // Preparing again in state 1 must still return true, as callers may prepare repeatedly without a
  // release in between.
  EXPECT_TRUE(pipeline->prepare(device));

  // Glyphs are uploaded by the pipeline's prepare.
  auto glyph = pipeline->textures_manager()->get_fill_glyph(1);
  ASSERT_TRUE(glyph);
  EXPECT_TRUE(pipeline->prepare(device));
  EXPECT_TRUE(glyph->mosaic()->texture());
  // The test still holds the glyph, so its mosaic stays reachable after the release and only the
  // texture is gone.
  pipeline->release_renderer_resources(device);
  EXPECT_FALSE(glyph->mosaic()->texture());
}

TEST(Vector_pipeline, the_download_error_icon_lives_from_a_reallocation_to_the_next_release)
{
  auto pipeline = Vector_pipeline::create();
  EXPECT_FALSE(pipeline->download_error_icon());
  // No device has been given to the pipeline at this point, so the icon must not depend on prepare
  // having run; the release below likewise has to accept null.
  pipeline->realloc_graphics_hardware_resources();
  ASSERT_TRUE(pipeline->download_error_icon());
  EXPECT_TRUE(pipeline->download_error_icon()->has_data());
  EXPECT_EQ(32, pipeline->download_error_icon()->width());
  EXPECT_EQ(32, pipeline->download_error_icon()->height());
  pipeline->release_renderer_resources(nullptr);
  EXPECT_FALSE(pipeline->download_error_icon());
}

TEST(Vector_pipeline, default_outlines_come_with_the_gpu_set_up_and_go_with_its_release)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto pipeline = Vector_pipeline::create();
  EXPECT_FALSE(pipeline->has_default_outlines());
  ASSERT_TRUE(pipeline->prepare(device));
  EXPECT_TRUE(pipeline->has_default_outlines());

  struct Case {
    Vector_pipeline::Default_outline which;
    float width;
    Simple_line_symbol::Style style;
  };
  const Case cases[] = {
      {Vector_pipeline::Default_outline::thin, 1.0f, Simple_line_symbol::Style::null},
      {Vector_pipeline::Default_outline::solid, 1.5f, Simple_line_symbol::Style::solid}};
  for (const Case& c : cases) {
    const auto outline = pipeline->default_outline(c.which);
    ASSERT_TRUE(outline);
    EXPECT_EQ(c.width, outline->width_points());
    EXPECT_EQ(c.style, outline->style());
    EXPECT_EQ((Cim_rasterizer::Color_RGBA{0, 0, 0, 255}), outline->color());
    // This compares pointers, not contents: repeated requests must hand out the same object until
    // a release.
    EXPECT_EQ(outline, pipeline->default_outline(c.which)) << "one shared outline";
  }

  // A holder keeps its outline through a release; the pipeline makes new
  // ones on the next reallocation (or use).
  const auto held = pipeline->default_outline();
  pipeline->release_renderer_resources(device);
  EXPECT_FALSE(pipeline->has_default_outlines());
  EXPECT_EQ(1.5f, held->width_points());
  pipeline->realloc_graphics_hardware_resources();
  EXPECT_TRUE(pipeline->has_default_outlines());
  // Because `held` keeps the old outline alive, its address cannot be reused, so unequal pointers
  // prove that a new object was made.
  EXPECT_NE(held, pipeline->default_outline());
  pipeline->release_renderer_resources(device);
  // Nothing was reallocated after this release, so the getter has to make the outline on demand.
  EXPECT_TRUE(pipeline->default_outline(Vector_pipeline::Default_outline::thin));
}

TEST(Vector_pipeline, selection_size_is_stored_in_even_device_pixels)
{
  // The size is static and outlives each test, so the starting value is read rather than assumed.
  const int before_pixels = Vector_pipeline::selection_size_in_pixels();
  // At 96 pixels and 72 points per inch: 2 points give 2 pixels (ignored),
  // 4 points 5 pixels (stored as 6, read back as 4 points).
  ASSERT_EQ(96.0f, pixels_per_inch());
  ASSERT_EQ(72.0f, points_conversion_factor());
  // 2 * 96 / 72 is 2.67, cut to 2 pixels, and the stored size must stay as it was.
  Vector_pipeline::set_selection_size(2);
  EXPECT_EQ(before_pixels, Vector_pipeline::selection_size_in_pixels());
  // 4 * 96 / 72 is 5.33, cut to 5 and raised to the even 6; reading back, 6 * 72 / 96 is 4.5, cut
  // to 4.
  Vector_pipeline::set_selection_size(4);
  EXPECT_EQ(6, Vector_pipeline::selection_size_in_pixels());
  EXPECT_EQ(4, Vector_pipeline::selection_size());
  Vector_pipeline::set_selection_size(3); // 4 pixels
  EXPECT_EQ(4, Vector_pipeline::selection_size_in_pixels());
}
