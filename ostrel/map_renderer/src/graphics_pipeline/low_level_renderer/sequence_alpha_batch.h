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
// applied it. Changes wait until apply.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Multi_sequence;

// One sequence's new alpha. `applied` is the buffer's mark for the changes
// it wrote itself.
struct Sequence_alpha_change {
  std::shared_ptr<Sequence> sequence;
  std::uint8_t alpha = 255;
  bool applied = false;
};

class Sequence_alpha_batch {
public:
  void add(const std::shared_ptr<Sequence>& sequence, std::uint8_t alpha);
  // Every member of the group.
  void add(const Multi_sequence& group, std::uint8_t alpha);
  bool empty() const { return changes_.empty(); }
  std::size_t size() const { return changes_.size(); }

  // Applies every change and empties the batch. Sequences outside any
  // buffer are changed one by one, as apply_alpha does.
  void apply();

private:
  std::vector<Sequence_alpha_change> changes_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
