// The pipeline's GPU set-up states on llvmpipe, its drawing settings and
// the download-error icon.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in vector_pipeline_test.cpp.
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

TEST(Vector_pipeline_concurrency, drawing_settings_are_read_while_they_are_written)
{
  const auto cyan = Vector_pipeline::selection_color();
  EXPECT_EQ((Cim_rasterizer::Color_RGBA{0, 255, 255, 255}), cyan);
  std::thread writer([] {
    for (int i = 0; i < 1000; ++i) {
      Vector_pipeline::set_selection_color(i % 2 ? Cim_rasterizer::Color_RGBA{1, 2, 3, 4}
                                                 : Cim_rasterizer::Color_RGBA{0, 255, 255, 255});
      Vector_pipeline::set_text_rendering_mode(1 + i % 2);
      Vector_pipeline::set_selection_size(4 + i % 2);
    }
  });
  for (int i = 0; i < 1000; ++i) {
    const auto c = Vector_pipeline::selection_color();
    // Never a mix of the two colours.
    EXPECT_TRUE(c == (Cim_rasterizer::Color_RGBA{1, 2, 3, 4}) || c == cyan);
    const int mode = Vector_pipeline::text_rendering_mode();
    EXPECT_TRUE(mode == 1 || mode == 2);
  }
  writer.join();
  Vector_pipeline::set_selection_color(cyan);
  Vector_pipeline::set_text_rendering_mode(1);
  Vector_pipeline::set_selection_size(3);
}
