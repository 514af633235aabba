// The batch's grouping: the changes of one buffer go to it together. The
// buffers of a batch are few (a layer's labels share one), so each buffer
// takes its own from the whole list and the rest move up for the next,
// rather than being sorted or hashed first; when all share one buffer
// nothing is moved and the buffer's walk is the only one over them.
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

void Sequence_alpha_batch::add(const std::shared_ptr<Sequence>& sequence, std::uint8_t alpha,
                               const std::shared_ptr<Sequence_fade_group>& fade_group)
{
  if (sequence)
    changes_.push_back(Sequence_alpha_change{sequence.get(), sequence, group_place_(fade_group),
                                             alpha, false, false});
}

void Sequence_alpha_batch::add(const Multi_sequence& sequences, std::uint8_t alpha,
                               const std::shared_ptr<Sequence_fade_group>& fade_group)
{
  const std::uint32_t group = group_place_(fade_group);
  for (const Multi_sequence::Member& m : sequences.members())
    if (m)
      changes_.push_back(Sequence_alpha_change{m.get(), nullptr, group, alpha, false, false});
}

std::uint32_t Sequence_alpha_batch::group_place_(const std::shared_ptr<Sequence_fade_group>& group)
{
  if (!group)
    return 0;
  // Changes mostly name the group the one before named, else one of a few
  // met just before; a group met again later is listed again.
  constexpr std::size_t looked_back = 4;
  const std::size_t count = fade_groups_.size();
  for (std::size_t i = count - 1; i > 0 && i + looked_back >= count; --i)
    if (fade_groups_[i] == group)
      return static_cast<std::uint32_t>(i);
  fade_groups_.push_back(group);
  return static_cast<std::uint32_t>(count);
}

void Sequence_alpha_batch::set_group_alpha(const std::shared_ptr<Sequence_fade_group>& group,
                                           std::uint8_t alpha)
{
  if (group)
    group_alphas_.push_back(Sequence_fade_alpha{group, alpha});
}

void Sequence_alpha_batch::apply()
{
  Changes changes;
  changes.swap(changes_);
  std::vector<Sequence_fade_alpha> groups;
  groups.swap(group_alphas_);
  std::vector<std::shared_ptr<Sequence_fade_group>> fade_groups(1);
  fade_groups.swap(fade_groups_);
  bool groups_set = false;
  // Each round takes the changes of the first change's owner, in their
  // order, and leaves the others in theirs for the next: the owners come
  // in the order the changes first name them. A buffer takes its own in
  // one walk; with one buffer (a layer's labels share one) that walk is
  // the only one.
  Sequence_alpha_change* first = changes.data();
  Sequence_alpha_change* last = first + changes.size();
  while (first != last) {
    const Graphic_buffer* owner = first->sequence->owner();
    // The owner pointer is for comparison only; the buffer is reached
    // through a member. The buffer checks each change's owner again: the
    // first change, if it is not taken, is made here as apply_fade makes
    // it, and so are those of a sequence outside any buffer.
    std::shared_ptr<Graphic_buffer> buffer = owner ? first->sequence->buffer() : nullptr;
    if (buffer) {
      const Sequence_fade_alpha* first_group = groups_set ? nullptr : groups.data();
      const std::ptrdiff_t applied =
          buffer->apply_alphas(first, last, fade_groups.data(), first_group,
                               first_group ? first_group + groups.size() : nullptr);
      groups_set = true;
      if (applied == last - first)
        break;
    }
    Sequence_alpha_change* kept = first;
    for (Sequence_alpha_change* c = first; c != last; ++c) {
      if (c->applied)
        continue;
      if (c == first || c->sequence->owner() == owner)
        c->sequence->apply_fade(c->alpha, fade_groups[c->fade_group]);
      else if (kept++ != c)
        kept[-1] = std::move(*c);
    }
    last = kept;
  }
  if (!groups_set)
    for (const Sequence_fade_alpha& g : groups)
      g.group->set_alpha(g.alpha);
  // The storage is kept for the next batch.
  changes.clear();
  changes.swap(changes_);
  groups.clear();
  groups.swap(group_alphas_);
  fade_groups.resize(1);
  fade_groups.swap(fade_groups_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
