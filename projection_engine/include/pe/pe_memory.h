/* Replaceable memory routines of the projection engine. */
#ifndef PE_MEMORY_H
#define PE_MEMORY_H

#include "pe/pe_base.h"

typedef void *(*pe_alloc_func)(void *user, size_t size);
typedef void *(*pe_realloc_func)(void *user, void *ptr, size_t size);
typedef void (*pe_free_func)(void *user, void *ptr);

PE_EXTERN_C_BEGIN

/* Installs the three routines; only before the first allocation of the
   process and only when all three are given. */
void pe_memsetfunc(void *user, pe_alloc_func alloc, pe_realloc_func realloc_fn, pe_free_func free_fn);

/* The two trailing arguments are accepted for callers that pass (size, 0, 0)
   and are not used. */
#ifdef __cplusplus
void *pe_allocate_rtn(size_t size, int unused1 = 0, int unused2 = 0);
void *pe_reallocate_rtn(void *ptr, size_t size, int unused1 = 0, int unused2 = 0);
void pe_deallocate_rtn(void *ptr, int unused1 = 0, int unused2 = 0);
#else
void *pe_allocate_rtn(size_t size, int unused1, int unused2);
void *pe_reallocate_rtn(void *ptr, size_t size, int unused1, int unused2);
void pe_deallocate_rtn(void *ptr, int unused1, int unused2);
#endif

void *pe_memalloc(size_t size);
void *pe_memrealloc(void *ptr, size_t size);
void pe_memdealloc(void *ptr);
void pe_mem_set_exitrtn(void (*func)(int), int code);

void *pe_sysmem_malloc(size_t size);
void *pe_sysmem_calloc(size_t count, size_t size);
void *pe_sysmem_realloc(void *ptr, size_t size);
void pe_sysmem_free(void *ptr);
char *pe_sysmem_strdup(const char *text);

PE_EXTERN_C_END

#endif
