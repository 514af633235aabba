// The immediate buffer's record and apply. Every report takes the record
// mutex, so the render thread's apply (which holds it too) never sees a
// half-made change, and the flags are set atomically besides for the
// throttle's lock-free look. A sequence whose data no longer fits its block
// is never written into it: the apply repacks instead.
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"

#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include "common/exception.h"
#include "hal/vertex_buffer.h"

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;
} // namespace

Immediate_graphic_buffer::Immediate_graphic_buffer(Private_key key,
                                                   const std::weak_ptr<Vector_pipeline>& pipeline,
                                                   Buffer_type type)
    : Graphic_buffer(key, pipeline, type)
{
}

Immediate_graphic_buffer::~Immediate_graphic_buffer() = default;

bool Immediate_graphic_buffer::rebuild_required() const
{
  std::lock_guard<std::mutex> record(record_mutex_);
  return rebuild_required_;
}

std::size_t Immediate_graphic_buffer::deletion_count() const
{
  std::lock_guard<std::mutex> record(record_mutex_);
  return deletions_.size();
}

// Tries for a block at once. When none can be had, or a repack is already due, the sequence is
// left with no block and the next repack finds it one. While rebuild_required_ is set nothing more
// is allocated.
void Immediate_graphic_buffer::give_block_(const std::shared_ptr<Sequence>& sequence)
{
  Block block{Sequence::not_set, Sequence::not_set};
  if (!rebuild_required_ && !allocate_vbo_block_(*sequence, block)) {
    rebuild_required_ = true;
    block = Block{Sequence::not_set, Sequence::not_set};
  }
  // outgrown_ and patch_in_place_ read the list entry's block and record_deletion_ reads the
  // sequence's, so both must be given the same one.
  if (Draw_order_list::Entry* entry = m_draw_order_list.find(*sequence))
    entry->block = block;
  sequence->on_added_to_buffer(new_link_reference_(), this, block.start, block.size);
}

void Immediate_graphic_buffer::add_to_buffer(std::shared_ptr<Sequence> sequence)
{
  // Recorded as this buffer's member once it has its block.
  if (!sequence->join_(*this, nullptr))
    return;
  std::lock_guard<std::mutex> record(record_mutex_);
  // Set before the insertion, so an add the list refuses still leaves content pending.
  pending_flags_.fetch_or(pending_content);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  if (!m_draw_order_list.insert(sequence))
    return;
  // A NaN x stands for an origin not chosen yet; the first sequence added supplies it.
  if (std::isnan(m_current_world_origin.x))
    m_current_world_origin = sequence->vertices().origin();
  give_block_(sequence);
  track_data_sizes_(*sequence, 0, 0, false);
}

void Immediate_graphic_buffer::add_all_to_buffer(const std::shared_ptr<Sequence>* sequences,
                                                 std::size_t count)
{
  // The buffer must already be owned by a shared_ptr. No lock is held here, since add_to_buffer
  // takes the record mutex for each sequence and that mutex is not recursive.
  const auto self = shared_from_this();
  for (std::size_t i = 0; i < count; ++i)
    sequences[i]->add_to_buffer(self);
}

// Keeps the block's place and its last vertices, so that patch_in_place_ can still write them
// until the block is released.
void Immediate_graphic_buffer::record_deletion_(const Sequence& sequence,
                                                const Sequence_vertex_list& list)
{
  // Without a block there is nothing to give back.
  if (sequence.vertex_buffer_start_byte() == Sequence::not_set)
    return;
  // The offset counts words, not bytes, and is the size before this list is appended, so the entry
  // has to be pushed first.
  deletions_.push_back({sequence.vertex_buffer_start_byte(), sequence.vertex_buffer_size(),
                        static_cast<std::int32_t>(deletion_data_.size())});
  const std::size_t first = deletion_data_.size();
  deletion_data_.insert(deletion_data_.end(), list.words().begin(), list.words().end());
  // The words are stored relative to the buffer's world origin. With a list origin x of 100 and a
  // world origin x of 40 the shift is 60, so a vertex at 5 (absolute 105) becomes 65.
  const Geometry::Point_2D& origin = list.origin();
  if (origin.x != m_current_world_origin.x || origin.y != m_current_world_origin.y)
    Sequence_vertex_list::shift_map_coordinates(
        deletion_data_.data() + first, deletion_data_.size() - first,
        origin.x - m_current_world_origin.x, origin.y - m_current_world_origin.y);
}

