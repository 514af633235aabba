// The shared memory budget of a locator's index. Every index object that
// caches decoded blocks is a Memory_consumer: it reports what it must keep
// (unadjustable memory), what its cache could use at most and uses now, and
// keeps its cache below a limit the manager sets. It reports each cache
// lookup as a hit or a miss, and every 10000 lookups the manager moves
// cache memory from consumers that do well to those that miss most.
//
// Amounts are bytes in unsigned 32-bit integers.
//
// Threading: nothing locks. All calls on one manager, and the cache_hit
// calls consumers make from inside their lookups, come from one thread at
// a time (the locator serialises its requests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Memory_manager;

class Memory_consumer {
public:
  virtual ~Memory_consumer() = default;
  virtual std::uint32_t mc_get_unajustable_mem() = 0;
  // 0 for a consumer without a cache.
  virtual std::uint32_t mc_get_adjustable_mem_max() = 0;
  virtual std::uint32_t mc_get_adjustable_mem_used() = 0;
  virtual std::uint32_t mc_get_adjustable_mem_limit() = 0;
  // Adopts the limit, gives memory back until within it (or nothing more
  // can go) and returns the limit now in force.
  virtual std::uint32_t mc_set_adjustable_mem_limit(std::uint32_t limit) = 0;
  // Where lookups are reported from now on; null stops the reports.
  virtual void mc_set_memory_manager(std::uint32_t index, Memory_manager* manager) = 0;
};

// A consumer that wraps at most one child and adds memory of its own.
class Memory_consumer_proxy : public Memory_consumer {
public:
  std::uint32_t mc_get_unajustable_mem() override;
  std::uint32_t mc_get_adjustable_mem_max() override;
  std::uint32_t mc_get_adjustable_mem_used() override;
  std::uint32_t mc_get_adjustable_mem_limit() override;
  std::uint32_t mc_set_adjustable_mem_limit(std::uint32_t limit) override;
  // The child reports its lookups under the proxy's index.
  void mc_set_memory_manager(std::uint32_t index, Memory_manager* manager) override;

protected:
  virtual Memory_consumer* _mc_get_child_consumer() { return nullptr; }
  virtual std::uint32_t _mc_get_own_consumption() { return 0; }
};

class Memory_manager {
public:
  virtual ~Memory_manager() = default;
  virtual void cache_hit(std::uint32_t consumer_index, bool hit) = 0;
  virtual void add_memory_consumer(const std::string& name,
                                   std::shared_ptr<Memory_consumer> consumer) = 0;
  virtual void set_memory_size(std::uint32_t size) = 0;
  virtual void get_memory_info(std::uint32_t* allowed, std::uint32_t* allocated,
                               std::uint32_t* size, std::uint32_t* unadjustable) = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
