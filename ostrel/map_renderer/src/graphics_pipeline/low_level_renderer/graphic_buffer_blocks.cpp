// Vertex buffer space of a graphic buffer: one block per sequence, free
// blocks kept in size order so that the smallest block that fits is found
// at once, repacking in drawing order when space runs out or is too
// fragmented, and the copy that makes coordinates relative to the world
// origin before upload (single precision stays precise near the origin).
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/vertex_storage.h"

#include "common/exception.h"
#include "hal/vertex_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;
// How many sequences ahead the repack asks for a vertex list's words (and
// twice as far for its header): the copy of each takes little time, and
// words still on their way from memory hold up the whole pass.
constexpr std::ptrdiff_t prefetch_distance = 32;

// Copies whole vertices into a mapped store, which only the GPU reads
// again: streaming stores skip reading every line of it into the caches
// first (the driver has just cleared it, and the lines are mostly gone).
// `out` is 16-byte aligned, `bytes` a whole number of vertices.
// Only for stores past the caches' size: a small one is better left in
// them for a driver that draws from memory.
constexpr std::int64_t streamed_from_bytes = std::int64_t(8) << 20;
void stream_into_store(const std::uint32_t* from, std::size_t bytes, std::uint8_t* out)
{
#if defined(__SSE2__)
  const auto* in = reinterpret_cast<const __m128i*>(from);
  auto* to = reinterpret_cast<__m128i*>(out);
  for (std::size_t i = 0; i < bytes / sizeof(__m128i); i += 2) {
    const __m128i a = _mm_loadu_si128(in + i);
    const __m128i b = _mm_loadu_si128(in + i + 1);
    _mm_stream_si128(to + i, a);
    _mm_stream_si128(to + i + 1, b);
  }
#else
  std::memcpy(out, from, bytes);
#endif
}
} // namespace

std::int32_t Graphic_buffer::vbo_size_for_(std::int64_t data_bytes) const
{
  const std::int64_t base = std::max<std::int64_t>(data_bytes, vbo_min_bytes) +
                            static_cast<std::int64_t>(vbo_extra_bytes);
  const float product = static_cast<float>(base) * static_cast<float>(vbo_extra_pct);
  std::int64_t size = base + static_cast<std::int64_t>(static_cast<double>(product) / 100.0);
  // Blocks of an indexed buffer with 16-bit indices must all start at a
  // vertex number the indices can hold.
  if (buffer_type_ == buffer_index_16)
    size = std::min<std::int64_t>(size, static_cast<std::int64_t>(max_16_bit_vertices) *
                                            Sequence_vertex_list::vertex_size_in_bytes);
  const std::int64_t cap =
      std::numeric_limits<std::int32_t>::max() -
      std::numeric_limits<std::int32_t>::max() % Sequence_vertex_list::vertex_size_in_bytes;
  return static_cast<std::int32_t>(std::min(size, cap));
}

std::int32_t Graphic_buffer::calc_vbo_size_() const
{
  return vbo_size_for_(m_sequence_bytes_total.load());
}

bool Graphic_buffer::vbo_compact_required_() const
{
  if (m_draw_order_list.empty() || vbo_size_ == 0)
    return false;
  const double fragmentation =
      static_cast<double>(static_cast<std::uint32_t>(free_blocks_.size()) - 1u) * 100.0 /
      static_cast<double>(m_draw_order_list.size());
  if (fragmentation < vbo_frag_pct)
    return false;
  return static_cast<double>(calc_vbo_size_()) * 100.0 / vbo_size_ < vbo_shrink_pct;
}

bool Graphic_buffer::allocate_vbo_block_(const Sequence& sequence, Block& out)
{
  return allocate_vbo_block_(sequence.vertices().vertex_bytes(), out);
}

void Graphic_buffer::set_free_blocks_for_testing_(const std::vector<Block>& blocks)
{
  free_blocks_ = Free_blocks(blocks.begin(), blocks.end());
  free_bytes_ = 0;
  for (const Block& b : blocks)
    free_bytes_ += b.size;
}

