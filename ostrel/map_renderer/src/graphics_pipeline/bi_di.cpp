// ICU's bidirectional algorithm over one script run.
#include "bi_di.h"

#include <unicode/ubidi.h>

namespace Wexo_ostrel {
namespace Map_renderer {

Bi_di::Bi_di() : bidi_(ubidi_open()) {}

Bi_di::~Bi_di()
{
  if (bidi_)
    ubidi_close(bidi_);
}

bool Bi_di::set_text(const std::vector<std::uint16_t>& text)
{
  runs_.clear();
  if (!bidi_)
    return false;
  text_ = text;
  UErrorCode error = U_ZERO_ERROR;
  const auto length = std::int32_t(text_.size());
  ubidi_setPara(bidi_, reinterpret_cast<const UChar*>(text_.data()), length, UBIDI_DEFAULT_LTR,
                nullptr, &error);
  if (U_FAILURE(error))
    return false;
  const UBiDiDirection direction = ubidi_getDirection(bidi_);
  if (direction != UBIDI_MIXED) {
    runs_.push_back({0, length, direction == UBIDI_RTL ? 1 : 0});
    return true;
  }
  const std::int32_t count = ubidi_countRuns(bidi_, &error);
  if (U_FAILURE(error))
    return false;
  for (std::int32_t i = 0; i < count; ++i) {
    Directional_run run;
    run.direction = ubidi_getVisualRun(bidi_, i, &run.start, &run.length) == UBIDI_RTL ? 1 : 0;
    runs_.push_back(run);
  }
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
