// Vertex runs and index runs. Which sequences share a run is the run
// visitor's decision; these classes only record the runs and draw them.
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "common/exception.h"
#include "hal/device.h"
#include "hal/index_buffer.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Records which parts of a shared vertex buffer are drawn together, either as vertex ranges or as
// one rebuilt index list, and issues a draw call per run. A build goes through clear, start_run,
// append_to_run and finalize_run_construction; drawing then goes through begin_draw, draw_run for
// each run, and end_draw. Each run keeps its first sequence as the reference from which the caller
// takes the drawing state. Change notices from sequences mark the runs invalid, and the two kinds
// differ in which changes matter to them.
constexpr std::uint32_t component = Common::component_map_renderer;
// Turns the byte offsets and sizes of sequences into vertex numbers.
constexpr std::int32_t vertex_bytes = Sequence_vertex_list::vertex_size_in_bytes;
} // namespace

// The first sequence of the latest run, or null before any run is started, which tells the visitor
// to start one.
std::shared_ptr<Sequence> Sequence_runs::current_reference_sequence() const
{
  const int count = run_count();
  return count == 0 ? nullptr : reference_sequence(count - 1);
}

// The cautious default: any change invalidates. The vertex and index runs narrow it to the changes
// that affect what they record.
void Sequence_runs::on_sequence_vertices_changed(const Sequence*, std::uint32_t)
{
  invalidate();
}

void Sequence_runs::on_sequence_properties_changed(const Sequence*, std::uint32_t)
{
  invalidate();
}

bool Sequence_runs::has_dedicated_run(const Sequence*) const
{
  return false;
}

// Vertex runs

std::shared_ptr<Vertex_buffer_runs> Vertex_buffer_runs::create()
{
  return std::make_shared<Vertex_buffer_runs>(Private_key{});
}

void Vertex_buffer_runs::start_run(const std::shared_ptr<Sequence>& sequence)
{
  m_reference_sequences.push_back(sequence);
  // Holds a position in the range arrays, not a vertex number, so it must be taken before the
  // range is pushed. If the first run has two ranges, the second run starts at 2.
  m_run_start_indices.push_back(static_cast<std::int32_t>(m_vertex_start_indices.size()));
  m_vertex_start_indices.push_back(sequence->vertex_buffer_start_byte() / vertex_bytes);
  m_vertex_counts.push_back(sequence->vertex_buffer_size() / vertex_bytes);
}

void Vertex_buffer_runs::append_to_run(const std::shared_ptr<Sequence>& sequence)
{
  if (m_reference_sequences.empty()) {
    start_run(sequence);
    return;
  }
  const std::int32_t first = sequence->vertex_buffer_start_byte() / vertex_bytes;
  const std::int32_t count = sequence->vertex_buffer_size() / vertex_bytes;
  // Blocks that follow each other in the buffer draw as one range.
  if (m_vertex_start_indices.back() + m_vertex_counts.back() == first) {
    m_vertex_counts.back() += count;
    return;
  }
  m_vertex_start_indices.push_back(first);
  m_vertex_counts.push_back(count);
}

std::shared_ptr<Sequence> Vertex_buffer_runs::reference_sequence(int run) const
{
  if (run < 0 || run >= run_count())
    return nullptr;
  return m_reference_sequences[static_cast<std::size_t>(run)];
}

void Vertex_buffer_runs::clear()
{
  m_reference_sequences.clear();
  m_run_start_indices.clear();
  m_vertex_start_indices.clear();
  m_vertex_counts.clear();
  // An empty set of runs counts as valid; begin in the pick visitor therefore tests the run count
  // as well.
  m_valid = true;
}

void Vertex_buffer_runs::draw_run(const std::shared_ptr<HAL::Device>& device, int run, int)
{
  if (run < 0 || run >= run_count())
    return;
  const auto first = static_cast<std::size_t>(m_run_start_indices[static_cast<std::size_t>(run)]);
  // A run ends where the next one starts, and the last ends with the array. With starts 0 and 2
  // and five ranges, run 0 draws ranges 0 and 1, and run 1 draws 2 to 4.
  const std::size_t end =
      run + 1 < run_count()
          ? static_cast<std::size_t>(m_run_start_indices[static_cast<std::size_t>(run) + 1])
          : m_vertex_start_indices.size();
  if (end <= first)
    return;
  device->multi_draw_arrays(Graphics_abstraction::triangle_list, &m_vertex_start_indices[first],
                            &m_vertex_counts[first], static_cast<int>(end - first));
}

void Vertex_buffer_runs::on_sequence_vertices_changed(const Sequence* sequence, std::uint32_t flags)
{
  // Only a changed vertex count matters, since the ranges hold positions and counts but no vertex
  // contents. A null sequence is treated as visible, so its change is not ignored.
  if ((sequence == nullptr || sequence->visible()) && (flags & vf_vertex_count_changed) != 0)
    invalidate();
}

// Index runs

template <typename T>
std::shared_ptr<Index_buffer_runs<T>> Index_buffer_runs<T>::create()
{
  return std::make_shared<Index_buffer_runs<T>>(Private_key{});
}

template <typename T>
void Index_buffer_runs<T>::append_indices_(const Sequence& sequence)
{
  // A sequence's indices count from its own first vertex, so they are shifted to its place in the
  // shared buffer: with a start at vertex 100, indices 0, 1, 2 become 100, 101, 102. With 16-bit
  // T, the sum must not exceed 65535, as the cast keeps only the low bits.
  const auto base = static_cast<std::uint32_t>(sequence.vertex_buffer_start_byte() / vertex_bytes);
  for (std::uint32_t index : sequence.vertices().indices())
    index_data_.push_back(static_cast<T>(base + index));
}