bool Graphic_buffer::allocate_vbo_block_(std::int32_t need, Block& out)
{
  if (need == 0) {
    out = Block{0, 0};
    return true;
  }
  if (free_bytes_ < need)
    return false;
  auto it = free_blocks_.lower_bound(Block{-1, need});
  if (it == free_blocks_.end())
    return false;
  const Block found = *it;
  free_blocks_.erase(it);
  free_bytes_ -= found.size;
  if (found.size > need)
    release_vbo_block_(Block{found.start + need, found.size - need});
  out = Block{found.start, need};
  return true;
}

void Graphic_buffer::release_vbo_block_(const Block& block)
{
  if (block.start == Sequence::not_set || block.size == Sequence::not_set || block.size == 0)
    return;
  auto inserted = free_blocks_.insert(block).first;
  Block merged = block;
  bool any = false;
  auto adjacent = [](const Block& a, const Block& b) {
    return a.start + a.size == b.start || b.start + b.size == a.start;
  };
  // Neighbours in size order, as the free set keeps them.
  if (inserted != free_blocks_.begin()) {
    auto previous = std::prev(inserted);
    if (adjacent(*previous, merged)) {
      merged = Block{std::min(previous->start, merged.start), previous->size + merged.size};
      free_blocks_.erase(previous);
      any = true;
    }
  }
  auto next = std::next(inserted);
  if (next != free_blocks_.end() && adjacent(*next, block)) {
    merged = Block{std::min(next->start, merged.start), next->size + merged.size};
    free_blocks_.erase(next);
    any = true;
  }
  if (any) {
    free_blocks_.erase(inserted);
    free_blocks_.insert(merged);
  }
  free_bytes_ += block.size;
}

void Graphic_buffer::reset_vbo_blocks_(const Block& block)
{
  free_blocks_.clear();
  if (block.size != 0)
    free_blocks_.insert(block);
  free_bytes_ = block.size;
}

std::vector<std::shared_ptr<Sequence>>
Graphic_buffer::rebuild_vbo_(const std::shared_ptr<HAL::Device>& device)
{
  clear_previous_graphics_hardware_error_();
  m_draw_order_list.settle();
  if (std::isnan(m_current_world_origin.x) && !m_draw_order_list.empty())
    m_current_world_origin = m_draw_order_list.begin()->sequence->vertices().origin();
  // The size of the store the mapped pass made, when it could not finish.
  std::int32_t made = -1;
  if (pack_into_mapped_store_(device, made))
    return {};

  // One pass over the list packs every sequence into one array, which is
  // uploaded at once (one upload per sequence costs far more than the
  // copy), and gives it its block: each sequence is reached once. Nothing
  // is placed past the largest buffer this one may have (16-bit indices
  // address no further); what does not fit is left without a block rather
  // than with one over repacked data, and the caller queues it again.
  const std::int32_t most = vbo_size_for_(std::int64_t(1) << 40);
  struct Packed_release {
    std::size_t bytes;
    void operator()(std::uint8_t* p) const { Vertex_storage::deallocate(p, bytes); }
  };
  using Packed = std::unique_ptr<std::uint8_t[], Packed_release>;
  auto make_packed = [](std::size_t bytes) {
    return Packed(static_cast<std::uint8_t*>(Vertex_storage::allocate(bytes)),
                  Packed_release{bytes});
  };
  // Not zeroed first: every byte uploaded is written below. A large array
  // comes back from the vertex storage at the next repack.
  Packed packed = make_packed(static_cast<std::size_t>(std::min<std::int64_t>(
                                  std::max(m_sequence_bytes_total.load(), 0), most)) +
                              1);
  std::vector<std::shared_ptr<Sequence>> unplaced;
  std::int64_t listed = 0;
  std::int32_t offset = 0;
  for (auto& entry : m_draw_order_list) {
    Sequence& sequence = *entry.sequence;
    const Sequence_vertex_list& list = sequence.vertices();
    const std::int32_t n = list.vertex_bytes();
    listed += n;
    if (n == 0) {
      entry.block = Block{0, 0};
    } else if (static_cast<std::int64_t>(offset) + n > most) {
      entry.block = Block{Sequence::not_set, Sequence::not_set};
      unplaced.push_back(entry.sequence);
    } else {
      if (static_cast<std::size_t>(offset) + n > packed.get_deleter().bytes) {
        // More is listed than counted (removals still queued): grown.
        Packed grown = make_packed(
            static_cast<std::size_t>(std::min<std::int64_t>(
                std::max<std::int64_t>(2 * static_cast<std::int64_t>(offset), offset + n), most)) +
            1);
        std::memcpy(grown.get(), packed.get(), static_cast<std::size_t>(offset));
        packed = std::move(grown);
      }
      copy_relative_to_world_origin_(list, packed.get() + offset);
      entry.block = Block{offset, n};
      offset += n;
    }
    sequence.on_moved_in_buffer(*this, entry.block.start, entry.block.size);
  }

  // Sized for what is listed as well as for the running total. Past `most`
  // the size is `most`, so every block above lies inside.
  const std::int32_t size =
      vbo_size_for_(std::max<std::int64_t>(listed, m_sequence_bytes_total.load()));
  // A store the mapped pass has just made at this size is used as it is.
  if (made != size)
    make_store_(device, size);
  if (offset > 0 && !upload_into_fresh_storage_(device, packed.get(), offset))
    throw Common::Internal_error_exception("Failed to upload VBO", component);
  reset_vbo_blocks_(Block{offset, size - offset});
  vbo_size_ = size;
  return unplaced;
}

