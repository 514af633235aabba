// Memory_manager_impl: registration, the size, the management pass and the
// diagnostic table.
#include "engine/index/memory_manager_impl.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Divides one byte budget among the registered consumers and shifts it as their hit and miss
// counts come in. set_memory_size() deals out limits in proportion to what each cache could use;
// after that, cache_hit() drives do_memory_management(), which works out free_memory_ afresh and
// hands over to grow_() or redistribute_(). Both charge free_memory_ with the limit a consumer
// returns, not the one asked for, since a consumer may settle on another. The counts are copied at
// the end of a pass, so the next one can judge recent lookups alone.
constexpr std::uint32_t one_mib = 1048576;
// Stands in for the ratio of a consumer without recent misses or with too few lookups to judge. It
// lies far above needy_below, so such a consumer can be made to give memory but is not given any.
constexpr double well_served = 1e100;
constexpr double needy_below = 5.0;

std::uint32_t saturate(std::uint64_t amount)
{
  return amount > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(amount);
}

// A limit of used + more, which must not wrap round to a small limit.
std::uint32_t raised(std::uint32_t used, std::int64_t more)
{
  return saturate(static_cast<std::uint64_t>(used) + static_cast<std::uint64_t>(more));
}

} // namespace

Memory_manager_impl::~Memory_manager_impl()
{
  // Consumers are shared and may outlive the manager; unbinding them keeps them from reporting to
  // a destroyed object.
  clear();
}

void Memory_manager_impl::cache_hit(std::uint32_t consumer_index, bool hit)
{
  if (consumer_index >= consumers_.size())
    return;
  Consumer_info& info = consumers_[consumer_index];
  if (hit)
    ++info.hits;
  else
    ++info.misses;
  // The pass runs inside the reporting consumer's own lookup, so that consumer may have its limit
  // changed before this call returns.
  if (++requests_ % requests_per_pass == 0)
    do_memory_management();
}

void Memory_manager_impl::add_memory_consumer(const std::string& name,
                                              std::shared_ptr<Memory_consumer> consumer)
{
  // The index is the size before the push, which is the position the entry then takes.
  // Registration sets no limit; the consumer keeps its own until the size changes or a pass alters
  // it.
  consumer->mc_set_memory_manager(static_cast<std::uint32_t>(consumers_.size()), this);
  Consumer_info info;
  info.name = name;
  info.consumer = std::move(consumer);
  consumers_.push_back(std::move(info));
}

void Memory_manager_impl::set_memory_size(std::uint32_t size)
{
  if (size == memory_size_)
    return;
  if (consumers_.empty()) {
    memory_size_ = std::max(size, minimum_free_memory);
    free_memory_ = memory_size_;
    return;
  }
  std::uint64_t unadjustable = 0;
  std::uint64_t maximum = 0;
  for (const Consumer_info& info : consumers_) {
    unadjustable += info.consumer->mc_get_unajustable_mem();
    maximum += info.consumer->mc_get_adjustable_mem_max();
  }
  // The size is raised when the fixed memory would leave less than 20 MiB: asking for 100 MiB with
  // 90 MiB unadjustable gives 110 MiB.
  memory_size_ = std::max<std::uint32_t>(size, saturate(unadjustable + minimum_free_memory));
  free_memory_ = static_cast<std::int64_t>(memory_size_) - static_cast<std::int64_t>(unadjustable);
  if (maximum == 0)
    return;
  // A fifth of the free memory is held back. With 20 MiB free the budget is 16 MiB, and caches
  // that could use 24 and 8 MiB get limits of 12 and 4 MiB.
  double budget_value = static_cast<double>(free_memory_) * 0.8;
  auto budget = static_cast<std::uint32_t>(std::max(budget_value, 0.0));
  double ratio = static_cast<double>(budget) / static_cast<double>(maximum);
  for (const Consumer_info& info : consumers_) {
    auto limit = static_cast<std::uint32_t>(
        static_cast<double>(info.consumer->mc_get_adjustable_mem_max()) * ratio);
    if (limit == 0)
      continue; // keeps what it had
    free_memory_ -= info.consumer->mc_set_adjustable_mem_limit(limit);
  }
}

