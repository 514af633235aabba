// The graphic buffer's membership, pending updates and visits. The GPU is
// touched only inside a visit (render thread); everything else records what
// changed under the pending mutex. Block space and repacking are in
// graphic_buffer_blocks.cpp.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"

#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "common/exception.h"
#include "common/runtime_environment.h"
#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/gl_support.h"
#include "hal/id_generator.h"
#include "hal/vertex_buffer.h"
#include "map_renderer/clock.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <ostream>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;
// How many sequences ahead a walk over a batch asks for their lines.
constexpr std::ptrdiff_t prefetch_distance = 16;
// Link references a buffer keeps counted in advance for its next additions.
constexpr std::size_t kept_link_references = 64;

bool on_opengl()
{
  return Common::get_graphics_API() == Common::Graphics_API::OpenGL;
}

} // namespace

std::shared_ptr<Graphic_buffer>
Graphic_buffer::create(const std::weak_ptr<Vector_pipeline>& pipeline, Buffer_type type,
                       int update_mode)
{
  std::shared_ptr<Graphic_buffer> buffer;
  if (update_mode != 0)
    buffer = std::make_shared<Immediate_graphic_buffer>(Private_key{}, pipeline, type);
  else
    buffer = std::make_shared<Graphic_buffer>(Private_key{}, pipeline, type);
  // Before any other thread can see the buffer.
  buffer->link_ = Buffer_link::create(buffer);
  return buffer;
}

Graphic_buffer::Graphic_buffer(Private_key, const std::weak_ptr<Vector_pipeline>& pipeline,
                               Buffer_type type)
    : buffer_type_(type), m_current_world_origin(std::numeric_limits<double>::quiet_NaN(),
                                                 std::numeric_limits<double>::quiet_NaN()),
      staging_(16384, 0), pipeline_(pipeline),
      tessellator_(std::make_shared<Sequence_tessellator>(Tessellator::winding_odd)),
      id_(HAL::Id_generator<Graphic_buffer>::next_id())
{
  m_last_update_time = now_seconds_();
}

Graphic_buffer::~Graphic_buffer()
{
  // Members still holding the link find the buffer gone.
  if (link_)
    link_->release(1 + counted_link_references_);
}

Buffer_link* Graphic_buffer::new_link_reference_()
{
  if (link_)
    link_->retain();
  return link_;
}

Buffer_link* Graphic_buffer::claim_link_reference_()
{
  // Single additions too take their references a few dozen at a time.
  if (counted_link_references_ == 0) {
    link_->retain(kept_link_references);
    counted_link_references_ = kept_link_references;
  }
  --counted_link_references_;
  return link_;
}

double Graphic_buffer::now_seconds_() const
{
  return Clock::current()->now_seconds();
}

void Graphic_buffer::print(std::ostream& out) const
{
  out << "Graphic_buffer " << id_ << '\n';
  HAL::print_held(out, vertex_buffer_);
}

bool Graphic_buffer::visiting_on_this_thread() const
{
  return visiting_thread_.load() == std::this_thread::get_id();
}

void Graphic_buffer::for_each_runs_(const std::function<void(Sequence_runs&)>& action) const
{
  std::lock_guard<std::mutex> lock(runs_mutex_);
  for (const auto& entry : runs_)
    action(*entry.second);
}

void Graphic_buffer::invalidate_runs_() const
{
  for_each_runs_([](Sequence_runs& runs) { runs.invalidate(); });
}

std::shared_ptr<Sequence_runs>
Graphic_buffer::retrieve_sequence_runs(const std::string& visitor_name)
{
  std::lock_guard<std::mutex> lock(runs_mutex_);
  auto& runs = runs_[visitor_name];
  if (!runs) {
    switch (buffer_type_) {
    case buffer_no_index:
      runs = Vertex_buffer_runs::create();
      break;
    case buffer_index_16:
      runs = Index_buffer_runs<std::uint16_t>::create();
      break;
    case buffer_index_32:
      runs = Index_buffer_runs<std::uint32_t>::create();
      break;
    }
  }
  return runs;
}

