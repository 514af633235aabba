// The GPU graphics layer's sequence work: which graphic needs which
// rebuild, merged so that each graphic is queued once with the strongest
// work asked for; one task at a time working through the queue in batches
// of at most 20 ms of wall-clock time; and the changes that rebuild many
// graphics at once (renderer, selection symbol, anchor mode, late pictures,
// scale and wrap-around).
#include "map_renderer/graphics_layer.h"

#include <algorithm>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/clock.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Lock = std::lock_guard<std::mutex>;
constexpr double batch_seconds = 0.020;

void log_task_exception(const Common::Exception& e)
{
  Platform::log_print(
      Platform::log_error, "Ostrel",
      "Exception thrown in Graphics_layer::sequence_update_task_() - \"%s\" @ \"%s\"", e.what(),
      e.message());
}

void log_task_exception(const std::exception& e)
{
  Platform::log_print(Platform::log_error, "Ostrel",
                      "Exception thrown in Graphics_layer::sequence_update_task_() - \"%s\"",
                      e.what());
}

} // namespace

void Graphics_layer::create_or_replace_sequences_for_graphic_async_(
    const std::shared_ptr<Graphic>& graphic, Sequence_update_type type)
{
  if (!m_buffer)
    return;
  if (!m_async_sequence_updates) {
    create_or_update_sequences_for_graphic_(graphic, create_or_replace);
    redraw_();
    return;
  }
  // Queued once, with the strongest work asked for since.
  const auto entry = m_sequence_updates.try_emplace(graphic->id(), type);
  if (entry.second)
    m_sequence_update_queue.push_back(graphic);
  else if (type == create_or_replace)
    entry.first->second = create_or_replace;
  if (!m_sequence_task_active && !m_sequence_updates_held)
    start_sequence_update_task_();
}

void Graphics_layer::start_sequence_update_task_()
{
  // The task keeps the layer alive while it runs, not afterwards: the
  // layer holds its last task, which must not hold the layer back.
  std::weak_ptr<Graphics_layer> weak = self_();
  m_sequence_task_active = true;
  m_sequence_task_started = false;
  m_sequence_update_task =
      pplx::create_task([weak, binding = m_bindings, serial = ++m_sequence_tasks] {
        if (auto self = weak.lock())
          self->sequence_update_task_(binding, serial);
      });
}

std::unique_lock<std::mutex> Graphics_layer::stop_sequence_updates_(Queued_updates queued)
{
  const bool on_task = m_sequence_task_thread.load() == std::this_thread::get_id();
  // With a single worker (a one-processor machine) a task not started yet
  // may be queued behind the engine task that runs this.
  const bool on_engine_task = Common::pplx_extensions::on_engine_task();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    // With the queue empty, or held, the running task starts no successor;
    // one it started before it saw that is waited for in turn.
    if (queued == Queued_updates::held)
      m_sequence_updates_held = true;
    else
      clear_pending_sequence_updates_();
    // An unbind deferred to the update task's release of its binding runs
    // on that task, which must not wait for itself.
    if (on_task)
      return lock;
    // A task that has not started would only build for what the caller
    // throws away or holds: it is dropped, and finds itself so when it runs.
    if (m_sequence_task_active && !m_sequence_task_started)
      m_sequence_task_active = false;
    // Only a started task is sure to end without this thread's help.
    // Elsewhere a dropped one is waited for too, so that none is left
    // queued when the map lets the task schedulers go.
    if (on_engine_task && !m_sequence_task_active)
      return lock;
    const pplx::task<void> running = m_sequence_update_task;
    lock.unlock();
    running.wait();
    lock.lock();
    if (m_sequence_update_task == running)
      return lock;
  }
}

void Graphics_layer::resume_sequence_updates_()
{
  Lock lock(m_mutex);
  m_sequence_updates_held = false;
  // What the pause held, a dropped task's work among it, is built now: the
  // layer would otherwise show it stale until its next change.
  if (m_buffer && !m_sequence_update_queue.empty() && !m_sequence_task_active)
    start_sequence_update_task_();
}

