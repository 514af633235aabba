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
// applied it. The members of a multi-sequence are not counted by the
// batch: the owner keeps the multi-sequence and its members as they are
// until the batch is applied or let go. Changes wait until apply, and so
// do the alphas of fade groups given to set_group_alpha; a group that no
// visit can see yet (no member) may have its alpha set by the caller at
// once.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "map_renderer/kept_arrays.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Multi_sequence;
class Sequence_fade_group;

// One sequence's new alpha, in its vertices or (with a fade group, where
// the sequence can fade in the draw) through the group, as
// Sequence::apply_fade takes them. The group is the batch's: its place in
// the batch's list of groups, 0 for none (the labels of a step share a few
// groups, and a reference each would cost two atomic counts a change).
// `applied` and `regrouped` are the buffer's marks for the changes it wrote
// itself; a change it reports may give its reference to the buffer's queue.
// A sequence given alone is held by its change; a multi-sequence's members
// are not (the multi-sequence holds them): a fade step adds thousands of a
// layer's labels, and a count of each, taken when it was added and given
// back when the batch was emptied, on a line long out of the cache both
// times, cost a fifth of the step. An update queued for a member takes a
// reference of its own.
struct Sequence_alpha_change {
  Sequence* sequence = nullptr;
  // The reference of a sequence given alone, else null.
  std::shared_ptr<Sequence> held;
  std::uint32_t fade_group = 0;
  std::uint8_t alpha = 255;
  bool applied = false;
  bool regrouped = false;
};

// A fade group's new alpha, set with the batch's changes.
struct Sequence_fade_alpha {
  std::shared_ptr<Sequence_fade_group> group;
  std::uint8_t alpha = 255;
};

class Sequence_alpha_batch {
public:
  Sequence_alpha_batch() = default;
  // Its list of fade groups always starts with the slot that stands for
  // none, which a move would leave behind: a batch stays where it is made.
  Sequence_alpha_batch(const Sequence_alpha_batch&) = delete;
  Sequence_alpha_batch& operator=(const Sequence_alpha_batch&) = delete;

  // A fade step's changes run to one or more a label, thousands at once:
  // their room outlives the layer for the next one's labels.
  using Changes = std::vector<Sequence_alpha_change, Kept_array_allocator<Sequence_alpha_change>>;

  void add(const std::shared_ptr<Sequence>& sequence, std::uint8_t alpha,
           const std::shared_ptr<Sequence_fade_group>& fade_group = nullptr);
  // Every member of the multi-sequence.
  void add(const Multi_sequence& sequences, std::uint8_t alpha,
           const std::shared_ptr<Sequence_fade_group>& fade_group = nullptr);
  // The group's alpha, set when the changes are applied: under the
  // content lock of the first buffer the batch changes (a visit sees the
  // members that join or leave and the group's new alpha together), else
  // at once in apply.
  void set_group_alpha(const std::shared_ptr<Sequence_fade_group>& group, std::uint8_t alpha);
  // Room for `n` changes in all, asked for before they come: the changes
  // of thousands of sequences lie in fresh pages, and an array grown by
  // doubling writes twice their bytes.
  void reserve(std::size_t n) { changes_.reserve(n); }
  bool empty() const { return changes_.empty() && group_alphas_.empty(); }
  std::size_t size() const { return changes_.size(); }

  // Applies every change and empties the batch. Sequences outside any
  // buffer are changed one by one, as apply_fade does.
  void apply();

private:
  // The place of `group` in fade_groups_, added there unless it is one of
  // the last few.
  std::uint32_t group_place_(const std::shared_ptr<Sequence_fade_group>& group);

  Changes changes_;
  std::vector<Sequence_fade_alpha> group_alphas_;
  // The groups the changes name; the first stands for none.
  std::vector<std::shared_ptr<Sequence_fade_group>> fade_groups_{1};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