bool Graphic_buffer::init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device)
{
  if (on_opengl()) {
    HAL::load_GL_functions();
    if (buffer_type_ == buffer_index_32 &&
        !HAL::check_if_gl_extension_is_supported("GL_OES_element_index_uint"))
      buffer_type_ = buffer_index_16;
  }
  std::vector<std::shared_ptr<Sequence>> unplaced;
  {
    Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
    if (!vertex_buffer_ && !m_draw_order_list.empty()) {
      unplaced = rebuild_vbo_(device);
      m_force_full_update = true;
    }
  }
  requeue_as_adds_(unplaced);
  return true;
}

void Graphic_buffer::release_renderer_resources()
{
  for_each_runs_([](Sequence_runs& runs) { runs.release_renderer_resources(); });
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  delete_vbo_();
}

void Graphic_buffer::abandon_renderer_resources()
{
  for_each_runs_([](Sequence_runs& runs) { runs.abandon_renderer_resources(); });
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  if (vertex_buffer_)
    vertex_buffer_->abandon();
  vertex_buffer_.reset();
}

// Membership

void Graphic_buffer::track_data_sizes_(const Sequence& sequence, std::int32_t previous_vertex_bytes,
                                       std::int32_t previous_index_bytes, bool removing)
{
  const std::int32_t vertex_bytes = sequence.vertices().vertex_bytes();
  const std::int32_t index_bytes = sequence.vertices().index_bytes();
  if (removing)
    count_added_bytes_(-std::int64_t(vertex_bytes), -std::int64_t(index_bytes));
  else
    count_added_bytes_(std::int64_t(vertex_bytes) - previous_vertex_bytes,
                       std::int64_t(index_bytes) - previous_index_bytes);
}

void Graphic_buffer::count_added_bytes_(std::int64_t vertex_bytes, std::int64_t index_bytes)
{
  if (vertex_bytes != 0)
    m_sequence_bytes_total += static_cast<std::int32_t>(vertex_bytes);
  // Only a buffer with indices counts them.
  if (use_index_buffer() && index_bytes != 0)
    m_sequence_index_bytes_total += static_cast<std::int32_t>(index_bytes);
  if (buffer_type_ == buffer_index_16 &&
      m_sequence_bytes_total.load() / Sequence_vertex_list::vertex_size_in_bytes > 0xFFFF)
    m_index_overflow = true;
}

void Graphic_buffer::count_added_bytes_pending_held_(std::int64_t vertex_bytes,
                                                     std::int64_t index_bytes)
{
  // Wrapped as the atomic sums wrap.
  const auto add = [](std::atomic<std::int32_t>& total, std::int64_t bytes) {
    total.store(static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(total.load(std::memory_order_relaxed)) +
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes))),
                std::memory_order_release);
  };
  if (vertex_bytes != 0)
    add(m_sequence_bytes_total, vertex_bytes);
  if (use_index_buffer() && index_bytes != 0)
    add(m_sequence_index_bytes_total, index_bytes);
  if (buffer_type_ == buffer_index_16 && m_sequence_bytes_total.load(std::memory_order_relaxed) /
                                                 Sequence_vertex_list::vertex_size_in_bytes >
                                             0xFFFF)
    m_index_overflow = true;
}

bool Graphic_buffer::in_draw_order_(const std::shared_ptr<Sequence>& sequence) const
{
  return m_draw_order_list.contains(*sequence);
}

void Graphic_buffer::add_to_buffer(std::shared_ptr<Sequence> sequence)
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  bool recorded = false;
  if (sequence->join_(*this, &recorded))
    add_locked_(std::move(sequence), nullptr, recorded);
}

