// A graphic buffer: the sequences of one drawing client kept in drawing
// order and packed into one GPU vertex buffer, carved into one block per
// sequence. Sequences are added, changed and removed from any thread; the
// buffer only records what is pending and touches the GPU at the start of
// each visit on the render thread. When space runs out or the free space is
// too fragmented the vertex buffer is repacked in drawing order. Additions
// and removals can be throttled to one apply per interval while in-place
// transforms (moves, rotations, fades) are uploaded at every visit.
//
// Pending updates wait in the order they came; an apply takes them in one
// go, gives back the blocks of the removals, merges the new sequences into
// the draw-order array in one pass and places the rest in drawing order.
// The list remembers the block it gave each sequence, and a sequence
// remembers which buffer it belongs to (and how many times it has joined
// one), so a removal still queued here when the sequence has moved on to
// another buffer frees only this buffer's block and leaves it be.
//
// Locks, always taken in this order: the content lock (exclusive for a
// whole visit, shared by sequences changing themselves), the pending mutex
// (the pending set), the draw-list lock (the draw-order list, the blocks
// and the vertex buffer). Visits, init_graphics_hardware_resources and
// release_renderer_resources are for the render thread.
#pragma once

#include "graphics_pipeline/low_level_renderer/buffer_link.h"
#include "graphics_pipeline/low_level_renderer/draw_order_list.h"
#include "graphics_pipeline/low_level_renderer/pending_queue.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "common/read_write_lock.h"
#include "geometry/point_2d.h"
#include "hal/graphics_hardware_resource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Vertex_buffer;
} // namespace HAL

