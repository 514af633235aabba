// Fixtures shared by text_layout_test.cpp and text_layout_concurrency_test.cpp.
#pragma once

#include "map_renderer/complex_layout.h"
#include "map_renderer/simple_layout.h"

#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_typeface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace Wexo_ostrel::Map_renderer;

using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;

using Font = Layout_engine_font;

// The size goes to the factory as given, with no conversion from points to pixels. Repeated calls
// may share one font, so a test compares metrics against the font it holds.
inline std::shared_ptr<Font> sans(float size = 20)
{
  return Layout_font_factory::create("DejaVu Sans", size, Font::anti_aliased);
}

} // namespace