void Memory_manager_impl::get_memory_info(std::uint32_t* allowed, std::uint32_t* allocated,
                                          std::uint32_t* size, std::uint32_t* unadjustable)
{
  std::uint64_t sums[4] = {0, 0, 0, 0};
  for (const Consumer_info& info : consumers_) {
    std::uint64_t u = info.consumer->mc_get_unajustable_mem();
    sums[0] += u + info.consumer->mc_get_adjustable_mem_limit();
    sums[1] += u + info.consumer->mc_get_adjustable_mem_used();
    sums[2] += u + info.consumer->mc_get_adjustable_mem_max();
    sums[3] += u;
  }
  std::uint32_t* outputs[4] = {allowed, allocated, size, unadjustable};
  // A caller may pass null for a figure it does not want.
  for (int k = 0; k < 4; ++k)
    if (outputs[k])
      *outputs[k] = saturate(sums[k]);
}

void Memory_manager_impl::clear()
{
  // Unbound before release, because other owners may keep a consumer in use.
  for (Consumer_info& info : consumers_)
    info.consumer->mc_set_memory_manager(0, nullptr);
  consumers_.clear();
}

void Memory_manager_impl::do_memory_management()
{
  std::int64_t committed = 0;
  std::int64_t active = 0;
  for (const Consumer_info& info : consumers_) {
    Memory_consumer& c = *info.consumer;
    committed += c.mc_get_unajustable_mem();
    if (c.mc_get_adjustable_mem_max() != 0) {
      // Limits count in full, used or not, since a cache may fill up to its limit without asking
      // again.
      committed += c.mc_get_adjustable_mem_limit();
      ++active;
    }
  }
  free_memory_ = static_cast<std::int64_t>(memory_size_) - committed;
  if (free_memory_ <= 0) {
    // Take back what is promised but not used.
    for (const Consumer_info& info : consumers_) {
      Memory_consumer& c = *info.consumer;
      if (c.mc_get_adjustable_mem_max() == 0)
        continue;
      std::uint32_t used = c.mc_get_adjustable_mem_used();
      std::uint32_t limit = c.mc_get_adjustable_mem_limit();
      // With 100 MiB in all and 110 MiB committed, free memory is -10 MiB; a cache using 30 of its
      // 50 MiB gives back 20, which leaves 10 MiB free and lets the pass grow caches after all.
      if (used < limit)
        free_memory_ += static_cast<std::int64_t>(limit) - c.mc_set_adjustable_mem_limit(used);
    }
  }
  if (free_memory_ > 0)
    grow_(active);
  else
    redistribute_();
  // Has to follow redistribute_(), which subtracts the earlier copies. Growing passes take copies
  // too, so the differences span one pass only.
  for (Consumer_info& info : consumers_) {
    info.hits_at_last_management = info.hits;
    info.misses_at_last_management = info.misses;
  }
}

void Memory_manager_impl::grow_(std::int64_t active)
{
  if (active == 0)
    return;
  // Half the free memory is shared out, at least 1 MiB each: 80 MiB free and 4 caches give 10 MiB
  // apiece. The minimum can overdraw the free memory, so the loop checks it before every consumer.
  std::int64_t share = std::max<std::int64_t>(free_memory_ / (2 * active), one_mib);
  for (const Consumer_info& info : consumers_) {
    if (free_memory_ <= 0)
      break;
    Memory_consumer& c = *info.consumer;
    std::uint32_t used = c.mc_get_adjustable_mem_used();
    // Only a full cache below its maximum gains from a higher limit. The misses here are counted
    // since registration, not since the last pass.
    if (info.misses != 0 && used >= c.mc_get_adjustable_mem_limit() &&
        used < c.mc_get_adjustable_mem_max())
      free_memory_ +=
          static_cast<std::int64_t>(used) - c.mc_set_adjustable_mem_limit(raised(used, share));
  }
}