void Graphic_buffer::add_all_to_buffer(const std::shared_ptr<Sequence>* sequences,
                                       std::size_t count)
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  m_pending_updates.reserve_more(count);
  // The new members' sizes are counted once for the batch, also when a
  // sequence's own step throws part way; so are the link references, taken
  // for every sequence at once, the unclaimed given back but a few kept.
  if (counted_link_references_ < count) {
    link_->retain(count - counted_link_references_);
    counted_link_references_ = count;
  }
  struct Counted {
    Graphic_buffer& buffer;
    Added_bytes bytes;
    ~Counted()
    {
      buffer.count_added_bytes_pending_held_(bytes.vertex, bytes.index);
      std::size_t& unclaimed = buffer.counted_link_references_;
      if (unclaimed > kept_link_references) {
        buffer.link_->release(unclaimed - kept_link_references);
        unclaimed = kept_link_references;
      }
    }
  } added{*this, {}};
  // Each sequence is reached once: its own step and the buffer's together.
  const bool indexed = use_index_buffer();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + prefetch_distance < count)
      sequences[i + prefetch_distance]->prefetch_for_joining_(indexed);
    const auto& sequence = sequences[i];
    bool recorded = false;
    if (!sequence->join_(*this, &recorded))
      continue;
    if (!recorded) {
      add_locked_(sequence, &added.bytes, false);
      continue;
    }
    // A new member, as add_locked_ queues one, with its reference taken
    // straight into the entry.
    const Sequence& joining = *sequence;
    m_pending_updates.push_new(Pending{sequence, put_add, joining.z_order()});
    added.bytes.vertex += joining.vertices().vertex_bytes();
    if (indexed)
      added.bytes.index += joining.vertices().index_bytes();
  }
}

void Graphic_buffer::add_locked_(std::shared_ptr<Sequence> sequence, Added_bytes* added,
                                 bool recorded)
{
  // The reference goes into the queue; the queued entry holds the sequence
  // from there on.
  Sequence& joining = *sequence;
  // A sequence that had never joined a buffer (its join recorded it as
  // this one's) has no update queued anywhere: nothing to look up.
  if (recorded) {
    m_pending_updates.push_new(Pending{std::move(sequence), put_add, joining.z_order()});
    if (added) {
      added->vertex += joining.vertices().vertex_bytes();
      // Its index use is the buffer's (its join checked): a buffer without
      // indices counts none, and the line they lie on is not reached.
      if (use_index_buffer())
        added->index += joining.vertices().index_bytes();
    } else {
      track_data_sizes_(joining, 0, 0, false);
    }
    return;
  }
  auto inserted =
      m_pending_updates.try_emplace(Pending{std::move(sequence), put_add, joining.z_order()});
  if (!inserted.second) {
    // Added again before its removal was applied: it stays, drawn from the
    // block it still has, and counts again. Leaving the removal queued
    // would drop a sequence its owner has just added. Having been in
    // another buffer meanwhile, it belongs here again.
    if (inserted.first->type == put_remove) {
      inserted.first->type = put_add;
      track_data_sizes_(joining, 0, 0, false);
      if (joining.owner() != this) {
        // Its keys may have changed in the other buffer: listed again
        // under the ones it has now.
        Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
        Pending& queued = *inserted.first;
        if (queued.z != joining.z_order()) {
          if (const Draw_order_list::Entry* listed = m_draw_order_list.find(&joining, queued.z)) {
            const Block block = listed->block;
            m_draw_order_list.erase(&joining, queued.z);
            m_draw_order_list.insert(queued.sequence, block);
          }
          queued.z = joining.z_order();
        }
        joining.on_added_to_buffer(claim_link_reference_(), this, Sequence::not_set,
                                   Sequence::not_set);
      }
    }
    return;
  }
  // A sequence of another buffer, or of none, is a new member: a removal
  // from here still on its way ends only its earlier membership. One that
  // belongs here is drawn already, or its removal is being applied: then
  // that apply is waited for.
  bool drawn = false;
  if (joining.owner() == this) {
    Common::Scoped_read_write_lock draw_list(m_draw_list_lock, false);
    drawn = joining.owner() == this && m_draw_order_list.contains(joining);
  }
  if (!drawn) {
    track_data_sizes_(joining, 0, 0, false);
    joining.on_added_to_buffer(claim_link_reference_(), this, Sequence::not_set, Sequence::not_set);
  }
}

