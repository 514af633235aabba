// A buffer's batch of alpha changes (Sequence_alpha_batch): the vertex
// rewrites of all its sequences under one shared hold of the content lock,
// then one report, where each sequence changing on its own would take the
// lock, look its buffer up and queue its upload once per sequence. What is
// queued and uploaded is what those single changes would queue. The
// immediate buffer's report is its one pending flag.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include <cassert>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Written here and still a member: a sequence taken out by its owner has
// left the buffer's books, and its change is nobody's to upload.
bool to_report(const Sequence_alpha_change& c, const Graphic_buffer& buffer)
{
  return c.applied && c.sequence->in_buffer() && c.sequence->owner() == &buffer;
}

} // namespace

void Graphic_buffer::apply_alphas(Sequence_alpha_change* first, Sequence_alpha_change* last,
                                  const Sequence_fade_alpha* first_group,
                                  const Sequence_fade_alpha* last_group)
{
  if (first == last && first_group == last_group)
    return;
  {
    // The visit holds the lock exclusively and it is not re-entrant.
    assert(!visiting_on_this_thread() && "sequence changed from inside a buffer visit");
    // The report is made under the lock as well (the visit's order:
    // content, then runs and pending queue): a visit in between would
    // draw a sequence's new fade group over its vertices not yet queued.
    Common::Scoped_read_write_lock content(m_content_lock, false);
    for (const Sequence_fade_alpha* g = first_group; g != last_group; ++g)
      g->group->set_alpha(g->alpha);
    for (Sequence_alpha_change* c = first; c != last; ++c) {
      c->applied = c->sequence->owner() == this;
      if (c->applied)
        c->regrouped = c->sequence->apply_fade_unreported_(c->alpha, c->fade_group);
    }
    report_alphas_applied_(first, last);
  }
  for (Sequence_alpha_change* c = first; c != last; ++c)
    if (!c->applied)
      c->sequence->apply_fade(c->alpha, c->fade_group);
}

void Graphic_buffer::report_alphas_applied_(const Sequence_alpha_change* first,
                                            const Sequence_alpha_change* last)
{
  const auto has_block = [](const Sequence& s) {
    return s.vertex_buffer_start_byte() != Sequence::not_set;
  };
  for_each_runs_([&](Sequence_runs& runs) {
    for (const Sequence_alpha_change* c = first; c != last; ++c)
      if (to_report(*c, *this) && has_block(*c->sequence)) {
        runs.on_sequence_vertices_changed(c->sequence.get(), vf_transformed_in_place);
        if (c->regrouped)
          runs.on_sequence_properties_changed(c->sequence.get(), pc_fade_group);
      }
  });
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  for (const Sequence_alpha_change* c = first; c != last; ++c)
    if (to_report(*c, *this))
      m_pending_updates.try_emplace(
          Pending{c->sequence, has_block(*c->sequence) ? put_in_place_transform : put_add,
                  c->sequence->z_order()});
}

void Immediate_graphic_buffer::report_alphas_applied_(const Sequence_alpha_change* first,
                                                      const Sequence_alpha_change* last)
{
  bool any = false;
  for (const Sequence_alpha_change* c = first; c != last; ++c) {
    if (!to_report(*c, *this))
      continue;
    // A change of fade group changes the runs, as a property change does.
    if (c->regrouped)
      pending_property_flags_.fetch_or(static_cast<int>(pc_fade_group));
    any = true;
  }
  if (any) {
    std::lock_guard<std::mutex> record(record_mutex_);
    pending_flags_.fetch_or(pending_positions);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
