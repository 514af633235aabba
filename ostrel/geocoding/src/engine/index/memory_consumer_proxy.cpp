// Memory_consumer_proxy: the child's figures, plus the proxy's own memory.
#include "engine/index/memory_manager.h"

namespace Wexo_ostrel {
namespace Geocoding {

// Lets a wrapper pass for a single Memory_consumer by handing each request to its child, with only
// the unadjustable figure adding memory of the proxy's own. The child is asked for anew on every
// call, so a subclass may supply it late or replace it. Without a child the cache figures and the
// limit returned are 0, which the manager reads as a consumer without a cache.
std::uint32_t Memory_consumer_proxy::mc_get_unajustable_mem()
{
  Memory_consumer* child = _mc_get_child_consumer();
  return _mc_get_own_consumption() + (child ? child->mc_get_unajustable_mem() : 0);
}

std::uint32_t Memory_consumer_proxy::mc_get_adjustable_mem_max()
{
  Memory_consumer* child = _mc_get_child_consumer();
  return child ? child->mc_get_adjustable_mem_max() : 0;
}

std::uint32_t Memory_consumer_proxy::mc_get_adjustable_mem_used()
{
  Memory_consumer* child = _mc_get_child_consumer();
  return child ? child->mc_get_adjustable_mem_used() : 0;
}

std::uint32_t Memory_consumer_proxy::mc_get_adjustable_mem_limit()
{
  Memory_consumer* child = _mc_get_child_consumer();
  return child ? child->mc_get_adjustable_mem_limit() : 0;
}

std::uint32_t Memory_consumer_proxy::mc_set_adjustable_mem_limit(std::uint32_t limit)
{
  Memory_consumer* child = _mc_get_child_consumer();
  return child ? child->mc_set_adjustable_mem_limit(limit) : 0;
}

void Memory_consumer_proxy::mc_set_memory_manager(std::uint32_t index, Memory_manager* manager)
{
  if (Memory_consumer* child = _mc_get_child_consumer())
    child->mc_set_memory_manager(index, manager);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