void Memory_manager_impl::redistribute_()
{
  std::size_t n = consumers_.size();
  hit_ratios_.resize(n, 0.0);
  if (n == 0)
    return;
  std::int64_t needy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Consumer_info& info = consumers_[i];
    // Unsigned subtraction stays right when a counter wraps: 5 now and 0xFFFFFFFB before make 10.
    std::uint32_t misses = info.misses - info.misses_at_last_management;
    std::uint32_t hits = info.hits - info.hits_at_last_management;
    hit_ratios_[i] = well_served;
    // More than 100 lookups are needed for a verdict. 400 hits and 100 misses give 4.0, which is
    // needy; 600 and 100 give 6.0, which is not.
    if (misses != 0 && static_cast<std::uint64_t>(hits) + misses > 100)
      hit_ratios_[i] = static_cast<double>(hits) / static_cast<double>(misses);
    if (hit_ratios_[i] < needy_below)
      ++needy;
  }
  if (needy == 0)
    return;
  for (std::size_t i = 0; i < n; ++i) {
    Memory_consumer& c = *consumers_[i].consumer;
    if (c.mc_get_adjustable_mem_max() == 0 || hit_ratios_[i] < needy_below)
      continue;
    std::uint32_t used = c.mc_get_adjustable_mem_used();
    // The test also keeps used - one_mib from wrapping round to a huge limit.
    if (used > one_mib)
      free_memory_ +=
          static_cast<std::int64_t>(used) - c.mc_set_adjustable_mem_limit(used - one_mib);
  }
  // What the donors gave first covers any shortfall. From -1 MiB, three donors bring 2 MiB, so two
  // needy consumers get 1 MiB each; if nothing is left over, no limit is raised.
  if (free_memory_ <= 0)
    return;
  auto increment =
      static_cast<std::uint32_t>(std::min<std::int64_t>(free_memory_ / needy, 0xFFFFFFFF));
  for (std::size_t i = 0; i < n; ++i) {
    if (hit_ratios_[i] >= needy_below)
      continue;
    Memory_consumer& c = *consumers_[i].consumer;
    std::uint32_t used = c.mc_get_adjustable_mem_used();
    free_memory_ +=
        static_cast<std::int64_t>(used) - c.mc_set_adjustable_mem_limit(raised(used, increment));
  }
}

void Memory_manager_impl::log_memory_consumption()
{
  log_memory_consumption(std::cout);
}

void Memory_manager_impl::log_memory_consumption(std::ostream& out)
{
  auto mib = [](std::uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
  // Precision, alignment and fixed notation stay set on the stream after the call, while a width
  // holds for one item only and is repeated below.
  out.precision(2);
  out << '\n' << "----------------- Memeory usage -----------------------" << '\n';
  out << std::left << std::fixed;
  std::uint64_t totals[4] = {0, 0, 0, 0};
  for (const Consumer_info& info : consumers_) {
    Memory_consumer& c = *info.consumer;
    std::uint32_t u = c.mc_get_unajustable_mem();
    std::uint32_t limit = c.mc_get_adjustable_mem_limit();
    std::uint32_t used = c.mc_get_adjustable_mem_used();
    std::uint32_t maximum = c.mc_get_adjustable_mem_max();
    out << std::setw(15) << "Cache Hits = " << std::setw(10) << info.hits << std::setw(15)
        << ", Cache Miss = " << std::setw(10) << info.misses << std::setw(15)
        << ", Unadj = " << std::setw(10) << mib(u) << std::setw(15)
        << ", Allowed = " << std::setw(10) << mib(limit) << std::setw(15)
        << ", Allocated = " << std::setw(10) << mib(used) << std::setw(15)
        << ", Size = " << std::setw(10) << mib(maximum) << ", " << info.name << '\n';
    totals[0] += static_cast<std::uint64_t>(u) + limit;
    totals[1] += static_cast<std::uint64_t>(u) + used;
    totals[2] += static_cast<std::uint64_t>(u) + maximum;
    totals[3] += u;
  }
  // Totals are cut to whole MiB, so 1.9 MiB shows as 1 though the rows show two decimals.
  auto whole = [](std::uint64_t bytes) { return bytes >> 20; };
  out << "Total allowed = " << whole(totals[0]) << ", Total allocated = " << whole(totals[1])
      << ", Total size = " << whole(totals[2]) << ", Total unadjustable = " << whole(totals[3])
      << '\n'
      << '\n';
}

} // namespace Geocoding
} // namespace Wexo_ostrel