void Immediate_graphic_buffer::remove_from_buffer(const std::shared_ptr<Sequence>& sequence)
{
  std::lock_guard<std::mutex> record(record_mutex_);
  pending_flags_.fetch_or(pending_removed);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  if (!m_draw_order_list.erase(sequence.get(), sequence->z_order()))
    return;
  // The block's place is read from the sequence, so it is recorded before the sequence is told
  // that it has left.
  record_deletion_(*sequence, sequence->vertices());
  sequence->on_removed_from_buffer(*this);
  track_data_sizes_(*sequence, 0, 0, true);
}

void Immediate_graphic_buffer::clear_buffer()
{
  {
    std::lock_guard<std::mutex> record(record_mutex_);
    pending_flags_ = 0;
    pending_property_flags_ = 0;
    deletions_.clear();
    deletion_data_.clear();
    rebuild_required_ = false;
  }
  Graphic_buffer::clear_buffer();
}

void Immediate_graphic_buffer::on_sequence_content_changed(
    const std::shared_ptr<Sequence>& sequence, std::uint32_t flags,
    const Sequence_vertex_list* previous)
{
  std::lock_guard<std::mutex> record(record_mutex_);
  // Only this flag alone takes the short way: the sequence keeps its block and the next apply
  // rewrites it there. Together with another flag it counts as a change of content.
  if (flags == vf_transformed_in_place) {
    pending_flags_.fetch_or(pending_positions);
    return;
  }
  pending_flags_.fetch_or(pending_content);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  if (!m_draw_order_list.contains(*sequence))
    return;
  // The old block keeps the old vertices until the next full apply gives
  // it back; the sequence moves to a block of its new size.
  record_deletion_(*sequence, previous ? *previous : sequence->vertices());
  // Must follow record_deletion_, which reads the old block from the sequence; this call replaces
  // it.
  give_block_(sequence);
  if (previous)
    track_data_sizes_(*sequence, previous->vertex_bytes(), previous->index_bytes(), false);
}

void Immediate_graphic_buffer::on_sequence_properties_changed(
    const std::shared_ptr<Sequence>& sequence, std::uint32_t flags)
{
  // When this is the sole change and the sequence already has a dedicated run, nothing is left
  // pending.
  if (flags == pc_nearest_optimizable) {
    bool dedicated = false;
    for_each_runs_([&](Sequence_runs& runs) {
      dedicated = dedicated || runs.has_dedicated_run(sequence.get());
    });
    if (dedicated)
      return;
  }
  pending_property_flags_.fetch_or(static_cast<int>(flags));
}

void Immediate_graphic_buffer::on_world_origin_changed(const Geometry::Point_2D& origin)
{
  std::lock_guard<std::mutex> record(record_mutex_);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  pending_flags_.fetch_or(pending_positions);
  m_current_world_origin = origin;
  m_force_full_update = true;
}

// A request stays latched until the interval has passed, then is consumed by the call that returns
// true. At an interval of 16 ms, a call 0.01 s after the last update gives false and one after
// 0.02 s gives true.
bool Immediate_graphic_buffer::vbo_update_required()
{
  if (pending_flags_.load() != 0 || pending_property_flags_.load() != 0)
    m_update_requested.exchange(true);
  if (!m_update_requested.load())
    return false;
  if ((now_seconds_() - m_last_update_time) * 1000.0 > m_update_interval_ms)
    return m_update_requested.exchange(false);
  return false;
}

bool Immediate_graphic_buffer::outgrown_() const
{
  for (const auto& entry : m_draw_order_list) {
    // An empty sequence needs no block. 960 bytes in a block of 640 force a repack; 640 in a block
    // of 960 stay where they are.
    const std::int32_t need = entry.sequence->vertices().vertex_bytes();
    if (need > 0 && (entry.block.start == Sequence::not_set || need > entry.block.size))
      return true;
  }
  return false;
}

