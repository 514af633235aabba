// A buffer's batch of alpha changes (Sequence_alpha_batch): the vertex
// rewrites of all its sequences under one shared hold of the content lock
// and one hold of the pending queue and the runs, each reported as it is
// written, where each sequence changing on its own would take the lock,
// look its buffer up and queue its upload once per sequence. What is
// queued and uploaded is what those single changes would queue. The
// immediate buffer's report is its one pending flag.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Written here and still a member: a sequence taken out by its owner has
// left the buffer's books, and its change is nobody's to upload.
bool to_report(const Sequence_alpha_change& c, const Graphic_buffer& buffer)
{
  return c.applied && c.sequence->in_buffer() && c.sequence->owner() == &buffer;
}

// Asks for every line of the sequence's own members (its owner, vertex
// list, fade group and vertex mutex), which the change reads and writes,
// and the 16 bytes before them, where a sequence made with its count
// keeps it: the report copies the sequence's pointer with a locked step.
void prefetch_members(const Sequence& sequence)
{
  const auto at = reinterpret_cast<std::uintptr_t>(&sequence);
  for (std::uintptr_t line = (at - 16) & ~std::uintptr_t(63); line < at + sizeof(Sequence);
       line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

// Each change reads its sequence and rewrites its vertex words, both long
// out of the cache: the sequence is asked for well ahead, its words (found
// through it) nearer.
constexpr std::ptrdiff_t sequence_ahead = 16, words_ahead = 8;

// Visits the changes in order, each sequence asked for sequence_ahead
// changes before its turn and its words (with what `fetch_words` adds)
// words_ahead before.
template <class Fetch_words, class Visit>
void walk_fetching_ahead(Sequence_alpha_change* first, Sequence_alpha_change* last,
                         Fetch_words&& fetch_words, Visit&& visit)
{
  const std::ptrdiff_t count = last - first;
  for (std::ptrdiff_t i = 0; i < std::min(count, sequence_ahead); ++i)
    prefetch_members(*first[i].sequence);
  for (Sequence_alpha_change* c = first; c != last; ++c) {
    const std::ptrdiff_t at = c - first;
    if (at + sequence_ahead < count)
      prefetch_members(*c[sequence_ahead].sequence);
    if (at + words_ahead < count)
      fetch_words(*c[words_ahead].sequence);
    visit(*c);
  }
}

} // namespace

std::ptrdiff_t Graphic_buffer::apply_alphas(Sequence_alpha_change* first,
                                            Sequence_alpha_change* last,
                                            const std::shared_ptr<Sequence_fade_group>* fade_groups,
                                            const Sequence_fade_alpha* first_group,
                                            const Sequence_fade_alpha* last_group)
{
  if (first == last && first_group == last_group)
    return 0;
  // The visit holds the lock exclusively and it is not re-entrant.
  assert(!visiting_on_this_thread() && "sequence changed from inside a buffer visit");
  // The report is made under the lock as well (the visit's order:
  // content, then runs and pending queue): a visit in between would
  // draw a sequence's new fade group over its vertices not yet queued.
  Common::Scoped_read_write_lock content(m_content_lock, false);
  for (const Sequence_fade_alpha* g = first_group; g != last_group; ++g)
    g->group->set_alpha(g->alpha);
  return write_alphas_(first, last, fade_groups);
}

std::ptrdiff_t
Graphic_buffer::write_alphas_unreported_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                                         const std::shared_ptr<Sequence_fade_group>* fade_groups)
{
  std::ptrdiff_t written = 0;
  walk_fetching_ahead(
      first, last, [](const Sequence& next) { next.prefetch_fade_words_(); },
      [&](Sequence_alpha_change& c) {
        c.applied = c.sequence->owner() == this;
        if (c.applied) {
          c.regrouped = c.sequence->apply_fade_unreported_(c.alpha, fade_groups[c.fade_group]);
          ++written;
        }
      });
  return written;
}

std::ptrdiff_t
Graphic_buffer::write_alphas_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                              const std::shared_ptr<Sequence_fade_group>* fade_groups)
{
  // The pending queue's mutex comes before the runs' (as a clear takes
  // them), and a sequence's vertex mutex, held for its writes alone,
  // after both.
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  std::lock_guard<std::mutex> runs_held(runs_mutex_);
  std::ptrdiff_t written = 0;
  const auto fetch_words = [&](const Sequence& next) {
    next.prefetch_fade_words_();
    // The queue's slot lies at random in memory.
    m_pending_updates.prefetch_holds(&next);
  };
  walk_fetching_ahead(first, last, fetch_words, [&](Sequence_alpha_change& c) {
    Sequence& sequence = *c.sequence;
    c.applied = sequence.owner() == this;
    if (!c.applied)
      return;
    c.regrouped = sequence.apply_fade_unreported_(c.alpha, fade_groups[c.fade_group]);
    ++written;
    if (!to_report(c, *this))
      return;
    const bool has_block = sequence.vertex_buffer_start_byte() != Sequence::not_set;
    if (has_block)
      for (const auto& entry : runs_) {
        entry.second->on_sequence_vertices_changed(&sequence, vf_transformed_in_place);
        if (c.regrouped)
          entry.second->on_sequence_properties_changed(&sequence, pc_fade_group);
      }
    if (m_pending_updates.holds(&sequence))
      return;
    // The change's reference becomes the entry's (the change is done), or
    // the entry takes one of a member the batch did not count.
    std::shared_ptr<Sequence> entry = c.held ? std::move(c.held) : sequence.shared_from_this();
    m_pending_updates.push_new(Pending{
        std::move(entry), has_block ? put_in_place_transform : put_add, sequence.z_order()});
  });
  return written;
}

std::ptrdiff_t
Immediate_graphic_buffer::write_alphas_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                                        const std::shared_ptr<Sequence_fade_group>* fade_groups)
{
  const std::ptrdiff_t written = write_alphas_unreported_(first, last, fade_groups);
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
  return written;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