void Graphic_buffer::reserve_additions(std::size_t count)
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  m_pending_updates.reserve_more(count);
}

void Graphic_buffer::remove_from_buffer(const std::shared_ptr<Sequence>& sequence)
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  const bool erased = m_pending_updates.erase(sequence.get());
  const bool drawn = in_draw_order_(sequence);
  if (drawn)
    m_pending_updates.try_emplace(
        Pending{sequence, put_remove, sequence->z_order(), sequence->membership()});
  if (erased || drawn)
    track_data_sizes_(*sequence, 0, 0, true);
}

void Graphic_buffer::clear_buffer()
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  m_pending_updates.for_each(
      [this](Pending& entry) { entry.sequence->on_removed_from_buffer(*this); });
  m_pending_updates.clear();
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  m_draw_order_list.settle();
  for (const auto& entry : m_draw_order_list)
    entry.sequence->on_removed_from_buffer(*this);
  m_draw_order_list.clear();
  invalidate_runs_();
  reset_vbo_blocks_(Block{0, vbo_size_});
  m_sequence_bytes_total = 0;
  m_sequence_index_bytes_total = 0;
}

void Graphic_buffer::on_sequence_content_changed(const std::shared_ptr<Sequence>& sequence,
                                                 std::uint32_t flags,
                                                 const Sequence_vertex_list* previous)
{
  const bool has_block = sequence->vertex_buffer_start_byte() != Sequence::not_set;
  if (has_block)
    for_each_runs_(
        [&](Sequence_runs& runs) { runs.on_sequence_vertices_changed(sequence.get(), flags); });
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  Pending_update_type type;
  if (flags == vf_transformed_in_place) {
    type = has_block ? put_in_place_transform : put_add;
  } else {
    const Pending* queued = m_pending_updates.find(sequence.get());
    // A queued removal stays: the sequence is on its way out.
    if (queued && queued->type != put_remove)
      m_pending_updates.erase(sequence.get());
    type = put_add;
  }
  m_pending_updates.try_emplace(Pending{sequence, type, sequence->z_order()});
  if (previous)
    track_data_sizes_(*sequence, previous->vertex_bytes(), previous->index_bytes(), false);
}

void Graphic_buffer::on_sequence_properties_changed(const std::shared_ptr<Sequence>& sequence,
                                                    std::uint32_t flags)
{
  if (sequence->vertex_buffer_start_byte() == Sequence::not_set)
    return;
  for_each_runs_(
      [&](Sequence_runs& runs) { runs.on_sequence_properties_changed(sequence.get(), flags); });
}

void Graphic_buffer::change_sequence_z_order(const std::shared_ptr<Sequence>& sequence,
                                             const Sequence_z_order& order)
{
  if (sequence->z_order() == order)
    return;
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  // A queued update carries the keys the apply sorts it by.
  if (Pending* queued = m_pending_updates.find(sequence.get()))
    queued->z = order;
  const Draw_order_list::Entry* listed = m_draw_order_list.find(*sequence);
  if (!listed) {
    sequence->set_z_order_(order);
    return;
  }
  const Block block = listed->block;
  m_draw_order_list.erase(sequence.get(), sequence->z_order());
  sequence->set_z_order_(order);
  m_draw_order_list.insert(sequence, block);
}

Graphic_buffer::Pending_update_type Graphic_buffer::pending_update(const Sequence* sequence) const
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  const Pending* queued = m_pending_updates.find(sequence);
  return queued ? queued->type : put_null;
}

std::size_t Graphic_buffer::pending_count() const
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  return m_pending_updates.size();
}

std::vector<std::shared_ptr<Sequence>> Graphic_buffer::draw_order() const
{
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, false);
  return m_draw_order_list.sequences();
}