void Immediate_graphic_buffer::patch_in_place_(const std::shared_ptr<HAL::Device>& device)
{
  void* mapped = nullptr;
  if (!vertex_buffer_->lock(device, &mapped, 0, 0, false, false) || !mapped)
    throw Common::Internal_error_exception("Failed to lock vertex buffer", component);
  // Unmaps on every way out of the function, an exception during the copying included.
  struct Unlock {
    const std::shared_ptr<HAL::Device>& device;
    HAL::Vertex_buffer& buffer;
    ~Unlock() { buffer.unlock(device); }
  } unlock{device, *vertex_buffer_};
  auto* bytes = static_cast<std::uint8_t*>(mapped);
  for (const auto& entry : m_draw_order_list) {
    const std::int32_t start = entry.block.start;
    const std::int32_t need = entry.sequence->vertices().vertex_bytes();
    // outgrown_ sent any sequence that does not fit to a repack.
    if (start == Sequence::not_set || need <= 0 || need > entry.block.size ||
        start + need > vbo_size_)
      continue;
    copy_relative_to_world_origin_(entry.sequence->vertices(), bytes + start);
  }
  // Deletions are still here only when an in-place apply left content or removals pending; a full
  // apply has released them by now.
  for (const Deletion& d : deletions_) {
    const std::size_t words = (static_cast<std::size_t>(d.block_length) / sizeof(std::uint32_t));
    const std::size_t available = deletion_data_.size() - static_cast<std::size_t>(d.data_offset);
    // Stops at the end of the recorded words: a block of 192 bytes holds 48 words, but with 32
    // left from its offset only 32 are copied.
    const std::size_t n = std::min(words, available);
    if (d.block_offset >= 0 &&
        d.block_offset + static_cast<std::int64_t>(n * sizeof(std::uint32_t)) <= vbo_size_)
      std::memcpy(bytes + d.block_offset, deletion_data_.data() + d.data_offset,
                  n * sizeof(std::uint32_t));
  }
}

bool Immediate_graphic_buffer::apply_pending_updates_(const std::shared_ptr<HAL::Device>& device,
                                                      Pending_update_type updates)
{
  if (updates != put_in_place_transform && updates != put_all)
    throw Common::Invalid_argument_exception("Invalid pending updates_to_apply parameter",
                                             component);
  std::lock_guard<std::mutex> record(record_mutex_);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  m_draw_order_list.settle();
  // Taken in one exchange, so a flag reported afterwards waits for the next apply. This comes
  // before the early return because properties can be pending with no vertex work.
  if (const int properties = pending_property_flags_.exchange(0))
    for_each_runs_([&](Sequence_runs& runs) {
      runs.on_sequence_properties_changed(nullptr, std::uint32_t(properties));
    });
  const int flags = pending_flags_.load();
  if (flags == 0)
    return true;
  bool count_change = false;
  if (updates == put_all) {
    // Positions alone (4) leave the blocks as they are. Any other value, such as 5 for content and
    // positions, also releases the blocks given up, before the choice below between repacking and
    // patching.
    if (flags != pending_positions) {
      for_each_runs_([](Sequence_runs& runs) { runs.on_sequence_vertices_changed(nullptr, 15); });
      for (const Deletion& d : deletions_)
        release_vbo_block_(Block{d.block_offset, d.block_length});
      deletions_.clear();
      deletion_data_.clear();
      count_change = true;
    }
    pending_flags_ = 0;
  } else {
    // Something other than positions is pending, which this type of update does not settle.
    if ((flags & pending_positions) == 0)
      return false;
    // Content and removals stay pending: 5 becomes 1, and the call returns false unless a repack
    // clears the rest.
    pending_flags_.fetch_and(~pending_positions);
  }
  if (rebuild_required_ || !vertex_buffer_ || vbo_compact_required_() || outgrown_()) {
    rebuild_vbo_(device);
    ++m_update_count;
  } else {
    patch_in_place_(device);
    // A patch that only moved positions does not advance the count; a repack always does.
    if (count_change)
      ++m_update_count;
  }
  return pending_flags_.load() == 0;
}

std::vector<std::shared_ptr<Sequence>>
Immediate_graphic_buffer::rebuild_vbo_(const std::shared_ptr<HAL::Device>& device)
{
  // Blocks given up are part of the repack's free space.
  auto unplaced = Graphic_buffer::rebuild_vbo_(device);
  deletions_.clear();
  deletion_data_.clear();
  // If some sequences found no place, the next apply with anything pending repacks again.
  rebuild_required_ = !unplaced.empty();
  pending_flags_ = 0;
  // The repack may have moved any block, so runs made for the old places cannot be kept.
  invalidate_runs_();
  return unplaced;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
