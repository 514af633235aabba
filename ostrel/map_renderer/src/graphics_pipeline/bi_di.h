// Directional runs of a line of UTF-16 text in visual order, from ICU's
// bidirectional algorithm at the paragraph level the caller gives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct UBiDi;

namespace Wexo_ostrel {
namespace Map_renderer {

class Bi_di {
public:
  struct Directional_run {
    std::int32_t start = 0; // logical start
    std::int32_t length = 0;
    int direction = 0; // 0 left to right, 1 right to left
  };

  // `valid()` is false when ICU cannot open its object.
  Bi_di();
  Bi_di(const Bi_di&) = delete;
  Bi_di& operator=(const Bi_di&) = delete;

  bool valid() const { return bidi_ != nullptr; }
  // Runs the algorithm over the whole text with a left-to-right or a
  // right-to-left paragraph. False on an ICU error; one run for text of one
  // direction. ICU reads the text until the next call: keep it till then.
  bool set_text(const std::vector<std::uint16_t>& text, bool right_to_left);
  const std::vector<Directional_run>& runs() const { return runs_; }

private:
  struct Closer {
    void operator()(UBiDi* bidi) const;
  };
  std::unique_ptr<UBiDi, Closer> bidi_;
  std::vector<Directional_run> runs_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
