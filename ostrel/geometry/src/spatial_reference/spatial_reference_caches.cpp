// The coordinate-system caches: all spatial references of one coordinate
// system share one value for as long as any of them lives. The maps hold weak
// pointers, so a value dies with its last spatial reference; dead entries are
// reused when their key comes back and swept once enough values have died.
// The cache mutex is never held while the engine looks up a code or parses
// text, but is held while a value is made, so no two values ever exist for
// one caching text at once.
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/geometry_exception.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/unit_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_object.h"
#include "pe/pe_text.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <strings.h>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {

// A unit of a parsed text must be a finite positive number of metres or
// radians: the precision grid divides by it, and a factor that overflows
// (UNIT["u",1e400] reads as infinity) or is 0 makes the grid NaN.
bool usable_factor(double factor)
{
  return std::isfinite(factor) && factor > 0;
}

bool usable_units(PeCoordsys* cs)
{
  switch (cs->getType()) {
  case PE_TYPE_GEOGCS:
    return usable_factor(static_cast<PeGeogcs*>(cs)->getUnit()->getUnitFactor());
  case PE_TYPE_PROJCS: {
    auto* projected = static_cast<PeProjcs*>(cs);
    return usable_factor(projected->getUnit()->getUnitFactor()) &&
           usable_factor(projected->getGeogcs()->getUnit()->getUnitFactor());
  }
  default:
    return true;
  }
}

// True when the text names the EPSG registry as the authority of a part.
bool names_registry_authority(const std::string& wkt)
{
  static const char key[] = "authority[\"epsg\"";
  const std::size_t n = sizeof key - 1;
  for (std::size_t i = 0; i + n <= wkt.size(); ++i)
    if (strncasecmp(wkt.c_str() + i, key, n) == 0)
      return true;
  return false;
}

// The text's system. A text that names its parts' authority as the EPSG
// registry calls them by the registry's names ("WGS 84 / UTM zone 33N"),
// which the engine holds as synonyms under that authority only: when the
// plain reading finds no system the engine holds, the text is read again
// under the registry's names, so that it takes the code of the same system.
PeCoordsys* read_coordinate_system(const std::string& wkt)
{
  PeCoordsys* plain = PeCoordsys::fromString(wkt.c_str());
  if ((plain && PeFactory::getCode(plain) > 0) || !names_registry_authority(wkt))
    return plain;
  PeCoordsys* registry = PeCoordsys::fromString(wkt.c_str(), "EPSG");
  if (!registry || PeFactory::getCode(registry) <= 0) {
    if (registry)
      registry->Delete();
    return plain;
  }
  if (plain)
    plain->Delete();
  return registry;
}

} // namespace

std::recursive_mutex Spatial_reference_impl::st_crisec_cache;
std::atomic<bool> Spatial_reference_impl::st_caches_initialized{false};
std::shared_ptr<Spatial_reference_impl::Weak_map_by_code<PE_coord_sys_value>>
    Spatial_reference_impl::st_WKID_to_PE;
std::shared_ptr<Spatial_reference_impl::Weak_map_by_code<PE_vertical_coord_sys_value>>
    Spatial_reference_impl::st_WKID_to_vert_PE;
std::shared_ptr<Spatial_reference_impl::Weak_map_by_text<PE_coord_sys_value>>
    Spatial_reference_impl::st_WKT_to_PE;
std::shared_ptr<Spatial_reference_impl::Weak_map_by_text<PE_vertical_coord_sys_value>>
    Spatial_reference_impl::st_WKT_to_vert_PE;