void Graphic_buffer::make_store_(const std::shared_ptr<HAL::Device>& device, std::int32_t size)
{
  reset_vbo_blocks_(Block{0, 0});
  vbo_size_ = 0;
  if (vertex_buffer_) {
    if (!vertex_buffer_->resize(device, size) ||
        !graphics_hardware_status_ok_("glBufferData_Whole"))
      throw Common::Internal_error_exception("Failed to resize VBO", component);
  } else {
    vertex_buffer_ =
        HAL::Vertex_buffer::create(device, size, HAL::Vertex_buffer::dynamic_write_only);
    if (!vertex_buffer_)
      throw Common::Internal_error_exception("Failed to create VBO", component);
  }
}

bool Graphic_buffer::pack_into_mapped_store_(const std::shared_ptr<HAL::Device>& device,
                                             std::int32_t& made)
{
  if (mapping_refused_)
    return false;
  // The store is sized from the running total, which covers everything
  // listed once the removals are applied (a repack inside an apply, the
  // usual case). Anything more listed, or past the largest store, is left
  // to the packing pass, which sizes from what it finds.
  const std::int32_t total = std::max(m_sequence_bytes_total.load(), 0);
  const std::int32_t size = vbo_size_for_(total);
  const std::int64_t limit = std::min(total, size);
  make_store_(device, size);
  made = size;
  void* mapped = nullptr;
  if (!vertex_buffer_->lock(device, &mapped, 0, size, false, true) || !mapped) {
    mapping_refused_ = true;
    return false;
  }
  auto* bytes = static_cast<std::uint8_t*>(mapped);
  const bool streaming =
      limit >= streamed_from_bytes && reinterpret_cast<std::uintptr_t>(mapped) % 16 == 0;
  std::int32_t offset = 0;
  bool fits = true;
  const auto first = m_draw_order_list.begin(), last = m_draw_order_list.end();
  for (auto it = first; it != last; ++it) {
    // The list's header some sequences ahead, then, once it is there, its words.
    if (last - it > 2 * prefetch_distance)
      it[2 * prefetch_distance].sequence->prefetch_for_placing_();
    if (last - it > prefetch_distance)
      it[prefetch_distance].sequence->prefetch_words_();
    Draw_order_list::Entry& entry = *it;
    const Sequence_vertex_list& list = entry.sequence->vertices();
    const std::int32_t n = list.vertex_bytes();
    if (static_cast<std::int64_t>(offset) + n > limit) {
      fits = false;
      break;
    }
    if (n > 0) {
      const Geometry::Point_2D& origin = list.origin();
      if (streaming && origin.x == m_current_world_origin.x && origin.y == m_current_world_origin.y)
        stream_into_store(list.words().data(), static_cast<std::size_t>(n), bytes + offset);
      else
        copy_relative_to_world_origin_(list, bytes + offset);
    }
    entry.block = n == 0 ? Block{0, 0} : Block{offset, n};
    // While it is at hand; should the list not fit, the packing pass
    // tells every sequence again before the draw-list lock is released.
    entry.sequence->on_moved_in_buffer(*this, entry.block.start, entry.block.size);
    offset += n;
  }
#if defined(__SSE2__)
  // The streamed lines reach the store before the driver takes it back.
  if (streaming)
    _mm_sfence();
#endif
  if (!vertex_buffer_->unlock(device) || !graphics_hardware_status_ok_("glUnmapBufferOES"))
    throw Common::Internal_error_exception("Failed to upload VBO", component);
  if (!fits)
    return false;
  reset_vbo_blocks_(Block{offset, size - offset});
  vbo_size_ = size;
  return true;
}