template <typename T>
void Index_buffer_runs<T>::start_run(const std::shared_ptr<Sequence>& sequence)
{
  m_reference_sequences.push_back(sequence);
  // Taken before the indices are appended, so it is the position of the run's first index.
  m_ib_start_indices.push_back(static_cast<std::int32_t>(index_data_.size()));
  append_indices_(*sequence);
  m_ib_counts.push_back(sequence->vertices().index_count());
}

template <typename T>
void Index_buffer_runs<T>::append_to_run(const std::shared_ptr<Sequence>& sequence)
{
  if (m_ib_counts.empty()) {
    start_run(sequence);
    return;
  }
  // Indices are only added at the end and only to the latest run, so one start and one count
  // describe a whole run, even when its vertex blocks lie apart.
  append_indices_(*sequence);
  m_ib_counts.back() += sequence->vertices().index_count();
}

template <typename T>
void Index_buffer_runs<T>::finalize_run_construction(const std::shared_ptr<HAL::Device>& device)
{
  if (m_reference_sequences.empty())
    return;
  const int count = static_cast<int>(index_data_.size());
  const auto type = sizeof(T) == 2 ? HAL::Index_buffer::index_16 : HAL::Index_buffer::index_32;
  if (!index_buffer_) {
    index_buffer_ =
        HAL::Index_buffer::create(device, count, type, HAL::Index_buffer::static_write_only);
    if (!index_buffer_)
      throw Common::Internal_error_exception(
          "Index_buffer_runs::rebuild_ib_ Failed to create Index Buffer", component);
  } else if (index_buffer_->count() < count) {
    if (!index_buffer_->resize(device, count))
      throw Common::Internal_error_exception("Failed to resize Index Buffer", component);
  }
  if (count > 0)
    index_buffer_->set_data(device, index_data_.data(), 0, count * static_cast<int>(sizeof(T)),
                            true, true);
}

template <typename T>
std::shared_ptr<Sequence> Index_buffer_runs<T>::reference_sequence(int run) const
{
  if (run < 0 || run >= run_count())
    return nullptr;
  return m_reference_sequences[static_cast<std::size_t>(run)];
}

template <typename T>
void Index_buffer_runs<T>::clear()
{
  m_reference_sequences.clear();
  m_ib_start_indices.clear();
  m_ib_counts.clear();
  // The device's index buffer is kept, so the next build can refill it instead of creating
  // another.
  index_data_.clear();
  this->m_valid = true;
}

template <typename T>
void Index_buffer_runs<T>::begin_draw(const std::shared_ptr<HAL::Device>& device)
{
  if (index_buffer_)
    index_buffer_->bind(device);
}

template <typename T>
void Index_buffer_runs<T>::draw_run(const std::shared_ptr<HAL::Device>& device, int run,
                                    int vertex_count)
{
  if (run < 0 || run >= run_count())
    return;
  const auto i = static_cast<std::size_t>(run);
  if (m_ib_counts[i] == 0)
    return;
  // Start and count are in indices, not bytes. The index buffer must already be bound by
  // begin_draw, as nothing is bound here.
  device->draw_elements(
      Graphics_abstraction::triangle_list,
      sizeof(T) == 2 ? Graphics_abstraction::uint16 : Graphics_abstraction::uint32, nullptr, 0,
      static_cast<unsigned>(vertex_count), static_cast<unsigned>(m_ib_start_indices[i]),
      static_cast<unsigned>(m_ib_counts[i]));
}

template <typename T>
void Index_buffer_runs<T>::end_draw(const std::shared_ptr<HAL::Device>& device)
{
  if (index_buffer_)
    index_buffer_->unbind(device);
}

template <typename T>
void Index_buffer_runs<T>::release_renderer_resources()
{
  // Without its index buffer the recorded runs cannot be drawn, so they are invalidated to force a
  // rebuild, which creates a new one.
  this->invalidate();
  index_buffer_.reset();
}

template <typename T>
void Index_buffer_runs<T>::abandon_renderer_resources()
{
  this->invalidate();
  // The buffer must be told to abandon its resources before the pointer is dropped.
  if (index_buffer_)
    index_buffer_->abandon();
  index_buffer_.reset();
}

template <typename T>
void Index_buffer_runs<T>::on_sequence_vertices_changed(const Sequence* sequence,
                                                        std::uint32_t flags)
{
  // Index values are copied into this list, so a change of indices makes it stale even when the
  // counts stay the same.
  constexpr std::uint32_t changes =
      vf_vertex_count_changed | vf_index_count_changed | vf_indices_changed;
  if ((sequence == nullptr || sequence->visible()) && (flags & changes) != 0)
    this->invalidate();
}

template <typename T>
void Index_buffer_runs<T>::on_sequence_properties_changed(const Sequence* sequence,
                                                          std::uint32_t flags)
{
  // A point sequence drawn alone may change its sampling without breaking
  // its run.
  if (sequence != nullptr && flags == pc_nearest_optimizable && has_dedicated_run(sequence))
    return;
  this->invalidate();
}

template <typename T>
bool Index_buffer_runs<T>::has_dedicated_run(const Sequence* sequence) const
{
  // Only reference sequences are compared, so a sequence appended to another's run gives false.
  // For a reference with 6 indices, a run count of 6 means it is alone, while 18 means others
  // share its run.
  for (std::size_t i = 0; i < m_reference_sequences.size(); ++i)
    if (m_reference_sequences[i].get() == sequence)
      return m_ib_counts[i] == sequence->vertices().index_count();
  return false;
}

// The template bodies are in this source file, so the two index widths are instantiated here for
// other source files to link against.
template class Index_buffer_runs<std::uint16_t>;
template class Index_buffer_runs<std::uint32_t>;

} // namespace Map_renderer
} // namespace Wexo_ostrel
