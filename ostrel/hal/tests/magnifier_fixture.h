// Fixtures shared by magnifier_test.cpp and magnifier_concurrency_test.cpp.
#pragma once

#include "gl_test_support.h"

#include "hal/frame_buffer.h"
#include "hal/gl_call_recorder.h"
#include "hal/image_argb_32.h"
#include "hal/magnifier.h"
#include "hal/texture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::HAL;

using hal_test::Gl_test;

using hal_test::Rgba;

namespace {

// An image whose every pixel holds these (premultiplied) bytes.
inline std::shared_ptr<Image_ARGB_32> filled(int size, int r, int g, int b, int a)
{
  auto image = Image_ARGB_32::create(size, size);
  // The casts keep the low eight bits, so pass values from 0 to 255, with no colour above the
  // alpha, as premultiplied pixels require.
  const unsigned char bytes[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                  static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
  std::vector<unsigned char> pixels;
  for (int i = 0; i < size * size; ++i)
    pixels.insert(pixels.end(), bytes, bytes + 4);
  // The length is in bytes, size * size * 4: a size of 4 gives 64. EXPECT, because ASSERT cannot
  // be used in a function that returns a value.
  EXPECT_TRUE(image->set_pixel_data(pixels.data(), int(pixels.size())));
  return image;
}

} // namespace
