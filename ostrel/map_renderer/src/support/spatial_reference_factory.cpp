// Serialised creation of spatial references, by the geometry engine unless
// a source stands in. The source is swapped only under the same mutex, so a
// creation never sees it change half-way.
#include "map_renderer/spatial_reference_factory.h"

#include <mutex>
#include <string>

#include "map_renderer/geometry_spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

Common::Mutex Spatial_reference_factory::m_mutex;

namespace {

std::shared_ptr<Spatial_reference_source>& installed_source()
{
  static std::shared_ptr<Spatial_reference_source> source;
  return source;
}

} // namespace

std::shared_ptr<Spatial_reference> Spatial_reference_factory::create(int wkid)
{
  if (wkid < 0)
    return nullptr;
  std::lock_guard<Common::Mutex> lock(m_mutex);
  if (Spatial_reference_source* source = installed_source().get())
    return source->create(wkid);
  return as_map_spatial_reference(Geometry::Spatial_reference::create(wkid));
}

std::shared_ptr<Spatial_reference> Spatial_reference_factory::create(const char* text)
{
  if (!text)
    return nullptr;
  std::lock_guard<Common::Mutex> lock(m_mutex);
  if (Spatial_reference_source* source = installed_source().get())
    return source->create(std::string(text));
  return as_map_spatial_reference(Geometry::Spatial_reference::create(std::string(text)));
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

} // namespace Map_renderer
} // namespace Wexo_ostrel
