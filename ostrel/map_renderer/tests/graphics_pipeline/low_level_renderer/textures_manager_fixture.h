// Fixtures shared by textures_manager_test.cpp and textures_manager_concurrency_test.cpp.
#pragma once

#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"
#include "graphics_pipeline/low_level_renderer/symbol_data_provider.h"

#include "../../gl_host.h"

#include "cim_rasterizer/marker_layer.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "hal/texture.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using Common::Fixed_128;

namespace {

// Makes a rasterize callback that hands out a red image and, through its parameter, a glyph of the
// same size under the key. The key is captured by value, but the counter by pointer, so it must
// outlive the callback. It is atomic because several threads may run their callbacks at once.
inline Textures_manager::Rasterize keyed_image_of(const Fixed_128& key, int width, int height,
                                                  std::atomic<int>* calls = nullptr)
{
  return [=](std::shared_ptr<Texture_glyph>& glyph) -> std::shared_ptr<HAL::Image_ARGB_32> {
    if (calls)
      ++*calls;
    auto image = HAL::Image_ARGB_32::create(width, height);
    image->fill(255, 0, 0, 255);
    glyph = Texture_glyph::create(key, float(width), float(height));
    return image;
  };
}

// Sums the mosaics one after another, so the total is exact once no other thread adds or releases
// glyphs.
inline std::size_t stored_glyphs(const Textures_manager& m)
{
  std::size_t n = 0;
  for (std::size_t i = 0; i < m.mosaic_count(); ++i)
    n += m.mosaic(i)->glyph_count();
  return n;
}

} // namespace
