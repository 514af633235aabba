// Constants container of projections and transformations.
#include "pe/pe_memory.h"
#include "pe/pe_object.h"

extern "C" {

// Holds three numeric blocks and one untyped pointer for its user. The container owns the blocks:
// a setter releases the one it replaces, and pe_constants_del releases those still held, so they
// must come from memory that pe_deallocate_rtn can release. The data pointer is merely stored, and
// its owner must release it.
pe_constants_t *pe_constants_new(void) {
  auto *c = static_cast<pe_constants_t *>(pe_allocate_rtn(sizeof(pe_constants_t)));
  if (!c) return nullptr;
  c->ivals = nullptr;
  c->fvals = nullptr;
  c->dvals = nullptr;
  c->data = nullptr;
  return c;
}

int pe_constants_p(const pe_constants_t *c) { return c ? 1 : 0; }

void pe_constants_del(pe_constants_t *c) {
  if (!c) return;
  pe_deallocate_rtn(c->ivals);
  pe_deallocate_rtn(c->fvals);
  pe_deallocate_rtn(c->dvals);
  pe_deallocate_rtn(c);
}

int32_t *pe_constants_ivals(const pe_constants_t *c) { return c ? c->ivals : nullptr; }
float *pe_constants_fvals(const pe_constants_t *c) { return c ? c->fvals : nullptr; }
double *pe_constants_dvals(const pe_constants_t *c) { return c ? c->dvals : nullptr; }
void *pe_constants_data(const pe_constants_t *c) { return c ? c->data : nullptr; }

void pe_constants_ivals_set(pe_constants_t *c, int32_t *v) {
  if (!c) return;
  // Setting the block already held must not release it, or the container would keep a dangling
  // pointer.
  if (c->ivals != v) pe_deallocate_rtn(c->ivals);
  c->ivals = v;
}
void pe_constants_fvals_set(pe_constants_t *c, float *v) {
  if (!c) return;
  if (c->fvals != v) pe_deallocate_rtn(c->fvals);
  c->fvals = v;
}
void pe_constants_dvals_set(pe_constants_t *c, double *v) {
  if (!c) return;
  if (c->dvals != v) pe_deallocate_rtn(c->dvals);
  c->dvals = v;
}
void pe_constants_data_set(pe_constants_t *c, void *data) {
  if (c) c->data = data;
}

}  // extern "C"
