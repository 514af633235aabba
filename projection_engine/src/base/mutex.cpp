// Recursive mutex with a hold count.
#include "pe/pe_memory.h"
#include "pe/pe_object.h"

#include <pthread.h>

struct pe_mutex_s {
  pthread_mutex_t mutex;
  pthread_mutexattr_t attr;
  // Changed only between lock and unlock, so the mutex itself guards it.
  int hold;
};

extern "C" {

pe_mutex_t *pe_mutex_create(void) {
  auto *m = static_cast<pe_mutex_t *>(pe_allocate_rtn(sizeof(pe_mutex_t)));
  if (!m) return nullptr;
  pthread_mutexattr_init(&m->attr);
  pthread_mutexattr_settype(&m->attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m->mutex, &m->attr);
  m->hold = 0;
  return m;
}

int pe_mutex_enter(pe_mutex_t *m) {
  if (!m) return 0;
  const int rc = pthread_mutex_lock(&m->mutex);
  ++m->hold;
  return rc;
}

int pe_mutex_leave(pe_mutex_t *m) {
  if (!m) return 0;
  --m->hold;
  return pthread_mutex_unlock(&m->mutex);
}

// Remaining holds are released first, because destroying a locked mutex is undefined. Unlocking a
// recursive mutex is the owner's right alone, so with holds left the owning thread must make this
// call.
void pe_mutex_delete(pe_mutex_t *m) {
  if (!m) return;
  while (m->hold > 0) pe_mutex_leave(m);
  pthread_mutex_destroy(&m->mutex);
  pthread_mutexattr_destroy(&m->attr);
  pe_deallocate_rtn(m);
}

}  // extern "C"
