// One alpha shared by sequences that fade together. A fade step changes
// the alpha of every label that started fading with it; rewriting each
// one's vertex colours on every step (and uploading them again) cost more
// than the rest of the step together. A member's vertices keep its base
// alpha, and the point program takes the group's alpha at draw time with
// the arithmetic the vertex rewrite uses, floor(alpha * base / 255), so
// the pixels are those the rewritten vertices would give.
//
// The graphics whose sequences are members count themselves here, with
// every change that could take one out of step with the others (its
// attributes, its alpha set on its own, its joining or leaving), and may
// read their alpha from here (members_alpha) while a fade step gives it to
// all of them at once: a step that finds the count of changes where it
// left it, with every member one of its labels, sets that one value
// instead of looking at each member again.
//
// Threads: set_alpha from the owner (the fading layer, mostly through
// Sequence_alpha_batch::set_group_alpha), alpha from the drawing thread,
// any time; the members' side from the graphics' owner (a graphic may be
// let go on any thread).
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

  std::uint32_t member_changes() const { return member_changes_.load(std::memory_order_relaxed); }
  void count_member_change() { member_changes_.fetch_add(1, std::memory_order_relaxed); }
  std::uint32_t members() const { return members_.load(std::memory_order_relaxed); }
  void count_member_in()
  {
    members_.fetch_add(1, std::memory_order_relaxed);
    count_member_change();
  }
  void count_member_out()
  {
    members_.fetch_sub(1, std::memory_order_relaxed);
    count_member_change();
  }
  std::uint8_t members_alpha() const { return members_alpha_.load(std::memory_order_relaxed); }
  void set_members_alpha(std::uint8_t alpha)
  {
    members_alpha_.store(alpha, std::memory_order_relaxed);
  }

private:
  std::atomic<std::uint8_t> alpha_;
  std::atomic<std::uint8_t> members_alpha_{255};
  std::atomic<std::uint32_t> members_{0};
  std::atomic<std::uint32_t> member_changes_{0};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
