// What the layouts and fonts share: character classes, line splitting and
// the bitmaps texts are drawn into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkBitmap;

namespace Wexo_ostrel {
namespace Map_renderer {

// Unicode white space (spaces of every width, tabs, line breaks).
bool is_whitespace_char(std::uint32_t code_point);

// Character properties the complex layout asks of every character, as ICU
// gives them; the first 2,048 code points (Latin, Greek, Cyrillic, Hebrew,
// Arabic and more) come from a table read from ICU once.
// The script code (ICU's UScriptCode).
int char_script(std::uint32_t code_point);
// The paired-bracket type (ICU's UBidiPairedBracketType).
int char_bracket_type(std::uint32_t code_point);
// True when the character never forms one grapheme with a neighbour: its
// grapheme cluster break class is Other, Control or LF.
bool is_lone_grapheme_char(std::uint32_t code_point);
// True when the character can put text at a right-to-left level: a
// right-to-left letter, an Arabic number or an explicit embedding,
// override or isolate.
bool is_bidi_active_char(std::uint32_t code_point);

// The table behind the functions above, for loops over many characters:
// `char_table()[c]` for c below `char_table_size`.
struct Char_class {
  std::int16_t script = 0;
  std::uint8_t bracket = 0;
  bool white_space = false;
  bool lone_grapheme = false;
  bool bidi_active = false;
};
constexpr std::uint32_t char_table_size = 0x800;
const Char_class* char_table();

// The code point of the UTF-8 sequence at `at` (U+FFFD for a broken one).
std::uint32_t utf8_code_point(const std::string& text, std::size_t at);

// Pieces between line feeds; with `merge`, adjacent line feeds count as
// one (the ends still give empty pieces).
std::vector<std::string> split_lines(const std::string& text, bool merge);

// A cleared 32-bit bitmap of the size, both sides truncated; an empty
// bitmap, with `failure` logged, when its pixels cannot be had.
std::shared_ptr<SkBitmap> new_text_bitmap(double width, double height, const char* failure);

} // namespace Map_renderer
} // namespace Wexo_ostrel