namespace Map_renderer {

class Sequence_factory;
enum class Sequence_factory_mode : int;
class Sequence_runs;
struct Sequence_alpha_change;
struct Sequence_fade_alpha;
class Sequence_tessellator;
class Sequence_visitor;
class Vector_pipeline;

class Graphic_buffer : public HAL::Graphics_hardware_resource,
                       public std::enable_shared_from_this<Graphic_buffer> {
protected:
  struct Private_key {};

public:
  enum Buffer_type : int { buffer_no_index = 0, buffer_index_16 = 1, buffer_index_32 = 2 };
  enum Pending_update_type : int {
    put_null = 0,
    put_add = 1,
    put_remove = 2,
    put_in_place_transform = 4,
    put_all = 7
  };
  enum Allow_throttling : int { throttling_allowed = 0, throttling_off = 1 };

  using Block = Buffer_block;
  // Size first, then start: a lower bound on (need, -1) finds the smallest
  // block that fits, the lowest such first.
  struct Block_sort_less {
    bool operator()(const Block& a, const Block& b) const
    {
      return a.size != b.size ? a.size < b.size : a.start < b.start;
    }
  };
  struct Draw_order_less {
    bool operator()(const std::shared_ptr<Sequence>& a, const std::shared_ptr<Sequence>& b) const
    {
      return Draw_order_list::less(a->z_order(), a.get(), b->z_order(), b.get());
    }
  };
  using Free_blocks = std::set<Block, Block_sort_less>;

  static constexpr std::int32_t vbo_min_bytes = 65536;
  static constexpr std::int32_t vbo_extra_bytes = 65536;
  static constexpr double vbo_extra_pct = 50.0;
  static constexpr double vbo_frag_pct = 50.0;
  static constexpr double vbo_shrink_pct = 50.0;
  // 16-bit indices address this many vertices; an indexed buffer of that
  // width is never made larger, so no block can start beyond them.
  static constexpr std::int32_t max_16_bit_vertices = 65536;

  // Update mode 0 makes this buffer, any other the immediate buffer.
  static std::shared_ptr<Graphic_buffer> create(const std::weak_ptr<Vector_pipeline>& pipeline,
                                                Buffer_type type, int update_mode = 0);
  Graphic_buffer(Private_key, const std::weak_ptr<Vector_pipeline>& pipeline, Buffer_type type);
  ~Graphic_buffer() override;

  void print(std::ostream& out) const override;

  bool init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  void release_renderer_resources();
  // The same when the context has gone with the map: the GPU objects are
  // forgotten, not deleted, so any thread may do it.
  void abandon_renderer_resources();

  std::shared_ptr<Sequence_runs> retrieve_sequence_runs(const std::string& visitor_name);

  // A factory building into this buffer. The world width is -1 (or 0) when
  // the map does not wrap; the resolution is map units per pixel.
  std::shared_ptr<Sequence_factory> create_sequence_factory(Sequence_factory_mode mode,
                                                            double world_width, double resolution);

  void visit_sequences(const std::shared_ptr<HAL::Device>& device, Sequence_visitor& visitor,
                       Allow_throttling allow);
  void reverse_visit_sequences(const std::shared_ptr<HAL::Device>& device,
                               Sequence_visitor& visitor, Allow_throttling allow);

  // Reached through Sequence::add_to_buffer and remove_from_buffer; an
  // addition takes the sequence's own step (Sequence::join_) itself. Taken
  // by value: a sequence's own call hands over the reference it has just
  // made, which the pending queue keeps, instead of the queue taking one
  // more and the call's going again.
  virtual void add_to_buffer(std::shared_ptr<Sequence> sequence);
  // Sequence::add_all_to_buffer: many sequences under one hold of the
  // pending mutex, each taking its own step (Sequence::join_) first.
  virtual void add_all_to_buffer(const std::shared_ptr<Sequence>* sequences, std::size_t count);
  void add_all_to_buffer(const std::vector<std::shared_ptr<Sequence>>& sequences)
  {
    add_all_to_buffer(sequences.data(), sequences.size());
  }
  // Room in the pending list for `count` more additions, for a caller
  // about to add that many graphics' sequences one graphic at a time: the
  // list grows once for the round instead of step by step through it.
  virtual void reserve_additions(std::size_t count);
  virtual void remove_from_buffer(const std::shared_ptr<Sequence>& sequence);
  virtual void clear_buffer();

  // Called by the sequences.
  virtual void on_sequence_content_changed(const std::shared_ptr<Sequence>& sequence,
                                           std::uint32_t flags,
                                           const Sequence_vertex_list* previous);
  virtual void on_sequence_properties_changed(const std::shared_ptr<Sequence>& sequence,
                                              std::uint32_t flags);
  void change_sequence_z_order(const std::shared_ptr<Sequence>& sequence,
                               const Sequence_z_order& order);
  // New alphas of many sequences at once (Sequence_alpha_batch), the same
  // vertex words as apply_alpha on each: one content lock, one report.
  // Each change of a sequence of this buffer is written and marked
  // applied, and the count of them returned; the others are left to the
  // caller. A change names its group by its place in `fade_groups`. The
  // fade groups' new alphas are set under the same hold, so a visit sees
  // them with the changes.
  std::ptrdiff_t apply_alphas(Sequence_alpha_change* first, Sequence_alpha_change* last,
                              const std::shared_ptr<Sequence_fade_group>* fade_groups,
                              const Sequence_fade_alpha* first_group = nullptr,
                              const Sequence_fade_alpha* last_group = nullptr);

  // Moves the origin the uploaded map coordinates are relative to; every
  // drawn sequence is re-uploaded in place at the next visit.
  virtual void on_world_origin_changed(const Geometry::Point_2D& origin);
  Geometry::Point_2D world_origin() const;

  virtual bool vbo_update_required();
  void invalidate_runs_() const;

  // Milliseconds; 0 applies at every visit.
  void set_update_interval_ms(double interval) { m_update_interval_ms = interval; }
  double update_interval_ms() const { return m_update_interval_ms; }

  Buffer_type buffer_type() const { return buffer_type_; }
  bool use_index_buffer() const { return buffer_type_ != buffer_no_index; }
  bool index_overflow() const { return m_index_overflow.load(); }
  std::int32_t sequence_bytes_total() const { return m_sequence_bytes_total.load(); }
  std::int32_t sequence_index_bytes_total() const { return m_sequence_index_bytes_total.load(); }
  std::int32_t update_count() const { return m_update_count; }
  std::int32_t id() const { return id_; }
  std::shared_ptr<Vector_pipeline> pipeline() const { return pipeline_.lock(); }
  const std::shared_ptr<HAL::Vertex_buffer>& vertex_buffer() const { return vertex_buffer_; }
  std::int32_t vertex_buffer_size() const { return vbo_size_; }
  const std::shared_ptr<Sequence_tessellator>& tessellator() const { return tessellator_; }

  // The pending entry of a sequence (put_null for none); for tests and
  // diagnostics.
  Pending_update_type pending_update(const Sequence* sequence) const;
  std::size_t pending_count() const;
  // A copy of the draw-order list.
  std::vector<std::shared_ptr<Sequence>> draw_order() const;

  // A reference to this buffer's link for a sequence recording it as its
  // buffer; the sequence keeps it. The claim, made with the pending mutex
  // held, takes one counted beforehand, by a batch or for a few dozen
  // additions at once.
  Buffer_link* new_link_reference_();
  Buffer_link* claim_link_reference_();
  // The buffer's own and one per sequence that records it as its buffer
  // (those counted in advance left out).
  std::size_t link_references_for_testing_() const
  {
    std::lock_guard<std::mutex> pending(m_pending_mutex);
    return link_->use_count_for_testing_() - counted_link_references_;
  }

  // Used by Sequence::Content_shared_lock.
  Common::Read_write_lock& content_lock() { return m_content_lock; }
  // True on the thread that is visiting the buffer (which holds the
  // content lock exclusively: a sequence change there would deadlock).
  bool visiting_on_this_thread() const;

  // Block space, for the apply and for tests of it.
  std::int32_t calc_vbo_size_() const;
  bool vbo_compact_required_() const;
  bool allocate_vbo_block_(const Sequence& sequence, Block& out);
  bool allocate_vbo_block_(std::int32_t need, Block& out);
  void release_vbo_block_(const Block& block);
  void reset_vbo_blocks_(const Block& block);
  const Free_blocks& free_blocks() const { return free_blocks_; }
  std::int32_t free_bytes() const { return free_bytes_; }
  // For tests of the block rules without a GPU buffer.
  void set_vertex_buffer_size_for_testing_(std::int32_t size) { vbo_size_ = size; }
  void set_free_blocks_for_testing_(const std::vector<Block>& blocks);

  virtual bool apply_pending_updates_(const std::shared_ptr<HAL::Device>& device,
                                      Pending_update_type updates);

protected:
  // Repacks every drawn sequence in drawing order into a vertex buffer
  // sized for the data; called with the draw-list lock held exclusively.
  // Returns the sequences that did not fit (marked without block).
  virtual std::vector<std::shared_ptr<Sequence>>
  rebuild_vbo_(const std::shared_ptr<HAL::Device>& device);

  // The list's vertices in the staging bytes, relative to the world origin;
  // valid until the next copy.
  const std::uint8_t* to_world_origin_(const Sequence_vertex_list& list);
  void copy_relative_to_world_origin_(const Sequence_vertex_list& list, std::uint8_t* out) const;
  // Makes or resizes the GPU store to `size` bytes, with no free blocks
  // until the caller gives them; throws when GL fails.
  void make_store_(const std::shared_ptr<HAL::Device>& device, std::int32_t size);
  // The repack straight into the mapped store: no packing array and no
  // upload copy. False when mapping is not offered or the list holds more
  // than the running total (the packing pass then does the repack);
  // `made` is then the size of the store made on the way, if one was.
  bool pack_into_mapped_store_(const std::shared_ptr<HAL::Device>& device, std::int32_t& made);
  // Uploads `bytes` from 0 into storage just made, without orphaning it.
  bool upload_into_fresh_storage_(const std::shared_ptr<HAL::Device>& device,
                                  const std::uint8_t* data, std::int32_t bytes);
  void delete_vbo_();
  bool bind_vbo_(const std::shared_ptr<HAL::Device>& device);
  bool unbind_vbo_(const std::shared_ptr<HAL::Device>& device);
  static bool graphics_hardware_status_ok_(const char* label);
  static void clear_previous_graphics_hardware_error_();

  // The state below is shared with the immediate buffer, which keeps its
  // own pending record but the same draw order, blocks and vertex buffer.
  // At most one entry per sequence, in the order they came.
  using Pending_updates = Pending_queue<Pending_update_type>;
  using Pending = Pending_updates::Entry;

  // Under the content lock (shared), apply_alphas' walk: writes the changes
  // of this buffer's sequences and reports those whose sequences are still
  // members, as on_sequence_content_changed reports an in-place transform,
  // each where it is written: its sequence is reached once. A change that
  // queues a sequence gives the queue its reference. The count written.
  virtual std::ptrdiff_t write_alphas_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                                       const std::shared_ptr<Sequence_fade_group>* fade_groups);
  // The writes alone, for a buffer that reports them its own way.
  std::ptrdiff_t write_alphas_unreported_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                                          const std::shared_ptr<Sequence_fade_group>* fade_groups);

  void visit_sequences_(const std::shared_ptr<HAL::Device>& device, Sequence_visitor& visitor,
                        Allow_throttling allow, bool reverse);
  void track_data_sizes_(const Sequence& sequence, std::int32_t previous_vertex_bytes,
                         std::int32_t previous_index_bytes, bool removing);
  void count_added_bytes_(std::int64_t vertex_bytes, std::int64_t index_bytes);
  // The same for a batch, with the pending mutex held, which every change
  // of the totals of a buffer with a pending list holds: plain stores, no
  // locked read-modify-write. (The immediate buffer changes its totals
  // under a mutex of its own and never adds in batches here.)
  void count_added_bytes_pending_held_(std::int64_t vertex_bytes, std::int64_t index_bytes);
  struct Added_bytes {
    std::int64_t vertex = 0;
    std::int64_t index = 0;
  };
  // One addition, with the pending mutex held, of a sequence that has
  // taken its own step (Sequence::join_; `recorded` as it said). A new
  // member's sizes go to `added` when given (the caller counts them), else
  // straight to the totals.
  void add_locked_(std::shared_ptr<Sequence> sequence, Added_bytes* added, bool recorded);
  bool in_draw_order_(const std::shared_ptr<Sequence>& sequence) const;
  std::int32_t vbo_size_for_(std::int64_t data_bytes) const;
  void requeue_as_adds_(const std::vector<std::shared_ptr<Sequence>>& sequences);
  using Pending_work = Pending_updates::Entries;
  // Places and uploads the additions and re-uploads of one apply, in
  // drawing order, so that neighbours in the list take neighbouring blocks.
  // False when space ran out or an upload failed (a repack is then due).
  bool place_in_draw_order_(const std::shared_ptr<HAL::Device>& device,
                            const std::vector<Draw_order_list::Key>& keys);
  double now_seconds_() const;
  void for_each_runs_(const std::function<void(Sequence_runs&)>& action) const;

  Buffer_type buffer_type_;
  std::atomic<bool> m_index_overflow{false};
  std::atomic<std::int32_t> m_sequence_bytes_total{0};
  std::atomic<std::int32_t> m_sequence_index_bytes_total{0};
  Pending_updates m_pending_updates;
  // The entries an apply takes (render thread, draw-list lock); kept
  // between applies, so that its room goes back to the pending queue.
  Pending_work apply_work_;
  std::atomic<bool> m_update_requested{false};
  mutable std::mutex m_pending_mutex;
  Draw_order_list m_draw_order_list;
  mutable Common::Read_write_lock m_draw_list_lock;
  // Guards the runs map itself (visitors look runs up during a visit while
  // notifications walk them from other threads).
  mutable std::mutex runs_mutex_;
  std::map<std::string, std::shared_ptr<Sequence_runs>> runs_;
  Free_blocks free_blocks_;
  std::int32_t vbo_size_ = 0;
  std::int32_t free_bytes_ = 0;
  Geometry::Point_2D m_current_world_origin;
  std::vector<std::uint8_t> staging_;
  std::shared_ptr<HAL::Vertex_buffer> vertex_buffer_;
  // The driver has no buffer mapping: repacks go through one upload.
  bool mapping_refused_ = false;
  std::int32_t m_update_count = 0;
  Common::Read_write_lock m_content_lock;
  std::atomic<std::thread::id> visiting_thread_{};
  std::weak_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Sequence_tessellator> tessellator_;
  double m_last_update_time = 0.0;
  double m_update_interval_ms = 0.0;
  std::atomic<bool> m_force_full_update{false};
  std::int32_t id_;
  // Made with the buffer, one reference held by it; its members hold one
  // each.
  Buffer_link* link_ = nullptr;
  // References taken in one step for additions to claim, a batch's and a
  // few dozen for the next (pending mutex); given back with the buffer.
  std::size_t counted_link_references_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
