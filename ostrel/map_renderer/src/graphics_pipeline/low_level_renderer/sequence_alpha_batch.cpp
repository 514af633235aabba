// The batch's grouping: the changes of one buffer go to it together. The
// buffers of a batch are few (a layer's labels share one), so the changes
// are partitioned by owner in place rather than sorted or hashed; when all
// share one buffer the partition moves nothing.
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
    changes_.push_back(Sequence_alpha_change{sequence, fade_group, alpha, false, false});
}

void Sequence_alpha_batch::add(const Multi_sequence& sequences, std::uint8_t alpha,
                               const std::shared_ptr<Sequence_fade_group>& fade_group)
{
  for (const Multi_sequence::Member& m : sequences.members())
    add(m, alpha, fade_group);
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
  bool groups_set = false;
  auto begin = changes.begin();
  while (begin != changes.end()) {
    const Graphic_buffer* owner = begin->sequence->owner();
    const auto end =
        std::stable_partition(begin, changes.end(), [owner](const Sequence_alpha_change& c) {
          return c.sequence->owner() == owner;
        });
    // The owner pointer is for comparison only; the buffer is reached
    // through a member. The buffer checks each change's owner again and
    // leaves a sequence that is not its own to apply_alpha.
    std::shared_ptr<Graphic_buffer> buffer = owner ? begin->sequence->buffer() : nullptr;
    if (buffer) {
      const Sequence_fade_alpha* first_group = groups_set ? nullptr : groups.data();
      buffer->apply_alphas(&*begin, &*begin + (end - begin), first_group,
                           first_group ? first_group + groups.size() : nullptr);
      groups_set = true;
    } else {
      for (auto c = begin; c != end; ++c)
        c->sequence->apply_fade(c->alpha, c->fade_group);
    }
    begin = end;
  }
  if (!groups_set)
    for (const Sequence_fade_alpha& g : groups)
      g.group->set_alpha(g.alpha);
  // The storage is kept for the next batch.
  changes.clear();
  changes.swap(changes_);
  groups.clear();
  groups.swap(group_alphas_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