namespace {
// Deletes an engine object the factory or parser handed over.
template <class T>
struct Engine_object {
  T* object;
  explicit Engine_object(T* o) : object(o) {}
  ~Engine_object()
  {
    if (object)
      object->Delete();
  }
  Engine_object(const Engine_object&) = delete;
  Engine_object& operator=(const Engine_object&) = delete;
};

// The engine's own object for what the factory recognises by code; null when
// the object is to be cached as it is.
template <class T, class Factory>
T* factory_object_for(T* object, Factory factory)
{
  if (object->getCode() >= 1)
    return nullptr;
  const int code = PeFactory::getCode(object);
  if (code <= 0)
    return nullptr;
  T* real = factory(code);
  if (!real)
    throw_invalid_argument_exception("!peCoordSysReal");
  return real;
}

// Sweeps a class's dead entries when many of its values have died.
template <class Value, class Text_map, class Code_map>
void sweep(Text_map& by_text, Code_map& by_code)
{
  const int deaths = Value::s_destruction_count.load();
  if (deaths <= 10 || deaths <= static_cast<int>(by_text.size() / 2))
    return;
  for (auto it = by_text.begin(); it != by_text.end();)
    it = it->second.expired() ? by_text.erase(it) : std::next(it);
  for (auto it = by_code.begin(); it != by_code.end();)
    it = it->second.expired() ? by_code.erase(it) : std::next(it);
  Value::s_destruction_count.store(0);
}

// The value for an engine object under its caching text, made under the
// cache mutex when the entry is missing or dead.
template <class Value, class T, class Text_map, class Code_map>
std::shared_ptr<Value> cache_object(T* object, Text_map& by_text, Code_map& by_code)
{
  const int code = object->getCode();
  const std::string key = Projection_utils::get_WKT_for_caching(object);
  std::lock_guard<std::recursive_mutex> lock(Spatial_reference_impl::st_crisec_cache);
  auto inserted = by_text.emplace(key, std::weak_ptr<Value>());
  if (!inserted.second) {
    if (auto alive = inserted.first->second.lock())
      return alive;
    Value::s_destruction_count.fetch_sub(1);
  }
  T* clone = object->clone();
  if (!clone)
    throw std::bad_alloc();
  std::shared_ptr<Value> value;
  try {
    value = std::make_shared<Value>(clone);
  } catch (...) {
    clone->Delete();
    throw;
  }
  inserted.first->second = value;
  if (code > 0)
    by_code[code] = value;
  return value;
}

// The code cache in front of the text cache.
template <class Value, class Code_map, class Factory, class By_object>
std::shared_ptr<Value> cache_code(int code, Code_map& by_code, Factory factory, By_object by_object,
                                  const char* unknown)
{
  {
    std::lock_guard<std::recursive_mutex> lock(Spatial_reference_impl::st_crisec_cache);
    auto it = by_code.find(code);
    if (it != by_code.end()) {
      if (auto alive = it->second.lock())
        return alive;
      by_code.erase(it);
    }
  }
  auto* object = factory(code);
  if (!object)
    throw_invalid_argument_exception(unknown);
  Engine_object<typename std::remove_pointer<decltype(object)>::type> owner(object);
  std::shared_ptr<Value> value = by_object(object);
  if (value->get_latest_ID() != code) {
    std::lock_guard<std::recursive_mutex> lock(Spatial_reference_impl::st_crisec_cache);
    by_code[code] = value;
  }
  return value;
}
} // namespace

void Spatial_reference_impl::initialize_caches()
{
  if (st_caches_initialized.load(std::memory_order_acquire))
    return;
  std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
  if (st_caches_initialized.load(std::memory_order_relaxed))
    return;
  PeFactory::initialize(nullptr);
  st_WKID_to_PE = std::make_shared<Weak_map_by_code<PE_coord_sys_value>>(10);
  st_WKID_to_vert_PE = std::make_shared<Weak_map_by_code<PE_vertical_coord_sys_value>>(10);
  st_WKT_to_PE = std::make_shared<Weak_map_by_text<PE_coord_sys_value>>(10);
  st_WKT_to_vert_PE = std::make_shared<Weak_map_by_text<PE_vertical_coord_sys_value>>(10);
  Linear_unit_impl::get_meters_once_();
  st_caches_initialized.store(true, std::memory_order_release);
}

void Spatial_reference_impl::cleanup_caches_from_dead_weed_()
{
  sweep<PE_vertical_coord_sys_value>(*st_WKT_to_vert_PE, *st_WKID_to_vert_PE);
  sweep<PE_coord_sys_value>(*st_WKT_to_PE, *st_WKID_to_PE);
}

