// Runs: stretches of consecutive sequences of a graphic buffer's draw order
// that one draw call can draw, recorded per visitor so that a frame without
// changes draws from the recorded lists without visiting the sequences.
// Buffers without indices draw vertex ranges (adjacent blocks coalesce into
// one range of a multi-draw); indexed buffers concatenate the sequences'
// indices, offset to absolute vertex numbers, into one index buffer.
//
// Touched only inside a visit of the owning buffer and by the buffer's
// forwarding of sequence notifications (which only clears the valid mark).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Index_buffer;
} // namespace HAL

namespace Map_renderer {

class Sequence;

class Sequence_runs {
public:
  virtual ~Sequence_runs() = default;

  virtual void start_run(const std::shared_ptr<Sequence>& sequence) = 0;
  virtual void append_to_run(const std::shared_ptr<Sequence>& sequence) = 0;
  virtual void close_run() {}
  virtual void finalize_run_construction(const std::shared_ptr<HAL::Device>& /*device*/) {}
  virtual std::shared_ptr<Sequence> current_reference_sequence() const;
  // Empty for a run number out of range.
  virtual std::shared_ptr<Sequence> reference_sequence(int run) const = 0;
  virtual int run_count() const = 0;
  virtual void clear() = 0;
  virtual void begin_draw(const std::shared_ptr<HAL::Device>& /*device*/) {}
  virtual void draw_run(const std::shared_ptr<HAL::Device>& device, int run, int vertex_count) = 0;
  virtual void end_draw(const std::shared_ptr<HAL::Device>& /*device*/) {}
  virtual void invalidate() { m_valid = false; }
  virtual bool is_valid() const { return m_valid; }
  virtual void release_renderer_resources() { invalidate(); }
  // As release_renderer_resources, without GL calls: the context is gone.
  virtual void abandon_renderer_resources() { invalidate(); }
  virtual void on_sequence_vertices_changed(const Sequence* sequence, std::uint32_t flags);
  virtual void on_sequence_properties_changed(const Sequence* sequence, std::uint32_t flags);
  virtual bool has_dedicated_run(const Sequence* sequence) const;
  virtual void validate() { m_valid = true; }

  std::int32_t built_update_count() const { return m_built_update_count; }
  void set_built_update_count(std::int32_t count) { m_built_update_count = count; }

protected:
  // Notifications arrive from the threads that change sequences.
  std::atomic<bool> m_valid{true};
  std::int32_t m_built_update_count = -1;
};

class Vertex_buffer_runs final : public Sequence_runs {
  struct Private_key {};

public:
  static std::shared_ptr<Vertex_buffer_runs> create();
  explicit Vertex_buffer_runs(Private_key) {}

  void start_run(const std::shared_ptr<Sequence>& sequence) override;
  void append_to_run(const std::shared_ptr<Sequence>& sequence) override;
  std::shared_ptr<Sequence> reference_sequence(int run) const override;
  int run_count() const override { return static_cast<int>(m_reference_sequences.size()); }
  void clear() override;
  // Draws run `run` as triangle lists; the vertex count is not needed.
  void draw_run(const std::shared_ptr<HAL::Device>& device, int run, int vertex_count) override;
  void on_sequence_vertices_changed(const Sequence* sequence, std::uint32_t flags) override;

  // Per run its first range; per range first vertex and count.
  const std::vector<std::int32_t>& run_start_indices() const { return m_run_start_indices; }
  const std::vector<std::int32_t>& vertex_start_indices() const { return m_vertex_start_indices; }
  const std::vector<std::int32_t>& vertex_counts() const { return m_vertex_counts; }

private:
  std::vector<std::shared_ptr<Sequence>> m_reference_sequences;
  std::vector<std::int32_t> m_run_start_indices;
  std::vector<std::int32_t> m_vertex_start_indices;
  std::vector<std::int32_t> m_vertex_counts;
};

// T is std::uint16_t or std::uint32_t.
template <typename T>
class Index_buffer_runs final : public Sequence_runs {
  struct Private_key {};

public:
  static std::shared_ptr<Index_buffer_runs> create();
  explicit Index_buffer_runs(Private_key) {}

  void start_run(const std::shared_ptr<Sequence>& sequence) override;
  void append_to_run(const std::shared_ptr<Sequence>& sequence) override;
  // Uploads the index data, making or growing the index buffer. Throws
  // Internal_error_exception when the buffer cannot be made or grown.
  void finalize_run_construction(const std::shared_ptr<HAL::Device>& device) override;
  std::shared_ptr<Sequence> reference_sequence(int run) const override;
  int run_count() const override { return static_cast<int>(m_reference_sequences.size()); }
  void clear() override;
  void begin_draw(const std::shared_ptr<HAL::Device>& device) override;
  void draw_run(const std::shared_ptr<HAL::Device>& device, int run, int vertex_count) override;
  void end_draw(const std::shared_ptr<HAL::Device>& device) override;
  void release_renderer_resources() override;
  void abandon_renderer_resources() override;
  void on_sequence_vertices_changed(const Sequence* sequence, std::uint32_t flags) override;
  void on_sequence_properties_changed(const Sequence* sequence, std::uint32_t flags) override;
  bool has_dedicated_run(const Sequence* sequence) const override;

  const std::vector<T>& index_data() const { return index_data_; }
  const std::vector<std::int32_t>& ib_start_indices() const { return m_ib_start_indices; }
  const std::vector<std::int32_t>& ib_counts() const { return m_ib_counts; }
  const std::shared_ptr<HAL::Index_buffer>& index_buffer() const { return index_buffer_; }

private:
  void append_indices_(const Sequence& sequence);

  std::vector<std::shared_ptr<Sequence>> m_reference_sequences;
  std::vector<std::int32_t> m_ib_start_indices;
  std::vector<std::int32_t> m_ib_counts;
  std::vector<T> index_data_;
  std::shared_ptr<HAL::Index_buffer> index_buffer_;
};

extern template class Index_buffer_runs<std::uint16_t>;
extern template class Index_buffer_runs<std::uint32_t>;

} // namespace Map_renderer
} // namespace Wexo_ostrel