bool Graphic_buffer::upload_into_fresh_storage_(const std::shared_ptr<HAL::Device>& device,
                                                const std::uint8_t* data, std::int32_t bytes)
{
  // The storage was just made (created or resized), and a write from 0 over
  // everything written so far would orphan it: a second store of the whole
  // size, which the driver clears again. The tail first, then the first
  // vertex, put the same bytes into the store at hand.
  const std::int32_t head =
      std::min<std::int32_t>(bytes, Sequence_vertex_list::vertex_size_in_bytes);
  if (bytes == head)
    return vertex_buffer_->set_data(device, data, 0, bytes, false, false);
  return vertex_buffer_->set_data(device, data + head, head, bytes - head, false, false) &&
         vertex_buffer_->set_data(device, data, 0, head, false, false);
}

void Graphic_buffer::copy_relative_to_world_origin_(const Sequence_vertex_list& list,
                                                    std::uint8_t* out) const
{
  const auto bytes = static_cast<std::size_t>(list.vertex_bytes());
  std::memcpy(out, list.words().data(), bytes);
  const Geometry::Point_2D& origin = list.origin();
  if (origin.x != m_current_world_origin.x || origin.y != m_current_world_origin.y)
    Sequence_vertex_list::shift_map_coordinates(
        reinterpret_cast<std::uint32_t*>(out), bytes / sizeof(std::uint32_t),
        origin.x - m_current_world_origin.x, origin.y - m_current_world_origin.y);
}

const std::uint8_t* Graphic_buffer::to_world_origin_(const Sequence_vertex_list& list)
{
  const auto bytes = static_cast<std::size_t>(list.vertex_bytes());
  if (staging_.size() < bytes)
    staging_.resize(bytes);
  copy_relative_to_world_origin_(list, staging_.data());
  return staging_.data();
}

void Graphic_buffer::on_world_origin_changed(const Geometry::Point_2D& origin)
{
  std::lock_guard<std::mutex> pending(m_pending_mutex);
  Common::Scoped_read_write_lock draw_list(m_draw_list_lock, true);
  m_current_world_origin = origin;
  m_draw_order_list.settle();
  for (const auto& entry : m_draw_order_list) {
    const Pending_update_type type =
        entry.block.start != Sequence::not_set ? put_in_place_transform : put_add;
    m_pending_updates.try_emplace(Pending{entry.sequence, type, entry.z});
  }
  m_force_full_update = true;
}

Geometry::Point_2D Graphic_buffer::world_origin() const
{
  m_draw_list_lock.lock_read();
  const Geometry::Point_2D origin = m_current_world_origin;
  m_draw_list_lock.unlock();
  return origin;
}

void Graphic_buffer::delete_vbo_()
{
  clear_previous_graphics_hardware_error_();
  vertex_buffer_.reset();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