std::shared_ptr<PE_coord_sys_value> Spatial_reference_impl::cache_(int wkid)
{
  if (wkid < 1)
    throw_invalid_argument_exception("wkid <= 0");
  initialize_caches();
  return cache_code<PE_coord_sys_value>(
      wkid, *st_WKID_to_PE, [](int c) { return PeFactory::coordsys(c); },
      [](PeCoordsys* cs) { return cache_(cs); }, "unknown wkid");
}

std::shared_ptr<PE_coord_sys_value> Spatial_reference_impl::cache_(PeCoordsys* cs)
{
  if (PeCoordsys* real = factory_object_for(cs, [](int c) { return PeFactory::coordsys(c); })) {
    Engine_object<PeCoordsys> owner(real);
    return cache_(real);
  }
  initialize_caches();
  auto value = cache_object<PE_coord_sys_value>(cs, *st_WKT_to_PE, *st_WKID_to_PE);
  std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
  cleanup_caches_from_dead_weed_();
  return value;
}

std::shared_ptr<PE_coord_sys_value> Spatial_reference_impl::cache_(const std::string& wkt)
{
  if (wkt.empty())
    throw_invalid_argument_exception("wkt.size() == 0");
  PeCoordsys* parsed = read_coordinate_system(wkt);
  if (!parsed)
    throw_invalid_argument_exception("unknown wkt");
  Engine_object<PeCoordsys> owner(parsed);
  if (!usable_units(parsed))
    throw_invalid_argument_exception("unknown wkt");
  return cache_(parsed);
}

std::shared_ptr<PE_coord_sys_value> Spatial_reference_impl::cache_(const char* wkt)
{
  if (!wkt)
    throw_invalid_argument_exception("wkt == nullptr");
  return cache_(std::string(wkt));
}

std::shared_ptr<PE_vertical_coord_sys_value> Spatial_reference_impl::cache_vertical_(int vcs_wkid)
{
  if (vcs_wkid < 1)
    throw_invalid_argument_exception("vcsWkid <= 0");
  initialize_caches();
  return cache_code<PE_vertical_coord_sys_value>(
      vcs_wkid, *st_WKID_to_vert_PE, [](int c) { return PeFactory::vertcs(c); },
      [](PeVertcs* vcs) { return cache_(vcs); }, "unknown vcsWkid");
}

std::shared_ptr<PE_vertical_coord_sys_value> Spatial_reference_impl::cache_(PeVertcs* vcs)
{
  if (PeVertcs* real = factory_object_for(vcs, [](int c) { return PeFactory::vertcs(c); })) {
    Engine_object<PeVertcs> owner(real);
    return cache_(real);
  }
  initialize_caches();
  auto value =
      cache_object<PE_vertical_coord_sys_value>(vcs, *st_WKT_to_vert_PE, *st_WKID_to_vert_PE);
  std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
  cleanup_caches_from_dead_weed_();
  return value;
}

std::shared_ptr<PE_vertical_coord_sys_value>
Spatial_reference_impl::cache_vertical_can_return_nullptr_(const std::string& wkt)
{
  if (wkt.empty())
    throw_invalid_argument_exception("wkt.size() == 0");
  PeVertcs* parsed = PeVertcs::fromString(wkt.c_str());
  if (!parsed) {
    // A VERTCS element that does not read is no missing vertical system:
    // without it the text would stand for another reference.
    if (pe_wkt_holds_element(wkt.c_str(), "vertcs"))
      throw_invalid_argument_exception("unknown wkt");
    return nullptr;
  }
  Engine_object<PeVertcs> owner(parsed);
  if (!usable_factor(parsed->getUnit()->getUnitFactor()))
    throw_invalid_argument_exception("unknown wkt");
  return cache_(parsed);
}

std::shared_ptr<PE_vertical_coord_sys_value>
Spatial_reference_impl::cache_vertical_can_return_nullptr_(const char* wkt)
{
  if (!wkt)
    throw_invalid_argument_exception("wkt == nullptr");
  return cache_vertical_can_return_nullptr_(std::string(wkt));
}

} // namespace Geometry
} // namespace Wexo_ostrel
