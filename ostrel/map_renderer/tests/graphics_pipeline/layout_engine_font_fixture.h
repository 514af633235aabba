// Fixtures shared by layout_engine_font_test.cpp and layout_engine_font_concurrency_test.cpp.
#pragma once

#include "noto_arabic_face.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/layout_engine_font.h"

#include "platform/sk_bitmap.h"
#include "platform/sk_typeface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace Wexo_ostrel::Map_renderer;

using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;

using Font = Layout_engine_font;

// Packs the first four characters big-endian, the order in which font files store table tags:
// "head" gives 0x68656164. The string must hold at least four characters.
inline std::uint32_t tag(const char* t)
{
  // Going through uint8_t first keeps a negative char from sign-extending over the other bytes.
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

} // namespace
