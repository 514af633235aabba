// Alpha changes of many sequences applied together. A fade step changes
// the alpha of thousands of sequences at once, and changing each on its own
// takes its buffer's content lock, looks its buffer up, and queues its
// upload under the buffer's pending mutex, which together cost several
// times the rewrite of its vertices. The batch groups the changes by buffer
// and each buffer takes them in one go (Graphic_buffer::apply_alphas): one
// content lock, one walk of the runs and one pending-mutex hold per step.
// The vertex words written are those Sequence::apply_alpha writes.
//
// Not thread-safe: one owner fills and applies it, and changes nothing
// else of those sequences (their membership above all) until it has
// applied it. Changes wait until apply. The alpha of a fade group given
// here is the caller's to set, before apply.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Multi_sequence;
class Sequence_fade_group;

// One sequence's new alpha, in its vertices or (with a fade group, where
// the sequence can fade in the draw) through the group, as
// Sequence::apply_fade takes them. `applied` and `regrouped` are the
// buffer's marks for the changes it wrote itself.
struct Sequence_alpha_change {
  std::shared_ptr<Sequence> sequence;
  std::shared_ptr<Sequence_fade_group> fade_group;
  std::uint8_t alpha = 255;
  bool applied = false;
  bool regrouped = false;
};

class Sequence_alpha_batch {
public:
  void add(const std::shared_ptr<Sequence>& sequence, std::uint8_t alpha,
           const std::shared_ptr<Sequence_fade_group>& fade_group = nullptr);
  // Every member of the multi-sequence.
  void add(const Multi_sequence& sequences, std::uint8_t alpha,
           const std::shared_ptr<Sequence_fade_group>& fade_group = nullptr);
  bool empty() const { return changes_.empty(); }
  std::size_t size() const { return changes_.size(); }

  // Applies every change and empties the batch. Sequences outside any
  // buffer are changed one by one, as apply_fade does.
  void apply();

private:
  std::vector<Sequence_alpha_change> changes_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
