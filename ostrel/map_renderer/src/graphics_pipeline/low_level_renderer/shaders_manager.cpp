// The sets are made in layout order and never replaced, so a visitor may
// keep the set it was given for the length of a walk.
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"

#include "graphics_pipeline/low_level_renderer/seq_shaders_area.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_line.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_point.h"

#include "common/runtime_environment.h"
#include "hal/gl_extensions.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Owns four shader sets, indexed by vertex format, and passes device events on to them. initialize
// fills the slots and must come first: until then lookups return null and the device calls find no
// set to work on. Requests to reset attributes only raise an atomic flag, which prepare consumes.
std::shared_ptr<Shaders_manager> Shaders_manager::create(Set_factory factory)
{
  return std::make_shared<Shaders_manager>(Private_key{}, std::move(factory));
}

Shaders_manager::Shaders_manager(Private_key, Set_factory factory) : factory_(std::move(factory)) {}

Shaders_manager::~Shaders_manager() = default;

bool Shaders_manager::initialize()
{
  if (initialized_)
    return true;
  m_shaders[0] = Sequence_shaders::create();
  // Slot 0 always gets the base set; the factory is asked only for 1 to 3. A null result falls
  // back to a base set.
  for (int format = 1; format < 4; ++format) {
    std::shared_ptr<Sequence_shaders> set = factory_ ? factory_(format) : layout_set_(format);
    m_shaders[format] = set ? std::move(set) : Sequence_shaders::create();
  }
  // Set last, so if a factory throws, the next call starts over.
  initialized_ = true;
  return true;
}

std::shared_ptr<Sequence_shaders> Shaders_manager::layout_set_(int format)
{
  switch (format) {
  case 1:
    return Seq_shaders_point::create();
  case 2:
    return Seq_shaders_line::create();
  case 3:
    return Seq_shaders_area::create();
  default:
    return nullptr;
  }
}

bool Shaders_manager::init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device)
{
  // The GL entry points are loaded before any set builds its programs.
  if (Common::get_graphics_API() == Common::Graphics_API::OpenGL)
    HAL::load_GL_functions();
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    // Empty slots are skipped without counting as failures, so before initialize the result is
    // true.
    if (!m_shaders[i])
      continue;
    if (!m_shaders[i]->init_graphics_hardware_resources(device)) {
      Platform::log_print(Platform::log_error, "Ostrel",
                          "m_shaders[%d]->init_graphics_hardware_resources() FAILED", i);
      all = false;
    }
  }
  return all;
}

bool Shaders_manager::release_graphics_hardware_resources(
    const std::shared_ptr<HAL::Device>& device)
{
  // Only the programs are torn down; the set objects stay in their slots, so pointers handed out
  // remain valid.
  for (const auto& set : m_shaders)
    if (set)
      set->teardown_programs(device);
  return true;
}

bool Shaders_manager::prepare(const std::shared_ptr<HAL::Device>& device)
{
  // Reads and clears the flag in one step, before the resets: a request arriving while they run
  // stays pending for the next prepare.
  if (!attributes_reset_pending_.exchange(false))
    return false;
  for (const auto& set : m_shaders)
    if (set)
      set->reset_attributes_state(device);
  return true;
}

void Shaders_manager::reset_attributes_state()
{
  attributes_reset_pending_.store(true);
}

std::shared_ptr<Sequence_shaders> Shaders_manager::get_shaders_for(int format) const
{
  if (!initialized_)
    return nullptr;
  // Checked before the array is indexed; the caller must be ready for null.
  if (format < 0 || format > 3) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Shaders_manager: no shader set for vertex format %d", format);
    return nullptr;
  }
  return m_shaders[format];
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
