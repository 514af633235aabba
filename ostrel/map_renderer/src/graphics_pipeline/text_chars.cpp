// Character classes from ICU's character properties, line splitting and
// text bitmaps.
#include "text_chars.h"

#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Wexo_ostrel {
namespace Map_renderer {

bool is_whitespace_char(std::uint32_t code_point)
{
  return u_isUWhiteSpace(UChar32(code_point));
}

std::uint32_t utf8_code_point(const std::string& text, std::size_t at)
{
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto i = std::int32_t(at);
  UChar32 c;
  U8_NEXT(bytes, i, std::int32_t(text.size()), c);
  return c < 0 ? 0xFFFDu : std::uint32_t(c);
}

std::vector<std::string> split_lines(const std::string& text, bool merge)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (merge)
      while (start < text.size() && text[start] == '\n')
        ++start;
  }
}

std::shared_ptr<SkBitmap> new_text_bitmap(double width, double height, const char* failure)
{
  auto bitmap = std::make_shared<SkBitmap>();
  const int w = width >= 1 && width < 1 << 15 ? int(width) : 0;
  const int h = height >= 1 && height < 1 << 15 ? int(height) : 0;
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, w, h);
  if (w == 0 || h == 0 || !bitmap->allocPixels()) {
    Platform::log_print(Platform::log_error, "Ostrel", "%s", failure);
    return std::make_shared<SkBitmap>();
  }
  bitmap->eraseColor(0);
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
