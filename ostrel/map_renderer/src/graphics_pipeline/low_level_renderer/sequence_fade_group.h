// One alpha shared by sequences that fade together. A fade step changes
// the alpha of every label that started fading with it; rewriting each
// one's vertex colours on every step (and uploading them again) cost more
// than the rest of the step together. A member's vertices keep its base
// alpha, and the point program takes the group's alpha at draw time with
// the arithmetic the vertex rewrite uses, floor(alpha * base / 255), so
// the pixels are those the rewritten vertices would give.
//
// Threads: set_alpha from the owner (the fading layer, mostly through
// Sequence_alpha_batch::set_group_alpha), alpha from the drawing thread,
// any time.
#pragma once

#include <atomic>
#include <cstdint>

namespace Wexo_ostrel {
namespace Map_renderer {

class Sequence_fade_group {
public:
  explicit Sequence_fade_group(std::uint8_t alpha = 255) : alpha_(alpha) {}
  Sequence_fade_group(const Sequence_fade_group&) = delete;
  Sequence_fade_group& operator=(const Sequence_fade_group&) = delete;

  std::uint8_t alpha() const { return alpha_.load(std::memory_order_relaxed); }
  void set_alpha(std::uint8_t alpha) { alpha_.store(alpha, std::memory_order_relaxed); }

private:
  std::atomic<std::uint8_t> alpha_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