void Graphics_layer::sequence_update_task_(std::uint64_t binding, std::uint64_t serial)
{
  {
    Lock lock(m_mutex);
    if (!m_sequence_task_active || serial != m_sequence_tasks)
      return;
    m_sequence_task_started = true;
  }
  m_sequence_task_thread = std::this_thread::get_id();
  try {
    const bool bound = sequence_update_batch_();
    m_sequence_task_thread = std::thread::id();
    Lock lock(m_mutex);
    // Without a map nothing can be built: the chain ends here, and the next
    // binding queues every graphic again and starts a new task. Going on
    // would spin until the layer went, and a task scheduled while the
    // process tears its schedulers down is lost with its memory. A binding
    // made between this task's look at the map and now found the task
    // active and started none: its queue is this task's to hand on.
    if (m_sequence_update_queue.empty() || m_sequence_updates_held ||
        (!bound && binding == m_bindings))
      m_sequence_task_active = false;
    else
      start_sequence_update_task_();
  } catch (const Common::Exception& e) {
    m_sequence_task_thread = std::thread::id();
    log_task_exception(e);
    Lock lock(m_mutex);
    m_sequence_task_active = false;
  } catch (const std::exception& e) {
    m_sequence_task_thread = std::thread::id();
    log_task_exception(e);
    Lock lock(m_mutex);
    m_sequence_task_active = false;
  }
}

bool Graphics_layer::sequence_update_batch_()
{
  Layer_2D::Map_binding_locker binding(shared_from_this());
  if (!binding.map())
    return false;
  Lock lock(m_mutex);
  const auto clock = Clock::current();
  const double start = clock->now_seconds();
  // Reading the clock costs about as much as building a point, so cheap
  // graphics are built a few at a time between readings: never more than
  // would take half of what is left of the batch at the pace so far.
  std::size_t built = 0;
  std::size_t next_reading = 0;
  expect_sequence_builds_(m_sequence_update_queue.size());
  while (!m_sequence_update_queue.empty()) {
    if (built == next_reading) {
      const double elapsed = clock->now_seconds() - start;
      if (elapsed >= batch_seconds)
        break;
      std::size_t stride = 1;
      if (built > 0 && elapsed > 0)
        stride = std::size_t(
            std::clamp((batch_seconds - elapsed) / (elapsed / double(built)) / 2, 1.0, 16.0));
      else if (built > 0)
        stride = 16;
      next_reading = built + stride;
    }
    ++built;
    const std::shared_ptr<Graphic>& g = m_sequence_update_queue.front();
    auto entry = m_sequence_updates.find(g->id());
    const Sequence_update_type type = entry == m_sequence_updates.end() ? none : entry->second;
    // A graphic whose symbol cannot be made (a renderer refusing one of its
    // attribute values) is left undrawn: left at the front of the queue it
    // would fail every later batch, and no graphic behind it would be
    // drawn again. One drawn before drops what it drew, as it would for no
    // symbol: the old symbol is not what its values now choose.
    try {
      create_or_update_sequences_for_graphic_(g, type);
    } catch (const Common::Exception& e) {
      log_task_exception(e);
      Graphic_2D::Access::delete_sequences(g);
    } catch (const std::exception& e) {
      log_task_exception(e);
      Graphic_2D::Access::delete_sequences(g);
    }
    if (entry != m_sequence_updates.end())
      m_sequence_updates.erase(entry);
    m_sequence_update_queue.pop_front();
    redraw_();
    if (m_buffer && m_buffer->index_overflow()) {
      clear_pending_sequence_updates_();
      Platform::log_print(Platform::log_error, "Ostrel",
                          "Graphics_layer::sequence_update_batch_(), overflow!");
      break;
    }
  }
  return true;
}

