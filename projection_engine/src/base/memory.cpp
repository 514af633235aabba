// Replaceable memory routines. The routines can be installed only before
// the first allocation, so that no block is ever freed by a routine other
// than the one that allocated it.
#include "pe/pe_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
void *g_user = nullptr;
pe_alloc_func g_alloc = nullptr;
pe_realloc_func g_realloc = nullptr;
pe_free_func g_free = nullptr;
// Set by allocations on any thread; loaded first so that the flag's cache
// line is written once, not on every allocation.
std::atomic<bool> g_allocated{false};
void note_allocation() {
  if (!g_allocated.load(std::memory_order_relaxed)) g_allocated.store(true, std::memory_order_relaxed);
}
}  // namespace

extern "C" {

void pe_memsetfunc(void *user, pe_alloc_func alloc, pe_realloc_func realloc_fn, pe_free_func free_fn) {
  if (!alloc || !realloc_fn || !free_fn || g_allocated) return;
  g_user = user;
  g_alloc = alloc;
  g_realloc = realloc_fn;
  g_free = free_fn;
}

void *pe_allocate_rtn(size_t size, int, int) {
  note_allocation();
  return g_alloc ? g_alloc(g_user, size) : std::malloc(size);
}

void *pe_reallocate_rtn(void *ptr, size_t size, int, int) {
  note_allocation();
  return g_realloc ? g_realloc(g_user, ptr, size) : std::realloc(ptr, size);
}

void pe_deallocate_rtn(void *ptr, int, int) {
  if (!ptr) return;
  if (g_free)
    g_free(g_user, ptr);
  else
    std::free(ptr);
}

void *pe_memalloc(size_t size) { return pe_allocate_rtn(size); }
void *pe_memrealloc(void *ptr, size_t size) { return pe_reallocate_rtn(ptr, size); }
void pe_memdealloc(void *ptr) { pe_deallocate_rtn(ptr); }
void pe_mem_set_exitrtn(void (*)(int), int) {}

void *pe_sysmem_malloc(size_t size) { return std::malloc(size); }
void *pe_sysmem_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void *pe_sysmem_realloc(void *ptr, size_t size) { return std::realloc(ptr, size); }
void pe_sysmem_free(void *ptr) { std::free(ptr); }
char *pe_sysmem_strdup(const char *text) { return text ? strdup(text) : nullptr; }

}  // extern "C"
