// Directional runs of a piece of UTF-16 text in visual order, from ICU's
// bidirectional algorithm with a default left-to-right paragraph.
#pragma once

#include <cstdint>
#include <vector>

struct UBiDi;

namespace Wexo_ostrel {
namespace Map_renderer {

class Bi_di {
public:
  struct Directional_run {
    std::int32_t start = 0;   // logical start
    std::int32_t length = 0;
    int direction = 0;        // 0 left to right, 1 right to left
  };

  // `valid()` is false when ICU cannot open its object.
  Bi_di();
  ~Bi_di();
  Bi_di(const Bi_di&) = delete;
  Bi_di& operator=(const Bi_di&) = delete;

  bool valid() const { return bidi_ != nullptr; }
  // False on an ICU error; one run for text of one direction.
  bool set_text(const std::vector<std::uint16_t>& text);
  const std::vector<Directional_run>& runs() const { return runs_; }

private:
  UBiDi* bidi_ = nullptr;
  std::vector<std::uint16_t> text_;  // ICU reads it until the next text
  std::vector<Directional_run> runs_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
