// Character classes from ICU's character properties, line splitting and
// text bitmaps.
#include "text_chars.h"

#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Answers questions about characters from ICU, and reads UTF-8, splits lines and makes bitmaps for
// text. The script, grapheme and direction helpers serve both the filling of the table and the
// lookups past its end, so a change to a helper reaches both routes alike. The table is filled on
// the first call of char_table and only read afterwards. A script ICU cannot give counts as
// common.
int script_of(UChar32 c)
{
  UErrorCode error = U_ZERO_ERROR;
  const int script = uscript_getScript(c, &error);
  return U_FAILURE(error) ? USCRIPT_COMMON : script;
}

// Carriage return has a break class of its own and is left out, because it joins a following line
// feed into one grapheme.
bool lone_grapheme(UChar32 c)
{
  const int kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
  return kind == U_GCB_OTHER || kind == U_GCB_CONTROL || kind == U_GCB_LF;
}

bool bidi_active(UChar32 c)
{
  // European digits and neutral punctuation fall to the default: they do not bring in a
  // right-to-left level by themselves.
  switch (u_charDirection(c)) {
  case U_RIGHT_TO_LEFT:
  case U_RIGHT_TO_LEFT_ARABIC:
  case U_ARABIC_NUMBER:
  case U_LEFT_TO_RIGHT_EMBEDDING:
  case U_LEFT_TO_RIGHT_OVERRIDE:
  case U_RIGHT_TO_LEFT_EMBEDDING:
  case U_RIGHT_TO_LEFT_OVERRIDE:
  case U_POP_DIRECTIONAL_FORMAT:
  case U_LEFT_TO_RIGHT_ISOLATE:
  case U_RIGHT_TO_LEFT_ISOLATE:
  case U_FIRST_STRONG_ISOLATE:
  case U_POP_DIRECTIONAL_ISOLATE:
    return true;
  default:
    return false;
  }
}

constexpr std::uint32_t table_size = char_table_size;

} // namespace

const Char_class* char_table()
{
  // A local static is initialised once even when threads race for it, and the vector never changes
  // later, so the returned pointer stays valid while the program runs.
  static const std::vector<Char_class> table = [] {
    std::vector<Char_class> t(table_size);
    for (UChar32 c = 0; c < UChar32(table_size); ++c) {
      Char_class& k = t[std::size_t(c)];
      k.script = std::int16_t(script_of(c));
      k.bracket = std::uint8_t(u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE));
      k.white_space = u_isUWhiteSpace(c);
      k.lone_grapheme = lone_grapheme(c);
      k.bidi_active = bidi_active(c);
    }
    return t;
  }();
  return table.data();
}

bool is_whitespace_char(std::uint32_t code_point)
{
  // The test also guards the index: 0x7FF is the last code point read from the table, and 0x800
  // goes to ICU.
  if (code_point < table_size)
    return char_table()[code_point].white_space;
  return u_isUWhiteSpace(UChar32(code_point));
}

int char_script(std::uint32_t code_point)
{
  if (code_point < table_size)
    return char_table()[code_point].script;
  return script_of(UChar32(code_point));
}

int char_bracket_type(std::uint32_t code_point)
{
  if (code_point < table_size)
    return char_table()[code_point].bracket;
  return u_getIntPropertyValue(UChar32(code_point), UCHAR_BIDI_PAIRED_BRACKET_TYPE);
}

bool is_lone_grapheme_char(std::uint32_t code_point)
{
  if (code_point < table_size)
    return char_table()[code_point].lone_grapheme;
  return lone_grapheme(UChar32(code_point));
}

bool is_bidi_active_char(std::uint32_t code_point)
{
  if (code_point < table_size)
    return char_table()[code_point].bidi_active;
  return bidi_active(UChar32(code_point));
}

std::uint32_t utf8_code_point(const std::string& text, std::size_t at)
{
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // U8_NEXT works on signed 32-bit offsets and reads the first byte unchecked, so the offset must
  // lie inside the text.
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
      // The rest is added even when empty, so the result has at least one piece: an empty text
      // gives one empty line.
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // "a\n\nb" gives a and b with merge, but a, an empty piece and b without. "\n\na" with merge
    // still starts with one empty piece.
    if (merge)
      while (start < text.size() && text[start] == '\n')
        ++start;
  }
}

std::shared_ptr<SkBitmap> new_text_bitmap(double width, double height, const char* failure)
{
  auto bitmap = std::make_shared<SkBitmap>();
  // The range is tested before the cast, since casting a NaN or an oversized double to int is
  // undefined. 100.7 gives 100, while 0.9, NaN and 32768 give 0 and so the failure path.
  const int w = width >= 1 && width < 1 << 15 ? int(width) : 0;
  const int h = height >= 1 && height < 1 << 15 ? int(height) : 0;
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, w, h);
  if (w == 0 || h == 0 || !bitmap->allocPixels()) {
    Platform::log_print(Platform::log_error, "Ostrel", "%s", failure);
    // A new bitmap is returned because the first one already carries a configured size without
    // pixels.
    return std::make_shared<SkBitmap>();
  }
  // Fresh pixels hold no defined values; zero makes them fully transparent.
  bitmap->eraseColor(0);
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