void Graphic_buffer::requeue_as_adds_(const std::vector<std::shared_ptr<Sequence>>& sequences)
{
  if (sequences.empty())
    return;
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  for (const auto& sequence : sequences)
    m_pending_updates.try_emplace(Pending{sequence, put_add, sequence->z_order()});
}

// Applying

bool Graphic_buffer::place_in_draw_order_(const std::shared_ptr<HAL::Device>& device,
                                          const std::vector<Draw_order_list::Key>& keys)
{
  for (const Draw_order_list::Key& key : keys) {
    Draw_order_list::Entry* entry = m_draw_order_list.find(key.sequence, key.z);
    if (!entry)
      continue;
    // The entry holds the sequence: a new one's was moved into the list.
    const std::shared_ptr<Sequence>& sequence = entry->sequence;
    const std::int32_t need = sequence->vertices().vertex_bytes();
    Block block = entry->block;
    if (block.size == Sequence::not_set) {
      if (!allocate_vbo_block_(need, block))
        return false;
    } else if (block.size > need) {
      release_vbo_block_(Block{block.start + need, block.size - need});
      block.size = need;
    } else if (block.size < need) {
      const Block old = block;
      if (!allocate_vbo_block_(need, block))
        return false;
      release_vbo_block_(old);
    }
    entry->block = block;
    if (block.size > 0) {
      const std::uint8_t* data = to_world_origin_(sequence->vertices());
      if (!vertex_buffer_->set_data(device, data, block.start, need, false, false))
        return false;
    }
    sequence->on_moved_in_buffer(*this, block.start, block.size);
  }
  return true;
}