void Graphics_layer::create_or_update_sequences_for_graphic_(
    const std::shared_ptr<Graphic>& graphic, Sequence_update_type type)
{
  if (!m_buffer)
    return;
  const float rotation = m_renderer ? m_renderer->evaluate_rotation_expression(graphic) : 0.0f;
  // Used where it is held when it can be, under the mutex that keeps it:
  // a copy costs two atomic counts a graphic.
  std::shared_ptr<Symbol> queried;
  const std::shared_ptr<Symbol>* held = held_symbol_for_graphic_(*graphic);
  if (!held) {
    queried = query_symbol_for_graphic_(graphic);
    held = &queried;
  }
  const std::shared_ptr<Symbol>& symbol = *held;
  // A texture font symbol's full build comes first: the symbol keeps the
  // box of the text it has just laid out, and its extent is then not
  // measured again. The build changes nothing else the extent reads.
  const bool built_first = type == create_or_replace && symbol &&
                           symbol->kind() == std::int32_t(Symbol_type::texture_font);
  if (symbol && !built_first)
    m_symbol_extent.merge(symbol->get_inflate_envelope());
  graphic->set_text_visible(m_text_visible);
  const double world_width = m_wrap_around ? m_world_width : -1.0;
  if (type == create_or_replace) {
    if (!m_sequence_factory)
      m_sequence_factory = m_buffer->create_sequence_factory(Sequence_factory_mode::all,
                                                             world_width, m_units_per_pixel);
    ++m_build_counts.full;
    // The build logs and swallows its own failures: the extent is merged
    // whether or not it made sequences.
    Graphic_2D::Access::create_or_update_sequences(graphic, m_sequence_factory, symbol, rotation,
                                                   transformation_anchor_(symbol));
    if (built_first)
      m_symbol_extent.merge(symbol->get_inflate_envelope());
  } else if (type == refresh_scale_dependent) {
    if (!m_scale_dependent_sequence_factory)
      m_scale_dependent_sequence_factory = m_buffer->create_sequence_factory(
          Sequence_factory_mode::lines_only, world_width, m_units_per_pixel);
    ++m_build_counts.scale_dependent;
    Graphic_2D::Access::refresh_scale_dependent_sequences(
        graphic, m_scale_dependent_sequence_factory, symbol, rotation,
        transformation_anchor_(symbol));
  }
}

// Only pictures (alone or in a composite) have resources to fetch.
bool Graphics_layer::has_resources_to_bind_(const Symbol& symbol)
{
  const std::int32_t kind = symbol.kind();
  return kind == std::int32_t(Symbol_type::picture_marker) ||
         kind == std::int32_t(Symbol_type::picture_fill) || (kind & Symbol::composite_bit) != 0;
}

const std::shared_ptr<Symbol>*
Graphics_layer::held_symbol_for_graphic_(const Graphic& graphic) const
{
  const std::shared_ptr<Symbol>* symbol;
  if (graphic.selected() && m_selection_symbol)
    symbol = &m_selection_symbol;
  else if (graphic.symbol())
    symbol = &graphic.symbol();
  else
    return nullptr;
  return has_resources_to_bind_(**symbol) ? nullptr : symbol;
}

std::shared_ptr<Symbol>
Graphics_layer::query_symbol_for_graphic_(const std::shared_ptr<Graphic>& graphic) const
{
  std::shared_ptr<Symbol> symbol;
  if (graphic->selected() && m_selection_symbol)
    symbol = m_selection_symbol;
  else if (graphic->symbol())
    symbol = graphic->symbol();
  else if (m_renderer)
    symbol = m_renderer->query_symbol(graphic);
  if (!symbol)
    return nullptr;
  // The map only, not a binding lock: releasing the last lock here could
  // run a deferred unbind, which needs the layer mutex the caller holds.
  if (!m_buffer || !has_resources_to_bind_(*symbol))
    return symbol;
  auto self = std::const_pointer_cast<Graphics_layer>(self_());
  if (auto map = self->map())
    if (auto pipeline = map->vector_pipeline())
      pipeline->bind_symbol_resources(symbol, std::static_pointer_cast<Symbol_resource_bind>(self));
  return symbol;
}

void Graphics_layer::expect_sequence_builds_(std::size_t graphics)
{
  // A batch stops after batch_seconds, whatever waits: room for more
  // than one batch builds (a round of labels, tens of thousands of points)
  // would stay reserved for the buffer's life, and past it the pending
  // list grows as it did.
  constexpr std::size_t most_expected = std::size_t{1} << 14;
  if (m_buffer && graphics > 1)
    m_buffer->reserve_additions(std::min(graphics, most_expected));
}

void Graphics_layer::clear_pending_sequence_updates_()
{
  m_sequence_updates.clear();
  m_sequence_update_queue.clear();
}

