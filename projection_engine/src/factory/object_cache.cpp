// Geographic and projected systems made by code, kept per (type, code) while
// the stack holds only built-in databases. A system from the compiled tables
// comes out alike every time it is made from the same stack, so the first
// one made is kept and later requests get an exact copy of it, which costs
// the allocations alone instead of seven lookups and the checks of every
// part. The one check whose reports a system's making can give, that of a
// projected system's parameters by its projection (warning 516 for a
// projection this build lacks), runs again on every copy, so that every
// request still sees them.
#include "coordsys/coordsys_impl.h"
#include "factory/factory_impl.h"
#include "pe/pe_projcs.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Bounds the memory (a few kilobytes a projected system): a program that
// runs through more codes than this starts over.
constexpr size_t kMaxEntries = 512;

using Kept = std::shared_ptr<const void>;

struct Cache {
  std::mutex mutex;
  pe_dbstack::Fixed_state state;  // the stack the systems were made in
  std::unordered_map<uint64_t, Kept> systems;
};

// Never destroyed: copies may still be asked for while the program exits.
Cache &cache() {
  static Cache *const c = new Cache;
  return *c;
}

uint64_t key_of(int type, int code) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(code);
}

void *copy_of(int type, const void *obj) {
  if (type == PE_TYPE_GEOGCS) return pe_impl::copy_geogcs(static_cast<const pe_geogcs_t *>(obj));
  return pe_impl::copy_projcs(static_cast<const pe_projcs_t *>(obj));
}

// Systems made from the stack but answered from elsewhere do not belong.
void follow(Cache &c, const pe_dbstack::Fixed_state &state) {
  if (state != c.state) {
    c.systems.clear();
    c.state = state;
  }
}

}  // namespace

namespace pe_factory_impl {

bool keeps_systems(int type) { return type == PE_TYPE_GEOGCS || type == PE_TYPE_PROJCS; }

void *kept_system(const pe_dbstack::Fixed_state &state, int type, int code, pe_errext_t *err) {
  Cache &c = cache();
  Kept kept;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    follow(c, state);
    const auto it = c.systems.find(key_of(type, code));
    if (it == c.systems.end()) return nullptr;
    kept = it->second;
  }
  // The kept system is only read from here on, by any number of threads.
  void *copy = copy_of(type, kept.get());
  if (copy && type == PE_TYPE_PROJCS) pe_impl::check_projcs(static_cast<const pe_projcs_t *>(copy), err);
  return copy;
}

void keep_system(const pe_dbstack::Fixed_state &state, int type, int code, const void *obj) {
  // A stack changed by another thread while the system was made may have
  // given parts of either stack.
  pe_dbstack::Fixed_state now;
  if (!pe_dbstack::fixed_state(&now) || now != state) return;
  void *copy = copy_of(type, obj);
  if (!copy) return;
  Kept kept(copy, [](const void *p) { pe_object_del(const_cast<void *>(p)); });
  Cache &c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  follow(c, state);
  if (c.systems.size() >= kMaxEntries) c.systems.clear();
  c.systems.emplace(key_of(type, code), std::move(kept));
}

}  // namespace pe_factory_impl