bool Graphic_buffer::apply_pending_updates_(const std::shared_ptr<HAL::Device>& device,
                                            Pending_update_type updates)
{
  if (updates != put_in_place_transform && updates != put_all)
    throw Common::Invalid_argument_exception("Invalid pending updates_to_apply parameter",
                                             component);

  std::unique_lock<std::mutex> pending(m_pending_mutex);
  // Sequences a repack could not place are queued again only once the
  // draw-list lock is released: the pending mutex comes before it.
  std::vector<std::shared_ptr<Sequence>> unplaced;
  const bool applied = [&]() {
    Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
    m_draw_order_list.settle();
    bool rebuild = !vertex_buffer_ || vbo_size_ < m_sequence_bytes_total.load();
    bool compact = vbo_compact_required_();
    if (m_pending_updates.empty())
      return true;

    // Emptied on every way out, under the draw-list lock as the list's
    // own references go.
    Pending_work& work = apply_work_;
    // Where the updates turn back in drawing order, when the queue knows.
    std::vector<std::size_t> run_starts;
    bool in_runs = false;
    struct Cleared {
      Pending_work& work;
      ~Cleared() { work.clear(); }
    } cleared{work};
    if (updates == put_in_place_transform && vertex_buffer_) {
      m_pending_updates.take_if(
          [](const Pending& entry) { return (entry.type & put_in_place_transform) != 0; }, work);
      rebuild = compact = false;
    } else {
      in_runs = m_pending_updates.take_all(work, &run_starts);
    }
    pending.unlock();

    // The first upload gives the buffer its origin: without one every
    // coordinate would become NaN.
    if (std::isnan(m_current_world_origin.x)) {
      for (const auto& entry : work)
        if (entry.type != put_remove) {
          m_current_world_origin = entry.sequence->vertices().origin();
          break;
        }
    }

    // New sequences join the list in one merge.
    bool list_changed = false;
    bool dropped = false;
    std::vector<Draw_order_list::Key> keys;
    std::vector<Draw_order_list::Entry> fresh;
    // Into an empty list that a repack fills, updates that came in a few
    // ascending runs (sequences made one after another lie mostly at
    // rising addresses) become its entries straight from where they lie,
    // stretch by stretch: no keys to write, check and read back.
    const auto work_less = [&work](std::size_t a, std::size_t b) {
      return Draw_order_list::less(work[a].z, work[a].sequence.get(), work[b].z,
                                   work[b].sequence.get());
    };
    std::vector<Draw_order_list::Stretch> stretches;
    if ((rebuild || compact) && in_runs && m_draw_order_list.empty() &&
        Draw_order_list::plan_runs(work.size(), run_starts, work_less, stretches)) {
      fresh.reserve(work.size());
      for (const Draw_order_list::Stretch& stretch : stretches)
        for (std::size_t i = stretch.begin; i < stretch.end; ++i) {
          Pending& entry = work[i];
          // Nothing is listed that a removal could take out.
          if (entry.type == put_remove) {
            entry.sequence->on_removed_from_buffer(*this, entry.membership);
            list_changed = true;
            continue;
          }
          fresh.push_back(Draw_order_list::Entry{
              entry.z, std::move(entry.sequence), {Sequence::not_set, Sequence::not_set}});
        }
    } else {
      // Removals first: the blocks they free serve the additions. Each
      // gives back the block this buffer gave, and leaves the sequence
      // alone when it has meanwhile joined another buffer. The same pass
      // takes the keys of the rest, which are placed in drawing order,
      // sorted on copies of the keys: comparing through the sequences
      // would reach into every object at random many times over.
      keys.reserve(work.size());
      for (std::size_t i = 0; i < work.size(); ++i) {
        Pending& entry = work[i];
        if (entry.type != put_remove) {
          // Written in place: a key built aside and copied in is read back
          // wider than it was written, which stalls on every entry.
          Draw_order_list::Key& key = keys.emplace_back();
          key.z = entry.z;
          key.sequence = entry.sequence.get();
          key.index = static_cast<std::uint32_t>(i);
          continue;
        }
        if (Draw_order_list::Entry* listed =
                m_draw_order_list.find(entry.sequence.get(), entry.z)) {
          release_vbo_block_(listed->block);
          Draw_order_list::mark_leaving(*listed);
          dropped = true;
        }
        entry.sequence->on_removed_from_buffer(*this, entry.membership);
        list_changed = true;
      }
      if (dropped)
        m_draw_order_list.drop_leaving();
      fresh.reserve(keys.size());
      const bool none_listed = m_draw_order_list.empty();
      const auto take = [&](const Draw_order_list::Key& key) {
        if (none_listed || !m_draw_order_list.find(key.sequence, key.z))
          fresh.push_back(Draw_order_list::Entry{
              key.z, std::move(work[key.index].sequence), {Sequence::not_set, Sequence::not_set}});
      };
      // A repack places everything from the list and reads the keys only
      // here, once in order: runs of them are read where they lie instead of
      // being merged into a sorted copy first.
      if ((rebuild || compact) && Draw_order_list::order_stretches(keys, stretches)) {
        for (const Draw_order_list::Stretch& stretch : stretches)
          for (std::size_t i = stretch.begin; i < stretch.end; ++i)
            take(keys[i]);
      } else {
        // Sorted in place by order_stretches already when it said no.
        if (!rebuild && !compact)
          Draw_order_list::sort_keys(keys);
        for (const Draw_order_list::Key& key : keys)
          take(key);
      }
    }
    if (!fresh.empty()) {
      m_draw_order_list.merge_in_order(fresh);
      list_changed = true;
    }
    // While its entries are still near: the repack below streams the
    // whole vertex store through the caches.
    work.clear();

    if (!rebuild && !compact && !place_in_draw_order_(device, keys))
      rebuild = true;
    if (rebuild || compact) {
      unplaced = rebuild_vbo_(device);
      ++m_update_count;
      invalidate_runs_();
      return true;
    }
    if (list_changed)
      invalidate_runs_();
    if (updates == put_all) {
      ++m_update_count;
      return true;
    }
    return false;
  }();
  requeue_as_adds_(unplaced);
  return applied;
}

// Visiting

void Graphic_buffer::visit_sequences(const std::shared_ptr<HAL::Device>& device,
                                     Sequence_visitor& visitor, Allow_throttling allow)
{
  visit_sequences_(device, visitor, allow, false);
}

