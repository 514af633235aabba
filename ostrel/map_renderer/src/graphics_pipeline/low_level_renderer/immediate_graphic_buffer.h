// A graphic buffer that gives every sequence a block of its own in one
// vertex buffer at once and rewrites the blocks in place, the buffer mapped
// once per apply, rather than queueing each sequence for its own upload.
// It grows only by a full repack (into 1.5 times the data plus 64 KiB),
// when a block cannot be had or a sequence has outgrown its block.
//
// Threads: the reports (add, remove, content and property changes, world
// origin) from any thread; apply and repack on the render thread inside a
// visit. Locks, in order: the content lock (the visit's), this buffer's
// record mutex, the draw-list lock.
#pragma once

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Immediate_graphic_buffer final : public Graphic_buffer {
public:
  // Pending flags.
  enum : int { pending_content = 1, pending_removed = 2, pending_positions = 4 };

  // A block given up since the last apply, and where its last vertex data
  // sits in the recorded words.
  struct Deletion {
    std::int32_t block_offset = 0;
    std::int32_t block_length = 0;
    std::int32_t data_offset = 0;
  };

  Immediate_graphic_buffer(Private_key key, const std::weak_ptr<Vector_pipeline>& pipeline,
                           Buffer_type type);
  ~Immediate_graphic_buffer() override;

  void add_to_buffer(std::shared_ptr<Sequence> sequence) override;
  // One by one: each addition here places its sequence at once.
  using Graphic_buffer::add_all_to_buffer;
  void add_all_to_buffer(const std::shared_ptr<Sequence>* sequences, std::size_t count) override;
  // Additions are placed at once: no pending list to make room in.
  void reserve_additions(std::size_t) override {}
  void remove_from_buffer(const std::shared_ptr<Sequence>& sequence) override;
  void clear_buffer() override;
  void on_sequence_content_changed(const std::shared_ptr<Sequence>& sequence, std::uint32_t flags,
                                   const Sequence_vertex_list* previous) override;
  void on_sequence_properties_changed(const std::shared_ptr<Sequence>& sequence,
                                      std::uint32_t flags) override;
  void on_world_origin_changed(const Geometry::Point_2D& origin) override;
  bool vbo_update_required() override;
  // Type 4 rewrites positions only, 7 everything; other values throw
  // Invalid_argument_exception. True when nothing is left pending.
  bool apply_pending_updates_(const std::shared_ptr<HAL::Device>& device,
                              Pending_update_type updates) override;

  int pending_flags() const { return pending_flags_.load(); }
  int pending_property_flags() const { return pending_property_flags_.load(); }
  bool rebuild_required() const;
  std::size_t deletion_count() const;

protected:
  std::ptrdiff_t write_alphas_(Sequence_alpha_change* first, Sequence_alpha_change* last,
                               const std::shared_ptr<Sequence_fade_group>* fade_groups) override;
  std::vector<std::shared_ptr<Sequence>>
  rebuild_vbo_(const std::shared_ptr<HAL::Device>& device) override;

private:
  // Under the record mutex and the draw-list lock.
  void record_deletion_(const Sequence& sequence, const Sequence_vertex_list& list);
  void give_block_(const std::shared_ptr<Sequence>& sequence);
  bool outgrown_() const;
  void patch_in_place_(const std::shared_ptr<HAL::Device>& device);

  std::atomic<int> pending_flags_{0};
  std::atomic<int> pending_property_flags_{0};
  mutable std::mutex record_mutex_;
  bool rebuild_required_ = false;
  std::vector<Deletion> deletions_;
  std::vector<std::uint32_t> deletion_data_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
