// The memory budget's one implementation. Consumers are kept in
// registration order (a consumer's index is its position) and shared: a
// registered consumer lives as long as the manager keeps it.
//
// A pass runs on every 10000th valid lookup. It first takes back limits
// that are not used when more is committed than the budget, then either
// grows the full caches that miss (when memory is free) or moves memory
// from consumers with a hit ratio of 5 or more to the needier ones.
//
// Threading: see memory_manager.h; nothing here locks.
#pragma once

#include "engine/index/memory_manager.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Memory_manager_impl : public Memory_manager {
public:
  static constexpr std::uint32_t default_memory_size = 1073741824; // 1 GiB
  static constexpr std::uint32_t minimum_free_memory = 20971520;   // 20 MiB
  static constexpr std::uint32_t requests_per_pass = 10000;

  ~Memory_manager_impl() override;

  void cache_hit(std::uint32_t consumer_index, bool hit) override;
  void add_memory_consumer(const std::string& name,
                           std::shared_ptr<Memory_consumer> consumer) override;
  void set_memory_size(std::uint32_t size) override;
  // Sums are taken in 64 bits and saturate at 0xFFFFFFFF, so a budget of
  // four gigabytes or more reads as full rather than wrapping to little.
  void get_memory_info(std::uint32_t* allowed, std::uint32_t* allocated, std::uint32_t* size,
                       std::uint32_t* unadjustable) override;

  // Unbinds every consumer, then releases them.
  void clear();
  // A diagnostic table of every consumer's figures (standard output when no
  // stream is given); nothing calls it on its own.
  void log_memory_consumption();
  void log_memory_consumption(std::ostream& out);
  void do_memory_management();

  std::uint32_t memory_size() const { return memory_size_; }
  std::int64_t free_memory() const { return free_memory_; }
  std::size_t consumer_count() const { return consumers_.size(); }

  struct Consumer_info {
    std::string name;
    std::shared_ptr<Memory_consumer> consumer;
    std::uint32_t hits = 0;
    std::uint32_t misses = 0;
    std::uint32_t hits_at_last_management = 0;
    std::uint32_t misses_at_last_management = 0;
  };
  const Consumer_info& consumer_info(std::size_t index) const { return consumers_[index]; }
  const std::vector<double>& hit_ratios() const { return hit_ratios_; }

private:
  void grow_(std::int64_t active);
  void redistribute_();

  std::vector<Consumer_info> consumers_;
  std::vector<double> hit_ratios_;
  std::uint32_t requests_ = 0;
  std::int64_t free_memory_ = 0;
  std::uint32_t memory_size_ = default_memory_size;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
