// Serialised creation of spatial references. The source is swapped only
// under the same mutex, so a creation never sees it change half-way.
#include "map_renderer/spatial_reference_factory.h"

#include <mutex>
#include <string>

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

Common::Mutex Spatial_reference_factory::m_mutex;

namespace {

std::shared_ptr<Spatial_reference_source>& installed_source()
{
  static std::shared_ptr<Spatial_reference_source> source;
  return source;
}

Spatial_reference_source& source_or_throw()
{
  Spatial_reference_source* s = installed_source().get();
  if (!s)
    throw Common::Not_implemented_exception("No spatial reference source is installed.",
                                            Common::component_map_renderer);
  return *s;
}

}  // namespace

std::shared_ptr<Spatial_reference> Spatial_reference_factory::create(int wkid)
{
  if (wkid < 0)
    return nullptr;
  std::lock_guard<Common::Mutex> lock(m_mutex);
  return source_or_throw().create(wkid);
}

std::shared_ptr<Spatial_reference> Spatial_reference_factory::create(const char* text)
{
  if (!text)
    return nullptr;
  std::lock_guard<Common::Mutex> lock(m_mutex);
  return source_or_throw().create(std::string(text));
}

void Spatial_reference_factory::set_source(std::shared_ptr<Spatial_reference_source> source)
{
  std::lock_guard<Common::Mutex> lock(m_mutex);
  installed_source() = std::move(source);
}

bool Spatial_reference_factory::set_source_if_none(std::shared_ptr<Spatial_reference_source> source)
{
  std::lock_guard<Common::Mutex> lock(m_mutex);
  if (installed_source())
    return false;
  installed_source() = std::move(source);
  return true;
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
