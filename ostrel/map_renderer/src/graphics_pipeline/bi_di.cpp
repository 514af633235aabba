// ICU's bidirectional algorithm over one line.
#include "bi_di.h"

#include "text_chars.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>

namespace Wexo_ostrel {
namespace Map_renderer {

void Bi_di::Closer::operator()(UBiDi* bidi) const
{
  // The unique_ptr skips its deleter for a null pointer, so a failed ubidi_open() never leads
  // here.
  ubidi_close(bidi);
}

Bi_di::Bi_di() : bidi_(ubidi_open()) {}

bool Bi_di::set_text(const std::vector<std::uint16_t>& text, bool right_to_left)
{
  // Cleared before any exit, so a call that returns false leaves no runs of an earlier text
  // behind.
  runs_.clear();
  if (!bidi_)
    return false;
  const auto length = std::int32_t(text.size());
  // In a left-to-right paragraph, text without right-to-left letters,
  // Arabic numbers or explicit directional controls stays at level 0: one
  // run, without the algorithm.
  if (!right_to_left) {
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const Char_class* const table = char_table();
    bool active = false;
    for (std::int32_t i = 0; i < length && !active;) {
      UChar32 c;
      // U16_NEXT moves i past one unit, or two for a surrogate pair, which is why the loop header
      // has no increment.
      U16_NEXT(units, i, length, c);
      const auto cp = std::uint32_t(c);
      active = cp < char_table_size ? table[cp].bidi_active : is_bidi_active_char(cp);
    }
    if (!active) {
      // Empty text skips the loop and also ends here, with one run of length zero.
      runs_.push_back({0, length, 0});
      return true;
    }
  }
  UErrorCode error = U_ZERO_ERROR;
  ubidi_setPara(bidi_.get(), reinterpret_cast<const UChar*>(text.data()), length,
                right_to_left ? UBIDI_RTL : UBIDI_LTR, nullptr, &error);
  if (U_FAILURE(error))
    return false;
  const UBiDiDirection direction = ubidi_getDirection(bidi_.get());
  if (direction != UBIDI_MIXED) {
    runs_.push_back({0, length, direction == UBIDI_RTL ? 1 : 0});
    return true;
  }
  const std::int32_t count = ubidi_countRuns(bidi_.get(), &error);
  if (U_FAILURE(error))
    return false;
  // i counts runs from left to right on screen, while start stays a logical index. Two Latin
  // letters followed by two Hebrew ones in a right-to-left paragraph give {2, 2, 1}, then {0, 2,
  // 0}.
  for (std::int32_t i = 0; i < count; ++i) {
    Directional_run run;
    run.direction =
        ubidi_getVisualRun(bidi_.get(), i, &run.start, &run.length) == UBIDI_RTL ? 1 : 0;
    runs_.push_back(run);
  }
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
