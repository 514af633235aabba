// The Arabic face the text tests lay out with: the copy committed under
// tests/data/text/noto_arabic (with its licence), registered by file so that
// the tests neither need the system's font package nor pick up another
// face's Arabic letters.
#pragma once

#include "map_renderer/layout_engine_font.h"

#include "platform/sk_typeface.h"
#include "test_data_dir.h"

#include <memory>
#include <string>

namespace noto_arabic {

inline std::string data_file(const std::string& name)
{
  return std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/text/noto_arabic/" + name;
}

// The registered family name; empty when the committed file cannot be read.
inline const std::string& family()
{
  static const std::string name =
      SkTypeface::RegisterFontFile(data_file("NotoSansArabic-Regular.ttf").c_str());
  return name;
}

inline std::shared_ptr<Wexo_ostrel::Map_renderer::Layout_engine_font> font(float size)
{
  using Wexo_ostrel::Map_renderer::Layout_engine_font;
  return Wexo_ostrel::Map_renderer::Layout_font_factory::create(family(), size,
                                                                Layout_engine_font::anti_aliased);
}

} // namespace noto_arabic