void Graphics_layer::clear_pending_sequence_updates_(const std::shared_ptr<Graphic>& graphic)
{
  if (m_sequence_updates.erase(graphic->id()) == 0)
    return;
  auto it = std::find(m_sequence_update_queue.begin(), m_sequence_update_queue.end(), graphic);
  if (it != m_sequence_update_queue.end())
    m_sequence_update_queue.erase(it);
}

void Graphics_layer::create_or_replace_all_graphic_sequences_()
{
  clear_pending_sequence_updates_();
  for (auto& entry : m_graphics)
    create_or_replace_sequences_for_graphic_async_(entry.second, create_or_replace);
}

void Graphics_layer::refresh_all_scale_dependent_graphic_sequences_()
{
  for (auto& entry : m_graphics)
    if (entry.second->has_scale_dependent_sequences())
      create_or_replace_sequences_for_graphic_async_(entry.second, refresh_scale_dependent);
}

void Graphics_layer::convert_line_sequences_to_map_coordinates_()
{
  for (auto& entry : m_graphics) {
    const auto& g = entry.second;
    if (g->has_scale_dependent_sequences() && g->geometry() &&
        !(g->geometry()->get_geometry_type() & Geometry::Geometry::enum_point_bit))
      Graphic_2D::Access::convert_line_sequences_to_map_coordinates(g, m_units_per_pixel);
  }
}

void Graphics_layer::replace_placeholder_sequences_(const Common::Fixed_128& glyph_id)
{
  for (auto& entry : m_graphics)
    if (Graphic_2D::Access::has_placeholder_sequence_for(entry.second, glyph_id))
      create_or_replace_sequences_for_graphic_async_(entry.second, create_or_replace);
}

void Graphics_layer::set_renderer(const std::shared_ptr<Renderer>& renderer)
{
  Lock lock(m_mutex);
  std::shared_ptr<Layer> as_layer = self_();
  if (m_renderer)
    m_renderer->on_unbind_from_layer(as_layer);
  m_renderer = renderer;
  if (m_renderer)
    m_renderer->on_bind_to_layer(as_layer);
  create_or_replace_all_graphic_sequences_();
  redraw_();
}

std::shared_ptr<Renderer> Graphics_layer::renderer() const
{
  Lock lock(m_mutex);
  return m_renderer;
}

bool Graphics_layer::has_renderer() const
{
  Lock lock(m_mutex);
  return m_renderer != nullptr;
}

std::shared_ptr<Symbol> Graphics_layer::selection_symbol() const
{
  Lock lock(m_mutex);
  return m_selection_symbol;
}

void Graphics_layer::set_selection_symbol(const std::shared_ptr<Symbol>& symbol)
{
  Layer_2D::Map_binding_locker binding(shared_from_this());
  Lock lock(m_mutex);
  m_selection_symbol = symbol;
  if (!binding.map() || m_graphics.empty())
    return;
  for (auto& entry : m_graphics) {
    set_entry_selection_mode_(*entry.second);
    if (entry.second->selected())
      create_or_replace_sequences_for_graphic_async_(entry.second, create_or_replace);
  }
}

void Graphics_layer::set_marker_anchor_mode(Marker_transformation_anchor mode)
{
  Lock lock(m_mutex);
  if (mode == m_marker_anchor_mode)
    return;
  m_marker_anchor_mode = mode;
  create_or_replace_all_graphic_sequences_();
}

Graphics_layer::Marker_transformation_anchor Graphics_layer::marker_anchor_mode() const
{
  Lock lock(m_mutex);
  return m_marker_anchor_mode;
}

void Graphics_layer::regenerate_graphics()
{
  Lock lock(m_mutex);
  create_or_replace_all_graphic_sequences_();
}

void Graphics_layer::bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                                    const std::shared_ptr<HAL::Image_ARGB_32>&)
{
  // The pipeline may call this while it binds a symbol for this layer,
  // with the layer mutex held: the rebuild goes to a task of its own.
  const Common::Fixed_128 glyph_id = Sequence_factory::glyph_id(symbol_image.get());
  std::weak_ptr<Graphics_layer> weak = self_();
  pplx::create_task([weak, glyph_id] {
    if (auto self = weak.lock()) {
      Lock lock(self->m_mutex);
      self->replace_placeholder_sequences_(glyph_id);
    }
  });
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