void Graphic_buffer::reverse_visit_sequences(const std::shared_ptr<HAL::Device>& device,
                                             Sequence_visitor& visitor, Allow_throttling allow)
{
  visit_sequences_(device, visitor, allow, true);
}

void Graphic_buffer::visit_sequences_(const std::shared_ptr<HAL::Device>& device,
                                      Sequence_visitor& visitor, Allow_throttling allow,
                                      bool reverse)
{
  if (m_index_overflow.load())
    return;
  Common::Scoped_read_write_lock content(m_content_lock, true);
  struct Visiting {
    std::atomic<std::thread::id>& thread;
    explicit Visiting(std::atomic<std::thread::id>& t) : thread(t)
    {
      thread = std::this_thread::get_id();
    }
    ~Visiting() { thread = std::thread::id(); }
  } visiting(visiting_thread_);

  Pending_update_type updates = put_all;
  const auto runs = visitor.runs(*this);
  const bool runs_current = !runs || runs->built_update_count() == m_update_count;
  if (runs_current && !m_force_full_update && allow == throttling_allowed) {
    const double elapsed_ms = (now_seconds_() - m_last_update_time) * 1000.0;
    if (m_update_interval_ms > elapsed_ms)
      updates = put_in_place_transform;
  }
  const bool updated = apply_pending_updates_(device, updates);
  if (updated)
    m_last_update_time = now_seconds_();
  visitor.set_buffer_updated(updated);
  m_force_full_update = false;
  bind_vbo_(device);

  try {
    Common::Scoped_read_write_lock draw_list(m_draw_list_lock, false);
    if (visitor.begin(*this)) {
      if (reverse) {
        for (auto it = std::make_reverse_iterator(m_draw_order_list.end());
             it != std::make_reverse_iterator(m_draw_order_list.begin()); ++it)
          if (!it->sequence->accept(visitor, it->sequence))
            break;
      } else {
        for (const auto& entry : m_draw_order_list)
          if (!entry.sequence->accept(visitor, entry.sequence))
            break;
      }
    }
    visitor.end();
  } catch (...) {
    unbind_vbo_(device);
    throw;
  }
  unbind_vbo_(device);
}

bool Graphic_buffer::vbo_update_required()
{
  {
    std::lock_guard<std::mutex> pending(m_pending_mutex);
    if (!m_pending_updates.empty())
      m_update_requested = true;
  }
  if (!m_update_requested.load())
    return false;
  const double elapsed_ms = (now_seconds_() - m_last_update_time) * 1000.0;
  if (m_update_interval_ms < elapsed_ms)
    return m_update_requested.exchange(false);
  return false;
}

// GL helpers

bool Graphic_buffer::graphics_hardware_status_ok_(const char* /*label*/)
{
  if (!on_opengl())
    return true;
  return HAL::get_gl_error() == nullptr;
}

void Graphic_buffer::clear_previous_graphics_hardware_error_()
{
  if (on_opengl())
    HAL::clear_gl_errors();
}

bool Graphic_buffer::bind_vbo_(const std::shared_ptr<HAL::Device>& device)
{
  if (!vertex_buffer_)
    return false;
  clear_previous_graphics_hardware_error_();
  vertex_buffer_->bind(device, Sequence_vertex_list::vertex_size_in_bytes, 0);
  return graphics_hardware_status_ok_("glBindBuffer");
}

bool Graphic_buffer::unbind_vbo_(const std::shared_ptr<HAL::Device>& device)
{
  if (!vertex_buffer_)
    return true;
  clear_previous_graphics_hardware_error_();
  vertex_buffer_->unbind(device);
  return graphics_hardware_status_ok_("glBindBuffer0_unbindVbo");
}

std::shared_ptr<Sequence_factory>
Graphic_buffer::create_sequence_factory(Sequence_factory_mode mode, double world_width,
                                        double resolution)
{
  return Sequence_factory::create(shared_from_this(), world_width, resolution, mode);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
